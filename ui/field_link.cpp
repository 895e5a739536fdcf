/*
 * Hooks one field binding into five dataset events by wrapping the handler each event held.
 * SetDataSet unhooks the old dataset, hooks the new one and notifies the control. The BeforePost
 * wrapper asks the control for its text through OnUpdateData while it is marked modified, then
 * runs the earlier handler. The after-event wrappers run the earlier handler first, then clear the
 * mark and fire OnDataChange.
 */
#include "ui/field_link.h"

namespace ombrexa {

TFieldLink::~TFieldLink() { Desliga(); }

void TFieldLink::SetDataSet(TDataSet *ds)
{
    // Desliga puts back the handlers saved for the old dataset, so it has to run before m_dataSet
    // changes.
    Desliga();
    m_dataSet = ds;
    Liga();
    Mudou();
}

void TFieldLink::SetFieldName(const QString &nome)
{
    m_campo = nome;
    Mudou();
}

TField *TFieldLink::Field() const
{
    return m_dataSet && m_dataSet->Active() && !m_campo.isEmpty() ? m_dataSet->FindField(m_campo) : nullptr;
}

bool TFieldLink::Editing() const
{
    return m_dataSet && (m_dataSet->State() == TDataSetState::dsEdit || m_dataSet->State() == TDataSetState::dsInsert);
}

bool TFieldLink::CanModify() const
{
    const TField *f = Field();
    return f && !f->ReadOnly();
}

void TFieldLink::Edit()
{
    if (m_dataSet && !Editing())
        m_dataSet->Edit();
}

void TFieldLink::Reset()
{
    m_modificado = false;
    Mudou();
}

void TFieldLink::Mudou()
{
    if (OnDataChange)
        OnDataChange();
}

void TFieldLink::Liga()
{
    if (!m_dataSet)
        return;
    auto encadeia = [this](TDataSet::Evento &evento, TDataSet::Evento &guardado, bool antesDoPost) {
        // guardado keeps the displaced handler for Desliga, while the wrapper captures its own
        // copy and keeps calling that copy even if guardado changes later.
        guardado = evento;
        evento = [this, antes = guardado, antesDoPost](TDataSet &ds) {
            if (antesDoPost) {
                if (m_modificado && OnUpdateData)
                    OnUpdateData();
                m_modificado = false;
            }
            if (antes)
                antes(ds);
            if (!antesDoPost) {
                m_modificado = false;
                Mudou();
            }
        };
    };
    encadeia(m_dataSet->AfterScroll, m_afterScroll, false);
    encadeia(m_dataSet->AfterOpen, m_afterOpen, false);
    encadeia(m_dataSet->AfterCancel, m_afterCancel, false);
    encadeia(m_dataSet->AfterPost, m_afterPost, false);
    encadeia(m_dataSet->BeforePost, m_beforePost, true);
}

void TFieldLink::Desliga()
{
    if (!m_dataSet)
        return;
    m_dataSet->AfterScroll = m_afterScroll;
    m_dataSet->AfterOpen = m_afterOpen;
    m_dataSet->AfterCancel = m_afterCancel;
    m_dataSet->AfterPost = m_afterPost;
    m_dataSet->BeforePost = m_beforePost;
}

} // namespace ombrexa
