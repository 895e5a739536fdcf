// Expansion of a layout's binding table (no include guard: included once per pass).
//
// A layout table is a list of these entries, in declaration order:
//   XB_ELEMENT(N) ... XB_END(N)                  element class TXMLN / handle IXMLN
//   XB_SEQUENCE(N, "item", ItemN) ... XB_END(N)  element that is the list of its element items
//   XB_TEXT_SEQUENCE(N, "item") ... XB_END(N)    element that is the list of its text items
//   members, in interface (getter) order:
//     XB_TEXT(N, tag)  XB_ATTR(N, tag)  XB_CHILD(N, tag, ChildN)  XB_LIST(N, tag, ListN)  XB_STRING_LIST(N, tag, ListN)
//   XB_LIST_CLASS(ListN, "item", ItemN)          list class of element items
//   XB_STRING_LIST_CLASS(ListN, "item")          list class of text items
//
// The layout's header defines XB_PASS as XB_PASS_DECLARE, includes this file and the table, then the same with
// XB_PASS_CLASS; its source does the same with XB_PASS_DESCRIPTOR and XB_PASS_DEFINE, and XB_PASS_REGISTRY inside
// an array initialiser lists the addresses of all descriptors. Each pass must be expanded
// inside the layout's own namespace, with platform/xml/xml_node.h included.

#define XB_PASS_DECLARE 1
// Each pass value is compared below by "#if XB_PASS == ...", so the values only need to be
// distinct. Repeating these defines on every inclusion is allowed because the tokens are
// identical.
#define XB_PASS_CLASS 2
#define XB_PASS_DESCRIPTOR 3
#define XB_PASS_DEFINE 4
#define XB_PASS_REGISTRY 5

#undef XB_ELEMENT
#undef XB_SEQUENCE
#undef XB_TEXT_SEQUENCE
#undef XB_END
#undef XB_TEXT
#undef XB_ATTR
#undef XB_CHILD
#undef XB_LIST
#undef XB_STRING_LIST
#undef XB_LIST_CLASS
#undef XB_STRING_LIST_CLASS

#if XB_PASS == XB_PASS_DECLARE

// Forward-declares every handle class and its extern descriptor before any class body exists. A
// member can then name a class that appears later in the table, for example a child declared below
// its parent.
#define XB_ELEMENT(N) class IXML##N; extern const ::ombrexa::TXMLClass TXML##N;
// Sequences declare like elements. Their items, members and XB_END expand to nothing in this pass.
#define XB_SEQUENCE(N, itemTag, ItemN) XB_ELEMENT(N)
#define XB_TEXT_SEQUENCE(N, itemTag) XB_ELEMENT(N)
#define XB_END(N)
#define XB_TEXT(N, t)
#define XB_ATTR(N, t)
#define XB_CHILD(N, t, C)
#define XB_LIST(N, t, L)
#define XB_STRING_LIST(N, t, L)
// List classes get a handle and descriptor name of their own, declared the same way as elements.
#define XB_LIST_CLASS(L, itemTag, ItemN) XB_ELEMENT(L)
#define XB_STRING_LIST_CLASS(L, itemTag) XB_ELEMENT(L)

#elif XB_PASS == XB_PASS_CLASS

// Opens the handle class and leaves its brace open so the member getters that follow land inside;
// XB_END closes it. The node constructor always goes through Cast with this class's descriptor.
#define XB_ELEMENT(N)                                                                                                \
    class IXML##N : public ::ombrexa::IXMLNode {                                                                     \
    public:                                                                                                          \
        IXML##N() = default;                                                                                         \
        explicit IXML##N(::ombrexa::IXMLNode node) : ::ombrexa::IXMLNode(Cast(std::move(node), &TXML##N)) {}
// The descriptor goes both to Cast and to the collection base. Items, Add and Insert return the
// item's own handle type, and the class stays open for members the table may list.
#define XB_SEQUENCE(N, itemTag, ItemN)                                                                               \
    class IXML##N : public ::ombrexa::IXMLNodeCollection {                                                           \
    public:                                                                                                          \
        IXML##N() = default;                                                                                         \
        explicit IXML##N(::ombrexa::IXMLNode node)                                                                   \
            : ::ombrexa::IXMLNodeCollection(Cast(std::move(node), &TXML##N), &TXML##N) {}                            \
        IXML##ItemN Items(int index) const;                                                                          \
        IXML##ItemN Add() const;                                                                                     \
        IXML##ItemN Insert(int index) const;
// Items are read back as QString. Add and Insert take the text and return an untyped IXMLNode,
// since text items have no handle class.
#define XB_TEXT_SEQUENCE(N, itemTag)                                                                                 \
    class IXML##N : public ::ombrexa::IXMLNodeCollection {                                                           \
    public:                                                                                                          \
        IXML##N() = default;                                                                                         \
        explicit IXML##N(::ombrexa::IXMLNode node)                                                                   \
            : ::ombrexa::IXMLNodeCollection(Cast(std::move(node), &TXML##N), &TXML##N) {}                            \
        QString Items(int index) const;                                                                              \
        ::ombrexa::IXMLNode Add(const QString &text) const;                                                          \
        ::ombrexa::IXMLNode Insert(int index, const QString &text) const;
// Closes the class body opened by XB_ELEMENT, XB_SEQUENCE or XB_TEXT_SEQUENCE.
#define XB_END(N) };
// The member name becomes both the getter and, with "set_", the setter. For XB_TEXT(N, code), the
// class gets code() and set_code(value).
#define XB_TEXT(N, t)                                                                                                \
    QString t() const;                                                                                               \
    void set_##t(const QString &value) const;
// Text and attribute members declare alike; only the define and descriptor passes tell them apart.
#define XB_ATTR(N, t) XB_TEXT(N, t)
// Child, list and string-list members are getters only and return the typed handle of their class.
#define XB_CHILD(N, t, C) IXML##C t() const;
#define XB_LIST(N, t, L) IXML##L t() const;
#define XB_STRING_LIST(N, t, L) IXML##L t() const;
// A list class is complete in one macro and has no XB_END. It is built on its host, the element
// that carries the list, together with its own descriptor.
#define XB_LIST_CLASS(L, itemTag, ItemN)                                                                             \
    class IXML##L : public ::ombrexa::IXMLNodeCollection {                                                           \
    public:                                                                                                          \
        IXML##L() = default;                                                                                         \
        explicit IXML##L(const ::ombrexa::IXMLNode &host) : ::ombrexa::IXMLNodeCollection(host, &TXML##L) {}         \
        IXML##ItemN Add() const;                                                                                     \
        IXML##ItemN Insert(int index) const;                                                                         \
        IXML##ItemN Items(int index) const;                                                                          \
    };
// Same shape as XB_LIST_CLASS, but with text items as in XB_TEXT_SEQUENCE.
#define XB_STRING_LIST_CLASS(L, itemTag)                                                                             \
    class IXML##L : public ::ombrexa::IXMLNodeCollection {                                                           \
    public:                                                                                                          \
        IXML##L() = default;                                                                                         \
        explicit IXML##L(const ::ombrexa::IXMLNode &host) : ::ombrexa::IXMLNodeCollection(host, &TXML##L) {}         \
        ::ombrexa::IXMLNode Add(const QString &text) const;                                                          \
        ::ombrexa::IXMLNode Insert(int index, const QString &text) const;                                            \
        QString Items(int index) const;                                                                              \
    };

#elif XB_PASS == XB_PASS_DESCRIPTOR

// Each class's members go into an array closed by a sentinel, so that member-less sequences still compile.
#define XB_CLASS_HEAD(N, kind, itemTag, itemClass)                                                                   \
    namespace xb_##N {                                                                                               \
    constexpr ::ombrexa::TXMLClassKind Kind = kind;                                                                  \
    constexpr const char *ItemTag = itemTag;                                                                         \
    constexpr const ::ombrexa::TXMLClass *ItemClass = itemClass;                                                     \
    const ::ombrexa::TXMLMember Members[] = {
// Plain elements have no item tag and no item class.
#define XB_ELEMENT(N) XB_CLASS_HEAD(N, ::ombrexa::TXMLClassKind::Element, nullptr, nullptr)
// The item class is the descriptor of ItemN, so each item is checked as that class.
#define XB_SEQUENCE(N, itemTag, ItemN) XB_CLASS_HEAD(N, ::ombrexa::TXMLClassKind::Sequence, itemTag, &TXML##ItemN)
// Text items use the generic ::ombrexa::TXMLNode descriptor as their item class.
#define XB_TEXT_SEQUENCE(N, itemTag) XB_CLASS_HEAD(N, ::ombrexa::TXMLClassKind::Sequence, itemTag, &::ombrexa::TXMLNode)
// Closes the member array with the sentinel, then the xb_N namespace, and defines the descriptor.
// The count leaves the sentinel out: two members give an array of 3 and a count of 2, and a
// member-less sequence gives 1 and 0. Names are stringized, so N = Foo gives "TXMLFoo" and
// "IXMLFoo".
#define XB_END(N)                                                                                                    \
    {::ombrexa::TXMLMemberKind::Text, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}                          \
    }                                                                                                                \
    ;                                                                                                                \
    }                                                                                                                \
    const ::ombrexa::TXMLClass TXML##N = {"TXML" #N,          "IXML" #N,        xb_##N::Kind,                          \
                                          xb_##N::Members,    int(std::size(xb_##N::Members)) - 1,                    \
                                          xb_##N::ItemTag,    xb_##N::ItemClass};
// Member entries fill seven slots in order: kind, name, member class, text getter, text setter,
// child getter, list getter. The text lambdas wrap the node in IXMLN and call the generated
// accessor, so reflective access runs through the same Cast and code as typed calls.
#define XB_TEXT_MEMBER(N, t, kind)                                                                                   \
    {kind,                                                                                                           \
     #t,                                                                                                             \
     nullptr,                                                                                                        \
     [](const ::ombrexa::IXMLNode &n) -> QString { return IXML##N(n).t(); },                                        \
     [](const ::ombrexa::IXMLNode &n, const QString &v) { IXML##N(n).set_##t(v); },                                 \
     nullptr,                                                                                                        \
     nullptr},
// Text and attribute entries differ only in their kind.
#define XB_TEXT(N, t) XB_TEXT_MEMBER(N, t, ::ombrexa::TXMLMemberKind::Text)
#define XB_ATTR(N, t) XB_TEXT_MEMBER(N, t, ::ombrexa::TXMLMemberKind::Attribute)
// The child entry records the child's descriptor and fills only the child-getter slot. That lambda
// returns the typed child as a plain IXMLNode.
#define XB_CHILD(N, t, C)                                                                                            \
    {::ombrexa::TXMLMemberKind::Child,                                                                               \
     #t,                                                                                                             \
     &TXML##C,                                                                                                       \
     nullptr,                                                                                                        \
     nullptr,                                                                                                        \
     [](const ::ombrexa::IXMLNode &n) -> ::ombrexa::IXMLNode { return IXML##N(n).t(); },                           \
     nullptr},
// List entries record the list class descriptor and fill only the last slot, which returns the
// list handle as a plain collection.
#define XB_LIST_MEMBER(N, t, L, kind)                                                                                \
    {kind,                                                                                                           \
     #t,                                                                                                             \
     &TXML##L,                                                                                                       \
     nullptr,                                                                                                        \
     nullptr,                                                                                                        \
     nullptr,                                                                                                        \
     [](const ::ombrexa::IXMLNode &n) -> ::ombrexa::IXMLNodeCollection { return IXML##N(n).t(); }},
#define XB_LIST(N, t, L) XB_LIST_MEMBER(N, t, L, ::ombrexa::TXMLMemberKind::List)
#define XB_STRING_LIST(N, t, L) XB_LIST_MEMBER(N, t, L, ::ombrexa::TXMLMemberKind::StringList)
// A list class descriptor has no member array and a count of 0. Its items are described by the
// item tag and the ItemN descriptor.
#define XB_LIST_CLASS(L, itemTag, ItemN)                                                                             \
    const ::ombrexa::TXMLClass TXML##L = {"TXML" #L, "IXML" #L, ::ombrexa::TXMLClassKind::List, nullptr, 0,          \
                                          itemTag,   &TXML##ItemN};
// Text lists take the generic TXMLNode descriptor as their item class.
#define XB_STRING_LIST_CLASS(L, itemTag)                                                                             \
    const ::ombrexa::TXMLClass TXML##L = {"TXML" #L, "IXML" #L, ::ombrexa::TXMLClassKind::List, nullptr, 0,          \
                                          itemTag,   &::ombrexa::TXMLNode};

#elif XB_PASS == XB_PASS_DEFINE

// Elements have no code of their own; their members are defined by the entries that follow.
#define XB_ELEMENT(N)
// Each result of the base addItem, insertItem or item is wrapped in the item handle, which passes
// it through Cast with the item's descriptor.
#define XB_SEQUENCE(N, itemTag, ItemN)                                                                               \
    IXML##ItemN IXML##N::Items(int index) const { return IXML##ItemN(item(index)); }                                 \
    IXML##ItemN IXML##N::Add() const { return IXML##ItemN(addItem()); }                                            \
    IXML##ItemN IXML##N::Insert(int index) const { return IXML##ItemN(insertItem(index)); }
// Text items go straight to the base's text calls without any cast.
#define XB_TEXT_SEQUENCE(N, itemTag)                                                                                 \
    QString IXML##N::Items(int index) const { return itemText(index); }                                              \
    ::ombrexa::IXMLNode IXML##N::Add(const QString &text) const { return addTextItem(text); }                    \
    ::ombrexa::IXMLNode IXML##N::Insert(int index, const QString &text) const { return insertTextItem(index, text); }
// Nothing to close here: each member definition is a free-standing out-of-class definition.
#define XB_END(N)
// The C++ member name, stringized, is the member name given to the node. XB_TEXT(N, code) reads
// and writes the member "code", so the C++ name must match the XML one.
#define XB_TEXT(N, t)                                                                                                \
    QString IXML##N::t() const { return memberText(#t); }                                                            \
    void IXML##N::set_##t(const QString &value) const { setMemberText(#t, value); }
// Same as XB_TEXT but through the attribute calls, which is the only place the two kinds differ in
// code.
#define XB_ATTR(N, t)                                                                                                \
    QString IXML##N::t() const { return memberAttribute(#t); }                                                       \
    void IXML##N::set_##t(const QString &value) const { setMemberAttribute(#t, value); }
// The child node is looked up with the child's descriptor and wrapped in its handle, which casts
// it again.
#define XB_CHILD(N, t, C)                                                                                            \
    IXML##C IXML##N::t() const { return IXML##C(memberChild(#t, &TXML##C)); }
// The tag t is not passed. The list handle carries only this element as host and the TXMLL
// descriptor, whose item tag names the items.
#define XB_LIST(N, t, L)                                                                                             \
    IXML##L IXML##N::t() const { return IXML##L(*this); }
// String lists build their handle exactly like element lists.
#define XB_STRING_LIST(N, t, L) XB_LIST(N, t, L)
// Out-of-class bodies for the list class methods declared in the class pass, each wrapping the
// base result in the item handle.
#define XB_LIST_CLASS(L, itemTag, ItemN)                                                                             \
    IXML##ItemN IXML##L::Add() const { return IXML##ItemN(addItem()); }                                            \
    IXML##ItemN IXML##L::Insert(int index) const { return IXML##ItemN(insertItem(index)); }                             \
    IXML##ItemN IXML##L::Items(int index) const { return IXML##ItemN(item(index)); }
// Text-list methods forward to the base text calls and return their results unchanged.
#define XB_STRING_LIST_CLASS(L, itemTag)                                                                             \
    ::ombrexa::IXMLNode IXML##L::Add(const QString &text) const { return addTextItem(text); }                    \
    ::ombrexa::IXMLNode IXML##L::Insert(int index, const QString &text) const { return insertTextItem(index, text); }   \
    QString IXML##L::Items(int index) const { return itemText(index); }

#elif XB_PASS == XB_PASS_REGISTRY

// Emits one descriptor address with a trailing comma per class, which an array initialiser accepts
// even after the last entry. Members and XB_END emit nothing, so the array follows the table's
// declaration order.
#define XB_ELEMENT(N) &TXML##N,
#define XB_SEQUENCE(N, itemTag, ItemN) XB_ELEMENT(N)
#define XB_TEXT_SEQUENCE(N, itemTag) XB_ELEMENT(N)
#define XB_END(N)
#define XB_TEXT(N, t)
#define XB_ATTR(N, t)
#define XB_CHILD(N, t, C)
#define XB_LIST(N, t, L)
#define XB_STRING_LIST(N, t, L)
// List classes have descriptors too and are listed in the same order as elements.
#define XB_LIST_CLASS(L, itemTag, ItemN) XB_ELEMENT(L)
#define XB_STRING_LIST_CLASS(L, itemTag) XB_ELEMENT(L)

#else
#error "XB_PASS must name one of the binding passes"
#endif
