/*
 * Creates Firebird databases through the client API, then prepares and runs SQL scripts through
 * Qt. A script is cut into statements by a small scanner that follows quotes, comments and SET
 * TERM. The statements then run one at a time on a QSqlDatabase. The schema scripts to feed it are
 * found under a root folder.
 */
#include "platform/db/firebird.h"

#include "platform/core/exception.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <ibase.h>

namespace ombrexa {

namespace {

// fb_interpret moves the cursor through the status vector and gives one message per call. The
// messages are joined with " - ".
QString TextoDoStatus(const ISC_STATUS *status)
{
    QStringList partes;
    char buffer[1024];
    const ISC_STATUS *cursor = status;
    while (fb_interpret(buffer, sizeof buffer, &cursor))
        partes << QString::fromLocal8Bit(buffer);
    return partes.join(QStringLiteral(" - "));
}

// Doubles each single quote so any text becomes one SQL string literal, e.g. O'Neil becomes
// 'O''Neil'.
QString Aspas(QString texto)
{
    return QLatin1Char('\'') + texto.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

} // namespace

void CriaBancoFirebird(const QString &caminho, const QString &usuario, const QString &senha)
{
    ISC_STATUS_ARRAY status{};
    isc_db_handle banco = 0;
    isc_tr_handle transacao = 0;
    const QByteArray comando = QStringLiteral("CREATE DATABASE %1 USER %2 PASSWORD %3 PAGE_SIZE 8192 "
                                              "DEFAULT CHARACTER SET UTF8")
                                   .arg(Aspas(caminho), Aspas(usuario), Aspas(senha))
                                   .toUtf8();
    // Both handles start at zero because CREATE DATABASE needs no attachment. On success the
    // engine fills banco with an attachment to the new database, and the next line detaches it.
    if (isc_dsql_execute_immediate(status, &banco, &transacao, 0, comando.constData(), SQL_DIALECT_V6, nullptr))
        throw EDatabaseError(TextoDoStatus(status));
    isc_detach_database(status, &banco);
}

QStringList DivideScriptSql(const QString &script)
{
    QStringList comandos;
    QString atual;
    QString terminador = QStringLiteral(";");
    bool emAspas = false;
    const int n = script.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = script.at(i);
        // A "--" comment runs to the end of the line. A newline is kept in its place so the words
        // on either side never join.
        if (!emAspas && c == QLatin1Char('-') && i + 1 < n && script.at(i + 1) == QLatin1Char('-')) {
            while (i < n && script.at(i) != QLatin1Char('\n'))
                ++i;
            atual += QLatin1Char('\n');
            continue;
        }
        if (!emAspas && c == QLatin1Char('/') && i + 1 < n && script.at(i + 1) == QLatin1Char('*')) {
            const int fim = script.indexOf(QLatin1String("*/"), i + 2);
            i = fim < 0 ? n : fim + 1;
            continue;
        }
        // A doubled quote inside a literal flips the flag twice, so scanning stays inside the
        // literal.
        if (c == QLatin1Char('\''))
            emAspas = !emAspas;
        if (!emAspas && script.mid(i, terminador.size()) == terminador) {
            const QString comando = atual.trimmed();
            atual.clear();
            i += terminador.size() - 1;
            // With "SET TERM ^ ;", the old ";" ends the text "SET TERM ^", and mid(9) gives "^".
            // After that, "SET TERM ; ^" is ended by "^" and brings ";" back. These lines are
            // never returned as statements.
            if (comando.startsWith(QLatin1String("SET TERM "), Qt::CaseInsensitive)) {
                terminador = comando.mid(9).trimmed();
                continue;
            }
            if (!comando.isEmpty())
                comandos << comando;
            continue;
        }
        atual += c;
    }
    // A last statement that has no terminator is still kept.
    if (!atual.trimmed().isEmpty())
        comandos << atual.trimmed();
    return comandos;
}

void AplicaScriptSql(QSqlDatabase &banco, const QString &script)
{
    QSqlQuery consulta(banco);
    for (const QString &comando : DivideScriptSql(script)) {
        // The first failure stops the script. Statements that ran before it stay as they are.
        if (!consulta.exec(comando))
            throw EDatabaseError(consulta.lastError().databaseText() + QStringLiteral("\n") + comando);
    }
}

QStringList ArquivosDoEsquema(const QString &raiz)
{
    QDir pasta(QDir(raiz).filePath(QStringLiteral("db/firebird")));
    QStringList arquivos;
    // Only files are listed, sorted by name.
    for (const QString &nome : pasta.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
        arquivos << pasta.filePath(nome);
    return arquivos;
}

} // namespace ombrexa
