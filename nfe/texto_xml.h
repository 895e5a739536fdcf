#pragma once

#include <QByteArray>
#include <QString>

namespace ombrexa {

// Bytes of an XML file as text, decoded as the file says: a byte-order mark (UTF-8, UTF-16 LE or BE) wins;
// otherwise the encoding of the XML declaration (UTF-8, ISO-8859-1, Windows-1252); when none is declared, UTF-8,
// or Windows-1252 for bytes that are not valid UTF-8.
// The mark is not part of the result.
QString DecodificaTextoXML(const QByteArray &bytes);

// Bytes as characters one by one through the Windows code page 1252.
QString DeWindows1252(const QByteArray &bytes);

} // namespace ombrexa
