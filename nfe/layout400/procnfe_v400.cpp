#include "nfe/layout400/procnfe_v400.h"

#include <iterator>

namespace ombrexa::procNFe_v400 {

// Both roots are bound with the tag a real document carries: "nfeProc" for a processed document and "NFe", as it
// stands inside nfeProc, for a bare one.
#define XB_LAYOUT_PART XB_LAYOUT_DEFINITIONS
#define XB_LAYOUT_TABLE "nfe/layout400/procnfe_v400_table.def"
#define XB_LAYOUT_ROOTS(R) R(TNfeProc, NfeProc, "nfeProc", NFeNamespace) R(TNFe, NFe, "NFe", NFeNamespace)
#include "platform/xml/xml_binding_layout.h"

} // namespace ombrexa::procNFe_v400
