// How a job of the real program ends whatever ends it, and what its copies hand on to each other and to nothing else:
// a listing or a wait that fails, a stop that reaches a copy before its first line or while it ends, a standard output
// or error closed from the start, a job that never reads its folder, the processing date across the end of a month, and
// the job's pipe and variables, which stay in the chain.

#include "app/status_saida.h"
#include "ferramentas/cenario_demo.h"
#include "tests/app/atualizador_falso.h"
#include "tests/app/telas/programa_teste.h"
#include "util/cp1252.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ombrexa;
using teste::NotasEmUso;
using teste::ProgramaTeste;

namespace {

const QStringList kAutomatico{QStringLiteral("/USU=DEMO"), QStringLiteral("/SEN=DEMO"), QStringLiteral("/AUT=S")};

// A demo workspace whose invoices wait on another transaction's lock the given seconds.
struct Area : teste::AreaDemo {
    Area(int notas, int tempoLock) : AreaDemo(notas), banco(BancoDemo(Dados()))
    {
        const QString conexao = QDir(Dados()).filePath(QStringLiteral("conexao.dat"));
        GravaLinhasArquivoTexto(conexao,
                                LeLinhasArquivoTexto(conexao) << QStringLiteral("[TEMPO_LOCK]=%1").arg(tempoLock));
    }

    std::unique_ptr<QProcess> Inicia(const QProcessEnvironment &extras = {}) const
    {
        return programa.Inicia(kAutomatico, area.path(), ChaveDemo(Dados()), extras);
    }

    // Waits until the first copy has logged on and done a file: it is past its start-up, and with the held invoice
    // ahead of it no next copy can start until the hold ends.
    void EsperaPrimeiroArquivo(QProcess &p) const
    {
        while (Arquivos(QStringLiteral("XMLLidos")).isEmpty() && teste::AindaRodando(p, 20)) {
        }
        ASSERT_NE(p.state(), QProcess::NotRunning) << p.readAllStandardError().toStdString();
    }

    QString banco;
};

QString UltimaLinha(const ProgramaTeste::Saida &s)
{
    return s.erro.trimmed().split(QLatin1Char('\n')).last();
}

// The processor time (user and system, in clock ticks) of a running process, from its /proc/<pid>/stat; 0 once it
// is gone.
qint64 TiquesDeProcessador(const QString &estatisticas)
{
    QFile f(estatisticas);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray texto = f.readAll();
    // Past the name in parentheses, which may hold spaces: the state is field 3, utime and stime fields 14 and 15.
    const QList<QByteArray> campos = texto.mid(texto.lastIndexOf(')') + 2).split(' ');
    return campos.size() > 12 ? campos[11].toLongLong() + campos[12].toLongLong() : 0;
}

QProcessEnvironment ComFalhas(std::initializer_list<std::pair<const char *, QString>> variaveis)
{
    QProcessEnvironment amb;
    amb.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(OMBREXA_FALHAS_SISTEMA));
    for (const auto &[nome, valor] : variaveis)
        amb.insert(QString::fromLatin1(nome), valor);
    return amb;
}

// "<device>.<inode>" of an open descriptor, as the job names its own.
QByteArray Identidade(int fd)
{
    struct stat info;
    EXPECT_EQ(::fstat(fd, &info), 0);
    return QByteArray::number(static_cast<quint64>(info.st_dev)) + '.' +
           QByteArray::number(static_cast<quint64>(info.st_ino));
}

} // namespace

// A listing of the folder that fails midway (a failing disk) is no list: the run touches no file and ends 15, as when
// the folder cannot be opened, instead of doing the files it got before the failure.
TEST(FimDoTrabalho, AListingThatFailsMidwayTouchesNothing)
{
    Area a(8, 1);
    const ProgramaTeste::Saida s =
        a.Executa(ComFalhas({{"OMBREXA_TESTE_READDIR_PASTA", QFileInfo(a.xml).canonicalFilePath()},
                             {"OMBREXA_TESTE_READDIR_APOS", QStringLiteral("5")}}));
    EXPECT_EQ(s.codigo, kSaidaPastaIlegivel) << s.erro.toStdString();
    EXPECT_TRUE(s.erro.contains(QStringLiteral("para ler os XMLs: %1.").arg(QString::fromLocal8Bit(std::strerror(EIO)))))
        << s.erro.toStdString();
    EXPECT_EQ(a.Arquivos().size(), 8);
    EXPECT_TRUE(a.Arquivos(QStringLiteral("XMLLidos")).isEmpty());
    EXPECT_TRUE(a.Arquivos(QStringLiteral("XMLNaoLidos")).isEmpty());
}

// Without a signalfd, or with a poll that fails, the job still takes every copy as it ends and ends after the last
// one with the job's status and line. It sleeps between its looks meanwhile: its processor time stays a small part of
// the time the copies work (a wait that spins on the failing call takes all of it).
TEST(FimDoTrabalho, TheJobsWaitSurvivesAFailingSignalfdOrPoll)
{
    struct Caso {
        const char *nome;
        const char *variavel;
        QString valor;
    };
    const Caso casos[] = {{"sem signalfd", "OMBREXA_TESTE_SEM_SIGNALFD", QStringLiteral("1")},
                          {"poll falha", "OMBREXA_TESTE_POLL_FALHA_PAI", QString::number(::getpid())}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        Area a(60, 1);
        auto p = a.Inicia(ComFalhas({{c.variavel, c.valor}}));
        QElapsedTimer relogio;
        relogio.start();
        const QString estatisticas = QStringLiteral("/proc/%1/stat").arg(p->processId());
        qint64 tiques = 0;
        while (teste::AindaRodando(*p, 50))
            tiques = std::max(tiques, TiquesDeProcessador(estatisticas));
        const qint64 decorridos = relogio.elapsed();
        const ProgramaTeste::Saida s = ProgramaTeste::Termina(*p);
        EXPECT_EQ(s.codigo, 0) << s.erro.toStdString();
        EXPECT_FALSE(a.programa.Rodando()) << "a copy went on after the job ended";
        EXPECT_TRUE(UltimaLinha(s).startsWith(QStringLiteral("Fim do trabalho, status 0: 60 XML(s) em XMLLidos, 0 "
                                                             "ignorado(s) e 0 com erro em XMLNaoLidos, 0 ficaram na "
                                                             "pasta. Cópias: 1 (pid ")))
            << UltimaLinha(s).toStdString();
        EXPECT_TRUE(UltimaLinha(s).contains(QStringLiteral("; 2 (pid "))) << UltimaLinha(s).toStdString();
        EXPECT_EQ(a.Arquivos(QStringLiteral("XMLLidos")).size(), 60);
        const qint64 processadorMs = tiques * 1000 / ::sysconf(_SC_CLK_TCK);
        EXPECT_LT(processadorMs, decorridos / 10) << "the job spent " << processadorMs << " ms of processor time in "
                                                  << decorridos << " ms";
    }
}

// A copy's end that no signal tells of (here the job's signalfd takes no SIGCHLD), while the job reads nothing of its
// pipe until it knows of an end (a loaded machine): the job's wait is bounded, so it looks again by itself, sees the
// copy's end and ends with its status and its line.
TEST(FimDoTrabalho, TheJobsWaitIsBoundedWhenNothingTellsOfACopysEnd)
{
    Area a(12, 1);
    const ProgramaTeste::Saida s = a.Executa(ComFalhas(
        {{"OMBREXA_TESTE_SIGCHLD_CALADO", QStringLiteral("1")}, {"OMBREXA_TESTE_LEITURA_APOS_FIM", QStringLiteral("1")}}));
    EXPECT_EQ(s.codigo, 0) << s.erro.toStdString();
    const QRegularExpression esperada(
        QStringLiteral("^Fim do trabalho, status 0: 12 XML\\(s\\) em XMLLidos, 0 ignorado\\(s\\) e 0 com erro em "
                       "XMLNaoLidos, 0 ficaram na pasta\\. Cópias: 1 \\(pid \\d+\\) status 0\\.$"));
    EXPECT_TRUE(esperada.match(UltimaLinha(s)).hasMatch()) << UltimaLinha(s).toStdString();
    EXPECT_EQ(a.Arquivos(QStringLiteral("XMLLidos")).size(), 12);
}

// The close a copy passes on (SIGUSR2) that is found waiting when a copy takes its last look, its files all done, ends
// that copy as a close: it tells the job a close's status, and the job ends with it.
TEST(FimDoTrabalho, ACloseWaitingAtACopysLastLookEndsItAsAClose)
{
    Area a(12, 1);
    const ProgramaTeste::Saida s = a.Executa(ComFalhas({{"OMBREXA_TESTE_FECHAMENTO_NO_FIM", QStringLiteral("1")}}));
    EXPECT_EQ(s.codigo, kSaidaFechamento) << s.erro.toStdString();
    const QString ultima = UltimaLinha(s);
    EXPECT_TRUE(ultima.startsWith(QStringLiteral("Fim do trabalho, status %1: 12 XML(s) em XMLLidos, 0 ignorado(s) e 0 "
                                                 "com erro em XMLNaoLidos, 0 ficaram na pasta. Cópias: 1 (pid ")
                                      .arg(kSaidaFechamento)))
        << ultima.toStdString();
    EXPECT_TRUE(ultima.endsWith(QStringLiteral(") status %1.").arg(kSaidaFechamento))) << ultima.toStdString();
    EXPECT_EQ(a.Arquivos(QStringLiteral("XMLLidos")).size(), 12);
}

// A stop, or the close a copy passes on (SIGUSR2), that reaches the next copy before its first line (sent to it just as
// it was started) waits until the copy takes it over, and ends it as a stop, touching nothing: the copy ends with the
// stop's status (a close's, 130), not killed by the signal.
TEST(FimDoTrabalho, AStopBeforeTheNextCopysFirstLineEndsItAsAStop)
{
    struct Caso {
        const char *sinal;
        int status;
    };
    for (const Caso c : {Caso{"TERM", 128 + SIGTERM}, Caso{"USR2", kSaidaFechamento}}) {
        SCOPED_TRACE(c.sinal);
        Area a(60, 1);
        const ProgramaTeste::Saida s =
            a.Executa(ComFalhas({{"OMBREXA_TESTE_PARADA_NA_PARTIDA", QString::fromLatin1(c.sinal)}}));
        EXPECT_EQ(s.codigo, c.status) << s.erro.toStdString();
        const QString ultima = UltimaLinha(s);
        EXPECT_TRUE(ultima.startsWith(QStringLiteral("Fim do trabalho, status %1: 50 XML(s) em XMLLidos, 0 ignorado(s) "
                                                     "e 0 com erro em XMLNaoLidos, 10 ficaram na pasta. Cópias: 1 (pid ")
                                          .arg(c.status)))
            << ultima.toStdString();
        EXPECT_TRUE(ultima.endsWith(QStringLiteral(") status %1.").arg(c.status))) << ultima.toStdString();
        EXPECT_EQ(a.Arquivos(QStringLiteral("XMLLidos")).size(), 50);
        EXPECT_EQ(a.Arquivos().size(), 10);
    }
}

// The lines of a copy that the job reads only once it knows the copy has ended (a loaded machine) are still that copy's:
// the job reads them before it takes the copy's end, after which its pid may be another process's. The last line
// lists each copy once, with its own status and totals.
TEST(FimDoTrabalho, TheLastLineHasEachCopyOnceAlsoWhenItsLinesAreReadAtItsEnd)
{
    Area a(110, 1);
    const ProgramaTeste::Saida s = a.Executa(ComFalhas({{"OMBREXA_TESTE_LEITURA_APOS_FIM", QStringLiteral("1")}}));
    EXPECT_EQ(s.codigo, 0) << s.erro.toStdString();
    const QRegularExpression esperada(QStringLiteral(
        "^Fim do trabalho, status 0: 110 XML\\(s\\) em XMLLidos, 0 ignorado\\(s\\) e 0 com erro em XMLNaoLidos, 0 "
        "ficaram na pasta\\. Cópias: 1 \\(pid \\d+\\) status 0; 2 \\(pid \\d+\\) status 0; 3 \\(pid \\d+\\) status 0\\.$"));
    EXPECT_TRUE(esperada.match(UltimaLinha(s)).hasMatch()) << UltimaLinha(s).toStdString();
}

// A job started with its standard output closed (">&-"): every copy says once that its lines could not be written
// there and saves them beside the program, the later copies as the first one.
TEST(FimDoTrabalho, WithStandardOutputClosedEveryCopySavesItsLines)
{
    Area a(60, 1);
    QProcess p;
    a.Prepara(p);
    p.setChildProcessModifier([] { ::close(STDOUT_FILENO); });
    p.start(a.programa.Executavel(), kAutomatico);
    const ProgramaTeste::Saida s = ProgramaTeste::Termina(p);
    EXPECT_EQ(s.codigo, 0) << s.erro.toStdString();
    EXPECT_EQ(s.erro.count(QStringLiteral("Não foi possível escrever na saída padrão: %1")
                               .arg(QString::fromLocal8Bit(std::strerror(EBADF)))),
              2)
        << s.erro.toStdString();
    int ok = 0;
    const QDir pasta(a.programa.Pasta());
    for (const QString &log : pasta.entryList({QStringLiteral("LogAutomatico_*.log")}, QDir::Files))
        ok += static_cast<int>(
            LeLinhasArquivoTexto(pasta.filePath(log)).filter(QStringLiteral("/OK: Atualizou XPROD_XML do XML [")).size());
    EXPECT_EQ(ok, 60) << s.erro.toStdString();
    EXPECT_EQ(a.Arquivos(QStringLiteral("XMLLidos")).size(), 60);
}

// A job started with standard error closed ("2>&-"): its last line and every copy's messages go to one log beside the
// program instead of nowhere; with standard output closed too, so do the copies' words on where they saved their
// lines.
TEST(FimDoTrabalho, WithStandardErrorClosedTheMessagesGoToALogBesideTheProgram)
{
    struct Caso {
        const char *nome;
        bool saidaFechada;
    };
    for (const Caso c : {Caso{"erro fechado", false}, Caso{"saída e erro fechados", true}}) {
        SCOPED_TRACE(c.nome);
        Area a(60, 1);
        QProcess p;
        a.Prepara(p);
        const bool saidaFechada = c.saidaFechada;
        p.setChildProcessModifier([saidaFechada] {
            ::close(STDERR_FILENO);
            if (saidaFechada)
                ::close(STDOUT_FILENO);
        });
        p.start(a.programa.Executavel(), kAutomatico);
        const ProgramaTeste::Saida s = ProgramaTeste::Termina(p);
        EXPECT_EQ(s.codigo, 0);
        EXPECT_EQ(a.Arquivos(QStringLiteral("XMLLidos")).size(), 60);
        const QDir pasta(a.programa.Pasta());
        const QStringList logs = pasta.entryList({QStringLiteral("LogAutomatico_*_mensagens.log")}, QDir::Files);
        ASSERT_EQ(logs.size(), 1) << pasta.entryList().join(QLatin1Char(' ')).toStdString();
        QFile f(pasta.filePath(logs.first()));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString mensagens = QString::fromUtf8(f.readAll());
        const QStringList linhas = mensagens.trimmed().split(QLatin1Char('\n'));
        EXPECT_TRUE(linhas.last().startsWith(QStringLiteral("Fim do trabalho, status 0: 60 XML(s) em XMLLidos, 0 "
                                                            "ignorado(s) e 0 com erro em XMLNaoLidos, 0 ficaram na "
                                                            "pasta. Cópias: 1 (pid ")))
            << mensagens.toStdString();
        // The last copy's closing message.
        EXPECT_EQ(linhas.count(QStringLiteral("Informação: Processo Concluído.")), 1) << mensagens.toStdString();
        EXPECT_EQ(mensagens.count(QStringLiteral("O log desta execução foi salvo em [")), c.saidaFechada ? 2 : 0)
            << mensagens.toStdString();
        EXPECT_EQ(s.saida.count(QStringLiteral("/OK: Atualizou XPROD_XML do XML [")), c.saidaFechada ? 0 : 60);
    }
}

// A copy that has done its batch and started the next copy, and gets the stop while it still ends (the next copy at
// work), keeps its own status in the last line; the copy the stop broke off gets the stop's, and so does the job. The
// copy is held there as a loaded machine holds it, until the stop has been sent: right after it started the next copy,
// or once its main has returned, as a slow shutdown of the engine would.
TEST(FimDoTrabalho, EachCopysStatusInTheLastLineIsItsOwn)
{
    struct Caso {
        const char *nome;
        const char *variavel;
        QString valor;
    };
    const Caso casos[] = {
        {"logo após iniciar a próxima", "OMBREXA_TESTE_ESPERA_APOS_ENTREGA", QStringLiteral("600")},
        {"no fim do processo", "OMBREXA_TESTE_SAIDA_LENTA_PAI", QString::number(::getpid())},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        Area a(60, 30);
        const QStringList arquivos = a.Arquivos();
        NotasEmUso emUso(a.banco, {arquivos[55]});
        const QString liberacao = a.area.filePath(QStringLiteral("libera-copia"));
        auto p = a.Inicia(ComFalhas({{c.variavel, c.valor}, {"OMBREXA_TESTE_FIM_ESPERA", liberacao}}));
        // The second copy waits on the held invoice, after the five files before it.
        while (a.Arquivos(QStringLiteral("XMLLidos")).size() < 55 && teste::AindaRodando(*p, 20)) {
        }
        ASSERT_NE(p->state(), QProcess::NotRunning) << p->readAllStandardError().toStdString();
        ASSERT_EQ(a.programa.Processos().size(), 3) << "the first copy is no longer ending";
        ASSERT_EQ(::kill(static_cast<pid_t>(p->processId()), SIGHUP), 0);
        GravaLinhasArquivoTexto(liberacao, {QString()});
        const ProgramaTeste::Saida s = ProgramaTeste::Termina(*p);
        EXPECT_EQ(s.codigo, 128 + SIGHUP) << s.erro.toStdString();
        const QString ultima = UltimaLinha(s);
        EXPECT_TRUE(ultima.contains(QStringLiteral(" Parada pedida (SIGHUP). Cópias: 1 (pid ")))
            << ultima.toStdString();
        EXPECT_TRUE(ultima.contains(QStringLiteral(") status 0; 2 (pid "))) << ultima.toStdString();
        EXPECT_TRUE(ultima.endsWith(QStringLiteral(") status 129."))) << ultima.toStdString();
        EXPECT_EQ(a.Arquivos(QStringLiteral("XMLLidos")).size(), 55);
    }
}

// The last line counts what the job's folder holds once the job has ended, also when no file was touched: a run
// refused at its folder (another run holds it) counts the files waiting there, and a job that never learned its folder
// (a refused login) says so instead of counting none.
TEST(FimDoTrabalho, TheLastLineCountsTheFolderOrSaysItWasNotRead)
{
    struct Caso {
        const char *nome;
        const char *senha;
        bool ocupada;
        int status;
        const char *fim;
    };
    const Caso casos[] = {
        {"senha errada", "/SEN=ERRADA", false, kSaidaLoginRecusado, "XMLNaoLidos, a pasta não foi lida. Cópias: 1 (pid "},
        {"pasta ocupada", "/SEN=DEMO", true, kSaidaPastaOcupada, "XMLNaoLidos, 5 ficaram na pasta. Cópias: 1 (pid "},
    };
    Area a(5, 1);
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Another run's hold on the folder.
        const int trava = ::open(QFile::encodeName(a.xml).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(trava, 0);
        if (c.ocupada) {
            ASSERT_EQ(::flock(trava, LOCK_EX | LOCK_NB), 0);
        }
        const ProgramaTeste::Saida s =
            a.programa.Executa({QStringLiteral("/USU=DEMO"), QString::fromLatin1(c.senha), QStringLiteral("/AUT=S")},
                               a.area.path(), ChaveDemo(a.Dados()));
        ::close(trava);
        EXPECT_EQ(s.codigo, c.status) << s.erro.toStdString();
        EXPECT_EQ(a.Arquivos().size(), 5);
        EXPECT_TRUE(UltimaLinha(s).startsWith(QStringLiteral("Fim do trabalho, status %1: 0 XML(s) em XMLLidos, 0 "
                                                             "ignorado(s) e 0 com erro em ")
                                                  .arg(c.status)))
            << UltimaLinha(s).toStdString();
        EXPECT_TRUE(UltimaLinha(s).contains(QString::fromUtf8(c.fim))) << UltimaLinha(s).toStdString();
    }
}

// A start that only inherited the job's variable (a program a copy started would, had it kept it; a user's shell
// that exported it) is no copy of any job: it becomes a job of its own, and writes nothing into the descriptor 3 it
// was given, whatever that is.
TEST(FimDoTrabalho, AStartThatInheritedTheChainsVariableIsAJobOfItsOwn)
{
    int alheio[2];
    ASSERT_EQ(::pipe2(alheio, O_CLOEXEC | O_NONBLOCK), 0);
    int outro[2];
    ASSERT_EQ(::pipe(outro), 0);
    struct Caso {
        const char *nome;
        QByteArray valor;
    };
    const Caso casos[] = {
        {"só o número", QByteArrayLiteral("3")},
        {"outro pipe", Identidade(outro[0]) + ':' + Identidade(outro[1])},
        {"o pipe dado, sem o arquivo", Identidade(alheio[1]) + ':' + Identidade(alheio[1])},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        Area a(3, 1);
        QProcess p;
        a.Prepara(p);
        QProcessEnvironment amb = p.processEnvironment();
        amb.insert(QStringLiteral("OMBREXA_CADEIA"), QString::fromLatin1(c.valor));
        amb.insert(QStringLiteral("OMBREXA_DATA_PROCESSAMENTO"), QStringLiteral("2001-01-31"));
        p.setProcessEnvironment(amb);
        const int escrita = alheio[1];
        p.setChildProcessModifier([escrita] {
            ::dup2(escrita, 3);
            ::dup2(escrita, 4);
        });
        p.start(a.programa.Executavel(), kAutomatico);
        const ProgramaTeste::Saida s = ProgramaTeste::Termina(p);
        EXPECT_EQ(s.codigo, 0) << s.erro.toStdString();
        EXPECT_TRUE(UltimaLinha(s).startsWith(QStringLiteral("Fim do trabalho, status 0: 3 XML(s) em XMLLidos,")))
            << s.erro.toStdString();
        char byte;
        EXPECT_EQ(::read(alheio[0], &byte, 1), -1) << "the start wrote into a descriptor that was not its job's";
        EXPECT_EQ(errno, EAGAIN);
    }
    for (const int fd : {alheio[0], alheio[1], outro[0], outro[1]})
        ::close(fd);
}

// What a later copy starts (here the updater, when a newer program appears in the update folder during the job)
// gets neither the job's pipe and file nor the chain's variables.
TEST(FimDoTrabalho, WhatALaterCopyStartsGetsNothingOfTheChain)
{
    Area a(60, 120);
    const QStringList arquivos = a.Arquivos();
    NotasEmUso emUso(a.banco, {arquivos[10]});
    auto p = a.Inicia();
    a.EsperaPrimeiroArquivo(*p);
    // The job's own pipe, as the job holds its reading end: the one pipe it holds that it did not get from the test.
    const auto pipes = [](const QString &processo) {
        QStringList lista;
        for (const QFileInfo &fd : QDir(QStringLiteral("/proc/%1/fd").arg(processo)).entryInfoList(QDir::System))
            if (fd.fileName().toInt() > 2 && fd.symLinkTarget().contains(QStringLiteral("pipe:")))
                lista << QFileInfo(fd.symLinkTarget()).fileName();
        return lista;
    };
    QStringList pipesDoTrabalho = pipes(QString::number(p->processId()));
    for (const QString &doTeste : pipes(QStringLiteral("self")))
        pipesDoTrabalho.removeAll(doTeste);
    ASSERT_EQ(pipesDoTrabalho.size(), 1) << pipesDoTrabalho.join(QLatin1Char(' ')).toStdString();

    // The first copy has looked at the update folder already; the second one finds the newer program there.
    const QString novo = QDir(a.Dados()).filePath(QStringLiteral("atualizacao/ombrexa"));
    {
        QFile f(novo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("nova versão");
        f.close();
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QFileInfo(a.programa.Executavel()).lastModified().addDays(1),
                                  QFileDevice::FileModificationTime));
    }
    const QString atualizador = QDir(a.programa.Pasta()).filePath(QStringLiteral("TAVUpd.exe"));
    {
        QFile script(atualizador);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nd=\"$(dirname \"$0\")\"\n"
                     "{ for f in /proc/$$/fd/*; do echo \"fd ${f##*/} $(readlink \"$f\")\"; done; env; } > \"$d/herdado.tmp\"\n"
                     "mv \"$d/herdado.tmp\" \"$d/herdado.txt\"\n");
        script.close();
        ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    emUso.Libera();
    const ProgramaTeste::Saida s = ProgramaTeste::Termina(*p);
    EXPECT_EQ(s.codigo, kSaidaAtualizador) << s.erro.toStdString();
    const QString herdado = QDir(a.programa.Pasta()).filePath(QStringLiteral("herdado.txt"));
    for (int i = 0; i < 1500 && !QFile::exists(herdado); ++i)
        QThread::msleep(20);
    const QStringList linhas = LeLinhasArquivoTexto(herdado);
    ASSERT_FALSE(linhas.isEmpty()) << "the updater did not run\n" << s.erro.toStdString();
    for (const QString &linha : linhas) {
        EXPECT_FALSE(linha.startsWith(QStringLiteral("fd ")) && linha.section(QLatin1Char(' '), 1, 1).toInt() > 2 &&
                     (linha.contains(pipesDoTrabalho.first()) || linha.contains(QStringLiteral("ombrexa-cadeia"))))
            << linha.toStdString();
        for (const char *variavel : {"OMBREXA_CADEIA=", "OMBREXA_DATA_PROCESSAMENTO=", "OMBREXA_LOG_ANTERIOR=",
                                     "OMBREXA_MANTIDOS_CADEIA="})
            EXPECT_FALSE(linha.startsWith(QLatin1String(variavel))) << linha.toStdString();
    }
}

// A chain that crosses the end of a month between two copies (libfaketime's clock, read from a file the test moves
// while the first copy works): the second copy logs on with the first one's processing date, in the month the
// parts closing allows, and does the rest of the files.
TEST(FimDoTrabalho, AChainAcrossTheEndOfAMonthKeepsItsProcessingDate)
{
    const QString biblioteca = QStringLiteral("/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1");
    ASSERT_TRUE(QFile::exists(biblioteca)) << "libfaketime is missing (scripts/deps.sh installs it)";
    // The demo's parts closing is the end of the month before this one: logins work in this month only.
    const QDate hoje = QDate::currentDate();
    const QDate ultimo(hoje.year(), hoje.month(), hoje.daysInMonth());
    QTemporaryDir pastaRelogio;
    const QString relogio = pastaRelogio.filePath(QStringLiteral("relogio"));
    const auto acerta = [&](const QDate &dia, const char *hora) {
        QFile f(relogio + QStringLiteral(".tmp"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("@%1 %2\n").arg(dia.toString(Qt::ISODate), QLatin1String(hora)).toLatin1());
        f.close();
        ASSERT_TRUE(::rename(QFile::encodeName(f.fileName()).constData(), QFile::encodeName(relogio).constData()) == 0);
    };
    acerta(ultimo, "12:00:00");
    Area a(60, 120);
    NotasEmUso emUso(a.banco, {a.Arquivos()[10]});
    QProcessEnvironment amb;
    amb.insert(QStringLiteral("LD_PRELOAD"), biblioteca);
    amb.insert(QStringLiteral("FAKETIME_TIMESTAMP_FILE"), relogio);
    amb.insert(QStringLiteral("FAKETIME_DONT_FAKE_MONOTONIC"), QStringLiteral("1"));
    // Each process reads the clock's file once: the first copy stays on the month's last day.
    amb.insert(QStringLiteral("FAKETIME_CACHE_DURATION"), QStringLiteral("86400"));
    auto p = a.Inicia(amb);
    a.EsperaPrimeiroArquivo(*p);
    acerta(ultimo.addDays(1), "00:00:05");
    emUso.Libera();
    const ProgramaTeste::Saida s = ProgramaTeste::Termina(*p);
    EXPECT_EQ(s.codigo, 0) << s.erro.toStdString();
    EXPECT_FALSE(s.erro.contains(QStringLiteral("Data de processamento"))) << s.erro.toStdString();
    EXPECT_EQ(a.Arquivos(QStringLiteral("XMLLidos")).size(), 60) << s.erro.toStdString();
    EXPECT_TRUE(UltimaLinha(s).contains(QStringLiteral("; 2 (pid "))) << UltimaLinha(s).toStdString();
}

// Documents the database refuses in a later copy, after an earlier copy of the job had rows written, are refused for
// their own data: they go to "XMLNaoLidos" as in one long run, and are not kept as if a rule of the database refused
// every write.
TEST(FimDoTrabalho, ALaterCopyKnowsTheJobHadRowsWritten)
{
    Area a(60, 1);
    QStringList chaves;
    for (const QString &arquivo : a.Arquivos().mid(50))
        chaves << QStringLiteral("'%1'").arg(arquivo.mid(3, 44));
    {
        TConexaoDemo c(a.banco);
        c.Executa(QStringLiteral("create exception E_TESTE_RECUSA 'nota recusada pelo teste'"));
        for (const char *tabela : {"FAT_MOVIMENTO_ITEM", "FAT_MOVIMENTO_VEICULO"})
            c.Executa(QStringLiteral("create trigger T_RECUSA_%1 for %1 before update as begin if (exists(select 1 "
                                     "from FAT_MOVIMENTO_CAPA C where C.NFE_CHAVE_ACESSO in (%2) and C.EMPRESA = "
                                     "new.EMPRESA and C.REVENDA = new.REVENDA and C.NUMERO_NOTA_FISCAL = "
                                     "new.NUMERO_NOTA_FISCAL and C.SERIE_NOTA_FISCAL = new.SERIE_NOTA_FISCAL and "
                                     "C.TIPO_TRANSACAO = new.TIPO_TRANSACAO and C.CONTADOR = new.CONTADOR)) then "
                                     "exception E_TESTE_RECUSA; end")
                          .arg(QLatin1String(tabela), chaves.join(QLatin1Char(','))));
    }
    const ProgramaTeste::Saida s = a.Executa();
    EXPECT_EQ(s.codigo, 0) << s.erro.toStdString();
    EXPECT_EQ(a.Arquivos(QStringLiteral("XMLLidos")).size(), 50) << s.erro.toStdString();
    EXPECT_EQ(a.Arquivos(QStringLiteral("XMLNaoLidos")).size(), 10) << s.erro.toStdString();
    EXPECT_TRUE(a.Arquivos().isEmpty());
    EXPECT_EQ(s.saida.count(QStringLiteral("nota recusada pelo teste")), 10) << s.saida.toStdString();
    EXPECT_TRUE(UltimaLinha(s).startsWith(QStringLiteral("Fim do trabalho, status 0: 50 XML(s) em XMLLidos, 0 "
                                                         "ignorado(s) e 10 com erro em XMLNaoLidos, 0 ficaram na pasta.")))
        << UltimaLinha(s).toStdString();
}

