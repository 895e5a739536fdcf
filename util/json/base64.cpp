/*
 * Encodes bytes, or a text's UTF-8, into Base64 split into 76-character lines, and decodes with
 * Qt's decoder.
 */
#include "util/json/base64.h"

namespace ombrexa {

QByteArray CodificaBase64Bytes(const char *buffer, qsizetype tamanho)
{
    const QByteArray plain = QByteArray::fromRawData(buffer, tamanho).toBase64();
    QByteArray lines;
    // Reserves room for one CR LF per full line. For example, 200 characters become lines of 76,
    // 76 and 48 characters.
    lines.reserve(plain.size() + plain.size() / 76 * 2);
    for (qsizetype i = 0; i < plain.size(); i += 76) {
        if (i > 0)
            lines.append("\r\n");
        lines.append(plain.mid(i, 76));
    }
    return lines;
}

QString CodificaBase64(const QString &texto)
{
    const QByteArray bytes = texto.toUtf8();
    return QString::fromLatin1(CodificaBase64Bytes(bytes.constData(), bytes.size()));
}

QByteArray DecodificaBase64Bytes(const QByteArray &texto)
{
    return QByteArray::fromBase64(texto);
}

} // namespace ombrexa
