#include "platform/core/exception.h"
#include "platform/web/http_cliente.h"

#include <httplib.h>
#include <gtest/gtest.h>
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
    const int porta = servidor.bind_to_any_port("127.0.0.1");
    ASSERT_GT(porta, 0);
    std::thread linha([&] { servidor.listen_after_bind(); });
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(porta);

    const TRespostaHttp r = RequisicaoHttp(QStringLiteral("POST"), base + QStringLiteral("/eco"), QByteArray("{ \"a\": 1 }"),
                                           {QStringLiteral("Content-Type: application/json")});
    EXPECT_EQ(r.Status, 201);
    EXPECT_EQ(r.Corpo, QByteArray("criado"));
    EXPECT_EQ(corpo, "{ \"a\": 1 }");
    EXPECT_EQ(tipo, "application/json");
    const TRespostaHttp f = RequisicaoHttp(QStringLiteral("GET"), base + QStringLiteral("/falta"));
    EXPECT_EQ(f.Status, 404);
    EXPECT_EQ(f.Corpo, QByteArray("nada"));
    servidor.stop();
    linha.join();
}

TEST(RequisicaoHttp, TransportFailureRaises)
{
    // A port nobody listens on: bind one, then release it.
    int porta = 0;
    {
        httplib::Server s;
        porta = s.bind_to_any_port("127.0.0.1");
    }
    EXPECT_THROW(RequisicaoHttp(QStringLiteral("GET"), QStringLiteral("http://127.0.0.1:%1/").arg(porta), {}, {}, 5), Exception);
    EXPECT_THROW(RequisicaoHttp(QStringLiteral("GET"), QStringLiteral("file:///etc/passwd")), Exception);
}
