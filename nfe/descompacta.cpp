#include "nfe/descompacta.h"

#include "platform/core/exception.h"

#include <QByteArray>

#include <zlib.h>

namespace ombrexa {

namespace {

// Replies of the fiscal services are a few hundred kilobytes; anything that inflates past this is refused rather
// than exhausting memory.
constexpr qsizetype kTamanhoMaximo = 64 * 1024 * 1024;

// Code points of the bytes 0x80 to 0x9F in Windows-1252; the five unassigned bytes keep their own value, as the
// platform's conversion does.
constexpr char16_t kCp1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D,
    0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A,
    0x0153, 0x009D, 0x017E, 0x0178,
};

QString DeWindows1252(const QByteArray &bytes)
{
    QString texto(bytes.size(), Qt::Uninitialized);
    QChar *saida = texto.data();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *saida++ = QChar(b >= 0x80 && b <= 0x9F ? kCp1252[b - 0x80] : char16_t(b));
    }
    return texto;
}

[[noreturn]] void Falha(const char *detalhe)
{
    throw Exception(QStringLiteral("Erro ao descompactar o conteúdo (%1).").arg(QString::fromLatin1(detalhe)));
}

QByteArray InflaGZip(const QByteArray &entrada)
{
    z_stream zs{};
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
            const char *msg = zs.msg ? zs.msg : (rc == Z_BUF_ERROR ? "fluxo gzip incompleto" : "dados inválidos");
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
            inflateReset(&zs);
        }
    }
    inflateEnd(&zs);
    return saida;
}

} // namespace

QString DescompactaBase64GZip(const QString &texto)
{
    const QByteArray compactado = QByteArray::fromBase64(texto.toLatin1());
    if (compactado.isEmpty())
        Falha("conteúdo vazio");
    return DeWindows1252(InflaGZip(compactado));
}

} // namespace ombrexa
