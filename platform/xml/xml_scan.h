#pragma once

namespace ombrexa::xmlscan {

// What a single pass over the raw text finds before any parsing: declarations that would bring in entities, the
// deepest element nesting, the first place where the text is not well-formed though pugixml reads it, and whether a
// comment, CDATA section or processing instruction stands inside an element, where it splits the element's text.
// pugixml turns "&#0;" into the end of the text, keeps "&nbsp;" as text and takes "]]>" in text, '<' in an attribute
// value and an attribute written twice on one element as they come. Works for encodings where markup is ASCII (UTF-8,
// Latin-1); the insides of comments, CDATA sections and processing instructions are skipped, quoted attribute values
// may hold '>'. Malformed markup simply ends the scan: the parser reports it.
struct MarkupScan {
    bool declarations = false;
    int depth = 0;
    const char *malformed = nullptr; // the first place not well-formed
    const char *problem = nullptr;   // what is wrong there, in the words of the load's message
    bool splitText = false;
};

// Stops early at a declaration, or once the nesting passes depthLimit.
MarkupScan ScanMarkup(const char *p, const char *end, int depthLimit);

// The first character XML 1.0 does not have, written as it is, or nullptr: a control character other than tab, line
// feed and carriage return, or, in UTF-8, U+FFFE or U+FFFF. pugixml takes such characters as text, but a NUL as the
// end of the document.
const char *FirstForbiddenCharacter(const char *p, const char *end, bool utf8);

} // namespace ombrexa::xmlscan
