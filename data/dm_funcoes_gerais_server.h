#pragma once

#include <QObject>
#include <QString>

#include "data/vinculo_modulos.h"
#include "platform/core/datetime.h"

namespace ombrexa {

namespace TAVUtils {
class TMessageCallback;
}

class TAplicacao;
class TClientDataSet;
class TDataSet;
class TDataSetProvider;
class TSQLConnection;
class TSQLDataSet;

// The in-process server twin of the business module: its SQL datasets and providers, the session of the closed
// general-functions library, and the company-branch condition helpers.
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
};

extern TdmFuncoesGeraisServer *dmFuncoesGeraisServer;

} // namespace ombrexa
