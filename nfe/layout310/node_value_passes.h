// String lists whose items are read as node values, for the layout 3.10 table (no include guard: included once per
// pass, right after platform/xml/xml_binding_passes.h):
//   XB_NODE_VALUE_LIST_CLASS(ListN, "item")   a string list like XB_STRING_LIST_CLASS, except for Items
// Add and Insert write the item's text as a string list does. Items gives the item's node value: an item without
// text has none (null), and turning null into text raises EVariantTypeCastError, where the string lists of the other
// layouts read such an item as the empty text. Callers that meet empty items read them through Nodes(i).Text().

#undef XB_NODE_VALUE_LIST_CLASS

#if XB_PASS == XB_PASS_DEFINE

#define XB_NODE_VALUE_LIST_CLASS(L, itemTag)                                                                         \
    ::ombrexa::IXMLNode IXML##L::Add(const QString &text) const { return addTextItem(text); }                    \
    ::ombrexa::IXMLNode IXML##L::Insert(int index, const QString &text) const { return insertTextItem(index, text); }   \
    QString IXML##L::Items(int index) const                                                                          \
    {                                                                                                                \
        const QString value = itemText(index);                                                                       \
        if (value.isEmpty())                                                                                         \
            throw ::ombrexa::EVariantTypeCastError(                                                                  \
                QStringLiteral("Could not convert variant of type (Null) into type (UnicodeString)"));               \
        return value;                                                                                                \
    }

#else

#define XB_NODE_VALUE_LIST_CLASS(L, itemTag) XB_STRING_LIST_CLASS(L, itemTag)

#endif
