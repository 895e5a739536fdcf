/*
 * Holds two process-wide overrides, the program folder and the clock, each falling back to the
 * real one when empty, plus helpers for the executable's name and for file paths with "/"
 * separators.
 */
#include "platform/core/programa.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace ombrexa {

namespace {
QString g_pasta;
}

QString PastaPrograma()
{
    QString pasta = g_pasta;
    if (pasta.isEmpty())
        pasta = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    // The trailing "/" is added whatever the source, so callers can append a file name directly.
    if (!pasta.endsWith(QLatin1Char('/')))
        pasta += QLatin1Char('/');
    return pasta;
}

void DefinePastaPrograma(const QString &pasta)
{
    // An empty text is stored as it is and makes the next PastaPrograma call fall back to the real
    // folder.
    g_pasta = QDir::fromNativeSeparators(pasta);
}

QString NomeExecutavel()
{
    if (!QCoreApplication::instance())
        return QStringLiteral("ombrexa");
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

QString ArquivoNaPasta(const QString &pasta, const QString &arquivo)
{
    const bool comSeparador = pasta.endsWith(QLatin1Char('\\')) || pasta.endsWith(QLatin1Char('/'));
    // For example, "C:\dados" and "a.txt" give "C:\dados/a.txt", and then "C:/dados/a.txt";
    // backslashes in the file name are replaced too.
    QString caminho = comSeparador ? pasta + arquivo : pasta + QLatin1Char('/') + arquivo;
    return caminho.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

} // namespace ombrexa

namespace ombrexa {

namespace {
std::function<QDateTime()> g_relogio;
}

QDateTime AgoraLocal()
{
    // An empty function installed by DefineRelogio falls back to the system clock.
    return g_relogio ? g_relogio() : QDateTime::currentDateTime();
}

void DefineRelogio(std::function<QDateTime()> relogio)
{
    g_relogio = std::move(relogio);
}

} // namespace ombrexa
