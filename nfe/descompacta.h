#pragma once

#include <QByteArray>
#include <QString>

namespace ombrexa {

// Base64 text of a gzip stream back to text. The inflated bytes become characters one by one through the Windows
// code page 1252, not as UTF-8 (the text clean-up repairs the usual UTF-8 pairs later). Input that is not gzip, is
// truncated or inflates beyond a sane size raises Exception.
QString DescompactaBase64GZip(const QString &texto);

// The inflated bytes of one gzip stream (further members appended); the same refusals as above.
QByteArray DescompactaGZip(const QByteArray &compactado);

} // namespace ombrexa
