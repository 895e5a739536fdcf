/*
 * Compresses bytes into a single gzip member in one deflate call, sizing the output buffer up
 * front so that Z_FINISH completes in that call.
 */
#include "tests/support/gzip_teste.h"

#include <zlib.h>

namespace ombrexa::teste {

QByteArray GZip(const QByteArray &dados)
{
    z_stream zs{};
    // Adding 16 to MAX_WBITS makes zlib write a gzip header and trailer instead of a zlib wrapper.
    deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray saida(static_cast<qsizetype>(deflateBound(&zs, static_cast<uLong>(dados.size())) + 32), '\0');
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(dados.constData()));
    zs.avail_in = static_cast<uInt>(dados.size());
    zs.next_out = reinterpret_cast<Bytef *>(saida.data());
    zs.avail_out = static_cast<uInt>(saida.size());
    deflate(&zs, Z_FINISH);
    // total_out is what deflate wrote, so the worst-case buffer shrinks to it.
    saida.resize(static_cast<qsizetype>(zs.total_out));
    deflateEnd(&zs);
    return saida;
}

} // namespace ombrexa::teste
