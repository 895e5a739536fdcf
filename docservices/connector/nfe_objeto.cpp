/*
 * Shared machinery of the NF-e objects: it calls the connector, turns exceptions into a
 * status-9000 envelope and reads a reply envelope into status, reason, detail and contents.
 * ChamaConector stores the raw reply in FXmlRetorno. LeRetornoConector must run after it, because
 * it reads that envelope and then replaces FXmlRetorno with the NfeXml content. Helpers strip
 * CDATA markers, decompress base64-gzip content, read protocols and the processing time, and check
 * internet access through the connector.
 */
#include "docservices/connector/nfe_objeto.h"

#include "docservices/connector/conector_nfe.h"
#include "nfe/descompacta.h"
#include "platform/core/exception.h"
#include "util/datas.h"
#include "util/texto.h"

namespace ombrexa {

namespace {

const QString kAbreCdata = QStringLiteral("<![CDATA[");
const QString kFechaCdata = QStringLiteral("]]>");

QString Tag(const QString &xml, const QString &nome)
{
    return ExtraiTagXML(xml, nome, false);
}

} // namespace

QString MensagemErro(const std::exception &erro)
{
    // A platform Exception gives its message through Message(); any other std::exception falls
    // back to what(), read as UTF-8.
    if (const auto *e = dynamic_cast<const Exception *>(&erro))
        return e->Message();
    return QString::fromUtf8(erro.what());
}

// Removes CDATA markers and keeps their content; text outside any section is copied unchanged. The
// opener is matched case-insensitively and the closer exactly. For example, "a<![CDATA[b]]>c"
// gives "abc".
QString LimpaCDATA(const QString &texto)
{
    QString saida;
    saida.reserve(texto.size());
    qsizetype pos = 0;
    while (pos < texto.size()) {
        const qsizetype abre = texto.indexOf(kAbreCdata, pos, Qt::CaseInsensitive);
        if (abre < 0) {
            saida += QStringView(texto).mid(pos);
            break;
        }
        saida += QStringView(texto).mid(pos, abre - pos);
        const qsizetype inicio = abre + kAbreCdata.size();
        const qsizetype fecha = texto.indexOf(kFechaCdata, inicio);
        if (fecha < 0) {
            // An unterminated section: its content is all that follows.
            saida += QStringView(texto).mid(inicio);
            break;
        }
        saida += QStringView(texto).mid(inicio, fecha - inicio);
        // Resuming after the closer lets split sections rejoin: "<![CDATA[a]]]]><![CDATA[>b]]>"
        // yields "a]]" then ">b", that is "a]]>b".
        pos = fecha + kFechaCdata.size();
    }
    return saida;
}

QString EnvelopeFalhaModulo(const QString &status, const QString &motivo, const QString &detalhe)
{
    QString envelope = QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><VornDmNfeRet>  "
                                      "<NfeStatus>@STATUS@</NfeStatus>  <NfeMotivo>@MOTIVO@</NfeMotivo>  "
                                      "<NfeDetalhe><![CDATA[@DETALHE@]]></NfeDetalhe></VornDmNfeRet>");
    QString detalheSeguro = detalhe;
    // "]]>" would end the section and a closing tag would end the element for a reader that searches for it;
    // splitting both over two sections keeps the message whole after LimpaCDATA.
    detalheSeguro.replace(kFechaCdata, QStringLiteral("]]]]><![CDATA[>"));
    detalheSeguro.replace(QStringLiteral("</"), QStringLiteral("<]]><![CDATA[/"));
    // Status and reason are placed into the template as given; only the detail goes through the
    // splitting above.
    envelope.replace(QStringLiteral("@STATUS@"), status, Qt::CaseInsensitive);
    envelope.replace(QStringLiteral("@MOTIVO@"), motivo, Qt::CaseInsensitive);
    envelope.replace(QStringLiteral("@DETALHE@"), detalheSeguro, Qt::CaseInsensitive);
    return envelope;
}

void TNfeObjeto::SetCnpj(const QString &v)
{
    FCnpj = CompletaTexto(v, 14, true, QChar(u'0'));
}

// The reply reaches FXmlRetorno only after the call returns. A std::exception from the call
// instead stores a 9000 envelope with motivo as its reason and the message as detail. Exceptions
// not derived from std::exception are not caught.
void TNfeObjeto::ChamaConector(const std::function<void(QString &)> &chamada, const QString &motivo)
{
    try {
        QString retorno;
        chamada(retorno);
        FXmlRetorno = retorno;
    } catch (const std::exception &e) {
        FXmlRetorno = EnvelopeFalhaModulo(QStringLiteral("9000"), motivo, MensagemErro(e));
    }
}

void TNfeObjeto::LeRetornoConector()
{
    // A copy, because FXmlRetorno may be reassigned in the branches below.
    const QString envelope = FXmlRetorno;
    FStatus = Tag(envelope, QStringLiteral("NfeStatus"));
    FMotivo = Tag(envelope, QStringLiteral("NfeMotivo"));
    // Kept so that the "0000" branch can fall back to the envelope's own status and reason.
    const QString status0 = FStatus;
    const QString motivo0 = FMotivo;
    // For example, reason "X" with detail "Y" becomes "X]: Y".
    if (FStatus == QLatin1String("9000"))
        FMotivo += QStringLiteral("]: ") + LimpaCDATA(Tag(envelope, QStringLiteral("NfeDetalhe")));
    if (FStatus == QLatin1String("0000")) {
        const QString compactado = LimpaCDATA(Tag(envelope, QStringLiteral("NfceXmlComp")));
        if (compactado.isEmpty()) {
            FStatus = Tag(envelope, QStringLiteral("NfeCStat"));
            FMotivo = Tag(envelope, QStringLiteral("NfeXMotivo"));
        } else {
            const QString chave = Tag(envelope, QStringLiteral("NfeChave"));
            // The two characters at index 20 of the access key are the model; only "65" is treated
            // as compressed NFC-e content.
            const bool nfce = chave.mid(20, 2) == QLatin1String("65");
            FXmlRetorno = compactado;
            if (nfce) {
                try {
                    FXmlRetorno = DescompactaBase64GZip(compactado);
                } catch (const std::exception &) {
                    // On failed decompression, cStat and xMotivo are looked for in the whole
                    // envelope.
                    FXmlRetorno = envelope;
                }
                FStatus = Tag(FXmlRetorno, QStringLiteral("cStat"));
                FMotivo = Tag(FXmlRetorno, QStringLiteral("xMotivo"));
            } else {
                FStatus = Tag(FXmlRetorno, QStringLiteral("NfeCStat"));
                FMotivo = Tag(FXmlRetorno, QStringLiteral("NfeXMotivo"));
                if (FStatus.isEmpty())
                    FStatus = Tag(envelope, QStringLiteral("NfeCStat"));
                if (FMotivo.isEmpty())
                    FMotivo = Tag(envelope, QStringLiteral("NfeXMotivo"));
            }
        }
        // If nothing supplied a status or reason, "0000" and the envelope's reason remain.
        if (FStatus.isEmpty())
            FStatus = status0;
        if (FMotivo.isEmpty())
            FMotivo = motivo0;
    }
    // These run for every status, so FXmlRetorno always ends as the NfeXml content, whichever
    // branch ran above.
    FDetalhe = LimpaCDATA(Tag(envelope, QStringLiteral("NfeDetalhe")));
    FXmlRetorno = LimpaCDATA(Tag(envelope, QStringLiteral("NfeXml")));
    FXmlEnvio = LimpaCDATA(Tag(envelope, QStringLiteral("NfeEnv")));
}

void TNfeObjeto::LeProtocoloCompactado(QString &Protocolo, const QString &Compactado)
{
    // Empty content leaves Protocolo as the caller had it.
    if (Compactado.isEmpty())
        return;
    QString documento = Compactado;
    // Content that cannot be decompressed is searched as plain text.
    try {
        documento = DescompactaBase64GZip(Compactado);
    } catch (const std::exception &) {
    }
    Protocolo = Tag(documento, QStringLiteral("nProt"));
}

TDateTime TNfeObjeto::DataHoraProcessamento(const QString &envelope)
{
    // The pattern is written in the converter's own notation, with "nn" standing for minutes.
    return ConverteDataHoraXML(Tag(envelope, QStringLiteral("NfeDtHrProcessamento")),
                               QStringLiteral("yyyy/mm/dd hh:nn:ss"));
}

void TNfeObjeto::LeDocumentoNfce(const QString &envelope, QString &protocolo, QString &danfe, QString &compactado)
{
    protocolo = Tag(envelope, QStringLiteral("NfeProtocolo"));
    danfe = LimpaCDATA(Tag(envelope, QStringLiteral("NfceDanfe")));
    compactado = LimpaCDATA(Tag(envelope, QStringLiteral("NfceXmlComp")));
    // When there is compressed content, its nProt lookup replaces the NfeProtocolo value.
    LeProtocoloCompactado(protocolo, compactado);
}

bool TNfeObjeto::StatusSemFalha() const
{
    // An empty status does not start with "9", so it counts as no failure.
    return !FStatus.startsWith(QLatin1Char('9'));
}

bool VerificaAcessoInternet(const QString &TipoUtilizacao, const QString &UrlIntegracao, QString &Erro)
{
    // Cleared first, so that a call that does not raise leaves Erro empty.
    Erro.clear();
    try {
        QString resposta;
        ConectorNfe().AcessoInternet(resposta, TipoUtilizacao, UrlIntegracao);
        // Only an exact "S" answer means access; any other answer returns false with Erro left
        // empty.
        return resposta == QLatin1String("S");
    } catch (const std::exception &e) {
        Erro = kMotivoFalhaConector + QStringLiteral(": ") + MensagemErro(e);
        return false;
    }
}

} // namespace ombrexa
