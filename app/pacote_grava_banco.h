#pragma once

// Storing the rows of a JSON row package ("PacoteGravaBanco") into a table, shared by the connection module and its
// server twin. The package comes from outside: its table, key and field names reach SQL only as plain identifiers,
// and every value is bound.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace ombrexa {

class TClientDataSet;
class TDataSet;
class TField;

// Raises Exception with a Portuguese text when nome is not made of letters, digits, "_" and "$" only.
void ValidaIdentificador(const QString &nome, const QString &papel);
// The key list: commas and blanks separate the names; a name in double quotes may hold blanks.
QStringList ListaChaves(const QString &where);
// " A = :A and B = :B" for the fields of the rows (in field order) named in the key list, empty when none matches.
QString CondicaoChave(const TDataSet &linhas, const QStringList &chaves);
// A key value as it is bound: a text that reads as a date (and time) after 9 January 1900 becomes that date-time;
// any other value goes unchanged.
QVariant ValorChave(const QVariant &valor);
// The statement (table name bound as its only parameter) that lists a table's primary-key columns on the database
// kind; raises for kinds that have none.
QString ComandoCamposChave(const QString &bancoDados);

// Writes the rows into the table through the destination client dataset (tied to a provider; its AfterPost and
// AfterDelete apply the change): per row, the key parameters are filled and the dataset opened; action "E" deletes
// the row found, any other action edits it or appends a new one, copying the fields the table has by name. Names are
// checked before a row is written; errors reach the caller, rows written before stay written.
void GravaPacote(TDataSet &linhas, const QString &tabela, const QString &acao, const QStringList &chaves,
                 TClientDataSet &destino);
// Reads the package text and writes its rows as GravaPacote does; a package without key columns takes those that
// camposChave answers for its table (a comma list).
void GravaPacoteJson(const QString &json, const std::function<QString(const QString &tabela)> &camposChave,
                     TClientDataSet &destino);

} // namespace ombrexa
