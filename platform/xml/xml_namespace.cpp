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
    if (std::strcmp(name, tag) == 0)
        return true;
    const char *colon = std::strchr(name, ':');
    return colon && std::strcmp(colon + 1, tag) == 0;
}

ChildMatcher::ChildMatcher(pugi::xml_node parent, bool anyNamespace) : m_parent(parent), m_any(anyNamespace) {}

bool ChildMatcher::Matches(pugi::xml_node child, const char *tag)
{
    if (child.type() != pugi::node_element || !NameMatches(child.name(), tag))
        return false;
    if (m_any)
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
    if (PrefixLength(child.name()) > 0)
        childNs = NamespaceOf(child);
    else if (pugi::xml_attribute own = child.attribute("xmlns"))
        childNs = own.value();
    else
        childNs = m_inherited;
    return SameNamespace(m_parentNs, childNs);
}

} // namespace ombrexa::xmlns
