#pragma once

#include "platform/core/datetime.h"

#include <QList>
#include <QObject>
#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

#include "platform/core/datetime.h"

class QAbstractButton;
class QModelIndex;
class QStyleOptionViewItem;
class QTreeView;
class QWidget;

#include "platform/core/datetime.h"

#include "data/regras_fiscais.h"

#include "platform/core/datetime.h"

#include <memory>

namespace ombrexa {

class IHumanusAPI;
class ILayoutTXT;
class TAplicacao;
class TClientDataSet;
class TDataSet;
struct TPacoteDados;
struct TContextoInsercaoPecas;
struct TColunasSelecaoPecas;
class TSQLConnection;
class TSQLDataSetVorn;
class TdmFuncoesGeraisServer;
class TcxDBGridTAV;
class TcxGridDBChartView;
class TcxGridLevel;
class TdxGridReportLink;
class TSQLConnection;
struct TItemMarcado;

// What a client operation shows while a long server call runs: the hourglass and a waiting panel, both gone when
// the object is destroyed, whichever way the call ends.
class TAvisoEspera {
public:
    virtual ~TAvisoEspera() = default;
};

// Kind of NF-e integration behind the DANFE.
enum class TTipoIntegracaoNFe { tiKestor = 0, tiTolvVorn = 1 };

// The business client module: a few client datasets bound to the business twin (case-sensitive names), the
// version handshake of the closed general-functions library, the audit trail of master data and the small
// client-side rules of the module.
class TdmFuncoesGerais : public QObject {
    Q_OBJECT
public:
    explicit TdmFuncoesGerais(TAplicacao *apl, QObject *owner = nullptr);
    ~TdmFuncoesGerais() override;

    TClientDataSet *Cds(const QString &nome) const;
    TdmFuncoesGeraisServer *Servidor() const;

    void SetaConexao();
    void cdsPadraoBeforeOpen(TDataSet &DataSet);
    bool VersaoRecusada() const { return m_versaoRecusada; }
    QString MensagemVersaoRecusada() const { return m_mensagemRecusa; }

    // Hands the program's name (the executable's file name in upper case when pAplicacao is empty) and build
    // stamp to the library; a refusal raises.
    void VerificaVersao(const QString &pVersao, const QString &pAplicacao = QString());
    // SMS contacts and providences, forwarded to the server twin with the module's callback (defined in
    // integrations/). SetSQLsdsEnviaSMS leaves cdsEnviaSMS with the integer parameters EMPRESA, REVENDA, EMPRESA,
    // REVENDA of the list's two selects.
    void SetSQLsdsEnviaSMS();
    bool SMSCliente(int iPfCliente, int &iPfCodPais, int &iPfDDD, int &iPfCelular);
    bool SMSConfigurado(int iPfEmpresa, int iPfRevenda, const QString &sPfTipoSMS, const QString &sPfTipoOS);
    bool GeraContatoSMS(int iPfCliente, int iPfCodPais, int iPfDDD, int iPfCelular, const QString &sPfTipoSMS,
                        const QString &sPfTextoTAG, bool bPfPerguntar, const QString &sPfTipoOS, int iPfNroOS,
                        int iPfNroContato, int iPfEmpresaProposta, int iPfRevendaProposta, int iPfPropostaProposta,
                        int iPfTipoRevisaoServico, const QString &iPfChassi, const QString &iPfCampanhaRecall);
    bool GravaProvidenciaEmail(int iPfEmpresa, int iPfRevenda, int iPfContato, int iPfCliente, int iPfUsuario,
                               int iPfFormaContato, const QString &tPfDtaProvidencia, const QString &sPfTexto);
    bool GravaProvidenciaSMS(int iPfEmpresa, int iPfRevenda, int iPfContato, int iPfCliente, int iPfCodPais,
                             int iPfDDD, int iPfCelular, int iPfFormaContato, const QString &tPfDtaProvidencia,
                             const QString &sPfTexto, const QString &sPfTipoSMS);
    QString EnviaSMSProvidencia(int iPfEmpresa, int iPfRevenda, int iPfContato, int iPfProvidencia,
                                const QString &sPfProvedor);
    // Forwards to the server twin (defined in docservices/operations).
    void VerificaCertificados();
    // Forwards to the server twin (defined in docservices/operations).
    void CriaImprimeDanfe(int pEmpresa, int pRevenda, const QString &pChaveNFe,
                          TTipoIntegracaoNFe &pTipoIntegracaoNFe, QString &pLogotipo, QString &pMarcaDagua,
                          bool PUtiliza4DecimaisPecas);

    // NF-e services, forwarded to the server twin (defined in docservices/operations). The XML texts travel as
    // 8-bit text in the system's code page; the client adds the branch's time zone and the event's organ.
    void CarregaParamNfeRevenda(int pEmpresa, int pRevenda, const QString &pTipoNota);
    bool VerificaServidoNFeTAV(int pEmpresa, int pRevenda, QString &PDescrStatusNFE, QString &PStatusNFE,
                               bool pEmissaoNfe, const QString &pTipoNota);
    bool CancelaNFe(int pEmpresa, int pRevenda, const QString &pChaveAcesso, const QString &pProtocoloEmissao,
                    const QString &pJustificativa, const QString &pWebService, const QString &pVersao,
                    double PNrRequisicao, QString &pDescrStatusNFE, QString &pProtocoloCancel, int &pStatus,
                    QByteArray &pXmlCancel, QByteArray &pDanfe, const QString &sPfTipoEvento, int iPfSequencia);
    bool CartaCorrecaoNFe(int pEmpresa, int pRevenda, int pSequencia, const QString &pChaveAcesso,
                          const QByteArray &MotivoCC, double PNrRequisicao, QString &pDescrStatus,
                          QString &pProtocoloEvento, int &pStatus, QByteArray &pXmlEvento,
                          QByteArray &pXmlEnvioEvento);
    bool EventoNFe(int pEmpresa, int pRevenda, int pSequencia, const QString &pTipoEvento,
                   const QString &pChaveAcesso, const QString &pWebService, const QByteArray &MotivoEvento,
                   double PNrRequisicao, QString &pDescrStatus, QString &pProtocoloEvento, int &pStatus,
                   QByteArray &pXmlEvento, QByteArray &pXmlEnvioEvento, const QString &pCNPJ);
    bool EventoProrrogSuspICMS(int pEmpresa, int pRevenda, int pSequencia, const QString &pTipoEvento,
                               const QString &pChaveAcesso, const QString &pWebService,
                               const QString &sPfMotivoEvento, const QString &sPfProtAutNFe, double PNrRequisicao,
                               QString &pDescrStatus, QString &pProtEnvioEvento, int &pStatus,
                               QByteArray &pXmlEvento, QByteArray &pXmlEnvioEvento, const QString &pCNPJ);
    bool EventoAtorInteressado(int pEmpresa, int pRevenda, int pSequencia, const QString &pTipoEvento,
                               const QString &pChaveAcesso, const QString &pWebService, const QString &MotivoEvento,
                               double PNrRequisicao, QString &pDescrStatus, QString &pProtocoloEvento, int &pStatus,
                               QByteArray &pXmlEvento, QByteArray &pXmlEnvioEvento, int pFusoLocal,
                               const QString &POrgao, const QString &pCNPJ, const QString &pCNPJAutorizado,
                               const QString &pTpAutorizacao);
    bool EventoCBSIBS(int pEmpresa, int pRevenda, int pSequencia, const QString &pTipoEvento,
                      const QString &pChaveAcesso, const QString &pOrdem, const QString &pWebService,
                      const QString &sPfMotivoEvento, const QString &sPfProtAutNFe, double PNrRequisicao,
                      QString &pDescrStatus, QString &pProtEnvioEvento, int &pStatus, QByteArray &pXmlEvento,
                      QByteArray &pXmlEnvioEvento, const QString &pCNPJ, const QString &pUNIDADE, double pIBS,
                      double pCBS, double pQUANTIDADE, double pCRED_IBS, double pCRED_CBS, TDateTime dtPfData,
                      double pBC, double pPCRED_IBS, double pPCRED_CBS, int pCCredPres);
    bool EventoECONF(int pEmpresa, int pRevenda, int pSequencia, const QString &pTipoEvento,
                     const QString &pChaveAcesso, const QString &pWebService, const QString &sPfMotivoEvento,
                     double PNrRequisicao, QString &pDescrStatus, QString &pProtocoloEvento, int &pStatus,
                     QByteArray &pXmlEvento, QByteArray &pXmlEnvioEvento, const QString &pCNPJ,
                     const QString &sPfTPAG, const QString &sPfIndPag, const QString &sPfCNPJPag,
                     const QString &sPfUFPag, const QString &sPfCNPJIF, const QString &sPftBand,
                     const QString &sPfcAut, const QString &sPfCNPJReceb, const QString &sPfUFReceb,
                     double dPfValor, TDateTime dtPfDataRec);
    bool InutilizaNFE(int pAno, int pModelo, int pSerie, const QString &pJustificativa, double pNroInicial,
                      double pNroFinal, QString &pStatus, QString &pMotivo, QString &pProtocolo,
                      QByteArray &pXmlInutilizacao);
    bool InutilizaNFEServer(int pAno, int pModelo, int pSerie, const QString &pJustificativa, double pNroInicial,
                            double pNroFinal, int pNfeCodigoUf, int pNfeAmbiente, const QString &pWsNfeInutilizacao,
                            const QString &pNfeTipoUtilizacao, const QString &pWsIntegracaoNfe,
                            const QString &pCNPJ, const QString &pNfeCertificado, const QString &pPathCertificado,
                            const QString &pPasswordCertificado, QString &pStatus, QString &pMotivo,
                            QString &pProtocolo, QByteArray &pXmlInutilizacao);
    void ConsultaNfe(const QString &pChaveNFe, QString &pStatus, QString &pMotivo, QString &pProtoco,
                     TDateTime &pDtHrProcessamento, int pRequisicao);
    bool ConciliarCFeMFE(int pEmpresa, int pRevenda, int pOperacao, const QString &pChave);
    // The organ that receives an event of the branch: the web-service row's organ for the environment (the
    // correction-letter columns when a correction-letter address is set), "91" for a virtual authorizer, else
    // the state's.
    void BuscaOrgaoEventoNFe(int pEmpresa, int pRevenda, QString &pOrgao);
    // Check digit, reachability and the authority's answer for a model-55 key; a failure shows the "[Erro 2647]"
    // warning and answers false.
    bool ValidaChaveAcesso(int pEmpresa, int pRevenda, const QString &pChaveAcesso);
    // The logged-on branch's FUSO_HORARIO; 0 gives the machine's minutes behind UTC; -1 without a row.
    int BuscaFusoHorario();
    // The machine's minutes behind UTC; left unchanged when the zone cannot be read.
    static void LeFusoHorario(int &pFuso);
    // Forward to the server twin with the module's message callback (defined in docservices/operations).
    bool DistribuicaoDFe(int pEmpresa, int pRevenda, qint64 pNSU, QString &pStatus, QString &pMotivo,
                         const QString &pCNPJ);
    bool DistribuicaoCTe(int pEmpresa, int pRevenda, qint64 pNSU, QString &pStatus, QString &pMotivo,
                         const QString &pCNPJ);

    // Audit trail of one row: the header of GER_LOG_CADASTROS and one GER_LOG_CADASTROS_ITENS row per changed
    // field ("I" inserted, "A" changed, "E" deleted); -1 company or branch means the logged-on one.
    void GravaLogAlteracao(TDataSet &DataSet, const QString &sPfTabela, const QString &sPfChave,
                           const QString &sPfTipo, int pEmpresa, int pRevenda);
    // Handlers a form binds to a client dataset whose first aggregate names the table and whose aggregates named
    // "CHAVE:field;field" name the key; a dataset without a named first aggregate is not logged. After a delete the
    // record the dataset then stands on is the one logged.
    void GravaLogAlteracaoBeforePost(TDataSet &DataSet);
    void GravaLogAlteracaoAfterDelete(TDataSet &DataSet);

    // One GER_LOG_ERRO row: blank texts and, when company or branch is below 1, both of them become null; the date
    // is the settings object's (processing date, branch time zone). False when the insert failed.
    bool GravaLogErro(int PUsuario, const QString &PFormulario, const QString &PEMessage, const QString &PSQL,
                      const QString &PMensagem, int PEmpresa, int PRevenda, const QString &pVornDMS);

    // Text layouts of datasets and the payroll client, built in business/ (data/servicos_negocio.h).
    std::shared_ptr<ILayoutTXT> CriaLayoutTXT(const QString &Separador);
    std::shared_ptr<IHumanusAPI> CriaHumanusAPI();
    // The ";"-separated layout of the payroll movements.
    std::shared_ptr<ILayoutTXT> CriaLayoutTXTHumanus();

    // Client-side rules.
    bool ClienteAptoParaDifal(int PCliente);
    void CarregaGridDTC(TClientDataSet &dPfCdsGrid, TDataSet &dPfCdsFonte, bool bPfCriarLinhas);
    int BuscaProximoNroLancamento(int Contato);
    bool CarregaParametrosImagem();
    void ApenasConfirmaMultiSelecaoRegistros(const QString &ATextoJanela);
    static QString PegaDescricaoCategoria(const QString &pTipoCategPeca);
    // The companies that receive the master data of PEmpresaOrigem: EMPRESAS_DESTINO split at "," (a piece that is
    // no number gives 0), only for a master company (EMPRESA_MASTER 'S') and a logged-on branch that is a store
    // of the parts-distribution network (TIPO_LOJA 'L'); otherwise none.
    static QList<int> EmpresasDuplicacao(int PEmpresaOrigem);
    static QString RetornaNatBCCreditoPISCOFINSPorRegra(const QString &sPfCST);
    bool UtilizaSalesForceFord();
    bool UtilizaAgendaOnlineFCA();
    QString VerificaEmpresaRevenda(const QString &sPfCampo, const QString &sPfEmpresaRevenda, int iPfMenu,
                                   int iPfUsuario);
    void CalculaValorICMSRetidoOP(double quantidade, double Base_ICMS_Operacao_Propria, double Valor_Total_Item,
                                  double Pct_Margem_Lucro, double Aliquota_ICMS_Ret, double &Basef_ICMS_Retido,
                                  double &Valor_ICMS_Retido, double &Valor_ICMS_Operacao_Propria);

    // Fiscal printer, grid layouts, price history, DANFE files and the gatehouse release.
    bool ImpressoraFiscalOK(const QString &PCaixa);
    // The twin's texts, the date read back in the process-wide format.
    void RetornaDadosUltimaRedZKestor(const QString &Pimpressora, TDateTime &PDataReducao,
                                      QString &PUltimaContadorReducaoZ, QString &PUltimaContadorCOO,
                                      QString &PUltimaContadorCRO, QString &PUltimaVendaBruta);
    bool PodeRecomporArquivoEcfSC(int PContadorReducaoZ, int PContadorCRO, double PVendaBruta,
                                  const QString &PConteudo, const QString &PSerieOuValor, const QString &PImpressora);
    void AtualizaVendaBrutaEcf(const QString &PPastaArqCriptECF, const QString &PSerieECF, double PGrandeTotal);
    void GravaPadraoGrid(int pUsuario, const QString &pUnit, TcxDBGridTAV &pView, int iLcPContador,
                         const QString &sLcPDesConfiguracao);
    void RestauraPadraoGrid(int pUsuario, const QString &pUnit, TcxDBGridTAV &pView, int pContador);
    bool GravaPrecoHistorico(int pEmpresa, int pItemEstoque, double pPreco, bool bPfAgenda);
    // Copies the DANFE into the branch's image folder as <CNPJ/CPF><sep><nota><sep><serie><sep>Danfe<ext>.
    bool GravaArquivoDanfe(const QString &PArquivoOrigem, int PCliente, const QString &Pnota, const QString &PSerie);
    // Opens a file of the image folder through TdmGeral::ExecutaShell.
    bool VisualizaArquivoDanfe(const QString &PNomeArquivo);
    // Whether the gatehouse released the proposal's vehicle (a proposal without a gatehouse row counts as released).
    bool PortariaLiberada(int pProposta, int pEmpresa, int pRevenda);
    bool PortariaLiberada(int pProposta, int pEmpresa, int pRevenda, TDateTime &pDtLiberacao);
    int ShowModalVorn();
    QString sPbNomeArquivo;
    // Chart, grid and print helpers of the report screens.
    void CorDiasEstoque(const QString &pColuna, const QModelIndex &pAViewInfo, QStyleOptionViewItem &pACanvas);
    void AbreFormLegenda(const QString &pCaption, QWidget *pPanel);
    void ConfiguraGrafico(TcxGridLevel *pLevel, int pItem);
    void TipoGrafico(const QString &pTipo, int pContador, TcxGridDBChartView *pView);
    void AgrupaExpandeGrid(QAbstractButton *pBotao, QTreeView *pView);
    QString RetornarIndiceCxGridTAV(QString &AscDesc, bool &IndiceDefault, TcxDBGridTAV &Grade);
    void ImprimeGridGrafico(TdxGridReportLink &pLink, TcxGridLevel *pLevelChart, const QString &pTitulo,
                            const QString &pUsuario, const QString &pEmpresa, const QString &pRevenda,
                            const QString &pFiltro1, const QString &pFiltro2, const QString &pFiltro3,
                            const QString &pFiltro4, const QString &pFiltro5);
    void PadraoRelatorio(TdxGridReportLink &pLink, const QString &pTitulo, const QString &pUsuario,
                         const QString &pEmpresa, const QString &pRevenda, const QString &pFiltro1,
                         const QString &pFiltro2, const QString &pFiltro3, const QString &pFiltro4,
                         const QString &pFiltro5);
    // Fiscal and sales checks (defined in docservices/operations, VaiParaC500 here).
    static bool VaiParaC500(const QString &sPfModelo, const QString &sPfCFOP);
    static QString RetornaBlocoPisCofins(const QString &sPfModeloDoc, const QString &sPfCFOP);
    QString RetornaCodigoMD5();
    bool ValidaMarca();
    bool VerificaCentroCustoInativo(int pEmpresa, int pRevenda, int pVendedor, QString &pMensagemInativo);
    void ConsisteMovimentosLocacoes();
    // The credit limit from the outside ERP behind the waiting panel (defined in integrations/).
    bool VerificaClienteSAP(int pCliente, double &pVlrLimite, double &pVlrUtilizado, double &pVlrDisponivel,
                            int &pCodClienteFaturamento);
    // The waiting panel (installed by the forms layer): owner and caption; nothing is shown without one.
    using TCriaAvisoEspera = std::function<std::unique_ptr<TAvisoEspera>(QObject *, const QString &)>;
    static TCriaAvisoEspera CriaAvisoEspera;

    // Vehicle stock (defined in docservices/operations). A failing query answers false with an empty code.
    bool ExisteVeiculosMaisAntigos(int pfEmpresa, int pfRevenda, int pfProposta, const QString &pfVeiculo,
                                   QString &pfVeiculoMaisAntigo);
    // The SQL expression of the internal services to take off a vehicle's cost, "0" while the flag is off. The
    // three arguments are column references of the outer query ("VV.EMPRESA"); anything else raises.
    QString DesconsideraServicos(const QString &pEmpresa, const QString &pRevenda_Origem, const QString &pChassi);
    // Set by the vehicle-stock report builder before it builds its SQL.
    bool bPvDesconsideraServicos = false;

    // Forwarders of the small look-ups (defined in business/).
    bool KmValida(TSQLConnection *Conexao, const QString &pChassi, int pKM, int pNroVirada,
                  const QString &pDataEmissao);
    bool PlublicaConsultaCxGrid(const QList<TItemMarcado> &LstUsuarios, const QString &pFormulario,
                                int PConsultaSalvar);
    bool UsaIntegracaoSimova(int iPfEmpresa, int iPfRevenda);
    bool DeveReabrirOS(int iPfFatOperacaoOri, QString &sPfTipoOS, QString &sPfTipoNFOS, int &iPfContatoOS,
                       QString &sPfSolicitacoesOs);
    bool RetornaCMC7Dividido(const QString &pCMC7, int &pBanco, int &pAgencia, int &pNroCheque, QString &pConta);
    QString RetornaCodPropriedadeVeiculoInventario(int pEmpresa, int pRevenda, const QString &Veiculo,
                                                   TDateTime DataLimite, int &pCliente, QString &pFisJur);
    QString RetornaContratosManutencao(const QString &pChassi);
    QString BuscaOrigem(int PEmpresa, int PRevenda, int PNumeroNota, int PContador, const QString &PSerieNota,
                        const QString &PTipoTransacao);
    // The value of an account as a number of at most zero: an edit box's text, then the row of CODIGO = sLcConta
    // of dtsValor's dataset, then of cdsValor, each source given replacing the one before; any error gives 0.
    double SnapOn_ObtemValorContaNegativa(QObject *Sender, TDataSet *dtsValor, const QString &sLcConta,
                                          TDataSet *cdsValor);

    bool bPbMontaSQLMostraMarca = false;
    bool FApenasConfirmaMultiSelecaoRegistros = false;
    QString FTextoJanela;
    int EmpresaA = -1;
    QString RevendaA = QStringLiteral("-1");
    QString dir_imagem_cliente, dir_imagem_nota_fiscal, separador, terminacao, Cliente;

    // Interstate ICMS, income tax, CSTs, invoice totals, business days and switches: the interstate difference and
    // the income tax of the lines are rules of this module, the rest forward to the server twin.
    void VeSeCalcICMSOperInter(const QString &PCliente, const QString &PCodCFOP, const QString &Porigem,
                               int PContato, double PValorLiq, double PValIPI, QString &PUFCliente,
                               bool &PCalcICMSOperInter, double &PPctParilhaICMSInter, double &PAliqICMSUFDest,
                               double &PAliqICMSUFEnvol, double &PAliqICMSCombPobre, double &PValICMSPartilUFRem,
                               double &PValICMSPartilUFDest, double &PValICMSCombPobreza, double &PVBCUFDest,
                               double &PBCFCP, double &pPCT_FCP_DIFERIDO, double &pVAL_FCP_DIFERIDO,
                               double &pVAL_FCP_EFETIVO, double &pVAL_ICMS_Normal);
    void ConfereEnderecoEntrega(const QString &PCliente, const QString &POrigem, int PContato,
                                QString &pUF_ClienteEntrega, QString &pConsumidorFinal_ClienteEntrega,
                                QString &pContribuinte_ClienteEntrega, QString &pIndicadorPresencao_ClienteEntrega);
    double BuscaAliquotaIR(int PCliente, const QString &PTipo);
    void CalculaIrServico(int PClienteEmissaoNFServ, int PContadorItem, int PQtdServico, const QString &PTipoCalculo,
                          double PValTotal, double &PBaseTotalIR, double &PValorIrItem, double &PValorTotalItem,
                          double &PSomatorioIRItem, double &PAliquotaIrServico, const QString &PArredondaTruncaIR);
    void CalcularIrPecas_PorItem(const QString &PEmpresa, const QString &PTipoNota, const QString &PSomaICMSRetido,
                                 const QString &POrgaoPublico, int PProduto, int PCliente, double PValTotal,
                                 double PValIcmsRetido, QString &Pcategoria, QString &PDescCategoria,
                                 double &PBaseIRItem, double &PBaseTotalIR, double &PValorIrItem,
                                 double &PSomatorioIRItem, double &PAliquotaIRItem);
    void CalcularIrPecas_PorTotal(const QString &PEmpresa, const QString &PTipoNota, const QString &PTipoServicoS,
                                  const QString &PSomaICMSRetido, const QString &POrgaoPublico, int PIdentificador,
                                  int PCliente, double &PValorIrItem);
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
    // Sends the whole packet of cdsCapa.
    void TotalizaNF(TClientDataSet &cdsCapa);
    TDateTime ProximoDiaUtil(int iLcEmpresa, int iLcRevenda, int iLcQtdDias, TDateTime dLcParamDataReferencia,
                             bool bLcParamConsiderarSabado, bool bLcParamConsiderarMeioExpediente,
                             bool bLcDiasCorridos);
    bool UtilizaDataLake(int PEmpresa);
    bool UtilizaCardex(int PEmpresa, int PRevenda);
    bool UtilizaCardex();
    bool UtilizaPagarme(int PEmpresa, int PRevenda);
    bool UtilizaPagarme();
    bool UtilizaWebVeiculos(int PEmpresa, int PRevenda);
    bool UtilizaWebVeiculos();
    bool UsaPrecoMarkUp(int PEmpresa, int PRevenda);
    bool UsaSMS(int PEmpresa, int PRevenda);
    void RetornaIndicadorPresencaConsumidorFinal(int PEmpresa, int PRevenda, int PContato, const QString &POrigem,
                                                 int &PIndicadorPresenca, bool &PConsumidorFinal);
    int RetornaIndTotCFOP(int pEmpresa, int pRevenda, int pCFOP);
    QString RetornaUFCliente(int Empresa, int Revenda, int PCliente);
    int CalculaKmMedia(double pKm, TDateTime pDataVenda);
    void BuscaMediaImpostos(int pEmpresa, int pRevenda, int PitemEstoque, TDateTime pDtaInicio, TDateTime pDtaFim,
                            const QString &pPastaLog);
    QString RetornaICMSDESONERADO_NOVAFORMULA(int PCodigoClienteNFrm);
    // These add the general module's message callback for what the twin tells the user.
    double CalculaICMSItem(int PCodigoItem, int PCodigoCliente, const QString &PCodigoTransacao,
                           double PValLiquidoItem_I, int pEmpresa, int pRevenda, int PIndicadorPresenca,
                           bool PConsumidorFinal);
    double CalculaICMSDesoneradoVeiculo(const QString &PVeiculo, int PCodigoCliente, const QString &PCodigoTransacao,
                                        int PCodigoTributacaoVeiculo, double PValLiquidoVeiculo, int pEmpresa,
                                        int pRevenda, int PIndicadorPresenca, bool PConsumidorFinal);
    double CalculaICMSDesoneradoDescLivre(int PCodigoCliente, const QString &PCodigoTransacao, int PCodigoTributacao,
                                          int PCodigoOperacao, double PValLiquido, int pEmpresa, int pRevenda,
                                          int PIndicadorPresenca, double PValorPisMaisValorCofins);
    QString EnviaSMS(int iPfEmpresa, int iPfRevenda, int iPfContato, const QString &sPfProvedor);
    void BuscaUrlsEventoNFe(int pEmpresa, int pRevenda);
    void GravaArquivoXML(const QString &pPasta, const QString &pNome, const QString &pXml, const QString &pSufixo);

    TAplicacao *AplicacaoModulo() const { return m_apl; }

    // State of the interstate difference: sPvTipoOS replaces the origin when set, iPvAnoDevolucao (a returned
    // invoice's year) replaces the branch's split; the last two are written for the callers of form "P".
    QString sPvTipoOS;
    int iPvAnoDevolucao = 0;
    double dPvValICMSInterUFEnv = 0;
    QString sPvFormaCalcImpostosNT201503;
    // Tax reform (CBS, IBS, IS) and dual taxation of parts: forwarders to the rules of fiscal/.
    TAplicacao *AplicacaoDoModulo() const { return m_apl; }
    QString RetornaFileLogImpostos();
    QString ChamaAPICalculoMovimentoImpostos(int PEmpresa, int PRevenda, const QString &PTipoTransacao,
                                             const QString &POrigemDaTabelaImpostos, const QString &PRealizaGravacao,
                                             int PContato, int PCodigoCliente, const QString &PVeiculoServico,
                                             int PItemEstoque, int POrdemDoItem, const QString &PNCM,
                                             double PBaseCalculo, int PPropostaVeiculo, int PNegociacaoVeiculo,
                                             int PNroOs, int PNroLancamento, int PNroSolicitacao,
                                             int PNroLancamentoSol, double PNBSServico, double dPQuantidade,
                                             const QString &sPfUf, const QString &sPfMunicipio,
                                             int iPfCategoriaCliente);
    bool EntraComValoresRTCNaRetaguarda(const QString &pModalidade, const QString &pTipoNfCredDeb);
    bool ConsiderarReformaTributaria2025();
    QString RetornaSQLItensDaNF(int PNumeroNota, const QString &PSerieNota, const QString &PTipoTransacao,
                                const QString &PTipoItem, int PContadorNota, int iPfEmpresa, int iPfRevenda);
    void RetornaIdTabelaGerCst(int &iPfIdCstIs, int &iPfIdCstIbsCbs, int &iPfIdCstRegular,
                               QString &sPfIdReferenciaCst, const QString &sPfTipoTransacao,
                               const QString &sPfCodFornecedor, const QString &sPfCodClassifIs,
                               const QString &sPfCodClassifCbsIbs, const QString &sPfClassTribReg);
    QString ConsisteBaseECodCSTReforma(double dPfBaseCbsIbs, double dPfBaseIs, double dPfValTribCbsReg,
                                       double dPfValTribIbsMunReg, double dPfValTribIbsUfReg,
                                       const QString &sCstCbsIbs, const QString &sCstIs, const QString &sCstReg);
    TResultArray BuscaCOD_CLASSIF_CBSIBS(const QString &sPfImposto, const QString &sPfCOD_CLASSIF_CBSIBS_Atual,
                                         const QString &sPfFiltroGer_CST);
    bool InsereMovimentoImpostos(int iPfNumeroNota, const QString &sPfSerieNota, const QString &sPfTipoTransacao,
                                 const QString &sPfTipoItem, const QString &sPfOrigemDaTabelaImpostos, int iPfContato,
                                 int iPfContadorNota, int iPfNumeroOs, bool bPfEhNFEletronicaServicos,
                                 bool bPfFormularioEhNFe, QString &sPfMensagem, bool &bPfEmitiuNFeDePecas,
                                 QString &sPfSQLInsert, QString &sPfMsgException, int iPfEmpresaDest = 0,
                                 int iPfRevendaDest = 0, int iPfEmpresaOrig = 0, int iPfRevendaOrig = 0);
    bool AtualizarImpostosNaCapaDaNF(int iPfNumeroNota, int iPfServidorPublico, int iPfTipoEnteGov,
                                     int iPfTipoOperGov, int iPfContadorNota, const QString &sPfSerieNota,
                                     const QString &sPfTipoTransacao, double dPfPercentualRedutorGov,
                                     bool bPfEhSuframa, bool bPfEhOrgaoPublico, bool bPfEhZonaFranca,
                                     QString &sPfMsgException, int iPfEmpresa, int iPfRevenda,
                                     const QString &sPfIndBemMovelUsado);
    void RetornaUfMunicipioCategoriaCliente(int iPfCodigoCliente, int iPfEmpresaDest, int iPfRevendaDest,
                                            int iPfContato, QString &sPfUf, QString &sPfMunicipio,
                                            int &iPfCategoriaCliente, int &iPfClienteEntrega);
    QString BuscaIdMovImp();
    int BuscaClienteTomador(int PContato);
    // PIS/COFINS/CSLL withheld on a service invoice, apportioned line by line; the last line of a "T" calculation
    // takes the difference to the total of the accumulated base.
    void CalculaPCCServico(int iPfContadorItem, int iPfQtdServico, const QString &sPfTipoCalculo,
                           const QString &sPfArredondaTruncaPCC, double dPfValServico, double dPfPAliquota,
                           double &dPfValBaseAcumulada, double &dPfValItemAcumulado, double &dPfValItemCalculado,
                           double &dPfDiferenca);
    bool VerificaSeJaTemLancamentoNoOrcamento(int pOrcamento, int pNroLancamento, int pItemEstoque, int pEmpresa,
                                              int pRevenda, int pContato, int pNroSolicitacao);
    void ChamaGravaNotaPecPecaDuasTributacoes(int pEmpresa, int pRevenda, double pNumeroNotaFiscal,
                                              const QString &pSerieNotaFiscal, const QString &pTipoTransacao,
                                              int pContador);
    // Prices, DIFAL switches, leads, margins and the appraisal hand-over: forwarders to the server twin
    // (dm_funcoes_gerais_fiscal.cpp). PovoaUsa4CasasDecimais runs once after a successful logon.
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
    QString BuscaTipoFamilia(const QString &sPfChassi);
    // The shared ICMS-ST computation with the current branch's state added.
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
    // Spreads the sale's freight, insurance, charges and packaging over the lines of dtsTabelaRateio (the data
    // source's dataset); an error is shown and the lines already posted stay.
    void RateioDadosAdicionais(TDataSet &dtsTabelaRateio, int PContato, const QString &POrigem,
                               const QString &PEmpresa, const QString &PRevenda, double PTotalPecas,
                               const QString &QuantidadeQTde);
    bool ProcuraStringEmString(const QString &pCampo, const QString &pCaracter);
    QString MotivosDesoneracaoAceitos(const QString &sPCST);
    QString DescricaoMotivosDesoneracao(const QString &sPLista);
    bool VerificaMotivoDesoneracaoPorCST(const QString &sPCST, const QString &sPMotivoDesoneracao, QString &sPErro);
    bool CalculaPercentualOrigemPeca(int pEmpresa, int pRevenda, double &percentual, const QString &origem);
    // The parts insertion of the server twin, with the same arguments.
    void InsereSelecao(TPacoteDados &pcdsSelecao, const TPacoteDados &pcdsSelecionado,
                       const TContextoInsercaoPecas &contexto, const TColunasSelecaoPecas &colunas);
    void InsereUmItem(int Ordem, int itemestoque, double quantidade, double valor, double desconto, double pctdesconto,
                      double val_frete, TPacoteDados &pcdsSelecao, const TContextoInsercaoPecas &contexto);
    // Payment hub and the older gateway, answered by the server twin.
    QString AutenticacaoCardex(int pEmpresa, int pRevenda);
    QString BuscaPagamentoCarDex(int pEmpresa, int pRevenda, int pNroOs, const QString &pToken, const QString &pOrder);
    QString BuscaPagamentoMundipagg(const QString &pOrder);

private:
    void GravaLogAlteracaoGenerico(TDataSet &DataSet, const QString &sPfTipo);

    TAplicacao *m_apl;
    bool m_versaoRecusada = false;
    QString m_mensagemRecusa;
    QString m_salesForce;
};

extern TdmFuncoesGerais *dmFuncoesGerais;

// The audit trail of the client modules' edits, written through the current general-functions module (nothing
// while none exists). Before a post: the row's change, "A" edited or "I" inserted, with its key. After a delete:
// the changes applied at once; a refused deletion is put back and not logged, else the row of the snapshot taken
// before the delete (when there is one) is logged as "E" with its old key.
void AuditaAntesGravar(TDataSet &ds, const QString &tabela, const QStringList &chaves);
void AuditaAposExcluir(TDataSet &ds, TClientDataSet *copia, const QString &tabela, const QStringList &chaves);

} // namespace ombrexa
