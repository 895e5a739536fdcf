#pragma once

#include "ui/field_link.h"

#include <QCheckBox>

namespace ombrexa {

// The check box bound to a field: the field's text equal to ValueChecked ticks it, equal to ValueUnchecked clears
// it, anything else (null included) shows it undecided (greyed). A click writes the matching text into the field,
// putting the dataset into edit mode.
class TDBCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TDBCheckBox(QWidget *parent = nullptr);
    ~TDBCheckBox() override;

    TDataSet *DataSource() const { return m_link.DataSet(); }
    void SetDataSource(TDataSet *ds) { m_link.SetDataSet(ds); }
    QString DataField() const { return m_link.FieldName(); }
    void SetDataField(const QString &campo) { m_link.SetFieldName(campo); }
    TField *Field() const { return m_link.Field(); }
    QString ValueChecked() const { return m_marcado; }
    void SetValueChecked(const QString &v) { m_marcado = v; }
    QString ValueUnchecked() const { return m_desmarcado; }
    void SetValueUnchecked(const QString &v) { m_desmarcado = v; }
    // A read-only box keeps showing the field but ignores clicks and the space key.
    bool ReadOnly() const { return m_somenteLeitura; }
    void SetReadOnly(bool v) { m_somenteLeitura = v; }

protected:
    // A click only ticks or clears; the undecided state comes from the field alone.
    void nextCheckState() override;

private:
    void CarregaCampo();

    TFieldLink m_link;
    QString m_marcado = QStringLiteral("True");
    QString m_desmarcado = QStringLiteral("False");
    bool m_carregando = false;
    bool m_somenteLeitura = false;
};

} // namespace ombrexa
