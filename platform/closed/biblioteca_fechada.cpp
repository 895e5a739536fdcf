/*
 * Backs the closed libraries' shared services: the database-series check, the refusal setting, the
 * server clock and the GER_NUMERADOR counter. Every statement goes through Executa, which
 * prepares, binds by position and raises on a driver error, so both the clock and the numbering
 * report failures as exceptions. ProximoNumeroDLL runs TentaProximoNumero in a retried transaction
 * of its own unless the caller already holds one. The refusal set is one process-wide static
 * shared by DefineRecusaBiblioteca, LimpaRecusasBibliotecas and BibliotecaRecusada.
 */
#include "platform/closed/biblioteca_fechada.h"

#include "platform/core/exception.h"
#include "platform/db/sql_connection.h"

#include <QSet>
#include <QThread>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace ombrexa {

namespace {

// Function-local static built on first use; names are stored upper-cased, so lookups ignore case.
QSet<QString> &RecusasEmCodigo()
{
    static QSet<QString> recusas;
    return recusas;
}

void Executa(QSqlQuery &q, const QString &sql, const QVariantList &valores)
{
    if (!q.prepare(sql))
        LancaErroSql(q);
    // Values bind in order to the '?' markers, so the list must follow the placeholders of the
    // statement.
    for (const QVariant &v : valores)
        q.addBindValue(v);
    if (!q.exec())
        LancaErroSql(q);
}

QString ComandoAgora(const QString &bancoDados)
{
    if (bancoDados == QLatin1String("ORACLE"))
        return QStringLiteral("select SYSDATE from DUAL");
    if (bancoDados == QLatin1String("SQLSERVER"))
        return QStringLiteral("select CURRENT_TIMESTAMP");
    if (bancoDados == QLatin1String("DB2"))
        return QStringLiteral("select CURRENT TIMESTAMP from SYSIBM.SYSDUMMY1");
    // Any database kind other than the three named above gets the RDB$DATABASE form.
    return QStringLiteral("select CURRENT_TIMESTAMP from RDB$DATABASE");
}

} // namespace

QString SerieBancoDLL()
{
    return QStringLiteral("5.19");
}

bool VersaoBancoAceita(const QString &versaoBD)
{
    const QString v = versaoBD.trimmed();
    if (v.isEmpty())
        return true;
    const QString serie = SerieBancoDLL();
    // The series alone or followed by a dot: "5.19" and "5.19.3" pass, while "5.190" and "5.1" are
    // refused.
    return v == serie || v.startsWith(serie + QLatin1Char('.'));
}

void DefineRecusaBiblioteca(const QString &biblioteca, bool recusa)
{
    if (recusa)
        RecusasEmCodigo().insert(biblioteca.toUpper());
    else
        RecusasEmCodigo().remove(biblioteca.toUpper());
}

void LimpaRecusasBibliotecas()
{
    RecusasEmCodigo().clear();
}

bool BibliotecaRecusada(const QString &biblioteca)
{
    const QString nome = biblioteca.toUpper();
    if (RecusasEmCodigo().contains(nome))
        return true;
    // The variable is read on every call, so a change to it counts without a restart; each item is
    // trimmed and compared upper-cased.
    const QStringList doAmbiente = qEnvironmentVariable("OMBREXA_BIBLIOTECAS_RECUSADAS").split(QLatin1Char(','));
    for (const QString &item : doAmbiente)
        if (item.trimmed().toUpper() == nome)
            return true;
    return false;
}

void ExecutaComandoDLL(QSqlQuery &q, const QString &sql, const QVariantList &valores)
{
    Executa(q, sql, valores);
}

TDateTime DataHoraServidorDLL(TSQLConnection &conexao, const TAplicacaoDLL &apl, bool DataBanco, bool FusoHorario)
{
    if (!conexao.Connected())
        conexao.Open();
    QSqlQuery q(conexao.Banco());
    Executa(q, ComandoAgora(apl.BancoDados), {});
    if (!LeProximaLinha(q))
        throw EDatabaseError(QStringLiteral("O servidor não informou a data e hora."));
    QDateTime agora = q.value(0).toDateTime();
    if (!agora.isValid())
        throw EConvertError(QStringLiteral("'%1' não é uma data e hora válida.").arg(q.value(0).toString()));
    // The shift is in whole hours, and a negative count moves the clock back.
    if (FusoHorario)
        agora = agora.addSecs(qint64(apl.QtdHorasDifServidor) * 3600);
    TDateTime valor = ToDateTime(agora);
    // TDateTime keeps days in the integer part and the time of day in the fraction: server
    // 45000.75 with processing date 44990.0 gives 44990.75, the server's time on the processing
    // day.
    if (!DataBanco) {
        const double dia = static_cast<double>(static_cast<qint64>(valor));
        valor = static_cast<double>(static_cast<qint64>(apl.DataProcessamento)) + (valor - dia);
    }
    return valor;
}

namespace {

// One try: the update takes the row's lock first, and the read that follows sees this transaction's value.
int TentaProximoNumero(TSQLConnection &conexao, const QVariantList &chave, const QString &tabela,
                       const QString &campo, int incremento)
{
    QSqlQuery q(conexao.Banco());
    Executa(q, QStringLiteral("update GER_NUMERADOR set PROXIMO_NUMERO = PROXIMO_NUMERO + ? where EMPRESA = ? and "
                              "REVENDA = ? and NUMERADOR = ? and TABELA = ?"),
            QVariantList{incremento} + chave);
    if (q.numRowsAffected() > 0) {
        Executa(q, QStringLiteral("select PROXIMO_NUMERO from GER_NUMERADOR where EMPRESA = ? and REVENDA = ? and "
                                  "NUMERADOR = ? and TABELA = ?"),
                chave);
        if (!LeProximaLinha(q))
            throw EDatabaseError(QStringLiteral("Numerador %1.%2 não encontrado.").arg(tabela, campo));
        // The read sees the advanced value, so the number handed out is the one before the update:
        // PROXIMO_NUMERO 10 with increment 1 becomes 11, and 10 is returned.
        const int numero = q.value(0).toInt() - incremento;
        q.finish();
        return numero;
    }
    // No row yet: the first number is 1.
    Executa(q, QStringLiteral("insert into GER_NUMERADOR (EMPRESA, REVENDA, NUMERADOR, TABELA, PROXIMO_NUMERO) "
                              "values (?, ?, ?, ?, ?)"),
            chave + QVariantList{1 + incremento});
    // The row is stored as 1 + incremento, so with increment 1 the next call advances 2 to 3 and
    // returns 2.
    return 1;
}

} // namespace

int ProximoNumeroDLL(TSQLConnection &conexao, int empresa, int revenda, const QString &tabela, const QString &campo,
                     int incremento)
{
    if (!conexao.Connected())
        conexao.Open();
    // The order matters: campo binds to NUMERADOR and tabela to TABELA, as both statements place
    // them.
    const QVariantList chave{empresa, revenda, campo, tabela};
    if (conexao.InTransaction())
        return TentaProximoNumero(conexao, chave, tabela, campo, incremento);
    // In a transaction of its own a conflict with another connection (the same row created or advanced at the same
    // moment) is tried again from the start, when the other one's number is already committed.
    constexpr int kTentativas = 100;
    for (int tentativa = 1;; ++tentativa) {
        conexao.StartTransaction();
        try {
            const int numero = TentaProximoNumero(conexao, chave, tabela, campo, incremento);
            conexao.Commit();
            return numero;
        } catch (const EDatabaseError &) {
            // Rolls back only when the failure left the transaction open.
            if (conexao.InTransaction())
                conexao.Rollback();
            // After 100 failed tries the last database error is raised again; before that the
            // pause is 1 ms, 2 ms and so on up to 20 ms, then 20 ms for each later try.
            if (tentativa >= kTentativas)
                throw;
            // A short, growing pause lets the other connection's transaction end, so two busy workstations do not
            // keep colliding on the same row.
            QThread::msleep(std::min(tentativa, 20));
        }
    }
}

} // namespace ombrexa
