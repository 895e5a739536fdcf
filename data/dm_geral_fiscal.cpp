// Dual-taxation forwarders of the general client module.

#include "data/dm_geral.h"
#include "data/dm_geral_server.h"

namespace ombrexa {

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
