/*
 * Tests RequisicaoHttp, PostaFormularioHttp and VerificaStatusHttp against cpp-httplib servers on
 * the loopback. Each server binds any free port, listens on its own thread, and is stopped and
 * joined before the test ends. RequisicaoHttp returns a response of any status and raises only on
 * transport failure. VerificaStatusHttp is the step that turns a status of 400 or more into an
 * EHttpErro carrying the status and body.
 */
#include "platform/core/exception.h"
#include "platform/web/http_cliente.h"
#include "tests/support/gzip_teste.h"

#include <httplib.h>
#include <gtest/gtest.h>
#include <map>
#include <thread>

using namespace ombrexa;

TEST(RequisicaoHttp, PostsTheBodyAndAnswersStatusAndReplyOfAnyStatus)
{
    httplib::Server servidor;
    std::string corpo, tipo;
    servidor.Post("/eco", [&](const httplib::Request &req, httplib::Response &res) {
        corpo = req.body;
        tipo = req.get_header_value("Content-Type");
        res.status = 201;
        res.set_content("criado", "text/plain");
    });
    servidor.Get("/falta", [](const httplib::Request &, httplib::Response &res) {
        res.status = 404;
        res.set_content("nada", "text/plain");
    });
    // bind_to_any_port picks a free port and returns it. The check stops the test before a thread
    // is started on a failed bind.
    const int porta = servidor.bind_to_any_port("127.0.0.1");
    ASSERT_GT(porta, 0);
    // listen_after_bind blocks until stop(), so it runs on its own thread.
    std::thread linha([&] { servidor.listen_after_bind(); });
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(porta);

    // Extra headers are passed as "Name: value" strings.
    const TRespostaHttp r = RequisicaoHttp(QStringLiteral("POST"), base + QStringLiteral("/eco"), QByteArray("{ \"a\": 1 }"),
                                           {QStringLiteral("Content-Type: application/json")});
    EXPECT_EQ(r.Status, 201);
    EXPECT_EQ(r.Corpo, QByteArray("criado"));
    EXPECT_EQ(corpo, "{ \"a\": 1 }");
    EXPECT_EQ(tipo, "application/json");
    // A 404 comes back as an ordinary response, with its body, not as an exception.
    const TRespostaHttp f = RequisicaoHttp(QStringLiteral("GET"), base + QStringLiteral("/falta"));
    EXPECT_EQ(f.Status, 404);
    EXPECT_EQ(f.Corpo, QByteArray("nada"));
    // stop() must come before join(), or the listening thread never returns.
    servidor.stop();
    linha.join();
}

TEST(RequisicaoHttp, AcceptedEncodingIsAnnouncedAndTheReplyInflated)
{
    httplib::Server servidor;
    std::string aceita, tipo;
    // Records the Accept-Encoding header the client sent, and answers with a gzip body so the
    // client must inflate it.
    servidor.Post("/z", [&](const httplib::Request &req, httplib::Response &res) {
        aceita = req.get_header_value("Accept-Encoding");
        tipo = req.get_header_value("Content-Type");
        const QByteArray z = teste::GZip("{\"ok\":true}");
        res.set_header("Content-Encoding", "gzip");
        res.set_content(std::string(z.constData(), size_t(z.size())), "application/json");
    });
    const int porta = servidor.bind_to_any_port("127.0.0.1");
    ASSERT_GT(porta, 0);
    std::thread linha([&] { servidor.listen_after_bind(); });
    const TRespostaHttp r =
        RequisicaoHttp(QStringLiteral("POST"), QStringLiteral("http://127.0.0.1:%1/z").arg(porta), QByteArray("{}"),
                       {QStringLiteral("Accept-Encoding: gzip, deflate"), QStringLiteral("Content-Type: text/x")});
    EXPECT_EQ(aceita, "gzip, deflate");
    EXPECT_EQ(tipo, "text/x");
    // The client hands back the inflated JSON, not the gzip bytes.
    EXPECT_EQ(r.Corpo, QByteArray("{\"ok\":true}"));
    servidor.stop();
    linha.join();
}

TEST(RequisicaoHttp, TransportFailureRaises)
{
    // A port nobody listens on: bind one, then release it.
    int porta = 0;
    {
        // The server is destroyed at the end of the block, releasing the port so a connection to
        // it is refused.
        httplib::Server s;
        porta = s.bind_to_any_port("127.0.0.1");
    }
    // A refused connection raises Exception instead of returning a status.
    EXPECT_THROW(RequisicaoHttp(QStringLiteral("GET"), QStringLiteral("http://127.0.0.1:%1/").arg(porta), {}, {}, 5), Exception);
    // A file: URL raises as well, with no file content returned.
    EXPECT_THROW(RequisicaoHttp(QStringLiteral("GET"), QStringLiteral("file:///etc/passwd")), Exception);
}

TEST(RequisicaoHttp, MultipartFormCarriesEachFieldWithItsContentType)
{
    httplib::Server servidor;
    std::map<std::string, std::pair<std::string, std::string>> campos;
    servidor.Post("/form", [&](const httplib::Request &req, httplib::Response &res) {
        // cpp-httplib puts each multipart part in req.files, keyed by field name.
        for (const auto &[nome, campo] : req.files)
            campos[nome] = {campo.content, campo.content_type};
        res.set_content("{\"ok\":true}", "application/json; charset=utf-8");
    });
    const int porta = servidor.bind_to_any_port("127.0.0.1");
    std::thread linha([&] { servidor.listen_after_bind(); });
    // A field with empty type, charset and encoding goes without them. For the second field, the
    // type and charset are joined into one Content-Type, "application/json; charset=utf-8", as
    // checked below.
    const TRespostaHttp r = PostaFormularioHttp(
        QStringLiteral("http://127.0.0.1:%1/form").arg(porta),
        {{QStringLiteral("username"), QByteArray("joão"), {}, {}, {}},
         {QStringLiteral("password"), QByteArray("s3nh@"), QStringLiteral("application/json"), QStringLiteral("utf-8"),
          QStringLiteral("8bit")}});
    // Stopped and joined before any ASSERT. An ASSERT that returned early would leave a joinable
    // std::thread, whose destructor calls std::terminate.
    servidor.stop();
    linha.join();
    EXPECT_EQ(r.Status, 200);
    EXPECT_EQ(r.TipoConteudo, QStringLiteral("application/json; charset=utf-8"));
    ASSERT_EQ(campos.size(), 2u);
    EXPECT_EQ(campos["username"].first, "joão");
    EXPECT_EQ(campos["password"].first, "s3nh@");
    EXPECT_EQ(campos["password"].second, "application/json; charset=utf-8");
}

TEST(RequisicaoHttp, ErrorStatusBecomesAnExceptionWithStatusAndBody)
{
    const struct {
        long status;
        bool erro;
    } casos[] = {{200, false}, {204, false}, {399, false}, {400, true}, {404, true}, {500, true}};
    for (const auto &c : casos) {
        TRespostaHttp r;
        r.Status = c.status;
        // A JSON error body that the exception must carry unchanged.
        r.Corpo = "{\"MensagemDeErro\":\"x\"}";
        if (!c.erro) {
            EXPECT_NO_THROW(VerificaStatusHttp(r, QStringLiteral("http://h/r"))) << c.status;
            continue;
        }
        try {
            VerificaStatusHttp(r, QStringLiteral("http://h/r"));
            ADD_FAILURE() << c.status;
        } catch (const EHttpErro &e) {
            EXPECT_EQ(e.Status(), c.status);
            EXPECT_EQ(e.Corpo(), r.Corpo);
            // The exception's message names the status number.
            EXPECT_TRUE(e.Message().contains(QString::number(c.status)));
        }
    }
}
