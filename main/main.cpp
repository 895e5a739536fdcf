#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <csignal>
#include <cstdio>
#include <utility>

#include "platform/core/dialogos.h"
#include "platform/core/memoria_processo.h"

#ifdef OMBREXA_HAS_APP
#include "app/cadeia_copias.h"
#include "app/parada_sinal.h"
#include "app/telas/programa.h"
#endif

namespace {

// The embedded Firebird client reads FIREBIRD when it loads; point it at the root beside the executable unless
// the environment already names one. The root is named by its real path: the engine loads its character-set module
// only from where that path says it is, and through a link (the build's "firebird" beside the executable is one)
// every character set but UTF8 and the like would be "not installed".
void ApontaRaizFirebird(const char *argv0)
{
    const QString root = qEnvironmentVariableIsSet("FIREBIRD")
                             ? qEnvironmentVariable("FIREBIRD")
                             : QFileInfo(QString::fromLocal8Bit(argv0)).absoluteDir().filePath(QStringLiteral("firebird"));
    const QString real = QFileInfo(root).canonicalFilePath();
    if (!real.isEmpty())
        qputenv("FIREBIRD", QFile::encodeName(real));
}

QtMessageHandler g_tratadorQt = nullptr;

// Qt's messages while the application is created, held back: where no display opens, Qt says so in English (the xcb
// platform that cannot connect, the plugin it then cannot load), and the program's own line must come first.
struct MensagemRetida {
    QtMsgType tipo;
    QByteArray categoria;
    QString texto;
};
bool g_retendo = false;
QList<MensagemRetida> g_retidas;

void LiberaMensagensRetidas()
{
    g_retendo = false;
    for (const MensagemRetida &m : std::exchange(g_retidas, {})) {
        const QMessageLogContext contexto(nullptr, 0, nullptr, m.categoria.constData());
        g_tratadorQt(m.tipo, contexto, m.texto);
    }
}

// Two notices of Qt's own that tell of nothing wrong and would stand in the output of every scheduled run, where
// whoever reads it takes each line for a fault; they alone are dropped, every other message goes where Qt sends it.
// A scheduler starts the program without XDG_RUNTIME_DIR: Qt then takes a private folder of its own in the
// temporary folder, which it creates and checks itself, so a real fault there (a folder of another user, wrong
// permissions, none that can be created) keeps its own warning. Without a display the offscreen platform has no
// window manager to hand a window's size limits to, and says so for every window that has some.
void FiltraAvisosDoQt(QtMsgType tipo, const QMessageLogContext &contexto, const QString &texto)
{
    const bool inofensivo =
        texto == QLatin1String("This plugin does not support propagateSizeHints()") ||
        texto.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to "));
    if (tipo == QtWarningMsg && inofensivo)
        return;
    if (g_retendo && tipo != QtFatalMsg) {
        g_retidas.push_back({tipo, QByteArray(contexto.category), texto});
        return;
    }
    // A fatal one ends the program at once: what was held comes before it.
    if (g_retendo)
        LiberaMensagensRetidas();
    g_tratadorQt(tipo, contexto, texto);
}

// The platform Qt shows windows on. A scheduler (cron, a systemd timer) starts the program with no display at all,
// and a session may leave a DISPLAY behind that no longer opens: Qt would abort in both cases before the program's
// first line. Each display the environment names is tried in turn, and the program runs headless when none opens.
// An explicit QT_QPA_PLATFORM is tried first, with headless as its fallback.
void EscolhePlataforma()
{
    QByteArray plataformas = qgetenv("QT_QPA_PLATFORM");
    if (plataformas.isEmpty()) {
        if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            plataformas += "wayland;";
        if (!qEnvironmentVariableIsEmpty("DISPLAY"))
            plataformas += "xcb;";
    } else if (!plataformas.endsWith("offscreen")) {
        plataformas += ';';
    } else {
        return;
    }
    qputenv("QT_QPA_PLATFORM", plataformas + "offscreen");
}

// The loss of an X11 display is taken inside Qt's event dispatcher, which the program leaves there by an exception
// (see VigiaPerdaDaTela). GLib's dispatcher keeps state across the sources it dispatches and aborts the program on its
// next pass once one was left that way; Qt's own dispatcher keeps none. Asked for while the application is created
// only (the dispatcher is chosen then), so that nothing the program starts inherits it. True when it was asked for here.
bool PedeDespachanteDoQt()
{
    if (!qgetenv("QT_QPA_PLATFORM").contains("xcb") || !qEnvironmentVariableIsEmpty("QT_NO_GLIB"))
        return false;
    qputenv("QT_NO_GLIB", "1");
    return true;
}

// Once the application exists: without a display of its own the program works headless from here on, and so does
// every copy it starts, without trying the displays again.
void ConfirmaPlataforma()
{
    if (QGuiApplication::platformName() != QLatin1String("offscreen") || qgetenv("QT_QPA_PLATFORM") == "offscreen")
        return;
    QByteArray telas;
    for (const char *variavel : {"WAYLAND_DISPLAY", "DISPLAY"})
        if (!qEnvironmentVariableIsEmpty(variavel))
            telas += QByteArray(telas.isEmpty() ? "" : ", ") + variavel + '=' + qgetenv(variavel);
    if (!telas.isEmpty())
        std::fprintf(stderr, "%s\n",
                     QStringLiteral("Não foi possível abrir a tela (%1); o programa segue sem tela.")
                         .arg(QString::fromLocal8Bit(telas))
                         .toLocal8Bit()
                         .constData());
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace

int main(int argc, char *argv[])
{
    // Before anything opens a file.
    ombrexa::SeguraDescritoresPadrao();
    ombrexa::ProibeDespejoDeMemoria();
    // Messages and the log go to the standard streams, which may be a pipe nobody reads any more. Writing there must
    // fail, not kill the program (Qt itself writes to it while starting up), nor the job before its last line.
    std::signal(SIGPIPE, SIG_IGN);
#ifdef OMBREXA_HAS_APP
    // An unattended start is a job of one copy or more: this process waits for them all and ends with the job's
    // status, holding nothing the copies use. Before any thread exists, so the first copy is a plain fork.
    if (const int trabalho = ombrexa::ConduzTrabalho(argc, argv); trabalho >= 0)
        return trabalho;
#endif
    ombrexa::AjustaHeapDoProcesso();
#ifdef OMBREXA_HAS_APP
    // Before any thread exists, so every thread the libraries start holds the stop signals back (see there).
    ombrexa::AdiaParadaPorSinal();
#endif
    ApontaRaizFirebird(argv[0]);
    // Before the application, whose platform set-up asks for the runtime folder.
    g_tratadorQt = qInstallMessageHandler(FiltraAvisosDoQt);
    EscolhePlataforma();
    const bool despachanteDoQt = PedeDespachanteDoQt();
    g_retendo = true;
    QApplication app(argc, argv);
    if (despachanteDoQt)
        qunsetenv("QT_NO_GLIB");
    ConfirmaPlataforma();
    LiberaMensagensRetidas();
    app.setApplicationName(QStringLiteral("ombrexa"));
#ifdef OMBREXA_HAS_APP
    ombrexa::RelataTela(QGuiApplication::platformName() != QLatin1String("offscreen"));
    const int status = ombrexa::ExecutaPrograma(app);
    ombrexa::RelataFimCopia(status);
    return status;
#else
    return 0;
#endif
}
