/*
 * Converts between Windows-1252 bytes and Qt text, decodes UTF-8 with a per-byte fallback, and
 * reads and writes code-page text files line by line. Decoding goes through Caractere and encoding
 * through a reverse map built once from the same table. Files are read whole, split into lines and
 * decoded; writing encodes all lines and writes them in one call.
 */
#include "util/cp1252.h"

#include "platform/core/exception.h"

#include <QFile>
#include <QHash>
#include <array>

namespace ombrexa {

namespace {

// 0x80..0x9F; 0 marks the five bytes the code page leaves undefined (they map to the same C1 control point).
constexpr std::array<char16_t, 32> kFaixa80 = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,
    0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A,
    0x0153, 0,      0x017E, 0x0178,
};

char16_t Caractere(unsigned char byte)
{
    // Bytes outside 0x80..0x9F, and the undefined ones inside it, keep their own value as the code
    // point.
    if (byte >= 0x80 && byte <= 0x9F && kFaixa80[byte - 0x80] != 0)
        return kFaixa80[byte - 0x80];
    return byte;
}

const QHash<char16_t, char> &Reverso()
{
    // Built on the first call; the language makes initialization of a local static thread-safe.
    static const QHash<char16_t, char> tabela = [] {
        QHash<char16_t, char> t;
        for (int i = 0; i < 32; ++i)
            if (kFaixa80[i] != 0)
                t.insert(kFaixa80[i], static_cast<char>(0x80 + i));
        return t;
    }();
    return tabela;
}

} // namespace

QString DecodificaCp1252(const QByteArray &bytes)
{
    // Produces one character per byte, so the text's length equals the byte count.
    QString texto(bytes.size(), Qt::Uninitialized);
    QChar *destino = texto.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        destino[i] = QChar(Caractere(static_cast<unsigned char>(bytes[i])));
    return texto;
}

QString DecodificaUtf8(const QByteArray &bytes, void (*invalido)(QString &texto, unsigned char byte))
{
    QString texto;
    texto.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes.at(i));
        // Gets the sequence length from the lead byte (0xxxxxxx 1, 110xxxxx 2, 1110xxxx 3,
        // 11110xxx 4); continuation bytes and 0xF8 and up give 0, which is always invalid.
        const int n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // Masks off the lead's marker bits: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
        char32_t ponto = n == 1 ? c : c & (0xFF >> (n + 1));
        bool valida = n > 0 && i + n <= bytes.size();
        for (int k = 1; valida && k < n; ++k) {
            const auto seguinte = static_cast<unsigned char>(bytes.at(i + k));
            valida = (seguinte & 0xC0) == 0x80;
            ponto = (ponto << 6) | (seguinte & 0x3F);
        }
        static constexpr char32_t kMinimo[] = {0, 0, 0x80, 0x800, 0x10000};
        // Overlong forms fail the minimum: C0 80 decodes to 0, which is below 0x80, so each of the
        // two bytes goes to invalido in turn.
        valida = valida && ponto >= kMinimo[n] && ponto <= 0x10FFFF && (ponto < 0xD800 || ponto > 0xDFFF);
        if (!valida) {
            invalido(texto, c);
            // Only the lead byte is consumed, so the bytes after it are tried again as possible
            // starts.
            ++i;
            continue;
        }
        if (QChar::requiresSurrogates(ponto)) {
            texto += QChar(QChar::highSurrogate(ponto));
            texto += QChar(QChar::lowSurrogate(ponto));
        } else {
            texto += QChar(static_cast<char16_t>(ponto));
        }
        i += n;
    }
    return texto;
}

QString DecodificaUtf8OuCp1252(const QByteArray &bytes)
{
    // A final 0xE9 lacks the two bytes its three-byte lead needs, so it becomes U+00E9 through
    // Caractere.
    return DecodificaUtf8(bytes, [](QString &texto, unsigned char byte) { texto += QChar(Caractere(byte)); });
}

QByteArray CodificaCp1252(const QString &texto)
{
    QByteArray bytes;
    bytes.reserve(texto.size());
    for (const QChar c : texto) {
        const char16_t u = c.unicode();
        // Characters that decode unchanged from a single byte go back as that byte; everything
        // else goes through the reverse map.
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF) || (u >= 0x80 && u <= 0x9F && kFaixa80[u - 0x80] == 0)) {
            bytes.append(static_cast<char>(u));
            continue;
        }
        const auto it = Reverso().constFind(u);
        bytes.append(it != Reverso().constEnd() ? it.value() : '?');
    }
    return bytes;
}

QStringList LeLinhasArquivoTexto(const QString &caminho)
{
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Não foi possível ler o arquivo [%1]: %2").arg(caminho, arquivo.errorString()));
    const QByteArray conteudo = arquivo.readAll();
    if (arquivo.error() != QFileDevice::NoError)
        throw EInOutError(QStringLiteral("Não foi possível ler o arquivo [%1]: %2").arg(caminho, arquivo.errorString()));

    QStringList linhas;
    qsizetype inicio = 0;
    while (inicio < conteudo.size()) {
        // "a\r\nb\n" gives "a" and "b", and "a\n\nb" gives "a", "" and "b". A final LF adds no
        // empty line, and a CR is dropped only before an LF or at the end of the file.
        qsizetype fim = conteudo.indexOf('\n', inicio);
        const bool ultima = fim < 0;
        if (ultima)
            fim = conteudo.size();
        qsizetype corte = fim;
        if (corte > inicio && conteudo[corte - 1] == '\r')
            --corte;
        linhas << DecodificaCp1252(conteudo.mid(inicio, corte - inicio));
        inicio = fim + 1;
    }
    return linhas;
}

QString LePrimeiraLinhaArquivoTexto(const QString &caminho)
{
    const QStringList linhas = LeLinhasArquivoTexto(caminho);
    return linhas.isEmpty() ? QString() : linhas.first();
}

void GravaLinhasArquivoTexto(const QString &caminho, const QStringList &linhas)
{
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EInOutError(QStringLiteral("Não foi possível gravar o arquivo [%1]: %2").arg(caminho, arquivo.errorString()));
    QByteArray conteudo;
    for (const QString &linha : linhas)
        conteudo += CodificaCp1252(linha) + "\r\n";
    // A short write or a failed flush raises, so a partly written file is reported.
    if (arquivo.write(conteudo) != conteudo.size() || !arquivo.flush())
        throw EInOutError(QStringLiteral("Não foi possível gravar o arquivo [%1]: %2").arg(caminho, arquivo.errorString()));
}

} // namespace ombrexa
