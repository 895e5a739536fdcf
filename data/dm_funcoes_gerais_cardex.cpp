#include "data/dm_funcoes_gerais.h"
#include "data/dm_funcoes_gerais_server.h"

namespace ombrexa {

QString TdmFuncoesGerais::AutenticacaoCardex(int pEmpresa, int pRevenda)
{
    return Servidor()->AutenticacaoCardex(pEmpresa, pRevenda);
}

QString TdmFuncoesGerais::BuscaPagamentoCarDex(int pEmpresa, int pRevenda, int pNroOs, const QString &pToken,
                                               const QString &pOrder)
{
    return Servidor()->BuscaPagamentoCarDex(pEmpresa, pRevenda, pNroOs, pToken, pOrder);
}

QString TdmFuncoesGerais::BuscaPagamentoMundipagg(const QString &pOrder)
{
    return Servidor()->BuscaPagamentoMundipagg(pOrder);
}

} // namespace ombrexa
