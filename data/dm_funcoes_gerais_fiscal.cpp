// The client module's tax operations hand over to the rules of fiscal/ (see regras_fiscais.h).

#include "data/dm_funcoes_gerais.h"
#include "data/regras_fiscais.h"

namespace ombrexa {

QString TdmFuncoesGerais::RetornaFileLogImpostos()
{
    return RegrasFiscaisFuncoesGerais().RetornaFileLogImpostos(*this);
}

QString TdmFuncoesGerais::ChamaAPICalculoMovimentoImpostos(
    int PEmpresa, int PRevenda, const QString &PTipoTransacao, const QString &POrigemDaTabelaImpostos,
    const QString &PRealizaGravacao, int PContato, int PCodigoCliente, const QString &PVeiculoServico,
    int PItemEstoque, int POrdemDoItem, const QString &PNCM, double PBaseCalculo, int PPropostaVeiculo,
    int PNegociacaoVeiculo, int PNroOs, int PNroLancamento, int PNroSolicitacao, int PNroLancamentoSol,
    double PNBSServico, double dPQuantidade, const QString &sPfUf, const QString &sPfMunicipio,
    int iPfCategoriaCliente)
{
    return RegrasFiscaisFuncoesGerais().ChamaAPICalculoMovimentoImpostos(
        *this, PEmpresa, PRevenda, PTipoTransacao, POrigemDaTabelaImpostos, PRealizaGravacao, PContato,
        PCodigoCliente, PVeiculoServico, PItemEstoque, POrdemDoItem, PNCM, PBaseCalculo, PPropostaVeiculo,
        PNegociacaoVeiculo, PNroOs, PNroLancamento, PNroSolicitacao, PNroLancamentoSol, PNBSServico, dPQuantidade,
        sPfUf, sPfMunicipio, iPfCategoriaCliente);
}

bool TdmFuncoesGerais::EntraComValoresRTCNaRetaguarda(const QString &pModalidade, const QString &pTipoNfCredDeb)
{
    return RegrasFiscaisFuncoesGerais().EntraComValoresRTCNaRetaguarda(*this, pModalidade, pTipoNfCredDeb);
}

bool TdmFuncoesGerais::ConsiderarReformaTributaria2025()
{
    return RegrasFiscaisFuncoesGerais().ConsiderarReformaTributaria2025(*this);
}

QString TdmFuncoesGerais::RetornaSQLItensDaNF(int PNumeroNota, const QString &PSerieNota,
                                              const QString &PTipoTransacao, const QString &PTipoItem,
                                              int PContadorNota, int iPfEmpresa, int iPfRevenda)
{
    return RegrasFiscaisFuncoesGerais().RetornaSQLItensDaNF(*this, PNumeroNota, PSerieNota, PTipoTransacao,
                                                            PTipoItem, PContadorNota, iPfEmpresa, iPfRevenda);
}

void TdmFuncoesGerais::RetornaIdTabelaGerCst(int &iPfIdCstIs, int &iPfIdCstIbsCbs, int &iPfIdCstRegular,
                                             QString &sPfIdReferenciaCst, const QString &sPfTipoTransacao,
                                             const QString &sPfCodFornecedor, const QString &sPfCodClassifIs,
                                             const QString &sPfCodClassifCbsIbs, const QString &sPfClassTribReg)
{
    RegrasFiscaisFuncoesGerais().RetornaIdTabelaGerCst(*this, iPfIdCstIs, iPfIdCstIbsCbs, iPfIdCstRegular,
                                                      sPfIdReferenciaCst, sPfTipoTransacao, sPfCodFornecedor,
                                                      sPfCodClassifIs, sPfCodClassifCbsIbs, sPfClassTribReg);
}

QString TdmFuncoesGerais::ConsisteBaseECodCSTReforma(double dPfBaseCbsIbs, double dPfBaseIs, double dPfValTribCbsReg,
                                                     double dPfValTribIbsMunReg, double dPfValTribIbsUfReg,
                                                     const QString &sCstCbsIbs, const QString &sCstIs,
                                                     const QString &sCstReg)
{
    return RegrasFiscaisFuncoesGerais().ConsisteBaseECodCSTReforma(*this, dPfBaseCbsIbs, dPfBaseIs,
                                                                   dPfValTribCbsReg, dPfValTribIbsMunReg,
                                                                   dPfValTribIbsUfReg, sCstCbsIbs, sCstIs, sCstReg);
}

TResultArray TdmFuncoesGerais::BuscaCOD_CLASSIF_CBSIBS(const QString &sPfImposto,
                                                       const QString &sPfCOD_CLASSIF_CBSIBS_Atual,
                                                       const QString &sPfFiltroGer_CST)
{
    return RegrasFiscaisFuncoesGerais().BuscaCOD_CLASSIF_CBSIBS(*this, sPfImposto, sPfCOD_CLASSIF_CBSIBS_Atual,
                                                                sPfFiltroGer_CST);
}

bool TdmFuncoesGerais::InsereMovimentoImpostos(int iPfNumeroNota, const QString &sPfSerieNota,
                                               const QString &sPfTipoTransacao, const QString &sPfTipoItem,
                                               const QString &sPfOrigemDaTabelaImpostos, int iPfContato,
                                               int iPfContadorNota, int iPfNumeroOs, bool bPfEhNFEletronicaServicos,
                                               bool bPfFormularioEhNFe, QString &sPfMensagem,
                                               bool &bPfEmitiuNFeDePecas, QString &sPfSQLInsert,
                                               QString &sPfMsgException, int iPfEmpresaDest, int iPfRevendaDest,
                                               int iPfEmpresaOrig, int iPfRevendaOrig)
{
    return RegrasFiscaisFuncoesGerais().InsereMovimentoImpostos(
        *this, iPfNumeroNota, sPfSerieNota, sPfTipoTransacao, sPfTipoItem, sPfOrigemDaTabelaImpostos, iPfContato,
        iPfContadorNota, iPfNumeroOs, bPfEhNFEletronicaServicos, bPfFormularioEhNFe, sPfMensagem,
        bPfEmitiuNFeDePecas, sPfSQLInsert, sPfMsgException, iPfEmpresaDest, iPfRevendaDest, iPfEmpresaOrig,
        iPfRevendaOrig);
}

bool TdmFuncoesGerais::AtualizarImpostosNaCapaDaNF(int iPfNumeroNota, int iPfServidorPublico, int iPfTipoEnteGov,
                                                   int iPfTipoOperGov, int iPfContadorNota,
                                                   const QString &sPfSerieNota, const QString &sPfTipoTransacao,
                                                   double dPfPercentualRedutorGov, bool bPfEhSuframa,
                                                   bool bPfEhOrgaoPublico, bool bPfEhZonaFranca,
                                                   QString &sPfMsgException, int iPfEmpresa, int iPfRevenda,
                                                   const QString &sPfIndBemMovelUsado)
{
    return RegrasFiscaisFuncoesGerais().AtualizarImpostosNaCapaDaNF(
        *this, iPfNumeroNota, iPfServidorPublico, iPfTipoEnteGov, iPfTipoOperGov, iPfContadorNota, sPfSerieNota,
        sPfTipoTransacao, dPfPercentualRedutorGov, bPfEhSuframa, bPfEhOrgaoPublico, bPfEhZonaFranca,
        sPfMsgException, iPfEmpresa, iPfRevenda, sPfIndBemMovelUsado);
}

void TdmFuncoesGerais::RetornaUfMunicipioCategoriaCliente(int iPfCodigoCliente, int iPfEmpresaDest,
                                                          int iPfRevendaDest, int iPfContato, QString &sPfUf,
                                                          QString &sPfMunicipio, int &iPfCategoriaCliente,
                                                          int &iPfClienteEntrega)
{
    RegrasFiscaisFuncoesGerais().RetornaUfMunicipioCategoriaCliente(*this, iPfCodigoCliente, iPfEmpresaDest,
                                                                   iPfRevendaDest, iPfContato, sPfUf, sPfMunicipio,
                                                                   iPfCategoriaCliente, iPfClienteEntrega);
}

QString TdmFuncoesGerais::BuscaIdMovImp()
{
    return RegrasFiscaisFuncoesGerais().BuscaIdMovImp(*this);
}

int TdmFuncoesGerais::BuscaClienteTomador(int PContato)
{
    return RegrasFiscaisFuncoesGerais().BuscaClienteTomador(*this, PContato);
}

void TdmFuncoesGerais::CalculaPCCServico(int iPfContadorItem, int iPfQtdServico, const QString &sPfTipoCalculo,
                                         const QString &sPfArredondaTruncaPCC, double dPfValServico,
                                         double dPfPAliquota, double &dPfValBaseAcumulada,
                                         double &dPfValItemAcumulado, double &dPfValItemCalculado,
                                         double &dPfDiferenca)
{
    RegrasFiscaisFuncoesGerais().CalculaPCCServico(*this, iPfContadorItem, iPfQtdServico, sPfTipoCalculo,
                                                  sPfArredondaTruncaPCC, dPfValServico, dPfPAliquota,
                                                  dPfValBaseAcumulada, dPfValItemAcumulado, dPfValItemCalculado,
                                                  dPfDiferenca);
}

bool TdmFuncoesGerais::VerificaSeJaTemLancamentoNoOrcamento(int pOrcamento, int pNroLancamento, int pItemEstoque,
                                                            int pEmpresa, int pRevenda, int pContato,
                                                            int pNroSolicitacao)
{
    return RegrasFiscaisFuncoesGerais().VerificaSeJaTemLancamentoNoOrcamento(
        *this, pOrcamento, pNroLancamento, pItemEstoque, pEmpresa, pRevenda, pContato, pNroSolicitacao);
}

void TdmFuncoesGerais::ChamaGravaNotaPecPecaDuasTributacoes(int pEmpresa, int pRevenda, double pNumeroNotaFiscal,
                                                            const QString &pSerieNotaFiscal,
                                                            const QString &pTipoTransacao, int pContador)
{
    RegrasFiscaisFuncoesGerais().ChamaGravaNotaPecPecaDuasTributacoes(*this, pEmpresa, pRevenda, pNumeroNotaFiscal,
                                                                     pSerieNotaFiscal, pTipoTransacao, pContador);
}

} // namespace ombrexa
