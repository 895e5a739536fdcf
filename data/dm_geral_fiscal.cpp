// The general module's tax operations, forwarded unchanged to its server twin.

#include "data/dm_geral.h"

#include "data/dm_geral_server.h"
#include "platform/db/dataset.h"

namespace ombrexa {

TPacoteDados TdmGeral::BuscaUltimaNotaCompra(int PEmpresa, int PRevenda, const QString &PCodigoProduto,
                                             const QString &PTipoProduto, TDateTime PDataEntSai)
{
    return Servidor()->BuscaUltimaNotaCompra(PEmpresa, PRevenda, PCodigoProduto, PTipoProduto, PDataEntSai);
}

QString TdmGeral::RetornaCodBenefFiscalRBC(int pEmpresa, int pRevenda, int pCliente, int PCodTributacao,
                                           const QString &pTipoTransacao, const QString &pUF, const QString &PNCM,
                                           int PIndicadorPresenca)
{
    return Servidor()->RetornaCodBenefFiscalRBC(pEmpresa, pRevenda, pCliente, PCodTributacao, pTipoTransacao, pUF,
                                                PNCM, PIndicadorPresenca);
}

bool TdmGeral::EncerrarOSPorSolicitacaoScania()
{
    return Servidor()->EncerrarOSPorSolicitacaoScania();
}

} // namespace ombrexa
