#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace ombrexa {

// The rental report's table: the header, one line per invoice (company, branch, number, series, transaction type,
// counter, each cut or filled to its column) and the closing line; a text longer than 1956 characters is cut
// there and ends with the size notice, so it never exceeds 2000. Empty without rows.
QString TabelaInconsistenciasLocacao(const QList<QStringList> &linhas);

// The rental invoices of the company and branch whose total differs from the signed sum of their billed contract
// movements (credits add, debits subtract), an invoice without billed movements always included.
QList<QStringList> NotasLocacaoInconsistentes(int empresa, int revenda);

} // namespace ombrexa
