#pragma once

#include <QByteArray>
#include <QIODevice>

namespace ombrexa {

// Reads from the device's position to its end, but never more than `limite + 1` bytes, so that a caller can tell
// an oversized input (more than `limite` bytes come back) without reading all of it. The buffer grows with what is
// actually read: QIODevice::read(limite + 1) reserves the whole limit up front, tens of megabytes for every small
// document. A read error stops the reading; the caller checks the device's error state.
QByteArray LeAteLimite(QIODevice &dispositivo, qint64 limite);

} // namespace ombrexa
