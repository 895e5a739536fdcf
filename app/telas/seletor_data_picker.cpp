/*
 * Adapts a TDatePicker to ISeletorData by forwarding each call to the picker, so
 * TSenhaPeriodo::PeriodoOK can check a form's date.
 */
#include "app/telas/seletor_data_picker.h"

#include "ui/date_picker.h"

namespace ombrexa {

QString TSeletorDatePicker::EditText() const { return m_picker.EditText(); }
int TSeletorDatePicker::Tag() const { return m_picker.Tag(); }
void TSeletorDatePicker::SetTag(int tag) { m_picker.SetTag(tag); }
void TSeletorDatePicker::SetFocus() { m_picker.SetFocus(); }

bool PeriodoOK(TDatePicker &DatePicker)
{
    // The adapter lives only for this call.
    TSeletorDatePicker seletor(DatePicker);
    return TSenhaPeriodo::PeriodoOK(seletor);
}

} // namespace ombrexa
