/*
 * Looks up the branch's logo and watermark texts for printing the DANFE of an access key. The
 * client-side TdmFuncoesGerais::CriaImprimeDanfe forwards to the server object. The server builds
 * a TImprimeDanfe on the connection of the sdsAux dataset, or on its own m_conexao when that
 * dataset is absent. It returns the integration type and both texts through the reference
 * parameters.
 */
#include "data/dm_funcoes_gerais.h"
#include "data/dm_funcoes_gerais_server.h"
#include "docservices/connector/imprime_danfe.h"
#include "platform/db/sql_dataset.h"

namespace ombrexa {

void TdmFuncoesGeraisServer::CriaImprimeDanfe(int pEmpresa, int pRevenda, const QString &pChaveNFe,
                                              int &pTipoIntegracaoNFe, QString &pLogotipo, QString &pMarcaDagua,
                                              bool /*PUtiliza4DecimaisPecas*/)
{
    TSQLDataSet *aux = SqlDataSet(QStringLiteral("sdsAux"));
    const TImprimeDanfe danfe(pEmpresa, pRevenda, aux ? aux->SQLConnection() : m_conexao, pChaveNFe);
    pTipoIntegracaoNFe = static_cast<int>(TTipoIntegracaoNFe::tiKestor);
    pLogotipo = danfe.Logotipo();
    pMarcaDagua = danfe.MarcaDagua();
}

void TdmFuncoesGerais::CriaImprimeDanfe(int pEmpresa, int pRevenda, const QString &pChaveNFe,
                                        TTipoIntegracaoNFe &pTipoIntegracaoNFe, QString &pLogotipo,
                                        QString &pMarcaDagua, bool PUtiliza4DecimaisPecas)
{
    // The server takes the type as an int reference, so the enum goes through a local int and is
    // cast back after the call; this is how the server's value reaches the caller.
    int tipo = static_cast<int>(pTipoIntegracaoNFe);
    Servidor()->CriaImprimeDanfe(pEmpresa, pRevenda, pChaveNFe, tipo, pLogotipo, pMarcaDagua, PUtiliza4DecimaisPecas);
    pTipoIntegracaoNFe = static_cast<TTipoIntegracaoNFe>(tipo);
}

} // namespace ombrexa
