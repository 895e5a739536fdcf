/*
 * Tests for XML signing, signature checks and NF-e schema validation. VerificaAssinaturaXml is run
 * on a signed sample and on copies with one changed value, and AssinaXml signs an inutilization
 * request and an NF-e with certificates from a test CA. The signed output is checked again with
 * xmllint against the published schemas and with xmlsec1 against the CA. Signing failures must
 * raise Exception with a readable message. Certificates are built in a temporary directory for
 * each test, while samples and schemas are found through the OMBREXA_SAMPLES_DIR and
 * OMBREXA_SCHEMAS_DIR variables.
 */
#include "platform/closed/assinatura_xml.h"
#include "platform/closed/certificado_a1.h"

#include "platform/core/exception.h"
#include "tests/support/autoridade_fake.h"
#include "tests/support/certificados_teste.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

std::string S(const QString &t)
{
    return t.toStdString();
}

// Amostra reads a sample from the nfe folder under OMBREXA_SAMPLES_DIR. A file that cannot be
// opened records a failure but returns empty bytes, so the test goes on.
QByteArray Amostra(const QString &nome)
{
    QFile f(QDir(qEnvironmentVariable("OMBREXA_SAMPLES_DIR")).filePath(QStringLiteral("nfe/") + nome));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << S(f.fileName());
    return f.readAll();
}

// kInut is an unsigned inutilization request with the Id on infInut. It is used as signing input
// and as the example the schema refuses for lacking a signature.
const QByteArray kInut =
    "<inutNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><infInut "
    "Id=\"ID35261234567800019555001000000100000000110\"><tpAmb>2</tpAmb><xServ>INUTILIZAR</xServ><cUF>35</cUF>"
    "<ano>26</ano><CNPJ>12345678000195</CNPJ><mod>55</mod><serie>1</serie><nNFIni>100</nNFIni><nNFFin>110</nNFFin>"
    "<xJust>Numeracao pulada por falha do sistema</xJust></infInut></inutNFe>";

TEST(AssinaturaXml, AmostraAssinadaValeSemIndentacaoERecusaUmCaractereTrocado)
{
    const QByteArray amostra = Amostra(QStringLiteral("procNFe-3.10-2017.xml"));
    // An empty message from VerificaAssinaturaXml means the signature verified.
    EXPECT_EQ(S(VerificaAssinaturaXml(amostra, true)), "");

    struct Caso {
        const char *nome;
        QByteArray de, para;
    } casos[] = {
        {"dado do produto", "<cUF>35</cUF>", "<cUF>36</cUF>"},
        {"valor do resumo", "EqYTTcw4JWqY8+nKOnqSvYh+LXA=</DigestValue>", "EqYTTcw4JWqY8+nKOnqSvYh+LXB=</DigestValue>"},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        QByteArray alterada = amostra;
        const qsizetype i = alterada.indexOf(caso.de);
        // The assertion stops the case before replace runs if the fragment is not in the sample.
        ASSERT_GE(i, 0);
        alterada.replace(i, caso.de.size(), caso.para);
        EXPECT_NE(S(VerificaAssinaturaXml(alterada, true)), "");
    }
    // A document with no signature and a truncated document must both produce a message.
    EXPECT_NE(S(VerificaAssinaturaXml("<a><b/></a>")), "");
    EXPECT_NE(S(VerificaAssinaturaXml("<a><b>")), "");
}

TEST(AssinaturaXml, InutilizacaoAssinadaValeNoEsquemaPublicadoENaAssinatura)
{
    QTemporaryDir pasta;
    CertificadosTeste ca(pasta.path());
    const QString senha = QStringLiteral("teste-123");
    const TCertificadoA1 a1 = LeCertificadoA1(ca.A1(QStringLiteral("a1"), senha, -1, 30, 4242), senha);

    // AssinaXml signs the element named by its second argument. The result is checked to carry no
    // XML declaration and no newline.
    const QByteArray assinado = AssinaXml(kInut, QStringLiteral("infInut"), a1.Pkcs12, senha);
    EXPECT_FALSE(assinado.startsWith("<?xml"));
    EXPECT_FALSE(assinado.contains('\n'));
    EXPECT_EQ(S(VerificaAssinaturaXml(assinado)), "");
    EXPECT_EQ(S(ValidaEsquemaNfe(assinado, QStringLiteral("inutNFe_v4.00.xsd"))), "");

    const QString arquivo = QDir(pasta.path()).filePath(QStringLiteral("inut.xml"));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(assinado);
    f.close();
    const QString esquema =
        QDir(qEnvironmentVariable("OMBREXA_SCHEMAS_DIR")).filePath(QStringLiteral("nfe-4.00/inutNFe_v4.00.xsd"));
    // The same signed bytes, written to a file, must also pass xmllint against the published
    // schema.
    EXPECT_EQ(S(ValidaComXmllint(arquivo, esquema)), "");

    QByteArray alterado = assinado;
    alterado.replace("<nNFFin>110</nNFFin>", "<nNFFin>111</nNFFin>");
    EXPECT_NE(S(VerificaAssinaturaXml(alterado)), "");
    // The unsigned request misses the signature the schema requires.
    EXPECT_NE(S(ValidaEsquemaNfe(kInut, QStringLiteral("inutNFe_v4.00.xsd"))), "");
}

// An NF-e signed with the A1 files dealerships are handed (chain inside, older encryption) carries the signer's
// certificate alone, passes the published schema and verifies with xmlsec1 up to the test CA.
TEST(AssinaturaXml, NotaAssinadaComA1ComCadeiaOuCifraAntigaValeNoEsquemaENoXmlsec1)
{
    QTemporaryDir pasta;
    CertificadosTeste ca(pasta.path());
    const QString senha = QStringLiteral("teste-123");
    QByteArray nota = Amostra(QStringLiteral("NFe-4.00-35180834128745000152550010000476121675985748.xml"));
    const qsizetype inicio = nota.indexOf("<Signature");
    const qsizetype fim = nota.indexOf("</Signature>");
    ASSERT_TRUE(inicio > 0 && fim > inicio);
    // This removes the sample's old signature from "<Signature" through the end of "</Signature>".
    // sizeof counts the terminating NUL, so subtracting 1 gives the 12-character closing tag, and
    // the count is fim + 12 - inicio.
    nota.remove(inicio, fim + qsizetype(sizeof "</Signature>") - 1 - inicio);
    const QString esquema =
        QDir(qEnvironmentVariable("OMBREXA_SCHEMAS_DIR")).filePath(QStringLiteral("nfe-4.00/procNFe_v4.00.xsd"));
    for (const auto formato : {CertificadosTeste::FormatoA1::ComCadeia, CertificadosTeste::FormatoA1::Legado}) {
        SCOPED_TRACE(int(formato));
        const TCertificadoA1 a1 =
            LeCertificadoA1(ca.A1(QStringLiteral("a1-%1").arg(int(formato)), senha, -1, 30, 4343, formato), senha);
        const QByteArray assinada = AssinaXml(nota, QStringLiteral("infNFe"), a1.Pkcs12, senha);
        // Even when the A1 file holds a chain, exactly one certificate is embedded in the
        // signature.
        EXPECT_EQ(assinada.count("<X509Certificate>"), 1);
        const QString arquivo = QDir(pasta.path()).filePath(QStringLiteral("nota.xml"));
        QFile f(arquivo);
        // Truncate is needed because both formats write to the same path.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(assinada);
        f.close();
        EXPECT_EQ(S(ValidaComXmllint(arquivo, esquema)), "");
        EXPECT_EQ(S(VerificaComXmlsec1(assinada, {QStringLiteral("infNFe")}, {ca.CA()}, {ca.Intermediaria()})), "");
        // The independent check refuses a changed note and a signer it cannot trace to the CA.
        QByteArray alterada = assinada;
        alterada.replace("<cUF>35</cUF>", "<cUF>36</cUF>");
        EXPECT_NE(S(VerificaComXmlsec1(alterada, {QStringLiteral("infNFe")}, {ca.CA()}, {ca.Intermediaria()})), "");
        // Without the intermediate certificate, xmlsec1 cannot reach the CA and must refuse.
        EXPECT_NE(S(VerificaComXmlsec1(assinada, {QStringLiteral("infNFe")}, {ca.CA()})), "");
    }
}

TEST(AssinaturaXml, ErrosDeAssinatura)
{
    QTemporaryDir pasta;
    CertificadosTeste ca(pasta.path());
    const TCertificadoA1 a1 = LeCertificadoA1(ca.A1(QStringLiteral("a1"), QStringLiteral("x"), -1, 30, 7), QStringLiteral("x"));
    struct Caso {
        const char *nome;
        QByteArray xml;
        QString elemento, senha;
        const char *trecho;
    } casos[] = {
        {"mal formado", "<inutNFe><infInut", QStringLiteral("infInut"), QStringLiteral("x"), "mal formado"},
        {"sem o elemento", "<inutNFe/>", QStringLiteral("infInut"), QStringLiteral("x"), "sem o elemento infInut"},
        {"sem Id", "<inutNFe><infInut/></inutNFe>", QStringLiteral("infInut"), QStringLiteral("x"), "não tem o atributo Id"},
        {"senha errada", kInut, QStringLiteral("infInut"), QStringLiteral("y"), "Não foi possível ler a chave"},
    };
    // Each case must throw Exception with the fragment in its message. ADD_FAILURE catches a call
    // that returns normally, and the wrong-password case uses "y" against a certificate made with
    // "x".
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        try {
            AssinaXml(caso.xml, caso.elemento, a1.Pkcs12, caso.senha);
            ADD_FAILURE() << "sem exceção";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(caso.trecho))) << S(e.Message());
        }
    }
}

TEST(EsquemaNfe, PedidosDeStatusEConsulta)
{
    const QByteArray status = "<consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
                              "<cUF>35</cUF><xServ>STATUS</xServ></consStatServ>";
    EXPECT_EQ(S(ValidaEsquemaNfe(status, QStringLiteral("consStatServ_v4.00.xsd"))), "");
    QByteArray semUf = status;
    semUf.replace("<cUF>35</cUF>", "");
    EXPECT_NE(S(ValidaEsquemaNfe(semUf, QStringLiteral("consStatServ_v4.00.xsd"))), "");
    // An unknown schema file raises Exception instead of returning a message.
    EXPECT_THROW(ValidaEsquemaNfe(status, QStringLiteral("naoExiste.xsd")), Exception);
}

} // namespace
