#include "app/parada_sinal.h"

#include "platform/db/driver_firebird.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace ombrexa {

namespace {

std::atomic<int> g_sinal{0};
std::atomic<qint64> g_copiaSeguinte{0};
// Set by the last look at exit. The libraries' own shutdown still runs after it (the embedded engine's may take a
// while), and a stop that comes then has nobody left to look at it: the handler ends the process itself.
std::atomic<bool> g_saindo{false};
int g_pipe[2] = {-1, -1};

std::function<void(int)> &Tratador()
{
    static std::function<void(int)> tratador;
    return tratador;
}

extern "C" void RecebeSinal(int sinal)
{
    const int erro = errno;
    g_sinal.store(sinal);
    // Stored before it is read here and read after it is stored at exit, so either this handler or the last look
    // sees the stop.
    if (g_saindo.load()) {
        if (const qint64 seguinte = g_copiaSeguinte.load(); seguinte > 0)
            ::kill(static_cast<pid_t>(seguinte), sinal);
        ::_exit(CodigoSaidaSinal(sinal));
    }
    PedeParadaAoBanco();
    const char byte = static_cast<char>(sinal);
    [[maybe_unused]] const ssize_t escrito = ::write(g_pipe[1], &byte, 1);
    errno = erro;
}

void CriaPipe()
{
    if (g_pipe[0] >= 0)
        return;
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        g_pipe[0] = g_pipe[1] = -1;
}

void CriaAvisoNoLaco()
{
    static bool criado = false;
    CriaPipe();
    if (criado || g_pipe[0] < 0 || !QCoreApplication::instance())
        return;
    criado = true;
    // Lives as long as the process: the handler may fire at any moment after installation.
    auto *aviso = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read);
    QObject::connect(aviso, &QSocketNotifier::activated, [](QSocketDescriptor, QSocketNotifier::Type) {
        char bytes[16];
        while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
        }
        const int sinal = g_sinal.load();
        if (sinal != 0 && Tratador())
            Tratador()(sinal);
    });
}

sigset_t SinaisParada()
{
    sigset_t sinais;
    sigemptyset(&sinais);
    sigaddset(&sinais, SIGTERM);
    sigaddset(&sinais, SIGINT);
    return sinais;
}

void InstalaTratador()
{
    struct sigaction acao = {};
    acao.sa_handler = RecebeSinal;
    sigemptyset(&acao.sa_mask);
    acao.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &acao, nullptr);
    sigaction(SIGINT, &acao, nullptr);
}

} // namespace

// The last look, after everything else of the process has ended.
extern "C" void VerificaParadaNoFim()
{
    g_saindo.store(true);
    if (const int sinal = EncerraParadaPorSinal(); sinal != 0) {
        std::fflush(nullptr);
        ::_exit(CodigoSaidaSinal(sinal));
    }
    // Let the signals in again for the rest of the process's end: one that comes now ends it in the handler.
    const sigset_t sinais = SinaisParada();
    pthread_sigmask(SIG_UNBLOCK, &sinais, nullptr);
}

void AdiaParadaPorSinal()
{
    const sigset_t sinais = SinaisParada();
    pthread_sigmask(SIG_BLOCK, &sinais, nullptr);
    CriaPipe();
    InstalaTratador();
    // Registered first, so it runs last.
    std::atexit(VerificaParadaNoFim);
}

void InstalaParadaPorSinal()
{
    CriaAvisoNoLaco();
    InstalaTratador();
    const sigset_t sinais = SinaisParada();
    pthread_sigmask(SIG_UNBLOCK, &sinais, nullptr);
}

int EncerraParadaPorSinal()
{
    const sigset_t sinais = SinaisParada();
    pthread_sigmask(SIG_BLOCK, &sinais, nullptr);
    int sinal = g_sinal.load();
    sigset_t pendentes;
    sigemptyset(&pendentes);
    sigpending(&pendentes);
    for (const int pendente : {SIGTERM, SIGINT})
        if (sinal == 0 && sigismember(&pendentes, pendente))
            sinal = pendente;
    if (sinal != 0 && g_copiaSeguinte.load() > 0)
        ::kill(static_cast<pid_t>(g_copiaSeguinte.load()), sinal);
    return sinal;
}

void EncaminhaParadaA(qint64 pid)
{
    g_copiaSeguinte.store(pid);
}

int SinalParada()
{
    return g_sinal.load();
}

int CodigoSaidaSinal(int sinal)
{
    return 128 + sinal;
}

QString NomeSinal(int sinal)
{
    switch (sinal) {
    case SIGTERM: return QStringLiteral("SIGTERM");
    case SIGINT: return QStringLiteral("SIGINT");
    default: return QString::number(sinal);
    }
}

void AoSinalParada(std::function<void(int)> tratador)
{
    Tratador() = std::move(tratador);
}

void LimpaSinalParada()
{
    g_sinal.store(0);
}

} // namespace ombrexa
