#pragma once

// Internal to nfe/writer: the call points of an item's tax groups, in the order the item writer calls them. The
// ISSQN group and the service-item decision are written here; the ICMS groups by CST or CSOSN, IPI and II, PIS,
// PISST, COFINS, COFINSST and ICMSUFDest are still to be written at their call points (they write nothing yet).

#include "nfe/writer/escritor.h"

namespace ombrexa::escritor {

// The service test: a non-zero base or tax, or a service code or tax situation of any length.
bool EhItemServico(const TProduto &produto);

template <int V, class Det> void EscreveISSQN(Contexto<V> &c, const Det &det, const TProduto &produto);
template <int V, class Det> void EscreveICMSRegimeNormal(Contexto<V> &c, const Det &det, const TProduto &produto);
template <int V, class Det> void EscreveICMSSimples(Contexto<V> &c, const Det &det, const TProduto &produto);
template <int V, class Det> void EscreveIPIeII(Contexto<V> &c, const Det &det, const TProduto &produto);
template <int V, class Det> void EscrevePISCOFINS(Contexto<V> &c, const Det &det, const TProduto &produto);
template <int V, class Det> void EscreveICMSUFDest(Contexto<V> &c, const Det &det, const TProduto &produto);

template <int V, class Det> void EscreveICMSRegimeNormal(Contexto<V> &, const Det &, const TProduto &) {}
template <int V, class Det> void EscreveICMSSimples(Contexto<V> &, const Det &, const TProduto &) {}
template <int V, class Det> void EscreveIPIeII(Contexto<V> &, const Det &, const TProduto &) {}
template <int V, class Det> void EscrevePISCOFINS(Contexto<V> &, const Det &, const TProduto &) {}
template <int V, class Det> void EscreveICMSUFDest(Contexto<V> &, const Det &, const TProduto &) {}

} // namespace ombrexa::escritor
