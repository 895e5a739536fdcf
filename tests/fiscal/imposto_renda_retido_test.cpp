/*
 * Checks the business module's income-tax withholding rules. They cover the rate lookup by
 * customer, category and branch, service lines taxed per line or for the whole invoice, and parts
 * taxed per line or per document total. SetUp seeds branch rates of 1 % for parts, 1.5 % normal
 * and 4.8 % for government services. It also adds customers with and without their own rates or
 * public-body flags, and two part items: 100 is classified as an accessory and 101 is under
 * category LUBRIF.
 */
#include "app/aplicacao.h"
#include "data/dm_funcoes_gerais.h"
#include "tests/fiscal/apoio_fiscal.h"

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

class ImpostoRendaRetidoTest : public AmbienteFiscal {
protected:
    void SetUp() override
    {
        AmbienteFiscal::SetUp();
        banco.Executa(QStringLiteral(
            "insert into GER_REVENDA (EMPRESA, REVENDA, UF, PCT_IR_PECAS, PCT_IR, PCT_IR_SERVICOS_GOVERNO) values "
            "(1, 2, 'SP', 1, 1.5, 4.8);"
            "insert into FAT_CLIENTE (CLIENTE, RETER_IR, PCT_IR_PECA, PCT_IR_SERVICO, PCT_IR_ACESSORIO) values "
            "(10, 'S', 0, 2, 3);"
            "insert into FAT_CLIENTE (CLIENTE, RETER_IR, ENDERECO_MALA, UF_ENTREGA, UF_COBRANCA) values "
            "(11, 'N', 1, 'RJ', 'SP');"
            "insert into FAT_PESSOA_JURIDICA (CLIENTE, EH_ORGAO_PUBLICO) values (11, 'S');"
            "insert into FAT_CLIENTE (CLIENTE, RETER_IR, ENDERECO_MALA, UF_ENTREGA, UF_COBRANCA) values "
            "(12, 'S', 2, 'RJ', 'SP');"
            "insert into FAT_PESSOA_JURIDICA (CLIENTE, EH_ORGAO_PUBLICO) values (12, 'S');"
            "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, POSICAO_FISCAL, COD_SEGMENTO_NCM, CATEGORIA) values "
            "(1, 100, '87089990', 1, 5);"
            "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, POSICAO_FISCAL, COD_SEGMENTO_NCM, CATEGORIA) values "
            "(1, 101, '27101932', 1, 5);"
            "insert into PEC_CLASS_FISCAL (CLASSIFICACAO, COD_SEGMENTO_NCM, TIPO_CATEGORIA) values ('87089990', 1, 'A');"
            "insert into PEC_CATEGORIA (EMPRESA, CATEGORIA, IDENTIFICACAO) values (1, 5, 'LUBRIF');"));
        apl.SetUFRevenda(QStringLiteral("SP"));
        IniciaModulos();
    }
};

TEST_F(ImpostoRendaRetidoTest, RateOfCustomerCategoryOrBranch)
{
    // Customer 11 is in RJ by its delivery state under mailing rule 1, so the government rate
    // applies even with RETER_IR N. Customer 12 is in SP by billing under rule 2.
    const struct {
        int cliente;
        const char *tipo;
        double esperado;
    } casos[] = {
        {10, "P", 1},   // the customer's part rate is 0: the branch's
        {10, "S", 2},   {10, "A", 3},
        {10, "X", 1},   // an unknown letter reads 0 from the customer
        {11, "S", 4.8}, // public body in another state: the government rate
        {12, "S", 1.5}, // the same kind of body in the branch's state: the normal rate
        {99, "S", 1.5}, {99, "P", 1},
        {10, "", 0},    // no category, no rate
    };
    for (const auto &c : casos)
        EXPECT_DOUBLE_EQ(dmFuncoesGerais->BuscaAliquotaIR(c.cliente, QString::fromLatin1(c.tipo)), c.esperado)
            << c.cliente << "/" << c.tipo;
}

// Carries the values that CalculaIrServico updates from line to line, plus the tax of each line as
// it comes out.
struct LinhasIR {
    double base = 0, ir = 0, total = 0, soma = 0, aliquota = 0;
    QList<double> porLinha;
};

// Calls the service calculation once per value for customer 10, passing the 1-based line number
// and the line count so the last line can be told apart. Base, tax, total, sum and rate carry over
// between calls.
LinhasIR Servicos(const QList<double> &valores, const QString &modo, const QString &arredonda)
{
    LinhasIR r;
    for (int i = 0; i < valores.size(); ++i) {
        dmFuncoesGerais->CalculaIrServico(10, i + 1, static_cast<int>(valores.size()), modo, valores[i], r.base, r.ir,
                                          r.total, r.soma, r.aliquota, arredonda);
        r.porLinha << r.ir;
    }
    return r;
}

TEST_F(ImpostoRendaRetidoTest, WholeInvoiceModePutsTheDifferenceOnTheLastLine)
{
    const QList<double> valores = {33.33, 33.33, 33.34};
    // Mode T takes 2 % of the total 100 = 2.00. Rounding gives 0.67 on each of the first two
    // lines, and the last line takes 2.00 - 1.34 = 0.66.
    const LinhasIR arredondado = Servicos(valores, QStringLiteral("T"), QStringLiteral("A"));
    EXPECT_DOUBLE_EQ(arredondado.aliquota, 2);
    EXPECT_NEAR(arredondado.porLinha[0], 0.67, 1e-9);
    EXPECT_NEAR(arredondado.porLinha[1], 0.67, 1e-9);
    EXPECT_NEAR(arredondado.porLinha[2], 0.66, 1e-9);
    EXPECT_NEAR(arredondado.base, 100, 1e-9);
    EXPECT_NEAR(arredondado.total, 2, 1e-9);
    EXPECT_NEAR(arredondado.soma, 2.01, 1e-9) << "the running sum is not corrected";

    // Truncation gives 0.66 on the first two lines (0.6666 cut down), so the last line takes 2.00
    // - 1.32 = 0.68.
    const LinhasIR truncado = Servicos(valores, QStringLiteral("T"), QStringLiteral("T"));
    EXPECT_NEAR(truncado.porLinha[0], 0.66, 1e-9);
    EXPECT_NEAR(truncado.porLinha[2], 0.68, 1e-9);

    const LinhasIR porLinha = Servicos(valores, QStringLiteral("I"), QStringLiteral("A"));
    EXPECT_NEAR(porLinha.porLinha[2], 0.67, 1e-9);
    EXPECT_NEAR(porLinha.total, 2.01, 1e-9);
    EXPECT_DOUBLE_EQ(porLinha.base, 0);
}

TEST_F(ImpostoRendaRetidoTest, PartLineTakesItsCategoryAndRate)
{
    QString categoria, descricao = QStringLiteral("anterior");
    double baseItem = 0, baseTotal = 10, ir = 0, soma = 0, aliquota = 0;
    // Item 100 is classified A, so it takes the accessory name and customer 10's 3 %. Its base is
    // 200 + 20 = 220 and its tax 0.03 x 220 = 6.6, and the base total of 10 grows to 230.
    dmFuncoesGerais->CalcularIrPecas_PorItem(QStringLiteral("1"), QStringLiteral("O"), QStringLiteral("S"),
                                             QStringLiteral("S"), 100, 10, 200, 20, categoria, descricao, baseItem,
                                             baseTotal, ir, soma, aliquota);
    EXPECT_EQ(categoria, QStringLiteral("A"));
    EXPECT_EQ(descricao, QStringLiteral("ACESSORIO"));
    EXPECT_DOUBLE_EQ(aliquota, 0.03);
    EXPECT_DOUBLE_EQ(baseItem, 220);
    EXPECT_NEAR(ir, 6.6, 1e-9);
    EXPECT_DOUBLE_EQ(baseTotal, 230);

    // Item 101 has no class row, so its category is LUBRIF. With the third flag N the 20 is left
    // out, and the base is rounded from 100.004 to 100. The tax, though, is 1 % of the unrounded
    // 100.004.
    dmFuncoesGerais->CalcularIrPecas_PorItem(QStringLiteral("1"), QStringLiteral("O"), QStringLiteral("N"),
                                             QStringLiteral("S"), 101, 10, 100.004, 20, categoria, descricao, baseItem,
                                             baseTotal, ir, soma, aliquota);
    EXPECT_EQ(categoria, QStringLiteral("LUBRIF"));
    EXPECT_EQ(descricao, QStringLiteral("LUBRIFICANTES"));
    EXPECT_DOUBLE_EQ(baseItem, 100);
    EXPECT_NEAR(ir, 1.00004, 1e-12) << "the line's tax is not rounded";

    // Unknown item 999 falls back to category P and the branch's 1 % part rate.
    dmFuncoesGerais->CalcularIrPecas_PorItem(QStringLiteral("1"), QStringLiteral("O"), QStringLiteral("N"),
                                             QStringLiteral("N"), 999, 10, 50, 0, categoria, descricao, baseItem,
                                             baseTotal, ir, soma, aliquota);
    EXPECT_EQ(categoria, QStringLiteral("P"));
    EXPECT_EQ(descricao, QStringLiteral("PEÇAS"));
    EXPECT_DOUBLE_EQ(aliquota, 0.01);
}

TEST_F(ImpostoRendaRetidoTest, DocumentTotalIsTaxedPerCategory)
{
    banco.Executa(QStringLiteral(
        "insert into OFI_SOLICITACAO (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, TIPO_SERVICO_OS) values "
        "(1, 2, 70, 1, 'C');"
        "insert into OFI_PECA_OS (EMPRESA, REVENDA, CONTATO, NRO_OS, NRO_SOLICITACAO, NRO_LANCAMENTO, ITEM_ESTOQUE, "
        "QUANTIDADE, VAL_UNITARIO, VAL_FRETE, VAL_IPI, VAL_DESCONTO, SITUACAO) values "
        "(1, 2, 70, 500, 1, 1, 100, 2, 50, 5, 3, 8, 'N');"
        "insert into OFI_PECA_OS (EMPRESA, REVENDA, CONTATO, NRO_OS, NRO_SOLICITACAO, NRO_LANCAMENTO, ITEM_ESTOQUE, "
        "QUANTIDADE, VAL_UNITARIO, SITUACAO) values (1, 2, 70, 500, 1, 2, 101, 1, 200, 'N');"
        "insert into OFI_PECA_OS (EMPRESA, REVENDA, CONTATO, NRO_OS, NRO_SOLICITACAO, NRO_LANCAMENTO, ITEM_ESTOQUE, "
        "QUANTIDADE, VAL_UNITARIO, SITUACAO) values (1, 2, 70, 500, 1, 3, 100, 1, 100, 'B');"
        "insert into OFI_PECA_OS (EMPRESA, REVENDA, CONTATO, NRO_OS, NRO_SOLICITACAO, NRO_LANCAMENTO, ITEM_ESTOQUE, "
        "QUANTIDADE, VAL_UNITARIO, VALOR_ICMS_RETIDO, SITUACAO) values (1, 2, 70, 500, 1, 4, 101, 1, 50, 10, 'N');"
        "insert into OFI_PECA_SOLICITADA (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, NRO_LANCAMENTO, ITEM_ESTOQUE, "
        "QUANTIDADE, VAL_UNITARIO) values (1, 2, 70, 1, 1, 100, 3, 10);"
        "insert into PEC_PECA_BALCAO (EMPRESA, REVENDA, ATENDE_BALCAO, ITEM_ESTOQUE, VAL_TOTAL, VAL_IPI, "
        "VAL_ICMS_COMO_DESCONTO) values (1, 2, 30, 101, 400, 10, 10);"));
    const struct {
        const char *tipo;
        int identificador;
        const char *servico, *somaRetido;
        double esperado;
    } casos[] = {
        {"O", 500, "C", "N", 100 * 0.03 + 250 * 0.01}, // A at 3 %, LUBRIF (no own rate) at the branch's 1 %
        {"O", 500, "C", "S", 100 * 0.03 + 260 * 0.01},
        {"O", 500, "G", "N", 7.77},                    // no rows: the caller's value stands
        {"R", 70, "C", "N", 30 * 0.03},
        {"B", 30, "", "N", 400 * 0.01},
        {"X", 500, "C", "N", 7.77},                    // an unknown kind of document leaves the value
    };
    for (const auto &c : casos) {
        // The tax starts at 7.77 so that cases which compute nothing show it unchanged.
        double ir = 7.77;
        dmFuncoesGerais->CalcularIrPecas_PorTotal(QStringLiteral("1"), QString::fromLatin1(c.tipo),
                                                  QString::fromLatin1(c.servico), QString::fromLatin1(c.somaRetido),
                                                  QStringLiteral("S"), c.identificador, 10, ir);
        EXPECT_NEAR(ir, c.esperado, 1e-9) << c.tipo << "/" << c.servico << "/" << c.somaRetido;
    }
}

} // namespace
