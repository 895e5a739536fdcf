#include "ui/combo_tav.h"

namespace ombrexa {

TDBComboBoxTAV::TDBComboBoxTAV(QWidget *parent) : QComboBox(parent)
{
    setEditable(false);
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_mudando)
            Mudou();
    });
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
    int achado = -1;
    for (int i = 0; i < count() && achado < 0; ++i) {
        const QString chave = i < m_valores.size() && !m_valores[i].isEmpty() ? m_valores[i] : itemText(i);
        if (chave == valor)
            achado = i;
    }
    m_mudando = true;
    setCurrentIndex(achado);
    m_mudando = false;
    Mudou();
}

void TDBComboBoxTAV::Mudou()
{
    if (OnChange)
        OnChange(*this);
}

} // namespace ombrexa
