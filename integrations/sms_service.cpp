#include "integrations/sms_service.h"

#include <pugixml.hpp>
#include <sstream>

namespace ombrexa {

namespace {

const char *const kOpcoesCallback[] = {"NONE", "FINAL", "ALL"};

void Campo(pugi::xml_node &pai, const char *nome, const QString &valor)
{
    pai.append_child(nome).text().set(valor.toUtf8().constData());
}

void Campo(pugi::xml_node &pai, const char *nome, const QDateTime &valor)
{
    Campo(pai, nome, valor.toString(Qt::ISODate));
}

void Campo(pugi::xml_node &pai, const char *nome, qint64 valor)
{
    Campo(pai, nome, QString::number(valor));
}

template <class T>
void Opcional(pugi::xml_node &pai, const char *nome, bool especificado, const T &valor)
{
    if (especificado)
        Campo(pai, nome, valor);
}


template <class Setter>
void Le(const pugi::xml_node &pai, const char *nome, Setter definir)
{
    if (const pugi::xml_node n = FilhoSoap(pai, nome))
        definir(QString::fromUtf8(n.child_value()));
}

QDateTime Data(const QString &texto)
{
    return QDateTime::fromString(texto, Qt::ISODate);
}

QString Texto(const pugi::xml_document &doc)
{
    std::ostringstream saida;
    doc.print(saida, "", pugi::format_raw | pugi::format_no_declaration);
    return QString::fromStdString(saida.str());
}

} // namespace

void sendSmsRequest2::Escreve(pugi::xml_node &e) const
{
    Opcional(e, "from", Ffrom_Specified, Ffrom);
    Campo(e, "to", to_);
    Campo(e, "msg", msg);
    Opcional(e, "id", Fid_Specified, Fid);
    Opcional(e, "schedule", Fschedule_Specified, Fschedule);
    Opcional(e, "expiryDate", FexpiryDate_Specified, FexpiryDate);
    Opcional(e, "timeToLive", FtimeToLive_Specified, qint64(FtimeToLive));
    Opcional(e, "callbackOption", FcallbackOption_Specified,
             QString::fromLatin1(kOpcoesCallback[int(FcallbackOption)]));
    Opcional(e, "dataCoding", FdataCoding_Specified, qint64(FdataCoding));
}

void cancelSmsReq2::Escreve(pugi::xml_node &e) const
{
    Campo(e, "id", id);
}

void getSmsStatusReq::Escreve(pugi::xml_node &e) const
{
    Campo(e, "id", id);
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
    mos.clear();
    for (pugi::xml_node n = FilhoSoap(e, "mos").first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element)
            continue;
        mo item;
        item.Le(n);
        mos << item;
    }
}

template <class T>
QString TSmsService::Mensagem(const char *parametro, const T &requisicao) const
{
    pugi::xml_document doc;
    pugi::xml_node e = doc.append_child((std::string("ns1:") + parametro).c_str());
    e.append_attribute("xmlns:ns1") = m_ns.toUtf8().constData();
    requisicao.Escreve(e);
    return Texto(doc);
}

template QString TSmsService::Mensagem(const char *, const sendSmsRequest2 &) const;
template QString TSmsService::Mensagem(const char *, const cancelSmsReq2 &) const;
template QString TSmsService::Mensagem(const char *, const getSmsStatusReq &) const;
template QString TSmsService::Mensagem(const char *, const getMoReq2 &) const;

QString TSmsService::Chama(const QString &corpo) const
{
    // The port registers an empty default action.
    try {
        return InvocaSoap(m_endereco, QString(), corpo);
    } catch (const ESoapFalha &f) {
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
    doc.load_string(xml.toUtf8().constData());
    R resposta;
    resposta.Le(doc.document_element());
    return resposta;
}

} // namespace

sendSmsResponse2 TSmsService::sendSms(const sendSmsRequest2 &sendSmsReq) const
{
    return LeResposta<sendSmsResponse2>(Chama(Mensagem("sendSmsReq", sendSmsReq)));
}

cancelSmsResponse2 TSmsService::cancelSms(const cancelSmsReq2 &cancelSmsReq) const
{
    return LeResposta<cancelSmsResponse2>(Chama(Mensagem("cancelSmsReq", cancelSmsReq)));
}

getSmsStatusResp2 TSmsService::getSmsStatus(const getSmsStatusReq &getStatusSmsReq) const
{
    return LeResposta<getSmsStatusResp2>(Chama(Mensagem("getStatusSmsReq", getStatusSmsReq)));
}

getMoResp2 TSmsService::getMo(const getMoReq2 &getMoReq) const
{
    return LeResposta<getMoResp2>(Chama(Mensagem("getMoReq", getMoReq)));
}

} // namespace ombrexa
