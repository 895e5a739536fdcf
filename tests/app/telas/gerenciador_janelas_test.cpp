// The real program on a display run by a common window manager (openbox), which
// reparents, decorates, places and maximizes the windows after the program
// asked for them: what the user then sees of the about box's place and of the
// login form's frame.

#include "app/status_saida.h"
#include "tests/app/telas/programa_teste.h"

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

namespace {

template <typename T>
using RespostaX = std::unique_ptr<T, decltype(&std::free)>;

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

// An X server of the test's own (the server picks a free display number and
// tells it) with openbox managing it, as a small desktop session gives the
// program one.
class TelaComGerenciador {
public:
    TelaComGerenciador()
    {
        m_servidor.start(QStringLiteral("Xvfb"),
                         {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                          QStringLiteral("tcp"), QStringLiteral("-noreset"), QStringLiteral("-screen"),
                          QStringLiteral("0"), QStringLiteral("1280x1024x24")});
        QByteArray numero;
        while (!numero.contains('\n') && m_servidor.waitForReadyRead(30000))
            numero += m_servidor.readAllStandardOutput();
        if (numero.trimmed().isEmpty())
            return;
        m_tela = ':' + numero.trimmed();
        m_conexao = xcb_connect(m_tela.constData(), nullptr);
        if (xcb_connection_has_error(m_conexao) != 0)
            return;
        m_raiz = xcb_setup_roots_iterator(xcb_get_setup(m_conexao)).data->root;

        // openbox with its system-wide settings only, whatever the user running the
        // tests has configured.
        QProcessEnvironment amb = QProcessEnvironment::systemEnvironment();
        amb.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_tela));
        amb.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config.path());
        m_gerenciador.setProcessEnvironment(amb);
        m_gerenciador.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        if (!m_gerenciador.waitForStarted())
            return;
        // It manages the screen once it names its check window on the root.
        QElapsedTimer relogio;
        relogio.start();
        while (!(m_pronto = !Janelas(m_raiz, "_NET_SUPPORTING_WM_CHECK").isEmpty()) &&
               m_gerenciador.state() == QProcess::Running && relogio.elapsed() < 30000)
            QThread::msleep(20);
    }
    ~TelaComGerenciador()
    {
        if (m_conexao)
            xcb_disconnect(m_conexao);
        for (QProcess *p : {&m_gerenciador, &m_servidor}) {
            p->terminate();
            if (!p->waitForFinished(10000))
                p->kill();
            p->waitForFinished(10000);
        }
    }

    // Empty unless the server runs and openbox manages it.
    QByteArray Tela() const { return m_pronto ? m_tela : QByteArray(); }

    // The window the manager manages (the program's own, inside the manager's
    // frame) whose title starts so.
    xcb_window_t Janela(const QString &titulo) const
    {
        for (xcb_window_t janela : Janelas(m_raiz, "_NET_CLIENT_LIST"))
            if (Titulo(janela).startsWith(titulo))
                return janela;
        return XCB_WINDOW_NONE;
    }

    // The window's own area (without the frame) on the screen.
    QRect Area(xcb_window_t janela) const
    {
        RespostaX<xcb_get_geometry_reply_t> medida(
            xcb_get_geometry_reply(m_conexao, xcb_get_geometry(m_conexao, janela), nullptr), &std::free);
        RespostaX<xcb_translate_coordinates_reply_t> origem(
            xcb_translate_coordinates_reply(m_conexao, xcb_translate_coordinates(m_conexao, janela, m_raiz, 0, 0),
                                            nullptr),
            &std::free);
        if (!medida || !origem)
            return {};
        return {origem->dst_x, origem->dst_y, medida->width, medida->height};
    }

    bool Visivel(xcb_window_t janela) const
    {
        RespostaX<xcb_get_window_attributes_reply_t> atributos(
            xcb_get_window_attributes_reply(m_conexao, xcb_get_window_attributes(m_conexao, janela), nullptr),
            &std::free);
        return atributos && atributos->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    // A property of 32-bit items (cardinals, atoms, windows).
    QList<uint32_t> Propriedade(xcb_window_t janela, const char *nome) const
    {
        RespostaX<xcb_get_property_reply_t> valor(
            xcb_get_property_reply(
                m_conexao, xcb_get_property(m_conexao, 0, janela, Atomo(nome), XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
                nullptr),
            &std::free);
        QList<uint32_t> itens;
        if (!valor || valor->format != 32)
            return itens;
        const auto *dados = static_cast<const uint32_t *>(xcb_get_property_value(valor.get()));
        for (int i = 0; i < xcb_get_property_value_length(valor.get()) / 4; ++i)
            itens << dados[i];
        return itens;
    }

    QStringList NomesAtomos(const QList<uint32_t> &atomos) const
    {
        QStringList nomes;
        for (uint32_t atomo : atomos) {
            RespostaX<xcb_get_atom_name_reply_t> nome(
                xcb_get_atom_name_reply(m_conexao, xcb_get_atom_name(m_conexao, atomo), nullptr), &std::free);
            if (nome)
                nomes << QString::fromLatin1(xcb_get_atom_name_name(nome.get()),
                                             xcb_get_atom_name_name_length(nome.get()));
        }
        return nomes;
    }

    // The windows the manager shows inside the window's frame besides the window
    // itself: the title bar, its buttons and icon, the border's pieces.
    QList<QRect> PecasVisiveisDaMoldura(xcb_window_t janela) const
    {
        RespostaX<xcb_query_tree_reply_t> arvore(
            xcb_query_tree_reply(m_conexao, xcb_query_tree(m_conexao, janela), nullptr), &std::free);
        QList<QRect> pecas;
        if (!arvore || arvore->parent == m_raiz)
            return pecas;
        // The frame is the window's top-level ancestor.
        xcb_window_t moldura = arvore->parent;
        for (;;) {
            RespostaX<xcb_query_tree_reply_t> acima(
                xcb_query_tree_reply(m_conexao, xcb_query_tree(m_conexao, moldura), nullptr), &std::free);
            if (!acima || acima->parent == m_raiz)
                break;
            moldura = acima->parent;
        }
        const std::function<void(xcb_window_t)> percorre = [&](xcb_window_t pai) {
            RespostaX<xcb_query_tree_reply_t> filhos(
                xcb_query_tree_reply(m_conexao, xcb_query_tree(m_conexao, pai), nullptr), &std::free);
            const xcb_window_t *lista = filhos ? xcb_query_tree_children(filhos.get()) : nullptr;
            for (int i = 0; filhos && i < xcb_query_tree_children_length(filhos.get()); ++i) {
                // openbox's backing of the window lies under it, of its size.
                if (lista[i] == janela || !Visivel(lista[i]) || Area(lista[i]) == Area(janela))
                    continue;
                pecas << Area(lista[i]);
                percorre(lista[i]);
            }
        };
        percorre(moldura);
        return pecas;
    }

    // The window that has the keyboard.
    xcb_window_t JanelaAtiva() const { return Propriedade(m_raiz, "_NET_ACTIVE_WINDOW").value(0, XCB_WINDOW_NONE); }

    // Asks the window to close, as the manager's close (a button, Alt+F4) does.
    void PedeFechamento(xcb_window_t janela) const
    {
        xcb_client_message_event_t evento{};
        evento.response_type = XCB_CLIENT_MESSAGE;
        evento.format = 32;
        evento.window = janela;
        evento.type = Atomo("WM_PROTOCOLS");
        evento.data.data32[0] = Atomo("WM_DELETE_WINDOW");
        evento.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(m_conexao, 0, janela, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&evento));
        xcb_flush(m_conexao);
    }

    // Asks the manager to maximize the window or to give it back its size, as its
    // title bar's button does.
    void Maximiza(xcb_window_t janela, bool maximiza) const
    {
        Mensagem(
            janela, "_NET_WM_STATE",
            {maximiza ? 1u : 0u, Atomo("_NET_WM_STATE_MAXIMIZED_VERT"), Atomo("_NET_WM_STATE_MAXIMIZED_HORZ"), 1u, 0u});
    }

    // Asks the manager to move the window's frame to x, y, as a drag of its title
    // bar does.
    void Move(xcb_window_t janela, int x, int y) const
    {
        // Gravity of the window's own hints, x and y given, the request of a pager
        // (source 2).
        Mensagem(janela, "_NET_MOVERESIZE_WINDOW",
                 {(1u << 8) | (1u << 9) | (2u << 12), static_cast<uint32_t>(x), static_cast<uint32_t>(y), 0u, 0u});
    }

    // The areas of the windows whose titles start so, once they have stayed the
    // same for half a second (the manager places, decorates and maximizes at its
    // own pace). Empty when a window is missing or never settles.
    QList<QRect> AreasAssentadas(const QStringList &titulos) const
    {
        QList<QRect> anteriores;
        int iguais = 0;
        QElapsedTimer relogio;
        relogio.start();
        while (relogio.elapsed() < 30000) {
            QList<QRect> areas;
            for (const QString &titulo : titulos) {
                const xcb_window_t janela = Janela(titulo);
                areas << (janela != XCB_WINDOW_NONE && Visivel(janela) ? Area(janela) : QRect());
            }
            const bool todas = std::none_of(areas.begin(), areas.end(), [](const QRect &r) { return r.isNull(); });
            iguais = todas && areas == anteriores ? iguais + 1 : 0;
            if (iguais >= 10)
                return areas;
            anteriores = areas;
            QThread::msleep(50);
        }
        return {};
    }

private:
    xcb_atom_t Atomo(const char *nome) const
    {
        RespostaX<xcb_intern_atom_reply_t> atomo(
            xcb_intern_atom_reply(
                m_conexao, xcb_intern_atom(m_conexao, 0, static_cast<uint16_t>(std::strlen(nome)), nome), nullptr),
            &std::free);
        return atomo ? atomo->atom : xcb_atom_t{XCB_ATOM_NONE};
    }

    QList<uint32_t> Janelas(xcb_window_t janela, const char *propriedade) const
    {
        return Propriedade(janela, propriedade);
    }

    QString Titulo(xcb_window_t janela) const
    {
        RespostaX<xcb_get_property_reply_t> titulo(
            xcb_get_property_reply(
                m_conexao, xcb_get_property(m_conexao, 0, janela, Atomo("_NET_WM_NAME"), Atomo("UTF8_STRING"), 0, 256),
                nullptr),
            &std::free);
        if (!titulo)
            return {};
        return QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(titulo.get())),
                                 xcb_get_property_value_length(titulo.get()));
    }

    void Mensagem(xcb_window_t janela, const char *tipo, std::initializer_list<uint32_t> dados) const
    {
        xcb_client_message_event_t evento{};
        evento.response_type = XCB_CLIENT_MESSAGE;
        evento.format = 32;
        evento.window = janela;
        evento.type = Atomo(tipo);
        int i = 0;
        for (uint32_t d : dados)
            evento.data.data32[i++] = d;
        xcb_send_event(m_conexao, 0, m_raiz, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&evento));
        xcb_flush(m_conexao);
    }

    QProcess m_servidor;
    QProcess m_gerenciador;
    QTemporaryDir m_config;
    QByteArray m_tela;
    xcb_connection_t *m_conexao = nullptr;
    xcb_window_t m_raiz = XCB_WINDOW_NONE;
    bool m_pronto = false;
};

// Waits up to half a minute for the condition (the window manager and the
// program work at their own pace).
template <typename F>
bool Espera(F condicao)
{
    QElapsedTimer relogio;
    relogio.start();
    while (!condicao()) {
        if (relogio.elapsed() > 30000)
            return false;
        QThread::msleep(20);
    }
    return true;
}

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
// open.
TEST_F(GerenciadorJanelas, TheAboutBoxStaysCentredOnTheMainWindowTheManagerMaximizesRestoresAndMoves)
{
    const TelaComGerenciador &tela = m_tela;
    auto p = Inicia({QStringLiteral("/USU=DEMO"), QStringLiteral("/SEN=DEMO"), QStringLiteral("/MEN=999000")});

    const auto confereCentrada = [&](const char *momento) {
        SCOPED_TRACE(momento);
        const QList<QRect> areas = tela.AreasAssentadas({kTituloMenu, kTituloSobre});
        ASSERT_EQ(areas.size(), 2) << "the windows never settled " << p->readAllStandardError().toStdString();
        const QRect menu = areas[0];
        const QRect sobre = areas[1];
        // Sizes of odd and even widths put the centres half a pixel apart.
        EXPECT_LE(std::abs(sobre.center().x() - menu.center().x()), 1) << Texto(menu) << " " << Texto(sobre);
        EXPECT_LE(std::abs(sobre.center().y() - menu.center().y()), 1) << Texto(menu) << " " << Texto(sobre);
    };

    xcb_window_t menu = XCB_WINDOW_NONE;
    ASSERT_TRUE(Espera(
        [&] { return (menu = tela.Janela(kTituloMenu)) != XCB_WINDOW_NONE || p->state() != QProcess::Running; }));
    ASSERT_NE(menu, XCB_WINDOW_NONE) << p->readAllStandardError().toStdString();
    // Maximized by the manager: the main window covers the screen's width.
    ASSERT_TRUE(Espera([&] { return tela.Area(menu).width() == 1280; })) << Texto(tela.Area(menu));
    confereCentrada("opened with the main window maximized");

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
