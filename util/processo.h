#pragma once

#include <QString>

namespace ombrexa {

// Gives freed heap memory back to the system, then lets the event loop process pending events. Never raises.
void LiberaMemoria();
// Resident set size of the process in KB; 0 when it cannot be read.
qint64 MemoriaUtilizadaKB();
// Starts the command line (program and arguments split as a shell would, without running a shell) and waits for
// it at most an hour; 0 once it ended or the wait ran out, else the system error number of the failed start.
// There are no windows to show here, so modoJanela only keeps the callers' signature.
int ExecutaEAguarda(const QString &linhaComando, int modoJanela);
// The full path of the program file.
QString CaminhoExecutavel();
// When more files match the mask (folder and wildcard name) than manter, deletes the surplus in the order the
// file system lists them, so that manter remain.
void ApagaArquivosExcedentes(const QString &mascara, int manter);

} // namespace ombrexa
