#include "fiscal/regras_fiscais_padrao.h"

#include "data/regras_fiscais.h"
#include "fiscal/regras_funcoes_gerais_server.h"

namespace ombrexa {

void InstalaRegrasFiscaisPadrao()
{
    static TRegrasFuncoesGeraisServer funcoesGeraisServer;
    TRegrasFiscais regras;
    regras.FuncoesGeraisServer = &funcoesGeraisServer;
    InstalaRegrasFiscais(regras);
}

} // namespace ombrexa
