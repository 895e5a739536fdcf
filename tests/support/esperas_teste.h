#pragma once

// How long a test waits for the machine's own work: a server of the test's starting and making its security
// database, Xvfb and its window manager coming up, a window being mapped, a copy of the program reaching its first
// file. On a quiet machine each takes seconds; beside a full test run and other busy processes it can take far
// longer, and a wait that ran out then would be read as the behaviour under test failing. These waits are bounded by
// minutes, and one that runs out says which wait it was.

#include <QElapsedTimer>
#include <QThread>

namespace ombrexa::teste {

constexpr int kEsperaMaquinaMs = 240000;
// A whole run of the program (a job of several copies, files waiting on held invoices) to its end.
constexpr int kEsperaExecucaoMs = 2 * kEsperaMaquinaMs;

// Waits up to `ms` for the condition (the window manager and the program work at their own pace: by default as
// long as the machine may take). False when it did not hold by then.
template <typename F>
bool Espera(F condicao, int ms = kEsperaMaquinaMs)
{
    QElapsedTimer relogio;
    relogio.start();
    while (!condicao()) {
        if (relogio.elapsed() > ms)
            return false;
        QThread::msleep(20);
    }
    return true;
}

} // namespace ombrexa::teste
