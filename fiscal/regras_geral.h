#pragma once

#include "data/regras_fiscais.h"

namespace ombrexa {

// The tax rules of the client general module (TdmGeral). Each topic keeps its operations in a source file of its own.
class TRegrasGeral : public IRegrasFiscaisGeral {
public:
};

} // namespace ombrexa
