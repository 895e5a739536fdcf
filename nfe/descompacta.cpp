/*
 * Inflates gzip data with zlib in 64 KiB blocks appended to one growing buffer; Falha raises
 * Exception for empty input, corrupt or truncated streams and output over the size limit. The
 * base64 entry decodes the text, inflates it and maps the bytes through code page 1252.
 */
#include "nfe/descompacta.h"

#include "util/cp1252.h"
#include "platform/core/exception.h"

#include <QByteArray>

#include <zlib.h>

namespace ombrexa {

namespace {

// Replies of the fiscal services are a few hundred kilobytes; anything that inflates past this is refused rather
// than exhausting memory.
constexpr qsizetype kTamanhoMaximo = 64 * 1024 * 1024;

[[noreturn]] void Falha(const char *detalhe)
{
    throw Exception(QStringLiteral("Erro ao descompactar o conteúdo (%1).").arg(QString::fromLatin1(detalhe)));
}

QByteArray InflaGZip(const QByteArray &entrada)
{
    z_stream zs{};
    // 16 + MAX_WBITS makes zlib expect a gzip header and trailer rather than a zlib one.
    if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK)
        Falha("zlib");
    QByteArray saida;
    char bloco[64 * 1024];
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(entrada.constData()));
    zs.avail_in = static_cast<uInt>(entrada.size());
    int rc = Z_OK;
    while (true) {
        zs.next_out = reinterpret_cast<Bytef *>(bloco);
        zs.avail_out = sizeof bloco;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            // Z_BUF_ERROR here means the input ran out before the stream ended, as in a truncated
            // file.
            const char *msg = zs.msg ? zs.msg : (rc == Z_BUF_ERROR ? "fluxo gzip incompleto" : "dados inválidos");
            // The message is copied so its text outlives inflateEnd.
            const QByteArray copia(msg);
            inflateEnd(&zs);
            Falha(copia.constData());
        }
        saida.append(bloco, static_cast<qsizetype>(sizeof bloco - zs.avail_out));
        if (saida.size() > kTamanhoMaximo) {
            inflateEnd(&zs);
            Falha("conteúdo grande demais");
        }
        if (rc == Z_STREAM_END) {
            // A further gzip member may follow; anything else after the stream is ignored.
            if (zs.avail_in < 2 || static_cast<unsigned char>(zs.next_in[0]) != 0x1F
                || static_cast<unsigned char>(zs.next_in[1]) != 0x8B)
                break;
            // Reset keeps next_in and avail_in, so the next member is read from where this one
            // ended.
            inflateReset(&zs);
        }
    }
    inflateEnd(&zs);
    return saida;
}

} // namespace

QString DescompactaBase64GZip(const QString &texto)
{
    return DecodificaCp1252(DescompactaGZip(QByteArray::fromBase64(texto.toLatin1())));
}

QByteArray DescompactaGZip(const QByteArray &compactado)
{
    if (compactado.isEmpty())
        Falha("conteúdo vazio");
    return InflaGZip(compactado);
}

} // namespace ombrexa
