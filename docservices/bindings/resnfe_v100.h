#pragma once

// Typed access to the NF-e summary (resNFe 1.00, NF-e namespace).
// Every value stays in the document as text; reading an absent member adds it empty (platform/xml/README.md).
// The one entry point is the root function: the caller makes and loads the document.

#include "platform/xml/xml_class.h"
#include "platform/xml/xml_document.h"
#include "platform/xml/xml_node.h"

#include <QString>

namespace ombrexa::resNFe_v100 {

inline constexpr const char *NFeNamespace = "http://www.portalfiscal.inf.br/nfe";

#define XB_LAYOUT_PART XB_LAYOUT_DECLARATIONS
#define XB_LAYOUT_TABLE "docservices/bindings/resnfe_v100_table.def"
#define XB_LAYOUT_ONLY_GET
#define XB_LAYOUT_ROOTS(R) R(ResNFe, ResNFe, "resNFe", NFeNamespace)
#include "platform/xml/xml_binding_layout.h"

} // namespace ombrexa::resNFe_v100
