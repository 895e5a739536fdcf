/*
 * Tests the SOAP RPC client through TVornOssGM against a local ServidorSoap peer, which records
 * the last request's action, content type and body and answers with the status and body queued by
 * Responde. The first test runs both operations over HTTP and then HTTPS, parses each request
 * envelope and checks the decoded return. The second test checks that a SOAP fault, a non-SOAP
 * HTTP error and a 200 reply that is not SOAP each raise an exception.
 */
#include "integrations/soap_invocador.h"
#include "integrations/vorn_oss_gm.h"
#include "tests/integrations/servidor_soap_teste.h"
#include "platform/web/http_cliente.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <mutex>
#include <pugixml.hpp>
#include <thread>

using namespace ombrexa;

namespace {

std::string S(const QString &s) { return s.toStdString(); }

// The fault carries a faultcode, a faultstring and a detail element whose child names the
// exception class and holds a message, and the test expects each of those four to reach the caller
// through ESoapFalha.
const std::string kFalha =
    "<soap:Fault><faultcode>soap:Server</faultcode><faultstring>Agenda fechada</faultstring><detail>"
    "<ns2:SmsServiceException xmlns:ns2=\"urn:x\"><message>limite diário</message></ns2:SmsServiceException>"
    "</detail></soap:Fault>";

TEST(SoapRpc, WorkshopSchedulingOperationsOverHttpAndHttps)
{
    for (const TransporteSoap transporte : {TransporteSoap::Http, TransporteSoap::Https}) {
        SCOPED_TRACE(transporte == TransporteSoap::Https ? "https" : "http");
        ServidorSoap peer(transporte);
        const TVornOssGM servico(peer.Endereco());
        const struct {
            const char *operacao;
            QString (TVornOssGM::*chamada)(const QString &) const;
        } casos[] = {{"EnviaAgendamento", &TVornOssGM::EnviaAgendamento},
                     {"EnviaConversaoOS", &TVornOssGM::EnviaConversaoOS}};
        for (const auto &c : casos) {
            // The peer holds one queued reply, so each case queues its own; the escaped &amp; in
            // the return is expected back decoded as "ok & agendado".
            peer.Responde(200, std::string("<NS1:") + c.operacao + "Response xmlns:NS1=\"urn:VornOssGMIntf-IVornOssGM\">"
                                   "<return xsi:type=\"xsd:string\">ok &amp; agendado</return></NS1:" + c.operacao +
                                   "Response>");
            // The argument holds <, & and a non-ASCII letter, so the check at the end of the loop
            // shows it was escaped on the way out and reads back unchanged.
            EXPECT_EQ(S((servico.*c.chamada)(QStringLiteral("{\"os\":\"<1&2>\",\"nome\":\"João\"}"))), "ok & agendado")
                << c.operacao;
            EXPECT_EQ(peer.acao, std::string("\"urn:VornOssGMIntf-IVornOssGM#") + c.operacao + "\"");
            EXPECT_EQ(peer.tipo, "text/xml; charset=utf-8");
            pugi::xml_document doc;
            ASSERT_TRUE(doc.load_string(peer.corpo.c_str())) << peer.corpo;
            // Envelope, then Body, then the operation element: two first_child steps from the
            // root.
            const pugi::xml_node operacao = doc.document_element().first_child().first_child();
            EXPECT_EQ(std::string(operacao.name()), std::string("NS1:") + c.operacao);
            EXPECT_STREQ(operacao.attribute("xmlns:NS1").value(), "urn:VornOssGMIntf-IVornOssGM");
            EXPECT_STREQ(operacao.child("Parametros").child_value(), "{\"os\":\"<1&2>\",\"nome\":\"João\"}");
        }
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
    // A 503 with a body that is not a fault is expected to raise EHttpErro, while a 200 whose body
    // is HTML is expected to raise only the broader Exception.
    peer.Responde(503, "serviço fora", false);
    EXPECT_THROW(servico.EnviaAgendamento(QStringLiteral("x")), EHttpErro);
    peer.Responde(200, "<html>não é SOAP</html>", false);
    EXPECT_THROW(servico.EnviaAgendamento(QStringLiteral("x")), Exception);
}

} // namespace
