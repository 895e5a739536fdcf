#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <csignal>

#include "platform/core/memoria_processo.h"

#ifdef OMBREXA_HAS_APP
#include "app/parada_sinal.h"
#include "app/telas/programa.h"
#endif

namespace {

// The embedded Firebird client reads FIREBIRD when it loads; point it at the root beside the executable unless
// the environment already names one.
void ApontaRaizFirebird(const char *argv0)
{
    if (qEnvironmentVariableIsSet("FIREBIRD"))
        return;
    const QString root = QFileInfo(QString::fromLocal8Bit(argv0)).absoluteDir().filePath(QStringLiteral("firebird"));
    if (QFileInfo::exists(root))
        qputenv("FIREBIRD", QFile::encodeName(root));
}

} // namespace

int main(int argc, char *argv[])
{
    ombrexa::AjustaHeapDoProcesso();
    ombrexa::ProibeDespejoDeMemoria();
    // Messages and the log go to the standard streams, which may be a pipe nobody reads any more: a restarted copy
    // inherits the one its first copy's scheduler stopped reading. Writing there must fail, not kill the program
    // (Qt itself writes to it while starting up).
    std::signal(SIGPIPE, SIG_IGN);
#ifdef OMBREXA_HAS_APP
    // Before any thread exists, so every thread the libraries start holds the stop signals back (see there).
    ombrexa::AdiaParadaPorSinal();
#endif
    ApontaRaizFirebird(argv[0]);
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("ombrexa"));
#ifdef OMBREXA_HAS_APP
    return ombrexa::ExecutaPrograma(app);
#else
    return 0;
#endif
}
