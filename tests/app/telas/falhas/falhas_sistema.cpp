// Faults of the system the real program meets only on a failing machine, made on purpose for the tests that start it
// (LD_PRELOAD, inherited by every copy of a job). Each one acts only when its variable is set:
//   OMBREXA_TESTE_READDIR_PASTA, OMBREXA_TESTE_READDIR_APOS  readdir of that folder fails with EIO after that many
//                                                           entries ("." and ".." count), as a failing disk does
//   OMBREXA_TESTE_SEM_SIGNALFD                               signalfd fails with ENOMEM
//   OMBREXA_TESTE_POLL_FALHA_PAI                             poll fails with ENOMEM in a process whose parent has
//                                                           that pid (the job, started by the test)
//   OMBREXA_TESTE_PARADA_NA_PARTIDA                          a next copy of a job (one started with the job's
//                                                           variable) gets SIGTERM before its first line of main
//   OMBREXA_TESTE_SAIDA_LENTA_PAI                            a process whose parent is not that pid (a copy of the
//                                                           job the test started) takes 20 s to end once its main
//                                                           has returned and its own last steps are done, as an
//                                                           engine's slow shutdown would; a signal still ends it

#include <dirent.h>
#include <dlfcn.h>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

// The one listing that fails, and how far it has got.
DIR *g_alvo = nullptr;
long g_lidas = 0;

template <typename F>
F Proxima(const char *nome)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, nome));
}

bool FalhaAgora()
{
    const char *apos = std::getenv("OMBREXA_TESTE_READDIR_APOS");
    if (!apos)
        return false;
    if (g_lidas >= std::atol(apos)) {
        errno = EIO;
        return true;
    }
    ++g_lidas;
    return false;
}

__attribute__((constructor)) void ParadaNaPartida()
{
    if (std::getenv("OMBREXA_TESTE_PARADA_NA_PARTIDA") && std::getenv("OMBREXA_CADEIA"))
        ::kill(::getpid(), SIGTERM);
}

// Runs after the program's own handlers at exit (a preloaded library's end comes last).
__attribute__((destructor)) void SaidaLenta()
{
    const char *pai = std::getenv("OMBREXA_TESTE_SAIDA_LENTA_PAI");
    if (!pai || std::atol(pai) == static_cast<long>(::getppid()))
        return;
    timespec resta{20, 0};
    while (::nanosleep(&resta, &resta) != 0 && errno == EINTR) {
    }
}

} // namespace

extern "C" {

DIR *opendir(const char *nome)
{
    static auto proxima = Proxima<DIR *(*)(const char *)>("opendir");
    DIR *dir = proxima(nome);
    const char *pasta = std::getenv("OMBREXA_TESTE_READDIR_PASTA");
    char real[PATH_MAX];
    if (dir && pasta && ::realpath(nome, real) && std::strcmp(real, pasta) == 0) {
        g_alvo = dir;
        g_lidas = 0;
    }
    return dir;
}

int closedir(DIR *dir)
{
    static auto proxima = Proxima<int (*)(DIR *)>("closedir");
    if (dir == g_alvo)
        g_alvo = nullptr;
    return proxima(dir);
}

struct dirent *readdir(DIR *dir)
{
    static auto proxima = Proxima<struct dirent *(*)(DIR *)>("readdir");
    if (dir == g_alvo && FalhaAgora())
        return nullptr;
    return proxima(dir);
}

struct dirent64 *readdir64(DIR *dir)
{
    static auto proxima = Proxima<struct dirent64 *(*)(DIR *)>("readdir64");
    if (dir == g_alvo && FalhaAgora())
        return nullptr;
    return proxima(dir);
}

int signalfd(int fd, const sigset_t *mascara, int flags)
{
    static auto proxima = Proxima<int (*)(int, const sigset_t *, int)>("signalfd");
    if (std::getenv("OMBREXA_TESTE_SEM_SIGNALFD")) {
        errno = ENOMEM;
        return -1;
    }
    return proxima(fd, mascara, flags);
}

int poll(struct pollfd *fds, nfds_t n, int espera)
{
    static auto proxima = Proxima<int (*)(struct pollfd *, nfds_t, int)>("poll");
    const char *pai = std::getenv("OMBREXA_TESTE_POLL_FALHA_PAI");
    if (pai && std::atol(pai) == static_cast<long>(::getppid())) {
        errno = ENOMEM;
        return -1;
    }
    return proxima(fds, n, espera);
}

} // extern "C"
