/*
 * Forwards the Cardex and Mundipagg payment calls of TdmFuncoesGerais unchanged to the object
 * Servidor() returns and hands back its text answer as is. Nothing is checked, converted or cached
 * on this side, so every rule and every failure belongs to that twin.
 */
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

// Takes only the order text, with no pEmpresa, pRevenda or token, unlike its Cardex neighbour.
QString TdmFuncoesGerais::BuscaPagamentoMundipagg(const QString &pOrder)
{
    return Servidor()->BuscaPagamentoMundipagg(pOrder);
}

QString TdmFuncoesGerais::EnviaCancelCarDex(int pEmpresa, int pRevenda, const QString &pToken,
                                            const QString &pSecretKey, const QString &pMerchantOrderId,
                                            const QString &pRequestId)
{
    return Servidor()->EnviaCancelCarDex(pEmpresa, pRevenda, pToken, pSecretKey, pMerchantOrderId, pRequestId);
}

} // namespace ombrexa
