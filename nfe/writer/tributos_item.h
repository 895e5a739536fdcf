#pragma once

// Internal to nfe/writer: the call points of an item's tax groups, in the order the item writer calls them. The
// ISSQN group and the service-item decision are written in escritor_itens.cpp, the ICMS groups and ICMSUFDest
// in escritor_icms.cpp, IPI, II, PIS and COFINS in escritor_federais.cpp, the reform groups in escritor_reforma.cpp.

#include "nfe/writer/escritor.h"

#include <utility>

namespace ombrexa::escritor {

// The item element (det) of a layout.
template <int V>
using Det = decltype(std::declval<typename Layout<V>::Proc>().NFe().infNFe().det().Add());

// The FCP fields of an ICMS group are left out only for an interstate sale to a final consumer who is not an ICMS
// taxpayer; read back from the ide and dest already written.
template <int V> bool DeveGerarFCP(const Contexto<V> &c);
// A fuel whose retained ST is reported in ICMSST (CST 60, 4.00).
bool EhCombustivelICMSST(const QString &cProdANP);

// The service test: a non-zero base or tax, or a service code or tax situation of any length.
bool EhItemServico(const TProduto &produto);

template <int V, class Det> void EscreveISSQN(Contexto<V> &c, const Det &det, const TProduto &produto);
template <int V, class Det> void EscreveICMSRegimeNormal(Contexto<V> &c, const Det &det, const TProduto &produto);
template <int V, class Det> void EscreveICMSSimples(Contexto<V> &c, const Det &det, const TProduto &produto);
template <int V, class Det> void EscreveIPIeII(Contexto<V> &c, const Det &det, const TProduto &produto);
template <int V, class Det> void EscrevePISCOFINS(Contexto<V> &c, const Det &det, const TProduto &produto);
template <int V, class Det> void EscreveICMSUFDest(Contexto<V> &c, const Det &det, const TProduto &produto);
// The item's reform groups (IS, IBSCBS) after its current taxes, then vItem and DFeReferenciado closing det (4.00).
template <int V, class Det> void EscreveReforma(Contexto<V> &c, const Det &det, const TProduto &produto);
template <int V, class Det> void EscreveReformaFinal(Contexto<V> &c, const Det &det, const TProduto &produto);

} // namespace ombrexa::escritor

#define OMBREXA_TRIBUTO_INSTANCIA(F)                                                                               \
    template void F<200, Det<200>>(Contexto<200> &, const Det<200> &, const TProduto &);                           \
    template void F<310, Det<310>>(Contexto<310> &, const Det<310> &, const TProduto &);                           \
    template void F<400, Det<400>>(Contexto<400> &, const Det<400> &, const TProduto &);
