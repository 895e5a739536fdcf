#pragma once

#include <QString>
#include <QVariant>

namespace ombrexa {

// The SQLSTATE of the first diagnostic an ODBC handle holds (a statement's, or a connection's when "conexao"), as
// Qt's ODBC driver gives its handles out; empty when the handle is none or holds no diagnostic. Qt's error carries
// only the text and the native code, and the diagnostics stay on the handle until its next call.
QString EstadoSqlOdbc(const QVariant &handle, bool conexao);

} // namespace ombrexa
