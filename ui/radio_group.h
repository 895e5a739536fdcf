#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

namespace ombrexa {

// A titled group of radio buttons, one per item; ItemIndex is the checked one (-1 for none).
class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit TRadioGroup(QWidget *parent = nullptr);

    QStringList Items() const { return m_itens; }
    void SetItems(const QStringList &itens);
    int ItemIndex() const;
    // An index outside the items unchecks every button.
    void SetItemIndex(int indice);
    QRadioButton *Botao(int indice) const;

private:
    QStringList m_itens;
    QButtonGroup *m_grupo;
};

} // namespace ombrexa
