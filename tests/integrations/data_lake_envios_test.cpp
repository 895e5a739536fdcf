/*
 * Integration tests for the asynchronous data lake senders of dmFuncoesGerais, run on the
 * AmbienteDataLake fixture with a fake web API (api) and a test database (banco). Each sender
 * builds a JSON document from database rows and marks the rows it includes as sent while building.
 * It then posts the document from a background thread, so AguardaEnviosDataLake must be called
 * before Posts(), the marks or the log are checked. A failed post (error status, timeout or
 * refused connection) puts each row's previous mark and date back, and an empty document posts
 * nothing. Vehicle and labour records go out synchronously, and a refused vehicle record raises
 * Exception.
 */
#include "tests/integrations/apoio_data_lake.h"

#include <QJsonObject>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

// Extra rows for these tests: customer 20 already marked 'N' with a send date, customer 21 never
// marked, a second branch 3 with its own trade name and CNPJ, and one part with stock on one
// billed invoice of branch 1/2, so the customers, products and stores senders have data.
class DataLakeEnvios : public AmbienteDataLake {
protected:
    QString Linhas() const override
    {
        return QStringLiteral(
            "insert into FAT_CLIENTE (CLIENTE, NOME, ENVIADO_DATALAKE, DTA_ENVIADO_DATALAKE) values (20, 'Antigo', "
            "'N', '2025-01-02 03:04:05');"
            "insert into FAT_CLIENTE (CLIENTE, NOME) values (21, 'Novo');"
            "insert into FAT_CLIENTE (CLIENTE, NOME, CEP_ENTREGA) values (902, 'Loja Norte', '01310100');"
            "insert into GER_REVENDA (EMPRESA, REVENDA, NOME_FANTASIA, CNPJ, MARCA, CLIENTE) values (1, 3, 'Loja "
            "Norte', '12345678000270', 'FORD', 902);"
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('VEN', 'S', 'N');"
            "insert into PEC_CATEGORIA (EMPRESA, CATEGORIA, DES_CATEGORIA) values (1, 'C1', 'Filtros');"
            "insert into PEC_GRUPO (EMPRESA, GRUPO, DES_GRUPO) values (1, 5, 'Motor');"
            "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB, CATEGORIA, GRUPO) values (1, 1, "
            "'P1', 'C1', 5);"
            "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL) values (1, 2, 1, 3);"
            "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
            "TIPO_TRANSACAO, CONTADOR, DTA_ENTRADA_SAIDA, STATUS, CANCELAR) values (1, 2, 1, '1', 'VEN', 1, "
            "'2026-03-05', 'F', 'C');"
            "insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
            "CONTADOR, ORDEM, ITEM_ESTOQUE, QUANTIDADE) values (1, 2, 1, '1', 'VEN', 1, 1, 1, 1);");
    }

    // Trimmed so a padded 'S' compares equal; a SQL null comes back as the text "null" so it can
    // be told apart from an empty mark.
    QString MarcaCliente(int cliente)
    {
        const QVariant v = banco.Valor(
            QStringLiteral("select ENVIADO_DATALAKE from FAT_CLIENTE where CLIENTE = %1").arg(cliente));
        return v.isNull() ? QStringLiteral("null") : v.toString().trimmed();
    }
};

TEST_F(DataLakeEnvios, ASuccessfulPostKeepsTheMarksAndAFailedOneRestoresThem)
{
    // One post outcome: a trace name, how to program the fake API's reply to the registration
    // endpoint, and whether the marks should survive.
    struct Caso {
        const char *nome;
        std::function<void(ApiWebFalsa &)> prepara;
        bool enviado;
    };
    const Caso casos[] = {
        {"200", [](ApiWebFalsa &a) { a.Sucesso(kRegistro, "ok"); }, true},
        {"422 vazio", [](ApiWebFalsa &a) { a.Joga(kRegistro, {422, QByteArray(), "text/plain"}); }, false},
        {"500 vazio", [](ApiWebFalsa &a) { a.Joga(kRegistro, {500, QByteArray(), "text/plain"}); }, false},
        {"resposta tardia", [](ApiWebFalsa &a) { a.Joga(kRegistro, {200, "tarde", "text/plain", 3000}); }, false},
    };
    // A one-second limit makes the 3000 ms reply of the 'resposta tardia' case count as a failure,
    // just like an error status; the changed cfg is then handed to the code under test.
    cfg.TempoLimiteSegundos = 1;
    DefineConfiguracaoDataLake(cfg);
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case starts from the same marks, because a successful case leaves every customer at
        // 'S': everything cleared, then customer 20 back at 'N' with its old date, which is what a
        // failed post must restore.
        banco.Executa(QStringLiteral("update FAT_CLIENTE set ENVIADO_DATALAKE = null, DTA_ENVIADO_DATALAKE = null;"
                                     "update FAT_CLIENTE set ENVIADO_DATALAKE = 'N', DTA_ENVIADO_DATALAKE = "
                                     "'2025-01-02 03:04:05' where CLIENTE = 20"));
        // Clears earlier calls so Posts() holds just this case's single post.
        api.LimpaChamadas();
        c.prepara(api);
        dmFuncoesGerais->EnviaCustomersDataLake(1, 2, 0);
        // Marked while building, before the post.
        EXPECT_EQ(MarcaCliente(20).toStdString(), "S");
        ASSERT_TRUE(AguardaEnviosDataLake(10000));
        EXPECT_EQ(Posts().size(), 1u);
        // All unsent customers go in one post, including 20 and 21, four elements in all.
        EXPECT_EQ(Documento(Campo(Posts().front(), QStringLiteral("bodyJson"))).size(), 4);
        if (c.enviado) {
            EXPECT_EQ(MarcaCliente(20).toStdString(), "S");
            EXPECT_EQ(MarcaCliente(21).toStdString(), "S");
        } else {
            // On failure each row gets its own earlier values back: 20 returns to 'N' with its
            // 2025-01-02 03:04:05 date and 21 to null, rather than one blanket value.
            EXPECT_EQ(MarcaCliente(20).toStdString(), "N");
            EXPECT_EQ(banco.Valor(QStringLiteral("select DTA_ENVIADO_DATALAKE from FAT_CLIENTE where CLIENTE = 20"))
                          .toDateTime(),
                      QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5)));
            EXPECT_EQ(MarcaCliente(21).toStdString(), "null");
        }
    }
}

TEST_F(DataLakeEnvios, ARefusedConnectionRestoresTheMarks)
{
    // Closing the fake API refuses connections; the one part must end with both mark columns null
    // again, and the log must name the operation and carry an error line.
    api.Fecha();
    dmFuncoesGerais->EnviaItemEstoqueDataLake(1, 2, 0);
    ASSERT_TRUE(AguardaEnviosDataLake(10000));
    EXPECT_EQ(banco.Conta(QStringLiteral("PEC_ITEM_ESTOQUE"),
                          QStringLiteral("ENVIADO_DATALAKE is null and DTA_ENVIADO_DATALAKE is null")),
              1);
    const QStringList log = TextosLog();
    EXPECT_TRUE(log.contains(QStringLiteral("Operacao: [products]")));
    EXPECT_TRUE(std::any_of(log.begin(), log.end(),
                            [](const QString &l) { return l.startsWith(QLatin1String("Erro ao enviar Vorn DLK: [")); }));
}

TEST_F(DataLakeEnvios, AnEmptyDocumentStartsNoThreadAndWritesNoLogLine)
{
    // With every customer already marked and no inventory in January 2020 both documents are
    // empty, so nothing is posted and not even the log file is created.
    banco.Executa(QStringLiteral("update FAT_CLIENTE set ENVIADO_DATALAKE = 'S'"));
    dmFuncoesGerais->EnviaCustomersDataLake(1, 2, 0);
    dmFuncoesGerais->EnviaProductInventoriesDataLake(1, 2, ToDateTime(QDate(2020, 1, 1)),
                                                     ToDateTime(QDate(2020, 1, 31)));
    ASSERT_TRUE(AguardaEnviosDataLake(10000));
    EXPECT_TRUE(Posts().empty());
    EXPECT_FALSE(QFileInfo::exists(ArquivoLogDataLake()));
}

TEST_F(DataLakeEnvios, OperationsAndReferenceDatesOfTheSenders)
{
    // Each send is awaited before the next so the two posts keep their order in Posts().
    dmFuncoesGerais->EnviaStoresDataLake(1, 2);
    ASSERT_TRUE(AguardaEnviosDataLake(10000));
    dmFuncoesGerais->EnviaProductInventoriesDataLake(1, 2, ToDateTime(QDate(2026, 3, 1)),
                                                     ToDateTime(QDate(2026, 3, 31)));
    ASSERT_TRUE(AguardaEnviosDataLake(10000));
    ASSERT_EQ(Posts().size(), 2u);
    EXPECT_EQ(Campo(Posts()[0], QStringLiteral("operacao")).toStdString(), "stores");
    // The stores post uses today as its reference date, while the inventories post uses the end of
    // its period, 2026-03-31.
    EXPECT_EQ(Campo(Posts()[0], QStringLiteral("referenceDate")),
              QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_EQ(Campo(Posts()[1], QStringLiteral("operacao")).toStdString(), "product-inventories");
    EXPECT_EQ(Campo(Posts()[1], QStringLiteral("referenceDate")).toStdString(), "2026-03-31");
    EXPECT_EQ(Campo(Posts()[1], QStringLiteral("CNPJ")).toStdString(), "12345678000190");
}

TEST_F(DataLakeEnvios, TwoBranchesSentTogetherPostEachWithItsOwnNameAndCnpj)
{
    // A 700 ms reply makes the two branch sends overlap, so any state shared between them would
    // put one branch's name or CNPJ into the other's post.
    api.Lenta(kRegistro, 700, "ok");
    dmFuncoesGerais->EnviaStoresDataLake(1, 2);
    dmFuncoesGerais->EnviaStoresDataLake(1, 3);
    ASSERT_TRUE(AguardaEnviosDataLake(10000));
    ASSERT_EQ(Posts().size(), 2u);
    QMap<QString, QString> cnpjPorLoja;
    for (const TChamadaApi &p : Posts()) {
        cnpjPorLoja.insert(Campo(p, QStringLiteral("company")), Campo(p, QStringLiteral("CNPJ")));
        const QJsonArray loja = Documento(Campo(p, QStringLiteral("bodyJson")));
        // The body's cnpj must match the form field, proving body and form were built for the same
        // branch.
        EXPECT_EQ(loja.at(0).toObject().value(QStringLiteral("cnpj")).toString(), Campo(p, QStringLiteral("CNPJ")));
    }
    EXPECT_EQ(cnpjPorLoja.value(QStringLiteral("Loja Centro")).toStdString(), "12345678000190");
    EXPECT_EQ(cnpjPorLoja.value(QStringLiteral("Loja Norte")).toStdString(), "12345678000270");
}

TEST_F(DataLakeEnvios, VehicleAndLabourRecordsGoThroughTheDataLakeLibrary)
{
    // Credentials for these calls come from the company's user and password columns, checked below
    // as a Basic Authorization header.
    banco.Executa(QStringLiteral("update GER_EMPRESA set USR_DATALAKE = 'dlk', PWD_DATALAKE = 'segredo' where "
                                 "EMPRESA = 1"));
    // No wait follows: both calls return after their post, so the fake API's calls can be read at
    // once.
    dmFuncoesGerais->EnviaVeiculoDataLake(1, 2, QStringLiteral("V-77"));
    dmFuncoesGerais->EnviaMaoDeObraDataLake(1, 2, 345);
    const auto veiculos = api.ChamadasDe(QStringLiteral("/api/vehicles"));
    const auto maoDeObra = api.ChamadasDe(QStringLiteral("/api/labour"));
    ASSERT_EQ(veiculos.size(), 1u);
    ASSERT_EQ(maoDeObra.size(), 1u);
    EXPECT_EQ(QJsonDocument::fromJson(veiculos.front().Corpo).object(),
              (QJsonObject{{QStringLiteral("empresa"), 1}, {QStringLiteral("revenda"), 2},
                           {QStringLiteral("veiculo"), QStringLiteral("V-77")}}));
    EXPECT_EQ(QJsonDocument::fromJson(maoDeObra.front().Corpo).object(),
              (QJsonObject{{QStringLiteral("empresa"), 1}, {QStringLiteral("revenda"), 2},
                           {QStringLiteral("servico"), 345}}));
    EXPECT_EQ(veiculos.front().Cabecalho("Authorization").toStdString(),
              ("Basic " + QByteArray("dlk:segredo").toBase64()).toStdString());

    // A 503 from the vehicles endpoint must come back to the caller as Exception, naming the
    // library function and without the password.
    api.Joga(QStringLiteral("/api/vehicles"), {503, "fora", "text/plain"});
    try {
        dmFuncoesGerais->EnviaVeiculoDataLake(1, 2, QStringLiteral("V-77"));
        ADD_FAILURE() << "a refused record must reach the caller";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().startsWith(QLatin1String("VornDmsDlkNFePdt.EnviaDLVeiculo: ")));
        EXPECT_FALSE(e.Message().contains(QLatin1String("segredo")));
    }
}

} // namespace
