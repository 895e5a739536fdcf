/*
 * Turns the SMS port's typed requests into SOAP body elements and its replies back into typed
 * responses. Each public call on TSmsService runs the same chain: Mensagem wraps the request's
 * Escreve output in an ns1-prefixed root element. Chama posts it through InvocaSoap and turns the
 * provider's named faults into InvalidRequestException or SmsServiceException. LeResposta parses
 * the returned body element and hands it to the response's Le. Writers emit optional fields only
 * when their _Specified flag is raised, in a fixed element order, and readers raise a flag only
 * for elements the reply contains.
 */
#include "integrations/sms_service.h"

#include <pugixml.hpp>
#include <sstream>

namespace ombrexa {

namespace {

// Indexed by the callbackOption enum value, so its order must match NONE, FINAL, ALL; ALL (2) is
// written as "ALL".
const char *const kOpcoesCallback[] = {"NONE", "FINAL", "ALL"};

// The value argument is evaluated even when the flag is down; only the element is skipped, so an
// unset optional field leaves no empty element behind.
template <class T>
void Opcional(pugi::xml_node &pai, const char *nome, bool especificado, const T &valor)
{
    if (especificado)
        EscreveCampoSoap(pai, nome, valor);
}


template <class Setter>
void Le(const pugi::xml_node &pai, const char *nome, Setter definir)
{
    // Matches by local name and takes the first match; when the element is absent the setter is
    // not called and that field's _Specified flag stays down.
    if (const pugi::xml_node n = FilhoSoap(pai, nome))
        definir(QString::fromUtf8(n.child_value()));
}

QDateTime Data(const QString &texto)
{
    // Text that is not ISO 8601 yields an invalid QDateTime, which the setter still stores and
    // flags.
    return QDateTime::fromString(texto, Qt::ISODate);
}

} // namespace

// Fields go out in this fixed order, which is the element order of the message; to and msg are
// written even when empty.
void sendSmsRequest2::EscreveCampos(pugi::xml_node &e, const qint32 *aggregate) const
{
    Opcional(e, "from", Ffrom_Specified, Ffrom);
    EscreveCampoSoap(e, "to", to_);
    EscreveCampoSoap(e, "msg", msg);
    Opcional(e, "id", Fid_Specified, Fid);
    Opcional(e, "schedule", Fschedule_Specified, Fschedule);
    Opcional(e, "expiryDate", FexpiryDate_Specified, FexpiryDate);
    // The qint64 cast routes the value to the numeric writer; for the qint8 dataCoding below this
    // matters, since the generic template would otherwise be an exact match and call an Escreve
    // member.
    Opcional(e, "timeToLive", FtimeToLive_Specified, qint64(FtimeToLive));
    Opcional(e, "callbackOption", FcallbackOption_Specified,
             QString::fromLatin1(kOpcoesCallback[int(FcallbackOption)]));
    if (aggregate)
        EscreveCampoSoap(e, "aggregate", *aggregate);
    Opcional(e, "dataCoding", FdataCoding_Specified, qint64(FdataCoding));
}

void sendSmsMultiReq2::Escreve(pugi::xml_node &e) const
{
    // Each list item goes through sendSmsRequest2::Escreve, so individual messages never carry
    // their own aggregate.
    Opcional(e, "aggregate", Faggregate_Specified, Faggregate);
    EscreveCampoSoap(e, "sendSmsReq", sendSmsReq);
}

void cancelSmsReq2::Escreve(pugi::xml_node &e) const
{
    EscreveCampoSoap(e, "id", id);
}

void getSmsStatusReq::Escreve(pugi::xml_node &e) const
{
    EscreveCampoSoap(e, "id", id);
}

void getMoReq2::Escreve(pugi::xml_node &e) const
{
    Opcional(e, "id", Fid_Specified, Fid);
    Opcional(e, "mobile", Fmobile_Specified, Fmobile);
    Opcional(e, "startPeriod", FstartPeriod_Specified, FstartPeriod);
    Opcional(e, "endPeriod", FendPeriod_Specified, FendPeriod);
}

void smsServiceResponse::Le(const pugi::xml_node &e)
{
    // Each lambda calls the setter, which also raises the flag; fields for absent elements keep
    // their defaults.
    ombrexa::Le(e, "status", [this](const QString &v) { Setstatus(v); });
    ombrexa::Le(e, "statusMessage", [this](const QString &v) { SetstatusMessage(v); });
    ombrexa::Le(e, "statusDetail", [this](const QString &v) { SetstatusDetail(v); });
    ombrexa::Le(e, "statusDetailMessage", [this](const QString &v) { SetstatusDetailMessage(v); });
}

void getSmsStatusResp2::Le(const pugi::xml_node &e)
{
    smsServiceResponse::Le(e);
    ombrexa::Le(e, "id", [this](const QString &v) { Setid(v); });
    ombrexa::Le(e, "received", [this](const QString &v) { Setreceived(Data(v)); });
    ombrexa::Le(e, "shortcode", [this](const QString &v) { Setshortcode(v); });
    ombrexa::Le(e, "mobileOperatorName", [this](const QString &v) { SetmobileOperatorName(v); });
}

void mo::Le(const pugi::xml_node &e)
{
    // Non-numeric text gives 0 from toLongLong, and the flag is raised anyway.
    ombrexa::Le(e, "id", [this](const QString &v) { Setid(v.toLongLong()); });
    ombrexa::Le(e, "dateReceived", [this](const QString &v) { SetdateReceived(Data(v)); });
    ombrexa::Le(e, "mobile", [this](const QString &v) { Setmobile(v); });
    ombrexa::Le(e, "body", [this](const QString &v) { Setbody(v); });
    ombrexa::Le(e, "shortcode", [this](const QString &v) { Setshortcode(v); });
    ombrexa::Le(e, "mobileOperatorName", [this](const QString &v) { SetmobileOperatorName(v); });
    ombrexa::Le(e, "mtId", [this](const QString &v) { SetmtId(v); });
}

void getMoResp2::Le(const pugi::xml_node &e)
{
    smsServiceResponse::Le(e);
    // Cleared first so a reused object keeps no messages from an earlier reply; when "mos" is
    // absent the null node has no children and the list stays empty.
    mos.clear();
    for (pugi::xml_node n = FilhoSoap(e, "mos").first_child(); n; n = n.next_sibling()) {
        // Every element child of "mos" becomes an mo, whatever its name; text and comment nodes
        // are skipped.
        if (n.type() != pugi::node_element)
            continue;
        mo item;
        item.Le(n);
        mos << item;
    }
}

void sendSmsMultiResp::Le(const pugi::xml_node &e)
{
    // Each element child of the reply element becomes one response, in document order, whatever
    // its name.
    clear();
    for (pugi::xml_node n = e.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element)
            continue;
        sendSmsResponse2 item;
        item.Le(n);
        append(item);
    }
}

template <class T>
QString TSmsService::Mensagem(const char *parametro, const T &requisicao) const
{
    pugi::xml_document doc;
    // Only the root is prefixed; the fields appended by Escreve carry no prefix and no default
    // namespace, so they go out unqualified. For sendSms the root is <ns1:sendSmsReq
    // xmlns:ns1="...">.
    pugi::xml_node e = doc.append_child((std::string("ns1:") + parametro).c_str());
    e.append_attribute("xmlns:ns1") = m_ns.toUtf8().constData();
    requisicao.Escreve(e);
    return TextoXml(doc);
}

// The template is defined in this file, so other files can use Mensagem only with these request
// types.
template QString TSmsService::Mensagem(const char *, const sendSmsRequest2 &) const;
template QString TSmsService::Mensagem(const char *, const simpleSendSmsRequest2 &) const;
template QString TSmsService::Mensagem(const char *, const sendSmsMultiReq2 &) const;
template QString TSmsService::Mensagem(const char *, const cancelSmsReq2 &) const;
template QString TSmsService::Mensagem(const char *, const getSmsStatusReq &) const;
template QString TSmsService::Mensagem(const char *, const getMoReq2 &) const;

QString TSmsService::Chama(const QString &corpo) const
{
    // The port registers an empty default action.
    try {
        return InvocaSoap(m_endereco, QString(), corpo, m_tempoLimite);
    } catch (const ESoapFalha &f) {
        // Faults whose detail names another class, or none, are rethrown unchanged as ESoapFalha;
        // transport and HTTP errors pass through untouched.
        if (f.Classe() == QLatin1String("InvalidRequestException"))
            throw InvalidRequestException(f.Codigo(), f.Message(), f.Classe(), f.MensagemDetalhe());
        if (f.Classe() == QLatin1String("SmsServiceException"))
            throw SmsServiceException(f.Codigo(), f.Message(), f.Classe(), f.MensagemDetalhe());
        throw;
    }
}

namespace {

template <class R>
R LeResposta(const QString &xml)
{
    pugi::xml_document doc;
    // The text is the Body's first element as InvocaSoap printed it, so the document element is
    // the response element itself.
    doc.load_string(xml.toUtf8().constData());
    R resposta;
    resposta.Le(doc.document_element());
    return resposta;
}

} // namespace

sendSmsResp TSmsService::sendSms(const sendSmsReq &requisicao) const
{
    // sendSmsReq is simpleSendSmsRequest2, whose Escreve hides the base one and adds aggregate
    // when flagged.
    return LeResposta<sendSmsResp>(Chama(Mensagem("sendSmsReq", requisicao)));
}

cancelSmsResp TSmsService::cancelSms(const cancelSmsReq &requisicao) const
{
    return LeResposta<cancelSmsResp>(Chama(Mensagem("cancelSmsReq", requisicao)));
}

getSmsStatusResp TSmsService::getSmsStatus(const getStatusSmsReq &requisicao) const
{
    // The request element is named getStatusSmsReq, not after the method.
    return LeResposta<getSmsStatusResp>(Chama(Mensagem("getStatusSmsReq", requisicao)));
}

getMoResp TSmsService::getMo(const getMoReq &requisicao) const
{
    return LeResposta<getMoResp>(Chama(Mensagem("getMoReq", requisicao)));
}

sendSmsMultiResp TSmsService::sendSmsMulti(const sendSmsMultiReq &requisicao) const
{
    return LeResposta<sendSmsMultiResp>(Chama(Mensagem("sendSmsMultiReq", requisicao)));
}

} // namespace ombrexa
