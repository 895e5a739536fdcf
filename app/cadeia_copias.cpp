#include "app/cadeia_copias.h"

#include "app/parada_sinal.h"
#include "app/status_saida.h"
#include "platform/core/memoria_processo.h"

#include <QFile>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace ombrexa {

namespace {

// The job's pipe in a copy; every next copy has it as descriptor kDescritorPipe.
constexpr char kVariavelPipe[] = "OMBREXA_CADEIA";
constexpr int kDescritorPipe = 3;
// The entries kept by earlier copies of the job, separated by spaces.
constexpr char kVariavelMantidos[] = "OMBREXA_MANTIDOS_CADEIA";

int &Pipe()
{
    static int fd = [] {
        bool ok = false;
        const int n = qEnvironmentVariableIntValue(kVariavelPipe, &ok);
        return ok && n > 2 && ::fcntl(n, F_GETFD) >= 0 ? n : -1;
    }();
    return fd;
}

// What this copy's last run kept.
QList<QByteArray> &MantidosDaExecucao()
{
    static QList<QByteArray> mantidos;
    return mantidos;
}

// One line, written at once: lines of several copies never mix (a pipe takes up to PIPE_BUF bytes whole).
void Relata(const QByteArray &linha)
{
    const int fd = Pipe();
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

TTotaisCopia &TotaisDaCopia()
{
    static TTotaisCopia totais;
    return totais;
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

// What the job waits for: a stop, or a copy that ended.
sigset_t SinaisDoTrabalho()
{
    sigset_t sinais = SinaisParada();
    sigaddset(&sinais, SIGCHLD);
    return sinais;
}

// What the job knows of one copy.
struct Copia {
    pid_t pid = 0;
    bool copia = false;  // known to be a copy (the first one, announced, or it told something)
    bool terminou = false;
    int estado = 0;      // as waitpid gave it
    int status = -1;     // as the copy told it
    int tela = -1;       // 1 with a display, 0 without, -1 not told
    TTotaisCopia totais;
};

class Trabalho {
public:
    // The pipe is read as far as it has lines, never waited on: the stops and the copies' ends come meanwhile.
    Trabalho(pid_t primeira, int leitura) : m_leitura(leitura)
    {
        ::fcntl(m_leitura, F_SETFL, O_NONBLOCK);
        Registro(primeira).copia = true;
    }

    int Espera(const sigset_t &sinais)
    {
        const int sfd = ::signalfd(-1, &sinais, SFD_CLOEXEC | SFD_NONBLOCK);
        bool fim = false;
        while (!fim) {
            pollfd fds[2] = {{sfd, POLLIN, 0}, {m_leitura, POLLIN, 0}};
            if (::poll(fds, m_leitura >= 0 ? 2 : 1, -1) < 0 && errno != EINTR)
                break;
            if (m_leitura >= 0 && fds[1].revents != 0)
                Le();
            signalfd_siginfo info;
            while (::read(sfd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
                const int sinal = static_cast<int>(info.ssi_signo);
                if (sinal != SIGTERM && sinal != SIGINT)
                    continue;
                if (m_sinal == 0)
                    m_sinal = sinal;
                PassaParada(sinal);
            }
            fim = Colhe();
        }
        // Every copy has ended: what is left in the pipe is the last of it.
        if (m_leitura >= 0)
            Le();
        return Status();
    }

private:
    Copia &Registro(pid_t pid)
    {
        for (Copia &c : m_copias)
            if (c.pid == pid)
                return c;
        m_copias.push_back({});
        m_copias.back().pid = pid;
        return m_copias.back();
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
        Copia &c = Registro(pid);
        c.copia = true;
        if (campos.value(0) == "T") {
            c.tela = campos.value(2).toInt();
        } else if (campos.value(0) == "F" && campos.size() >= 7) {
            c.status = campos[2].toInt();
            c.totais = {campos[3].toInt(), campos[4].toInt(), campos[5].toInt(), campos[6].toInt()};
        } else if (campos.value(0) == "I" && m_sinal != 0 && !c.terminou) {
            ::kill(pid, m_sinal); // started while the stop was being passed on
        }
    }

    // The copy at work gets the stop, and so does one handing over to the next (which passes it on too).
    void PassaParada(int sinal)
    {
        for (const Copia &c : m_copias)
            if (c.copia && !c.terminou)
                ::kill(c.pid, sinal);
    }

    // Takes every process that ended (copies whose parents ended are this process's children too); true once none is
    // left. The first copy with a display closes as it always did: the job is that copy alone.
    bool Colhe()
    {
        while (true) {
            int estado = 0;
            const pid_t pid = ::waitpid(-1, &estado, WNOHANG);
            if (pid == 0)
                return false;
            if (pid < 0)
                return errno == ECHILD;
            Copia &c = Registro(pid);
            c.terminou = true;
            c.estado = estado;
            if (pid == m_copias.front().pid && m_copias.front().tela == 1)
                return true;
        }
    }

    static int StatusDe(const Copia &c)
    {
        if (!c.terminou)
            return c.status;
        return WIFSIGNALED(c.estado) ? CodigoSaidaSinal(WTERMSIG(c.estado)) : WEXITSTATUS(c.estado);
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
            if (!c.copia)
                continue;
            const int s = StatusDe(c);
            status << s;
            soma.lidos += c.totais.lidos;
            soma.ignorados += c.totais.ignorados;
            soma.naoLidos += c.totais.naoLidos;
            soma.mantidos += c.totais.mantidos;
            const QString como = c.terminou && WIFSIGNALED(c.estado)
                                     ? QStringLiteral("encerrada pelo sinal %1").arg(NomeSinal(WTERMSIG(c.estado)))
                                     : QStringLiteral("status %1").arg(s);
            copias << QStringLiteral("%1 (pid %2) %3").arg(copias.size() + 1).arg(c.pid).arg(como);
        }
        // A stop ends the job with the stop's status, whatever the copies did with it.
        const int final = m_sinal != 0 ? CodigoSaidaSinal(m_sinal) : StatusDoTrabalho(status);
        QString linha = QStringLiteral("Fim do trabalho, status %1: %2 XML(s) em XMLLidos, %3 ignorado(s) e %4 com "
                                       "erro em XMLNaoLidos, %5 ficaram na pasta.")
                            .arg(final)
                            .arg(soma.lidos)
                            .arg(soma.ignorados)
                            .arg(soma.naoLidos)
                            .arg(soma.mantidos);
        if (m_sinal != 0)
            linha += QStringLiteral(" Parada pedida (%1).").arg(NomeSinal(m_sinal));
        linha += QStringLiteral(" Cópias: ") + copias.join(QStringLiteral("; ")) + QLatin1Char('.');
        std::fprintf(stderr, "%s\n", linha.toLocal8Bit().constData());
        std::fflush(stderr);
        return final;
    }

    std::vector<Copia> m_copias;
    int m_leitura;
    QByteArray m_pendente;
    int m_sinal = 0;
};

} // namespace

int ConduzTrabalho(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(kVariavelPipe)) {
        // A next copy: its pipe must not reach what it starts itself (a browser, the updater), and it leaves the
        // number the next copy gets it under free, so the hand-over has a descriptor to copy there.
        if (int &fd = Pipe(); fd >= 0) {
            const int alto = ::fcntl(fd, F_DUPFD_CLOEXEC, kDescritorPipe + 1);
            if (alto >= 0) {
                ::close(fd);
                fd = alto;
            }
            Relata("I " + Pid());
        }
        return -1;
    }
    if (!Desacompanhado(argc, argv))
        return -1;
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        return -1; // no job then: the program runs as a copy on its own, as it always could
    // Taken from here on by the wait below; the first copy gets them back held as the program holds them until it
    // takes them over.
    const sigset_t sinais = SinaisDoTrabalho();
    sigset_t anterior;
    ::sigprocmask(SIG_BLOCK, &sinais, &anterior);
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    const pid_t primeira = ::fork();
    if (primeira < 0) {
        ::sigprocmask(SIG_SETMASK, &anterior, nullptr);
        ::close(pipe[0]);
        ::close(pipe[1]);
        return -1;
    }
    if (primeira == 0) {
        ::prctl(PR_SET_CHILD_SUBREAPER, 0);
        sigset_t copia;
        const sigset_t paradas = SinaisParada();
        sigorset(&copia, &anterior, &paradas);
        ::sigprocmask(SIG_SETMASK, &copia, nullptr);
        ::close(pipe[0]);
        const int alto = ::fcntl(pipe[1], F_DUPFD_CLOEXEC, kDescritorPipe + 1);
        ::close(pipe[1]);
        qputenv(kVariavelPipe, QByteArray::number(alto));
        return -1;
    }
    ::close(pipe[1]);
    // The password stays with the copies; this process needs none.
    RetiraDoAmbiente("OMBREXA_SENHA_REINICIO");
    return Trabalho(primeira, pipe[0]).Espera(sinais);
}

TLancadorPrograma &LancadorReinicio()
{
    // The next copy is this copy's own child from the first instant, in a session of its own: no launcher process
    // stands between them to take a stop meant for the chain. It starts with the stops held back, so one sent to it
    // before it has taken them over waits for it and ends it as soon as it starts; one sent to this copy goes on to
    // it from the moment its pid is known. Of this copy's open files it gets its standard streams and the job's pipe
    // alone: the database engine's files, opened without close-on-exec, would pile up copy after copy.
    static TLancadorPrograma lancador = [](const QString &programa, const QStringList &argumentos,
                                           const QProcessEnvironment &ambiente) {
        QProcessEnvironment env = ambiente;
        const int pipe = Pipe();
        if (pipe >= 0)
            env.insert(QString::fromLatin1(kVariavelPipe), QString::number(kDescritorPipe));
        else
            env.remove(QString::fromLatin1(kVariavelPipe));
        const QList<QByteArray> mantidos = MantidosDaCadeia() + MantidosDaExecucao();
        if (mantidos.isEmpty())
            env.remove(QString::fromLatin1(kVariavelMantidos));
        else
            env.insert(QString::fromLatin1(kVariavelMantidos), QString::fromLatin1(mantidos.join(' ')));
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
        const sigset_t retidos = SinaisParada();
        sigset_t padrao;
        sigemptyset(&padrao);
        sigaddset(&padrao, SIGPIPE);
        posix_spawnattr_setsigmask(&atributos, &retidos);
        posix_spawnattr_setsigdefault(&atributos, &padrao);
        posix_spawnattr_setflags(&atributos, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
        if (pipe >= 0)
            posix_spawn_file_actions_adddup2(&arquivos, pipe, kDescritorPipe);
        posix_spawn_file_actions_addclosefrom_np(&arquivos, pipe >= 0 ? kDescritorPipe + 1 : kDescritorPipe);
        pid_t pid = 0;
        const int erro = posix_spawn(&pid, argv.front(), &arquivos, &atributos, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&arquivos);
        posix_spawnattr_destroy(&atributos);
        if (erro != 0)
            return false;
        EncaminhaParadaA(pid);
        Relata("I " + QByteArray::number(static_cast<qint64>(pid)));
        return true;
    };
    return lancador;
}

void RelataTela(bool comTela)
{
    Relata("T " + Pid() + (comTela ? " 1" : " 0"));
}

void AnotaTotaisCopia(const TTotaisCopia &totais)
{
    TotaisDaCopia() = totais;
}

void RelataFimCopia(int status)
{
    static bool relatado = false;
    if (relatado)
        return;
    relatado = true;
    const TTotaisCopia &t = TotaisDaCopia();
    Relata("F " + Pid() + ' ' + QByteArray::number(status) + ' ' + QByteArray::number(t.lidos) + ' ' +
           QByteArray::number(t.ignorados) + ' ' + QByteArray::number(t.naoLidos) + ' ' +
           QByteArray::number(t.mantidos));
}

QList<QByteArray> MantidosDaCadeia()
{
    // As the copy before handed it on; read once, the environment stays as it was for the whole copy.
    static const QList<QByteArray> mantidos = [] {
        QList<QByteArray> lista = qgetenv(kVariavelMantidos).split(' ');
        lista.removeAll(QByteArray());
        return lista;
    }();
    return mantidos;
}

void AnotaMantidosDaCadeia(const QList<QByteArray> &entradas)
{
    MantidosDaExecucao() = entradas;
}

} // namespace ombrexa
