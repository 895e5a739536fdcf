#pragma once

// An X server with a window manager, as a person's desktop session gives the program one, for the tests that run the
// real program on a display and look at, close or lose its windows as a person would.

#include <QElapsedTimer>
#include <QList>
#include <QProcess>
#include <QRect>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <xcb/xcb.h>

#include "tests/support/esperas_teste.h"

namespace ombrexa::teste {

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
        while (!numero.contains('\n') && m_servidor.waitForReadyRead(kEsperaMaquinaMs))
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
               m_gerenciador.state() == QProcess::Running && relogio.elapsed() < kEsperaMaquinaMs)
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
        Resposta<xcb_get_geometry_reply_t> medida(
            xcb_get_geometry_reply(m_conexao, xcb_get_geometry(m_conexao, janela), nullptr), &std::free);
        Resposta<xcb_translate_coordinates_reply_t> origem(
            xcb_translate_coordinates_reply(m_conexao, xcb_translate_coordinates(m_conexao, janela, m_raiz, 0, 0),
                                            nullptr),
            &std::free);
        if (!medida || !origem)
            return {};
        return {origem->dst_x, origem->dst_y, medida->width, medida->height};
    }

    bool Visivel(xcb_window_t janela) const
    {
        Resposta<xcb_get_window_attributes_reply_t> atributos(
            xcb_get_window_attributes_reply(m_conexao, xcb_get_window_attributes(m_conexao, janela), nullptr),
            &std::free);
        return atributos && atributos->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    // A property of 32-bit items (cardinals, atoms, windows).
    QList<uint32_t> Propriedade(xcb_window_t janela, const char *nome) const
    {
        Resposta<xcb_get_property_reply_t> valor(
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
            Resposta<xcb_get_atom_name_reply_t> nome(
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
        Resposta<xcb_query_tree_reply_t> arvore(
            xcb_query_tree_reply(m_conexao, xcb_query_tree(m_conexao, janela), nullptr), &std::free);
        QList<QRect> pecas;
        if (!arvore || arvore->parent == m_raiz)
            return pecas;
        // The frame is the window's top-level ancestor.
        xcb_window_t moldura = arvore->parent;
        for (;;) {
            Resposta<xcb_query_tree_reply_t> acima(
                xcb_query_tree_reply(m_conexao, xcb_query_tree(m_conexao, moldura), nullptr), &std::free);
            if (!acima || acima->parent == m_raiz)
                break;
            moldura = acima->parent;
        }
        const std::function<void(xcb_window_t)> percorre = [&](xcb_window_t pai) {
            Resposta<xcb_query_tree_reply_t> filhos(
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

    // The process that made the window (its _NET_WM_PID), or 0.
    qint64 Processo(xcb_window_t janela) const { return Propriedade(janela, "_NET_WM_PID").value(0, 0); }

    // The managed window of that process whose title starts so.
    xcb_window_t Janela(const QString &titulo, qint64 processo) const
    {
        for (xcb_window_t janela : Janelas(m_raiz, "_NET_CLIENT_LIST"))
            if (Titulo(janela).startsWith(titulo) && Processo(janela) == processo)
                return janela;
        return XCB_WINDOW_NONE;
    }

    // Gives the window the keyboard and presses Alt+F4 through XTEST, as a person does at the keyboard: openbox takes
    // the keys and closes the window. False when the keys could not be sent.
    bool AltF4(xcb_window_t janela) const { return Tecla(janela, QStringLiteral("alt+F4")); }

    // Gives the window the keyboard and presses the keys (xdotool's names) through XTEST, as a person does. False
    // when the keys could not be sent.
    bool Tecla(xcb_window_t janela, const QString &teclas) const
    {
        QProcess xdotool;
        QProcessEnvironment amb = QProcessEnvironment::systemEnvironment();
        amb.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_tela));
        xdotool.setProcessEnvironment(amb);
        xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                                                  QString::number(janela), QStringLiteral("key"),
                                                  QStringLiteral("--clearmodifiers"), teclas});
        return xdotool.waitForFinished(kEsperaMaquinaMs) && xdotool.exitStatus() == QProcess::NormalExit &&
               xdotool.exitCode() == 0;
    }

    // Asks the manager to close the window, as a taskbar's or a pager's close does.
    void FechaPelaBarra(xcb_window_t janela) const
    {
        // The time of the request, and its source: a pager.
        Mensagem(janela, "_NET_CLOSE_WINDOW", {XCB_CURRENT_TIME, 2u});
    }

    // Waits until the window manager has handled every request and key sent to it before this call (Alt+F4, a
    // taskbar's close): it handles them in order, so once it has answered a request made now (a change of the number
    // of desktops, which it writes back on the root) the close it was asked for has gone to the program's window.
    // False when it did not answer within the machine's wait.
    bool SincronizaComGerenciador() const
    {
        const uint32_t atual = Propriedade(m_raiz, "_NET_NUMBER_OF_DESKTOPS").value(0, 1);
        const uint32_t pedido = atual > 1 ? atual - 1 : atual + 1;
        Mensagem(m_raiz, "_NET_NUMBER_OF_DESKTOPS", {pedido});
        QElapsedTimer relogio;
        relogio.start();
        while (Propriedade(m_raiz, "_NET_NUMBER_OF_DESKTOPS").value(0, 0) != pedido) {
            if (relogio.elapsed() > kEsperaMaquinaMs)
                return false;
            QThread::msleep(5);
        }
        return true;
    }

    // The X server ends, as when the person logs out or the display's machine restarts: every program on it loses its
    // display.
    void Encerra()
    {
        if (m_conexao)
            xcb_disconnect(std::exchange(m_conexao, nullptr));
        m_servidor.terminate();
        m_servidor.waitForFinished(10000);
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

    // Asks for the window's client area this size, as the program itself asks
    // (the manager answers it as it sees fit).
    void Redimensiona(xcb_window_t janela, int largura, int altura) const
    {
        const uint32_t valores[] = {static_cast<uint32_t>(largura), static_cast<uint32_t>(altura)};
        xcb_configure_window(m_conexao, janela, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, valores);
        xcb_flush(m_conexao);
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
        while (relogio.elapsed() < kEsperaMaquinaMs) {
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
    template <typename T>
    using Resposta = std::unique_ptr<T, decltype(&std::free)>;

    xcb_atom_t Atomo(const char *nome) const
    {
        Resposta<xcb_intern_atom_reply_t> atomo(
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
        Resposta<xcb_get_property_reply_t> titulo(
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

} // namespace ombrexa::teste
