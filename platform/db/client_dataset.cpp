/*
 * TClientDataSet fills itself by handing the provider its command text and parameters, then
 * SetData with the rows that come back. ApplyUpdates sends the change log, merges only what was
 * applied, and reports each refused change through OnReconcileError. Refresh reopens the dataset
 * and returns to the same record number.
 */
#include "platform/db/client_dataset.h"

#include "platform/core/exception.h"
#include "platform/db/provider.h"

namespace ombrexa {

TClientDataSet::TClientDataSet(QObject *owner) : TDataSet(owner) {}

void TClientDataSet::CarregaDados()
{
    if (!m_provedor) {
        if (FieldCount() > 0)
            return;  // an in-memory table whose fields were defined by the program
        // With no provider and no fields, there is nothing to load the dataset from.
        throw EDatabaseError(QStringLiteral("%1: Missing data provider or data packet").arg(objectName()));
    }
    SetData(m_provedor->Busca(m_texto, m_parametros));
}

int TClientDataSet::ApplyUpdates(int maxErros)
{
    CheckBrowseMode();
    const TDelta delta = Delta();
    // When nothing is pending it returns 0 without needing a provider.
    if (delta.Vazio())
        return 0;
    if (!m_provedor)
        throw EDatabaseError(QStringLiteral("%1: Missing data provider or data packet").arg(objectName()));
    const TDataSetProvider::Resultado r = m_provedor->AplicaAlteracoes(delta, maxErros);
    // Only the applied changes are merged, so refused ones stay pending for the next attempt.
    MergeParcial(r.aplicadas);
    for (size_t i = 0; i < r.mensagens.size(); ++i) {
        // The messages line up with delta.alteracoes by index, and an empty message means that
        // change was accepted.
        if (r.mensagens[i].isEmpty() || !OnReconcileError)
            continue;
        const TReconcileAction acao = OnReconcileError(*this, delta.alteracoes[i].tipo, {r.mensagens[i], QString()});
        // Only raAbort changes the loop: it stops the remaining callbacks, while the returned
        // error count stays the same.
        if (acao == TReconcileAction::raAbort)
            break;
    }
    return r.erros;
}

void TClientDataSet::Execute()
{
    if (!m_provedor)
        throw EDatabaseError(QStringLiteral("%1: Missing data provider or data packet").arg(objectName()));
    m_provedor->ExecutaComando(m_texto, m_parametros);
}

void TClientDataSet::Refresh()
{
    if (ChangeCount() > 0)
        throw EDatabaseError(QStringLiteral("Must apply updates before refreshing data"));
    // The position is restored by number, not by key, so if the fetched rows differ the cursor
    // lands on whatever row now has that number.
    const int recno = RecNo();
    Close();
    Open();
    SetRecNo(recno);
}

} // namespace ombrexa
