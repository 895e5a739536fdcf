#include "platform/xml/xml_namespace.h"

#include <cstring>
#include <strings.h>
#include <string>

namespace ombrexa::xmlns {

namespace {

const char *lookupDeclaration(pugi::xml_node node, const char *attrName)
{
    for (pugi::xml_node n = node; n && n.type() == pugi::node_element; n = n.parent()) {
        if (pugi::xml_attribute a = n.attribute(attrName))
            return a.value();
    }
    return "";
}

} // namespace

int PrefixLength(const char *name)
{
    const char *colon = std::strchr(name, ':');
    return colon ? int(colon - name) : 0;
}

const char *DefaultNamespaceAt(pugi::xml_node node)
{
    return lookupDeclaration(node, "xmlns");
}

const char *NamespaceOf(pugi::xml_node node)
{
    const char *name = node.name();
    const int len = PrefixLength(name);
    if (len == 0)
        return DefaultNamespaceAt(node);
    std::string attr = "xmlns:";
    attr.append(name, size_t(len));
    return lookupDeclaration(node, attr.c_str());
}

bool SameNamespace(const char *a, const char *b)
{
    return strcasecmp(a, b) == 0;
}

bool NameMatches(const char *name, const char *tag)
{
    // One pass: equal names, or a prefixed name whose local part equals the tag.
    const char *n = name;
    const char *t = tag;
    while (*n && *n == *t) {
        ++n;
        ++t;
    }
    if (*n == *t)
        return true;
    // The first colon of the name, which may lie in the part already compared.
    const char *colon = static_cast<const char *>(std::memchr(name, ':', size_t(n - name)));
    if (!colon)
        colon = std::strchr(n, ':');
    return colon && std::strcmp(colon + 1, tag) == 0;
}

ChildMatcher::ChildMatcher(pugi::xml_node parent, bool anyNamespace) : m_parent(parent), m_any(anyNamespace) {}

bool ChildMatcher::Matches(pugi::xml_node child, const char *tag)
{
    if (child.type() != pugi::node_element || !NameMatches(child.name(), tag))
        return false;
    if (m_any)
        return true;
    if (m_parentPrefixed < 0)
        m_parentPrefixed = PrefixLength(m_parent.name()) > 0 ? 1 : 0;
    const bool childPrefixed = PrefixLength(child.name()) > 0;
    const pugi::xml_attribute own = childPrefixed ? pugi::xml_attribute() : child.attribute("xmlns");
    // An unprefixed child with no declaration of its own is in the parent's default namespace, which is the
    // parent's own namespace when the parent is unprefixed too: nothing to resolve.
    if (!m_parentPrefixed && !childPrefixed && !own)
        return true;
    if (!m_resolved) {
        m_parentNs = NamespaceOf(m_parent);
        m_inherited = DefaultNamespaceAt(m_parent);
        m_resolved = true;
    }
    // A parent in no namespace accepts children of any namespace.
    if (*m_parentNs == '\0')
        return true;
    const char *childNs;
    if (childPrefixed)
        childNs = NamespaceOf(child);
    else if (own)
        childNs = own.value();
    else
        childNs = m_inherited;
    return SameNamespace(m_parentNs, childNs);
}

} // namespace ombrexa::xmlns
