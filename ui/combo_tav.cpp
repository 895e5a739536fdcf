/*
 * Ties the combo box to a dataset field through TFieldLink: OnDataChange loads the record's value
 * into the selection, and OnUpdateData writes the chosen key back. m_mudando marks selection
 * changes made by the code itself, so the currentIndexChanged handler does not treat them as the
 * user's edits. SetValue calls Mudou explicitly after its own change.
 */
#include "ui/combo_tav.h"

namespace ombrexa {

TDBComboBoxTAV::TDBComboBoxTAV(QWidget *parent) : QComboBox(parent)
{
    setEditable(false);
    // Only changes not made under m_mudando reach Mudou, so loading a record or replacing the
    // items never writes back into the field.
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_mudando)
            Mudou();
    });
    m_link.OnDataChange = [this] { CarregaCampo(); };
    m_link.OnUpdateData = [this] {
        if (TField *f = m_link.Field())
            f->SetValue(currentIndex() < 0 ? QVariant() : QVariant(Chave(currentIndex())));
    };
}

QString TDBComboBoxTAV::Chave(int i) const
{
    // With items {"Active", "Inactive"} and values {"A"}, the keys are "A" and "Inactive".
    return i < m_valores.size() && !m_valores[i].isEmpty() ? m_valores[i] : itemText(i);
}

int TDBComboBoxTAV::IndiceDaChave(const QString &chave) const
{
    for (int i = 0; i < count(); ++i)
        if (Chave(i) == chave)
            return i;
    return -1;
}

void TDBComboBoxTAV::CarregaCampo()
{
    const TField *f = m_link.Field();
    m_mudando = true;
    // A missing or null field clears the selection, and so does a value that matches no key, since
    // IndiceDaChave then answers -1.
    setCurrentIndex(f && !f->IsNull() ? IndiceDaChave(f->AsString()) : -1);
    m_mudando = false;
}

QStringList TDBComboBoxTAV::Items() const
{
    QStringList itens;
    for (int i = 0; i < count(); ++i)
        itens << itemText(i);
    return itens;
}

void TDBComboBoxTAV::SetItems(const QStringList &itens)
{
    m_mudando = true;
    clear();
    addItems(itens);
    setCurrentIndex(-1);
    m_mudando = false;
}

QString TDBComboBoxTAV::Value() const
{
    const int i = currentIndex();
    return i < 0 || i >= m_valores.size() ? QString() : m_valores[i];
}

void TDBComboBoxTAV::SetValue(const QString &valor)
{
    const int atual = currentIndex();
    if (atual >= 0 && atual < m_valores.size() && m_valores[atual] == valor)
        return;
    m_mudando = true;
    setCurrentIndex(IndiceDaChave(valor));
    m_mudando = false;
    Mudou();
}

void TDBComboBoxTAV::Mudou()
{
    // The dataset is put into edit mode, marked modified and given the key only when the link can
    // modify it; OnChange runs either way.
    if (m_link.CanModify()) {
        m_link.Edit();
        m_link.Modified();
        if (TField *f = m_link.Field())
            f->SetValue(currentIndex() < 0 ? QVariant() : QVariant(Chave(currentIndex())));
    }
    if (OnChange)
        OnChange(*this);
}

} // namespace ombrexa
