#pragma once

#include "platform/xml/xml_class.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace pugi {
struct xml_node_struct;
}

namespace ombrexa {

struct XmlDocData;
class IXMLDocument;

// FNV-1a of a tag, the hash the child indexes file element names under.
constexpr std::uint32_t kXmlNameHashBase = 2166136261u;
constexpr std::uint32_t XmlNameHashStep(std::uint32_t h, char c)
{
    return (h ^ static_cast<unsigned char>(c)) * 16777619u;
}
constexpr std::uint32_t XmlNameHash(const char *s)
{
    std::uint32_t h = kXmlNameHashBase;
    for (; *s; ++s)
        h = XmlNameHashStep(h, *s);
    return h;
}

// A member's tag as a binding spells it, with what a lookup needs of it worked out when compiling: a reader asks
// for thousands of members per document, most of them absent.
struct XmlTag {
    const char *name;
    std::uint32_t hash;
    bool prefixed;

    consteval XmlTag(const char *tag) : name(tag), hash(XmlNameHash(tag)), prefixed(hasColon(tag)) {}

private:
    static consteval bool hasColon(const char *s)
    {
        for (; *s; ++s) {
            if (*s == ':')
                return true;
        }
        return false;
    }
};

// Handle to one element of a bound document. A handle is a value: it keeps the document alive and names the node
// and the binding class the node was made as. An empty handle (no node) reads as empty everywhere; writing through
// it raises EXMLDocError. Handles to nodes removed from the document (Delete, Clear, Remove, a new Load) must not
// be used any more.
class IXMLNode {
public:
    IXMLNode() = default;

    bool IsNull() const { return m_node == nullptr; }
    explicit operator bool() const { return m_node != nullptr; }
    bool operator==(const IXMLNode &other) const { return m_node == other.m_node; }

    // The binding class the node was made as (TXMLNode when its parent registered none for its tag).
    const TXMLClass *Class() const { return m_class; }

    QString NodeName() const;
    QString LocalName() const;
    QString Prefix() const;
    QString NamespaceURI() const;

    // Text of an element whose only child is one text or CDATA node; "" without child. Anything else raises
    // "Element "%s" does not contain a single text node".
    QString Text() const;
    // Sets that text (NodeValue); an empty text leaves an empty element.
    void SetText(const QString &value) const;

    // Child lookup by tag in the element's own namespace, appending an empty child when absent; the child is made
    // as the class this node's class registered for the tag.
    IXMLNode ChildNodes(const QString &tag) const;
    // The same lookup without creating anything: an empty handle when absent.
    IXMLNode FindChild(const QString &tag) const;
    int ChildNodeCount() const;

    // Attribute value; an absent attribute is added with the empty value.
    QString Attribute(const QString &name) const;
    bool HasAttribute(const QString &name) const;
    void SetAttribute(const QString &name, const QString &value) const;

    IXMLNode ParentNode() const;
    IXMLDocument OwnerDocument() const;
    // The element and its content as XML text (no declaration, no indentation).
    QString XML() const;

protected:
    IXMLNode(std::shared_ptr<XmlDocData> doc, pugi::xml_node_struct *node, const TXMLClass *cls);

    // The interface cast: a node made as cls yields it; an empty node yields an empty handle; any other node
    // raises EIntfCastError "Interface not supported".
    static IXMLNode Cast(IXMLNode node, const TXMLClass *cls)
    {
        if (node.m_node && node.m_class != cls)
            castError();
        return node;
    }
    [[noreturn]] static void castError();

    // Member accessors of the generated bindings (tags are exact, case included).
    QString memberText(const XmlTag &tag) const;
    void setMemberText(const char *tag, const QString &value) const;
    QString memberAttribute(const char *name) const;
    void setMemberAttribute(const char *name, const QString &value) const;
    IXMLNode memberChild(const XmlTag &tag, const TXMLClass *cls) const;

    void requireNode(const char *what) const;

    std::shared_ptr<XmlDocData> m_doc;
    pugi::xml_node_struct *m_node = nullptr;
    const TXMLClass *m_class = nullptr;

    friend class IXMLDocument;
    friend class IXMLNodeCollection;
};

// The items of one repeated child: the collection stands on the element that holds them (the parent of a list
// member, or the sequence element itself) and sees as items its children with the item tag, in document order.
// Items of element lists must also be in the host's namespace; text items may be in any.
class IXMLNodeCollection : public IXMLNode {
public:
    IXMLNodeCollection() = default;
    // A sequence element (class kind Sequence) as the collection of its items; other nodes raise EIntfCastError.
    explicit IXMLNodeCollection(const IXMLNode &sequenceElement);

    const TXMLClass *ListClass() const { return m_list; }
    QString ItemTag() const;

    int Count() const;
    IXMLNode Nodes(int index) const;
    void Clear() const;
    void Delete(int index) const;
    // Removes the node when it is one of the items; gives its former index, or -1.
    int Remove(const IXMLNode &node) const;

protected:
    IXMLNodeCollection(IXMLNode host, const TXMLClass *listClass);

    // A new item element, in the host's namespace, appended as the host's last child.
    IXMLNode addItem() const;
    // The same at that position among all the host's child nodes (items or not); the child count appends, any
    // other position outside 0..child count raises "List index out of bounds (%d)".
    IXMLNode insertItem(int position) const;
    IXMLNode item(int index) const;
    QString itemText(int index) const;
    IXMLNode addTextItem(const QString &text) const;
    IXMLNode insertTextItem(int position, const QString &text) const;

    const TXMLClass *m_list = nullptr;
};

} // namespace ombrexa
