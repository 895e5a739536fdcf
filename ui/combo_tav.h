#pragma once

#include "ui/field_link.h"

#include <QComboBox>
#include <QStringList>
#include <functional>

namespace ombrexa {

// The maintenance forms' combo box: display texts (the items) with a parallel list of stored values, and Value
// to read and select an entry by its stored value. An entry's key is its stored value when it has a non-empty
// one, otherwise its display text. Bound to a field, the record's value selects the entry with that key and a
// change of the choice writes the chosen key into the field (the dataset goes into edit mode).
class TDBComboBoxTAV : public QComboBox {
    Q_OBJECT
public:
    explicit TDBComboBoxTAV(QWidget *parent = nullptr);

    QStringList Items() const;
    void SetItems(const QStringList &itens);
    QStringList Values() const { return m_valores; }
    void SetValues(const QStringList &valores) { m_valores = valores; }
    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int i) { setCurrentIndex(i); }

    // The stored value of the selected entry; empty without a selection or without a value at its position.
    QString Value() const;
    // Selects the first entry whose key equals the value exactly (none when no key matches) and runs the change
    // handling; writing the stored value already selected changes nothing.
    void SetValue(const QString &valor);

    TDataSet *DataSource() const { return m_link.DataSet(); }
    void SetDataSource(TDataSet *ds) { m_link.SetDataSet(ds); }
    QString DataField() const { return m_link.FieldName(); }
    void SetDataField(const QString &campo) { m_link.SetFieldName(campo); }

    std::function<void(TDBComboBoxTAV &)> OnChange;

private:
    void Mudou();
    int IndiceDaChave(const QString &chave) const;
    QString Chave(int i) const;
    void CarregaCampo();

    QStringList m_valores;
    bool m_mudando = false;
    TFieldLink m_link;
};

} // namespace ombrexa
