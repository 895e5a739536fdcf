#pragma once

#include "data/senha_periodo.h"

namespace ombrexa {

class TDatePicker;

// A date picker as the general module's date check sees it (text, free integer,
// focus).
class TSeletorDatePicker : public ISeletorData {
public:
    explicit TSeletorDatePicker(TDatePicker &picker) : m_picker(picker) {}
    QString EditText() const override;
    int Tag() const override;
    void SetTag(int tag) override;
    void SetFocus() override;

private:
    TDatePicker &m_picker;
};

// TdmGeral.PeriodoOK for a picker of a form.
bool PeriodoOK(TDatePicker &DatePicker);

} // namespace ombrexa
