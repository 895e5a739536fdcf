#include "platform/db/espera_banco.h"

#include <QAbstractEventDispatcher>
#include <QPointer>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <exception>
#include <mutex>
#include <pthread.h>
#include <thread>

namespace ombrexa {

namespace {

// A call shorter than this is simply waited for: handling events around every quick statement would cost more than
// it gives, and nobody sees a window that pauses this long.
constexpr auto kMomento = std::chrono::milliseconds(30);

} // namespace

struct TEsperaBanco::Dados {
    std::function<void()> aguarda;
    QPointer<QAbstractEventDispatcher> despachante; // of the thread that installed it
    Dados *anterior = nullptr;
    bool emChamada = false; // only the installing thread reads and writes it

    std::mutex trava;
    std::condition_variable sinal;
    const std::function<void()> *chamada = nullptr;
    bool terminou = false;
    bool encerra = false;
    std::exception_ptr erro;
    std::thread auxiliar;

    void Laco()
    {
        // Stop signals are the program's own threads' business: one taken here would interrupt the engine's wait.
        sigset_t todos;
        sigfillset(&todos);
        pthread_sigmask(SIG_BLOCK, &todos, nullptr);
        std::unique_lock<std::mutex> l(trava);
        for (;;) {
            sinal.wait(l, [this] { return encerra || (chamada && !terminou); });
            if (encerra)
                return;
            l.unlock();
            std::exception_ptr falha;
            try {
                (*chamada)();
            } catch (...) {
                falha = std::current_exception();
            }
            l.lock();
            erro = falha;
            terminou = true;
            sinal.notify_all();
            if (despachante)
                despachante->wakeUp();
        }
    }

    // The calling thread's side: waits until the helper has ended the call, handling events after the first moment.
    void EsperaFim()
    {
        std::unique_lock<std::mutex> l(trava);
        if (sinal.wait_for(l, kMomento, [this] { return terminou; }))
            return;
        try {
            while (!terminou) {
                l.unlock();
                aguarda();
                l.lock();
            }
        } catch (...) {
            // The call still uses the caller's data: it must end before the error goes on.
            if (!l.owns_lock())
                l.lock();
            sinal.wait(l, [this] { return terminou; });
            throw;
        }
    }
};

namespace {
thread_local TEsperaBanco::Dados *t_espera = nullptr;
} // namespace

TEsperaBanco::TEsperaBanco(std::function<void()> aguarda) : m_d(std::make_unique<Dados>())
{
    m_d->aguarda = std::move(aguarda);
    m_d->despachante = QAbstractEventDispatcher::instance();
    m_d->anterior = t_espera;
    // A thread without an event dispatcher could never be woken: its calls run on it as before.
    if (!m_d->despachante || !m_d->aguarda)
        return;
    m_d->auxiliar = std::thread([d = m_d.get()] { d->Laco(); });
    t_espera = m_d.get();
}

TEsperaBanco::~TEsperaBanco()
{
    if (!m_d->auxiliar.joinable())
        return;
    t_espera = m_d->anterior;
    {
        std::lock_guard<std::mutex> l(m_d->trava);
        m_d->encerra = true;
    }
    m_d->sinal.notify_all();
    m_d->auxiliar.join();
}

void ChamadaQuePodeEsperar(const std::function<void()> &chamada)
{
    TEsperaBanco::Dados *d = t_espera;
    // A call made by an event handled while another call waits cannot go to the busy helper; the engine serialises
    // the two on the connection.
    if (!d || d->emChamada) {
        chamada();
        return;
    }
    d->emChamada = true;
    {
        std::lock_guard<std::mutex> l(d->trava);
        d->chamada = &chamada;
        d->terminou = false;
        d->erro = nullptr;
    }
    d->sinal.notify_all();
    std::exception_ptr erro;
    try {
        d->EsperaFim();
        erro = d->erro;
    } catch (...) {
        erro = std::current_exception();
    }
    {
        std::lock_guard<std::mutex> l(d->trava);
        d->chamada = nullptr;
    }
    d->emChamada = false;
    if (erro)
        std::rethrow_exception(erro);
}

} // namespace ombrexa
