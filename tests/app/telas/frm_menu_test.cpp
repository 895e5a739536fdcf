#include "app/telas/execucao_modal.h"
#include "app/telas/frm_menu.h"
#include "ferramentas/cenario_demo.h"
#include "platform/core/dialogos.h"
#include "platform/core/programa.h"
#include "tests/support/banco_teste.h"

#include <QDialog>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ombrexa;

// The main window started on the demo workspace (configuration files and database), without a login.
TEST(MenuPrincipal, FixedCommandsOpenTheirDialogs)
{
    QTemporaryDir programa;
    QTemporaryDir area;
    TCenarioDemo c;
    c.pasta = area.filePath(QStringLiteral("dados"));
    c.raizProjeto = teste::RaizProjeto();
    c.pastaPrograma = programa.path();
    c.notas = 0;
    CriaCenarioDemo(c);
    DefinePastaPrograma(programa.path());

    GravadorDialogos dialogos;
    QStringList abertos;
    DefineExecutorModal([&abertos](QDialog &d) {
        abertos << d.objectName() + QLatin1Char('|') + d.windowTitle();
        return int(QDialog::Rejected);
    });
    {
        TfrmMenu menu;
        ASSERT_TRUE(menu.FormCreate()) << dialogos.Textos().join(QLatin1Char('\n')).toStdString();
        menu.AbreMenuFixo(14000);
        menu.AbreMenuFixo(14001);
    }
    DefineExecutorModal({});
    DefinePastaPrograma(QString());
    EXPECT_EQ(abertos, QStringList{QStringLiteral("frmMntSenha|Altera Senha")});
    EXPECT_EQ(dialogos.Textos(), QStringList{QStringLiteral("Função Inválida. Opção: 14001")});
}
