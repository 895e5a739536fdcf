#pragma once

#include "platform/db/dataset.h"

#include <QObject>
#include <functional>

namespace ombrexa {

class TSQLDataSet;

enum TProviderOption : unsigned { poAllowCommandText = 1, poRetainServerOrder = 2, poUseQuoteChar = 4 };
enum class TUpdateMode { upWhereAll, upWhereChanged, upWhereKeyOnly };

// The server side of a client dataset: opens its SQL dataset to hand out rows, and turns a client's pending
// changes into insert, update and delete statements (all values bound) against one table.
class TDataSetProvider : public QObject {
    Q_OBJECT
public:
    explicit TDataSetProvider(QObject *owner = nullptr);

    TSQLDataSet *DataSet() const { return m_dataSet; }
    void SetDataSet(TSQLDataSet *d) { m_dataSet = d; }
    unsigned Options() const { return m_opcoes; }
    void SetOptions(unsigned o) { m_opcoes = o; }
    TUpdateMode UpdateMode() const { return m_modo; }
    void SetUpdateMode(TUpdateMode m) { m_modo = m; }

    // Asked for the table that changes go to; receives the name found in the SQL dataset's statement.
    std::function<QString(const QString &encontrada)> OnGetTableName;
    // After the provider ran a statement for a client (ExecutaComando).
    std::function<void(TDataSetProvider &)> AfterExecute;

    // Opens the SQL dataset (with the client's text when command text is allowed) and returns its rows.
    TPacoteDados Busca(const QString &textoCliente, const TParams &parametros);
    // Runs the client's statement with its parameters.
    void ExecutaComando(const QString &textoCliente, const TParams &parametros);

    struct Resultado {
        int erros = 0;
        std::vector<bool> aplicadas;
        std::vector<QString> mensagens;
    };
    // Applies the changes in one transaction (joining the connection's own when one is open). More than
    // maxErros errors (-1: no limit) roll everything back and mark nothing applied.
    Resultado AplicaAlteracoes(const TDelta &delta, int maxErros);

private:
    void PreparaDataSet(const QString &textoCliente, const TParams &parametros);
    QString Tabela() const;

    TSQLDataSet *m_dataSet = nullptr;
    unsigned m_opcoes = 0;
    TUpdateMode m_modo = TUpdateMode::upWhereAll;
};

// The table named after the first FROM of a statement (empty when none).
QString TabelaDoComando(const QString &sql);

} // namespace ombrexa
