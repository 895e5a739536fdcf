/*
 * Runs one detached thread that wakes every 200 ms and checks each registered connection's call in
 * progress. It cancels a call that has gone past its limit, or one still running a grace period
 * after a stop was requested. EmEspera marks when a call begins and clears the mark when it ends.
 * Process-wide atomics record the stop request and the start of any remote attachment.
 */
#include "platform/db/vigia_firebird.h"

#include "platform/db/driver_firebird_dados.h"

#include <ibase.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace ombrexa {

using namespace Firebird;

namespace firebird {

namespace {

// Written from a signal handler, so it must be lock-free.
std::atomic<bool> g_paradaPedida{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
// When the attachment to a Firebird server now in progress began (0: none). Such an attachment cannot be cut: the
// watch only knows connections once attached.
std::atomic<qint64> g_anexoRemotoDesde{0};

} // namespace

qint64 AgoraMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void IniciaAnexoRemoto()
{
    g_anexoRemotoDesde.store(AgoraMs());
}

void TerminaAnexoRemoto()
{
    g_anexoRemotoDesde.store(0);
}

void VigiaFirebird::Laco()
{
    qint64 paradaDesde = 0;
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const qint64 agora = AgoraMs();
        // The time of the stop request is taken once, at the first tick that sees it, and never
        // moves afterwards.
        if (paradaDesde == 0 && g_paradaPedida.load())
            paradaDesde = agora;
        std::lock_guard<std::mutex> trava(m_trava);
        for (DriverFirebird::Dados *d : std::as_const(m_conexoes)) {
            const qint64 desde = d->emEsperaDesde.load();
            if (desde == 0 || !d->anexo)
                continue;
            // The limit grows by the connection's own lock wait. For example, 300000 + 10000 means
            // the call is cut after 310 s.
            const bool esgotou = agora - desde > m_limiteMs + d->esperaLockMs.load();
            // A call gets 3 s from whichever came later, the stop request or the call's own start.
            const bool parada = paradaDesde != 0 && agora - std::max(desde, paradaDesde) > kGracaParadaMs;
            if (!esgotou && !parada)
                continue;
            Status st;
            d->anexo->cancelOperation(st(), fb_cancel_abort);
            // Clearing the mark keeps the cancel from repeating on every later tick.
            d->emEsperaDesde.store(0);
        }
    }
}

EmEspera::EmEspera(DriverFirebird::Dados *d)
{
    // A nested mark finds the field already set and leaves it, so only the outermost mark's
    // destructor clears it.
    if (d && d->emEsperaDesde.load() == 0) {
        m_d = d;
        d->emEsperaDesde.store(AgoraMs());
    }
}

EmEspera::~EmEspera()
{
    if (m_d)
        m_d->emEsperaDesde.store(0);
}

} // namespace firebird

qint64 LimiteEsperaMs()
{
    bool ok = false;
    const qint64 segundos = qEnvironmentVariableIntValue("OMBREXA_TEMPO_LIMITE_BANCO", &ok);
    // The value is read in seconds and defaults to 300 when unset, non-numeric or not positive.
    // For example, 30 gives 30000 ms.
    return (ok && segundos > 0 ? segundos : 300) * 1000;
}

qint64 EsperaAnexoRemotoMs()
{
    const qint64 desde = firebird::g_anexoRemotoDesde.load();
    return desde == 0 ? 0 : firebird::AgoraMs() - desde;
}

void PedeParadaAoBanco()
{
    firebird::g_paradaPedida.store(true);
}

} // namespace ombrexa
