/*
 * Tests RedimensionaImagem by building small BMP and PNG images in memory, passing them through
 * the function with Reduz, and decoding the JPEG it writes with libjpeg so single pixels can be
 * sampled. A Pintura callback chooses each source pixel's colour, so one pattern can be encoded as
 * either BMP or PNG. Perto compares colours with a tolerance because JPEG is lossy. The cases
 * cover centring a smaller image on the background, stretching a larger one, type detection, plain
 * text, GIF input and damaged data.
 */
#include "util/redimensiona_imagem.h"

#include "platform/core/exception.h"

#include <QBuffer>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>

using namespace ombrexa;

namespace {

// Channels are plain ints, so the differences taken in Perto can go negative without wrapping.
struct Rgb {
    int r, g, b;
};

using Pintura = std::function<Rgb(int x, int y)>;

// Appends v as four little-endian bytes, lowest first; 54, for example, becomes 0x36 0x00 0x00
// 0x00.
void Poe32(QByteArray &d, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        d.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Builds an uncompressed 24-bit BMP: a 14-byte file header and a 40-byte info header, which is why
// the pixel data starts at offset 54.
QByteArray Bmp(int w, int h, const Pintura &cor)
{
    // Each row is padded to a multiple of 4 bytes; for w = 5 that is 15 bytes, and (15 + 3) / 4 *
    // 4 = 16.
    const int linha = (w * 3 + 3) / 4 * 4;
    QByteArray d("BM");
    // The file size field covers both headers plus every padded row.
    Poe32(d, 54 + linha * h);
    Poe32(d, 0);
    Poe32(d, 54);
    // The height is written as a positive number, which marks the rows as stored bottom-up; the
    // loop below follows that order.
    Poe32(d, 40);
    Poe32(d, w);
    Poe32(d, h);
    // Planes = 1 and bits per pixel = 24, each stored as a 16-bit little-endian value.
    d.append(char(1)).append(char(0)).append(char(24)).append(char(0));
    // Compression, image size, the two resolutions and both palette counts are all zero, which
    // means plain uncompressed RGB.
    for (int i = 0; i < 6; ++i)
        Poe32(d, 0);
    // Bottom-up storage: the first row written is the image's last row, y = h - 1.
    for (int y = h - 1; y >= 0; --y) {
        QByteArray l;
        for (int x = 0; x < w; ++x) {
            const Rgb c = cor(x, y);
            // BMP stores each pixel in blue, green, red order.
            l.append(char(c.b)).append(char(c.g)).append(char(c.r));
        }
        // Zero bytes fill the row up to linha.
        l.append(QByteArray(linha - l.size(), '\0'));
        d.append(l);
    }
    return d;
}

// Encodes w x h packed RGB pixels as a PNG with libpng's simplified API.
QByteArray Png(int w, int h, const Pintura &cor)
{
    std::vector<unsigned char> px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgb c = cor(x, y);
            px.push_back(static_cast<unsigned char>(c.r));
            px.push_back(static_cast<unsigned char>(c.g));
            px.push_back(static_cast<unsigned char>(c.b));
        }
    png_image png;
    // The simplified API requires every field except the ones set below to be zero.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(w);
    png.height = static_cast<png_uint_32>(h);
    png.format = PNG_FORMAT_RGB;
    png_alloc_size_t tamanho = 0;
    // A null buffer asks only for the size the PNG needs, returned in tamanho; a row stride of 0
    // means rows are tightly packed at w * 3 bytes.
    png_image_write_to_memory(&png, nullptr, &tamanho, 0, px.data(), 0, nullptr);
    QByteArray d(static_cast<qsizetype>(tamanho), '\0');
    // The second call writes into a buffer of exactly the reported size.
    png_image_write_to_memory(&png, d.data(), &tamanho, 0, px.data(), 0, nullptr);
    return d;
}

// A decoded image held as packed 3-byte RGB pixels in row-major order.
struct Decodificada {
    int largura = 0, altura = 0;
    std::vector<unsigned char> rgb;
    Rgb Em(int x, int y) const
    {
        // Byte offset of pixel (x, y); with largura 200, pixel (10, 10) starts at (2000 + 10) * 3
        // = 6030.
        const unsigned char *p = rgb.data() + (size_t(y) * largura + x) * 3;
        return {p[0], p[1], p[2]};
    }
};

Decodificada LeJpeg(const QByteArray &d)
{
    jpeg_decompress_struct info;
    jpeg_error_mgr erro;
    info.err = jpeg_std_error(&erro);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(d.constData()), static_cast<unsigned long>(d.size()));
    jpeg_read_header(&info, TRUE);
    // Requesting RGB output after the header is read, and before decompression starts, guarantees
    // three components per pixel even for a grayscale JPEG.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    // The output size is only known once jpeg_start_decompress has run.
    Decodificada r{static_cast<int>(info.output_width), static_cast<int>(info.output_height), {}};
    r.rgb.resize(size_t(r.largura) * r.altura * 3);
    // Reads one scanline per call straight into its place in rgb.
    while (info.output_scanline < info.output_height) {
        JSAMPROW l = r.rgb.data() + size_t(info.output_scanline) * r.largura * 3;
        jpeg_read_scanlines(&info, &l, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return r;
}

bool Perto(Rgb a, Rgb b)
{
    // Each channel must differ by less than 24, so (220, 20, 30) matches (240, 5, 45) but not
    // (244, 20, 30).
    return std::abs(a.r - b.r) < 24 && std::abs(a.g - b.g) < 24 && std::abs(a.b - b.b) < 24;
}

// Runs RedimensionaImagem on QBuffer devices. The input is copied because QBuffer needs a
// non-const byte array. Whatever was written is returned even when the call reports failure, and
// ok is filled in only if given.
QByteArray Reduz(const QByteArray &entrada, int w, int h, quint32 fundo, int tipo, bool *ok = nullptr)
{
    QByteArray e = entrada;
    QBuffer in(&e);
    in.open(QIODevice::ReadOnly);
    QByteArray s;
    QBuffer out(&s);
    out.open(QIODevice::WriteOnly);
    const bool r = RedimensionaImagem(in, out, w, h, fundo, tipo);
    if (ok)
        *ok = r;
    return s;
}

const Rgb kVermelho{220, 20, 30};
const Rgb kBranco{255, 255, 255};
// White in the background-colour form that RedimensionaImagem takes.
constexpr quint32 kBrancoTColor = 0xFFFFFF;

} // namespace

TEST(RedimensionaImagem, MenorQueOAlvoFicaCentrada)
{
    const QByteArray bmp = Bmp(100, 50, [](int, int) { return kVermelho; });
    bool ok = false;
    const Decodificada d = LeJpeg(Reduz(bmp, 200, 200, kBrancoTColor, tpBMP, &ok));
    EXPECT_TRUE(ok);
    ASSERT_EQ(d.largura, 200);
    ASSERT_EQ(d.altura, 200);
    // Drawn at left 50, top 75, 100 x 50.
    struct {
        int x, y;
        Rgb cor;
    } pontos[] = {{10, 10, kBranco}, {45, 100, kBranco}, {55, 100, kVermelho}, {100, 70, kBranco}, {100, 80, kVermelho},
                  {145, 120, kVermelho}, {155, 100, kBranco}, {100, 130, kBranco}};
    // Each check point sits about 5 pixels inside or outside one edge of the red rectangle, so an
    // off-by-a-few placement fails the test.
    for (const auto &p : pontos)
        EXPECT_TRUE(Perto(d.Em(p.x, p.y), p.cor)) << p.x << "," << p.y;
}

TEST(RedimensionaImagem, MaiorQueOAlvoEEsticada)
{
    // 400 x 100: left half green, right half blue.
    const Pintura duas = [](int x, int) { return x < 200 ? Rgb{0, 200, 0} : Rgb{0, 0, 200}; };
    // Target x = 50 maps to source x = 100 (green) and target x = 150 to source x = 300 (blue).
    // Green at both y = 5 and y = 195 shows that the 100-pixel height was stretched to the full
    // 200, with no background bands.
    const Decodificada d = LeJpeg(Reduz(Png(400, 100, duas), 200, 200, kBrancoTColor, tpPNG));
    ASSERT_EQ(d.largura, 200);
    ASSERT_EQ(d.altura, 200);
    EXPECT_TRUE(Perto(d.Em(50, 5), Rgb{0, 200, 0}));
    EXPECT_TRUE(Perto(d.Em(50, 195), Rgb{0, 200, 0}));
    EXPECT_TRUE(Perto(d.Em(150, 100), Rgb{0, 0, 200}));
}

TEST(RedimensionaImagem, TipoDetectadoIgualAoInformado)
{
    // A checkerboard of 8-pixel squares, so the detected and the declared paths must agree on real
    // detail, not only on a flat colour.
    const Pintura xadrez = [](int x, int y) { return ((x / 8 + y / 8) % 2) ? kVermelho : Rgb{10, 10, 10}; };
    const QByteArray png = Png(64, 48, xadrez);
    EXPECT_EQ(Reduz(png, 32, 32, 0, tpDetecta), Reduz(png, 32, 32, 0, tpPNG));
    const QByteArray bmp = Bmp(64, 48, xadrez);
    EXPECT_EQ(Reduz(bmp, 32, 32, 0, tpDetecta), Reduz(bmp, 32, 32, 0, tpBMP));
    // A JPEG made from the BMP at its own size is then fed back with detection, checking that JPEG
    // input is recognised and resized to 20 x 30.
    const QByteArray jpeg = Reduz(bmp, 64, 48, 0, tpBMP);
    const Decodificada d = LeJpeg(Reduz(jpeg, 20, 30, 0, tpDetecta));
    EXPECT_EQ(d.largura, 20);
    EXPECT_EQ(d.altura, 30);
}

TEST(RedimensionaImagem, TextoNaoEImagem)
{
    bool ok = true;
    // Plain text is not an error: the call returns false and writes nothing.
    const QByteArray s = Reduz(QByteArray("apenas um texto"), 50, 50, 0, tpDetecta, &ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(s.isEmpty());
}

TEST(RedimensionaImagem, GifDaSoOFundo)
{
    bool ok = false;
    // A GIF header is accepted, and the output is filled with the background colour alone;
    // 0x0000FF decodes as red, so the lowest byte holds red.
    const Decodificada d = LeJpeg(Reduz(QByteArray("GIF89a....."), 40, 20, 0x0000FF, tpDetecta, &ok)); // red
    EXPECT_TRUE(ok);
    EXPECT_TRUE(Perto(d.Em(20, 10), Rgb{255, 0, 0}));
}

TEST(RedimensionaImagem, ImagemDanificadaLevantaErro)
{
    // Unlike the plain text case, each of these inputs makes the call throw Exception instead of
    // returning false.
    EXPECT_THROW(Reduz(QByteArray("\xFF\xD8\xFF\xE0lixo", 9), 10, 10, 0, tpDetecta), Exception);
    EXPECT_THROW(Reduz(QByteArray("BM123"), 10, 10, 0, tpDetecta), Exception);
    EXPECT_THROW(Reduz(QByteArray("\x89PNG\r\n\x1A\nxx", 10), 10, 10, 0, tpDetecta), Exception);
}
