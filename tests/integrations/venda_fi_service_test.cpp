/*
 * Tests the VendaPortType and StatusPortType clients of the FI sales platform against
 * ServidorSoap, once over plain HTTP and once over TLS through the parameterised fixture. Each
 * case queues a reply with Responde, calls one operation, then reads what the peer recorded: the
 * SOAPAction and the Body cut out by CorpoEnviado. Requests are checked for their wrapper element,
 * namespaces, header and parameters, replies for how optional members, lists and nested records
 * read back and report themselves as specified, and faults for reaching the caller as ESoapFalha.
 */
#include "integrations/venda_fi_service.h"
#include "tests/integrations/servidor_soap_teste.h"

#include <functional>
#include <gtest/gtest.h>

using namespace ombrexa;

namespace {

std::string S(const QString &s) { return s.toStdString(); }

// Five namespaces in constructor order; the expected bodies below show the first on the operation
// wrapper and the response, the second as the header's default namespace and the fourth as the
// default namespace of every input record.
const TEspacosNomesVendaFI kNs{QStringLiteral("http://fi.teste"), QStringLiteral("http://parametros.fi.teste/xsd"),
                               QStringLiteral("http://resultado.fi.teste/xsd"),
                               QStringLiteral("http://entrada.fi.teste/xsd"), QStringLiteral("http://saida.fi.teste/xsd")};

// What went inside the Body of the recorded envelope.
std::string CorpoEnviado(const std::string &envelope)
{
    // Cuts between the first opening and the first closing Body tag; for
    // "<SOAP-ENV:Body><x/></SOAP-ENV:Body>" inicio is 0, the tag is 15 characters and fim is 19,
    // giving substr(15, 4) == "<x/>". When either tag is missing, the whole envelope comes back
    // after a marker, so the failing EXPECT_EQ prints what was sent.
    const std::string abre = "<SOAP-ENV:Body>";
    const size_t inicio = envelope.find(abre);
    const size_t fim = envelope.find("</SOAP-ENV:Body>");
    if (inicio == std::string::npos || fim == std::string::npos)
        return "sem Body: " + envelope;
    return envelope.substr(inicio + abre.size(), fim - inicio - abre.size());
}

std::string Resposta(const std::string &operacao, const std::string &retorno)
{
    // Wraps retorno in the operation's Response element in the service namespace; an empty retorno
    // gives an empty Response, which the "retorno ausente" case relies on.
    return "<ns:" + operacao + "Response xmlns:ns=\"http://fi.teste\">" + retorno + "</ns:" + operacao + "Response>";
}

// Every case runs against the platform over plain HTTP and over TLS.
class PlataformaFI : public ::testing::TestWithParam<TransporteSoap> {
protected:
    // Each call builds a fresh client on the server's address, so no client outlives the fixture's
    // server.
    VendaPortType Vendas() const { return VendaPortType(servidor.Endereco(), kNs); }
    StatusPortType Status() const { return StatusPortType(servidor.Endereco(), kNs); }
    // GetParam picks HTTP or HTTPS for each instantiation of the suite.
    ServidorSoap servidor{GetParam()};
};

// Every TEST_P below runs twice, once per transport, with each instance named by NomeTransporte.
INSTANTIATE_TEST_SUITE_P(Transportes, PlataformaFI, ::testing::Values(TransporteSoap::Http, TransporteSoap::Https),
                         NomeTransporte);

TEST_P(PlataformaFI, EveryOperationSendsItsWrapperAndAction)
{
    FIHeader header;
    header.SetdmsKey(QStringLiteral("DMS1"));
    header.SetidLoja(QStringLiteral("7"));
    // The & in the key must go out escaped as &amp;, as cab expects.
    header.Setkey(QStringLiteral("k&y"));
    const std::string cab = "<header xmlns=\"http://parametros.fi.teste/xsd\"><dmsKey>DMS1</dmsKey><idLoja>7</idLoja>"
                            "<key>k&amp;y</key></header>";
    // The wrapper's opening tag declares ns1 and xsi; xsi is what lets the nil header at the end
    // of this test carry xsi:nil.
    const auto abre = [](const char *op) {
        return std::string("<ns1:") + op +
               " xmlns:ns1=\"http://fi.teste\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">";
    };
    const VendaPortType vendas = Vendas();
    const StatusPortType status = Status();
    const struct {
        const char *operacao;
        std::function<void()> chama;
        std::string parametros;
    } casos[] = {
        {"reabrirVenda", [&] { vendas.reabrirVenda(&header, 12); }, "<propostaID>12</propostaID>"},
        {"faturaPedido", [&] { vendas.faturaPedido(&header, 5, 998, QStringLiteral("2026-12-01")); },
         "<numeroPedidoDMS>5</numeroPedidoDMS><numeroNotaFiscal>998</numeroNotaFiscal>"
         "<dataFaturamento>2026-12-01</dataFaturamento>"},
        {"statusVenda", [&] { vendas.statusVenda(&header, 5); }, "<numeroPedidoDMS>5</numeroPedidoDMS>"},
        {"fechaVenda", [&] { vendas.fechaVenda(&header, 5); }, "<numeroPedidoDMS>5</numeroPedidoDMS>"},
        {"fechaVendaConfirma",
         [&] { vendas.fechaVendaConfirma(&header, -1, QStringLiteral("Não"), 12, 5, QStringLiteral("9BW")); },
         "<status>-1</status><mensagem>Não</mensagem><propostaID>12</propostaID><numeroPedidoDMS>5</numeroPedidoDMS>"
         "<chassi>9BW</chassi>"},
        {"cancelaPedido", [&] { vendas.cancelaPedido(&header, 5); }, "<numeroPedidoDMS>5</numeroPedidoDMS>"},
        {"vendasEmAndamento", [&] { vendas.vendasEmAndamento(&header); }, ""},
        {"cancelaVenda", [&] { vendas.cancelaVenda(&header, 5); }, "<numeroPedidoDMS>5</numeroPedidoDMS>"},
        {"cancelaFaturamento", [&] { vendas.cancelaFaturamento(&header, 5, 998); },
         "<numeroPedidoDMS>5</numeroPedidoDMS><numeroNotaFiscal>998</numeroNotaFiscal>"},
        {"status", [&] { status.status(&header); }, ""},
        {"getVersion", [&] { status.getVersion(&header); }, ""},
    };
    // Each reply is an empty <return/>, so only the request is under test: the parameters follow
    // the header unprefixed, and the operations without parameters (vendasEmAndamento, status,
    // getVersion) send the header alone.
    for (const auto &c : casos) {
        servidor.Responde(200, Resposta(c.operacao, "<return/>"));
        c.chama();
        // The SOAPAction is "urn:" plus the operation name, inside double quotes.
        EXPECT_EQ(servidor.acao, std::string("\"urn:") + c.operacao + "\"") << c.operacao;
        EXPECT_EQ(CorpoEnviado(servidor.corpo), abre(c.operacao) + cab + c.parametros + "</ns1:" + c.operacao + ">")
            << c.operacao;
    }

    // No header at all: the nillable parameter goes out nil.
    servidor.Responde(200, Resposta("getVersion", "<return/>"));
    // A null header is expected as an empty header element marked xsi:nil="true" rather than being
    // left out.
    status.getVersion(nullptr);
    EXPECT_EQ(CorpoEnviado(servidor.corpo), abre("getVersion") +
                                                "<header xmlns=\"http://parametros.fi.teste/xsd\" xsi:nil=\"true\"/>"
                                                "</ns1:getVersion>");
}

TEST_P(PlataformaFI, StartingASaleWritesOnlyTheFieldsSet)
{
    VeiculoIn veiculo;
    veiculo.Setchassi(QStringLiteral("9BWZZZ377VT004251"));
    FichaCadastralPFIn ficha;
    // Setting an empty QString still marks nome as specified, so an empty <nome></nome> is
    // expected and nome_Specified holds at the end, while cpf, never set, stays unspecified.
    ficha.Setnome(QString());
    ficha.SetestadoCivil(2);
    EnderecoIn casa;
    casa.Setcep(QStringLiteral("01001-000"));
    EnderecoIn trabalho;
    trabalho.Setrua(QStringLiteral("Rua <A>"));
    // Two addresses, each with one field, are expected as two repeated <enderecos> elements that
    // each hold only their own field.
    ficha.Setenderecos({casa, trabalho});
    ConjugeIn conjuge;
    conjuge.SetenderecoComercial(trabalho);
    ficha.Setconjuge(conjuge);
    FichaCadastralPJIn empresa;
    empresa.Setcnpj(QStringLiteral("12345678000199"));
    VeiculoIn vazio;
    const std::string e = "xmlns=\"http://entrada.fi.teste/xsd\"";
    // The first case expects fichaPF's children in the order conjuge, enderecos, estadoCivil, nome
    // whatever the order of the Set calls, with the null fichaPJ sent nil; the second expects an
    // empty self-closing veiculo for a record with nothing set and a nil fichaPF.
    const struct {
        const char *caso;
        const VeiculoIn *veiculo;
        const FichaCadastralPFIn *pf;
        const FichaCadastralPJIn *pj;
        std::string parametros;
    } casos[] = {
        {"so o chassi, pessoa fisica sem juridica", &veiculo, &ficha, nullptr,
         "<veiculo " + e + "><chassi>9BWZZZ377VT004251</chassi></veiculo><fichaPF " + e +
             "><conjuge><enderecoComercial><rua>Rua &lt;A&gt;</rua></enderecoComercial></conjuge>"
             "<enderecos><cep>01001-000</cep></enderecos><enderecos><rua>Rua &lt;A&gt;</rua></enderecos>"
             "<estadoCivil>2</estadoCivil><nome></nome></fichaPF><fichaPJ " + e + " xsi:nil=\"true\"/>"},
        {"nada marcado, so a juridica", &vazio, nullptr, &empresa,
         "<veiculo " + e + "/><fichaPF " + e + " xsi:nil=\"true\"/><fichaPJ " + e +
             "><cnpj>12345678000199</cnpj></fichaPJ>"},
    };
    const VendaPortType vendas = Vendas();
    for (const auto &c : casos) {
        servidor.Responde(200, Resposta("iniciaVenda", "<return><statusCode>0</statusCode></return>"));
        vendas.iniciaVenda(nullptr, c.veiculo, c.pf, c.pj);
        const std::string corpo = CorpoEnviado(servidor.corpo);
        // The header is null here, so the body opens with the nil header; its 7-character tail
        // true"/> is the first match, and cutting after it leaves just the parameters.
        const size_t depoisDoCabecalho = corpo.find("true\"/>") + 7;
        EXPECT_EQ(corpo.substr(depoisDoCabecalho), c.parametros + "</ns1:iniciaVenda>") << c.caso;
    }
    // The ficha object is read after both calls, so its flags show what the Set calls marked.
    EXPECT_TRUE(ficha.nome_Specified());
    EXPECT_FALSE(ficha.cpf_Specified());
}

TEST_P(PlataformaFI, ResultsReadWhatTheAnswerHolds)
{
    const VendaPortType vendas = Vendas();
    // A missing statusCode is expected to read 0 and report unspecified; a message element in
    // another namespace is still read; an empty Response gives every default.
    const struct {
        const char *caso;
        std::string retorno;
        bool temStatus;
        int statusCode;
        const char *mensagem;
    } casos[] = {
        {"sem statusCode", "<return><message>Aguardando</message></return>", false, 0, "Aguardando"},
        {"com statusCode", "<return><ns2:message xmlns:ns2=\"r\">Recusada</ns2:message><statusCode>412</statusCode>"
                           "</return>", true, 412, "Recusada"},
        {"retorno ausente", "", false, 0, ""},
    };
    for (const auto &c : casos) {
        servidor.Responde(200, Resposta("cancelaVenda", c.retorno));
        const FIResult r = vendas.cancelaVenda(nullptr, 1);
        EXPECT_EQ(r.statusCode_Specified(), c.temStatus) << c.caso;
        EXPECT_EQ(r.statusCode(), c.statusCode) << c.caso;
        EXPECT_EQ(S(r.message_()), c.mensagem) << c.caso;
    }

    // A statusCode that is not a number is expected to raise Exception instead of reading 0.
    servidor.Responde(200, Resposta("cancelaVenda", "<return><statusCode>doze</statusCode></return>"));
    EXPECT_THROW(vendas.cancelaVenda(nullptr, 1), Exception);

    // With no vendas elements the list is empty and unspecified, while the statusCode present in
    // the same reply is specified.
    servidor.Responde(200, Resposta("vendasEmAndamento", "<return><statusCode>0</statusCode></return>"));
    const VendasAbertasResult semVendas = vendas.vendasEmAndamento(nullptr);
    EXPECT_TRUE(semVendas.vendas().isEmpty());
    EXPECT_FALSE(semVendas.vendas_Specified());
    EXPECT_TRUE(semVendas.statusCode_Specified());

    // Two repeated vendas elements give two items, each of which reports only its own field as
    // specified.
    servidor.Responde(200, Resposta("vendasEmAndamento",
                                    "<return><statusCode>0</statusCode><vendas><chassi>A</chassi></vendas>"
                                    "<vendas><propostaId>77</propostaId></vendas></return>"));
    const VendasAbertasResult duas = vendas.vendasEmAndamento(nullptr);
    ASSERT_EQ(duas.vendas().size(), 2);
    EXPECT_EQ(S(duas.vendas()[0].chassi()), "A");
    EXPECT_FALSE(duas.vendas()[0].propostaId_Specified());
    EXPECT_EQ(S(duas.vendas()[1].propostaId()), "77");

    servidor.Responde(200, Resposta("statusVenda", "<return><statusVenda>3</statusVenda></return>"));
    EXPECT_EQ(vendas.statusVenda(nullptr, 1).statusVenda(), 3);
}

TEST_P(PlataformaFI, AClosedSaleCarriesItsNestedFiles)
{
    servidor.Responde(
        200, Resposta("fechaVenda",
                      "<return><statusCode>0</statusCode><vendas><anoModelo>2027</anoModelo><fichaPF><nome>Ana</nome>"
                      "<conjuge><nome>Rui</nome><enderecoComercial><uf>SP</uf></enderecoComercial></conjuge>"
                      "<enderecos><municipio>Santos</municipio></enderecos><enderecos><atual>S</atual></enderecos>"
                      "<referenciasBancarias><banco>341</banco></referenciasBancarias></fichaPF>"
                      "<itensAgregados><quantidade>2</quantidade></itensAgregados>"
                      "<ultimaPropostaCredito><numeroParcelas>48</numeroParcelas></ultimaPropostaCredito>"
                      "</vendas></return>"));
    // The whole nested record comes from one fechaVenda reply built on a fresh client.
    const FechamentoVendaResult r = Vendas().fechaVenda(nullptr, 5);
    ASSERT_EQ(r.vendas().size(), 1);
    const VendaCompletaOut &venda = r.vendas()[0];
    EXPECT_EQ(venda.anoModelo(), 2027);
    // The absent fichaPJ reports unspecified while the present fichaPF does, before its nested
    // members are read.
    EXPECT_FALSE(venda.fichaPJ_Specified());
    ASSERT_TRUE(venda.fichaPF_Specified());
    EXPECT_EQ(S(venda.fichaPF().nome()), "Ana");
    EXPECT_EQ(S(venda.fichaPF().conjuge().nome()), "Rui");
    EXPECT_EQ(S(venda.fichaPF().conjuge().enderecoComercial().uf()), "SP");
    // Two repeated enderecos elements inside fichaPF give two items in document order.
    ASSERT_EQ(venda.fichaPF().enderecos().size(), 2);
    EXPECT_EQ(S(venda.fichaPF().enderecos()[0].municipio()), "Santos");
    EXPECT_EQ(S(venda.fichaPF().enderecos()[1].atual()), "S");
    EXPECT_EQ(S(venda.fichaPF().referenciasBancarias().value(0).banco()), "341");
    EXPECT_EQ(venda.itensAgregados().value(0).quantidade(), 2);
    EXPECT_EQ(venda.ultimaPropostaCredito().numeroParcelas(), 48);
}

TEST_P(PlataformaFI, PlatformFaultsReachTheCaller)
{
    // The fault has no detail element, and its faultstring is expected as the exception's Message.
    servidor.Responde(500, "<soap:Fault><faultcode>soap:Server</faultcode><faultstring>Chave inválida</faultstring>"
                           "</soap:Fault>");
    try {
        Status().status(nullptr);
        ADD_FAILURE() << "no fault";
    } catch (const ESoapFalha &f) {
        EXPECT_EQ(S(f.Message()), "Chave inválida");
    }
}

} // namespace
