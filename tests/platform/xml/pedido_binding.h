/*
 * Declares the pedido bindings by expanding the same table under XB_PASS_DECLARE and
 * XB_PASS_CLASS, and adds the namespace string and the GetPedido accessor.
 */
#pragma once

#include "platform/xml/xml_document.h"
#include "platform/xml/xml_node.h"

namespace pedido {

#define XB_PASS XB_PASS_DECLARE
#include "platform/xml/xml_binding_passes.h"
#include "tests/platform/xml/pedido_table.def"
#undef XB_PASS

#define XB_PASS XB_PASS_CLASS
#include "platform/xml/xml_binding_passes.h"
#include "tests/platform/xml/pedido_table.def"
#undef XB_PASS

inline constexpr const char *Namespace = "urn:ombrexa:pedido";
IXMLPedido GetPedido(const ombrexa::IXMLDocument &doc);

} // namespace pedido
