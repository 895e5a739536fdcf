/*
 * Turns a BMP, JPEG or PNG picture read from a device into a JPEG of a fixed size.
 * RedimensionaImagem takes the type from the caller or from the leading bytes, decodes the whole
 * input into an Imagem of packed 8-bit RGB rows, and fills a target of the requested size with the
 * background colour. It then either resamples the picture over all of the target or copies it
 * unscaled into the centre, and encodes the result with GravaJpeg. Decoding failures raise
 * Exception through Danificada, and the libjpeg paths turn library errors into a longjmp back to
 * their own setjmp.
 */
#include "util/redimensiona_imagem.h"

#include "platform/core/exception.h"

#include <QByteArray>
#include <QIODevice>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace ombrexa {

namespace {

// Decoded picture passed between the decoders, Reamostra and the encoder: largura*altura*3 bytes
// with no padding between rows, each pixel in R, G, B order.
struct Imagem {
    int largura = 0;
    int altura = 0;
    std::vector<unsigned char> rgb; // 3 bytes per pixel, rows top to bottom
};

// Every decoding failure goes through here, so a damaged BMP, JPEG or PNG all surface as the same
// Exception.
[[noreturn]] void Danificada()
{
    throw Exception(QStringLiteral("A imagem está danificada ou em um formato não suportado."));
}

// Reads a little-endian 32-bit value at byte p; the caller keeps p+3 inside d, and the 54-byte
// check in DecodificaBMP covers every offset read with it.
quint32 Le32(const QByteArray &d, int p)
{
    return quint32(quint8(d[p])) | quint32(quint8(d[p + 1])) << 8 | quint32(quint8(d[p + 2])) << 16
        | quint32(quint8(d[p + 3])) << 24;
}

Imagem DecodificaBMP(const QByteArray &d)
{
    // 54 bytes hold the file header and the classic info header, so every fixed offset read below
    // lies inside the data.
    if (d.size() < 54)
        Danificada();
    // Offsets follow the BMP layout: 10 is the start of the pixel data, 14 the info-header size,
    // 18 the width, 22 the height, 28 the bits per pixel and 30 the compression.
    const quint32 inicio = Le32(d, 10);
    const qint32 largura = static_cast<qint32>(Le32(d, 18));
    const qint32 alturaBruta = static_cast<qint32>(Le32(d, 22));
    const int bits = quint8(d[28]) | quint8(d[29]) << 8;
    const quint32 compressao = Le32(d, 30);
    const quint32 tamanhoCabecalho = Le32(d, 14);
    // A positive stored height means rows are stored bottom-up, a negative one top-down; altura is
    // its magnitude either way.
    const bool deBaixo = alturaBruta > 0;
    const qint64 altura = std::llabs(alturaBruta);
    // Only 8-bit palette pixels and 24- or 32-bit direct pixels with compression 0 or 3 are read,
    // and each side must be 1 to 30000 pixels.
    if (largura <= 0 || altura <= 0 || largura > 30000 || altura > 30000 || (compressao != 0 && compressao != 3)
        || (bits != 8 && bits != 24 && bits != 32))
        Danificada();
    // Each stored row is padded to a multiple of 4 bytes: width 3 at 24 bits gives (72+31)/32 = 3
    // words, so 12 bytes, 9 of pixels and 3 of padding.
    const qint64 linha = ((qint64(largura) * bits + 31) / 32) * 4;
    // All rows must lie inside the data; the product is taken in 64 bits.
    if (qint64(inicio) + linha * altura > d.size())
        Danificada();
    // The palette follows the info header, whose size comes from the file; entries are 4 bytes
    // each, so with a 40-byte header index 5 starts at 14+40+5*4 = 74.
    const int paleta = 14 + static_cast<int>(tamanhoCabecalho);
    Imagem img{largura, static_cast<int>(altura), std::vector<unsigned char>(size_t(largura) * altura * 3)};
    for (qint64 y = 0; y < altura; ++y) {
        // When the file is bottom-up, row y of the result comes from stored row altura-1-y.
        const char *origem = d.constData() + inicio + (deBaixo ? altura - 1 - y : y) * linha;
        unsigned char *destino = img.rgb.data() + y * largura * 3;
        for (int x = 0; x < largura; ++x) {
            const unsigned char *px = nullptr;
            if (bits == 8) {
                const int p = paleta + quint8(origem[x]) * 4;
                // An index whose entry would run past the data raises instead of reading outside
                // d.
                if (p + 3 > d.size())
                    Danificada();
                px = reinterpret_cast<const unsigned char *>(d.constData() + p);
            } else {
                px = reinterpret_cast<const unsigned char *>(origem + x * (bits / 8));
            }
            // Palette entries and direct pixels both hold blue, green, red; the bytes are swapped
            // into R, G, B, and the fourth byte of a 32-bit pixel is not read.
            destino[x * 3] = px[2];
            destino[x * 3 + 1] = px[1];
            destino[x * 3 + 2] = px[0];
        }
    }
    return img;
}

// libjpeg's error manager followed by a jump buffer; padrao must stay the first member so the
// library's err pointer can be cast back to ErroJpeg in SaidaErroJpeg.
struct ErroJpeg {
    jpeg_error_mgr padrao;
    std::jmp_buf salto;
};

// Replaces libjpeg's default error_exit, so a library error jumps back to the setjmp of LeJpeg or
// GravaJpeg, which clean up and answer false.
void SaidaErroJpeg(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErroJpeg *>(info->err)->salto, 1);
}

// Drops libjpeg's warning and error texts so nothing is printed.
void SemMensagemJpeg(j_common_ptr) {}

// Plain C state only between setjmp and longjmp.
bool LeJpeg(const QByteArray &d, Imagem &img)
{
    jpeg_decompress_struct info;
    ErroJpeg erro;
    info.err = jpeg_std_error(&erro.padrao);
    erro.padrao.error_exit = SaidaErroJpeg;
    erro.padrao.output_message = SemMensagemJpeg;
    // setjmp answers 0 on the first pass and nonzero when SaidaErroJpeg jumps back; the
    // decompressor is then destroyed and false answered.
    if (setjmp(erro.salto)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(d.constData()), static_cast<unsigned long>(d.size()));
    jpeg_read_header(&info, TRUE);
    // Requesting JCS_RGB before jpeg_start_decompress sets the output to 3 components per pixel,
    // the layout Imagem expects.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    // Sizes are read after jpeg_start_decompress, when output_width and output_height are final.
    img.largura = static_cast<int>(info.output_width);
    img.altura = static_cast<int>(info.output_height);
    img.rgb.assign(size_t(img.largura) * img.altura * 3, 0);
    while (info.output_scanline < info.output_height) {
        // Each call reads one scanline straight into its row of img.rgb; output_scanline advances
        // with every row read.
        JSAMPROW linha = img.rgb.data() + size_t(info.output_scanline) * img.largura * 3;
        jpeg_read_scanlines(&info, &linha, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

Imagem DecodificaJPEG(const QByteArray &d)
{
    Imagem img;
    if (!LeJpeg(d, img))
        Danificada();
    return img;
}

Imagem DecodificaPNG(const QByteArray &d)
{
    png_image png;
    std::memset(&png, 0, sizeof png);
    // The simplified libpng API needs a zeroed png_image with its version set before reading.
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, d.constData(), size_t(d.size())))
        Danificada();
    png.format = PNG_FORMAT_RGB; // opaque drawing: alpha is dropped
    Imagem img{static_cast<int>(png.width), static_cast<int>(png.height), {}};
    // With the RGB format set, PNG_IMAGE_SIZE gives width*height*3 for packed rows, which the row
    // stride 0 passed below asks for, so the buffer matches Imagem's layout.
    img.rgb.resize(PNG_IMAGE_SIZE(png));
    // On failure the png_image is freed before raising.
    if (!png_image_finish_read(&png, nullptr, img.rgb.data(), 0, nullptr)) {
        png_image_free(&png);
        Danificada();
    }
    return img;
}

// Recognises BMP, GIF, JPEG and PNG by their standard signatures at the start of cabeca; anything
// else answers tpDetecta, which the caller treats as unknown.
int DetectaTipo(const QByteArray &cabeca)
{
    if (cabeca.startsWith("BM"))
        return tpBMP;
    if (cabeca.startsWith("GIF"))
        return tpGIF;
    if (cabeca.startsWith("\xFF\xD8\xFF"))
        return tpJPEG;
    if (cabeca.startsWith("\x89PNG\r\n\x1A\n"))
        return tpPNG;
    return tpDetecta;
}

// Three-lobe Lanczos kernel, sinc(x)*sinc(x/3) written as 3*sin(pi*x)*sin(pi*x/3)/(pi*x)^2; near
// zero it answers 1 to avoid dividing by zero, and from |x| = 3 on it answers 0.
double Lanczos3(double x)
{
    x = std::fabs(x);
    if (x < 1e-8)
        return 1.0;
    if (x >= 3.0)
        return 0.0;
    const double px = M_PI * x;
    return 3.0 * std::sin(px) * std::sin(px / 3.0) / (px * px);
}

// Weights of one output pixel: inicio is the first source index it reads, possibly negative, and
// pesos holds one weight per source index from there on.
struct Contribuicao {
    int inicio = 0;
    std::vector<double> pesos;
};

std::vector<Contribuicao> Contribuicoes(int origem, int destino)
{
    // When shrinking, fator = destino/origem stretches the kernel over 3/fator source pixels each
    // side so every source pixel contributes; when enlarging fator stays 1 and the kernel spans 3
    // pixels each side.
    const double escala = double(destino) / origem;
    const double fator = std::min(escala, 1.0);
    const double suporte = 3.0 / fator;
    std::vector<Contribuicao> r(static_cast<size_t>(destino));
    for (int x = 0; x < destino; ++x) {
        // Output pixel x is centred at source coordinate (x+0.5)/escala: shrinking 400 to 100
        // gives escala 0.25 and suporte 12, and for x = 0 centro 2, de -10 and ate 14, so 25
        // weights starting at -10.
        const double centro = (x + 0.5) / escala;
        const int de = static_cast<int>(std::floor(centro - suporte));
        const int ate = static_cast<int>(std::ceil(centro + suporte));
        Contribuicao &c = r[size_t(x)];
        c.inicio = de;
        double soma = 0;
        for (int j = de; j <= ate; ++j) {
            const double w = Lanczos3((j + 0.5 - centro) * fator);
            c.pesos.push_back(w);
            soma += w;
        }
        // Normalising makes the weights sum to 1, so a flat area keeps its value.
        for (double &w : c.pesos)
            w /= soma;
    }
    return r;
}

// Negative Lanczos lobes can push sums below 0 or above 255; the value is rounded and clamped into
// a byte.
unsigned char Byte(double v)
{
    return static_cast<unsigned char>(std::clamp(std::lround(v), 0L, 255L));
}

// Separable Lanczos resampling to exactly largura x altura; source pixels beyond the edges repeat the edge.
Imagem Reamostra(const Imagem &o, int largura, int altura)
{
    const auto ch = Contribuicoes(o.largura, largura);
    const auto cv = Contribuicoes(o.altura, altura);
    // Horizontal pass first, into a double buffer of largura columns by the source height, so
    // nothing is rounded between the two passes.
    std::vector<double> meio(size_t(largura) * o.altura * 3);
    for (int y = 0; y < o.altura; ++y) {
        for (int x = 0; x < largura; ++x) {
            double s[3] = {0, 0, 0};
            const Contribuicao &c = ch[size_t(x)];
            for (size_t k = 0; k < c.pesos.size(); ++k) {
                // Indices outside the source are clamped to the first or last column.
                const int j = std::clamp(c.inicio + static_cast<int>(k), 0, o.largura - 1);
                const unsigned char *p = o.rgb.data() + (size_t(y) * o.largura + j) * 3;
                for (int b = 0; b < 3; ++b)
                    s[b] += p[b] * c.pesos[k];
            }
            for (int b = 0; b < 3; ++b)
                meio[(size_t(y) * largura + x) * 3 + b] = s[b];
        }
    }
    Imagem r{largura, altura, std::vector<unsigned char>(size_t(largura) * altura * 3)};
    for (int y = 0; y < altura; ++y) {
        const Contribuicao &c = cv[size_t(y)];
        for (int x = 0; x < largura; ++x) {
            double s[3] = {0, 0, 0};
            for (size_t k = 0; k < c.pesos.size(); ++k) {
                // The vertical pass reads rows of the intermediate buffer, clamped to its first
                // and last row.
                const int j = std::clamp(c.inicio + static_cast<int>(k), 0, o.altura - 1);
                const double *p = meio.data() + (size_t(j) * largura + x) * 3;
                for (int b = 0; b < 3; ++b)
                    s[b] += p[b] * c.pesos[k];
            }
            for (int b = 0; b < 3; ++b)
                r.rgb[(size_t(y) * largura + x) * 3 + b] = Byte(s[b]);
        }
    }
    return r;
}

// Platform colours keep blue in the high byte; the flag byte 0xFF marks a system colour by index.
void CorRGB(quint32 cor, unsigned char rgb[3])
{
    // Any other system index becomes white; bits between the flag byte and the index byte are not
    // looked at.
    if ((cor & 0xFF000000u) == 0xFF000000u) {
        const quint32 indice = cor & 0xFFu;
        cor = indice == 15 || indice == 4 ? 0xF0F0F0u : 0xFFFFFFu; // button face and menu are light grey
    }
    // Red is the low byte, green the next, blue the third: 0x00FF8040 gives R 0x40, G 0x80, B
    // 0xFF.
    rgb[0] = static_cast<unsigned char>(cor & 0xFF);
    rgb[1] = static_cast<unsigned char>((cor >> 8) & 0xFF);
    rgb[2] = static_cast<unsigned char>((cor >> 16) & 0xFF);
}

bool GravaJpeg(const Imagem &img, QByteArray &saida)
{
    jpeg_compress_struct info;
    ErroJpeg erro;
    info.err = jpeg_std_error(&erro.padrao);
    erro.padrao.error_exit = SaidaErroJpeg;
    erro.padrao.output_message = SemMensagemJpeg;
    // jpeg_mem_dest's manager allocates the output memory and reports it through buffer and
    // tamanho; it is freed on both the error and the normal path.
    unsigned char *buffer = nullptr;
    unsigned long tamanho = 0;
    if (setjmp(erro.salto)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &tamanho);
    info.image_width = static_cast<JDIMENSION>(img.largura);
    info.image_height = static_cast<JDIMENSION>(img.altura);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    // Quality 80, with quantisation tables kept baseline-compatible by TRUE.
    jpeg_set_quality(&info, 80, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // jpeg_write_scanlines takes non-const rows, hence the cast; the rows are only read.
        JSAMPROW linha = const_cast<unsigned char *>(img.rgb.data()) + size_t(info.next_scanline) * img.largura * 3;
        jpeg_write_scanlines(&info, &linha, 1);
    }
    jpeg_finish_compress(&info);
    // The bytes are copied into saida before the library's memory is freed below.
    saida = QByteArray(reinterpret_cast<const char *>(buffer), static_cast<qsizetype>(tamanho));
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return true;
}

} // namespace

bool RedimensionaImagem(QIODevice &entrada, QIODevice &saida, int largura, int altura, quint32 corFundo, int tipo)
{
    if (largura <= 0 || altura <= 0)
        throw Exception(QStringLiteral("Tamanho de imagem inválido: %1 x %2.").arg(largura).arg(altura));
    if (tipo == tpDetecta) {
        // peek reads the first 8 bytes without consuming them, so readAll below still gets the
        // whole picture.
        tipo = DetectaTipo(entrada.peek(8));
        if (tipo == tpDetecta)
            return false;
    }
    // Types outside tpBMP to tpPNG answer false before the input is read.
    if (tipo < tpBMP || tipo > tpPNG)
        return false;

    const QByteArray dados = entrada.readAll();
    Imagem figura;
    // tpGIF matches none of these branches, so figura stays 0 x 0 and the drawing step below is
    // skipped.
    if (tipo == tpBMP)
        figura = DecodificaBMP(dados);
    else if (tipo == tpJPEG)
        figura = DecodificaJPEG(dados);
    else if (tipo == tpPNG)
        figura = DecodificaPNG(dados);

    unsigned char fundo[3];
    CorRGB(corFundo, fundo);
    // The target starts filled with the background; a resampled picture replaces it whole.
    Imagem alvo{largura, altura, std::vector<unsigned char>(size_t(largura) * altura * 3)};
    for (size_t i = 0; i < alvo.rgb.size(); i += 3)
        std::memcpy(alvo.rgb.data() + i, fundo, 3);

    if (figura.largura > 0 && figura.altura > 0) {
        if (figura.largura > largura || figura.altura > altura) {
            alvo = Reamostra(figura, largura, altura);
        } else {
            // Centring floors odd differences: a 200 x 100 picture in an 801 x 600 target starts
            // at column 300, row 250.
            const int esquerda = (largura - figura.largura) / 2;
            const int topo = (altura - figura.altura) / 2;
            for (int y = 0; y < figura.altura; ++y)
                std::memcpy(alvo.rgb.data() + (size_t(topo + y) * largura + esquerda) * 3,
                            figura.rgb.data() + size_t(y) * figura.largura * 3, size_t(figura.largura) * 3);
        }
    }

    QByteArray jpeg;
    if (!GravaJpeg(alvo, jpeg))
        throw Exception(QStringLiteral("Não foi possível gravar a imagem em JPEG."));
    // True only when the device accepted every byte of the JPEG.
    return saida.write(jpeg) == jpeg.size();
}

} // namespace ombrexa
