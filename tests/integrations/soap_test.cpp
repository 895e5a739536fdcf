#include "integrations/soap_invocador.h"
#include "integrations/vorn_oss_gm.h"
#include "platform/web/http_cliente.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <mutex>
#include <pugixml.hpp>
#include <thread>

using namespace ombrexa;

namespace {

std::string S(const QString &s) { return s.toStdString(); }

// A loopback SOAP peer: records each call's action and envelope, answers what the test scripted.
class ServidorSoap {
public:
    ServidorSoap()
    {
        servidor.Post("/soap", [this](const httplib::Request &req, httplib::Response &res) {
            std::lock_guard<std::mutex> guarda(trava);
            acao = req.get_header_value("SOAPAction");
            tipo = req.get_header_value("Content-Type");
            corpo = req.body;
            res.status = status;
            res.set_content(resposta, "text/xml; charset=utf-8");
        });
        porta = servidor.bind_to_any_port("127.0.0.1");
        linha = std::thread([this] { servidor.listen_after_bind(); });
    }
    ~ServidorSoap()
    {
        while (!servidor.is_running())
            std::this_thread::yield();
        servidor.stop();
        linha.join();
    }
    QString Endereco() const { return QStringLiteral("http://127.0.0.1:%1/soap").arg(porta); }
    void Responde(int s, const std::string &corpoSoap, bool envelope = true)
    {
        status = s;
        resposta = envelope ? "<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/"
                              "envelope/\"><soap:Body>" + corpoSoap + "</soap:Body></soap:Envelope>"
                            : corpoSoap;
    }

    httplib::Server servidor;
    std::thread linha;
    int porta = 0;
    std::mutex trava;
    int status = 200;
    std::string resposta;
    std::string acao, tipo, corpo;
};

const std::string kFalha =
    "<soap:Fault><faultcode>soap:Server</faultcode><faultstring>Agenda fechada</faultstring><detail>"
    "<ns2:SmsServiceException xmlns:ns2=\"urn:x\"><message>limite diário</message></ns2:SmsServiceException>"
    "</detail></soap:Fault>";

TEST(SoapRpc, WorkshopSchedulingOperations)
{
    ServidorSoap peer;
    const TVornOssGM servico(peer.Endereco());
    const struct {
        const char *operacao;
        QString (TVornOssGM::*chamada)(const QString &) const;
    } casos[] = {{"EnviaAgendamento", &TVornOssGM::EnviaAgendamento},
                 {"EnviaConversaoOS", &TVornOssGM::EnviaConversaoOS}};
    for (const auto &c : casos) {
        peer.Responde(200, std::string("<NS1:") + c.operacao + "Response xmlns:NS1=\"urn:VornOssGMIntf-IVornOssGM\">"
                               "<return xsi:type=\"xsd:string\">ok &amp; agendado</return></NS1:" + c.operacao +
                               "Response>");
        EXPECT_EQ(S((servico.*c.chamada)(QStringLiteral("{\"os\":\"<1&2>\",\"nome\":\"João\"}"))), "ok & agendado")
            << c.operacao;
        EXPECT_EQ(peer.acao, std::string("\"urn:VornOssGMIntf-IVornOssGM#") + c.operacao + "\"");
        EXPECT_EQ(peer.tipo, "text/xml; charset=utf-8");
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(peer.corpo.c_str())) << peer.corpo;
        const pugi::xml_node operacao = doc.document_element().first_child().first_child();
        EXPECT_EQ(std::string(operacao.name()), std::string("NS1:") + c.operacao);
        EXPECT_STREQ(operacao.attribute("xmlns:NS1").value(), "urn:VornOssGMIntf-IVornOssGM");
        EXPECT_STREQ(operacao.child("Parametros").child_value(), "{\"os\":\"<1&2>\",\"nome\":\"João\"}");
    }
}

TEST(SoapRpc, FaultsAndErrorsReachTheCaller)
{
    ServidorSoap peer;
    const TVornOssGM servico(peer.Endereco());
    peer.Responde(500, kFalha);
    try {
        servico.EnviaAgendamento(QStringLiteral("x"));
        ADD_FAILURE() << "no fault";
    } catch (const ESoapFalha &e) {
        EXPECT_EQ(S(e.Message()), "Agenda fechada");
        EXPECT_EQ(S(e.Codigo()), "soap:Server");
        EXPECT_EQ(S(e.Classe()), "SmsServiceException");
        EXPECT_EQ(S(e.MensagemDetalhe()), "limite diário");
    }
    peer.Responde(503, "serviço fora", false);
    EXPECT_THROW(servico.EnviaAgendamento(QStringLiteral("x")), EHttpErro);
    peer.Responde(200, "<html>não é SOAP</html>", false);
    EXPECT_THROW(servico.EnviaAgendamento(QStringLiteral("x")), Exception);
}

} // namespace
