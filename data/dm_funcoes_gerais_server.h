#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

#include "data/vinculo_modulos.h"
#include "platform/core/datetime.h"

namespace ombrexa {

namespace TAVUtils {
class TMessageCallback;
}

class TAplicacao;
class TMessageCallback;
struct TPacoteDados;
class TClientDataSet;
class TDataSet;
class TDataSetProvider;
class TMessageCallback;
class TSQLConnection;
class TSQLDataSet;
class TMessageCallback;
class TcxDBGridTAV;

// One entry of a check list: its text and whether it carries a check mark.
struct TItemMarcado {
    QString Texto;
    bool Marcado = false;
};
struct TPacoteDados;

// The in-process server twin of the business module: its SQL datasets and providers, the session of the closed
// general-functions library, and the company-branch condition helpers.
// The operation context of a parts insertion, in the order the callers hand it over (the order texts are taken
// from each selection row by InsereSelecao).
struct TContextoInsercaoPecas {
    QString Para_ICMS_Retido, TipoTransacao;
    bool pEnquadradoSimples = false;
    int CEmpresa = 0, CRevenda = 0;
    QString pValorizacao, SubTipoTransacao, pIpiVendaTransacao, Categoria_Pecas_ST, CalculaICMRetVendaDE, pUFCliente,
        pFisjur, pSuframa, pSomaIPIICMSCalcST;
    bool pUsaPrecoMarkUp = false, pCalculaIPIValorizacao = false;
    double ICMS_InterEstadual = 0, pPctCargaTribMedia = 0;
    QString pOrdemCompraCliente, pCodItemPedidoCompra;
    int PIndicadorPresenca = 0;
    bool pCalculaComDifal = false;
};

// The selection's column names (empty: the selection has no such column).
struct TColunasSelecaoPecas {
    QString pCampoOrdem, pCampoCodigo, pCampoQuantidade, pCampoPreco, pCampoDesconto, pCampoPreco4Casas,
        pCampoPerDesconto;
};

class TdmFuncoesGeraisServer : public TServidorDados {
    Q_OBJECT
public:
    TdmFuncoesGeraisServer(TAplicacao *apl, TSQLConnection *conexao, QObject *owner);
    ~TdmFuncoesGeraisServer() override;

    TClientDataSet *cdsFordFacil = nullptr;
    TClientDataSet *cdsFordSEIS = nullptr;
    TClientDataSet *cdsImpostos = nullptr;

    void SetaConexao();
    void sdsPadraoBeforeOpen(TSQLDataSet &ds);
    // Opens the library session for the database version; pVersaoDll gets the library's version in any case.
    bool CriadmServer(QString &pVersaoDll);
    bool InicializaSessaoDLL();
    // Closes the SQL dataset of that component name; a name that is not one of the twin's SQL datasets raises.
    void FechaSds(const QString &pNomeSds);
    // The version check of the running program; a refusal raises.
    void VerificaVersao(const QString &pPrograma, const QString &pVersao);

    QString SQLChaveComposta(const QString &PLista, const QString &PCampos, const QString &SeparadorCampos,
                             const QString &SeparadorRegistros, const QString &PFormato) const;
    // Pairs "company.branch" separated by Separador: Opcao 0 "(E = x and R = y) or ...", 1 "E in (x,...)", any
    // other the bare company list.
    static QString SQLEmpresaRevenda(const QString &PListaEmpresas, const QString &PCampoEmpresa,
                                     const QString &PCampoRevenda, int Opcao, const QString &Separador);
    // Keeps the companies ("E"), branches of the current company ("R") or pairs ("ER") of the list in which the
    // grouped user holds the menu right.
    QString VerificaEmpresaRevenda(const QString &sPfCampo, const QString &sPfEmpresaRevenda, int iPfMenu,
                                   int iPfUsuario);
    // GRUPO of the user (0 without a row).
    int BuscaGrupo(int PUsuario);

    // Starts the general-functions library's certificate check on a thread of its own and returns at once
    // (defined in docservices/operations).
    void VerificaCertificados();
    // The DANFE settings of a branch: always tiKestor (0), the branch's logo and an empty watermark; database
    // errors raise (defined in docservices/operations). PUtiliza4DecimaisPecas is not read.
    void CriaImprimeDanfe(int pEmpresa, int pRevenda, const QString &pChaveNFe, int &pTipoIntegracaoNFe,
                          QString &pLogotipo, QString &pMarcaDagua, bool PUtiliza4DecimaisPecas);

    // Tax operations, answered by the rules of fiscal/ (data/regras_fiscais.h).
    QString TipoAutorizadorNFe(int pEmpresa, int pRevenda);
    void BuscaUrlsEventoNFe(int pEmpresa, int pRevenda);
    void GravaArquivoXML(const QString &pPasta, const QString &pNome, const QString &pXml, const QString &pSufixo);

    // NF-e services of a branch (defined in docservices/operations). They read the settings object as the last
    // CarregaParamNfeRevenda left it, write nothing to the database and answer through their out parameters.
    void CarregaParamNfeRevenda(int pEmpresa, int pRevenda, const QString &pTipoNota);
    bool VerificaServidoNFeTAV(int pEmpresa, int pRevenda, QString &PDescrStatusNFE, QString &PStatusNFE,
                               bool pEmissaoNfe, const QString &pTipoNota);
    // The middleware probe: a made-up NFC-e key of the branch asked through the middleware client.
    void ConsultaStatusServicoNFe(QString &pMotivo, QString &pStatus);
    bool CancelaNFe(int pEmpresa, int pRevenda, const QString &pChaveAcesso, const QString &pProtocoloEmissao,
                    const QString &pJustificativa, const QString &pWebService, const QString &pVersao,
                    double PNrRequisicao, QString &pDescrStatusNFE, QString &pProtocoloCancel, int &pStatus,
                    QString &pXmlCancel, int pFusoLocal, QString &pDanfe, const QString &sPfTipoEvento,
                    int iPfSequencia);
    bool CartaCorrecaoNFe(int pEmpresa, int pRevenda, int pSequencia, const QString &pChaveAcesso,
                          const QString &MotivoCC, double PNrRequisicao, QString &pDescrStatus,
                          QString &pProtocoloEvento, int &pStatus, QString &pXmlEvento, QString &pXmlEnvioEvento,
                          int pFusoLocal, const QString &POrgao);
    bool EventoNFe(int pEmpresa, int pRevenda, int pSequencia, const QString &pTipoEvento,
                   const QString &pChaveAcesso, const QString &pWebService, const QString &MotivoEvento,
                   double PNrRequisicao, QString &pDescrStatus, QString &pProtocoloEvento, int &pStatus,
                   QString &pXmlEvento, QString &pXmlEnvioEvento, int pFusoLocal, const QString &POrgao,
                   const QString &pCNPJ);
    bool EventoProrrogSuspICMS(int pEmpresa, int pRevenda, int pSequencia, const QString &pTipoEvento,
                               const QString &pChaveAcesso, const QString &pWebService, const QString &MotivoEvento,
                               const QString &sPfProtAutNFe, double PNrRequisicao, QString &pDescrStatus,
                               QString &pProtocoloEvento, int &pStatus, QString &pXmlEvento,
                               QString &pXmlEnvioEvento, int pFusoLocal, const QString &POrgao,
                               const QString &pCNPJ);
    bool EventoAtorInteressado(int pEmpresa, int pRevenda, int pSequencia, const QString &pTipoEvento,
                               const QString &pChaveAcesso, const QString &pWebService, const QString &MotivoEvento,
                               double PNrRequisicao, QString &pDescrStatus, QString &pProtocoloEvento, int &pStatus,
                               QString &pXmlEvento, QString &pXmlEnvioEvento, int pFusoLocal, const QString &POrgao,
                               const QString &pCNPJ, const QString &pCNPJAutorizado, const QString &pTpAutorizacao);
    bool EventoCBSIBS(int pEmpresa, int pRevenda, int pSequencia, const QString &pTipoEvento,
                      const QString &pChaveAcesso, const QString &pOrdem, const QString &pWebService,
                      const QString &MotivoEvento, const QString &sPfProtAutNFe, double PNrRequisicao,
                      QString &pDescrStatus, QString &pProtocoloEvento, int &pStatus, QString &pXmlEvento,
                      QString &pXmlEnvioEvento, int pFusoLocal, const QString &POrgao, const QString &pCNPJ,
                      const QString &pUNIDADE, double pIBS, double pCBS, double pQUANTIDADE, double pCRED_IBS,
                      double pCRED_CBS, TDateTime dtPfData, double pBC, double pPCRED_IBS, double pPCRED_CBS,
                      int pCCredPres);
    bool EventoECONF(int pEmpresa, int pRevenda, int pSequencia, const QString &pTipoEvento,
                     const QString &pChaveAcesso, const QString &pWebService, const QString &MotivoEvento,
                     double PNrRequisicao, QString &pDescrStatus, QString &pProtocoloEvento, int &pStatus,
                     QString &pXmlEvento, QString &pXmlEnvioEvento, int pFusoLocal, const QString &POrgao,
                     const QString &pCNPJ, const QString &sPfTPAG, const QString &sPfIndPag,
                     const QString &sPfCNPJPag, const QString &sPfUFPag, const QString &sPfCNPJIF,
                     const QString &sPftBand, const QString &sPfcAut, const QString &sPfCNPJReceb,
                     const QString &sPfUFReceb, double dPfValor, TDateTime dtPfDataRec);
    bool InutilizaNFE(int pAno, int pModelo, int pSerie, const QString &pJustificativa, double pNroInicial,
                      double pNroFinal, QString &pStatus, QString &pMotivo, QString &pProtocolo,
                      QString &pXmlInutilizacao);
    bool InutilizaNFEServer(int pAno, int pModelo, int pSerie, const QString &pJustificativa, double pNroInicial,
                            double pNroFinal, int pNfeCodigoUf, int pNfeAmbiente, const QString &pWsNfeInutilizacao,
                            const QString &pNfeTipoUtilizacao, const QString &pWsIntegracaoNfe,
                            const QString &pCNPJ, const QString &pNfeCertificado, const QString &pPathCertificado,
                            const QString &pPasswordCertificado, QString &pStatus, QString &pMotivo,
                            QString &pProtocolo, QString &pXmlInutilizacao);
    void ConsultaNfe(const QString &pChaveNFe, QString &pStatus, QString &pMotivo, QString &pProtoco,
                     QString &pDtHrProcessamento, TAVUtils::TMessageCallback *cbPfMensagem, int pRequisicao);
    // Copies the MF-e payment ids the integrator reports into the sale's payment conditions; a failure is sent
    // through the callback and answers false (updates already made stay).
    bool ConciliarCFeMFE(int pEmpresa, int pRevenda, int pOperacao, const QString &pChave,
                         TAVUtils::TMessageCallback *cbPfMensagem);
    // Download by NSU (defined in docservices/operations): one request from the stored NSU of the pair (pNSU, when
    // not 0, instead), the batch of a "138" stored by access key, then the stored NSU moved forward, never back.
    // True whenever it returns; pStatus and pMotivo are set also when an error leaves it. Empty pCNPJ: the
    // settings' CNPJ.
    bool DistribuicaoDFe(int pEmpresa, int pRevenda, qint64 pNSU, TMessageCallback *cbPfMensagem, QString &pStatus,
                         QString &pMotivo, const QString &pCNPJ);
    bool DistribuicaoCTe(int pEmpresa, int pRevenda, qint64 pNSU, TMessageCallback *cbPfMensagem, QString &pStatus,
                         QString &pMotivo, const QString &pCNPJ);
    // The imports of one distribution reply; pNSU ends at the batch's last NSU (the reply's ultNSU without one).
    void ImportaXMLNFe(const QString &pXml, qint64 &pNSU, const QString &pCNPJ, bool pMesmaRaiz,
                       TMessageCallback *cbPfMensagem);
    void ImportaXMLCTe(const QString &pXml, qint64 &pNSU, const QString &pCNPJ, bool pMesmaRaiz,
                       TMessageCallback *cbPfMensagem);
    // The download filter: false only when the branch downloads its own CNPJ's documents and this one differs.
    bool DocumentoDaRevenda(const QString &pCNPJ) const;
    // Fiscal printer control file, grid layouts and price history (fiscal/).
    bool ImpressoraFiscalOK(const QString &PCaixa, TMessageCallback *cbPfMensagem);
    void RetornaDadosUltimaRedZKestor(const QString &Pimpressora, QString &PDataReducao,
                                      QString &PUltimaContadorReducaoZ, QString &PUltimaContadorCOO,
                                      QString &PUltimaContadorCRO, QString &PUltimaVendaBruta);
    bool PodeRecomporArquivoEcfSC(int PContadorReducaoZ, int PContadorCRO, double PVendaBruta,
                                  const QString &PConteudo, const QString &PSerieOuValor, const QString &PImpressora);
    void AtualizaVendaBrutaEcf(const QString &PPastaArqCriptECF, const QString &PSerieECF, double PGrandeTotal);
    void GravaPadraoGrid(int pUsuario, const QString &pUnit, TcxDBGridTAV &pView, int iLcPContador,
                         const QString &sLcPDesConfiguracao);
    void RestauraPadraoGrid(int pUsuario, const QString &pUnit, TcxDBGridTAV &pView, int pContador);
    bool GravaPrecoHistorico(int pEmpresa, int pItemEstoque, double pPreco, TMessageCallback *cbPfMensagem,
                             bool bPfAgenda);
    // Fiscal and sales checks (defined in docservices/operations). The rental check stores its report (delete of
    // an earlier one and insert in one transaction) and warns through the callback as the branch's method says;
    // database errors raise.
    void ConsisteMovimentosLocacoes(TMessageCallback *cbPfMensagem);
    // True when the salesperson's cost centre is blocked; the message is filled whenever the chain exists.
    bool VerificaCentroCustoInativo(int pEmpresa, int pRevenda, int pVendedor, QString &pMensagemInativo);

    // Credit limit from the outside ERP through the command queue (defined in integrations/). Database failures
    // only make it false; a time-out leaves pVlrLimite at -1.
    bool VerificaClienteSAP(int pCliente, double &pVlrLimite, double &pVlrUtilizado, double &pVlrDisponivel,
                            int &pCodClienteFaturamento);
    // The pause between two polls of the queue, in milliseconds; by default it lets the caller's window paint
    // meanwhile. Tests put a clock of their own here.
    std::function<void(int)> EsperaSAP;

    // Small look-ups and checks of the business screens (defined in business/).
    bool KmValida(TSQLConnection *Conexao, const QString &pChassi, int pKM, TMessageCallback *cbPfMensagem,
                  int pNroVirada, const QString &pDataEmissao);
    bool PlublicaConsultaCxGrid(const QList<TItemMarcado> &LstUsuarios, const QString &pFormulario,
                                int PConsultaSalvar);
    bool RetornaCMC7Dividido(const QString &pCMC7, int &pBanco, int &pAgencia, int &pNroCheque, QString &pConta);
    QString RetornaCodPropriedadeVeiculoInventario(int pEmpresa, int pRevenda, const QString &Veiculo,
                                                   const QString &DataLimite, int &pCliente, QString &pFisJur);
    QString RetornaContratosManutencao(const QString &PChassi);
    bool VerificaSeNotaCumpas(const QString &PEmpresa, const QString &PRevenda, const QString &NroNota);
    QString BuscaOrigem(int PEmpresa, int PRevenda, int PNumeroNota, int PContador, const QString &PSerieNota,
                        const QString &PTipoTransacao);
    bool DeveReabrirOS(int iPfFatOperacaoOri, QString &sPfTipoOS, QString &sPfTipoNFOS, int &iPfContatoOS,
                       QString &sPfSolicitacoesOs);
    bool UsaIntegracaoSimova(int iPfEmpresa, int iPfRevenda);
    // Whether the branch's service orders close per request: the general twin's rule for the brand "SCA"; a test
    // may put its own answer here.
    std::function<bool()> EncerraOSPorSolicitacao;

    // SMS contacts and providences (defined in integrations/). Messages go through cbPfMensagem as
    // "mtWarning#$#...", "mtError#$#..." and "mtConfirmation#$#..." (answered true for Yes). Dates of providences
    // arrive as text in the process-wide format.
    void SetSQLsdsEnviaSMS();
    bool SMSCliente(int iPfCliente, int &iPfCodPais, int &iPfDDD, int &iPfCelular);
    bool SMSConfigurado(int iPfEmpresa, int iPfRevenda, const QString &sPfTipoSMS, const QString &sPfTipoOS);
    bool GeraContatoSMS(int iPfCliente, int iPfCodPais, int iPfDDD, int iPfCelular, const QString &sPfTipoSMS,
                        const QString &sPfTextoTAG, bool bPfPerguntar, TAVUtils::TMessageCallback *cbPfMensagem,
                        const QString &sPfTipoOS, int iPfNroOS, int iPfNroContato, int iPfEmpresaProposta,
                        int iPfRevendaProposta, int iPfPropostaProposta, int iPfTipoRevisaoServico,
                        const QString &iPfChassi, const QString &iPfCampanhaRecall);
    bool GravaProvidenciaEmail(int iPfEmpresa, int iPfRevenda, int iPfContato, int iPfCliente, int iPfUsuario,
                               int iPfFormaContato, const QString &tPfDtaProvidencia, const QString &sPfTexto,
                               TAVUtils::TMessageCallback *cbPfMensagem);
    bool GravaProvidenciaSMS(int iPfEmpresa, int iPfRevenda, int iPfContato, int iPfCliente, int iPfCodPais,
                             int iPfDDD, int iPfCelular, int iPfFormaContato, const QString &tPfDtaProvidencia,
                             const QString &sPfTexto, const QString &sPfTipoSMS,
                             TAVUtils::TMessageCallback *cbPfMensagem);
    QString EnviaSMSProvidencia(int iPfEmpresa, int iPfRevenda, int iPfContato, int iPfProvidencia,
                                const QString &sPfProvedor, TAVUtils::TMessageCallback *cbPfMensagem);
    static QString PrimeiraPalavra(const QString &texto);
    // The order-type test of SMSConfigurado over the parameter row in dsParametro.
    bool CampoSMSPorTipoOS(const QString &sPfTipoOS, TDataSet &dsParametro);

    int iPvIDSessao = 0;
    QString sPvMensagemErro;

    // Income tax, CSTs, invoice totals, business days and business switches (rules of fiscal/). Company and
    // branch codes below are the caller's; missing rows give the defaults named by each rule.
    double BuscaAliquotaIR(int PCliente, const QString &PTipo);
    QString RetornaCSTIPI(const QString &PEmpresa, const QString &PRevenda, const QString &PTipoTransacao,
                          const QString &PCFOP, const QString &PPessoaFisicaJurica, const QString &PComSemValorIPI,
                          const QString &PPosicaoFiscal, const QString &PComSemBaseIPI);
    QString RetornaCSTPisCofins(const QString &PEmpresa, const QString &PRevenda, const QString &PTipoTransacao,
                                const QString &PCFOP, const QString &PPessoaFisicaJurica,
                                const QString &PComSemValorPisCofins, const QString &PPosicaoFiscal,
                                QString &sPfNatOperacaoCred, const QString &PComSemBasePisCofins,
                                QString &sPfNAT_REC);
    QString RetornaCSTPisCofinsPorRegra(double PBasePisCofins, const QString &PCFOP, const QString &PSubTipo,
                                        const QString &PPessoaFisJur);
    // Re-totals the header of the packet's first row from its own rows (its CONTADOR included).
    void TotalizaNF(const TPacoteDados &cdsPCapa);
    // Dates as text in the process-wide format; a calendar that runs out raises naming company, branch and date.
    QString ProximoDiaUtil(int iLcEmpresa, int iLcRevenda, int iLcQtdDias, const QString &pParamDataReferencia,
                           bool bLcParamConsiderarSabado, bool bLcParamConsiderarMeioExpediente,
                           bool bLcDiasCorridos);
    bool UtilizaDataLake(int PEmpresa);
    bool UtilizaCardex(int PEmpresa, int PRevenda);
    bool UtilizaPagarme(int PEmpresa, int PRevenda);
    bool UtilizaWebVeiculos(int PEmpresa, int PRevenda);
    bool UsaPrecoMarkUp(int PEmpresa, int PRevenda);
    bool UsaSMS(int PEmpresa, int PRevenda);
    void RetornaIndicadorPresencaConsumidorFinal(int PEmpresa, int PRevenda, int PContato, const QString &POrigem,
                                                 int &PIndicadorPresenca, bool &PConsumidorFinal);
    int RetornaIndTotCFOP(int pEmpresa, int pRevenda, int pCFOP);
    QString RetornaUFCliente(int Empresa, int Revenda, int Cliente);
    QString EnviaSMS(int iPfEmpresa, int iPfRevenda, int iPfContato, const QString &sPfProvedor,
                     TMessageCallback *cbPfMensagem);
    int CalculaKmMedia(double pKm, TDateTime pDataVenda);
    // Recomputes the stored averages of the whole months from pDtaInicio to pDtaFim (PitemEstoque below 1: every
    // item) when the branch's state uses them; the period's rows are replaced in one transaction. pPastaLog: the
    // logs' folder ("/*label*/folder" also walks the purchases before the period for the opening averages).
    void BuscaMediaImpostos(int pEmpresa, int pRevenda, int PitemEstoque, TDateTime pDtaInicio, TDateTime pDtaFim,
                            const QString &pPastaLog);
    QString EscreveLogSemData(const QString &sLcArquivo, const QString &sLcErro);
    // ICMS relief: the formula mode of the customer's state ("N" none, "D" base formula, else gross-up by CST) and
    // the relieved amount of a parts row, a vehicle and a free-discount line; -1 company or branch is the logged-on
    // one. No CFOP found sends "[Erro 2081] ..." through the callback and gives 0.
    QString RetornaICMSDESONERADO_NOVAFORMULA(int PCodigoClienteNFrm);
    double CalculaICMSItem(int PCodigoItem, int PCodigoCliente, const QString &PCodigoTransacao,
                           double PValLiquidoItem_I, TMessageCallback *cbPfMensagem, int pEmpresa, int pRevenda,
                           int PIndicadorPresenca, bool PConsumidorFinal);
    double CalculaICMSDesoneradoVeiculo(const QString &PVeiculo, int PCodigoCliente, const QString &PCodigoTransacao,
                                        int PCodigoTributacaoVeiculo, double PValLiquidoVeiculo,
                                        TMessageCallback *cbPfMensagem, int pEmpresa, int pRevenda,
                                        int PIndicadorPresenca, bool PConsumidorFinal);
    double CalculaICMSDesoneradoDescLivre(int PCodigoCliente, const QString &PCodigoTransacao, int PCodigoTributacao,
                                          int PCodigoOperacao, double PValLiquido, TMessageCallback *cbPfMensagem,
                                          int pEmpresa, int pRevenda, int PIndicadorPresenca,
                                          double PValorPisMaisValorCofins);
    // Public price, DIFAL switches, leads, appraisal hand-over, margins and PIS/COFINS bases by NCM (answered by the
    // rules of fiscal/). Hands the settings and the shared connection to the general-functions library.
    void EntregaContextoDLL();
    double RetornaPrecoPublico(const QString &pValorizacao, bool pUsaPrecoMarkUp, int CodItem);
    void PovoaUsa4CasasDecimais();
    bool RetornaICMSSTPelaDIFAL(const QString &pUFCliente);
    bool CalculaStVeiculoNovoPorDIFAL(const QString &pUFCliente);
    bool RetornaFCPCompoeICMSSTDIFAL(const QString &pUFCliente);
    bool ExisteContatoLead(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamContato);
    void AtualizaVMotors(int pAvaliacao, int pIDVMotors, const QString &pJSon);
    double BuscaPercMargemLucro(int pEmpresa, int pRevenda, int pCliente, int PCodTributacao,
                                const QString &pTipoTransacao, const QString &pUF, const QString &PNCM,
                                const QString &PItemOriginal);
    double RetornaAliqFCPST(int pEmpresa, int pRevenda, int pCodCFO, int pCodCliente, const QString &pUFRevenda);
    void RetornaBasePisCofinsRefNCM(int Empresa, int Revenda, const QString &UF, const QString &TipoTransacao,
                                    int Cliente, int Tributacao, const QString &TipoItem,
                                    const QString &UFForaMunicipio, const QString &NCM, int PIndicadorPresenca,
                                    double &PBasePISRefNCM, double &PBaseCOFINSRefNCM, double &PPctPisRefNCM,
                                    double &PPctCofinsRefNCM);
    QString BuscaTipoFamilia(const QString &sPfChassi);
    bool bPvUtiliza4DecimaisPecas = false;
    // Parts insertion: one composed row per selection row (InsereSelecao) or for one part (InsereUmItem), appended
    // to the document packet. A missing column, part or a pFisjur whose third character is no digit raises and
    // leaves the caller's packet as it was.
    void InsereSelecao(TPacoteDados &pcdsSelecao, const TPacoteDados &pcdsSelecionado,
                       const TContextoInsercaoPecas &contexto, const TColunasSelecaoPecas &colunas);
    void InsereUmItem(int Ordem, int itemestoque, double quantidade, double valor, double desconto, double pctdesconto,
                      double val_frete, TPacoteDados &pcdsSelecao, const TContextoInsercaoPecas &contexto);
    QString sPvUFClienteAux;

    // ICMS-ST entry points: the shared computations of util/icms_st.h, the first with the current branch's state.
    void CalculaValorICMSRetido(const QString &PPara_ICMS_Retido, double Quantidade, double Valor_IPI,
                                double Pct_Margem_Lucro, double Base_ICMS_Retido, double Valor_Total_Item,
                                double Aliquota_ICMS, double Aliq_ICMS_Retido, double ICMS_Interestadual,
                                double &BaseF_ICMS_Retido, double &Valor_ICMS_Retido,
                                double &Valor_ICMS_Operacao_Propria, double &PValFCP, const QString &PSuframa,
                                double ValorTotalItemICMSNormal, double PPctCargaTribMedia,
                                bool PUtilizaSuframaNordeste, const QString &PSomaIPIICMSCalcST,
                                double PctBaseICMSRetido, const QString &PUFCliente, double PPctFECP,
                                double PAliqFCPST, bool PbFCPCompoeICMSSTDIFAL, const QString &PEhOrgaoPublico,
                                bool PbSomaICMSSTBasePCC, double PValICMSComoDesconto, int PNroOS,
                                const QString &PConsumidorFinal);
    void CalculaValorICMSRetidoOP(double quantidade, double Base_ICMS_Operacao_Propria, double Valor_Total_Item,
                                  double Pct_Margem_Lucro, double Aliquota_ICMS_Ret, double &Basef_ICMS_Retido,
                                  double &Valor_ICMS_Retido, double &Valor_ICMS_Operacao_Propria);
    // Maintenance schedule of the followed vehicles and the special-customer classification (data/ciclo_manutencao.h,
    // built in integrations/). CalculaPeriodicos always works on the shared connection; Conexao, pGeral and
    // pAtualizarDataRealizados change nothing. BuscaNroRevisoes uses the settings' database kind.
    void CalculaPeriodicos(TSQLConnection *Conexao, const QString &pChassi, int pKM_Atual,
                           TMessageCallback *cbPfMensagem, bool pGeral, const QString &pMarca, const QString &pFamilia,
                           const QString &pModelo, const QString &pCodigoTabelaPeriodico, bool pRecalcularRealizados,
                           bool pAtualizarDataRealizados);
    void AtualizaTipoRevisaoContatos(TSQLConnection *Conexao, const QString &pCodigoTabelaPeriodico,
                                     TMessageCallback *cbPfMensagem);
    int ClassificaCliente(TSQLConnection *Conexao, int Empresa, int Revenda, int Cliente, const QString &BancoDados,
                          const QString &DataProcessamento, int Opcao);
    bool TestaParametroClassificacao(TSQLConnection *Conexao, int Empresa, int Cliente, int NroVeiculos, int Aquisicao,
                                     int Condicao, const QString &Marca, const QString &Modelo, const QString &Local,
                                     const QString &NovoUsado, const QString &BancoDados,
                                     const QString &DataProcessamento);
    int BuscaNroRevisoes(TSQLConnection *Conexao, const QString &Chassi, int Empresa, const QString &DataProcessamento,
                         int &TotalRevisoes);
    // Automatic mails with the branch's mail settings (defined in integrations/). A failed send, also one the
    // sender answers false, is reported to the branch's return user as an internal message.
    void EnviaEmailPagar(const QString &PDestinatario, const QString &pempresa, const QString &prevenda,
                         const QString &PNrotitulo, const QString &pnroduplicata, double pvalor,
                         const QString &pdatapagto);
    void EnviaEmailGenerico(const QString &sPfDestinatario, const QString &sPfAssunto, const QString &sPfCorpo,
                            const QString &sPfAnexo);
    void EnviaEmails(const QString &Anexo, const QString &Padrao);
    void EnviaEmailsNFSe(const QStringList &pMensagem);
    void EnviaEmailsLocacao(const QString &Anexo, int Recibo, const QString &DataEmissao, QString &Retorno,
                            const QString &NumeroNota, const QString &SerieNota, const QString &NomeCliente);
    bool EnviaEmailsarmazenagem(const QString &pAssunto, const QString &pConteudo, const QString &pEmailUsuario,
                                const QString &pDestinatarios);
    bool EnviaEmailsTitulosReceber(const QString &pAssunto, const QString &pConteudo, const QString &pEmailUsuario,
                                   const QString &pDestinatarios, const TPacoteDados &pArquivos, bool pEnvUsuario);
    void PreparaEmailarmazenagem(const TPacoteDados &pcdsPvAux);
    void PreparaEmailTitulosReceber(const TPacoteDados &pcdsPvAux, bool pEnvUsuario, bool pSenhaBoleto);
    bool ValidaDadosLinkBoleto(const TPacoteDados &pcdsPvAux, int pCliente);
    // Visit planning of the vehicle salespeople (defined in integrations/visitas_crm.cpp). The look-ups let
    // database errors reach the caller; AjustaVisitas reports through the callback ([Erro 2441], [Erro 2442]) and
    // answers false instead. Its last three arguments are accepted and not used: the first visit of the list
    // (lowest propensity) is always the one moved.
    int ObtemQtdDiasProximaVisita(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamTamanhoFrota,
                                  int iLcParamPropensaoCompra, const QString &sPfRegiao);
    int ObtemTamanhoFrota(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamContato, int iLcFrota);
    int ObtemPropensaoCompra(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamContato);
    bool ExisteInteresse(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamContato);
    bool ExisteProvidencia(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamContato);
    bool AjustaVisitas(const QString &dLcParamDataReferencia, int iLcParamUsuarioVisita,
                       TMessageCallback *cbPfMensagem, bool bLcParamConsiderarSabado,
                       bool bLcParamConsiderarMeioExpediente, bool bLcParamNovoDia, int iLcParamTamanhoSalto,
                       int iLcParamContadorSalto);
    bool DiaMeioExpediente(const QString &dLcParamDataReferencia);
    // Runs the statement as written (no dialect rewrite) on the connection; false with the error text kept in
    // sPvMensagemErro (data/dm_funcoes_gerais_server_crm.cpp).
    bool ExecutaDML(TSQLConnection *tConexao, const QString &sPfComando);
    // Whether an IPI framing rule (FAT_ENQUADRAMENTO_IPI) covers the operation: the first rule of the company,
    // branch, transaction type and tax code decides; one for a customer covers that customer only
    // (data/dm_funcoes_gerais_server_crm.cpp).
    bool EnquadramentoIPI(int pEmpresa, int pRevenda, const QString &pTipoTransacao, int pCodigo_tribut,
                          int pCodCliente);
    // Lead follow-up and small look-ups (integrations/crm_consultas.cpp). PesquisaContatosFordFacil queues, once
    // each, the vehicle department's contacts since the day before the processing date with the state of their
    // proposal. BuscaAtributoFonteFornecedora never raises: an unknown source answers empty, a column name that is
    // not a plain identifier or any failure answers empty with [Erro 2369] when ExibirMsgErro.
    void PesquisaContatosFordFacil();
    bool BuscaMenuLiberado(int PMenu, int PUsuario);
    QString BuscaAtributoFonteFornecedora(int Fonte, const QString &Atributo, TMessageCallback *cbPfMensagem,
                                          bool ExibirMsgErro);
    double DescontoLoteEconomico(int cod_item, int num_lote);
    // Data lake (defined in integrations/): the settings of the last CarregaParametrosDataLake, the registration
    // post and its log, the master-data documents with their marks, and the senders.
    QString FLinkDataLake, FUsuarioDataLake, FSenhaDataLake, FDominioDataLake, FCNPJDataLake, FMarcaDataLake,
        FFantasiaDataLake, FCodigoMunicipio, FAmbienteDataLake;
    void CarregaParametrosDataLake(int pEmpresa, int pRevenda);
    void GravaLogDataLake(const QString &pTexto = QString());
    void EnviaDataLake(const QString &pOperacao, const QString &pEmpresa, const QString &pCNPJ,
                       TDateTime pDataReferencia, const QString &pVendas, const QString &pDocumento);
    QString BuscaClienteDataLake(const QString &pCpf, const QString &pUsuario, const QString &pCgcEmpresa,
                                 const QString &pEnderecoWeb);
    // The "sold-items" document of one invoice (with its sales detail in pVendas) or of a period's unsent billed
    // sales invoices; empty when nothing qualifies.
    QString MontaSoldItemsDataLake(int pEmpresa, int pRevenda, int pNumeroNota, const QString &pSerieNota,
                                   const QString &pTipoTransacao, int pContato, int pContador, QString &pVendas);
    QString MontaSoldItemsFullDataLake(int pEmpresa, int pRevenda, TDateTime pDtaInicio, TDateTime pDtaFim);
    // The elements of one invoice without brackets; pVendas is built only when it comes in empty.
    QString MontaJSONItensNotaDataLake(int pEmpresa, int pRevenda, int pNumeroNota, const QString &pSerieNota,
                                       const QString &pTipoTransacao, int pContador, QString &pVendas);
    QString MontaStoresDataLake(int pEmpresa, int pRevenda);
    QString MontaCustomersDataLake(int pEmpresa, int pRevenda, int pCliente);
    QString MontaProductsDataLake(int pEmpresa, int pRevenda, int pItemEstoque);
    QString MontaProductInventoriesDataLake(int pEmpresa, int pRevenda, TDateTime pDtaInicio, TDateTime pDtaFim);
    void MarcaRevendaEnviadaDataLake(int pEmpresa, int pRevenda);
    void MarcaClienteEnviadoDataLake(int pCliente);
    void MarcaItemEnviadoDataLake(int pEmpresa, int pItemEstoque);
    void MarcaItemRevendaEnviadoDataLake(int pEmpresa, int pRevenda, int pItemEstoque, TDateTime pDtaFim);
    // A row marked by the last builder with the mark it had before (null values when it had none), so that a
    // failed post can put it back.
    struct TMarcaDataLake {
        QString Tabela;
        QStringList Chaves;
        QList<QVariant> ValoresChave;
        QVariant Enviado, DtaEnviado;
    };
    QList<TMarcaDataLake> MarcasDataLake;
    void EnviaSoldItemsDataLake(int pEmpresa, int pRevenda, int pNumeroNota, const QString &pSerieNota,
                                const QString &pTipoTransacao, int pContato, int pContador);
    void EnviaSoldItemsFullDataLake(int pEmpresa, int pRevenda, TDateTime pDtaInicio, TDateTime pDtaFim);
    void EnviaStoresDataLake(int pEmpresa, int pRevenda);
    void EnviaCustomersDataLake(int pEmpresa, int pRevenda, int pCliente);
    void EnviaItemEstoqueDataLake(int pEmpresa, int pRevenda, int pItemEstoque);
    void EnviaProductInventoriesDataLake(int pEmpresa, int pRevenda, TDateTime pDtaInicio, TDateTime pDtaFim);
    void EnviaVeiculoDataLake(int pEmpresa, int pRevenda, const QString &pVeiculo);
    void EnviaMaoDeObraDataLake(int pEmpresa, int pRevenda, int pServico);
    // Salespeople of invoices, the customer's pool, rental print forms, polling frequencies, the Autopart switch,
    // open CRM contacts after the month's closing, the database-space check and single-value look-ups (defined in
    // business/; the MF-e sale start in docservices/operations). The user hears only through cbPfMensagem.
    bool ExisteVendedorTipo(int Empresa, int Revenda, double NotaFiscal, const QString &Serie,
                            const QString &TipoTransacao, int Contador, const QString &TipoVendedor, int Vendedor);
    bool ManutencaoVendedorNota(const QString &TipoOperacao, int Empresa, int Revenda, double NotaFiscal,
                                const QString &Serie, const QString &TipoTransacao, int Contador, int Vendedor,
                                const QString &TipoVendedor, TMessageCallback *cbPfMensagem, int NovoVendedor);
    void AtualizaClienteBolsao(int pCliente, const QString &pValor, TMessageCallback *cbPfMensagem);
    int BuscaFormularioNotaLocacao(const QString &PTransacao, int PContato);
    int BuscaFormularioBloquetoLocacao(const QString &PTransacao, int PContato);
    int BuscaFrequenciaFordFacil(int pEmpresa, int pRevenda);
    int BuscaFrequenciaFordSEIS(int pEmpresa, int pRevenda);
    int BuscaFrequenciaAgendaFord(int pEmpresa, int pRevenda);
    int BuscaFrequenciaAgendaRemessa(int pEmpresa, int pRevenda);
    int BuscaFrequenciaPartnet(int iPfTipo, int iPfEmpresa, int iPfRevenda);
    int BuscaFrequenciaSMS(int iPfEmpresa, int iPfRevenda);
    bool AutopartLiberado(TMessageCallback *cbPfMensagem, int PEmpresa, int PRevenda, bool ExibirMensagem);
    bool VerificaContatos(int PMes, int PAno, int PUsuario, const QString &PSistematica);
    bool IniciaVendaSatTolv(int pEmpresa, int pRevenda, const QString &pEstabelecimento, const QString &pSerialPos,
                            const QString &pCnpj, double pIcmsBaseSAT, double pValorTotalVenda,
                            QString &pReferenciaClient, QString &pIdPagamento, const QString &pGuidPOS);
    void VerificaTablespaces(TMessageCallback *cbPfMensagem);
    QString BuscaAtributoTransacao(const QString &Transacao, const QString &Atributo, TMessageCallback *cbPfMensagem,
                                   bool ExibirMsgErro);
    QString BuscaDescricaoFuncao(int pfFuncao);
    double BuscaValorCompraVeicUsado(const QString &pEmpresa, const QString &pVeiculo);
    // Payment hub (defined in integrations/): token, checkout, order query and cancel answer the hub's reply text
    // (an error status too, logged); transport failures raise. The token and the checkout read the current branch's
    // settings, the query and the cancel those of the codes given. The log is "VornCardex_yyyymmdd.log".
    QString AutenticacaoCardex(int pEmpresa, int pRevenda);
    QString PreCheckoutCardex(int pEmpresa, int pRevenda, int pNroOs, const QString &pToken,
                              const QString &pEmailCliente, double pValTotal, double pValDesconto,
                              const TPacoteDados &pDatasetPagamentos, const TPacoteDados &pDatasetItens,
                              const QString &pTipo);
    QString BuscaPagamentoCarDex(int pEmpresa, int pRevenda, int pNroOs, const QString &pToken, const QString &pOrder);
    QString EnviaCancelCarDex(int pEmpresa, int pRevenda, const QString &pToken, const QString &pSecretKey,
                              const QString &pMerchantOrderId, const QString &pRequestId);
    // The older gateway's order through the system's web API; never raises (the error's text is the answer).
    QString BuscaPagamentoMundipagg(const QString &pOrder);
    // Mails the payment link ("R": a payment confirmation, "B": a parts quote, else a service order); empty on
    // success, else the sender's error text. pFileStr is not read: the attachment is the file pAnexo.
    QString EnviaEmailCardex(const QString &pEmail, const QString &pUrl, const QString &pAnexo, int pNroOS,
                             const QByteArray &pFileStr, const QString &pTipo, const QString &pStatus);
    void CarregaCredenciaisCardex(int pEmpresa, int pRevenda);
    static QString HashSHA256Hex(const QString &texto);
    // One line of the hub's log (an empty text: an empty line); a log that cannot be written raises.
    void GravaLogCardex(const QString &texto);
    QString FUsernameCardex, FPasswordCardex, FUrlCredencialCardex, FUrlEnvioPagtoCardex, FUrlBuscaPagtoCardex;
    QString sPvErroCardex;
};

extern TdmFuncoesGeraisServer *dmFuncoesGeraisServer;

} // namespace ombrexa
