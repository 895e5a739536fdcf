#pragma once

#include "platform/core/datetime.h"

#include <QList>
#include <QObject>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "platform/core/datetime.h"

class QAbstractButton;
class QModelIndex;
class QStyleOptionViewItem;
class QTreeView;
class QWidget;

#include "platform/core/datetime.h"

#include "data/gera_texto.h"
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
class TNFRequest_bitributacao;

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
    // The sale date first, then the mileage (the server twin takes them the other way round).
    int CalculaKmMedia(TDateTime DtaVenda, int KmAtual);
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
    // Visit planning of the customer-relations module: forwarders to the server twin (integrations/visitas_crm.cpp);
    // dates go as text in the process-wide format, AjustaVisitas with the general module's callback.
    int ObtemQtdDiasProximaVisita(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamTamanhoFrota,
                                  int iLcParamPropensaoCompra, const QString &sPfRegiao);
    int ObtemTamanhoFrota(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamContato, int iLcFrota);
    int ObtemPropensaoCompra(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamContato);
    bool ExisteInteresse(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamContato);
    bool ExisteProvidencia(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamContato);
    bool AjustaVisitas(TDateTime dLcParamDataReferencia, int iLcParamUsuarioVisita, bool bLcParamConsiderarSabado,
                       bool bLcParamConsiderarMeioExpediente, bool bLcParamNovoDia, int iLcParamTamanhoSalto,
                       int iLcParamContadorSalto);
    bool DiaMeioExpediente(TDateTime dLcParamDataReferencia);
    // Lead follow-up and small look-ups (integrations/crm_consultas.cpp); the source's code is truncated to an
    // integer and its look-up reports through the general module's callback.
    void PesquisaContatosFordFacil();
    bool BuscaMenuLiberado(int PMenu, int PUsuario);
    QString BuscaAtributoFonteFornecedora(double Fonte, const QString &Atributo, bool ExibirMsgErro);
    double DescontoLoteEconomico(int cod_item, int num_lote);

    // Text export of report datasets (business/texto_relatorios.cpp) and its field picker (business/telas/).
    QString CamposTabelaMaster;
    QString CamposTabelaDetalhe;
    GetFuncaoCarregaTabelaDetalhe vGetFuncaoCarregaTabelaDetalhe;
    QString CaminhoeNomeArquivo;
    void CriaDatasetCamposArquivo();
    void SelecionaCamposArquivo(TDataSet &dtsTabela, bool TabelaMaster, const QString &NomeTabela);
    void GeraTextoRelatorios(TDataSet &dtsTabelaMaster, bool TabelaDetalhe, TDataSet *dtsTabelaDetalhe,
                             const GetFuncaoCarregaTabelaDetalhe &FuncaoCarregaTabelaDetalhe);
    void GeraTextoRelatorios(TDataSet &dtsTabelaMaster, bool TabelaDetalhe);
    void GeraTextoRelatorios(TDataSet &dtsTabelaMaster, bool TabelaDetalhe, bool PedeNomeArquivo);
    static void GeraCamposParaTabelaDetalhe(
        double pQuantidadeMovto, double pQtdPecPecaDuasTributacoes, double pValorICMS_Outros,
        double pAliqICMS_Outros, double pBaseICMS_Outros, double pOutros, double pIsento, double pValorICMS,
        double pAliqICMS, double pBaseICMS, double pValorICMSRet, double pBaseICMSRet, double pBasePis,
        double pValorPis, double pBaseCofins, double pValorCofins, double pCustoComICMSret, double pCustoSemICMSret,
        QString &pValorICMS_Outros_str, QString &pAliqICMS_Outros_str, QString &pBaseICMS_Outros_str,
        QString &pOutros_str, QString &pIsento_str, QString &pValorICMS_str, QString &pAliqICMS_str,
        QString &pBaseICMS_str, QString &pValorICMSRet_str, QString &pBaseICMSRet_str, QString &pBasePis_Str,
        QString &pValorPis_str, QString &pBaseCofins_str, QString &pValorCofins_str, QString &pCustoComICMSret_str,
        QString &pCustoSemICMSret_str);
    // Report SQL of parts held with third parties and of fulfilment (defined in business/relatorios_pecas.cpp).
    // The caller's lists must be integers or quoted codes and its dates SQL date literals, else they raise; the
    // PAnoeMesTabela fragments are the screens' own conditions.
    QString MontaSQLQtdPecasPertenceTerceiros(int pEmpresa, const QString &pRevenda, int pItemEstoque,
                                              const QString &pDataInicial, const QString &pDataFinal,
                                              const QString &pMostrarPT, const QString &PGrupos,
                                              const QString &PMarcas, int PPItem, int PUItem, const QString &PTabela,
                                              const QString &PAnoeMesTabela, const QString &sPfPecas, bool PBalcao);
    QString MontaSQLQtdPecasTerceiros(int pEmpresa, const QString &pRevenda, int pItemEstoque,
                                      const QString &pDataInicial, const QString &pDataFinal, const QString &PGrupos,
                                      const QString &PMarcas, const QString &PTabela, const QString &PAnoeMesTabela,
                                      int PAno, int PMes, bool PConsideraTransfTerceiros, int PPItem, int PUItem,
                                      const QString &sPfPecas);
    QString MontaSQLQtdFulfillment(int pEmpresa, const QString &pRevenda, int pItemEstoque,
                                   const QString &pDataInicial, const QString &pDataFinal,
                                   const QString &pTipoFulfillment, const QString &pTabela, const QString &sPfPecas,
                                   const QString &pAnoMesTabela, int pAno, int pMes, int PPItem, int PUItem);
    // The logged-on branch's transaction types that move no parts stock, quoted and joined by ",".
    QString ObtemTransacoesNaoConsiderar();
    QString sPvTransacoes_Fora;
    // Vehicle inventory SQL (defined in business/relatorios_veiculos.cpp), with the same checks of the caller's
    // lists and dates. MontaSQLQtdVeicTerceiros reuses the state the last MontaSQL left.
    QString MontaSQL(int iPfEmpresa, int iPfRevenda, int iPfSelecao, int iPfTipoVeiculo, bool bPfSituacaoPagar,
                     bool bPfIdentificacao, bool bPfDatasPassadas, TDateTime tPfDataInventario,
                     const QString &sPfTipoTransacao, const QString &sPfSituacoes, const QString &sPfCategoriaVeiculo,
                     const QString &sPfModelos, bool bPfOrdenar, bool bPfSituacaoPagarReferencia,
                     bool bPfConsideraDespesas, const QString &sPfCategoriaVeiculoDesconsiderar,
                     const QString &sPfOutrasMarcas, const QString &sPfVeiculos, bool bPfRevendaBiMarca,
                     const QString &sPfMarca, bool bCat42, bool bPfDesconsideraServicos, const QString &sPfComb,
                     const QString &sPfFamilia);
    QString MontaSQL(int iPfEmpresa, const QString &sPfRevendas, int iPfSelecao, int iPfTipoVeiculo,
                     bool bPfSituacaoPagar, bool bPfIdentificacao, bool bPfDatasPassadas, TDateTime tPfDataInventario,
                     const QString &sPfTipoTransacao, const QString &sPfSituacoes, const QString &sPfCategoriaVeiculo,
                     const QString &sPfModelos, bool bPfOrdenar, bool bPfSituacaoPagarReferencia,
                     bool bPfConsideraDespesas, const QString &sPfCategoriaVeiculoDesconsiderar,
                     const QString &sPfOutrasMarcas, const QString &sPfVeiculos, bool bPfRevendaBiMarca,
                     const QString &sPfMarca, bool bCat42, bool bPfDesconsideraServicos, const QString &sPfComb,
                     const QString &sPfFamilia);
    QString MontaSQLQtdVeicTerceiros(int PEmpresa, const QString &PRevenda, const QString &PTransaPoderTerceiros,
                                     const QString &PDataInvVeiculo, const QString &PDataIniTerc,
                                     const QString &PDataFimTerc, const QString &PSQLValCustoContabil,
                                     const QString &PIndicaPropriedade, const QString &sPfVeiculos);
    // Column expressions of a sales proposal's vehicle costing; the arguments are the caller's table aliases.
    QString MontaSQLValorCustoHistorico(const QString &vcr_proposta, const QString &vcr_veiculo);
    QString MontaSQLValorCustoPresente(const QString &vcr_proposta, const QString &vcr_veiculo);
    QString MontaSQLValorLucroBruto(const QString &vcr_proposta, const QString &vcr_veiculo);
    QString MontaSQLValorLucroGerencial(const QString &vcr_proposta, const QString &vcr_veiculo);
    QString MontaSQLValorPresenteVenda(const QString &vcr_proposta, const QString &vcr_veiculo);
    QString sPvOrdem, sPvDtaEntr, sPvDtaEntrSai, sPvTipo, sPvTipo1, sPvDados;
    QString sPbSQLValCustoContabil, sPvSQLValCustoContabilGoupBy;
    bool bPvConsideraDespesas = false;
    // Maintenance schedule and special-customer classification, forwarded to the twin with the module's callback;
    // the processing date travels as text in the process-wide format.
    void CalculaPeriodicos(TSQLConnection *Conexao, const QString &pChassi, int pKM_Atual, bool pGeral,
                           const QString &pMarca, const QString &pFamilia, const QString &pModelo,
                           const QString &pCodigoTabelaPeriodico, bool pRecalcularRealizados,
                           bool pAtualizarDataRealizados);
    void AtualizaTipoRevisaoContatos(TSQLConnection *Conexao, const QString &pCodigoTabelaPeriodico);
    int ClassificaCliente(TSQLConnection *Conexao, int Empresa, int Revenda, int pCliente, const QString &BancoDados,
                          TDateTime DataProcessamento, int Opcao);
    bool TestaParametroClassificacao(TSQLConnection *Conexao, int Empresa, int pCliente, int NroVeiculos, int Aquisicao,
                                     int Condicao, const QString &Marca, const QString &Modelo, const QString &Local,
                                     const QString &NovoUsado, const QString &BancoDados,
                                     TDateTime DataProcessamento);
    int BuscaNroRevisoes(TSQLConnection *Conexao, const QString &Chassi, int Empresa, TDateTime DataProcessamento,
                         int &TotalRevisoes);
    // Data lake: forwarders of the server twin's senders and customer look-up (defined in integrations/).
    void EnviaSoldItemsDataLake(int pEmpresa, int pRevenda, int pNumeroNota, const QString &pSerieNota,
                                const QString &pTipoTransacao, int pContato, int pContador);
    void EnviaSoldItemsFullDataLake(int pEmpresa, int pRevenda, TDateTime pDtaInicio, TDateTime pDtaFim);
    void EnviaStoresDataLake(int pEmpresa, int pRevenda);
    void EnviaCustomersDataLake(int pEmpresa, int pRevenda, int pCliente);
    void EnviaItemEstoqueDataLake(int pEmpresa, int pRevenda, int pItemEstoque);
    void EnviaProductInventoriesDataLake(int pEmpresa, int pRevenda, TDateTime pDtaInicio, TDateTime pDtaFim);
    void EnviaVeiculoDataLake(int pEmpresa, int pRevenda, const QString &pVeiculo);
    void EnviaMaoDeObraDataLake(int pEmpresa, int pRevenda, int pServico);
    QString BuscaClienteDataLake(const QString &pCpf, const QString &pUsuario, const QString &pCgcEmpresa,
                                 const QString &pEnderecoWeb);
    // Payment hub and the older gateway, answered by the server twin.
    QString AutenticacaoCardex(int pEmpresa, int pRevenda);
    QString BuscaPagamentoCarDex(int pEmpresa, int pRevenda, int pNroOs, const QString &pToken, const QString &pOrder);
    QString BuscaPagamentoMundipagg(const QString &pOrder);
    QString EnviaCancelCarDex(int pEmpresa, int pRevenda, const QString &pToken, const QString &pSecretKey,
                              const QString &pMerchantOrderId, const QString &pRequestId);

private:
    void GravaLogAlteracaoGenerico(TDataSet &DataSet, const QString &sPfTipo);

    TAplicacao *m_apl;
    bool m_versaoRecusada = false;
    QString m_mensagemRecusa;
    QString m_salesForce;

public:
    // Workshop, purchasing, dual-taxation and checklist helpers and small invoice rules (business/, the dual-taxation
    // links in fiscal/, the function list in business/telas/).
    void AtualizaDTC(TClientDataSet &dPfCdsGrid, TClientDataSet &dPfCdsDestino, int iPfNroOS, int iPfNroLinha);
    bool VerificaDTC(TClientDataSet &dPfCdsGrid);
    void AtualizaPedidoSalesFord(int pEmpresa, int pRevenda, int pPedido, const QString &pStatus);
    double VerificarValorDisponivelEmpenho(int iOrigem, int iDepartamento, int icliente, int iEmpresa, int iRevenda,
                                           double dValorSol, int &iOrcamento);
    std::unique_ptr<TClientDataSet> BuscaQtdDisponivel_PecPecaDuasTributacoes(int Empresa, int Revenda,
                                                                              int pItemEstoque);
    // The link of a sold line to the entry line that supplied it, and the entry's balance taken, committed together;
    // 100000 when the part has no usable entry line.
    double GravaFatMovimentoItemReferencia(const TNFRequest_bitributacao &sLcClasseBitTribut, int pItemEstoque,
                                           int pOrdem, double pQuantidade, TClientDataSet *cdsConsultaInvent,
                                           const QString &pComandText, const QString &pOpcao);
    // The counter sales of the cashier's day that never reached it give their quantities back and go; each row's
    // give-back and deletion commit together. sPCaixa and sPDataCaixa are SQL literals (a number, a quoted date).
    void VerificaAtendemintosBalcaoPendentes(const QString &sPCaixa, const QString &sPDataCaixa);
    bool GravaCheckListInspecao(int pNrOS, const QString &Impressao_Externa, const QString &Impressao_Interna,
                                const QString &Impressao_Garantia, const QString &Impressao_Revisao);
    static QString DefineNumeroNota(const QString &sPfNumeroNF);
    bool EhNDAntecipacaoPagto(int pEmpresa, int pRevenda, const QString &sPfChaveRef);
    static void CalculaTempo(TDateTime PDtaInclusao, TDateTime PDtaExclusao, bool BAlteraPeriodicidade,
                             QString &SPeriodicidade, QString &SQtdPeriodicidade, TDateTime &PDtaExclusaoAlt);
    void MostraGrigFuncoes(const QString &pfFuncoes, const QString &pfCaption);
    // Mail and payment-hub forwarders (data/servidor_envios_negocio.h): dates go as text in
    // the process-wide format, the message callback is added where the twin takes one.
    void EnviaEmailPagar(const QString &PDestinatario, const QString &pempresa, const QString &prevenda,
                         const QString &PNrotitulo, const QString &pnroduplicata, double pvalor, TDateTime pdatapagto);
    // The attachment travels as a copy in a private temporary folder, removed after the call whatever its outcome.
    QString EnviaEmailCardex(const QString &pEmail, const QString &pUrl, const QString &pAnexo, int pNroOS,
                             const QString &pTipo, const QString &pStatus);
    void EnviaEmailGenerico(const QString &sPfDestinatario, const QString &sPfAssunto, const QString &sPfCorpo,
                            const QString &sPfAnexo);
    void EnviaEmails(const QString &Anexo, const QString &Padrao);
    void EnviaEmailsLocacao(const QString &Anexo, int Recibo, TDateTime DataEmissao, QString &Retorno,
                            const QString &NumeroNota, const QString &SerieNota, const QString &NomeCliente);
    void EnviaEmailsNFSe(const QStringList &pMensagem);
    bool EnviaEmailsTitulosReceber(const QString &pAssunto, const QString &pConteudo, const QString &pEmailUsuario,
                                   const QString &pDestinatarios, const TPacoteDados &pArquivos, bool pEnvUsuario);
    QString PreCheckoutCardex(int pEmpresa, int pRevenda, int pNroOs, const QString &pToken,
                              const QString &pEmailCliente, double pValTotal, double pValDesconto,
                              const TPacoteDados &pDatasetPagamentos, const TPacoteDados &pDatasetItens,
                              const QString &pTipo);
    void PreparaEmailArmazenagem(const TPacoteDados &pcdsPvAux);
    void PreparaEmailTitulosReceber(const TPacoteDados &pcdsPvAux, bool pEnvUsuario, bool pSenhaBoleto);
    // Look-ups, checks and maintenance of the business screens: the server twin's operations forwarded with the
    // module's callback, and the client's own (defined in business/; InputComboBox in business/telas/).
public:
    bool ExisteVendedorTipo(int Empresa, int Revenda, double NotaFiscal, const QString &Serie,
                            const QString &TipoTransacao, int Contador, const QString &TipoVendedor, int Vendedor);
    bool ManutencaoVendedorNota(const QString &TipoOperacao, int Empresa, int Revenda, double NotaFiscal,
                                const QString &Serie, const QString &TipoTransacao, int Contador, int Vendedor,
                                const QString &TipoVendedor, int NovoVendedor);
    void AtualizaClienteBolsao(int pCliente, const QString &pValor);
    int BuscaFormularioNotaLocacao(const QString &PTransacao, int PContato);
    int BuscaFormularioBloquetoLocacao(const QString &PTransacao, int PContato);
    int BuscaFrequenciaFordFacil(int pEmpresa, int pRevenda);
    int BuscaFrequenciaFordSEIS(int pEmpresa, int pRevenda);
    int BuscaFrequenciaAgendaFord(int pEmpresa, int pRevenda);
    int BuscaFrequenciaAgendaRemessa(int pEmpresa, int pRevenda);
    int BuscaFrequenciaPartnet(int iPfTipo, int iPfEmpresa, int iPfRevenda);
    int BuscaFrequenciaSMS(int iPfEmpresa, int iPfRevenda);
    bool AutopartLiberado(int PEmpresa, int PRevenda, bool ExibirMensagem);
    bool IniciaVendaSatTolv(int pEmpresa, int pRevenda, const QString &pEstabelecimento, const QString &pSerialPos,
                            const QString &pCnpj, double pIcmsBaseSAT, double pValorTotalVenda,
                            QString &pReferenciaClient, QString &pIdPagamento, const QString &pGuidPOS);
    bool VerificaContatos(int PMes, int PAno, int PUsuario, const QString &PSistematica);
    void VerificaTablespaces();
    QString BuscaAtributoTransacao(const QString &Transacao, const QString &Atributo, bool ExibirMsgErro);
    QString BuscaDescricaoFuncao(int pfFuncao);
    double BuscaValorCompraVeicUsado(const QString &pEmpresa, const QString &pVeiculo);
    // Selection SQL of the companies, branches and brands a user may pick for a menu: everything for user 0 or a
    // user of group 0, else the branches GER_USUARIO_MENU grants him.
    QString BuscaEmpresaRevendaUsuario(int PMenu, int PUsuario);
    QString BuscaEmpresaRevendaUsuarioVendedorPadrao(int PMenu, int PUsuario);
    QString BuscaRevendaUsuario(int PMenu, int PUsuario);
    QString BuscaEmpresaUsuario(int PMenu, int PUsuario);
    QString BuscaMarcaUsuario(int PMenu, int PUsuario);
    // PSelecao "N": the branches of a comma list of brands, whoever the user.
    QString BuscaRevendaMarcaUsuario(int PMenu, int PUsuario, const QString &PMarca, const QString &PSelecao);
    // On an Oracle database, an NLS_LANG of another language is told and rewritten to AMERICAN_AMERICA keeping its
    // character set, for this process.
    void VerificaNLSLang();
    // Every file of the invoice (or customer) found for the branch's extensions opens on the desktop;
    // false when none exists, true when the branch's picture settings are incomplete (already told).
    bool VisualizaNota(int PCliente, const QString &Pnota, const QString &PSerie);
    bool VisualizaImagemCliente(int PCliente, int PSequencia);
    // The vehicle's attachment folder (one per chassis) and the proposal's linked-documents folder, created when
    // the user agrees; a name that would leave the configured folder opens and creates nothing.
    void AbrePastaAnexos(int pfEmpresa, int pfRevenda, const QString &pfChassi);
    void AbrePastaDocVinculados(int PEmpresa, int PRevenda, const QString &PProposta);
    // A drop-down list dialog; Selecao takes the chosen item on "OK".
    bool InputComboBox(const QString &ACaption, const QString &APrompt, const QStringList &Lista, QString &Selecao);
    // Payment conditions of a contact or proposal of the logged-on branch: "D" not of kind 'D', "B" also blocking
    // credit, "A" of the advance kinds; -1 when the count fails.
    int VerificaCondPagto(const QString &sPfTipoDeConsulta, const QString &sPfNrContato, const QString &sPfNrProposta);
    bool AdiantamentoReferenciadoOK(const QString &sPfChaveRef, const QString &sPfNrContato,
                                    const QString &sPfNrProposta);
    bool VerificaTransacoesVinculadas(int iPfEmpresa, const QString &sPfVeiculo, const QString &sPfTransacao,
                                      QString &sPfMensErro);
    bool NotasOrigemValidadasSefaz(int pfEmpresa, int pfRevenda, int pfOperacao);
    QString BuscaStringNaGer_CST(const QString &sPfImposto, const QString &sPfCOD_CLASSIF_CBSIBS_Atual,
                                 const QString &sPfField);
    // Database errors raise; a CFOP that is no number is one.
    bool TestaSomarAoTotalNF(const QString &pCodCFO);
    // The providences with their date as a date-time (defined in integrations/), and tax look-ups.
    bool GravaProvidenciaEmail(int iPfEmpresa, int iPfRevenda, int iPfContato, int iPfCliente, int iPfUsuario,
                               int iPfFormaContato, TDateTime tPfDtaProvidencia, const QString &sPfTexto);
    bool GravaProvidenciaSMS(int iPfEmpresa, int iPfRevenda, int iPfContato, int iPfCliente, int iPfCodPais,
                             int iPfDDD, int iPfCelular, int iPfFormaContato, TDateTime tPfDtaProvidencia,
                             const QString &sPfTexto, const QString &sPfTipoSMS);
    double RetornaAliqFCPST(int pEmpresa, int pRevenda, int pCodCFO, int pCodCliente, const QString &pUFRevenda);
    void RetornaBasePisCofinsRefNCM(int Empresa, int Revenda, const QString &UF, const QString &TipoTransacao,
                                    int CodCliente, int Tributacao, const QString &TipoItem,
                                    const QString &UFForaMunicipio, const QString &NCM, int PIndicadorPresenca,
                                    double &PBasePISRefNCM, double &PBaseCOFINSRefNCM, double &PPctPisRefNCM,
                                    double &PPctCofinsRefNCM);

private:
    int BuscaGrupo(int PUsuario);
    // A user who sees only the branches granted to him: any but user 0 and the users of group 0.
    bool UsuarioRestrito(int PUsuario);
    bool VisualizaImagens(int PCliente, const std::function<QString(const QString &)> &nomeArquivo);

public:
    // Report filters, the grid's spreadsheet export and the right to see financial entries of another branch.
    // True when the user holds the menu in that company and branch; otherwise warns which menu is missing.
    bool PermissaoMenuLancamentos(int Menu, int Empresa, int Revenda, qint64 Titulo, const QString &Duplicata,
                                  const QString &txtTipo, const QString &txtCaminho, const QString &txtTipoOrig);
    // cdsParametrosRel emptied, then filled from the filter controls inside PPai (PForm when PPai is null); the
    // two are defined in business/telas/.
    void ExportaFiltro(QWidget *PForm, QWidget *PPai);
    // The view's shown columns and rows (after its find filter, in its order) as a spreadsheet workbook. The file
    // gets the extension of the format written, "xlsx", in place of pArquivo's; its name is returned. With
    // pAbreAuto and function 269 the written file is opened on the desktop. A file that cannot be written raises
    // EInOutError and opens nothing.
    QString ExportaGridExcel(const QString &pArquivo, TcxDBGridTAV &pView, bool pAbreAuto);
};

extern TdmFuncoesGerais *dmFuncoesGerais;

// The audit trail of the client modules' edits, written through the current general-functions module (nothing
// while none exists). Before a post: the row's change, "A" edited or "I" inserted, with its key. After a delete:
// the changes applied at once; a refused deletion is put back and not logged, else the row of the snapshot taken
// before the delete (when there is one) is logged as "E" with its old key.
void AuditaAntesGravar(TDataSet &ds, const QString &tabela, const QStringList &chaves);
void AuditaAposExcluir(TDataSet &ds, TClientDataSet *copia, const QString &tabela, const QStringList &chaves);

} // namespace ombrexa
