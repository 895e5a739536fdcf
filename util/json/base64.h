#pragma once

#include <QByteArray>
#include <QString>

namespace ombrexa {

// Standard Base64 with "=" padding, broken into lines of 76 characters separated by CR LF.
QString CodificaBase64(const QString &texto);              // of the text's UTF-8 bytes
QByteArray CodificaBase64Bytes(const char *buffer, qsizetype tamanho);
// Line breaks and other characters outside the alphabet are passed over.
QByteArray DecodificaBase64Bytes(const QByteArray &texto);

} // namespace ombrexa
