// The real program on a person's desktop session (Xvfb with openbox) as it is broken off there: a close once a full
// batch has started the next copy, through the window manager as a person closes a window, and the display going away
// during a run (the person logged out, the display's machine restarted). The job is started as a script's "cmd &"
// starts it, with SIGINT ignored, which every copy keeps ignored.

#include "app/status_saida.h"
#include "tests/app/telas/programa_teste.h"
#include "tests/app/telas/tela_com_gerenciador.h"
#include "util/cp1252.h"

#include <QDir>
#include <QProcess>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>

using namespace ombrexa;
using teste::NotasEmUso;
using teste::ProgramaTeste;
using teste::TelaComGerenciador;

namespace {

const QStringList kAutomatico{QStringLiteral("/USU=DEMO"), QStringLiteral("/SEN=DEMO"), QStringLiteral("/AUT=S")};
const QString kTituloMenu = QStringLiteral("Importa campo XProd do XML");

// Waits for the condition as long as the machine may take to get there.
template <typename F>
bool Espera(F condicao)
{
    return teste::Espera(condicao, teste::kEsperaMaquinaMs);
}

// The job ended as the display's loss ends it: the status of a run broken off, said in Portuguese and not in Qt's words.
void ConfereFimPelaPerda(const ProgramaTeste::Saida &s, const TelaComGerenciador &tela)
{
    EXPECT_EQ(s.codigo, kSaidaFechamento) << s.erro.toStdString();
    EXPECT_TRUE(s.erro.contains(
        QStringLiteral("Conexão com a tela perdida (DISPLAY=%1)").arg(QString::fromLatin1(tela.Tela()))))
        << s.erro.toStdString();
    EXPECT_FALSE(s.erro.contains(QStringLiteral("X11"))) << s.erro.toStdString();
}

// A demo workspace whose invoice of one file another transaction holds from the start (the file of that place in the
// folder's order, none when negative), so no copy gets past it for `tempoLock` seconds unless it is stopped.
struct Trabalho {
    Trabalho(int notas, int retida, int tempoLock)
        : area(notas), banco(BancoDemo(area.Dados())), liberacao(area.area.filePath(QStringLiteral("libera-entrega")))
    {
        const QString conexao = QDir(area.Dados()).filePath(QStringLiteral("conexao.dat"));
        GravaLinhasArquivoTexto(conexao,
                                LeLinhasArquivoTexto(conexao) << QStringLiteral("[TEMPO_LOCK]=%1").arg(tempoLock));
        if (retida < 0)
            return;
        arquivoRetido = area.Arquivos().value(retida);
        emUso = std::make_unique<NotasEmUso>(banco, QStringList{arquivoRetido});
    }

    // The job on the display, with SIGINT ignored by its starter. With `entregaRetida` the first copy stays on the
    // screen once it has started the next one, until LiberaEntrega.
    std::unique_ptr<QProcess> Inicia(const QByteArray &tela, bool entregaRetida) const
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment falhas;
        if (entregaRetida)
            RetemEntrega(falhas);
        PreparaNaTela(*p, tela, falhas);
        p->setChildProcessModifier([] { ::signal(SIGINT, SIG_IGN); });
        p->start(area.programa.Executavel(), kAutomatico);
        EXPECT_TRUE(p->waitForStarted()) << p->errorString().toStdString();
        return p;
    }

    // The copy that starts the next one after its full batch stays there (its windows on the screen) until
    // LiberaEntrega.
    void RetemEntrega(QProcessEnvironment &falhas) const
    {
        falhas.insert(QStringLiteral("OMBREXA_TESTE_ESPERA_APOS_ENTREGA"), QStringLiteral("600"));
        falhas.insert(QStringLiteral("OMBREXA_TESTE_FIM_ESPERA"), liberacao);
    }
    void LiberaEntrega() const { GravaLinhasArquivoTexto(liberacao, {QString()}); }

    // A process to start by hand on the display, with the faults of falhas_sistema.cpp that the variables ask for.
    void PreparaNaTela(QProcess &p, const QByteArray &tela, const QProcessEnvironment &falhas) const
    {
        area.Prepara(p);
        QProcessEnvironment amb = p.processEnvironment();
        amb.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(tela));
        if (!falhas.isEmpty())
            amb.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(OMBREXA_FALHAS_SISTEMA));
        amb.insert(falhas);
        p.setProcessEnvironment(amb);
    }

    // The copy whose main window is on the screen first (the job's first copy), or 0.
    static qint64 PrimeiraNaTela(const TelaComGerenciador &tela, QProcess &p)
    {
        xcb_window_t janela = XCB_WINDOW_NONE;
        Espera([&] { return (janela = tela.Janela(kTituloMenu)) != XCB_WINDOW_NONE || !teste::AindaRodando(p, 0); });
        return janela == XCB_WINDOW_NONE ? 0 : tela.Processo(janela);
    }

    // The copy started after the first one's full batch, or 0.
    qint64 ProximaCopia(qint64 trabalho, qint64 primeira) const
    {
        qint64 proxima = 0;
        Espera([&] {
            for (const pid_t pid : area.programa.Processos())
                if (pid != trabalho && pid != primeira)
                    proxima = pid;
            return proxima != 0 || area.programa.Processos().isEmpty();
        });
        return proxima;
    }

    // A run that waits on the held invoice: a statement of another attachment updating invoice rows is running.
    bool RunEsperaANota() const { return teste::EsperaNaNotaRetida(banco); }

    // Starts the job on the display with the faults asked for, the first copy's last steps held until the file
    // `saida` exists, and waits until its full batch has started the next copy and that copy waits on the held
    // invoice. The first copy's pid (for ASSERT_NO_FATAL_FAILURE).
    void IniciaAteANotaRetida(QProcess &p, const TelaComGerenciador &tela, QProcessEnvironment falhas,
                              const QString &saida, qint64 &primeira) const
    {
        falhas.insert(QStringLiteral("OMBREXA_TESTE_SAIDA_RETIDA"), saida);
        PreparaNaTela(p, tela.Tela(), falhas);
        p.start(area.programa.Executavel(), kAutomatico);
        ASSERT_TRUE(p.waitForStarted());
        primeira = PrimeiraNaTela(tela, p);
        ASSERT_NE(primeira, 0) << p.readAllStandardError().toStdString();
        ASSERT_NE(ProximaCopia(p.processId(), primeira), 0) << p.readAllStandardError().toStdString();
        ASSERT_TRUE(Espera([&] { return RunEsperaANota(); })) << "the next copy never reached the held invoice";
    }

    // Waits for every copy to end by itself (a minute at most, then they are ended) and lets the invoice go.
    bool CopiasTerminam()
    {
        const bool terminaram = Espera([&] { return !area.programa.Rodando(); });
        for (const pid_t pid : area.programa.Processos())
            ::kill(pid, SIGKILL);
        Espera([&] { return !area.programa.Rodando(); });
        emUso.reset();
        return terminaram;
    }

    // The lines of the logs saved beside the program, the first copy's first: a next copy broken off as it began
    // saves one too.
    QList<QStringList> Logs() const
    {
        const QDir pasta(area.programa.Pasta());
        QList<QStringList> logs;
        for (const QString &log : pasta.entryList({QStringLiteral("LogAutomatico_*.log")}, QDir::Files, QDir::Name))
            logs << LeLinhasArquivoTexto(pasta.filePath(log));
        return logs;
    }

    // The files done, as the saved logs tell them.
    int FeitosNosLogs() const
    {
        int feitos = 0;
        for (const QStringList &linhas : Logs())
            feitos += static_cast<int>(linhas.filter(QStringLiteral("/OK: ")).size());
        return feitos;
    }

    teste::AreaDemo area;
    QString banco;
    QString liberacao;
    QString arquivoRetido;
    std::unique_ptr<NotasEmUso> emUso;
};

} // namespace

// Once the first copy of a job on a display has started the next one after its full batch, a close of its main window
// through the window manager (Alt+F4 at the keyboard, a taskbar's close) still stops the chain, although the job's
// starter left SIGINT ignored: the first copy ends with the status of a run broken off and says the next copy was
// told to stop, and the next copy ends by itself without doing any of the remaining files.
TEST(FechamentosDaTela, ACloseOnceTheNextCopyStartedStopsItWhateverTheStarterIgnored)
{
    enum class Como { Teclado, Barra };
    struct Caso {
        const char *nome;
        Como como;
    };
    const Caso casos[] = {{"Alt+F4 at the keyboard", Como::Teclado}, {"a taskbar's close", Como::Barra}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        TelaComGerenciador tela;
        ASSERT_FALSE(tela.Tela().isEmpty()) << "Xvfb with openbox did not start (scripts/deps.sh installs both)";
        Trabalho t(55, 50, 60);
        auto p = t.Inicia(tela.Tela(), true);
        const qint64 primeira = Trabalho::PrimeiraNaTela(tela, *p);
        ASSERT_NE(primeira, 0) << p->readAllStandardError().toStdString();
        const qint64 proxima = t.ProximaCopia(p->processId(), primeira);
        ASSERT_NE(proxima, 0) << p->readAllStandardError().toStdString();
        // The next copy's window comes first: shown later, it would take the keyboard from the first copy's.
        EXPECT_TRUE(Espera([&] { return tela.Janela(kTituloMenu, proxima) != XCB_WINDOW_NONE; }));
        const xcb_window_t janela = tela.Janela(kTituloMenu, primeira);
        ASSERT_NE(janela, XCB_WINDOW_NONE) << "the first copy's window went before the close";
        if (c.como == Como::Teclado)
            ASSERT_TRUE(tela.AltF4(janela)) << "xdotool could not press the keys (scripts/deps.sh installs it)";
        else
            tela.FechaPelaBarra(janela);
        ASSERT_TRUE(tela.SincronizaComGerenciador()) << "the window manager did not answer";
        t.LiberaEntrega();

        const ProgramaTeste::Saida s = ProgramaTeste::Termina(*p);
        EXPECT_EQ(s.codigo, kSaidaFechamento) << s.erro.toStdString();
        EXPECT_TRUE(s.erro.contains(QStringLiteral("Execução interrompida (fechamento do programa solicitado): a "
                                                   "próxima cópia do programa foi avisada para parar")))
            << s.erro.toStdString();
        EXPECT_TRUE(t.CopiasTerminam()) << "the next copy went on after the close";
        EXPECT_EQ(t.area.Arquivos().size(), 5) << "a next copy did files after the close";
        EXPECT_EQ(t.area.Arquivos(QStringLiteral("XMLLidos")).size(), 50);
        EXPECT_EQ(t.FeitosNosLogs(), 50);
        const QStringList linhas = t.Logs().value(0);
        EXPECT_TRUE(linhas.value(linhas.size() - 1)
                        .startsWith(QStringLiteral("Processamento interrompido (fechamento do programa solicitado) "
                                                   "após o início da próxima cópia do programa, que foi avisada para "
                                                   "parar;")))
            << linhas.value(linhas.size() - 1).toStdString();
    }
}

// The close reaches the next copy at once, not only when the first copy has ended: here the first copy's last steps
// are held (its call to end its event loop waits for the test), and the next copy, waiting on the held invoice of its
// first file, gives that wait up all the same.
TEST(FechamentosDaTela, ACloseOnceTheNextCopyStartedReachesItBeforeTheFirstCopyEnds)
{
    TelaComGerenciador tela;
    ASSERT_FALSE(tela.Tela().isEmpty()) << "Xvfb with openbox did not start (scripts/deps.sh installs both)";
    Trabalho t(55, 50, 120);
    const QString saida = t.area.area.filePath(QStringLiteral("libera-saida"));
    QProcess p;
    QProcessEnvironment falhas;
    t.RetemEntrega(falhas);
    qint64 primeira = 0;
    ASSERT_NO_FATAL_FAILURE(t.IniciaAteANotaRetida(p, tela, falhas, saida, primeira));
    const xcb_window_t janela = tela.Janela(kTituloMenu, primeira);
    ASSERT_NE(janela, XCB_WINDOW_NONE) << "the first copy's window went before the close";
    ASSERT_TRUE(tela.AltF4(janela)) << "xdotool could not press the keys (scripts/deps.sh installs it)";
    ASSERT_TRUE(tela.SincronizaComGerenciador()) << "the window manager did not answer";
    t.LiberaEntrega();

    EXPECT_TRUE(Espera([&] { return !t.RunEsperaANota(); })) << "the next copy was not told before the first one ended";
    EXPECT_TRUE(teste::AindaRodando(p, 0)) << "the first copy's last steps were not held";
    GravaLinhasArquivoTexto(saida, {QString()});
    const ProgramaTeste::Saida s = ProgramaTeste::Termina(p);
    EXPECT_EQ(s.codigo, kSaidaFechamento) << s.erro.toStdString();
    EXPECT_TRUE(t.CopiasTerminam());
    EXPECT_EQ(t.area.Arquivos().size(), 5) << "a next copy did files after the close";
}

// The same close after the hand-over of a run a clerk started at the window (the login, then Enter on the task's
// window, which runs "Executar"), no "/AUT=S": the copy its full batch started is a job of its own, which takes the
// close passed on to it and passes it to its copy at work. No copy goes on with the remaining files.
TEST(FechamentosDaTela, ACloseOnceTheNextCopyOfARunStartedAtTheWindowStartedStopsIt)
{
    TelaComGerenciador tela;
    ASSERT_FALSE(tela.Tela().isEmpty()) << "Xvfb with openbox did not start (scripts/deps.sh installs both)";
    Trabalho t(55, 50, 60);
    QProcess p;
    QProcessEnvironment falhas;
    t.RetemEntrega(falhas);
    t.PreparaNaTela(p, tela.Tela(), falhas);
    p.setChildProcessModifier([] { ::signal(SIGINT, SIG_IGN); });
    p.start(t.area.programa.Executavel(),
            {QStringLiteral("/USU=DEMO"), QStringLiteral("/SEN=DEMO"), QStringLiteral("/MEN=42900")});
    ASSERT_TRUE(p.waitForStarted());
    const qint64 primeira = p.processId();
    xcb_window_t janela = XCB_WINDOW_NONE;
    ASSERT_TRUE(Espera([&] {
        return (janela = tela.Janela(kTituloMenu, primeira)) != XCB_WINDOW_NONE || !teste::AindaRodando(p, 0);
    })) << p.readAllStandardError().toStdString();
    // Enter in the task's window runs "Executar" once the logon is over and the window has the keyboard: pressed
    // until the first file has moved.
    ASSERT_TRUE(teste::Espera(
        [&] {
            if (!tela.Tecla(janela, QStringLiteral("Return")))
                return false;
            return teste::Espera([&] { return !t.area.Arquivos(QStringLiteral("XMLLidos")).isEmpty(); }, 3000);
        },
        teste::kEsperaMaquinaMs))
        << "Enter did not run the task\n" << p.readAllStandardError().toStdString();
    // The copy the full batch started shows its window (it is waiting on the held invoice) while the first copy's is
    // still there.
    xcb_window_t seguinte = XCB_WINDOW_NONE;
    EXPECT_TRUE(teste::Espera(
        [&] {
            for (const pid_t pid : t.area.programa.Processos())
                if (pid != primeira && (seguinte = tela.Janela(kTituloMenu, pid)) != XCB_WINDOW_NONE)
                    return true;
            return !teste::AindaRodando(p, 0);
        },
        teste::kEsperaMaquinaMs))
        << p.readAllStandardError().toStdString();
    ASSERT_TRUE(Espera([&] { return t.RunEsperaANota(); })) << "the next copy never reached the held invoice";
    ASSERT_EQ(tela.Janela(kTituloMenu, primeira), janela) << "the first copy's window went before the close";
    ASSERT_TRUE(tela.AltF4(janela)) << "xdotool could not press the keys (scripts/deps.sh installs it)";
    ASSERT_TRUE(tela.SincronizaComGerenciador()) << "the window manager did not answer";
    t.LiberaEntrega();

    const ProgramaTeste::Saida s = ProgramaTeste::Termina(p);
    EXPECT_EQ(s.codigo, kSaidaFechamento) << s.erro.toStdString();
    EXPECT_TRUE(s.erro.contains(QStringLiteral("a próxima cópia do programa foi avisada para parar")))
        << s.erro.toStdString();
    EXPECT_TRUE(t.CopiasTerminam()) << "the next copy went on after the close";
    EXPECT_EQ(t.area.Arquivos().size(), 5) << "a next copy did files after the close";
    EXPECT_EQ(t.area.Arquivos(QStringLiteral("XMLLidos")).size(), 50);
    // The next copy, stopped on its display while it waited on the held invoice, saved its lines with the reason too.
    const QList<QStringList> logs = t.Logs();
    ASSERT_EQ(logs.size(), 2) << "the stopped copy saved no log";
    EXPECT_TRUE(logs[1].value(0).startsWith(QStringLiteral("Continuação da execução anterior"))) << logs[1].join(
        QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(logs[1].filter(QStringLiteral("Processamento interrompido (fechamento do programa na cópia anterior)"))
                     .isEmpty())
        << logs[1].join(QLatin1Char('\n')).toStdString();
}

// The display going away (its X server ends) while a run waits on an invoice another transaction holds, or once a full
// batch has started the next copy, ends the run as a close of the program does: the file in hand is settled (the held
// one stays in the folder), no further file is taken, the run's lines are saved beside the program with the line that
// says why, a next copy already started is stopped, and the job ends with the status of a run broken off, telling it
// in Portuguese on standard error instead of Qt's own message and status 1.
TEST(FechamentosDaTela, TheDisplayGoingAwayEndsTheRunAsACloseDoes)
{
    struct Caso {
        const char *nome;
        int notas;
        int retida;
        bool entrega;
        int lidos;
        const char *ultima;
    };
    const Caso casos[] = {
        {"a held invoice waited for", 12, 1, false, 1, "Processamento interrompido (%1) antes do XML ["},
        {"the next copy started", 55, 50, true, 50,
         "Processamento interrompido (%1) após o início da próxima cópia do programa, que foi avisada para parar;"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        TelaComGerenciador tela;
        ASSERT_FALSE(tela.Tela().isEmpty()) << "Xvfb with openbox did not start (scripts/deps.sh installs both)";
        const QString motivo = QStringLiteral("conexão com a tela %1 perdida").arg(QString::fromLatin1(tela.Tela()));
        Trabalho t(c.notas, c.retida, c.entrega ? 60 : 8);
        auto p = t.Inicia(tela.Tela(), c.entrega);
        const qint64 primeira = Trabalho::PrimeiraNaTela(tela, *p);
        ASSERT_NE(primeira, 0) << p->readAllStandardError().toStdString();
        if (c.entrega) {
            ASSERT_NE(t.ProximaCopia(p->processId(), primeira), 0) << p->readAllStandardError().toStdString();
        } else {
            ASSERT_TRUE(Espera([&] {
                return !t.area.Arquivos(QStringLiteral("XMLLidos")).isEmpty() && t.RunEsperaANota();
            })) << p->readAllStandardError().toStdString();
        }
        tela.Encerra();
        t.LiberaEntrega();

        ConfereFimPelaPerda(ProgramaTeste::Termina(*p), tela);
        EXPECT_TRUE(t.CopiasTerminam()) << "a copy went on after the display went away";
        EXPECT_EQ(t.area.Arquivos(QStringLiteral("XMLLidos")).size(), c.lidos);
        EXPECT_EQ(t.area.Arquivos().size(), c.notas - c.lidos) << "a file was taken after the display went away";
        EXPECT_TRUE(t.area.Arquivos().contains(t.arquivoRetido));
        EXPECT_TRUE(t.area.Arquivos(QStringLiteral("XMLNaoLidos")).isEmpty());
        EXPECT_EQ(t.FeitosNosLogs(), c.lidos);
        const QStringList linhas = t.Logs().value(0);
        // Qt may tell of the loss outside the run's own handling of events (a repaint in the lock wait, on a loaded
        // machine): the program ends there, the held file stays in the folder, and the lines are saved all the same.
        const QString ultima = linhas.value(linhas.size() - 1);
        const bool encerradaNaEspera =
            !c.entrega && ultima.startsWith(QStringLiteral("Processamento interrompido (%1) sem concluir o XML em "
                                                           "andamento:")
                                                .arg(motivo));
        EXPECT_TRUE(encerradaNaEspera || ultima.startsWith(QString::fromUtf8(c.ultima).arg(motivo)))
            << linhas.join(QLatin1Char('\n')).toStdString();
        if (!c.entrega && !encerradaNaEspera) {
            EXPECT_EQ(linhas.filter(QStringLiteral("a nota está em uso por outra transação")).size(), 1)
                << linhas.join(QLatin1Char('\n')).toStdString();
        }
    }
}

// The display going away once the first copy's windows went after its full batch started the next copy, while its last
// steps are held (as a loaded machine holds them), still ends the chain as a close: the first copy finds the display
// gone as it takes its last look, appends the line that says why to its saved log, tells the next copy to stop and
// ends with the status of a run broken off, which is the job's.
TEST(FechamentosDaTela, TheDisplayGoingAwayOnceTheFirstCopysWindowsWentStillEndsTheChainAsAClose)
{
    TelaComGerenciador tela;
    ASSERT_FALSE(tela.Tela().isEmpty()) << "Xvfb with openbox did not start (scripts/deps.sh installs both)";
    const QString motivo = QStringLiteral("conexão com a tela %1 perdida").arg(QString::fromLatin1(tela.Tela()));
    Trabalho t(55, 50, 120);
    const QString saida = t.area.area.filePath(QStringLiteral("libera-saida"));
    QProcess p;
    qint64 primeira = 0;
    ASSERT_NO_FATAL_FAILURE(t.IniciaAteANotaRetida(p, tela, {}, saida, primeira));
    ASSERT_TRUE(Espera([&] { return tela.Janela(kTituloMenu, primeira) == XCB_WINDOW_NONE; }))
        << "the first copy's window stayed";
    ASSERT_TRUE(teste::AindaRodando(p, 0)) << "the first copy's last steps were not held";
    tela.Encerra();
    GravaLinhasArquivoTexto(saida, {QString()});

    ConfereFimPelaPerda(ProgramaTeste::Termina(p), tela);
    EXPECT_TRUE(t.CopiasTerminam()) << "the next copy went on after the display went away";
    EXPECT_EQ(t.area.Arquivos(QStringLiteral("XMLLidos")).size(), 50);
    EXPECT_EQ(t.area.Arquivos().size(), 5);
    const QStringList linhas = t.Logs().value(0);
    EXPECT_EQ(linhas.filter(QStringLiteral("/OK: ")).size(), 50) << linhas.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(linhas.value(linhas.size() - 1)
                    .startsWith(QStringLiteral("Processamento interrompido (%1) após o início da próxima cópia do "
                                               "programa, que foi avisada para parar;")
                                    .arg(motivo)))
        << linhas.join(QLatin1Char('\n')).toStdString();
}

// The display going away once a full batch has saved its log and before it starts the next copy (a clerk logging off
// as the 50th file ends) ends the chain there as a close at that moment does: no next copy goes on, the saved log gets
// the line that says why, and standard error names the log, as at every other close.
TEST(FechamentosDaTela, TheDisplayGoingAwayBetweenTheSavedLogAndTheNextCopysStartEndsTheChainThere)
{
    TelaComGerenciador tela;
    ASSERT_FALSE(tela.Tela().isEmpty()) << "Xvfb with openbox did not start (scripts/deps.sh installs both)";
    const QString motivo = QStringLiteral("conexão com a tela %1 perdida").arg(QString::fromLatin1(tela.Tela()));
    Trabalho t(55, -1, 8);
    const QString liberacao = t.area.area.filePath(QStringLiteral("libera-entrega"));
    QProcessEnvironment falhas;
    falhas.insert(QStringLiteral("OMBREXA_TESTE_LOG_SALVO"), liberacao);
    QProcess p;
    t.PreparaNaTela(p, tela.Tela(), falhas);
    p.setChildProcessModifier([] { ::signal(SIGINT, SIG_IGN); });
    p.start(t.area.programa.Executavel(), kAutomatico);
    ASSERT_TRUE(p.waitForStarted());
    ASSERT_TRUE(teste::Espera(
        [&] { return QFile::exists(liberacao + QStringLiteral(".salvo")) || !teste::AindaRodando(p, 0); }, 300000));
    ASSERT_TRUE(QFile::exists(liberacao + QStringLiteral(".salvo")))
        << "the full batch never saved its log\n" << p.readAllStandardError().toStdString();
    tela.Encerra();
    GravaLinhasArquivoTexto(liberacao, {QString()});

    const ProgramaTeste::Saida s = ProgramaTeste::Termina(p);
    ConfereFimPelaPerda(s, tela);
    EXPECT_TRUE(t.CopiasTerminam()) << "a copy went on after the display went away";
    EXPECT_EQ(t.area.Arquivos(QStringLiteral("XMLLidos")).size(), 50);
    EXPECT_EQ(t.area.Arquivos().size(), 5) << "a next copy did files after the display went away";
    const QDir pasta(t.area.programa.Pasta());
    const QStringList logs = pasta.entryList({QStringLiteral("LogAutomatico_*.log")}, QDir::Files, QDir::Name);
    ASSERT_EQ(logs.size(), 1) << "a next copy was started: " << logs.join(QLatin1Char(' ')).toStdString();
    const QStringList linhas = LeLinhasArquivoTexto(pasta.filePath(logs[0]));
    EXPECT_EQ(linhas.filter(QStringLiteral("/OK: ")).size(), 50) << linhas.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(linhas.value(linhas.size() - 1).startsWith(QStringLiteral("Processamento interrompido (%1)").arg(motivo)))
        << linhas.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(s.erro.contains(QStringLiteral("Execução interrompida (%1)").arg(motivo))) << s.erro.toStdString();
    EXPECT_TRUE(s.erro.contains(QStringLiteral("[%1]").arg(pasta.filePath(logs[0])))) << s.erro.toStdString();
}

// The display going away at any other moment, while an automatic logon waits its two seconds or while the run's last
// message waits for someone, ends the program there with the status of a run broken off, told in Portuguese instead
// of Qt's own message and status 1: no logon (no file touched), or the files done as they were, their lines saved
// beside the program.
TEST(FechamentosDaTela, TheDisplayGoingAwayAnywhereElseEndsTheProgramThere)
{
    struct Caso {
        const char *nome;
        QString janela; // the window that waits when the display goes away
        int lidos;
    };
    const Caso casos[] = {{"an automatic logon's wait", kTituloMenu, 0},
                          {"the last message waiting", QStringLiteral("Informação"), 3}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        TelaComGerenciador tela;
        ASSERT_FALSE(tela.Tela().isEmpty()) << "Xvfb with openbox did not start (scripts/deps.sh installs both)";
        Trabalho t(3, -1, 8);
        TConexaoDemo db(t.banco);
        const auto sessoes = [&] { return db.Valor(QStringLiteral("select count(*) from GER_SESSAO_USUARIO")).toInt(); };
        const int antes = sessoes();
        // The automatic logon's wait lasts until the display has gone, where it is the moment of the loss.
        const QString liberacao = t.area.area.filePath(QStringLiteral("libera-logon"));
        if (c.lidos != 0)
            GravaLinhasArquivoTexto(liberacao, {QString()});
        QProcessEnvironment falhas;
        falhas.insert(QStringLiteral("OMBREXA_TESTE_LOGON_RETIDO"), liberacao);
        auto p = std::make_unique<QProcess>();
        t.PreparaNaTela(*p, tela.Tela(), falhas);
        p->setChildProcessModifier([] { ::signal(SIGINT, SIG_IGN); });
        p->start(t.area.programa.Executavel(), kAutomatico);
        ASSERT_TRUE(p->waitForStarted()) << p->errorString().toStdString();
        ASSERT_TRUE(Espera([&] { return tela.Janela(c.janela) != XCB_WINDOW_NONE || !teste::AindaRodando(*p, 0); }));
        ASSERT_NE(tela.Janela(c.janela), XCB_WINDOW_NONE) << p->readAllStandardError().toStdString();
        const bool logado = sessoes() != antes;
        tela.Encerra();
        GravaLinhasArquivoTexto(liberacao, {QString()});

        ConfereFimPelaPerda(ProgramaTeste::Termina(*p), tela);
        EXPECT_TRUE(t.CopiasTerminam());
        EXPECT_EQ(t.area.Arquivos(QStringLiteral("XMLLidos")).size(), c.lidos);
        EXPECT_EQ(t.area.Arquivos().size(), 3 - c.lidos);
        if (c.lidos == 0) {
            EXPECT_FALSE(logado || sessoes() != antes) << "the logon went on";
        }
        // The lines of a run the window still showed are saved beside the program, not left in its temporary file.
        EXPECT_EQ(t.FeitosNosLogs(), c.lidos);
    }
}
