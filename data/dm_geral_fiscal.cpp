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


bool TdmGeral::ExclusaoItemOS(int Empresa, int Revenda, int Contato, int NroSolicitacao, int NroLancamento)
{
    return Servidor()->ExclusaoItemOS(Empresa, Revenda, Contato, NroSolicitacao, NroLancamento);
}

void TdmGeral::SubtraiQuantidadePecPecaDuasTributacoes(int Empresa, int Revenda, int NumeroNotaFiscal,
                                                       const QString &SerieNotaFiscal, const QString &TipoTransacao,
                                                       int Contador, int ItemEstoque, int OrdemItemNf,
                                                       double quantidadeUtilizada)
{
    Servidor()->SubtraiQuantidadePecPecaDuasTributacoes(Empresa, Revenda, NumeroNotaFiscal, SerieNotaFiscal,
                                                        TipoTransacao, Contador, ItemEstoque, OrdemItemNf,
                                                        quantidadeUtilizada);
}

void TdmGeral::SomaQuantidadePecPecaDuasTributacoes(int Empresa, int Revenda, int NumeroNotaFiscal,
                                                    const QString &SerieNotaFiscal, const QString &TipoTransacao,
                                                    int Contador, int ItemEstoque, int OrdemItemNf,
                                                    double quantidadeDevolvida)
{
    Servidor()->SomaQuantidadePecPecaDuasTributacoes(Empresa, Revenda, NumeroNotaFiscal, SerieNotaFiscal,
                                                     TipoTransacao, Contador, ItemEstoque, OrdemItemNf,
                                                     quantidadeDevolvida);
}

bool TdmGeral::Orcamento_OperacoesNaPecPecaDuasTrib(int Empresa, int Revenda, int Contato, int NroOrcamento,
                                                    int NroSolicitacao, int NroLancamento, int ItemEstoque,
                                                    const QString &TipoOperacao)
{
    return Servidor()->Orcamento_OperacoesNaPecPecaDuasTrib(Empresa, Revenda, Contato, NroOrcamento, NroSolicitacao,
                                                            NroLancamento, ItemEstoque, TipoOperacao);
}

} // namespace ombrexa
