#include <QApplication>
#include <QDir>
#include <QFileInfo>

#ifdef OMBREXA_HAS_APP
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
    ApontaRaizFirebird(argv[0]);
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("ombrexa"));
#ifdef OMBREXA_HAS_APP
    return ombrexa::ExecutaPrograma(app);
#else
    return 0;
#endif
}
