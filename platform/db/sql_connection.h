#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QStringList>
#include <functional>
#include <memory>

class QSqlDriver;
class QSqlError;
class QSqlField;
class QSqlQuery;
class QSqlResult;

namespace ombrexa {

struct ErroBanco;

// A database connection configured like the original driver layer: a driver name and a list of "Name=Value"
// parameters, mapped onto a Qt Sql driver when it opens ("Firebird" -> DriverFirebird on the client API; "MSSQL" and the Devart SQL
// Server driver -> QODBC over FreeTDS; Oracle and DB2 -> QODBC with a data source named by DataBase).
class TSQLConnection : public QObject {
    Q_OBJECT
public:
    explicit TSQLConnection(QObject *owner = nullptr);
    ~TSQLConnection() override;

    QString DriverName() const { return m_driver; }
    void SetDriverName(const QString &v) { m_driver = v; }
    QString ConnectionName() const { return m_nomeConexao; }
    void SetConnectionName(const QString &v) { m_nomeConexao = v; }
    QString GetDriverFunc() const { return m_funcao; }
    void SetGetDriverFunc(const QString &v) { m_funcao = v; }
    QString LibraryName() const { return m_biblioteca; }
    void SetLibraryName(const QString &v) { m_biblioteca = v; }
    QString VendorLib() const { return m_fornecedor; }
    void SetVendorLib(const QString &v) { m_fornecedor = v; }
    bool LoginPrompt() const { return m_loginPrompt; }
    void SetLoginPrompt(bool v) { m_loginPrompt = v; }
    bool LoadParamsOnConnect() const { return m_carregaParametros; }
    void SetLoadParamsOnConnect(bool v) { m_carregaParametros = v; }
    QStringList &Params() { return m_parametros; }
    const QStringList &Params() const { return m_parametros; }
    QString Param(const QString &nome) const;

    void Open();
    void Close();
    bool Connected() const;
    // The Qt connection underneath (invalid until the first Open) and its registered name.
    QSqlDatabase Banco() const;
    QString NomeConexaoQt() const { return m_nomeQt; }

    // Transactions are read-committed; statements run outside one commit on their own. TransacaoEncerrada is
    // emitted once a transaction is over: committed, or rolled back (even when the rollback failed).
    // tempoLockSegundos > 0: the transaction waits on a row another one holds that long at most, then the statement
    // fails with a lock time-out (Firebird); 0 waits as long as the lock is held.
    // somenteLeitura: the transaction only reads (Firebird refuses its writes; other kinds run it as any other).
    void StartTransaction(int tempoLockSegundos = 0, bool somenteLeitura = false);
    void Commit();
    void Rollback();
    bool InTransaction() const { return m_emTransacao; }

    // Runs a statement without preparing it and without parameters.
    void ExecuteDirect(const QString &sql);
    // A second, independent connection with the same settings, already open.
    std::unique_ptr<TSQLConnection> CloneConnection() const;

Q_SIGNALS:
    void TransacaoEncerrada();

public:
    // Runs after each successful Open.
    std::function<void()> AfterConnect;
    // Receives one line per statement sent while set (the SQL monitor listens here).
    std::function<void(const QString &)> OnTrace;
    void Trace(const QString &linha) const { if (OnTrace) OnTrace(linha); }

private:
    void ConfiguraDriver(QSqlDatabase &banco) const;
    bool Transacao(bool (QSqlDriver::*operacao)());

    QString m_driver;
    QString m_nomeConexao;
    QString m_funcao;
    QString m_biblioteca;
    QString m_fornecedor;
    bool m_loginPrompt = false;
    bool m_carregaParametros = false;
    QStringList m_parametros;
    QString m_nomeQt;
    // The open connection's driver, owned by Qt's registry: asking it directly spares the registry's lock and
    // lookup on every statement.
    QSqlDriver *m_driverQt = nullptr;
    bool m_emTransacao = false;
};

// Fixed-width text columns (Firebird's CHAR) come back padded to their width in bytes; the system compares such
// values unpadded. True for such a column; TextoSemPreenchimento drops the padding.
bool ColunaTextoFixo(const QSqlField &campo);
QString TextoSemPreenchimento(QString texto);

QString TextoErroSql(const QSqlError &erro);
// What the database said of a failed call beside its text, asked at once of the driver (and for ODBC of the
// statement, or of the connection when there is none) that reported it.
ErroBanco DetalheErroSql(const QSqlError &erro, const QSqlDriver *driver, const QSqlResult *resultado = nullptr);
// EDatabaseError with the driver's text and the database's detail of the query's or the driver's last error.
[[noreturn]] void LancaErroSql(const QSqlQuery &consulta);
[[noreturn]] void LancaErroSql(const QSqlDriver *driver);
// QSqlQuery::next() that raises the database's error: one that comes while rows are fetched (a division by zero or
// a value that overflows in some row, the connection lost) would otherwise end the rows as quietly as the last one.
bool LeProximaLinha(QSqlQuery &consulta);

} // namespace ombrexa
