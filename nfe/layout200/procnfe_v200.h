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

#define XB_PASS XB_PASS_DECLARE
#include "platform/xml/xml_binding_passes.h"
#include "nfe/layout200/blank_guard_passes.h"
#include "nfe/layout200/procnfe_v200_table.def"
#undef XB_PASS

#define XB_PASS XB_PASS_CLASS
#include "platform/xml/xml_binding_passes.h"
#include "nfe/layout200/blank_guard_passes.h"
#include "nfe/layout200/procnfe_v200_table.def"
#undef XB_PASS

// Target namespace of the published NF-e schemas.
inline constexpr const char *NFeNamespace = "http://www.portalfiscal.inf.br/nfe";

// Bind the document at its root "nfeProc" in the NF-e namespace. A document without root element gets an empty
// one; any other root raises EIntfCastError. Nothing is loaded: the caller loads the text first.
IXMLTNfeProc GetNfeProc(const IXMLDocument &doc);
// A new document (XML version "1.0") holding only the empty root "nfeProc".
IXMLTNfeProc NewNfeProc();
// Bind the document at its root "NFe" (exactly this case; a bare document), as GetNfeProc does.
IXMLTNFe GetNFe(const IXMLDocument &doc);
// A new document holding only the empty root "NFe".
IXMLTNFe NewNFe();

// Every class descriptor of the layout (element and list classes), in declaration order.
const TXMLClass *const *AllClasses(int &count);

} // namespace ombrexa::procNFe_v200
