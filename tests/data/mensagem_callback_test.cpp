/*
 * Tests LeMensagemCallback, which turns a JSON value from the server into a dialog and an answer.
 * It also tests the error-record path, in which dmGeralServer->MensagemErro calls the cbMensagem
 * callback, dmGeral queues the record, and its timer later writes a GER_LOG_ERRO row and shows a
 * dialog. Text reads "type#$#text", and "InputBox#$#title#$#question#$#default" asks for input.
 * The RegistroErro fixture starts the application with a version row present, and EsperaTimer
 * pumps events so that queued records are written before the checks.
 */
#include "data/dm_geral.h"
#include "data/dm_geral_server.h"
#include "data/mensagem_callback.h"
#include "platform/core/exception.h"
#include "tests/data/apoio_dados.h"

#include <QCoreApplication>
#include <QTimer>

using namespace ombrexa;

// One text-protocol case: the received text, the expected dialog type and shown text, and the
// expected boolean answer.
struct CasoTexto {
    const char *texto;
    TMsgDlgType tipo;
    const char *mostrado;
    int resposta; // scripted modal result, 0 for the default
    bool verdadeiro;
};

TEST(MensagemCallback, TextProtocol)
{
    // A text containing "mtError" anywhere is shown as an error, even with an mtWarning prefix. An
    // unknown or missing type falls back to a warning. Only a confirmation answered Yes returns
    // true.
    const CasoTexto casos[] = {
        {"mtError#$#[Erro 2353] O vendedor selecionado já está associado a esta nota fiscal.", TMsgDlgType::mtError,
         "[Erro 2353] O vendedor selecionado já está associado a esta nota fiscal.", 0, false},
        {"mtInformation#$#Atualização Efetuada com Sucesso.", TMsgDlgType::mtInformation,
         "Atualização Efetuada com Sucesso.", 0, false},
        {"mtWarning#$#Cuidado", TMsgDlgType::mtWarning, "Cuidado", 0, false},
        {"mtWarning#$#veja o mtError anterior", TMsgDlgType::mtError, "veja o mtError anterior", 0, false},
        {"mtCustom#$#Livre", TMsgDlgType::mtCustom, "Livre", 0, false},
        {"#$#", TMsgDlgType::mtWarning, "", 0, false},
        {"Texto sem separador", TMsgDlgType::mtWarning, "Texto sem separador", 0, false},
        {"outro#$#Desconhecido", TMsgDlgType::mtWarning, "Desconhecido", 0, false},
        {"mtConfirmation#$#Confirma?", TMsgDlgType::mtConfirmation, "Confirma?", mrYes, true},
        {"mtConfirmation#$#Confirma?", TMsgDlgType::mtConfirmation, "Confirma?", mrNo, false},
        {"mtConfirmation#$#Confirma?", TMsgDlgType::mtConfirmation, "Confirma?", mrCancel, false},
    };
    for (const CasoTexto &c : casos) {
        SCOPED_TRACE(c.texto);
        GravadorDialogos dialogos;
        // A value of 0 leaves the recorder's default answer in place.
        if (c.resposta)
            dialogos.RespondeMensagem(c.resposta);
        const IJsonObject r = LeMensagemCallback(TJsonObject::CreateString(QString::fromUtf8(c.texto)));
        ASSERT_TRUE(r);
        ASSERT_TRUE(r->IsType(stBoolean));
        EXPECT_EQ(r->AsBoolean(), c.verdadeiro);
        ASSERT_EQ(dialogos.Registros().size(), 1u);
        EXPECT_EQ(dialogos.Registros()[0].tipo, c.tipo);
        EXPECT_EQ(dialogos.Registros()[0].texto, QString::fromUtf8(c.mostrado));
    }
}

TEST(MensagemCallback, InputBox)
{
    struct Caso {
        const char *texto;
        const char *titulo, *pergunta;
        bool cancela;
        const char *digitado, *resposta;
    } casos[] = {
        {"InputBox#$#Quantidade#$#Informe a quantidade#$#10", "Quantidade", "Informe a quantidade", false, "25", "25"},
        {"InputBox#$#Quantidade#$#Informe a quantidade#$#10", "Quantidade", "Informe a quantidade", true, "", "10"},
        {"InputBox#$#Só título", "Só título", "", true, "", ""},
        {"InputBox#$#A#$#B#$#padrão#$#com separador", "A", "B", true, "", "padrão#$#com separador"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.texto);
        GravadorDialogos dialogos;
        dialogos.RespondeTexto(QString::fromUtf8(c.digitado), c.cancela);
        const IJsonObject r = LeMensagemCallback(TJsonObject::CreateString(QString::fromUtf8(c.texto)));
        ASSERT_TRUE(r && r->IsType(stString));
        EXPECT_EQ(r->AsString(), QString::fromUtf8(c.resposta));
        ASSERT_EQ(dialogos.Registros().size(), 1u);
        EXPECT_EQ(dialogos.Registros()[0].chamada, GravadorDialogos::Registro::Entrada);
        EXPECT_EQ(dialogos.Registros()[0].titulo, QString::fromUtf8(c.titulo));
        EXPECT_EQ(dialogos.Registros()[0].texto, QString::fromUtf8(c.pergunta));
    }
}

// An int, a boolean or a null value answers false and shows no dialog.
TEST(MensagemCallback, OtherValuesAnswerFalse)
{
    GravadorDialogos dialogos;
    for (const IJsonObject &v : {TJsonObject::CreateInt(3), TJsonObject::CreateBoolean(true), IJsonObject()}) {
        const IJsonObject r = LeMensagemCallback(v);
        ASSERT_TRUE(r && r->IsType(stBoolean));
        EXPECT_FALSE(r->AsBoolean());
    }
    EXPECT_TRUE(dialogos.Registros().empty());
}

class RegistroErro : public teste::AmbienteDados {
protected:
    void SetUp() override
    {
        AmbienteDados::SetUp();
        banco.Executa(QStringLiteral("insert into GER_DBVERSAO (VERSAO, ATUALIZADO) values ('5.19', 'S');"));
        // The start must report ok before any test of this fixture runs.
        ASSERT_TRUE(Inicia().ok);
    }

    // Runs the message loop until the error timer has fired.
    void EsperaTimer()
    {
        // A ten-second guard, so that a timer that never fires fails the assertion below instead
        // of hanging the loop.
        QTimer limite;
        limite.setSingleShot(true);
        limite.start(10000);
        while (dmGeral->tmrMensagemErro->isActive() && limite.isActive())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        ASSERT_FALSE(dmGeral->tmrMensagemErro->isActive());
    }

    int Linhas(const QString &condicao)
    {
        return banco.Conta(QStringLiteral("GER_LOG_ERRO"), condicao);
    }
};

// Two records are queued without showing anything. When the timer fires, each one becomes its own
// row and its own "Aviso de Erro" dialog, in call order.
TEST_F(RegistroErro, EachRecordBecomesItsOwnRowAndDialog)
{
    dmGeralServer->MensagemErro(QStringLiteral("frmUm"), QStringLiteral("Primeira falha"), QStringLiteral("select 1"),
                                QStringLiteral("exceção um"), 7, 1, 2, QString(), cbMensagem);
    dmGeralServer->MensagemErro(QStringLiteral("frmDois"), QStringLiteral("Segunda \"falha\""), QString(), QString(), 8,
                                3, 4, QString(), cbMensagem);
    // Nothing is shown while the server method runs.
    EXPECT_TRUE(dialogos.Registros().empty());
    // Both records are waiting and the timer is running.
    EXPECT_EQ(dmGeral->ErrosPendentes(), 2);
    EXPECT_TRUE(dmGeral->tmrMensagemErro->isActive());
    EsperaTimer();
    EXPECT_EQ(Linhas(QStringLiteral("FORMULARIO = 'frmUm' and MENSAGEM = 'Primeira falha' and SQL = 'select 1' and "
                                    "EMESSAGE = 'exceção um' and USUARIO = 7 and EMPRESA = 1 and REVENDA = 2 and "
                                    "VORN_DMS = 'N' and DTA_ERRO is not null")),
              1);
    // Double quotes of a value are dropped; empty texts stay empty.
    EXPECT_EQ(Linhas(QStringLiteral("FORMULARIO = 'frmDois' and MENSAGEM = 'Segunda falha' and USUARIO = 8 and "
                                    "EMPRESA = 3 and REVENDA = 4 and coalesce(SQL, '') = ''")),
              1);
    ASSERT_EQ(dialogos.Registros().size(), 2u);
    EXPECT_EQ(dialogos.Registros()[0].titulo, QStringLiteral("Aviso de Erro"));
    EXPECT_TRUE(dialogos.Registros()[0].texto.contains(QStringLiteral("Primeira falha")));
    EXPECT_TRUE(dialogos.Registros()[1].texto.contains(QStringLiteral("frmDois")));
    EXPECT_EQ(dmGeral->ErrosPendentes(), 0);
}

// A member missing from a record keeps the value of the previous record, and unknown members are
// ignored. Here SQL and user 5 carry over from the first record. The callback answers false.
TEST_F(RegistroErro, MissingMemberKeepsThePreviousValue)
{
    IJsonObject primeiro = TJsonObject::Create(stObject);
    primeiro->PutS(QStringLiteral("PForm"), QStringLiteral("frmA"));
    primeiro->PutS(QStringLiteral("PSQL"), QStringLiteral("select A"));
    primeiro->PutS(QStringLiteral("PUsuario"), QStringLiteral("5"));
    cbMensagem->Execute(primeiro);
    IJsonObject segundo = TJsonObject::Create(stObject);
    segundo->PutS(QStringLiteral("PForm"), QStringLiteral("frmB"));
    segundo->PutS(QStringLiteral("Outro"), QStringLiteral("ignorado"));
    const IJsonObject r = cbMensagem->Execute(segundo);
    ASSERT_TRUE(r && r->IsType(stBoolean));
    EXPECT_FALSE(r->AsBoolean());
    EXPECT_EQ(dmGeral->UltimoRegistroErro().Form, QStringLiteral("frmB"));
    EXPECT_EQ(dmGeral->UltimoRegistroErro().SQL, QStringLiteral("select A"));
    EXPECT_EQ(dmGeral->UltimoRegistroErro().Usuario, 5);
    EsperaTimer();
    EXPECT_EQ(Linhas(QStringLiteral("FORMULARIO = 'frmB' and SQL = 'select A'")), 1);
}

// A company code that cannot be converted throws EConvertError before anything is queued, so the
// timer is never started.
TEST_F(RegistroErro, CodeThatIsNotANumberRaisesAndQueuesNothing)
{
    IJsonObject registro = TJsonObject::Create(stObject);
    registro->PutS(QStringLiteral("PForm"), QStringLiteral("frmX"));
    registro->PutS(QStringLiteral("PEmpresa"), QStringLiteral("um"));
    EXPECT_THROW(cbMensagem->Execute(registro), EConvertError);
    EXPECT_EQ(dmGeral->ErrosPendentes(), 0);
    EXPECT_FALSE(dmGeral->tmrMensagemErro->isActive());
}

// When FormularioErro is set, the timer hands it each record and its time instead of showing the
// default dialog. Here the hook writes the row itself through GravaLinhaLogErro.
TEST_F(RegistroErro, TheFormsLayerShowsTheDialog)
{
    QStringList vistos;
    TdmGeral::FormularioErro = [&](TdmGeral &dm, const TRegistroErro &r, TDateTime quando) {
        dm.GravaLinhaLogErro(r.Form, r.Mens, r.SQL, r.Emesage, r.Usuario, r.Empresa, r.Revenda, quando);
        vistos << r.Mens;
    };
    dmGeralServer->MensagemErro(QStringLiteral("frm"), QStringLiteral("Pelo formulário"), QString(), QString(), 1, 1, 1,
                                QString(), cbMensagem);
    EsperaTimer();
    // Cleared so that other tests get the default dialog again.
    TdmGeral::FormularioErro = nullptr;
    EXPECT_EQ(vistos, QStringList{"Pelo formulário"});
    EXPECT_EQ(Linhas(QStringLiteral("MENSAGEM = 'Pelo formulário' and VORN_DMS = 'N'")), 1);
    // The hook replaced the default dialog, so none was recorded.
    EXPECT_TRUE(dialogos.Registros().empty());
}
