/*
 * Tests the message callback that TAVUtils creates and the TDlgFrontend message collector. The
 * callback receives a JSON string of the form "type#$#text" and shows the matching dialog.
 * Confirmation and input requests return the user's answer as JSON. TDlgFrontend stores messages
 * with status codes and buttons, remembers answers by variable name and serializes itself to JSON.
 * GravadorDialogos records every dialog call and plays back queued answers, so no window opens.
 */
#include "util/callback_utils.h"
#include "util/dlg_frontend.h"

#include "platform/core/dialogos.h"

#include "tests/support/impressao_qt.h"

#include <gtest/gtest.h>

using namespace ombrexa;

namespace {

// Wraps a C string as a JSON string object, the argument form that Execute takes.
IJsonObject Texto(const char *t)
{
    return TJsonObject::CreateString(QString::fromUtf8(t));
}

} // namespace

TEST(TMessageCallbackUtils, TiposDeMensagem)
{
    // Each row gives the raw text, the expected dialog type and the text expected on screen; text
    // without a "#$#" separator is shown whole as a warning.
    struct {
        const char *texto;
        TMsgDlgType tipo;
        const char *mostrado;
    } casos[] = {
        {"mtError#$#Falhou", TMsgDlgType::mtError, "Falhou"},
        {"mtInformation#$#Pronto", TMsgDlgType::mtInformation, "Pronto"},
        {"mtCustom#$#Livre", TMsgDlgType::mtCustom, "Livre"},
        {"mtWarning#$#Cuidado", TMsgDlgType::mtWarning, "Cuidado"},
        {"Sem separador", TMsgDlgType::mtWarning, "Sem separador"},
    };
    // CallbackUtils is only read after CreateCallback has run.
    TAVUtils::CreateCallback();
    const auto cb = TAVUtils::CallbackUtils();
    ASSERT_TRUE(cb);
    for (const auto &c : casos) {
        // A fresh recorder per case means Registros holds only the dialog of that case.
        GravadorDialogos gravador;
        const IJsonObject r = cb->Execute(Texto(c.texto));
        ASSERT_EQ(gravador.Registros().size(), 1u) << c.texto;
        EXPECT_EQ(gravador.Registros()[0].tipo, c.tipo) << c.texto;
        EXPECT_EQ(gravador.Registros()[0].texto, QString::fromUtf8(c.mostrado));
        ASSERT_TRUE(r);
        EXPECT_TRUE(r->IsType(stBoolean));
        // Plain messages return boolean false.
        EXPECT_FALSE(r->AsBoolean());
    }
}

TEST(TMessageCallbackUtils, ConfirmacoesEEntrada)
{
    TAVUtils::CreateCallback();
    const auto cb = TAVUtils::CallbackUtils();
    {
        GravadorDialogos g;
        // Answers are consumed in queue order: Yes becomes "SIM", No becomes "NAO", and the third
        // Yes goes to a plain mtConfirmation, which returns boolean true.
        g.RespondeMensagem(mrYes);
        g.RespondeMensagem(mrNo);
        g.RespondeMensagem(mrYes);
        IJsonObject r = cb->Execute(Texto("mtConfirmationDLL#$#Continua?"));
        EXPECT_EQ(r->AsString(), QStringLiteral("SIM"));
        r = cb->Execute(Texto("mtConfirmationDLL#$#Continua?"));
        EXPECT_EQ(r->AsString(), QStringLiteral("NAO"));
        r = cb->Execute(Texto("mtConfirmation#$#Continua?"));
        EXPECT_TRUE(r->IsType(stBoolean));
        EXPECT_TRUE(r->AsBoolean());
        // The "DLL" variant is still recorded with type mtConfirmation.
        EXPECT_EQ(g.Registros()[0].tipo, TMsgDlgType::mtConfirmation);
    }
    {
        GravadorDialogos g;
        g.RespondeTexto(QStringLiteral("digitado"));
        // The second queued answer is a cancel, so the next InputBox returns its default,
        // "padrão", the fourth "#$#" field.
        g.RespondeTexto(QString(), true);
        IJsonObject r = cb->Execute(Texto("InputBox#$#Título#$#Informe o valor#$#padrão"));
        EXPECT_EQ(r->AsString(), QStringLiteral("digitado"));
        ASSERT_EQ(g.Registros().size(), 1u);
        EXPECT_EQ(g.Registros()[0].chamada, GravadorDialogos::Registro::Entrada);
        r = cb->Execute(Texto("InputBox#$#Título#$#Informe o valor#$#padrão"));
        EXPECT_EQ(r->AsString(), QStringLiteral("padrão"));
    }
}

TEST(TDlgFrontend, InterrupcaoERespostas)
{
    TDlgFrontend f;
    // A new frontend starts with no interruption.
    EXPECT_TRUE(f.SemInterrupcao());
    // A warning with itSemInterrupcao leaves ErroProcesso false; the later itAbort and itExit
    // calls set it.
    f.DialogoAviso(QStringLiteral("Aviso"), 7, itSemInterrupcao, 100);
    EXPECT_FALSE(f.ErroProcesso);
    f.DialogoAviso(QStringLiteral("Parou"), 7, itAbort, 100);
    f.DialogoConfirmacao(QStringLiteral("Segue?"), 7, itExit, 100, QStringLiteral("SEGUE"));
    EXPECT_TRUE(f.InterrupcaoAbort());
    EXPECT_TRUE(f.ErroProcesso);
    // Each dialog call adds one message. BuscarMensagem indexes from zero and returns an empty
    // string past the end.
    EXPECT_EQ(f.TotalMsgs(), 3);
    EXPECT_EQ(f.BuscarMensagem(2), QStringLiteral("Segue?"));
    EXPECT_EQ(f.BuscarMensagem(9), QString());

    const TDlgMensagem &pergunta = *f.ListaDlgMsg[2];
    // The expected status is 208 for the confirmation, 412 for the abort warning and 413 for
    // DialogoAbortar.
    EXPECT_EQ(pergunta.StatusCode, 208);
    EXPECT_EQ(pergunta.IdentificadorIcone, QLatin1Char('?'));
    EXPECT_EQ(pergunta.VarResposta, QStringLiteral("SEGUE"));
    // A confirmation gets two buttons, the second being "Não".
    ASSERT_EQ(pergunta.ListaDeBotoes.size(), 2u);
    EXPECT_EQ(pergunta.ListaDeBotoes[1]->IdentificadorIcone, QLatin1Char('D'));
    EXPECT_EQ(pergunta.ListaDeBotoes[1]->PosicaoDoIcone, QLatin1Char('L'));
    EXPECT_EQ(pergunta.ListaDeBotoes[1]->TextoDoBotao, QStringLiteral("Não"));
    EXPECT_EQ(f.ListaDlgMsg[1]->StatusCode, 412);
    f.DialogoAbortar(QStringLiteral("Aborta"), 7, itAbort, 100);
    EXPECT_EQ(f.ListaDlgMsg[3]->StatusCode, 413);

    auto resposta = [](const char *v, char r) {
        auto p = std::make_unique<TRespostaFront>();
        p->Variavel = QString::fromLatin1(v);
        p->Resposta = QLatin1Char(r);
        return p;
    };
    // AddRespostaFront returns the new answer's index. For a repeated variable, BuscarResposta
    // returns the later answer, and its lookup is case-sensitive.
    EXPECT_EQ(f.AddRespostaFront(resposta("SEGUE", 'N')), 0);
    EXPECT_EQ(f.AddRespostaFront(resposta("SEGUE", 'S')), 1);
    EXPECT_EQ(f.BuscarResposta(QStringLiteral("SEGUE")), QStringLiteral("S"));
    EXPECT_EQ(f.BuscarResposta(QStringLiteral("segue")), QString());

    // Limpar resets the interruption, the error flag and the messages, but the stored answers
    // survive.
    f.Limpar();
    EXPECT_TRUE(f.SemInterrupcao());
    EXPECT_FALSE(f.ErroProcesso);
    EXPECT_FALSE(f.TemMensagem());
    EXPECT_EQ(f.BuscarResposta(QStringLiteral("SEGUE")), QStringLiteral("S"));

    TDlgMensagem m;
    m.TextoDeConfirmacao = QStringLiteral("x");
    m.AddBotao(std::make_unique<TDlgBotao>());
    // TDlgMensagem::Limpar puts both numeric fields back to -1, sets the icon to a space and drops
    // the buttons.
    m.Limpar();
    EXPECT_EQ(m.FFuncao, -1);
    EXPECT_EQ(m.UsuarioAprovador, -1);
    EXPECT_EQ(m.IdentificadorIcone, QLatin1Char(' '));
    EXPECT_TRUE(m.ListaDeBotoes.empty());
}

TEST(TDlgFrontend, Json)
{
    TDlgFrontend f;
    f.DialogoConfirmacao(QStringLiteral("Segue?"), 7, itExit, 100, QStringLiteral("SEGUE"));
    // ToJson output can be read back with dotted paths and [index] into the message and button
    // lists.
    const IJsonObject j = f.ToJson();
    ASSERT_TRUE(j);
    EXPECT_EQ(j->GetI(QStringLiteral("Interrupcao")), 1);
    EXPECT_TRUE(j->GetB(QStringLiteral("ErroProcesso")));
    EXPECT_EQ(j->GetS(QStringLiteral("ListaDlgMsg[0].TextoDeConfirmacao")), QStringLiteral("Segue?"));
    EXPECT_EQ(j->GetI(QStringLiteral("ListaDlgMsg[0].StatusCode")), 208);
    EXPECT_EQ(j->GetS(QStringLiteral("ListaDlgMsg[0].ListaDeBotoes[0].TextoDoBotao")), QStringLiteral("Sim"));
    EXPECT_EQ(j->GetS(QStringLiteral("ListaDlgMsg[0].IdentificadorIcone")), QStringLiteral("?"));

    // A single message's ToJsonString parses back into an object with the same fields.
    const IJsonObject lida = TJsonObject::ParseString(f.ListaDlgMsg[0]->ToJsonString(), true);
    ASSERT_TRUE(lida);
    EXPECT_EQ(lida->GetS(QStringLiteral("VarResposta")), QStringLiteral("SEGUE"));
}
