#pragma once

#include "platform/core/exception.h"

#include <QString>
#include <QStringList>

namespace pugi {
class xml_node;
}

namespace ombrexa {

// A SOAP 1.1 fault of the peer: faultcode, faultstring, and the local name and text of the first element inside
// "detail" (the peer's own fault class, for instance "SmsServiceException", and its message).
class ESoapFalha : public Exception {
public:
    ESoapFalha(const QString &codigo, const QString &texto, const QString &classe, const QString &mensagemDetalhe)
        : Exception(texto), m_codigo(codigo), m_classe(classe), m_mensagemDetalhe(mensagemDetalhe) {}
    QString Codigo() const { return m_codigo; }
    QString Classe() const { return m_classe; }
    QString MensagemDetalhe() const { return m_mensagemDetalhe; }

private:
    QString m_codigo;
    QString m_classe;
    QString m_mensagemDetalhe;
};

// One SOAP 1.1 call over platform/web: the body element(s) in corpoXml go inside a SOAP envelope, posted as
// "text/xml; charset=utf-8" with the given SOAPAction. Answers the XML text of the reply Body's first element.
// A fault raises ESoapFalha (whatever the HTTP status); another error status raises EHttpErro; a reply that is not
// a SOAP envelope raises Exception; transport failures raise the transport's Exception.
// The first child element of pai whose local name is nome: peers choose their own prefixes, or qualify children the
// schema leaves unqualified.
pugi::xml_node FilhoSoap(const pugi::xml_node &pai, const char *nome);

QString InvocaSoap(const QString &endereco, const QString &acao, const QString &corpoXml,
                   int tempoLimiteSegundos = 60);

} // namespace ombrexa
