#pragma once

// The outside SMS provider's SOAP port (SmsService, document/literal) with its message types. Optional fields
// carry a "_Specified" flag set by their setter; only flagged fields (and the required ones) are written.

#include "integrations/soap_invocador.h"
#include "integrations/soap_tipos.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace pugi {
class xml_node;
}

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
    void Escreve(pugi::xml_node &elemento) const { EscreveCampos(elemento, nullptr); }

protected:
    // aggregate, when given, goes between callbackOption and dataCoding.
    void EscreveCampos(pugi::xml_node &elemento, const qint32 *aggregate) const;
};

// "simpleSendSmsRequest": a sendSmsRequest with the aggregate count.
class simpleSendSmsRequest2 : public sendSmsRequest2 {
    OMBREXA_SOAP_OPCIONAL(qint32, aggregate)
public:
    void Escreve(pugi::xml_node &elemento) const { EscreveCampos(elemento, Faggregate_Specified ? &Faggregate : nullptr); }
};

// "sendSmsMultiReq": one "sendSmsReq" element per message, always written (none when the list is empty).
class sendSmsMultiReq2 {
    OMBREXA_SOAP_OPCIONAL(qint32, aggregate)
public:
    QList<sendSmsRequest2> sendSmsReq;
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
// "sendSmsMultiResp": the answer of each message of the batch, in order.
class sendSmsMultiResp : public QList<sendSmsResponse2> {
public:
    void Le(const pugi::xml_node &elemento);
};
using sendSmsMultiResponse = sendSmsMultiResp;

class getSmsStatusResp2 : public smsServiceResponse {
    OMBREXA_SOAP_OPCIONAL(QString, id)
    OMBREXA_SOAP_OPCIONAL(QDateTime, received)
    OMBREXA_SOAP_OPCIONAL(QString, shortcode)
    OMBREXA_SOAP_OPCIONAL(QString, mobileOperatorName)
public:
    void Le(const pugi::xml_node &elemento);
};

// The provider's delivery callback: the content of a status answer under its own XML name.
class callbackMtReq : public getSmsStatusResp2 {};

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

// The element classes add nothing to their content classes.
using simpleSendSmsRequest = simpleSendSmsRequest2;
using sendSmsReq = simpleSendSmsRequest2;
using sendSmsRequest = sendSmsRequest2;
using sendSmsMultiReq = sendSmsMultiReq2;
using sendSmsMultiRequest = sendSmsMultiReq2;
using getStatusSmsReq = getSmsStatusReq;
using getSmsStatusRequest = getSmsStatusReq;
using cancelSmsReq = cancelSmsReq2;
using cancelSmsRequest = cancelSmsReq2;
using getMoReq = getMoReq2;
using getMoRequest = getMoReq2;
using sendSmsResp = sendSmsResponse2;
using sendSmsResponse = sendSmsResponse2;
using cancelSmsResp = cancelSmsResponse2;
using cancelSmsResponse = cancelSmsResponse2;
using getSmsStatusResp = getSmsStatusResp2;
using getSmsStatusResponse = getSmsStatusResp2;
using getMoResp = getMoResp2;
using callbackMtRequest = callbackMtReq;
using moNotification = mo;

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
    // Seconds each call waits for the provider (60 unless set).
    void SetTempoLimite(int segundos) { m_tempoLimite = segundos; }
    sendSmsResp sendSms(const sendSmsReq &requisicao) const;
    cancelSmsResp cancelSms(const cancelSmsReq &requisicao) const;
    getSmsStatusResp getSmsStatus(const getStatusSmsReq &requisicao) const;
    getMoResp getMo(const getMoReq &requisicao) const;
    sendSmsMultiResp sendSmsMulti(const sendSmsMultiReq &requisicao) const;

    // The request element as it goes inside the SOAP body (also what the goldens compare).
    template <class T>
    QString Mensagem(const char *parametro, const T &requisicao) const;

private:
    QString Chama(const QString &corpo) const;
    QString m_endereco;
    QString m_ns;
    int m_tempoLimite = 60;
};

} // namespace ombrexa
