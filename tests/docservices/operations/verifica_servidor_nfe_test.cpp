/*
 * Tests VerificaServidoNFeTAV, which decides whether a branch may go on emitting. SetUp swaps the
 * connector's ConsultaNfe, AcessoInternet and ConsultaStatus for lambdas that record each call and
 * answer from fixture fields, so each test steers the result by setting those fields. The cases
 * show three routes. An NFCe branch without SAT probes the middleware with a generated key and
 * stops only on "M9999". A SAT branch queries the service status and stops only on "MC009".
 * Otherwise internet access is checked, and the status is queried only during an emission.
 */
#include "docservices/operations/servicos_nfe_revenda.h"
#include "nfe/chave_acesso.h"
#include "tests/docservices/operations/apoio_servicos_nfe.h"

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

class VerificaServidorNfeTest : public AmbienteServicosNfe {
protected:
    void SetUp() override
    {
        AmbienteServicosNfe::SetUp();
        conector->ConsultaNfe = [this](QString &r, const QString &, const QString &tipo, const QString &url, int,
                                       int, const QString &, const QString &, const QString &, const QString &,
                                       const QString &chave) {
            // Recorded as type|url|key; later tests split on '|' to read the key.
            sondas << tipo + QLatin1Char('|') + url + QLatin1Char('|') + chave;
            // Makes the probe fail the way a connector failure would.
            if (sondaFalha)
                throw Exception(QStringLiteral("sem resposta"));
            // The reply carries statusSonda as NfeStatus and a fixed reason that the failing case
            // expects back in descricao.
            r = Envelope({{"NfeStatus", statusSonda}, {"NfeMotivo", QStringLiteral("Serviço fora do ar")}});
        };
        conector->AcessoInternet = [this](QString &r, const QString &, const QString &) {
            // The connector answers internet access as "S" or "N".
            r = internet ? QStringLiteral("S") : QStringLiteral("N");
        };
        conector->ConsultaStatus = [this](QString &r, const QString &, const QString &tipo, const QString &, int, int,
                                          const QString &url, const QString &, const QString &, const QString &) {
            consultasStatus << tipo + QLatin1Char('|') + url;
            r = Envelope({{"NfeStatus", statusServico}, {"NfeMotivo", QStringLiteral("Serviço em Operação")}});
        };
    }

    // Goes through the client module dmFuncoesGerais for company 1; some tests call
    // dmFuncoesGeraisServer directly instead.
    bool Verifica(int revenda, bool emissao, const char *tipoNota)
    {
        return dmFuncoesGerais->VerificaServidoNFeTAV(1, revenda, descricao, status, emissao,
                                                      QLatin1String(tipoNota));
    }

    QStringList sondas, consultasStatus;
    // "M0000" is not "M9999", so the probe passes unless a test changes it.
    QString statusSonda = QStringLiteral("M0000");
    bool sondaFalha = false;
    bool internet = true;
    QString statusServico = QStringLiteral("107");
    QString descricao, status;
};

TEST_F(VerificaServidorNfeTest, MiddlewareProbeDecidesForAnNfceBranchWithoutSat)
{
    statusSonda = QStringLiteral("M9999");
    EXPECT_FALSE(Verifica(1, true, "NFCe"));
    // A stopping probe writes its reason after a fixed prefix into descricao and its code into
    // status.
    EXPECT_EQ(S(descricao), "Vorn TOLV-e Retornou: [Serviço fora do ar]");
    EXPECT_EQ(S(status), "M9999");
    ASSERT_EQ(sondas.size(), 1);
    // The probe uses type "MD", the client base URL and a key starting with state 35.
    EXPECT_TRUE(sondas[0].startsWith(QStringLiteral("MD|http://tolv/|35"))) << S(sondas[0]);
    EXPECT_TRUE(consultasStatus.isEmpty());

    // Any other answer, the connector's failure included, passes and leaves the outputs alone.
    sondaFalha = true;
    // The probe now throws and the call still passes; status keeps "M9999" from the previous call,
    // so nothing was written.
    EXPECT_TRUE(dmFuncoesGeraisServer->VerificaServidoNFeTAV(1, 1, descricao, status, true, QStringLiteral("NFCe")));
    EXPECT_EQ(S(status), "M9999");
    EXPECT_TRUE(consultasStatus.isEmpty());
}

TEST_F(VerificaServidorNfeTest, ProbeKeyCarriesStateMonthCnpjAndCheckDigit)
{
    // Traced: state 35, year and month 2612 from 2026-12-12, and CNPJ "345678000195" left-padded
    // with zeros to 14 digits. The remaining 23 digits are fixed, and the last character is the
    // module-11 digit of the first 43.
    const QString chave = ChaveSondaNfce(35, QStringLiteral("345678000195"), QDate(2026, 12, 12));
    EXPECT_EQ(chave.size(), 44);
    EXPECT_EQ(S(chave.left(43)), "352612" "00345678000195" "65871000000009101089178");
    EXPECT_EQ(chave.right(1), CalculaDigitoModulo11(chave.left(43), 9, false));
    // A month change from 2026-12 to 2027-01 must change characters 2 to 5.
    EXPECT_NE(ChaveSondaNfce(35, QStringLiteral("345678000195"), QDate(2027, 1, 1)).mid(2, 4), chave.mid(2, 4));

    // A fixed clock makes the probe key predictable; it is cleared at once so other tests use real
    // time.
    DefineRelogio([] { return QDateTime(QDate(2026, 3, 5), QTime(10, 0)); });
    Verifica(1, false, "NFCe");
    DefineRelogio({});
    ASSERT_EQ(sondas.size(), 1);
    EXPECT_EQ(S(sondas[0].section(QLatin1Char('|'), 2)),
              S(ChaveSondaNfce(35, QStringLiteral("12345678000195"), QDate(2026, 3, 5))));
}

TEST_F(VerificaServidorNfeTest, InternetAndServiceStatusDecideForTheAuthorizer)
{
    const struct {
        bool internet;
        bool emissao;
        const char *servico;
        bool resultado;
        const char *status;
        int consultas;
    } casos[] = {
        {false, true, "107", false, "9909", 0},
        {true, false, "107", true, "antes", 0},
        {true, true, "107", true, "107", 1},
        {true, true, "108", true, "108", 1},
    };
    for (const auto &c : casos) {
        internet = c.internet;
        statusServico = QLatin1String(c.servico);
        consultasStatus.clear();
        descricao = QStringLiteral("antes");
        status = QStringLiteral("antes");
        EXPECT_EQ(dmFuncoesGeraisServer->VerificaServidoNFeTAV(1, 1, descricao, status, c.emissao,
                                                               QStringLiteral("NFe")),
                  c.resultado)
            << c.internet << c.emissao << c.servico;
        EXPECT_EQ(S(status), c.status);
        EXPECT_EQ(consultasStatus.size(), c.consultas);
    }
    internet = false;
    dmFuncoesGeraisServer->VerificaServidoNFeTAV(1, 1, descricao, status, true, QStringLiteral("NFe"));
    // The no-internet case also sets this fixed description.
    EXPECT_EQ(S(descricao), "Sem acesso a internet.");
}

TEST_F(VerificaServidorNfeTest, ConnectorFailureOfTheStatusQueryStillPasses)
{
    conector->ConsultaStatus = [](QString &, const QString &, const QString &, const QString &, int, int,
                                  const QString &, const QString &, const QString &, const QString &) {
        // A throwing status query still passes, with status "9000" and a description naming the
        // connector module.
        throw Exception(QStringLiteral("caiu"));
    };
    EXPECT_TRUE(Verifica(1, true, "NFe"));
    EXPECT_EQ(S(status), "9000");
    EXPECT_TRUE(descricao.startsWith(QStringLiteral("Erro ao executar módulo [VornDmsNfeCon]"))) << S(descricao);
}

TEST_F(VerificaServidorNfeTest, SatBranchSkipsProbeAndInternetAndStopsOnlyOnMc009)
{
    // With SISTEMA_SAT = 1 and internet off, neither the probe nor the internet check runs, and
    // the status query is sent with type "SS".
    banco.Executa(QStringLiteral("update GER_REVENDA set SISTEMA_SAT = 1 where REVENDA = 1"));
    internet = false;
    statusServico = QStringLiteral("MC009");
    EXPECT_FALSE(Verifica(1, false, "NFCe"));
    EXPECT_EQ(S(status), "MC009");
    EXPECT_TRUE(sondas.isEmpty());
    ASSERT_EQ(consultasStatus.size(), 1);
    EXPECT_TRUE(consultasStatus[0].startsWith(QStringLiteral("SS|"))) << S(consultasStatus[0]);
    statusServico = QStringLiteral("M0000");
    // Any status other than "MC009" passes, and CFe takes the same SAT route.
    EXPECT_TRUE(Verifica(1, false, "CFe"));
}

TEST_F(VerificaServidorNfeTest, ClientForwarderKeepsTheCallersOutputsOnPassingPaths)
{
    // Neither path writes the outputs: no status query outside an emission, a probe that is not "M9999".
    for (const char *tipoNota : {"NFe", "NFCe"}) {
        descricao = QStringLiteral("velho");
        status = QStringLiteral("velho");
        // NFe outside an emission skips the status query, and NFCe's probe answers "M0000"; both
        // return true with outputs untouched.
        EXPECT_TRUE(Verifica(1, false, tipoNota)) << tipoNota;
        EXPECT_EQ(S(descricao), "velho") << tipoNota;
        EXPECT_EQ(S(status), "velho") << tipoNota;
    }
}

} // namespace
