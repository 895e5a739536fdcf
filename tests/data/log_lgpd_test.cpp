/*
 * Tests the LGPD log models and the general module's keyed log lifecycle. The model tests check
 * how a container of entries, each a Capa and an Item with its sent-data records, turns into JSON
 * and takes ownership of what is added. The fixture tests open a log under a key with CriaLogLgpd,
 * add entries with AdicionaLogLgpd, and send it with EnviaLogLgpd, which posts to
 * /GerLogLgpd/Gravar. A sent or empty log is removed from LogContainer, and LogContainer becomes
 * null once no key is left.
 */
#include "data/log_lgpd.h"
#include "tests/data/apoio_web.h"

#include <QRegularExpression>

using namespace ombrexa;

namespace {

const QString kGravar = QStringLiteral("/GerLogLgpd/Gravar");

// Builds a sent-data record with fixed fields and the given name. Tests compare against its own
// ToJson, so expected text never has to be written by hand.
std::unique_ptr<TGerLogLgpdDadosEnviadosModel> Dados(const QString &nome)
{
    auto d = std::make_unique<TGerLogLgpdDadosEnviadosModel>();
    d->Nome = nome;
    d->Endereco = QStringLiteral("Rua A, 1");
    d->Cidade = QStringLiteral("Curitiba");
    d->Bairro = QStringLiteral("Centro");
    d->UF = QStringLiteral("PR");
    d->Cep = QStringLiteral("80000-000");
    d->Telefone = QStringLiteral("41 3333-0000");
    return d;
}

class LogLgpd : public teste::AmbienteWeb {
protected:
    // Number of posts that reached the log route.
    int Envios() const { return int(api.ChamadasDe(kGravar).size()); }
};

} // namespace

TEST(ModeloLogLgpd, JsonNamesNestingAndOrder)
{
    TGerLogLgpdContainer log;
    // An empty container still writes its Filtro array.
    EXPECT_EQ(log.ToJson()->AsString(), QStringLiteral("{\"Filtro\":[]}"));

    auto capa = std::make_unique<TGerLogLgpdCapaModel>();
    capa->Empresa = 1;
    capa->Revenda = 2;
    capa->Usuario = 7;
    capa->DataEnvio = QStringLiteral("2026-03-04 05:06:07");
    capa->Cliente = 99;
    capa->Processo = QStringLiteral("Financiamento");
    auto item = std::make_unique<TGerLogInformacaoModel>();
    item->Instituicao = QStringLiteral("Banco X");
    item->Cnpj = QStringLiteral("00.000.000/0001-91");
    item->TipoDeInformacao = QStringLiteral("Cadastro");
    item->AdicionaDadosEnviados(Dados(QStringLiteral("Ana")));
    // Ownership of the Capa and Item moves into the container.
    log.AdicionaLog(std::move(capa), std::move(item));
    // A default entry already holds a Capa, which is why its Cliente can be set directly.
    TGerLogLgpd segundo;
    segundo.Capa->Cliente = 5;
    // The overload taking an entry by reference moves its parts out, leaving the caller's Capa
    // empty.
    log.AdicionaLog(segundo);
    EXPECT_FALSE(segundo.Capa); // taken over by the container
    ASSERT_EQ(log.Filtro.size(), 2u);

    // Members in the JSON library's order (by name hash), entries and records in call order.
    EXPECT_EQ(log.ToJson()->AsString(),
              QStringLiteral(
                  "{\"Filtro\":[{\"Item\":{\"Instituicao\":\"Banco X\",\"DadosEnviados\":[{\"Bairro\":\"Centro\","
                  "\"Cep\":\"80000-000\",\"Cidade\":\"Curitiba\",\"UF\":\"PR\",\"Telefone\":\"41 3333-0000\","
                  "\"Nome\":\"Ana\",\"Endereco\":\"Rua A, 1\"}],\"Cnpj\":\"00.000.000/0001-91\","
                  "\"TipoDeInformacao\":\"Cadastro\"},\"Capa\":{\"Usuario\":7,\"DataEnvio\":\"2026-03-04 05:06:07\","
                  "\"Cliente\":99,\"Revenda\":2,\"Processo\":\"Financiamento\",\"Empresa\":1,\"Sequencia\":0}},"
                  "{\"Item\":{\"Instituicao\":\"\",\"DadosEnviados\":[],\"Cnpj\":\"\",\"TipoDeInformacao\":\"\"},"
                  "\"Capa\":{\"Usuario\":0,\"DataEnvio\":\"\",\"Cliente\":5,\"Revenda\":0,\"Processo\":\"\","
                  "\"Empresa\":0,\"Sequencia\":0}}]}"));
}

// Adding a list appends its records in order, and a later single add goes after them. AdicionaLog
// with a vector of entries does the same.
TEST(ModeloLogLgpd, ListsAreTakenOverInOrder)
{
    TGerLogInformacaoModel item;
    std::vector<std::unique_ptr<TGerLogLgpdDadosEnviadosModel>> lista;
    lista.push_back(Dados(QStringLiteral("A")));
    lista.push_back(Dados(QStringLiteral("B")));
    item.AdicionaDadosEnviados(std::move(lista));
    item.AdicionaDadosEnviados(Dados(QStringLiteral("C")));
    ASSERT_EQ(item.DadosEnviados.size(), 3u);
    EXPECT_EQ(item.DadosEnviados[0]->Nome, QStringLiteral("A"));
    EXPECT_EQ(item.DadosEnviados[2]->Nome, QStringLiteral("C"));

    TGerLogLgpdContainer log;
    std::vector<std::unique_ptr<TGerLogLgpd>> entradas;
    for (int cliente : {10, 20}) {
        entradas.push_back(std::make_unique<TGerLogLgpd>());
        entradas.back()->Capa->Cliente = cliente;
    }
    log.AdicionaLog(entradas);
    ASSERT_EQ(log.Filtro.size(), 2u);
    EXPECT_EQ(log.Filtro[0]->Capa->Cliente, 10);
    EXPECT_EQ(log.Filtro[1]->Capa->Cliente, 20);
    // Entries added in a batch keep Sequencia 0. They are not numbered.
    EXPECT_EQ(log.Filtro[1]->Capa->Sequencia, 0);
}

// Entries whose sent data is empty or not valid JSON are kept, with an empty DadosEnviados. One
// successful send posts all entries once and removes only that key.
TEST_F(LogLgpd, GatheredEntriesAreSentOnceAndTheLogIsFreed)
{
    api.Sucesso(kGravar, "ok");
    geral().CriaLogLgpd(1);
    geral().CriaLogLgpd(2);
    const QString dados = TdmGeral::MontaDadosEnviadosLgpd(
        QStringLiteral("Ana"), QStringLiteral("Rua A, 1"), QStringLiteral("Curitiba"), QStringLiteral("Centro"),
        QStringLiteral("PR"), QStringLiteral("80000-000"), QStringLiteral("41 3333-0000"));
    // The helper's text equals the model's JSON for the same fields.
    EXPECT_EQ(dados, Dados(QStringLiteral("Ana"))->ToJson()->AsString());
    geral().AdicionaLogLgpd(1, 1, 2, 7, 99, QStringLiteral("Financiamento"), QStringLiteral("Cadastro"),
                            QStringLiteral("Banco X"), QStringLiteral("00.000.000/0001-91"), dados);
    geral().AdicionaLogLgpd(1, 1, 2, 7, 98, QStringLiteral("Seguro"), QStringLiteral("Contato"),
                            QStringLiteral("Seguradora"), QStringLiteral("1"), QString());
    geral().AdicionaLogLgpd(1, 1, 2, 7, 97, QStringLiteral("P"), QStringLiteral("T"), QStringLiteral("I"),
                            QStringLiteral("C"), QStringLiteral("{não é json"));

    EXPECT_TRUE(geral().EnviaLogLgpd(1));
    ASSERT_EQ(Envios(), 1);
    const auto envio = api.ChamadasDe(kGravar)[0];
    EXPECT_EQ(envio.Metodo, QStringLiteral("POST"));
    EXPECT_EQ(envio.Cabecalho("CodUser"), QStringLiteral("7"));
    const IJsonObject corpo = TJsonObject::ParseString(QString::fromUtf8(envio.Corpo), true, false);
    ASSERT_EQ(JsonTypeOf(corpo), stObject);
    const TJsonArray *filtro = corpo->GetA(QStringLiteral("Filtro"));
    ASSERT_NE(filtro, nullptr);
    ASSERT_EQ(filtro->Length(), 3);
    const IJsonObject primeiro = filtro->GetO(0);
    // Sequencia stays 0, and DataEnvio is filled with a yyyy-MM-dd HH:mm:ss time that the caller
    // never passed.
    EXPECT_EQ(primeiro->GetI(QStringLiteral("Capa.Sequencia")), 0);
    EXPECT_EQ(primeiro->GetI(QStringLiteral("Capa.Cliente")), 99);
    EXPECT_EQ(primeiro->GetS(QStringLiteral("Capa.Processo")), QStringLiteral("Financiamento"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                    .match(primeiro->GetS(QStringLiteral("Capa.DataEnvio")))
                    .hasMatch());
    EXPECT_EQ(primeiro->GetS(QStringLiteral("Item.Instituicao")), QStringLiteral("Banco X"));
    const TJsonArray *enviados = primeiro->GetA(QStringLiteral("Item.DadosEnviados"));
    ASSERT_NE(enviados, nullptr);
    ASSERT_EQ(enviados->Length(), 1);
    // The record written from the text given to AdicionaLogLgpd turns back into the same text.
    EXPECT_EQ(enviados->GetO(0)->AsString(), dados);
    for (int i : {1, 2}) {
        const TJsonArray *vazios = filtro->GetO(i)->GetA(QStringLiteral("Item.DadosEnviados"));
        ASSERT_NE(vazios, nullptr);
        EXPECT_EQ(vazios->Length(), 0) << i;
    }

    // Key 1 is gone; key 2 is still open until it is sent too.
    EXPECT_FALSE(geral().EnviaLogLgpd(1));
    ASSERT_TRUE(geral().LogContainer);
    EXPECT_EQ(geral().LogContainer->count(2), 1u);
    geral().AdicionaLogLgpd(2, 1, 2, 7, 1, QStringLiteral("P"), QStringLiteral("T"), QStringLiteral("I"),
                            QStringLiteral("C"), QString());
    EXPECT_TRUE(geral().EnviaLogLgpd(2));
    // Sending the last open key leaves no container at all.
    EXPECT_FALSE(geral().LogContainer);
    EXPECT_EQ(Envios(), 2);

    // With no log open, entries are dropped.
    geral().AdicionaLogLgpd(3, 1, 2, 7, 1, QStringLiteral("P"), QStringLiteral("T"), QStringLiteral("I"),
                            QStringLiteral("C"), QString());
    EXPECT_FALSE(geral().LogContainer);
    // A key that was never opened answers false and posts nothing.
    EXPECT_FALSE(geral().EnviaLogLgpd(3));
    EXPECT_EQ(Envios(), 2);
}

// A server error, a refused status, and a token the stub refuses after the credentials change each
// make the send answer false. In each case the log keeps its single entry for the next try.
TEST_F(LogLgpd, AFailedSendKeepsTheLogForTheNextAttempt)
{
    geral().CriaLogLgpd(5);
    geral().AdicionaLogLgpd(5, 1, 2, 7, 1, QStringLiteral("P"), QStringLiteral("T"), QStringLiteral("I"),
                            QStringLiteral("C"), QString());
    const std::function<void()> falhas[] = {
        [&] { api.ErroComMensagem(kGravar, 500, QStringLiteral("falhou")); },
        [&] { api.ErroTexto(kGravar, 401, "negado"); },
        [&] { api.Credenciais(QStringLiteral("OUTRO"), QStringLiteral("X")); },
    };
    int tentativas = 0;
    for (const auto &prepara : falhas) {
        prepara();
        EXPECT_FALSE(geral().EnviaLogLgpd(5));
        ASSERT_TRUE(geral().LogContainer);
        ASSERT_EQ(geral().LogContainer->count(5), 1u);
        EXPECT_EQ(geral().LogContainer->at(5)->Filtro.size(), 1u);
        tentativas += 1;
    }
    EXPECT_EQ(Envios(), 2); // the refused token sends nothing
    // Credentials that the stub accepts again, so the last send succeeds and frees the log.
    api.Credenciais(QStringLiteral("JOAO"), QStringLiteral("SENHA1"));
    api.Sucesso(kGravar, "ok");
    EXPECT_TRUE(geral().EnviaLogLgpd(5));
    EXPECT_FALSE(geral().LogContainer);
    EXPECT_EQ(tentativas, 3);
}

// Opening a key twice keeps its entries, and sending an unknown key changes nothing.
TEST_F(LogLgpd, KeysAreIndependentAndAnEmptyLogIsNotSent)
{
    geral().CriaLogLgpd(1);
    geral().AdicionaLogLgpd(1, 1, 2, 7, 1, QStringLiteral("P"), QStringLiteral("T"), QStringLiteral("I"),
                            QStringLiteral("C"), QString());
    TGerLogLgpdContainer *primeiro = geral().LogContainer->at(1).get();
    geral().CriaLogLgpd(1); // keeps the first container
    EXPECT_EQ(geral().LogContainer->at(1).get(), primeiro);
    EXPECT_EQ(primeiro->Filtro.size(), 1u);

    // Key 42 was never opened: false, and key 1 is untouched.
    EXPECT_FALSE(geral().EnviaLogLgpd(42));
    EXPECT_EQ(geral().LogContainer->count(1), 1u);

    geral().CriaLogLgpd(2);
    EXPECT_FALSE(geral().EnviaLogLgpd(2)); // without entries: nothing sent, the log is dropped
    EXPECT_EQ(geral().LogContainer->count(2), 0u);
    EXPECT_EQ(Envios(), 0);
}

// Each request body must hold exactly the listed members. Comparing counts catches extra members,
// and the name check catches missing ones.
TEST(CorposWeb, RequestBodiesCarryTheirMembers)
{
    TRequestAnaliseCreditoDeps credito;
    credito.Empresa = 1;
    credito.Revenda = 2;
    credito.Cliente = 300;
    credito.LimiteRequisitado = QStringLiteral("1500.00");
    TRequestSisLog sisLog;
    sisLog.Processo = 9;
    sisLog.Descricao = QStringLiteral("Fim \"ok\"");
    const struct {
        IJsonObject json;
        QStringList membros;
    } casos[] = {
        {credito.ToJson(), {QStringLiteral("Empresa"), QStringLiteral("Revenda"), QStringLiteral("Cliente"),
                            QStringLiteral("LimiteRequisitado")}},
        {sisLog.ToJson(), {QStringLiteral("Empresa"), QStringLiteral("Revenda"), QStringLiteral("Usuario"),
                           QStringLiteral("Processo"), QStringLiteral("Operacao"), QStringLiteral("Descricao")}},
    };
    for (const auto &c : casos) {
        EXPECT_EQ(c.json->AsObject()->Count(), c.membros.size());
        for (const QString &m : c.membros)
            EXPECT_TRUE(c.json->AsObject()->Exists(m)) << m.toStdString();
    }
    EXPECT_EQ(casos[0].json->GetI(QStringLiteral("Cliente")), 300);
    EXPECT_EQ(casos[0].json->GetS(QStringLiteral("LimiteRequisitado")), QStringLiteral("1500.00"));
    // Read back from its own text, the description keeps its quotes.
    TRequestSisLog lido;
    // Reads the object back from its own JSON text, so escaped quotes must round-trip.
    TJsonObjectHelper::FromJson(lido, sisLog.ToJson()->AsString());
    EXPECT_EQ(lido.Descricao, sisLog.Descricao);
    EXPECT_EQ(lido.Processo, 9);
}
