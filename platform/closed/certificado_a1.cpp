#include "platform/closed/certificado_a1.h"

#include "platform/core/exception.h"

#include <QFile>
#include <QFileInfo>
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
    struct tm partes {};
    if (!t || ASN1_TIME_to_tm(t, &partes) != 1)
        return QDateTime();
    return QDateTime(QDate(partes.tm_year + 1900, partes.tm_mon + 1, partes.tm_mday),
                     QTime(partes.tm_hour, partes.tm_min, partes.tm_sec), Qt::UTC);
}

QString SerialDe(X509 *cert)
{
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
    char nome[256] = {0};
    X509_NAME_get_text_by_NID(X509_get_subject_name(cert), NID_commonName, nome, sizeof nome);
    return QString::fromUtf8(nome);
}

} // namespace

QString NormalizaSerial(const QString &serial)
{
    QString s = serial.toUpper();
    s.remove(QLatin1Char(' ')).remove(QLatin1Char(':'));
    while (s.size() > 1 && s.startsWith(QLatin1Char('0')))
        s.remove(0, 1);
    return s;
}

TCertificadoA1 LeCertificadoA1(const QString &caminho, const QString &senha, const QString &serialEsperado)
{
    if (caminho.trimmed().isEmpty()) {
        if (!serialEsperado.trimmed().isEmpty())
            throw Exception(QStringLiteral("Certificado digital de número de série %1 sem arquivo A1: certificados "
                                           "A3 (cartão, token ou repositório do Windows) não são acessíveis; "
                                           "informe o arquivo A1 do certificado.")
                                .arg(serialEsperado.trimmed()));
        throw Exception(QStringLiteral("Certificado digital não informado: informe o arquivo A1 do certificado."));
    }
    QFile arquivo(caminho);
    if (!QFileInfo(caminho).isFile() || !arquivo.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Certificado digital não encontrado: %1").arg(caminho));
    TCertificadoA1 resultado;
    resultado.Pkcs12 = arquivo.readAll();

    const unsigned char *p = reinterpret_cast<const unsigned char *>(resultado.Pkcs12.constData());
    std::unique_ptr<PKCS12, decltype(&PKCS12_free)> p12(d2i_PKCS12(nullptr, &p, long(resultado.Pkcs12.size())),
                                                         &PKCS12_free);
    if (!p12) {
        ERR_clear_error();
        throw Exception(QStringLiteral("O arquivo %1 não é um certificado digital A1 (PKCS#12).").arg(caminho));
    }
    EVP_PKEY *chave = nullptr;
    X509 *cert = nullptr;
    const QByteArray senhaBytes = senha.toUtf8();
    if (PKCS12_parse(p12.get(), senhaBytes.constData(), &chave, &cert, nullptr) != 1) {
        ERR_clear_error();
        throw Exception(QStringLiteral("Senha do certificado digital incorreta: %1").arg(caminho));
    }
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> guardaChave(chave, &EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> guardaCert(cert, &X509_free);
    if (!cert || !chave)
        throw Exception(QStringLiteral("O certificado digital %1 não traz o certificado e a chave privada.")
                            .arg(caminho));
    resultado.Serial = SerialDe(cert);
    resultado.Titular = TitularDe(cert);
    resultado.ValidoDe = DataAsn1(X509_get0_notBefore(cert));
    resultado.ValidoAte = DataAsn1(X509_get0_notAfter(cert));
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
    if (c.ValidoAte.isValid() && c.ValidoAte < agora)
        throw Exception(QStringLiteral("Certificado digital vencido em %1: %2")
                            .arg(c.ValidoAte.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")), caminho));
    if (c.ValidoDe.isValid() && c.ValidoDe > agora)
        throw Exception(QStringLiteral("Certificado digital ainda não válido (a partir de %1): %2")
                            .arg(c.ValidoDe.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")), caminho));
    return c;
}

} // namespace ombrexa
