/*
 * Emits the cteProc 3.00 binding definitions: the shared layout header expands the CT-e table
 * together with the reserved-word child pass, under the cteProc root.
 */
#include "docservices/bindings/proccte_v300.h"

#include <iterator>

namespace ombrexa::procCTe_v300 {

#define XB_LAYOUT_PART XB_LAYOUT_DEFINITIONS
#define XB_LAYOUT_TABLE "docservices/bindings/proccte_v300_table.def"
#define XB_LAYOUT_EXTRA "docservices/bindings/proccte_v300_passes.h"
#define XB_LAYOUT_ONLY_GET
#define XB_LAYOUT_ROOTS(R) R(CteProc, CteProc, "cteProc", CTeNamespace)
#include "platform/xml/xml_binding_layout.h"

} // namespace ombrexa::procCTe_v300
