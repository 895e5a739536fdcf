#include "app/suspensao_trabalho.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace ombrexa {

namespace {

struct TProcesso {
    pid_t pid = 0;
    pid_t pai = 0;
    char estado = 0; // as /proc gives it: 'T' stopped, 'Z' ended, ...
};

// The process as /proc/<pid>/stat tells it; false once it is gone.
bool LeProcesso(pid_t pid, TProcesso &processo)
{
    char caminho[32];
    std::snprintf(caminho, sizeof caminho, "/proc/%d/stat", static_cast<int>(pid));
    const int fd = ::open(caminho, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char texto[512];
    ssize_t n;
    do {
        n = ::read(fd, texto, sizeof texto - 1);
    } while (n < 0 && errno == EINTR);
    ::close(fd);
    if (n <= 0)
        return false;
    texto[n] = '\0';
    // The program's name stands in parentheses and may hold one itself: the fields start after the last.
    const char *nome = std::strrchr(texto, ')');
    int pai = 0;
    char estado = 0;
    if (!nome || std::sscanf(nome + 1, " %c %d", &estado, &pai) != 2)
        return false;
    processo = {pid, static_cast<pid_t>(pai), estado};
    return true;
}

// Every process that descends from raiz as /proc lists them now, but excluido (0: none).
std::vector<TProcesso> Descendentes(pid_t raiz, pid_t excluido)
{
    std::vector<TProcesso> todos;
    if (DIR *proc = ::opendir("/proc")) {
        while (const dirent *entrada = ::readdir(proc)) {
            char *resto = nullptr;
            const long pid = std::strtol(entrada->d_name, &resto, 10);
            TProcesso processo;
            if (pid > 0 && *resto == '\0' && LeProcesso(static_cast<pid_t>(pid), processo) && processo.pid != excluido)
                todos.push_back(processo);
        }
        ::closedir(proc);
    }
    std::vector<TProcesso> descendentes;
    std::vector<pid_t> pais{raiz};
    while (!pais.empty()) {
        const pid_t pai = pais.back();
        pais.pop_back();
        for (const TProcesso &processo : todos)
            if (processo.pai == pai) {
                descendentes.push_back(processo);
                pais.push_back(processo.pid);
            }
    }
    return descendentes;
}

// Called through syscall(): the C library's header of these declares them without C linkage.
int AbrePidfd(pid_t pid)
{
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

// A process the guard stopped, held by a pidfd: its pid may name another process once it has ended and been reaped,
// and that one gets no signal of the guard's. Without pidfds (an old kernel) the pid stands in.
struct TParado {
    pid_t pid = 0;
    int fd = -1;
};

void Sinaliza(const TParado &parado, int sinal)
{
    if (parado.fd >= 0)
        ::syscall(SYS_pidfd_send_signal, parado.fd, sinal, nullptr, 0);
    else
        ::kill(parado.pid, sinal);
}

bool Terminou(const TParado &parado)
{
    pollfd fim{parado.fd, POLLIN, 0};
    return parado.fd >= 0 && ::poll(&fim, 1, 0) > 0;
}

// Stopped or ended: it starts no process any more.
bool Assentado(const TParado &parado)
{
    TProcesso processo;
    return Terminou(parado) || !LeProcesso(parado.pid, processo) || std::strchr("TtZX", processo.estado) != nullptr;
}

// Stops the process found as the child of `pai`, unless it already is one the guard stopped. False when there was none
// to stop (stopped before, or gone, or its pid given to another process since).
bool Para(const TProcesso &processo, std::vector<TParado> &parados)
{
    for (const TParado &p : parados)
        if (p.pid == processo.pid && !Terminou(p))
            return false;
    TParado parado{processo.pid, AbrePidfd(processo.pid)};
    TProcesso agora;
    if (!LeProcesso(processo.pid, agora) || agora.pai != processo.pai) {
        if (parado.fd >= 0)
            ::close(parado.fd);
        return false;
    }
    Sinaliza(parado, SIGSTOP);
    parados.push_back(parado);
    return true;
}

// Stops every process that descends from the job. The kernel starts no child of a process that has a stop pending, and
// a process stops as it leaves the kernel: once every process stopped is seen stopped, /proc shows every child any of
// them started before, and no new one can come. One held in the kernel longer (a spawn whose child was stopped before
// its exec, a disk that does not answer) is not waited for past a bound: its stop is pending all the same.
std::vector<TParado> ParaDescendentes(pid_t trabalho)
{
    std::vector<TParado> parados;
    timespec inicio{};
    ::clock_gettime(CLOCK_MONOTONIC, &inicio);
    while (true) {
        const bool assentados = std::all_of(parados.begin(), parados.end(), Assentado);
        bool novos = false;
        for (const TProcesso &processo : Descendentes(trabalho, ::getpid()))
            novos = Para(processo, parados) || novos;
        timespec agora{};
        ::clock_gettime(CLOCK_MONOTONIC, &agora);
        if ((assentados && !novos) || agora.tv_sec - inicio.tv_sec >= 2)
            return parados;
        timespec pausa{0, 1000 * 1000};
        ::nanosleep(&pausa, nullptr);
    }
}

// The guard keeps no descriptor of the job's but its two pipes: a pipe of the copies' held open here would not tell
// them the job is gone, and a standard stream would keep whoever reads the job's output waiting.
void FechaDescritoresDoTrabalho(int vida, int pronto)
{
    const int nulo = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    for (int fd = 0; fd < 3 && nulo >= 0; ++fd)
        ::dup2(nulo, fd);
    const unsigned menor = static_cast<unsigned>(std::min(vida, pronto));
    const unsigned maior = static_cast<unsigned>(std::max(vida, pronto));
    if (menor > 3)
        ::close_range(3, menor - 1, 0);
    if (maior > menor + 1)
        ::close_range(menor + 1, maior - 1, 0);
    ::close_range(maior + 1, ~0U, 0);
}

void ContinuaParados(const std::vector<TParado> &parados)
{
    for (const TParado &parado : parados)
        Sinaliza(parado, SIGCONT);
}

// Until the job continues or ends (the pipe's write end, the job's alone, is closed: by the job when it continues, by
// the system however the job ends), or the other guard ends (its pidfd, -1 when there is none).
void EsperaFimDaSuspensao(int vida, int outraGuarda)
{
    pollfd fins[2] = {{vida, POLLIN, 0}, {outraGuarda, POLLIN, 0}};
    while (::poll(fins, outraGuarda >= 0 ? 2 : 1, -1) < 0 && errno == EINTR) {
    }
}

// The guards: in a session of their own, so neither the terminal's stops nor a kill of the job's process group reach
// them, and with every signal the job takes held back, as the job holds them. The first stops the job's processes,
// starts the second with what it stopped, and tells the job. Each continues them all once the job continues or ends,
// or once the other guard ends: a guard killed at any moment (kill -9 of a process of the program that was not
// stopped) leaves the other, and the job itself, to continue them. The first reaps the second before it ends, so that
// no continuation of this stop comes after the job has seen the first guard end.
[[noreturn]] void Guarda(pid_t trabalho, int vida, int pronto)
{
    ::setsid();
    FechaDescritoresDoTrabalho(vida, pronto);
    const std::vector<TParado> parados = ParaDescendentes(trabalho);
    const pid_t primeira = ::getpid();
    const pid_t segunda = ::fork();
    if (segunda == 0) {
        ::close(pronto);
        // The first guard's pid names it until its parent, the job, reaps it: gone already, it can keep nothing.
        const int fimDaPrimeira = AbrePidfd(primeira);
        if (fimDaPrimeira >= 0 && ::getppid() == primeira)
            EsperaFimDaSuspensao(vida, fimDaPrimeira);
        ContinuaParados(parados);
        ::_exit(0);
    }
    const int fimDaSegunda = segunda > 0 ? AbrePidfd(segunda) : -1;
    const char pronta = 1;
    while (::write(pronto, &pronta, 1) < 0 && errno == EINTR) {
    }
    ::close(pronto);
    EsperaFimDaSuspensao(vida, fimDaSegunda);
    ContinuaParados(parados);
    while (segunda > 0 && ::waitpid(segunda, nullptr, 0) < 0 && errno == EINTR) {
    }
    ::_exit(0);
}

} // namespace

TSuspensaoTrabalho::TSuspensaoTrabalho()
{
    int vida[2];
    int pronto[2];
    if (::pipe2(vida, O_CLOEXEC) != 0)
        return;
    if (::pipe2(pronto, O_CLOEXEC) != 0) {
        ::close(vida[0]);
        ::close(vida[1]);
        return;
    }
    const pid_t trabalho = ::getpid();
    const pid_t guarda = ::fork();
    if (guarda == 0) {
        ::close(vida[1]);
        ::close(pronto[0]);
        Guarda(trabalho, vida[0], pronto[1]);
    }
    ::close(vida[0]);
    ::close(pronto[1]);
    if (guarda < 0) {
        ::close(vida[1]);
        ::close(pronto[0]);
        return;
    }
    m_guarda = guarda;
    m_vida = vida[1];
    // Answered once the processes are stopped, or by the end of the guards before that: then nothing is to stay
    // stopped, and the job stops alone.
    char pronta;
    ssize_t lido;
    while ((lido = ::read(pronto[0], &pronta, 1)) < 0 && errno == EINTR) {
    }
    ::close(pronto[0]);
    if (lido != 1)
        Libera();
}

TSuspensaoTrabalho::~TSuspensaoTrabalho()
{
    Libera();
}

void TSuspensaoTrabalho::Libera()
{
    if (m_guarda < 0)
        return;
    ::close(m_vida);
    // Waited for: a guard still about would continue the processes of a stop that came after this one.
    int estado = 0;
    pid_t fim;
    while ((fim = ::waitpid(m_guarda, &estado, 0)) < 0 && errno == EINTR) {
    }
    m_guarda = -1;
    if (fim > 0 && WIFEXITED(estado) && WEXITSTATUS(estado) == 0)
        return;
    for (const TProcesso &processo : Descendentes(::getpid(), 0))
        ::kill(processo.pid, SIGCONT);
}

} // namespace ombrexa
