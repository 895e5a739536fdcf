#pragma once

#include <QString>

namespace ombrexa {

class IXMLNode;
class IXMLNodeCollection;

// What one member of a binding class stands for.
enum class TXMLMemberKind {
    Text,       // a child element with text content: getter and setter
    Attribute,  // an attribute of the element: getter and setter
    Child,      // a single child element with content of its own: getter only
    List,       // a repeated child element with content of its own: getter of the kept list
    StringList, // a repeated child element of text content: getter of the kept string list
};

enum class TXMLClassKind {
    Element,      // element class with members
    List,         // list class standing on the parent element, items with the item tag
    Sequence,     // element that is itself the list of its repeated children (may carry attributes too)
};

struct TXMLClass;

// One member of a binding class, in interface order. The accessors call the typed getter and setter of the
// generated handle, so a walk over the descriptors exercises the very code that callers use.
struct TXMLMember {
    TXMLMemberKind kind;
    const char *tag;
    const TXMLClass *cls; // Child: the child's class; List and StringList: the list class
    QString (*getText)(const IXMLNode &);
    void (*setText)(const IXMLNode &, const QString &);
    IXMLNode (*getChild)(const IXMLNode &);
    IXMLNodeCollection (*getList)(const IXMLNode &);
};

// Descriptor of a binding class (the TXML... of a layout): names, members and, for lists and sequences, the
// item tag and the item class (TXMLNode for text items).
struct TXMLClass {
    const char *className;
    const char *interfaceName;
    TXMLClassKind kind;
    const TXMLMember *members;
    int memberCount;
    const char *itemTag;
    const TXMLClass *itemClass;

    // Operations of the interface beyond the platform's base: two per text and attribute member, one per
    // child and list member; a list adds Add, Insert and Items; a sequence Items, Add and Insert.
    int OperationCount() const;
    int GetterCount() const;
    int SetterCount() const;
    // The class registered for a child tag (child members and list items), or nullptr.
    const TXMLClass *RegisteredClass(const char *tag) const;
    bool HasTextItems() const;
};

// The plain node class: any element not registered by its parent, and the items of string lists.
extern const TXMLClass TXMLNode;

} // namespace ombrexa
