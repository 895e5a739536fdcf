#include "app/telas/programa.h"

#include "app/telas/frm_menu.h"
#include "platform/core/dialogos.h"
#include "platform/ui/dialogos_qt.h"

#include <QApplication>
#include <QLocale>
#include <QTimer>

namespace ombrexa {

int ExecutaPrograma(QApplication &app)
{
    app.setApplicationDisplayName(QStringLiteral("Atualiza os dados do XML de Entrada na Nota fiscal"));
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    DialogosQt dialogosQt;
    if (!SemTela())
        InstalaDialogos(&dialogosQt);
    // Without a display the last window closing must not end the loop before the work is done.
    app.setQuitOnLastWindowClosed(!SemTela());

    int codigo = 0;
    {
        TfrmMenu menu;
        if (!menu.FormCreate()) {
            InstalaDialogos(nullptr);
            return menu.CodigoSaida();
        }
        menu.show();
        QTimer::singleShot(0, &menu, [&menu]() {
            if (!menu.FormShow())
                menu.Encerra(menu.CodigoSaida());
        });
        codigo = app.exec();
        if (codigo == 0)
            codigo = menu.CodigoSaida();
    }
    InstalaDialogos(nullptr);
    return codigo;
}

} // namespace ombrexa
