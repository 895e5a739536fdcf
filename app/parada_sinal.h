#pragma once

#include <QString>
#include <functional>
#include <signal.h>

namespace ombrexa {

// SIGTERM, SIGINT and SIGHUP handled by the program itself. The embedded Firebird client installs handlers of its own at
// its first attachment that shut the database down under a run that goes on, and the threads it starts then would
// take a signal to those handlers. So the program holds both signals back from its very first line
// (AdiaParadaPorSinal, before any thread exists) until the first attachment is over, then installs its own and lets
// them in (InstalaParadaPorSinal): no thread started while they were held back ever runs a handler. A thread of the
// program's own takes them meanwhile: a stop during the start-up is noted and ends it, and one that finds it waiting on
// a server that answers nothing ends the process within seconds. The handler only records the signal; the
// run looks between files, and the event loop hears it through a pipe so an idle program ends too.
void AdiaParadaPorSinal();
// The close a copy passes on to the next one (PedeParadaPorFechamento), and that a job passes on to its copy at work. No
// scheduler or terminal sends it, and no library the program loads takes it (the database engine and Qt leave it
// alone).
inline constexpr int kSinalFechamento = SIGUSR2;
// The stop signals themselves (SIGTERM, SIGINT and SIGHUP, less those the process's starter left ignored): the ones held
// back, passed on along a job's copies, and held back in a next copy until it takes them over. The first call, first
// thing in main, finds which are ignored.
sigset_t SinaisParada();
// The stop signals and the close a copy passes on to the next one (PedeParadaPorFechamento): what a next copy starts
// holding back until it takes them over.
sigset_t SinaisDaCopia();
// Installs the handler (again at each run is harmless) and lets the signals in on the calling thread.
void InstalaParadaPorSinal();
// Holds the signals back again for the program's last steps and tells the signal received, pending ones included;
// the process named by EncaminhaParadaA gets it too. A stop that comes even later, while the process ends, still
// ends it with 128 + its number (checked once more at exit).
int EncerraParadaPorSinal();
// The next copy this one started: a stop received before this copy ends goes on to it (the scheduler stopped the
// chain, not only this copy).
void EncaminhaParadaA(qint64 pid);
// A close at the display once the next copy was started stops the chain as SIGINT does: this copy ends with 130, and
// the next copy, told at once, ends its run as a close ends it and passes the close on when it ends. A starter may have
// left SIGINT ignored (a script's "cmd &"), and it stays ignored in every copy, so the close travels by a signal of the
// program's own instead, whose handler every copy installs whatever disposition it inherited.
void PedeParadaPorFechamento();
// The job passes on a signal its copies do not take as such (SIGQUIT, SIGXCPU, ... as the first stop they take; a
// SIGUSR2 sent to a job that has no copy before it as the close it is to them): the consulta answers that signal, read
// from the job, or 0 when the job passed on none. Installed by the chain, for MotivoParada.
void OrigemDaParadaNoTrabalho(std::function<int()> consulta);
// Why the run is to stop, as its lines say it: "sinal SIGTERM recebido", or the close the copy before passed on; empty
// without a stop.
QString MotivoParada();
// The stop signal received, or 0.
int SinalParada();
// The stop recorded is a close: at this copy's display, or passed on by the copy before.
bool ParadaPorFechamento();
// The exit status of a program stopped by that signal: 128 + its number, as shells report it.
int CodigoSaidaSinal(int sinal);
// The signal's own name ("SIGTERM", "SIGQUIT", "SIGXCPU", ...), or the number of one that has none (real-time).
QString NomeSinal(int sinal);
// Called on the main thread, from the event loop, when a stop signal arrives.
void AoSinalParada(std::function<void(int sinal)> tratador);
// Forgets a received signal (tests).
void LimpaSinalParada();

} // namespace ombrexa
