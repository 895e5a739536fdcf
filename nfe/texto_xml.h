#pragma once

#include <QByteArray>
#include <QString>

namespace ombrexa {

// Bytes of an XML file as text, decoded as the file says: a byte-order mark (UTF-8, UTF-16 or UTF-32, LE or BE) wins;
// otherwise the encoding of the XML declaration (UTF-8, ISO-8859-1, ISO-8859-15, Windows-1252); when none is declared,
// UTF-8. Bytes that are not valid UTF-8 where UTF-8 is read are Windows-1252, the code page suppliers' systems write
// in even under a UTF-8 label: an accented letter is stored as the document holds it, never as a replacement
// character. A declaration of UTF-16 or UTF-32 over single bytes (a text written as UTF-16 and saved as 8-bit) is
// read as UTF-8 too. An encoding the program does not know is read as UTF-8 as well; CodificacaoNaoSuportada names
// it, so that the document is refused rather than read wrong. The mark is not part of the result.
QString DecodificaTextoXML(const QByteArray &bytes);

// The encoding named by the declaration at the start of the text when DecodificaTextoXML cannot decode it ("KOI8-R",
// "Shift_JIS"); empty when the text declares none or one it decodes. Looks at the declaration only.
QString CodificacaoNaoSuportada(QStringView xml);

} // namespace ombrexa
