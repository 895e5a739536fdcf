#include "tests/support/certificados_teste.h"

#include <QDir>
#include <QFile>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stdexcept>

namespace ombrexa::teste {

namespace {

using Chave = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Certificado = std::unique_ptr<X509, decltype(&X509_free)>;

Chave NovaChave()
{
    Chave k(EVP_RSA_gen(2048), &EVP_PKEY_free);
    if (!k)
        throw std::runtime_error("EVP_RSA_gen");
    return k;
}

void Extensao(X509 *cert, X509 *emissor, int nid, const char *valor)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, emissor, cert, nullptr, nullptr, 0);
    X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, valor);
    if (!ext)
        throw std::runtime_error("extensão");
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

Certificado Emite(EVP_PKEY *chave, const QString &nome, long serial, long segundosInicio, long segundosFim,
                  X509 *emissor, EVP_PKEY *chaveEmissor)
{
    Certificado cert(X509_new(), &X509_free);
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), segundosInicio);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), segundosFim);
    X509_set_pubkey(cert.get(), chave);
    X509_NAME *sujeito = X509_get_subject_name(cert.get());
    const QByteArray cn = nome.toUtf8();
    X509_NAME_add_entry_by_txt(sujeito, "C", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("BR"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(sujeito, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char *>(cn.constData()),
                               -1, -1, 0);
    X509_set_issuer_name(cert.get(), emissor ? X509_get_subject_name(emissor) : sujeito);
    X509 *assinante = emissor ? emissor : cert.get();
    if (!emissor) {
        Extensao(cert.get(), assinante, NID_basic_constraints, "critical,CA:TRUE");
        Extensao(cert.get(), assinante, NID_key_usage, "critical,keyCertSign,cRLSign");
    }
    Extensao(cert.get(), assinante, NID_subject_key_identifier, "hash");
    if (!X509_sign(cert.get(), chaveEmissor ? chaveEmissor : chave, EVP_sha256()))
        throw std::runtime_error("X509_sign");
    return cert;
}

void GravaPem(const QString &caminho, X509 *cert, EVP_PKEY *chave)
{
    FILE *f = fopen(QFile::encodeName(caminho).constData(), "wb");
    if (!f)
        throw std::runtime_error("fopen");
    const bool ok = cert ? PEM_write_X509(f, cert) : PEM_write_PrivateKey(f, chave, nullptr, nullptr, 0, nullptr, nullptr);
    fclose(f);
    if (!ok)
        throw std::runtime_error("PEM_write");
}

constexpr long kDia = 24L * 3600L;

} // namespace

struct CertificadosTeste::Dados {
    QDir pasta;
    Chave chaveCA{nullptr, &EVP_PKEY_free};
    Certificado ca{nullptr, &X509_free};
    QString arquivoCA;
    long proximoSerial = 1000;
};

CertificadosTeste::CertificadosTeste(const QString &pasta, const QString &nomeCA) : d(std::make_unique<Dados>())
{
    d->pasta = QDir(pasta);
    d->chaveCA = NovaChave();
    d->ca = Emite(d->chaveCA.get(), nomeCA, 1, -kDia, 3650 * kDia, nullptr, nullptr);
    d->arquivoCA = d->pasta.filePath(QStringLiteral("ca-%1.pem").arg(qHash(nomeCA)));
    GravaPem(d->arquivoCA, d->ca.get(), nullptr);
}

CertificadosTeste::~CertificadosTeste() = default;

QString CertificadosTeste::CA() const
{
    return d->arquivoCA;
}

CertificadosTeste::Par CertificadosTeste::Servidor(const QString &nome)
{
    Chave chave = NovaChave();
    Certificado cert(nullptr, &X509_free);
    cert = Emite(chave.get(), QStringLiteral("127.0.0.1"), ++d->proximoSerial, -kDia, 365 * kDia, d->ca.get(),
                 d->chaveCA.get());
    // The subject alternative name is what the client matches against the address; re-sign after adding it.
    Extensao(cert.get(), d->ca.get(), NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    X509_sign(cert.get(), d->chaveCA.get(), EVP_sha256());
    Par par{d->pasta.filePath(nome + QStringLiteral(".pem")), d->pasta.filePath(nome + QStringLiteral("-chave.pem"))};
    GravaPem(par.certificado, cert.get(), nullptr);
    GravaPem(par.chave, nullptr, chave.get());
    return par;
}

QString CertificadosTeste::A1(const QString &nome, const QString &senha, int diasInicio, int diasFim, long serial)
{
    Chave chave = NovaChave();
    Certificado cert = Emite(chave.get(), QStringLiteral("EMPRESA TESTE LTDA:12345678000195"), serial,
                             long(diasInicio) * kDia, long(diasFim) * kDia, d->ca.get(), d->chaveCA.get());
    const QByteArray s = senha.toUtf8();
    std::unique_ptr<PKCS12, decltype(&PKCS12_free)> p12(
        PKCS12_create(s.constData(), "a1", chave.get(), cert.get(), nullptr, 0, 0, 0, 0, 0), &PKCS12_free);
    if (!p12)
        throw std::runtime_error("PKCS12_create");
    const QString caminho = d->pasta.filePath(nome + QStringLiteral(".pfx"));
    FILE *f = fopen(QFile::encodeName(caminho).constData(), "wb");
    if (!f)
        throw std::runtime_error("fopen");
    i2d_PKCS12_fp(f, p12.get());
    fclose(f);
    return caminho;
}

} // namespace ombrexa::teste
