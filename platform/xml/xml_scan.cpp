#include "platform/xml/xml_scan.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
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

MarkupScan ScanMarkup(const char *p, const char *end, int depthLimit)
{
    MarkupScan scan;
    int depth = 0;
    auto find = [&](const char *from, const char *what) -> const char * {
        const size_t n = std::strlen(what);
        for (const char *q = from; q + n <= end; ++q) {
            q = static_cast<const char *>(std::memchr(q, what[0], size_t(end - q)));
            if (!q || q + n > end)
                return nullptr;
            if (std::memcmp(q, what, n) == 0)
                return q;
        }
        return nullptr;
    };
    // References count in text and attribute values; a text runs up to the next '<' (or the end of the input). The
    // next '&' is kept, so that the many texts without one cost a comparison, not a search each.
    const char *amp = static_cast<const char *>(std::memchr(p, '&', size_t(end - p)));
    auto searchReferences = [&](const char *from, const char *to) {
        if (amp < from) // passed over inside markup, a comment or a CDATA section
            amp = static_cast<const char *>(std::memchr(from, '&', size_t(end - from)));
        for (; amp && amp < to; amp = static_cast<const char *>(std::memchr(amp + 1, '&', size_t(end - amp - 1)))) {
            if (!validReference(amp, end)) {
                scan.badReference = amp;
                amp = nullptr; // one is enough
                return;
            }
        }
    };
    auto checkReferences = [&](const char *from, const char *to) {
        if (amp && amp < to)
            searchReferences(from, to);
    };
    while (p < end) {
        const char *text = p;
        p = nextByte(p, end, '<');
        checkReferences(text, p ? p : end);
        if (!p || p + 1 >= end)
            break;
        const char next = p[1];
        if (next == '!') {
            if (end - p >= 4 && std::memcmp(p, "<!--", 4) == 0) {
                p = find(p + 4, "-->");
            } else if (end - p >= 9 && std::memcmp(p, "<![CDATA[", 9) == 0) {
                p = find(p + 9, "]]>");
            } else {
                scan.declarations = true; // <!DOCTYPE, <!ENTITY, <!ELEMENT, <!ATTLIST
                return scan;
            }
            if (!p)
                break;
            scan.splitText = scan.splitText || depth > 0;
            p += 3;
            continue;
        }
        if (next == '?') {
            p = find(p + 2, "?>");
            if (!p)
                break;
            scan.splitText = scan.splitText || depth > 0;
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
        // A start tag: find its '>' outside quoted values; "/>" closes it at once.
        const char *q = p + 1;
        char quote = 0;
        for (; q < end; ++q) {
            if (quote) {
                const char *value = q;
                q = nextByte(q, end, quote);
                if (!q)
                    break;
                checkReferences(value, q);
                quote = 0;
            } else if (*q == '"' || *q == '\'') {
                quote = *q;
            } else if (*q == '>') {
                break;
            }
        }
        if (!q || q >= end)
            break;
        if (q[-1] != '/') {
            ++depth;
            scan.depth = std::max(scan.depth, depth);
            if (scan.depth > depthLimit)
                return scan;
        } else {
            scan.depth = std::max(scan.depth, depth + 1);
        }
        p = q + 1;
    }
    return scan;
}

} // namespace ombrexa::xmlscan
