#pragma once

namespace ombrexa::xmlscan {

// What a single pass over the raw text finds before any parsing: declarations that would bring in entities, the
// deepest element nesting, the first reference XML does not allow (pugixml turns "&#0;" into the end of the text and
// keeps "&nbsp;" as text), and whether a comment, CDATA section or processing instruction stands inside an element,
// where it splits the element's text. Works for encodings where markup is ASCII (UTF-8, Latin-1); the insides of
// comments, CDATA sections and processing instructions are skipped, quoted attribute values may hold '>'. Malformed
// markup simply ends the scan: the parser reports it.
struct MarkupScan {
    bool declarations = false;
    int depth = 0;
    const char *badReference = nullptr;
    bool splitText = false;
};

// Stops early at a declaration, or once the nesting passes depthLimit.
MarkupScan ScanMarkup(const char *p, const char *end, int depthLimit);

// The first character XML 1.0 does not have, written as it is, or nullptr: a control character other than tab, line
// feed and carriage return, or, in UTF-8, U+FFFE or U+FFFF. pugixml takes such characters as text, but a NUL as the
// end of the document.
const char *FirstForbiddenCharacter(const char *p, const char *end, bool utf8);

} // namespace ombrexa::xmlscan
