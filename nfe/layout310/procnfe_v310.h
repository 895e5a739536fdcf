#pragma once

// Typed access to NF-e layout 3.10 documents (nfeProc, NFe and every group of the layout, the signature included).
// Every value stays in the document as text; reading an absent member adds it empty (see platform/xml/README.md).
//
//   IXMLDocument doc = IXMLDocument::NewXMLDocument();
//   if (TXMLParseResult r = doc.LoadFromFile(path); !r) ... r.message ...
//   IXMLTNfeProc proc = procNFe_v310::GetNfeProc(doc);
//   QString id = proc.NFe().infNFe().Id();
//   IXMLDetList det = proc.NFe().infNFe().det();
//   for (int i = 0; i < det.Count(); ++i) det.Items(i).prod().xProd();

#include "platform/xml/xml_class.h"
#include "platform/xml/xml_document.h"
#include "platform/xml/xml_node.h"

#include <QString>

namespace ombrexa::procNFe_v310 {

// Target namespace of the published NF-e schemas.
inline constexpr const char *NFeNamespace = "http://www.portalfiscal.inf.br/nfe";

// GetNfeProc and GetNFe bind the document at its root "nfeProc" or "NFe" (a bare, unprocessed document);
// NewNfeProc and NewNFe make a new document holding only that empty root. See platform/xml/xml_binding_layout.h.
#define XB_LAYOUT_PART XB_LAYOUT_DECLARATIONS
#define XB_LAYOUT_TABLE "nfe/layout310/procnfe_v310_table.def"
#define XB_LAYOUT_EXTRA "nfe/layout310/node_value_passes.h"
#define XB_LAYOUT_ROOTS(R) R(TNfeProc, NfeProc, "nfeProc", NFeNamespace) R(TNFe, NFe, "NFe", NFeNamespace)
#include "platform/xml/xml_binding_layout.h"

} // namespace ombrexa::procNFe_v310
