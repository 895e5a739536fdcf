/*
 * Tests the general-functions module on four jobs: splitting a sale's additional charges across
 * item lines, the forbidden-character check, the relief reasons each CST accepts with their texts,
 * and the branch's parts origin percentage. Each test runs on the fiscal environment, whose SetUp
 * writes the rows it needs before the modules start. Every call goes through dmFuncoesGerais.
 * Dialogs the module opens are read back from dialogos, so a test can count them and read their
 * text and type.
 */
#include "app/aplicacao.h"
#include "data/dm_funcoes_gerais.h"
#include "platform/db/client_dataset.h"
#include "tests/fiscal/apoio_fiscal.h"

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

// Fixture that adds the additional charges of two contacts of company 1, branch 2, origin 'P'.
// Contact 300 has freight 10 and contact 301 has freight 0.03, and every other charge of both is
// 0.
class RateioDesoneracaoTest : public AmbienteFiscal {
protected:
    void SetUp() override
    {
        AmbienteFiscal::SetUp();
        banco.Executa(QStringLiteral(
            "insert into FAT_DADO_ADICIONAL (EMPRESA, REVENDA, CONTATO, ORIGEM, VAL_FRETE, VAL_SEGURO, "
            "VAL_ENCARGOS_FINANCEIROS, VAL_EMBALAGEM) values (1, 2, 300, 'P', 10, 0, 0, 0);"
            "insert into FAT_DADO_ADICIONAL (EMPRESA, REVENDA, CONTATO, ORIGEM, VAL_FRETE, VAL_SEGURO, "
            "VAL_ENCARGOS_FINANCEIROS, VAL_EMBALAGEM) values (1, 2, 301, 'P', 0.03, 0, 0, 0);"));
        // The modules start after the charge rows are written, so they run against a database that
        // already holds them.
        IniciaModulos();
    }

    // Lines of quantity, unit value and discount, with the four target columns at 0.
    static std::unique_ptr<TClientDataSet> Linhas(const QList<std::array<double, 3>> &linhas)
    {
        auto ds = std::make_unique<TClientDataSet>();
        QVector<TFieldDef> campos;
        for (const char *c : {"QUANTIDADE", "QTDE", "VAL_UNITARIO", "VAL_DESCONTO", "VAL_TOTAL_NOTA_ITEM", "VAL_FRETE",
                              "VAL_SEGURO", "VAL_EMBALAGEM", "VAL_ENCARGOS_FINANCEIROS"})
            campos.append({QString::fromLatin1(c), TFieldType::ftFloat, 0});
        ds->DefineCampos(campos);
        ds->CreateDataSet();
        for (const auto &l : linhas) {
            ds->Append();
            ds->FieldByName(QStringLiteral("QUANTIDADE"))->SetAsFloat(l[0]);
            ds->FieldByName(QStringLiteral("QTDE"))->SetAsFloat(l[0]);
            ds->FieldByName(QStringLiteral("VAL_UNITARIO"))->SetAsFloat(l[1]);
            ds->FieldByName(QStringLiteral("VAL_DESCONTO"))->SetAsFloat(l[2]);
            // The line total is quantity times unit value with the discount left out, so {2, 20,
            // 0} gives 40.
            ds->FieldByName(QStringLiteral("VAL_TOTAL_NOTA_ITEM"))->SetAsFloat(l[0] * l[1]);
            for (const char *c : {"VAL_FRETE", "VAL_SEGURO", "VAL_EMBALAGEM", "VAL_ENCARGOS_FINANCEIROS"})
                ds->FieldByName(QString::fromLatin1(c))->SetAsFloat(0);
            ds->Post();
        }
        return ds;
    }

    // Reads one column from the first record to the end. The cursor is left at Eof, so a caller
    // that needs a current record must move it again.
    static QList<double> Coluna(TClientDataSet &ds, const char *campo)
    {
        QList<double> valores;
        for (ds.First(); !ds.Eof(); ds.Next())
            valores << ds.FieldByName(QString::fromLatin1(campo))->AsFloat();
        return valores;
    }
};

// Freight 10 over three lines of 10 with a total of 30: each share is 10/3 = 3.333, rounded to
// 3.33, which together make 9.99. The missing 0.01 is added to the first line.
TEST_F(RateioDesoneracaoTest, FreightIsSplitAndTheRemainderGoesToTheFirstLine)
{
    auto ds = Linhas({{1, 10, 0}, {1, 10, 0}, {1, 10, 0}});
    dmFuncoesGerais->RateioDadosAdicionais(*ds, 300, QStringLiteral("P"), QStringLiteral("1"), QStringLiteral("2"), 30,
                                           QStringLiteral("Q"));
    // Only freight is non-zero in the charge row, so every other target column stays at 0.
    EXPECT_EQ(Coluna(*ds, "VAL_FRETE"), (QList<double>{3.34, 3.33, 3.33}));
    EXPECT_EQ(Coluna(*ds, "VAL_SEGURO"), (QList<double>{0, 0, 0}));
}

// The lines sum to 40 + 20 = 60 of a sale total of 100, so together they take only 60% of the
// freight 10, which is 6.00. The first line takes 40/100 × 10 = 4.00.
TEST_F(RateioDesoneracaoTest, LinesPresentShareOnlyTheirPartOfTheSale)
{
    auto ds = Linhas({{2, 20, 0}, {1, 20, 0}});
    dmFuncoesGerais->RateioDadosAdicionais(*ds, 300, QStringLiteral("P"), QStringLiteral("1"), QStringLiteral("2"), 100,
                                           QStringLiteral("QL"));
    const QList<double> frete = Coluna(*ds, "VAL_FRETE");
    EXPECT_DOUBLE_EQ(frete[0] + frete[1], 6.00);
    EXPECT_DOUBLE_EQ(frete[0], 4.00);
}

TEST_F(RateioDesoneracaoTest, RemainderSkipsALineWhoseShareRoundsToZero)
{
    // Freight 0.03 over lines worth 1, 49.50 and 49.50: 0, 0.01 and 0.01, and the remainder 0.01 skips the first.
    auto ds = Linhas({{1, 1, 0}, {1, 49.5, 0}, {1, 49.5, 0}});
    dmFuncoesGerais->RateioDadosAdicionais(*ds, 301, QStringLiteral("P"), QStringLiteral("1"), QStringLiteral("2"), 100,
                                           QStringLiteral("Q"));
    // Shares are 0.0003, 0.01485 and 0.01485, which round to 0, 0.01 and 0.01. The 0.01 left over
    // lands on the second line, the first one with a non-zero share.
    EXPECT_EQ(Coluna(*ds, "VAL_FRETE"), (QList<double>{0, 0.02, 0.01}));
}

// A dataset holding only QUANTIDADE lacks every column the apportionment writes. The failure is
// expected to surface as exactly one error dialog with the apportionment prefix, and not as an
// exception out of the call.
TEST_F(RateioDesoneracaoTest, MissingColumnIsShownAsAnApportionmentError)
{
    auto ds = std::make_unique<TClientDataSet>();
    ds->DefineCampos({{QStringLiteral("QUANTIDADE"), TFieldType::ftFloat, 0}});
    ds->CreateDataSet();
    ds->Append();
    ds->Fields(0)->SetAsFloat(1);
    ds->Post();
    dmFuncoesGerais->RateioDadosAdicionais(*ds, 300, QStringLiteral("P"), QStringLiteral("1"), QStringLiteral("2"), 30,
                                           QStringLiteral("Q"));
    ASSERT_EQ(dialogos.Registros().size(), 1u);
    EXPECT_TRUE(dialogos.Registros()[0].texto.startsWith(
        QStringLiteral("Erro ao realizar o rateio dos dados adicionais - ")));
    EXPECT_EQ(dialogos.Registros()[0].tipo, TMsgDlgType::mtError);
}

TEST_F(RateioDesoneracaoTest, ForbiddenCharactersAreRefusedWithAWarning)
{
    // When the character is absent the call returns false with no dialog. When it is present it
    // returns true with one warning that names the characters in brackets, so the single record
    // comes from the second call.
    EXPECT_FALSE(dmFuncoesGerais->ProcuraStringEmString(QStringLiteral("Rua A, 10"), QStringLiteral("|")));
    EXPECT_TRUE(dmFuncoesGerais->ProcuraStringEmString(QStringLiteral("Rua A | 10"), QStringLiteral("|")));
    ASSERT_EQ(dialogos.Registros().size(), 1u);
    EXPECT_EQ(dialogos.Registros()[0].texto, QStringLiteral("Campo não pode conter o(s) caracter(es) [|]."));
}

// Accepted reasons come back as a list wrapped in commas. A leading zero is ignored, so "20"
// equals "020". A slash-joined pair keeps only the reasons both CSTs accept, here 9, and a CST
// without a list gives an empty string.
TEST_F(RateioDesoneracaoTest, ReliefReasonsAcceptedPerCst)
{
    const struct {
        const char *cst, *lista;
    } casos[] = {
        {"20", ",3,9,12,"}, {"020", ",3,9,12,"}, {"30", ",6,7,9,"}, {"40", ",1,3,4,5,6,7,8,9,10,11,"},
        {"20/30", ",9,"},   {"00", ""},
    };
    for (const auto &c : casos)
        EXPECT_EQ(dmFuncoesGerais->MotivosDesoneracaoAceitos(QString::fromLatin1(c.cst)), QString::fromLatin1(c.lista))
            << c.cst;
    // Descriptions are joined by \r. The repeated 7 appears only once, and 2 yields no line.
    EXPECT_EQ(dmFuncoesGerais->DescricaoMotivosDesoneracao(QStringLiteral(",7,90,7,2,")),
              QStringLiteral("7=SUFRAMA\r90-Solicitado Pelo Fisco"));

    // Filled beforehand so the test can see that a passing check empties the message.
    QString erro = QStringLiteral("anterior");
    EXPECT_TRUE(dmFuncoesGerais->VerificaMotivoDesoneracaoPorCST(QStringLiteral("020"), QStringLiteral("9"), erro));
    EXPECT_TRUE(erro.isEmpty());
    // A CST with no accepted list lets any reason pass.
    EXPECT_TRUE(dmFuncoesGerais->VerificaMotivoDesoneracaoPorCST(QStringLiteral("00"), QStringLiteral("7"), erro));
    // A refused reason fills erro with the reason's description and the accepted reasons of the
    // CST as it was given, "020", each on its own \r line.
    EXPECT_FALSE(dmFuncoesGerais->VerificaMotivoDesoneracaoPorCST(QStringLiteral("020"), QStringLiteral("7"), erro));
    EXPECT_EQ(erro, QStringLiteral("Motivo da Desoneração informada \"7=SUFRAMA\" Incorreta.\r\r"
                                   "Informe os seguintes motivos aceitos para esta(s) CST(s) \"020\":\r"
                                   "3=Produtor Agropecuário\r9=Outros\r"
                                   "12=Órgão de fomento e desenvolvimento agropecuário"));
}

// Branch 2 uses the origin policy with 5% for national and 12% for imported parts. Branch 3 has
// the policy off, and branch 9 has no parameter row.
TEST_F(RateioDesoneracaoTest, PartsOriginPolicyOfTheBranch)
{
    banco.Executa(QStringLiteral("insert into PEC_PARAMETRO (EMPRESA, REVENDA, UTILIZA_POLITICA_ORIGEM_PC_IT, "
                                 "PER_ORIGEM_NACIONAL_PC_IT, PER_ORIGEM_IMPORTADO_PC_IT) values (1, 2, 'S', 5, 12);"
                                 "insert into PEC_PARAMETRO (EMPRESA, REVENDA, UTILIZA_POLITICA_ORIGEM_PC_IT, "
                                 "PER_ORIGEM_NACIONAL_PC_IT) values (1, 3, 'N', 5);"));
    // Starts at -1 so each call's write to the percentage is visible.
    double pct = -1;
    EXPECT_TRUE(dmFuncoesGerais->CalculaPercentualOrigemPeca(1, 2, pct, QStringLiteral("I")));
    EXPECT_DOUBLE_EQ(pct, 12);
    EXPECT_TRUE(dmFuncoesGerais->CalculaPercentualOrigemPeca(1, 2, pct, QStringLiteral("N")));
    EXPECT_DOUBLE_EQ(pct, 5);
    // With the policy off the call returns false and the percentage is set to 0.
    EXPECT_FALSE(dmFuncoesGerais->CalculaPercentualOrigemPeca(1, 3, pct, QStringLiteral("N")));
    EXPECT_DOUBLE_EQ(pct, 0);
    // With no parameter row the call also returns false.
    EXPECT_FALSE(dmFuncoesGerais->CalculaPercentualOrigemPeca(1, 9, pct, QStringLiteral("N")));
}

} // namespace
