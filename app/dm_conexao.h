#pragma once

#include "platform/db/client_dataset.h"

#include <QObject>
#include <QStringList>
#include <functional>

class QTimer;

namespace ombrexa {

class TAplicacao;
class TDataSet;
class TSQLConnection;
class TSQLDataSet;
class TSQLDataSetVorn;
class TdmConexaoServer;
struct ErroBanco;
enum class TFalhaBanco;

// The SQL trace monitor: while active, one line per statement the connection reports.
struct TSQLMonitor {
    bool Active = false;
    QStringList TraceList;
};

// The connection data module: the process's one database connection and the ad-hoc SQL operations, which
// forward to the server twin created last.
class TdmConexao : public QObject {
    Q_OBJECT
public:
    explicit TdmConexao(TAplicacao *apl, QObject *owner = nullptr);
    ~TdmConexao() override;

    TAplicacao *Aplicacao() const { return m_apl; }

    TSQLConnection *SQLConnection;
    TClientDataSet *cdsServidores;
    TClientDataSet *cdsAux;
    TClientDataSet *cdsConsulta;
    TSQLDataSetVorn *sdsTransacao;
    TClientDataSet *cdsTransacao;
    QTimer *tmrMemoria;
    TSQLMonitor SQLMonitor1;

    // Configures the connection for the database kind (when not connected) and creates a new twin.
    void AtribuiConexao();
    void CriaServidor();
    void cdsPadraoBeforeOpen(TDataSet &DataSet);
    void SQLConnectionAfterConnect();
    void tmrMemoriaTimer();

    // Ad-hoc SQL and transactions; see TdmConexaoServer.
    bool ExecutaDML(const QString &sPfComando, bool pClonaConexao = false);
    bool ExecutaDML(const QString &sPfComando, const QVariantList &parametros);
    bool ExecutaDireto(const QString &sPfComando);
    bool ExecutaDMLParam(TSQLDataSet &sdsPfDataset);
    QString ExecutaSQLString(const QString &sPfComando, const QVariantList &parametros = {});
    int ExecutaSQLInteger(const QString &sPfComando, const QVariantList &parametros = {});
    double ExecutaSQLFloat(const QString &sPfComando, const QVariantList &parametros = {});
    // tempoLockSegundos > 0: a row another transaction holds is waited for that long at most; the connection's
    // other work waits on locks as long as they are held.
    // somenteLeitura: a transaction that only reads (on Firebird its writes are refused).
    bool IniciaTransacao(int tempoLockSegundos = 0, bool somenteLeitura = false);
    bool ComitaTransacao();
    bool RollbackTransacao();
    bool EmTransacao() const;
    void TratarTransacao(const QString &PTipo, bool PEmTransacao);
    QString GetMensagemErro() const;
    void SetMensagemErro(const QString &sPfMensagemErro);
    // What the database said of the error GetMensagemErro holds, carried with it from the connection.
    ErroBanco GetErroBanco() const;
    // Raises the error GetMensagemErro holds, with what the database said of it.
    [[noreturn]] void LancaErro() const;
    // Seconds a row another transaction holds is waited for by the work that must not wait on it for long (the
    // update task's invoices, the login's own user row): [TEMPO_LOCK] of conexao.dat, 10 when it sets none.
    int TempoLock() const;
    // A statement that waits TempoLock() at most on a row another transaction holds, then fails with a lock time-out;
    // inside an open transaction it runs in that one, as it waits.
    bool ExecutaDMLEsperaLimitada(const QString &sPfComando, const QVariantList &parametros);
    // Whom a failure failed, by what the database said of it. An update conflict whose other transaction is still
    // open is a row in use (the engine reports a row still held when the wait ran out as it reports one changed and
    // committed meanwhile); telling that asks the database, so the transaction that failed must be over first.
    TFalhaBanco ClassificaFalhaBanco(const ErroBanco &erro);
    // The rows of a query in a new client dataset owned by this module. With a table, posts and deletes on the
    // result are written at once, finding rows by the key list (";"-separated) when one is given.
    bool RetornaDataset(TClientDataSet *&PfcdsTemp, const QString &sPfComando, const QString &pTabela = QString(),
                        const QString &pChave = QString(), const QVariantList &parametros = {});
    bool ApplyUpdatesMem(TClientDataSet *pCds, const QString &pTabela, int pMaxErro, const QString &pChave);
    // A dataset of the caller's wired as the connection's own (the opening hook, where the dialect rewriter plugs in),
    // for a query read straight from the connection, in its transaction, with no client dataset between.
    void PreparaDataset(TSQLDataSet &sds);
    void FechaSds(const QString &pNomeSds);
    // Row packages: the twin stores them, or this module does on the caller's client dataset (tied to a provider,
    // its AfterPost writing the row). Errors reach the caller.
    void GravaBanco(const QString &pJson);
    void GravaBanco(const QString &pJson, TClientDataSet *pDataset);
    // The table's primary-key columns joined with ","; raises when the look-up fails.
    QString RetornaCamposChave(const QString &pTabela);
    // Sets the text column of every row to the first column of the query's rows joined with the separator; the
    // query's ":name" parameters take the row's fields of the same name. False (error text kept) on failure.
    bool PovoaColunaDataset(TClientDataSet *pCds, const QString &pColuna, const QString &pSQL,
                            const QString &pSeparador);
    QString RetornaScriptsPendentes() const { return QString(); }

    // Sessions.
    void IncluiSessaoUsuario(int Usuario);
    void RemoveSessaoAtiva();
    double RetornaIDSessaoUsuario() const;

    // SQL trace to "monitor.txt" beside the program.
    void SQLMonitor1LogTrace();
    void HabilitaMonitor(bool pAtivar);

    // What the result datasets answer to a refused change; the program installs the reconcile-error dialog.
    std::function<TReconcileAction(TClientDataSet &, TUpdateKind, const TErroReconcile &)> TrataErroReconcile;

private:
    void ConfiguraParametros();
    void cdsTempAfterPost(TDataSet &DataSet);
    void cdsTempAfterDelete(TDataSet &DataSet);
    void cdsPadraoAfterCancel(TDataSet &DataSet);
    void RecebeTrace(const QString &linha);

    TAplicacao *m_apl;
};

// The process-wide instances (the connection module and the twin created last).
extern TdmConexao *dmConexao;
extern TdmConexaoServer *dmConexaoServer;

// The built-in Firebird passwords of the fixed user, as settings (environment) with the original defaults.
QString SenhaFirebird(bool usuarioPadrao);

} // namespace ombrexa
