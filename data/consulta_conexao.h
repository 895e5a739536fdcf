#pragma once

#include <QString>
#include <QVariantList>
#include <memory>

namespace ombrexa {

class TClientDataSet;

// The rows of a query run through the connection module (dmConexao) in a client dataset the caller owns. With a
// table (and key list), posts and deletes on it are written at once. A failing query raises EDatabaseError with
// the connection's error text.
std::unique_ptr<TClientDataSet> AbreConsultaConexao(const QString &sql, const QVariantList &parametros = {},
                                                    const QString &tabela = QString(), const QString &chave = QString());

} // namespace ombrexa
