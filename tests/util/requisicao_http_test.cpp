/*
 * Tests RequisicaoHTTP, RequisicaoAutenticada and ObtemTokenAutenticacao against ApiWebFalsa, a
 * local fake server that records each call's method, path, headers, body and form fields. Each
 * test first registers how a route answers, then sends requests and inspects the recorded calls
 * through Ultima or Chamadas. UltimoStatusHTTP is state shared across calls: 200 after a success,
 * the HTTP code after an HTTP error, and -1 after a refused method or a transport failure. The
 * time limit is shared as well, so the test that lowers it puts it back.
 */
#include "platform/core/exception.h"
#include "tests/support/api_web_falsa.h"
#include "util/cp1252.h"
#include "util/requisicao_http.h"

#include <gtest/gtest.h>

using namespace ombrexa;
using teste::ApiWebFalsa;
using teste::TChamadaApi;

namespace {

// A fresh fake server for each test, so routes and recorded calls never leak between tests.
class Requisicoes : public ::testing::Test {
protected:
    // rota must begin with "/" because it is appended directly to the server's base address.
    QString Url(const char *rota) const { return api.Base() + QLatin1String(rota); }
    // Returns a default TChamadaApi when nothing was recorded, so a missing call fails the
    // assertions instead of indexing an empty list.
    TChamadaApi Ultima() const
    {
        const auto chamadas = api.Chamadas();
        return chamadas.empty() ? TChamadaApi() : chamadas.back();
    }

    ApiWebFalsa api;
};

} // namespace

TEST_F(Requisicoes, EachMethodSendsItsBodyTypeAndAcceptAndAnswersTheReply)
{
    // ajusta chooses the body encoding: true sends UTF-8, false sends CP1252, as the two POST
    // cases show with the same accented text. GET expects no body even when one is given.
    struct Caso {
        const char *metodo;
        const char *corpo;
        bool ajusta;
        QByteArray enviado; // bytes the server receives
        const char *tipo;
    } casos[] = {
        {"GET", "ignorado", true, QByteArray(), "application/json"},
        {"POST", "{\"nome\":\"Ação\"}", true, QStringLiteral("{\"nome\":\"Ação\"}").toUtf8(), "application/json"},
        {"POST", "{\"nome\":\"Ação\"}", false, CodificaCp1252(QStringLiteral("{\"nome\":\"Ação\"}")), "text/plain"},
        {"PUT", "{\"a\":1}", true, QByteArray("{\"a\":1}"), "application/json"},
        {"DELETE", "{\"processo\":7}", true, QByteArray("{\"processo\":7}"), "application/json"},
    };
    // One route answers every method, so only the request side varies between cases.
    api.Sucesso(QStringLiteral("/r"), "resposta-ok");
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.metodo);
        // Cleared on each pass so that Ultima returns this iteration's call.
        api.LimpaChamadas();
        const QString resposta = RequisicaoHTTP(Url("/r"), QString::fromLatin1(c.metodo), QString::fromUtf8(c.corpo),
                                                c.ajusta, QString::fromLatin1(c.tipo));
        EXPECT_EQ(resposta, QStringLiteral("resposta-ok"));
        EXPECT_EQ(UltimoStatusHTTP(), 200);
        const TChamadaApi chamada = Ultima();
        EXPECT_EQ(chamada.Metodo, QString::fromLatin1(c.metodo));
        EXPECT_EQ(chamada.Corpo, c.enviado);
        EXPECT_EQ(chamada.Cabecalho("Accept"), QStringLiteral("application/json"));
        // Content-Type is checked only when a body went out, since the GET case sends none.
        if (!c.enviado.isEmpty()) {
            EXPECT_EQ(chamada.Cabecalho("Content-Type"), QString::fromLatin1(c.tipo));
        }
    }
}

TEST_F(Requisicoes, AnUnknownMethodIsRefusedBeforeAnythingIsSent)
{
    api.Sucesso(QStringLiteral("/r"), "ok");
    // A successful request first sets the status to 200, so the -1 checked in the loop proves that
    // a refusal resets it.
    RequisicaoHTTP(Url("/r"), QStringLiteral("GET"), QString(), true, QStringLiteral("application/json"));
    ASSERT_EQ(UltimoStatusHTTP(), 200);
    api.LimpaChamadas();
    // Lowercase and mixed-case names, PATCH and the empty string are all refused, so method
    // matching is case-sensitive.
    for (const char *metodo : {"get", "PATCH", "Post", ""}) {
        SCOPED_TRACE(metodo);
        EXPECT_THROW(RequisicaoHTTP(Url("/r"), QString::fromLatin1(metodo), QStringLiteral("{}"), true,
                                    QStringLiteral("application/json")),
                     Exception);
        // The refusal never shows the status of the request before it.
        EXPECT_EQ(UltimoStatusHTTP(), -1);
    }
    // No refused method reached the server.
    EXPECT_TRUE(api.Chamadas().empty());
}

TEST_F(Requisicoes, FailuresRaiseAndTheStatusShowsWhatHappened)
{
    // One route answers a JSON body carrying MensagemDeErro, the other a plain-text body; in both
    // cases EHttpErro must hold the raw bytes unchanged.
    api.ErroComMensagem(QStringLiteral("/json"), 422, QStringLiteral("Cliente não encontrado"));
    api.ErroTexto(QStringLiteral("/texto"), 500, "falha interna");
    struct Caso {
        const char *rota;
        long status;
        QByteArray corpo;
    } casos[] = {
        {"/json", 422, QStringLiteral("{\"MensagemDeErro\":\"Cliente não encontrado\"}").toUtf8()},
        {"/texto", 500, "falha interna"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.rota);
        try {
            RequisicaoHTTP(Url(c.rota), QStringLiteral("POST"), QStringLiteral("{}"), true,
                           QStringLiteral("application/json"));
            // Reported without stopping, so the status check below still runs for this case.
            ADD_FAILURE() << "no exception";
        } catch (const EHttpErro &e) {
            EXPECT_EQ(e.Status(), c.status);
            EXPECT_EQ(e.Corpo(), c.corpo);
        }
        // After an HTTP error the status stays at the code the server sent.
        EXPECT_EQ(UltimoStatusHTTP(), c.status);
    }

    // Transport failures: a reply slower than the time limit, then a closed port.
    api.Sucesso(QStringLiteral("/ok"), "true");
    // A success first sets the status to 200, so each -1 below comes from the failure that
    // follows.
    RequisicaoHTTP(Url("/ok"), QStringLiteral("GET"), QString(), true, QString());
    api.Lenta(QStringLiteral("/lenta"), 1500);
    const int limite = TempoLimiteHTTP();
    // Lowered below the route's delay and restored right after the call, because every later
    // request in the process uses the same limit.
    DefineTempoLimiteHTTP(300);
    EXPECT_THROW(RequisicaoHTTP(Url("/lenta"), QStringLiteral("GET"), QString(), true, QString()), Exception);
    DefineTempoLimiteHTTP(limite);
    EXPECT_EQ(UltimoStatusHTTP(), -1);
    // The URL is built before Fecha, while the server still reports its base address.
    const QString fechada = Url("/ok");
    api.Fecha();
    EXPECT_THROW(RequisicaoHTTP(fechada, QStringLiteral("GET"), QString(), true, QString()), Exception);
    EXPECT_EQ(UltimoStatusHTTP(), -1);
}

TEST_F(Requisicoes, ReplyTextStreamAndEncoding)
{
    // An empty reply body gives an empty string and still counts as status 200.
    api.Vazio(QStringLiteral("/vazio"));
    EXPECT_EQ(RequisicaoHTTP(Url("/vazio"), QStringLiteral("POST"), QStringLiteral("{}"), true, QString()), QString());
    EXPECT_EQ(UltimoStatusHTTP(), 200);

    // With a reply stream GET and POST answer an empty text; PUT and DELETE still answer the text.
    api.Sucesso(QStringLiteral("/bytes"), "[1,2]");
    for (const char *metodo : {"GET", "POST", "PUT", "DELETE"}) {
        QByteArray retorno;
        const QString texto =
            RequisicaoHTTP(Url("/bytes"), QString::fromLatin1(metodo), QString(), true, QString(), &retorno);
        // Mirrors the rule in the comment above: only GET and POST divert the reply into retorno.
        const bool paraFluxo = QByteArray(metodo) == "GET" || QByteArray(metodo) == "POST";
        EXPECT_EQ(texto, paraFluxo ? QString() : QStringLiteral("[1,2]")) << metodo;
        EXPECT_EQ(retorno, paraFluxo ? QByteArray("[1,2]") : QByteArray()) << metodo;
    }

    // The reply's charset wins; without one the request's encoding reads it.
    const QString acentos = QStringLiteral("Ação é válida");
    api.Sucesso(QStringLiteral("/utf8"), acentos.toUtf8(), "text/plain; charset=utf-8");
    api.Sucesso(QStringLiteral("/semcharset"), CodificaCp1252(acentos), "text/plain");
    // ajusta is false here, so CP1252 is the request's encoding; the first reply is still read as
    // UTF-8 because of its charset, while the second, sent without a charset, is read as CP1252.
    EXPECT_EQ(RequisicaoHTTP(Url("/utf8"), QStringLiteral("GET"), QString(), false, QString()), acentos);
    EXPECT_EQ(RequisicaoHTTP(Url("/semcharset"), QStringLiteral("GET"), QString(), false, QString()), acentos);
}

TEST_F(Requisicoes, AuthenticatedCallTakesAFreshTokenAndLeavesNoHeadersBehind)
{
    // The password holds an accented letter and a space, to check that form fields keep them
    // intact.
    api.Credenciais(QStringLiteral("JOAO"), QStringLiteral("Sênha 1"));
    api.Sucesso(QStringLiteral("/Geral/Rota"), "{\"r\":1}");
    // The route has no leading slash; the recorded path below shows it is joined to the base with
    // one.
    const QString resposta = RequisicaoAutenticada(api.Base(), QStringLiteral("Geral/Rota"), QStringLiteral("POST"),
                                                   QStringLiteral("{\"x\":\"ç\"}"), QStringLiteral("JOAO"),
                                                   QStringLiteral("Sênha 1"), 10);
    EXPECT_EQ(resposta, QStringLiteral("{\"r\":1}"));
    EXPECT_EQ(UltimoStatusHTTP(), 200);
    const auto chamadas = api.Chamadas();
    // Exactly two calls: the token request, then the real request.
    ASSERT_EQ(chamadas.size(), 2u);
    const TChamadaApi &token = chamadas[0];
    EXPECT_EQ(token.Metodo, QStringLiteral("POST"));
    EXPECT_EQ(token.Caminho, QStringLiteral("/token"));
    // The token request is a form post with username, password and grant_type fields.
    EXPECT_EQ(token.Campo("username"), QStringLiteral("JOAO"));
    EXPECT_EQ(token.Campo("password"), QStringLiteral("Sênha 1"));
    EXPECT_EQ(token.Campo("grant_type"), QStringLiteral("client_credentials"));
    // Campos maps each field to a pair whose second item is that part's content type; at() throws
    // if the field is missing.
    EXPECT_EQ(QString::fromStdString(token.Campos.at("password").second),
              QStringLiteral("application/json; charset=utf-8"));
    EXPECT_FALSE(token.TemCabecalho("Authorization"));
    EXPECT_FALSE(token.TemCabecalho("CodUser"));
    const TChamadaApi &chamada = chamadas[1];
    EXPECT_EQ(chamada.Caminho, QStringLiteral("/Geral/Rota"));
    // The token from the first call goes into Authorization with a lowercase "bearer" scheme, and
    // CodUser carries the last argument, 10.
    EXPECT_EQ(chamada.Cabecalho("Authorization"), QStringLiteral("bearer tok-123"));
    EXPECT_EQ(chamada.Cabecalho("CodUser"), QStringLiteral("10"));
    EXPECT_EQ(chamada.Cabecalho("Content-Type"), QStringLiteral("application/json"));
    EXPECT_EQ(chamada.Corpo, QStringLiteral("{\"x\":\"ç\"}").toUtf8());

    // The next plain request carries neither header.
    RequisicaoHTTP(api.Base() + QStringLiteral("/Geral/Rota"), QStringLiteral("GET"), QString(), true, QString());
    EXPECT_FALSE(Ultima().TemCabecalho("Authorization"));
    EXPECT_FALSE(Ultima().TemCabecalho("CodUser"));
}

TEST_F(Requisicoes, TokenFailures)
{
    api.Sucesso(QStringLiteral("/r"), "ok");
    // Wrong credentials: the token route answers an error, nothing else is asked.
    EXPECT_THROW(RequisicaoAutenticada(api.Base(), QStringLiteral("r"), QStringLiteral("GET"), QString(),
                                       QStringLiteral("JOAO"), QStringLiteral("errada"), 10),
                 EHttpErro);
    EXPECT_TRUE(api.ChamadasDe(QStringLiteral("/r")).empty());
    // The status is -1 here even though the token route answered with an HTTP error.
    EXPECT_EQ(UltimoStatusHTTP(), -1);

    // A token reply that is not the expected JSON gives no "Authorization" at all.
    api.JsonInvalido(QStringLiteral("/token"));
    // A token reply that cannot be read as the expected JSON yields a single space rather than an
    // exception.
    EXPECT_EQ(ObtemTokenAutenticacao(api.Base(), QStringLiteral("JOAO"), QStringLiteral("SENHA1")),
              QStringLiteral(" "));
    // The request still goes out, without Authorization but with CodUser.
    RequisicaoAutenticada(api.Base(), QStringLiteral("r"), QStringLiteral("GET"), QString(), QStringLiteral("JOAO"),
                          QStringLiteral("SENHA1"), 10);
    EXPECT_FALSE(Ultima().TemCabecalho("Authorization"));
    EXPECT_EQ(Ultima().Cabecalho("CodUser"), QStringLiteral("10"));
}

TEST_F(Requisicoes, LargeBodiesGoAtOnceWithoutWaitingForContinue)
{
    api.Sucesso(QStringLiteral("/grande"), "ok");
    // A 3 MiB body of ASCII characters, so its byte count equals its character count.
    const QString corpo = QString(3 * 1024 * 1024, QLatin1Char('x'));
    EXPECT_EQ(RequisicaoHTTP(Url("/grande"), QStringLiteral("POST"), corpo, true, QStringLiteral("application/json")),
              QStringLiteral("ok"));
    EXPECT_EQ(Ultima().Corpo.size(), corpo.size());
    // With no Expect header the whole body is sent at once, without waiting for a 100 Continue
    // reply.
    EXPECT_FALSE(Ultima().TemCabecalho("Expect"));
}
