/*
 * Builds a test certificate authority with OpenSSL and writes what it issues to files in one
 * folder: a self-signed root made at construction, an intermediate CA made on first request, TLS
 * server certificates for the loopback address and PKCS#12 client files. Emite creates and signs
 * each certificate, while GravaPem and GravaDer write them out. The shared Dados keeps the CA keys
 * and certificates alive for later signing, along with a serial counter used by server
 * certificates and the intermediate. A1 files take their serial from the caller, and their
 * variants add the chain, switch to legacy encryption in a separate library context, or damage the
 * key after creation.
 */
#include "tests/support/certificados_teste.h"

#include <QDir>
#include <QFile>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/pkcs7.h>
#include <openssl/provider.h>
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
    // A 2048-bit RSA key; a null result throws, so callers never hold an empty Chave.
    Chave k(EVP_RSA_gen(2048), &EVP_PKEY_free);
    if (!k)
        throw std::runtime_error("EVP_RSA_gen");
    return k;
}

void Extensao(X509 *cert, X509 *emissor, int nid, const char *valor)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The issuer and subject given here let extensions such as the subject key identifier be
    // computed; for a self-signed certificate the issuer passed is the certificate itself.
    X509V3_set_ctx(&ctx, emissor, cert, nullptr, nullptr, 0);
    X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, valor);
    if (!ext)
        throw std::runtime_error("extensão");
    // The certificate keeps its own copy of the extension, so the local one is freed right after.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

Certificado Emite(EVP_PKEY *chave, const QString &nome, long serial, long segundosInicio, long segundosFim,
                  X509 *emissor, EVP_PKEY *chaveEmissor, bool autoridade = false)
{
    Certificado cert(X509_new(), &X509_free);
    // The value 2 means an X.509 v3 certificate, which is needed to carry extensions.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    // Validity offsets are seconds from now: the root's -kDia and 3650 * kDia run from one day ago
    // to about ten years ahead.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), segundosInicio);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), segundosFim);
    X509_set_pubkey(cert.get(), chave);
    X509_NAME *sujeito = X509_get_subject_name(cert.get());
    const QByteArray cn = nome.toUtf8();
    X509_NAME_add_entry_by_txt(sujeito, "C", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("BR"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(sujeito, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char *>(cn.constData()),
                               -1, -1, 0);
    // With no issuer the certificate names itself as issuer, which makes it a self-signed root.
    X509_set_issuer_name(cert.get(), emissor ? X509_get_subject_name(emissor) : sujeito);
    X509 *assinante = emissor ? emissor : cert.get();
    // Roots and intermediates (autoridade) are marked as CAs allowed to sign certificates; leaf
    // certificates get no basic constraints.
    if (!emissor || autoridade) {
        Extensao(cert.get(), assinante, NID_basic_constraints, "critical,CA:TRUE");
        Extensao(cert.get(), assinante, NID_key_usage, "critical,keyCertSign,cRLSign");
    }
    Extensao(cert.get(), assinante, NID_subject_key_identifier, "hash");
    // Signed with the issuer's key when one is given, otherwise with the certificate's own key.
    if (!X509_sign(cert.get(), chaveEmissor ? chaveEmissor : chave, EVP_sha256()))
        throw std::runtime_error("X509_sign");
    return cert;
}

void GravaPem(const QString &caminho, X509 *cert, EVP_PKEY *chave)
{
    FILE *f = fopen(QFile::encodeName(caminho).constData(), "wb");
    if (!f)
        throw std::runtime_error("fopen");
    // Writes the certificate when one is given, otherwise the private key without encryption.
    const bool ok = cert ? PEM_write_X509(f, cert) : PEM_write_PrivateKey(f, chave, nullptr, nullptr, 0, nullptr, nullptr);
    fclose(f);
    if (!ok)
        throw std::runtime_error("PEM_write");
}

// One day in seconds (86400), the unit used for all validity offsets below.
constexpr long kDia = 24L * 3600L;

void GravaDer(const QString &caminho, PKCS12 *p12)
{
    FILE *f = fopen(QFile::encodeName(caminho).constData(), "wb");
    if (!f)
        throw std::runtime_error("fopen");
    // i2d_PKCS12_fp returns 1 on success.
    const bool ok = i2d_PKCS12_fp(f, p12) == 1;
    fclose(f);
    if (!ok)
        throw std::runtime_error("i2d_PKCS12_fp");
}

using Pkcs12 = std::unique_ptr<PKCS12, decltype(&PKCS12_free)>;

// The older encryption needs OpenSSL's legacy provider. It is loaded into a library context of its own so that the
// program under test, which shares the process, gets no help from the tests in reading such files.
Pkcs12 CriaLegado(const QByteArray &senha, EVP_PKEY *chave, X509 *cert, STACK_OF(X509) *cadeia)
{
    std::unique_ptr<OSSL_LIB_CTX, decltype(&OSSL_LIB_CTX_free)> contexto(OSSL_LIB_CTX_new(), &OSSL_LIB_CTX_free);
    OSSL_PROVIDER *padrao = OSSL_PROVIDER_load(contexto.get(), "default");
    // Both providers are loaded into this context: legacy supplies the old ciphers and default
    // supplies the rest.
    OSSL_PROVIDER *legado = OSSL_PROVIDER_load(contexto.get(), "legacy");
    if (!padrao || !legado)
        throw std::runtime_error("provedor legacy do OpenSSL ausente");
    // The key is encrypted with 3DES and the certificates with RC2-40, with a MAC iteration count
    // of 1; the context routes these ciphers to the providers loaded above.
    Pkcs12 p12(PKCS12_create_ex(senha.constData(), "a1", chave, cert, cadeia, NID_pbe_WithSHA1And3_Key_TripleDES_CBC,
                                NID_pbe_WithSHA1And40BitRC2_CBC, PKCS12_DEFAULT_ITER, 1, 0, contexto.get(), nullptr),
               &PKCS12_free);
    // The providers are unloaded once the file exists; the context itself is freed by its
    // unique_ptr on return.
    OSSL_PROVIDER_unload(legado);
    OSSL_PROVIDER_unload(padrao);
    return p12;
}

// Damages the encrypted private key and seals the file again with a MAC that holds for the password.
Pkcs12 Corrompe(PKCS12 *original, const QByteArray &senha)
{
    // Encrypted safes are skipped; only plain data safes, where the shrouded key bag sits, are
    // unpacked and rewritten.
    STACK_OF(PKCS7) *cofres = PKCS12_unpack_authsafes(original);
    if (!cofres)
        throw std::runtime_error("PKCS12_unpack_authsafes");
    for (int i = 0; i < sk_PKCS7_num(cofres); ++i) {
        PKCS7 *p7 = sk_PKCS7_value(cofres, i);
        if (PKCS7_type_is_encrypted(p7))
            continue;
        STACK_OF(PKCS12_SAFEBAG) *bolsas = PKCS12_unpack_p7data(p7);
        for (int j = 0; bolsas && j < sk_PKCS12_SAFEBAG_num(bolsas); ++j) {
            const PKCS12_SAFEBAG *bolsa = sk_PKCS12_SAFEBAG_value(bolsas, j);
            if (PKCS12_SAFEBAG_get_nid(bolsa) != NID_pkcs8ShroudedKeyBag)
                continue;
            const ASN1_OCTET_STRING *cifrado = nullptr;
            X509_SIG_get0(PKCS12_SAFEBAG_get0_pkcs8(bolsa), nullptr, &cifrado);
            // One byte short of whole cipher blocks: no password can decrypt it.
            const_cast<ASN1_OCTET_STRING *>(cifrado)->length -= 1;
        }
        // The edited bags are packed into a new data safe, which takes the original's place at the
        // same index before the old one is freed.
        PKCS7 *novo = PKCS12_pack_p7data(bolsas);
        sk_PKCS12_SAFEBAG_pop_free(bolsas, PKCS12_SAFEBAG_free);
        sk_PKCS7_set(cofres, i, novo);
        PKCS7_free(p7);
    }
    // A new PKCS#12 wraps the edited safes, and its MAC is computed over them with the password,
    // so the integrity check passes and only decryption of the key fails.
    Pkcs12 p12(PKCS12_init(NID_pkcs7_data), &PKCS12_free);
    const bool ok = p12 && PKCS12_pack_authsafes(p12.get(), cofres) &&
                    PKCS12_set_mac(p12.get(), senha.constData(), -1, nullptr, 0, PKCS12_DEFAULT_ITER, nullptr);
    sk_PKCS7_pop_free(cofres, PKCS7_free);
    if (!ok)
        throw std::runtime_error("PKCS12_set_mac");
    return p12;
}

} // namespace

// State shared by every call: the root and its key, the intermediate made on demand, and the
// serial counter, which starts at 1000 so issued serials begin at 1001, apart from the root's
// fixed 1.
struct CertificadosTeste::Dados {
    QDir pasta;
    Chave chaveCA{nullptr, &EVP_PKEY_free};
    Certificado ca{nullptr, &X509_free};
    QString arquivoCA;
    Chave chaveIntermediaria{nullptr, &EVP_PKEY_free};
    Certificado intermediaria{nullptr, &X509_free};
    QString arquivoIntermediaria;
    long proximoSerial = 1000;
};

CertificadosTeste::CertificadosTeste(const QString &pasta, const QString &nomeCA) : d(std::make_unique<Dados>())
{
    d->pasta = QDir(pasta);
    d->chaveCA = NovaChave();
    d->ca = Emite(d->chaveCA.get(), nomeCA, 1, -kDia, 3650 * kDia, nullptr, nullptr);
    // The file name includes a hash of the CA's name, so two CAs in the same folder keep separate
    // files.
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
    // The files are <nome>.pem for the certificate and <nome>-chave.pem for the key.
    Par par{d->pasta.filePath(nome + QStringLiteral(".pem")), d->pasta.filePath(nome + QStringLiteral("-chave.pem"))};
    GravaPem(par.certificado, cert.get(), nullptr);
    GravaPem(par.chave, nullptr, chave.get());
    return par;
}

QString CertificadosTeste::Intermediaria()
{
    // The intermediate is made once per object and later calls return the same file; it is valid
    // for five years and marked as a CA through autoridade.
    if (!d->intermediaria) {
        d->chaveIntermediaria = NovaChave();
        d->intermediaria = Emite(d->chaveIntermediaria.get(), QStringLiteral("AC Intermediaria Teste"), ++d->proximoSerial,
                                 -kDia, 1825 * kDia, d->ca.get(), d->chaveCA.get(), true);
        // Named after a hash of the root's file path, which ties the file to its root.
        d->arquivoIntermediaria = d->pasta.filePath(QStringLiteral("intermediaria-%1.pem").arg(qHash(d->arquivoCA)));
        GravaPem(d->arquivoIntermediaria, d->intermediaria.get(), nullptr);
    }
    return d->arquivoIntermediaria;
}

QString CertificadosTeste::A1(const QString &nome, const QString &senha, int diasInicio, int diasFim, long serial,
                              FormatoA1 formato)
{
    const bool comCadeia = formato == FormatoA1::ComCadeia || formato == FormatoA1::Legado;
    if (comCadeia)
        Intermediaria();
    // Chained formats are issued by the intermediate, the others directly by the root.
    X509 *emissor = comCadeia ? d->intermediaria.get() : d->ca.get();
    EVP_PKEY *chaveEmissor = comCadeia ? d->chaveIntermediaria.get() : d->chaveCA.get();
    Chave chave = NovaChave();
    // Days become seconds: diasInicio -2 and diasFim 30 give validity from two days ago to thirty
    // days ahead.
    Certificado cert = Emite(chave.get(), QStringLiteral("EMPRESA TESTE LTDA:12345678000195"), serial,
                             long(diasInicio) * kDia, long(diasFim) * kDia, emissor, chaveEmissor);
    // The stack only borrows the CA certificates: sk_X509_free releases the stack, not its
    // entries, so Dados still owns them.
    std::unique_ptr<STACK_OF(X509), void (*)(STACK_OF(X509) *)> cadeia(sk_X509_new_null(),
                                                                      [](STACK_OF(X509) *c) { sk_X509_free(c); });
    if (comCadeia) {
        sk_X509_push(cadeia.get(), d->intermediaria.get());
        sk_X509_push(cadeia.get(), d->ca.get());
    }
    const QByteArray s = senha.toUtf8();
    Pkcs12 p12 = formato == FormatoA1::Legado
                     ? CriaLegado(s, chave.get(), cert.get(), cadeia.get())
                     : Pkcs12(PKCS12_create(s.constData(), "a1", chave.get(), cert.get(), cadeia.get(), 0, 0, 0, 0, 0),
                              &PKCS12_free);
    if (!p12)
        throw std::runtime_error("PKCS12_create");
    // Corruption rewrites the finished file using the same password.
    if (formato == FormatoA1::Corrompido)
        p12 = Corrompe(p12.get(), s);
    // fopen with "wb" truncates, so an existing file of the same name is replaced.
    const QString caminho = d->pasta.filePath(nome + QStringLiteral(".pfx"));
    GravaDer(caminho, p12.get());
    return caminho;
}

} // namespace ombrexa::teste
