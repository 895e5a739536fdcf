#pragma once

#include <QString>
#include <QStringList>

namespace ombrexa {

// WHERE conditions built from separated lists of codes and keys. Values written without quotes must be plain
// numbers; any other value is written as a quoted SQL literal, so a list can never change the statement's shape.

// A text as a quoted SQL literal, inner apostrophes doubled.
QString LiteralSQL(const QString &valor);
// True for a plain SQL name (a letter or "_", then letters, digits, "_" or "$"): what a caller may put into a
// statement as a column name.
bool EhIdentificadorSQL(const QString &nome);

// IN lists of at most tamanhoGrupo values joined by "or"; one value gives an equality; with aspas every value is
// quoted. An empty list gives an empty text.
QString MontaFiltroIn(const QString &campo, const QString &lista, int tamanhoGrupo, bool aspas);
// As MontaFiltroIn with the operator given ("in", "not in", ...); groups of an operator holding "NOT" are joined
// by "and".
QString MontaClausulaIn(const QString &campo, const QString &lista, const QString &operador, int tamanhoGrupo,
                        bool aspas);
// Composite keys: PCampos separated by ";", values by SeparadorCampos, keys by SeparadorRegistros; PFormato holds
// one format per field ("S" text, anything else number). A field name holding a double quote is a text field.
QString SQLChaveComposta(const QString &PLista, const QString &PCampos, const QString &SeparadorCampos,
                         const QString &SeparadorRegistros, const QString &PFormato);
// Company and branch pairs ("1.2,1.3"): Opcao 0 one equality pair each, 1 the companies in a list, 2 branches
// grouped per company (a new group every 900 pairs).
QString SQLEmpresaRevenda(const QString &PListaEmpresas, const QString &PCampoEmpresa, const QString &PCampoRevenda,
                          int Opcao);
// Keys written as dotted items of a comma text ("1.2,3.4"), one value per field; an empty list gives an empty text.
QString MontaFiltroChaveComposta(const QStringList &campos, const QString &lista);

// A caller's list that goes into a statement's text as it is ("in (" lista ")"): raises EConvertError naming
// descricao unless it is a comma list of integers, or (without soInteiros) of codes in single quotes whose inner
// quotes are doubled. An empty list is refused too.
void ConfereListaSQL(const QString &lista, const QString &descricao, bool soInteiros = false);
// The test ConfereListaSQL makes, without raising.
bool EhListaSQL(const QString &lista, bool soInteiros = false);

} // namespace ombrexa
