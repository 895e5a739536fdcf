#pragma once

// The main window's menu bar built from the menu tree in GER_MENU, level by level: a level is read the first time
// its parent's sub-menu is about to show. Items are actions named "mni" + MENU with the entry number as data.

#include "util/listas.h"

#include <QObject>
#include <QString>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QSqlRecord;

namespace ombrexa {

class IConsultaBanco;
class TAplicacao;

class TMenuBanco : public QObject {
    Q_OBJECT
public:
    TMenuBanco(QMenuBar &barra, TAplicacao &apl, IConsultaBanco &consulta, QLabel *painelHint,
               QObject *owner = nullptr);

    // The sub-items of a menu item; with no item, the top level of the menu bar.
    void MontaMenu(QAction *item = nullptr);
    // Adds the first sub-item of a new item so that it shows as a sub-menu; true when it added one.
    bool AdicionaPrimeiroFilho(QAction *item);
    // Builds the item's remaining sub-items once.
    void MenuPrincipalHighlighted(QAction *item);
    // Starts the item's outside program.
    void mniItemVariavelClick(QAction *item);
    // Shows the entry number of the item under the mouse on the status panel (from a "MenuOpcao:" hint).
    void DisplayHint(const QString &hint);

    // Numbers already made into items (an entry shows once in the whole tree) and parents whose level is complete.
    TIntList lstMenus;
    TIntList lstPossuiTodosFilhos;

    // The fixed commands of the main window.
    std::function<void(int menu)> mniItemFixoClick;
    // The login form's user and password texts, which entries 40001 and 100001 receive as arguments.
    std::function<QPair<QString, QString>()> CredenciaisLogin;

    // The item of an entry number (null when not built).
    QAction *Item(int menu) const;

private:
    QString ComandoNivel(QAction *pai, bool primeiroFilho) const;
    QList<QSqlRecord> Linhas(QAction *pai, bool primeiroFilho) const;
    QAction *CriaItem(QAction *pai, const QSqlRecord &linha);
    void Acrescenta(QAction *pai, QAction *item);
    QMenu *SubMenu(QAction *pai);
    static bool Exibido(int menu);

    QMenuBar &m_barra;
    TAplicacao &m_apl;
    IConsultaBanco &m_consulta;
    QLabel *m_painelHint;
};

} // namespace ombrexa
