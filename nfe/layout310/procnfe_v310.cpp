#include "nfe/layout310/procnfe_v310.h"

#include <iterator>

namespace ombrexa::procNFe_v310 {

using ::ombrexa::IXMLNode;
using ::ombrexa::IXMLNodeCollection;
using ::ombrexa::TXMLClass;
using ::ombrexa::TXMLMember;

#define XB_PASS XB_PASS_DESCRIPTOR
#include "platform/xml/xml_binding_passes.h"
#include "nfe/layout310/procnfe_v310_table.def"
#undef XB_PASS

#define XB_PASS XB_PASS_DEFINE
#include "platform/xml/xml_binding_passes.h"
#include "nfe/layout310/procnfe_v310_table.def"
#undef XB_PASS

namespace {

const TXMLClass *const Registry[] = {
#define XB_PASS XB_PASS_REGISTRY
#include "platform/xml/xml_binding_passes.h"
#include "nfe/layout310/procnfe_v310_table.def"
#undef XB_PASS
};

} // namespace

const TXMLClass *const *AllClasses(int &count)
{
    count = int(std::size(Registry));
    return Registry;
}

// Both roots are bound with the tag a real document carries: "nfeProc" for a processed document and "NFe",
// as it stands inside nfeProc, for a bare one.
IXMLTNfeProc GetNfeProc(const IXMLDocument &doc)
{
    return IXMLTNfeProc(doc.BindRoot("nfeProc", NFeNamespace, &TXMLTNfeProc));
}

IXMLTNfeProc NewNfeProc()
{
    return GetNfeProc(IXMLDocument::NewXMLDocument(QStringLiteral("1.0")));
}

IXMLTNFe GetNFe(const IXMLDocument &doc)
{
    return IXMLTNFe(doc.BindRoot("NFe", NFeNamespace, &TXMLTNFe));
}

IXMLTNFe NewNFe()
{
    return GetNFe(IXMLDocument::NewXMLDocument(QStringLiteral("1.0")));
}

} // namespace ombrexa::procNFe_v310
