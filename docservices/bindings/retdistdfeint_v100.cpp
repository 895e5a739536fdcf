/*
 * Emits the retDistDFeInt 1.00 binding definitions: the shared layout header expands its table,
 * with retDistDFeInt in the NF-e namespace as root.
 */
#include "docservices/bindings/retdistdfeint_v100.h"

#include <iterator>

namespace ombrexa::retDistDFeInt_v100 {

#define XB_LAYOUT_PART XB_LAYOUT_DEFINITIONS
#define XB_LAYOUT_TABLE "docservices/bindings/retdistdfeint_v100_table.def"
#define XB_LAYOUT_ONLY_GET
#define XB_LAYOUT_ROOTS(R) R(RetDistDFeInt, RetDistDFeInt, "retDistDFeInt", NFeNamespace)
#include "platform/xml/xml_binding_layout.h"

} // namespace ombrexa::retDistDFeInt_v100
