/*
 * Implements the in-memory dataset and its parameter list. Each row keeps its current values, its
 * values as fetched and an update status. A cursor index with end and start flags points into the
 * rows, and an edit buffer holds the values being changed while in edit or insert state. Post
 * writes the buffer into the rows, checks unique indexes, re-sorts by the index field names and
 * recomputes calculated and lookup fields. Deleted rows move to a separate list so that Delta and
 * MergeParcial can walk the changes in one fixed order. Data, SetData and the file methods carry
 * the structure and rows in and out.
 */
#include "platform/db/dataset.h"

#include "platform/core/exception.h"

#include <QDataStream>
#include <QFile>
#include <QSaveFile>
#include <algorithm>

namespace ombrexa {

// TParams ------------------------------------------------------------------------------------------------------

TParam *TParams::FindParam(const QString &nome)
{
    // Linear, case-insensitive search where the first match wins; Add never checks names, so a
    // repeated name is hidden behind the earlier one. The returned pointer lives in a vector, so a
    // later Add may reallocate it and make it invalid.
    for (auto &p : m_lista)
        if (p.nome.compare(nome, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

const TParam *TParams::FindParam(const QString &nome) const
{
    // Reuses the non-const search, which only reads the list.
    return const_cast<TParams *>(this)->FindParam(nome);
}

TParam &TParams::ParamByName(const QString &nome)
{
    if (TParam *p = FindParam(nome))
        return *p;
    throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(nome));
}

TParam &TParams::Add(const QString &nome, const QVariant &valor, TFieldType tipo)
{
    // Appends the parameter even when one with that name already exists.
    m_lista.push_back({nome, valor, tipo});
    return m_lista.back();
}

// TDataSet -----------------------------------------------------------------------------------------------------

namespace {
bool Nulo(const QVariant &v)
{
    // Both a QVariant with no type and a typed null count as null here.
    return !v.isValid() || v.isNull();
}

int Compara(const QVariant &a, const QVariant &b)
{
    // Nulls sort before every value, and two nulls compare equal: Compara(null, 5) is -1,
    // Compara(null, null) is 0.
    if (Nulo(a) || Nulo(b))
        return Nulo(a) == Nulo(b) ? 0 : (Nulo(a) ? -1 : 1);
    const QPartialOrdering ordem = QVariant::compare(a, b);
    if (ordem == QPartialOrdering::Less) return -1;
    if (ordem == QPartialOrdering::Greater) return 1;
    if (ordem == QPartialOrdering::Equivalent) return 0;
    // When QVariant::compare finds the pair unordered, the text forms decide the result.
    return QString::compare(a.toString(), b.toString());
}
} // namespace

TDataSet::TDataSet(QObject *owner) : QObject(owner) {}
TDataSet::~TDataSet() = default;

void TDataSet::DefineCampos(const QVector<TFieldDef> &defs)
{
    // Changing the structure under open rows would leave them with the wrong column count, so it
    // is refused.
    if (Active())
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"));
    // Calculated fields added by the program survive a new structure; they come after the data fields.
    std::vector<std::unique_ptr<TField>> calculados;
    // Fields of any kind other than data are moved aside; the rest are destroyed by clear().
    for (auto &c : m_campos)
        if (c->FieldKind() != TFieldKind::fkData)
            calculados.push_back(std::move(c));
    m_campos.clear();
    for (const auto &d : defs)
        AddCampo(d);
    for (auto &c : calculados) {
        // A kept field whose name now belongs to a new data field is dropped and destroyed with
        // the local vector.
        if (FindField(c->FieldName()))
            continue;
        // Indexes follow the new data fields: with three data fields, two kept fields get 3 and 4.
        c->m_indice = FieldCount();
        m_campos.push_back(std::move(c));
    }
}

TField *TDataSet::AddCampo(const TFieldDef &def, TFieldKind kind)
{
    // Names are unique case-insensitively, matching FindField.
    if (FindField(def.nome))
        throw EDatabaseError(QStringLiteral("Campo '%1' duplicado").arg(def.nome));
    auto campo = std::make_unique<TField>(this, def.nome, def.tipo, def.tamanho);
    campo->m_indice = static_cast<int>(m_campos.size());
    campo->SetFieldKind(kind);
    m_campos.push_back(std::move(campo));
    // Existing rows grow with nulls so every row vector keeps one entry per field, which
    // Fields(i)->Index() relies on.
    for (auto &l : m_linhas) {
        l.valores.resize(FieldCount());
        l.originais.resize(FieldCount());
    }
    return m_campos.back().get();
}

QVector<TFieldDef> TDataSet::FieldDefs() const
{
    QVector<TFieldDef> defs;
    for (const auto &c : m_campos)
        defs.push_back({c->FieldName(), c->DataType(), c->Size()});
    return defs;
}

TField *TDataSet::FindField(const QString &nome) const
{
    for (const auto &c : m_campos)
        if (c->FieldName().compare(nome, Qt::CaseInsensitive) == 0)
            return c.get();
    return nullptr;
}

TField *TDataSet::FieldByName(const QString &nome) const
{
    if (TField *c = FindField(nome))
        return c;
    throw EDatabaseError(QStringLiteral("%1: Campo '%2' não encontrado").arg(objectName(), nome));
}

QStringList TDataSet::FieldNames() const
{
    QStringList nomes;
    for (const auto &c : m_campos)
        nomes << c->FieldName();
    return nomes;
}

void TDataSet::Open()
{
    if (Active())
        return;
    // The state becomes browse before sorting, calculating and First, so OnCalcFields and
    // AfterScroll handlers see an active dataset and can write calculated fields.
    Dispara(BeforeOpen);
    CarregaDados();
    m_estado = TDataSetState::dsBrowse;
    Ordena();
    CalculaCampos();
    First();
    Dispara(AfterOpen);
}

void TDataSet::Close()
{
    if (!Active())
        return;
    // Rows, deleted rows and any pending edit buffer are discarded without posting.
    Dispara(BeforeClose);
    m_estado = TDataSetState::dsInactive;
    m_linhas.clear();
    m_excluidas.clear();
    m_buffer.clear();
    m_atual = 0;
    m_eof = m_bof = true;
    Dispara(AfterClose);
}

void TDataSet::CreateDataSet()
{
    // Fields survive Close, so the result is an empty, active table with the current structure.
    Close();
    m_linhas.clear();
    m_estado = TDataSetState::dsBrowse;
    First();
}

void TDataSet::AjustaCursor()
{
    // Only the empty case touches the end and start flags; otherwise just the index is clamped.
    if (m_linhas.empty()) {
        m_atual = 0;
        m_eof = m_bof = true;
        return;
    }
    // After deleting the last of five rows the index 5 becomes 4.
    m_atual = std::clamp(m_atual, 0, RecordCount() - 1);
}

void TDataSet::First()
{
    // Navigation first posts a pending edit, so it can raise a key violation.
    CheckBrowseMode();
    m_atual = 0;
    m_bof = true;
    // AfterScroll fires even on an empty dataset.
    m_eof = m_linhas.empty();
    Dispara(AfterScroll);
}

void TDataSet::Last()
{
    CheckBrowseMode();
    m_atual = std::max(0, RecordCount() - 1);
    // Eof is set even though the cursor stands on a real row.
    m_eof = true;
    m_bof = m_linhas.empty();
    Dispara(AfterScroll);
}

void TDataSet::Next()
{
    CheckBrowseMode();
    m_bof = false;
    // On the last row Next only raises Eof, without moving or firing AfterScroll, which ends a
    // "while not Eof, Next" loop after the last row is processed.
    if (m_atual + 1 < RecordCount()) {
        ++m_atual;
        Dispara(AfterScroll);
    } else {
        m_eof = true;
    }
}

void TDataSet::Prior()
{
    CheckBrowseMode();
    m_eof = false;
    // Mirrors Next: on the first row only Bof is raised.
    if (m_atual > 0) {
        --m_atual;
        Dispara(AfterScroll);
    } else {
        m_bof = true;
    }
}

void TDataSet::SetRecNo(int n)
{
    CheckBrowseMode();
    // Out-of-range numbers are ignored without error; SetRecNo(1) selects index 0.
    if (n < 1 || n > RecordCount())
        return;
    m_atual = n - 1;
    m_eof = m_bof = false;
    Dispara(AfterScroll);
}

bool TDataSet::Locate(const QString &campos, const QVariantList &valores, bool semCaixa)
{
    CheckBrowseMode();
    // Names are split on ";"; an unknown name raises through FieldByName.
    const QVector<int> colunas = Colunas(campos.split(QLatin1Char(';'), Qt::SkipEmptyParts));
    // A count mismatch between fields and values is a plain miss.
    if (colunas.size() != valores.size())
        return false;
    for (int i = 0; i < RecordCount(); ++i) {
        const auto &l = m_linhas[static_cast<size_t>(i)];
        bool igual = true;
        for (int k = 0; k < colunas.size() && igual; ++k) {
            const QVariant &v = l.valores[colunas[k]];
            // The case-insensitive text match applies only to non-null row values; a null row
            // value goes through Compara, so it matches only a null search value.
            if (semCaixa && !Nulo(v))
                igual = v.toString().compare(valores[k].toString(), Qt::CaseInsensitive) == 0;
            else
                igual = Compara(v, Fields(colunas[k])->Converte(valores[k])) == 0;
        }
        if (igual) {
            m_atual = i;
            m_eof = m_bof = false;
            Dispara(AfterScroll);
            return true;
        }
    }
    // On a miss the cursor and flags stay where they were.
    return false;
}

void TDataSet::CheckBrowseMode()
{
    if (m_estado == TDataSetState::dsEdit || m_estado == TDataSetState::dsInsert)
        Post();
}

void TDataSet::Append()
{
    if (!Active())
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    CheckBrowseMode();
    Dispara(BeforeInsert);
    // The new row starts as all nulls; OnNewRecord handlers fill defaults through
    // DefineValorCampo, which writes into this buffer.
    m_buffer = QVector<QVariant>(FieldCount());
    // Position is the end, so Post appends.
    m_posicaoInsercao = RecordCount();
    m_estado = TDataSetState::dsInsert;
    m_eof = true;
    Dispara(OnNewRecord);
    Dispara(AfterInsert);
}

void TDataSet::Insert()
{
    Append();
    // The position is overridden after the insert events have fired, placing the new row before
    // the current one when Post runs.
    m_posicaoInsercao = m_linhas.empty() ? 0 : m_atual;
}

void TDataSet::Edit()
{
    if (m_estado == TDataSetState::dsEdit || m_estado == TDataSetState::dsInsert)
        return;
    if (!Active())
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    // With no row to edit, editing becomes appending.
    if (m_linhas.empty()) {
        Append();
        return;
    }
    Dispara(BeforeEdit);
    // The buffer is a copy, so Cancel leaves the row untouched.
    m_buffer = m_linhas[static_cast<size_t>(m_atual)].valores;
    m_estado = TDataSetState::dsEdit;
    Dispara(AfterEdit);
}

void TDataSet::Post()
{
    if (m_estado != TDataSetState::dsEdit && m_estado != TDataSetState::dsInsert)
        return;
    Dispara(BeforePost);
    if (m_estado == TDataSetState::dsInsert) {
        // -1 excludes no row: the new values must differ from every existing key.
        VerificaIndicesUnicos(m_buffer, -1);
        Linha nova;
        nova.valores = m_buffer;
        // An inserted row has no fetched version, so its originals are nulls.
        nova.originais = QVector<QVariant>(FieldCount());
        nova.status = m_registraAlteracoes ? TUpdateStatus::usInserted : TUpdateStatus::usUnmodified;
        // Clamping keeps the insert valid if rows were removed after the position was taken.
        const int pos = std::clamp(m_posicaoInsercao, 0, RecordCount());
        m_linhas.insert(m_linhas.begin() + pos, std::move(nova));
        m_atual = pos;
    } else {
        // The edited row is excluded, so posting it with its own key unchanged is accepted.
        VerificaIndicesUnicos(m_buffer, m_atual);
        Linha &l = m_linhas[static_cast<size_t>(m_atual)];
        // Posting identical values changes no status, so such a row never enters the change log.
        if (l.valores != m_buffer) {
            l.valores = m_buffer;
            // Without logging the originals follow the values; with logging an inserted row keeps
            // usInserted and its originals keep the fetched values.
            if (!m_registraAlteracoes)
                l.originais = m_buffer;
            else if (l.status == TUpdateStatus::usUnmodified)
                l.status = TUpdateStatus::usModified;
        }
    }
    m_buffer.clear();
    m_estado = TDataSetState::dsBrowse;
    m_eof = m_bof = false;
    // Sorting may move the posted row; Ordena finds it again by its values. The state is browse
    // before CalculaCampos so calculated writes go into the row, not the cleared buffer.
    Ordena();
    CalculaCampos();
    Dispara(AfterPost);
}

void TDataSet::Cancel()
{
    if (m_estado != TDataSetState::dsEdit && m_estado != TDataSetState::dsInsert)
        return;
    Dispara(BeforeCancel);
    m_buffer.clear();
    m_estado = TDataSetState::dsBrowse;
    AjustaCursor();
    // A cancelled insert added nothing, so the cursor returns to a real row or to Eof when there
    // is none.
    m_eof = m_linhas.empty();
    Dispara(AfterCancel);
}

void TDataSet::Delete()
{
    // Deleting a row being inserted only discards it.
    if (m_estado == TDataSetState::dsInsert) {
        Cancel();
        return;
    }
    if (m_linhas.empty())
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    Dispara(BeforeDelete);
    // An edit in progress is dropped without posting.
    m_estado = TDataSetState::dsBrowse;
    Linha removida = std::move(m_linhas[static_cast<size_t>(m_atual)]);
    m_linhas.erase(m_linhas.begin() + m_atual);
    // A logged insert is simply forgotten: the server never saw that row. Without logging nothing
    // is kept.
    if (m_registraAlteracoes && removida.status != TUpdateStatus::usInserted) {
        // An unmodified row may carry null originals (posted while logging was off), so its
        // current values become what the delete sends.
        if (removida.status == TUpdateStatus::usUnmodified)
            removida.originais = removida.valores;
        removida.status = TUpdateStatus::usDeleted;
        m_excluidas.push_back(std::move(removida));
    }
    AjustaCursor();
    m_eof = m_linhas.empty();
    Dispara(AfterDelete);
}

int TDataSet::ChangeCount() const
{
    // Deleted rows plus rows whose status is not usUnmodified.
    int n = static_cast<int>(m_excluidas.size());
    for (const auto &l : m_linhas)
        if (l.status != TUpdateStatus::usUnmodified)
            ++n;
    return n;
}

TDelta TDataSet::Delta() const
{
    // Only data fields travel: calculated and lookup fields exist on this side alone.
    TDelta delta;
    QVector<int> dados;
    for (const auto &c : m_campos) {
        if (c->FieldKind() != TFieldKind::fkData)
            continue;
        // With data fields A, calculated B and data C, the projection takes indexes 0 and 2.
        dados << c->Index();
        delta.campos.push_back({c->FieldName(), c->DataType(), c->Size()});
        delta.flags.push_back(c->ProviderFlags());
    }
    auto so = [&dados](const QVector<QVariant> &valores) {
        QVector<QVariant> r;
        for (int i : dados)
            r << valores.value(i);
        return r;
    };
    for (const auto &l : m_excluidas)
        delta.alteracoes.push_back({TUpdateKind::ukDelete, so(l.originais), so(l.originais)});
    for (const auto &l : m_linhas) {
        if (l.status == TUpdateStatus::usInserted)
            delta.alteracoes.push_back({TUpdateKind::ukInsert, so(l.valores), so(l.originais)});
        else if (l.status == TUpdateStatus::usModified)
            delta.alteracoes.push_back({TUpdateKind::ukModify, so(l.valores), so(l.originais)});
    }
    return delta;
}

void TDataSet::MergeParcial(const std::vector<bool> &aplicadas)
{
    // Same order as Delta(): deleted rows first, then the changed rows in row order.
    size_t k = 0;
    std::vector<Linha> pendentes;
    for (auto &l : m_excluidas) {
        // Flags missing from a short vector leave those changes pending. With two deletions, rows
        // modified, unmodified, inserted, and flags 1,0,1,0: the first deletion goes, the second
        // stays, the modified row is merged and the insert stays pending.
        if (k >= aplicadas.size() || !aplicadas[k])
            pendentes.push_back(std::move(l));
        ++k;
    }
    m_excluidas = std::move(pendentes);
    for (auto &l : m_linhas) {
        if (l.status == TUpdateStatus::usUnmodified)
            continue;
        if (k < aplicadas.size() && aplicadas[k]) {
            // An applied change becomes the new baseline.
            l.originais = l.valores;
            l.status = TUpdateStatus::usUnmodified;
        }
        ++k;
    }
}

void TDataSet::CancelUpdates()
{
    // A pending edit is discarded, not posted.
    if (m_estado == TDataSetState::dsEdit || m_estado == TDataSetState::dsInsert)
        Cancel();
    std::vector<Linha> linhas;
    for (auto &l : m_linhas) {
        // Logged inserts vanish; modified rows get their fetched values back.
        if (l.status == TUpdateStatus::usInserted)
            continue;
        if (l.status == TUpdateStatus::usModified) {
            l.valores = l.originais;
            l.status = TUpdateStatus::usUnmodified;
        }
        linhas.push_back(std::move(l));
    }
    // Deleted rows return after the kept rows, with their original values, until Ordena places
    // them when an order is set.
    for (auto &l : m_excluidas) {
        l.valores = l.originais;
        l.status = TUpdateStatus::usUnmodified;
        linhas.push_back(std::move(l));
    }
    m_excluidas.clear();
    m_linhas = std::move(linhas);
    Ordena();
    CalculaCampos();
    AjustaCursor();
    m_eof = m_linhas.empty();
}

void TDataSet::MergeChangeLog()
{
    // Everything current becomes the baseline and the change log empties, without sending
    // anything.
    m_excluidas.clear();
    for (auto &l : m_linhas) {
        l.originais = l.valores;
        l.status = TUpdateStatus::usUnmodified;
    }
}

TUpdateStatus TDataSet::UpdateStatus() const
{
    // An empty dataset reports usUnmodified.
    return m_linhas.empty() ? TUpdateStatus::usUnmodified : m_linhas[static_cast<size_t>(m_atual)].status;
}

void TDataSet::AddIndex(const QString &nome, const QString &campos, bool unico)
{
    Indice indice{nome, campos.split(QLatin1Char(';'), Qt::SkipEmptyParts), unico};
    // Existing rows are checked pairwise before the index is stored, so a failing unique index is
    // never kept; two null keys count as equal and also violate.
    if (unico) {
        // Field names are resolved here and again at every post, so an unknown name raises.
        const QVector<int> colunas = Colunas(indice.campos);
        for (size_t i = 0; i < m_linhas.size(); ++i)
            for (size_t j = i + 1; j < m_linhas.size(); ++j)
                if (ChaveIgual(m_linhas[i].valores, m_linhas[j].valores, colunas))
                    throw EDatabaseError(QStringLiteral("Key violation."));
    }
    m_indices.push_back(std::move(indice));
}

void TDataSet::SetIndexFieldNames(const QString &campos)
{
    // An empty string makes Ordena skip sorting, leaving the rows in their current order.
    m_ordem = campos;
    if (Active()) {
        Ordena();
        // First also posts a pending edit.
        First();
    }
}

QVector<int> TDataSet::Colunas(const QStringList &nomes) const
{
    QVector<int> colunas;
    for (const QString &n : nomes)
        colunas << FieldByName(n.trimmed())->Index();
    return colunas;
}

bool TDataSet::ChaveIgual(const QVector<QVariant> &a, const QVector<QVariant> &b, const QVector<int> &colunas) const
{
    for (int c : colunas)
        if (Compara(a[c], b[c]) != 0)
            return false;
    return true;
}

void TDataSet::VerificaIndicesUnicos(const QVector<QVariant> &valores, int ignorar) const
{
    for (const auto &indice : m_indices) {
        if (!indice.unico)
            continue;
        const QVector<int> colunas = Colunas(indice.campos);
        // The row at ignorar is skipped; -1 skips none.
        for (int i = 0; i < RecordCount(); ++i)
            if (i != ignorar && ChaveIgual(valores, m_linhas[static_cast<size_t>(i)].valores, colunas))
                throw EDatabaseError(QStringLiteral("Key violation."));
    }
}

void TDataSet::Ordena()
{
    // Nothing to order without field names or with fewer than two rows.
    if (m_ordem.isEmpty() || m_linhas.size() < 2)
        return;
    const QVector<int> colunas = Colunas(m_ordem.split(QLatin1Char(';'), Qt::SkipEmptyParts));
    // The current row's values are remembered so the cursor can follow it after sorting.
    const QVector<QVariant> atual = m_linhas.empty() ? QVector<QVariant>() : m_linhas[static_cast<size_t>(m_atual)].valores;
    // Stable sort keeps rows with equal keys in their previous order.
    std::stable_sort(m_linhas.begin(), m_linhas.end(), [&](const Linha &a, const Linha &b) {
        for (int c : colunas) {
            const int r = Compara(a.valores[c], b.valores[c]);
            if (r != 0)
                return r < 0;
        }
        return false;
    });
    for (int i = 0; i < RecordCount(); ++i)
        if (m_linhas[static_cast<size_t>(i)].valores == atual) {
            m_atual = i;
            break;
        }
}

void TDataSet::CalculaCampos()
{
    std::vector<TField *> lookups;
    for (const auto &c : m_campos)
        if (c->FieldKind() == TFieldKind::fkLookup)
            lookups.push_back(c.get());
    // Returns early when there are no lookup fields and no handler, sparing the row loop.
    if (!OnCalcFields && lookups.empty())
        return;
    const int salvo = m_atual;
    for (int i = 0; i < RecordCount(); ++i) {
        // Field reads in the handler and in ValorLookup use m_atual, so the cursor is moved to
        // each row in turn and restored afterwards without firing AfterScroll.
        m_atual = i;
        for (TField *f : lookups)
            m_linhas[static_cast<size_t>(i)].valores[f->Index()] = ValorLookup(*f);
        if (OnCalcFields)
            OnCalcFields(*this);
    }
    m_atual = salvo;
}

QVariant TDataSet::ValorLookup(const TField &campo) const
{
    TDataSet *origem = campo.LookupDataSet();
    // An inactive, missing or empty source yields null instead of raising.
    if (!origem || !origem->Active() || origem->IsEmpty())
        return QVariant();
    const QStringList chaves = campo.KeyFields().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const QStringList chavesOrigem = campo.LookupKeyFields().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // Key lists must be non-empty and pair up one to one, e.g. "A;B" against "X;Y".
    if (chaves.isEmpty() || chaves.size() != chavesOrigem.size())
        return QVariant();
    QVector<QVariant> procurados;
    for (const QString &c : chaves) {
        const TField *f = FindField(c.trimmed());
        if (!f)
            return QVariant();
        // Keys are read from the row CalculaCampos placed the cursor on.
        procurados << f->Value();
    }
    QVector<int> colunas;
    for (const QString &c : chavesOrigem) {
        const TField *f = origem->FindField(c.trimmed());
        if (!f)
            return QVariant();
        colunas << f->Index();
    }
    const TField *resultado = origem->FindField(campo.LookupResultField());
    if (!resultado)
        return QVariant();
    for (const Linha &l : origem->m_linhas) {
        bool igual = true;
        for (int k = 0; k < colunas.size() && igual; ++k) {
            const QVariant &a = l.valores.value(colunas[k]);
            const QVariant &b = procurados[k];
            // Keys match by text and nulls never match, so 5 and "5" match but null and null do
            // not.
            igual = !a.isNull() && !b.isNull() && a.toString() == b.toString();
        }
        if (igual)
            return l.valores.value(resultado->Index());
    }
    return QVariant();
}

QVariant TDataSet::ValorCampo(int indice) const
{
    // In edit and insert states, reads see the buffer, so unposted values are visible.
    if (m_estado == TDataSetState::dsEdit || m_estado == TDataSetState::dsInsert)
        return m_buffer.value(indice);
    if (m_linhas.empty())
        return QVariant();
    // value() yields null for an index beyond the row.
    return m_linhas[static_cast<size_t>(m_atual)].valores.value(indice);
}

QVariant TDataSet::ValorOriginal(int indice) const
{
    // A row being inserted has no originals.
    if (m_linhas.empty() || m_estado == TDataSetState::dsInsert)
        return QVariant();
    const Linha &l = m_linhas[static_cast<size_t>(m_atual)];
    // An unmodified row's originals may be nulls, so its current values stand for them.
    return l.status == TUpdateStatus::usUnmodified ? l.valores.value(indice) : l.originais.value(indice);
}

void TDataSet::DefineValorCampo(int indice, const QVariant &valor)
{
    if (m_estado == TDataSetState::dsEdit || m_estado == TDataSetState::dsInsert) {
        m_buffer[indice] = valor;
        return;
    }
    // Calculated fields are filled while browsing, by OnCalcFields.
    if (Fields(indice)->FieldKind() != TFieldKind::fkData && !m_linhas.empty()) {
        m_linhas[static_cast<size_t>(m_atual)].valores[indice] = valor;
        return;
    }
    throw EDatabaseError(QStringLiteral("%1: Not in edit or insert mode").arg(objectName()));
}

TPacoteDados TDataSet::Data() const
{
    TPacoteDados pacote;
    pacote.campos = FieldDefs();
    for (const auto &c : m_campos)
        pacote.flags.push_back(c->ProviderFlags());
    // Only current values travel: the change log and originals are left out.
    for (const auto &l : m_linhas)
        pacote.linhas.push_back(l.valores);
    return pacote;
}

void TDataSet::SetData(const TPacoteDados &pacote)
{
    // The copy is made here so the rvalue overload can move rows out of it.
    SetData(TPacoteDados(pacote));
}

void TDataSet::SetData(TPacoteDados &&pacote)
{
    Close();
    DefineCampos(pacote.campos);
    // Flags are applied by position, up to the shorter of the two lists.
    for (int i = 0; i < pacote.flags.size() && i < FieldCount(); ++i)
        Fields(i)->SetProviderFlags(pacote.flags[i]);
    m_linhas.reserve(static_cast<size_t>(pacote.linhas.size()));
    for (auto &valores : pacote.linhas) {
        Linha l;
        l.valores = std::move(valores);
        // Resizing a row still shared with the packet would copy it whole.
        if (l.valores.size() != FieldCount())
            l.valores.resize(FieldCount());
        // Packet rows become the baseline: originals equal the values and each status is
        // usUnmodified.
        l.originais = l.valores;
        m_linhas.push_back(std::move(l));
    }
    m_estado = TDataSetState::dsBrowse;
    Ordena();
    CalculaCampos();
    First();
}

namespace {
// Checked on load together with kVersao; any other version is refused.
constexpr quint32 kAssinatura = 0x4f4d4344; // "OMCD"
constexpr quint32 kVersao = 1;
}

void TDataSet::SaveToFile(const QString &arquivo) const
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves the previous file in place.
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly))
        throw EInOutError(QStringLiteral("Não foi possível gravar o arquivo [%1]: %2").arg(arquivo, f.errorString()));
    QDataStream s(&f);
    // Header: signature, version, field count, then name, type and size per field; field kinds,
    // flags and indexes are not written.
    s << kAssinatura << kVersao << static_cast<qint32>(FieldCount());
    for (const auto &c : m_campos)
        s << c->FieldName() << static_cast<qint32>(c->DataType()) << static_cast<qint32>(c->Size());
    // Each block is a row count followed by values, originals and status per row.
    auto gravaLinhas = [&s](const std::vector<Linha> &linhas) {
        s << static_cast<qint32>(linhas.size());
        for (const auto &l : linhas)
            s << l.valores << l.originais << static_cast<qint32>(l.status);
    };
    gravaLinhas(m_linhas);
    // Deleted rows are saved so the change log survives a reload.
    gravaLinhas(m_excluidas);
    // A stream error or a failed commit raises; commit is not attempted when the stream already
    // failed.
    if (s.status() != QDataStream::Ok || !f.commit())
        throw EInOutError(QStringLiteral("Não foi possível gravar o arquivo [%1]: %2").arg(arquivo, f.errorString()));
}

void TDataSet::LoadFromFile(const QString &arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Não foi possível abrir o arquivo [%1].").arg(arquivo));
    QDataStream s(&f);
    quint32 assinatura = 0, versao = 0;
    qint32 nCampos = 0;
    // Everything is read into locals before Close, so an invalid file raises and leaves the
    // dataset as it was.
    s >> assinatura >> versao >> nCampos;
    const auto invalido = [&]() {
        return EInOutError(QStringLiteral("O arquivo [%1] não contém um conjunto de dados válido.").arg(arquivo));
    };
    // The field count is bounded before it drives the loop.
    if (assinatura != kAssinatura || versao != kVersao || nCampos < 0 || nCampos > 10000)
        throw invalido();
    QVector<TFieldDef> defs;
    for (int i = 0; i < nCampos; ++i) {
        TFieldDef d;
        qint32 tipo = 0, tamanho = 0;
        s >> d.nome >> tipo >> tamanho;
        // Stored types outside the enum range are clamped to its ends instead of being rejected.
        d.tipo = static_cast<TFieldType>(std::clamp(tipo, 0, static_cast<int>(TFieldType::ftDataSet)));
        d.tamanho = tamanho;
        defs << d;
    }
    auto leLinhas = [&](std::vector<Linha> &destino) {
        qint32 n = 0;
        s >> n;
        // A truncated field list shows up here as a stream error before any row is read.
        if (n < 0 || s.status() != QDataStream::Ok)
            throw invalido();
        for (qint32 i = 0; i < n; ++i) {
            Linha l;
            qint32 status = 0;
            s >> l.valores >> l.originais >> status;
            // Each row must carry exactly one value per stored field.
            if (s.status() != QDataStream::Ok || l.valores.size() != nCampos)
                throw invalido();
            // Originals are padded or cut to the field count.
            l.originais.resize(nCampos);
            // Status is clamped into the four TUpdateStatus values.
            l.status = static_cast<TUpdateStatus>(std::clamp(status, 0, 3));
            destino.push_back(std::move(l));
        }
    };
    std::vector<Linha> linhas, excluidas;
    leLinhas(linhas);
    leLinhas(excluidas);
    Close();
    // DefineCampos keeps any calculated fields the program added, after the loaded ones.
    DefineCampos(defs);
    m_linhas = std::move(linhas);
    m_excluidas = std::move(excluidas);
    m_estado = TDataSetState::dsBrowse;
    Ordena();
    CalculaCampos();
    First();
}

} // namespace ombrexa
