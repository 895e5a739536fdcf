// The general twin's tax operations hand over to the rules of fiscal/ (see regras_fiscais.h).

#include "data/dm_geral_server.h"
#include "data/regras_fiscais.h"
#include "platform/db/dataset.h"

namespace ombrexa {


TPacoteDados TdmGeralServer::BuscaUltimaNotaCompra(int PEmpresa, int PRevenda, const QString &PCodigoProduto,
                                                   const QString &PTipoProduto, TDateTime PDataEntSai)
{
    return RegrasFiscaisGeralServer().BuscaUltimaNotaCompra(*this, PEmpresa, PRevenda, PCodigoProduto, PTipoProduto,
                                                            PDataEntSai);
}

QString TdmGeralServer::RetornaCodBenefFiscalRBC(int pEmpresa, int pRevenda, int pCliente, int PCodTributacao,
                                                 const QString &pTipoTransacao, const QString &pUF,
                                                 const QString &PNCM, int PIndicadorPresenca)
{
    return RegrasFiscaisGeralServer().RetornaCodBenefFiscalRBC(*this, pEmpresa, pRevenda, pCliente, PCodTributacao,
                                                               pTipoTransacao, pUF, PNCM, PIndicadorPresenca);
}

bool TdmGeralServer::EncerrarOSPorSolicitacaoScania()
{
    return RegrasFiscaisGeralServer().EncerrarOSPorSolicitacaoScania(*this);
}


bool TdmGeralServer::ExclusaoItemOS(int Empresa, int Revenda, int Contato, int NroSolicitacao, int NroLancamento)
{
    return RegrasFiscaisGeralServer().ExclusaoItemOS(*this, Empresa, Revenda, Contato, NroSolicitacao, NroLancamento);
}

} // namespace ombrexa
