#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "app/execucao_modal.h"
#include "app/telas/frm_correio.h"
#include "app/telas/frm_menu.h"
#include "ferramentas/cenario_demo.h"
#include "platform/core/dialogos.h"
#include "platform/core/programa.h"
#include "tests/support/banco_teste.h"

#include <QDateTime>
#include <QDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace ombrexa;

namespace {

// The demo workspace (configuration files and database) with the program's folder pointing at it.
struct AreaDemo {
    QTemporaryDir programa;
    QTemporaryDir area;
    AreaDemo()
    {
        TCenarioDemo c;
        c.pasta = area.filePath(QStringLiteral("dados"));
        c.raizProjeto = teste::RaizProjeto();
        c.pastaPrograma = programa.path();
        c.notas = 0;
        CriaCenarioDemo(c);
        DefinePastaPrograma(programa.path());
    }
    ~AreaDemo() { DefinePastaPrograma(QString()); }
};

} // namespace

// The main window started on the demo workspace (configuration files and database), without a login.
TEST(MenuPrincipal, FixedCommandsOpenTheirDialogs)
{
    AreaDemo demo;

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
    EXPECT_EQ(abertos, QStringList{QStringLiteral("frmMntSenha|Altera Senha")});
    EXPECT_EQ(dialogos.Textos(), QStringList{QStringLiteral("Função Inválida. Opção: 14001")});
}

// The mailbox command and the mail timer of the main window, on the demo workspace's user 1.
TEST(MenuPrincipal, MailCommandAndTimerOpenOneMailbox)
{
    AreaDemo demo;
    GravadorDialogos dialogos;
    {
        TfrmMenu menu;
        ASSERT_TRUE(menu.FormCreate()) << dialogos.Textos().join(QLatin1Char('\n')).toStdString();
        Aplicacao()->SetUsuario(1);
        menu.IniciaMensagens();
        EXPECT_FALSE(menu.tmrMensagem->isActive());

        ASSERT_TRUE(dmConexao->ExecutaDML(QStringLiteral("update GER_USUARIO set INTERVALO_MSG = 5 where USUARIO = 1")));
        menu.IniciaMensagens();
        EXPECT_TRUE(menu.tmrMensagem->isActive());
        EXPECT_EQ(menu.tmrMensagem->interval(), 300000);

        // Without new mail the tick opens nothing; a new message opens the mailbox.
        menu.tmrMensagemTimer();
        EXPECT_EQ(menu.findChildren<TfrmCorreio *>().size(), 0);
        ASSERT_TRUE(dmConexao->ExecutaDML(
            QStringLiteral("insert into GER_MENSAGEM (DTA_MENSAGEM, USUARIO_ORIGEM, USUARIO_DESTINO, ASSUNTO, "
                           "MENSAGEM, SITUACAO) values (?, 1, 1, 'Oi', 'texto', 'N')"),
            QVariantList{QDateTime::currentDateTime()}));
        menu.tmrMensagemTimer();
        ASSERT_EQ(menu.findChildren<TfrmCorreio *>().size(), 1);
        TfrmCorreio *aberto = menu.findChildren<TfrmCorreio *>().first();
        menu.AbreMenuFixo(16000);
        menu.tmrMensagemTimer();
        EXPECT_EQ(menu.findChildren<TfrmCorreio *>().size(), 1);
        EXPECT_EQ(menu.ExibeCorreio(), aberto);
    }
}
