#include "platform/xml/xml_class.h"

#include <cstring>

namespace ombrexa {

const TXMLClass TXMLNode = {"TXMLNode", "IXMLNode", TXMLClassKind::Element, nullptr, 0, nullptr, nullptr};

int TXMLClass::GetterCount() const
{
    // every member has a getter; a sequence adds its indexed item getter
    return memberCount + (kind == TXMLClassKind::Sequence ? 1 : 0);
}

int TXMLClass::SetterCount() const
{
    int n = 0;
    for (int i = 0; i < memberCount; ++i) {
        if (members[i].kind == TXMLMemberKind::Text || members[i].kind == TXMLMemberKind::Attribute)
            ++n;
    }
    return n;
}

int TXMLClass::OperationCount() const
{
    switch (kind) {
    case TXMLClassKind::List:
        return 3; // Add, Insert, Items
    case TXMLClassKind::Sequence:
        return GetterCount() + SetterCount() + 2; // Items among the getters, then Add and Insert
    case TXMLClassKind::Element:
        break;
    }
    return GetterCount() + SetterCount();
}

const TXMLClass *TXMLClass::RegisteredClass(const char *tag) const
{
    for (int i = 0; i < memberCount; ++i) {
        const TXMLMember &m = members[i];
        if (std::strcmp(m.tag, tag) != 0)
            continue;
        if (m.kind == TXMLMemberKind::Child)
            return m.cls;
        if (m.kind == TXMLMemberKind::List || m.kind == TXMLMemberKind::StringList)
            return m.cls->itemClass;
    }
    if (kind == TXMLClassKind::Sequence && itemTag && std::strcmp(itemTag, tag) == 0)
        return itemClass;
    return nullptr;
}

bool TXMLClass::HasTextItems() const
{
    return itemClass == &TXMLNode;
}

} // namespace ombrexa
