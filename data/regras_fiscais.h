/*
 * Declares the seams through which the four data modules hand their tax, pricing, report and stock
 * work to rule objects installed at start-up, along with the installer and the accessors that
 * reach them. Each interface mirrors one module, and each operation takes that module by reference
 * as its first argument. An implementation therefore works on the module it was called on without
 * holding a pointer of its own. Types from other folders are only forward-declared, since they
 * appear as references, pointers or a declared return type. The accessors raise until the matching
 * pointer is set.
 */
#pragma once

#include <QString>
#include <array>

#include "platform/core/datetime.h"

// The Qt widget and view types are only declared, because the report operations take them by
// pointer or reference.
class QAbstractButton;
class QModelIndex;
class QStyleOptionViewItem;
class QTreeView;
class QWidget;

#include "platform/core/datetime.h"

namespace ombrexa {

// BuscaUltimaNotaCompra returns TPacoteDados by value, so a caller needs its full definition from
// another header; the declaration alone is enough here.
struct TPacoteDados;
class TMessageCallback;
class TdmFuncoesGerais;
class TdmFuncoesGeraisServer;
class TdmGeral;
class TdmGeralServer;
class TMessageCallback;
class TcxDBGridTAV;
class TcxGridDBChartView;
class TcxGridLevel;
class TdxGridReportLink;
class TSQLConnection;
class TDataSet;
struct TPacoteDados;
struct TContextoInsercaoPecas;
struct TColunasSelecaoPecas;
class TMessageCallback;

// The tax rules of the data modules (CFOP, tax codes, prices, ICMS, reform rows, fiscal settings of a branch) are
// built in fiscal/, above this folder. Each module keeps its methods, so callers go on writing
// dmFuncoesGeraisServer->GravaArquivoXML(...); the method hands over to the rules installed at the program's start
// (and by the test set-up). One interface per module; each operation receives the module it was called on.

class IRegrasFiscaisGeral {
public:
    // Declares no operation, but keeps the virtual destructor so an implementation deleted through
    // this pointer is destroyed fully.
    virtual ~IRegrasFiscaisGeral() = default;
};

class IRegrasFiscaisGeralServer {
public:
    // Every operation is pure virtual, so an implementation must define all of them before it can
    // be instantiated and installed.
    virtual ~IRegrasFiscaisGeralServer() = default;

    // Last purchase's ICMS-ST and base-reduction benefit code.
    virtual TPacoteDados BuscaUltimaNotaCompra(TdmGeralServer &dm, int PEmpresa, int PRevenda,
                                               const QString &PCodigoProduto, const QString &PTipoProduto,
                                               TDateTime PDataEntSai) = 0;
    virtual QString RetornaCodBenefFiscalRBC(TdmGeralServer &dm, int pEmpresa, int pRevenda, int pCliente,
                                             int PCodTributacao, const QString &pTipoTransacao, const QString &pUF,
                                             const QString &PNCM, int PIndicadorPresenca) = 0;
    // Takes only the module, so its answer comes from the module's own state and connection.
    virtual bool EncerrarOSPorSolicitacaoScania(TdmGeralServer &dm) = 0;
    // Dual taxation of service-order parts.
    // Gives each linked quantity of the order's part back to its entry line and deletes the part's links, each row's
    // give-back and deletion committed together; true also when dual taxation is off, false when any row failed.
    virtual bool ExclusaoItemOS(TdmGeralServer &dm, int Empresa, int Revenda, int Contato, int NroSolicitacao,
                                int NroLancamento) = 0;
    // Tax codes, CFOP, rates and ISSQN rounding; cost, promotion and replacement prices; presumed credit; stock
    // movement, discounts and loyalty cost (the methods of TdmGeralServer with the same names).
    virtual int RetornaCFO(TdmGeralServer &dm, int Empresa, int Revenda, const QString &UF,
                           const QString &TipoTransacao, int Cliente, int Tributacao, const QString &TipoItem,
                           const QString &UFForaMunicipio, const QString &NCM, int PIndicadorPresenca,
                           double EndClienteEmissaoNF) = 0;
    // Answers a tax code and takes vCodigoBeneficioFiscal by non-const reference, so a benefit
    // code can come back beside it.
    virtual int RetornaCodTributacaoBenef(TdmGeralServer &dm, int Empresa, int Revenda, const QString &TipoTransacao,
                                          int CodTributacao, QString &vCodigoBeneficioFiscal, int pCodCliente,
                                          const QString &NCM, int PIndicadorPresenca) = 0;
    // Neither this nor RetornaSubstituicao takes a branch, only the company and the tax code.
    virtual QString RetornaCodigoCST(TdmGeralServer &dm, int PEmpresa, int PCodTributacao) = 0;
    virtual QString RetornaSubstituicao(TdmGeralServer &dm, int PEmpresa, int PCodTributacao) = 0;
    // Returns nothing. Its four references come in the order rates first (PctPISRefNCM,
    // PctCOFINSRefNCM), then bases.
    virtual void RetornaPctPisPctCofins(TdmGeralServer &dm, int Empresa, int Revenda, const QString &UF,
                                        const QString &TipoTransacao, int Cliente, int Tributacao,
                                        const QString &TipoItem, const QString &UFForaMunicipio, const QString &NCM,
                                        double &PctPISRefNCM, double &PctCOFINSRefNCM, double &PBasePISNCM,
                                        double &PBaseCOFINSNCM) = 0;
    virtual bool ItemTributaIPI(TdmGeralServer &dm, int PEmpresa, int CodigoInterno) = 0;
    // Takes the CFOP before company and branch, unlike most operations here, which lead with
    // company and branch; swapping them still compiles.
    virtual double BuscaAliquotaICMS(TdmGeralServer &dm, int PCfop, int pEmpresa, int pRevenda) = 0;
    virtual double BuscaAliquotaFCPSTARecolher(TdmGeralServer &dm, int pEmpresa, int pRevenda, int PCFOP,
                                               const QString &PUFFornecedor) = 0;
    // The rounding choice arrives as text, not as a flag.
    virtual double ArredondamentoISSQN(TdmGeralServer &dm, const QString &PArredondaISSQN, double PBaseISSQN,
                                       double PAliquotaISSQN) = 0;
    virtual bool AchouSchemaNfe(TdmGeralServer &dm) = 0;
    // Gives the presence indicator back as an int and final consumer as text, along with the
    // free-trade-zone flag, all by reference. PUFRevenda is the one input among them.
    virtual void RetornaIndPresEConsFinal(TdmGeralServer &dm, int PEmpresa, int PRevenda, int PContato,
                                          int &PIndPres, QString &PConsFinal, const QString &PUFRevenda,
                                          bool &PEhZonaFrancaManaus) = 0;
    // Returns a double and also fills five references: exempt, other, base, reduced ICMS and the
    // substitution flag. PArredonda and PBCReduz are text inputs.
    virtual double CalculaICMSFSEE(TdmGeralServer &dm, const QString &PArredonda, const QString &PBCReduz,
                                   double PValor, double PAliq_ICMS, int PCodtributacao, double &PValIsento,
                                   double &PValOutros, double &PValBase, double &PICMS_Reduzido,
                                   bool &PSubstituicao) = 0;
    // CalculaPrecoCusto, CalculaPrecoAcrescimo and CalculaCustoReposicao are all keyed by company,
    // branch and stock item. Only the first two also take a transaction type.
    virtual double CalculaPrecoCusto(TdmGeralServer &dm, int Empresa, int Revenda, int ItemEstoque,
                                     const QString &TipoTransacao, int pCliente) = 0;
    virtual double CalculaPrecoAcrescimo(TdmGeralServer &dm, int PEmpresa, int PRevenda, int PItemEstoque,
                                         const QString &PTipoTransacao, double PValor) = 0;
    virtual double CalculaCustoReposicao(TdmGeralServer &dm, int Empresa, int Revenda, int ItemEstoque) = 0;
    // Answers an int and gives the promotion price back through PrecoPromocao. The date arrives as
    // text, not as TDateTime.
    virtual int ItemEmPromocao(TdmGeralServer &dm, int PEmpresa, int PRevenda, int CodigoInterno,
                               double &PrecoPromocao, const QString &PData) = 0;
    virtual QString RetornaCodBenefCredPresumido(TdmGeralServer &dm, int pEmpresa, int pRevenda, int pCliente,
                                                 int PCodTributacao, const QString &pTipoTransacao,
                                                 const QString &pUF, const QString &PNCM,
                                                 int PIndicadorPresenca) = 0;
    // Returns nothing; pAliqICMSEFetiva and pValCredPresumido are the reference outputs.
    virtual void CalculaValorCredPresumido(TdmGeralServer &dm, double pBaseICMS, double pAliqICMS, double pValICMS,
                                           int PCodFiscal, double &pAliqICMSEFetiva, double &pValCredPresumido) = 0;
    // The only operation of this interface that receives a TSQLConnection besides the module;
    // UsaTransacao is handed to the implementation with it.
    virtual double MovimentaItem(TdmGeralServer &dm, TSQLConnection *PConexao, int PEmpresa, int PRevenda,
                                 int Codigo_Interno, const QString &PCampo, const QString &Opcao, double Quantidade,
                                 bool UsaTransacao) = 0;
    virtual bool LancaEncerramentoItem(TdmGeralServer &dm, int PEmpresa, int PRevenda, int Codigo_Interno,
                                       const QString &pDataInicialMovimento, bool pEncerramento) = 0;
    // Keyed by the same company, branch, contact, request and entry as ExclusaoItemOS, with a
    // quantity added.
    virtual bool DevolveItemOS(TdmGeralServer &dm, int Empresa, int Revenda, int Contato, int NroSolicitacao,
                               int NroLancamento, double Quantidade) = 0;
    // Answers an int code and takes the price, the discount percentage, the client, the policy and
    // OrigemContato alongside the item.
    virtual int Desconto_Individual(TdmGeralServer &dm, int Item_Estoque, double Pct_Desconto, double Vlr_Peca,
                                    bool VerificarPermissaoItem, int Nro_cliente, int Politica,
                                    const QString &OrigemContato) = 0;
    // Works on one item; CalculaCustoFidelidadeDataset takes a whole package by non-const
    // reference, which it may change.
    virtual double CalculaCustoFidelidade(TdmGeralServer &dm, int PEmpresa, int PRevenda, int Codigo_Interno,
                                          double Perc_Lote, bool pGeral) = 0;
    virtual int ImpressoraRomaneio(TdmGeralServer &dm, int Item_Estoque) = 0;
    virtual void CalculaCustoFidelidadeDataset(TdmGeralServer &dm, TPacoteDados &pCds) = 0;
    // Messages for the user go through the callback the caller passes in.
    virtual bool GravaPecaPendenteOS(TdmGeralServer &dm, int Empresa, int Revenda, int Contato, int Nro_Solicitacao,
                                     int Nro_Lancamento, int Nro_OS, TMessageCallback *cbPfMensagem) = 0;
};

// Four texts answered by the classification choice: "S"/"N", the classification, its CST, unused.
using TResultArray = std::array<QString, 4>;

class IRegrasFiscaisFuncoesGerais {
public:
    virtual ~IRegrasFiscaisFuncoesGerais() = default;

    // DANFE files of the branch's image folder and the gatehouse release of a vehicle proposal.
    virtual bool GravaArquivoDanfe(TdmFuncoesGerais &dm, const QString &PArquivoOrigem, int PCliente,
                                   const QString &Pnota, const QString &PSerie) = 0;
    virtual bool VisualizaArquivoDanfe(TdmFuncoesGerais &dm, const QString &PNomeArquivo) = 0;
    // pDtLiberacao is a non-const reference beside the bool answer, so a release date can come
    // back with it.
    virtual bool PortariaLiberada(TdmFuncoesGerais &dm, int pProposta, int pEmpresa, int pRevenda,
                                  TDateTime &pDtLiberacao) = 0;
    // Chart, grid and print helpers of the report screens (widgets of ui/).
    virtual void CorDiasEstoque(TdmFuncoesGerais &dm, const QString &pColuna, const QModelIndex &pAViewInfo,
                                QStyleOptionViewItem &pACanvas) = 0;
    virtual void AbreFormLegenda(TdmFuncoesGerais &dm, const QString &pCaption, QWidget *pPanel) = 0;
    virtual void ConfiguraGrafico(TdmFuncoesGerais &dm, TcxGridLevel *pLevel, int pItem) = 0;
    virtual void TipoGrafico(TdmFuncoesGerais &dm, const QString &pTipo, int pContador, TcxGridDBChartView *pView) = 0;
    virtual void AgrupaExpandeGrid(TdmFuncoesGerais &dm, QAbstractButton *pBotao, QTreeView *pView) = 0;
    // Returns the index text and gives AscDesc and IndiceDefault back by reference.
    virtual QString RetornarIndiceCxGridTAV(TdmFuncoesGerais &dm, QString &AscDesc, bool &IndiceDefault,
                                            TcxDBGridTAV &Grade) = 0;
    // Differs from PadraoRelatorio by the extra chart level. Both take title, user, company,
    // branch and five filter texts, all as strings.
    virtual void ImprimeGridGrafico(TdmFuncoesGerais &dm, TdxGridReportLink &pLink, TcxGridLevel *pLevelChart,
                                    const QString &pTitulo, const QString &pUsuario, const QString &pEmpresa,
                                    const QString &pRevenda, const QString &pFiltro1, const QString &pFiltro2,
                                    const QString &pFiltro3, const QString &pFiltro4, const QString &pFiltro5) = 0;
    virtual void PadraoRelatorio(TdmFuncoesGerais &dm, TdxGridReportLink &pLink, const QString &pTitulo,
                                 const QString &pUsuario, const QString &pEmpresa, const QString &pRevenda,
                                 const QString &pFiltro1, const QString &pFiltro2, const QString &pFiltro3,
                                 const QString &pFiltro4, const QString &pFiltro5) = 0;
    // Interstate ICMS difference and income tax withheld.
    virtual void VeSeCalcICMSOperInter(TdmFuncoesGerais &dm, const QString &PCliente, const QString &PCodCFOP,
                                       const QString &Porigem, int PContato, double PValorLiq, double PValIPI,
                                       QString &PUFCliente, bool &PCalcICMSOperInter, double &PPctParilhaICMSInter,
                                       double &PAliqICMSUFDest, double &PAliqICMSUFEnvol, double &PAliqICMSCombPobre,
                                       double &PValICMSPartilUFRem, double &PValICMSPartilUFDest,
                                       double &PValICMSCombPobreza, double &PVBCUFDest, double &PBCFCP,
                                       double &pPCT_FCP_DIFERIDO, double &pVAL_FCP_DIFERIDO,
                                       double &pVAL_FCP_EFETIVO, double &pVAL_ICMS_Normal) = 0;
    // Four QString references carry the delivery address's UF, final-consumer, taxpayer and
    // presence values back. POrigem and PContato select the contact.
    virtual void ConfereEnderecoEntrega(TdmFuncoesGerais &dm, const QString &PCliente, const QString &POrigem,
                                        int PContato, QString &pUF_ClienteEntrega,
                                        QString &pConsumidorFinal_ClienteEntrega,
                                        QString &pContribuinte_ClienteEntrega,
                                        QString &pIndicadorPresencao_ClienteEntrega) = 0;
    // Takes PBaseTotalIR and PSomatorioIRItem by reference beside the per-item outputs, so the
    // same variables can be passed on each item's call.
    virtual void CalculaIrServico(TdmFuncoesGerais &dm, int PClienteEmissaoNFServ, int PContadorItem,
                                  int PQtdServico, const QString &PTipoCalculo, double PValTotal,
                                  double &PBaseTotalIR, double &PValorIrItem, double &PValorTotalItem,
                                  double &PSomatorioIRItem, double &PAliquotaIrServico,
                                  const QString &PArredondaTruncaIR) = 0;
    // The per-item form fills the category and IR values for one product. The per-total form
    // (CalcularIrPecas_PorTotal) only fills PValorIrItem. Both take the company as text.
    virtual void CalcularIrPecas_PorItem(TdmFuncoesGerais &dm, const QString &PEmpresa, const QString &PTipoNota,
                                         const QString &PSomaICMSRetido, const QString &POrgaoPublico, int PProduto,
                                         int PCliente, double PValTotal, double PValIcmsRetido, QString &Pcategoria,
                                         QString &PDescCategoria, double &PBaseIRItem, double &PBaseTotalIR,
                                         double &PValorIrItem, double &PSomatorioIRItem,
                                         double &PAliquotaIRItem) = 0;
    virtual void CalcularIrPecas_PorTotal(TdmFuncoesGerais &dm, const QString &PEmpresa, const QString &PTipoNota,
                                          const QString &PTipoServicoS, const QString &PSomaICMSRetido,
                                          const QString &POrgaoPublico, int PIdentificador, int PCliente,
                                          double &PValorIrItem) = 0;
    // Tax reform (CBS, IBS, IS) and dual taxation of parts.
    virtual QString RetornaFileLogImpostos(TdmFuncoesGerais &dm) = 0;
    // Answers a text, and no argument is a reference, so the result comes back only through that
    // text. PRealizaGravacao is text, not a bool.
    virtual QString ChamaAPICalculoMovimentoImpostos(
        TdmFuncoesGerais &dm, int PEmpresa, int PRevenda, const QString &PTipoTransacao,
        const QString &POrigemDaTabelaImpostos, const QString &PRealizaGravacao, int PContato, int PCodigoCliente,
        const QString &PVeiculoServico, int PItemEstoque, int POrdemDoItem, const QString &PNCM, double PBaseCalculo,
        int PPropostaVeiculo, int PNegociacaoVeiculo, int PNroOs, int PNroLancamento, int PNroSolicitacao,
        int PNroLancamentoSol, double PNBSServico, double dPQuantidade, const QString &sPfUf,
        const QString &sPfMunicipio, int iPfCategoriaCliente) = 0;
    virtual bool EntraComValoresRTCNaRetaguarda(TdmFuncoesGerais &dm, const QString &pModalidade,
                                                const QString &pTipoNfCredDeb) = 0;
    virtual bool ConsiderarReformaTributaria2025(TdmFuncoesGerais &dm) = 0;
    virtual QString RetornaSQLItensDaNF(TdmFuncoesGerais &dm, int PNumeroNota, const QString &PSerieNota,
                                        const QString &PTipoTransacao, const QString &PTipoItem, int PContadorNota,
                                        int iPfEmpresa, int iPfRevenda) = 0;
    // The three ids and the reference text are outputs and come first in the list, before the
    // filter inputs.
    virtual void RetornaIdTabelaGerCst(TdmFuncoesGerais &dm, int &iPfIdCstIs, int &iPfIdCstIbsCbs,
                                       int &iPfIdCstRegular, QString &sPfIdReferenciaCst,
                                       const QString &sPfTipoTransacao, const QString &sPfCodFornecedor,
                                       const QString &sPfCodClassifIs, const QString &sPfCodClassifCbsIbs,
                                       const QString &sPfClassTribReg) = 0;
    // Answers a text from three bases, three regular values and three CST codes, none of them
    // references.
    virtual QString ConsisteBaseECodCSTReforma(TdmFuncoesGerais &dm, double dPfBaseCbsIbs, double dPfBaseIs,
                                               double dPfValTribCbsReg, double dPfValTribIbsMunReg,
                                               double dPfValTribIbsUfReg, const QString &sCstCbsIbs,
                                               const QString &sCstIs, const QString &sCstReg) = 0;
    // Returns the four-text TResultArray declared above instead of using reference outputs.
    virtual TResultArray BuscaCOD_CLASSIF_CBSIBS(TdmFuncoesGerais &dm, const QString &sPfImposto,
                                                 const QString &sPfCOD_CLASSIF_CBSIBS_Atual,
                                                 const QString &sPfFiltroGer_CST) = 0;
    // Reports through the bool and four references: sPfMensagem, bPfEmitiuNFeDePecas, sPfSQLInsert
    // and sPfMsgException. Destination and origin company and branch are separate arguments, so
    // they may differ.
    virtual bool InsereMovimentoImpostos(TdmFuncoesGerais &dm, int iPfNumeroNota, const QString &sPfSerieNota,
                                         const QString &sPfTipoTransacao, const QString &sPfTipoItem,
                                         const QString &sPfOrigemDaTabelaImpostos, int iPfContato,
                                         int iPfContadorNota, int iPfNumeroOs, bool bPfEhNFEletronicaServicos,
                                         bool bPfFormularioEhNFe, QString &sPfMensagem, bool &bPfEmitiuNFeDePecas,
                                         QString &sPfSQLInsert, QString &sPfMsgException, int iPfEmpresaDest,
                                         int iPfRevendaDest, int iPfEmpresaOrig, int iPfRevendaOrig) = 0;
    // sPfMsgException is the only reference; the reducer percentage and the three public-body
    // flags are inputs.
    virtual bool AtualizarImpostosNaCapaDaNF(TdmFuncoesGerais &dm, int iPfNumeroNota, int iPfServidorPublico,
                                             int iPfTipoEnteGov, int iPfTipoOperGov, int iPfContadorNota,
                                             const QString &sPfSerieNota, const QString &sPfTipoTransacao,
                                             double dPfPercentualRedutorGov, bool bPfEhSuframa,
                                             bool bPfEhOrgaoPublico, bool bPfEhZonaFranca, QString &sPfMsgException,
                                             int iPfEmpresa, int iPfRevenda, const QString &sPfIndBemMovelUsado) = 0;
    // Fills UF, municipality, client category and delivery client by reference. The first three
    // match the sPfUf, sPfMunicipio and iPfCategoriaCliente inputs of
    // ChamaAPICalculoMovimentoImpostos.
    virtual void RetornaUfMunicipioCategoriaCliente(TdmFuncoesGerais &dm, int iPfCodigoCliente, int iPfEmpresaDest,
                                                    int iPfRevendaDest, int iPfContato, QString &sPfUf,
                                                    QString &sPfMunicipio, int &iPfCategoriaCliente,
                                                    int &iPfClienteEntrega) = 0;
    virtual QString BuscaIdMovImp(TdmFuncoesGerais &dm) = 0;
    virtual int BuscaClienteTomador(TdmFuncoesGerais &dm, int PContato) = 0;
    // Keeps the accumulated base and item values in references, so a caller passes the same
    // variables for every service item.
    virtual void CalculaPCCServico(TdmFuncoesGerais &dm, int iPfContadorItem, int iPfQtdServico,
                                   const QString &sPfTipoCalculo, const QString &sPfArredondaTruncaPCC,
                                   double dPfValServico, double dPfPAliquota, double &dPfValBaseAcumulada,
                                   double &dPfValItemAcumulado, double &dPfValItemCalculado,
                                   double &dPfDiferenca) = 0;
    virtual bool VerificaSeJaTemLancamentoNoOrcamento(TdmFuncoesGerais &dm, int pOrcamento, int pNroLancamento,
                                                      int pItemEstoque, int pEmpresa, int pRevenda, int pContato,
                                                      int pNroSolicitacao) = 0;
    // The invoice number is a double here, while the other invoice operations take it as int.
    virtual void ChamaGravaNotaPecPecaDuasTributacoes(TdmFuncoesGerais &dm, int pEmpresa, int pRevenda,
                                                      double pNumeroNotaFiscal, const QString &pSerieNotaFiscal,
                                                      const QString &pTipoTransacao, int pContador) = 0;
    // Additional-value apportionment, relief reasons and the parts-origin policy (the methods of TdmFuncoesGerais with
    // the same names).
    virtual void RateioDadosAdicionais(TdmFuncoesGerais &dm, TDataSet &dtsTabelaRateio, int PContato,
                                       const QString &POrigem, const QString &PEmpresa, const QString &PRevenda,
                                       double PTotalPecas, const QString &QuantidadeQTde) = 0;
    // Takes only texts besides the module.
    virtual bool ProcuraStringEmString(TdmFuncoesGerais &dm, const QString &pCampo, const QString &pCaracter) = 0;
    virtual QString MotivosDesoneracaoAceitos(TdmFuncoesGerais &dm, const QString &sPCST) = 0;
    virtual QString DescricaoMotivosDesoneracao(TdmFuncoesGerais &dm, const QString &sPLista) = 0;
    // sPErro is a reference beside the bool, so a refusal text can come back with false.
    virtual bool VerificaMotivoDesoneracaoPorCST(TdmFuncoesGerais &dm, const QString &sPCST,
                                                 const QString &sPMotivoDesoneracao, QString &sPErro) = 0;
    // percentual is the output reference, and the origem input follows it in the list.
    virtual bool CalculaPercentualOrigemPeca(TdmFuncoesGerais &dm, int pEmpresa, int pRevenda, double &percentual,
                                             const QString &origem) = 0;
};

class IRegrasFiscaisFuncoesGeraisServer {
public:
    virtual ~IRegrasFiscaisFuncoesGeraisServer() = default;

    // "90" when the branch's normal UF is served by a virtual authorizer ("SV"), else empty.
    virtual QString TipoAutorizadorNFe(TdmFuncoesGeraisServer &dm, int pEmpresa, int pRevenda) = 0;
    // The cancellation and event addresses of the branch's contingency UF for the current environment, written
    // into the settings object. Database errors raise.
    virtual void BuscaUrlsEventoNFe(TdmFuncoesGeraisServer &dm, int pEmpresa, int pRevenda) = 0;
    // Writes pXml as {pPasta}/{pNome}-{pSufixo}.xml; never raises.
    virtual void GravaArquivoXML(TdmFuncoesGeraisServer &dm, const QString &pPasta, const QString &pNome,
                                 const QString &pXml, const QString &pSufixo) = 0;

    // Fiscal printer control file, grid layouts and price history.
    // True when the register may print; every refusal but a missing printer row is told through the callback.
    virtual bool ImpressoraFiscalOK(TdmFuncoesGeraisServer &dm, const QString &PCaixa,
                                    TMessageCallback *cbPfMensagem) = 0;
    // The printer's last Z reduction as texts; "0" counters and the date-time 0 when none is recorded.
    virtual void RetornaDadosUltimaRedZKestor(TdmFuncoesGeraisServer &dm, const QString &Pimpressora,
                                              QString &PDataReducao, QString &PUltimaContadorReducaoZ,
                                              QString &PUltimaContadorCOO, QString &PUltimaContadorCRO,
                                              QString &PUltimaVendaBruta) = 0;
    // Takes the counters as int and gross sales as double, whereas RetornaDadosUltimaRedZKestor
    // gives those same values back as texts.
    virtual bool PodeRecomporArquivoEcfSC(TdmFuncoesGeraisServer &dm, int PContadorReducaoZ, int PContadorCRO,
                                          double PVendaBruta, const QString &PConteudo,
                                          const QString &PSerieOuValor, const QString &PImpressora) = 0;
    // Rewrites the control file; a missing file or a failed write raises and leaves the old file in place.
    virtual void AtualizaVendaBrutaEcf(TdmFuncoesGeraisServer &dm, const QString &PPastaArqCriptECF,
                                       const QString &PSerieECF, double PGrandeTotal) = 0;
    // Layouts of a grid view per user, unit and counter in GER_GRID_USUARIO; database errors raise.
    virtual void GravaPadraoGrid(TdmFuncoesGeraisServer &dm, int pUsuario, const QString &pUnit,
                                 TcxDBGridTAV &pView, int iLcPContador, const QString &sLcPDesConfiguracao) = 0;
    // Reads back by user, unit and counter, taking no description, unlike GravaPadraoGrid.
    virtual void RestauraPadraoGrid(TdmFuncoesGeraisServer &dm, int pUsuario, const QString &pUnit,
                                    TcxDBGridTAV &pView, int pContador) = 0;
    // The public price of the processing date; false on any failure (told through the callback unless bPfAgenda).
    virtual bool GravaPrecoHistorico(TdmFuncoesGeraisServer &dm, int pEmpresa, int pItemEstoque, double pPreco,
                                     TMessageCallback *cbPfMensagem, bool bPfAgenda) = 0;
    // Income tax, CSTs, invoice totals, business days and business switches.
    virtual double BuscaAliquotaIR(TdmFuncoesGeraisServer &dm, int PCliente, const QString &PTipo) = 0;
    // RetornaCSTIPI and RetornaCSTPisCofins take company and branch as text, not int.
    virtual QString RetornaCSTIPI(TdmFuncoesGeraisServer &dm, const QString &PEmpresa, const QString &PRevenda,
                                  const QString &PTipoTransacao, const QString &PCFOP,
                                  const QString &PPessoaFisicaJurica, const QString &PComSemValorIPI,
                                  const QString &PPosicaoFiscal, const QString &PComSemBaseIPI) = 0;
    // Besides the answer, it fills sPfNatOperacaoCred and sPfNAT_REC by reference, with the input
    // PComSemBasePisCofins placed between them.
    virtual QString RetornaCSTPisCofins(TdmFuncoesGeraisServer &dm, const QString &PEmpresa, const QString &PRevenda,
                                        const QString &PTipoTransacao, const QString &PCFOP,
                                        const QString &PPessoaFisicaJurica, const QString &PComSemValorPisCofins,
                                        const QString &PPosicaoFiscal, QString &sPfNatOperacaoCred,
                                        const QString &PComSemBasePisCofins, QString &sPfNAT_REC) = 0;
    // Decides from base, CFOP, subtype and person type only, with no company or branch.
    virtual QString RetornaCSTPisCofinsPorRegra(TdmFuncoesGeraisServer &dm, double PBasePisCofins,
                                                const QString &PCFOP, const QString &PSubTipo,
                                                const QString &PPessoaFisJur) = 0;
    // cdsPCapa is const, so totals cannot be written back into the header package through this
    // parameter.
    virtual void TotalizaNF(TdmFuncoesGeraisServer &dm, const TPacoteDados &cdsPCapa) = 0;
    // Takes the reference date and answers the result date, both as text. The three flags govern
    // Saturdays, half days and calendar days.
    virtual QString ProximoDiaUtil(TdmFuncoesGeraisServer &dm, int iLcEmpresa, int iLcRevenda, int iLcQtdDias,
                                   const QString &pParamDataReferencia, bool bLcParamConsiderarSabado,
                                   bool bLcParamConsiderarMeioExpediente, bool bLcDiasCorridos) = 0;
    // Business switches: UtilizaDataLake takes the company alone, the others take company and
    // branch.
    virtual bool UtilizaDataLake(TdmFuncoesGeraisServer &dm, int PEmpresa) = 0;
    virtual bool UtilizaCardex(TdmFuncoesGeraisServer &dm, int PEmpresa, int PRevenda) = 0;
    virtual bool UtilizaPagarme(TdmFuncoesGeraisServer &dm, int PEmpresa, int PRevenda) = 0;
    virtual bool UtilizaWebVeiculos(TdmFuncoesGeraisServer &dm, int PEmpresa, int PRevenda) = 0;
    virtual bool UsaPrecoMarkUp(TdmFuncoesGeraisServer &dm, int PEmpresa, int PRevenda) = 0;
    virtual bool UsaSMS(TdmFuncoesGeraisServer &dm, int PEmpresa, int PRevenda) = 0;
    // Gives the presence indicator and a bool final-consumer flag back by reference.
    // RetornaIndPresEConsFinal in the GeralServer rules gives final consumer as text instead, and
    // also takes a UF.
    virtual void RetornaIndicadorPresencaConsumidorFinal(TdmFuncoesGeraisServer &dm, int PEmpresa, int PRevenda,
                                                         int PContato, const QString &POrigem,
                                                         int &PIndicadorPresenca, bool &PConsumidorFinal) = 0;
    virtual int RetornaIndTotCFOP(TdmFuncoesGeraisServer &dm, int pEmpresa, int pRevenda, int pCFOP) = 0;
    virtual QString RetornaUFCliente(TdmFuncoesGeraisServer &dm, int Empresa, int Revenda, int Cliente) = 0;
    // Returns a text and takes the provider name and a message callback.
    virtual QString EnviaSMS(TdmFuncoesGeraisServer &dm, int iPfEmpresa, int iPfRevenda, int iPfContato,
                             const QString &sPfProvedor, TMessageCallback *cbPfMensagem) = 0;
    virtual int CalculaKmMedia(TdmFuncoesGeraisServer &dm, double pKm, TDateTime pDataVenda) = 0;
    // Weighted moving averages of stock taxes.
    virtual void BuscaMediaImpostos(TdmFuncoesGeraisServer &dm, int pEmpresa, int pRevenda, int PitemEstoque,
                                    TDateTime pDtaInicio, TDateTime pDtaFim, const QString &pPastaLog) = 0;
    virtual QString EscreveLogSemData(TdmFuncoesGeraisServer &dm, const QString &sLcArquivo,
                                      const QString &sLcErro) = 0;
    // ICMS relief.
    virtual QString RetornaICMSDESONERADO_NOVAFORMULA(TdmFuncoesGeraisServer &dm, int PCodigoClienteNFrm) = 0;
    // The three ICMS-relief calculations all take a callback and the presence indicator. The item
    // and vehicle forms take the final-consumer flag; the free-discount form takes the PIS plus
    // COFINS value instead.
    virtual double CalculaICMSItem(TdmFuncoesGeraisServer &dm, int PCodigoItem, int PCodigoCliente,
                                   const QString &PCodigoTransacao, double PValLiquidoItem_I,
                                   TMessageCallback *cbPfMensagem, int pEmpresa, int pRevenda, int PIndicadorPresenca,
                                   bool PConsumidorFinal) = 0;
    virtual double CalculaICMSDesoneradoVeiculo(TdmFuncoesGeraisServer &dm, const QString &PVeiculo,
                                                int PCodigoCliente, const QString &PCodigoTransacao,
                                                int PCodigoTributacaoVeiculo, double PValLiquidoVeiculo,
                                                TMessageCallback *cbPfMensagem, int pEmpresa, int pRevenda,
                                                int PIndicadorPresenca, bool PConsumidorFinal) = 0;
    virtual double CalculaICMSDesoneradoDescLivre(TdmFuncoesGeraisServer &dm, int PCodigoCliente,
                                                  const QString &PCodigoTransacao, int PCodigoTributacao,
                                                  int PCodigoOperacao, double PValLiquido,
                                                  TMessageCallback *cbPfMensagem, int pEmpresa, int pRevenda,
                                                  int PIndicadorPresenca, double PValorPisMaisValorCofins) = 0;
    // Public price and 4-decimal option; DIFAL switches, leads and the appraisal hand-over; margins, FCP-ST and
    // PIS/COFINS bases by NCM.
    virtual double RetornaPrecoPublico(TdmFuncoesGeraisServer &dm, const QString &pValorizacao, bool pUsaPrecoMarkUp,
                                       int CodItem) = 0;
    // Takes nothing beyond the module and returns nothing, so any effect stays in the module or
    // the objects it reaches.
    virtual void PovoaUsa4CasasDecimais(TdmFuncoesGeraisServer &dm) = 0;
    // Each DIFAL switch here is asked only by the client's UF.
    virtual bool RetornaICMSSTPelaDIFAL(TdmFuncoesGeraisServer &dm, const QString &pUFCliente) = 0;
    virtual bool CalculaStVeiculoNovoPorDIFAL(TdmFuncoesGeraisServer &dm, const QString &pUFCliente) = 0;
    virtual bool RetornaFCPCompoeICMSSTDIFAL(TdmFuncoesGeraisServer &dm, const QString &pUFCliente) = 0;
    virtual bool ExisteContatoLead(TdmFuncoesGeraisServer &dm, int iLcParamEmpresa, int iLcParamRevenda,
                                   int iLcParamContato) = 0;
    virtual void AtualizaVMotors(TdmFuncoesGeraisServer &dm, int pAvaliacao, int pIDVMotors,
                                 const QString &pJSon) = 0;
    virtual double BuscaPercMargemLucro(TdmFuncoesGeraisServer &dm, int pEmpresa, int pRevenda, int pCliente,
                                        int PCodTributacao, const QString &pTipoTransacao, const QString &pUF,
                                        const QString &PNCM, const QString &PItemOriginal) = 0;
    virtual double RetornaAliqFCPST(TdmFuncoesGeraisServer &dm, int pEmpresa, int pRevenda, int pCodCFO,
                                    int pCodCliente, const QString &pUFRevenda) = 0;
    // Gives back the same four values as RetornaPctPisPctCofins in the GeralServer rules, but
    // bases first and then rates, and it also takes PIndicadorPresenca; mixing up the order still
    // compiles.
    virtual void RetornaBasePisCofinsRefNCM(TdmFuncoesGeraisServer &dm, int Empresa, int Revenda, const QString &UF,
                                            const QString &TipoTransacao, int Cliente, int Tributacao,
                                            const QString &TipoItem, const QString &UFForaMunicipio,
                                            const QString &NCM, int PIndicadorPresenca, double &PBasePISRefNCM,
                                            double &PBaseCOFINSRefNCM, double &PPctPisRefNCM,
                                            double &PPctCofinsRefNCM) = 0;
    virtual QString BuscaTipoFamilia(TdmFuncoesGeraisServer &dm, const QString &sPfChassi) = 0;
    // Parts composed into a sales document (one row per part).
    virtual void InsereSelecao(TdmFuncoesGeraisServer &dm, TPacoteDados &pcdsSelecao,
                               const TPacoteDados &pcdsSelecionado, const TContextoInsercaoPecas &contexto,
                               const TColunasSelecaoPecas &colunas) = 0;
    // Adds one row to pcdsSelecao from explicit values. InsereSelecao instead draws from the const
    // pcdsSelecionado package with a TColunasSelecaoPecas. Both share the insertion context.
    virtual void InsereUmItem(TdmFuncoesGeraisServer &dm, int Ordem, int itemestoque, double quantidade, double valor,
                              double desconto, double pctdesconto, double val_frete, TPacoteDados &pcdsSelecao,
                              const TContextoInsercaoPecas &contexto) = 0;
};

// The rules in force; a module left out keeps what was installed before it.
struct TRegrasFiscais {
    // The pointers are borrowed: neither installing nor RemoveRegrasFiscais deletes them, so each
    // object must outlive its installation.
    IRegrasFiscaisGeral *Geral = nullptr;
    IRegrasFiscaisGeralServer *GeralServer = nullptr;
    IRegrasFiscaisFuncoesGerais *FuncoesGerais = nullptr;
    IRegrasFiscaisFuncoesGeraisServer *FuncoesGeraisServer = nullptr;
};

// There is no way to uninstall one module alone; RemoveRegrasFiscais clears all four.
void InstalaRegrasFiscais(const TRegrasFiscais &regras);
// Forgets every installed rule (tests).
void RemoveRegrasFiscais();

// The rules of each module; a call before installation raises "Regras fiscais não instaladas." so a program built
// without them fails loudly instead of answering defaults.
IRegrasFiscaisGeral &RegrasFiscaisGeral();
IRegrasFiscaisGeralServer &RegrasFiscaisGeralServer();
IRegrasFiscaisFuncoesGerais &RegrasFiscaisFuncoesGerais();
IRegrasFiscaisFuncoesGeraisServer &RegrasFiscaisFuncoesGeraisServer();

} // namespace ombrexa
