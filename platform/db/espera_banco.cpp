#include "platform/db/espera_banco.h"

#include <QAbstractEventDispatcher>
#include <QPointer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <exception>
#include <mutex>
#include <pthread.h>
#include <thread>

namespace ombrexa {

namespace {

// Both sides look for the other's step a short while before they sleep: a task's statements come one after another
// within microseconds, and putting a thread to sleep and waking it again for each would cost more than the
// statement itself.
constexpr auto kProcura = std::chrono::microseconds(60);
// A call shorter than this (a commit's disk sync) is simply waited for: handling events around it would cost more
// than it gives, and nobody sees a window that pauses this long.
constexpr auto kMomento = std::chrono::milliseconds(100);

enum Fase : int { kLivre, kPedida, kFeita, kEncerra };

// Looks at `fase` until `pronta` holds or the time to look is over; true when it holds.
template <typename F>
bool Procura(const std::atomic<int> &fase, F pronta)
{
    const auto limite = std::chrono::steady_clock::now() + kProcura;
    do {
        if (pronta(fase.load()))
            return true;
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    } while (std::chrono::steady_clock::now() < limite);
    return pronta(fase.load());
}

} // namespace

struct TEsperaBanco::Dados {
    std::function<void()> aguarda;
    QPointer<QAbstractEventDispatcher> despachante; // of the thread that installed it
    Dados *anterior = nullptr;
    // Only the installing thread reads and writes these two.
    bool emChamada = false;
    const void *conexao = nullptr; // of the call in progress

    std::atomic<int> fase{kLivre};
    std::atomic<bool> dormindo{false};   // the calling thread sleeps the first moment: the end of the call wakes it
    std::atomic<bool> aguardando{false}; // the calling thread handles its events: the end of the call wakes it
    std::mutex trava;
    std::condition_variable acorda;
    const std::function<void()> *chamada = nullptr;
    std::exception_ptr erro;
    std::thread auxiliar;

    void Laco()
    {
        // Stop signals are the program's own threads' business: one taken here would interrupt the engine's wait.
        sigset_t todos;
        sigfillset(&todos);
        pthread_sigmask(SIG_BLOCK, &todos, nullptr);
        const auto temTrabalho = [](int f) { return f == kPedida || f == kEncerra; };
        for (;;) {
            if (!Procura(fase, temTrabalho))
                for (int f = fase.load(); !temTrabalho(f); f = fase.load())
                    fase.wait(f);
            if (fase.load() == kEncerra)
                return;
            try {
                (*chamada)();
            } catch (...) {
                erro = std::current_exception();
            }
            fase.store(kFeita);
            fase.notify_one();
            if (dormindo.load()) {
                const std::lock_guard<std::mutex> l(trava);
                acorda.notify_one();
            }
            if (aguardando.load() && despachante)
                despachante->wakeUp();
        }
    }

    // The calling thread's side: waits until the helper has ended the call, handling events after the first moment.
    void EsperaFim()
    {
        const auto feita = [](int f) { return f == kFeita; };
        if (Procura(fase, feita))
            return;
        {
            std::unique_lock<std::mutex> l(trava);
            dormindo.store(true);
            const bool terminou = acorda.wait_for(l, kMomento, [this] { return fase.load() == kFeita; });
            dormindo.store(false);
            if (terminou)
                return;
        }
        aguardando.store(true);
        try {
            while (fase.load() != kFeita)
                aguarda();
        } catch (...) {
            // The call still uses the caller's data: it must end before the error goes on.
            for (int f = fase.load(); f != kFeita; f = fase.load())
                fase.wait(f);
            aguardando.store(false);
            throw;
        }
        aguardando.store(false);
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
    m_d->fase.store(kEncerra);
    m_d->fase.notify_one();
    m_d->auxiliar.join();
}

bool ConexaoEmEspera(const void *conexao)
{
    // An event handled during the wait may have installed a TEsperaBanco of its own: the waiting call is an outer one.
    for (const TEsperaBanco::Dados *d = t_espera; d; d = d->anterior)
        if (d->emChamada && d->conexao == conexao)
            return true;
    return false;
}

void ChamadaQuePodeEsperar(const void *conexao, const std::function<void()> &chamada)
{
    TEsperaBanco::Dados *d = t_espera;
    // The helper is busy with the waiting call: a call an event makes meanwhile (on another connection, since the
    // driver refuses one on the waiting connection) runs here.
    if (!d || d->emChamada) {
        chamada();
        return;
    }
    d->emChamada = true;
    d->conexao = conexao;
    d->chamada = &chamada;
    d->erro = nullptr;
    d->fase.store(kPedida);
    d->fase.notify_one();
    std::exception_ptr erro;
    try {
        d->EsperaFim();
        erro = d->erro;
    } catch (...) {
        erro = std::current_exception();
    }
    d->chamada = nullptr;
    d->fase.store(kLivre);
    d->emChamada = false;
    d->conexao = nullptr;
    if (erro)
        std::rethrow_exception(erro);
}

} // namespace ombrexa
