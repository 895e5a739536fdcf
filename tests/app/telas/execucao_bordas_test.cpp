// Unattended runs of the real program at their edges: stop signals at any moment of the start-up, the batch and the
// hand-over to the next copy, and on a display while the run's last dialog waits; closes on a display, during the run
// and its hand-over; odd entries in the folder; a folder that cannot be read.

#include "app/atualiza_xprod.h"
#include "app/trava_pasta.h"
#include "app/telas/frm_atualiza_dados.h"
#include "ferramentas/cenario_demo.h"
#include "tests/app/telas/programa_teste.h"
#include "tests/support/banco_teste.h"
#include "util/cp1252.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <xcb/xcb.h>

using namespace ombrexa;
using teste::ProgramaTeste;

namespace {

// A demo workspace of the given number of invoices (the demo's two odd files left out) and a copy of the program.
struct Area {
    explicit Area(int notas)
    {
        const QString dados = area.filePath(QStringLiteral("dados"));
        xml = programa.CriaAreaDemo(dados, notas);
        banco = BancoDemo(dados);
    }

    // A copy of another workspace, much cheaper than a new one: its files and database, with the paths they name.
    explicit Area(const Area &modelo)
    {
        const QString origem = modelo.area.filePath(QStringLiteral("dados"));
        const QString dados = area.filePath(QStringLiteral("dados"));
        EXPECT_EQ(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), origem, dados}), 0);
        const QString conexao = QDir(dados).filePath(QStringLiteral("conexao.dat"));
        GravaLinhasArquivoTexto(conexao, LeLinhasArquivoTexto(conexao).replaceInStrings(origem, dados));
        GravaLinhasArquivoTexto(QDir(programa.Pasta()).filePath(QStringLiteral("kestor.ini")), {dados});
        xml = PastaXMLDemo(dados);
        banco = BancoDemo(dados);
        TConexaoDemo(banco).Executa(QStringLiteral("update GER_DEFAULT set CONFIGURACAO = replace(CONFIGURACAO, ?, ?)"),
                                    {modelo.xml, xml});
    }

    std::unique_ptr<QProcess> Inicia(const QProcessEnvironment &extras = {}) const
    {
        return programa.Inicia({QStringLiteral("/USU=DEMO"), QStringLiteral("/SEN=DEMO"), QStringLiteral("/AUT=S")},
                               area.path(), ChaveDemo(area.filePath(QStringLiteral("dados"))), extras);
    }
    QString Subpasta(const char *nome) const { return QDir(xml).filePath(QString::fromLatin1(nome)); }

    // True while a copy of this area's program runs (a restarted one included).
    bool ProgramaRodando() const { return programa.Rodando(); }
    void EsperaProgramas() const
    {
        QElapsedTimer relogio;
        relogio.start();
        while (ProgramaRodando() && relogio.elapsed() < teste::kEsperaMaquinaMs)
            QThread::msleep(20);
        EXPECT_FALSE(ProgramaRodando()) << "a copy of the program never ended";
    }

    // Every invoice is wholly filled with its file in "XMLLidos", or untouched with its file still in the folder;
    // nothing went to "XMLNaoLidos". Answers how many are done.
    int ConfereNadaFoiParaLugarErrado(const std::string &trial) const
    {
        TConexaoDemo db(banco);
        QSqlQuery q(db.Banco());
        EXPECT_TRUE(q.exec(QStringLiteral(
            "select C.NFE_CHAVE_ACESSO, count(*), count(L.XPROD_XML) from FAT_MOVIMENTO_CAPA C join "
            "(select EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, XPROD_XML from FAT_MOVIMENTO_ITEM union all select EMPRESA, "
            "REVENDA, NUMERO_NOTA_FISCAL, XPROD_XML from FAT_MOVIMENTO_VEICULO) L on (L.EMPRESA = C.EMPRESA and "
            "L.REVENDA = C.REVENDA and L.NUMERO_NOTA_FISCAL = C.NUMERO_NOTA_FISCAL) group by 1")));
        int feitas = 0;
        while (q.next()) {
            const QString arquivo = QStringLiteral("NFe%1-nfe.xml").arg(q.value(0).toString().trimmed());
            const bool cheia = q.value(1).toInt() == q.value(2).toInt();
            EXPECT_TRUE(cheia || q.value(2).toInt() == 0) << trial << " half-filled " << arquivo.toStdString();
            EXPECT_EQ(QFile::exists(QDir(Subpasta("XMLLidos")).filePath(arquivo)), cheia) << trial << arquivo.toStdString();
            EXPECT_EQ(QFile::exists(QDir(xml).filePath(arquivo)), !cheia) << trial << arquivo.toStdString();
            feitas += cheia ? 1 : 0;
        }
        EXPECT_TRUE(QDir(Subpasta("XMLNaoLidos")).isEmpty()) << trial;
        return feitas;
    }

    // Back to the start: every file in the folder, every row empty.
    void Reinicia() const
    {
        const QDir lidos(Subpasta("XMLLidos"));
        for (const QString &nome : lidos.entryList(QDir::Files))
            EXPECT_TRUE(QFile::rename(lidos.filePath(nome), QDir(xml).filePath(nome)));
        TConexaoDemo db(banco);
        db.Executa(QStringLiteral("update FAT_MOVIMENTO_ITEM set XPROD_XML = null"));
        db.Executa(QStringLiteral("update FAT_MOVIMENTO_VEICULO set XPROD_XML = null"));
    }

    QTemporaryDir area;
    ProgramaTeste programa;
    QString xml;
    QString banco;
};

// The files of a folder ("*.xml", not its subfolders).
int XMLsEm(const QString &pasta)
{
    return static_cast<int>(QDir(pasta).entryList({QStringLiteral("*.xml")}, QDir::Files).size());
}

// The process has not ended yet (not even a zombie waiting for its parent).
bool Vivo(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray texto = stat.readAll();
    const qsizetype fim = texto.lastIndexOf(')');
    return fim > 0 && texto.size() > fim + 2 && texto.at(fim + 2) != 'Z' && texto.at(fim + 2) != 'X';
}

// One moment to stop a run: after so many file lines of its log, then so many milliseconds.
struct Momento {
    int linhas;
    int atrasoMs;
    int sinal;
};

// Reads the program's output until it has written that many file lines (or ended).
void EsperaLinhas(QProcess &p, int linhas)
{
    QByteArray saida;
    while (saida.count(" NF: ") < linhas && p.waitForReadyRead(teste::kEsperaMaquinaMs))
        saida += p.readAllStandardOutput();
}

// A reply of the X server, freed with it.
template <typename T>
using RespostaX = std::unique_ptr<T, decltype(&std::free)>;

// An X server of the test's own on a display number nobody else uses (the server picks it and tells it), as a
// desktop session or a display left for cron gives the program one.
class ServidorX {
public:
    ServidorX()
    {
        // Without -noreset the server starts over whenever its last client leaves (each look at its windows is a
        // client of its own), and a program connecting just then finds no display and goes on headless.
        m_processo.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                                  QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                                  QStringLiteral("-noreset")});
        QByteArray numero;
        while (!numero.contains('\n') && m_processo.waitForReadyRead(teste::kEsperaMaquinaMs))
            numero += m_processo.readAllStandardOutput();
        if (numero.trimmed().isEmpty())
            return;
        // The program takes a display it cannot reach for none and goes on headless: it is started only once the
        // server takes a client.
        const QByteArray tela = ':' + numero.trimmed();
        QElapsedTimer relogio;
        relogio.start();
        while (relogio.elapsed() < teste::kEsperaMaquinaMs) {
            xcb_connection_t *conexao = xcb_connect(tela.constData(), nullptr);
            const bool aceita = xcb_connection_has_error(conexao) == 0;
            xcb_disconnect(conexao);
            if (aceita) {
                m_tela = tela;
                return;
            }
            QThread::msleep(20);
        }
    }
    ~ServidorX()
    {
        m_processo.terminate();
        if (!m_processo.waitForFinished(10000))
            m_processo.kill();
        m_processo.waitForFinished(10000);
    }

    // ":N", or empty when the server did not start.
    QByteArray Tela() const { return m_tela; }

    // The titles of the windows shown on the screen now.
    QStringList TitulosVisiveis() const
    {
        QStringList titulos;
        PercorreJanelas([&](xcb_connection_t *, xcb_window_t, const QString &titulo) { titulos << titulo; });
        return titulos;
    }

    // The shown windows whose title starts so.
    QList<xcb_window_t> Janelas(const QString &titulo) const
    {
        QList<xcb_window_t> janelas;
        PercorreJanelas([&](xcb_connection_t *, xcb_window_t janela, const QString &seuTitulo) {
            if (seuTitulo.startsWith(titulo))
                janelas << janela;
        });
        return janelas;
    }

    // The process that made the window (its _NET_WM_PID), or 0.
    qint64 Processo(xcb_window_t janela) const
    {
        qint64 pid = 0;
        xcb_connection_t *conexao = xcb_connect(m_tela.constData(), nullptr);
        if (xcb_connection_has_error(conexao) == 0)
            pid = Processo(conexao, janela);
        xcb_disconnect(conexao);
        return pid;
    }

    // Sends the window a close, as the window manager does for a click on its close box, Alt+F4 or a taskbar's close
    // (WM_DELETE_WINDOW), shown or not. With a process given, only while that process still owns the window: once the
    // window is gone the server may give its number to a window of another program. False when not delivered.
    bool Fecha(xcb_window_t janela, qint64 dono = 0) const
    {
        xcb_connection_t *conexao = xcb_connect(m_tela.constData(), nullptr);
        bool entregue = false;
        if (xcb_connection_has_error(conexao) == 0) {
            // Nobody else is served between the look at the owner and the close.
            xcb_grab_server(conexao);
            if (dono == 0 || Processo(conexao, janela) == dono) {
                xcb_client_message_event_t evento{};
                evento.response_type = XCB_CLIENT_MESSAGE;
                evento.format = 32;
                evento.window = janela;
                evento.type = Atomo(conexao, "WM_PROTOCOLS");
                evento.data.data32[0] = Atomo(conexao, "WM_DELETE_WINDOW");
                evento.data.data32[1] = XCB_CURRENT_TIME;
                RespostaX<xcb_generic_error_t> erro(
                    xcb_request_check(conexao, xcb_send_event_checked(conexao, 0, janela, XCB_EVENT_MASK_NO_EVENT,
                                                                      reinterpret_cast<const char *>(&evento))),
                    &std::free);
                entregue = !erro;
            }
            xcb_ungrab_server(conexao);
            xcb_flush(conexao);
        }
        xcb_disconnect(conexao);
        return entregue;
    }

    // Asks the shown windows whose title starts so to close. Answers how many were asked.
    int PedeFechamento(const QString &titulo) const
    {
        const QList<xcb_window_t> janelas = Janelas(titulo);
        return static_cast<int>(std::count_if(janelas.begin(), janelas.end(), [&](xcb_window_t j) { return Fecha(j); }));
    }

    // True when a shown window whose title starts so has anything but black on it: a window nothing has painted yet
    // is black on this server.
    bool Pintada(const QString &titulo) const
    {
        bool pintada = false;
        PercorreJanelas([&](xcb_connection_t *conexao, xcb_window_t janela, const QString &seuTitulo) {
            if (pintada || !seuTitulo.startsWith(titulo))
                return;
            RespostaX<xcb_get_geometry_reply_t> medida(
                xcb_get_geometry_reply(conexao, xcb_get_geometry(conexao, janela), nullptr), &std::free);
            if (!medida)
                return;
            RespostaX<xcb_get_image_reply_t> imagem(
                xcb_get_image_reply(conexao,
                                    xcb_get_image(conexao, XCB_IMAGE_FORMAT_Z_PIXMAP, janela, 0, 0, medida->width,
                                                  medida->height, ~0u),
                                    nullptr),
                &std::free);
            if (!imagem)
                return;
            const uint8_t *bytes = xcb_get_image_data(imagem.get());
            const int tamanho = xcb_get_image_data_length(imagem.get());
            pintada = std::any_of(bytes, bytes + tamanho, [](uint8_t b) { return b != 0; });
        });
        return pintada;
    }

private:
    // Calls `visita` with each top-level window shown on the screen now and its title.
    template <typename F>
    void PercorreJanelas(F visita) const
    {
        xcb_connection_t *conexao = xcb_connect(m_tela.constData(), nullptr);
        if (xcb_connection_has_error(conexao) == 0) {
            const xcb_window_t raiz = xcb_setup_roots_iterator(xcb_get_setup(conexao)).data->root;
            const xcb_atom_t nome = Atomo(conexao, "_NET_WM_NAME");
            const xcb_atom_t utf8 = Atomo(conexao, "UTF8_STRING");
            RespostaX<xcb_query_tree_reply_t> arvore(
                xcb_query_tree_reply(conexao, xcb_query_tree(conexao, raiz), nullptr), &std::free);
            const xcb_window_t *janelas = arvore ? xcb_query_tree_children(arvore.get()) : nullptr;
            for (int i = 0; arvore && i < xcb_query_tree_children_length(arvore.get()); ++i) {
                RespostaX<xcb_get_window_attributes_reply_t> atributos(
                    xcb_get_window_attributes_reply(conexao, xcb_get_window_attributes(conexao, janelas[i]), nullptr),
                    &std::free);
                if (!atributos || atributos->map_state != XCB_MAP_STATE_VIEWABLE)
                    continue;
                RespostaX<xcb_get_property_reply_t> titulo(
                    xcb_get_property_reply(conexao, xcb_get_property(conexao, 0, janelas[i], nome, utf8, 0, 256),
                                           nullptr),
                    &std::free);
                if (titulo)
                    visita(conexao, janelas[i],
                           QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(titulo.get())),
                                             xcb_get_property_value_length(titulo.get())));
            }
        }
        xcb_disconnect(conexao);
    }

    static qint64 Processo(xcb_connection_t *conexao, xcb_window_t janela)
    {
        RespostaX<xcb_get_property_reply_t> valor(
            xcb_get_property_reply(
                conexao, xcb_get_property(conexao, 0, janela, Atomo(conexao, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 0, 1),
                nullptr),
            &std::free);
        if (!valor || valor->format != 32 || xcb_get_property_value_length(valor.get()) != 4)
            return 0;
        return *static_cast<const uint32_t *>(xcb_get_property_value(valor.get()));
    }

    static xcb_atom_t Atomo(xcb_connection_t *conexao, const char *nome)
    {
        RespostaX<xcb_intern_atom_reply_t> atomo(
            xcb_intern_atom_reply(conexao, xcb_intern_atom(conexao, 0, static_cast<uint16_t>(std::strlen(nome)), nome),
                                  nullptr),
            &std::free);
        return atomo ? atomo->atom : xcb_atom_t{XCB_ATOM_NONE};
    }

    QProcess m_processo;
    QByteArray m_tela;
};

} // namespace

// A scheduler may stop the program at any moment: while it starts and logs on, between files, or while it hands
// the folder over to its next copy after 50 files. Every stop ends the program with 128 + the signal's number
// (before the program's first line the kernel ends it by the signal, which the shell reports the same way), no
// next copy goes on with the folder, and every invoice is wholly filled with its file in "XMLLidos" or untouched
// with its file waiting. Lanes of workspaces run side by side to keep the sweep short.
TEST(ExecucaoBordas, AStopAtAnyMomentEndsWith143Or130AndMisfilesNothing)
{
    constexpr int kRaias = 12;
    constexpr int kMomentos = 108;
    // A third over the start-up (the logon waits two seconds), a third between files, a third at the hand-over.
    std::vector<Momento> momentos;
    for (int i = 0; i < kMomentos; ++i) {
        const int parte = i % 36;
        const int sinal = i % 2 ? SIGINT : SIGTERM;
        if (i < 36)
            momentos.push_back({0, parte * 80, sinal});
        else if (i < 72)
            momentos.push_back({1 + parte * 49 / 35, 0, sinal});
        else
            momentos.push_back({50, parte * 6, sinal});
    }
    std::vector<std::unique_ptr<Area>> areas;
    areas.push_back(std::make_unique<Area>(55));
    for (int r = 1; r < kRaias; ++r)
        areas.push_back(std::make_unique<Area>(*areas.front()));

    std::atomic<int> entregues{0};
    std::vector<std::thread> raias;
    for (int r = 0; r < kRaias; ++r)
        raias.emplace_back([&, r]() {
            const Area &a = *areas[r];
            for (int i = r; i < kMomentos; i += kRaias) {
                const Momento &m = momentos[i];
                const std::string trial = "moment " + std::to_string(i) + " ";
                auto p = a.Inicia();
                EsperaLinhas(*p, m.linhas);
                QThread::msleep(m.atrasoMs);
                const qint64 pid = p->processId();
                const bool vivo = Vivo(pid);
                if (vivo)
                    ::kill(static_cast<pid_t>(pid), m.sinal);
                const ProgramaTeste::Saida s = ProgramaTeste::Termina(*p);
                a.EsperaProgramas();
                if (vivo) {
                    ++entregues;
                    const bool porSinal = s.codigo == 128 + m.sinal ||
                                          (p->exitStatus() == QProcess::CrashExit && p->exitCode() == m.sinal);
                    EXPECT_TRUE(porSinal) << trial << "status " << s.codigo << " after signal " << m.sinal << "\n"
                                          << s.erro.toStdString() << s.saida.toStdString();
                }
                a.ConfereNadaFoiParaLugarErrado(trial);
                a.Reinicia();
            }
        });
    for (std::thread &t : raias)
        t.join();
    EXPECT_GE(entregues.load(), 100) << "too many moments came after the program had ended";
}

// Started with a display (a desktop timer, cron with DISPLAY), "/AUT=S" does its files and leaves its last dialog
// on the screen: "Processo Concluído.", the error of a file that could not be moved, or the error of a folder another
// run holds. The folder is free once the last file is done, so a scheduler's next start is not refused while the
// dialog waits, and a stop then closes the dialog and ends the program with 128 + the signal's number, as it does
// between files.
TEST(ExecucaoBordas, OnADisplayAStopWhileTheLastDialogWaitsEndsTheProgram)
{
    const ServidorX servidor;
    ASSERT_FALSE(servidor.Tela().isEmpty()) << "Xvfb did not start (scripts/deps.sh installs it)";
    QProcessEnvironment tela;
    tela.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(servidor.Tela()));

    enum class Preparo { Nada, NomeTomado, PastaOcupada };
    struct Caso {
        const char *nome;
        Preparo preparo;
        int sinal;
        const char *titulo;
        int restantes;
    };
    const Caso casos[] = {
        {"done, SIGTERM", Preparo::Nada, SIGTERM, "Informação", 0},
        {"done, SIGINT", Preparo::Nada, SIGINT, "Informação", 0},
        {"a file that cannot be moved", Preparo::NomeTomado, SIGTERM, "Erro", 1},
        {"a folder another run holds", Preparo::PastaOcupada, SIGTERM, "Erro", 3},
    };
    const Area modelo(3);
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        const Area a(modelo);
        TTravaPasta outraExecucao;
        if (c.preparo == Preparo::PastaOcupada) {
            ASSERT_TRUE(outraExecucao.Trava(a.xml));
        }
        if (c.preparo == Preparo::NomeTomado) {
            // Its own name and every free name the move would try are taken in "XMLLidos".
            const QString nome = QDir(a.xml).entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name).value(0);
            const QDir lidos(a.Subpasta("XMLLidos"));
            ASSERT_TRUE(lidos.mkpath(QStringLiteral(".")));
            for (int n = 1; n <= 1000; ++n) {
                QFile tomado(lidos.filePath(n == 1 ? nome : QStringLiteral("%1 (%2).xml").arg(nome.chopped(4)).arg(n)));
                ASSERT_TRUE(tomado.open(QIODevice::WriteOnly));
            }
        }
        auto p = a.Inicia(tela);
        const QString titulo = QString::fromUtf8(c.titulo);
        QElapsedTimer relogio;
        relogio.start();
        QStringList titulos;
        while (!(titulos = servidor.TitulosVisiveis()).contains(titulo) && teste::AindaRodando(*p, 50) &&
               relogio.elapsed() < teste::kEsperaMaquinaMs) {
        }
        ASSERT_TRUE(titulos.contains(titulo))
            << titulos.join(QLatin1Char('|')).toStdString() << " ended: " << (p->state() == QProcess::NotRunning)
            << " status " << p->exitCode() << " " << p->readAllStandardError().toStdString()
            << p->readAllStandardOutput().toStdString();
        EXPECT_EQ(TAtualizaXProd::ContaXMLs(a.xml), c.restantes);
        if (c.preparo != Preparo::PastaOcupada) {
            TTravaPasta proxima;
            EXPECT_TRUE(proxima.Trava(a.xml)) << "the folder stays taken while the dialog waits";
        }

        const qint64 pid = p->processId();
        ASSERT_EQ(::kill(static_cast<pid_t>(pid), c.sinal), 0);
        if (!p->waitForFinished(30000)) {
            ADD_FAILURE() << "the stop was not acted on";
            ::kill(static_cast<pid_t>(pid), SIGKILL);
            p->waitForFinished(10000);
            continue;
        }
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 128 + c.sinal) << p->readAllStandardError().toStdString();
        EXPECT_FALSE(a.ProgramaRodando());
    }
}

// On a display, a click on the main window's close box during a run (at a pause between files of a run a trigger
// slows, or while an invoice another workstation holds is waited for) ends the run as a stop does: the file in hand
// is settled, no further file is taken, the log that says so is kept beside the program, and the program ends with
// the status of a run broken off (130, as SIGINT). Every invoice is wholly filled with its file in "XMLLidos" or untouched with its file still waiting.
TEST(ExecucaoBordas, OnADisplayClosingTheMainWindowDuringARunEndsItAndLosesNothing)
{
    const ServidorX servidor;
    ASSERT_FALSE(servidor.Tela().isEmpty()) << "Xvfb did not start (scripts/deps.sh installs it)";
    QProcessEnvironment tela;
    tela.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(servidor.Tela()));
    struct Caso {
        const char *nome;
        bool notaEmUso;
    };
    const Caso casos[] = {{"a run a trigger slows", false}, {"a held invoice waited for", true}};
    const Area modelo(12);
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        const Area a(modelo);
        TConexaoDemo monitor(a.banco);
        std::unique_ptr<TConexaoDemo> outra;
        QString travado;
        if (!caso.notaEmUso) {
            monitor.Executa(QStringLiteral("create trigger LENTO for FAT_MOVIMENTO_ITEM before update as declare i "
                                           "integer = 0; begin while (i < 300000) do i = i + 1; end"));
        } else {
            const QString conexao = a.area.filePath(QStringLiteral("dados/conexao.dat"));
            GravaLinhasArquivoTexto(conexao, LeLinhasArquivoTexto(conexao) << QStringLiteral("[TEMPO_LOCK]=8"));
            travado = QDir(a.xml).entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name).value(1);
            outra = std::make_unique<TConexaoDemo>(a.banco);
            ASSERT_TRUE(outra->Banco().transaction());
            QSqlQuery trava(outra->Banco());
            ASSERT_TRUE(trava.exec(QStringLiteral(
                "update FAT_MOVIMENTO_ITEM I set XPROD_XML = XPROD_XML where exists (select 1 from FAT_MOVIMENTO_CAPA "
                "C where C.NFE_CHAVE_ACESSO = '%1' and C.EMPRESA = I.EMPRESA and C.REVENDA = I.REVENDA and "
                "C.NUMERO_NOTA_FISCAL = I.NUMERO_NOTA_FISCAL and C.SERIE_NOTA_FISCAL = I.SERIE_NOTA_FISCAL and "
                "C.TIPO_TRANSACAO = I.TIPO_TRANSACAO and C.CONTADOR = I.CONTADOR)")
                                       .arg(travado.mid(3, 44))));
            ASSERT_GT(trava.numRowsAffected(), 0);
        }
        auto p = a.Inicia(tela);
        const auto emAndamento = [&]() {
            if (!caso.notaEmUso)
                return XMLsEm(a.Subpasta("XMLLidos")) >= 2;
            // The first file's own update shows the same while it runs: the held one's is an update seen once the
            // first file has left the folder, which it never comes back to.
            return XMLsEm(a.Subpasta("XMLLidos")) >= 1 && monitor
                       .Valor(QStringLiteral("select count(*) from MON$STATEMENTS where MON$ATTACHMENT_ID <> "
                                             "CURRENT_CONNECTION and MON$STATE = 1 and MON$SQL_TEXT containing "
                                             "'UPDATE FAT_MOVIMENTO_ITEM'"))
                       .toInt() > 0;
        };
        // Seen once, the run is in its wait for the next [TEMPO_LOCK] seconds: a statement's row comes and goes, and it
        // is not looked at again.
        QElapsedTimer relogio;
        relogio.start();
        bool visto = false;
        while (!(visto = emAndamento()) && teste::AindaRodando(*p, 20) && relogio.elapsed() < teste::kEsperaMaquinaMs) {
        }
        ASSERT_TRUE(visto) << p->readAllStandardError().toStdString();
        EXPECT_EQ(servidor.PedeFechamento(QStringLiteral("Importa campo XProd do XML")), 1)
            << servidor.TitulosVisiveis().join(QLatin1Char('|')).toStdString();
        const bool terminou = p->waitForFinished(60000);
        if (outra)
            outra->Banco().rollback();
        ASSERT_TRUE(terminou) << "the close did not end the program";
        const QString erro = QString::fromLocal8Bit(p->readAllStandardError());
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit) << erro.toStdString();
        EXPECT_EQ(p->exitCode(), kSaidaFechamento) << "a run broken off ends with a stop's status" << erro.toStdString();
        a.EsperaProgramas();

        const int feitas = a.ConfereNadaFoiParaLugarErrado(caso.nome);
        EXPECT_GE(feitas, 1);
        EXPECT_LE(feitas, 10) << "the run went on after the close";
        const QDir pastaPrograma(a.programa.Pasta());
        const QStringList logs = pastaPrograma.entryList({QStringLiteral("LogAutomatico_*.log")}, QDir::Files);
        ASSERT_EQ(logs.size(), 1) << "the log of the closed run is kept beside the program";
        const QStringList linhas = LeLinhasArquivoTexto(pastaPrograma.filePath(logs[0]));
        EXPECT_EQ(linhas.filter(QStringLiteral("/OK: ")).size(), feitas);
        ASSERT_FALSE(linhas.isEmpty());
        EXPECT_TRUE(linhas.last().startsWith(QStringLiteral("Processamento interrompido (fechamento do programa "
                                                            "solicitado) antes do XML [")))
            << linhas.join(QLatin1Char('\n')).toStdString();
        if (caso.notaEmUso) {
            EXPECT_TRUE(QFile::exists(QDir(a.xml).filePath(travado)));
            EXPECT_EQ(linhas.filter(QStringLiteral("a nota está em uso por outra transação")).size(), 1);
        }
    }
}

// On a display, a copy started with a user and a password (the next copy after a full batch, a desktop timer) waits
// two seconds before it logs on: its main window, shown already, is painted meanwhile and not left black. The wait is
// held until the test has seen the window painted.
TEST(ExecucaoBordas, OnADisplayTheMainWindowIsPaintedWhileTheAutomaticLogonWaits)
{
    const ServidorX servidor;
    ASSERT_FALSE(servidor.Tela().isEmpty()) << "Xvfb did not start (scripts/deps.sh installs it)";
    const Area a(3);
    // The logon's wait lasts until the test has looked.
    const QString liberacao = a.area.filePath(QStringLiteral("libera-logon"));
    QProcessEnvironment tela;
    tela.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(servidor.Tela()));
    tela.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(OMBREXA_FALHAS_SISTEMA));
    tela.insert(QStringLiteral("OMBREXA_TESTE_LOGON_RETIDO"), liberacao);
    TConexaoDemo db(a.banco);
    const auto sessoes = [&]() { return db.Valor(QStringLiteral("select count(*) from GER_SESSAO_USUARIO")).toInt(); };
    const int antes = sessoes();
    auto p = a.Inicia(tela);
    bool pintada = false;
    bool antesDoLogin = false;
    QElapsedTimer relogio;
    relogio.start();
    while (!pintada && teste::AindaRodando(*p, 0) && relogio.elapsed() < teste::kEsperaMaquinaMs) {
        pintada = servidor.Pintada(QStringLiteral("Importa campo XProd do XML"));
        if (pintada)
            antesDoLogin = sessoes() == antes;
        else
            QThread::msleep(20);
    }
    EXPECT_TRUE(pintada) << "the main window was never painted";
    EXPECT_TRUE(antesDoLogin) << "the main window stayed black until the logon was over";
    GravaLinhasArquivoTexto(liberacao, {QString()});
    // The run's last message would wait for someone: a stop ends the program.
    ::kill(static_cast<pid_t>(p->processId()), SIGTERM);
    EXPECT_TRUE(p->waitForFinished(teste::kEsperaMaquinaMs));
    a.EsperaProgramas();
}

// On a display, a close of the main window while an automatic logon waits its two seconds ends the start there: no
// logon, no task window, no file touched, and the status of a run broken off. The wait is held until the close is sent.
TEST(ExecucaoBordas, OnADisplayClosingTheMainWindowWhileTheAutomaticLogonWaitsEndsTheStart)
{
    const ServidorX servidor;
    ASSERT_FALSE(servidor.Tela().isEmpty()) << "Xvfb did not start (scripts/deps.sh installs it)";
    const Area a(3);
    // The logon's wait lasts until the test has looked.
    const QString liberacao = a.area.filePath(QStringLiteral("libera-logon"));
    QProcessEnvironment tela;
    tela.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(servidor.Tela()));
    tela.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(OMBREXA_FALHAS_SISTEMA));
    tela.insert(QStringLiteral("OMBREXA_TESTE_LOGON_RETIDO"), liberacao);
    TConexaoDemo db(a.banco);
    const auto sessoes = [&]() { return db.Valor(QStringLiteral("select count(*) from GER_SESSAO_USUARIO")).toInt(); };
    const int antes = sessoes();
    auto p = a.Inicia(tela);
    QElapsedTimer relogio;
    relogio.start();
    bool mostrada = false;
    while (!(mostrada = servidor.TitulosVisiveis().contains(QStringLiteral("Importa campo XProd do XML"))) &&
           teste::AindaRodando(*p, 20) && relogio.elapsed() < teste::kEsperaMaquinaMs) {
    }
    ASSERT_TRUE(mostrada) << p->readAllStandardError().toStdString();
    ASSERT_EQ(sessoes(), antes) << "the logon was over before the main window showed";
    EXPECT_EQ(servidor.PedeFechamento(QStringLiteral("Importa campo XProd do XML")), 1);
    GravaLinhasArquivoTexto(liberacao, {QString()});
    ASSERT_TRUE(p->waitForFinished(teste::kEsperaMaquinaMs)) << "the close did not end the program";
    const QString erro = QString::fromLocal8Bit(p->readAllStandardError());
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit) << erro.toStdString();
    EXPECT_EQ(p->exitCode(), kSaidaFechamento) << erro.toStdString();
    a.EsperaProgramas();
    EXPECT_EQ(a.ConfereNadaFoiParaLugarErrado("logon wait"), 0);
    EXPECT_EQ(XMLsEm(a.xml), 3);
    EXPECT_EQ(sessoes(), antes);
}

namespace {

// Waits for a file whose name starts so to be created in the folder, told by the kernel the moment it is: answers its
// name, or an empty one after a minute or once the process has ended.
QString EsperaArquivoNovo(const QString &pasta, const QString &inicio, QProcess &p)
{
    const int vigia = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (vigia < 0)
        return {};
    QString achado;
    if (::inotify_add_watch(vigia, QFile::encodeName(pasta).constData(), IN_CREATE | IN_MOVED_TO) < 0) {
        ::close(vigia);
        return achado;
    }
    QElapsedTimer relogio;
    relogio.start();
    while (achado.isEmpty() && relogio.elapsed() < teste::kEsperaMaquinaMs && teste::AindaRodando(p, 0)) {
        pollfd espera{vigia, POLLIN, 0};
        if (::poll(&espera, 1, 100) <= 0)
            continue;
        alignas(inotify_event) char buffer[4096];
        const ssize_t lidos = ::read(vigia, buffer, sizeof buffer);
        for (ssize_t i = 0; i < lidos && achado.isEmpty();) {
            const auto *evento = reinterpret_cast<const inotify_event *>(buffer + i);
            const QString nome = evento->len > 0 ? QFile::decodeName(evento->name) : QString();
            if (nome.startsWith(inicio))
                achado = nome;
            i += static_cast<ssize_t>(sizeof(inotify_event) + evento->len);
        }
    }
    ::close(vigia);
    return achado;
}

// Ends the copies of the workspace's program still running once the condition holds (or after a minute), answering
// whether it held: a copy with a display waits at its last message for someone to close it.
template <typename F>
bool EncerraCopiasQuando(const Area &a, F condicao)
{
    QElapsedTimer relogio;
    relogio.start();
    bool cumprida = false;
    while (!(cumprida = condicao()) && relogio.elapsed() < teste::kEsperaMaquinaMs)
        QThread::msleep(20);
    for (const pid_t pid : a.programa.Processos())
        ::kill(pid, SIGTERM);
    a.EsperaProgramas();
    return cumprida;
}

} // namespace

// On a display, a close of the main window at any moment of a full batch's hand-over to the next copy, from the moment
// the batch's log is saved beside the program to the copy's end, ends the chain: the copy ends with the status of a run
// broken off, the next copy (not started, or stopped as it starts) does no file and ends by itself, the folder keeps the
// rest, and the saved log ends with the line about the close. The close goes to the main window as a window manager
// sends it, shown or already hidden (a manager may show its frame a moment after the window went): as soon as the log
// appears, once the next copy exists, and once that copy waits on the invoice of its first file, which the test holds.
// The copy that started the next one is held there until the close has been sent, so every close lands in the
// hand-over whatever the machine's pace. A next copy that got far enough before it was told to stop saves a log of its
// own, which follows on from the first, says it was broken off and holds no file's line.
TEST(ExecucaoBordas, OnADisplayACloseWhileAFullBatchHandsOverEndsTheChain)
{
    const ServidorX servidor;
    ASSERT_FALSE(servidor.Tela().isEmpty()) << "Xvfb did not start (scripts/deps.sh installs it)";
    enum class Momento { LogSalvo, ProximaIniciada, ProximaNaNota };
    struct Caso {
        const char *nome;
        Momento momento;
    };
    const Caso casos[] = {{"the log saved", Momento::LogSalvo},
                          {"the next copy started", Momento::ProximaIniciada},
                          {"the next copy at the held invoice", Momento::ProximaNaNota}};
    const QString titulo = QStringLiteral("Importa campo XProd do XML");
    const Area modelo(55);
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        const Area a(modelo);
        const QString liberacao = a.area.filePath(QStringLiteral("libera-entrega"));
        QProcessEnvironment ambiente;
        ambiente.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(servidor.Tela()));
        ambiente.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(OMBREXA_FALHAS_SISTEMA));
        ambiente.insert(QStringLiteral("OMBREXA_TESTE_ESPERA_APOS_ENTREGA"), QStringLiteral("600"));
        ambiente.insert(QStringLiteral("OMBREXA_TESTE_FIM_ESPERA"), liberacao);
        const QString conexao = QDir(a.area.filePath(QStringLiteral("dados"))).filePath(QStringLiteral("conexao.dat"));
        GravaLinhasArquivoTexto(conexao, LeLinhasArquivoTexto(conexao) << QStringLiteral("[TEMPO_LOCK]=600"));
        const teste::NotasEmUso emUso(
            a.banco, {QDir(a.xml).entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name).value(50)});
        auto p = a.Inicia(ambiente);
        QList<xcb_window_t> janelas;
        QElapsedTimer relogio;
        relogio.start();
        while ((janelas = servidor.Janelas(titulo)).isEmpty() && teste::AindaRodando(*p, 5) &&
               relogio.elapsed() < teste::kEsperaMaquinaMs) {
        }
        ASSERT_EQ(janelas.size(), 1) << "the first copy's window: " << p->readAllStandardError().toStdString();
        const qint64 copia = servidor.Processo(janelas[0]);
        ASSERT_NE(copia, 0);
        const QString log = EsperaArquivoNovo(a.programa.Pasta(), QStringLiteral("LogAutomatico_"), *p);
        ASSERT_FALSE(log.isEmpty()) << "the batch's saved log: " << p->readAllStandardError().toStdString();
        if (caso.momento != Momento::LogSalvo) {
            ASSERT_TRUE(teste::Espera(
                [&] {
                    const QList<pid_t> copias = a.programa.Processos();
                    return std::any_of(copias.begin(), copias.end(),
                                       [&](pid_t pid) { return pid != p->processId() && pid != copia; });
                },
                teste::kEsperaMaquinaMs))
                << "the next copy never started";
        }
        if (caso.momento == Momento::ProximaNaNota) {
            ASSERT_TRUE(teste::Espera([&] { return teste::EsperaNaNotaRetida(a.banco); }, teste::kEsperaMaquinaMs))
                << "the next copy never reached the held invoice";
        }
        ASSERT_TRUE(servidor.Fecha(janelas[0], copia)) << "the copy's window went before the close";
        GravaLinhasArquivoTexto(liberacao, {QString()});
        const ProgramaTeste::Saida s = ProgramaTeste::Termina(*p);
        EXPECT_EQ(s.codigo, kSaidaFechamento) << s.erro.toStdString();
        EXPECT_TRUE(EncerraCopiasQuando(a, [&]() { return !a.ProgramaRodando(); }))
            << "the next copy went on after the close";
        EXPECT_EQ(XMLsEm(a.xml), 5) << "a next copy did files after the close";
        EXPECT_EQ(a.ConfereNadaFoiParaLugarErrado("hand-over close"), 50);
        const QDir pastaPrograma(a.programa.Pasta());
        const QStringList logs = pastaPrograma.entryList({QStringLiteral("LogAutomatico_*.log")}, QDir::Files, QDir::Name);
        ASSERT_TRUE(logs.size() == 1 || logs.size() == 2) << logs.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(logs.value(0), log);
        const QStringList linhas = LeLinhasArquivoTexto(pastaPrograma.filePath(log));
        EXPECT_EQ(linhas.filter(QStringLiteral("/OK: ")).size(), 50);
        EXPECT_TRUE(linhas.value(linhas.size() - 1)
                        .startsWith(QStringLiteral("Processamento interrompido (fechamento do programa solicitado)")))
            << linhas.value(linhas.size() - 1).toStdString();
        if (logs.size() == 2) {
            SCOPED_TRACE("the next copy's own log");
            const QStringList suas = LeLinhasArquivoTexto(pastaPrograma.filePath(logs[1]));
            const std::string texto = suas.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(suas.value(0), QStringLiteral("Continuação da execução anterior: as linhas dos XMLs já "
                                                    "processados estão no log [%1].")
                                         .arg(pastaPrograma.filePath(log)))
                << texto;
            EXPECT_TRUE(suas.filter(QStringLiteral("/OK: ")).isEmpty()) << texto;
            EXPECT_TRUE(suas.value(suas.size() - 1).startsWith(QStringLiteral("Processamento interrompido ("))) << texto;
        }
        // Standard error names the log, as at every close (also one that came before the next copy was started),
        // and it names one of the logs saved.
        const QRegularExpression nomeado(QStringLiteral("salvo em \\[([^\\]]*)\\]"));
        EXPECT_TRUE(nomeado.match(s.erro).hasMatch()) << s.erro.toStdString();
        for (auto achado = nomeado.globalMatch(s.erro); achado.hasNext();) {
            const QString nome = achado.next().captured(1);
            EXPECT_TRUE(logs.contains(QFileInfo(nome).fileName()) && QFileInfo(nome).path() == pastaPrograma.path())
                << nome.toStdString();
        }
    }
}

// Each copy started after a full batch shows, saves and prints only its own lines: its log's first line names the
// saved log of the copy before it, so the whole run can be followed back from the last copy.
TEST(ExecucaoBordas, EachNextCopysLogNamesTheSavedLogOfTheCopyBefore)
{
    const Area a(105);
    const ProgramaTeste::Saida s = ProgramaTeste::Termina(*a.Inicia());
    a.EsperaProgramas();
    EXPECT_EQ(s.codigo, 0) << s.erro.toStdString();
    EXPECT_EQ(XMLsEm(a.Subpasta("XMLLidos")), 105);
    const QDir pasta(a.programa.Pasta());
    const QStringList logs = pasta.entryList({QStringLiteral("LogAutomatico_*.log")}, QDir::Files, QDir::Name);
    // One saved log per full batch; the last copy's lines go to the job's output, which the job keeps open for it.
    ASSERT_EQ(logs.size(), 2) << "one saved log per full batch";
    int feitos = 0;
    for (int i = 0; i < logs.size(); ++i) {
        SCOPED_TRACE(logs[i].toStdString());
        const QStringList linhas = LeLinhasArquivoTexto(pasta.filePath(logs[i]));
        feitos += static_cast<int>(linhas.filter(QStringLiteral("/OK: ")).size());
        if (i == 0) {
            EXPECT_FALSE(linhas.value(0).startsWith(QStringLiteral("Continuação")));
            continue;
        }
        EXPECT_EQ(linhas.value(0), QStringLiteral("Continuação da execução anterior: as linhas dos XMLs já processados "
                                                  "estão no log [%1].")
                                       .arg(pasta.filePath(logs[i - 1])));
    }
    EXPECT_EQ(feitos, 100) << "every line of a full batch is in its log";
    EXPECT_EQ(s.saida.count(QStringLiteral("/OK: ")), 105) << "every file's line is in the job's output";
}

// Entries a folder may hold besides plain files: a named pipe, a link to one, a link to a device, names that are not
// UTF-8. None may hold the run (a pipe never written to would block an open for good), none is left out: each gets
// its line, the pipes and links are refused by what they are and moved to "XMLNaoLidos" as themselves, and a
// Latin-1 name is processed under its own bytes.
TEST(ExecucaoBordas, EveryEntryOfTheFolderGetsItsLineAndNoneHoldsTheRun)
{
    Area a(2);
    const QByteArray xml = QFile::encodeName(a.xml) + '/';
    const QStringList boas = QDir(a.xml).entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
    ASSERT_EQ(boas.size(), 2);
    const QByteArray latin1 = "nota-a\xE7\xE3o.xml";
    ASSERT_EQ(::rename(QFile::encodeName(QDir(a.xml).filePath(boas[0])).constData(), (xml + latin1).constData()), 0);
    GravaLinhasArquivoTexto(QDir(a.xml).filePath(QStringLiteral("lixo.tmp")), {QStringLiteral("<nao")});
    ASSERT_EQ(::rename((xml + "lixo.tmp").constData(), (xml + "\xFF.xml").constData()), 0);
    const QByteArray fora = QFile::encodeName(a.area.filePath(QStringLiteral("fila-fora")));
    ASSERT_EQ(::mkfifo(fora.constData(), 0600), 0);
    ASSERT_EQ(::mkfifo((xml + "fila.xml").constData(), 0600), 0);
    ASSERT_EQ(::symlink(fora.constData(), (xml + "link-fila.xml").constData()), 0);
    ASSERT_EQ(::symlink("/dev/zero", (xml + "zero.xml").constData()), 0);

    auto p = a.Inicia();
    ASSERT_TRUE(p->waitForFinished(60000)) << "the run hangs on an entry of the folder";
    const QString saida = QString::fromLocal8Bit(p->readAllStandardOutput());
    EXPECT_EQ(p->exitCode(), 0) << saida.toStdString();
    struct Linha {
        const char *nome;
        const char *texto;
        const char *pasta;
    };
    const Linha linhas[] = {
        {"fila.xml", "Erro: XML [fila.xml]: recusado: não é um arquivo comum (pipe nomeado).", "XMLNaoLidos"},
        {"link-fila.xml", "Erro: XML [link-fila.xml]: recusado: não é um arquivo comum (link simbólico para pipe "
                          "nomeado).", "XMLNaoLidos"},
        {"zero.xml", "Erro: XML [zero.xml]: recusado: não é um arquivo comum (link simbólico para dispositivo de "
                     "caracteres).", "XMLNaoLidos"},
        {"\xFF.xml", "Erro: XML [\\xFF.xml]: ", "XMLNaoLidos"},
        {"nota-a\xE7\xE3o.xml", "OK: Atualizou XPROD_XML do XML [nota-a\\xE7\\xE3o.xml].", "XMLLidos"},
    };
    for (const Linha &l : linhas) {
        SCOPED_TRACE(l.texto);
        EXPECT_EQ(saida.count(QString::fromUtf8(l.texto)), 1) << saida.toStdString();
        struct stat info;
        EXPECT_EQ(::lstat((xml + l.pasta + '/' + l.nome).constData(), &info), 0);
        EXPECT_NE(::lstat((xml + l.nome).constData(), &info), 0);
    }
    EXPECT_EQ(saida.count(QStringLiteral("/OK: ")), 2) << saida.toStdString();
    EXPECT_EQ(TAtualizaXProd::ContaXMLs(a.xml), 0);
}

// A folder the run cannot open is not "being processed by another run": it ends with a status and a message of its
// own and touches nothing. Root opens any folder, so the program runs without the two capabilities that let it.
TEST(ExecucaoBordas, AFolderThatCannotBeOpenedHasItsOwnStatus)
{
    QFile status(QStringLiteral("/proc/self/status"));
    ASSERT_TRUE(status.open(QIODevice::ReadOnly));
    const QByteArray texto = status.readAll();
    const qsizetype onde = texto.indexOf("CapEff:");
    const QByteArray efetivas = texto.mid(onde + 7).split('\n').value(0).trimmed();
    const bool podeLimitar = onde >= 0 && (efetivas.toULongLong(nullptr, 16) >> CAP_SETPCAP & 1);
    if (::geteuid() == 0 && !podeLimitar)
        GTEST_SKIP() << "root without CAP_SETPCAP cannot run the program without its access to any folder";

    // A folder that cannot be read, and one that cannot be entered (its subfolders exist, but cannot be seen).
    const Area modelo(2);
    for (const mode_t modo : {0300, 0600}) {
        SCOPED_TRACE(modo);
        const Area a(modelo);
        ASSERT_TRUE(QDir().mkpath(a.Subpasta("XMLLidos")) && QDir().mkpath(a.Subpasta("XMLNaoLidos")));
        ASSERT_EQ(::chmod(QFile::encodeName(a.xml).constData(), modo), 0);
        QProcess p;
        QProcessEnvironment amb = ProgramaTeste::AmbienteAgendador();
        amb.insert(QStringLiteral("OMBREXA_CHAVE"), ChaveDemo(a.area.filePath(QStringLiteral("dados"))));
        p.setProcessEnvironment(amb);
        p.setWorkingDirectory(a.area.path());
        // The engine's lock and log folders belong to the firebird group, as the program's user at a dealership would.
        const group *firebird = ::getgrnam("firebird");
        const gid_t grupo = firebird ? firebird->gr_gid : ::getgid();
        p.setChildProcessModifier([grupo] {
            ::setgroups(1, &grupo);
            ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
            ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
        });
        p.start(a.programa.Executavel(),
                {QStringLiteral("/USU=DEMO"), QStringLiteral("/SEN=DEMO"), QStringLiteral("/AUT=S")});
        ASSERT_TRUE(p.waitForFinished(60000));
        ::chmod(QFile::encodeName(a.xml).constData(), 0700);
        const QString erro = QString::fromLocal8Bit(p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), kSaidaPastaIlegivel) << erro.toStdString();
        EXPECT_TRUE(erro.contains(QStringLiteral("Não foi possível abrir a pasta [%1] para ler os XMLs: %2.")
                                      .arg(a.xml, QString::fromLocal8Bit(std::strerror(EACCES)))))
            << erro.toStdString();
        EXPECT_FALSE(erro.contains(QStringLiteral("outra execução"))) << erro.toStdString();
        EXPECT_FALSE(erro.contains(QStringLiteral("Não conseguiu criar"))) << erro.toStdString();
        EXPECT_EQ(TAtualizaXProd::ContaXMLs(a.xml), 2);
    }
}

// The password a scheduler passes in the environment leaves the process's environment block (which
// /proc/<pid>/environ shows and a dump copies), and the program makes no core dump of itself even where the limit
// allows one.
TEST(ExecucaoBordas, ThePasswordLeavesTheEnvironmentBlockAndTheProcessMakesNoDump)
{
    Area a(50);
    QProcess p;
    QProcessEnvironment amb = ProgramaTeste::AmbienteAgendador();
    amb.insert(QStringLiteral("OMBREXA_CHAVE"), ChaveDemo(a.area.filePath(QStringLiteral("dados"))));
    amb.insert(QStringLiteral("OMBREXA_SENHA_REINICIO"), QStringLiteral("DEMO"));
    p.setProcessEnvironment(amb);
    p.setWorkingDirectory(a.area.path());
    p.setChildProcessModifier([] {
        const rlimit tudo{RLIM_INFINITY, RLIM_INFINITY};
        ::setrlimit(RLIMIT_CORE, &tudo);
    });
    p.start(a.programa.Executavel(), {QStringLiteral("/USU=DEMO"), QStringLiteral("/AUT=S")});
    EsperaLinhas(p, 1);
    // Held still while it is looked at.
    ASSERT_EQ(::kill(static_cast<pid_t>(p.processId()), SIGSTOP), 0);
    QFile ambiente(QStringLiteral("/proc/%1/environ").arg(p.processId()));
    ASSERT_TRUE(ambiente.open(QIODevice::ReadOnly));
    const QByteArray bloco = ambiente.readAll();
    QFile limites(QStringLiteral("/proc/%1/limits").arg(p.processId()));
    ASSERT_TRUE(limites.open(QIODevice::ReadOnly));
    QByteArray despejo;
    for (const QByteArray &linha : limites.readAll().split('\n'))
        if (linha.startsWith("Max core file size"))
            despejo = linha.mid(18).simplified().split(' ').value(0);
    ::kill(static_cast<pid_t>(p.processId()), SIGCONT);
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_FALSE(bloco.contains("OMBREXA_SENHA_REINICIO"));
    EXPECT_FALSE(bloco.contains("=DEMO"));
    EXPECT_EQ(despejo, "0");
}

// A key file others may read is still used, with a warning that names it; a private one gives none.
TEST(ExecucaoBordas, AKeyFileOthersCanReadIsNamedInAWarning)
{
    Area a(1);
    const QString chave = ChaveDemo(a.area.filePath(QStringLiteral("dados")));
    for (const QFile::Permissions modo : {QFile::ReadOwner | QFile::WriteOwner,
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup |
                                              QFile::ReadOther | QFile::WriteOther}) {
        const bool exposta = modo & QFile::ReadOther;
        SCOPED_TRACE(exposta ? "0666" : "0600");
        ASSERT_TRUE(QFile::setPermissions(chave, modo));
        const ProgramaTeste::Saida s = ProgramaTeste::Termina(*a.Inicia());
        EXPECT_EQ(s.codigo, 0) << s.erro.toStdString();
        EXPECT_EQ(s.erro.contains(QStringLiteral("Aviso: o arquivo de chave de senhas [%1] pode ser lido por outros "
                                                 "usuários (permissões 0666); restrinja-o ao dono (chmod 600).")
                                      .arg(chave)),
                  exposta)
            << s.erro.toStdString();
        EXPECT_EQ(s.erro.contains(QStringLiteral("Aviso: o arquivo de chave de senhas")), exposta);
    }
}

namespace {

// Rows of the workspace's invoices whose XPROD_XML is filled.
int LinhasPreenchidas(const Area &a)
{
    TConexaoDemo db(a.banco);
    return db.Valor(QStringLiteral("select (select count(XPROD_XML) from FAT_MOVIMENTO_ITEM) + (select "
                                   "count(XPROD_XML) from FAT_MOVIMENTO_VEICULO) from RDB$DATABASE"))
        .toInt();
}

} // namespace

// A database that answers but refuses what every file needs (it is read-only, or lacks a column the statements
// name) would fail every document alike: no file is blamed for it. The run ends as one whose database stops
// answering does: the file in hand and the later ones stay in the folder, no invoice is touched, status 9.
TEST(ExecucaoBordas, ADatabaseThatRefusesEveryWriteKeepsTheFilesAndEndsWithItsStatus)
{
    enum class Falha { SomenteLeitura, ColunaAusente };
    struct Caso {
        const char *nome;
        Falha falha;
        const char *mensagem;
    };
    const Caso casos[] = {
        {"read-only database", Falha::SomenteLeitura, "read-only database"},
        {"a column the query names is missing", Falha::ColunaAusente, "Column unknown"},
    };
    const Area modelo(3);
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        const Area a(modelo);
        const int antes = [&] {
            TConexaoDemo db(a.banco);
            return db.Valor(QStringLiteral("select count(XPROD_XML) from FAT_MOVIMENTO_ITEM")).toInt();
        }();
        if (caso.falha == Falha::ColunaAusente) {
            TConexaoDemo db(a.banco);
            db.Executa(QStringLiteral("alter table FAT_MOVIMENTO_VEICULO drop XPROD_XML"));
        } else {
            QProcess gfix;
            gfix.start(QStringLiteral("gfix"), {QStringLiteral("-user"), QStringLiteral("SYSDBA"), QStringLiteral("-password"),
                                                QStringLiteral("masterkey"), QStringLiteral("-mode"),
                                                QStringLiteral("read_only"), a.banco});
            ASSERT_TRUE(gfix.waitForFinished(60000));
            ASSERT_EQ(gfix.exitCode(), 0) << gfix.readAllStandardError().toStdString()
                                          << " (scripts/deps.sh installs gfix)";
        }
        const ProgramaTeste::Saida s = ProgramaTeste::Termina(*a.Inicia());
        const QString tudo = s.saida + s.erro;
        EXPECT_EQ(s.codigo, kSaidaFalhaBanco) << tudo.toStdString();
        EXPECT_TRUE(tudo.contains(QStringLiteral("ficou na pasta para a próxima execução, falha do banco de dados: ")))
            << tudo.toStdString();
        EXPECT_TRUE(tudo.contains(QString::fromUtf8(caso.mensagem))) << tudo.toStdString();
        EXPECT_EQ(XMLsEm(a.xml), 3);
        EXPECT_EQ(XMLsEm(a.Subpasta("XMLNaoLidos")), 0);
        EXPECT_EQ(XMLsEm(a.Subpasta("XMLLidos")), 0);
        TConexaoDemo db(a.banco);
        EXPECT_EQ(db.Valor(QStringLiteral("select count(XPROD_XML) from FAT_MOVIMENTO_ITEM")).toInt(), antes);
    }
}

// A scheduled run ("/MEN=42900 /PRO=2", the README's crontab) whose database fails a step of the agenda ends with the
// database's status, not as an agenda row that is missing: reading the row (a database whose agenda lacks a column the
// run reads, as one of an older version of the system), saving the agenda's values (a read-only database, a person's
// transaction that changed the row meanwhile) or its ULTIMA_GERACAO (a rule of the database that refuses it). A
// Portuguese line names the step and the cause, the database's own words are under it, and no file is touched.
TEST(ExecucaoBordas, ADatabaseThatRefusesTheScheduledRunsAgendaEndsWithItsStatus)
{
    enum class Falha { ColunaAusente, SomenteLeitura, Conflito, Regra };
    struct Caso {
        const char *nome;
        Falha falha;
        const char *etapa;
        const char *causa;
        const char *banco; // the database's words, on the line under it
    };
    const Caso casos[] = {
        {"a column of the agenda missing", Falha::ColunaAusente, "ler a agenda",
         "o banco de dados recusou a leitura (falha de disco, tabela ou coluna ausente, ou sem permissão)",
         "EMAIL_DESTINO"},
        {"read-only database", Falha::SomenteLeitura, "gravar os valores da agenda",
         "o banco de dados está em modo somente leitura", "read-only database"},
        {"the agenda row changed by another transaction", Falha::Conflito, "gravar os valores da agenda",
         "a linha da agenda foi alterada ou está em uso por outra transação no banco de dados (uma sessão do isql-fb, "
         "por exemplo)",
         "concurrent update"},
        {"a rule that refuses ULTIMA_GERACAO", Falha::Regra, "gravar ULTIMA_GERACAO da agenda",
         "o banco de dados recusou o comando", "agenda mantida pelo agendador da revenda"},
    };
    const Area modelo(3);
    TConexaoDemo(modelo.banco)
        .Executa(QStringLiteral("insert into GER_AGENDAMENTO (MENU, CONTADOR, FREQUENCIA, DIA_GERACAO, PERIODO, "
                                "SITUACAO, FORMULARIO, PANEL, BOTAO, CONFIGURACAO) select first 1 42900, 2, 'D', '1', "
                                "'AU', 'A', 'frmAtualizaDados', 'pnlGeral', 'btnExecutar', CONFIGURACAO from "
                                "GER_DEFAULT where FORMULARIO = 'frmAtualizaDados'"));
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        const Area a(modelo);
        std::unique_ptr<TConexaoDemo> outra;
        if (caso.falha == Falha::ColunaAusente) {
            TConexaoDemo(a.banco).Executa(QStringLiteral("alter table GER_AGENDAMENTO drop EMAIL_DESTINO"));
        } else if (caso.falha == Falha::Regra) {
            TConexaoDemo banco(a.banco);
            banco.Executa(QStringLiteral("create exception E_AGENDA_MANTIDA 'agenda mantida pelo agendador da revenda'"));
            banco.Executa(QStringLiteral("create trigger TR_AGENDA_MANTIDA for GER_AGENDAMENTO before update as begin "
                                         "if (new.ULTIMA_GERACAO is distinct from old.ULTIMA_GERACAO) then exception "
                                         "E_AGENDA_MANTIDA; end"));
        } else if (caso.falha == Falha::SomenteLeitura) {
            QProcess gfix;
            gfix.start(QStringLiteral("gfix"), {QStringLiteral("-user"), QStringLiteral("SYSDBA"), QStringLiteral("-password"),
                                                QStringLiteral("masterkey"), QStringLiteral("-mode"),
                                                QStringLiteral("read_only"), a.banco});
            ASSERT_TRUE(gfix.waitForFinished(60000));
            ASSERT_EQ(gfix.exitCode(), 0) << gfix.readAllStandardError().toStdString()
                                          << " (scripts/deps.sh installs gfix)";
        } else if (caso.falha == Falha::Conflito) {
            // A person's isql-fb session that changed the row and has not committed yet.
            outra = std::make_unique<TConexaoDemo>(a.banco);
            ASSERT_TRUE(outra->Banco().transaction());
            QSqlQuery muda(outra->Banco());
            ASSERT_TRUE(muda.exec(QStringLiteral("update GER_AGENDAMENTO set SITUACAO = 'A' where MENU = 42900 and "
                                                 "CONTADOR = 2")));
        }
        const auto p = a.programa.Inicia({QStringLiteral("/USU=DEMO"), QStringLiteral("/SEN=DEMO"),
                                          QStringLiteral("/MEN=42900"), QStringLiteral("/PRO=2")},
                                         a.area.path(), ChaveDemo(a.area.filePath(QStringLiteral("dados"))));
        if (outra) {
            // Committed once the run waits on the row: its update then meets a row changed by another transaction.
            TConexaoDemo monitor(a.banco);
            QElapsedTimer relogio;
            relogio.start();
            while (monitor.Valor(QStringLiteral("select count(*) from MON$STATEMENTS where MON$ATTACHMENT_ID <> "
                                                "CURRENT_CONNECTION and MON$STATE = 1 and MON$SQL_TEXT containing "
                                                "'update GER_AGENDAMENTO'"))
                           .toInt() == 0 &&
                   teste::AindaRodando(*p, 20) && relogio.elapsed() < teste::kEsperaMaquinaMs) {
            }
            EXPECT_TRUE(teste::AindaRodando(*p, 0)) << "the run ended before it waited on the agenda row";
            ASSERT_TRUE(outra->Banco().commit());
        }
        const ProgramaTeste::Saida s = ProgramaTeste::Termina(*p);
        const QString tudo = s.saida + s.erro;
        EXPECT_EQ(s.codigo, kSaidaFalhaBanco) << tudo.toStdString();
        const QString linha = QStringLiteral("Não foi possível %1 (GER_AGENDAMENTO, menu 42900, contador 2): %2.\n")
                                  .arg(QString::fromUtf8(caso.etapa), QString::fromUtf8(caso.causa));
        const qsizetype onde = s.erro.indexOf(linha);
        ASSERT_GE(onde, 0) << tudo.toStdString();
        EXPECT_TRUE(s.erro.mid(onde + linha.size()).section(QLatin1Char('\n'), 0, 0).contains(QString::fromUtf8(caso.banco)))
            << tudo.toStdString();
        EXPECT_TRUE(s.erro.contains(QStringLiteral("Fim do trabalho, status %1:").arg(kSaidaFalhaBanco)))
            << tudo.toStdString();
        EXPECT_FALSE(tudo.contains(QStringLiteral("Função Inválida"))) << tudo.toStdString();
        EXPECT_EQ(XMLsEm(a.xml), 3);
        EXPECT_EQ(XMLsEm(a.Subpasta("XMLNaoLidos")), 0);
        EXPECT_EQ(XMLsEm(a.Subpasta("XMLLidos")), 0);
    }
}

// Another transaction holds every invoice row. The task waits [TEMPO_LOCK] on a held invoice and no more, also when
// that is longer than the limit after which a database call is cut (OMBREXA_TEMPO_LIMITE_BANCO): the files are kept
// as invoices in use (status 16), never blamed on a database that does not answer. A stop that comes during the wait
// ends the run as stopped, and the log names the stop.
TEST(ExecucaoBordas, AHeldInvoiceWaitsItsOwnTimeAndAStopDuringTheWaitIsNamed)
{
    struct Caso {
        const char *nome;
        const char *tempoLock;
        bool para;
        int codigo;
        const char *mensagem;
    };
    const Caso casos[] = {
        {"a lock wait longer than the call limit", "4", false, kSaidaArquivosMantidos,
         "a nota está em uso por outra transação"},
        {"a stop during the lock wait", "60", true, 128 + SIGTERM,
         "Processamento interrompido (sinal SIGTERM recebido); os XMLs restantes ficam na pasta"},
    };
    const Area modelo(2);
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        const Area a(modelo);
        const QString conexao = QDir(a.area.filePath(QStringLiteral("dados"))).filePath(QStringLiteral("conexao.dat"));
        GravaLinhasArquivoTexto(conexao, LeLinhasArquivoTexto(conexao)
                                             << QStringLiteral("[TEMPO_LOCK]=") + QString::fromLatin1(caso.tempoLock));
        TConexaoDemo outra(a.banco);
        QSqlDatabase db = outra.Banco();
        ASSERT_TRUE(db.transaction());
        QSqlQuery trava(db);
        ASSERT_TRUE(trava.exec(QStringLiteral("update FAT_MOVIMENTO_ITEM set XPROD_XML = XPROD_XML")));
        ASSERT_TRUE(trava.exec(QStringLiteral("update FAT_MOVIMENTO_VEICULO set XPROD_XML = XPROD_XML")));
        QProcessEnvironment extras;
        extras.insert(QStringLiteral("OMBREXA_TEMPO_LIMITE_BANCO"), QStringLiteral("2"));
        const auto p = a.Inicia(extras);
        if (caso.para) {
            TConexaoDemo monitor(a.banco);
            QElapsedTimer relogio;
            relogio.start();
            while (monitor.Valor(QStringLiteral("select count(*) from MON$STATEMENTS where MON$STATE = 1 and "
                                                "MON$SQL_TEXT starting with 'UPDATE FAT_MOVIMENTO'"))
                       .toInt() == 0 &&
                   relogio.elapsed() < teste::kEsperaMaquinaMs)
                QThread::msleep(20);
            ::kill(static_cast<pid_t>(p->processId()), SIGTERM);
        }
        const ProgramaTeste::Saida s = ProgramaTeste::Termina(*p);
        trava.finish();
        db.rollback();
        const QString tudo = s.saida + s.erro;
        EXPECT_EQ(s.codigo, caso.codigo) << tudo.toStdString();
        EXPECT_TRUE(tudo.contains(QString::fromUtf8(caso.mensagem))) << tudo.toStdString();
        EXPECT_FALSE(tudo.contains(QStringLiteral("o banco de dados não responde"))) << tudo.toStdString();
        EXPECT_EQ(XMLsEm(a.xml), 2);
        EXPECT_EQ(XMLsEm(a.Subpasta("XMLNaoLidos")), 0);
    }
}

// An unattended run whose saved folder, period and branches cannot be used (a date not written dd/mm/yyyy, one that
// does not exist, an empty one, none at all) touches no file and ends with status 17, naming the saved row and what
// is wrong with it on standard error; the row stays as it was for someone to mend (only an attended window drops
// a row it cannot restore).
TEST(ExecucaoBordas, SavedValuesAnUnattendedRunCannotUseEndItBeforeAnyFile)
{
    struct Caso {
        const char *nome;
        const char *de;
        const char *para;
        const char *motivo;
    };
    const Caso casos[] = {
        {"ISO start date", "edtDataIni||01/11/2026;;", "edtDataIni||2026-01-01;;", "edtDataIni = \"2026-01-01\": data inválida"},
        {"empty end date", "edtDataFim||30/11/2026;;", "edtDataFim||;;", "edtDataFim = \"\": data inválida"},
        {"a day that does not exist", "edtDataFim||30/11/2026;;", "edtDataFim||31/11/2026;;",
         "edtDataFim = \"31/11/2026\": data inválida"},
        {"no start date", "edtDataIni||01/11/2026;;", "", "edtDataIni ausente"},
    };
    const Area modelo(2);
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        const Area a(modelo);
        TConexaoDemo(a.banco).Executa(
            QStringLiteral("update GER_DEFAULT set CONFIGURACAO = replace(CONFIGURACAO, ?, ?) where FORMULARIO = "
                           "'frmAtualizaDados'"),
            {QString::fromUtf8(caso.de), QString::fromUtf8(caso.para)});
        const QString salvo =
            TConexaoDemo(a.banco)
                .Valor(QStringLiteral("select CONFIGURACAO from GER_DEFAULT where FORMULARIO = 'frmAtualizaDados'"))
                .toString();
        ASSERT_FALSE(salvo.contains(QString::fromUtf8(caso.de)));

        const ProgramaTeste::Saida s = ProgramaTeste::Termina(*a.Inicia());
        EXPECT_EQ(s.codigo, kSaidaValoresSalvos) << s.erro.toStdString() << s.saida.toStdString();
        for (const char *parte : {"GER_DEFAULT", "frmAtualizaDados", "usuário ", "empresa 1", "revenda 1", caso.motivo})
            EXPECT_TRUE(s.erro.contains(QString::fromUtf8(parte))) << parte << "\n" << s.erro.toStdString();
        EXPECT_FALSE(s.erro.contains(QStringLiteral("Informe as revendas."))) << s.erro.toStdString();
        EXPECT_EQ(XMLsEm(a.xml), 2);
        EXPECT_EQ(XMLsEm(a.Subpasta("XMLLidos")) + XMLsEm(a.Subpasta("XMLNaoLidos")), 0);
        EXPECT_EQ(LinhasPreenchidas(a), 0);
        EXPECT_EQ(TConexaoDemo(a.banco)
                      .Valor(QStringLiteral("select CONFIGURACAO from GER_DEFAULT where FORMULARIO = 'frmAtualizaDados'"))
                      .toString(),
                  salvo)
            << "the saved row was changed or deleted";
    }
}

namespace {

// The processes a process started (from any of its threads).
QList<pid_t> Filhos(pid_t pid)
{
    QList<pid_t> filhos;
    for (const QString &tarefa : QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(QStringLiteral("/proc/%1/task/%2/children").arg(pid).arg(tarefa));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &numero : f.readAll().split(' '))
            if (numero.trimmed().toInt() > 0)
                filhos << numero.trimmed().toInt();
    }
    return filhos;
}

} // namespace

// A stop that reaches the process the first copy started for the hand-over, while the hand-over is under way, stops
// the chain: the next copy touches no file after the first copy's 50 and ends by the stop, and the job the scheduler
// started (which waits for every copy) ends with that stop's status although the first copy's own batch went well.
TEST(ExecucaoBordas, AStopSentToTheProcessStartedForTheHandOverStopsTheNextCopy)
{
    const Area a(55);
    auto p = a.Inicia();
    const pid_t trabalho = static_cast<pid_t>(p->processId());
    EsperaLinhas(*p, 49);
    // The first copy is the job's child; the first child it starts, looked for as fast as the machine allows.
    const QList<pid_t> copias = Filhos(trabalho);
    ASSERT_EQ(copias.size(), 1);
    const pid_t primeira = copias.first();
    pid_t lancado = 0;
    QElapsedTimer relogio;
    relogio.start();
    while (lancado == 0 && Vivo(primeira) && relogio.elapsed() < teste::kEsperaMaquinaMs)
        if (const QList<pid_t> filhos = Filhos(primeira); !filhos.isEmpty())
            lancado = filhos.first();
    ASSERT_NE(lancado, 0) << "the first copy started no process";
    ASSERT_EQ(::kill(lancado, SIGTERM), 0);
    const ProgramaTeste::Saida s = ProgramaTeste::Termina(*p);
    EXPECT_FALSE(a.ProgramaRodando()) << "the job ended before its copies";
    EXPECT_EQ(s.codigo, 128 + SIGTERM) << s.erro.toStdString();
    const QString ultima = s.erro.trimmed().split(QLatin1Char('\n')).last();
    EXPECT_TRUE(ultima.contains(QStringLiteral("1 (pid %1) status 0; 2 (pid %2) ").arg(primeira).arg(lancado)))
        << ultima.toStdString();
    EXPECT_TRUE(ultima.endsWith(QStringLiteral(" status 143.")) || ultima.endsWith(QStringLiteral("sinal SIGTERM.")))
        << ultima.toStdString();
    EXPECT_EQ(a.ConfereNadaFoiParaLugarErrado("hand-over"), 50) << "the next copy went on with the folder";
    EXPECT_EQ(XMLsEm(a.xml), 5);
}
