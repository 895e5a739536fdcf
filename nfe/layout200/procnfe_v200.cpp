#include "nfe/layout200/procnfe_v200.h"

#include <iterator>

namespace ombrexa::procNFe_v200 {

bool ValorEmBranco(const QString &value)
{
    for (const QChar c : value) {
        if (c.unicode() > 32)
            return false;
    }
    return true;
}

// Both roots are bound with the tag a real document carries: "nfeProc" for a processed document and "NFe", as it
// stands inside nfeProc, for a bare one.
#define XB_LAYOUT_PART XB_LAYOUT_DEFINITIONS
#define XB_LAYOUT_TABLE "nfe/layout200/procnfe_v200_table.def"
#define XB_LAYOUT_EXTRA "nfe/layout200/blank_guard_passes.h"
#define XB_LAYOUT_ROOTS(R) R(TNfeProc, NfeProc, "nfeProc", NFeNamespace) R(TNFe, NFe, "NFe", NFeNamespace)
#include "platform/xml/xml_binding_layout.h"

} // namespace ombrexa::procNFe_v200
