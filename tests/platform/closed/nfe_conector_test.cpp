/*
 * Exercises the NF-e connector exports (status, consultation, event, inutilization and DF-e
 * distribution) against a fake authority reached over TLS. A suite-wide setup builds a temporary
 * folder, two certificate authorities, the fake authority and the A1 files that every test shares.
 * Per-test setup points the connector configuration at the CA and puts the authority back in
 * normal mode. Each helper runs one export and returns the envelope it fills. Tests read elements
 * of that envelope, compare it with the requests the authority recorded, or catch the raised
 * Exception and inspect its message. The authority and its request log live for the whole suite,
 * so tests compare request counts before and after instead of assuming an empty log.
 */
#include "platform/closed/assinatura_xml.h"
#include "platform/closed/certificado_a1.h"
#include "platform/closed/vorndmsnfecon.h"
#include "platform/web/http_cliente.h"

#include "platform/core/exception.h"
#include "tests/support/autoridade_fake.h"
#include "tests/support/certificados_teste.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <functional>
#include <gtest/gtest.h>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

// Password of every generated A1 file; the failure tests check that no error message ever contains
// it.
const QString kSenha = QStringLiteral("S3nh@-Secreta#A1");
// The authority is seeded with kChave100 as status 100 and kChave101 as 101; kChave217 is never
// seeded, so consulting it expects 217.
const QString kChave100 = QStringLiteral("35260112345678000195550010000001231000001234");
const QString kChave101 = QStringLiteral("35260112345678000195550010000001241000001240");
const QString kChave217 = QStringLiteral("35260112345678000195550010000009991000009995");

// Gives gtest std::string values, so mismatches print readable text.
std::string S(const QString &t)
{
    return t.toStdString();
}

// The text of an element of the envelope, CDATA sections joined.
QString Elemento(const QString &envelope, const QString &nome)
{
    // Returns the text of the first element with that name in document order. It returns an empty
    // string both when the element is absent and when the input stops parsing first, so a missing
    // element looks like an empty one.
    QXmlStreamReader leitor(envelope);
    while (!leitor.atEnd()) {
        if (leitor.readNext() == QXmlStreamReader::StartElement && leitor.name() == nome)
            return leitor.readElementText();
    }
    return QString();
}

// The message of the exception the call must raise (empty, and a failure, when it raises none).
QString MensagemDe(const std::function<void()> &chamada)
{
    // Only Exception and its subclasses are caught; any other exception type escapes the test.
    try {
        chamada();
    } catch (const Exception &e) {
        return e.Message();
    }
    // A nonfatal failure, so table-driven loops go on with their remaining cases.
    ADD_FAILURE() << "sem exceção";
    return QString();
}

bool BemFormado(const QString &xml)
{
    // Reads to the end so that any parse error anywhere, including a truncated document, is
    // reported by hasError.
    QXmlStreamReader leitor(xml);
    while (!leitor.atEnd())
        leitor.readNext();
    return !leitor.hasError();
}

// An inutilization body for numbers 100 to 110 of series 1. xJust is inserted as raw text, so a
// caller can put markup such as a CDATA section inside it.
QString Infinut(const QString &xJust = QStringLiteral("Numeracao pulada por falha do sistema"))
{
    return QStringLiteral("<infInut Id=\"ID35261234567800019555001000000100000000110\"><tpAmb>2</tpAmb>"
                          "<xServ>INUTILIZAR</xServ><cUF>35</cUF><ano>26</ano><CNPJ>12345678000195</CNPJ>"
                          "<mod>55</mod><serie>1</serie><nNFIni>100</nNFIni><nNFFin>110</nNFFin><xJust>%1</xJust>"
                          "</infInut>")
        .arg(xJust);
}

const char *const kCondUso =
    "A Carta de Correcao e disciplinada pelo paragrafo 1o-A do art. 7o do Convenio S/N, de 15 de dezembro de 1970 e "
    "pode ser utilizada para regularizacao de erro ocorrido na emissao de documento fiscal, desde que o erro nao "
    "esteja relacionado com: I - as variaveis que determinam o valor do imposto tais como: base de calculo, "
    "aliquota, diferenca de preco, quantidade, valor da operacao ou da prestacao; II - a correcao de dados "
    "cadastrais que implique mudanca do remetente ou do destinatario; III - a data de emissao ou de saida.";

// An event request as the system hands it to the connector, "@Versao@" still in place.
QString EnvEvento(const QString &chave, const QString &tipo, const QString &detalhe)
{
    // The multi-argument arg fills %1 with the type, %2 with the key plus "01", %3 with the key
    // and %4 with the detail. For type 110110 and kChave100 the Id becomes "ID110110" + kChave100
    // + "01", which is the Reference URI the signing test expects.
    return QStringLiteral("<envEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"@Versao@\">"
                          "<idLote>000000000000001</idLote><evento versao=\"@Versao@\">"
                          "<infEvento Id=\"ID%1%2\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb>"
                          "<CNPJ>12345678000195</CNPJ><chNFe>%3</chNFe><dhEvento>2026-01-10T10:00:00-03:00</dhEvento>"
                          "<tpEvento>%1</tpEvento><nSeqEvento>1</nSeqEvento><verEvento>@Versao@</verEvento>"
                          "<detEvento versao=\"@Versao@\">%4</detEvento></infEvento></evento></envEvento>")
        .arg(tipo, chave + QStringLiteral("01"), chave, detalhe);
}

QString EnvEvento(const QString &chave)
{
    // A letter of correction (type 110110), with its correction text and the conditions-of-use
    // text.
    return EnvEvento(chave, QStringLiteral("110110"),
                     QStringLiteral("<descEvento>Carta de Correcao</descEvento><xCorrecao>Correcao do endereco do "
                                    "destinatario</xCorrecao><xCondUso>%1</xCondUso>")
                         .arg(QLatin1String(kCondUso)));
}

QString EnvCancelamento(const QString &chave)
{
    // A cancellation (type 110111), with a protocol number and a justification.
    return EnvEvento(chave, QStringLiteral("110111"),
                     QStringLiteral("<descEvento>Cancelamento</descEvento><nProt>135260000000001</nProt>"
                                    "<xJust>Venda desfeita a pedido do cliente</xJust>"));
}

// Shared state is static because building CAs and starting the authority once per suite is enough;
// only the connector configuration and the authority mode change per test.
class ConectorNfeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Created in dependency order; TearDownTestSuite deletes in reverse, the folder last
        // because the certificate files live inside it.
        pasta = new QTemporaryDir;
        ca = new CertificadosTeste(pasta->path());
        // A second, separate CA whose certificates the authority and the connector do not trust;
        // it feeds the "other CA" cases.
        estranha = new CertificadosTeste(pasta->path(), QStringLiteral("AC Estranha"));
        autoridade = new AutoridadeFake(ca->Servidor(QStringLiteral("servidor")), ca->CA());
        // The two numbers after the password bound each file's validity window relative to now;
        // vencido's window lies wholly in the past. The last number is the serial, which the
        // serial-mismatch case expects to see reported as 1A2B3C.
        valido = ca->A1(QStringLiteral("valido"), kSenha, -1, 365, 0x1A2B3C);
        vencido = ca->A1(QStringLiteral("vencido"), kSenha, -400, -2, 0x77);
        deOutraCA = estranha->A1(QStringLiteral("outra-ca"), kSenha, -1, 365, 0x99);
        comCadeia = ca->A1(QStringLiteral("com-cadeia"), kSenha, -1, 365, 0x5151, CertificadosTeste::FormatoA1::ComCadeia);
        legado = ca->A1(QStringLiteral("legado"), kSenha, -1, 365, 0x5252, CertificadosTeste::FormatoA1::Legado);
        corrompido = ca->A1(QStringLiteral("corrompido"), kSenha, -1, 365, 0x5353, CertificadosTeste::FormatoA1::Corrompido);
        autoridade->ConfiaIntermediaria(ca->Intermediaria());
        autoridade->SemeiaConsulta(kChave100, QStringLiteral("100"), QStringLiteral("Autorizado o uso da NF-e"));
        autoridade->SemeiaConsulta(kChave101, QStringLiteral("101"), QStringLiteral("Cancelamento de NF-e homologado"));
        // With 10 as the authority's highest NSU, distribution from NSU 5 expects 138 (documents
        // found) and from NSU 10 expects 137 (none).
        autoridade->DefineMaxNsu(10);
    }
    static void TearDownTestSuite()
    {
        delete autoridade;
        delete estranha;
        delete ca;
        delete pasta;
    }
    void SetUp() override
    {
        // A fresh configuration each test; the timeout case lowers TempoLimiteSegundos to 1
        // against an authority delay of 3.
        TConfiguracaoNfeCon cfg;
        cfg.ArquivoCA = ca->CA();
        cfg.TempoLimiteSegundos = 10;
        cfg.TempoAcessoSegundos = 2;
        DefineConfiguracaoNfeCon(cfg);
        // Resets the mode because the failure tests switch it to error modes.
        autoridade->DefineModo(AutoridadeFake::Modo::Normal);
    }
    // Clears the configuration so later tests and suites do not inherit it.
    void TearDown() override { LimpaConfiguracaoNfeCon(); }

    static QTemporaryDir *pasta;
    static CertificadosTeste *ca;
    static CertificadosTeste *estranha;
    static AutoridadeFake *autoridade;
    static QString valido, vencido, deOutraCA, comCadeia, legado, corrompido;
};

QTemporaryDir *ConectorNfeTest::pasta = nullptr;
CertificadosTeste *ConectorNfeTest::ca = nullptr;
CertificadosTeste *ConectorNfeTest::estranha = nullptr;
AutoridadeFake *ConectorNfeTest::autoridade = nullptr;
QString ConectorNfeTest::valido, ConectorNfeTest::vencido, ConectorNfeTest::deOutraCA, ConectorNfeTest::comCadeia,
    ConectorNfeTest::legado, ConectorNfeTest::corrompido;

// One call of an export against the authority at an address, with a certificate.
using Chamada = std::function<QString(AutoridadeFake &, const QString &certificado)>;

// One row of the export table: the expected cStat, and the protocol expected in NfeProtocolo.
struct CasoExportacao {
    const char *nome;
    Chamada chamada;
    const char *cStat;
    const char *protocolo; // expected in NfeProtocolo, "" none
};

// Passed to every export; events still go out with verEvento 1.00, as the signing test checks.
const QString kVersao = QStringLiteral("4.00");
const QString kTipo = QStringLiteral("1");

// Each helper follows the same argument order: result, version, type, an empty string, 2 and 35
// (the same values as tpAmb and cUF in the bodies), service URL, empty serial, certificate path
// and password.
QString Status(AutoridadeFake &a, const QString &cert)
{
    QString r;
    ConsultaStatus(r, kVersao, kTipo, QString(), 2, 35, a.Url(QStringLiteral("NFeStatusServico4")), QString(), cert, kSenha);
    return r;
}

QString Consulta(AutoridadeFake &a, const QString &cert, const QString &chave)
{
    QString r;
    ConsultaNfe(r, kVersao, kTipo, QString(), 2, 35, a.Url(QStringLiteral("NFeConsultaProtocolo4")), QString(), cert,
                kSenha, chave);
    return r;
}

// By default sends a letter of correction for kChave100.
QString Evento(AutoridadeFake &a, const QString &cert, const QString &pedido = EnvEvento(kChave100))
{
    QString r;
    EventoNfe(r, kVersao, kTipo, QString(), 2, 35, a.Url(QStringLiteral("NFeRecepcaoEvento4")), QString(), cert, kSenha,
              pedido);
    return r;
}

QString Inutiliza(AutoridadeFake &a, const QString &cert)
{
    QString r;
    InutilizaNfe(r, kVersao, kTipo, QString(), 2, 35, a.Url(QStringLiteral("NFeInutilizacao4")), QString(), cert, kSenha,
                 Infinut());
    return r;
}

// NSU is the starting point; the CNPJ matches the one in the request bodies.
QString DistNfe(AutoridadeFake &a, const QString &cert, int nsu)
{
    QString r;
    DistribuicaoNFe(r, kVersao, kTipo, QString(), 2, 35, nsu, QStringLiteral("12345678000195"),
                    a.Url(QStringLiteral("NFeDistribuicaoDFe")), QString(), cert, kSenha);
    return r;
}

QString DistCte(AutoridadeFake &a, const QString &cert, int nsu)
{
    QString r;
    DistribuicaoCTe(r, kVersao, kTipo, QString(), 2, 35, nsu, QStringLiteral("12345678000195"),
                    a.Url(QStringLiteral("CTeDistribuicaoDFe")), QString(), cert, kSenha);
    return r;
}

// Only the two consultations, the event and the inutilization expect a protocol; every other row
// expects an empty NfeProtocolo.
const CasoExportacao kCasos[] = {
    {"status", [](AutoridadeFake &a, const QString &c) { return Status(a, c); }, "107", ""},
    {"consulta autorizada", [](AutoridadeFake &a, const QString &c) { return Consulta(a, c, kChave100); }, "100",
     "135260000000001"},
    {"consulta cancelada", [](AutoridadeFake &a, const QString &c) { return Consulta(a, c, kChave101); }, "101",
     "135260000000001"},
    {"consulta desconhecida", [](AutoridadeFake &a, const QString &c) { return Consulta(a, c, kChave217); }, "217", ""},
    {"evento", [](AutoridadeFake &a, const QString &c) { return Evento(a, c); }, "135", "135260000000077"},
    {"inutilizacao", [](AutoridadeFake &a, const QString &c) { return Inutiliza(a, c); }, "102", "135260000000088"},
    {"distribuicao NF-e com documentos", [](AutoridadeFake &a, const QString &c) { return DistNfe(a, c, 5); }, "138", ""},
    {"distribuicao NF-e sem documentos", [](AutoridadeFake &a, const QString &c) { return DistNfe(a, c, 10); }, "137", ""},
    {"distribuicao CT-e", [](AutoridadeFake &a, const QString &c) { return DistCte(a, c, 0); }, "138", ""},
};

// For every row it checks that the envelope is well formed, that NfeStatus is "0000", and that the
// returned NfeXml carries the same cStat. It also checks that NfeEnv is byte for byte the body the
// authority received and that the request was sent as SOAP 1.2.
TEST_F(ConectorNfeTest, CadaExportacaoRespondeOEnvelopeDaAutoridade)
{
    for (const CasoExportacao &caso : kCasos) {
        SCOPED_TRACE(caso.nome);
        const int antes = autoridade->Pedidos().size();
        const QString envelope = caso.chamada(*autoridade, valido);
        ASSERT_TRUE(BemFormado(envelope)) << S(envelope);
        EXPECT_EQ(S(Elemento(envelope, QStringLiteral("NfeStatus"))), "0000");
        EXPECT_EQ(S(Elemento(envelope, QStringLiteral("NfeCStat"))), caso.cStat);
        EXPECT_FALSE(Elemento(envelope, QStringLiteral("NfeXMotivo")).isEmpty());
        EXPECT_EQ(S(Elemento(envelope, QStringLiteral("NfeProtocolo"))), caso.protocolo);
        // The processing time has no fraction and no time zone, for example 2026-01-10T10:00:00.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$"))
                        .match(Elemento(envelope, QStringLiteral("NfeDtHrProcessamento")))
                        .hasMatch())
            << S(Elemento(envelope, QStringLiteral("NfeDtHrProcessamento")));
        const QString xml = Elemento(envelope, QStringLiteral("NfeXml"));
        EXPECT_TRUE(BemFormado(xml)) << S(xml);
        EXPECT_TRUE(xml.contains(QStringLiteral("<cStat>%1</cStat>").arg(QLatin1String(caso.cStat)))) << S(xml);
        const auto pedidos = autoridade->Pedidos();
        ASSERT_EQ(pedidos.size(), antes + 1);
        EXPECT_EQ(S(Elemento(envelope, QStringLiteral("NfeEnv"))), S(pedidos.last().dados));
        EXPECT_TRUE(pedidos.last().cabecalhos.value(QStringLiteral("content-type")).startsWith(
            QStringLiteral("application/soap+xml")));
    }
    // The authority records the problems it finds in incoming requests; an empty list means every
    // request passed its checks.
    EXPECT_TRUE(autoridade->Erros().isEmpty()) << S(autoridade->Erros().join(QStringLiteral("\n")));
}

TEST_F(ConectorNfeTest, EventoEInutilizacaoVaoAssinadosEComAVersaoDoEvento)
{
    // The signature must sit right after infEvento and reference its Id, and the placeholders must
    // all be replaced. A newline in the sent body also fails the test.
    const QString evento = Elemento(Evento(*autoridade, valido), QStringLiteral("NfeEnv"));
    EXPECT_FALSE(evento.contains(QStringLiteral("@Versao@")));
    EXPECT_TRUE(evento.contains(QStringLiteral("<verEvento>1.00</verEvento>")));
    EXPECT_TRUE(evento.contains(QStringLiteral("</infEvento><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">")));
    EXPECT_TRUE(evento.contains(QStringLiteral("<Reference URI=\"#ID110110") + kChave100 + QStringLiteral("01\">")));
    // An empty result from VerificaAssinaturaXml means the signature verified.
    EXPECT_EQ(S(VerificaAssinaturaXml(evento.toUtf8())), "");
    EXPECT_FALSE(evento.contains(QLatin1Char('\n')));

    const QString inut = Elemento(Inutiliza(*autoridade, valido), QStringLiteral("NfeEnv"));
    // The inutilization body is wrapped in inutNFe, with versao taken from kVersao.
    EXPECT_TRUE(inut.startsWith(QStringLiteral("<inutNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">")));
    EXPECT_TRUE(inut.contains(QStringLiteral("</infInut><Signature")));
    EXPECT_EQ(S(VerificaAssinaturaXml(inut.toUtf8())), "");
    EXPECT_TRUE(autoridade->Erros().isEmpty()) << S(autoridade->Erros().join(QStringLiteral("\n")));
}

// A1 files as certification authorities hand them out: the CA chain inside, or the older encryption. Every request
// carries the signer's certificate alone and passes the published schema and xmlsec1 at the authority.
TEST_F(ConectorNfeTest, ArquivosA1ComCadeiaOuCifraAntigaAssinamComUmSoCertificado)
{
    // Runs all three requests with both file formats. An exception is recorded and skipped, so
    // every combination still runs, and each sent body must carry exactly one X509Certificate (no
    // chain).
    struct Pedido {
        const char *nome;
        std::function<QString(const QString &)> chamada;
        const char *cStat;
    } pedidos[] = {
        {"carta de correcao", [](const QString &c) { return Evento(*autoridade, c); }, "135"},
        {"cancelamento", [](const QString &c) { return Evento(*autoridade, c, EnvCancelamento(kChave100)); }, "135"},
        {"inutilizacao", [](const QString &c) { return Inutiliza(*autoridade, c); }, "102"},
    };
    for (const QString &arquivo : {comCadeia, legado}) {
        for (const Pedido &pedido : pedidos) {
            SCOPED_TRACE(S(QFileInfo(arquivo).fileName()) + " " + pedido.nome);
            QString envelope;
            try {
                envelope = pedido.chamada(arquivo);
            } catch (const Exception &e) {
                ADD_FAILURE() << S(e.Message());
                continue;
            }
            EXPECT_EQ(S(Elemento(envelope, QStringLiteral("NfeCStat"))), pedido.cStat)
                << S(Elemento(envelope, QStringLiteral("NfeXMotivo")));
            EXPECT_EQ(Elemento(envelope, QStringLiteral("NfeEnv")).count(QStringLiteral("<X509Certificate>")), 1);
        }
    }
    EXPECT_TRUE(autoridade->Erros().isEmpty()) << S(autoridade->Erros().join(QStringLiteral("\n")));
}

// A redirect of a signed request is followed only to the same secure address; one to plain HTTP sends nothing in
// clear and names where it pointed.
TEST_F(ConectorNfeTest, PedidoAssinadoNaoSegueRedirecionamentoParaOutroEndereco)
{
    // claro is a plain-HTTP server. /Claro redirects to it, while /Mudou redirects to the
    // authority's own secure path.
    ServicoHttpFake claro;
    claro.Responde(QStringLiteral("/NFeInutilizacao4"), 200, QStringLiteral("<ok/>"));
    autoridade->Redireciona(QStringLiteral("/Claro"), claro.Url(QStringLiteral("NFeInutilizacao4")));
    autoridade->Redireciona(QStringLiteral("/Mudou"), autoridade->Url(QStringLiteral("NFeInutilizacao4")));
    const auto inutiliza = [](const QString &caminho) {
        QString r;
        InutilizaNfe(r, kVersao, kTipo, QString(), 2, 35, autoridade->Url(caminho), QString(), valido, kSenha,
                     Infinut());
        return r;
    };
    // The redirect to plain HTTP must raise an error that names the target, and claro must receive
    // nothing.
    const QString mensagem = MensagemDe([&] { inutiliza(QStringLiteral("Claro")); });
    EXPECT_TRUE(mensagem.contains(QStringLiteral("redirecionou o pedido para ") +
                                  claro.Url(QStringLiteral("NFeInutilizacao4"))))
        << S(mensagem);
    EXPECT_TRUE(claro.Pedidos().isEmpty());
    // A redirect that stays on the authority's own secure address is followed and completes
    // normally with 102.
    EXPECT_EQ(S(Elemento(inutiliza(QStringLiteral("Mudou")), QStringLiteral("NfeCStat"))), "102");
}

// xJust carries a CDATA terminator. The envelope must stay well formed, and reading NfeEnv back
// must give the literal text unchanged.
TEST_F(ConectorNfeTest, DocumentoComFimDeCdataNaoQuebraOEnvelope)
{
    QString envelope;
    InutilizaNfe(envelope, kVersao, kTipo, QString(), 2, 35, autoridade->Url(QStringLiteral("NFeInutilizacao4")),
                 QString(), valido, kSenha, Infinut(QStringLiteral("<![CDATA[Numeracao pulada]]>")));
    ASSERT_TRUE(BemFormado(envelope)) << S(envelope);
    EXPECT_EQ(S(Elemento(envelope, QStringLiteral("NfeCStat"))), "102");
    EXPECT_TRUE(Elemento(envelope, QStringLiteral("NfeEnv")).contains(QStringLiteral("<![CDATA[Numeracao pulada]]>")));
}

struct CasoFalha {
    const char *nome;
    std::function<void()> prepara;
    const char *trecho;
};

TEST_F(ConectorNfeTest, FalhasDoServicoLevantamExcecaoComExportacaoECausa)
{
    // The authority's error modes; the timeout case makes the authority wait 3 while the connector
    // allows 1.
    const CasoFalha casos[] = {
        {"HTTP 500", [] { autoridade->DefineModo(AutoridadeFake::Modo::Http500); }, "HTTP 500"},
        {"falha SOAP", [] { autoridade->DefineModo(AutoridadeFake::Modo::FaultSoap); }, "falha SOAP do serviço (HTTP 500): Servico indisponivel"},
        {"resposta mal formada", [] { autoridade->DefineModo(AutoridadeFake::Modo::Malformada); }, "resposta mal formada"},
        {"tempo esgotado",
         [] {
             autoridade->DefineModo(AutoridadeFake::Modo::Demora, 3);
             TConfiguracaoNfeCon cfg = ConfiguracaoNfeCon();
             cfg.TempoLimiteSegundos = 1;
             DefineConfiguracaoNfeCon(cfg);
         },
         "tempo esgotado"},
    };
    for (const CasoFalha &caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Called by hand at the start of each iteration so one case's mode or lowered timeout does
        // not leak into the next.
        SetUp();
        caso.prepara();
        const QString mensagem = MensagemDe([] { Status(*autoridade, valido); });
        // Messages are prefixed with the library and export name.
        EXPECT_TRUE(mensagem.startsWith(QStringLiteral("VornDmsNfeCon.ConsultaStatus: "))) << S(mensagem);
        EXPECT_TRUE(mensagem.contains(QString::fromUtf8(caso.trecho))) << S(mensagem);
        EXPECT_FALSE(mensagem.contains(kSenha));
    }
}

TEST_F(ConectorNfeTest, FalhasDeTransporteDizemACausa)
{
    // The authority's server certificate comes from the other CA, so the connector must reject it
    // during the handshake.
    CertificadosTeste::Par alheio = estranha->Servidor(QStringLiteral("servidor-alheio"));
    AutoridadeFake foraDaCA(alheio, ca->CA());
    ServidorMudo mudo(ca->Servidor(QStringLiteral("servidor-mudo")));
    QString porta;
    {
        // Destroyed at the end of this block, so its URL points at a port where nothing listens
        // any more.
        AutoridadeFake fechada(ca->Servidor(QStringLiteral("servidor-fechado")), ca->CA());
        porta = fechada.Url(QStringLiteral("NFeStatusServico4"));
    }
    const auto status = [](const QString &url, const QString &certificado) {
        QString r;
        ConsultaStatus(r, kVersao, kTipo, QString(), 2, 35, url, QString(), certificado, kSenha);
    };
    struct Caso {
        const char *nome;
        std::function<void()> chamada;
        const char *trecho;
        bool tls;
    } casos[] = {
        {"porta fechada", [&] { status(porta, valido); }, "falha de comunicação com %1: conexão recusada", false},
        {"servidor que fecha sem responder", [&] { status(mudo.Url(QStringLiteral("NFeStatusServico4")), valido); },
         "o servidor encerrou a conexão sem responder", false},
        {"servidor fora da nossa CA", [&] { status(foraDaCA.Url(QStringLiteral("NFeStatusServico4")), valido); },
         "o certificado do servidor não é reconhecido", true},
        {"cliente com certificado de outra CA", [&] { Status(*autoridade, deOutraCA); }, "falha na conexão segura (TLS)",
         true},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        const QString mensagem = MensagemDe(caso.chamada);
        // Only the closed-port text has %1, which is replaced by that URL; the tls flag asserts
        // that "TLS" appears only in TLS failures.
        EXPECT_TRUE(mensagem.contains(QString::fromUtf8(caso.trecho).replace(QStringLiteral("%1"), porta))) << S(mensagem);
        EXPECT_EQ(mensagem.contains(QStringLiteral("TLS")), caso.tls) << S(mensagem);
        EXPECT_FALSE(mensagem.contains(kSenha));
    }
    // The rejected handshake means foraDaCA never sees a request; mudo sees exactly one
    // connection, so the connector does not retry.
    EXPECT_TRUE(foraDaCA.Pedidos().isEmpty());
    EXPECT_EQ(mudo.Conexoes(), 1);
}

TEST_F(ConectorNfeTest, ClienteSemCertificadoERecusadoPelaAutoridade)
{
    TOpcoesTls tls;
    tls.ArquivoCA = ca->CA();
    try {
        // No client certificate in the TLS options, so the authority must refuse during the
        // handshake and EFalhaTransporte reports Tls().
        RequisicaoHttpTls(QStringLiteral("POST"), autoridade->Url(QStringLiteral("NFeStatusServico4")), "<x/>", {}, 5, tls);
        FAIL() << "sem exceção";
    } catch (const EFalhaTransporte &e) {
        EXPECT_TRUE(e.Tls()) << e.what();
    }
}

// Every case must fail before sending, so the authority's request count stays the same.
TEST_F(ConectorNfeTest, PedidoMalFormadoForaDoEsquemaOuSemEnderecoNadaEnvia)
{
    struct Caso {
        const char *nome;
        std::function<void()> chamada;
        const char *trecho;
    } casos[] = {
        {"evento mal formado",
         [] {
             QString r;
             EventoNfe(r, kVersao, kTipo, QString(), 2, 35, autoridade->Url(QStringLiteral("NFeRecepcaoEvento4")),
                       QString(), valido, kSenha, QStringLiteral("<envEvento><evento>"));
         },
         "mal formado"},
        {"chave curta fora do esquema", [] { Consulta(*autoridade, valido, QStringLiteral("3526")); },
         "fora do esquema consSitNFe_v4.00.xsd"},
        {"inutilizacao sem ano fora do esquema",
         [] {
             QString r;
             InutilizaNfe(r, kVersao, kTipo, QString(), 2, 35, autoridade->Url(QStringLiteral("NFeInutilizacao4")),
                          QString(), valido, kSenha, Infinut().remove(QStringLiteral("<ano>26</ano>")));
         },
         "fora do esquema inutNFe_v4.00.xsd"},
        {"endereco vazio",
         [] {
             QString r;
             ConsultaStatus(r, kVersao, kTipo, QString(), 2, 35, QString(), QString(), valido, kSenha);
         },
         "endereço do serviço não informado"},
        {"endereco de outro esquema",
         [] {
             QString r;
             // A URL with a non-HTTP scheme must be rejected as invalid.
             ConsultaStatus(r, kVersao, kTipo, QString(), 2, 35, QStringLiteral("file:///etc/passwd"), QString(), valido,
                            kSenha);
         },
         "endereço do serviço inválido"},
    };
    const int antes = autoridade->Pedidos().size();
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        const QString mensagem = MensagemDe(caso.chamada);
        EXPECT_TRUE(mensagem.contains(QString::fromUtf8(caso.trecho))) << S(mensagem);
    }
    EXPECT_EQ(autoridade->Pedidos().size(), antes);
}

TEST_F(ConectorNfeTest, CertificadoInvalidoLevantaExcecaoSemEnviarNemRevelarASenha)
{
    // A path that does not exist and a file of plain text, both in the suite's folder.
    const QString naoExiste = QDir(pasta->path()).filePath(QStringLiteral("nao-existe.pfx"));
    const QString lixo = QDir(pasta->path()).filePath(QStringLiteral("lixo.pfx"));
    QFile f(lixo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("isto nao e um pkcs12");
    f.close();
    struct Caso {
        const char *nome;
        // serial empty means none is given; the A3 row gives a serial and no file.
        QString caminho, senha, serial;
        const char *trecho;
    } casos[] = {
        {"arquivo ausente", naoExiste, kSenha, QString(), "Certificado digital não encontrado"},
        {"arquivo que nao e PKCS#12", lixo, kSenha, QString(), "não é um certificado digital A1"},
        {"senha errada", valido, QStringLiteral("outra-senha"), QString(), "Senha do certificado digital incorreta"},
        {"senha errada em cifra antiga", legado, QStringLiteral("outra-senha"), QString(),
         "Senha do certificado digital incorreta"},
        {"arquivo danificado com a senha certa", corrompido, kSenha, QString(), "está danificado ou usa uma cifra não suportada"},
        {"outro numero de serie", valido, kSenha, QStringLiteral("0A:BC:DE"), "número de série 1A2B3C, diferente"},
        {"vencido", vencido, kSenha, QString(), "Certificado digital vencido em"},
        {"A3 so com numero de serie", QString(), kSenha, QStringLiteral("1A2B3C"), "certificados A3"},
    };
    const int antes = autoridade->Pedidos().size();
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        const QString mensagem = MensagemDe([&] {
            QString r;
            ConsultaStatus(r, kVersao, kTipo, QString(), 2, 35, autoridade->Url(QStringLiteral("NFeStatusServico4")),
                           caso.serial, caso.caminho, caso.senha);
        });
        EXPECT_TRUE(mensagem.startsWith(QStringLiteral("VornDmsNfeCon.ConsultaStatus: "))) << S(mensagem);
        EXPECT_TRUE(mensagem.contains(QString::fromUtf8(caso.trecho))) << S(mensagem);
        // Each row's own password must be absent from the message, whether right or wrong.
        EXPECT_FALSE(mensagem.contains(caso.senha)) << S(mensagem);
    }
    // No certificate problem may reach the network.
    EXPECT_EQ(autoridade->Pedidos().size(), antes);
    // The right serial, written as Windows shows it, is accepted.
    EXPECT_EQ(S(LeCertificadoA1(valido, kSenha, QStringLiteral("00 1a 2b 3c")).Serial), "1A2B3C");
}

} // namespace
