/*
 * Climbs from a control's parent and returns the first ancestor that is a window, dialog, main
 * window or an MDI subwindow's inner widget.
 */
#include "ui/form_pai.h"

#include <QDialog>
#include <QMainWindow>
#include <QMdiSubWindow>

namespace ombrexa {

QWidget *FormDoControle(const QWidget &controle)
{
    for (QWidget *w = controle.parentWidget(); w; w = w->parentWidget()) {
        const bool mdi = qobject_cast<QMdiSubWindow *>(w->parentWidget()) != nullptr;
        if (w->isWindow() || mdi || qobject_cast<QDialog *>(w) || qobject_cast<QMainWindow *>(w))
            return w;
    }
    return nullptr;
}

} // namespace ombrexa
