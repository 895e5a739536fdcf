#pragma once

#include <QByteArray>

namespace ombrexa::teste {

// One gzip member of the bytes, as the authority compacts an NFC-e before Base64.
QByteArray GZip(const QByteArray &dados);

} // namespace ombrexa::teste
