/*
 * Tests check the general-functions module's CST lookups for IPI and for PIS/COFINS against table
 * rows, and the PIS/COFINS CST chosen by rule with no table. The fixture seeds branch 2 of company
 * 1 with three IPI rows for V1 and CFOP 5102 and one PIS/COFINS row for E1 and CFOP 1102, then
 * starts the modules. Company, branch and CFOP are all passed as strings.
 */
#include "data/dm_funcoes_gerais.h"
#include "tests/fiscal/apoio_fiscal.h"

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

class CstIpiPisCofinsTest : public AmbienteFiscal {
protected:
    void SetUp() override
    {
        AmbienteFiscal::SetUp();
        // The natural-person and legal-entity IPI rows cover positions 87000000-87999999 with
        // value and base 'C'. The third row, for natural persons with 'S'/'S', has range 0-0.
        banco.Executa(QStringLiteral(
            "insert into FAT_CST_IPI (EMPRESA, REVENDA, TIPO_TRANSACAO, CODFISCAL_OPERACAO, PESSOA_FISICA_JURIDICA, "
            "COM_SEM_VALOR_IPI, COM_SEM_BASE_IPI, POSICAO_FISCAL1, POSICAO_FISCAL2, CST_IPI) values "
            "(1, 2, 'V1', 5102, 'F', 'C', 'C', 87000000, 87999999, '4');"
            "insert into FAT_CST_IPI (EMPRESA, REVENDA, TIPO_TRANSACAO, CODFISCAL_OPERACAO, PESSOA_FISICA_JURIDICA, "
            "COM_SEM_VALOR_IPI, COM_SEM_BASE_IPI, POSICAO_FISCAL1, POSICAO_FISCAL2, CST_IPI) values "
            "(1, 2, 'V1', 5102, 'J', 'C', 'C', 87000000, 87999999, '50');"
            "insert into FAT_CST_IPI (EMPRESA, REVENDA, TIPO_TRANSACAO, CODFISCAL_OPERACAO, PESSOA_FISICA_JURIDICA, "
            "COM_SEM_VALOR_IPI, COM_SEM_BASE_IPI, POSICAO_FISCAL1, POSICAO_FISCAL2, CST_IPI) values "
            "(1, 2, 'V1', 5102, 'F', 'S', 'S', 0, 0, '53');"
            "insert into FAT_CST_PIS_COFINS (EMPRESA, REVENDA, TIPO_TRANSACAO, CODFISCAL_OPERACAO, "
            "PESSOA_FISICA_JURIDICA, COM_SEM_VALOR_PIS_COFINS, COM_SEM_BASE_PIS_COFINS, POSICAO_FISCAL1, "
            "POSICAO_FISCAL2, CST_PIS_COFINS, NAT_REC, NAT_BC_CRED) values "
            "(1, 2, 'E1', 1102, 'F', 'C', 'C', 1, 99999999, '1', '101', '02');"));
        IniciaModulos();
    }
};

TEST_F(CstIpiPisCofinsTest, IpiCstComesFromTheConfiguredRange)
{
    // Position 84089990 is outside 87000000-87999999, so no row matches and the CST is empty. The
    // 'S'/'S' case with an empty position finds the 0-0 row only for 'F', since no 'J' row has
    // that range.
    const struct {
        const char *pessoa, *valor, *posicao, *base, *esperado;
    } casos[] = {
        {"F", "C", "87089990", "C", "04"}, // one digit gets a leading zero
        {"J", "C", "87089990", "C", "50"},
        {"O", "C", "87089990", "C", "04"}, // kind "O" without a row of its own takes the natural person's
        {"F", "C", "84089990", "C", ""},   // outside the range
        {"F", "S", "", "S", "53"},         // an empty position is 0
        {"J", "S", "", "S", ""},
    };
    for (const auto &c : casos)
        EXPECT_EQ(dmFuncoesGerais
                      ->RetornaCSTIPI(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("V1"),
                                      QStringLiteral("5102"), QString::fromLatin1(c.pessoa),
                                      QString::fromLatin1(c.valor), QString::fromLatin1(c.posicao),
                                      QString::fromLatin1(c.base))
                      .toStdString(),
                  c.esperado)
            << c.pessoa << "/" << c.posicao;
}

TEST_F(CstIpiPisCofinsTest, PisCofinsCstBringsItsNaturesAndClearsThemWhenNone)
{
    // Both natures start at "antes" to show the call overwrites them.
    QString credito = QStringLiteral("antes"), receita = QStringLiteral("antes");
    // Kind O falls back to the natural-person row: CST '1' becomes "01", and the row's 02 and 101
    // fill credit and revenue.
    EXPECT_EQ(dmFuncoesGerais->RetornaCSTPisCofins(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("E1"),
                                                   QStringLiteral("1102"), QStringLiteral("O"), QStringLiteral("C"),
                                                   QStringLiteral("87089990"), credito, QStringLiteral("C"), receita),
              QStringLiteral("01"));
    EXPECT_EQ(credito, QStringLiteral("02"));
    EXPECT_EQ(receita, QStringLiteral("101"));
    // With kind J no row matches, so the CST is empty and both natures are cleared.
    EXPECT_EQ(dmFuncoesGerais->RetornaCSTPisCofins(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("E1"),
                                                   QStringLiteral("1102"), QStringLiteral("J"), QStringLiteral("C"),
                                                   QStringLiteral("87089990"), credito, QStringLiteral("C"), receita),
              QString());
    EXPECT_TRUE(credito.isEmpty());
    EXPECT_TRUE(receita.isEmpty());
}

TEST_F(CstIpiPisCofinsTest, FiscalPositionThatIsNoNumberIsRefusedClearly)
{
    try {
        // A position that is not a number raises an exception whose message starts "Posição fiscal
        // inválida"; ADD_FAILURE records it if the call returns instead.
        dmFuncoesGerais->RetornaCSTIPI(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("V1"),
                                       QStringLiteral("5102"), QStringLiteral("F"), QStringLiteral("C"),
                                       QStringLiteral("8708' or '1'='1"), QStringLiteral("C"));
        ADD_FAILURE() << "no error";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Posição fiscal inválida"))) << e.Message().toStdString();
    }
}

TEST_F(CstIpiPisCofinsTest, PisCofinsCstByRuleOfTheCfopLists)
{
    // Only base, CFOP, subtype and person kind decide the result. A base of 0 or below gives 73
    // regardless: 1102 with N and J gives 50 at base 100 but 73 at base 0. Subtype D turns 1102
    // for F from 98 into 50.
    const struct {
        double base;
        const char *cfop, *subtipo, *pessoa, *esperado;
    } casos[] = {
        {100, "1102", "N", "J", "50"}, {100, "5102", "N", "J", "70"}, {100, "1351", "N", "F", "60"},
        {100, "1351", "N", "J", "50"}, {100, "1102", "D", "F", "50"}, {100, "1102", "N", "F", "98"},
        {100, "5102", "N", "F", "73"}, {0, "1102", "N", "J", "73"},   {-1, "1351", "N", "F", "73"},
        {100, "3653", "D", "O", "50"}, {100, "2932", "N", "F", "60"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(dmFuncoesGerais
                      ->RetornaCSTPisCofinsPorRegra(c.base, QString::fromLatin1(c.cfop), QString::fromLatin1(c.subtipo),
                                                    QString::fromLatin1(c.pessoa))
                      .toStdString(),
                  c.esperado)
            << c.base << "/" << c.cfop << "/" << c.subtipo << "/" << c.pessoa;
}

} // namespace
