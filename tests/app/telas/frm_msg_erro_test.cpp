/*
 * Tests the error-report form and the route the data modules take to reach it. The form writes one
 * GER_LOG_ERRO row and shows the form name, the date and the message. Reports sent through the
 * server data module are delivered later by a timer in dmGeral, and they show up as dialogs. When
 * the database refuses the row, the message is still shown, with a notice beside it. The fixture
 * adds the version row and starts the data layer before each test, and clears the static
 * TdmGeral::FormularioErro afterwards so one test's form never leaks into the next.
 */
#include "app/telas/frm_msg_erro.h"
#include "data/dm_geral.h"
#include "data/dm_geral_server.h"
#include "data/mensagem_callback.h"
#include "tests/data/apoio_dados.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>

using namespace ombrexa;

class FormularioMsgErro : public teste::AmbienteDados {
protected:
    void SetUp() override
    {
        AmbienteDados::SetUp();
        // The version row is written before Inicia runs, so the start reads a GER_DBVERSAO row
        // already marked 'S'. The ASSERT stops the test here if the start fails.
        banco.Executa(QStringLiteral("insert into GER_DBVERSAO (VERSAO, ATUALIZADO) values ('5.19', 'S');"));
        ASSERT_TRUE(Inicia().ok);
    }
    void TearDown() override
    {
        // FormularioErro is static and shared by every test, so it is cleared before the base
        // teardown releases the data environment.
        TdmGeral::FormularioErro = nullptr;
        AmbienteDados::TearDown();
    }
};

TEST_F(FormularioMsgErro, WritesTheRowAndShowsTheTexts)
{
    TfrmMsgErro f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Aviso de Erro"));
    f.GravaLogErro(QStringLiteral("frmVenda"), QStringLiteral("Falhou a venda"), QStringLiteral("select 1"),
                   QStringLiteral("exceção"), 7, 1, 2, ToDateTime(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9))));
    EXPECT_EQ(f.labFormulario->text(), QStringLiteral("frmVenda"));
    // The date is shown as dd/MM/yyyy hh:mm:ss. For example, 2024-05-06 07:08:09 appears as
    // "06/05/2024 07:08:09", while the row below stores it as '2024-05-06 07:08:09'.
    EXPECT_EQ(f.labDataErro->text(), QStringLiteral("06/05/2024 07:08:09"));
    EXPECT_EQ(f.memoLog->toPlainText(), QStringLiteral("Falhou a venda"));
    EXPECT_TRUE(f.memoLog->isReadOnly());
    // A count of exactly 1 proves a single row holding the form name, the SQL and the date.
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_LOG_ERRO"),
                          QStringLiteral("FORMULARIO = 'frmVenda' and VORN_DMS = 'N' and SQL = 'select 1' and "
                                         "DTA_ERRO = '2024-05-06 07:08:09'")),
              1);
}

TEST_F(FormularioMsgErro, ErrorRecordsReachTheForm)
{
    InstalaFormularioMsgErro();
    dmGeralServer->MensagemErro(QStringLiteral("frmA"), QStringLiteral("Um"), QString(), QString(), 1, 1, 1, QString(),
                                cbMensagem);
    dmGeralServer->MensagemErro(QStringLiteral("frmB"), QStringLiteral("Dois"), QString(), QString(), 1, 1, 1,
                                QString(), cbMensagem);
    // The reports are handed on by dmGeral's tmrMensagemErro, so events are pumped until that
    // timer stops. The single-shot limit ends the wait after 10 s if the timer never stops.
    QTimer limite;
    limite.setSingleShot(true);
    limite.start(10000);
    while (dmGeral->tmrMensagemErro->isActive() && limite.isActive())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_LOG_ERRO")), 2);
    // One dialog per report, in the order they were sent: the first carries the form's title and
    // the second the text "Dois".
    ASSERT_EQ(dialogos.Registros().size(), 2u);
    EXPECT_EQ(dialogos.Registros()[0].titulo, QStringLiteral("Aviso de Erro"));
    EXPECT_TRUE(dialogos.Registros()[1].texto.contains(QStringLiteral("Dois")));
}

// The database refusing the row never hides the error being reported: the dialog (the form, or the dialog service
// without one) shows its message, and beside it that the row could not be written.
TEST_F(FormularioMsgErro, ARefusedRowStillShowsTheErrorWithTheRefusalBesideIt)
{
    // Creates an exception and a before-insert trigger that raises it, so every insert into
    // GER_LOG_ERRO fails. SET TERM switches the terminator to ^ so the semicolons inside the
    // trigger body do not end the statement.
    banco.Executa(QStringLiteral("create exception E_LOG 'log recusado';"
                                 "SET TERM ^ ;"
                                 "create trigger T_LOG for GER_LOG_ERRO before insert as begin exception E_LOG; end^"
                                 "SET TERM ; ^"));
    const QString aviso = QStringLiteral("Não foi possível gravar o log de erro.");
    TfrmMsgErro f;
    f.GravaLogErro(QStringLiteral("frmVenda"), QStringLiteral("Falhou a venda"), QString(), QString(), 7, 1, 2,
                   ToDateTime(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9))));
    EXPECT_EQ(f.labFormulario->text(), QStringLiteral("frmVenda"));
    // The shown text is the original message, a blank line, and then the notice that the log could
    // not be written.
    EXPECT_TRUE(f.memoLog->toPlainText().startsWith(QStringLiteral("Falhou a venda\n\n") + aviso))
        << f.memoLog->toPlainText().toStdString();

    dmGeral->MensagemErro(QStringLiteral("frmCompra"), QStringLiteral("Falhou a compra"), QString(), QString(), 7, 1, 2,
                          ToDateTime(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9))));
    ASSERT_EQ(dialogos.Registros().size(), 1u);
    EXPECT_EQ(dialogos.Registros()[0].titulo, QStringLiteral("Aviso de Erro"));
    EXPECT_TRUE(dialogos.Registros()[0].texto.contains(QStringLiteral("Falhou a compra\n\n") + aviso))
        << dialogos.Registros()[0].texto.toStdString();
    // Both inserts were refused by the trigger, so the table stays empty.
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_LOG_ERRO")), 0);
}
