#pragma once

#include <QString>
#include <functional>

namespace ombrexa {

// SIGTERM and SIGINT handled by the program itself. The embedded Firebird client installs handlers of its own that
// shut the database down under a run that goes on, so this must be installed after the client has loaded (again
// at each run is harmless). The handler only records the signal; the run looks between files, and the event loop
// hears it through a pipe so an idle program ends too.
void InstalaParadaPorSinal();
// The signal received (SIGTERM or SIGINT), or 0.
int SinalParada();
// The exit status of a program stopped by that signal: 128 + its number, as shells report it.
int CodigoSaidaSinal(int sinal);
// "SIGTERM", "SIGINT" or the number.
QString NomeSinal(int sinal);
// Called on the main thread, from the event loop, when a stop signal arrives.
void AoSinalParada(std::function<void(int sinal)> tratador);
// Forgets a received signal (tests).
void LimpaSinalParada();

} // namespace ombrexa
