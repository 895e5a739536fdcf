// The real program on a display run by a common window manager (openbox), which
// reparents, decorates, places and maximizes the windows after the program
// asked for them: what the user then sees of the about box's place and of the
// login form's frame.

#include "app/status_saida.h"
#include "tests/app/telas/programa_teste.h"
#include "tests/app/telas/tela_com_gerenciador.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRect>
#include <QThread>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

using namespace ombrexa;
using teste::AreaDemo;
using teste::ProgramaTeste;
using teste::Espera;
using teste::TelaComGerenciador;

namespace {

const QString kTituloMenu = QStringLiteral("Importa campo XProd do XML");
const QString kTituloSobre = QStringLiteral("Sobre");
const QString kTituloLogin = QStringLiteral("Identificação");

// The bits of _MOTIF_WM_HINTS (flags, functions, decorations) the login form's
// frame depends on.
constexpr uint32_t kMwmFuncoes = 1u << 0;
constexpr uint32_t kMwmDecoracoes = 1u << 1;
constexpr uint32_t kMwmFuncTodas = 1u << 0;
constexpr uint32_t kMwmFuncMinimiza = 1u << 3;
constexpr uint32_t kMwmFuncMaximiza = 1u << 4;
constexpr uint32_t kMwmFuncFecha = 1u << 5;
constexpr uint32_t kMwmDecorTodas = 1u << 0;
constexpr uint32_t kMwmDecorTitulo = 1u << 3;
constexpr uint32_t kMwmDecorMenu = 1u << 4;
constexpr uint32_t kMwmDecorMinimiza = 1u << 5;
constexpr uint32_t kMwmDecorMaximiza = 1u << 6;

// Ends the program started for a look at its windows.
void Encerra(QProcess &p)
{
    p.terminate();
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished(10000);
    }
}

std::string Texto(const QRect &r)
{
    return QStringLiteral("%1x%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y()).toStdString();
}

// One demo workspace for the suite: the runs here log on (or not) and look;
// none takes a file.
class GerenciadorJanelas : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_demo = std::make_unique<AreaDemo>(1); }
    static void TearDownTestSuite() { s_demo.reset(); }

    void SetUp() override
    {
        ASSERT_FALSE(m_tela.Tela().isEmpty()) << "Xvfb with openbox did not start (scripts/deps.sh installs both)";
    }

    std::unique_ptr<QProcess> Inicia(const QStringList &argumentos) const
    {
        QProcessEnvironment display;
        display.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_tela.Tela()));
        return s_demo->programa.Inicia(argumentos, s_demo->area.path(), ChaveDemo(s_demo->Dados()), display);
    }

    static inline std::unique_ptr<AreaDemo> s_demo;
    const TelaComGerenciador m_tela;
};

} // namespace

// Started with the about box's command after the login ("/MEN=999000"), the
// program shows the about box while the window manager is still maximizing the
// main window: the box ends centred on the maximized main window, and stays
// centred when the main window is given back its size or moved while the box is
// open, or when the box itself is given another size.
TEST_F(GerenciadorJanelas, TheAboutBoxStaysCentredOnTheMainWindowTheManagerMaximizesRestoresAndMoves)
{
    const TelaComGerenciador &tela = m_tela;
    auto p = Inicia({QStringLiteral("/USU=DEMO"), QStringLiteral("/SEN=DEMO"), QStringLiteral("/MEN=999000")});

    // The windows settle (the same places for half a second) centred on each other. On a loaded machine the program
    // may take longer than that to answer the manager's last move of the main window, so the look is taken again
    // until the box is centred, for thirty seconds at most: a box that is never centred fails.
    const auto confereCentrada = [&](const char *momento) {
        SCOPED_TRACE(momento);
        QList<QRect> areas;
        // Sizes of odd and even widths put the centres half a pixel apart.
        const auto centrada = [&] {
            areas = tela.AreasAssentadas({kTituloMenu, kTituloSobre});
            return areas.size() == 2 && std::abs(areas[1].center().x() - areas[0].center().x()) <= 1 &&
                   std::abs(areas[1].center().y() - areas[0].center().y()) <= 1;
        };
        const bool ok = Espera(centrada);
        ASSERT_EQ(areas.size(), 2) << "the windows never settled " << p->readAllStandardError().toStdString();
        EXPECT_TRUE(ok) << Texto(areas[0]) << " " << Texto(areas[1]);
    };

    xcb_window_t menu = XCB_WINDOW_NONE;
    ASSERT_TRUE(Espera(
        [&] { return (menu = tela.Janela(kTituloMenu)) != XCB_WINDOW_NONE || p->state() != QProcess::Running; }));
    ASSERT_NE(menu, XCB_WINDOW_NONE) << p->readAllStandardError().toStdString();
    // Maximized by the manager: the main window covers the screen's width.
    ASSERT_TRUE(Espera([&] { return tela.Area(menu).width() == 1280; })) << Texto(tela.Area(menu));
    confereCentrada("opened with the main window maximized");

    // The manager gives the box another size of its own (a busy manager maps the box with the size it was made with
    // and answers the program's own size late): the box is centred again on its new size.
    const xcb_window_t sobre = tela.Janela(kTituloSobre);
    const QRect caixa = tela.Area(sobre);
    tela.Redimensiona(sobre, caixa.width(), caixa.height() + 120);
    ASSERT_TRUE(Espera([&] { return tela.Area(sobre).height() == caixa.height() + 120; }))
        << "the manager did not resize the box: " << Texto(tela.Area(sobre));
    confereCentrada("the box given another size");

    tela.Maximiza(menu, false);
    ASSERT_TRUE(Espera([&] { return tela.Area(menu).width() < 1280; })) << "the main window kept its maximized size";
    confereCentrada("main window given back its size");

    const QRect antes = tela.Area(menu);
    tela.Move(menu, 40, 30);
    ASSERT_TRUE(Espera([&] { return tela.Area(menu).topLeft() != antes.topLeft(); })) << "the main window did not move";
    EXPECT_EQ(tela.Area(menu).size(), antes.size()) << "a move only";
    confereCentrada("main window moved");

    tela.Maximiza(menu, true);
    ASSERT_TRUE(Espera([&] { return tela.Area(menu).width() == 1280; })) << Texto(tela.Area(menu));
    confereCentrada("main window maximized again");
    Encerra(*p);
}

// The login form has no title-bar buttons: it asks the window manager for a
// frame without a title bar (openbox keeps its minimize and close buttons on
// any title bar, whatever functions the window allows) and for moving alone.
// The form keeps the keyboard, and a close that reaches it anyway (openbox's
// Alt+F4) cancels the login as "Cancelar" does.
TEST_F(GerenciadorJanelas, TheLoginFormsFrameHasNoButtons)
{
    const TelaComGerenciador &tela = m_tela;
    auto p = Inicia({});

    const QList<QRect> areas = tela.AreasAssentadas({kTituloLogin});
    ASSERT_EQ(areas.size(), 1) << "the login form never settled " << p->readAllStandardError().toStdString();
    const xcb_window_t login = tela.Janela(kTituloLogin);

    // What the form asks for: moving alone, a border without a title bar.
    const QList<uint32_t> motif = tela.Propriedade(login, "_MOTIF_WM_HINTS");
    ASSERT_GE(motif.size(), 3);
    EXPECT_EQ(motif[0] & (kMwmFuncoes | kMwmDecoracoes), kMwmFuncoes | kMwmDecoracoes) << motif[0];
    EXPECT_EQ(motif[1] & (kMwmFuncTodas | kMwmFuncMinimiza | kMwmFuncMaximiza | kMwmFuncFecha), 0u) << motif[1];
    EXPECT_EQ(motif[2] & (kMwmDecorTodas | kMwmDecorTitulo | kMwmDecorMenu | kMwmDecorMinimiza | kMwmDecorMaximiza), 0u)
        << motif[2];

    // What openbox made of it: a frame of its border alone, the same on every
    // side, no title bar, no button.
    const QList<uint32_t> bordas = tela.Propriedade(login, "_NET_FRAME_EXTENTS");
    ASSERT_EQ(bordas.size(), 4);
    EXPECT_EQ(bordas[2], bordas[0]) << "a title bar above the form: left " << bordas[0] << ", top " << bordas[2];
    const QRect form = tela.Area(login);
    for (const QRect &peca : tela.PecasVisiveisDaMoldura(login)) {
        EXPECT_FALSE(peca.width() > 4 && peca.height() > 4)
            << "a button, icon or title in the frame: " << Texto(peca) << " beside the form " << Texto(form);
        EXPECT_FALSE(peca.bottom() < form.top() - static_cast<int>(bordas[2])) << Texto(peca);
    }
    const QStringList acoes = tela.NomesAtomos(tela.Propriedade(login, "_NET_WM_ALLOWED_ACTIONS"));
    EXPECT_FALSE(acoes.contains(QStringLiteral("_NET_WM_ACTION_MAXIMIZE_HORZ"))) << acoes.join(' ').toStdString();
    EXPECT_FALSE(acoes.contains(QStringLiteral("_NET_WM_ACTION_RESIZE"))) << acoes.join(' ').toStdString();
    EXPECT_TRUE(acoes.contains(QStringLiteral("_NET_WM_ACTION_MOVE"))) << acoes.join(' ').toStdString();

    // The form has the keyboard without a title bar.
    EXPECT_TRUE(Espera([&] { return tela.JanelaAtiva() == login; })) << "the login form did not get the keyboard";

    // A close asked of the form (openbox's Alt+F4, its window list) cancels the
    // login: the program ends refusing it.
    tela.PedeFechamento(login);
    const ProgramaTeste::Saida s = ProgramaTeste::Termina(*p);
    EXPECT_EQ(s.codigo, kSaidaLoginRecusado) << s.erro.toStdString();
}
