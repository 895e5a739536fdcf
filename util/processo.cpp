/*
 * Linux process helpers: giving heap memory back, reading resident memory from /proc, starting a
 * command with posix_spawnp and polling until it ends, finding the executable's path, and deleting
 * surplus files that match a mask.
 */
#include "util/processo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>
#include <chrono>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char **environ;

namespace ombrexa {

void LiberaMemoria()
{
    malloc_trim(0);
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

qint64 MemoriaUtilizadaKB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // The line reads like "VmRSS:   12345 kB"; the first word after the label is the number.
    for (const QByteArray &linha : status.readAll().split('\n')) {
        if (linha.startsWith("VmRSS:"))
            return linha.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

int ExecutaEAguarda(const QString &linhaComando, int /*modoJanela*/)
{
    const QStringList partes = QProcess::splitCommand(linhaComando);
    if (partes.isEmpty())
        return ENOENT;
    std::vector<QByteArray> argumentos;
    for (const QString &p : partes)
        argumentos.push_back(p.toLocal8Bit());
    // argv points into the buffers of argumentos, so argumentos must stay alive and unchanged
    // until posix_spawnp returns.
    std::vector<char *> argv;
    for (QByteArray &a : argumentos)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    // posix_spawnp searches PATH for argv[0] and passes on this process's environment; it returns
    // the error number rather than setting errno.
    const int erro = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (erro != 0)
        return erro;
    const auto limite = std::chrono::steady_clock::now() + std::chrono::hours(1);
    while (std::chrono::steady_clock::now() < limite) {
        // Polling with WNOHANG every 20 ms reaps the child once it exits; any error other than
        // EINTR also ends the wait.
        const pid_t r = waitpid(pid, nullptr, WNOHANG);
        if (r == pid || (r < 0 && errno != EINTR))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
}

QString CaminhoExecutavel()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    // Without a QCoreApplication, the /proc/self/exe link is resolved to the real file.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

void ApagaArquivosExcedentes(const QString &mascara, int manter)
{
    // Backslashes become "/" so that a Windows-style mask still splits into a folder and a
    // pattern.
    const QString normalizada = QDir::fromNativeSeparators(QString(mascara).replace(QLatin1Char('\\'), QLatin1Char('/')));
    const QFileInfo info(normalizada);
    QDir pasta = info.dir();
    const QStringList nomes = pasta.entryList({info.fileName()}, QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    // The loop does not run when manter is at least the number of matches; with 5 matches and
    // manter 2, the first 3 listed are removed.
    for (qsizetype i = 0; i < nomes.size() - manter; ++i)
        pasta.remove(nomes.at(i));
}

} // namespace ombrexa
