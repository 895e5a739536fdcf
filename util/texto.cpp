/*
 * Text helpers for product data and stored records. They find a substring, trim control
 * characters, strip or replace characters outside a fixed ASCII set, pad and cut fields, split
 * separated fields, count occurrences, and pull elements out of XML text. The XML helpers and
 * InicioDaTag both use ProcuraTrecho for their searches. The only shared state is the lookup table
 * that EhPontuacaoPermitida builds on its first call.
 */
#include "util/texto.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ombrexa {

// Index of the first place at or after `de` where `trecho` starts, or -1 if there is none.
qsizetype ProcuraTrecho(QStringView texto, QStringView trecho, qsizetype de)
{
    const qsizetype m = trecho.size();
    // For example, with a text of 10 characters and a piece of 3, `fim` is 8, so the starts tried
    // are 0 to 7.
    const qsizetype fim = texto.size() - m + 1; // places where the text could start
#if defined(__SSE2__)
    // The vector path runs only when there are at least 8 starts left to try and the piece has
    // both a first and a last character. Any other case goes to the indexOf call at the end.
    if (de >= 0 && m >= 2 && fim - de >= 8) {
        const char16_t *t = texto.utf16();
        const char16_t *meio = trecho.utf16() + 1;
        const size_t bytesDoMeio = static_cast<size_t>(m - 2) * sizeof(char16_t);
        const __m128i primeiro = _mm_set1_epi16(static_cast<short>(trecho.front().unicode()));
        const __m128i ultimo = _mm_set1_epi16(static_cast<short>(trecho.back().unicode()));
        qsizetype i = de;
        // Eight starts are tested at once: `a` holds the text at each start and `b` the text at
        // each start plus m-1. The bound keeps both loads inside the text, because `b`'s last
        // character is at i+m+6, which is at most fim+m-2, which is size-1.
        for (; i + 8 <= fim; i += 8) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(t + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(t + i + m - 1));
            auto marcas = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(a, primeiro), _mm_cmpeq_epi16(b, ultimo))));
            while (marcas) {
                // A start whose first and last characters both match is confirmed by comparing the
                // m-2 characters between them. Clearing both of its mask bits then moves on to the
                // next candidate.
                const int byte = __builtin_ctz(marcas); // two mask bits per character
                const qsizetype pos = i + byte / 2;
                if (std::memcmp(t + pos + 1, meio, bytesDoMeio) == 0)
                    return pos;
                marcas &= ~(3u << byte);
            }
        }
        // The last few places, one by one.
        for (; i < fim; ++i) {
            if (t[i] == trecho.front() && t[i + m - 1] == trecho.back() &&
                std::memcmp(t + i + 1, meio, bytesDoMeio) == 0)
                return i;
        }
        return -1;
    }
#endif
    // Used when the vector path does not apply or SSE2 is not available.
    return texto.indexOf(trecho, de);
}

// Removes every character with a code of 32 or below from both ends, so control characters and
// blanks go but inner ones stay. A text made only of such characters comes back empty.
QString TrimControle(const QString &texto)
{
    qsizetype inicio = 0;
    qsizetype fim = texto.size();
    while (inicio < fim && texto.at(inicio).unicode() <= 32)
        ++inicio;
    while (fim > inicio && texto.at(fim - 1).unicode() <= 32)
        --fim;
    return texto.mid(inicio, fim - inicio);
}

namespace {

// Characters kept as they are besides letters, digits and the blank.
const QString kPontuacaoPermitida = QStringLiteral("\"!@#$%*()_+-=\\,.;/[]|<>:?{}");

bool EhLetraOuDigitoAscii(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// Maps an accented Latin-1 letter, or one of the two ordinal indicators, to its plain letter. Any
// other character becomes a blank.
QChar LetraSemAcento(char16_t c)
{
    if (c >= 0xC0 && c <= 0xC4) return u'A';
    if (c == 0xC7) return u'C';
    if (c >= 0xC8 && c <= 0xCB) return u'E';
    if (c >= 0xCC && c <= 0xCF) return u'I';
    if (c == 0xD1) return u'N';
    if (c >= 0xD2 && c <= 0xD6) return u'O';
    if (c >= 0xD9 && c <= 0xDC) return u'U';
    if (c >= 0xE0 && c <= 0xE4) return u'a';
    if (c == 0xE7) return u'c';
    if (c >= 0xE8 && c <= 0xEB) return u'e';
    if (c >= 0xEC && c <= 0xEF) return u'i';
    if (c == 0xF1) return u'n';
    if (c >= 0xF2 && c <= 0xF6) return u'o';
    if (c >= 0xF9 && c <= 0xFC) return u'u';
    if (c == 0xAA) return u'a';
    if (c == 0xBA) return u'o';
    return u' ';
}

// Start of the element named `nome`: the index one before its first occurrence; -1 when absent or at the start.
qsizetype InicioDaTag(QStringView xml, QStringView nome)
{
    const qsizetype pos = ProcuraTrecho(xml, nome);
    return pos > 0 ? pos - 1 : -1;
}

// Given "<a>x</a>" and inicio 0, the whole element is mid(0, 4+4) and the content is from after
// the first '>' up to "</a>", which is "x". The result is empty if there is no closing tag, or if
// no '>' comes before it.
QStringView TrechoComNome(QStringView xml, const QString &nome, qsizetype inicio, bool elementoInteiro)
{
    const QString fechamento = QStringLiteral("</") + nome + u'>';
    const qsizetype fim = ProcuraTrecho(xml, fechamento, inicio + 1);
    if (fim < 0)
        return {};
    if (elementoInteiro)
        return xml.mid(inicio, fim + fechamento.size() - inicio);
    const qsizetype abertura = xml.indexOf(u'>', inicio + 1);
    if (abertura < 0 || abertura >= fim)
        return {};
    return xml.mid(abertura + 1, fim - abertura - 1);
}

// Whether the ASCII character is one of kPontuacaoPermitida, by table: this runs for every character of every
// product text read.
bool EhPontuacaoPermitida(char16_t c)
{
    // Built once, on the first call.
    static const auto tabela = [] {
        std::array<bool, 128> t{};
        for (const QChar ch : kPontuacaoPermitida)
            t[ch.unicode()] = true;
        return t;
    }();
    return c < 128 && tabela[c];
}

} // namespace

// Keeps ASCII letters and digits, the blank, kPontuacaoPermitida and `permitidos`. For example,
// "Pão & cia" gives "Pao e cia" when mantemEComercial is false, because 'ã' drops its accent and
// '&' becomes 'e'.
QString RetiraCaracteresEspeciais(const QString &texto, const QString &permitidos, bool mantemEComercial)
{
    const auto mantido = [&](QChar ch) {
        const char16_t c = ch.unicode();
        return EhLetraOuDigitoAscii(c) || c == u' ' || EhPontuacaoPermitida(c) || permitidos.contains(ch);
    };
    // Most texts keep every character: they come back shared, trimmed only.
    if (std::all_of(texto.cbegin(), texto.cend(), mantido))
        return TrimControle(texto);

    QString reparado = texto;
    // UTF-8 read as Latin-1 (Ã followed by a second byte) is repaired first; most texts have no Ã at all.
    if (reparado.contains(QChar(0xC3))) {
        reparado.replace(QStringLiteral("Ã§"), QStringLiteral("c"));
        reparado.replace(QStringLiteral("Ã£"), QStringLiteral("a"));
        reparado.replace(QStringLiteral("Ãº"), QStringLiteral("u"));
        reparado.replace(QStringLiteral("Ã‡"), QStringLiteral("Ç"));
    }

    // An accent may come as a mark of its own after the letter (decomposed text): composed first, the letter loses
    // it as a composed one does; a mark no composed letter takes is dropped with it, never left as a blank.
    reparado = reparado.normalized(QString::NormalizationForm_C);
    QString resultado;
    resultado.reserve(reparado.size());
    for (const QChar ch : std::as_const(reparado)) {
        const char16_t c = ch.unicode();
        // Marks are dropped here, before `mantido`, so they do not reach LetraSemAcento and turn
        // into blanks.
        if (ch.category() == QChar::Mark_NonSpacing && !permitidos.contains(ch))
            continue;
        if (mantido(ch))
            resultado.append(ch);
        else if (c == u'&')
            resultado.append(mantemEComercial ? u'&' : u'e');
        else if (c == u'\'')
            resultado.append(u'"');
        else
            resultado.append(LetraSemAcento(c));
    }
    return TrimControle(resultado);
}

// Unlike RetiraCaracteresEspeciais, this keeps no blank, quote, '&' or '!' as such. For example,
// "Ação!" gives "Acao ".
QString RemoveAcentos(const QString &texto)
{
    static const QString kPermitidos =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.:;-\\/[]()*,@_");
    struct Troca { const char16_t *de; char16_t para; };
    static const Troca kTrocas[] = {
        {u"àáâã", u'a'}, {u"ÀÁÂÃ", u'A'}, {u"éê", u'e'}, {u"ÉÊ", u'E'}, {u"í", u'i'}, {u"Í", u'I'},
        {u"óôõ", u'o'}, {u"ÓÔÕ", u'O'}, {u"ú", u'u'}, {u"Ú", u'U'}, {u"ç", u'c'}, {u"Ç", u'C'},
    };
    QString resultado;
    resultado.reserve(texto.size());
    for (const QChar ch : texto) {
        // A character that kTrocas lists is replaced below, even though it is not in kPermitidos.
        QChar saida = kPermitidos.contains(ch) ? ch : QChar(u' ');
        for (const Troca &t : kTrocas) {
            if (std::u16string_view(t.de).find(ch.unicode()) != std::u16string_view::npos) {
                saida = t.para;
                break;
            }
        }
        resultado.append(saida);
    }
    return resultado;
}

// Cuts the text to `tamanho` and then pads it: on the left when `esquerda` is true, otherwise on
// the right. For example, ("abc", 5, true, '0') gives "00abc". A null fill character means a
// blank.
QString CompletaTexto(const QString &texto, int tamanho, bool esquerda, QChar preenchimento)
{
    if (tamanho <= 0)
        return QString();
    const QChar fill = preenchimento.isNull() ? QChar(u' ') : preenchimento;
    const QString cortado = texto.left(tamanho);
    return esquerda ? cortado.rightJustified(tamanho, fill) : cortado.leftJustified(tamanho, fill);
}

QString RetiraEspacos(const QString &texto)
{
    QString resultado = texto;
    resultado.remove(u' ');
    return resultado;
}

QStringView TrechoTagXML(QStringView xml, const QString &tag, bool elementoInteiro)
{
    if (tag.isEmpty())
        return {};
    // Tries the plain name first and then the "ns2:" form. An element that is found but has empty
    // content also falls through to the next name.
    for (const QString &nome : {tag, QStringLiteral("ns2:") + tag}) {
        const qsizetype inicio = InicioDaTag(xml, nome);
        if (inicio < 0)
            continue;
        const QStringView achado = TrechoComNome(xml, nome, inicio, elementoInteiro);
        if (!achado.isEmpty())
            return achado;
    }
    return {};
}

QString ExtraiTagXML(const QString &xml, const QString &tag, bool elementoInteiro)
{
    const QStringView trecho = TrechoTagXML(xml, tag, elementoInteiro);
    // The whole text comes back shared rather than copied.
    if (trecho.size() == xml.size())
        return xml;
    return trecho.toString();
}

// Fields are numbered from 1. For example, ("a;b;c", 2, ';') gives "b", while n = 4 gives an empty
// string because the text has too few separators.
QString ExtraiCampo(const QString &texto, int n, QChar separador)
{
    if (n < 1)
        return QString();
    qsizetype inicio = 0;
    for (int campo = 1; campo < n; ++campo) {
        const qsizetype pos = texto.indexOf(separador, inicio);
        if (pos < 0)
            return QString();
        inicio = pos + 1;
    }
    const qsizetype fim = texto.indexOf(separador, inicio);
    return fim < 0 ? texto.mid(inicio) : texto.mid(inicio, fim - inicio);
}

int ContaOcorrencias(const QString &texto, const QString &parte)
{
    if (parte.isEmpty())
        return 0;
    int total = 0;
    // The search resumes one character after each match, so matches may overlap. For example,
    // "aaa" holds "aa" twice.
    for (qsizetype pos = texto.indexOf(parte); pos >= 0; pos = texto.indexOf(parte, pos + 1))
        ++total;
    return total;
}

int NumStr(const QString &texto, QChar caractere)
{
    return static_cast<int>(texto.count(caractere));
}

// A value longer than `tamanho` is cut for any type, and a negative size gives an empty string.
// "A" pads with blanks on the right and "N" pads with zeros on the left, so ("7", "N", 3) gives
// "007".
QString FormataCampo(const QString &valor, const QString &tipo, int tamanho)
{
    if (valor.size() > tamanho)
        return valor.left(qMax(tamanho, 0));
    if (tipo == u"A")
        return valor.leftJustified(tamanho, u' ');
    if (tipo == u"N")
        return valor.rightJustified(tamanho, u'0');
    // A shorter value with any other type gives an empty string.
    return QString();
}

} // namespace ombrexa
