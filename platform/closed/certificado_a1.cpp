/*
 * Opens A1 certificate files (PKCS#12) with OpenSSL and turns their failures into Portuguese
 * messages. Abre is the single opening path: it parses the container, judges the integrity MAC
 * apart from the contents, and returns owners of the key and the certificate. AbreA1 re-encodes
 * those two as DER, while LeCertificadoA1 reads the file and takes out the serial, common name and
 * validity. CertificadoA1Valido adds the date check on top, and NormalizaSerial gives the one form
 * in which serials are compared.
 */
#include "platform/closed/certificado_a1.h"

#include "platform/core/exception.h"
#include "platform/web/cifras_legadas.h"

#include <QFile>
#include <QFileInfo>
#include <functional>
#include <memory>
#include <openssl/asn1.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

namespace ombrexa {

namespace {

QDateTime DataAsn1(const ASN1_TIME *t)
{
    // A missing or unconvertible time gives an invalid QDateTime, which CertificadoA1Valido treats
    // as no bound on that side.
    struct tm partes {};
    if (!t || ASN1_TIME_to_tm(t, &partes) != 1)
        return QDateTime();
    return QDateTime(QDate(partes.tm_year + 1900, partes.tm_mon + 1, partes.tm_mday),
                     QTime(partes.tm_hour, partes.tm_min, partes.tm_sec), Qt::UTC);
}

QString SerialDe(X509 *cert)
{
    // The serial goes through a BIGNUM so that BN_bn2hex gives upper-case hex without separators;
    // NormalizaSerial then drops leading zeros.
    std::unique_ptr<BIGNUM, decltype(&BN_free)> bn(ASN1_INTEGER_to_BN(X509_get0_serialNumber(cert), nullptr),
                                                    &BN_free);
    if (!bn)
        return QString();
    char *hex = BN_bn2hex(bn.get());
    const QString serial = QString::fromLatin1(hex);
    OPENSSL_free(hex);
    return NormalizaSerial(serial);
}

QString TitularDe(X509 *cert)
{
    // The buffer is zeroed first, so a subject without a common name gives an empty text; longer
    // names are cut to the buffer's size.
    char nome[256] = {0};
    X509_NAME_get_text_by_NID(X509_get_subject_name(cert), NID_commonName, nome, sizeof nome);
    return QString::fromUtf8(nome);
}

using Chave = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Certificado = std::unique_ptr<X509, decltype(&X509_free)>;

// Owns both OpenSSL objects and frees them when it goes out of scope, also when a throw follows a
// partial parse.
struct A1Aberto {
    Chave chave{nullptr, &EVP_PKEY_free};
    Certificado cert{nullptr, &X509_free};
};

// The integrity check (the MAC) is judged on its own first: without it a wrong password and a file in a cipher
// this OpenSSL cannot run both end as the same parse failure.
A1Aberto Abre(const QByteArray &dados, const QString &senha, const QString &nome)
{
    // The error queue is emptied after this call, so the ERR_peek_error test below sees only
    // errors raised by this opening.
    CarregaCifrasLegadas();
    ERR_clear_error();
    const unsigned char *p = reinterpret_cast<const unsigned char *>(dados.constData());
    std::unique_ptr<PKCS12, decltype(&PKCS12_free)> p12(d2i_PKCS12(nullptr, &p, long(dados.size())), &PKCS12_free);
    // Bytes that do not decode as a PKCS#12 structure stop here, before any password is tried.
    if (!p12) {
        ERR_clear_error();
        throw Exception(QStringLiteral("O arquivo %1 não é um certificado digital A1 (PKCS#12) ou está "
                                       "incompleto.").arg(nome));
    }
    const QByteArray senhaBytes = senha.toUtf8();
    const bool comMac = PKCS12_mac_present(p12.get()) == 1;
    if (comMac) {
        // An empty password may have been applied as none at all or as an empty text, as PKCS12_parse also tries.
        const bool confere = PKCS12_verify_mac(p12.get(), senhaBytes.constData(), -1) == 1 ||
                             (senhaBytes.isEmpty() && PKCS12_verify_mac(p12.get(), nullptr, 0) == 1);
        // A MAC that does not match leaves no queued error, while a MAC that cannot be computed
        // does; that is how a wrong password is told apart from an unsupported integrity
        // algorithm.
        const bool falhaDeCalculo = ERR_peek_error() != 0;
        ERR_clear_error();
        if (!confere && !falhaDeCalculo)
            throw Exception(QStringLiteral("Senha do certificado digital incorreta: %1").arg(nome));
        if (!confere)
            throw Exception(QStringLiteral("O certificado digital %1 usa uma verificação de integridade não "
                                           "suportada; exporte o arquivo A1 novamente.").arg(nome));
    }
    A1Aberto a1;
    EVP_PKEY *chave = nullptr;
    X509 *cert = nullptr;
    // The CA list is passed as null, so only the signer's key and certificate come back.
    const int lido = PKCS12_parse(p12.get(), senhaBytes.constData(), &chave, &cert, nullptr);
    ERR_clear_error();
    // Both results go into owners before any check, so whatever the parse produced is freed if a
    // throw follows.
    a1.chave.reset(chave);
    a1.cert.reset(cert);
    // No MAC and a failed parse leaves password and damage impossible to tell apart; a MAC that
    // passed followed by a failed parse means damage or an unsupported cipher.
    if (lido != 1 && !comMac)
        throw Exception(QStringLiteral("Não foi possível abrir o certificado digital %1: a senha está incorreta "
                                       "ou o arquivo está danificado (ele não traz verificação de integridade).")
                            .arg(nome));
    if (lido != 1)
        throw Exception(QStringLiteral("O certificado digital %1 está danificado ou usa uma cifra não suportada; "
                                       "exporte o arquivo A1 novamente.").arg(nome));
    if (!a1.cert || !a1.chave)
        throw Exception(QStringLiteral("O certificado digital %1 não traz o certificado e a chave privada.")
                            .arg(nome));
    return a1;
}

QByteArray Der(int tamanho, const std::function<int(unsigned char **)> &escreve)
{
    // Two-pass DER: the caller measures with a null output, then escreve writes and advances p; a
    // size of zero or less, or a write of another length, gives an empty array, which AbreA1 turns
    // into an exception.
    QByteArray der(tamanho > 0 ? tamanho : 0, Qt::Uninitialized);
    unsigned char *p = reinterpret_cast<unsigned char *>(der.data());
    if (tamanho <= 0 || escreve(&p) != tamanho)
        return QByteArray();
    return der;
}

} // namespace

TChaveA1 AbreA1(const QByteArray &pkcs12, const QString &senha, const QString &nome)
{
    const A1Aberto a1 = Abre(pkcs12, senha, nome);
    TChaveA1 r;
    r.CertificadoDer = Der(i2d_X509(a1.cert.get(), nullptr), [&](unsigned char **p) { return i2d_X509(a1.cert.get(), p); });
    r.ChavePrivadaDer =
        Der(i2d_PrivateKey(a1.chave.get(), nullptr), [&](unsigned char **p) { return i2d_PrivateKey(a1.chave.get(), p); });
    if (r.CertificadoDer.isEmpty() || r.ChavePrivadaDer.isEmpty())
        throw Exception(QStringLiteral("Não foi possível ler a chave do certificado digital %1.").arg(nome));
    return r;
}

QString NormalizaSerial(const QString &serial)
{
    QString s = serial.toUpper();
    s.remove(QLatin1Char(' ')).remove(QLatin1Char(':'));
    // Leading zeros are dropped but one character stays: "00:1a:2B" gives "1A2B" and "000" gives
    // "0"; an empty text stays empty.
    while (s.size() > 1 && s.startsWith(QLatin1Char('0')))
        s.remove(0, 1);
    return s;
}

TCertificadoA1 LeCertificadoA1(const QString &caminho, const QString &senha, const QString &serialEsperado)
{
    // A blank path with a serial given is taken as an A3 certificate and gets its own message.
    if (caminho.trimmed().isEmpty()) {
        if (!serialEsperado.trimmed().isEmpty())
            throw Exception(QStringLiteral("Certificado digital de número de série %1 sem arquivo A1: certificados "
                                           "A3 (cartão, token ou repositório do Windows) não são acessíveis; "
                                           "informe o arquivo A1 do certificado.")
                                .arg(serialEsperado.trimmed()));
        throw Exception(QStringLiteral("Certificado digital não informado: informe o arquivo A1 do certificado."));
    }
    QFile arquivo(caminho);
    // isFile refuses directories and missing paths before any read.
    if (!QFileInfo(caminho).isFile() || !arquivo.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Certificado digital não encontrado: %1").arg(caminho));
    TCertificadoA1 resultado;
    resultado.Pkcs12 = arquivo.readAll();

    // The file's own path names it in the messages.
    const A1Aberto a1 = Abre(resultado.Pkcs12, senha, caminho);
    X509 *cert = a1.cert.get();
    resultado.Serial = SerialDe(cert);
    resultado.Titular = TitularDe(cert);
    resultado.ValidoDe = DataAsn1(X509_get0_notBefore(cert));
    resultado.ValidoAte = DataAsn1(X509_get0_notAfter(cert));
    // Both sides are compared normalized; SerialDe has already normalized the certificate's
    // serial.
    if (!serialEsperado.trimmed().isEmpty() && NormalizaSerial(serialEsperado) != resultado.Serial)
        throw Exception(QStringLiteral("O certificado digital %1 tem o número de série %2, diferente do "
                                       "configurado (%3).")
                            .arg(caminho, resultado.Serial, serialEsperado.trimmed()));
    return resultado;
}

TCertificadoA1 CertificadoA1Valido(const QString &caminho, const QString &senha, const QString &serialEsperado,
                                   const QDateTime &agora)
{
    TCertificadoA1 c = LeCertificadoA1(caminho, senha, serialEsperado);
    // The bounds are strict, so a certificate is still accepted at exactly its ValidoAte, and a
    // date that did not parse is not judged; the messages show the bound in local time.
    if (c.ValidoAte.isValid() && c.ValidoAte < agora)
        throw Exception(QStringLiteral("Certificado digital vencido em %1: %2")
                            .arg(c.ValidoAte.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")), caminho));
    if (c.ValidoDe.isValid() && c.ValidoDe > agora)
        throw Exception(QStringLiteral("Certificado digital ainda não válido (a partir de %1): %2")
                            .arg(c.ValidoDe.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")), caminho));
    return c;
}

} // namespace ombrexa
