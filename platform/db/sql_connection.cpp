/*
 * Maps the connection's driver name and Name=Value parameters onto a Qt Sql connection registered
 * under a name of its own, and keeps the open driver at hand for statements and transactions. Open
 * replaces any earlier registry entry, configures the new one from Params and opens it. Close
 * rolls back a transaction begun here and closes. The destructor also removes the entry.
 * m_emTransacao tracks only transactions started by StartTransaction, and failures become
 * EErroBanco through LancaErroSql, with the detail asked of the driver that reported them.
 */
#include "platform/db/sql_connection.h"

#include "platform/core/exception.h"
#include "platform/db/driver_firebird.h"
#include "platform/db/erro_banco.h"
#include "platform/db/estado_odbc.h"

#include <QAtomicInt>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlResult>

namespace ombrexa {

namespace {
// Shared by every connection in the process; the atomic add gives each new connection a distinct
// number, even across threads.
QAtomicInt g_contador;

QString NovoNomeQt()
{
    // fetchAndAddRelaxed returns the value before the add, so the first connection is named
    // ombrexa-conexao-1 and the second ombrexa-conexao-2.
    return QStringLiteral("ombrexa-conexao-%1").arg(g_contador.fetchAndAddRelaxed(1) + 1);
}
} // namespace

bool ColunaTextoFixo(const QSqlField &campo)
{
    // Masking the lowest bit lets both the plain and the nullable type id match.
    constexpr int kSqlText = 452; // the lowest bit marks a nullable column
    // Octets (a row's database key) are bytes, not text padded with blanks.
    return (campo.typeID() & ~1) == kSqlText && campo.metaType().id() == QMetaType::QString;
}

QString TextoSemPreenchimento(QString texto)
{
    // Only trailing blanks go: "AB  " becomes "AB", an all-blank value becomes empty, and leading
    // blanks or other whitespace stay.
    qsizetype fim = texto.size();
    while (fim > 0 && texto.at(fim - 1) == QLatin1Char(' '))
        --fim;
    texto.truncate(fim);
    return texto;
}

QString TextoErroSql(const QSqlError &erro)
{
    QString texto = erro.databaseText().trimmed();
    const QString driver = erro.driverText().trimmed();
    // The database's own text wins; the driver's text is used only when the database said nothing.
    if (texto.isEmpty())
        return driver;
    return texto;
}

ErroBanco DetalheErroSql(const QSqlError &erro, const QSqlDriver *driver, const QSqlResult *resultado)
{
    // The Firebird driver keeps the detail of its recent errors itself, so it is asked first; a
    // null driver fails the cast and falls through.
    if (const auto *firebird = qobject_cast<const DriverFirebird *>(driver))
        return firebird->DetalheDoErro(erro);
    ErroBanco detalhe;
    // With no driver there is no handle to ask, so the detail keeps its defaults.
    if (!driver)
        return detalhe;
    detalhe.codigoNativo = erro.nativeErrorCode().toLongLong();
    // With a statement at hand its handle is asked; otherwise the connection's handle is.
    detalhe.estadoSql = resultado ? EstadoSqlOdbc(resultado->handle(), false) : EstadoSqlOdbc(driver->handle(), true);
    return detalhe;
}

void LancaErroSql(const QSqlQuery &consulta)
{
    const QSqlError erro = consulta.lastError();
    throw EErroBanco(TextoErroSql(erro), DetalheErroSql(erro, consulta.driver(), consulta.result()));
}

void LancaErroSql(const QSqlDriver *driver)
{
    // A null driver gives an empty QSqlError, so the exception carries empty text and default
    // detail.
    const QSqlError erro = driver ? driver->lastError() : QSqlError();
    throw EErroBanco(TextoErroSql(erro), DetalheErroSql(erro, driver));
}

bool LeProximaLinha(QSqlQuery &consulta)
{
    if (consulta.next())
        return true;
    // next() also returns false on a failure, so only a valid error other than NoError raises; a
    // plain end of rows returns false.
    const QSqlError erro = consulta.lastError();
    if (erro.isValid() && erro.type() != QSqlError::NoError)
        LancaErroSql(consulta);
    return false;
}

TSQLConnection::TSQLConnection(QObject *owner) : QObject(owner), m_nomeQt(NovoNomeQt()) {}

TSQLConnection::~TSQLConnection()
{
    // Cleared first because the driver goes away with the registry entry.
    m_driverQt = nullptr;
    if (QSqlDatabase::contains(m_nomeQt)) {
        {
            // The handle lives in its own block so that no QSqlDatabase copy is left when
            // removeDatabase runs; Qt warns of a connection still in use otherwise.
            QSqlDatabase banco = QSqlDatabase::database(m_nomeQt, false);
            if (banco.isOpen())
                banco.close();
        }
        QSqlDatabase::removeDatabase(m_nomeQt);
    }
}

QString TSQLConnection::Param(const QString &nome) const
{
    // The name matches case-insensitively and the first entry wins: with "user_name=a" then
    // "User_Name=b", Param("User_Name") gives "a". A missing name gives a null string.
    const QString prefixo = nome + QLatin1Char('=');
    for (const QString &p : m_parametros)
        if (p.startsWith(prefixo, Qt::CaseInsensitive))
            return p.mid(prefixo.size());
    return QString();
}

void TSQLConnection::ConfiguraDriver(QSqlDatabase &banco) const
{
    const QString usuario = Param(QStringLiteral("User_Name"));
    const QString senha = Param(QStringLiteral("Password"));
    const QString base = Param(QStringLiteral("DataBase"));
    if (m_driver == QLatin1String("Firebird")) {
        banco.setDatabaseName(base);
        banco.setUserName(usuario);
        banco.setPassword(senha);
        banco.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
        return;
    }
    QString texto;
    if (m_driver == QLatin1String("MSSQL") || m_driver == QLatin1String("DevartSQLServer")) {
        // For example HostName srv and DataBase db1 give SERVER=srv;DATABASE=db1; in the FreeTDS
        // string.
        texto = QStringLiteral("DRIVER={FreeTDS};SERVER=%1;DATABASE=%2;TDS_Version=7.4;")
                    .arg(Param(QStringLiteral("HostName")), base);
    } else {
        // Oracle and DB2 are reached through a data source the user configured for the database's own driver.
        texto = QStringLiteral("DSN=%1;").arg(base);
    }
    banco.setDatabaseName(texto);
    banco.setUserName(usuario);
    banco.setPassword(senha);
}

void TSQLConnection::Open()
{
    // An already open connection is left as is, so AfterConnect does not run twice.
    if (Connected())
        return;
    static const QStringList conhecidos = {QStringLiteral("Firebird"), QStringLiteral("MSSQL"),
                                           QStringLiteral("DevartSQLServer"), QStringLiteral("ORACLE"),
                                           QStringLiteral("DevartOracle"), QStringLiteral("DB2")};
    // Names match case-sensitively, so "firebird" is refused.
    if (!conhecidos.contains(m_driver))
        throw EDatabaseError(QStringLiteral("Driver de banco de dados não suportado: [%1]").arg(m_driver));
    // The driver pointer is cleared before the old entry and its driver are removed, so
    // addDatabase always gets a fresh driver.
    m_driverQt = nullptr;
    if (QSqlDatabase::contains(m_nomeQt))
        QSqlDatabase::removeDatabase(m_nomeQt);
    // Firebird goes through its own client API (statements prepared once per connection); the others through ODBC.
    const bool firebird = m_driver == QLatin1String("Firebird");
    QSqlDatabase banco = firebird ? QSqlDatabase::addDatabase(new DriverFirebird, m_nomeQt)
                                  : QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_nomeQt);
    if (!banco.isValid())
        throw EDatabaseError(QStringLiteral("Driver de banco de dados não disponível: [%1]").arg(QStringLiteral("QODBC")));
    // Cached before open, so a failed open still reports this driver's error.
    m_driverQt = banco.driver();
    ConfiguraDriver(banco);
    if (!banco.open())
        LancaErroSql(m_driverQt);
    m_emTransacao = false;
    if (AfterConnect)
        AfterConnect();
}

void TSQLConnection::Close()
{
    if (!QSqlDatabase::contains(m_nomeQt))
        return;
    QSqlDatabase banco = QSqlDatabase::database(m_nomeQt, false);
    if (banco.isOpen()) {
        // Only a transaction begun by StartTransaction is rolled back; the entry stays registered
        // until the next Open or the destructor.
        if (m_emTransacao)
            banco.rollback();
        banco.close();
    }
    m_emTransacao = false;
}

bool TSQLConnection::Connected() const
{
    return m_driverQt && m_driverQt->isOpen();
}

QSqlDatabase TSQLConnection::Banco() const
{
    return QSqlDatabase::database(m_nomeQt, false);
}

// The transaction calls go to the driver as QSqlDatabase would send them, without its registry lookup.
bool TSQLConnection::Transacao(bool (QSqlDriver::*operacao)())
{
    // A driver without transaction support makes every call fail, which callers raise as an error.
    if (!m_driverQt || !m_driverQt->hasFeature(QSqlDriver::Transactions))
        return false;
    return (m_driverQt->*operacao)();
}

void TSQLConnection::StartTransaction(int tempoLockSegundos, bool somenteLeitura)
{
    if (!Connected())
        throw EDatabaseError(QStringLiteral("Conexão com o banco de dados não está aberta"));
    // The lock wait and the read-only request reach only the Firebird driver; other drivers ignore
    // both arguments.
    if (auto *firebird = qobject_cast<DriverFirebird *>(m_driverQt)) {
        if (tempoLockSegundos > 0)
            firebird->TempoLockProximaTransacao(tempoLockSegundos);
        if (somenteLeitura)
            firebird->SomenteLeituraProximaTransacao();
    }
    if (!Transacao(&QSqlDriver::beginTransaction))
        LancaErroSql(m_driverQt);
    // Set only after the begin succeeded, so a failed begin leaves InTransaction false.
    m_emTransacao = true;
}

void TSQLConnection::Commit()
{
    // Refuses without a StartTransaction, even if the driver has a transaction of its own open.
    if (!m_emTransacao)
        throw EDatabaseError(QStringLiteral("Nenhuma transação ativa para confirmar"));
    if (!Transacao(&QSqlDriver::commitTransaction))
        LancaErroSql(m_driverQt);
    // A failed commit throws before this, leaving the flag set and no signal sent, so the caller
    // can still Rollback.
    m_emTransacao = false;
    Q_EMIT TransacaoEncerrada();
}

void TSQLConnection::Rollback()
{
    if (!m_emTransacao)
        throw EDatabaseError(QStringLiteral("Nenhuma transação ativa para desfazer"));
    // Cleared before the driver call, so even a failed rollback ends the transaction here and a
    // second Rollback throws.
    m_emTransacao = false;
    // The driver's error is taken before anyone hears of the end and runs statements of its own.
    const bool desfeita = Transacao(&QSqlDriver::rollbackTransaction);
    const QSqlError erro = desfeita || !m_driverQt ? QSqlError() : m_driverQt->lastError();
    const ErroBanco detalhe = DetalheErroSql(erro, m_driverQt);
    Q_EMIT TransacaoEncerrada();
    if (!desfeita)
        throw EErroBanco(TextoErroSql(erro), detalhe);
}

void TSQLConnection::ExecuteDirect(const QString &sql)
{
    if (!Connected())
        throw EDatabaseError(QStringLiteral("Conexão com o banco de dados não está aberta"));
    // Traced before it runs, so a failing statement shows in the trace too.
    Trace(sql);
    QSqlQuery consulta(Banco());
    if (!consulta.exec(sql))
        LancaErroSql(consulta);
}

std::unique_ptr<TSQLConnection> TSQLConnection::CloneConnection() const
{
    // The clone has no owner and its own registry name; LoginPrompt, LoadParamsOnConnect and the
    // callbacks are not copied, so its Open runs no AfterConnect.
    auto clone = std::make_unique<TSQLConnection>();
    clone->m_driver = m_driver;
    clone->m_nomeConexao = m_nomeConexao;
    clone->m_funcao = m_funcao;
    clone->m_biblioteca = m_biblioteca;
    clone->m_fornecedor = m_fornecedor;
    clone->m_parametros = m_parametros;
    // If Open throws, the unique_ptr frees the clone.
    clone->Open();
    return clone;
}

} // namespace ombrexa
