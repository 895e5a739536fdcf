/*
 * Builds the dialog shown when the database refuses a row of a client dataset, and returns the
 * action the user picks. The constructor turns each data field of the dataset's current record
 * into a TFieldData row of texts. It then chooses which value columns the kind of change needs and
 * which actions to offer. DisplayFieldValues fills the grid from those rows, applying the two
 * filter check boxes and the chosen action; both check boxes call it again when toggled.
 * TrataErroReconcile runs the dialog modally and turns any close other than OK into abort.
 */
#include "app/telas/frm_reconcile_erro.h"

#include "app/execucao_modal.h"
#include "platform/core/exception.h"
#include "ui/radio_group.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

namespace ombrexa {

namespace {

// Fields are compared by their text, so a value whose text is exactly this marker also counts as
// unmodified in the filters and in the column choice.
const QString kNaoModificado = QStringLiteral("<Não Modificado>");

// An invalid or null value shows the marker and a blob shows a fixed label. Any other value shows
// its own text, so 12 becomes "12".
QString TextoValor(const TField &campo, const QVariant &valor)
{
    if (!valor.isValid() || valor.isNull())
        return kNaoModificado;
    if (campo.DataType() == TFieldType::ftBlob)
        return QStringLiteral("(Binário)");
    return valor.toString();
}

struct Acao {
    TReconcileAction acao;
    const char *texto;
};
const Acao kAcoes[] = {{TReconcileAction::raSkip, "Ignorar"},   {TReconcileAction::raAbort, "Abortar"},
                       {TReconcileAction::raMerge, "Unir"},     {TReconcileAction::raCorrect, "Corrigir"},
                       {TReconcileAction::raCancel, "Cancelar"}, {TReconcileAction::raRefresh, "Reler"}};

// Answers an empty text for an action that is not in kAcoes.
QString TextoAcao(TReconcileAction a)
{
    for (const Acao &x : kAcoes)
        if (x.acao == a)
            return QString::fromUtf8(x.texto);
    return QString();
}

} // namespace

// Answers an empty text for any value outside the three handled cases.
QString TextoTipoAlteracao(TUpdateKind tipo)
{
    switch (tipo) {
    case TUpdateKind::ukModify: return QStringLiteral("Alteração");
    case TUpdateKind::ukInsert: return QStringLiteral("Inclusão");
    case TUpdateKind::ukDelete: return QStringLiteral("Exclusão");
    }
    return QString();
}

TReconcileErrorForm::TReconcileErrorForm(TClientDataSet *DataSet, TUpdateKind UpdateKind, const TErroReconcile &Error,
                                         QWidget *parent)
    : QDialog(parent), FDataSet(DataSet), FUpdateKind(UpdateKind)
{
    setObjectName(QStringLiteral("ReconcileErrorForm"));
    setWindowTitle(QStringLiteral("Erro na Alteração"));
    resize(594, 394);
    auto *grade = new QGridLayout(this);
    grade->addWidget(new QLabel(QStringLiteral("Tipo de alteração:"), this), 0, 0);
    UpdateType = new QLabel(this);
    UpdateType->setObjectName(QStringLiteral("UpdateType"));
    QFont negrito = UpdateType->font();
    negrito.setBold(true);
    UpdateType->setFont(negrito);
    grade->addWidget(UpdateType, 0, 1);
    grade->addWidget(new QLabel(QStringLiteral("Mensagem de erro:"), this), 1, 0, 1, 2);
    ErrorMsg = new QPlainTextEdit(this);
    ErrorMsg->setObjectName(QStringLiteral("ErrorMsg"));
    ErrorMsg->setReadOnly(true);
    ErrorMsg->setFocusPolicy(Qt::NoFocus);
    grade->addWidget(ErrorMsg, 2, 0, 1, 2);
    ActionGroup = new TRadioGroup(this);
    ActionGroup->setObjectName(QStringLiteral("ActionGroup"));
    ActionGroup->setTitle(QStringLiteral(" Ação de Ajuste "));
    ActionGroup->setVisible(false);
    // The headers are hidden, so row 0 holds the column titles and row 1 holds the placeholder.
    // The column count is reset once the titles are known.
    UpdateData = new QTableWidget(2, 4, this);
    UpdateData->setObjectName(QStringLiteral("UpdateData"));
    UpdateData->setEditTriggers(QAbstractItemView::NoEditTriggers);
    UpdateData->horizontalHeader()->setVisible(false);
    UpdateData->verticalHeader()->setVisible(false);
    grade->addWidget(UpdateData, 3, 0, 1, 2);
    ConflictsOnly = new QCheckBox(QStringLiteral("Exibir apenas campos em conflito"), this);
    ConflictsOnly->setObjectName(QStringLiteral("ConflictsOnly"));
    ChangedOnly = new QCheckBox(QStringLiteral("Exibir apenas campos modificados"), this);
    ChangedOnly->setObjectName(QStringLiteral("ChangedOnly"));
    grade->addWidget(ConflictsOnly, 4, 0);
    grade->addWidget(ChangedOnly, 4, 1);
    auto *botoes = new QDialogButtonBox(this);
    QPushButton *ok = botoes->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    botoes->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("CancelBtn"));
    connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grade->addWidget(botoes, 5, 0, 1, 2);
    // With no dataset the grid stays empty and m_acoes stays empty, so AcaoEscolhida answers
    // raSkip.
    if (!FDataSet)
        return;

    // The records, one per data field.
    bool conflitos = false;
    for (int i = 0; i < FDataSet->FieldCount(); ++i) {
        const TField *campo = FDataSet->Fields(i);
        // Only data fields are listed; fields of any other kind are skipped.
        if (campo->FieldKind() != TFieldKind::fkData)
            continue;
        TFieldData d;
        d.Campo = campo->DisplayLabel();
        const QVariant atual = campo->Value();
        const QVariant antigo = campo->OldValue();
        // An insert always shows the current value. A modify shows it only when it differs from
        // the old one: Value 5 with OldValue 5 gives the marker, while 7 with 5 gives "7". A
        // delete has no new value.
        if (FUpdateKind != TUpdateKind::ukDelete)
            d.NewValue = FUpdateKind == TUpdateKind::ukInsert || atual != antigo ? TextoValor(*campo, atual) : kNaoModificado;
        else
            d.NewValue = kNaoModificado;
        // The database returns no current values for a refused row; the conflict column stays away.
        d.CurValue = kNaoModificado;
        // Only modify and delete have an original value to show.
        d.OldValue = FUpdateKind != TUpdateKind::ukInsert ? TextoValor(*campo, antigo) : kNaoModificado;
        conflitos = conflitos || d.CurValue != kNaoModificado;
        m_campos.push_back(d);
    }
    QStringList titulos{QStringLiteral("Nome do Campo")};
    // Column 0 is the field name, so an index of 0 means that column is absent. Delete gives the
    // name plus Valor Original (old index 1). Insert gives the name plus "Inclusão Valor" (new
    // index 1). Modify gives the name, "Alteração Valor" and Valor Original (new index 1, old
    // index 2).
    if (FUpdateKind == TUpdateKind::ukDelete) {
        FOldColIdx = 1;
        titulos << QStringLiteral("Valor Original");
    } else {
        FNewColIdx = 1;
        titulos << TextoTipoAlteracao(FUpdateKind) + QStringLiteral(" Valor");
    }
    if (conflitos) {
        FCurColIdx = static_cast<int>(titulos.size());
        titulos << QStringLiteral("Valor Conflitante");
    }
    if (FUpdateKind == TUpdateKind::ukModify) {
        FOldColIdx = static_cast<int>(titulos.size());
        titulos << QStringLiteral("Valor Original");
    }
    UpdateData->setColumnCount(static_cast<int>(titulos.size()));
    for (int c = 0; c < titulos.size(); ++c)
        UpdateData->setItem(0, c, new QTableWidgetItem(titulos[c]));
    setWindowTitle(QStringLiteral("Problema na alteração - %1").arg(FDataSet->objectName()));
    UpdateType->setText(TextoTipoAlteracao(FUpdateKind));
    // The context is added on its own line only when it is not empty.
    ErrorMsg->setPlainText(Error.contexto.isEmpty() ? Error.mensagem : Error.mensagem + QLatin1Char('\n') + Error.contexto);
    // Each filter box can be used only when its column exists, and the conflicts filter starts
    // ticked whenever there is a conflict column.
    ConflictsOnly->setEnabled(FCurColIdx > 0);
    ConflictsOnly->setChecked(FCurColIdx > 0);
    ChangedOnly->setEnabled(FNewColIdx > 0);
    // Reler and Unir are offered only with a conflict column, since both show its values.
    m_acoes = {TReconcileAction::raSkip, TReconcileAction::raCancel, TReconcileAction::raCorrect};
    if (FCurColIdx > 0)
        m_acoes.insert(m_acoes.end(), {TReconcileAction::raRefresh, TReconcileAction::raMerge});
    QStringList itens;
    for (TReconcileAction a : m_acoes)
        itens << TextoAcao(a);
    ActionGroup->SetItems(itens);
    // The first item, raSkip, starts selected.
    ActionGroup->SetItemIndex(0);
    connect(ConflictsOnly, &QCheckBox::toggled, this, [this]() { DisplayFieldValues(); });
    connect(ChangedOnly, &QCheckBox::toggled, this, [this]() { DisplayFieldValues(); });
    DisplayFieldValues();
}

TReconcileAction TReconcileErrorForm::AcaoEscolhida() const
{
    const int i = ActionGroup->ItemIndex();
    // An index out of range, for example -1 with nothing selected, answers raSkip.
    return i >= 0 && i < static_cast<int>(m_acoes.size()) ? m_acoes[static_cast<size_t>(i)] : TReconcileAction::raSkip;
}

void TReconcileErrorForm::DisplayFieldValues()
{
    const TReconcileAction acao = AcaoEscolhida();
    // Cuts the grid back to the title row plus row 1. The "<Nenhum Registro>" placeholder stays
    // there when every field is filtered out; otherwise the first field shown overwrites it.
    UpdateData->setRowCount(2);
    UpdateData->setItem(1, 0, new QTableWidgetItem(QStringLiteral("<Nenhum Registro>")));
    for (int c = 1; c < UpdateData->columnCount(); ++c)
        UpdateData->setItem(1, c, new QTableWidgetItem(QString()));
    int linha = 1;
    for (const TFieldData &d : m_campos) {
        // A field is hidden when a ticked filter finds only the marker in the column that filter
        // checks.
        if ((ConflictsOnly->isChecked() && d.CurValue == kNaoModificado) ||
            (ChangedOnly->isChecked() && d.NewValue == kNaoModificado))
            continue;
        // The grid grows one row at a time, so rows are numbered by the fields that are shown.
        if (linha >= UpdateData->rowCount())
            UpdateData->setRowCount(linha + 1);
        UpdateData->setItem(linha, 0, new QTableWidgetItem(d.Campo));
        if (FNewColIdx > 0) {
            QString texto = d.NewValue;
            // Corrigir shows the user's edited text where there is one. Cancelar and Reler show
            // the marker, as neither keeps the new value.
            if (acao == TReconcileAction::raCorrect && d.Edited)
                texto = d.EditValue;
            else if (acao == TReconcileAction::raCancel || acao == TReconcileAction::raRefresh)
                texto = kNaoModificado;
            UpdateData->setItem(linha, FNewColIdx, new QTableWidgetItem(texto));
        }
        if (FCurColIdx > 0)
            UpdateData->setItem(linha, FCurColIdx, new QTableWidgetItem(d.CurValue));
        if (FOldColIdx > 0) {
            // With Unir or Reler, the original column shows the conflicting value whenever the
            // field has one.
            const bool atual = (acao == TReconcileAction::raMerge || acao == TReconcileAction::raRefresh) &&
                               d.CurValue != kNaoModificado;
            UpdateData->setItem(linha, FOldColIdx, new QTableWidgetItem(atual ? d.CurValue : d.OldValue));
        }
        ++linha;
    }
}

TReconcileAction TrataErroReconcile(TClientDataSet &DataSet, TUpdateKind UpdateKind, const TErroReconcile &Error)
{
    TReconcileErrorForm form(&DataSet, UpdateKind, Error);
    // Cancel, the close box or Escape all answer raAbort.
    if (ExecutaModal(form) != QDialog::Accepted)
        return TReconcileAction::raAbort;
    return form.AcaoEscolhida();
}

} // namespace ombrexa
