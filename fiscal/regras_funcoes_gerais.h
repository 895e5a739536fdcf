/*
 * Declares the client-module tax rule object behind IRegrasFiscaisFuncoesGerais. Every override
 * takes the TdmFuncoesGerais module it acts on as its first argument, and the class declares no
 * data members, so one instance can serve any module; InstalaRegrasFiscaisPadrao keeps a single
 * static instance and installs its address. Results come back as the return value, through the
 * non-const reference parameters, or both. Callers must therefore pass variables the call may
 * overwrite, since a temporary cannot bind to those references.
 */
#pragma once

#include "data/regras_fiscais.h"

namespace ombrexa {

// The tax rules of the business client module (TdmFuncoesGerais). Each topic keeps its operations in a source file of its own.
class TRegrasFuncoesGerais : public IRegrasFiscaisFuncoesGerais {
public:
    // DANFE files of the branch's image folder and the gatehouse release of a vehicle proposal.
    bool GravaArquivoDanfe(TdmFuncoesGerais &dm, const QString &PArquivoOrigem, int PCliente, const QString &Pnota,
                           const QString &PSerie) override;
    bool VisualizaArquivoDanfe(TdmFuncoesGerais &dm, const QString &PNomeArquivo) override;
    // pDtLiberacao is a reference the call may overwrite with a date, in addition to the bool
    // answer; the proposal comes before company and branch here.
    bool PortariaLiberada(TdmFuncoesGerais &dm, int pProposta, int pEmpresa, int pRevenda,
                          TDateTime &pDtLiberacao) override;
    // Chart, grid and print helpers of the report screens (widgets of ui/).
    void CorDiasEstoque(TdmFuncoesGerais &dm, const QString &pColuna, const QModelIndex &pAViewInfo,
                        QStyleOptionViewItem &pACanvas) override;
    void AbreFormLegenda(TdmFuncoesGerais &dm, const QString &pCaption, QWidget *pPanel) override;
    // The grid level and chart view arrive as pointers, so these helpers work on the caller's
    // widgets rather than on copies.
    void ConfiguraGrafico(TdmFuncoesGerais &dm, TcxGridLevel *pLevel, int pItem) override;
    void TipoGrafico(TdmFuncoesGerais &dm, const QString &pTipo, int pContador, TcxGridDBChartView *pView) override;
    void AgrupaExpandeGrid(TdmFuncoesGerais &dm, QAbstractButton *pBotao, QTreeView *pView) override;
    // Besides the returned text, AscDesc and IndiceDefault are references the call may overwrite,
    // and Grade is taken by non-const reference, so the caller's grid itself may change.
    QString RetornarIndiceCxGridTAV(TdmFuncoesGerais &dm, QString &AscDesc, bool &IndiceDefault,
                                    TcxDBGridTAV &Grade) override;
    // Shares PadraoRelatorio's title, user, company, branch and five filter texts in the same
    // order, adding only the chart level; keep the two lists aligned when a filter is added.
    void ImprimeGridGrafico(TdmFuncoesGerais &dm, TdxGridReportLink &pLink, TcxGridLevel *pLevelChart,
                            const QString &pTitulo, const QString &pUsuario, const QString &pEmpresa,
                            const QString &pRevenda, const QString &pFiltro1, const QString &pFiltro2,
                            const QString &pFiltro3, const QString &pFiltro4, const QString &pFiltro5) override;
    void PadraoRelatorio(TdmFuncoesGerais &dm, TdxGridReportLink &pLink, const QString &pTitulo,
                         const QString &pUsuario, const QString &pEmpresa, const QString &pRevenda,
                         const QString &pFiltro1, const QString &pFiltro2, const QString &pFiltro3,
                         const QString &pFiltro4, const QString &pFiltro5) override;
    // Interstate ICMS difference and income tax withheld.
    void VeSeCalcICMSOperInter(TdmFuncoesGerais &dm, const QString &PCliente, const QString &PCodCFOP,
                               const QString &Porigem, int PContato, double PValorLiq, double PValIPI,
                               QString &PUFCliente, bool &PCalcICMSOperInter, double &PPctParilhaICMSInter,
                               double &PAliqICMSUFDest, double &PAliqICMSUFEnvol, double &PAliqICMSCombPobre,
                               double &PValICMSPartilUFRem, double &PValICMSPartilUFDest,
                               double &PValICMSCombPobreza, double &PVBCUFDest, double &PBCFCP,
                               double &pPCT_FCP_DIFERIDO, double &pVAL_FCP_DIFERIDO, double &pVAL_FCP_EFETIVO,
                               double &pVAL_ICMS_Normal) override;
    // The call may write the four trailing references; the customer is passed as text while the
    // contact is an int.
    void ConfereEnderecoEntrega(TdmFuncoesGerais &dm, const QString &PCliente, const QString &POrigem, int PContato,
                                QString &pUF_ClienteEntrega, QString &pConsumidorFinal_ClienteEntrega,
                                QString &pContribuinte_ClienteEntrega,
                                QString &pIndicadorPresencao_ClienteEntrega) override;
    // PBaseTotalIR and PSomatorioIRItem are references next to the per-item outputs, so each call
    // may both read and overwrite them; a caller looping over items has to keep the same variables
    // between calls if they are to accumulate.
    void CalculaIrServico(TdmFuncoesGerais &dm, int PClienteEmissaoNFServ, int PContadorItem, int PQtdServico,
                          const QString &PTipoCalculo, double PValTotal, double &PBaseTotalIR, double &PValorIrItem,
                          double &PValorTotalItem, double &PSomatorioIRItem, double &PAliquotaIrServico,
                          const QString &PArredondaTruncaIR) override;
    // Unlike CalculaIrServico, company, note type and the ICMS-retained and public-body flags
    // arrive as text; the call may write seven references, from Pcategoria to PAliquotaIRItem.
    void CalcularIrPecas_PorItem(TdmFuncoesGerais &dm, const QString &PEmpresa, const QString &PTipoNota,
                                 const QString &PSomaICMSRetido, const QString &POrgaoPublico, int PProduto,
                                 int PCliente, double PValTotal, double PValIcmsRetido, QString &Pcategoria,
                                 QString &PDescCategoria, double &PBaseIRItem, double &PBaseTotalIR,
                                 double &PValorIrItem, double &PSomatorioIRItem, double &PAliquotaIRItem) override;
    // The per-total variant may write only PValorIrItem; every other parameter is input.
    void CalcularIrPecas_PorTotal(TdmFuncoesGerais &dm, const QString &PEmpresa, const QString &PTipoNota,
                                  const QString &PTipoServicoS, const QString &PSomaICMSRetido,
                                  const QString &POrgaoPublico, int PIdentificador, int PCliente,
                                  double &PValorIrItem) override;
    // Tax reform (CBS, IBS, IS) and dual taxation of parts.
    QString RetornaFileLogImpostos(TdmFuncoesGerais &dm) override;
    // Its parameters after dm match MontaRequisicaoImpostos one for one and in the same order, so
    // a request field added to one has to be added to the other.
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
    // Takes nothing but the module, so its answer depends only on what dm holds or can reach.
    bool ConsiderarReformaTributaria2025(TdmFuncoesGerais &dm) override;
    // Carries the same seven values, in the same order, as ComandoItensDaNF, but answers plain
    // text where that function answers a TComandoSql with bound values.
    QString RetornaSQLItensDaNF(TdmFuncoesGerais &dm, int PNumeroNota, const QString &PSerieNota,
                                const QString &PTipoTransacao, const QString &PTipoItem, int PContadorNota,
                                int iPfEmpresa, int iPfRevenda) override;
    // The four outputs come first and the five inputs after them, the reverse of most declarations
    // here, so a positional call must not swap the groups.
    void RetornaIdTabelaGerCst(TdmFuncoesGerais &dm, int &iPfIdCstIs, int &iPfIdCstIbsCbs, int &iPfIdCstRegular,
                               QString &sPfIdReferenciaCst, const QString &sPfTipoTransacao,
                               const QString &sPfCodFornecedor, const QString &sPfCodClassifIs,
                               const QString &sPfCodClassifCbsIbs, const QString &sPfClassTribReg) override;
    QString ConsisteBaseECodCSTReforma(TdmFuncoesGerais &dm, double dPfBaseCbsIbs, double dPfBaseIs,
                                       double dPfValTribCbsReg, double dPfValTribIbsMunReg, double dPfValTribIbsUfReg,
                                       const QString &sCstCbsIbs, const QString &sCstIs,
                                       const QString &sCstReg) override;
    // The current code and the CST filter are texts; the answer is a TResultArray, not a single
    // code.
    TResultArray BuscaCOD_CLASSIF_CBSIBS(TdmFuncoesGerais &dm, const QString &sPfImposto,
                                         const QString &sPfCOD_CLASSIF_CBSIBS_Atual,
                                         const QString &sPfFiltroGer_CST) override;
    // Four references may be written besides the bool (message, parts-NFe flag, insert statement
    // text and exception text); the destination company and branch come before the origin pair at
    // the end.
    bool InsereMovimentoImpostos(TdmFuncoesGerais &dm, int iPfNumeroNota, const QString &sPfSerieNota,
                                 const QString &sPfTipoTransacao, const QString &sPfTipoItem,
                                 const QString &sPfOrigemDaTabelaImpostos, int iPfContato, int iPfContadorNota,
                                 int iPfNumeroOs, bool bPfEhNFEletronicaServicos, bool bPfFormularioEhNFe,
                                 QString &sPfMensagem, bool &bPfEmitiuNFeDePecas, QString &sPfSQLInsert,
                                 QString &sPfMsgException, int iPfEmpresaDest, int iPfRevendaDest,
                                 int iPfEmpresaOrig, int iPfRevendaOrig) override;
    // Only sPfMsgException is an output; company and branch follow it, unlike the leading company
    // in most other calls.
    bool AtualizarImpostosNaCapaDaNF(TdmFuncoesGerais &dm, int iPfNumeroNota, int iPfServidorPublico,
                                     int iPfTipoEnteGov, int iPfTipoOperGov, int iPfContadorNota,
                                     const QString &sPfSerieNota, const QString &sPfTipoTransacao,
                                     double dPfPercentualRedutorGov, bool bPfEhSuframa, bool bPfEhOrgaoPublico,
                                     bool bPfEhZonaFranca, QString &sPfMsgException, int iPfEmpresa, int iPfRevenda,
                                     const QString &sPfIndBemMovelUsado) override;
    // The call may write the UF, municipality and category that ChamaAPICalculoMovimentoImpostos
    // takes as its last three inputs, with matching types, plus the delivery customer.
    void RetornaUfMunicipioCategoriaCliente(TdmFuncoesGerais &dm, int iPfCodigoCliente, int iPfEmpresaDest,
                                            int iPfRevendaDest, int iPfContato, QString &sPfUf,
                                            QString &sPfMunicipio, int &iPfCategoriaCliente,
                                            int &iPfClienteEntrega) override;
    QString BuscaIdMovImp(TdmFuncoesGerais &dm) override;
    int BuscaClienteTomador(TdmFuncoesGerais &dm, int PContato) override;
    // dPfValBaseAcumulada and dPfValItemAcumulado are references beside the per-item result and
    // the difference, so totals carry across items only when the caller reuses the same variables.
    void CalculaPCCServico(TdmFuncoesGerais &dm, int iPfContadorItem, int iPfQtdServico,
                           const QString &sPfTipoCalculo, const QString &sPfArredondaTruncaPCC, double dPfValServico,
                           double dPfPAliquota, double &dPfValBaseAcumulada, double &dPfValItemAcumulado,
                           double &dPfValItemCalculado, double &dPfDiferenca) override;
    bool VerificaSeJaTemLancamentoNoOrcamento(TdmFuncoesGerais &dm, int pOrcamento, int pNroLancamento,
                                              int pItemEstoque, int pEmpresa, int pRevenda, int pContato,
                                              int pNroSolicitacao) override;
    // The invoice number is a double here while the other invoice calls take an int; the call is
    // void, so any result stays behind the module.
    void ChamaGravaNotaPecPecaDuasTributacoes(TdmFuncoesGerais &dm, int pEmpresa, int pRevenda,
                                              double pNumeroNotaFiscal, const QString &pSerieNotaFiscal,
                                              const QString &pTipoTransacao, int pContador) override;
    // Additional-value apportionment, relief reasons and parts origin (funcoes_gerais_rateio_desoneracao.cpp).
    void RateioDadosAdicionais(TdmFuncoesGerais &dm, TDataSet &dtsTabelaRateio, int PContato, const QString &POrigem,
                               const QString &PEmpresa, const QString &PRevenda, double PTotalPecas,
                               const QString &QuantidadeQTde) override;
    bool ProcuraStringEmString(TdmFuncoesGerais &dm, const QString &pCampo, const QString &pCaracter) override;
    QString MotivosDesoneracaoAceitos(TdmFuncoesGerais &dm, const QString &sPCST) override;
    QString DescricaoMotivosDesoneracao(TdmFuncoesGerais &dm, const QString &sPLista) override;
    // sPErro is the only output, next to the bool answer.
    bool VerificaMotivoDesoneracaoPorCST(TdmFuncoesGerais &dm, const QString &sPCST,
                                         const QString &sPMotivoDesoneracao, QString &sPErro) override;
    // percentual may be written through the reference; origem is the last, input-only parameter.
    bool CalculaPercentualOrigemPeca(TdmFuncoesGerais &dm, int pEmpresa, int pRevenda, double &percentual,
                                     const QString &origem) override;
};

} // namespace ombrexa
