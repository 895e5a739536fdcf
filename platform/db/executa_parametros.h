#pragma once

#include <QString>
#include <QVariantList>

namespace ombrexa {

class TSQLConnection;
class TSQLDataSet;

// Runs one statement on the connection (in its transaction when one is open) with the values bound in order;
// database errors raise.
void ExecutaComParametros(TSQLConnection *conexao, const QString &sql, const QVariantList &valores);
// Closes the dataset, gives it the select with the values bound in order and opens it; database errors raise.
TSQLDataSet &AbreComParametros(TSQLDataSet &sds, const QString &sql, const QVariantList &valores);

} // namespace ombrexa
