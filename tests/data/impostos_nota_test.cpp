/*
 * Checks the tax routines against a seeded test database: rounding of a single value, writing text
 * totals onto an invoice header, finding a part's tax code and PIS/COFINS bases, computing
 * adjusted item taxes and resolving replaced part numbers. The fixture inserts tax codes, parts,
 * part relations and two invoice headers, then starts the data modules. Totais builds a totals
 * record keyed to invoice 55 that each test edits one field at a time. Text that is not a plain
 * number is expected to raise EConvertError instead of reaching the update.
 */
#include "data/dm_geral.h"
#include "data/dm_geral_server.h"
#include "platform/closed/vxgeral01.h"
#include "platform/core/exception.h"
#include "tests/data/apoio_dados.h"

#include <array>

using namespace ombrexa;

// Only an uppercase "S" rounds to two decimals, so 10.005 gives 10.01 and 10.004 gives 10.0. Any
// other type, lowercase "s" and empty included, drops the digits after the second decimal, so
// 10.009 gives 10.0.
TEST(ArredondaUmValor, RoundsOnlyWithS)
{
    struct Caso {
        const char *tipo;
        double valor, esperado;
    } casos[] = {{"S", 10.005, 10.01}, {"S", 10.004, 10.0}, {"N", 10.009, 10.0},
                 {"", 10.009, 10.0},   {"s", 10.005, 10.0}, {"N", 7.1, 7.1}};
    for (const auto &c : casos)
        EXPECT_DOUBLE_EQ(TdmGeralServer::ArredondaUmValor(QString::fromLatin1(c.tipo), c.valor), c.esperado)
            << c.tipo << " " << c.valor;
}

class ImpostosNota : public teste::AmbienteDados {
protected:
    void SetUp() override
    {
        AmbienteDados::SetUp();
        // Code 10 is taxed at 18% with a null PIS base and a 90% COFINS base, code 20 is 12% with
        // a 40% base reduction, and codes 30 and 40 are 'I' and 'O'. Part 500 uses 20 on entry and
        // 10 on exit, while 501 has no codes. Invoices 55 and 56 share every other key and start
        // with VAL_ICMS 1, so a test can show that only 55 changes.
        banco.Executa(QStringLiteral(
            "insert into GER_DBVERSAO (VERSAO, ATUALIZADO) values ('5.19', 'S');insert into GER_CODIGO_TRIBUTACAO "
            "(EMPRESA, CODIGO_TRIBUTACAO, TIPO_ICMS, ALIQUOTA_ICMS, PCT_REDUCAO_BASE, ALIQUOTA_ICMS_ST, PCT_BASE_PIS, "
            "PCT_BASE_COFINS) values (1, 10, 'T', 18, 0, 18, null, 90);insert into GER_CODIGO_TRIBUTACAO (EMPRESA, "
            "CODIGO_TRIBUTACAO, TIPO_ICMS, ALIQUOTA_ICMS, PCT_REDUCAO_BASE) values (1, 20, 'T', 12, 40);insert into "
            "GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, TIPO_ICMS) values (1, 30, 'I');insert into "
            "GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, TIPO_ICMS) values (1, 40, 'O');insert into "
            "PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, COD_TRIBUTACAO_ENTRADA, COD_TRIBUTACAO_SAIDA) values (1, 500, "
            "20, 10);insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE) values (1, 501);insert into PEC_ITEM_RELACAO "
            "(EMPRESA, ITEM_PUBLICO, ITEM_ESTOQUE) values (1, 700, 701);insert into PEC_ITEM_RELACAO (EMPRESA, "
            "ITEM_PUBLICO, ITEM_ESTOQUE) values (1, 702, 702);insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, "
            "NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, CONTATO, VAL_ICMS) values (1, 2, 55, "
            "'U', 'V1', 1, 9, 1);insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
            "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, CONTATO, VAL_ICMS) values (1, 2, 56, 'U', 'V1', 1, 9, 1);"));
        // An ASSERT in SetUp stops the test before its body when the start-up fails.
        ASSERT_TRUE(Inicia().ok);
    }

    // Every numeric field gets the same text, so a test only has to overwrite the field it probes.
    TTotaisNotaTexto Totais(const QString &valor)
    {
        TTotaisNotaTexto t;
        t.PNrContato = QStringLiteral("9");
        t.PNrNota = QStringLiteral("55");
        t.PTransacao = QStringLiteral("V1");
        t.PSerie = QStringLiteral("U");
        for (QString *campo :
             {&t.PBaseICMS, &t.PValorICMS, &t.PIsento, &t.POutros, &t.PBaseICMSRet, &t.PValorICMSRet,
              &t.PBaseICMS_Outros, &t.PValorICMS_Outros, &t.PBasePis, &t.PValorPis, &t.PBaseCofins, &t.PValorCofins,
              &t.PCustoComICMSRet, &t.PCustoSemICMSRet, &t.PBaseICMSRetARecol, &t.PValorICMSRetARecol})
            *campo = valor;
        return t;
    }
};

// ".75" and "-3" are accepted as numbers, and invoice 56 keeping VAL_ICMS 1 shows that the update
// is filtered by invoice number.
TEST_F(ImpostosNota, TotalsAreWrittenToTheOneInvoice)
{
    TTotaisNotaTexto t = Totais(QStringLiteral("0"));
    t.PValorICMS = QStringLiteral("18.00");
    t.PCustoComICMSRet = QStringLiteral("120.5");
    t.PCustoSemICMSRet = QStringLiteral("-3");
    t.PValorICMSRetARecol = QStringLiteral(".75");
    dmGeral->AtualizaTotalOutros(t);
    EXPECT_DOUBLE_EQ(
        banco.Valor(QStringLiteral("select VAL_ICMS from FAT_MOVIMENTO_CAPA where NUMERO_NOTA_FISCAL = 55")).toDouble(),
        18);
    EXPECT_DOUBLE_EQ(
        banco.Valor(QStringLiteral("select TOT_CUSTO_MEDIO from FAT_MOVIMENTO_CAPA where NUMERO_NOTA_FISCAL = 55"))
            .toDouble(),
        120.5);
    EXPECT_DOUBLE_EQ(
        banco
            .Valor(QStringLiteral(
                "select TOT_CUSTO_MEDIO_SEM_ICMSRET from FAT_MOVIMENTO_CAPA where NUMERO_NOTA_FISCAL = 55"))
            .toDouble(),
        -3);
    EXPECT_DOUBLE_EQ(banco
                         .Valor(QStringLiteral(
                             "select VALOR_ICMSRET_ARECOLHER from FAT_MOVIMENTO_CAPA where NUMERO_NOTA_FISCAL = 55"))
                         .toDouble(),
                     0.75);
    EXPECT_DOUBLE_EQ(
        banco.Valor(QStringLiteral("select VAL_ICMS from FAT_MOVIMENTO_CAPA where NUMERO_NOTA_FISCAL = 56")).toDouble(),
        1);
}

TEST_F(ImpostosNota, TextThatIsNoNumberRefusesTheWholeUpdate)
{
    // A decimal comma, empty text, letters, SQL fragments and exponent notation are all rejected.
    const char *ruins[] = {"1,5", "", "abc", "0) , VAL_PIS = (99", "1e3", "1; delete from FAT_MOVIMENTO_CAPA"};
    for (const char *ruim : ruins) {
        TTotaisNotaTexto t = Totais(QStringLiteral("5"));
        t.PValorPis = QString::fromLatin1(ruim);
        EXPECT_THROW(dmGeral->AtualizaTotalOutros(t), EConvertError) << ruim;
    }
    // The invoice number must be numeric too.
    TTotaisNotaTexto t = Totais(QStringLiteral("5"));
    t.PNrNota = QStringLiteral("55 or 1=1");
    EXPECT_THROW(dmGeral->AtualizaTotalOutros(t), EConvertError);
    // A quote in the series is only a value that matches no invoice.
    t = Totais(QStringLiteral("5"));
    t.PSerie = QStringLiteral("U' --");
    dmGeral->AtualizaTotalOutros(t);
    // Both invoices still hold VAL_ICMS 1, so no row was touched.
    EXPECT_EQ(banco.Conta(QStringLiteral("FAT_MOVIMENTO_CAPA"), QStringLiteral("VAL_ICMS = 1")), 2);
}

TEST_F(ImpostosNota, TaxCodeOfAPartAndItsBases)
{
    struct Caso {
        const char *item, *es;
        int codigo;
        double basePis, baseCofins;
    } casos[] = {{"500", "E", 20, 100, 100}, {"500", "S", 10, 100, 90}, {"501", "S", 0, 0, 0}, {"999", "E", 0, 0, 0}};
    for (const auto &c : casos) {
        // Starting at -1 proves that the call writes both bases even when they are 0.
        double pis = -1, cofins = -1;
        EXPECT_EQ(dmGeral->PegaCodTributacaoPeca(QString::fromLatin1(c.item), QString::fromLatin1(c.es), pis, cofins),
                  c.codigo)
            << c.item << c.es;
        EXPECT_DOUBLE_EQ(pis, c.basePis);
        EXPECT_DOUBLE_EQ(cofins, c.baseCofins);
    }
    double pis = 0, cofins = 0;
    // A quote in the item code is refused rather than looked up.
    EXPECT_THROW(dmGeral->PegaCodTributacaoPeca(QStringLiteral("5'00"), QStringLiteral("E"), pis, cofins),
                 EConvertError);
}

namespace {
// Flattens the 14 results so a loop can compare them and report the index of the one that differs.
std::array<double, 14> Valores(const TImpostosAjusteDLL &r)
{
    return {r.BaseICMS,     r.AliqICMS,        r.ValorICMS,       r.Isento,           r.Outros,
            r.BaseICMSRet,  r.ValorICMSRet,    r.BaseICMS_Outros, r.AliqICMS_Outros, r.ValorICMS_Outros,
            r.BasePis,      r.ValorPis,        r.BaseCofins,      r.ValorCofins};
}
} // namespace

TEST_F(ImpostosNota, AdjustedItemTaxes)
{
    struct Caso {
        int codigo;
        bool st;
        const char *pisCofins;
        TImpostosAjusteDLL esperado;
    } casos[] = {
        {10, false, "N", {100, 18, 18, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {10, true, "S", {100, 18, 18, 0, 0, 140, 7.2, 0, 0, 0, 50, 0.83, 50, 3.8}},
        {20, false, "N", {60, 12, 7.2, 0, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {30, true, "N", {0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {40, false, "N", {0, 0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto &c : casos) {
        TImpostosAjusteDLL r;
        // The -1 proves that BaseICMS is overwritten.
        r.BaseICMS = -1;
        dmGeral->CalculaImpostoNFAjuste(c.codigo, 5102, 40, 100, c.st, QStringLiteral("S"),
                                        QString::fromLatin1(c.pisCofins), 50, 50, 1.65, 7.6, r);
        const auto obtidos = Valores(r);
        const auto esperados = Valores(c.esperado);
        for (size_t i = 0; i < obtidos.size(); ++i)
            EXPECT_DOUBLE_EQ(obtidos[i], esperados[i]) << "código " << c.codigo << " valor " << i;
    }
    TImpostosAjusteDLL r;
    // A tax code that has no row raises a database error.
    EXPECT_THROW(dmGeral->CalculaImpostoNFAjuste(99, 5102, 0, 100, false, QStringLiteral("S"), QStringLiteral("N"), 0,
                                                 0, 0, 0, r),
                 EDatabaseError);
}

TEST_F(ImpostosNota, ReplacedPartNumbers)
{
    // 702 is related to itself, so it counts as not replaced, and 703 has no relation at all.
    const std::pair<int, int> casos[] = {{700, 701}, {702, 0}, {703, 0}};
    for (const auto &[publico, estoque] : casos)
        EXPECT_EQ(dmGeral->ItemSubstituido(1, publico), estoque) << publico;
    // The relation belongs to company 1 only.
    EXPECT_EQ(dmGeral->ItemSubstituido(2, 700), 0);
}
