// A whole layout from its binding table (no include guard: included once in the layout's header and once in its
// source, inside the layout's own namespace).
//
// Before including, define:
//   XB_LAYOUT_PART      XB_LAYOUT_DECLARATIONS in the header, XB_LAYOUT_DEFINITIONS in the source
//   XB_LAYOUT_TABLE     the table file, as an include path in quotes
//   XB_LAYOUT_ROOTS(R)  R(N, Name, "tag", ns) once per document root: GetName(doc) binds the document at its root
//                       "tag" in namespace ns as IXMLN (a document without root element gets an empty one, any other
//                       root raises EIntfCastError; nothing is loaded); NewName() is a new document, XML version
//                       "1.0", holding only that empty root
//   XB_LAYOUT_EXTRA     (optional) a passes file of extra member kinds, included after xml_binding_passes.h
//   XB_LAYOUT_ONLY_GET  (optional) the roots get GetName only: a layout of documents that are only ever read
// and the layout gets the handles and descriptors of every table entry, its roots, and AllClasses(count): every
// class descriptor of the layout, in declaration order. All of these macros are undefined again at the end. The
// source includes <iterator> first.

#define XB_LAYOUT_DECLARATIONS 1
#define XB_LAYOUT_DEFINITIONS 2

#if XB_LAYOUT_PART == XB_LAYOUT_DECLARATIONS

#define XB_PASS XB_PASS_DECLARE
#include "platform/xml/xml_binding_passes.h"
#ifdef XB_LAYOUT_EXTRA
#include XB_LAYOUT_EXTRA
#endif
#include XB_LAYOUT_TABLE
#undef XB_PASS

#define XB_PASS XB_PASS_CLASS
#include "platform/xml/xml_binding_passes.h"
#ifdef XB_LAYOUT_EXTRA
#include XB_LAYOUT_EXTRA
#endif
#include XB_LAYOUT_TABLE
#undef XB_PASS

#ifdef XB_LAYOUT_ONLY_GET
#define XB_LAYOUT_ROOT(N, Name, tag, ns) IXML##N Get##Name(const ::ombrexa::IXMLDocument &doc);
#else
#define XB_LAYOUT_ROOT(N, Name, tag, ns)                                                                              \
    IXML##N Get##Name(const ::ombrexa::IXMLDocument &doc);                                                           \
    IXML##N New##Name();
#endif
XB_LAYOUT_ROOTS(XB_LAYOUT_ROOT)
#undef XB_LAYOUT_ROOT

const ::ombrexa::TXMLClass *const *AllClasses(int &count);

#elif XB_LAYOUT_PART == XB_LAYOUT_DEFINITIONS

#define XB_PASS XB_PASS_DESCRIPTOR
#include "platform/xml/xml_binding_passes.h"
#ifdef XB_LAYOUT_EXTRA
#include XB_LAYOUT_EXTRA
#endif
#include XB_LAYOUT_TABLE
#undef XB_PASS

#define XB_PASS XB_PASS_DEFINE
#include "platform/xml/xml_binding_passes.h"
#ifdef XB_LAYOUT_EXTRA
#include XB_LAYOUT_EXTRA
#endif
#include XB_LAYOUT_TABLE
#undef XB_PASS

namespace {

const ::ombrexa::TXMLClass *const Registry[] = {
#define XB_PASS XB_PASS_REGISTRY
#include "platform/xml/xml_binding_passes.h"
#ifdef XB_LAYOUT_EXTRA
#include XB_LAYOUT_EXTRA
#endif
#include XB_LAYOUT_TABLE
#undef XB_PASS
};

} // namespace

const ::ombrexa::TXMLClass *const *AllClasses(int &count)
{
    count = int(std::size(Registry));
    return Registry;
}

#ifdef XB_LAYOUT_ONLY_GET
#define XB_LAYOUT_ROOT(N, Name, tag, ns)                                                                              \
    IXML##N Get##Name(const ::ombrexa::IXMLDocument &doc) { return IXML##N(doc.BindRoot(tag, ns, &TXML##N)); }
#else
#define XB_LAYOUT_ROOT(N, Name, tag, ns)                                                                              \
    IXML##N Get##Name(const ::ombrexa::IXMLDocument &doc) { return IXML##N(doc.BindRoot(tag, ns, &TXML##N)); }      \
    IXML##N New##Name() { return Get##Name(::ombrexa::IXMLDocument::NewXMLDocument(QStringLiteral("1.0"))); }
#endif
XB_LAYOUT_ROOTS(XB_LAYOUT_ROOT)
#undef XB_LAYOUT_ROOT

#else
#error "XB_LAYOUT_PART must be XB_LAYOUT_DECLARATIONS or XB_LAYOUT_DEFINITIONS"
#endif

#undef XB_LAYOUT_PART
#undef XB_LAYOUT_TABLE
#undef XB_LAYOUT_ROOTS
#undef XB_LAYOUT_EXTRA
#undef XB_LAYOUT_ONLY_GET
