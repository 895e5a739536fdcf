/*
 * Runs a private Firebird server for tests. The constructor first builds a temporary root: links
 * to the system engine files, a copied character-set module and an empty databases.conf. It then
 * creates a security database through isql-fb with SYSDBA and a test user, and makes up to three
 * attempts to fork the server binary and poll until it listens on a free loopback port. The
 * child's pid in m_pid is the shared state: Ativo reaps it, Derruba and the destructor signal it
 * and wait for it, and Congela and Retoma stop and continue it. Compartilhado keeps one instance
 * per process and remembers the message of a failed start. The server writes its output to
 * servidor.log in the root, and the tail of that file is added to start-failure reasons.
 */
#include "tests/support/servidor_firebird.h"

#include "platform/core/exception.h"
#include "tests/support/esperas_teste.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QStandardPaths>
#include <QThread>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// The environment of this process, copied in Inicia to build the child's envp before fork.
extern char **environ;

namespace ombrexa::teste {

namespace {

// The start wait follows the tests' machine wait; the end wait is how long Encerra waits after its
// signal before it sends SIGKILL.
constexpr int kEsperaInicioMs = kEsperaMaquinaMs;
constexpr int kEsperaFimMs = 10000;

// Four random 16-bit values, each as four zero-padded hex digits, give a 16-character password;
// 0x0a3f, for example, adds "0a3f".
QString SenhaAleatoria()
{
    QString senha;
    for (int i = 0; i < 4; ++i)
        senha += QStringLiteral("%1").arg(QRandomGenerator::system()->generate() & 0xffff, 4, 16, QLatin1Char('0'));
    return senha;
}

// A port nobody listens on now. The server may still lose it to another process before it binds; Inicia tries again.
int PortaLivre()
{
    // Binding to port 0 lets the kernel choose a port, and getsockname reads that port back. Any
    // failure returns 0, which Inicia reports as no free port.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return 0;
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t tamanho = sizeof endereco;
    int porta = 0;
    if (::bind(s, reinterpret_cast<sockaddr *>(&endereco), sizeof endereco) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr *>(&endereco), &tamanho) == 0)
        porta = ntohs(endereco.sin_port);
    ::close(s);
    return porta;
}

// The connect succeeds only when something accepts on loopback at that port; Inicia uses this
// cheap check first while it polls.
bool Escutando(int porta)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return false;
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    endereco.sin_port = htons(static_cast<uint16_t>(porta));
    const bool ok = ::connect(s, reinterpret_cast<sockaddr *>(&endereco), sizeof endereco) == 0;
    ::close(s);
    return ok;
}

// True when the process itself listens on the port: another program (another test's server, say) that took the
// port first must not pass for ours.
bool EscutaNaPorta(pid_t pid, int porta)
{
    // Each row of /proc/net/tcp gives the local address as hex IP:hex port in upper case, so port
    // 3050 is matched by the suffix ":0BEA". Field 3 is the state and field 9 is the socket inode.
    QFile tabela(QStringLiteral("/proc/net/tcp"));
    if (!tabela.open(QIODevice::ReadOnly))
        return false;
    QSet<QString> soquetes;
    const QString sufixo = QStringLiteral(":%1").arg(porta, 4, 16, QLatin1Char('0')).toUpper();
    for (const QByteArray &linha : tabela.readAll().split('\n')) {
        // simplified collapses the padding, so a split on single spaces yields the fields by
        // position.
        const QStringList campos = QString::fromLatin1(linha).simplified().split(QLatin1Char(' '));
        // local address, state 0A (listening), inode
        if (campos.size() > 9 && campos[1].endsWith(sufixo) && campos[3] == QLatin1String("0A"))
            soquetes.insert(QStringLiteral("socket:[%1]").arg(campos[9]));
    }
    // A descriptor of a socket links to "socket:[inode]", and the last path part of that link is
    // compared with the inodes of the listening sockets.
    const QDir descritores(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString &fd : descritores.entryList(QDir::System | QDir::NoDotAndDotDot)) {
        if (soquetes.contains(QFile::symLinkTarget(descritores.filePath(fd)).section(QLatin1Char('/'), -1)))
            return true;
    }
    return false;
}

// Throws EInOutError when the file cannot be opened or when fewer bytes are written than given.
void Grava(const QString &caminho, const QByteArray &conteudo)
{
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(conteudo) != conteudo.size())
        throw EInOutError(QStringLiteral("Não foi possível gravar [%1]: %2").arg(caminho, f.errorString()));
}

} // namespace

// Order matters: the root and the binary are checked, then the files are prepared and the security
// database is created, and only then is the server started. m_binario is kept in file-name
// encoding for execve.
ServidorFirebird::ServidorFirebird(const QString &binario)
    : m_binario(QFile::encodeName(binario)), m_senhaSysdba(SenhaAleatoria()), m_senhaTeste(SenhaAleatoria())
{
    if (!m_raiz.isValid())
        throw EInOutError(QStringLiteral("Servidor Firebird de teste: pasta temporária indisponível."));
    if (!QFile::exists(binario))
        throw Exception(QStringLiteral("Servidor Firebird de teste: [%1] não está instalado (pacote firebird3.0-server, "
                                       "instalado por scripts/deps.sh).")
                            .arg(binario));
    PreparaRaiz();
    CriaBancoSeguranca();
    QString motivo;
    // Each attempt takes a new port, because the port PortaLivre found can be taken before the
    // server binds it. Only the last attempt's reason is reported.
    for (int tentativa = 0; tentativa < 3; ++tentativa) {
        if (Inicia(motivo))
            return;
    }
    throw Exception(QStringLiteral("Servidor Firebird de teste não iniciou: ") + motivo);
}

ServidorFirebird::~ServidorFirebird()
{
    // SIGTERM gives the server a normal stop; Encerra turns to SIGKILL if the server is still
    // running after kEsperaFimMs.
    Encerra(SIGTERM);
}

ServidorFirebird &ServidorFirebird::Compartilhado()
{
    // Built on first call and destroyed at program exit. Once falha holds a message, later calls
    // throw it without trying again.
    static std::unique_ptr<ServidorFirebird> servidor;
    static QString falha;
    if (!servidor && falha.isEmpty()) {
        try {
            servidor = std::make_unique<ServidorFirebird>();
        } catch (const Exception &e) {
            falha = e.Message();
        }
    }
    if (!servidor)
        throw Exception(falha);
    return *servidor;
}

QString ServidorFirebird::Endereco(const QString &arquivo) const
{
    return QStringLiteral("127.0.0.1/%1:%2").arg(m_porta).arg(arquivo);
}

bool ServidorFirebird::Ativo() const
{
    // waitpid with WNOHANG returns 0 while the child runs, and returns its pid (reaping it) once
    // it has ended; any other result marks the server as gone. This is why m_pid is mutable.
    if (m_pid > 0 && ::waitpid(m_pid, nullptr, WNOHANG) != 0)
        m_pid = -1;
    return m_pid > 0;
}

void ServidorFirebird::Derruba()
{
    // SIGKILL cannot be caught, so the server closes nothing itself; Encerra still waits for the
    // process and reaps it.
    Encerra(SIGKILL);
}

void ServidorFirebird::Congela()
{
    // SIGSTOP cannot be ignored: the process and its sockets stay in place but nothing is served
    // until SIGCONT.
    if (m_pid > 0)
        ::kill(m_pid, SIGSTOP);
}

void ServidorFirebird::Retoma()
{
    if (m_pid > 0)
        ::kill(m_pid, SIGCONT);
}

// The engine files are the system's; only the configuration is ours. The lock folder keeps this server apart from
// the embedded engine of the tests and from any system service. The character-set module is a copy: the engine
// will not load it through a link, and databases in WIN1252 or ISO8859_1 would be refused.
void ServidorFirebird::PreparaRaiz()
{
    // The engine reads these from the root that FIREBIRD names, so the root mirrors the system
    // root's layout.
    const QDir raiz(m_raiz.path());
    const QDir sistema(QStringLiteral(OMBREXA_FIREBIRD_SYSTEM_ROOT));
    for (const char *entrada : {"plugins", "lib", "UDF", "firebird.msg", "plugins.conf", "intl/fbintl.conf"}) {
        const QString nome = QString::fromLatin1(entrada);
        // mkpath creates the parent of each entry, such as "intl" for intl/fbintl.conf. Entries
        // missing from the system are skipped.
        raiz.mkpath(QFileInfo(raiz.filePath(nome)).path());
        if (QFile::exists(sistema.filePath(nome)))
            QFile::link(sistema.filePath(nome), raiz.filePath(nome));
    }
    const QString modulo = QStringLiteral("intl/libfbintl.so");
    // A module missing from the system is skipped; a copy that fails throws.
    if (QFile::exists(sistema.filePath(modulo)) && !QFile::copy(sistema.filePath(modulo), raiz.filePath(modulo)))
        throw Exception(QStringLiteral("Servidor Firebird de teste: não foi possível copiar ") + sistema.filePath(modulo));
    raiz.mkpath(QStringLiteral("lock"));
    // The root gets its own empty alias file instead of a link to the system's.
    Grava(raiz.filePath(QStringLiteral("databases.conf")), QByteArray());
}

void ServidorFirebird::CriaBancoSeguranca()
{
    const QDir raiz(m_raiz.path());
    // This first firebird.conf only names the security database, so that isql-fb working on the
    // root creates and uses it. Inicia later rewrites the whole file.
    Grava(raiz.filePath(QStringLiteral("firebird.conf")),
          QStringLiteral("SecurityDatabase = %1\n").arg(raiz.filePath(QStringLiteral("security3.fdb"))).toUtf8());
    const QString script = raiz.filePath(QStringLiteral("seguranca.sql"));
    // The script creates the security database itself, then both users with Srp. The test user is
    // granted create database so tests can make their own databases as that user.
    Grava(script, QStringLiteral("create database '%1';\n"
                                 "create user SYSDBA password '%2' using plugin Srp;\n"
                                 "create user %3 password '%4' using plugin Srp;\n"
                                 "grant create database to user %3;\n"
                                 "commit;\n")
                      .arg(raiz.filePath(QStringLiteral("security3.fdb")), m_senhaSysdba, UsuarioTeste(), m_senhaTeste)
                      .toUtf8());
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    if (isql.isEmpty())
        throw Exception(QStringLiteral("Servidor Firebird de teste: isql-fb não encontrado (pacote firebird3.0-utils)."));
    QProcess p;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    // Inherited credentials are dropped so they cannot reach isql-fb. The FIREBIRD variables point
    // the engine at the root, its lock folder and its temporary files.
    ambiente.remove(QStringLiteral("ISC_USER"));
    ambiente.remove(QStringLiteral("ISC_PASSWORD"));
    ambiente.insert(QStringLiteral("FIREBIRD"), raiz.path());
    ambiente.insert(QStringLiteral("FIREBIRD_LOCK"), raiz.filePath(QStringLiteral("lock")));
    ambiente.insert(QStringLiteral("FIREBIRD_TMP"), raiz.path());
    p.setProcessEnvironment(ambiente);
    p.setProcessChannelMode(QProcess::MergedChannels);
    // -b stops the script at its first error, which makes the exit code nonzero.
    p.start(isql, {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                   QStringLiteral("-i"), script});
    // A run that times out is killed. Its output is read in both cases, and the script, which
    // holds the passwords, is removed before any throw.
    const bool terminou = p.waitForFinished(kEsperaMaquinaMs);
    if (!terminou)
        p.kill();
    const QString saida = QString::fromLocal8Bit(p.readAll()).trimmed();
    QFile::remove(script);
    if (!terminou)
        throw Exception(QStringLiteral("Servidor Firebird de teste: o isql-fb que cria o banco de segurança não "
                                       "terminou em %1 s: ")
                            .arg(kEsperaMaquinaMs / 1000) +
                        saida);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw Exception(QStringLiteral("Servidor Firebird de teste: banco de segurança não criado: ") + saida);
}

bool ServidorFirebird::Inicia(QString &motivo)
{
    const QDir raiz(m_raiz.path());
    // A fresh port on each attempt.
    m_porta = PortaLivre();
    if (m_porta == 0) {
        motivo = QStringLiteral("nenhuma porta livre em 127.0.0.1");
        return false;
    }
    // The whole configuration is rewritten for this port, binding loopback only and authenticating
    // with Srp against the root's security database.
    Grava(raiz.filePath(QStringLiteral("firebird.conf")),
          QStringLiteral("ServerMode = Super\n"
                         "RemoteServicePort = %1\n"
                         "RemoteBindAddress = 127.0.0.1\n"
                         "SecurityDatabase = %2\n"
                         "AuthServer = Srp\n"
                         "UserManager = Srp\n"
                         "GuardianOption = 0\n")
              .arg(m_porta)
              .arg(raiz.filePath(QStringLiteral("security3.fdb")))
              .toUtf8());

    // Everything the child needs is built before fork: between fork and exec only plain system calls are safe.
    std::vector<QByteArray> variaveis;
    // Drops the variables that are set below and any inherited credentials, so the child sees only
    // the root's settings.
    for (char **e = environ; *e; ++e) {
        const QByteArray v(*e);
        if (!v.startsWith("FIREBIRD=") && !v.startsWith("FIREBIRD_LOCK=") && !v.startsWith("FIREBIRD_TMP=") &&
            !v.startsWith("ISC_USER=") && !v.startsWith("ISC_PASSWORD="))
            variaveis.push_back(v);
    }
    variaveis.push_back("FIREBIRD=" + QFile::encodeName(raiz.path()));
    variaveis.push_back("FIREBIRD_LOCK=" + QFile::encodeName(raiz.filePath(QStringLiteral("lock"))));
    variaveis.push_back("FIREBIRD_TMP=" + QFile::encodeName(raiz.path()));
    // envp points into variaveis, which stays alive and unresized until execve.
    std::vector<char *> envp;
    for (QByteArray &v : variaveis)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    char *argv[] = {m_binario.data(), nullptr};
    const QByteArray saida = QFile::encodeName(raiz.filePath(QStringLiteral("servidor.log")));
    // O_APPEND keeps the log of earlier attempts. O_CLOEXEC keeps these descriptors out of the
    // server except as the dup2 copies on 0, 1 and 2.
    const int arquivoSaida = ::open(saida.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    const int nulo = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    // The pid is taken before fork so that the child can tell whether this process is still its
    // parent.
    const pid_t pai = ::getpid();

    // In the child, PR_SET_PDEATHSIG kills the server when this process dies. The getppid check
    // covers a parent that died before prctl took effect. Exit code 127 marks a failed exec.
    m_pid = ::fork();
    if (m_pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != pai)
            ::_exit(127);
        ::dup2(nulo, 0);
        ::dup2(arquivoSaida, 1);
        ::dup2(arquivoSaida, 2);
        ::execve(m_binario.constData(), argv, envp.data());
        ::_exit(127);
    }
    ::close(arquivoSaida);
    ::close(nulo);
    // The descriptors are closed above even when fork failed.
    if (m_pid < 0) {
        motivo = QStringLiteral("fork falhou");
        return false;
    }
    // Polls every 50 ms: a child that has exited fails the attempt with its status and log tail,
    // and an open port is checked to belong to the child.
    for (int esperado = 0; esperado < kEsperaInicioMs; esperado += 50) {
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            motivo = QStringLiteral("o processo terminou (status %1) na porta %2: %3")
                         .arg(status)
                         .arg(m_porta)
                         .arg(SaidaServidor());
            return false;
        }
        if (Escutando(m_porta)) {
            if (EscutaNaPorta(m_pid, m_porta))
                return true;
            // Our server is killed as well, so the next attempt starts clean on a new port.
            motivo = QStringLiteral("a porta %1 foi tomada por outro programa").arg(m_porta);
            Encerra(SIGKILL);
            return false;
        }
        QThread::msleep(50);
    }
    // Timed out: the reason carries the log tail, and the silent server is killed.
    motivo = QStringLiteral("a porta %1 não respondeu em %2 s: %3").arg(m_porta).arg(kEsperaInicioMs / 1000).arg(SaidaServidor());
    Encerra(SIGKILL);
    return false;
}

// Repeated calls do nothing once m_pid is -1. The process is polled every 20 ms, up to 500 times
// for 10 s, then killed and awaited without a limit.
void ServidorFirebird::Encerra(int sinal)
{
    if (m_pid <= 0)
        return;
    ::kill(m_pid, sinal);
    for (int esperado = 0; esperado < kEsperaFimMs; esperado += 20) {
        if (::waitpid(m_pid, nullptr, WNOHANG) != 0) {
            m_pid = -1;
            return;
        }
        ::usleep(20000);
    }
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

QString ServidorFirebird::SaidaServidor() const
{
    QFile f(QDir(m_raiz.path()).filePath(QStringLiteral("servidor.log")));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    // Only the last 2000 characters of the trimmed log.
    return QString::fromLocal8Bit(f.readAll()).trimmed().right(2000);
}

} // namespace ombrexa::teste
