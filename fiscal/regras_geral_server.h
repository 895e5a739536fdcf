#pragma once

#include "data/regras_fiscais.h"

namespace ombrexa {

// The tax rules of the general server twin (TdmGeralServer). Each topic keeps its operations in a source file of its own.
class TRegrasGeralServer : public IRegrasFiscaisGeralServer {
public:
    // Dual taxation of service-order parts.
    bool ExclusaoItemOS(TdmGeralServer &dm, int Empresa, int Revenda, int Contato, int NroSolicitacao,
                        int NroLancamento) override;
};

} // namespace ombrexa
