#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "app/execucao_modal.h"
#include "app/telas/frm_correio.h"
#include "app/telas/frm_atualiza_dados.h"
#include "app/telas/frm_menu.h"
#include "app/telas/frm_mnt_ambiente.h"
#include "app/telas/frm_sobre.h"
#include "ferramentas/cenario_demo.h"
#include "platform/core/dialogos.h"
#include "platform/core/programa.h"
#include "tests/support/banco_teste.h"
#include "tests/support/cenario_demo_teste.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QDialog>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QStatusBar>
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
        teste::CriaCenarioDemoDoModelo(c);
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

// The about box is modeless: the command brings the open one forward, and closing it frees it. Its date of the last
// script search is read in the database's own dialect, so opening it logs no error.
TEST(MenuPrincipal, AboutBoxIsOneModelessWindowFreedWhenClosed)
{
    AreaDemo demo;
    GravadorDialogos dialogos;
    TfrmMenu menu;
    ASSERT_TRUE(menu.FormCreate()) << dialogos.Textos().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(dmConexao->ExecutaDML(QStringLiteral("update GER_EMPRESA set ULTIMA_BUSCA_SCRIPT = ? where EMPRESA = 1"),
                                      QVariantList{QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9))}));
    const int errosAntes = dmConexao->ExecutaSQLInteger(QStringLiteral("select count(*) from GER_LOG_ERRO"));
    menu.show();
    menu.AbreMenuFixo(999000);
    menu.AbreMenuFixo(999000);
    const QList<TFrmSobre *> caixas = menu.findChildren<TFrmSobre *>();
    ASSERT_EQ(caixas.size(), 1);
    TFrmSobre *sobre = caixas.first();
    EXPECT_TRUE(sobre->isVisible());
    EXPECT_FALSE(sobre->isModal());
    EXPECT_EQ(sobre->lblUltimaBuscaScript->text(), QStringLiteral("Última busca atualização BD: 05/03/2026 14:07:09"));
    EXPECT_EQ(dmConexao->ExecutaSQLInteger(QStringLiteral("select count(*) from GER_LOG_ERRO")), errosAntes);
    QCoreApplication::processEvents();
    EXPECT_LE((sobre->geometry().center() - menu.geometry().center()).manhattanLength(), 2);

    // Every module name and date shows whole.
    for (int coluna = 0; coluna < sobre->grdModulos->columnCount(); ++coluna)
        for (int linha = 0; linha < sobre->grdModulos->rowCount(); ++linha)
            EXPECT_GE(sobre->grdModulos->columnWidth(coluna),
                      sobre->grdModulos->fontMetrics().horizontalAdvance(sobre->grdModulos->item(linha, coluna)->text()));
    EXPECT_LE(sobre->grdModulos->horizontalHeader()->length(), sobre->grdModulos->viewport()->width());

    const QPointer<TFrmSobre> aberto(sobre);
    sobre->Button1->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(aberto.isNull());
    menu.AbreMenuFixo(999000);
    EXPECT_EQ(menu.findChildren<TFrmSobre *>().size(), 1);
}

// The about box is centred on the main window also when the main window takes its size after the box opened: a
// window manager maximizes the main window of a program started with a command to run (the about box's command
// 999000 on the command line) only once both windows are shown.
TEST(MenuPrincipal, AboutBoxStaysCentredOnTheMainWindowWhenItIsMaximizedLate)
{
    AreaDemo demo;
    GravadorDialogos dialogos;
    TfrmMenu menu;
    ASSERT_TRUE(menu.FormCreate()) << dialogos.Textos().join(QLatin1Char('\n')).toStdString();
    menu.setGeometry(0, 0, 640, 480);
    menu.show();
    TFrmSobre *sobre = MostraSobre(&menu);
    QCoreApplication::processEvents();
    EXPECT_LE((sobre->geometry().center() - menu.geometry().center()).manhattanLength(), 2);
    menu.setGeometry(0, 0, 1600, 1200);
    QCoreApplication::processEvents();
    EXPECT_LE((sobre->geometry().center() - menu.geometry().center()).manhattanLength(), 2)
        << sobre->geometry().center().x() << "," << sobre->geometry().center().y();
    sobre->close();
}

// A change of environment closes the open windows first; only a confirmed change opens the task window again, so
// it shows the new branch's data.
TEST(MenuPrincipal, ChangingTheEnvironmentReopensTheTaskWindow)
{
    AreaDemo demo;
    GravadorDialogos dialogos;
    TfrmMenu menu;
    ASSERT_TRUE(menu.FormCreate()) << dialogos.Textos().join(QLatin1Char('\n')).toStdString();
    Aplicacao()->SetUsuario(1);
    Aplicacao()->SetLoginUsuario(QStringLiteral("DEMO"));
    Aplicacao()->SetEmpresa(1);
    Aplicacao()->SetRevenda(1);
    ASSERT_TRUE(Aplicacao()->BuscaDadosRevenda(true));
    struct Caso {
        const char *nome;
        bool confirma;
    };
    for (const Caso &c : {Caso{"confirmed", true}, Caso{"cancelled", false}}) {
        SCOPED_TRACE(c.nome);
        const QPointer<TfrmAtualizaDados> antes(menu.AbreTelaPrograma());
        menu.AbreMenuFixo(16000);
        bool abertasNoDialogo = true;
        DefineExecutorModal([&](QDialog &d) {
            abertasNoDialogo = !menu.AreaMdi()->subWindowList().isEmpty() &&
                               !menu.AreaMdi()->subWindowList().first()->isHidden();
            auto &ambiente = static_cast<TfrmMntAmbiente &>(d);
            ambiente.FormShow();
            if (c.confirma)
                ambiente.accept();
            else
                ambiente.reject();
            return ambiente.result();
        });
        menu.AbreMenuFixo(11000);
        DefineExecutorModal({});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(abertasNoDialogo);
        EXPECT_TRUE(antes.isNull());
        EXPECT_EQ(menu.findChildren<TfrmCorreio *>().size(), 0);
        EXPECT_EQ(menu.findChildren<TfrmAtualizaDados *>().size(), c.confirma ? 1 : 0);
    }
}

// A click on the status bar (on one of its panels) opens the change of environment; the double click that starts with
// that click opens it once, and a press that ends outside the bar or a right click opens nothing.
TEST(MenuPrincipal, ClickOnTheStatusBarChangesTheEnvironmentOnce)
{
    AreaDemo demo;
    GravadorDialogos dialogos;
    TfrmMenu menu;
    ASSERT_TRUE(menu.FormCreate()) << dialogos.Textos().join(QLatin1Char('\n')).toStdString();
    menu.show();
    int aberturas = 0;
    DefineExecutorModal([&aberturas](QDialog &d) {
        if (qobject_cast<TfrmMntAmbiente *>(&d))
            ++aberturas;
        return int(QDialog::Rejected);
    });
    struct Evento {
        QEvent::Type tipo;
        Qt::MouseButton botao;
        bool dentro;
    };
    struct Caso {
        const char *nome;
        QVector<Evento> eventos;
        int aberturas;
    };
    const auto Press = QEvent::MouseButtonPress;
    const auto Release = QEvent::MouseButtonRelease;
    const auto Duplo = QEvent::MouseButtonDblClick;
    const Caso casos[] = {
        {"click", {{Press, Qt::LeftButton, true}, {Release, Qt::LeftButton, true}}, 1},
        // The widgets' order of a double click: the second press comes as the double click itself.
        {"double click",
         {{Press, Qt::LeftButton, true},
          {Release, Qt::LeftButton, true},
          {Duplo, Qt::LeftButton, true},
          {Release, Qt::LeftButton, true}},
         1},
        {"two clicks", {{Press, Qt::LeftButton, true}, {Release, Qt::LeftButton, true},
                        {Press, Qt::LeftButton, true}, {Release, Qt::LeftButton, true}}, 2},
        {"released outside", {{Press, Qt::LeftButton, true}, {Release, Qt::LeftButton, false}}, 0},
        {"right button", {{Press, Qt::RightButton, true}, {Release, Qt::RightButton, true}}, 0},
    };
    QLabel *painel = menu.Painel(3);
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        aberturas = 0;
        for (const Evento &e : c.eventos) {
            const QPointF local = e.dentro ? QPointF(5, 5) : QPointF(5, -50); // -50: above the bar
            const Qt::MouseButtons apertados = e.tipo == Release ? Qt::NoButton : Qt::MouseButtons(e.botao);
            QMouseEvent mouse(e.tipo, local, painel->mapToGlobal(local), e.botao, apertados, Qt::NoModifier);
            QCoreApplication::sendEvent(painel, &mouse);
        }
        EXPECT_EQ(aberturas, c.aberturas);
    }
    DefineExecutorModal({});
}
