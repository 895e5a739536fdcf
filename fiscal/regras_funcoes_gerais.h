#pragma once

#include "data/regras_fiscais.h"

namespace ombrexa {

// The tax rules of the business client module (TdmFuncoesGerais). Each topic keeps its operations in a source file of its own.
class TRegrasFuncoesGerais : public IRegrasFiscaisFuncoesGerais {
public:
};

} // namespace ombrexa
