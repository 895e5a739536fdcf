/*
 * Shows one radio button per item in a vertical layout, all in an exclusive QButtonGroup whose ids
 * are the item indexes, so the group's checked id is also the item index.
 */
#include "ui/radio_group.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

namespace ombrexa {

TRadioGroup::TRadioGroup(QWidget *parent) : QGroupBox(parent), m_grupo(new QButtonGroup(this))
{
    new QVBoxLayout(this);
}

void TRadioGroup::SetItems(const QStringList &itens)
{
    for (QAbstractButton *b : m_grupo->buttons()) {
        m_grupo->removeButton(b);
        delete b;
    }
    m_itens = itens;
    for (int i = 0; i < itens.size(); ++i) {
        auto *b = new QRadioButton(itens[i], this);
        // Id i ties the button to item i; ItemIndex and Botao rely on that.
        m_grupo->addButton(b, i);
        layout()->addWidget(b);
    }
}

int TRadioGroup::ItemIndex() const { return m_grupo->checkedId(); }

void TRadioGroup::SetItemIndex(int indice)
{
    if (indice >= 0 && indice < m_itens.size()) {
        m_grupo->button(indice)->setChecked(true);
        return;
    }
    // An exclusive group will not let its checked button be unchecked, so exclusivity is lifted
    // while every button is cleared.
    m_grupo->setExclusive(false);
    for (QAbstractButton *b : m_grupo->buttons())
        b->setChecked(false);
    m_grupo->setExclusive(true);
}

QRadioButton *TRadioGroup::Botao(int indice) const
{
    return qobject_cast<QRadioButton *>(m_grupo->button(indice));
}

} // namespace ombrexa
