/*
 * Emits the resNFe 1.00 binding definitions: the shared layout header expands its table, with
 * resNFe in the NF-e namespace as root.
 */
#include "docservices/bindings/resnfe_v100.h"

#include <iterator>

namespace ombrexa::resNFe_v100 {

#define XB_LAYOUT_PART XB_LAYOUT_DEFINITIONS
#define XB_LAYOUT_TABLE "docservices/bindings/resnfe_v100_table.def"
#define XB_LAYOUT_ONLY_GET
#define XB_LAYOUT_ROOTS(R) R(ResNFe, ResNFe, "resNFe", NFeNamespace)
#include "platform/xml/xml_binding_layout.h"

} // namespace ombrexa::resNFe_v100
