#pragma once

// The outside SMS provider's SOAP port (SmsService, document/literal) with its message types. Optional fields
// carry a "_Specified" flag set by their setter; only flagged fields (and the required ones) are written.

#include "integrations/soap_invocador.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace pugi {
class xml_node;
}

#define OMBREXA_SOAP_OPCIONAL(Tipo, nome)                                                                        \
public:                                                                                                           \
    const Tipo &nome() const { return F##nome; }                                                                  \
    void Set##nome(const Tipo &valor)                                                                             \
    {                                                                                                             \
        F##nome = valor;                                                                                          \
        F##nome##_Specified = true;                                                                               \
    }                                                                                                             \
    bool nome##_Specified() const { return F##nome##_Specified; }                                                 \
                                                                                                                  \
private:                                                                                                          \
    Tipo F##nome{};                                                                                               \
    bool F##nome##_Specified = false;

namespace ombrexa {

enum class callbackOption { NONE, FINAL, ALL };

// "sendSmsRequest": to and msg are always written.
class sendSmsRequest2 {
public:
    QString to_;
    QString msg;
    OMBREXA_SOAP_OPCIONAL(QString, from)
    OMBREXA_SOAP_OPCIONAL(QString, id)
    OMBREXA_SOAP_OPCIONAL(QDateTime, schedule)
    OMBREXA_SOAP_OPCIONAL(QDateTime, expiryDate)
    OMBREXA_SOAP_OPCIONAL(qint32, timeToLive)
    OMBREXA_SOAP_OPCIONAL(ombrexa::callbackOption, callbackOption)
    OMBREXA_SOAP_OPCIONAL(qint8, dataCoding)
public:
    void Escreve(pugi::xml_node &elemento) const;
};

class cancelSmsReq2 {
public:
    QString id;
    void Escreve(pugi::xml_node &elemento) const;
};

class getSmsStatusReq {
public:
    QString id;
    void Escreve(pugi::xml_node &elemento) const;
};

class getMoReq2 {
    OMBREXA_SOAP_OPCIONAL(QString, id)
    OMBREXA_SOAP_OPCIONAL(QString, mobile)
    OMBREXA_SOAP_OPCIONAL(QDateTime, startPeriod)
    OMBREXA_SOAP_OPCIONAL(QDateTime, endPeriod)
public:
    void Escreve(pugi::xml_node &elemento) const;
};

class smsServiceResponse {
    OMBREXA_SOAP_OPCIONAL(QString, status)
    OMBREXA_SOAP_OPCIONAL(QString, statusMessage)
    OMBREXA_SOAP_OPCIONAL(QString, statusDetail)
    OMBREXA_SOAP_OPCIONAL(QString, statusDetailMessage)
public:
    void Le(const pugi::xml_node &elemento);
};

using sendSmsResponse2 = smsServiceResponse;
using cancelSmsResponse2 = smsServiceResponse;

class getSmsStatusResp2 : public smsServiceResponse {
    OMBREXA_SOAP_OPCIONAL(QString, id)
    OMBREXA_SOAP_OPCIONAL(QDateTime, received)
    OMBREXA_SOAP_OPCIONAL(QString, shortcode)
    OMBREXA_SOAP_OPCIONAL(QString, mobileOperatorName)
public:
    void Le(const pugi::xml_node &elemento);
};

// A message received from a mobile.
class mo {
    OMBREXA_SOAP_OPCIONAL(qint64, id)
    OMBREXA_SOAP_OPCIONAL(QDateTime, dateReceived)
    OMBREXA_SOAP_OPCIONAL(QString, mobile)
    OMBREXA_SOAP_OPCIONAL(QString, body)
    OMBREXA_SOAP_OPCIONAL(QString, shortcode)
    OMBREXA_SOAP_OPCIONAL(QString, mobileOperatorName)
    OMBREXA_SOAP_OPCIONAL(QString, mtId)
public:
    void Le(const pugi::xml_node &elemento);
};

class getMoResp2 : public smsServiceResponse {
public:
    // Empty when the answer has no "mos".
    QList<mo> mos;
    void Le(const pugi::xml_node &elemento);
};

// The provider's faults, raised when its SOAP fault names them.
class InvalidRequestException : public ESoapFalha {
public:
    using ESoapFalha::ESoapFalha;
    QString message_() const { return MensagemDetalhe(); }
};
class SmsServiceException : public ESoapFalha {
public:
    using ESoapFalha::ESoapFalha;
    QString message_() const { return MensagemDetalhe(); }
};

// The port. Namespace: an http URI on the provider's API host with the path "/services/soap/v1/sms"; both it and
// the address are the caller's settings.
class TSmsService {
public:
    TSmsService(QString endereco, QString espacoNomes) : m_endereco(std::move(endereco)), m_ns(std::move(espacoNomes)) {}
    sendSmsResponse2 sendSms(const sendSmsRequest2 &sendSmsReq) const;
    cancelSmsResponse2 cancelSms(const cancelSmsReq2 &cancelSmsReq) const;
    getSmsStatusResp2 getSmsStatus(const getSmsStatusReq &getStatusSmsReq) const;
    getMoResp2 getMo(const getMoReq2 &getMoReq) const;

    // The request element as it goes inside the SOAP body (also what the goldens compare).
    template <class T>
    QString Mensagem(const char *parametro, const T &requisicao) const;

private:
    QString Chama(const QString &corpo) const;
    QString m_endereco;
    QString m_ns;
};

} // namespace ombrexa
