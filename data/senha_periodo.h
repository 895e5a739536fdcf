#pragma once

#include <QString>

namespace ombrexa {

// What PeriodoOK needs of a date picker: its raw text, its free integer and the
// focus. The forms layer adapts its picker to this, so the data module never
// sees a widget.
class ISeletorData {
public:
    virtual ~ISeletorData() = default;
    // The text as typed; "  /  /    " when nothing is typed.
    virtual QString EditText() const = 0;
    virtual int Tag() const = 0;
    virtual void SetTag(int tag) = 0;
    virtual void SetFocus() = 0;
};

// Wrong passwords and the date check of the screens.
class TSenhaPeriodo {
public:
    // Counts one wrong password of the user when the branch controls passwords
    // (pfUsaControleSenhas "S" and a limit of 1 or more); the count restarts on
    // each new day of the database server's date (the processing date typed at
    // login would let anyone reset it). At the limit the user is blocked with the
    // machine's address and the answer is false; otherwise true. The warning
    // tells the attempts left or the block.
    static bool GravaSenhaErrada(int pfUsuario, int pfLimiteSenhas, const QString &pfUsaControleSenhas);
    // Whether the picker holds a usable date. An invalid date is reported once
    // ("Data da geração inválida."); checked again it only gets the focus back.
    static bool PeriodoOK(ISeletorData &DatePicker);
};

} // namespace ombrexa
