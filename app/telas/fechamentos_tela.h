#pragma once

#include <functional>

#include <QEventLoop>
#include <QString>

namespace ombrexa {

// Handles every event the display sent before this call (in order, a close of a window among them) before it
// returns. On an X11 display a close a window manager sends (the close box of a window's frame, Alt+F4, a taskbar's
// close) is also counted as it arrives, for a window already hidden or gone too. Without a display, the events
// pending are handled; once the display went away (TelaPerdida), nothing.
void TomaEventosDaTela();

// A full batch has started the next copy, and its log was saved in `log`. From here to the end of this copy its windows
// leave the screen, but a window manager may still show a frame a moment and send a close from it.
void EntregaIniciada(const QString &log);
// A close of this copy's windows once the next copy was started (`motivo` says why, when the window took the close
// itself; empty: a close the display delivered since EntregaIniciada, also to a window already gone, or the display
// gone since then) stops the chain: the next copy is told at once (PedeParadaPorFechamento) and ends with the status
// of a run broken off (130), as this copy does. The saved log and standard error get the line that says so. Once; true
// when it did.
bool AtendeFechamentoAposEntrega(const QString &motivo = QString());

// The display going away (the X server ended: the person logged out, the display's machine restarted). Qt's X11
// platform would end the program there with status 1 and a message in English, whatever it was doing; instead the
// program ends as a close of its main window at that moment ends it (TelaPerdida below), with the status of a run
// broken off. Installed once the application exists (ExecutaPrograma); it chains the message handler installed before.
// Qt tells of the loss only while the main thread handles events, and ends the program as soon as the telling returns:
// where the program handles them through ProcessaEventosDaTela or ExecutaLacoPrincipal it goes on without the display;
// anywhere else (a dialog waiting, an automatic logon's wait) it ends there, passing the close on to a next copy it
// started.
void VigiaPerdaDaTela();
// What the program does when the display's loss ends it where it cannot go on (Qt reported it outside the program's
// own event handling): it saves the lines of the run, so the files done are not lost with it. The file in hand rolls
// back with the connection. A run under way, and a hand-over, install their own for their length.
std::function<void()> &GuardaAoPerderTela();
// Installs a guard for the display's loss for the object's life, and gives the one before it back afterwards. Qt may
// tell of the loss inside a handler the application's loop runs, where the program leaves that loop by unwinding
// through whatever was under way: a guard the unwinding passes runs then, as at any other end by the loss.
class TGuardaPerdaTela {
public:
    explicit TGuardaPerdaTela(std::function<void()> guarda);
    ~TGuardaPerdaTela();
    TGuardaPerdaTela(const TGuardaPerdaTela &) = delete;
    TGuardaPerdaTela &operator=(const TGuardaPerdaTela &) = delete;

private:
    std::function<void()> m_anterior;
    int m_excecoes;
};
// The display went away.
bool TelaPerdida();
// What a run's lines and messages call it, naming the display.
QString MotivoTelaPerdida();
// QCoreApplication::processEvents(flags) that goes on without the display once it went away: false then (also when it
// went away before), and nothing of it is shown any more.
bool ProcessaEventosDaTela(QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);
// The application's event loop (QCoreApplication::exec): once the display went away it ends, answering kSaidaFechamento.
int ExecutaLacoPrincipal();

} // namespace ombrexa
