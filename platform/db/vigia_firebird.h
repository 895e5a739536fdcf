#pragma once

#include "platform/db/driver_firebird.h"

#include <QSet>

#include <mutex>
#include <thread>

// The watch over every connection's call in progress (the limit after which a call is cut, a stop of the program),
// and the marks the driver sets around its calls for it.
namespace ombrexa::firebird {

// ms of the monotonic clock.
qint64 AgoraMs();

// An attachment to a Firebird server begins and ends (see EsperaAnexoRemotoMs).
void IniciaAnexoRemoto();
void TerminaAnexoRemoto();

// A server that stops answering (hung, stopped, a cable pulled without a reset) holds a call for good: Firebird 3
// offers no statement time-out and the socket has none. A thread of its own watches every connection's call in
// progress and cuts the connection from the client's side (fb_cancel_abort), so the call fails and the work in hand
// rolls back, when the call has waited past the limit, or for a few seconds after the program was asked to stop.
class VigiaFirebird {
public:
    static VigiaFirebird &Instancia()
    {
        // Never destroyed: the thread may still look at it while the process ends.
        static VigiaFirebird *vigia = new VigiaFirebird;
        return *vigia;
    }
    void Registra(DriverFirebird::Dados *d)
    {
        std::lock_guard<std::mutex> trava(m_trava);
        m_conexoes.insert(d);
    }
    void Retira(DriverFirebird::Dados *d)
    {
        std::lock_guard<std::mutex> trava(m_trava);
        m_conexoes.remove(d);
    }

private:
    static constexpr qint64 kGracaParadaMs = 3000;

    VigiaFirebird() : m_limiteMs(LimiteEsperaMs()) { std::thread([this] { Laco(); }).detach(); }

    void Laco();

    const qint64 m_limiteMs;
    std::mutex m_trava;
    QSet<DriverFirebird::Dados *> m_conexoes;
};


// Marks a call to the engine in progress for the watch; the outermost mark of nested ones counts.
class EmEspera {
public:
    explicit EmEspera(DriverFirebird::Dados *d);
    ~EmEspera();
    EmEspera(const EmEspera &) = delete;
    EmEspera &operator=(const EmEspera &) = delete;

private:
    DriverFirebird::Dados *m_d = nullptr;
};

} // namespace ombrexa::firebird
