#pragma once

#include <QString>
#include <QVariantList>

namespace ombrexa {

class TSQLConnection;

// Runs one statement on the connection (in its transaction when one is open) with the values bound in order;
// database errors raise.
void ExecutaComParametros(TSQLConnection *conexao, const QString &sql, const QVariantList &valores);

} // namespace ombrexa
