/*
 * Checks the cost, increase, replacement, public-price, four-decimal and promotion routines of
 * dmGeral and dmFuncoesGerais against seeded stock, customers and transaction types. Some results
 * are read back from the server modules' public flags and caches rather than from return values,
 * so the tests also depend on what those modules keep between calls. The transaction types differ
 * in valuation and in which increases they apply. Tax codes 20 and 21 map part 500 to operation
 * "2" or "1".
 */
#include "app/aplicacao.h"
#include "data/dm_funcoes_gerais.h"
#include "data/dm_funcoes_gerais_server.h"
#include "data/dm_geral.h"
#include "data/dm_geral_server.h"
#include "data/ponte_dll.h"
#include "tests/fiscal/apoio_fiscal.h"

#include <QDate>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

// Stock item 500 of company 1 holds 10 units worth 1000.00 at branch 2 (unit cost 100.00); part 501 has no stock.
class PrecosPecasTest : public AmbienteFiscal {
protected:
    // M10 adds 10 % to the average cost on every operation, while MTR adds it only when the part's
    // operation is "1". MPC adds 9.25 % PIS/COFINS with the Manaus-zone exemption on, and V has
    // another valuation. Item 502 holds 3 units worth 100.
    void SetUp() override
    {
        AmbienteFiscal::SetUp();
        banco.Executa(QStringLiteral(
            "insert into GER_REVENDA (EMPRESA, REVENDA, NOME, UF, USAR_4DECIMAIS_PECAS) values (1, 2, 'Filial', 'SP', "
            "'S');"
            "insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR, EH_ZONA_FRANCA_MANAUS) values (10, 'Loja', 'J', 'N');"
            "insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR, EH_ZONA_FRANCA_MANAUS) values (12, 'Pessoa', 'F', 'S');"
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, VALORIZACAO, PCT_ACRESC_CUSTO_MED, "
            "APLICA_PCT_ACRESC_CUSTOMED, PCT_ACRE_CUSMED_PISCOF, APLICA_ACRESC_CUSTMED_PISCOF, CALCULA_PIS_COFINS, "
            "ISENTO_CALCULA_PIS_COFINS_ZFM, USA_PCT_ACRESC_DESC_TRAN) values ('M10', 'S', 'M', 10, 'N', 0, 'N', 'N', "
            "'N', 'S');"
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, VALORIZACAO, PCT_ACRESC_CUSTO_MED, "
            "APLICA_PCT_ACRESC_CUSTOMED) values ('MTR', 'S', 'M', 10, 'S');"
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, VALORIZACAO, PCT_ACRESC_CUSTO_MED, "
            "APLICA_PCT_ACRESC_CUSTOMED, PCT_ACRE_CUSMED_PISCOF, APLICA_ACRESC_CUSTMED_PISCOF, CALCULA_PIS_COFINS, "
            "ISENTO_CALCULA_PIS_COFINS_ZFM) values ('MPC', 'S', 'M', 0, 'N', 9.25, 'S', 'S', 'S');"
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, VALORIZACAO, PCT_ACRESC_CUSTO_MED) values "
            "('V', 'S', 'V', 10);"
            "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, CODIGO_TRIBUTACAO_S, BASE_PIS, BASE_COFINS, "
            "PRECO_PUBLICO_ATUAL, PRECO_GARANTIA, PRECO_CUSTO, PRECO_MARKUP) values (1, 500, 20, 100, 100, 150, 120, "
            "90, 0);"
            "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, PRECO_PUBLICO_ATUAL, PRECO_MARKUP) values "
            "(1, 501, 80, 95);"
            "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, VAL_ESTOQUE) values "
            "(1, 2, 500, 10, 1000);"
            "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, VAL_ESTOQUE) values "
            "(1, 2, 501, 0, 0);"
            "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, VAL_ESTOQUE) values "
            "(1, 2, 502, 3, 100);"
            "insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, OPERACAO_FISCAL) values (1, 20, '2');"
            "insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, OPERACAO_FISCAL) values (1, 21, '1');"));
        IniciaModulos();
    }
};

TEST_F(PrecosPecasTest, CostPriceByTransactionValuation)
{
    const struct {
        const char *transacao;
        int item, cliente;
        double esperado;
    } casos[] = {
        {"", 500, 10, 100.00},    // no transaction: the average cost
        {"M10", 500, 10, 110.00}, // average cost raised by 10 %
        {"MTR", 500, 10, 100.00}, // raised only on taxed operations; code 20 is operation "2"
        {"V", 500, 10, 100.00},   // another valuation: no increase
        {"MPC", 500, 10, 109.25}, // PIS/COFINS increase on a legal entity
        {"MPC", 500, 12, 100.00}, // natural person in the Manaus zone with the exemption: no PIS/COFINS increase
        {"M10", 501, 10, 0},      // no stock
        {"", 502, 10, 33.33},
    };
    // The average cost is stock value over quantity: 1000 / 10 = 100. M10 gives 100 × 1.10 = 110
    // and MPC gives 100 × 1.0925 = 109.25. Item 502 gives 100 / 3, expected as exactly 33.33.
    for (const auto &c : casos)
        EXPECT_DOUBLE_EQ(dmGeral->CalculaPrecoCusto(1, 2, c.item, QString::fromLatin1(c.transacao), c.cliente),
                         c.esperado)
            << c.transacao << "/" << c.item << "/" << c.cliente;
    // The free-trade-zone flags keep what the last call with a transaction found.
    dmGeral->CalculaPrecoCusto(1, 2, 500, QStringLiteral("MPC"), 12);
    // A call without a transaction leaves the flags set by the earlier MPC call for customer 12
    // untouched.
    dmGeral->CalculaPrecoCusto(1, 2, 500, QString(), 10);
    EXPECT_TRUE(dmGeralServer->bPvEhZonaFrancaManaus);
    EXPECT_TRUE(dmGeralServer->bPvIsentoCalculaPisCofinsZFM);
}

TEST_F(PrecosPecasTest, TaxedOperationKeepsTheIncrease)
{
    // Code 21 maps to operation "1", so MTR now applies its 10 % increase.
    banco.Executa(QStringLiteral("update PEC_ITEM_ESTOQUE set CODIGO_TRIBUTACAO_S = 21 where ITEM_ESTOQUE = 500;"));
    EXPECT_DOUBLE_EQ(dmGeral->CalculaPrecoCusto(1, 2, 500, QStringLiteral("MTR"), 10), 110.00);
}

TEST_F(PrecosPecasTest, IncreaseOfTheTransactionAndReplacementCost)
{
    // The increase is applied to the given price: M10 gives 50 × 1.10 = 55. MTR on part 500
    // (operation "2") and an empty transaction leave 50.
    EXPECT_DOUBLE_EQ(dmGeral->CalculaPrecoAcrescimo(1, 2, 500, QStringLiteral("M10"), 50), 55);
    EXPECT_DOUBLE_EQ(dmGeral->CalculaPrecoAcrescimo(1, 2, 500, QStringLiteral("MTR"), 50), 50);
    EXPECT_DOUBLE_EQ(dmGeral->CalculaPrecoAcrescimo(1, 2, 500, QString(), 50), 50);
    // Replacement cost is not rounded: 100 / 3 compares exactly to 100.0 / 3, unlike the 33.33 of
    // CalculaPrecoCusto. A part with zero quantity gives 0.
    EXPECT_DOUBLE_EQ(dmGeral->CalculaCustoReposicao(1, 2, 502), 100.0 / 3);
    EXPECT_DOUBLE_EQ(dmGeral->CalculaCustoReposicao(1, 2, 501), 0);
}

TEST_F(PrecosPecasTest, PublicPriceByValuation)
{
    const struct {
        const char *valorizacao;
        bool markup;
        int item;
        double esperado;
    } casos[] = {
        {"G", false, 500, 120}, {"R", false, 500, 90}, {"M", true, 500, 90}, {"V", false, 500, 150},
        {"V", true, 500, 150},  // markup price 0: the public price
        {"V", true, 501, 95},   {"V", false, 501, 80}, {"V", false, 999, 0},
    };
    for (const auto &c : casos)
        EXPECT_DOUBLE_EQ(dmFuncoesGerais->RetornaPrecoPublico(QString::fromLatin1(c.valorizacao), c.markup, c.item),
                         c.esperado)
            << c.valorizacao << "/" << c.markup << "/" << c.item;
}

TEST_F(PrecosPecasTest, FourDecimalOptionOfTheBranch)
{
    // The branch's 'S' sets the server flag; a null column clears it.
    dmFuncoesGerais->PovoaUsa4CasasDecimais();
    EXPECT_TRUE(dmFuncoesGeraisServer->bPvUtiliza4DecimaisPecas);
    banco.Executa(QStringLiteral("update GER_REVENDA set USAR_4DECIMAIS_PECAS = null;"));
    dmFuncoesGerais->PovoaUsa4CasasDecimais();
    EXPECT_FALSE(dmFuncoesGeraisServer->bPvUtiliza4DecimaisPecas);
}

// Promotions 7 and 3 both valid in March 2025 and both holding part 500; promotion 9 only for department 4.
class PromocoesTest : public PrecosPecasTest {
protected:
    void SetUp() override
    {
        PrecosPecasTest::SetUp();
        banco.Executa(QStringLiteral(
            "insert into PEC_PROMOCAO (EMPRESA, REVENDA, PROMOCAO, DTA_INICIO, DTA_FIM, DEPARTAMENTOS_VALIDADE) values "
            "(1, 2, 7, '2025-03-01', '2025-03-31', '1, 2');"
            "insert into PEC_PROMOCAO (EMPRESA, REVENDA, PROMOCAO, DTA_INICIO, DTA_FIM, DEPARTAMENTOS_VALIDADE) values "
            "(1, 2, 3, '2025-03-10', '2025-04-30', '2');"
            "insert into PEC_PROMOCAO (EMPRESA, REVENDA, PROMOCAO, DTA_INICIO, DTA_FIM, DEPARTAMENTOS_VALIDADE) values "
            "(1, 2, 9, '2025-01-01', '2025-12-31', '4');"
            "insert into PEC_ITEM_PROMOCAO (EMPRESA, REVENDA, PROMOCAO, ITEM_ESTOQUE, PRECO_PROMOCAO) values "
            "(1, 2, 7, 500, 70);"
            "insert into PEC_ITEM_PROMOCAO (EMPRESA, REVENDA, PROMOCAO, ITEM_ESTOQUE, PRECO_PROMOCAO) values "
            "(1, 2, 3, 500, 30);"
            "insert into PEC_ITEM_PROMOCAO (EMPRESA, REVENDA, PROMOCAO, ITEM_ESTOQUE, PRECO_PROMOCAO) values "
            "(1, 2, 9, 501, 9);"));
    }
    // Builds the TDateTime that ItemEmPromocao takes, at the start of the given day.
    static TDateTime Dia(int ano, int mes, int dia) { return ToDateTime(QDate(ano, mes, dia)); }
};

TEST_F(PromocoesTest, DepartmentAndDateChooseThePromotion)
{
    const struct {
        const char *departamento;
        QDate data;
        int item, promocao;
        double preco;
    } casos[] = {
        {"2", QDate(2025, 3, 15), 500, 3, 30}, // both valid: the first one read (the lower number)
        {"2", QDate(2025, 3, 5), 500, 7, 70},
        {"2", QDate(2025, 4, 15), 500, 3, 30},
        {"1", QDate(2025, 3, 15), 500, 7, 70}, // department 1 is only in promotion 7
        {"5", QDate(2025, 3, 15), 500, 0, -1}, // no promotion of the department: price untouched
        {"", QDate(2025, 6, 1), 501, 9, 9},    // no department: every promotion counts
        {"2", QDate(2025, 6, 1), 501, 0, -1},
    };
    // The department is set on the server module before each lookup. A result of 0 leaves the
    // price argument at its −1 sentinel.
    for (const auto &c : casos) {
        dmGeralServer->SetsPbDepartamentoPromocao(QString::fromLatin1(c.departamento));
        double preco = -1;
        EXPECT_EQ(dmGeral->ItemEmPromocao(1, 2, c.item, preco, ToDateTime(c.data)), c.promocao)
            << c.departamento << "/" << c.data.toString().toStdString();
        EXPECT_DOUBLE_EQ(preco, c.preco) << c.departamento << "/" << c.data.toString().toStdString();
    }
}

TEST_F(PromocoesTest, RepeatedKeyReadsThePromotionsOnceAndANewDateRebuilds)
{
    dmGeralServer->SetsPbDepartamentoPromocao(QStringLiteral("2"));
    double primeiro = 0;
    // The first lookup caches the promotion list for the department and date, which the checks
    // below depend on.
    EXPECT_EQ(dmGeral->ItemEmPromocao(1, 2, 500, primeiro, Dia(2025, 3, 15)), 3);
    // A promotion removed now is still offered while the key stays the same...
    banco.Executa(QStringLiteral("delete from PEC_PROMOCAO where PROMOCAO = 3;"));
    double preco = 0;
    EXPECT_EQ(dmGeral->ItemEmPromocao(1, 2, 500, preco, Dia(2025, 3, 15)), 3);
    // The cached list holds the promotion numbers as text, lowest first.
    EXPECT_EQ(dmGeralServer->sPvPromocoes, QStringList({QStringLiteral("3"), QStringLiteral("7")}));
    // ...and another date reads them again.
    EXPECT_EQ(dmGeral->ItemEmPromocao(1, 2, 500, preco, Dia(2025, 3, 16)), 7);
    EXPECT_DOUBLE_EQ(preco, 70);
}

TEST_F(PromocoesTest, ShortFormsUseTheProcessingDate)
{
    dmGeralServer->SetsPbDepartamentoPromocao(QStringLiteral("2"));
    // On 1 April only promotion 3 is still valid for department 2, which gives 3 and price 30.
    apl.SetDataProcessamento(Dia(2025, 4, 1));
    double preco = 0;
    EXPECT_EQ(dmGeral->ItemEmPromocao(1, 2, 500, preco), 3);
    EXPECT_DOUBLE_EQ(preco, 30);
    // The form without a price takes the same processing date. Part 501 is only in department 4's
    // promotion, so it gives 0.
    EXPECT_EQ(dmGeral->ItemEmPromocao(1, 2, 501), 0);
}

} // namespace
