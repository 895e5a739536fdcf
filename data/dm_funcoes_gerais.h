#pragma once

#include <QList>
#include <QObject>
#include <QByteArray>
#include <QString>

#include "platform/core/datetime.h"

#include <memory>

namespace ombrexa {

class IHumanusAPI;
class ILayoutTXT;
class TAplicacao;
class TClientDataSet;
class TDataSet;
class TSQLConnection;
class TSQLDataSetVorn;
class TdmFuncoesGeraisServer;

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

    // Audit trail of one row: the header of GER_LOG_CADASTROS and one GER_LOG_CADASTROS_ITENS row per changed
    // field ("I" inserted, "A" changed, "E" deleted); -1 company or branch means the logged-on one.
    void GravaLogAlteracao(TDataSet &DataSet, const QString &sPfTabela, const QString &sPfChave,
                           const QString &sPfTipo, int pEmpresa, int pRevenda);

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

    bool bPbMontaSQLMostraMarca = false;
    bool FApenasConfirmaMultiSelecaoRegistros = false;
    QString FTextoJanela;
    int EmpresaA = -1;
    QString RevendaA = QStringLiteral("-1");
    QString dir_imagem_cliente, dir_imagem_nota_fiscal, separador, terminacao, Cliente;

private:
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
