/*
 * Tests dmGeral lookups over seeded fiscal rows, centred on BuscaUltimaNotaCompra. That search
 * answers the last-purchase ICMS values of a part or vehicle as per-unit figures, and follows
 * transfer entries back through the exits that fed them. Other tests cover the trace file it
 * writes when a DEBUGANDO.TXT marker sits in the program folder, the base-reduction benefit code
 * chosen by customer, state, CST, NCM and environment date, and the order-closing switch for brand
 * "SCA". SetUp seeds four transaction types: entries with subtypes N, T and D, and an exit with
 * subtype T. Capa and Item insert headers and lines for company 1, and Busca calls the search for
 * a branch, item, cutoff date and kind.
 */
#include "app/aplicacao.h"
#include "data/dm_geral.h"
#include "platform/core/exception.h"
#include "platform/core/programa.h"
#include "platform/db/dataset.h"
#include "tests/fiscal/apoio_fiscal.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

// Column names are matched case-insensitively. An unknown name records a test failure and returns
// an invalid QVariant, and linha must be a valid row index of the packet.
QVariant Coluna(const TPacoteDados &pacote, int linha, const QString &nome)
{
    for (int i = 0; i < pacote.campos.size(); ++i)
        if (pacote.campos[i].nome.compare(nome, Qt::CaseInsensitive) == 0)
            return pacote.linhas.at(linha).value(i);
    ADD_FAILURE() << "no column " << nome.toStdString();
    return {};
}

class UltimaCompraIcmsStTest : public AmbienteFiscal {
protected:
    void SetUp() override
    {
        AmbienteFiscal::SetUp();
        banco.Executa(QStringLiteral(
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('EN', 'E', 'N');"
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('ET', 'E', 'T');"
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('ED', 'E', 'D');"
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('ST', 'S', 'T');"));
        IniciaModulos();
    }

    // A closed invoice header: a transfer entry names the exit's branch and operation.
    void Capa(int revenda, int nota, const char *tipo, const QString &entrada, const QString &processamento,
              int operacao = 0, int revendaOrigem = 0, int operacaoOrigem = 0)
    {
        // A non-zero revendaOrigem fills both EMPRESA_ORIGINAL_TRANS (always company 1) and
        // REVENDA_ORIGINAL_TRANS. Zero arguments become SQL nulls. The counter is always 0, the
        // series '1' and STATUS 'F'.
        banco.Executa(QStringLiteral("insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                                     "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, DTA_ENTRADA_SAIDA, "
                                     "DTA_PROCESSAMENTO, STATUS, OPERACAO, EMPRESA_ORIGINAL_TRANS, "
                                     "REVENDA_ORIGINAL_TRANS, OPERACAO_ORIGINAL_TRANS) values (1, %1, %2, '1', '%3', 0, "
                                     "'%4', '%5', 'F', %6, %7, %8, %9);")
                          .arg(revenda)
                          .arg(nota)
                          .arg(QString::fromLatin1(tipo), entrada, processamento,
                               operacao ? QString::number(operacao) : QStringLiteral("null"),
                               revendaOrigem ? QStringLiteral("1") : QStringLiteral("null"),
                               revendaOrigem ? QString::number(revendaOrigem) : QStringLiteral("null"))
                          .arg(operacaoOrigem ? QString::number(operacaoOrigem) : QStringLiteral("null")));
    }

    // A part line: quantity, retained base and value, and the line's own last-purchase retained values.
    void Item(int revenda, int nota, const char *tipo, const char *item, double qtd, double baseRet, double valRet,
              double baseRetUlt = 0, double valRetUlt = 0, int ordem = 1)
    {
        // The ordem argument fills both ORDEM and ORDEM_TRANSACAO. Every line gets ICMS base 1000,
        // ICMS 120, rate 12 and retained rate 18.
        banco.Executa(QStringLiteral("insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                                     "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM, ORDEM_TRANSACAO, ITEM_ESTOQUE, "
                                     "QUANTIDADE, BASE_ICMS, VAL_ICMS, ALIQUOTA_ICMS, VAL_BASE_ICM_RETIDO, "
                                     "VAL_ICMS_RETIDO, ALIQ_ICMS_RETIDO, BASE_ICMS_RET_ULT_COMPRA, "
                                     "VAL_ICMS_RET_ULT_COMPRA) values (1, %1, %2, '1', '%3', 0, %4, %4, '%5', %6, "
                                     "1000, 120, 12, %7, %8, 18, %9, %10);")
                          .arg(revenda)
                          .arg(nota)
                          .arg(QString::fromLatin1(tipo))
                          .arg(ordem)
                          .arg(QString::fromLatin1(item))
                          .arg(qtd)
                          .arg(baseRet)
                          .arg(valRet)
                          .arg(baseRetUlt)
                          .arg(valRetUlt));
    }

    TPacoteDados Busca(int revenda, const char *produto, const QDate &data, const char *tipo = "P")
    {
        // Kind "P" searches parts and "V" searches vehicles. The date is the cutoff for entries.
        return dmGeral->BuscaUltimaNotaCompra(1, revenda, QString::fromLatin1(produto), QString::fromLatin1(tipo),
                                              ToDateTime(data));
    }
};

TEST_F(UltimaCompraIcmsStTest, NormalEntryGivesItsValuesPerUnit)
{
    Capa(2, 10, "EN", QStringLiteral("2025-03-10"), QStringLiteral("2025-03-10 09:00:00"));
    Item(2, 10, "EN", "500", 10, 200, 36);
    // The recorder watches for statements that mention the transfer exit's processing date.
    ComandosEnviados saidaTransferencia(QStringLiteral("FMCS.DTA_PROCESSAMENTO"));
    const TPacoteDados r = Busca(2, "500", QDate(2025, 3, 31));
    EsperaSemLimiteDeLinhas(saidaTransferencia.lista);
    ASSERT_EQ(r.linhas.size(), 1);
    // Totals are divided by quantity 10: retained base 200 → 20, retained ICMS 36 → 3.6, own base
    // 1000 → 100, own ICMS 120 → 12. Rates are passed through unchanged.
    EXPECT_DOUBLE_EQ(Coluna(r, 0, QStringLiteral("BASE_ICMS_RET_ULT_COMPRA")).toDouble(), 20);
    EXPECT_DOUBLE_EQ(Coluna(r, 0, QStringLiteral("VAL_ICMS_RET_ULT_COMPRA")).toDouble(), 3.6);
    EXPECT_DOUBLE_EQ(Coluna(r, 0, QStringLiteral("ALIQ_ICMS_RET_ULT_COMPRA")).toDouble(), 18);
    EXPECT_DOUBLE_EQ(Coluna(r, 0, QStringLiteral("BASE_ICMS_ULT_COMPRA")).toDouble(), 100);
    EXPECT_DOUBLE_EQ(Coluna(r, 0, QStringLiteral("VAL_ICMS_ULT_COMPRA")).toDouble(), 12);
    EXPECT_EQ(Coluna(r, 0, QStringLiteral("ORDEM")).toInt(), 1);
    QStringList nomes;
    for (const TFieldDef &campo : r.campos)
        nomes << campo.nome;
    // The packet's columns must come in exactly this order, so callers can rely on the field
    // layout.
    EXPECT_EQ(nomes.join(QLatin1Char(' ')),
              QStringLiteral("EMPRESA REVENDA NUMERO_NOTA_FISCAL SERIE_NOTA_FISCAL TIPO_TRANSACAO CONTADOR "
                             "DTA_ENTRADA_SAIDA DTA_PROCESSAMENTO DTA_PROCESSAMENTO_SAIDA NFE_CHAVE_ACESSO "
                             "BASE_ICMS_ULT_COMPRA VAL_ICMS_ULT_COMPRA ALIQ_ICMS_ULT_COMPRA BASE_ICMS_RET_ULT_COMPRA "
                             "VAL_ICMS_RET_ULT_COMPRA ALIQ_ICMS_RET_ULT_COMPRA BASE_ICMS VALOR_ICMS ALIQ_ICMS "
                             "BASE_ICMS_RETIDO VAL_ICMS_RETIDO ALIQ_ICMS_RETIDO BASE_ICMSRET_ARECOLHER "
                             "VALOR_ICMSRET_ARECOLHER BASE_ICMS_AUX_OUTROS VALOR_ICMS_AUX_OUTROS ALIQ_ICMS_AUX_OUTROS "
                             "BASE_PIS VALOR_PIS ALIQ_PIS BASE_COFINS VALOR_COFINS ALIQ_COFINS QUANTIDADE "
                             "EMPRESA_ORIGINAL_TRANS REVENDA_ORIGINAL_TRANS NF_ORIGINAL_TRANS OPERACAO_ORIGINAL_TRANS "
                             "SUBTIPO_TRANSACAO ORDEM"));
    // The invoice rows themselves keep their totals.
    EXPECT_DOUBLE_EQ(banco.Valor(QStringLiteral("select VAL_BASE_ICM_RETIDO from FAT_MOVIMENTO_ITEM")).toDouble(), 200);
    // A cutoff one day before the entry, or a different item code, gives an empty packet.
    EXPECT_TRUE(Busca(2, "500", QDate(2025, 3, 9)).linhas.isEmpty());
    EXPECT_TRUE(Busca(2, "501", QDate(2025, 3, 31)).linhas.isEmpty());
}

TEST_F(UltimaCompraIcmsStTest, TransferChainEndsAtTheFirstNormalEntryOrFilledTransfer)
{
    // Branch 1 bought the part, sent it to 2 on 1 May, which sent it to 3 on 10 May.
    Capa(1, 5, "EN", QStringLiteral("2025-04-01"), QStringLiteral("2025-04-01 08:00:00"));
    Item(1, 5, "EN", "700", 5, 100, 18);
    // A purchase in branch 1 after the transfer left does not count.
    Capa(1, 6, "EN", QStringLiteral("2025-04-30"), QStringLiteral("2025-04-30 15:00:00"));
    Item(1, 6, "EN", "700", 1, 999, 999);
    // Exit 66 from branch 1 is processed at 09:00 on 30 April, before purchase 6 at 15:00 the same
    // day. That order is what keeps purchase 6 out of the answer.
    Capa(1, 66, "ST", QStringLiteral("2025-04-30"), QStringLiteral("2025-04-30 09:00:00"), 800);
    Capa(2, 66, "ET", QStringLiteral("2025-05-01"), QStringLiteral("2025-05-01 08:00:00"), 0, 1, 800);
    Item(2, 66, "ET", "700", 5, 0, 0);
    Capa(2, 77, "ST", QStringLiteral("2025-05-09"), QStringLiteral("2025-05-09 10:00:00"), 900);
    // Branch 3's entry names branch 2 and operation 900, which leads to exit 77. Branch 2's entry
    // names branch 1 and operation 800, which leads to exit 66, with no values of its own.
    Capa(3, 77, "ET", QStringLiteral("2025-05-10"), QStringLiteral("2025-05-10 08:00:00"), 0, 2, 900);
    Item(3, 77, "ET", "700", 2, 0, 0);

    const TPacoteDados r = Busca(3, "700", QDate(2025, 5, 31));
    ASSERT_EQ(r.linhas.size(), 1) << "the rows of the branch that bought it";
    EXPECT_EQ(Coluna(r, 0, QStringLiteral("REVENDA")).toInt(), 1);
    EXPECT_EQ(Coluna(r, 0, QStringLiteral("NUMERO_NOTA_FISCAL")).toInt(), 5);
    // Purchase 5 has quantity 5, so the per-unit figures are 100 / 5 = 20 and 18 / 5 = 3.6.
    EXPECT_DOUBLE_EQ(Coluna(r, 0, QStringLiteral("BASE_ICMS_RET_ULT_COMPRA")).toDouble(), 20);
    EXPECT_DOUBLE_EQ(Coluna(r, 0, QStringLiteral("VAL_ICMS_RET_ULT_COMPRA")).toDouble(), 3.6);

    // A transfer that carries the purchase's values ends the walk in its own branch.
    banco.Executa(QStringLiteral("update FAT_MOVIMENTO_ITEM set BASE_ICMS_RET_ULT_COMPRA = 50, "
                                 "VAL_ICMS_RET_ULT_COMPRA = 9 where REVENDA = 2;"));
    // Branch 2's line now carries 50 and 9 over quantity 5. The walk stops there and answers 10
    // and 1.8, with subtype 'T'.
    const TPacoteDados parada = Busca(3, "700", QDate(2025, 5, 31));
    ASSERT_EQ(parada.linhas.size(), 1);
    EXPECT_EQ(Coluna(parada, 0, QStringLiteral("REVENDA")).toInt(), 2);
    EXPECT_EQ(Coluna(parada, 0, QStringLiteral("SUBTIPO_TRANSACAO")).toString().trimmed(), QStringLiteral("T"));
    EXPECT_DOUBLE_EQ(Coluna(parada, 0, QStringLiteral("BASE_ICMS_RET_ULT_COMPRA")).toDouble(), 10);
    EXPECT_DOUBLE_EQ(Coluna(parada, 0, QStringLiteral("VAL_ICMS_RET_ULT_COMPRA")).toDouble(), 1.8);

    // The same transfer asked in its own branch is answered without following it.
    const TPacoteDados propria = Busca(2, "700", QDate(2025, 5, 31));
    ASSERT_EQ(propria.linhas.size(), 1);
    EXPECT_EQ(Coluna(propria, 0, QStringLiteral("REVENDA")).toInt(), 2);
}

TEST_F(UltimaCompraIcmsStTest, TransferWithoutAnEarlierEntryGivesNoRows)
{
    Capa(4, 88, "ST", QStringLiteral("2025-06-01"), QStringLiteral("2025-06-01 09:00:00"), 950);
    Capa(2, 88, "ET", QStringLiteral("2025-06-02"), QStringLiteral("2025-06-02 09:00:00"), 0, 4, 950);
    Item(2, 88, "ET", "800", 3, 0, 0);
    // The chain points at branch 4, which has only an exit and no entry, so nothing is answered.
    EXPECT_TRUE(Busca(2, "800", QDate(2025, 6, 30)).linhas.isEmpty());
}

TEST_F(UltimaCompraIcmsStTest, VehicleIsSearchedByItsCodeAsOneUnit)
{
    Capa(2, 20, "EN", QStringLiteral("2025-02-01"), QStringLiteral("2025-02-01 09:00:00"));
    banco.Executa(QStringLiteral("insert into FAT_MOVIMENTO_VEICULO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                                 "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM, VEICULO, VAL_BASE_ICMS, VAL_ICMS, "
                                 "ALIQUOTA_ICMS, VAL_BASE_ICMS_RETIDO, VAL_ICMS_RETIDO) values (1, 2, 20, '1', 'EN', "
                                 "0, 1, 'V9', 50000, 6000, 12, 5000.555, 900);"));
    // The vehicle row has no quantity column, and one unit is expected.
    const TPacoteDados r = Busca(2, "V9", QDate(2025, 2, 28), "V");
    ASSERT_EQ(r.linhas.size(), 1);
    EXPECT_DOUBLE_EQ(Coluna(r, 0, QStringLiteral("QUANTIDADE")).toDouble(), 1);
    // 5000.555 is expected as 5000.56, rounded to two places.
    EXPECT_DOUBLE_EQ(Coluna(r, 0, QStringLiteral("BASE_ICMS_RET_ULT_COMPRA")).toDouble(), 5000.56);
    EXPECT_DOUBLE_EQ(Coluna(r, 0, QStringLiteral("VAL_ICMS_RET_ULT_COMPRA")).toDouble(), 900);
    EXPECT_DOUBLE_EQ(Coluna(r, 0, QStringLiteral("BASE_ICMS_ULT_COMPRA")).toDouble(), 50000);
    // The same code searched as a part finds nothing, so vehicles are found only with kind "V".
    EXPECT_TRUE(Busca(2, "V9", QDate(2025, 2, 28), "P").linhas.isEmpty());
}

TEST_F(UltimaCompraIcmsStTest, TraceFileWhileDebuggingBesideTheProgram)
{
    QTemporaryDir pasta;
    // The trailing slash matters, because the marker and trace paths are tested directly inside
    // this folder.
    DefinePastaPrograma(pasta.path() + QLatin1Char('/'));
    Capa(2, 10, "EN", QStringLiteral("2025-03-10"), QStringLiteral("2025-03-10 09:00:00"));
    Item(2, 10, "EN", "500", 10, 200, 36);
    Busca(2, "500", QDate(2025, 3, 31));
    // Without the marker, a search writes no trace.
    EXPECT_TRUE(QDir(pasta.path()).entryList({QStringLiteral("*_SQL_Recursividade.txt")}).isEmpty());
    QFile marca(QDir(pasta.path()).filePath(QStringLiteral("DEBUGANDO.TXT")));
    ASSERT_TRUE(marca.open(QIODevice::WriteOnly));
    marca.close();
    Busca(2, "500", QDate(2025, 3, 31));
    const QStringList traces = QDir(pasta.path()).entryList({QStringLiteral("*_SQL_Recursividade.txt")});
    ASSERT_EQ(traces.size(), 1);
    QFile trace(QDir(pasta.path()).filePath(traces.first()));
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    const QString texto = QString::fromLatin1(trace.readAll());
    EXPECT_TRUE(texto.contains(QStringLiteral("01 - select"))) << texto.toStdString();
    // The single search made with the marker yields exactly one step numbered 01.
    EXPECT_EQ(texto.count(QStringLiteral("01 - ")), 1) << "the trace starts afresh on every search";
    // The folder is cleared so later tests do not write traces here.
    DefinePastaPrograma(QString());
}

TEST_F(UltimaCompraIcmsStTest, BenefitCodeOfBaseReduction)
{
    banco.Executa(QStringLiteral(
        "insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, CODIGO_CST) values (1, 51, '51');"
        "insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, CODIGO_CST) values (1, 10, '00');"
        "insert into GER_PARAM_CORINGA (PARAMETRO, VALOR) values ('NT2019.001_HOM_CBENEFRBC', '01/01/2020');"
        "insert into GER_PARAM_CORINGA (PARAMETRO, VALOR) values ('NT2019.001_PROD_CBENEFRBC', '01/01/2099');"
        "insert into FAT_CLIENTE (CLIENTE, UF_ENTREGA, CATEGORIA) values (40, 'MG', 3);"
        "insert into FAT_CLIENTE (CLIENTE) values (41);"
        "insert into FAT_REF_CODIGO_FISCAL (EMPRESA, REVENDA, CATEGORIA, CODIGO_TRIBUTACAO, TIPO_TRANSACAO, UF, "
        "COD_BENEF_FISCAL_RBC) values (1, 2, 3, 51, 'V1', 'SP', 'SP800001');"
        "insert into FAT_REF_CODIGO_FISCAL (EMPRESA, REVENDA, CATEGORIA, CODIGO_TRIBUTACAO, TIPO_TRANSACAO, UF, "
        "COD_BENEF_FISCAL_RBC) values (1, 2, 3, 51, 'V1', 'MG', 'MG800002');"
        "insert into FAT_REF_NCM_COD_TRIB (EMPRESA, REVENDA, NCM_INICIAL, NCM_FINAL, TIPO_TRANSACAO, UF, CATEGORIA, "
        "COD_TRIBUTACAO_DEST, COD_BENEF_FISCAL_RBC) values (1, 2, 87000000, 87999999, 'V1', 'SP', 0, 51, "
        "'SP800003');"));
    // Environment 2 reads the homologation start date of 2020, which has already passed.
    apl.SetNfeAmbiente(2);
    const struct {
        int cliente, tributacao, presenca;
        const char *ncm, *esperado;
    } casos[] = {
        {40, 51, 1, "", "SP800001"},        // at the counter: the state passed in
        {40, 51, 2, "", "MG800002"},        // delivered: the customer's delivery state
        {40, 10, 1, "87089990", ""},        // not CST 51
        {41, 51, 1, "87089990", "SP800003"}, // no category reference: the NCM range of category 0
        {41, 51, 1, "", ""},
        {41, 51, 1, "84089990", ""},
    };
    for (const auto &c : casos)
        EXPECT_EQ(dmGeral
                      ->RetornaCodBenefFiscalRBC(1, 2, c.cliente, c.tributacao, QStringLiteral("V1"),
                                                 QStringLiteral("SP"), QString::fromLatin1(c.ncm), c.presenca)
                      .toStdString(),
                  c.esperado)
            << c.cliente << "/" << c.tributacao << "/" << c.presenca << "/" << c.ncm;
    // Production sends the codes only from 2099.
    apl.SetNfeAmbiente(1);
    // Production reads the 2099 start date, so no code is returned yet.
    EXPECT_TRUE(dmGeral->RetornaCodBenefFiscalRBC(1, 2, 40, 51, QStringLiteral("V1"), QStringLiteral("SP"), QString(), 1)
                    .isEmpty());
    apl.SetNfeAmbiente(2);
    // The date as the system writes it or a user types it; a value that is no date is refused by name.
    const struct {
        // A date with a time, without leading zeros or with seconds is accepted. A start date at
        // the end of 2099 is still in the future, so no code is expected.
        const char *valor, *esperado;
    } datas[] = {{"01/01/2020 00:00", "SP800001"},
                 {"1/1/2020", "SP800001"},
                 {"01/01/2020 08:30:00", "SP800001"},
                 {"31/12/2099 23:59", ""}};
    for (const auto &d : datas) {
        banco.Executa(QStringLiteral("update GER_PARAM_CORINGA set VALOR = '%1' where PARAMETRO = "
                                     "'NT2019.001_HOM_CBENEFRBC';")
                          .arg(QLatin1String(d.valor)));
        EXPECT_EQ(dmGeral
                      ->RetornaCodBenefFiscalRBC(1, 2, 40, 51, QStringLiteral("V1"), QStringLiteral("SP"), QString(), 1)
                      .toStdString(),
                  d.esperado)
            << d.valor;
    }
    banco.Executa(QStringLiteral("update GER_PARAM_CORINGA set VALOR = '32/01/2020' where PARAMETRO = "
                                 "'NT2019.001_HOM_CBENEFRBC';"));
    // A day of 32 cannot be converted, and the call raises EConvertError instead of treating the
    // code as off.
    EXPECT_THROW(dmGeral->RetornaCodBenefFiscalRBC(1, 2, 40, 51, QStringLiteral("V1"), QStringLiteral("SP"), QString(), 1),
                 EConvertError);
    banco.Executa(QStringLiteral("delete from GER_PARAM_CORINGA;"));
    // With no start-date parameter at all, no code is returned.
    EXPECT_TRUE(dmGeral->RetornaCodBenefFiscalRBC(1, 2, 40, 51, QStringLiteral("V1"), QStringLiteral("SP"), QString(), 1)
                    .isEmpty());
}

TEST_F(UltimaCompraIcmsStTest, ScaniaOrdersCloseByRequestOnlyForTheBrand)
{
    banco.Executa(QStringLiteral("insert into OFI_PARAMETRO (EMPRESA, REVENDA, ENCERRAR_OS_POR_SOLICITACAO) values "
                                 "(1, 2, 'S');"));
    apl.SetMarca(QStringLiteral("SCA"));
    // The switch is true only for brand "SCA" together with a 'S' parameter on the logged-on
    // branch. Branch 3 has no parameter row.
    EXPECT_TRUE(dmGeral->EncerrarOSPorSolicitacaoScania());
    apl.SetMarca(QStringLiteral("VW"));
    EXPECT_FALSE(dmGeral->EncerrarOSPorSolicitacaoScania());
    apl.SetMarca(QStringLiteral("SCA"));
    apl.SetRevenda(3);
    EXPECT_FALSE(dmGeral->EncerrarOSPorSolicitacaoScania());
    // The logged-on branch is restored to 2 for later tests.
    apl.SetRevenda(2);
}

} // namespace
