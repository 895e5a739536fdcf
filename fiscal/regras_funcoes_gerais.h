#pragma once

#include "data/regras_fiscais.h"

namespace ombrexa {

// The tax rules of the business client module (TdmFuncoesGerais). Each topic keeps its operations in a source file of its own.
class TRegrasFuncoesGerais : public IRegrasFiscaisFuncoesGerais {
public:
    // Tax reform (CBS, IBS, IS) and dual taxation of parts.
    QString RetornaFileLogImpostos(TdmFuncoesGerais &dm) override;
    QString ChamaAPICalculoMovimentoImpostos(TdmFuncoesGerais &dm, int PEmpresa, int PRevenda,
                                             const QString &PTipoTransacao, const QString &POrigemDaTabelaImpostos,
                                             const QString &PRealizaGravacao, int PContato, int PCodigoCliente,
                                             const QString &PVeiculoServico, int PItemEstoque, int POrdemDoItem,
                                             const QString &PNCM, double PBaseCalculo, int PPropostaVeiculo,
                                             int PNegociacaoVeiculo, int PNroOs, int PNroLancamento,
                                             int PNroSolicitacao, int PNroLancamentoSol, double PNBSServico,
                                             double dPQuantidade, const QString &sPfUf, const QString &sPfMunicipio,
                                             int iPfCategoriaCliente) override;
    bool EntraComValoresRTCNaRetaguarda(TdmFuncoesGerais &dm, const QString &pModalidade,
                                        const QString &pTipoNfCredDeb) override;
    bool ConsiderarReformaTributaria2025(TdmFuncoesGerais &dm) override;
    QString RetornaSQLItensDaNF(TdmFuncoesGerais &dm, int PNumeroNota, const QString &PSerieNota,
                                const QString &PTipoTransacao, const QString &PTipoItem, int PContadorNota,
                                int iPfEmpresa, int iPfRevenda) override;
    void RetornaIdTabelaGerCst(TdmFuncoesGerais &dm, int &iPfIdCstIs, int &iPfIdCstIbsCbs, int &iPfIdCstRegular,
                               QString &sPfIdReferenciaCst, const QString &sPfTipoTransacao,
                               const QString &sPfCodFornecedor, const QString &sPfCodClassifIs,
                               const QString &sPfCodClassifCbsIbs, const QString &sPfClassTribReg) override;
    QString ConsisteBaseECodCSTReforma(TdmFuncoesGerais &dm, double dPfBaseCbsIbs, double dPfBaseIs,
                                       double dPfValTribCbsReg, double dPfValTribIbsMunReg, double dPfValTribIbsUfReg,
                                       const QString &sCstCbsIbs, const QString &sCstIs,
                                       const QString &sCstReg) override;
    TResultArray BuscaCOD_CLASSIF_CBSIBS(TdmFuncoesGerais &dm, const QString &sPfImposto,
                                         const QString &sPfCOD_CLASSIF_CBSIBS_Atual,
                                         const QString &sPfFiltroGer_CST) override;
    bool InsereMovimentoImpostos(TdmFuncoesGerais &dm, int iPfNumeroNota, const QString &sPfSerieNota,
                                 const QString &sPfTipoTransacao, const QString &sPfTipoItem,
                                 const QString &sPfOrigemDaTabelaImpostos, int iPfContato, int iPfContadorNota,
                                 int iPfNumeroOs, bool bPfEhNFEletronicaServicos, bool bPfFormularioEhNFe,
                                 QString &sPfMensagem, bool &bPfEmitiuNFeDePecas, QString &sPfSQLInsert,
                                 QString &sPfMsgException, int iPfEmpresaDest, int iPfRevendaDest,
                                 int iPfEmpresaOrig, int iPfRevendaOrig) override;
    bool AtualizarImpostosNaCapaDaNF(TdmFuncoesGerais &dm, int iPfNumeroNota, int iPfServidorPublico,
                                     int iPfTipoEnteGov, int iPfTipoOperGov, int iPfContadorNota,
                                     const QString &sPfSerieNota, const QString &sPfTipoTransacao,
                                     double dPfPercentualRedutorGov, bool bPfEhSuframa, bool bPfEhOrgaoPublico,
                                     bool bPfEhZonaFranca, QString &sPfMsgException, int iPfEmpresa, int iPfRevenda,
                                     const QString &sPfIndBemMovelUsado) override;
    void RetornaUfMunicipioCategoriaCliente(TdmFuncoesGerais &dm, int iPfCodigoCliente, int iPfEmpresaDest,
                                            int iPfRevendaDest, int iPfContato, QString &sPfUf,
                                            QString &sPfMunicipio, int &iPfCategoriaCliente,
                                            int &iPfClienteEntrega) override;
    QString BuscaIdMovImp(TdmFuncoesGerais &dm) override;
    int BuscaClienteTomador(TdmFuncoesGerais &dm, int PContato) override;
    void CalculaPCCServico(TdmFuncoesGerais &dm, int iPfContadorItem, int iPfQtdServico,
                           const QString &sPfTipoCalculo, const QString &sPfArredondaTruncaPCC, double dPfValServico,
                           double dPfPAliquota, double &dPfValBaseAcumulada, double &dPfValItemAcumulado,
                           double &dPfValItemCalculado, double &dPfDiferenca) override;
    bool VerificaSeJaTemLancamentoNoOrcamento(TdmFuncoesGerais &dm, int pOrcamento, int pNroLancamento,
                                              int pItemEstoque, int pEmpresa, int pRevenda, int pContato,
                                              int pNroSolicitacao) override;
    void ChamaGravaNotaPecPecaDuasTributacoes(TdmFuncoesGerais &dm, int pEmpresa, int pRevenda,
                                              double pNumeroNotaFiscal, const QString &pSerieNotaFiscal,
                                              const QString &pTipoTransacao, int pContador) override;
};

} // namespace ombrexa
