/*
 * Exercises the connector's service objects end to end against fakes. A suite-wide fixture creates
 * a temporary folder, a test certificate authority, a fake tax authority that serves mutual TLS
 * with a server certificate, and a client A1 certificate, then seeds the authority with one
 * authorized key and a maximum NSU. Each test sets a connector configuration that trusts the CA,
 * fills the shared identity fields through Preenche, points one object at one fake endpoint and
 * checks status codes, protocols and that the returned XML parses. A second suite runs the sale,
 * reconciliation, Dome and reachability calls against a plain-HTTP fake.
 */
#include "docservices/connector/evento.h"
#include "docservices/connector/inutiliza_nfe.h"
#include "docservices/connector/servicos_consulta.h"
#include "platform/closed/vorndmsnfecon.h"
#include "tests/support/conector_teste.h"
#include "tests/support/autoridade_fake.h"
#include "tests/support/certificados_teste.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

const QString kSenha = QStringLiteral("S3nh@-do-A1");
const QString kChave = QStringLiteral("35260112345678000195550010000001231000001234");

// Reads every token so that truncated or malformed markup sets the reader's error; only syntax is
// checked, not any schema.
bool BemFormado(const QString &xml)
{
    QXmlStreamReader leitor(xml);
    while (!leitor.atEnd())
        leitor.readNext();
    return !leitor.hasError();
}

// Each service object against the fake tax authority over mutual TLS on 127.0.0.1.
class ServicosNaAutoridade : public ::testing::Test {
protected:
    // Built once for the whole suite, in dependency order: the folder must exist before the CA
    // writes into it, and the authority needs the server certificate and the CA. The seeded key
    // makes the protocol query answer cStat 100, and the maximum NSU of 10 decides the two
    // distribution answers below.
    static void SetUpTestSuite()
    {
        pasta = new QTemporaryDir;
        ca = new CertificadosTeste(pasta->path());
        autoridade = new AutoridadeFake(ca->Servidor(QStringLiteral("servidor")), ca->CA());
        certificado = ca->A1(QStringLiteral("a1"), kSenha, -1, 365, 0x5A5A);
        autoridade->SemeiaConsulta(kChave, QStringLiteral("100"), QStringLiteral("Autorizado o uso da NF-e"));
        autoridade->DefineMaxNsu(10);
    }
    // Deletes in reverse order of creation, so the authority is gone before the certificates and
    // the folder it uses are removed.
    static void TearDownTestSuite()
    {
        delete autoridade;
        delete ca;
        delete pasta;
    }
    // Each test gets a connector configuration that trusts the suite's CA and limits each call to
    // ten seconds; TearDown clears it so no later test inherits it.
    void SetUp() override
    {
        TConfiguracaoNfeCon cfg;
        cfg.ArquivoCA = ca->CA();
        cfg.TempoLimiteSegundos = 10;
        DefineConfiguracaoNfeCon(cfg);
    }
    void TearDown() override { LimpaConfiguracaoNfeCon(); }

    // Sets the fields every service object needs for the fake authority: version 4.00, service
    // type 1, environment 2, state code 35, the issuer CNPJ and the suite's A1 file with its
    // password. Each test calls it before the object's own setters.
    static void Preenche(TNfeObjeto &o)
    {
        o.SetVersao(QStringLiteral("4.00"));
        o.SetTipoServico(QStringLiteral("1"));
        o.SetAmbiente(2);
        o.SetCodigoUF(35);
        o.SetCnpj(QStringLiteral("12345678000195"));
        o.SetPathCertificado(certificado);
        o.SetPasswordCertificado(kSenha);
    }

    // Static so that SetUpTestSuite and the static Preenche can reach them; the pointers are owned
    // by the suite and freed in TearDownTestSuite.
    static QTemporaryDir *pasta;
    static CertificadosTeste *ca;
    static AutoridadeFake *autoridade;
    static QString certificado;
};

QTemporaryDir *ServicosNaAutoridade::pasta = nullptr;
CertificadosTeste *ServicosNaAutoridade::ca = nullptr;
AutoridadeFake *ServicosNaAutoridade::autoridade = nullptr;
QString ServicosNaAutoridade::certificado;

// One object per service. Status answers 107; the seeded key answers 100 with a protocol and
// parseable XML. Distribution from NSU 5, below the maximum of 10, answers 138, while CTe
// distribution from NSU 10, equal to the maximum, answers 137.
TEST_F(ServicosNaAutoridade, StatusQueryAndDistribution)
{
    TConsultaServico servico;
    Preenche(servico);
    servico.SetUrlConsultaServico(autoridade->Url(QStringLiteral("NFeStatusServico4")));
    EXPECT_TRUE(servico.Executa()) << S(servico.Motivo());
    EXPECT_EQ(S(servico.Status()), "107");

    TConsultaNFe consulta;
    Preenche(consulta);
    consulta.SetChaveNfe(kChave);
    consulta.SetUrlConsultaNfe(autoridade->Url(QStringLiteral("NFeConsultaProtocolo4")));
    EXPECT_TRUE(consulta.Executa()) << S(consulta.Motivo());
    EXPECT_EQ(S(consulta.Status()), "100");
    EXPECT_EQ(S(consulta.ChaveNfe()), S(kChave));
    EXPECT_FALSE(consulta.Protocolo().isEmpty());
    EXPECT_TRUE(BemFormado(consulta.XmlRetorno()));

    TDistribuicaoDFe dist;
    Preenche(dist);
    dist.SetultNSU(5);
    dist.SeturlDistribuicaoDFe(autoridade->Url(QStringLiteral("NFeDistribuicaoDFe")));
    EXPECT_TRUE(dist.Executa()) << S(dist.Motivo());
    EXPECT_EQ(S(dist.Status()), "138");

    TDistribuicaoCTe cte;
    Preenche(cte);
    cte.SetultNSU(10);
    cte.SeturlDistribuicaoCTe(autoridade->Url(QStringLiteral("CTeDistribuicaoDFe")));
    EXPECT_TRUE(cte.Executa()) << S(cte.Motivo());
    EXPECT_EQ(S(cte.Status()), "137");
}

TEST_F(ServicosNaAutoridade, CorrectionWithMarkupIsSignedAndAccepted)
{
    // Errors are counted first, so errors the fake logged in earlier tests do not fail this one.
    const qsizetype errosAntes = autoridade->Erros().size();
    // Snapshot of the copy folder, so the single file Executa writes can be told apart from older
    // files.
    const QDir copias(PastaCopiaEvento());
    const QStringList antes = copias.entryList(QDir::Files);
    TEvento evento;
    Preenche(evento);
    evento.SetTipoEvento(QStringLiteral("110110"));
    evento.SetChaveNfe(kChave);
    evento.SetDtHrRequisicao(ToDateTime(QDateTime::currentDateTime()));
    evento.SetLote(1);
    evento.SetSequencia(1);
    evento.SetFusoLocal(180);
    evento.SetUrlEvento(autoridade->Url(QStringLiteral("NFeRecepcaoEvento4")));
    // The correction holds '<' and '&', so the checks below prove the event XML stays well formed
    // after escaping and signing.
    evento.SetMotivoOUCorrecao(QStringLiteral("Peso <10 kg & volume 2"));
    EXPECT_TRUE(evento.Executa()) << S(evento.Motivo()) << S(evento.Detalhe());
    EXPECT_EQ(S(evento.Status()), "135");
    EXPECT_FALSE(evento.ProtocoloEvento().isEmpty());
    EXPECT_TRUE(BemFormado(evento.XmlEnvioEvento()));
    EXPECT_TRUE(evento.XmlEnvio().contains(QStringLiteral("Signature")));
    EXPECT_EQ(autoridade->Erros().size(), errosAntes) << S(autoridade->Erros().join(QLatin1Char('\n')));
    // The copy kept is the signed request the connector sent.
    QStringList novos = copias.entryList(QDir::Files);
    for (const QString &n : antes)
        novos.removeAll(n);
    ASSERT_EQ(novos.size(), 1);
    QFile copia(copias.filePath(novos.first()));
    ASSERT_TRUE(copia.open(QIODevice::ReadOnly));
    EXPECT_EQ(S(QString::fromUtf8(copia.readAll())), S(evento.XmlEnvio()));
    // Removes the copy, so repeated runs leave the folder as they found it.
    copia.remove();
}

// Voiding numbers 100 to 110 of series 1, model 55, is accepted with cStat 102. The wrapped XML
// must parse, hold an infInut element whose Id starts with ID, and carry the reply status.
TEST_F(ServicosNaAutoridade, VoidingIsAcceptedAndWrapped)
{
    TInutilizaNfe inut;
    Preenche(inut);
    inut.Setano(2026);
    inut.SetmodNF(55);
    inut.Setserie(1);
    inut.SetnNFIni(100);
    inut.SetnNFFin(110);
    inut.SetxJust(QStringLiteral("Numeracao pulada por falha do sistema"));
    inut.SeturlInutilizacao(autoridade->Url(QStringLiteral("NFeInutilizacao4")));
    EXPECT_TRUE(inut.Executa()) << S(inut.Motivo()) << S(inut.Detalhe());
    EXPECT_EQ(S(inut.Status()), "102");
    EXPECT_FALSE(inut.Protocolo().isEmpty());
    EXPECT_TRUE(BemFormado(inut.XmlInutilizacao())) << S(inut.XmlInutilizacao());
    EXPECT_TRUE(inut.XmlInutilizacao().contains(QStringLiteral("<infInut Id=\"ID")));
    EXPECT_TRUE(inut.XmlInutilizacao().contains(QStringLiteral("<cStat>102</cStat>")));
}

} // namespace

namespace {

// The MF-e, Dome and reachability objects against a plain-HTTP middleware fake on 127.0.0.1.
TEST(ServicosNoMiddleware, SaleReconciliationDomeAndReachability)
{
    // The fake answers only the paths registered with Responde; the sale reply's two JSON fields
    // become IdPagamento and IdReferenciaClient.
    ServicoHttpFake fake;
    fake.Responde(QStringLiteral("/venda"), 200,
                  QStringLiteral("{\"idPagamento\":\"PG-1\",\"idReferenciaClient\":\"REF-9\"}"),
                  QStringLiteral("application/json"));
    TIniciaVendaTolvSat venda;
    venda.SetUrlServico(fake.Url(QStringLiteral("venda")));
    venda.SetCnpj(QStringLiteral("12345678000195"));
    venda.SetCodigoMoeda(QStringLiteral("BRL"));
    venda.SetValorTotalVenda(250.25);
    EXPECT_TRUE(venda.Executa()) << S(venda.XmlRetorno());
    EXPECT_EQ(S(venda.IdPagamento()), "PG-1");
    EXPECT_EQ(S(venda.IdReferenciaClient()), "REF-9");

    // A path the fake does not know makes Executa fail, and XmlRetorno then holds only the module
    // error text.
    TIniciaVendaTolvSat semServico;
    semServico.SetUrlServico(fake.Url(QStringLiteral("nao-existe")));
    EXPECT_FALSE(semServico.Executa());
    EXPECT_EQ(S(semServico.XmlRetorno()), "Erro ao executar módulo [VornDmsNfeCon]");

    fake.Responde(QStringLiteral("/conciliacao"), 200, QStringLiteral("[{\"idPagamento\":\"PG-1\"}]"),
                  QStringLiteral("application/json"));
    TConciliarCFeMFE conciliar;
    conciliar.SetUrlGetConciliacao(fake.Url(QStringLiteral("conciliacao?data=2026-01-10")));
    conciliar.SetChave(kChave);
    EXPECT_TRUE(conciliar.Executa());
    EXPECT_TRUE(conciliar.Retorno().contains(QStringLiteral("PG-1")));

    // The Dome endpoint answers the JSON literal null, which ExecutaDome treats as failure,
    // leaving Status empty.
    fake.Responde(QStringLiteral("/dome"), 200, QStringLiteral("null"), QStringLiteral("application/json"));
    TDistribuicaoDFe dome;
    dome.SetUrlWebService(fake.Url(QStringLiteral("dome")));
    dome.SetTipoServico(QStringLiteral("DM"));
    dome.SetDomeCorpoJson(QStringLiteral("{\"nsu\":1}"));
    EXPECT_FALSE(dome.ExecutaDome());
    EXPECT_TRUE(dome.Status().isEmpty());

    // A reachable URL gives true and no error text; an empty URL gives false and an error that
    // starts with the module prefix.
    QString erro;
    EXPECT_TRUE(VerificaAcessoInternet(QStringLiteral("MI"), fake.Url(QStringLiteral("qualquer")), erro));
    EXPECT_TRUE(erro.isEmpty());
    EXPECT_FALSE(VerificaAcessoInternet(QStringLiteral("MI"), QString(), erro));
    EXPECT_TRUE(erro.startsWith(QStringLiteral("Erro ao executar módulo [VornDmsNfeCon]: "))) << S(erro);
}

} // namespace
