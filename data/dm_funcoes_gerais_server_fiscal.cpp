// The twin's tax operations hand over to the rules of fiscal/ (see regras_fiscais.h).

#include "data/dm_funcoes_gerais_server.h"
#include "data/regras_fiscais.h"

namespace ombrexa {

QString TdmFuncoesGeraisServer::TipoAutorizadorNFe(int pEmpresa, int pRevenda)
{
    return RegrasFiscaisFuncoesGeraisServer().TipoAutorizadorNFe(*this, pEmpresa, pRevenda);
}

void TdmFuncoesGeraisServer::BuscaUrlsEventoNFe(int pEmpresa, int pRevenda)
{
    RegrasFiscaisFuncoesGeraisServer().BuscaUrlsEventoNFe(*this, pEmpresa, pRevenda);
}

void TdmFuncoesGeraisServer::GravaArquivoXML(const QString &pPasta, const QString &pNome, const QString &pXml,
                                             const QString &pSufixo)
{
    RegrasFiscaisFuncoesGeraisServer().GravaArquivoXML(*this, pPasta, pNome, pXml, pSufixo);
}

} // namespace ombrexa
