#pragma once

// Typed access to NF-e layout 2.00 (and 1.10) documents: nfeProc, NFe and the groups the reader walks.
// Every value stays in the document as text; reading an absent member adds it empty (see platform/xml/README.md).
// Unlike the later layouts, most setters skip a blank value (see blank_guard_passes.h).
//
//   IXMLDocument doc = IXMLDocument::NewXMLDocument();
//   if (TXMLParseResult r = doc.LoadFromXML(text); !r) ... r.message ...
//   IXMLTNFe nfe = procNFe_v200::GetNFe(doc);
//   IXMLDetList det = nfe.infNFe().det();
//   for (int i = 0; i < det.Count(); ++i) det.Items(i).prod().xProd();

#include "platform/xml/xml_class.h"
#include "platform/xml/xml_document.h"
#include "platform/xml/xml_node.h"

#include <QString>

namespace ombrexa::procNFe_v200 {

// True when nothing is left of the value after removing the code units 0 to 32 from both ends.
bool ValorEmBranco(const QString &value);

// Target namespace of the published NF-e schemas.
inline constexpr const char *NFeNamespace = "http://www.portalfiscal.inf.br/nfe";

// GetNfeProc and GetNFe bind the document at its root "nfeProc" or "NFe" (exactly this case; a bare document);
// NewNfeProc and NewNFe make a new document holding only that empty root. See platform/xml/xml_binding_layout.h.
#define XB_LAYOUT_PART XB_LAYOUT_DECLARATIONS
#define XB_LAYOUT_TABLE "nfe/layout200/procnfe_v200_table.def"
#define XB_LAYOUT_EXTRA "nfe/layout200/blank_guard_passes.h"
#define XB_LAYOUT_ROOTS(R) R(TNfeProc, NfeProc, "nfeProc", NFeNamespace) R(TNFe, NFe, "NFe", NFeNamespace)
#include "platform/xml/xml_binding_layout.h"

} // namespace ombrexa::procNFe_v200
