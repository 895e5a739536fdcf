/*
 * Checks the movement-import client made by CriaHumanusAPI against a fake web server whose base
 * address is given to the application. The HumanusApi fixture registers a session for company 7,
 * branch 1 and user 15, and seeds the seller and user rows that supply missing CPFs. Movimentos
 * builds the in-memory rows the client sends, and CorpoEnviado parses the last JSON body posted to
 * the import route. The tests cover the request body and headers, how each kind of server reply
 * turns into Erros(), deletion, the factories installed on dmFuncoesGerais, and the fixed text
 * layout with the line it generates.
 */
#include "business/humanus_api.h"
#include "business/instala_negocio.h"
#include "data/dm_funcoes_gerais.h"

#include "platform/db/campo.h"
#include "platform/db/client_dataset.h"
#include "util/json/json_object.h"

#include "tests/data/apoio_dados.h"
#include "tests/support/api_web_falsa.h"
#include "tests/support/impressao_qt.h"

#include <QBuffer>

#include <gtest/gtest.h>
#include <memory>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

// The 7/1 ending matches the company and branch set in SetUp, and the tests look up recorded calls
// by these exact paths, so both sides must change together.
const QString rotaImportar = QStringLiteral("/Humanus/ImportarMovimento/7/1");
const QString rotaExcluir = QStringLiteral("/Humanus/ExcluirMovimento/7/1");

class HumanusApi : public AmbienteDados {
protected:
    // Runs the base setup first, then registers apl as the current application and gives it the
    // values the import reads: the fake API address, login, password, company 7, branch 1 and user
    // 15.
    void SetUp() override
    {
        AmbienteDados::SetUp();
        DefineAplicacao(&apl);
        apl.SetURL_API_VORN(api.Base());
        apl.SetLoginUsuario(QStringLiteral("JOAO"));
        apl.SetsPbSenhaUsuario(QStringLiteral("SENHA1"));
        apl.SetEmpresa(7);
        apl.SetRevenda(1);
        // User 15 is the value expected in the CodUser request header.
        apl.SetUsuario(15);
        // Seeds one source for each CPF fallback traced in EnviaOsItensComCpfEValoresPadrao: user
        // 21 is a seller of company 7, branch 1 with CPF 11122233344; user 22 has its own CPF in
        // GER_USUARIO; user 23 has no CPF anywhere.
        banco.Executa(QStringLiteral(
            "insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, USUARIO, CPF) values (7, 1, 1, 21, 11122233344);"
            "insert into GER_USUARIO (USUARIO, LOGIN, CPF) values (22, 'ANA', 55566677788);"
            "insert into GER_USUARIO (USUARIO, LOGIN) values (23, 'SEM');"));
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order: the application is unregistered before the base
        // environment is torn down.
        DefineAplicacao(nullptr);
        AmbienteDados::TearDown();
    }

    // One movement row. cpf and usuario are QVariant so a case can leave either null, and valor
    // defaults to 10.5.
    struct Linha {
        QVariant cpf;
        QVariant usuario;
        double valor = 10.5;
    };

    // Builds an in-memory dataset with the columns the import reads. Every row shares COD_PGTO 3,
    // competence 202403, VERBA 101 and date 2024-03-05, and differs only in CPF, user and value.
    // COD_LOTACAO is left unset; the first test fills it through a default.
    std::unique_ptr<TClientDataSet> Movimentos(const QList<Linha> &linhas)
    {
        auto ds = std::make_unique<TClientDataSet>();
        ds->DefineCampos({{QStringLiteral("COD_PGTO"), TFieldType::ftInteger, 0},
                          {QStringLiteral("COMPETENCIA"), TFieldType::ftString, 6},
                          {QStringLiteral("VERBA"), TFieldType::ftInteger, 0},
                          {QStringLiteral("DT_LANCAMENTO"), TFieldType::ftDate, 0},
                          {QStringLiteral("COD_LOTACAO"), TFieldType::ftString, 17},
                          {QStringLiteral("VALOR_COMISSAO"), TFieldType::ftFloat, 0},
                          {QStringLiteral("CPF"), TFieldType::ftString, 14},
                          {QStringLiteral("USUARIO"), TFieldType::ftInteger, 0}});
        // CreateDataSet must follow DefineCampos and come before the first Append.
        ds->CreateDataSet();
        for (const Linha &l : linhas) {
            ds->Append();
            ds->FieldByName(QStringLiteral("COD_PGTO"))->SetValue(3);
            ds->FieldByName(QStringLiteral("COMPETENCIA"))->SetValue(QStringLiteral("202403"));
            ds->FieldByName(QStringLiteral("VERBA"))->SetValue(101);
            ds->FieldByName(QStringLiteral("DT_LANCAMENTO"))->SetValue(QDate(2024, 3, 5));
            ds->FieldByName(QStringLiteral("VALOR_COMISSAO"))->SetValue(l.valor);
            ds->FieldByName(QStringLiteral("CPF"))->SetValue(l.cpf);
            ds->FieldByName(QStringLiteral("USUARIO"))->SetValue(l.usuario);
            // Post stores each row. An empty list leaves a dataset with no records, which
            // SemRegistros relies on.
            ds->Post();
        }
        return ds;
    }

    // Parses the body of the latest call to the import route. When no call was made it returns a
    // null object, so callers can ASSERT_TRUE on it instead of reading past an empty list.
    IJsonObject CorpoEnviado()
    {
        const auto chamadas = api.ChamadasDe(rotaImportar);
        if (chamadas.empty())
            return {};
        return TJsonObject::ParseString(QString::fromUtf8(chamadas.back().Corpo), true, false);
    }

    // Fake server. Each test scripts its answers per route with Sucesso, Joga or ErroTexto and
    // reads the recorded calls back with ChamadasDe.
    ApiWebFalsa api;
};

TEST_F(HumanusApi, EnviaOsItensComCpfEValoresPadrao)
{
    api.Sucesso(rotaImportar, R"({"naoImportados": []})");
    // Five rows, one per CPF rule. An explicit CPF is kept. "000 000" counts as missing, so user
    // 21's seller CPF is used. A null CPF takes user 22's own CPF. User 23, with no CPF anywhere,
    // sends "0". A row with no user at all sends an empty string.
    auto ds = Movimentos({{QStringLiteral("12345678901"), 9}, {QStringLiteral("000 000"), 21},
                          {QVariant(), 22}, {QVariant(), 23}, {QVariant(), QVariant()}});
    auto cliente = CriaHumanusAPI();
    // COD_CENTRO_CUSTO is added twice and the item carries 12, so the first default given for a
    // column wins. The date default goes out as dd/MM/yyyy, so 2024-01-02 becomes 02/01/2024.
    cliente->AddValorDefault(QStringLiteral("COD_LOTACAO"), QStringLiteral("LOT1"))
        .AddValorDefault(QStringLiteral("COD_CENTRO_CUSTO"), 12)
        .AddValorDefault(QStringLiteral("COD_CENTRO_CUSTO"), 99)
        .AddValorDefault(QStringLiteral("CP_REFERENCIA"), QDate(2024, 1, 2));
    EXPECT_TRUE(cliente->ImportarMovimento(QStringLiteral("PROC1"), ds.get())) << cliente->Erros().join('\n').toStdString();
    EXPECT_TRUE(cliente->Erros().isEmpty());
    // The file name is the process identifier plus ".txt".
    EXPECT_EQ(cliente->NomeArq(), QStringLiteral("PROC1.txt"));

    const auto chamadas = api.ChamadasDe(rotaImportar);
    ASSERT_EQ(chamadas.size(), 1u);
    EXPECT_EQ(chamadas[0].Metodo, QStringLiteral("POST"));
    EXPECT_EQ(chamadas[0].Cabecalho("CodUser"), QStringLiteral("15"));
    const IJsonObject corpo = CorpoEnviado();
    ASSERT_TRUE(corpo);
    EXPECT_EQ(corpo->GetS(QStringLiteral("identificacaoProcesso")), QStringLiteral("PROC1"));
    EXPECT_TRUE(corpo->GetB(QStringLiteral("continuaProcesso")));
    TJsonArray *itens = corpo->GetA(QStringLiteral("itensMovimento"));
    ASSERT_NE(itens, nullptr);
    ASSERT_EQ(itens->Length(), 5);
    const QStringList cpfs{QStringLiteral("12345678901"), QStringLiteral("11122233344"),
                           QStringLiteral("55566677788"), QStringLiteral("0"), QString()};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(itens->GetO(i)->GetS(QStringLiteral("cpf")), cpfs[i]) << i;
    const IJsonObject primeiro = itens->GetO(0);
    // codigoFolha must be serialised as a JSON integer rather than a float, so its type is checked
    // before its value.
    EXPECT_EQ(primeiro->GetN(QStringLiteral("codigoFolha"))->GetDataType(), stInt);
    EXPECT_EQ(primeiro->GetI(QStringLiteral("codigoFolha")), 3);
    EXPECT_EQ(primeiro->GetS(QStringLiteral("competencia")), QStringLiteral("202403"));
    // Dates are sent as dd/MM/yyyy: 2024-03-05 becomes 05/03/2024.
    EXPECT_EQ(primeiro->GetS(QStringLiteral("dataLancamento")), QStringLiteral("05/03/2024"));
    EXPECT_DOUBLE_EQ(primeiro->GetD(QStringLiteral("valor")), 10.5);
    EXPECT_EQ(primeiro->GetS(QStringLiteral("lotacao")), QStringLiteral("LOT1"));
    EXPECT_DOUBLE_EQ(primeiro->GetD(QStringLiteral("centroCusto")), 12.0);
    EXPECT_EQ(primeiro->GetS(QStringLiteral("referencia")), QStringLiteral("02/01/2024"));
    EXPECT_EQ(JsonTypeOf(primeiro->GetN(QStringLiteral("rubrica"))), stInt);
}

// One scripted server answer with the expected return value and error list. nome becomes the test
// name through the lambda of the instantiation.
struct CasoResposta {
    const char *nome;
    int status;
    QByteArray corpo;
    bool resultado;
    QStringList erros;
};

class RespostaHumanus : public HumanusApi, public ::testing::WithParamInterface<CasoResposta> {};

TEST_P(RespostaHumanus, TraduzARespostaEmErros)
{
    const CasoResposta &c = GetParam();
    api.Joga(rotaImportar, TJogadaApi{c.status, c.corpo, "application/json", 0});
    // Three rows with CPFs 111, 222 and 333, so that an error keyed by item index 2 maps to CPF
    // 333.
    auto ds = Movimentos({{QStringLiteral("111"), 9}, {QStringLiteral("222"), 9}, {QStringLiteral("333"), 9}});
    auto cliente = CriaHumanusAPI();
    EXPECT_EQ(cliente->ImportarMovimento(QStringLiteral("P"), ds.get()), c.resultado);
    EXPECT_EQ(cliente->Erros(), c.erros);
}

// Per case: an empty naoImportados succeeds. Each object in naoImportados yields CPF "cpf":
// menssagem, while the bare 5 adds nothing. An unknown member returns the raw body. A JSON string
// holding an object is parsed again for its error. Errors keyed itensMovimento[2] name CPF 333 and
// quote the message, while a key without an item index gives only the quoted value. A non-JSON
// body becomes the error. A 204 with no body succeeds, a blank 500 gives "Erro 500", and a 400
// with text uses that text.
INSTANTIATE_TEST_SUITE_P(
    Tabela, RespostaHumanus,
    ::testing::Values(
        CasoResposta{"NaoImportadosVazio", 200, R"({"naoImportados": []})", true, {}},
        CasoResposta{"NaoImportados", 200,
                     R"({"naoImportados": [{"cpf": "222", "menssagem": "Verba inexistente"}, 5]})", false,
                     {QStringLiteral("CPF \"222\": Verba inexistente")}},
        CasoResposta{"MembroDesconhecido", 200, R"({"ok":true})", false, {QStringLiteral("{\"ok\":true}")}},
        CasoResposta{"TextoComObjeto", 200, R"("{\"error\": \"Processo duplicado\"}")", false,
                     {QStringLiteral("Processo duplicado")}},
        CasoResposta{"ErrosPorItem", 200, R"({"errors": {"itensMovimento[2].valor": ["Valor inválido"]}})", false,
                     {QStringLiteral("CPF: 333: \"Valor inválido\"")}},
        CasoResposta{"ErroSemItem", 200, R"({"errors": {"geral": "x"}})", false, {QStringLiteral("\"x\"")}},
        CasoResposta{"NaoJson", 200, "falhou", false, {QStringLiteral("falhou")}},
        CasoResposta{"Status204", 204, "", true, {}},
        CasoResposta{"Status500EmBranco", 500, "  ", false, {QStringLiteral("Erro 500")}},
        CasoResposta{"Status400ComTexto", 400, "recusado", false, {QStringLiteral("recusado")}}),
    [](const ::testing::TestParamInfo<CasoResposta> &caso) { return std::string(caso.param.nome); });

TEST_F(HumanusApi, ErrosDoMesmoItemFicamNumaLinha)
{
    // Two keys for item 1 must merge into one error line for CPF 222, the second row.
    api.Sucesso(rotaImportar,
                R"({"errors": {"itensMovimento[1].valor": ["a", "b"], "itensMovimento[1].rubrica": "c"}})");
    auto ds = Movimentos({{QStringLiteral("111"), 9}, {QStringLiteral("222"), 9}});
    auto cliente = CriaHumanusAPI();
    EXPECT_FALSE(cliente->ImportarMovimento(QStringLiteral("P"), ds.get()));
    ASSERT_EQ(cliente->Erros().size(), 1);
    const QString linha = cliente->Erros().first();
    EXPECT_TRUE(linha.startsWith(QStringLiteral("CPF: 222: "))) << linha.toStdString();
    // Of the array ["a", "b"], only the last element is kept, and the parts from the two keys are
    // joined by a single ", ".
    EXPECT_TRUE(linha.contains(QStringLiteral("\"b\""))) << linha.toStdString();
    EXPECT_TRUE(linha.contains(QStringLiteral("\"c\""))) << linha.toStdString();
    EXPECT_FALSE(linha.contains(QStringLiteral("\"a\""))) << linha.toStdString();
    EXPECT_EQ(linha.count(QStringLiteral(", ")), 1) << linha.toStdString();
}

// A user who sells in two branches has a row in each: the CPF sent is the highest, whichever row the database
// returns first; a seller row without CPF leaves the user's own.
TEST_F(HumanusApi, CpfDeVendedorEmDuasRevendas)
{
    // User 24 sells in branches 1 and 2 with CPFs 22233344455 and 66677788899, so 66677788899 is
    // expected. User 25's seller row has a null CPF, so the GER_USUARIO CPF 44455566677 is
    // expected instead.
    banco.Executa(QStringLiteral(
        "insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, USUARIO, CPF) values (7, 1, 2, 24, 22233344455);"
        "insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, USUARIO, CPF) values (7, 2, 1, 24, 66677788899);"
        "insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, USUARIO, CPF) values (7, 1, 3, 25, null);"
        "insert into GER_USUARIO (USUARIO, LOGIN, CPF) values (25, 'RUI', 44455566677);"));
    api.Sucesso(rotaImportar, R"({"naoImportados": []})");
    auto ds = Movimentos({{QVariant(), 24}, {QVariant(), 25}});
    // Records the commands issued for FAT_VENDEDOR while the import runs; EsperaSemLimiteDeLinhas
    // checks them after the call.
    ComandosEnviados enviados(QStringLiteral("FAT_VENDEDOR"));
    auto cliente = CriaHumanusAPI();
    EXPECT_TRUE(cliente->ImportarMovimento(QStringLiteral("PROC2"), ds.get()))
        << cliente->Erros().join('\n').toStdString();
    EsperaSemLimiteDeLinhas(enviados.lista);
    const IJsonObject corpo = CorpoEnviado();
    ASSERT_TRUE(corpo);
    TJsonArray *itens = corpo->GetA(QStringLiteral("itensMovimento"));
    ASSERT_NE(itens, nullptr);
    ASSERT_EQ(itens->Length(), 2);
    EXPECT_EQ(itens->GetO(0)->GetS(QStringLiteral("cpf")), QStringLiteral("66677788899"));
    EXPECT_EQ(itens->GetO(1)->GetS(QStringLiteral("cpf")), QStringLiteral("44455566677"));
}

TEST_F(HumanusApi, SemRegistros)
{
    auto cliente = CriaHumanusAPI();
    auto vazio = Movimentos({});
    // An empty dataset fails without an error message and without sending any request.
    EXPECT_FALSE(cliente->ImportarMovimento(QStringLiteral("P"), vazio.get()));
    EXPECT_TRUE(cliente->Erros().isEmpty());
    EXPECT_TRUE(api.ChamadasDe(rotaImportar).empty());
    // A null dataset is the case that records an error, and NomeArq stays empty afterwards.
    EXPECT_FALSE(cliente->ImportarMovimento(QStringLiteral("P"), nullptr));
    EXPECT_EQ(cliente->Erros(), QStringList{QStringLiteral("Registros não informados.")});
    EXPECT_TRUE(cliente->NomeArq().isEmpty());
}

TEST_F(HumanusApi, Exclusao)
{
    auto cliente = CriaHumanusAPI();
    // Any JSON body with a success status counts. The deletion goes out as DELETE with the process
    // identifier in a JSON body.
    api.Sucesso(rotaExcluir, R"({"qualquer": 1})");
    EXPECT_TRUE(cliente->ExcluirMovimento(QStringLiteral("PROC9")));
    EXPECT_TRUE(cliente->Erros().isEmpty());
    const auto chamadas = api.ChamadasDe(rotaExcluir);
    ASSERT_EQ(chamadas.size(), 1u);
    EXPECT_EQ(chamadas[0].Metodo, QStringLiteral("DELETE"));
    EXPECT_EQ(TJsonObject::ParseString(QString::fromUtf8(chamadas[0].Corpo), true, false)
                  ->GetS(QStringLiteral("identificacaoProcesso")),
              QStringLiteral("PROC9"));

    // The route is rescripted to answer 404 with text. Deletion errors are a header line ending in
    // a carriage return followed by the server text, unlike the import, which reports the text
    // alone.
    api.ErroTexto(rotaExcluir, 404, "não achei");
    EXPECT_FALSE(cliente->ExcluirMovimento(QStringLiteral("PROC9")));
    EXPECT_EQ(cliente->Erros(),
              QStringList({QStringLiteral("Ocorreram erros na execução:\r"), QStringLiteral("não achei")}));
}

TEST_F(HumanusApi, ModuloDeNegocioEntregaOsServicosInstalados)
{
    // Seeds GER_DBVERSAO before Inicia. After InstalaServicosNegocio, dmFuncoesGerais is expected
    // to create the same client and layouts as the free functions used elsewhere in this file.
    banco.Executa(QStringLiteral("insert into GER_DBVERSAO (VERSAO, ATUALIZADO) values ('5.19', 'S');"));
    ASSERT_TRUE(Inicia().ok);
    ASSERT_NE(dmFuncoesGerais, nullptr);
    InstalaServicosNegocio();
    api.Joga(rotaImportar, TJogadaApi{500, "", "application/json", 0});
    auto ds = Movimentos({{QStringLiteral("111"), 9}});
    auto cliente = dmFuncoesGerais->CriaHumanusAPI();
    EXPECT_FALSE(cliente->ImportarMovimento(QStringLiteral("P"), ds.get()));
    EXPECT_EQ(cliente->Erros(), QStringList{QStringLiteral("Erro 500")});
    EXPECT_EQ(dmFuncoesGerais->CriaLayoutTXTHumanus()->ColunaPorID(0)->FieldName, QStringLiteral("USUARIO"));
    auto layout = dmFuncoesGerais->CriaLayoutTXT(QStringLiteral("|"));
    // A 4-wide column over COMPETENCIA 202403 keeps 2024, and the single record ends with CRLF.
    layout->AddColuna(QStringLiteral("A"), QStringLiteral("COMPETENCIA"), 4, QString());
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(layout->GeraArquivo(ds.get(), buffer));
    EXPECT_EQ(buffer.data(), QByteArray("2024\r\n"));
}

TEST(LayoutHumanus, ColunasEArquivo)
{
    auto layout = CriaLayoutTXTHumanus();
    const QString texto = layout->TextoLayout();
    // TextoLayout lists one "name - width posições" line per column after a LAYOUT header.
    EXPECT_TRUE(texto.startsWith(QStringLiteral("LAYOUT\r\nNúmero de Matrícula - 10 posições\r\n")));
    EXPECT_TRUE(texto.endsWith(QStringLiteral("Campo de Valor - 18 posições\r\n")));
    // There are twelve columns: IDs 0 to 11 exist and 12 does not.
    ASSERT_NE(layout->ColunaPorID(11), nullptr);
    EXPECT_EQ(layout->ColunaPorID(12), nullptr);
    EXPECT_EQ(layout->ColunaPorFieldName(QStringLiteral("tp_pessoa"))->strPad, QStringLiteral("M"));

    TClientDataSet ds;
    ds.DefineCampos({{QStringLiteral("USUARIO"), TFieldType::ftInteger, 0},
                     {QStringLiteral("EMPRESA"), TFieldType::ftInteger, 0},
                     {QStringLiteral("REVENDA"), TFieldType::ftInteger, 0},
                     {QStringLiteral("COMPETENCIA"), TFieldType::ftString, 6},
                     {QStringLiteral("DT_LANCAMENTO"), TFieldType::ftDate, 0},
                     {QStringLiteral("COD_LOTACAO"), TFieldType::ftString, 17},
                     {QStringLiteral("VALOR_COMISSAO"), TFieldType::ftFloat, 0}});
    ds.CreateDataSet();
    ds.Append();
    ds.Fields(0)->SetValue(123);
    ds.Fields(1)->SetValue(7);
    ds.Fields(2)->SetValue(1);
    ds.Fields(3)->SetValue(QStringLiteral("202403"));
    ds.Fields(4)->SetValue(QDate(2024, 3, 5));
    ds.Fields(5)->SetValue(QStringLiteral("A1"));
    ds.Fields(6)->SetValue(12.5);
    ds.Post();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(layout->GeraArquivo(&ds, buffer));
    // Traced: user 123 is zero-padded to 10 digits, company 7 to 3 and branch 1 to 4. tp_pessoa
    // has no dataset field and comes out as its pad, MM. Competence and date go out as text. A run
    // of 17 X's and two empty columns follow, and value 12.5 ends the line as 12,50.
    EXPECT_EQ(buffer.data(), QByteArray("0000000123;007;0001;MM;0000;202403;0000;05/03/2024;XXXXXXXXXXXXXXXXX;;;12,50\r\n"));
}

} // namespace
