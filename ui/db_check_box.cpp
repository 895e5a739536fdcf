/*
 * Binds a tristate check box to a field through a TFieldLink: the link's data-change notice
 * reloads the box, and a click writes ValueChecked or ValueUnchecked into the field and reloads
 * it.
 */
#include "ui/db_check_box.h"

namespace ombrexa {

TDBCheckBox::TDBCheckBox(QWidget *parent) : QCheckBox(parent)
{
    setTristate(true);
    m_link.OnDataChange = [this] { CarregaCampo(); };
    connect(this, &QCheckBox::clicked, this, [this](bool marcado) {
        TField *f = m_link.Field();
        // A click that cannot be written reloads the field, so the box goes back to what the field
        // holds.
        if (!f || m_somenteLeitura || !m_link.CanModify()) {
            CarregaCampo();
            return;
        }
        m_link.Edit();
        f->SetAsString(marcado ? m_marcado : m_desmarcado);
        CarregaCampo();
    });
}

TDBCheckBox::~TDBCheckBox() { m_link.OnDataChange = nullptr; }

void TDBCheckBox::nextCheckState()
{
    // Qt's own cycle would pass through the partial state; here a click only toggles, and a
    // read-only box keeps its state.
    if (!m_somenteLeitura)
        setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void TDBCheckBox::CarregaCampo()
{
    const TField *f = m_link.Field();
    const QString texto = f && !f->IsNull() ? f->AsString() : QString();
    Qt::CheckState estado = Qt::PartiallyChecked;
    if (f && !f->IsNull() && texto == m_marcado)
        estado = Qt::Checked;
    else if (f && !f->IsNull() && texto == m_desmarcado)
        estado = Qt::Unchecked;
    setCheckState(estado);
}

} // namespace ombrexa
