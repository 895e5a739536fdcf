#pragma once

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// Real key and focus events for the widget tests.
namespace ombrexa::teste {

inline void Tecla(QWidget *w, int tecla, Qt::KeyboardModifiers mod = Qt::NoModifier, const QString &texto = {})
{
    QKeyEvent press(QEvent::KeyPress, tecla, mod, texto);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, tecla, mod, texto);
    QCoreApplication::sendEvent(w, &release);
}

// Types each character as its own key press.
inline void Digita(QWidget *w, const QString &texto)
{
    for (QChar c : texto) {
        int tecla = c.toUpper().unicode();
        if (c == u',')
            tecla = Qt::Key_Comma;
        Tecla(w, tecla, Qt::NoModifier, QString(c));
    }
}

inline void Entra(QWidget *w)
{
    QFocusEvent ev(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(w, &ev);
}

inline void Sai(QWidget *w)
{
    QFocusEvent ev(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(w, &ev);
}

// Runs the action on the first visible top-level window of type T once it is shown (modally); a window the action
// left open is closed afterwards, so a failing test never hangs.
template <class T> void NaJanela(std::function<void(T &)> acao)
{
    auto tentativas = std::make_shared<int>(0);
    auto procura = std::make_shared<std::function<void()>>();
    *procura = [acao, tentativas, procura] {
        T *janela = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *t = qobject_cast<T *>(w); t && t->isVisible())
                janela = t;
        if (!janela) {
            if (++*tentativas < 200)
                QTimer::singleShot(5, *procura);
            else
                ADD_FAILURE() << "the window was not shown";
            return;
        }
        acao(*janela);
        if (janela->isVisible())
            janela->close();
    };
    QTimer::singleShot(0, *procura);
}

} // namespace ombrexa::teste
