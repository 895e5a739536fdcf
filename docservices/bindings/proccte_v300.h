#pragma once

// Typed access to processed CT-e 3.00 documents (cteProc, CTe and every group, signature and protocol).
// Every value stays in the document as text; reading an absent member adds it empty (platform/xml/README.md).
// The one entry point is the root function: the caller makes and loads the document.

#include "platform/xml/xml_class.h"
#include "platform/xml/xml_document.h"
#include "platform/xml/xml_node.h"

#include <QString>

namespace ombrexa::procCTe_v300 {

inline constexpr const char *CTeNamespace = "http://www.portalfiscal.inf.br/cte";

#define XB_LAYOUT_PART XB_LAYOUT_DECLARATIONS
#define XB_LAYOUT_TABLE "docservices/bindings/proccte_v300_table.def"
#define XB_LAYOUT_EXTRA "docservices/bindings/proccte_v300_passes.h"
#define XB_LAYOUT_ONLY_GET
#define XB_LAYOUT_ROOTS(R) R(CteProc, CteProc, "cteProc", CTeNamespace)
#include "platform/xml/xml_binding_layout.h"

} // namespace ombrexa::procCTe_v300
