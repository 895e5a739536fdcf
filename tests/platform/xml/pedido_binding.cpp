/*
 * Expands the pedido table twice through the binding-pass header, once with XB_PASS_DESCRIPTOR and
 * once with XB_PASS_DEFINE, then binds a document's "pedido" root in Namespace to TXMLPedido.
 */
#include "tests/platform/xml/pedido_binding.h"

#include <iterator>

namespace pedido {

using ombrexa::IXMLNode;
using ombrexa::IXMLNodeCollection;

#define XB_PASS XB_PASS_DESCRIPTOR
#include "platform/xml/xml_binding_passes.h"
#include "tests/platform/xml/pedido_table.def"
#undef XB_PASS

#define XB_PASS XB_PASS_DEFINE
#include "platform/xml/xml_binding_passes.h"
#include "tests/platform/xml/pedido_table.def"
#undef XB_PASS

IXMLPedido GetPedido(const ombrexa::IXMLDocument &doc)
{
    return IXMLPedido(doc.BindRoot("pedido", Namespace, &TXMLPedido));
}

} // namespace pedido
