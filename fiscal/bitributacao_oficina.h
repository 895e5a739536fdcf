#pragma once

#include "fiscal/bitributacao_classes.h"

namespace ombrexa {

class TdmFuncoesGerais;

// Links the first part row of the request's service order (kind "O") or budget to its dual-taxation entry line.
void ChamaGravaOSPecPecaDuasTributacoes(TdmFuncoesGerais &dm, TNFRequest_Bitrib_Oficina &sLcClasseBitTribut);

// Links one part of a service order or budget to the oldest entry line with a balance and answers the quantity it
// covers (at most that line's balance). A service-order part takes that quantity from the line's balance in the same
// transaction as its link, and only once: a part already linked answers the requested quantity untouched, as a
// budget part does. A budget never changes a balance. 0 when no line is open or the link could not be written.
double GravaOficinaMaisTrib(TdmFuncoesGerais &dm, TNFRequest_Bitrib_Oficina &sLcClasseBitTribut, int pItemEstoque,
                            double pQuantidade);

} // namespace ombrexa
