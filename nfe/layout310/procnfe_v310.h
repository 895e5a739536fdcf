#pragma once

// Typed access to NF-e layout 3.10 documents (nfeProc, NFe and the groups the reader walks).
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

#define XB_PASS XB_PASS_DECLARE
#include "platform/xml/xml_binding_passes.h"
#include "nfe/layout310/procnfe_v310_table.def"
#undef XB_PASS

#define XB_PASS XB_PASS_CLASS
#include "platform/xml/xml_binding_passes.h"
#include "nfe/layout310/procnfe_v310_table.def"
#undef XB_PASS

// Target namespace of the published NF-e schemas.
inline constexpr const char *NFeNamespace = "http://www.portalfiscal.inf.br/nfe";

// Bind the document at its root "nfeProc" in the NF-e namespace. A document without root element gets an empty
// one; any other root raises EIntfCastError. Nothing is loaded: the caller loads the text first.
IXMLTNfeProc GetNfeProc(const IXMLDocument &doc);
// A new document (XML version "1.0") holding only the empty root "nfeProc".
IXMLTNfeProc NewNfeProc();
// Bind the document at its root "NFe" (a bare, unprocessed document), as GetNfeProc does.
IXMLTNFe GetNFe(const IXMLDocument &doc);
// A new document holding only the empty root "NFe".
IXMLTNFe NewNFe();

// Every class descriptor of the layout (element, list and sequence classes), in declaration order.
const TXMLClass *const *AllClasses(int &count);

} // namespace ombrexa::procNFe_v310
