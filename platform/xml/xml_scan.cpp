#include "platform/xml/xml_scan.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace ombrexa::xmlscan {

namespace {

// Whether a numeric character reference names a character of XML 1.0: tab, line feed, carriage return and everything
// from U+0020 on but the surrogates, U+FFFE and U+FFFF, up to U+10FFFF.
bool isXmlChar(std::uint32_t c)
{
    if (c < 0x20)
        return c == 0x09 || c == 0x0A || c == 0x0D;
    return (c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Whether the reference starting at p ("&") is one a document without declarations may hold: one of the five
// predefined entities, or a decimal or hexadecimal reference to a character of XML 1.0. A lone "&" is none.
bool validReference(const char *p, const char *end)
{
    ++p;
    if (p < end && *p == '#') {
        ++p;
        const bool hex = p < end && *p == 'x';
        p += hex ? 1 : 0;
        std::uint32_t value = 0;
        const char *digits = p;
        for (; p < end && *p != ';'; ++p) {
            const char c = *p;
            std::uint32_t digit;
            if (c >= '0' && c <= '9')
                digit = std::uint32_t(c - '0');
            else if (hex && c >= 'a' && c <= 'f')
                digit = std::uint32_t(c - 'a' + 10);
            else if (hex && c >= 'A' && c <= 'F')
                digit = std::uint32_t(c - 'A' + 10);
            else
                return false;
            value = value * (hex ? 16 : 10) + digit;
            if (value > 0x10FFFF)
                return false; // and no overflow further on
        }
        return p < end && p != digits && isXmlChar(value);
    }
    static constexpr const char *kPredefined[] = {"lt;", "gt;", "amp;", "apos;", "quot;"};
    for (const char *name : kPredefined) {
        const size_t n = std::strlen(name);
        if (size_t(end - p) >= n && std::memcmp(p, name, n) == 0)
            return true;
    }
    return false;
}

// Whether the byte at p starts a character XML 1.0 does not have: a control character other than tab, line feed and
// carriage return, or, in UTF-8, U+FFFE or U+FFFF (EF BF BE, EF BF BF).
inline bool forbiddenAt(const char *p, const char *end, bool utf8)
{
    const auto c = static_cast<unsigned char>(*p);
    if (c < 0x20)
        return c != 0x09 && c != 0x0A && c != 0x0D;
    return utf8 && c == 0xEF && end - p >= 3 && static_cast<unsigned char>(p[1]) == 0xBF &&
           (static_cast<unsigned char>(p[2]) & 0xFE) == 0xBE;
}

// The next byte c from p, or nullptr: the distances between markup are mostly a few bytes, where a plain loop beats
// a call to memchr; longer texts still go to it.
inline const char *nextByte(const char *p, const char *end, char c)
{
    for (const char *stop = end - p > 32 ? p + 32 : end; p < stop; ++p) {
        if (*p == c)
            return p;
    }
    return p < end ? static_cast<const char *>(std::memchr(p, c, size_t(end - p))) : nullptr;
}

} // namespace

// Eight bytes at a time: a word without a byte below 0x20 (nor 0xEF in UTF-8), nearly every word of a document, is
// passed at once; only the others are looked at byte by byte.
const char *FirstForbiddenCharacter(const char *p, const char *end, bool utf8)
{
#ifdef __SSE2__
    // Sixteen bytes at a time where the processor has it (every x86-64 does).
    const __m128i space = _mm_set1_epi8(0x20);
    const __m128i efBytes = _mm_set1_epi8(static_cast<char>(utf8 ? 0xEF : 0x20));
    const __m128i zero = _mm_setzero_si128();
    for (; end - p >= 16; p += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        // saturating 0x20 - x is zero for every byte from 0x20 on
        const __m128i printable = _mm_cmpeq_epi8(_mm_subs_epu8(space, x), zero);
        const __m128i hits = _mm_or_si128(_mm_xor_si128(printable, _mm_set1_epi8(-1)), _mm_cmpeq_epi8(x, efBytes));
        if (_mm_movemask_epi8(hits)) {
            for (int i = 0; i < 16; ++i) {
                if (forbiddenAt(p + i, end, utf8))
                    return p + i;
            }
        }
    }
#endif
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL, kHighs = 0x8080808080808080ULL;
    const std::uint64_t efMask = utf8 ? ~std::uint64_t(0) : 0;
    for (; end - p >= 8; p += 8) {
        std::uint64_t x;
        std::memcpy(&x, p, 8);
        const std::uint64_t ef = x ^ (kOnes * 0xEF);
        // A high bit for each byte below 0x20, and for each 0xEF (a zero in ef); never none where there is one.
        if ((((x - kOnes * 0x20) & ~x) | (((ef - kOnes) & ~ef) & efMask)) & kHighs) {
            for (int i = 0; i < 8; ++i) {
                if (forbiddenAt(p + i, end, utf8))
                    return p + i;
            }
        }
    }
    for (; p < end; ++p) {
        if (forbiddenAt(p, end, utf8))
            return p;
    }
    return nullptr;
}

namespace {

const char *const kRepeated = "atributo repetido";

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The name of the attribute whose value opens at quote: what stands before its '=', blanks around it skipped. Empty
// when the start tag (from begin on) does not read name = value there; the parser tells what is wrong then.
std::string_view attributeName(const char *begin, const char *quote)
{
    const char *q = quote;
    while (q > begin && isBlank(q[-1]))
        --q;
    if (q == begin || q[-1] != '=')
        return {};
    --q;
    while (q > begin && isBlank(q[-1]))
        --q;
    const char *const nameEnd = q;
    while (q > begin && !isBlank(q[-1]) && q[-1] != '"' && q[-1] != '\'')
        --q;
    return {q, size_t(nameEnd - q)};
}

// One pass over the text, the state it carries from one piece of markup to the next.
class Scanner {
public:
    Scanner(const char *begin, const char *end, int depthLimit);
    MarkupScan Run(const char *p);

private:
    const char *Find(const char *from, const char *what) const;
    const char *NextAmpersand(const char *from) const;
    void Malformed(const char *at, const char *what);
    void CheckReferences(const char *from, const char *to);
    void CheckText(const char *from, const char *to);
    void CheckAttributeValue(const char *value, const char *close);
    void CheckAttributeNames();
    const char *StartTag(const char *p);

    const char *const m_end;
    const int m_depthLimit;
    MarkupScan m_scan;
    // The next '&' and the next "]]>" (the end of the input when none), kept from one text to the next, and the
    // nearer of both: the many texts without either cost a comparison, not a search each. Once the text is known
    // not well-formed, the mark stays at the end.
    const char *m_amp;
    const char *m_cdataEnd;
    const char *m_textMark;
    std::vector<std::string_view> m_names; // of the start tag being scanned
};

Scanner::Scanner(const char *begin, const char *end, int depthLimit)
    : m_end(end), m_depthLimit(depthLimit), m_amp(NextAmpersand(begin)), m_cdataEnd(Find(begin, "]]>")),
      m_textMark(std::min(m_amp, m_cdataEnd))
{
}

// The first what from on, or the end of the input.
const char *Scanner::Find(const char *from, const char *what) const
{
    const size_t n = std::strlen(what);
    for (const char *q = from; q + n <= m_end; ++q) {
        q = static_cast<const char *>(std::memchr(q, what[0], size_t(m_end - q)));
        if (!q || q + n > m_end)
            return m_end;
        if (std::memcmp(q, what, n) == 0)
            return q;
    }
    return m_end;
}

const char *Scanner::NextAmpersand(const char *from) const
{
    const void *amp = std::memchr(from, '&', size_t(m_end - from));
    return amp ? static_cast<const char *>(amp) : m_end;
}

// The first place that is not well-formed is told: the checks of one text or start tag may find faults out of order.
// Once one is found, the texts and tags after it are scanned for declarations and nesting alone.
void Scanner::Malformed(const char *at, const char *what)
{
    if (m_scan.malformed && m_scan.malformed <= at)
        return;
    m_scan.malformed = at;
    m_scan.problem = what;
}

// References count in text and attribute values.
void Scanner::CheckReferences(const char *from, const char *to)
{
    if (m_amp >= to)
        return;
    if (m_amp < from) // passed over inside markup, a comment or a CDATA section
        m_amp = NextAmpersand(from);
    for (; m_amp < to; m_amp = NextAmpersand(m_amp + 1)) {
        if (!validReference(m_amp, m_end)) {
            const bool character = m_end - m_amp > 1 && m_amp[1] == '#';
            Malformed(m_amp, character ? "referência a caractere que o XML não admite"
                                       : "referência a entidade não definida");
            return;
        }
    }
}

// A text runs up to the next '<' (or the end of the input). "]]>" may only end a CDATA section; elsewhere in text it
// is not XML, though '>' alone and "]]" are.
void Scanner::CheckText(const char *from, const char *to)
{
    if (to <= m_textMark)
        return;
    CheckReferences(from, to);
    if (m_cdataEnd < from) // the end of a CDATA section, or of one inside a comment
        m_cdataEnd = Find(from, "]]>");
    if (m_cdataEnd < to)
        Malformed(m_cdataEnd, "\"]]>\" fora de seção CDATA");
    m_textMark = m_scan.malformed ? m_end : std::min(m_amp, m_cdataEnd);
}

// A quoted value runs from value up to close: '>' may stand in it, '<' may not.
void Scanner::CheckAttributeValue(const char *value, const char *close)
{
    CheckReferences(value, close);
    if (const void *lt = std::memchr(value, '<', size_t(close - value)))
        Malformed(static_cast<const char *>(lt), "\"<\" em valor de atributo");
}

// An attribute written twice on one element. The attributes of a start tag are mostly a few: each pair is compared; a
// tag with many is sorted instead. The same local name under two prefixes is left alone, though both may be bound to
// one namespace: telling it would take the prefixes in scope.
void Scanner::CheckAttributeNames()
{
    constexpr size_t kFew = 8;
    if (m_names.size() <= kFew) {
        for (size_t i = 1; i < m_names.size(); ++i) {
            for (size_t j = 0; j < i; ++j) {
                if (m_names[j] == m_names[i]) {
                    Malformed(m_names[i].data(), kRepeated);
                    return;
                }
            }
        }
        return;
    }
    std::sort(m_names.begin(), m_names.end());
    for (size_t i = 1; i < m_names.size(); ++i) {
        if (m_names[i - 1] == m_names[i])
            Malformed(std::max(m_names[i - 1].data(), m_names[i].data()), kRepeated);
    }
}

// The start tag at p ('<'): its '>' found outside quoted values, its values and names checked; nullptr when the tag
// does not end.
const char *Scanner::StartTag(const char *p)
{
    const char *const begin = p + 1, *const end = m_end;
    const bool checking = !m_scan.malformed;
    m_names.clear();
    const char *q = begin;
    for (; q < end; ++q) {
        if (*q == '>')
            break;
        if (*q != '"' && *q != '\'')
            continue;
        const char *const open = q;
        q = nextByte(q + 1, end, *q);
        if (!q)
            return nullptr;
        if (checking) {
            CheckAttributeValue(open + 1, q);
            if (const std::string_view name = attributeName(begin, open); !name.empty())
                m_names.push_back(name);
        }
    }
    if (q >= end)
        return nullptr;
    if (checking && m_names.size() > 1)
        CheckAttributeNames();
    return q;
}

MarkupScan Scanner::Run(const char *p)
{
    const char *const end = m_end;
    int depth = 0;
    while (p < end) {
        const char *text = p;
        p = nextByte(p, end, '<');
        CheckText(text, p ? p : end);
        if (!p || p + 1 >= end)
            break;
        const char next = p[1];
        if (next == '!') {
            if (end - p >= 4 && std::memcmp(p, "<!--", 4) == 0) {
                p = Find(p + 4, "-->");
            } else if (end - p >= 9 && std::memcmp(p, "<![CDATA[", 9) == 0) {
                p = Find(p + 9, "]]>");
            } else {
                m_scan.declarations = true; // <!DOCTYPE, <!ENTITY, <!ELEMENT, <!ATTLIST
                return m_scan;
            }
            if (p == end)
                break;
            m_scan.splitText = m_scan.splitText || depth > 0;
            p += 3;
            continue;
        }
        if (next == '?') {
            p = Find(p + 2, "?>");
            if (p == end)
                break;
            m_scan.splitText = m_scan.splitText || depth > 0;
            p += 2;
            continue;
        }
        if (next == '/') {
            --depth;
            p = nextByte(p, end, '>');
            if (!p)
                break;
            continue;
        }
        const char *q = StartTag(p);
        if (!q)
            break;
        // "/>" closes the element at once.
        if (q[-1] != '/') {
            ++depth;
            m_scan.depth = std::max(m_scan.depth, depth);
            if (m_scan.depth > m_depthLimit)
                return m_scan;
        } else {
            m_scan.depth = std::max(m_scan.depth, depth + 1);
        }
        p = q + 1;
    }
    return m_scan;
}

} // namespace

MarkupScan ScanMarkup(const char *p, const char *end, int depthLimit)
{
    return Scanner(p, end, depthLimit).Run(p);
}

} // namespace ombrexa::xmlscan
