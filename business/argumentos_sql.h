#pragma once

#include <QString>

namespace ombrexa {

// Checks of the values a report screen hands to the SQL builders, which write them into the statement's text.
// Each answers the value trimmed, or raises Exception naming the argument.

// A comma list of integers and of codes in single quotes with inner quotes doubled ("1, 2" or "'A','B''C'");
// an empty text passes.
QString ListaSQL(const QString &lista, const QString &argumento);
// The branch list of a report: as ListaSQL, and "Informe as revendas." when empty.
QString RevendasSQL(const QString &lista);
// A date literal as DataPSql or DataHoraPSql writes it for any database kind; an empty text passes.
QString DataSQL(const QString &literal, const QString &argumento);
// A table name, optionally followed by its alias ("PEC_ITEM_REVENDA PIR").
QString TabelaSQL(const QString &tabela, const QString &argumento);
// The join of an invoice header alias to a row table alias on their six key columns.
QString ChaveNota(const QString &capa, const QString &linha);

} // namespace ombrexa
