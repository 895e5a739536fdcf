// A child whose tag is a reserved word of C++ ("compl" of infCte), for the CT-e table (no include guard: included
// once per pass, right after platform/xml/xml_binding_passes.h):
//   XB_CHILD_NAMED(N, name, "tag", ChildN)   like XB_CHILD(N, tag, ChildN), the getter called name
// The descriptor keeps the document's tag, so walks and lookups see "compl".

#undef XB_CHILD_NAMED

#if XB_PASS == XB_PASS_CLASS
#define XB_CHILD_NAMED(N, name, tag, C) IXML##C name() const;
#elif XB_PASS == XB_PASS_DESCRIPTOR
#define XB_CHILD_NAMED(N, name, tag, C)                                                                              \
    {::ombrexa::TXMLMemberKind::Child,                                                                               \
     tag,                                                                                                            \
     &TXML##C,                                                                                                       \
     nullptr,                                                                                                        \
     nullptr,                                                                                                        \
     [](const ::ombrexa::IXMLNode &n) -> ::ombrexa::IXMLNode { return IXML##N(n).name(); },                        \
     nullptr},
#elif XB_PASS == XB_PASS_DEFINE
#define XB_CHILD_NAMED(N, name, tag, C)                                                                              \
    IXML##C IXML##N::name() const { return IXML##C(memberChild(tag, &TXML##C)); }
#else
#define XB_CHILD_NAMED(N, name, tag, C)
#endif
