#include "nfe/layout310/procnfe_v310.h"

#include "platform/core/exception.h"

#include <iterator>

namespace ombrexa::procNFe_v310 {

// Both roots are bound with the tag a real document carries: "nfeProc" for a processed document and "NFe", as it
// stands inside nfeProc, for a bare one.
#define XB_LAYOUT_PART XB_LAYOUT_DEFINITIONS
#define XB_LAYOUT_TABLE "nfe/layout310/procnfe_v310_table.def"
#define XB_LAYOUT_EXTRA "nfe/layout310/node_value_passes.h"
#define XB_LAYOUT_ROOTS(R) R(TNfeProc, NfeProc, "nfeProc", NFeNamespace) R(TNFe, NFe, "NFe", NFeNamespace)
#include "platform/xml/xml_binding_layout.h"

} // namespace ombrexa::procNFe_v310
