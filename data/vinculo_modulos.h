#pragma once

#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

namespace ombrexa {

class TAplicacao;
class TDataSetProvider;
class TSQLConnection;
class TSQLDataSet;

// The bridge between a client data module and its in-process server twin: each client dataset "cdsX" (or
// "sdsX" for a TSQLDataSetVorn) is served by the twin's provider "dspX".

// An operation abandoned in silence (a post refused without a message): callers let it pass unshown.
class EAbortaSilencioso : public Exception {
public:
    EAbortaSilencioso() : Exception(QString()) {}
};

// The provider's name: the first occurrence of prefixo replaced by "dsp" (found in any letter case when
// ignoraCaixa); a name without it stays as it is.
QString NomeProvedorDe(const QString &nome, const QString &prefixo, bool ignoraCaixa);
// The twin's provider of that name, found ignoring case; nullptr when the twin has no provider of that name.
TDataSetProvider *ProvedorPorNome(const QObject *servidor, const QString &nome);
// Ties one client dataset to its provider in the twin (left without one when none matches).
void VinculaDataSet(TClientDataSet &cds, const QObject *servidor, bool ignoraCaixa);
// Binding of a client module, its datasets visited in component order: the remote link cleared, TSQLDataSetVorn
// datasets put on the shared connection and on client-server technology, each tied to its provider, and the
// module's default before-open handler given to each dataset that has none.
void VinculaDataSetsCliente(QObject *cliente, const QObject *servidor, TSQLConnection *conexao, bool ignoraCaixa,
                            const TDataSet::Evento &padraoBeforeOpen);

// What every in-process server twin holds: the settings object and the shared connection it was made with, its
// SQL datasets and providers found by name, and the standard after-open flags (every field written by updates).
class TServidorDados : public QObject {
    Q_OBJECT
public:
    TServidorDados(TAplicacao *apl, TSQLConnection *conexao, QObject *owner)
        : QObject(owner), m_apl(apl), m_conexao(conexao)
    {
    }
    TSQLDataSet *SqlDataSet(const QString &nome) const;
    TDataSetProvider *Provedor(const QString &nome) const;
    static void sdsPadraoAfterOpen(TDataSet &ds);
    // Closes one of the twin's SQL datasets; an unknown name does nothing.
    void FechaSds(const QString &pNomeSds);
    // Shows the twin through the web front end and answers its result.
    int ShowModalVorn();
    // The settings object and the shared connection (for the operations built outside this folder).
    TAplicacao *Aplicacao() const { return m_apl; }
    TSQLConnection *Conexao() const { return m_conexao; }

protected:
    // The database kind and the branch of the settings object (empty and 0 without one).
    QString BancoDadosApl() const;
    int RevendaApl() const;

    TAplicacao *m_apl;
    TSQLConnection *m_conexao;
};

// A twin's SQL dataset with its command text and the parameters it names; with a provider name, also its provider
// of those options (updating by key columns only when porChave).
TSQLDataSet *CriaDataSetServidor(QObject *servidor, const QString &nome, const QString &comando,
                                 const QString &provedor, unsigned opcoes, bool porChave);

// Ending of a client module: its twins (of class Servidor) go first, then its client datasets let go of the
// providers they pointed at.
void DesligaProvedores(QObject *cliente);
template <class Servidor>
void DesligaServidores(QObject *cliente)
{
    for (Servidor *twin : cliente->findChildren<Servidor *>(QString(), Qt::FindDirectChildrenOnly))
        delete twin;
    DesligaProvedores(cliente);
}

// Set-up of a twin's SQL datasets, in component order: the hook where no before-open handler exists (and the
// after-close handler where given and none exists), metadata off, the shared connection, and the command texts
// holding ":" (every one with reescreveTodos) passed once through the dialect rewriter with its last flag on.
void PreparaDataSetsServidor(QObject *servidor, TSQLConnection *conexao, const QString &bancoDados, int revenda,
                             bool reescreveTodos, const std::function<void(TSQLDataSet &)> &beforeOpen,
                             const std::function<void(TSQLDataSet &)> &afterClose = {});

// Standard handlers of the client datasets: changes written at once, refused ones put back.
void PadraoAfterPost(TDataSet &ds);
void PadraoAfterDelete(TDataSet &ds);
void PadraoAfterCancel(TDataSet &ds);
// The shared reconcile-error dialog of the connection module; abort when none is installed.
TReconcileAction PadraoReconcileError(TClientDataSet &ds, TUpdateKind tipo, const TErroReconcile &erro);
// Installs the four standard handlers on a client dataset.
void InstalaHandlersPadrao(TClientDataSet &cds);

// Provider flags after a server dataset opens: every field written by updates only; then key columns (raising
// the field-not-found error for a missing required one; optional ones only when present) and columns left out.
void MarcaCamposAtualizacao(TDataSet &ds);
void MarcaChaves(TDataSet &ds, const QStringList &campos, bool obrigatorios);
void MarcaSemFlags(TDataSet &ds, const QStringList &campos);

// A snapshot of all rows of a dataset in a new client dataset owned by dono, positioned on the same record
// number; calculated and lookup fields keep their kind.
TClientDataSet *CopiaDataSet(TDataSet &origem, QObject *dono);

// The key text of the current row: the values of the fields joined by "-" (old values when antigos).
QString TextoChave(TDataSet &ds, const QStringList &campos, bool antigos = false);

} // namespace ombrexa
