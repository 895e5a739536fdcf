#pragma once

// The client-side proxy of the connection's server module in the multi-tier mode, and the process-wide values that
// grids and record-selection components copy when they are created. Each method sends the server-method call
// "TdmConexaoServer.<method>" through the multi-tier link (app/conexao_datasnap.h); transport and server errors
// raise in the calling method, nothing is caught here.

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <memory>

class QObject;

namespace ombrexa {

class TAplicacao;
class TDataSet;
class TDBXCommand;
class TDBXConnection;
class TDSProviderConnection;
class TSQLConnection;
class TSQLDataSet;

class TdmConexaoServerClient {
public:
    // Raises when the connection object is missing or not open.
    explicit TdmConexaoServerClient(TDBXConnection *ADBXConnection, bool AInstanceOwner = true);
    ~TdmConexaoServerClient();
    TdmConexaoServerClient(const TdmConexaoServerClient &) = delete;
    TdmConexaoServerClient &operator=(const TdmConexaoServerClient &) = delete;

    TDBXConnection *DBXConnection() const { return FDBXConnection; }
    bool InstanceOwner() const { return FInstanceOwner; }

    void DSServerModuleCreate(QObject *Sender);
    void sdsPadraoBeforeOpen(TDataSet *DataSet);
    void DSServerModuleDestroy(QObject *Sender);
    void dspGravaRegistroGetTableName(QObject *Sender, TDataSet *DataSet, QString &TableName);
    void tmrSessoesTimer(QObject *Sender);
    void SQLConnection1BeforeDisconnect(QObject *Sender);
    void SQLConnectionAfterConnect(QObject *Sender);
    void sdsPadraoAfterOpen(TDataSet *DataSet);
    void sdsConsultaAfterOpen(TDataSet *DataSet);
    void sdsAgendaAfterOpen(TDataSet *DataSet);
    void dspExecutaDMLParamDSAfterExecute(QObject *Sender, QVariant &OwnerData);
    void cdsPadraoAfterPost(TDataSet *DataSet);
    void cdsPadraoAfterCancel(TDataSet *DataSet);
    void cdsPadraoAfterDelete(TDataSet *DataSet);
    void tmrMemoriaTimer(QObject *Sender);
    void RemoveListaConexao(int iPfConexao);
    // The server's connection settings rebuilt here (null when the server sends null); it lives until the next call
    // of the method when the proxy owns instances, otherwise the caller takes it.
    TSQLConnection *SQLConnection();
    QString AtribuiConexao();
    bool ConectaBanco(bool bPfConecta, QString &pBancoDados, QString &pDriverBanco, QString &pDataBase,
                      QString &pEspelhado);
    void HabilitaMonitor(bool pAtivar);
    bool MostraMonitor(const QString &pID, QByteArray &pFileStr);
    void SetaConexao(TAplicacao *apl);
    bool EmTransacao();
    void SetMensagemErro(const QString &sPfMensagemErro);
    void IncluiSessaoUsuario(int Usuario, const QString &pExeName);
    void RemoveSessaoAtiva();
    double RetornaIDSessaoUsuario();
    bool ExecutaDML(const QString &sPfComando, bool pClonaConexao);
    // The dataset's command text and parameters travel; the server's values come back into it.
    bool ExecutaDMLParam(TSQLDataSet &sdsPfDataset);
    QString ExecutaSQLString(const QString &sPfComando);
    int ExecutaSQLInteger(const QString &sPfComando);
    double ExecutaSQLFloat(const QString &sPfComando);
    bool IniciaTransacao();
    bool ComitaTransacao();
    bool RollbackTransacao();
    QString GetMensagemErro();
    void VerificaAtividadeCliente();
    void CriadmServer();
    void FechaSds(const QString &pNomeSds);
    bool ApplyUpdatesMem(const QVariant &pDelta, const QString &pTabela, int pMaxErro, const QString &pChave);
    QString RetornaIDBD();
    void SetChaveSdsConsulta(const QString &pChave);
    double RetornaIDGeralBD();
    bool ExecutaDireto(const QString &sPfComando);
    void GravaBanco(const QString &pJson);
    QVariant AS_ApplyUpdates(const QString &ProviderName, const QVariant &DeltaStream, int MaxErrors,
                             int &ErrorCount, QByteArray &OwnerDataStream);
    QVariant AS_GetRecords(const QString &ProviderName, int Count, int &RecsOut, int Options,
                           const QString &CommandText, QByteArray &ParamReader, QByteArray &OwnerDataStream);
    QVariant AS_DataRequest(const QString &ProviderName, const QVariant &DataStream);
    QString AS_GetProviderNames();
    QVariant AS_GetParams(const QString &ProviderName, QByteArray &OwnerDataStream);
    QVariant AS_RowRequest(const QString &ProviderName, const QVariant &RowStream, int RequestType,
                           QByteArray &OwnerDataStream);
    void AS_Execute(const QString &ProviderName, const QString &CommandText, QByteArray &ParamReader,
                    QByteArray &OwnerDataStream);

    // The command of a method once its first call made it (null before).
    const TDBXCommand *Comando(const QString &metodo) const;

private:
    struct Comandos;
    TDBXCommand &Prepara(std::unique_ptr<TDBXCommand> &campo, const char *metodo);

    TDBXConnection *FDBXConnection;
    bool FInstanceOwner;
    std::unique_ptr<Comandos> m_comandos;
    std::unique_ptr<TSQLConnection> m_conexaoRetornada;
};

// Process-wide values of the proxy unit: empty, zero or false at start.
extern TDSProviderConnection *RemoteServerPadrao;
// The technology grids and selection components take: "DATASNAP" (multi-tier) or anything else (two-tier).
extern QString TecnologiaPadrao;
extern QString BancoDadosPadrao;
extern TdmConexaoServerClient *ConexaoSCPadrao;
extern int MenuTipoTelaPadrao;
extern bool TipoTelaMPadrao;
extern QString DirArquivosExportacaoPadrao;

// Lets TSQLDataSetVorn run its statements in the multi-tier mode through a temporary proxy on the link.
void InstalaExecucaoRemota(TDBXConnection *conexao);

} // namespace ombrexa
