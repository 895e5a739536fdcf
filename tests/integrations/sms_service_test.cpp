/*
 * Tests TSmsService's SOAP layer: the XML it builds for each request type, and the typed responses
 * and exceptions it reads back from a provider. RequestGoldens compares built messages with exact
 * strings, including escaping, element order and optional fields that appear only once set.
 * ProvedorSms runs an httplib server on a free local port that records each request body and
 * SOAPAction and wraps the configured answer in a SOAP envelope with the configured HTTP status.
 * Other tests use ServidorSoap over HTTP and HTTPS, or parse a delivery callback from pugixml.
 */
#include "integrations/sms_service.h"
#include "tests/integrations/servidor_soap_teste.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <httplib.h>
#include <thread>

using namespace ombrexa;

namespace {

// Converts QString results to std::string for gtest comparisons and failure messages.
std::string S(const QString &s) { return s.toStdString(); }

const QString kNs = QStringLiteral("http://api.sms.teste/services/soap/v1/sms");

TEST(SmsService, RequestGoldens)
{
    // Nothing listens at this address, and these checks only compare Mensagem's generated XML
    // text.
    const TSmsService servico(QStringLiteral("http://127.0.0.1:1/soap"), kNs);
    sendSmsRequest2 soDestino;
    soDestino.to_ = QStringLiteral("5511999990000");
    soDestino.msg = QStringLiteral("Revisão <agendada> & confirmada");
    sendSmsRequest2 vazio;
    sendSmsRequest2 completo;
    completo.to_ = QStringLiteral("1");
    completo.msg = QStringLiteral("m");
    // Setting an empty sender still marks it specified, so an empty <from></from> is emitted. The
    // unset vazio emits no from at all.
    completo.Setfrom(QString());
    // The schedule is written in UTC ISO form with a trailing Z.
    completo.Setschedule(QDateTime(QDate(2026, 3, 28), QTime(9, 30), Qt::UTC));
    completo.SettimeToLive(60);
    completo.SetcallbackOption(callbackOption::NONE);
    completo.SetdataCoding(8);
    getMoReq2 mo;
    mo.Setmobile(QStringLiteral("5511"));
    simpleSendSmsRequest2 simples;
    simples.to_ = QStringLiteral("2");
    simples.msg = QStringLiteral("m");
    // For the simple request, aggregate goes between callbackOption and dataCoding. dataCoding 0
    // is still emitted because it was set.
    simples.SetcallbackOption(callbackOption::ALL);
    simples.Setaggregate(3);
    simples.SetdataCoding(0);
    sendSmsMultiReq2 lote;
    // Inside a batch the simple request loses its aggregate element, as the fifth golden shows.
    lote.sendSmsReq = {soDestino, simples};
    sendSmsMultiReq2 loteAgregado;
    // A batch with no requests but an aggregate set emits just the aggregate element.
    loteAgregado.Setaggregate(1);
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
        {"simples com aggregate entre callbackOption e dataCoding", servico.Mensagem("sendSmsReq", simples),
         "<ns1:sendSmsReq xmlns:ns1=\"http://api.sms.teste/services/soap/v1/sms\"><to>2</to><msg>m</msg>"
         "<callbackOption>ALL</callbackOption><aggregate>3</aggregate><dataCoding>0</dataCoding></ns1:sendSmsReq>"},
        {"lote de dois, o simples sem aggregate", servico.Mensagem("sendSmsMultiReq", lote),
         "<ns1:sendSmsMultiReq xmlns:ns1=\"http://api.sms.teste/services/soap/v1/sms\"><sendSmsReq>"
         "<to>5511999990000</to><msg>Revisão &lt;agendada&gt; &amp; confirmada</msg></sendSmsReq><sendSmsReq><to>2</to>"
         "<msg>m</msg><callbackOption>ALL</callbackOption><dataCoding>0</dataCoding></sendSmsReq>"
         "</ns1:sendSmsMultiReq>"},
        {"lote vazio so com aggregate", servico.Mensagem("sendSmsMultiReq", loteAgregado),
         "<ns1:sendSmsMultiReq xmlns:ns1=\"http://api.sms.teste/services/soap/v1/sms\"><aggregate>1</aggregate>"
         "</ns1:sendSmsMultiReq>"},
        {"getMo so com celular", servico.Mensagem("getMoReq", mo),
         "<ns1:getMoReq xmlns:ns1=\"http://api.sms.teste/services/soap/v1/sms\"><mobile>5511</mobile></ns1:getMoReq>"},
    };
    // Each golden is compared in full, so any change to element order, escaping or the namespace
    // prefix fails here.
    for (const auto &c : casos)
        EXPECT_EQ(S(c.mensagem), c.esperado) << c.caso;
    EXPECT_TRUE(completo.from_Specified());
    EXPECT_FALSE(vazio.from_Specified());
}

// Members shared with the handler thread: the test sets status and resposta before a call and
// reads pedido and acao after it.
class ProvedorSms : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each POST to /soap saves the raw body and SOAPAction header, then answers with the
        // current status and resposta inside an envelope.
        servidor.Post("/soap", [this](const httplib::Request &req, httplib::Response &res) {
            pedido = req.body;
            acao = req.get_header_value("SOAPAction");
            res.status = status;
            res.set_content("<?xml version=\"1.0\"?><S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                            "<S:Body>" + resposta + "</S:Body></S:Envelope>",
                            "text/xml");
        });
        // Binding to any port before listening gives a free port that Servico() can use right
        // away.
        porta = servidor.bind_to_any_port("127.0.0.1");
        linha = std::thread([this] { servidor.listen_after_bind(); });
    }
    void TearDown() override
    {
        // Waits for the listener to be running so that stop() is not issued before listen starts,
        // which could leave join() waiting forever.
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
    sendSmsReq req;
    req.to_ = QStringLiteral("5511");
    req.msg = QStringLiteral("oi");
    const sendSmsResponse2 r = Servico().sendSms(req);
    EXPECT_EQ(S(r.status()), "OK");
    EXPECT_EQ(S(r.statusMessage()), "enviado");
    EXPECT_FALSE(r.statusDetail_Specified());
    // The client sends SOAPAction as a quoted empty string.
    EXPECT_EQ(acao, "\"\"");
    EXPECT_NE(pedido.find("<ns1:sendSmsReq"), std::string::npos) << pedido;

    resposta = "<ns2:getMoResp xmlns:ns2=\"x\"><status>OK</status></ns2:getMoResp>";
    // A response without a mos element yields an empty list, not an error.
    EXPECT_TRUE(Servico().getMo(getMoReq2()).mos.isEmpty());
    resposta = "<ns2:getMoResp xmlns:ns2=\"x\"><status>OK</status><mos><mo><id>9000000000</id><mobile>5511</mobile>"
               "<body>SIM</body></mo><mo><id>2</id></mo></mos></ns2:getMoResp>";
    const getMoResp2 mos = Servico().getMo(getMoReq2());
    ASSERT_EQ(mos.mos.size(), 2);
    // 9000000000 does not fit in 32 bits, so this checks that ids are read as 64-bit values.
    EXPECT_EQ(mos.mos[0].id(), 9000000000LL);
    EXPECT_EQ(S(mos.mos[0].body()), "SIM");
    // A mo without body reports it as not specified.
    EXPECT_FALSE(mos.mos[1].body_Specified());
}

TEST(SmsService, SendSmsOverHttpAndHttps)
{
    // The same request and answer must work over plain HTTP and over TLS.
    for (const TransporteSoap transporte : {TransporteSoap::Http, TransporteSoap::Https}) {
        SCOPED_TRACE(transporte == TransporteSoap::Https ? "https" : "http");
        ServidorSoap provedor(transporte);
        provedor.Responde(200, "<ns2:sendSmsResp xmlns:ns2=\"x\"><status>OK</status></ns2:sendSmsResp>");
        sendSmsReq req;
        req.to_ = QStringLiteral("5511");
        req.msg = QStringLiteral("oi");
        EXPECT_EQ(S(TSmsService(provedor.Endereco(), kNs).sendSms(req).status()), "OK");
        EXPECT_NE(provedor.corpo.find("<ns1:sendSmsReq"), std::string::npos) << provedor.corpo;
    }
}

TEST_F(ProvedorSms, ABatchAnswersOneResponsePerMessage)
{
    sendSmsMultiReq lote;
    lote.sendSmsReq = {sendSmsRequest(), sendSmsRequest()};
    const struct {
        const char *caso;
        std::string resposta;
        QStringList esperados;
    } casos[] = {
        {"duas respostas", "<ns2:sendSmsMultiResp xmlns:ns2=\"x\"><sendSmsResp><status>OK</status></sendSmsResp>"
                           "<ns2:sendSmsResp><status>ERRO</status><statusDetail>040</statusDetail></ns2:sendSmsResp>"
                           "</ns2:sendSmsMultiResp>", {QStringLiteral("OK"), QStringLiteral("ERRO")}},
        {"nenhuma", "<ns2:sendSmsMultiResp xmlns:ns2=\"x\"/>", {}},
    };
    // Responses inside the batch are read with or without a namespace prefix. An empty batch
    // answer yields no items. Two default requests serialize as empty to and msg pairs.
    for (const auto &c : casos) {
        resposta = c.resposta;
        const sendSmsMultiResp r = Servico().sendSmsMulti(lote);
        QStringList obtidos;
        for (const sendSmsResponse2 &item : r)
            obtidos << item.status();
        EXPECT_EQ(obtidos, c.esperados) << c.caso;
        EXPECT_NE(pedido.find("<ns1:sendSmsMultiReq xmlns:ns1=\"http://api.sms.teste/services/soap/v1/sms\">"
                              "<sendSmsReq><to></to><msg></msg></sendSmsReq><sendSmsReq><to></to><msg></msg>"
                              "</sendSmsReq></ns1:sendSmsMultiReq>"),
                  std::string::npos)
            << pedido;
    }
}

TEST(SmsService, ADeliveryCallbackReadsLikeAStatusAnswer)
{
    pugi::xml_document doc;
    doc.load_string("<callbackMtRequest><status>DELIVERED</status><id>abc</id><received>2026-12-01T10:00:00Z</received>"
                    "<mobileOperatorName>Vivo</mobileOperatorName></callbackMtRequest>");
    callbackMtRequest aviso;
    // The callback is read from an element like any status answer. received is parsed as UTC, and
    // absent fields report as unspecified.
    aviso.Le(doc.document_element());
    EXPECT_EQ(S(aviso.status()), "DELIVERED");
    EXPECT_EQ(S(aviso.id()), "abc");
    EXPECT_EQ(aviso.received(), QDateTime(QDate(2026, 12, 1), QTime(10, 0), Qt::UTC));
    EXPECT_FALSE(aviso.shortcode_Specified());
    EXPECT_EQ(S(aviso.mobileOperatorName()), "Vivo");
}

TEST_F(ProvedorSms, ProviderFaultsRaiseTheirClasses)
{
    status = 500;
    // Builds a SOAP fault whose detail element is named after the exception class, so the client
    // must pick the C++ exception type from that name.
    const auto falha = [](const char *classe) {
        return std::string("<S:Fault><faultcode>S:Server</faultcode><faultstring>recusado</faultstring><detail><ns2:") +
               classe + " xmlns:ns2=\"x\"><message>número inválido</message></ns2:" + classe + "></detail></S:Fault>";
    };
    resposta = falha("InvalidRequestException");
    // Both sendSms and cancelSms throw the typed exception carrying the detail message, so
    // reaching the line after the call means no fault was raised.
    try {
        Servico().sendSms(sendSmsReq());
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
