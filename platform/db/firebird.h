#pragma once

#include <QString>
#include <QStringList>

class QSqlDatabase;

namespace ombrexa {

// Creates an empty Firebird database file (UTF8, dialect 3) through the client library. Embedded when the path
// has no "host:" part. Raises EDatabaseError with the engine's text on failure.
void CriaBancoFirebird(const QString &caminho, const QString &usuario, const QString &senha);

// Splits a script into statements at ";" (or the terminator chosen by "SET TERM x ;"), skipping comments and
// blank statements; quoted text is left alone.
QStringList DivideScriptSql(const QString &script);

// Runs every statement of a script on the connection; raises EDatabaseError naming the failing statement.
void AplicaScriptSql(QSqlDatabase &banco, const QString &script);

// The project's schema files ("db/firebird/*.sql" under raiz), in name order.
QStringList ArquivosDoEsquema(const QString &raiz);

} // namespace ombrexa
