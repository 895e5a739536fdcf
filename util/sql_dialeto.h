#pragma once

#include <QString>
#include <QStringList>

namespace ombrexa {

// The system writes every statement once, in the dialect of Oracle and Firebird. Before a statement that opens a
// dataset is sent, it passes through ConverteSQLParaSQLServer: for every database kind the price columns of
// PEC_ITEM_ESTOQUE become look-ups of the branch's price tables; for "SQLSERVER" the statement is then rewritten
// into SQL Server syntax. The rules are text heuristics tuned to how the system writes its statements; a
// statement they do not fit comes back as far as it was transformed. Parameter placeholders stay where they are.

// One price look-up: the price of the table that PEC_PARAMETRO names for the company and branch, falling back to
// the item's own column, keeping the column's name as alias. An empty alias qualifies with PEC_ITEM_ESTOQUE.
QString MontaSubSelectPreco(const QString &coluna, const QString &alias, int revenda);

// Expands the price columns PRECO_PUBLICO_ATUAL, PRECO_GARANTIA, PRECO_ALTERNATIVO and PRECO_A_VISTA of a
// statement over PEC_ITEM_ESTOQUE. A statement holding ":" is expanded only when parametros is true.
QString MontaSQLTabelaPreco(const QString &sql, int revenda, bool parametros);

// The statement to send for the database kind (compared in upper case with "SQLSERVER").
void ConverteSQLParaSQLServer(const QString &sql, const QString &bancoDados, int revenda, bool parametros,
                              QString &resultado);
QString ConverteSQLParaSQLServer(const QString &sql, const QString &bancoDados, int revenda, bool parametros);

// The parameter names of a statement, in order of first appearance (":NAME" outside quotes and comments; "::"
// is not a marker).
QStringList NomesParametros(const QString &comando);

namespace detalhe {
// The components' copy differs in how it closes up aggregate names and parenthesises join conditions.
QString ConverteSQL(const QString &sql, const QString &bancoDados, int revenda, bool parametros,
                    bool variacaoComponentes);
} // namespace detalhe

} // namespace ombrexa
