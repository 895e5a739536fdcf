#include "app/telas/fechamentos_tela.h"

#include "app/cadeia_copias.h"
#include "app/parada_sinal.h"
#include "app/status_saida.h"
#include "platform/core/dialogos.h"
#include "platform/core/exception.h"
#include "util/cp1252.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <xcb/xcb.h>

namespace ombrexa {

namespace {

// What the display sent is read by a thread of Qt's own and handled on the next pass of the event loop: a round trip
// to the server alone does not tell when the events before it have been handled. A message the program sends itself
// through the server does: the server delivers it after everything it sent before, and once it is seen, they were
// handled.
class VigiaTela : public QAbstractNativeEventFilter {
public:
    explicit VigiaTela(xcb_connection_t *conexao) : m_conexao(conexao)
    {
        m_protocolos = Atomo("WM_PROTOCOLS");
        m_fechar = Atomo("WM_DELETE_WINDOW");
        m_marca = Atomo("_OMBREXA_EVENTOS_TOMADOS");
        // A window of the program's own that is never shown: the server hands what is sent to it to its owner.
        m_janela = xcb_generate_id(m_conexao);
        const xcb_window_t raiz = xcb_setup_roots_iterator(xcb_get_setup(m_conexao)).data->root;
        xcb_create_window(m_conexao, 0, m_janela, raiz, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray &tipo, void *mensagem, qintptr *) override
    {
        if (tipo != "xcb_generic_event_t" ||
            (static_cast<xcb_generic_event_t *>(mensagem)->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        const auto *evento = static_cast<xcb_client_message_event_t *>(mensagem);
        if (evento->type == m_marca && evento->window == m_janela) {
            m_vista = evento->data.data32[0];
            return true;
        }
        // Counted only: Qt goes on to take the close to a window that still exists, as always.
        if (evento->type == m_protocolos && evento->format == 32 && evento->data.data32[0] == m_fechar)
            ++m_fechamentos;
        return false;
    }

    void Toma()
    {
        xcb_client_message_event_t evento{};
        evento.response_type = XCB_CLIENT_MESSAGE;
        evento.format = 32;
        evento.window = m_janela;
        evento.type = m_marca;
        evento.data.data32[0] = ++m_enviada;
        xcb_send_event(m_conexao, 0, m_janela, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&evento));
        xcb_flush(m_conexao);
        // Timers and sockets wait: the program's timers reach the database. A display that went away sends nothing
        // more, and the wait ends.
        constexpr QEventLoop::ProcessEventsFlags kSoTela = QEventLoop::X11ExcludeTimers |
                                                             QEventLoop::ExcludeSocketNotifiers;
        const QDeadlineTimer prazo(2000);
        while (m_vista != m_enviada && !prazo.hasExpired() && xcb_connection_has_error(m_conexao) == 0) {
            if (!ProcessaEventosDaTela(kSoTela))
                return;
            if (m_vista != m_enviada)
                QThread::usleep(200);
        }
        // What Qt made of the events handled (a close, a key) reaches the windows now.
        ProcessaEventosDaTela(kSoTela);
    }

    int Fechamentos() const { return m_fechamentos; }

private:
    xcb_atom_t Atomo(const char *nome) const
    {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atomo(
            xcb_intern_atom_reply(m_conexao,
                                  xcb_intern_atom(m_conexao, 0, static_cast<uint16_t>(std::strlen(nome)), nome),
                                  nullptr),
            &std::free);
        return atomo ? atomo->atom : xcb_atom_t{XCB_ATOM_NONE};
    }

    xcb_connection_t *m_conexao;
    xcb_window_t m_janela = XCB_WINDOW_NONE;
    xcb_atom_t m_protocolos = XCB_ATOM_NONE;
    xcb_atom_t m_fechar = XCB_ATOM_NONE;
    xcb_atom_t m_marca = XCB_ATOM_NONE;
    uint32_t m_enviada = 0;
    uint32_t m_vista = 0;
    int m_fechamentos = 0;
};

// Made at the first look and kept to the end of the process: a close counted must stay counted.
VigiaTela *Vigia()
{
    static VigiaTela *vigia = []() -> VigiaTela * {
        auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        xcb_connection_t *conexao = x11 ? x11->connection() : nullptr;
        return conexao && xcb_connection_has_error(conexao) == 0 ? new VigiaTela(conexao) : nullptr;
    }();
    return vigia;
}

int FechamentosRecebidos()
{
    VigiaTela *vigia = Vigia();
    return vigia ? vigia->Fechamentos() : 0;
}

struct Entrega {
    bool iniciada = false;
    bool atendida = false;
    int fechamentosAntes = 0;
    QString log;
};

Entrega &EntregaAtual()
{
    static Entrega entrega;
    return entrega;
}

} // namespace

void TomaEventosDaTela()
{
    // Gone with the display: nothing more comes from it.
    if (TelaPerdida())
        return;
    if (VigiaTela *vigia = Vigia())
        vigia->Toma();
    else
        QCoreApplication::processEvents();
}

void EntregaIniciada(const QString &log)
{
    EntregaAtual() = {true, false, FechamentosRecebidos(), log};
}

bool AtendeFechamentoAposEntrega(const QString &motivo)
{
    Entrega &entrega = EntregaAtual();
    if (!entrega.iniciada || entrega.atendida)
        return false;
    QString porque = motivo;
    if (porque.isEmpty()) {
        TomaEventosDaTela();
        if (TelaPerdida())
            porque = MotivoTelaPerdida();
        else if (FechamentosRecebidos() != entrega.fechamentosAntes)
            porque = QStringLiteral("fechamento do programa solicitado");
        else
            return false;
    }
    entrega.atendida = true;
    try {
        if (!entrega.log.isEmpty())
            GravaLinhasArquivoTexto(entrega.log,
                                    LeLinhasArquivoTexto(entrega.log)
                                        << QStringLiteral("Processamento interrompido (%1) após o início da próxima "
                                                          "cópia do programa, que foi avisada para parar; os XMLs "
                                                          "restantes ficam na pasta para a próxima execução.")
                                               .arg(porque));
    } catch (const Exception &e) {
        EscreveErro(QStringLiteral("O log desta execução não pôde ser salvo: %1").arg(e.Message()));
    }
    EscreveErro(QStringLiteral("Execução interrompida (%1): a próxima cópia do programa foi avisada para parar; o log "
                               "desta execução foi salvo em [%2].")
                    .arg(porque, entrega.log));
    // This copy's own status, and the next copy's stop.
    PedeParadaPorFechamento();
    return true;
}

namespace {

// Thrown from Qt's message handler when Qt tells of the display's loss, and taken where the program handles its events
// (ProcessaEventosDaTela, ExecutaLacoPrincipal): it never reaches the program's own code.
struct TTelaPerdida {};

struct PerdaTela {
    QtMessageHandler anterior = nullptr;
    bool perdida = false;
    // The main thread's event loop level where ProcessaEventosDaTela handles events (-1: it does not), and whether
    // ExecutaLacoPrincipal runs the application's loop.
    int nivelTomado = -1;
    bool lacoPrincipal = false;
};

PerdaTela &Perda()
{
    static PerdaTela perda;
    return perda;
}

// Ends the program where Qt was about to end it: with the status of a run broken off (or the stop's), the close
// passed on to a next copy, the job told.
[[noreturn]] void EncerraSemTela()
{
    if (const std::function<void()> guarda = std::exchange(GuardaAoPerderTela(), nullptr))
        guarda();
    AtendeFechamentoAposEntrega(MotivoTelaPerdida());
    const int sinal = EncerraParadaPorSinal();
    const int status = sinal != 0 ? CodigoSaidaSinal(sinal) : int{kSaidaFechamento};
    RelataFimCopia(status);
    std::fflush(nullptr);
    std::exit(status);
}

// Qt 6's X11 platform tells of a broken connection with one of two warnings and then calls exit(1): "The X11
// connection broke (error N). Did the X11 server die?" where it looks at the connection before handling its events,
// and "The X11 connection broke: ..." from inside Xlib's I/O error handler, whose locks are held.
void TrataMensagemQt(QtMsgType tipo, const QMessageLogContext &contexto, const QString &texto)
{
    PerdaTela &p = Perda();
    const QCoreApplication *app = QCoreApplication::instance();
    const bool noLacoDaTela = app && QThread::currentThread() == app->thread();
    if (tipo == QtWarningMsg && noLacoDaTela && texto.startsWith(QLatin1String("The X11 connection broke"))) {
        if (!std::exchange(p.perdida, true)) {
            // Whatever asks something of the person from now on takes the default answer, as without a display.
            InstalaDialogos(nullptr);
            EscreveErro(QStringLiteral("Conexão com a tela perdida (DISPLAY=%1): o programa segue sem ela e termina "
                                       "como num fechamento do programa.")
                            .arg(qEnvironmentVariable("DISPLAY")));
        }
        // Unwinding through an event loop of Qt's own inside the one the program took (a dialog's) would leave that
        // loop's state behind, and Xlib's locks would stay held: only the program's own loops are left this way.
        const int nivel = QThread::currentThread()->loopLevel();
        const bool tomado = nivel == p.nivelTomado || (p.lacoPrincipal && nivel == 1);
        if (tomado && texto.startsWith(QLatin1String("The X11 connection broke (")))
            throw TTelaPerdida{};
        EncerraSemTela();
    }
    // Said once the loss left the application's loop, which ends as the program wants it to.
    if (p.perdida && texto.startsWith(QLatin1String("Qt has caught an exception thrown from an event handler")))
        return;
    if (p.anterior)
        p.anterior(tipo, contexto, texto);
}

} // namespace

void VigiaPerdaDaTela()
{
    static const bool instalado = [] {
        Perda().anterior = qInstallMessageHandler(TrataMensagemQt);
        return true;
    }();
    (void)instalado;
}

std::function<void()> &GuardaAoPerderTela()
{
    static std::function<void()> guarda;
    return guarda;
}

TGuardaPerdaTela::TGuardaPerdaTela(std::function<void()> guarda)
    : m_anterior(std::exchange(GuardaAoPerderTela(), std::move(guarda))), m_excecoes(std::uncaught_exceptions())
{
}

TGuardaPerdaTela::~TGuardaPerdaTela()
{
    // Left by the loss's unwinding (nothing else unwinds through the program's loops while the display is gone): the
    // guard has not run yet, and nothing after this point would run it.
    if (std::uncaught_exceptions() > m_excecoes && TelaPerdida())
        if (const std::function<void()> guarda = std::exchange(GuardaAoPerderTela(), nullptr)) {
            try {
                guarda();
            } catch (...) {
                // whatever the guard could not do, the program still ends as the loss ends it
            }
        }
    GuardaAoPerderTela() = std::move(m_anterior);
}

bool TelaPerdida()
{
    return Perda().perdida;
}

QString MotivoTelaPerdida()
{
    const QString tela = qEnvironmentVariable("DISPLAY");
    return tela.isEmpty() ? QStringLiteral("conexão com a tela perdida")
                          : QStringLiteral("conexão com a tela %1 perdida").arg(tela);
}

bool ProcessaEventosDaTela(QEventLoop::ProcessEventsFlags flags)
{
    PerdaTela &p = Perda();
    const int anterior = std::exchange(p.nivelTomado, QThread::currentThread()->loopLevel());
    try {
        QCoreApplication::processEvents(flags);
    } catch (const TTelaPerdida &) {
        // Qt handled what it had before it looked at the display; the rest goes on without it.
    }
    p.nivelTomado = anterior;
    return !p.perdida;
}

int ExecutaLacoPrincipal()
{
    PerdaTela &p = Perda();
    const bool anterior = std::exchange(p.lacoPrincipal, true);
    int codigo = kSaidaFechamento;
    try {
        codigo = QCoreApplication::exec();
    } catch (const TTelaPerdida &) {
    }
    p.lacoPrincipal = anterior;
    return codigo;
}

} // namespace ombrexa
