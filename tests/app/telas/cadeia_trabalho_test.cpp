// The job a scheduler starts, run by the real program over a backlog: a chain of copies of 50 files each, whose
// first process waits for the last copy and ends with the job's status; files kept at the head of the folder hold
// nothing behind them and are not tried again unless delivered anew; a limit on open files does not break the chain; a
// hang-up ignored at the start stays ignored.

#include "app/status_saida.h"
#include "app/telas/frm_atualiza_dados.h"
#include "ferramentas/cenario_demo.h"
#include "tests/app/telas/programa_teste.h"
#include "tests/app/telas/tela_com_gerenciador.h"
#include "tests/app/telas/usuario_restrito.h"
#include "tests/support/banco_teste.h"
#include "util/cp1252.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QThread>
#include <algorithm>
#include <memory>
#include <optional>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace ombrexa;
using teste::NotasEmUso;
using teste::ProgramaTeste;
using teste::UsuarioRestrito;

namespace {

const QStringList kAutomatico{QStringLiteral("/USU=DEMO"), QStringLiteral("/SEN=DEMO"), QStringLiteral("/AUT=S")};

// A demo workspace whose invoices wait on another transaction's lock one second.
struct Area : teste::AreaDemo {
    explicit Area(int notas) : AreaDemo(notas), banco(BancoDemo(Dados()))
    {
        const QString conexao = QDir(Dados()).filePath(QStringLiteral("conexao.dat"));
        GravaLinhasArquivoTexto(conexao, LeLinhasArquivoTexto(conexao) << QStringLiteral("[TEMPO_LOCK]=1"));
    }

    QString banco;
};

// The job's last line on standard error.
QString UltimaLinha(const ProgramaTeste::Saida &s)
{
    return s.erro.trimmed().split(QLatin1Char('\n')).last();
}

// How unshare gives the test a pid namespace of its own whose next pid can be set (ns_last_pid): as root, or as the
// root of a user namespace. Empty when the kernel refuses both; `recusas` then says why.
QStringList NamespaceDePids(QString &recusas)
{
    const QList<QStringList> formas{
        {QStringLiteral("--pid"), QStringLiteral("--fork"), QStringLiteral("--mount-proc")},
        {QStringLiteral("--user"), QStringLiteral("--map-root-user"), QStringLiteral("--pid"), QStringLiteral("--fork"),
         QStringLiteral("--mount-proc")}};
    for (const QStringList &forma : formas) {
        QProcess p;
        const QString prova = QStringLiteral("echo 1 > /proc/sys/kernel/ns_last_pid");
        p.start(QStringLiteral("unshare"), forma + QStringList{QStringLiteral("sh"), QStringLiteral("-c"), prova});
        if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return forma;
        recusas += QStringLiteral("unshare %1: %2 %3\n")
                       .arg(forma.join(QLatin1Char(' ')), p.errorString(),
                            QString::fromLocal8Bit(p.readAllStandardError()).trimmed());
    }
    return {};
}

// The job among the program's processes: the one whose parent is none of them.
pid_t ProcessoDoTrabalho(const ProgramaTeste &programa)
{
    const QList<pid_t> processos = programa.Processos();
    for (const pid_t pid : processos) {
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &linha : status.readAll().split('\n'))
            if (linha.startsWith("PPid:") && !processos.contains(static_cast<pid_t>(linha.mid(5).trimmed().toInt())))
                return pid;
    }
    return 0;
}

// The first copy: the job's child from the start, once it is there (0 if the job ended first).
pid_t PrimeiraCopia(const ProgramaTeste &programa, QProcess &trabalho)
{
    QList<pid_t> iniciais;
    while ((iniciais = programa.Processos()).size() < 2 && teste::AindaRodando(trabalho, 1)) {
    }
    iniciais.removeAll(static_cast<pid_t>(trabalho.processId()));
    return iniciais.size() == 1 ? iniciais.first() : 0;
}

// The one process of the program that is none of those named (0 when there is not exactly one).
pid_t OutraCopia(const ProgramaTeste &programa, const QList<pid_t> &conhecidos)
{
    QList<pid_t> copias = programa.Processos();
    for (const pid_t pid : conhecidos)
        copias.removeAll(pid);
    return copias.size() == 1 ? copias.first() : 0;
}

// The environment that holds every copy of the job right after it started the next one, before the job hears of it,
// until the file `liberacao` exists.
QProcessEnvironment RetencaoAposEntrega(const QString &liberacao)
{
    QProcessEnvironment retencao;
    retencao.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(OMBREXA_FALHAS_SISTEMA));
    retencao.insert(QStringLiteral("OMBREXA_TESTE_ESPERA_APOS_ENTREGA"), QStringLiteral("600"));
    retencao.insert(QStringLiteral("OMBREXA_TESTE_FIM_ESPERA"), liberacao);
    return retencao;
}

// The first and second copies of a job whose second copy waits on held invoices: once the job's output says an invoice
// is in use by another transaction, the second copy (the program's process that is neither the job nor the first
// copy) is killed outright at work. Either pid is 0 when that copy never came.
struct CopiasMortas {
    pid_t primeira = 0;
    pid_t segunda = 0;
};
CopiasMortas MataSegundaCopiaNaEspera(const ProgramaTeste &programa, QProcess &trabalho)
{
    CopiasMortas c;
    c.primeira = PrimeiraCopia(programa, trabalho);
    if (c.primeira == 0)
        return c;
    QByteArray saida;
    while (!saida.contains("em uso por outra transação") && trabalho.waitForReadyRead(teste::kEsperaMaquinaMs))
        saida += trabalho.readAllStandardOutput();
    if (!saida.contains("em uso por outra transação"))
        return c;
    c.segunda = OutraCopia(programa, {static_cast<pid_t>(trabalho.processId()), c.primeira});
    if (c.segunda != 0 && ::kill(c.segunda, SIGKILL) != 0)
        c.segunda = 0;
    return c;
}

// Sends the signal to the job (or to every process of it) while its second copy is at work, and checks that the copy
// stopped there and the job ended with that status and a last line that says so.
// `nome`, when given: the signal's name every line of the stop gives (the copy's too, though it got the stop as another
// signal), and the count of files its message gives leaves the kept one out.
void ConfereParadaNaSegundaCopia(int sinal, bool todos, int status, const QString &nome = QString())
{
    Area a(120);
    // The second copy is slowed down by invoices held one second each, so the stop finds it at work.
    const NotasEmUso emUso(a.banco, a.Arquivos().mid(60, 20));
    auto p = a.programa.Inicia(kAutomatico, a.area.path(), ChaveDemo(a.Dados()));
    // The second copy has come to the held invoices.
    QByteArray saida;
    while (!saida.contains("em uso por outra transação") && p->waitForReadyRead(teste::kEsperaMaquinaMs))
        saida += p->readAllStandardOutput();
    ASSERT_TRUE(saida.contains("em uso por outra transação")) << "the second copy never came to the held invoices";
    // The job itself holds nothing but its standard streams and what it hears the copies and the stops on: no
    // database, no engine's lock file, no folder.
    for (const QFileInfo &aberto : QDir(QStringLiteral("/proc/%1/fd").arg(p->processId())).entryInfoList(QDir::System)) {
        const QString alvo = aberto.symLinkTarget();
        EXPECT_FALSE(alvo.startsWith(a.area.path()) || alvo.startsWith(QStringLiteral("/tmp/firebird")) ||
                     alvo.endsWith(QStringLiteral(".fdb")))
            << alvo.toStdString();
    }
    const QList<pid_t> alvos = todos ? a.programa.Processos() : QList<pid_t>{static_cast<pid_t>(p->processId())};
    for (const pid_t alvo : alvos)
        ASSERT_EQ(::kill(alvo, sinal), 0);
    const ProgramaTeste::Saida s = ProgramaTeste::Termina(*p);
    EXPECT_FALSE(a.programa.Rodando()) << "a copy went on after the job ended";
    EXPECT_EQ(s.codigo, status) << s.erro.toStdString();
    const int feitos = static_cast<int>(a.Arquivos(QStringLiteral("XMLLidos")).size());
    EXPECT_EQ(feitos, 60) << "the second copy went on after the stop\n" << s.erro.toStdString();
    EXPECT_EQ(feitos + a.Arquivos().size(), 120);
    EXPECT_TRUE(UltimaLinha(s).contains(QStringLiteral("Parada pedida"))) << UltimaLinha(s).toStdString();
    EXPECT_TRUE(UltimaLinha(s).startsWith(QStringLiteral("Fim do trabalho, status %1: %2 XML(s) em XMLLidos, 0 "
                                                         "ignorado(s) e 0 com erro em XMLNaoLidos, %3 ficaram na pasta.")
                                              .arg(status)
                                              .arg(feitos)
                                              .arg(a.Arquivos().size())))
        << UltimaLinha(s).toStdString();
    if (nome.isEmpty())
        return;
    const QString tudo = s.saida + s.erro;
    EXPECT_TRUE(UltimaLinha(s).contains(QStringLiteral(" Parada pedida (%1). ").arg(nome))) << UltimaLinha(s).toStdString();
    EXPECT_TRUE(tudo.contains(QStringLiteral("Processo interrompido (sinal %1 recebido): %2 XMLs processados, os demais "
                                             "ficam na pasta.")
                                  .arg(nome)
                                  .arg(feitos - 50)))
        << tudo.toStdString();
    EXPECT_FALSE(tudo.contains(QStringLiteral("sinal SIGTERM recebido"))) << tudo.toStdString();
    EXPECT_FALSE(tudo.contains(QStringLiteral("cópia anterior"))) << tudo.toStdString();
}

} // namespace

// An invoice held by another transaction in the second copy's batch: the scheduler's process ends after the last
// copy, with the kept file's status, and its last line tells the job's totals and each copy's status.
TEST(CadeiaDoTrabalho, AFaultInTheSecondCopyIsTheJobsStatus)
{
    Area a(60);
    const QStringList arquivos = a.Arquivos();
    ASSERT_EQ(arquivos.size(), 60);
    const NotasEmUso emUso(a.banco, {arquivos[54]});

    const ProgramaTeste::Saida s = a.Executa();
    EXPECT_FALSE(a.programa.Rodando()) << "the job ended before its last copy";
    EXPECT_EQ(s.codigo, kSaidaArquivosMantidos) << s.erro.toStdString();
    const QString ultima = UltimaLinha(s);
    EXPECT_TRUE(ultima.startsWith(QStringLiteral("Fim do trabalho, status 16: 59 XML(s) em XMLLidos, 0 ignorado(s) e 0 "
                                                 "com erro em XMLNaoLidos, 1 ficaram na pasta. Cópias: 1 (pid ")))
        << ultima.toStdString();
    EXPECT_TRUE(ultima.contains(QStringLiteral(") status 0; 2 (pid "))) << ultima.toStdString();
    EXPECT_TRUE(ultima.endsWith(QStringLiteral(") status 16."))) << ultima.toStdString();
    EXPECT_EQ(a.Arquivos(), QStringList{arquivos[54]});
    EXPECT_EQ(a.Arquivos(QStringLiteral("XMLLidos")).size(), 59);
}

// Files kept at the head of the folder, more than a batch of them, hold back none of the files behind them, and no
// later copy of the job tries them again: invoices held by another transaction, and files the job's user cannot read.
TEST(CadeiaDoTrabalho, KeptFilesAtTheHeadHoldNothingBehindThem)
{
    struct Caso {
        const char *nome;
        int mantidos;
        int livres;
        bool ilegiveis;
        const char *linha; // the line of a kept file
    };
    const Caso casos[] = {
        {"notas em uso", 52, 68, false, "a nota está em uso por outra transação"},
        {"arquivos ilegíveis", 55, 65, true, "/Erro: Não foi possível ler o arquivo XML ["},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        Area a(c.mantidos + c.livres);
        const QStringList arquivos = a.Arquivos();
        ASSERT_EQ(arquivos.size(), c.mantidos + c.livres);
        const QStringList cabeca = arquivos.mid(0, c.mantidos);
        std::unique_ptr<NotasEmUso> emUso;
        if (c.ilegiveis) {
            a.programa.ComoUsuarioRestrito();
            UsuarioRestrito::Entrega(a.area.path());
            for (const QString &nome : cabeca)
                UsuarioRestrito::TornaIlegivel(QDir(a.xml).filePath(nome));
        } else {
            emUso = std::make_unique<NotasEmUso>(a.banco, cabeca);
        }

        const ProgramaTeste::Saida s = a.Executa();
        emUso.reset();
        EXPECT_EQ(s.codigo, kSaidaArquivosMantidos) << s.erro.toStdString();
        EXPECT_EQ(a.Arquivos(QStringLiteral("XMLLidos")).size(), c.livres) << s.erro.toStdString();
        EXPECT_EQ(a.Arquivos(), cabeca);
        EXPECT_EQ(s.saida.count(QString::fromUtf8(c.linha)), c.mantidos) << "each kept file is tried once";
        EXPECT_TRUE(UltimaLinha(s).contains(QStringLiteral(" %1 ficaram na pasta.").arg(c.mantidos)))
            << UltimaLinha(s).toStdString();
    }
}

// Each copy starts with its standard streams (and the job's pipe) only: under a limit of 48 open files a job of 300
// files does them all, copy after copy.
TEST(CadeiaDoTrabalho, ALimitOnOpenFilesDoesNotBreakALongChain)
{
    Area a(300);
    QProcess p;
    a.Prepara(p);
    p.setChildProcessModifier([] {
        const rlimit limite{48, 48};
        ::setrlimit(RLIMIT_NOFILE, &limite);
    });
    p.start(a.programa.Executavel(), kAutomatico);
    const ProgramaTeste::Saida s = ProgramaTeste::Termina(p);
    EXPECT_EQ(s.codigo, 0) << s.erro.toStdString();
    EXPECT_EQ(a.Arquivos(QStringLiteral("XMLLidos")).size(), 300) << s.erro.toStdString();
    EXPECT_TRUE(a.Arquivos().isEmpty());
    EXPECT_TRUE(UltimaLinha(s).startsWith(QStringLiteral("Fim do trabalho, status 0: 300 XML(s) em XMLLidos,")))
        << UltimaLinha(s).toStdString();
    EXPECT_TRUE(UltimaLinha(s).contains(QStringLiteral("; 7 (pid "))) << UltimaLinha(s).toStdString();
}

// A stop sent to the scheduler's process while a later copy works reaches that copy: the file in hand is settled,
// no further copy starts, and the job ends with the stop's status once the copy has ended. So does a stop sent to
// every process of the job at once, as a systemd service's stop sends it, and a hang-up, as a terminal closing under
// a job started by hand sends it. The last line counts every file where it is.
TEST(CadeiaDoTrabalho, AStopSentToTheJobReachesTheCopyAtWork)
{
    struct Caso {
        int sinal;
        bool todos; // to every process of the job
    };
    for (const Caso c :
         {Caso{SIGTERM, false}, Caso{SIGINT, false}, Caso{SIGTERM, true}, Caso{SIGHUP, false}, Caso{SIGHUP, true}}) {
        SCOPED_TRACE(c.sinal + (c.todos ? 1000 : 0));
        ConfereParadaNaSegundaCopia(c.sinal, c.todos, 128 + c.sinal);
    }
}

// The close a copy passes on (SIGUSR2) sent to the job ends it as a close does, with the status of a run broken off;
// any other signal that would end the job by default ends it as a stop does. Either way the copy at work is stopped
// and the job's last line is written: no copy goes on unwatched. Every line names the signal the job got, also the
// copy's, which got it as a stop of its own (and a SIGUSR2 of nobody's close: the job has no copy before it).
TEST(CadeiaDoTrabalho, ACloseOrAnyOtherSignalSentToTheJobEndsItAsAStop)
{
    struct Caso {
        int sinal;
        int status;
        const char *nome;
    };
    for (const Caso c : {Caso{SIGUSR2, kSaidaFechamento, "SIGUSR2"}, Caso{SIGUSR1, 128 + SIGUSR1, "SIGUSR1"},
                         Caso{SIGQUIT, 128 + SIGQUIT, "SIGQUIT"}, Caso{SIGALRM, 128 + SIGALRM, "SIGALRM"},
                         Caso{SIGXCPU, 128 + SIGXCPU, "SIGXCPU"}}) {
        SCOPED_TRACE(c.nome);
        ConfereParadaNaSegundaCopia(c.sinal, false, c.status, QString::fromLatin1(c.nome));
    }
}

namespace {

// The process's state letter in /proc ('T' stopped), or 0 once it is gone.
char EstadoDoProcesso(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray linha = stat.readAll();
    const qsizetype fim = linha.lastIndexOf(')');
    return fim < 0 || fim + 2 >= linha.size() ? char(0) : linha.at(fim + 2);
}

} // namespace

// A terminal's stop (Ctrl+Z: SIGTSTP, or SIGTTIN and SIGTTOU of a job in the background) sent to the job stops the
// whole job, the copy at work with it, and its continuation continues them all: no copy goes on unwatched by a stopped
// job, and the job then ends as it would have, every file done.
TEST(CadeiaDoTrabalho, ATerminalStopSentToTheJobStopsTheCopyAtWorkToo)
{
    for (const int sinal : {SIGTSTP, SIGTTIN, SIGTTOU}) {
        SCOPED_TRACE(sinal);
        Area a(60);
        auto p = a.programa.Inicia(kAutomatico, a.area.path(), ChaveDemo(a.Dados()));
        const pid_t trabalho = static_cast<pid_t>(p->processId());
        while (a.Arquivos(QStringLiteral("XMLLidos")).isEmpty() && teste::AindaRodando(*p, 20)) {
        }
        ASSERT_TRUE(teste::AindaRodando(*p, 0)) << p->readAllStandardError().toStdString();
        const QList<pid_t> copias = [&] {
            QList<pid_t> c = a.programa.Processos();
            c.removeAll(trabalho);
            return c;
        }();
        ASSERT_FALSE(copias.isEmpty());
        ASSERT_EQ(::kill(trabalho, sinal), 0);
        const auto paradas = [&] {
            for (const pid_t c : copias)
                if (EstadoDoProcesso(c) != 'T' && EstadoDoProcesso(c) != 0)
                    return false;
            return EstadoDoProcesso(trabalho) == 'T';
        };
        QElapsedTimer relogio;
        relogio.start();
        while (!paradas() && relogio.elapsed() < teste::kEsperaMaquinaMs)
            QThread::msleep(20);
        EXPECT_TRUE(paradas()) << "the job or its copy at work did not stop";
        ASSERT_EQ(::kill(trabalho, SIGCONT), 0);
        const ProgramaTeste::Saida s = ProgramaTeste::Termina(*p);
        EXPECT_EQ(s.codigo, 0) << s.erro.toStdString();
        EXPECT_EQ(a.Arquivos(QStringLiteral("XMLLidos")).size(), 60);
        EXPECT_FALSE(a.programa.Rodando()) << "a copy went on after the job ended";
    }
}

namespace {

// Ends, when it goes, whatever is left of the program the test started: a copy that stays stopped would hold the
// database for good, and every test after it would wait on it.
struct EncerraRestantes {
    const ProgramaTeste &programa;
    ~EncerraRestantes()
    {
        for (const pid_t pid : programa.Processos())
            ::kill(pid, SIGKILL);
    }
};

// The program's processes that stand stopped now.
QList<pid_t> Parados(const ProgramaTeste &programa)
{
    QList<pid_t> parados;
    for (const pid_t pid : programa.Processos())
        if (EstadoDoProcesso(pid) == 'T')
            parados << pid;
    return parados;
}

// The process's parent, as /proc tells it (0 once it is gone).
pid_t PaiDoProcesso(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray linha = stat.readAll();
    return static_cast<pid_t>(linha.mid(linha.lastIndexOf(')') + 2).split(' ').value(1).toInt());
}

// The one process of the program, not stopped, whose parent is `pai` (0 when there is not exactly one).
pid_t FilhoNaoParado(const ProgramaTeste &programa, pid_t pai)
{
    QList<pid_t> filhos;
    for (const pid_t pid : programa.Processos())
        if (PaiDoProcesso(pid) == pai && EstadoDoProcesso(pid) != 'T')
            filhos << pid;
    return filhos.size() == 1 ? filhos.first() : 0;
}

} // namespace

// A job stopped as a terminal stops it (Ctrl+Z: SIGTSTP to its process group) with a copy at work after the hand-over,
// and then killed outright (kill -9 %1) while stopped, leaves no process of it stopped: nothing but the job could
// continue a copy stopped by the job, and a stopped holder of the database would keep every later run waiting without
// a word. The same holds when one of the processes that keep the copies stopped for the job (the two that are not
// stopped: the first, the job's child, and the second, the first's) is killed outright before the job. The copies go
// on as copies of a job killed at work do, and the next job does the rest and ends with its last line.
TEST(CadeiaDoTrabalho, ATerminalStopThenAKillOfTheStoppedJobLeavesNoCopyStopped)
{
    enum class Antes { Nada, PrimeiraGuarda, SegundaGuarda };
    for (const Antes antes : {Antes::Nada, Antes::PrimeiraGuarda, Antes::SegundaGuarda}) {
        SCOPED_TRACE(static_cast<int>(antes));
        Area a(120);
        const EncerraRestantes restantes{a.programa};
        QProcess p;
        a.Prepara(p);
        p.setChildProcessModifier([] { ::setpgid(0, 0); });
        p.start(a.programa.Executavel(), kAutomatico);
        ASSERT_TRUE(p.waitForStarted());
        const pid_t trabalho = static_cast<pid_t>(p.processId());
        while (a.Arquivos(QStringLiteral("XMLLidos")).size() <= 50 && teste::AindaRodando(p, 20)) {
        }
        ASSERT_TRUE(teste::AindaRodando(p, 0)) << p.readAllStandardError().toStdString();
        ASSERT_EQ(::kill(-trabalho, SIGTSTP), 0);
        // The job stops itself once its copies are stopped.
        ASSERT_TRUE(teste::Espera([&] { return EstadoDoProcesso(trabalho) == 'T'; })) << "the job never stopped";
        QList<pid_t> copiasParadas = Parados(a.programa);
        copiasParadas.removeAll(trabalho);
        EXPECT_FALSE(copiasParadas.isEmpty()) << "no copy at work was stopped with the job";
        if (antes != Antes::Nada) {
            const pid_t primeira = FilhoNaoParado(a.programa, trabalho);
            const pid_t alvo = antes == Antes::PrimeiraGuarda ? primeira : FilhoNaoParado(a.programa, primeira);
            ASSERT_NE(alvo, 0) << "no process keeps the copies stopped";
            ASSERT_EQ(::kill(alvo, SIGKILL), 0);
        }
        ASSERT_EQ(::kill(-trabalho, SIGKILL), 0);
        ASSERT_TRUE(p.waitForFinished(teste::kEsperaMaquinaMs));
        ASSERT_TRUE(teste::Espera([&] { return Parados(a.programa).isEmpty(); }))
            << "a process of the job stayed stopped after the job was killed";
        ASSERT_TRUE(teste::Espera([&] { return !a.programa.Rodando(); }, teste::kEsperaExecucaoMs))
            << "the copies of the killed job never ended";
        const ProgramaTeste::Saida s = a.Executa();
        EXPECT_EQ(s.codigo, 0) << s.erro.toStdString();
        EXPECT_TRUE(UltimaLinha(s).startsWith(QStringLiteral("Fim do trabalho, status 0: ")))
            << UltimaLinha(s).toStdString();
        EXPECT_EQ(a.Arquivos(QStringLiteral("XMLLidos")).size(), 120);
        EXPECT_TRUE(a.Arquivos().isEmpty());
        EXPECT_TRUE(a.Arquivos(QStringLiteral("XMLNaoLidos")).isEmpty());
    }
}

// A copy started in the very instant of a terminal's stop, before the job has heard of it, stops with the job: the
// first copy is held right after it started the second, which the job knows nothing of yet. Continued, the whole job
// ends as it would have.
TEST(CadeiaDoTrabalho, ATerminalStopStopsACopyStartedInTheSameInstant)
{
    Area a(60);
    const EncerraRestantes restantes{a.programa};
    const QString liberacao = a.area.filePath(QStringLiteral("libera-copia"));
    auto p = a.programa.Inicia(kAutomatico, a.area.path(), ChaveDemo(a.Dados()), RetencaoAposEntrega(liberacao));
    const pid_t trabalho = static_cast<pid_t>(p->processId());
    const pid_t primeira = PrimeiraCopia(a.programa, *p);
    ASSERT_NE(primeira, 0) << p->readAllStandardError().toStdString();
    pid_t segunda = 0;
    ASSERT_TRUE(teste::Espera([&] { return (segunda = OutraCopia(a.programa, {trabalho, primeira})) != 0; }))
        << "the first copy never started the second";
    ASSERT_EQ(::kill(trabalho, SIGTSTP), 0);
    ASSERT_TRUE(teste::Espera([&] { return EstadoDoProcesso(trabalho) == 'T'; })) << "the job never stopped";
    EXPECT_TRUE(teste::Espera([&] { return EstadoDoProcesso(segunda) == 'T'; }))
        << "the copy started in the instant of the stop went on while the job was stopped";
    EXPECT_EQ(EstadoDoProcesso(primeira), 'T');
    GravaLinhasArquivoTexto(liberacao, {QString()});
    ASSERT_EQ(::kill(trabalho, SIGCONT), 0);
    const ProgramaTeste::Saida s = ProgramaTeste::Termina(*p);
    EXPECT_EQ(s.codigo, 0) << s.erro.toStdString();
    EXPECT_EQ(a.Arquivos(QStringLiteral("XMLLidos")).size(), 60);
    EXPECT_TRUE(teste::Espera([&] { return !a.programa.Rodando(); })) << "a copy went on after the job ended";
}

// A job whose starter left the hang-up ignored (nohup) ignores it to its end, and so does every copy: hang-ups sent to
// the job, to its process group and to each of its processes while the first, the second and the third copy work
// stop nothing, and every file is done.
TEST(CadeiaDoTrabalho, AHangUpIgnoredAtTheStartStaysIgnoredByEveryCopy)
{
    Area a(150);
    QProcess p;
    a.Prepara(p);
    p.setChildProcessModifier([] {
        ::setpgid(0, 0);
        ::signal(SIGHUP, SIG_IGN);
    });
    p.start(a.programa.Executavel(), kAutomatico);
    ASSERT_TRUE(p.waitForStarted());
    const pid_t trabalho = static_cast<pid_t>(p.processId());
    for (const int feitos : {10, 60, 110}) {
        while (a.Arquivos(QStringLiteral("XMLLidos")).size() < feitos && teste::AindaRodando(p, 20)) {
        }
        ASSERT_NE(p.state(), QProcess::NotRunning) << p.readAllStandardError().toStdString();
        EXPECT_EQ(::kill(trabalho, SIGHUP), 0);
        EXPECT_EQ(::kill(-trabalho, SIGHUP), 0);
        for (const pid_t processo : a.programa.Processos())
            ::kill(processo, SIGHUP);
    }
    const ProgramaTeste::Saida s = ProgramaTeste::Termina(p);
    EXPECT_EQ(s.codigo, 0) << s.erro.toStdString();
    EXPECT_EQ(a.Arquivos(QStringLiteral("XMLLidos")).size(), 150);
    EXPECT_TRUE(UltimaLinha(s).startsWith(QStringLiteral("Fim do trabalho, status 0: 150 XML(s) em XMLLidos, 0 "
                                                         "ignorado(s) e 0 com erro em XMLNaoLidos, 0 ficaram na pasta. "
                                                         "Cópias: 1 (pid ")))
        << UltimaLinha(s).toStdString();
    EXPECT_TRUE(UltimaLinha(s).contains(QStringLiteral("; 3 (pid "))) << UltimaLinha(s).toStdString();
}

// A file a copy kept, delivered anew under its name before the next copy lists the folder and written over in place
// (the same inode), is a new file: the next copy tries it, whether the new one has the old one's size or not.
TEST(CadeiaDoTrabalho, AKeptFileDeliveredAnewOnItsInodeIsTriedAgain)
{
    struct Caso {
        const char *nome;
        QByteArray acrescimo; // to the old content
    };
    for (const Caso &c : {Caso{"mesmo tamanho", QByteArray()}, Caso{"outro tamanho", QByteArrayLiteral("\n")}}) {
        SCOPED_TRACE(c.nome);
        Area a(60);
        const QString mantido = a.Arquivos().first();
        const QString caminho = QDir(a.xml).filePath(mantido);
        auto emUso = std::make_unique<NotasEmUso>(a.banco, QStringList{mantido});
        // The first copy is held once it has moved the file after the kept one, until the file is delivered anew.
        const QString liberacao = a.area.filePath(QStringLiteral("libera-copia"));
        QProcessEnvironment retencao;
        retencao.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(OMBREXA_FALHAS_SISTEMA));
        retencao.insert(QStringLiteral("OMBREXA_TESTE_RETEM_MOVIDO"), liberacao);
        auto p = a.programa.Inicia(kAutomatico, a.area.path(), ChaveDemo(a.Dados()), retencao);
        // The first copy kept it, and has its batch ahead of it.
        QByteArray saida;
        while (!saida.contains("em uso por outra transação") && p->waitForReadyRead(teste::kEsperaMaquinaMs))
            saida += p->readAllStandardOutput();
        ASSERT_TRUE(saida.contains("em uso por outra transação")) << "the first copy never kept the file";
        ASSERT_LE(a.Arquivos(QStringLiteral("XMLLidos")).size(), 1) << "the first copy was not held";
        struct stat antes;
        ASSERT_EQ(::stat(QFile::encodeName(caminho).constData(), &antes), 0);
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const QByteArray conteudo = f.readAll();
        ASSERT_TRUE(f.resize(0));
        ASSERT_TRUE(f.seek(0));
        ASSERT_EQ(f.write(conteudo + c.acrescimo), conteudo.size() + c.acrescimo.size());
        f.close();
        struct stat depois;
        ASSERT_EQ(::stat(QFile::encodeName(caminho).constData(), &depois), 0);
        ASSERT_EQ(depois.st_ino, antes.st_ino);
        emUso.reset();
        GravaLinhasArquivoTexto(liberacao, {QString()});
        const ProgramaTeste::Saida s = ProgramaTeste::Termina(*p);
        EXPECT_EQ(s.codigo, kSaidaArquivosMantidos) << s.erro.toStdString();
        EXPECT_TRUE(a.Arquivos().isEmpty()) << "the file delivered anew was taken for the kept one";
        EXPECT_TRUE(a.Arquivos(QStringLiteral("XMLLidos")).contains(mantido));
        EXPECT_EQ(a.Arquivos(QStringLiteral("XMLLidos")).size(), 60);
        EXPECT_TRUE(UltimaLinha(s).contains(QStringLiteral(") status 16; 2 (pid "))) << UltimaLinha(s).toStdString();
    }
}

// The clock of a job started just before midnight (libfaketime's, the program and its embedded database alike): a
// start at 23:59:58 logs on after midnight, and a chain started a little earlier crosses it between copies. Neither is
// refused for the turn of a day, and every file is done.
TEST(CadeiaDoTrabalho, AJobAcrossMidnightDoesItsFiles)
{
    const QString biblioteca = QStringLiteral("/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1");
    ASSERT_TRUE(QFile::exists(biblioteca)) << "libfaketime is missing (scripts/deps.sh installs it)";
    const QDate hoje = QDate::currentDate();
    // The demo's parts closing allows this month only.
    if (hoje.addDays(1).month() != hoje.month())
        GTEST_SKIP() << "tomorrow is another month";
    for (const char *hora : {"23:59:58", "23:59:52"}) {
        SCOPED_TRACE(hora);
        Area a(60);
        QProcessEnvironment relogio;
        relogio.insert(QStringLiteral("LD_PRELOAD"), biblioteca);
        relogio.insert(QStringLiteral("FAKETIME"),
                       QStringLiteral("@%1 %2").arg(hoje.toString(Qt::ISODate), QString::fromLatin1(hora)));
        relogio.insert(QStringLiteral("FAKETIME_DONT_FAKE_MONOTONIC"), QStringLiteral("1"));
        const ProgramaTeste::Saida s = a.Executa(relogio);
        EXPECT_EQ(s.codigo, 0) << s.erro.toStdString();
        EXPECT_FALSE(s.erro.contains(QStringLiteral("[Erro 2454]"))) << s.erro.toStdString();
        EXPECT_EQ(a.Arquivos(QStringLiteral("XMLLidos")).size(), 60) << s.erro.toStdString();
    }
}

// Output that nobody reads any more (the reader of the job's pipe went away) costs the job neither its work nor its
// status: its last line fails to be written, and the job still ends with its status.
TEST(CadeiaDoTrabalho, AJobWhoseOutputNobodyReadsStillEndsWithItsStatus)
{
    Area a(3);
    QProcess p;
    a.Prepara(p);
    p.start(QStringLiteral("bash"), QStringList{QStringLiteral("-c"),
                                                QStringLiteral("\"$@\" 2>&1 | true; exit ${PIPESTATUS[0]}"),
                                                QStringLiteral("bash"), a.programa.Executavel()} +
                                        kAutomatico);
    const ProgramaTeste::Saida s = ProgramaTeste::Termina(p);
    EXPECT_EQ(s.codigo, 0) << s.erro.toStdString();
    EXPECT_EQ(a.Arquivos(QStringLiteral("XMLLidos")).size(), 3);
}

// A copy killed outright (kill -9) cannot tell the job how it ended: the job tells it by its exit status, ends with
// it once the chain has ended, and no file is misplaced. The files the copy settled before it was killed count in the
// last line, and so do the files it left in the folder.
TEST(CadeiaDoTrabalho, ACopyKilledOutrightIsToldByItsExitStatus)
{
    Area a(120);
    const NotasEmUso emUso(a.banco, a.Arquivos().mid(60, 20));
    auto p = a.programa.Inicia(kAutomatico, a.area.path(), ChaveDemo(a.Dados()));
    const pid_t segunda = MataSegundaCopiaNaEspera(a.programa, *p).segunda;
    ASSERT_NE(segunda, 0) << "no second copy at work";
    const ProgramaTeste::Saida s = ProgramaTeste::Termina(*p);
    EXPECT_FALSE(a.programa.Rodando());
    EXPECT_EQ(s.codigo, 128 + SIGKILL) << s.erro.toStdString();
    EXPECT_TRUE(UltimaLinha(s).endsWith(QStringLiteral("(pid %1) encerrada pelo sinal SIGKILL.").arg(segunda)))
        << UltimaLinha(s).toStdString();
    EXPECT_EQ(a.Arquivos(QStringLiteral("XMLLidos")).size() + a.Arquivos().size(), 120);
    EXPECT_TRUE(a.Arquivos(QStringLiteral("XMLNaoLidos")).isEmpty());
    EXPECT_TRUE(UltimaLinha(s).startsWith(QStringLiteral("Fim do trabalho, status 137: %1 XML(s) em XMLLidos, 0 "
                                                         "ignorado(s) e 0 com erro em XMLNaoLidos, %2 ficaram na pasta.")
                                              .arg(a.Arquivos(QStringLiteral("XMLLidos")).size())
                                              .arg(a.Arquivos().size())))
        << UltimaLinha(s).toStdString();
    EXPECT_GT(a.Arquivos(QStringLiteral("XMLLidos")).size(), 50) << "the killed copy had settled files of its own";
}

// A starter that ignores SIGCHLD (Perl's $SIG{CHLD}='IGNORE', a shell's trap '' CHLD) hands that on through exec, and
// no zombies asked (SA_NOCLDWAIT) by anything in the process before the job's first line (a library's set-up) would
// have the kernel reap the copies as well: the job still sees each copy end, also one killed outright, and ends once,
// with its status and a last line that counts every file; it never runs the task itself. Where the ignore stays
// whatever the job does (here the job's call to undo it changes nothing), the kernel reaps every copy itself and the
// job sees no end: it still ends once no process of the chain is left, a copy that told its status counts with it,
// and a copy killed outright at work, which told none, counts as killed (137), said as ended where the job could not
// see it.
TEST(CadeiaDoTrabalho, ACopysEndIsCountedWhateverTheStarterDidWithSIGCHLD)
{
    enum class Disposicao { Ignorado, SemZumbis };
    struct Caso {
        const char *nome;
        Disposicao disposicao;
        bool mata;     // the second copy is killed outright at work
        bool mantido;  // the job's call to set SIGCHLD back to its default changes nothing
    };
    const Caso casos[] = {{"ignored, every copy done", Disposicao::Ignorado, false, false},
                          {"ignored, the second copy killed", Disposicao::Ignorado, true, false},
                          {"no zombies asked in the process, the second copy killed", Disposicao::SemZumbis, true, false},
                          {"ignored for good, the second copy killed", Disposicao::Ignorado, true, true}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        Area a(120);
        std::optional<NotasEmUso> emUso;
        if (c.mata)
            emUso.emplace(a.banco, a.Arquivos().mid(60, 20));
        QProcess p;
        a.Prepara(p);
        if (c.mantido || c.disposicao == Disposicao::SemZumbis) {
            QProcessEnvironment amb = p.processEnvironment();
            amb.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(OMBREXA_FALHAS_SISTEMA));
            amb.insert(c.mantido ? QStringLiteral("OMBREXA_TESTE_SIGCHLD_MANTIDO") : QStringLiteral("OMBREXA_TESTE_SEM_ZUMBIS"),
                       QStringLiteral("1"));
            p.setProcessEnvironment(amb);
        }
        if (c.disposicao == Disposicao::Ignorado) {
            p.setChildProcessModifier([] {
                struct sigaction acao = {};
                sigemptyset(&acao.sa_mask);
                acao.sa_handler = SIG_IGN;
                ::sigaction(SIGCHLD, &acao, nullptr);
            });
        }
        p.start(a.programa.Executavel(), kAutomatico);
        ASSERT_TRUE(p.waitForStarted());
        CopiasMortas copias;
        if (c.mata) {
            copias = MataSegundaCopiaNaEspera(a.programa, p);
            ASSERT_NE(copias.segunda, 0) << "no second copy at work";
        }
        const bool terminou = p.waitForFinished(240000);
        for (const pid_t pid : a.programa.Processos())
            ::kill(pid, SIGKILL);
        ASSERT_TRUE(terminou) << "the job waits for ever";
        const ProgramaTeste::Saida s = ProgramaTeste::Termina(p);
        const int lidos = static_cast<int>(a.Arquivos(QStringLiteral("XMLLidos")).size());
        EXPECT_EQ(s.erro.count(QStringLiteral("Fim do trabalho")), 1) << s.erro.toStdString();
        EXPECT_EQ(s.codigo, c.mata ? 128 + SIGKILL : 0) << s.erro.toStdString();
        EXPECT_EQ(lidos + a.Arquivos().size(), 120);
        EXPECT_TRUE(UltimaLinha(s).startsWith(QStringLiteral("Fim do trabalho, status %1: %2 XML(s) em XMLLidos, 0 "
                                                             "ignorado(s) e 0 com erro em XMLNaoLidos, %3 ficaram na "
                                                             "pasta. Cópias: 1 (pid ")
                                                  .arg(s.codigo)
                                                  .arg(lidos)
                                                  .arg(a.Arquivos().size())))
            << UltimaLinha(s).toStdString();
        if (c.mantido) {
            EXPECT_TRUE(UltimaLinha(s).endsWith(QStringLiteral("Cópias: 1 (pid %1) status 0; 2 (pid %2) terminou sem "
                                                               "que o trabalho visse o fim, status 137.")
                                                    .arg(copias.primeira)
                                                    .arg(copias.segunda)))
                << UltimaLinha(s).toStdString();
        } else if (c.mata) {
            EXPECT_TRUE(
                UltimaLinha(s).endsWith(QStringLiteral("(pid %1) encerrada pelo sinal SIGKILL.").arg(copias.segunda)))
                << UltimaLinha(s).toStdString();
        } else {
            EXPECT_EQ(lidos, 120);
            EXPECT_TRUE(UltimaLinha(s).endsWith(QStringLiteral(") status 0."))) << UltimaLinha(s).toStdString();
        }
    }
}

// A copy killed outright (the OOM killer, an administrator) while the copy that started it is still ending is reaped
// by that copy at once: as a zombie its database locks would stay, and the copy before would wait for ever in its own
// last statements, and the job with it. Here the first copy is held after starting the second until the test has
// killed the second at work, while it waits on the invoice of its sixth file, which the test holds: no file is then
// half done, and the folders say what the job's last line says.
TEST(CadeiaDoTrabalho, ACopyKilledWhileTheCopyBeforeStillEndsLeavesNoLocksBehind)
{
    Area a(70);
    const QString conexao = QDir(a.Dados()).filePath(QStringLiteral("conexao.dat"));
    const QRegularExpression outraQueTempoLock(QStringLiteral("^(?!\\[TEMPO_LOCK\\])"));
    GravaLinhasArquivoTexto(conexao, LeLinhasArquivoTexto(conexao).filter(outraQueTempoLock)
                                         << QStringLiteral("[TEMPO_LOCK]=600"));
    const NotasEmUso emUso(a.banco, {a.Arquivos().value(55)});
    const QString liberacao = a.area.filePath(QStringLiteral("libera-primeira"));
    auto p = a.programa.Inicia(kAutomatico, a.area.path(), ChaveDemo(a.Dados()), RetencaoAposEntrega(liberacao));
    const pid_t primeira = PrimeiraCopia(a.programa, *p);
    ASSERT_NE(primeira, 0);
    // The second copy has done files of its own (its attachment holds the engine's locks) while the first one waits,
    // and now waits on the held invoice.
    while (a.Arquivos(QStringLiteral("XMLLidos")).size() < 55 && teste::AindaRodando(*p, 20)) {
    }
    const pid_t segunda = OutraCopia(a.programa, {static_cast<pid_t>(p->processId()), primeira});
    ASSERT_NE(segunda, 0) << p->readAllStandardError().toStdString();
    ASSERT_EQ(::kill(segunda, SIGKILL), 0);
    GravaLinhasArquivoTexto(liberacao, {QString()});
    EXPECT_TRUE(teste::Espera([&] { return !QFileInfo::exists(QStringLiteral("/proc/%1").arg(segunda)); }, 60000))
        << "the killed copy was never reaped";
    const bool terminou = p->waitForFinished(120000);
    for (const pid_t pid : a.programa.Processos())
        ::kill(pid, SIGKILL);
    ASSERT_TRUE(terminou) << "the first copy waits for ever on the killed copy's locks";
    const ProgramaTeste::Saida s = ProgramaTeste::Termina(*p);
    EXPECT_EQ(s.codigo, 128 + SIGKILL) << s.erro.toStdString();
    const QString ultima = UltimaLinha(s);
    EXPECT_TRUE(ultima.contains(QStringLiteral("Cópias: 1 (pid %1) status 0; 2 (pid %2) encerrada pelo sinal SIGKILL.")
                                    .arg(primeira)
                                    .arg(segunda)))
        << ultima.toStdString();
    EXPECT_EQ(a.Arquivos(QStringLiteral("XMLLidos")).size(), 55);
    EXPECT_EQ(a.Arquivos().size(), 15);
    EXPECT_TRUE(ultima.startsWith(QStringLiteral("Fim do trabalho, status 137: 55 XML(s) em XMLLidos, 0 ignorado(s) e "
                                                 "0 com erro em XMLNaoLidos, 15 ficaram na pasta.")))
        << ultima.toStdString();
}

// On a busy server the pid space wraps, and a copy may get the pid of an earlier copy that has ended: here the third
// copy gets the first copy's, in a pid namespace of the test's own (whose first process is a shell, as on any machine).
// It is a copy of its own all the same: a stop sent to the job while it works reaches it, its files count beside the
// first copy's, and the last line lists it apart.
TEST(CadeiaDoTrabalho, ACopyGivenAnEarlierCopysPidIsACopyOfItsOwn)
{
    QString recusas;
    const QStringList namespacePids = NamespaceDePids(recusas);
    if (namespacePids.isEmpty())
        GTEST_SKIP() << "the kernel gives no pid namespace whose next pid can be set:\n" << recusas.toStdString();
    Area a(120);
    QProcess p;
    a.Prepara(p);
    QProcessEnvironment amb = p.processEnvironment();
    amb.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(OMBREXA_FALHAS_SISTEMA));
    amb.insert(QStringLiteral("OMBREXA_TESTE_PID_REPETIDO"), QStringLiteral("1"));
    p.setProcessEnvironment(amb);
    p.start(QStringLiteral("unshare"), namespacePids +
                                           QStringList{QStringLiteral("sh"), QStringLiteral("-c"),
                                                       QStringLiteral("\"$@\"; exit $?"), QStringLiteral("sh"),
                                                       a.programa.Executavel()} +
                                           kAutomatico);
    // The third copy has moved its first file, and waits for a signal.
    while (a.Arquivos(QStringLiteral("XMLLidos")).size() < 101 && teste::AindaRodando(p, 20)) {
    }
    ASSERT_NE(p.state(), QProcess::NotRunning) << p.readAllStandardError().toStdString();
    const pid_t trabalho = ProcessoDoTrabalho(a.programa);
    ASSERT_NE(trabalho, 0);
    ASSERT_EQ(::kill(trabalho, SIGTERM), 0);
    const ProgramaTeste::Saida s = ProgramaTeste::Termina(p);
    EXPECT_FALSE(a.programa.Rodando()) << "a copy went on after the job ended";
    EXPECT_EQ(s.codigo, 128 + SIGTERM) << s.erro.toStdString();
    EXPECT_EQ(a.Arquivos(QStringLiteral("XMLLidos")).size(), 101) << "the third copy went on after the stop";
    const QString ultima = UltimaLinha(s);
    const QRegularExpression esperada(QStringLiteral(
        "^Fim do trabalho, status 143: 101 XML\\(s\\) em XMLLidos, 0 ignorado\\(s\\) e 0 com erro em XMLNaoLidos, 19 "
        "ficaram na pasta\\. Parada pedida \\(SIGTERM\\)\\. Cópias: 1 \\(pid (\\d+)\\) status 0; "
        "2 \\(pid \\d+\\) status 0; 3 \\(pid (\\d+)\\) status 143\\.$"));
    const QRegularExpressionMatch copias = esperada.match(ultima);
    ASSERT_TRUE(copias.hasMatch()) << ultima.toStdString();
    EXPECT_EQ(copias.captured(2), copias.captured(1)) << "the third copy did not get the first copy's pid";
}
