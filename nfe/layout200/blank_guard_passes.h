// Members whose setter skips a blank value, for the layout 2.00 table (no include guard: included once per pass,
// right after platform/xml/xml_binding_passes.h):
//   XB_GTEXT(N, tag)   text element, setter with the blank guard
//   XB_GATTR(N, tag)   attribute, setter with the blank guard
// They read like XB_TEXT and XB_ATTR and share their descriptors; only the setter's body differs. A value is blank
// when nothing is left after removing the code units 0 to 32 from both ends; such a write leaves the document
// untouched (no element or attribute is created, an existing one keeps its text). Any other value is written
// exactly as given, surrounding blanks included.

#undef XB_GTEXT
#undef XB_GATTR

#if XB_PASS == XB_PASS_DEFINE

#define XB_GTEXT(N, t)                                                                                               \
    QString IXML##N::t() const { return memberText(#t); }                                                            \
    void IXML##N::set_##t(const QString &value) const                                                                \
    {                                                                                                                \
        if (!ValorEmBranco(value))                                                                                   \
            setMemberText(#t, value);                                                                                \
    }
#define XB_GATTR(N, t)                                                                                               \
    QString IXML##N::t() const { return memberAttribute(#t); }                                                       \
    void IXML##N::set_##t(const QString &value) const                                                                \
    {                                                                                                                \
        if (!ValorEmBranco(value))                                                                                   \
            setMemberAttribute(#t, value);                                                                           \
    }

#else

#define XB_GTEXT(N, t) XB_TEXT(N, t)
#define XB_GATTR(N, t) XB_ATTR(N, t)

#endif
