/*
 * Binds client data modules to their in-process server twins and supplies the handlers their
 * datasets share. VinculaDataSetsCliente walks a client module's datasets: it clears each one's
 * remote provider name, puts TSQLDataSetVorn datasets on the shared connection, derives the
 * provider name from the dataset's own name and looks it up among the twin's direct children.
 * PreparaDataSetsServidor sets up the twin's SQL datasets and CriaDataSetServidor builds them with
 * their providers. DesligaProvedores drops the links when a module ends. The Padrao handlers write
 * each change at once and undo refused ones, and the Marca functions set the provider flags that
 * decide which columns updates write and match on.
 */
#include "data/vinculo_modulos.h"

#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "data/abertura_sql.h"
#include "platform/db/provider.h"
#include "platform/db/sql_dataset.h"
#include "platform/db/sql_dataset_vorn.h"
#include "util/sql_dialeto.h"

namespace ombrexa {

// Only the first occurrence is replaced, wherever it sits: "cdsClientes" with prefix "cds" gives
// "dspClientes", and with ignoraCaixa "qryCDSItens" gives "qrydspItens".
QString NomeProvedorDe(const QString &nome, const QString &prefixo, bool ignoraCaixa)
{
    const int i = nome.indexOf(prefixo, 0, ignoraCaixa ? Qt::CaseInsensitive : Qt::CaseSensitive);
    if (i < 0)
        return nome;
    return QString(nome).replace(i, prefixo.size(), QStringLiteral("dsp"));
}

// Only direct children are searched, and the first name match decides: if that child is not a
// provider, the answer is nullptr even when a later child would match.
TDataSetProvider *ProvedorPorNome(const QObject *servidor, const QString &nome)
{
    if (!servidor)
        return nullptr;
    for (QObject *filho : servidor->children())
        if (filho->objectName().compare(nome, Qt::CaseInsensitive) == 0)
            return qobject_cast<TDataSetProvider *>(filho);
    return nullptr;
}

void VinculaDataSet(TClientDataSet &cds, const QObject *servidor, bool ignoraCaixa)
{
    // Example: a TSQLDataSetVorn named "sdsPedidos" is served by "dspPedidos", and a plain client
    // dataset "cdsPedidos" is served by the same name. A name that does not resolve sets a null
    // provider.
    const QString prefixo = qobject_cast<TSQLDataSetVorn *>(&cds) ? QStringLiteral("sds") : QStringLiteral("cds");
    cds.SetProvider(ProvedorPorNome(servidor, NomeProvedorDe(cds.objectName(), prefixo, ignoraCaixa)));
}

void VinculaDataSetsCliente(QObject *cliente, const QObject *servidor, TSQLConnection *conexao, bool ignoraCaixa,
                            const TDataSet::Evento &padraoBeforeOpen)
{
    for (QObject *filho : cliente->children()) {
        auto *cds = qobject_cast<TClientDataSet *>(filho);
        if (!cds)
            continue;
        // The remote provider name is cleared before the direct provider is set, so the dataset is
        // served only by the twin.
        cds->SetProviderName(QString());
        if (auto *vorn = qobject_cast<TSQLDataSetVorn *>(cds)) {
            vorn->SetSQLConnection(conexao);
            vorn->SetTecnologia(TTecnologia::tClientServer);
        }
        VinculaDataSet(*cds, servidor, ignoraCaixa);
        // A handler the dataset already has is kept; only empty ones receive the module's default.
        if (!cds->BeforeOpen)
            cds->BeforeOpen = padraoBeforeOpen;
    }
}

TSQLDataSet *TServidorDados::SqlDataSet(const QString &nome) const
{
    // Direct children only, and the name must match as findChild compares it, whereas Provedor
    // ignores letter case.
    return findChild<TSQLDataSet *>(nome, Qt::FindDirectChildrenOnly);
}

TDataSetProvider *TServidorDados::Provedor(const QString &nome) const
{
    return ProvedorPorNome(this, nome);
}

void TServidorDados::FechaSds(const QString &pNomeSds)
{
    if (TSQLDataSet *sds = SqlDataSet(pNomeSds))
        sds->Close();
}

int TServidorDados::ShowModalVorn()
{
    // Answers 0 when no settings object was given.
    return m_apl ? m_apl->ExibeFormularioWeb(this) : 0;
}

QString TServidorDados::BancoDadosApl() const
{
    return m_apl ? m_apl->BancoDados() : QString();
}

int TServidorDados::RevendaApl() const
{
    return m_apl ? m_apl->Revenda() : 0;
}

void TServidorDados::sdsPadraoAfterOpen(TDataSet &ds)
{
    MarcaCamposAtualizacao(ds);
}

// Both objects are owned by servidor as their QObject parent. Parameters are added in the order
// NomesParametros returns them from the command. With an empty provider name only the SQL dataset
// is made.
TSQLDataSet *CriaDataSetServidor(QObject *servidor, const QString &nome, const QString &comando,
                                 const QString &provedor, unsigned opcoes, bool porChave)
{
    auto *sds = new TSQLDataSet(servidor);
    sds->setObjectName(nome);
    sds->SetCommandText(comando);
    for (const QString &p : NomesParametros(comando))
        sds->Params().Add(p);
    if (provedor.isEmpty())
        return sds;
    auto *dsp = new TDataSetProvider(servidor);
    dsp->setObjectName(provedor);
    dsp->SetDataSet(sds);
    dsp->SetOptions(opcoes);
    if (porChave)
        dsp->SetUpdateMode(TUpdateMode::upWhereKeyOnly);
    return sds;
}

void DesligaProvedores(QObject *cliente)
{
    // Direct children only; datasets nested deeper keep their provider pointer.
    for (TClientDataSet *cds : cliente->findChildren<TClientDataSet *>(QString(), Qt::FindDirectChildrenOnly))
        cds->SetProvider(nullptr);
}

void PreparaDataSetsServidor(QObject *servidor, TSQLConnection *conexao, const QString &bancoDados, int revenda,
                             bool reescreveTodos, const std::function<void(TSQLDataSet &)> &beforeOpen,
                             const std::function<void(TSQLDataSet &)> &afterClose)
{
    for (QObject *filho : servidor->children()) {
        auto *sds = qobject_cast<TSQLDataSet *>(filho);
        if (!sds)
            continue;
        // Hooks are set only where none exists and a function was given. The lambda holds its own
        // copy of the std::function, so it outlives the caller's argument.
        if (!sds->BeforeOpen && beforeOpen)
            sds->BeforeOpen = [beforeOpen](TDataSet &ds) { beforeOpen(static_cast<TSQLDataSet &>(ds)); };
        if (!sds->AfterClose && afterClose)
            sds->AfterClose = [afterClose](TDataSet &ds) { afterClose(static_cast<TSQLDataSet &>(ds)); };
        sds->SetNoMetadata(true);
        sds->SetSQLConnection(conexao);
        const QString texto = sds->CommandText();
        // Texts with ":" parameter markers, or every non-empty text with reescreveTodos, are
        // rewritten in place, so a second run would pass the already rewritten texts through
        // ConverteSQLParaSQLServer again.
        if (!texto.isEmpty() && (reescreveTodos || texto.contains(QLatin1Char(':'))))
            sds->SetCommandText(ConverteSQLParaSQLServer(texto, bancoDados, revenda, true));
    }
}

// Each post is applied at once with no error limit; when ApplyUpdates reports a count above zero,
// the row goes back into edit so it can be corrected.
void PadraoAfterPost(TDataSet &ds)
{
    auto &cds = static_cast<TClientDataSet &>(ds);
    if (cds.ApplyUpdates(-1) > 0)
        cds.Edit();
}

// A delete whose apply reports a count above zero is undone by cancelling the pending updates,
// which puts the row back.
void PadraoAfterDelete(TDataSet &ds)
{
    auto &cds = static_cast<TClientDataSet &>(ds);
    if (cds.ApplyUpdates(-1) > 0)
        cds.CancelUpdates();
}

// Pending changes are discarded only when there are any.
void PadraoAfterCancel(TDataSet &ds)
{
    if (ds.ChangeCount() > 0)
        ds.CancelUpdates();
}

// Delegates only when both the connection module and its handler exist; otherwise the update is
// aborted.
TReconcileAction PadraoReconcileError(TClientDataSet &ds, TUpdateKind tipo, const TErroReconcile &erro)
{
    if (dmConexao && dmConexao->TrataErroReconcile)
        return dmConexao->TrataErroReconcile(ds, tipo, erro);
    return TReconcileAction::raAbort;
}

// Overwrites any after-post, after-delete, after-cancel and reconcile handlers already set on the
// dataset.
void InstalaHandlersPadrao(TClientDataSet &cds)
{
    cds.AfterPost = PadraoAfterPost;
    cds.AfterDelete = PadraoAfterDelete;
    cds.AfterCancel = PadraoAfterCancel;
    cds.OnReconcileError = PadraoReconcileError;
}

void MarcaCamposAtualizacao(TDataSet &ds)
{
    // Replaces each field's flags with pfInUpdate alone, so before MarcaChaves runs no field takes
    // part in the where clause.
    for (int i = 0; i < ds.FieldCount(); ++i)
        ds.Fields(i)->SetProviderFlags(pfInUpdate);
}

void MarcaChaves(TDataSet &ds, const QStringList &campos, bool obrigatorios)
{
    for (const QString &nome : campos) {
        // Required keys go through FieldByName, which raises for a missing field; optional keys go
        // through FindField and are skipped when absent.
        TField *f = obrigatorios ? ds.FieldByName(nome) : ds.FindField(nome);
        if (f)
            f->SetProviderFlags(pfInUpdate | pfInWhere | pfInKey);
    }
}

void MarcaSemFlags(TDataSet &ds, const QStringList &campos)
{
    // Zero flags keep a column out of both the written columns and the where clause; names that
    // are not found are ignored.
    for (const QString &nome : campos)
        if (TField *f = ds.FindField(nome))
            f->SetProviderFlags(0);
}

TClientDataSet *CopiaDataSet(TDataSet &origem, QObject *dono)
{
    // The copy is always named "cdsLcDelete". Field kinds are copied by field name, and origin
    // fields with no counterpart in the copy are skipped.
    auto *copia = new TClientDataSet(dono);
    copia->setObjectName(QStringLiteral("cdsLcDelete"));
    copia->SetData(origem.Data());
    for (int i = 0; i < origem.FieldCount(); ++i)
        if (TField *f = copia->FindField(origem.Fields(i)->FieldName()))
            f->SetFieldKind(origem.Fields(i)->FieldKind());
    copia->SetRecNo(origem.RecNo());
    return copia;
}

// Example: campos {"EMPRESA","NUMERO"} on a row holding 1 and 250 gives "1-250". An empty list
// gives an empty string.
QString TextoChave(TDataSet &ds, const QStringList &campos, bool antigos)
{
    QStringList partes;
    for (const QString &nome : campos) {
        const TField *f = ds.FieldByName(nome);
        partes << (antigos ? f->OldValue().toString() : f->AsString());
    }
    return partes.join(QLatin1Char('-'));
}

} // namespace ombrexa
