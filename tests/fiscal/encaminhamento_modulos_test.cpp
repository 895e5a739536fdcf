/*
 * Checks that the general and business-function client modules pass every call on to the installed
 * rule objects unchanged. SetUp starts the modules and then installs two recording rule subclasses
 * through InstalaRegrasFiscais. Each override joins its arguments into a pipe-separated string and
 * returns a fixed value. Each test compares the client's return value with that fixed value and
 * the recorded string with the arguments it passed. Dates recorded as text are parsed back with
 * DataHoraDeTexto and compared with the original. TearDown reinstalls the default rules.
 */
#include "app/aplicacao.h"
#include "data/dm_funcoes_gerais.h"
#include "data/dm_geral.h"
#include "data/ponte_dll.h"
#include "fiscal/regras_funcoes_gerais_server.h"
#include "fiscal/regras_geral_server.h"
#include "tests/fiscal/apoio_fiscal.h"

#include <QDateTime>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

// Rules that record what reaches them, installed in place of the system's for the twins.
class GeralServerGravador : public TRegrasGeralServer {
public:
    int RetornaCFO(TdmGeralServer &, int Empresa, int Revenda, const QString &UF, const QString &TipoTransacao,
                   int Cliente, int Tributacao, const QString &TipoItem, const QString &UFForaMunicipio,
                   const QString &NCM, int PIndicadorPresenca, double EndClienteEmissaoNF) override
    {
        // Arguments fill the placeholders in call order, so two swapped arguments in the client
        // show up as a different string rather than a silent pass.
        chamada = QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
                      .arg(Empresa)
                      .arg(Revenda)
                      .arg(UF, TipoTransacao)
                      .arg(Cliente)
                      .arg(Tributacao)
                      .arg(TipoItem, UFForaMunicipio, NCM) +
                  QStringLiteral("|%1|%2").arg(PIndicadorPresenca).arg(EndClienteEmissaoNF);
        // A fixed answer that the test expects back from the client; a different number means the
        // client changed or ignored the rule's result.
        return 5102;
    }
    bool LancaEncerramentoItem(TdmGeralServer &, int PEmpresa, int PRevenda, int Codigo_Interno,
                               const QString &pDataInicialMovimento, bool pEncerramento) override
    {
        // The boolean is recorded as 1 or 0, so true shows up as "1" in the expected "1|2|700|1".
        chamada = QStringLiteral("%1|%2|%3|%4").arg(PEmpresa).arg(PRevenda).arg(Codigo_Interno).arg(pEncerramento);
        // The date text is kept apart from chamada so the test can parse it back and compare the
        // exact timestamp.
        data = pDataInicialMovimento;
        return true;
    }
    int ItemEmPromocao(TdmGeralServer &, int PEmpresa, int PRevenda, int CodigoInterno, double &PrecoPromocao,
                       const QString &PData) override
    {
        chamada = QStringLiteral("%1|%2|%3").arg(PEmpresa).arg(PRevenda).arg(CodigoInterno);
        data = PData;
        // Writing through the reference lets the test check that the client copies the promotional
        // price back into the caller's variable.
        PrecoPromocao = 12.5;
        return 4;
    }
    int Desconto_Individual(TdmGeralServer &, int Item_Estoque, double Pct_Desconto, double Vlr_Peca,
                            bool VerificarPermissaoItem, int Nro_cliente, int Politica,
                            const QString &OrigemContato) override
    {
        // Value and policy are recorded too, so the short client overload's defaults show up as
        // the 0 entries in "500|7.5|0|1|10|0|P".
        chamada = QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                      .arg(Item_Estoque)
                      .arg(Pct_Desconto)
                      .arg(Vlr_Peca)
                      .arg(VerificarPermissaoItem)
                      .arg(Nro_cliente)
                      .arg(Politica)
                      .arg(OrigemContato);
        return 9;
    }
    // Each call overwrites these fields, so each check must follow its own call directly.
    QString chamada, data;
};

class FuncoesGeraisServerGravador : public TRegrasFuncoesGeraisServer {
public:
    double BuscaPercMargemLucro(TdmFuncoesGeraisServer &, int pEmpresa, int pRevenda, int pCliente,
                                int PCodTributacao, const QString &pTipoTransacao, const QString &pUF,
                                const QString &PNCM, const QString &PItemOriginal) override
    {
        chamada = QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                      .arg(pEmpresa)
                      .arg(pRevenda)
                      .arg(pCliente)
                      .arg(PCodTributacao)
                      .arg(pTipoTransacao, pUF, PNCM, PItemOriginal);
        return 33.5;
    }
    QString BuscaTipoFamilia(TdmFuncoesGeraisServer &, const QString &sPfChassi) override
    {
        // Records the chassis text as received, to check that the client passes it through
        // unchanged.
        chamada = sPfChassi;
        return QStringLiteral("UTL");
    }
    QString chamada;
};

// Installs the recorders in place of the default rules for every test of this fixture.
class EncaminhamentoTest : public AmbienteFiscal {
protected:
    void SetUp() override
    {
        AmbienteFiscal::SetUp();
        IniciaModulos();
        TRegrasFiscais regras;
        regras.GeralServer = &geral;
        regras.FuncoesGeraisServer = &funcoes;
        // The installed pointers refer to this fixture's members, so TearDown puts the defaults
        // back before those members are destroyed.
        InstalaRegrasFiscais(regras);
    }
    void TearDown() override
    {
        InstalaRegrasFiscaisPadrao();
        AmbienteFiscal::TearDown();
    }
    GeralServerGravador geral;
    FuncoesGeraisServerGravador funcoes;
};

TEST_F(EncaminhamentoTest, GeneralClientReachesTheTwinsRulesWithTheSameArguments)
{
    EXPECT_EQ(dmGeral->RetornaCFO(1, 2, QStringLiteral("RJ"), QStringLiteral("V21"), 10, 60, QStringLiteral("Peça"),
                                  QStringLiteral("MG"), QStringLiteral("87089990"), 9, 2.5),
              5102);
    // The item kind travels as one character.
    EXPECT_EQ(geral.chamada, QStringLiteral("1|2|RJ|V21|10|60|P|MG|87089990|9|2.5"));

    EXPECT_EQ(dmGeral->Desconto_Individual(500, 7.5, true, 10, QStringLiteral("P")), 9);
    EXPECT_EQ(geral.chamada, QStringLiteral("500|7.5|0|1|10|0|P")); // the short form: no value, no policy
}

TEST_F(EncaminhamentoTest, DatesSurviveTheTextRoundTrip)
{
    // The time has nonzero seconds, so truncation to minutes during the text conversion would fail
    // the comparison.
    const QDateTime quando(QDate(2025, 12, 31), QTime(23, 59, 58));
    EXPECT_TRUE(dmGeral->LancaEncerramentoItem(1, 2, 700, ToDateTime(quando), true));
    EXPECT_EQ(geral.chamada, QStringLiteral("1|2|700|1"));
    EXPECT_EQ(FromDateTime(DataHoraDeTexto(geral.data)), quando);

    double preco = 0;
    // The promotion overload that takes a date returns the price through preco and records that
    // date.
    EXPECT_EQ(dmGeral->ItemEmPromocao(1, 2, 800, preco, ToDateTime(QDate(2026, 2, 28))), 4);
    EXPECT_DOUBLE_EQ(preco, 12.5);
    EXPECT_EQ(DateOf(DataHoraDeTexto(geral.data)), QDate(2026, 2, 28));
    // The overload without a date must fall back to the processing date set here, a leap day,
    // which the last check reads back.
    apl.SetDataProcessamento(ToDateTime(QDate(2024, 2, 29)));
    EXPECT_EQ(dmGeral->ItemEmPromocao(1, 2, 801), 4);
    EXPECT_EQ(geral.chamada, QStringLiteral("1|2|801"));
    EXPECT_EQ(DateOf(DataHoraDeTexto(geral.data)), QDate(2024, 2, 29));
}

TEST_F(EncaminhamentoTest, BusinessClientReachesTheTwinsRulesWithTheSameArguments)
{
    EXPECT_DOUBLE_EQ(dmFuncoesGerais->BuscaPercMargemLucro(3, 4, 55, 60, QStringLiteral("V21"), QStringLiteral("SP"),
                                                           QStringLiteral("4011"), QStringLiteral("N")),
                     33.5);
    // The eight arguments arrive in order: company, branch, customer, tax code, then the four
    // strings.
    EXPECT_EQ(funcoes.chamada, QStringLiteral("3|4|55|60|V21|SP|4011|N"));
    EXPECT_EQ(dmFuncoesGerais->BuscaTipoFamilia(QStringLiteral("9BW")), QStringLiteral("UTL"));
    EXPECT_EQ(funcoes.chamada, QStringLiteral("9BW"));
}

} // namespace
