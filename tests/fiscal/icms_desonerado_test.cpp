/*
 * Checks how the general server module and its business-side counterpart compute relieved ICMS for
 * parts, vehicles and free discounts. SetUp seeds a branch in SP, states with different formula
 * modes, customers whose state comes from billing or delivery, tax codes with several CSTs and
 * reductions, and a 12 % rate for CFOP 6109. It also replaces the tax-code and CFOP rule hooks
 * with lambdas, and TearDown clears them so later tests get the default rules. Warnings reach the
 * test through a message callback that collects them in avisos.
 */
#include "app/aplicacao.h"
#include "data/dm_funcoes_gerais.h"
#include "data/dm_funcoes_gerais_server.h"
#include "data/mensagem_callback.h"
#include "fiscal/tributacao_cfop_geral.h"
#include "tests/fiscal/apoio_fiscal.h"

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

// Until the general twin's tax-code rules are joined, the operation's tax code is the item's own, and the CFOP is
// 6109 except for the own tax code 98, which finds none.
class IcmsDesoneradoTest : public AmbienteFiscal {
protected:
    void SetUp() override
    {
        AmbienteFiscal::SetUp();
        // Each call to the CFOP hook overwrites ufPedida and tipoPedido, so after a test only the
        // last call's state and item type remain.
        DefineRegrasCodTributacaoCFO(
            [](int, int, const QString &, int codigo, int, const QString &, int) { return codigo; },
            [this](int, int, const QString &uf, const QString &, int, int tributacao, const QString &tipoItem,
                   const QString &, const QString &, int, double) {
                ufPedida = uf;
                tipoPedido = tipoItem;
                return tributacao == 98 ? -1 : 6109;
            });
        // Customers 60, 62 and 63 use mailing rule 2 with a billing state, and 61 uses rule 1 with
        // a delivery state. Customer 64 has no state, and 63's XX has no GER_ESTADO row. The RJ
        // row of FAT_CFOP_UF adds a 2 % poverty-fund rate that matters only once the branch moves
        // to RJ.
        banco.Executa(QStringLiteral(
            "insert into GER_REVENDA (EMPRESA, REVENDA, UF, PCT_PIS, PCT_COFINS, UTILIZA_SUFRAMA_NORDESTE, "
            "EXCL_PIS_COFINS_SUFRAMA_NORDT) values (1, 2, 'SP', 1.65, 7.6, 'N', 'N');"
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, CALCULA_PIS_COFINS) values ('V1', 'S', 'S');"
            "insert into GER_ESTADO (UF) values ('AM');"
            "insert into GER_ESTADO (UF, ICMSDESONERADO_NOVAFORMULA) values ('RR', 'D');"
            "insert into GER_ESTADO (UF, ICMSDESONERADO_NOVAFORMULA) values ('AC', 'N');"
            "insert into FAT_CLIENTE (CLIENTE, ENDERECO_MALA, UF_COBRANCA) values (60, 2, 'AM');"
            "insert into FAT_CLIENTE (CLIENTE, ENDERECO_MALA, UF_ENTREGA) values (61, 1, 'RR');"
            "insert into FAT_CLIENTE (CLIENTE, ENDERECO_MALA, UF_COBRANCA) values (62, 2, 'AC');"
            "insert into FAT_CLIENTE (CLIENTE, ENDERECO_MALA, UF_COBRANCA) values (63, 2, 'XX');"
            "insert into FAT_CLIENTE (CLIENTE, ENDERECO_MALA) values (64, 1);"
            "insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, OPERACAO_FISCAL, CODIGO_CST, BASE_ICM, "
            "PERC_RED_BASE_ICM) values (1, 40, 1, '40', 100, 0);"
            "insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, OPERACAO_FISCAL, CODIGO_CST, BASE_ICM, "
            "PERC_RED_BASE_ICM) values (1, 20, 1, '20', 100, 0);"
            "insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, OPERACAO_FISCAL, CODIGO_CST, BASE_ICM, "
            "PERC_RED_BASE_ICM) values (1, 21, 1, '020', 100, 30);"
            "insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, OPERACAO_FISCAL, CODIGO_CST, BASE_ICM) "
            "values (1, 10, 1, '00', 100);"
            "insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, OPERACAO_FISCAL, CODIGO_CST, BASE_ICM) "
            "values (1, 98, 1, '40', 100);"
            "insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, OPERACAO_FISCAL, CODIGO_CST, BASE_ICM) "
            "values (1, 99, 2, '40', 100);"
            "insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, OPERACAO_FISCAL, CODIGO_CST, BASE_ICM) "
            "values (1, 70, 1, '40', 70);"
            "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, CODIGO_TRIBUTACAO_S, BASE_PIS, BASE_COFINS) values "
            "(1, 1, 40, 100, 100);"
            "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, CODIGO_TRIBUTACAO_S) values (1, 2, 20);"
            "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, CODIGO_TRIBUTACAO_S) values (1, 3, 10);"
            "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, CODIGO_TRIBUTACAO_S) values (1, 4, 98);"
            "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, CODIGO_TRIBUTACAO_S) values (1, 5, 99);"
            "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, CODIGO_TRIBUTACAO_S) values (1, 6, 21);"
            "insert into VEI_VEICULO (EMPRESA, VEICULO, TRIBUTA_VEICULO) values (1, 'CH1', 70);"
            "insert into FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO, ALIQUOTA_ICMS) values "
            "(1, 2, 6109, 12);"
            "insert into FAT_CFOP_UF (EMPRESA, REVENDA, CODFISCAL_OPERACAO, UF, ALIQ_ICMS_COMB_POBRE) values "
            "(1, 2, 6109, 'RJ', 2);"));
        // The branch state is set on the application before the modules start.
        apl.SetUFRevenda(QStringLiteral("SP"));
        IniciaModulos();
    }

    void TearDown() override
    {
        // Empty functions remove the replacements, so the general twin's own rules answer again.
        DefineRegrasCodTributacaoCFO({}, {});
        AmbienteFiscal::TearDown();
    }

    // Runs the server calculation for a part with transaction type V1 and a default value of 880.
    // The test callback is passed so that warnings land in avisos.
    double Item(int item, int cliente, double valor = 880)
    {
        return dmFuncoesGeraisServer->CalculaICMSItem(item, cliente, QStringLiteral("V1"), valor, &callback, -1, -1, 0,
                                                      false);
    }

    QStringList avisos;
    QString ufPedida, tipoPedido;
    // Stores each message as its string form, which starts with mtWarning, the separator #$# and
    // the text. An empty object is returned as the answer.
    TMessageCallback callback{[this](const IJsonObject &arg) {
        avisos << arg->AsString();
        return IJsonObject();
    }};
};

TEST_F(IcmsDesoneradoTest, FormulaModeOfTheCustomersState)
{
    // Expected mode per customer: 60 gives S although AM's row sets no mode, and 61 and 62 give
    // their states' D and N. Customer 63 gives XX, 64 (with no state) gives the branch's SP, and
    // unknown customer 99 gives no value.
    const struct {
        int cliente;
        const char *modo;
    } casos[] = {{60, "S"}, {61, "D"}, {62, "N"}, {63, "XX"}, {64, "SP"}, {99, ""}};
    for (const auto &c : casos)
        EXPECT_EQ(dmFuncoesGerais->RetornaICMSDESONERADO_NOVAFORMULA(c.cliente).toStdString(), c.modo) << c.cliente;
}

// Mode S, or a state with no row, grosses up: value times rate divided by one minus the rate. For
// example, 0.12 x 880 / 0.88 = 120. Mode D takes the rate on the value itself (0.12 x 880 =
// 105.6), while mode N and CST 00 give 0.
TEST_F(IcmsDesoneradoTest, PartsRowByModeAndCst)
{
    const struct {
        int item, cliente;
        double esperado;
    } casos[] = {
        {1, 60, 120},   // CST 40 at 12 % on 880.00: 0.12 x 880 / 0.88
        {2, 60, 120},   // CST 20 without reduction: 880 / 0.88 - 880
        {6, 60, 36},    // CST 020 with 30 %: 880 x (1 - 0.7 x 0.12) / 0.88 - 880
        {3, 60, 0},     // CST 00 is not relieved
        {1, 63, 120},   // a state without a row grosses up
        {1, 61, 105.6}, // base formula: 12 % of 880.00
        {1, 62, 0},     // mode "N"
        {5, 60, 0},     // not an ICMS operation, without SUFRAMA
    };
    for (const auto &c : casos)
        EXPECT_NEAR(Item(c.item, c.cliente), c.esperado, 1e-9) << c.item << "/" << c.cliente;
    // The CFOP hook was asked for SP, the branch's state rather than the customer's, and with item
    // type P for parts. None of the cases warned.
    EXPECT_EQ(ufPedida, QStringLiteral("SP"));
    EXPECT_EQ(tipoPedido, QStringLiteral("P"));
    EXPECT_TRUE(avisos.isEmpty());
}

TEST_F(IcmsDesoneradoTest, MissingCfopWarnsAndGivesZero)
{
    // Item 4 has code 98, for which the CFOP hook returns -1, so the calculation warns once and
    // gives 0.
    EXPECT_DOUBLE_EQ(Item(4, 60), 0);
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(avisos.first().startsWith(
        QStringLiteral("mtWarning#$#[Erro 2081] Não foram encontradas operações fiscais para esta situação. \r\n\r\n")))
        << avisos.first().toStdString();
    EXPECT_TRUE(avisos.first().endsWith(QStringLiteral("Não irá calcular o valor do ICMS!")));
    // The free-discount entry, given code 40 and -1 for the CFOP, also gives 0 and adds a second
    // warning.
    EXPECT_DOUBLE_EQ(dmFuncoesGeraisServer->CalculaICMSDesoneradoDescLivre(60, QStringLiteral("V1"), 40, -1, 880,
                                                                           &callback, -1, -1, 0, 0),
                     0);
    EXPECT_EQ(avisos.size(), 2);
}

TEST_F(IcmsDesoneradoTest, RioBranchAddsThePovertyFundOnlyToTheGrossUp)
{
    // With an RJ branch, the 2 % fund joins the 12 % rate only in the gross-up: 0.14 x 880 =
    // 123.2, and 123.2 / 0.86 = 143.2558, rounded to 143.26. Customer 61 (mode D) keeps 105.6.
    apl.SetUFRevenda(QStringLiteral("RJ"));
    EXPECT_NEAR(Item(1, 60), 143.26, 1e-9); // 0.14 x 880 / 0.86
    EXPECT_NEAR(Item(1, 61), 105.6, 1e-9);
}

TEST_F(IcmsDesoneradoTest, VehicleBaseFormulaUsesTheUnreducedPart)
{
    // Vehicle CH1 is sold to customer 61 (mode D). Tax code 0 falls back to the vehicle's
    // TRIBUTA_VEICULO 70, whose BASE_ICM 70 leaves 30 % of the base, so 0.12 x 0.30 x 880 = 31.68.
    const auto veiculo = [this](int tributacao) {
        return dmFuncoesGeraisServer->CalculaICMSDesoneradoVeiculo(QStringLiteral("CH1"), 61, QStringLiteral("V1"),
                                                                  tributacao, 880, &callback, 1, 2, 0, false);
    };
    EXPECT_NEAR(veiculo(0), 31.68, 1e-9);  // the vehicle's code: BASE_ICM 70 uses 30
    EXPECT_NEAR(veiculo(40), 105.6, 1e-9); // 100 stays
    // The rule hook was asked with item type V for the vehicle.
    EXPECT_EQ(tipoPedido, QStringLiteral("V"));
}

TEST_F(IcmsDesoneradoTest, SuframaBranchAddsPisAndCofinsToTheBaseFormula)
{
    // Both SUFRAMA flags are switched on for the branch, which adds PIS 1.65 % and COFINS 7.6 % of
    // 880 to mode D's result.
    banco.Executa(QStringLiteral("update GER_REVENDA set UTILIZA_SUFRAMA_NORDESTE = 'S', "
                                 "EXCL_PIS_COFINS_SUFRAMA_NORDT = 'S';"));
    // 105.60 + PIS 14.52 + COFINS 66.88.
    EXPECT_NEAR(Item(1, 61), 187, 1e-9);
    // With SUFRAMA even an operation that is not plain ICMS is relieved.
    EXPECT_NEAR(Item(5, 60), 120, 1e-9);
    EXPECT_NEAR(dmFuncoesGeraisServer->CalculaICMSDesoneradoDescLivre(61, QStringLiteral("V1"), 40, 6109, 880, &callback,
                                                                     -1, -1, 0, 10),
                115.6, 1e-9);
}

TEST_F(IcmsDesoneradoTest, BusinessModuleWarnsThroughItsOwnCallback)
{
    // The business module takes no callback argument and warns through its own cbMensagem, which
    // must exist. Its warning ends up as a recorded dialog.
    ASSERT_NE(cbMensagem, nullptr);
    EXPECT_NEAR(dmFuncoesGerais->CalculaICMSItem(1, 60, QStringLiteral("V1"), 880, -1, -1, 0, false), 120, 1e-9);
    EXPECT_NEAR(dmFuncoesGerais->CalculaICMSDesoneradoVeiculo(QStringLiteral("CH1"), 61, QStringLiteral("V1"), 0, 880,
                                                              1, 2, 0, false),
                31.68, 1e-9);
    // Clearing the dialog log first leaves only the warning from the call that follows.
    dialogos.Limpa();
    EXPECT_DOUBLE_EQ(dmFuncoesGerais->CalculaICMSDesoneradoDescLivre(60, QStringLiteral("V1"), 40, -1, 880, -1, -1, 0, 0),
                     0);
    ASSERT_EQ(dialogos.Registros().size(), 1u);
    EXPECT_TRUE(dialogos.Registros().front().texto.startsWith(QStringLiteral("[Erro 2081]")))
        << dialogos.Registros().front().texto.toStdString();
    EXPECT_EQ(dialogos.Registros().front().tipo, TMsgDlgType::mtWarning);
}

TEST_F(IcmsDesoneradoTest, WithoutReplacementsTheGeneralTwinsTaxCodeRulesAnswer)
{
    // The general twin's own rules (the closed library's tables) take the call instead of a raise: the branch's
    // reference turns the part's code 40 into 21 (CST 020, 30 % reduction) under CFOP 6109; code 20 has no
    // reference, so no CFOP and a warning.
    DefineRegrasCodTributacaoCFO({}, {});
    banco.Executa(QStringLiteral(
        "insert into FAT_REF_CODIGO_FISCAL (EMPRESA, REVENDA, CATEGORIA, CODIGO_TRIBUTACAO_ORI, TIPO_TRANSACAO, UF, "
        "CODFISCAL_OPERACAO, CODIGO_TRIBUTACAO_DEST) values (1, 2, 0, 40, 'V1', 'SP', 6109, 21);"));
    EXPECT_NEAR(Item(1, 60), 36, 1e-9); // 880 x (1 - 0.7 x 0.12) / 0.88 - 880
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join(QLatin1Char('|')).toStdString();
    // Item 2's code 20 has no reference row, so the lookup finds no CFOP. It gives 0 and is the
    // first and only warning of this test.
    EXPECT_DOUBLE_EQ(Item(2, 60), 0);
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(avisos.first().startsWith(QStringLiteral("mtWarning#$#[Erro 2081]"))) << avisos.first().toStdString();
}

} // namespace
