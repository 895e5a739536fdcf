#pragma once

// Scheduled report runs: a report screen's filter controls saved as one GER_AGENDAMENTO row and put back, the
// saved dates moved to the run date by the row's relative-date code.
//
// The control-state text is a run of entries "name||value;;" (a check list writes "name[item]||True;;" per item),
// without escaping; stored rows rely on this format. Controls are walked in the order of the container's
// children, descending depth first into group boxes, plain frames and widgets (panels) and the pages of tab
// widgets; other containers (a radio group, a scroll area, ...) are not entered.

#include "platform/core/datetime.h"

#include <QString>

class QWidget;

namespace ombrexa {

class TAgendaRelatorio {
public:
    // Saves (PGravar) or deletes the row of Menu and Contador. Frequency, day, hour, folder and code are set on
    // the row's first save only. Database errors raise.
    void GravaAgenda(QWidget *PForm, QWidget *PPai, bool PGravar, int Contador, int Menu, const QString &Botao);
    // Puts the row's state back into the controls and leaves its process number (-1 when null) in the settings
    // object; without a row nothing changes.
    void RestauraAgenda(QWidget *PForm, QWidget *PPai, int Contador, int Menu);
    // Moves the date controls of PPai to today by the relative-date code (AU, ME, MD, AM, AD, AC).
    void AtualizaDatas(QWidget *PForm, QWidget *PPai, const QString &Tipo, TDateTime DataAnt);

    void SalvaEstadoControles(QWidget *PForm, QWidget *PPai);
    void RestauraEstadoControles(QWidget *PForm, QWidget *PPai);

    QString Config;

    // Today's date for AtualizaDatas; tests set it.
    TDateTime (*Hoje)() = nullptr;
};

} // namespace ombrexa
