#pragma once

#include <pugixml.hpp>

namespace ombrexa::xmlns {

// Namespace resolution over pugixml, which keeps xmlns declarations as plain attributes.

// The URI bound to the node's own prefix (or the default namespace when it has none); "" when unbound.
const char *NamespaceOf(pugi::xml_node node);
// The default namespace in scope at the node (what an unprefixed child inherits).
const char *DefaultNamespaceAt(pugi::xml_node node);
// The prefix of a qualified name, as a pointer/length pair into the name; length 0 when unprefixed.
int PrefixLength(const char *name);
bool SameNamespace(const char *a, const char *b);
// Qualified or local name equal to the tag, case included.
bool NameMatches(const char *name, const char *tag);

// Children of one element compared with that element's namespace, resolving it once.
class ChildMatcher {
public:
    explicit ChildMatcher(pugi::xml_node parent, bool anyNamespace = false);
    bool Matches(pugi::xml_node child, const char *tag);

private:
    pugi::xml_node m_parent;
    bool m_any;
    bool m_resolved = false;
    int m_parentPrefixed = -1; // -1 until the parent's name is looked at
    const char *m_parentNs = "";
    const char *m_inherited = "";
};

} // namespace ombrexa::xmlns
