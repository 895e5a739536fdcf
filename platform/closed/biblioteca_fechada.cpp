#include "platform/closed/biblioteca_fechada.h"

#include "platform/core/exception.h"
#include "platform/db/sql_connection.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace ombrexa {

namespace {

QSet<QString> &RecusasEmCodigo()
{
    static QSet<QString> recusas;
    return recusas;
}

void Executa(QSqlQuery &q, const QString &sql, const QVariantList &valores)
{
    if (!q.prepare(sql))
        throw EDatabaseError(TextoErroSql(q.lastError()));
    for (const QVariant &v : valores)
        q.addBindValue(v);
    if (!q.exec())
        throw EDatabaseError(TextoErroSql(q.lastError()));
}

QString ComandoAgora(const QString &bancoDados)
{
    if (bancoDados == QLatin1String("ORACLE"))
        return QStringLiteral("select SYSDATE from DUAL");
    if (bancoDados == QLatin1String("SQLSERVER"))
        return QStringLiteral("select CURRENT_TIMESTAMP");
    if (bancoDados == QLatin1String("DB2"))
        return QStringLiteral("select CURRENT TIMESTAMP from SYSIBM.SYSDUMMY1");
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
    const QStringList doAmbiente = qEnvironmentVariable("OMBREXA_BIBLIOTECAS_RECUSADAS").split(QLatin1Char(','));
    for (const QString &item : doAmbiente)
        if (item.trimmed().toUpper() == nome)
            return true;
    return false;
}

TDateTime DataHoraServidorDLL(TSQLConnection &conexao, const TAplicacaoDLL &apl, bool DataBanco, bool FusoHorario)
{
    if (!conexao.Connected())
        conexao.Open();
    QSqlQuery q(conexao.Banco());
    Executa(q, ComandoAgora(apl.BancoDados), {});
    if (!q.next())
        throw EDatabaseError(QStringLiteral("O servidor não informou a data e hora."));
    QDateTime agora = q.value(0).toDateTime();
    if (!agora.isValid())
        throw EConvertError(QStringLiteral("'%1' não é uma data e hora válida.").arg(q.value(0).toString()));
    if (FusoHorario)
        agora = agora.addSecs(qint64(apl.QtdHorasDifServidor) * 3600);
    TDateTime valor = ToDateTime(agora);
    if (!DataBanco) {
        const double dia = static_cast<double>(static_cast<qint64>(valor));
        valor = static_cast<double>(static_cast<qint64>(apl.DataProcessamento)) + (valor - dia);
    }
    return valor;
}

int ProximoNumeroDLL(TSQLConnection &conexao, int empresa, int revenda, const QString &tabela, const QString &campo,
                     int incremento)
{
    if (!conexao.Connected())
        conexao.Open();
    const bool propria = !conexao.InTransaction();
    if (propria)
        conexao.StartTransaction();
    try {
        const QVariantList chave{empresa, revenda, campo, tabela};
        QSqlQuery q(conexao.Banco());
        int numero = 0;
        for (int tentativa = 0;; ++tentativa) {
            // The update takes the row's lock first; the read that follows sees this transaction's own value.
            Executa(q, QStringLiteral("update GER_NUMERADOR set PROXIMO_NUMERO = PROXIMO_NUMERO + ? where EMPRESA = ? "
                                      "and REVENDA = ? and NUMERADOR = ? and TABELA = ?"),
                    QVariantList{incremento} + chave);
            if (q.numRowsAffected() > 0) {
                Executa(q, QStringLiteral("select PROXIMO_NUMERO from GER_NUMERADOR where EMPRESA = ? and REVENDA = ? "
                                          "and NUMERADOR = ? and TABELA = ?"),
                        chave);
                if (!q.next())
                    throw EDatabaseError(QStringLiteral("Numerador %1.%2 não encontrado.").arg(tabela, campo));
                numero = q.value(0).toInt() - incremento;
                break;
            }
            // No row yet: the first number is 1. A second connection inserting the same row at the same time makes
            // this insert fail on the key; the update is then tried once more and finds that row.
            QSqlQuery insere(conexao.Banco());
            const bool inseriu =
                insere.prepare(QStringLiteral("insert into GER_NUMERADOR (EMPRESA, REVENDA, NUMERADOR, TABELA, "
                                              "PROXIMO_NUMERO) values (?, ?, ?, ?, ?)")) &&
                [&] {
                    for (const QVariant &v : chave)
                        insere.addBindValue(v);
                    insere.addBindValue(1 + incremento);
                    return insere.exec();
                }();
            if (inseriu) {
                numero = 1;
                break;
            }
            if (tentativa > 0)
                throw EDatabaseError(TextoErroSql(insere.lastError()));
        }
        q.finish();
        if (propria)
            conexao.Commit();
        return numero;
    } catch (...) {
        if (propria && conexao.InTransaction())
            conexao.Rollback();
        throw;
    }
}

} // namespace ombrexa
