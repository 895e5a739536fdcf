// A TLS server on the loopback whose certificate nobody vouches for: the client must refuse it.
#include <httplib.h>

#include "platform/core/exception.h"
#include "platform/web/http_cliente.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <cstdio>
#include <thread>

using namespace ombrexa;

namespace {

// A self-signed certificate for 127.0.0.1 and its key, written as PEM files.
bool CriaCertificado(const QString &certificado, const QString &chave)
{
    // Generates a 2048-bit RSA key. The certificate is later signed with this same key, so no
    // separate authority stands behind it.
    EVP_PKEY *pkey = EVP_RSA_gen(2048);
    X509 *x509 = X509_new();
    if (!pkey || !x509)
        return false;
    ASN1_INTEGER_set(X509_get_serialNumber(x509), 1);
    X509_gmtime_adj(X509_getm_notBefore(x509), 0);
    // The certificate is valid from now until one hour ahead, which covers the run of the test.
    X509_gmtime_adj(X509_getm_notAfter(x509), 3600);
    X509_set_pubkey(x509, pkey);
    X509_NAME *nome = X509_get_subject_name(x509);
    X509_NAME_add_entry_by_txt(nome, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("127.0.0.1"), -1, -1, 0);
    // Copying the subject name into the issuer, together with signing with the certificate's own
    // key, makes the certificate self-signed.
    X509_set_issuer_name(x509, nome);
    bool ok = X509_sign(x509, pkey, EVP_sha256()) > 0;
    FILE *c = std::fopen(certificado.toLocal8Bit().constData(), "wb");
    FILE *k = std::fopen(chave.toLocal8Bit().constData(), "wb");
    // The && chain short-circuits. Each PEM write runs only if signing and both opens succeeded,
    // so any failed step leaves ok false.
    ok = ok && c && k && PEM_write_X509(c, x509) && PEM_write_PrivateKey(k, pkey, nullptr, nullptr, 0, nullptr, nullptr);
    if (c)
        std::fclose(c);
    if (k)
        std::fclose(k);
    X509_free(x509);
    EVP_PKEY_free(pkey);
    return ok;
}

} // namespace

TEST(RequisicaoHttp, ServerWithAnUntrustedCertificateIsRefused)
{
    QTemporaryDir pasta;
    const QString certificado = pasta.filePath(QStringLiteral("cert.pem"));
    const QString chave = pasta.filePath(QStringLiteral("key.pem"));
    ASSERT_TRUE(CriaCertificado(certificado, chave));
    httplib::SSLServer servidor(certificado.toLocal8Bit().constData(), chave.toLocal8Bit().constData());
    ASSERT_TRUE(servidor.is_valid());
    bool atendeu = false;
    servidor.Get("/", [&](const httplib::Request &, httplib::Response &res) {
        atendeu = true;
        res.set_content("segredo", "text/plain");
    });
    // Binding to any port picks a free one, and the returned number goes into the URL below.
    const int porta = servidor.bind_to_any_port("127.0.0.1");
    // listen_after_bind blocks until stop is called, so it runs on its own thread while the client
    // calls run here.
    std::thread linha([&] { servidor.listen_after_bind(); });
    const QString url = QStringLiteral("https://127.0.0.1:%1/").arg(porta);
    // Both the plain request and the form post must throw when they meet the self-signed
    // certificate.
    EXPECT_THROW(RequisicaoHttp(QStringLiteral("GET"), url, {}, {}, 5), Exception);
    EXPECT_THROW(PostaFormularioHttp(url, {{QStringLiteral("a"), QByteArray("b"), {}, {}, {}}}), Exception);
    servidor.stop();
    // stop makes listen_after_bind return, so the join finishes.
    linha.join();
    // The handler never ran, so no request got past the TLS handshake to reach the route that
    // returns content.
    EXPECT_FALSE(atendeu);
}
