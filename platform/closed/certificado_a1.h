#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace ombrexa {

// What the system reads of a branch's A1 certificate (a PKCS#12 file with its password).
struct TCertificadoA1 {
    QString Serial;       // hexadecimal, upper case, no separators
    QString Titular;      // subject's common name
    QDateTime ValidoDe;   // UTC
    QDateTime ValidoAte;  // UTC
    QByteArray Pkcs12;    // the file as read
};

// Reads the A1 file. Raises Exception with a Portuguese text (never holding the password) when the path is empty
// while a serial is given (an A3 certificate, which this system cannot reach), when the file is missing or
// unreadable, when the password is wrong or the file is not PKCS#12, and when a serial is given that is not the
// certificate's (compared without case, blanks, ":" or leading zeros). Expiry is not judged here.
TCertificadoA1 LeCertificadoA1(const QString &caminho, const QString &senha, const QString &serialEsperado = QString());

// LeCertificadoA1 that also refuses a certificate outside its validity at agora.
TCertificadoA1 CertificadoA1Valido(const QString &caminho, const QString &senha, const QString &serialEsperado,
                                   const QDateTime &agora);

// A serial as compared: upper case without blanks, ":" and leading zeros.
QString NormalizaSerial(const QString &serial);

} // namespace ombrexa
