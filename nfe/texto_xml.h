#pragma once

#include <QByteArray>
#include <QString>

namespace ombrexa {

// Bytes of an XML file as text, decoded as the file says: a byte-order mark (UTF-8, UTF-16 LE or BE) wins;
// otherwise the encoding of the XML declaration (UTF-8, ISO-8859-1, Windows-1252); when none is declared, UTF-8.
// Bytes that are not valid UTF-8 where UTF-8 is read are Windows-1252, the code page suppliers' systems write in
// even under a UTF-8 label: an accented letter is stored as the document holds it, never as a replacement character.
// The mark is not part of the result.
QString DecodificaTextoXML(const QByteArray &bytes);

} // namespace ombrexa
