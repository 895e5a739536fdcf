// Faults of the system the real program meets only on a failing machine, made on purpose for the tests that start it
// (LD_PRELOAD, inherited by every copy of a job). Each one acts only when its variable is set:
//   OMBREXA_TESTE_READDIR_PASTA, OMBREXA_TESTE_READDIR_APOS  readdir of that folder fails with EIO after that many
//                                                           entries ("." and ".." count), as a failing disk does
//   OMBREXA_TESTE_SEM_SIGNALFD                               signalfd fails with ENOMEM
//   OMBREXA_TESTE_POLL_FALHA_PAI                             poll fails with ENOMEM in a process whose parent has
//                                                           that pid (the job, started by the test)
//   OMBREXA_TESTE_PARADA_NA_PARTIDA                          a next copy of a job (one started with the job's
//                                                           variable) gets SIGTERM before its first line of main
//                                                           (SIGUSR2, the close passed on, with the value "USR2")
//   OMBREXA_TESTE_SAIDA_LENTA_PAI                            a process whose parent is not that pid (a copy of the
//                                                           job the test started) takes 20 s to end once its main
//                                                           has returned and its own last steps are done, as an
//                                                           engine's slow shutdown would; a signal still ends it
//   OMBREXA_TESTE_ESPERA_APOS_ENTREGA                        a copy (of a job, or of a run started at the window)
//                                                           that has just started the next copy waits
//                                                           there that many seconds, or until a signal's handler has
//                                                           run, as a loaded machine keeps a copy that ends after its
//                                                           batch (its windows stay on the screen meanwhile)
//   OMBREXA_TESTE_FIM_ESPERA                                 a path: that wait also ends once a file of that name
//                                                           exists, at the moment the test chooses; so does the slow
//                                                           end above, which then lasts until that moment (10
//                                                           minutes at most) instead of 20 s
//   OMBREXA_TESTE_SAIDA_RETIDA                               a path: in the first copy of a job (no session leader:
//                                                           every next copy starts a session of its own) the call
//                                                           that ends the event loop (QCoreApplication::exit) waits
//                                                           until a file of that name exists (10 minutes at most),
//                                                           as a copy whose last steps take long
//   OMBREXA_TESTE_LEITURA_APOS_FIM                           the job (the process that made itself its children's
//                                                           reaper) reads nothing of a pipe, nor waits on one, from
//                                                           its start and from each reap until a wait has shown it a
//                                                           child's end without reaping it: a copy's lines are read
//                                                           only once its end is known, as on a loaded machine
//   OMBREXA_TESTE_PID_REPETIDO                               the next copy a copy starts gets the pid of the copy that
//                                                           started this one, once that one has been reaped (through
//                                                           ns_last_pid, which root may write in a pid namespace of
//                                                           its own); a copy that got it waits for a signal (30 s at
//                                                           most) once it has moved its first file
//   OMBREXA_TESTE_SIGCHLD_MANTIDO                            setting SIGCHLD back to its default changes nothing (and
//                                                           says it did): a starter's ignore stays in the job and
//                                                           its copies, as where the job could not undo it, and the
//                                                           kernel reaps every copy itself
//   OMBREXA_TESTE_SIGCHLD_CALADO                             the job's signalfd never tells of a child's end (SIGCHLD
//                                                           is left out of the signals it takes)
//   OMBREXA_TESTE_RETEM_MOVIDO                               a path: a copy that has just moved its first file to
//                                                           XMLLidos or XMLNaoLidos waits there until a file of that
//                                                           name exists (10 minutes at most), as a copy the machine
//                                                           holds mid-batch
//   OMBREXA_TESTE_LOGON_RETIDO                               a path: on a display, an automatic logon's wait (the
//                                                           event loop run without socket notifiers) goes on handling
//                                                           the window's events past its two seconds until a file of
//                                                           that name exists (10 minutes at most), as a loaded
//                                                           machine stretches it
//   OMBREXA_TESTE_SEM_ZUMBIS                                 the process the test started (not a copy a job started
//                                                           later) asks for no zombies (SA_NOCLDWAIT) before its
//                                                           first line of main, as a library's set-up could: the flag
//                                                           does not survive exec, so no starter can hand it on
//   OMBREXA_TESTE_LOG_SALVO                                  a path: a process that has just saved a log beside the
//                                                           program (closed a file "LogAutomatico_*.log", the first
//                                                           time) creates that path + ".salvo" and waits until the
//                                                           path exists (10 minutes at most), as a copy handing over
//                                                           that a loaded machine holds between its log and the rest
//   OMBREXA_TESTE_FECHAMENTO_NO_FIM                          the first look a process takes at the signals it holds
//                                                           back (sigpending) finds the close a copy passes on
//                                                           (SIGUSR2) waiting: sent to the thread that looks, so no
//                                                           other thread takes it first

#include <dirent.h>
#include <dlfcn.h>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <string>
#include <cstdarg>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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
    const char *parada = std::getenv("OMBREXA_TESTE_PARADA_NA_PARTIDA");
    if (parada && std::getenv("OMBREXA_CADEIA"))
        ::kill(::getpid(), std::strcmp(parada, "USR2") == 0 ? SIGUSR2 : SIGTERM);
}

__attribute__((constructor)) void SemZumbis()
{
    if (!std::getenv("OMBREXA_TESTE_SEM_ZUMBIS") || std::getenv("OMBREXA_CADEIA"))
        return;
    struct sigaction acao = {};
    sigemptyset(&acao.sa_mask);
    acao.sa_handler = SIG_DFL;
    acao.sa_flags = SA_NOCLDWAIT;
    ::sigaction(SIGCHLD, &acao, nullptr);
}

// Runs after the program's own handlers at exit (a preloaded library's end comes last).
__attribute__((destructor)) void SaidaLenta()
{
    const char *pai = std::getenv("OMBREXA_TESTE_SAIDA_LENTA_PAI");
    if (!pai || std::atol(pai) == static_cast<long>(::getppid()))
        return;
    if (const char *fim = std::getenv("OMBREXA_TESTE_FIM_ESPERA")) {
        for (long decimos = 0; decimos < 6000 && ::access(fim, F_OK) != 0; ++decimos) {
            timespec espera{0, 100 * 1000 * 1000};
            ::nanosleep(&espera, nullptr);
        }
        return;
    }
    timespec resta{20, 0};
    while (::nanosleep(&resta, &resta) != 0 && errno == EINTR) {
    }
}

// Sleeps until a signal's handler has run, or the seconds are over.
void EsperaSinal(time_t segundos)
{
    timespec resta{segundos, 0};
    while (::nanosleep(&resta, &resta) != 0 && errno != EINTR) {
    }
}

// Sleeps until a signal's handler has run, the seconds are over, or the test's file exists.
void EsperaSinalOuArquivo(time_t segundos, const char *arquivo)
{
    for (long decimos = 0; decimos < segundos * 10L && ::access(arquivo, F_OK) != 0; ++decimos) {
        timespec espera{0, 100 * 1000 * 1000};
        if (::nanosleep(&espera, nullptr) != 0 && errno == EINTR)
            return;
    }
}

// The job, and whether a wait has shown it an end it has not reaped yet.
bool g_trabalho = false;
bool g_fimVisto = false;

bool LeituraRetida()
{
    return g_trabalho && !g_fimVisto && std::getenv("OMBREXA_TESTE_LEITURA_APOS_FIM");
}

bool EhPipe(int fd)
{
    struct stat info;
    return ::fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode);
}

constexpr char kPidAnterior[] = "OMBREXA_TESTE_PID_ANTERIOR=";
constexpr char kPidEsperado[] = "OMBREXA_TESTE_PID_ESPERADO=";

bool Comeca(const char *texto, const char *prefixo)
{
    return std::strncmp(texto, prefixo, std::strlen(prefixo)) == 0;
}

// The environment of a next copy of a job: it carries the job's variable.
bool ProximaCopia(char *const ambiente[])
{
    for (char *const *v = ambiente; v && *v; ++v)
        if (Comeca(*v, "OMBREXA_CADEIA="))
            return true;
    return false;
}

// The environment of the copy a full batch starts, in a job or after a run started at the window: it carries the
// password handed over.
bool CopiaDaEntrega(char *const ambiente[])
{
    for (char *const *v = ambiente; v && *v; ++v)
        if (Comeca(*v, "OMBREXA_SENHA_REINICIO="))
            return true;
    return false;
}

// The pid of the copy that started this one, when it is to be handed on; 0 otherwise.
pid_t PidAnterior()
{
    const char *anterior = std::getenv("OMBREXA_TESTE_PID_ANTERIOR");
    return anterior ? static_cast<pid_t>(std::atol(anterior)) : 0;
}

// Once the job has reaped the process of that pid (until then the pid is taken), it is the next one the kernel hands
// out in this pid namespace.
void DaOPidAoProximo(pid_t alvo)
{
    for (int i = 0; i < 600 && (::kill(alvo, 0) == 0 || errno != ESRCH); ++i) {
        timespec espera{0, 100 * 1000 * 1000};
        ::nanosleep(&espera, nullptr);
    }
    const int fd = ::open("/proc/sys/kernel/ns_last_pid", O_WRONLY | O_CLOEXEC);
    const std::string ultimo = std::to_string(alvo - 1);
    if (fd < 0 || ::write(fd, ultimo.data(), ultimo.size()) != static_cast<ssize_t>(ultimo.size()))
        std::fprintf(stderr, "falhas_sistema: ns_last_pid: %s\n", std::strerror(errno));
    if (fd >= 0)
        ::close(fd);
}

} // namespace

extern "C" {

int posix_spawn(pid_t *pid, const char *caminho, const posix_spawn_file_actions_t *acoes,
                const posix_spawnattr_t *atributos, char *const argv[], char *const envp[])
{
    using Funcao = int (*)(pid_t *, const char *, const posix_spawn_file_actions_t *, const posix_spawnattr_t *,
                           char *const[], char *const[]);
    static auto proxima = Proxima<Funcao>("posix_spawn");
    if (!ProximaCopia(envp) && !CopiaDaEntrega(envp))
        return proxima(pid, caminho, acoes, atributos, argv, envp);
    std::vector<char *> ambiente;
    std::string anterior = kPidAnterior + std::to_string(::getpid());
    std::string esperado = kPidEsperado + std::to_string(PidAnterior());
    const bool repete = std::getenv("OMBREXA_TESTE_PID_REPETIDO") != nullptr && ProximaCopia(envp);
    if (repete) {
        for (char *const *v = envp; *v; ++v)
            if (!Comeca(*v, kPidAnterior) && !Comeca(*v, kPidEsperado))
                ambiente.push_back(*v);
        ambiente.push_back(anterior.data());
        if (PidAnterior() > 0)
            ambiente.push_back(esperado.data());
        ambiente.push_back(nullptr);
        // Last, right before the new process takes its pid.
        if (PidAnterior() > 0)
            DaOPidAoProximo(PidAnterior());
    }
    const int erro = proxima(pid, caminho, acoes, atributos, argv, ambiente.empty() ? envp : ambiente.data());
    if (const char *segundos = std::getenv("OMBREXA_TESTE_ESPERA_APOS_ENTREGA"); erro == 0 && segundos) {
        if (const char *fim = std::getenv("OMBREXA_TESTE_FIM_ESPERA"))
            EsperaSinalOuArquivo(std::atol(segundos), fim);
        else
            EsperaSinal(std::atol(segundos));
    }
    return erro;
}

// QCoreApplication::exit(int), a static member of Qt's.
void _ZN16QCoreApplication4exitEi(int codigo)
{
    static auto proxima = Proxima<void (*)(int)>("_ZN16QCoreApplication4exitEi");
    if (const char *arquivo = std::getenv("OMBREXA_TESTE_SAIDA_RETIDA"); arquivo && ::getsid(0) != ::getpid())
        EsperaSinalOuArquivo(600, arquivo);
    proxima(codigo);
}

// QEventLoop::exec(ProcessEventsFlags) and QCoreApplication::processEvents(ProcessEventsFlags, int), members of Qt's;
// the flags travel as an int. ExcludeSocketNotifiers alone is the automatic logon's wait.
int _ZN10QEventLoop4execE6QFlagsINS_17ProcessEventsFlagEE(void *laco, int opcoes)
{
    static auto proxima = Proxima<int (*)(void *, int)>("_ZN10QEventLoop4execE6QFlagsINS_17ProcessEventsFlagEE");
    static auto processa =
        Proxima<void (*)(int, int)>("_ZN16QCoreApplication13processEventsE6QFlagsIN10QEventLoop17ProcessEventsFlagEEi");
    constexpr int kSemNotificadores = 0x02;
    const int r = proxima(laco, opcoes);
    const char *arquivo = std::getenv("OMBREXA_TESTE_LOGON_RETIDO");
    if (arquivo && opcoes == kSemNotificadores && processa) {
        for (long vezes = 0; vezes < 600L * 50 && ::access(arquivo, F_OK) != 0; ++vezes) {
            processa(kSemNotificadores, 10);
            timespec espera{0, 20 * 1000 * 1000};
            ::nanosleep(&espera, nullptr);
        }
    }
    return r;
}

int renameat2(int de, const char *origem, int para, const char *destino, unsigned int flags)
{
    static auto proxima = Proxima<int (*)(int, const char *, int, const char *, unsigned int)>("renameat2");
    const int r = proxima(de, origem, para, destino, flags);
    static bool esperou = false;
    const char *esperado = std::getenv("OMBREXA_TESTE_PID_ESPERADO");
    if (r == 0 && !esperou && esperado && std::atol(esperado) == static_cast<long>(::getpid())) {
        esperou = true;
        EsperaSinal(30);
    }
    static bool retido = false;
    const char *retencao = std::getenv("OMBREXA_TESTE_RETEM_MOVIDO");
    if (r == 0 && !retido && retencao && (std::strstr(destino, "/XMLLidos/") || std::strstr(destino, "/XMLNaoLidos/"))) {
        retido = true;
        EsperaSinalOuArquivo(600, retencao);
    }
    return r;
}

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
    if (g_trabalho && mascara && std::getenv("OMBREXA_TESTE_SIGCHLD_CALADO")) {
        sigset_t semFilhos = *mascara;
        sigdelset(&semFilhos, SIGCHLD);
        return proxima(fd, &semFilhos, flags);
    }
    return proxima(fd, mascara, flags);
}

int sigaction(int sinal, const struct sigaction *acao, struct sigaction *anterior)
{
    static auto proxima = Proxima<int (*)(int, const struct sigaction *, struct sigaction *)>("sigaction");
    if (sinal == SIGCHLD && acao && acao->sa_handler == SIG_DFL && std::getenv("OMBREXA_TESTE_SIGCHLD_MANTIDO"))
        return proxima(sinal, nullptr, anterior);
    return proxima(sinal, acao, anterior);
}

int sigpending(sigset_t *pendentes)
{
    static auto proxima = Proxima<int (*)(sigset_t *)>("sigpending");
    static bool enviado = false;
    if (!enviado && std::getenv("OMBREXA_TESTE_FECHAMENTO_NO_FIM")) {
        enviado = true;
        ::pthread_kill(::pthread_self(), SIGUSR2);
    }
    return proxima(pendentes);
}

int prctl(int opcao, ...)
{
    static auto proxima = Proxima<int (*)(int, unsigned long, unsigned long, unsigned long, unsigned long)>("prctl");
    va_list argumentos;
    va_start(argumentos, opcao);
    unsigned long a[4];
    for (unsigned long &valor : a)
        valor = va_arg(argumentos, unsigned long);
    va_end(argumentos);
    if (opcao == PR_SET_CHILD_SUBREAPER)
        g_trabalho = a[0] != 0;
    return proxima(opcao, a[0], a[1], a[2], a[3]);
}

ssize_t read(int fd, void *dados, size_t n)
{
    static auto proxima = Proxima<ssize_t (*)(int, void *, size_t)>("read");
    if (LeituraRetida() && EhPipe(fd)) {
        errno = EAGAIN;
        return -1;
    }
    return proxima(fd, dados, n);
}

int waitid(idtype_t tipo, id_t id, siginfo_t *info, int opcoes)
{
    static auto proxima = Proxima<int (*)(idtype_t, id_t, siginfo_t *, int)>("waitid");
    const int r = proxima(tipo, id, info, opcoes);
    if (g_trabalho && r == 0 && info->si_pid != 0)
        g_fimVisto = (opcoes & WNOWAIT) != 0;
    return r;
}

pid_t waitpid(pid_t pid, int *estado, int opcoes)
{
    static auto proxima = Proxima<pid_t (*)(pid_t, int *, int)>("waitpid");
    const pid_t r = proxima(pid, estado, opcoes);
    if (g_trabalho && r > 0)
        g_fimVisto = false;
    return r;
}

int close(int fd)
{
    static auto proxima = Proxima<int (*)(int)>("close");
    static bool esperou = false;
    const char *liberacao = std::getenv("OMBREXA_TESTE_LOG_SALVO");
    if (!liberacao || esperou)
        return proxima(fd);
    char caminho[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), caminho, sizeof caminho - 1);
    const int r = proxima(fd);
    if (n <= 0)
        return r;
    caminho[n] = '\0';
    const char *nome = std::strrchr(caminho, '/');
    nome = nome ? nome + 1 : caminho;
    const std::size_t tamanho = std::strlen(nome);
    const bool log = std::strncmp(nome, "LogAutomatico_", 14) == 0 && tamanho > 4 &&
                     std::strcmp(nome + tamanho - 4, ".log") == 0 && !std::strstr(nome, "_mensagens");
    if (!log)
        return r;
    esperou = true;
    const std::string salvo = std::string(liberacao) + ".salvo";
    const int marca = ::open(salvo.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (marca >= 0)
        proxima(marca);
    for (int i = 0; i < 6000 && ::access(liberacao, F_OK) != 0; ++i) {
        timespec espera{0, 100 * 1000 * 1000};
        ::nanosleep(&espera, nullptr);
    }
    return r;
}

int poll(struct pollfd *fds, nfds_t n, int espera)
{
    static auto proxima = Proxima<int (*)(struct pollfd *, nfds_t, int)>("poll");
    // The job's wait on its stops and its pipe waits on the stops alone while its pipe is held back.
    if (LeituraRetida() && n == 2 && EhPipe(fds[1].fd)) {
        fds[1].revents = 0;
        return proxima(fds, 1, espera);
    }
    const char *pai = std::getenv("OMBREXA_TESTE_POLL_FALHA_PAI");
    if (pai && std::atol(pai) == static_cast<long>(::getppid())) {
        errno = ENOMEM;
        return -1;
    }
    return proxima(fds, n, espera);
}

} // extern "C"
