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

// A statement run through the connection module with its values bound; a failure raises EDatabaseError with the
// connection's error text.
void ExecutaComandoConexao(const QString &sql, const QVariantList &parametros);

// Whether the table of the connection module's database has the column (names in upper case). The database's
// catalogue is asked once per connection and database; a failing look-up raises EDatabaseError and is asked again
// next time.
bool ColunaExisteConexao(const QString &tabela, const QString &coluna);

// A transaction of the connection module around a piece of work: begun when none is open (an open one is the
// caller's and is left to the caller), rolled back on destruction unless Confirma() committed it.
class TTransacaoConexao {
public:
    TTransacaoConexao();
    ~TTransacaoConexao();
    TTransacaoConexao(const TTransacaoConexao &) = delete;
    TTransacaoConexao &operator=(const TTransacaoConexao &) = delete;
    // Commits the transaction this object began; raises EDatabaseError when the commit fails.
    void Confirma();

private:
    bool m_propria = false;
};

} // namespace ombrexa
