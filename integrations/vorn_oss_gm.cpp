/*
 * Sends each of the two operations as one SOAP RPC call: Chama builds the body element
 * NS1:<operation> in the service namespace with a single string part "Parametros", writes it out
 * without declaration or indentation, and passes it to InvocaSoap with the action
 * "namespace#operation". The reply is parsed, and the text of the answer's first child element is
 * returned; a reply that does not parse or has no such element gives an empty string.
 */
#include "integrations/vorn_oss_gm.h"

#include "integrations/soap_invocador.h"

#include <pugixml.hpp>
#include <sstream>

namespace ombrexa {

QString TVornOssGM::EnviaAgendamento(const QString &Parametros) const
{
    return Chama("EnviaAgendamento", Parametros);
}

QString TVornOssGM::EnviaConversaoOS(const QString &Parametros) const
{
    return Chama("EnviaConversaoOS", Parametros);
}

QString TVornOssGM::Chama(const char *operacao, const QString &Parametros) const
{
    pugi::xml_document corpo;
    pugi::xml_node elemento = corpo.append_child((std::string("NS1:") + operacao).c_str());
    elemento.append_attribute("xmlns:NS1") = kNamespace;
    elemento.append_attribute("SOAP-ENV:encodingStyle") = "http://schemas.xmlsoap.org/soap/encoding/";
    pugi::xml_node parte = elemento.append_child("Parametros");
    parte.append_attribute("xsi:type") = "xsd:string";
    parte.text().set(Parametros.toUtf8().constData());
    std::ostringstream texto;
    corpo.print(texto, "", pugi::format_raw | pugi::format_no_declaration);
    const QString resposta = InvocaSoap(m_endereco,
                                        QStringLiteral("%1#%2").arg(QLatin1String(kNamespace), QLatin1String(operacao)),
                                        QString::fromStdString(texto.str()));
    pugi::xml_document lido;
    // A failed load leaves no document element, so the loop below finds nothing and the empty
    // string is returned.
    lido.load_string(resposta.toUtf8().constData());
    // The answer element holds one part (named "return" by most servers): its text is the result.
    for (pugi::xml_node n = lido.document_element().first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_element)
            return QString::fromUtf8(n.child_value());
    return QString();
}

} // namespace ombrexa
