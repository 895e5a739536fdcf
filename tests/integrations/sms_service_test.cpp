#include "integrations/sms_service.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <thread>

using namespace ombrexa;

namespace {

std::string S(const QString &s) { return s.toStdString(); }

const QString kNs = QStringLiteral("http://api.sms.teste/services/soap/v1/sms");

TEST(SmsService, RequestGoldens)
{
    const TSmsService servico(QStringLiteral("http://127.0.0.1:1/soap"), kNs);
    sendSmsRequest2 soDestino;
    soDestino.to_ = QStringLiteral("5511999990000");
    soDestino.msg = QStringLiteral("Revisão <agendada> & confirmada");
    sendSmsRequest2 vazio;
    sendSmsRequest2 completo;
    completo.to_ = QStringLiteral("1");
    completo.msg = QStringLiteral("m");
    completo.Setfrom(QString());
    completo.Setschedule(QDateTime(QDate(2026, 3, 28), QTime(9, 30), Qt::UTC));
    completo.SettimeToLive(60);
    completo.SetcallbackOption(callbackOption::NONE);
    completo.SetdataCoding(8);
    getMoReq2 mo;
    mo.Setmobile(QStringLiteral("5511"));
    const struct {
        const char *caso;
        QString mensagem;
        const char *esperado;
    } casos[] = {
        {"so destino e texto", servico.Mensagem("sendSmsReq", soDestino),
         "<ns1:sendSmsReq xmlns:ns1=\"http://api.sms.teste/services/soap/v1/sms\"><to>5511999990000</to>"
         "<msg>Revisão &lt;agendada&gt; &amp; confirmada</msg></ns1:sendSmsReq>"},
        {"nem destino nem texto", servico.Mensagem("sendSmsReq", vazio),
         "<ns1:sendSmsReq xmlns:ns1=\"http://api.sms.teste/services/soap/v1/sms\"><to></to><msg></msg></ns1:sendSmsReq>"},
        {"texto vazio marcado, NONE", servico.Mensagem("sendSmsReq", completo),
         "<ns1:sendSmsReq xmlns:ns1=\"http://api.sms.teste/services/soap/v1/sms\"><from></from><to>1</to><msg>m</msg>"
         "<schedule>2026-03-28T09:30:00Z</schedule><timeToLive>60</timeToLive><callbackOption>NONE</callbackOption>"
         "<dataCoding>8</dataCoding></ns1:sendSmsReq>"},
        {"getMo so com celular", servico.Mensagem("getMoReq", mo),
         "<ns1:getMoReq xmlns:ns1=\"http://api.sms.teste/services/soap/v1/sms\"><mobile>5511</mobile></ns1:getMoReq>"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(S(c.mensagem), c.esperado) << c.caso;
    EXPECT_TRUE(completo.from_Specified());
    EXPECT_FALSE(vazio.from_Specified());
}

class ProvedorSms : public ::testing::Test {
protected:
    void SetUp() override
    {
        servidor.Post("/soap", [this](const httplib::Request &req, httplib::Response &res) {
            pedido = req.body;
            acao = req.get_header_value("SOAPAction");
            res.status = status;
            res.set_content("<?xml version=\"1.0\"?><S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                            "<S:Body>" + resposta + "</S:Body></S:Envelope>",
                            "text/xml");
        });
        porta = servidor.bind_to_any_port("127.0.0.1");
        linha = std::thread([this] { servidor.listen_after_bind(); });
    }
    void TearDown() override
    {
        while (!servidor.is_running())
            std::this_thread::yield();
        servidor.stop();
        linha.join();
    }
    TSmsService Servico() const { return TSmsService(QStringLiteral("http://127.0.0.1:%1/soap").arg(porta), kNs); }

    httplib::Server servidor;
    std::thread linha;
    int porta = 0;
    int status = 200;
    std::string resposta, pedido, acao;
};

TEST_F(ProvedorSms, SendSmsAndGetMo)
{
    resposta = "<ns2:sendSmsResp xmlns:ns2=\"x\"><status>OK</status><statusMessage>enviado</statusMessage>"
               "</ns2:sendSmsResp>";
    sendSmsRequest2 req;
    req.to_ = QStringLiteral("5511");
    req.msg = QStringLiteral("oi");
    const sendSmsResponse2 r = Servico().sendSms(req);
    EXPECT_EQ(S(r.status()), "OK");
    EXPECT_EQ(S(r.statusMessage()), "enviado");
    EXPECT_FALSE(r.statusDetail_Specified());
    EXPECT_EQ(acao, "\"\"");
    EXPECT_NE(pedido.find("<ns1:sendSmsReq"), std::string::npos) << pedido;

    resposta = "<ns2:getMoResp xmlns:ns2=\"x\"><status>OK</status></ns2:getMoResp>";
    EXPECT_TRUE(Servico().getMo(getMoReq2()).mos.isEmpty());
    resposta = "<ns2:getMoResp xmlns:ns2=\"x\"><status>OK</status><mos><mo><id>9000000000</id><mobile>5511</mobile>"
               "<body>SIM</body></mo><mo><id>2</id></mo></mos></ns2:getMoResp>";
    const getMoResp2 mos = Servico().getMo(getMoReq2());
    ASSERT_EQ(mos.mos.size(), 2);
    EXPECT_EQ(mos.mos[0].id(), 9000000000LL);
    EXPECT_EQ(S(mos.mos[0].body()), "SIM");
    EXPECT_FALSE(mos.mos[1].body_Specified());
}

TEST_F(ProvedorSms, ProviderFaultsRaiseTheirClasses)
{
    status = 500;
    const auto falha = [](const char *classe) {
        return std::string("<S:Fault><faultcode>S:Server</faultcode><faultstring>recusado</faultstring><detail><ns2:") +
               classe + " xmlns:ns2=\"x\"><message>número inválido</message></ns2:" + classe + "></detail></S:Fault>";
    };
    resposta = falha("InvalidRequestException");
    try {
        Servico().sendSms(sendSmsRequest2());
        ADD_FAILURE() << "no fault";
    } catch (const InvalidRequestException &e) {
        EXPECT_EQ(S(e.message_()), "número inválido");
    }
    resposta = falha("SmsServiceException");
    try {
        Servico().cancelSms(cancelSmsReq2());
        ADD_FAILURE() << "no fault";
    } catch (const SmsServiceException &e) {
        EXPECT_EQ(S(e.message_()), "número inválido");
    }
}

} // namespace
