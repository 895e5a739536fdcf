/*
 * Performs one SOAP 1.1 exchange: the caller's body XML is wrapped in a fixed envelope and posted
 * with RequisicaoHttp. The reply is parsed and Envelope and Body are found by local name. A Fault
 * in the Body is checked before the HTTP status, so a fault sent with an error status still
 * surfaces as ESoapFalha; only then are the status and the presence of a Body checked. FilhoSoap
 * is the shared lookup that ignores prefixes.
 */
#include "integrations/soap_invocador.h"

#include "platform/web/http_cliente.h"

#include <pugixml.hpp>
#include <sstream>

namespace ombrexa {

namespace {

const char kEnvelope[] = "http://schemas.xmlsoap.org/soap/envelope/";

pugi::xml_node PrimeiroElemento(const pugi::xml_node &pai)
{
    for (pugi::xml_node n = pai.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_element)
            return n;
    // A null node; pugixml lookups on it give further null nodes and empty text, so the chained
    // FilhoSoap calls below need no checks.
    return {};
}

QString NomeLocal(const pugi::xml_node &n)
{
    const QString nome = QString::fromUtf8(n.name());
    // With no colon indexOf gives -1 and mid(0) keeps the whole name; "ns2:SmsServiceException"
    // gives "SmsServiceException".
    return nome.mid(nome.indexOf(QLatin1Char(':')) + 1);
}

QString Texto(const pugi::xml_node &n)
{
    return QString::fromUtf8(n.child_value());
}

} // namespace

pugi::xml_node FilhoSoap(const pugi::xml_node &pai, const char *nome)
{
    for (pugi::xml_node n = pai.first_child(); n; n = n.next_sibling()) {
        const char *qualificado = n.name();
        const char *doisPontos = std::strchr(qualificado, ':');
        // Both "ns1:to" and "to" match the name "to".
        if (n.type() == pugi::node_element && std::strcmp(doisPontos ? doisPontos + 1 : qualificado, nome) == 0)
            return n;
    }
    return {};
}

QString InvocaSoap(const QString &endereco, const QString &acao, const QString &corpoXml, int tempoLimiteSegundos)
{
    const QByteArray envelope = QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                           "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"") +
                                kEnvelope +
                                "\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                                "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><SOAP-ENV:Body>" +
                                corpoXml.toUtf8() + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
    const TRespostaHttp resposta = RequisicaoHttp(
        QStringLiteral("POST"), endereco, envelope,
        {QStringLiteral("Content-Type: text/xml; charset=utf-8"), QStringLiteral("SOAPAction: \"%1\"").arg(acao)},
        tempoLimiteSegundos);
    pugi::xml_document documento;
    // An unparseable reply leaves corpo null, so it raises the non-SOAP Exception after the HTTP
    // status check.
    const bool lido = documento.load_buffer(resposta.Corpo.constData(), size_t(resposta.Corpo.size()));
    const pugi::xml_node corpo = lido ? FilhoSoap(FilhoSoap(documento, "Envelope"), "Body") : pugi::xml_node();
    const pugi::xml_node falha = FilhoSoap(corpo, "Fault");
    if (falha) {
        // The first element inside detail gives the fault class, and its "message" child gives the
        // detail text; without detail both are empty.
        const pugi::xml_node detalhe = PrimeiroElemento(FilhoSoap(falha, "detail"));
        throw ESoapFalha(Texto(FilhoSoap(falha, "faultcode")), Texto(FilhoSoap(falha, "faultstring")),
                         detalhe ? NomeLocal(detalhe) : QString(), Texto(FilhoSoap(detalhe, "message")));
    }
    VerificaStatusHttp(resposta, endereco);
    if (!corpo)
        throw Exception(QStringLiteral("A resposta de [%1] não é uma mensagem SOAP.").arg(endereco));
    std::ostringstream saida;
    PrimeiroElemento(corpo).print(saida, "", pugi::format_raw);
    return QString::fromStdString(saida.str());
}

} // namespace ombrexa
