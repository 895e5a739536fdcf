/*
 * Tests the tax-reform decisions of the general-functions module. They cover whether the reform
 * applies on the processing date, the item-lines statement of a note, the consistency between CST
 * codes and typed bases, the CST ids and reference rule of a customer, the classification choice
 * dialog and the back-office entry rule. SetUp writes branch 2 of company 1 with customer 900 and
 * three GER_CST rows for the CST lookups: id 11 (CI, CST 000, classification 000001), id 12 (CI,
 * CST 410, classification 410026) and id 13 (IS, CST 000). Tests add GER_CST parameter rows
 * through Parametro, and Em moves the processing date before each decision, so a test reads as a
 * timeline.
 */
#include "data/dm_funcoes_gerais.h"
#include "fiscal/reforma_tributaria.h"
#include "tests/fiscal/apoio_fiscal.h"

#include <QDate>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

class ReformaTributariaChaveTest : public AmbienteFiscal {
protected:
    void SetUp() override
    {
        AmbienteFiscal::SetUp();
        // Id 11 carries IND_GIBSCBS '1' and IND_G_TRIB_REGULAR 1, id 12 carries IND_GIBSCBS '0',
        // and id 13 carries a VBC_IS value. The consistency cases further down line up with these
        // flags.
        banco.Executa(QStringLiteral(
            "insert into GER_REVENDA (EMPRESA, REVENDA, NOME, CLIENTE, NFE_AMBIENTE, COD_REGIME_TRIBUTARIO) values (1, "
            "2, 'Filial', 900, 1, 1);"
            "insert into FAT_CLIENTE (CLIENTE, ENQUADRADO_NO_SIMPLES) values (900, 'N');"
            "insert into GER_CST (EMPRESA, CODIGO_TRIBUTACAO, ID_CST, IMPOSTO, COD_CST, COD_CLASSIF_TRIB, IND_GIBSCBS, "
            "VBC_IS, IND_G_TRIB_REGULAR) values (1, 1, 11, 'CI', '000', '000001', '1', null, 1);"
            "insert into GER_CST (EMPRESA, CODIGO_TRIBUTACAO, ID_CST, IMPOSTO, COD_CST, COD_CLASSIF_TRIB, IND_GIBSCBS) "
            "values (1, 2, 12, 'CI', '410', '410026', '0');"
            "insert into GER_CST (EMPRESA, CODIGO_TRIBUTACAO, ID_CST, IMPOSTO, COD_CST, COD_CLASSIF_TRIB, VBC_IS) "
            "values (1, 3, 13, 'IS', '000', '000001', 'sim');"));
        IniciaModulos();
    }

    // Writes one parameter row. Level 'R' is bound to company 1, branch 2 and any other level to
    // 0, 0, with the %3 argument filling both EMPRESA and REVENDA. The value goes between quotes
    // without escaping, so it must not contain a quote.
    void Parametro(const char *parametro, const char *nivel, const char *valor)
    {
        banco.Executa(QStringLiteral("insert into GER_PARAM_CORINGA (PARAMETRO, NIVEL, EMPRESA, REVENDA, VALOR) values "
                                     "('%1', '%2', %3, '%4');")
                          .arg(QLatin1String(parametro), QLatin1String(nivel),
                               QLatin1String(*nivel == 'R' ? "1, 2" : "0, 0"), QLatin1String(valor)));
    }

    // Sets the processing date and returns the module's verdict for that day. The tests rely on
    // each call reading the parameters again, so changes made between calls take effect.
    bool Em(int ano, int mes, int dia)
    {
        apl.SetDataProcessamento(ToDateTime(QDate(ano, mes, dia)));
        return dmFuncoesGerais->ConsiderarReformaTributaria2025();
    }
};

// With no parameter the reform stays off even years ahead. With NFE_AMBIENTE 1 from SetUp, the
// PROD parameters are the ones read. A database-level mandatory date turns the reform on. A later
// branch-level optional date then wins over it: off the day before, on from that day.
TEST_F(ReformaTributariaChaveTest, BranchDateBeatsDatabaseDate)
{
    EXPECT_FALSE(Em(2030, 1, 1));
    Parametro("REFORMA_PROD_OBRIGATORIO", "B", "01/01/2020");
    EXPECT_TRUE(Em(2025, 1, 1));
    Parametro("REFORMA_PROD_FACULTATIVO", "R", "01/01/2026");
    EXPECT_FALSE(Em(2025, 12, 31));
    EXPECT_TRUE(Em(2026, 1, 1));
    // A branch value that is no date leaves the decision to the database level.
    banco.Executa(QStringLiteral("update GER_PARAM_CORINGA set VALOR = 'amanhã' where NIVEL = 'R'"));
    EXPECT_TRUE(Em(2025, 1, 1));
}

// Customer 900 of the branch becomes a Simples customer and the environment becomes null, so the
// HOM mandatory date is the one read. Under regime 1 the reform stays off until the regime changes
// to 3, or the branch sets ENVIA_CBSIBSIS_SIMPLES_NACIONA to 'S'.
TEST_F(ReformaTributariaChaveTest, SimplesBranchNeedsItsSwitchAndNullEnvironmentIsHomologation)
{
    banco.Executa(QStringLiteral("update FAT_CLIENTE set ENQUADRADO_NO_SIMPLES = 'S';"
                                 "update GER_REVENDA set NFE_AMBIENTE = null;"));
    Parametro("REFORMA_HOM_OBRIGATORIO", "B", "01/01/2020");
    EXPECT_FALSE(Em(2026, 1, 1));
    banco.Executa(QStringLiteral("update GER_REVENDA set COD_REGIME_TRIBUTARIO = 3"));
    EXPECT_TRUE(Em(2026, 1, 1));
    banco.Executa(QStringLiteral("update GER_REVENDA set COD_REGIME_TRIBUTARIO = 1"));
    Parametro("ENVIA_CBSIBSIS_SIMPLES_NACIONA", "R", "S");
    EXPECT_TRUE(Em(2026, 1, 1));
}

TEST_F(ReformaTributariaChaveTest, LinesStatementOfEachKind)
{
    // An unknown kind "X" gives an empty statement instead of one for some default kind.
    EXPECT_EQ(dmFuncoesGerais->RetornaSQLItensDaNF(1, QStringLiteral("1"), QStringLiteral("S01"), QStringLiteral("X"),
                                                   1, 1, 2),
              QString());
    // The series is quoted with its quote doubled, so O'1 becomes 'O''1'. The counter is written
    // as a bare number.
    const QString texto = dmFuncoesGerais->RetornaSQLItensDaNF(7, QStringLiteral("O'1"), QStringLiteral("S01"),
                                                               QStringLiteral("S"), 3, 1, 2);
    EXPECT_TRUE(texto.contains(QStringLiteral("FMS.SERIE_NOTA_FISCAL = 'O''1'"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("FMS.CONTADOR = 3")));
    banco.Executa(QStringLiteral(
        "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO) values ('S01', 'S');"
        "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
        "CONTADOR, CLIENTE) values (1, 2, 7, '1', 'S01', 3, 900);"
        "insert into FAT_MOVIMENTO_SERVICO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
        "CONTADOR, ORDEM, SERVICO, QUANTIDADE, VAL_NOTA_TOTAL, VAL_DESCONTO, VAL_ISSQN) values (1, 2, 7, '1', 'S01', "
        "3, 1, 40, 1, 100, 10, 5);"));
    // The service statement runs as a subquery over one service line, and each column is trimmed
    // because a char column may come back padded. Fiscal position is '0' and the ICMS flag is 'N'.
    // The item value is 100 less the discount 10 = 90, with the ISSQN of 5 left out.
    const TComandoSql servicos =
        ComandoItensDaNF(7, QStringLiteral("1"), QStringLiteral("S01"), QStringLiteral("S"), 3, 1, 2);
    const QVariant posicao = banco.Valor(QStringLiteral("select POSICAO_FISCAL from (%1)").arg(servicos.Texto()));
    EXPECT_EQ(posicao.toString().trimmed(), QStringLiteral("0"));
    EXPECT_EQ(banco.Valor(QStringLiteral("select CALCULAICMS_NAOGRAVA_NANF from (%1)").arg(servicos.Texto()))
                  .toString()
                  .trimmed(),
              QStringLiteral("N"));
    EXPECT_DOUBLE_EQ(banco.Valor(QStringLiteral("select VALOR_ITEM from (%1)").arg(servicos.Texto())).toDouble(), 90);
}

// Each case gives the CBS/IBS base, the IS base, the regular CBS value and the state regular
// value, then the CBS/IBS, IS and regular CSTs. The fourth argument of the call is always 0, and
// an empty expectation means the values are consistent.
TEST_F(ReformaTributariaChaveTest, CstChecksAgainstTheValuesTyped)
{
    const struct {
        double baseCbsIbs, baseIs, tribCbsReg, tribUfReg;
        const char *cst, *cstIs, *cstReg, *esperado;
    } casos[] = {
        {0, 0, 0, 0, "000", "", "", "O CST [000] exige o valor da base de CBSIBS"},
        {10, 0, 0, 0, "410", "", "", "O CST [410] não permite informar valor da base de CBSIBS"},
        {10, 0, 0, 0, "000", "", "", ""},
        {10, 0, 0, 0, "", "", "000", "O CST [000] exige o valor de tributação regular"},
        {10, 0, 5, 0, "", "", "000", "O CST [000] exige o valor de tributação estadual regular"},
        {0, 0, 5, 0, "", "", "410", "O CST [410] não permite informar valor de tributação regular"},
        {0, 0, 0, 0, "", "000", "", "O CST [000] exige o valor da base de IS"},
        {0, 3, 0, 0, "", "000", "", ""},
        {5, 5, 5, 5, "999", "999", "999", ""},
    };
    // For CBS/IBS, CST 000 needs a base and 410 forbids one. As the regular CST, 000 needs the
    // regular value and then the state value, checked in that order, and 410 forbids them. IS 000
    // needs the IS base, and the unknown code 999 raises nothing in any slot.
    for (const auto &c : casos)
        EXPECT_EQ(dmFuncoesGerais
                      ->ConsisteBaseECodCSTReforma(c.baseCbsIbs, c.baseIs, c.tribCbsReg, 0, c.tribUfReg,
                                                   QString::fromUtf8(c.cst), QString::fromUtf8(c.cstIs),
                                                   QString::fromUtf8(c.cstReg))
                      .toStdString(),
                  c.esperado)
            << c.cst << "/" << c.cstIs << "/" << c.cstReg;
}

// Customer 900 becomes category 3 with delivery in SP. Reference rule 7 matches transaction S01,
// category 3 and state SP.
TEST_F(ReformaTributariaChaveTest, CstIdsAndReferenceRuleOfTheCustomer)
{
    banco.Executa(QStringLiteral("update FAT_CLIENTE set CATEGORIA = 3, UF_ENTREGA = 'SP';"
                                 "insert into FAT_REF_CST (ID_REFERENCIA_CST) values (7);"
                                 "insert into FAT_REF_CST_TIPO_TRANSACAO values (7, 'S01');"
                                 "insert into FAT_REF_CST_CATEGORIA values (7, 3);"
                                 "insert into FAT_REF_CST_UF values (7, 'SP');"));
    int is = -1, cbs = -1, reg = -1;
    QString referencia = QStringLiteral("velho");
    // Classification 410026 maps to id 12, and 000001 maps to the CI row id 11 as the regular CST.
    // The IS id is 0 when no IS classification is given. The matching rule's id 7 replaces the old
    // reference text.
    dmFuncoesGerais->RetornaIdTabelaGerCst(is, cbs, reg, referencia, QStringLiteral("S01"), QStringLiteral("900"),
                                           QString(), QStringLiteral("410026"), QStringLiteral("000001"));
    EXPECT_EQ(referencia, QStringLiteral("7"));
    EXPECT_EQ(cbs, 12);
    EXPECT_EQ(is, 0);
    EXPECT_EQ(reg, 11);
    // Under S02 no rule matches, so the reference is emptied. The cbs variable is not reset
    // between the calls and still reads 12.
    referencia = QStringLiteral("velho");
    dmFuncoesGerais->RetornaIdTabelaGerCst(is, cbs, reg, referencia, QStringLiteral("S02"), QStringLiteral("900"),
                                           QString(), QString(), QString());
    EXPECT_TRUE(referencia.isEmpty());
    EXPECT_EQ(cbs, 12);
}

TEST_F(ReformaTributariaChaveTest, ClassificationChoiceShowsItsColumnsAndAnswersTheChosenCst)
{
    QString sql, janela, titulos, chave;
    QString escolha = QStringLiteral("410026");
    // Hook for the selection dialog. It records the statement, key column, titles and window text
    // it receives, selects whatever escolha holds at that moment and confirms.
    DefineSelecionaRegistrosFiscal([&](const QString &s, const QString &k, QStringList &sel, int,
                                       const QString &t, const QString &j) {
        sql = s;
        chave = k;
        titulos = t;
        janela = j;
        sel = {escolha};
        return true;
    });
    TResultArray r = dmFuncoesGerais->BuscaCOD_CLASSIF_CBSIBS(QStringLiteral("CI"), QStringLiteral("000001"),
                                                              QStringLiteral("and IND_GIBSCBS = '0'"));
    // The window text starts with NOTMULT. Titles pair each column with a width as name|width,
    // separated by semicolons, and the key is the classification column.
    EXPECT_EQ(janela, QStringLiteral("NOTMULTSeleção de CST e Cód.Classf.Tributária"));
    EXPECT_EQ(titulos, QStringLiteral("ID|3;CST|4;Descr.CST|40;Classif.Trib|7;Descrição Classif.Trib|40"));
    EXPECT_EQ(chave, QStringLiteral("Classif.Trib"));
    // The caller's extra condition follows the tax filter and comes before the ordering.
    EXPECT_TRUE(sql.contains(QStringLiteral("where IMPOSTO = 'CI' and IND_GIBSCBS = '0' order by COD_CST")));
    // Choosing 410026 while 000001 is current answers "S" for a change, then the chosen
    // classification, its CST 410 and an empty fourth entry.
    EXPECT_EQ(r[0], QStringLiteral("S"));
    EXPECT_EQ(r[1], QStringLiteral("410026"));
    EXPECT_EQ(r[2], QStringLiteral("410"));
    EXPECT_TRUE(r[3].isEmpty());
    // Choosing the current classification again answers "N".
    escolha = QStringLiteral("000001");
    r = dmFuncoesGerais->BuscaCOD_CLASSIF_CBSIBS(QStringLiteral("CI"), QStringLiteral("000001"), QString());
    EXPECT_EQ(r[0], QStringLiteral("N"));
    // With the hook cleared, the search also answers "N" even with no current classification.
    DefineSelecionaRegistrosFiscal({});
    EXPECT_EQ(dmFuncoesGerais->BuscaCOD_CLASSIF_CBSIBS(QStringLiteral("CI"), QString(), QString())[0],
              QStringLiteral("N"));
}

// Modality E accepts note types 01, 05 and 07, while B accepts only 05. F and J accept with no
// type, and an empty modality is refused.
TEST_F(ReformaTributariaChaveTest, BackOfficeEntryByModalityAndNoteType)
{
    const struct {
        const char *modalidade, *tipo;
        bool esperado;
    } casos[] = {{"F", "", true},   {"E", "01", true},  {"E", "05", true}, {"E", "07", true}, {"E", "02", false},
                 {"B", "05", true}, {"B", "01", false}, {"J", "", true},   {"", "", false}};
    for (const auto &c : casos)
        EXPECT_EQ(dmFuncoesGerais->EntraComValoresRTCNaRetaguarda(QLatin1String(c.modalidade), QLatin1String(c.tipo)),
                  c.esperado)
            << c.modalidade << c.tipo;
}

} // namespace
