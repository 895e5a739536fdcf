/*
 * Tests how TAplicacao shows messages and how a question waits for an answer from the web side. A
 * question is published as JSON and taken by the other side through TomaRetornoCallback. That side
 * answers by storing a TMensagemWebConfirmacao, which the waiting side accepts only when its id
 * matches. LadoWeb plays the other side on its own thread, and each test sets a short wait
 * interval so it runs fast.
 */
#include "app/aplicacao.h"
#include "app/mensagem_web.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

using namespace ombrexa;

// With no answer set, each message returns a default per button set: Ok for mbOK, Yes for
// Yes/No/Cancel and Retry for Abort/Retry/Ignore. The answer given to RespondeMensagem is used for
// the next message only.
TEST(ExibeMensagem, TituloDoTipoBotaoPadraoETextoGuardado)
{
    GravadorDialogos dialogos;
    TAplicacao a;
    EXPECT_EQ(a.ExibeMensagem(QStringLiteral("Gravado."), TMsgDlgType::mtInformation, mbOK), mrOk);
    dialogos.RespondeMensagem(mrNo);
    EXPECT_EQ(a.ExibeMensagem(QStringLiteral("Continua?"), TMsgDlgType::mtConfirmation, mbYesNo), mrNo);
    EXPECT_EQ(a.ExibeMensagem(QStringLiteral("Falhou"), TMsgDlgType::mtError, mbYesNo | mbCancel), mrYes);
    EXPECT_EQ(a.ExibeMensagem(QStringLiteral("Tenta"), TMsgDlgType::mtWarning, mbAbort | mbRetry | mbIgnore), mrRetry);
    const auto &r = dialogos.Registros();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].titulo, QStringLiteral("Informação"));
    EXPECT_EQ(r[1].titulo, QStringLiteral("Confirmação"));
    EXPECT_EQ(r[2].titulo, QStringLiteral("Erro"));
    EXPECT_EQ(r[3].titulo, QStringLiteral("Aviso"));
    // The application keeps the text of the last message shown.
    EXPECT_EQ(a.MensagemWebService(), QStringLiteral("Tenta"));
}

namespace {

// The delivering side: takes the question and answers it from another thread.
class LadoWeb {
public:
    LadoWeb(TAplicacao &a, int resposta, int tipo, bool mesmoId = true) : m_aplicacao(a)
    {
        // Polls every millisecond until a question has been published, then answers it from this
        // thread.
        m_thread = QThread::create([this, resposta, tipo, mesmoId] {
            QString pergunta;
            while ((pergunta = m_aplicacao.TomaRetornoCallback()).isEmpty())
                QThread::msleep(1);
            m_json = QJsonDocument::fromJson(pergunta.toUtf8()).object();
            // Read while the asker is still waiting, to check the callback stack during the wait.
            m_pilhaDuranteEspera = m_aplicacao.PilhaCallback();
            auto c = std::make_shared<TMensagemWebConfirmacao>();
            // An id of 100000 never matches, since question ids stay below 99999, so such an
            // answer is ignored.
            c->Setid(mesmoId ? m_json.value(QStringLiteral("id")).toDouble() : 100000);
            c->SetTipo(tipo);
            c->SetResposta(resposta);
            TResultadoSelRegistro r;
            r.Setretorno(true);
            r.Setselecionados(QStringLiteral("1;2"));
            c->SetResultadoSelRegistro(r);
            m_aplicacao.SetMensagemWebConfirmacao(c);
        });
        m_thread->start();
    }
    // Waits for the thread so that its lambda, which uses this object and the application, ends
    // before either of them is destroyed.
    ~LadoWeb()
    {
        m_thread->wait();
        delete m_thread;
    }
    // Waiting first makes the thread's writes to m_json visible here.
    QJsonObject Pergunta() { m_thread->wait(); return m_json; }
    int PilhaDuranteEspera() { m_thread->wait(); return m_pilhaDuranteEspera; }

private:
    TAplicacao &m_aplicacao;
    QThread *m_thread = nullptr;
    QJsonObject m_json;
    int m_pilhaDuranteEspera = -1;
};

// Q_OBJECT gives the class its own name, which the question reports as nomeComponente. The moc
// include at the end of the file is needed for it.
class ModuloTeste : public QObject {
    Q_OBJECT
};

} // namespace

TEST(PerguntaWeb, FormularioEsperaARespostaDoMesmoId)
{
    TAplicacao a;
    a.SetIntervaloEsperaWeb(5);
    // The stack must be 0 during the wait and back to 3 after it.
    a.SetPilhaCallback(3);
    ModuloTeste modulo;
    LadoWeb web(a, mrYes, ttForm);
    EXPECT_EQ(a.ExibeFormularioWeb(&modulo), mrYes);
    EXPECT_EQ(web.PilhaDuranteEspera(), 0);
    EXPECT_EQ(a.PilhaCallback(), 3);
    const QJsonObject pergunta = web.Pergunta();
    EXPECT_EQ(pergunta.value(QStringLiteral("nomeComponente")).toString(), QStringLiteral("ModuloTeste"));
    EXPECT_EQ(pergunta.value(QStringLiteral("tipo")).toInt(), int(ttForm));
    EXPECT_EQ(pergunta.value(QStringLiteral("id")).toDouble(), a.MensagemPergunta()->id);
    EXPECT_LT(a.MensagemPergunta()->id, 99999);
    EXPECT_TRUE(a.MensagemPergunta()->WebRespondeu());
    // A form's answer is dropped once taken.
    EXPECT_EQ(a.MensagemWebConfirmacao(), nullptr);
}

// An answer with the next id is never accepted, so the wait ends with mrCancel. The answer stays
// in place for whoever asked with that id.
TEST(PerguntaWeb, RespostaDeOutroIdEhIgnoradaAteOPrazo)
{
    TAplicacao a;
    a.SetIntervaloEsperaWeb(5);
    TMensagemWebPergunta pergunta(60, ttPergunta);
    auto outra = std::make_shared<TMensagemWebConfirmacao>();
    outra->Setid(pergunta.id + 1);
    outra->SetResposta(mrYes);
    a.SetMensagemWebConfirmacao(outra);
    EXPECT_EQ(pergunta.Resposta(a), mrCancel);
    EXPECT_FALSE(pergunta.WebRespondeu());
    EXPECT_EQ(a.MensagemWebConfirmacao(), outra);
}

// The selection result comes back as JSON, and both the answer and the question are cleared
// afterwards.
TEST(PerguntaWeb, SelecaoDevolveOResultadoEmJson)
{
    TAplicacao a;
    a.SetIntervaloEsperaWeb(5);
    LadoWeb web(a, mrOk, ttSelecionaRegistro);
    const QString resultado = a.ExecutaSelRegistro(QJsonObject{{QStringLiteral("Caption"), QStringLiteral("Clientes")}});
    const QJsonObject json = QJsonDocument::fromJson(resultado.toUtf8()).object();
    EXPECT_TRUE(json.value(QStringLiteral("retorno")).toBool());
    EXPECT_EQ(json.value(QStringLiteral("selecionados")).toString(), QStringLiteral("1;2"));
    EXPECT_EQ(web.Pergunta().value(QStringLiteral("dadosSelRegistro")).toObject().value(QStringLiteral("Caption")).toString(),
              QStringLiteral("Clientes"));
    EXPECT_EQ(a.MensagemWebConfirmacao(), nullptr);
    EXPECT_EQ(a.MensagemPergunta(), nullptr);
}

// Unlike a form's answer, a selection answer is left in place after Resposta returns it.
TEST(PerguntaWeb, RespostaDeSelecaoFicaParaQuemPerguntou)
{
    TAplicacao a;
    a.SetIntervaloEsperaWeb(1);
    TMensagemWebPergunta pergunta(0, ttSelecionaRegistro);
    auto c = std::make_shared<TMensagemWebConfirmacao>();
    c->Setid(pergunta.id);
    c->SetTipo(ttSelecionaRegistro);
    c->SetResposta(mrOk);
    a.SetMensagemWebConfirmacao(c);
    EXPECT_EQ(pergunta.Resposta(a), mrOk);
    EXPECT_EQ(a.MensagemWebConfirmacao(), c);
}

// VerificaCallBack returns both when nothing is published and when a published question stays
// untaken. The question remains until TomaRetornoCallback takes and clears it.
TEST(PerguntaWeb, VerificaCallBackVoltaQuandoAPerguntaFoiTomada)
{
    TAplicacao a;
    a.SetIntervaloEsperaWeb(1);
    a.VerificaCallBack();
    a.SetRetornoCallback(QStringLiteral("{}"));
    a.VerificaCallBack(); // at most 30 pauses
    EXPECT_EQ(a.RetornoCallback(), QStringLiteral("{}"));
    EXPECT_EQ(a.TomaRetornoCallback(), QStringLiteral("{}"));
    EXPECT_EQ(a.RetornoCallback(), QString());
}

#include "web_test.moc"
