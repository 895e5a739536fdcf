#pragma once

#include "platform/db/dataset.h"

#include <QPointer>

namespace ombrexa {

class TDataSetProvider;

enum class TReconcileAction { raSkip, raAbort, raMerge, raCorrect, raCancel, raRefresh };

struct TErroReconcile {
    QString mensagem;
    QString contexto;
};

// A dataset that gets its rows from a provider and sends its pending changes back through it.
class TClientDataSet : public TDataSet {
    Q_OBJECT
public:
    explicit TClientDataSet(QObject *owner = nullptr);

    QString ProviderName() const { return m_nomeProvedor; }
    void SetProviderName(const QString &nome) { m_nomeProvedor = nome; }
    TDataSetProvider *Provider() const { return m_provedor; }
    void SetProvider(TDataSetProvider *p) { m_provedor = p; }
    QString CommandText() const { return m_texto; }
    void SetCommandText(const QString &t) { m_texto = t; }
    TParams &Params() { return m_parametros; }
    const TParams &Params() const { return m_parametros; }

    // Sends the pending changes; returns the number of refused ones. Applied changes leave the change log.
    int ApplyUpdates(int maxErros);
    // Runs the command text as a statement through the provider.
    void Execute();
    // Fetches the rows again; refuses while changes are pending.
    void Refresh();

    std::function<TReconcileAction(TClientDataSet &, TUpdateKind, const TErroReconcile &)> OnReconcileError;

protected:
    void CarregaDados() override;

private:
    QString m_nomeProvedor;
    QPointer<TDataSetProvider> m_provedor;
    QString m_texto;
    TParams m_parametros;
};

} // namespace ombrexa
