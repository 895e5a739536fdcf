#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace ombrexa::teste {

// Runs the action on the dialog of kind T once it is shown modally; a dialog the action left open is cancelled.
template <class T>
void NoDialogoModal(std::function<void(T &)> acao)
{
    auto *relogio = new QTimer;
    relogio->setInterval(5);
    QObject::connect(relogio, &QTimer::timeout, [relogio, acao, tentativas = 0]() mutable {
        auto *dlg = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!dlg && ++tentativas < 400)
            return;
        relogio->stop();
        relogio->deleteLater();
        if (!dlg) {
            ADD_FAILURE() << "the dialog was not shown";
            return;
        }
        acao(*dlg);
        if (dlg->isVisible())
            dlg->reject();
    });
    relogio->start();
}

} // namespace ombrexa::teste
