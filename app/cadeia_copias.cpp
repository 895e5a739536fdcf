#include "app/cadeia_copias.h"

#include "app/parada_sinal.h"
#include "app/status_saida.h"
#include "app/suspensao_trabalho.h"
#include "platform/core/dialogos.h"
#include "platform/core/memoria_processo.h"
#include "platform/core/programa.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <climits>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/mman.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <thread>
#include <vector>

namespace ombrexa {

namespace {

// The job's variable in a copy's environment: "<pipe>:<file>", each the identity (device.inode) of the descriptor the
// copy gets it under, kDescritorPipe and kDescritorEstado.
constexpr char kVariavelCadeia[] = "OMBREXA_CADEIA";
constexpr int kDescritorPipe = 3;
constexpr int kDescritorEstado = 4;
// Every variable a copy hands on to the next one; none stays in a copy's environment.
constexpr const char *kVariaveisCadeia[] = {kVariavelCadeia, kVariavelDataProcessamento, kVariavelLogAnterior};

// What this process holds of the job it belongs to.
struct Cadeia {
    int pipe = -1;   // the job's pipe, the write end
    int estado = -1; // the job's file: lines "M <entry>" (a kept file) and "G" (rows written), appended by the copies
    QHash<QByteArray, QString> valores;
    QList<QByteArray> mantidos;
    bool gravou = false;
};

Cadeia &Atual()
{
    static Cadeia cadeia;
    return cadeia;
}

// One line, written at once: lines of several copies never mix (a pipe takes up to PIPE_BUF bytes whole).
void Relata(const QByteArray &linha)
{
    const int fd = Atual().pipe;
    if (fd < 0)
        return;
    const QByteArray texto = linha + '\n';
    ssize_t escrito;
    do {
        escrito = ::write(fd, texto.constData(), static_cast<size_t>(texto.size()));
    } while (escrito < 0 && errno == EINTR);
}

QByteArray Pid()
{
    return QByteArray::number(static_cast<qint64>(::getpid()));
}

QByteArray Identidade(int fd)
{
    struct stat info;
    if (::fstat(fd, &info) != 0)
        return QByteArray();
    return QByteArray::number(static_cast<quint64>(info.st_dev)) + '.' +
           QByteArray::number(static_cast<quint64>(info.st_ino));
}

// The descriptor is the one the job's variable names, open as the job opened it: a descriptor 3 or 4 inherited from
// anything else (a start that only inherited the variable) is left alone.
bool Confere(int fd, const QByteArray &identidade, int acesso)
{
    const int modo = ::fcntl(fd, F_GETFL);
    return modo >= 0 && (modo & O_ACCMODE) == acesso && !identidade.isEmpty() && Identidade(fd) == identidade;
}

// Out of the standard descriptors' way and closed on exec: nothing a copy starts gets the job's descriptors, and
// the numbers the next copy gets them under stay free for the hand-over to copy them to.
int Afasta(int fd)
{
    const int alto = ::fcntl(fd, F_DUPFD_CLOEXEC, kDescritorEstado + 1);
    if (alto >= 0)
        ::close(fd);
    return alto >= 0 ? alto : fd;
}

void LeEstado(Cadeia &c)
{
    QByteArray conteudo;
    char bloco[65536];
    off_t posicao = 0;
    ssize_t n;
    while ((n = ::pread(c.estado, bloco, sizeof bloco, posicao)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) {
            conteudo.append(bloco, n);
            posicao += n;
        }
    for (const QByteArray &linha : conteudo.split('\n')) {
        if (linha.startsWith("M ") && linha.size() > 2)
            c.mantidos << linha.mid(2);
        else if (linha == "G")
            c.gravou = true;
    }
}

// The signal the job got and passed on as another ("S <number>" in the job's file), or 0.
int SinalDoTrabalho()
{
    static int sinal = 0;
    const int fd = Atual().estado;
    if (sinal != 0 || fd < 0)
        return sinal;
    QByteArray conteudo;
    char bloco[65536];
    off_t posicao = 0;
    ssize_t n;
    while ((n = ::pread(fd, bloco, sizeof bloco, posicao)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) {
            conteudo.append(bloco, n);
            posicao += n;
        }
    for (const QByteArray &linha : conteudo.split('\n'))
        if (linha.startsWith("S "))
            sinal = linha.mid(2).toInt();
    return sinal;
}

void AnexaEstado(const QByteArray &texto)
{
    const int fd = Atual().estado;
    if (fd < 0 || texto.isEmpty())
        return;
    ::lseek(fd, 0, SEEK_END);
    qsizetype feito = 0;
    while (feito < texto.size()) {
        const ssize_t n = ::write(fd, texto.constData() + feito, static_cast<size_t>(texto.size() - feito));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        feito += n;
    }
}

// Takes what the copy before handed on and clears the chain's variables from the environment (before any thread
// exists). True when this start is a copy of a running job: the variable names the descriptors it has.
bool TomaCadeiaHerdada()
{
    Cadeia &c = Atual();
    const QByteArray cadeia = qgetenv(kVariavelCadeia);
    for (const char *variavel : kVariaveisCadeia) {
        if (variavel != kVariavelCadeia && qEnvironmentVariableIsSet(variavel))
            c.valores.insert(variavel, qEnvironmentVariable(variavel));
        ::unsetenv(variavel);
    }
    if (cadeia.isEmpty())
        return false; // a hand-over of a copy of no job (an attended run's full batch) carries its values alone
    const QList<QByteArray> ids = cadeia.split(':');
    if (ids.size() != 2 || !Confere(kDescritorPipe, ids[0], O_WRONLY) || !Confere(kDescritorEstado, ids[1], O_RDWR)) {
        // Inherited by something that is no copy of that job: none of its values are this start's.
        c.valores.clear();
        return false;
    }
    c.pipe = Afasta(kDescritorPipe);
    c.estado = Afasta(kDescritorEstado);
    LeEstado(c);
    OrigemDaParadaNoTrabalho(SinalDoTrabalho);
    return true;
}

bool Desacompanhado(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray a = QByteArray(argv[i]).toUpper();
        if (a.contains("/AUT=S") || a.contains("/PRO="))
            return true;
    }
    return false;
}

// Signals whose default action would end the job, or stop it (Ctrl+Z: a job stopped by itself would leave its copies,
// each in a session of its own, going on unwatched), and that it takes instead: every one a starter left ignored stays
// so.
bool TomadoPeloTrabalho(int sinal)
{
    switch (sinal) {
    case SIGKILL:
    case SIGSTOP:
    case SIGCHLD:
    case SIGCONT:
    case SIGURG:
    case SIGWINCH: return false;
    default: break;
    }
    struct sigaction atual = {};
    return ::sigaction(sinal, nullptr, &atual) == 0 && atual.sa_handler != SIG_IGN;
}

// What the job waits for: a stop, a close, any other signal that would end it, or a copy that ended.
sigset_t SinaisDoTrabalho()
{
    sigset_t sinais = SinaisParada();
    sigaddset(&sinais, kSinalFechamento);
    sigaddset(&sinais, SIGCHLD);
    const sigset_t paradas = SinaisParada();
    for (int sinal = 1; sinal <= SIGRTMAX; ++sinal)
        if (!sigismember(&paradas, sinal) && sinal != kSinalFechamento && TomadoPeloTrabalho(sinal))
            sigaddset(&sinais, sinal); // refused for the C library's own real-time signals
    return sinais;
}

// What the copies get of a signal the job took: a stop or a close as it came, any other signal as the first stop the
// copies take (the close when the starter left every stop ignored).
int RepasseAsCopias(int sinal)
{
    const sigset_t paradas = SinaisParada();
    if (sinal == kSinalFechamento || sigismember(&paradas, sinal))
        return sinal;
    for (const int parada : {SIGTERM, SIGINT, SIGHUP})
        if (sigismember(&paradas, parada))
            return parada;
    return kSinalFechamento;
}

// A stop of the terminal's (Ctrl+Z, a background job's read or write of it): the job does not stop alone.
bool SuspensaoDoTerminal(int sinal)
{
    return sinal == SIGTSTP || sinal == SIGTTIN || sinal == SIGTTOU;
}

// A copy that ended without the job seeing its end (something else took it) and without telling its status: every
// end of a copy tells it but one no handler runs at, which only SIGKILL brings about.
constexpr int kSinalFimNaoVisto = SIGKILL;

// The XML files in the folder, as a run takes them; -1 when it cannot be opened.
int ArquivosNaPasta(const QString &pasta)
{
    DIR *dir = ::opendir(QFile::encodeName(pasta).constData());
    if (!dir)
        return -1;
    ::closedir(dir);
    return TAtualizaXProd::ContaXMLs(pasta);
}

// What one copy did with the files, as it told the job file by file.
struct TTotaisCopia {
    int lidos = 0;     // to "XMLLidos"
    int ignorados = 0; // to "XMLNaoLidos" as not matching the period, the branches or any invoice
    int naoLidos = 0;  // to "XMLNaoLidos" for any other fault of the document
    int mantidos = 0;  // kept in the folder (by no fault of theirs, or a move that failed)
};

// What the job knows of one copy. The system may give a later copy the pid of one that has ended (its pid space wraps
// on a busy server): the job tells them apart by the reap, after which the pid names the next process that gets it.
struct Copia {
    pid_t pid = 0;
    bool terminou = false; // reaped, by the job or by the copy that started it
    bool visto = true;     // its end was seen (false: it was found gone)
    int estado = 0;        // as waitpid gave it
    int status = -1;       // as the copy told it
    int tela = -1;         // 1 with a display, 0 without, -1 not told
    TTotaisCopia totais;
};

class Trabalho {
public:
    // The pipe is read as far as it has lines, never waited on: the stops and the copies' ends come meanwhile.
    // The job's file (estado) stays open here: the job writes into it the signal it passes on as another.
    Trabalho(pid_t primeira, int leitura, int estado) : m_leitura(leitura), m_estado(estado)
    {
        ::fcntl(m_leitura, F_SETFL, O_NONBLOCK);
        Registro(primeira);
    }

    int Espera(const sigset_t &sinais)
    {
        const int sfd = ::signalfd(-1, &sinais, SFD_CLOEXEC | SFD_NONBLOCK);
        // Without a signalfd, or once poll fails, the stops and the copies' ends are taken with a bounded wait for
        // the signals themselves, and the pipe is read after each: the wait never blocks for good.
        bool semPoll = sfd < 0;
        bool fim = false;
        while (!fim) {
            if (!semPoll) {
                pollfd fds[2] = {{sfd, POLLIN, 0}, {m_leitura, POLLIN, 0}};
                // Bounded: a copy's end that brings no signal (a starter's disposition the job could not undo) is seen
                // at the next look all the same.
                if (::poll(fds, m_leitura >= 0 ? 2 : 1, 1000) < 0 && errno != EINTR)
                    semPoll = true;
                signalfd_siginfo info;
                while (!semPoll && ::read(sfd, &info, sizeof info) == static_cast<ssize_t>(sizeof info))
                    Sinal(static_cast<int>(info.ssi_signo));
            }
            if (semPoll) {
                timespec espera{0, 100 * 1000 * 1000};
                for (int sinal; (sinal = ::sigtimedwait(&sinais, nullptr, &espera)) > 0; espera = {0, 0})
                    Sinal(sinal);
            }
            if (m_leitura >= 0)
                Le();
            fim = Colhe();
        }
        if (sfd >= 0)
            ::close(sfd);
        // Every copy has ended: what is left in the pipe is the last of it.
        if (m_leitura >= 0)
            Le();
        return Status();
    }

private:
    // The copy that holds the pid now: the one of that pid not reaped yet. A pid is nobody else's until this process
    // reaps its holder, and every line of the holder (and its starter's "I") is read before that (Colhe): a line with
    // the pid of a copy reaped earlier is a new copy's.
    Copia *Viva(pid_t pid)
    {
        for (Copia &c : m_copias)
            if (c.pid == pid && !c.terminou)
                return &c;
        return nullptr;
    }

    Copia &Registro(pid_t pid)
    {
        if (Copia *c = Viva(pid))
            return *c;
        m_copias.push_back({});
        m_copias.back().pid = pid;
        return m_copias.back();
    }

    // Anything but a copy's end stops the chain: the copies get it as a stop or a close they take, and the job ends
    // once they have ended, with its last line.
    void Sinal(int sinal)
    {
        if (sinal == SIGCHLD)
            return;
        if (SuspensaoDoTerminal(sinal)) {
            Suspende();
            return;
        }
        if (m_sinal == 0) {
            m_sinal = sinal;
            AnotaSinalRepassado(sinal);
        }
        PassaParada(RepasseAsCopias(sinal));
    }

    // The copies get a stop they take in place of a signal they would not (SIGQUIT, SIGXCPU, ...), and a SIGUSR2 sent
    // to a job that no copy started would reach them as the close an earlier copy passes on: their lines name the
    // signal the job got, which they read in the job's file, written before they get the stop.
    void AnotaSinalRepassado(int sinal)
    {
        const bool fechamentoAnterior = sinal == kSinalFechamento && !ValorDaCadeia(kVariavelLogAnterior).isEmpty();
        if (m_estado < 0 || fechamentoAnterior || (RepasseAsCopias(sinal) == sinal && sinal != kSinalFechamento))
            return;
        const QByteArray linha = "S " + QByteArray::number(sinal) + '\n';
        ::lseek(m_estado, 0, SEEK_END);
        ssize_t escrito;
        do {
            escrito = ::write(m_estado, linha.constData(), static_cast<size_t>(linha.size()));
        } while (escrito < 0 && errno == EINTR);
    }

    // Ctrl+Z stops the whole job, as a person expects, and its continuation (fg, bg, SIGCONT) continues the whole job:
    // the copies stop first, then the job itself, and once it continues, or dies stopped, so do they.
    static void Suspende()
    {
        const TSuspensaoTrabalho suspensao;
        ::kill(::getpid(), SIGSTOP);
    }

    void Le()
    {
        char bloco[4096];
        ssize_t n;
        while ((n = ::read(m_leitura, bloco, sizeof bloco)) > 0) {
            m_pendente.append(bloco, n);
            qsizetype fimLinha;
            while ((fimLinha = m_pendente.indexOf('\n')) >= 0) {
                Interpreta(m_pendente.left(fimLinha).split(' '));
                m_pendente.remove(0, fimLinha + 1);
            }
        }
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
            ::close(m_leitura);
            m_leitura = -1;
        }
    }

    void Interpreta(const QList<QByteArray> &campos)
    {
        const pid_t pid = static_cast<pid_t>(campos.value(1).toLongLong());
        if (pid <= 0)
            return;
        const QByteArray tipo = campos.value(0);
        if (tipo == "X") {
            // Reaped by the copy that started it, which told it before the pid was free again.
            if (Copia *fim = Viva(pid)) {
                fim->terminou = true;
                fim->estado = campos.value(2).toInt();
            }
            return;
        }
        Copia &c = Registro(pid);
        if (tipo == "T") {
            c.tela = campos.value(2).toInt();
        } else if (tipo == "P") {
            m_pasta = QFile::decodeName(QByteArray::fromPercentEncoding(campos.value(2)));
        } else if (tipo == "A" && campos.size() >= 6) {
            c.totais = {campos[2].toInt(), campos[3].toInt(), campos[4].toInt(), campos[5].toInt()};
        } else if (tipo == "F") {
            c.status = campos.value(2).toInt();
        } else if (tipo == "I" && m_sinal != 0) {
            ::kill(pid, RepasseAsCopias(m_sinal)); // started while the stop was being passed on
        }
    }

    // The copy at work gets the stop, and so does one handing over to the next (which passes it on too).
    void PassaParada(int sinal)
    {
        for (const Copia &c : m_copias)
            if (!c.terminou)
                ::kill(c.pid, sinal);
    }

    // Takes every process that ended (copies whose parents ended are this process's children too); true once none is
    // left. The first copy with a display closes as it always did: the job is that copy alone.
    bool Colhe()
    {
        while (true) {
            // Seen ended, but not reaped before the pipe has been read: until then no other process can have its pid,
            // so the lines with it in the pipe are all its own, and the pipe holds every one of them (written before
            // it ended; its starter's "I" before the starter ended and left it to this process).
            siginfo_t fim{};
            if (::waitid(P_ALL, 0, &fim, WEXITED | WNOHANG | WNOWAIT) != 0) {
                if (errno != ECHILD)
                    return false;
                ContaFinsNaoVistos();
                return true;
            }
            if (fim.si_pid == 0)
                return false;
            if (m_leitura >= 0)
                Le();
            int estado = 0;
            if (::waitpid(fim.si_pid, &estado, WNOHANG) != fim.si_pid)
                continue;
            // A process that never said it was a copy, nor was announced, is no copy the job knows of.
            Copia *c = Viva(fim.si_pid);
            if (!c)
                continue;
            c->terminou = true;
            c->estado = estado;
            if (c == &m_copias.front() && c->tela == 1)
                return true;
        }
    }

    // No process is left to reap: a copy the job still counts as running ended where the job could not see it.
    void ContaFinsNaoVistos()
    {
        if (m_leitura >= 0)
            Le();
        for (Copia &c : m_copias)
            if (!c.terminou) {
                c.terminou = true;
                c.visto = false;
                c.estado = kSinalFimNaoVisto;
            }
    }

    // A copy's status is the one it told: a stop that reached it while it ended after telling it (its batch done, the
    // next copy at work) ends that process with the stop's status, which is the job's and not the copy's. A copy that
    // told nothing is told by how it ended.
    static bool Relatou(const Copia &c) { return c.status >= 0; }
    static int StatusDe(const Copia &c)
    {
        if (Relatou(c) || !c.terminou)
            return c.status;
        return WIFSIGNALED(c.estado) ? CodigoSaidaSinal(WTERMSIG(c.estado)) : WEXITSTATUS(c.estado);
    }

    // What waits for the next run is what the folder holds now: the files kept, those a stop, a kill or a failure of
    // the database left untouched, and any delivered meanwhile. The copies' own count stands in only when the folder
    // cannot be opened any more after they worked on it; a job that ended before any copy named its folder (a refused
    // login, a database that failed at the start, a stop during the start-up) says so rather than count nothing.
    QString Restantes(const TTotaisCopia &soma) const
    {
        const int naPasta = m_pasta.isEmpty() ? -1 : ArquivosNaPasta(m_pasta);
        const bool trabalhada = soma.lidos + soma.ignorados + soma.naoLidos + soma.mantidos > 0;
        if (naPasta < 0 && !trabalhada)
            return QStringLiteral("a pasta não foi lida");
        return QStringLiteral("%1 ficaram na pasta").arg(naPasta >= 0 ? naPasta : soma.mantidos);
    }

    int Status() const
    {
        const Copia &primeira = m_copias.front();
        if (primeira.tela == 1)
            return StatusDe(primeira);
        QList<int> status;
        TTotaisCopia soma;
        QStringList copias;
        for (const Copia &c : m_copias) {
            const int s = StatusDe(c);
            status << s;
            soma.lidos += c.totais.lidos;
            soma.ignorados += c.totais.ignorados;
            soma.naoLidos += c.totais.naoLidos;
            soma.mantidos += c.totais.mantidos;
            QString como = QStringLiteral("status %1").arg(s);
            if (!Relatou(c) && !c.visto)
                como = QStringLiteral("terminou sem que o trabalho visse o fim, status %1").arg(s);
            else if (!Relatou(c) && c.terminou && WIFSIGNALED(c.estado))
                como = QStringLiteral("encerrada pelo sinal %1").arg(NomeSinal(WTERMSIG(c.estado)));
            copias << QStringLiteral("%1 (pid %2) %3").arg(copias.size() + 1).arg(c.pid).arg(como);
        }
        // A stop ends the job with the stop's status, whatever the copies did with it; a close with a close's.
        const int final = m_sinal == kSinalFechamento ? int{kSaidaFechamento}
                          : m_sinal != 0              ? CodigoSaidaSinal(m_sinal)
                                                      : StatusDoTrabalho(status);
        QString linha = QStringLiteral("Fim do trabalho, status %1: %2 XML(s) em XMLLidos, %3 ignorado(s) e %4 com "
                                       "erro em XMLNaoLidos, %5.")
                            .arg(final)
                            .arg(soma.lidos)
                            .arg(soma.ignorados)
                            .arg(soma.naoLidos)
                            .arg(Restantes(soma));
        if (m_sinal != 0)
            linha += QStringLiteral(" Parada pedida (%1).").arg(NomeSinal(m_sinal));
        linha += QStringLiteral(" Cópias: ") + copias.join(QStringLiteral("; ")) + QLatin1Char('.');
        std::fprintf(stderr, "%s\n", linha.toLocal8Bit().constData());
        std::fflush(stderr);
        return final;
    }

    std::vector<Copia> m_copias;
    int m_leitura;
    int m_estado;
    QByteArray m_pendente;
    int m_sinal = 0;
    QString m_pasta; // the folder the last copy that said one works on
};

// The wait status waitpid would give of the end waitid saw.
int EstadoDoFim(const siginfo_t &fim)
{
    switch (fim.si_code) {
    case CLD_EXITED: return (fim.si_status & 0xff) << 8;
    case CLD_DUMPED: return (fim.si_status & 0x7f) | 0x80;
    default: return fim.si_status & 0x7f;
    }
}

// The next copy stays this copy's child until this copy ends. One that ends first (killed outright while this copy
// still ends) is reaped here at once: as a zombie it would keep the database engine's locks, whose manager takes it for
// alive, and this copy's own last statements would wait on them for ever. The job hears of that end through the pipe
// before the pid is free again. The thread takes no signal.
void ColheProximaCopia(pid_t pid)
{
    sigset_t todos;
    sigset_t anterior;
    sigfillset(&todos);
    ::pthread_sigmask(SIG_BLOCK, &todos, &anterior);
    std::thread([pid] {
        siginfo_t fim{};
        while (::waitid(P_PID, static_cast<id_t>(pid), &fim, WEXITED | WNOWAIT) != 0)
            if (errno != EINTR)
                return;
        Relata("X " + QByteArray::number(static_cast<qint64>(pid)) + ' ' + QByteArray::number(EstadoDoFim(fim)));
        ::waitpid(pid, nullptr, 0);
    }).detach();
    ::pthread_sigmask(SIG_SETMASK, &anterior, nullptr);
}

// A job started with standard error closed ("2>&-") would lose its last line and every copy's messages to /dev/null:
// they go to a log beside the program instead, which the copies get as their standard error. Opened for appending, so
// the lines the job and its copies write each land whole after the others.
void DesviaErroPadrao()
{
    char executavel[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", executavel, sizeof executavel - 1);
    if (n <= 0)
        return;
    const QString pasta = QFileInfo(QFile::decodeName(QByteArray(executavel, n))).absolutePath();
    const QString arquivo =
        QDir(pasta).filePath(QStringLiteral("LogAutomatico_%1_mensagens.log")
                                 .arg(AgoraLocal().toString(QStringLiteral("yyyyMMddHHmmsszzz"))));
    const int fd = ::open(QFile::encodeName(arquivo).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0)
        return; // nowhere else to tell: the lines go where they went
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
}

} // namespace

int ConduzTrabalho(int argc, char **argv)
{
    if (TomaCadeiaHerdada()) {
        Relata("I " + Pid());
        return -1;
    }
    if (!Desacompanhado(argc, argv))
        return -1;
    if (ErroPadraoFechado())
        DesviaErroPadrao();
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        return -1; // no job then: the program runs as a copy on its own, as it always could
    const int estado = ::memfd_create("ombrexa-cadeia", MFD_CLOEXEC);
    if (estado < 0) {
        ::close(pipe[0]);
        ::close(pipe[1]);
        return -1;
    }
    // A starter that ignored SIGCHLD (an ignore survives exec), or anything in the process that asked for no zombies
    // before this line, would have the kernel reap the copies unseen: the job and every copy take their children's
    // ends as the system's default has them.
    struct sigaction padrao = {};
    padrao.sa_handler = SIG_DFL;
    sigemptyset(&padrao.sa_mask);
    ::sigaction(SIGCHLD, &padrao, nullptr);
    // Taken from here on by the wait below; the first copy gets back all but the stops and the close, held as the
    // program holds them until it takes them over.
    const sigset_t sinais = SinaisDoTrabalho();
    sigset_t anterior;
    ::sigprocmask(SIG_BLOCK, &sinais, &anterior);
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    const pid_t primeira = ::fork();
    if (primeira < 0) {
        ::sigprocmask(SIG_SETMASK, &anterior, nullptr);
        ::close(pipe[0]);
        ::close(pipe[1]);
        ::close(estado);
        return -1;
    }
    if (primeira == 0) {
        ::prctl(PR_SET_CHILD_SUBREAPER, 0);
        sigset_t copia;
        const sigset_t paradas = SinaisDaCopia();
        sigorset(&copia, &anterior, &paradas);
        ::sigprocmask(SIG_SETMASK, &copia, nullptr);
        ::close(pipe[0]);
        Atual().pipe = Afasta(pipe[1]);
        Atual().estado = Afasta(estado);
        OrigemDaParadaNoTrabalho(SinalDoTrabalho);
        return -1;
    }
    ::close(pipe[1]);
    // The password stays with the copies; this process needs none.
    RetiraDoAmbiente("OMBREXA_SENHA_REINICIO");
    return Trabalho(primeira, pipe[0], estado).Espera(sinais);
}

TLancadorPrograma &LancadorReinicio()
{
    // The next copy is this copy's own child from the first instant, in a session of its own: no launcher process
    // stands between them to take a stop meant for the chain. It starts with the stops held back, so one sent to it
    // before it has taken them over waits for it and ends it as soon as it starts; one sent to this copy goes on to
    // it from the moment its pid is known. Of this copy's open files it gets its standard streams and the job's pipe
    // and file alone: the database engine's files, opened without close-on-exec, would pile up copy after copy. A
    // standard output closed at the job's start stays closed, so each copy saves its lines as the first one does
    // instead of writing them into /dev/null.
    static TLancadorPrograma lancador = [](const QString &programa, const QStringList &argumentos,
                                           const QProcessEnvironment &ambiente) {
        QProcessEnvironment env = ambiente;
        env.remove(QString::fromLatin1(kVariavelCadeia));
        const Cadeia &cadeia = Atual();
        const bool naCadeia = cadeia.pipe >= 0 && cadeia.estado >= 0;
        if (naCadeia)
            env.insert(QString::fromLatin1(kVariavelCadeia),
                       QString::fromLatin1(Identidade(cadeia.pipe) + ':' + Identidade(cadeia.estado)));
        std::vector<QByteArray> textos{QFile::encodeName(programa)};
        for (const QString &a : argumentos)
            textos.push_back(a.toLocal8Bit());
        const std::size_t nArgs = textos.size();
        for (const QString &v : env.toStringList())
            textos.push_back(v.toLocal8Bit());
        std::vector<char *> argv;
        std::vector<char *> envp;
        for (std::size_t i = 0; i < textos.size(); ++i)
            (i < nArgs ? argv : envp).push_back(textos[i].data());
        argv.push_back(nullptr);
        envp.push_back(nullptr);

        posix_spawnattr_t atributos;
        if (posix_spawnattr_init(&atributos) != 0)
            return false;
        posix_spawn_file_actions_t arquivos;
        if (posix_spawn_file_actions_init(&arquivos) != 0) {
            posix_spawnattr_destroy(&atributos);
            return false;
        }
        const sigset_t retidos = SinaisDaCopia();
        sigset_t padrao;
        sigemptyset(&padrao);
        sigaddset(&padrao, SIGPIPE);
        posix_spawnattr_setsigmask(&atributos, &retidos);
        posix_spawnattr_setsigdefault(&atributos, &padrao);
        posix_spawnattr_setflags(&atributos, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
        if (SaidaPadraoFechada())
            posix_spawn_file_actions_addclose(&arquivos, STDOUT_FILENO);
        // Both sit above kDescritorEstado (Afasta), so neither copy overwrites the other.
        if (naCadeia) {
            posix_spawn_file_actions_adddup2(&arquivos, cadeia.pipe, kDescritorPipe);
            posix_spawn_file_actions_adddup2(&arquivos, cadeia.estado, kDescritorEstado);
        }
        posix_spawn_file_actions_addclosefrom_np(&arquivos, naCadeia ? kDescritorEstado + 1 : kDescritorPipe);
        pid_t pid = 0;
        const int erro = posix_spawn(&pid, argv.front(), &arquivos, &atributos, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&arquivos);
        posix_spawnattr_destroy(&atributos);
        if (erro != 0)
            return false;
        EncaminhaParadaA(pid);
        Relata("I " + QByteArray::number(static_cast<qint64>(pid)));
        ColheProximaCopia(pid);
        return true;
    };
    return lancador;
}

void RelataTela(bool comTela)
{
    Relata("T " + Pid() + (comTela ? " 1" : " 0"));
}

void RelataPastaDaExecucao(const QString &pasta)
{
    if (pasta.isEmpty())
        return;
    const QByteArray linha = "P " + Pid() + ' ' + QFile::encodeName(QDir(pasta).absolutePath()).toPercentEncoding();
    // A longer line could mix with another copy's; the job then goes by the copies' own word.
    if (linha.size() < PIPE_BUF)
        Relata(linha);
}

void RelataArquivoAssentado(TAtualizaXProd::TDestino destino, bool ignorado)
{
    static TTotaisCopia totais;
    using TDestino = TAtualizaXProd::TDestino;
    switch (destino) {
    case TDestino::Lidos: ++totais.lidos; break;
    case TDestino::NaoLidos: ++(ignorado ? totais.ignorados : totais.naoLidos); break;
    case TDestino::Mantido:
    case TDestino::NaoMovido: ++totais.mantidos; break;
    default: return;
    }
    // The copy's totals so far: the last line the job got of a copy killed later holds every file it settled.
    Relata("A " + Pid() + ' ' + QByteArray::number(totais.lidos) + ' ' + QByteArray::number(totais.ignorados) + ' ' +
           QByteArray::number(totais.naoLidos) + ' ' + QByteArray::number(totais.mantidos));
}

void RelataFimCopia(int status)
{
    static bool relatado = false;
    if (relatado)
        return;
    relatado = true;
    Relata("F " + Pid() + ' ' + QByteArray::number(status));
}

QString ValorDaCadeia(const char *variavel)
{
    return Atual().valores.value(variavel);
}

QList<QByteArray> MantidosDaCadeia()
{
    return Atual().mantidos;
}

void AnotaMantidosDaCadeia(const QList<QByteArray> &entradas)
{
    QByteArray texto;
    for (const QByteArray &entrada : entradas)
        texto += "M " + entrada + '\n';
    AnexaEstado(texto);
}

bool GravouNaCadeia()
{
    return Atual().gravou;
}

void AnotaGravouNaCadeia(bool gravou)
{
    if (gravou)
        AnexaEstado("G\n");
}

} // namespace ombrexa
