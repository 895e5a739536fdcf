// The twin's tax operations hand over to the rules of fiscal/ (see regras_fiscais.h).

#include "data/dm_geral_server.h"
#include "data/regras_fiscais.h"

namespace ombrexa {

bool TdmGeralServer::ExclusaoItemOS(int Empresa, int Revenda, int Contato, int NroSolicitacao, int NroLancamento)
{
    return RegrasFiscaisGeralServer().ExclusaoItemOS(*this, Empresa, Revenda, Contato, NroSolicitacao, NroLancamento);
}

} // namespace ombrexa
