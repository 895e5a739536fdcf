/*
 * Each TCursorEspera raises a shared count and, in a graphical application, pushes Qt's stacked
 * wait cursor; its destructor undoes both, so nested holders unwind in order.
 */
#include "data/cursor_espera.h"

#include <QCursor>
#include <QGuiApplication>

namespace ombrexa {

namespace {
int g_ativos = 0;
}

TCursorEspera::TCursorEspera()
{
    ++g_ativos;
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

TCursorEspera::~TCursorEspera()
{
    --g_ativos;
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::restoreOverrideCursor();
}

int TCursorEspera::Ativos()
{
    return g_ativos;
}

} // namespace ombrexa
