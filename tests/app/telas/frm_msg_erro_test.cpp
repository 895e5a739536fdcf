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
        banco.Executa(QStringLiteral("insert into GER_DBVERSAO (VERSAO, ATUALIZADO) values ('5.19', 'S');"));
        ASSERT_TRUE(Inicia().ok);
    }
    void TearDown() override
    {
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
    EXPECT_EQ(f.labDataErro->text(), QStringLiteral("06/05/2024 07:08:09"));
    EXPECT_EQ(f.memoLog->toPlainText(), QStringLiteral("Falhou a venda"));
    EXPECT_TRUE(f.memoLog->isReadOnly());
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
    QTimer limite;
    limite.setSingleShot(true);
    limite.start(10000);
    while (dmGeral->tmrMensagemErro->isActive() && limite.isActive())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_LOG_ERRO")), 2);
    ASSERT_EQ(dialogos.Registros().size(), 2u);
    EXPECT_EQ(dialogos.Registros()[0].titulo, QStringLiteral("Aviso de Erro"));
    EXPECT_TRUE(dialogos.Registros()[1].texto.contains(QStringLiteral("Dois")));
}
