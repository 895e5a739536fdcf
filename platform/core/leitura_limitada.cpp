#include "platform/core/leitura_limitada.h"

#include <algorithm>

namespace ombrexa {

QByteArray LeAteLimite(QIODevice &dispositivo, qint64 limite)
{
    const qint64 teto = std::max<qint64>(limite, 0) + 1;
    // A file says its size: one read usually does; anything else starts small and doubles.
    const qint64 previsto = dispositivo.isSequential() ? 0 : dispositivo.size() - dispositivo.pos();
    QByteArray bytes(std::min<qint64>(std::max<qint64>(previsto + 1, 4096), teto), Qt::Uninitialized);
    qint64 lidos = 0;
    for (;;) {
        if (lidos == bytes.size()) {
            if (lidos >= teto)
                break;
            bytes.resize(std::min(lidos * 2, teto));
        }
        const qint64 n = dispositivo.read(bytes.data() + lidos, bytes.size() - lidos);
        if (n <= 0)
            break;
        lidos += n;
    }
    bytes.resize(lidos);
    return bytes;
}

} // namespace ombrexa
