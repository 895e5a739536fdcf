#pragma once

#include <QString>

namespace ombrexa {

// Handles every event the display sent before this call (in order, a close of a window among them) before it
// returns. On an X11 display a close a window manager sends (the close box of a window's frame, Alt+F4, a taskbar's
// close) is also counted as it arrives, for a window already hidden or gone too. Without a display, the events
// pending are handled.
void TomaEventosDaTela();

// A full batch has started the next copy, and its log was saved in `log`. From here to the end of this copy its windows
// leave the screen, but a window manager may still show a frame a moment and send a close from it.
void EntregaIniciada(const QString &log);
// A close of this copy's windows once the next copy was started (`motivo` says why, when the window took the close
// itself; empty: a close the display delivered since EntregaIniciada, also to a window already gone) stops the chain,
// as a stop signal does: the signal goes on to the next copy when this copy ends, which then ends with its status
// (130). The saved log and standard error get the line that says so. Once; true when it did.
bool AtendeFechamentoAposEntrega(const QString &motivo = QString());

} // namespace ombrexa
