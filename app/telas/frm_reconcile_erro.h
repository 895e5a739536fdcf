#pragma once

#include "platform/db/client_dataset.h"

#include <QDialog>
#include <vector>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QTableWidget;

namespace ombrexa {

class TRadioGroup;

// One data field of the refused row: its values as text ("<Não Modificado>" when unassigned).
struct TFieldData {
    QString Campo;
    QString NewValue;
    QString OldValue;
    QString CurValue;
    QString EditValue;
    bool Edited = false;
};

// The dialog shown when the database refuses a row of a client dataset: the kind of change, the message and,
// field by field, the new, conflicting and original values. OK answers the action chosen (skip, as the action
// group stays hidden); any other way of closing answers abort.
class TReconcileErrorForm : public QDialog {
    Q_OBJECT
public:
    TReconcileErrorForm(TClientDataSet *DataSet, TUpdateKind UpdateKind, const TErroReconcile &Error,
                        QWidget *parent = nullptr);

    void DisplayFieldValues();
    TReconcileAction AcaoEscolhida() const;
    const std::vector<TFieldData> &FDataFields() const { return m_campos; }

    QLabel *UpdateType;
    QPlainTextEdit *ErrorMsg;
    TRadioGroup *ActionGroup;
    QTableWidget *UpdateData;
    QCheckBox *ConflictsOnly;
    QCheckBox *ChangedOnly;

private:
    TClientDataSet *FDataSet;
    TUpdateKind FUpdateKind;
    std::vector<TFieldData> m_campos;
    std::vector<TReconcileAction> m_acoes;
    int FNewColIdx = 0;
    int FCurColIdx = 0;
    int FOldColIdx = 0;
};

// Shows the dialog modally and answers the reconcile action.
TReconcileAction TrataErroReconcile(TClientDataSet &DataSet, TUpdateKind UpdateKind, const TErroReconcile &Error);

QString TextoTipoAlteracao(TUpdateKind tipo);

} // namespace ombrexa
