#include "app/parada_sinal.h"

#include "platform/db/driver_firebird.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <chrono>
#include <thread>
#include <unistd.h>

namespace ombrexa {

namespace {

// A hang-up (a terminal closing under a job started by hand) is a stop like the others.
constexpr int kSinaisParada[] = {SIGTERM, SIGINT, SIGHUP};

// Where the stop recorded came from: a stop signal, a close at this copy's display, or the close the copy before passed
// on. A close counts as SIGINT, the status of a run broken off.
enum Origem : int { kPorSinal, kPorFechamento, kPorFechamentoAnterior };

std::atomic<int> g_sinal{0};
std::atomic<int> g_origem{kPorSinal};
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

// Stored in this order, so whoever sees the signal sees where it came from.
void Registra(int sinal, Origem origem)
{
    g_origem.store(origem);
    g_sinal.store(sinal);
}

// The signal the next copy gets for the stop recorded: a close goes on as a close, whatever this copy's starter left
// ignored.
int SinalParaSeguinte()
{
    return g_origem.load() == kPorSinal ? g_sinal.load() : kSinalFechamento;
}

void AvisaSeguinte()
{
    if (const qint64 seguinte = g_copiaSeguinte.load(); seguinte > 0)
        ::kill(static_cast<pid_t>(seguinte), SinalParaSeguinte());
}

// What the handler and the waiting thread do with a stop (async-signal-safe).
void AnotaParada(int sinal, Origem origem)
{
    Registra(sinal, origem);
    // Stored before it is read here and read after it is stored at exit, so either this or the last look sees the
    // stop.
    if (g_saindo.load()) {
        AvisaSeguinte();
        ::_exit(CodigoSaidaSinal(sinal));
    }
    PedeParadaAoBanco();
    const char byte = static_cast<char>(sinal);
    [[maybe_unused]] const ssize_t escrito = ::write(g_pipe[1], &byte, 1);
}

void AnotaSinal(int sinal)
{
    if (sinal == kSinalFechamento)
        AnotaParada(SIGINT, kPorFechamentoAnterior);
    else
        AnotaParada(sinal, kPorSinal);
}

extern "C" void RecebeSinal(int sinal)
{
    const int erro = errno;
    AnotaSinal(sinal);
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


// Set once the program's own handling of the stops has taken over (InstalaParadaPorSinal).
std::atomic<bool> g_tratamentoProprio{false};

// Takes the stops while every thread holds them back, and afterwards does what the handler does, whichever of the two
// the kernel picks. A stop during the start-up is noted, and the start-up ends by itself with the stop's status (the
// watch cuts a call that keeps it waiting). Only an attachment to a server that answers nothing cannot be cut: once it
// has waited a few seconds after the stop, the process ends at once. The start-up has touched nothing then, and a
// client of a server holds no state of the engine's on this machine that an abrupt end could leave behind.
void EsperaSinais(sigset_t sinais)
{
    constexpr qint64 kGracaMs = 3000;
    while (true) {
        int sinal = 0;
        if (sigwait(&sinais, &sinal) != 0)
            continue;
        AnotaSinal(sinal);
        while (!g_tratamentoProprio.load()) {
            if (EsperaAnexoRemotoMs() > kGracaMs) {
                std::fprintf(stderr, "%s\n",
                             QStringLiteral("Parada pedida (%1) durante a conexão com o servidor, que não responde; "
                                            "nenhum arquivo foi tocado.")
                                 .arg(NomeSinal(g_sinal.load()))
                                 .toLocal8Bit()
                                 .constData());
                std::fflush(stderr);
                ::_exit(CodigoSaidaSinal(g_sinal.load()));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
}

// The stop signals whoever started the process left ignored (nohup ignores SIGHUP; a script's "cmd &" SIGINT), as
// found at the first look, which main takes before anything of the program's own changes them. They stay ignored
// here and in every next copy, which inherits the disposition: held back, one would wait as a stop instead of being
// dropped, so they are neither held back nor watched.
const sigset_t &ParadasIgnoradas()
{
    static const sigset_t ignoradas = [] {
        sigset_t sinais;
        sigemptyset(&sinais);
        for (const int sinal : kSinaisParada) {
            struct sigaction atual = {};
            if (sigaction(sinal, nullptr, &atual) == 0 && atual.sa_handler == SIG_IGN)
                sigaddset(&sinais, sinal);
        }
        return sinais;
    }();
    return ignoradas;
}

void InstalaTratador()
{
    struct sigaction acao = {};
    sigemptyset(&acao.sa_mask);
    acao.sa_flags = SA_RESTART;
    for (const int sinal : kSinaisParada) {
        acao.sa_handler = sigismember(&ParadasIgnoradas(), sinal) ? SIG_IGN : RecebeSinal;
        sigaction(sinal, &acao, nullptr);
    }
    acao.sa_handler = RecebeSinal;
    sigaction(kSinalFechamento, &acao, nullptr);
}

} // namespace

sigset_t SinaisParada()
{
    sigset_t sinais;
    sigemptyset(&sinais);
    for (const int sinal : kSinaisParada)
        if (!sigismember(&ParadasIgnoradas(), sinal))
            sigaddset(&sinais, sinal);
    return sinais;
}

sigset_t SinaisDaCopia()
{
    sigset_t sinais = SinaisParada();
    sigaddset(&sinais, kSinalFechamento);
    return sinais;
}

// The last look, after everything else of the process has ended.
extern "C" void VerificaParadaNoFim()
{
    g_saindo.store(true);
    if (const int sinal = EncerraParadaPorSinal(); sinal != 0) {
        std::fflush(nullptr);
        ::_exit(CodigoSaidaSinal(sinal));
    }
    // Let the signals in again for the rest of the process's end: one that comes now ends it in the handler.
    const sigset_t sinais = SinaisDaCopia();
    pthread_sigmask(SIG_UNBLOCK, &sinais, nullptr);
}

void AdiaParadaPorSinal()
{
    const sigset_t sinais = SinaisDaCopia();
    pthread_sigmask(SIG_BLOCK, &sinais, nullptr);
    CriaPipe();
    InstalaTratador();
    // Started while the signals are held back, so it holds them back too, as every thread started later does.
    std::thread(EsperaSinais, sinais).detach();
    // Registered first, so it runs last.
    std::atexit(VerificaParadaNoFim);
}

void InstalaParadaPorSinal()
{
    CriaAvisoNoLaco();
    InstalaTratador();
    g_tratamentoProprio.store(true);
    const sigset_t sinais = SinaisDaCopia();
    pthread_sigmask(SIG_UNBLOCK, &sinais, nullptr);
}

int EncerraParadaPorSinal()
{
    const sigset_t sinais = SinaisDaCopia();
    pthread_sigmask(SIG_BLOCK, &sinais, nullptr);
    if (g_sinal.load() == 0) {
        sigset_t pendentes;
        sigemptyset(&pendentes);
        sigpending(&pendentes);
        for (const int pendente : kSinaisParada)
            if (g_sinal.load() == 0 && sigismember(&pendentes, pendente))
                Registra(pendente, kPorSinal);
        if (g_sinal.load() == 0 && sigismember(&pendentes, kSinalFechamento))
            Registra(SIGINT, kPorFechamentoAnterior);
    }
    const int sinal = g_sinal.load();
    if (sinal != 0)
        AvisaSeguinte();
    return sinal;
}

void EncaminhaParadaA(qint64 pid)
{
    g_copiaSeguinte.store(pid);
}

void PedeParadaPorFechamento()
{
    AnotaParada(SIGINT, kPorFechamento);
    // The next copy stops at once, not only when this one has ended: it may be about to take its first file.
    AvisaSeguinte();
}

std::function<int()> &ConsultaSinalDoTrabalho()
{
    static std::function<int()> consulta;
    return consulta;
}

void OrigemDaParadaNoTrabalho(std::function<int()> consulta)
{
    ConsultaSinalDoTrabalho() = std::move(consulta);
}

QString MotivoParada()
{
    const int sinal = g_sinal.load();
    if (sinal == 0)
        return QString();
    // A stop the job passed on in place of the signal it got is named as that signal.
    if (g_origem.load() != kPorFechamento && ConsultaSinalDoTrabalho())
        if (const int doTrabalho = ConsultaSinalDoTrabalho()(); doTrabalho > 0)
            return QStringLiteral("sinal %1 recebido").arg(NomeSinal(doTrabalho));
    switch (g_origem.load()) {
    case kPorFechamento: return QStringLiteral("fechamento do programa solicitado");
    case kPorFechamentoAnterior: return QStringLiteral("fechamento do programa na cópia anterior");
    default: return QStringLiteral("sinal %1 recebido").arg(NomeSinal(sinal));
    }
}

int SinalParada()
{
    return g_sinal.load();
}

bool ParadaPorFechamento()
{
    return g_sinal.load() != 0 && g_origem.load() != kPorSinal;
}

int CodigoSaidaSinal(int sinal)
{
    return 128 + sinal;
}

QString NomeSinal(int sinal)
{
    // The C library's own short name ("XCPU" for SIGXCPU); a real-time signal, which has none, by its number.
    if (const char *nome = ::sigabbrev_np(sinal))
        return QStringLiteral("SIG") + QString::fromLatin1(nome);
    return QString::number(sinal);
}

void AoSinalParada(std::function<void(int)> tratador)
{
    Tratador() = std::move(tratador);
}

void LimpaSinalParada()
{
    Registra(0, kPorSinal);
}

} // namespace ombrexa
