/*
 * Keeps two process-wide overrides, a clock function and a program folder, each used only while it
 * is set and otherwise falling back to the system's value.
 */
#include "app/relogio.h"

#include <QCoreApplication>
#include <QDir>

namespace ombrexa {

namespace {
std::function<QDateTime()> g_relogio;
QString g_pastaPrograma;
} // namespace

QDateTime AgoraLocal()
{
    return g_relogio ? g_relogio() : QDateTime::currentDateTime();
}

void DefineRelogio(std::function<QDateTime()> relogio)
{
    g_relogio = std::move(relogio);
}

QString PastaPrograma()
{
    if (!g_pastaPrograma.isEmpty())
        return g_pastaPrograma;
    // Without a QCoreApplication instance the executable's folder cannot be asked for, so the
    // working folder stands in.
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
}

void DefinePastaPrograma(const QString &pasta)
{
    g_pastaPrograma = pasta;
}

} // namespace ombrexa
