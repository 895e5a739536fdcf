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
// unreadable, and when a serial is given that is not the certificate's (compared without case, blanks, ":" or
// leading zeros); opening failures as AbreA1 tells them. Expiry is not judged here.
TCertificadoA1 LeCertificadoA1(const QString &caminho, const QString &senha, const QString &serialEsperado = QString());

// The signer's own key and certificate out of an A1 file, DER-encoded; the CA chain the file may carry is left out.
struct TChaveA1 {
    QByteArray ChavePrivadaDer;
    QByteArray CertificadoDer;
};
// Opens the PKCS#12 bytes, older encryptions (RC2-40, 3DES) included. The file's integrity check tells the
// outcomes apart: the password is called wrong only when that check fails; a file that passes it and still cannot
// be read is damaged or uses an unsupported cipher; bytes that are no PKCS#12 at all get a text of their own.
// nome names the file in the messages.
TChaveA1 AbreA1(const QByteArray &pkcs12, const QString &senha, const QString &nome);

// LeCertificadoA1 that also refuses a certificate outside its validity at agora.
TCertificadoA1 CertificadoA1Valido(const QString &caminho, const QString &senha, const QString &serialEsperado,
                                   const QDateTime &agora);

// A serial as compared: upper case without blanks, ":" and leading zeros.
QString NormalizaSerial(const QString &serial);

} // namespace ombrexa
