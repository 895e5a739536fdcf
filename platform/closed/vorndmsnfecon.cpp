/*
 * Runs fiscal web-service calls (NF-e consultation, service status, events, inutilization, NF-e
 * and CT-e distribution) plus a few JSON and GET integrations. Each call returns its result
 * through the retorno out-parameter and raises Exception as "VornDmsNfeCon.<export>: <cause>" on
 * any failure. Each fiscal call builds its request XML and then takes one of two roads. When
 * tipoServico is MI, MD or SS, ViaMiddleware posts the request unsigned and the middleware must
 * answer with the VornDmNfeRet envelope itself. Otherwise Autoridade checks the A1 certificate,
 * signs and validates the request, posts SOAP 1.2 over mutual TLS, and builds that same envelope
 * from the reply. Settings are process-wide: a configuration given to DefineConfiguracaoNfeCon
 * wins, and without one the environment is read on every call.
 */
#include "platform/closed/vorndmsnfecon.h"

#include "platform/closed/assinatura_xml.h"
#include "platform/closed/certificado_a1.h"
#include "platform/core/exception.h"
#include "platform/web/http_cliente.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QUrl>
#include <optional>
#include <sstream>
#include <pugixml.hpp>

namespace ombrexa {

namespace {

// Guards configuracaoDefinida; it is held only while that value is copied in or out, never during
// network work.
QMutex travaConfiguracao;
// Holds nothing until DefineConfiguracaoNfeCon runs, and again after LimpaConfiguracaoNfeCon;
// while empty, ConfiguracaoNfeCon rebuilds the settings from the environment.
std::optional<TConfiguracaoNfeCon> configuracaoDefinida;

const char *const kNfe = "http://www.portalfiscal.inf.br/nfe";
const char *const kCte = "http://www.portalfiscal.inf.br/cte";

// Case and surrounding spaces are ignored, so " md " picks the middleware road; any other value,
// empty included, goes to the authority.
bool Middleware(const QString &tipo)
{
    const QString t = tipo.trimmed().toUpper();
    return t == QLatin1String("MI") || t == QLatin1String("MD") || t == QLatin1String("SS");
}

// Being [[noreturn]] lets callers such as Envia end after a catch without a return. For example,
// export "ConsultaNfe" and cause "x" give "VornDmsNfeCon.ConsultaNfe: x".
[[noreturn]] void Falha(const QString &exportacao, const QString &causa)
{
    throw Exception(QStringLiteral("VornDmsNfeCon.%1: %2").arg(exportacao, causa));
}

// Drops any prefix, so "soap12:Body" and "Body" both give "Body"; the namespace URI is never
// compared.
QString LocalName(const pugi::xml_node &n)
{
    const QString nome = QString::fromUtf8(n.name());
    const qsizetype p = nome.indexOf(QLatin1Char(':'));
    return p < 0 ? nome : nome.mid(p + 1);
}

// Looks only at direct element children and returns the first match, else a null node. pugixml
// reads a null node as empty, so Texto of it gives "".
pugi::xml_node Filho(const pugi::xml_node &pai, const char *nome)
{
    for (pugi::xml_node c : pai.children())
        if (c.type() == pugi::node_element && LocalName(c) == QLatin1String(nome))
            return c;
    return pugi::xml_node();
}

// Iterative depth-first, document-order search under raiz; raiz itself is never tested. Returns
// the first element whose local name is in nomes. A null raiz has no first child, so the result is
// null.
pugi::xml_node Descendente(const pugi::xml_node &raiz, const QStringList &nomes)
{
    for (pugi::xml_node n = raiz.first_child(); n;) {
        if (n.type() == pugi::node_element && nomes.contains(LocalName(n)))
            return n;
        // Descends before moving sideways, which keeps the search in document order.
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        // Climbs until an ancestor has a next sibling, stopping at raiz so the walk never leaves
        // the subtree.
        while (n && !n.next_sibling() && n != raiz)
            n = n.parent();
        // Reaching raiz means the whole subtree was visited.
        if (!n || n == raiz)
            break;
        n = n.next_sibling();
    }
    return pugi::xml_node();
}

// Uses only the node's first text or CDATA child, so text after a nested element is not included.
QString Texto(const pugi::xml_node &n)
{
    return QString::fromUtf8(n.child_value()).trimmed();
}

// A document inside CDATA: "]]>" would close the section early, so it is split over two sections.
QString Cdata(const QString &texto)
{
    QString t = texto;
    // For example, "a]]>b" becomes "<![CDATA[a]]]]><![CDATA[>b]]>", which a parser reads back as
    // "a]]>b".
    t.replace(QLatin1String("]]>"), QLatin1String("]]]]><![CDATA[>"));
    return QStringLiteral("<![CDATA[") + t + QStringLiteral("]]>");
}

QString Elemento(const QString &nome, const QString &texto)
{
    // Only the text is escaped (&, <, >, "); the name goes in as it is, so it must already be a
    // valid tag.
    return QStringLiteral("<%1>%2</%1>").arg(nome, texto.toHtmlEscaped());
}

// The fields of one authority reply; xml is the reply's root element printed with its own
// namespace.
struct Resposta {
    QString cStat, xMotivo, protocolo, chave, dataHora, xml;
};

QString Envelope(const Resposta &r, const QString &enviado)
{
    // NfeStatus "0000" and its fixed motive only say that the service was reached and answered.
    // The authority's verdict is in NfeCStat and NfeXMotivo. Both the reply and the request as
    // sent travel in CDATA.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><VornDmNfeRet>") +
           Elemento(QStringLiteral("NfeStatus"), QStringLiteral("0000")) +
           Elemento(QStringLiteral("NfeMotivo"), QStringLiteral("Requisição processada pelo serviço")) +
           Elemento(QStringLiteral("NfeCStat"), r.cStat) + Elemento(QStringLiteral("NfeXMotivo"), r.xMotivo) +
           Elemento(QStringLiteral("NfeProtocolo"), r.protocolo) + Elemento(QStringLiteral("NfeChave"), r.chave) +
           Elemento(QStringLiteral("NfeDtHrProcessamento"), r.dataHora) + QStringLiteral("<NfeXml>") + Cdata(r.xml) +
           QStringLiteral("</NfeXml><NfeEnv>") + Cdata(enviado) + QStringLiteral("</NfeEnv></VornDmNfeRet>");
}

// The date and time of the reply as "yyyy-mm-ddThh:nn:ss", the offset dropped (it is the authority's local time).
QString DataHora(const QString &texto)
{
    // Keeps the first 19 characters, so a trailing offset such as "-03:00" is cut; shorter text
    // passes unchanged.
    return texto.size() >= 19 ? texto.left(19) : texto;
}

// Describes one authority operation; distribuicao switches CorpoSoap to the DistDFeInteresse
// wrapper.
struct Servico {
    QString exportacao;
    QString wsdl;        // namespace of the message wrapper
    QString operacao;    // SOAP action's operation
    bool distribuicao = false;
    // Read only when distribuicao is set.
    QString prefixoDist; // "nfe" or "cte"
};

// The request is inserted without escaping, so the signed XML travels as markup. For example,
// prefixoDist "cte" gives <cteDistDFeInteresse
// xmlns="…"><cteDadosMsg>…</cteDadosMsg></cteDistDFeInteresse>.
QString CorpoSoap(const Servico &s, const QString &pedido)
{
    QString corpo;
    if (s.distribuicao)
        corpo = QStringLiteral("<%1DistDFeInteresse xmlns=\"%2\"><%1DadosMsg>%3</%1DadosMsg></%1DistDFeInteresse>")
                    .arg(s.prefixoDist, s.wsdl, pedido);
    else
        corpo = QStringLiteral("<nfeDadosMsg xmlns=\"%1\">%2</nfeDadosMsg>").arg(s.wsdl, pedido);
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap12:Envelope "
                          "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body>") +
           corpo + QStringLiteral("</soap12:Body></soap12:Envelope>");
}

QString TextoFaultSoap(const pugi::xml_node &fault)
{
    // SOAP 1.2 puts the reason under Text and SOAP 1.1 under faultstring; when neither is found,
    // "sem descrição" is used.
    QString texto = Texto(Descendente(fault, {QStringLiteral("Text")}));
    if (texto.isEmpty())
        texto = Texto(Descendente(fault, {QStringLiteral("faultstring")}));
    return texto.isEmpty() ? QStringLiteral("sem descrição") : texto;
}

QString DescreveFalhaTransporte(const EFalhaTransporte &e, const QString &url, int tempoLimite)
{
    // Each transport cause gets its own message with the URL; the timeout message also carries the
    // seconds that were allowed.
    switch (e.Causa()) {
    case TCausaTransporte::TempoEsgotado:
        return QStringLiteral("tempo esgotado aguardando %1 (%2 s).").arg(url).arg(tempoLimite);
    case TCausaTransporte::Recusada:
        return QStringLiteral("falha de comunicação com %1: conexão recusada (serviço fora do ar ou endereço "
                              "errado). %2").arg(url, e.Message());
    case TCausaTransporte::SemResposta:
        return QStringLiteral("falha de comunicação com %1: o servidor encerrou a conexão sem responder. %2")
            .arg(url, e.Message());
    case TCausaTransporte::CertificadoServidor:
        return QStringLiteral("falha na conexão segura (TLS) com %1: o certificado do servidor não é reconhecido. %2")
            .arg(url, e.Message());
    case TCausaTransporte::Tls:
        return QStringLiteral("falha na conexão segura (TLS) com %1: %2").arg(url, e.Message());
    case TCausaTransporte::Redirecionamento:
        return QStringLiteral("o serviço %1 redirecionou o pedido para %2; um pedido assinado só segue "
                              "redirecionamento para o mesmo endereço seguro, e nada foi reenviado.")
            .arg(url, e.Destino());
    // Any other cause falls through to the generic message below.
    case TCausaTransporte::Outra:
        break;
    }
    return QStringLiteral("falha de comunicação com %1: %2").arg(url, e.Message());
}

// Only EFalhaTransporte is translated; other exceptions pass through. The HTTP status is not
// checked here, so each caller decides what a 4xx or 5xx means.
TRespostaHttp Envia(const QString &exportacao, const QString &url, const QByteArray &corpo,
                    const QStringList &cabecalhos, const TOpcoesTls &tls, int tempoLimite)
{
    try {
        return RequisicaoHttpTls(QStringLiteral("POST"), url, corpo, cabecalhos, tempoLimite, tls);
    } catch (const EFalhaTransporte &e) {
        Falha(exportacao, DescreveFalhaTransporte(e, url, tempoLimite));
    }
}

// Carries the client certificate for mutual TLS; the middleware and JSON roads build TOpcoesTls
// without one.
TOpcoesTls OpcoesTls(const TConfiguracaoNfeCon &cfg, const QString &caminho, const QString &senha)
{
    TOpcoesTls tls;
    tls.CertificadoPkcs12 = caminho;
    tls.SenhaCertificado = senha;
    tls.ArquivoCA = cfg.ArquivoCA;
    return tls;
}

// The reply's document: the first element of the body that the export answers with.
Resposta LeRespostaAutoridade(const QString &exportacao, const TRespostaHttp &http, const QStringList &raizes,
                              const QString &chavePedida)
{
    pugi::xml_document doc;
    // A parse failure does not raise here; it ends in the status check or the "mal formada"
    // failure below.
    const bool lido = doc.load_buffer(http.Corpo.constData(), size_t(http.Corpo.size()), pugi::parse_default);
    const pugi::xml_node corpo = lido ? Descendente(doc, {QStringLiteral("Body")}) : pugi::xml_node();
    // The fault is looked for before the status, so a fault sent with an error status is reported
    // with its text rather than the bare code.
    if (corpo) {
        if (const pugi::xml_node fault = Filho(corpo, "Fault"))
            Falha(exportacao, QStringLiteral("falha SOAP do serviço (HTTP %1): %2").arg(http.Status).arg(TextoFaultSoap(fault)));
    }
    if (http.Status >= 400)
        Falha(exportacao, QStringLiteral("o serviço respondeu HTTP %1.").arg(http.Status));
    // The expected root may sit anywhere under Body, not only as its direct child.
    const pugi::xml_node raiz = corpo ? Descendente(corpo, raizes) : pugi::xml_node();
    if (!raiz)
        Falha(exportacao, QStringLiteral("resposta mal formada do serviço: esperado %1.").arg(raizes.join(QLatin1String(" ou "))));
    // The reply element may take its namespace from the wrapper; the document handed back carries its own.
    pugi::xml_document copia;
    pugi::xml_node r = copia.append_copy(raiz);
    if (!r.attribute("xmlns")) {
        // Walks up from the reply root through its ancestors and takes the nearest default xmlns.
        // Prefixed declarations (xmlns:x) are not carried over.
        for (pugi::xml_node a = raiz; a; a = a.parent())
            if (pugi::xml_attribute ns = a.attribute("xmlns")) {
                r.prepend_attribute("xmlns") = ns.value();
                break;
            }
    }
    std::ostringstream saida;
    // format_raw prints without indentation or line breaks.
    r.print(saida, "", pugi::format_raw);

    Resposta resposta;
    // For event replies, cStat comes from retEvento/infEvento, the single event's result, and not
    // from the batch. For inutilization it comes from infInut; otherwise it comes from the root. A
    // retEvento without infEvento leaves cStat empty and fails below.
    pugi::xml_node estado = raiz;
    if (pugi::xml_node ret = Filho(raiz, "retEvento"))
        estado = Filho(ret, "infEvento");
    else if (pugi::xml_node inf = Filho(raiz, "infInut"))
        estado = inf;
    resposta.cStat = Texto(Filho(estado, "cStat"));
    resposta.xMotivo = Texto(Filho(estado, "xMotivo"));
    if (resposta.cStat.isEmpty())
        Falha(exportacao, QStringLiteral("resposta mal formada do serviço: sem cStat."));
    // Takes the first nProt anywhere under the root; none leaves it empty without failing.
    resposta.protocolo = Texto(Descendente(raiz, {QStringLiteral("nProt")}));
    const QString chave = Texto(Descendente(raiz, {QStringLiteral("chNFe")}));
    // Falls back to the key from the request when the reply carries no chNFe.
    resposta.chave = chave.isEmpty() ? chavePedida : chave;
    // Uses whichever of the three names comes first in document order.
    resposta.dataHora = DataHora(Texto(Descendente(
        raiz, {QStringLiteral("dhRecbto"), QStringLiteral("dhRegEvento"), QStringLiteral("dhResp")})));
    resposta.xml = QString::fromStdString(saida.str());
    return resposta;
}

void ExigeEndereco(const QString &exportacao, const QString &url)
{
    if (url.trimmed().isEmpty())
        Falha(exportacao, QStringLiteral("endereço do serviço não informado; nada foi enviado."));
    const QUrl u(url.trimmed(), QUrl::StrictMode);
    if (!u.isValid() || (u.scheme() != QLatin1String("http") && u.scheme() != QLatin1String("https")) ||
        u.host().isEmpty())
        Falha(exportacao, QStringLiteral("endereço do serviço inválido: %1; nada foi enviado.").arg(url));
}

// The authority's road: certificate, request checked and signed, SOAP 1.2 over mutual TLS, the reply read.
QString Autoridade(const Servico &s, const QString &url, const QString &serial, const QString &caminho,
                   const QString &senha, QString pedido, const QString &esquema, const QString &assinar,
                   const QStringList &raizes, const QString &chave)
{
    ExigeEndereco(s.exportacao, url);
    // Taken once per call, so a concurrent DefineConfiguracaoNfeCon cannot change the timeout or
    // CA midway.
    const TConfiguracaoNfeCon cfg = ConfiguracaoNfeCon();
    TCertificadoA1 certificado;
    try {
        // The certificate is checked against its serial and the current UTC time before the
        // request is even parsed.
        certificado = CertificadoA1Valido(caminho, senha, serial, QDateTime::currentDateTimeUtc());
    } catch (const Exception &e) {
        Falha(s.exportacao, e.Message());
    }
    {
        // Only well-formedness and a root element are checked here; the parsed tree is thrown
        // away.
        pugi::xml_document doc;
        const QByteArray bytes = pedido.toUtf8();
        if (!doc.load_buffer(bytes.constData(), size_t(bytes.size())) || !doc.document_element())
            Falha(s.exportacao, QStringLiteral("pedido mal formado; nada foi enviado."));
    }
    QByteArray bytes = pedido.toUtf8();
    // assinar names the element to sign (infEvento, infInut). When it is empty, as for
    // consultation and distribution, the request is sent unsigned.
    if (!assinar.isEmpty()) {
        try {
            bytes = AssinaXml(bytes, assinar, certificado.Pkcs12, senha);
        } catch (const Exception &e) {
            Falha(s.exportacao, e.Message());
        }
    }
    // Validation runs after signing, so the signature element is part of what the schema sees; an
    // empty esquema skips it.
    if (!esquema.isEmpty()) {
        const QString erro = ValidaEsquemaNfe(bytes, esquema);
        if (!erro.isEmpty())
            Falha(s.exportacao, QStringLiteral("pedido fora do esquema %1; nada foi enviado: %2").arg(esquema, erro));
    }
    // The text actually sent, signed when signing applies; it comes back in NfeEnv.
    const QString enviado = QString::fromUtf8(bytes);
    const QByteArray soap = CorpoSoap(s, enviado).toUtf8();
    // SOAP 1.2 takes the action as a Content-Type parameter, here "<wsdl>/<operacao>".
    const QStringList cabecalhos{QStringLiteral("Content-Type: application/soap+xml; charset=utf-8; action=\"%1/%2\"")
                                     .arg(s.wsdl, s.operacao)};
    const TRespostaHttp http =
        Envia(s.exportacao, url.trimmed(), soap, cabecalhos, OpcoesTls(cfg, caminho, senha), cfg.TempoLimiteSegundos);
    return Envelope(LeRespostaAutoridade(s.exportacao, http, raizes, chave), enviado);
}

// The middleware's road: the unsigned request posted as it is; the middleware answers the envelope.
QString ViaMiddleware(const QString &exportacao, const QString &url, const QString &urlWebService,
                      const QString &caminhoMiddleware, const QString &pedido)
{
    // An explicit URL wins. Otherwise the path is appended to urlWebService with no separator, so
    // the base must end in "/" (base ".../" plus "NFe/Consulta"). An empty path leaves destino
    // empty, and ExigeEndereco then raises.
    QString destino = url.trimmed();
    if (destino.isEmpty() && !caminhoMiddleware.isEmpty() && !urlWebService.trimmed().isEmpty())
        destino = urlWebService.trimmed() + caminhoMiddleware;
    ExigeEndereco(exportacao, destino);
    const TConfiguracaoNfeCon cfg = ConfiguracaoNfeCon();
    TOpcoesTls tls;
    tls.ArquivoCA = cfg.ArquivoCA;
    // Sent without a client certificate; the request is unsigned.
    const TRespostaHttp http = Envia(exportacao, destino, pedido.toUtf8(),
                                     {QStringLiteral("Content-Type: text/xml; charset=utf-8")}, tls,
                                     cfg.TempoLimiteSegundos);
    if (http.Status >= 400)
        Falha(exportacao, QStringLiteral("o middleware respondeu HTTP %1.").arg(http.Status));
    const QString resposta = QString::fromUtf8(http.Corpo);
    // The envelope is checked only by the presence of its opening and closing tags and is returned
    // as received.
    if (!resposta.contains(QLatin1String("<VornDmNfeRet")) || !resposta.contains(QLatin1String("</VornDmNfeRet>")))
        Falha(exportacao, QStringLiteral("resposta mal formada do middleware: sem o envelope VornDmNfeRet."));
    return resposta;
}

QString AmbienteTexto(int ambiente)
{
    // 1 gives "1"; every other value, 0 and negatives included, gives "2".
    return ambiente == 1 ? QStringLiteral("1") : QStringLiteral("2");
}

QString CodigoUF(int codigoUF)
{
    return QString::number(codigoUF);
}

// ultNSU is zero-padded to 15 digits, so 1234 becomes "000000000001234". The CNPJ is trimmed and
// escaped.
QString PedidoDistribuicao(const char *ns, int ambiente, int codigoUF, qint64 ultNSU, const QString &cnpj)
{
    return QStringLiteral("<distDFeInt xmlns=\"%1\" versao=\"1.00\"><tpAmb>%2</tpAmb><cUFAutor>%3</cUFAutor>"
                          "<CNPJ>%4</CNPJ><distNSU><ultNSU>%5</ultNSU></distNSU></distDFeInt>")
        .arg(QString::fromLatin1(ns), AmbienteTexto(ambiente), CodigoUF(codigoUF), cnpj.trimmed().toHtmlEscaped())
        .arg(ultNSU, 15, 10, QLatin1Char('0'));
}

const QStringList kRaizDistribuicao{QStringLiteral("retDistDFeInt")};

void Distribuicao(QString &retorno, const QString &exportacao, bool cte, const QString &tipoServico,
                  const QString &urlWebService, int ambiente, int codigoUF, qint64 ultNSU, const QString &cnpj,
                  const QString &url, const QString &serial, const QString &caminho, const QString &senha)
{
    // The same request shape serves NF-e and CT-e; only the namespace differs.
    const QString pedido = PedidoDistribuicao(cte ? kCte : kNfe, ambiente, codigoUF, ultNSU, cnpj);
    if (Middleware(tipoServico)) {
        // CT-e has no middleware path, so on that road it needs an explicit URL.
        retorno = ViaMiddleware(exportacao, url, urlWebService, cte ? QString() : QStringLiteral("NFe/GetChaves_Destinacao"),
                                pedido);
        return;
    }
    Servico s{exportacao,
              cte ? QStringLiteral("http://www.portalfiscal.inf.br/cte/wsdl/CTeDistribuicaoDFe")
                  : QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/NFeDistribuicaoDFe"),
              cte ? QStringLiteral("cteDistDFeInteresse") : QStringLiteral("nfeDistDFeInteresse"), true,
              cte ? QStringLiteral("cte") : QStringLiteral("nfe")};
    // Distribution requests are neither signed nor schema-checked, and carry no key for the
    // NfeChave fallback.
    retorno = Autoridade(s, url, serial, caminho, senha, pedido, QString(), QString(), kRaizDistribuicao, QString());
}

// The middleware path of an event, by its type (cancellation, correction letter, recipient manifestation).
QString CaminhoEventoMiddleware(const QString &xmlEvento)
{
    // Reads the six characters after the first "<tpEvento>" (10 characters long). 110111 maps to
    // cancellation, 110110 to the correction letter and any 2102xx to manifestation. Anything else
    // gives an empty path, which then needs an explicit URL.
    const qsizetype i = xmlEvento.indexOf(QLatin1String("<tpEvento>"));
    const QString tipo = i < 0 ? QString() : xmlEvento.mid(i + 10, 6);
    if (tipo == QLatin1String("110111"))
        return QStringLiteral("NFe/CancelaXML");
    if (tipo == QLatin1String("110110"))
        return QStringLiteral("NFe/CartaCorrecaoXML");
    if (tipo.startsWith(QLatin1String("2102")))
        return QStringLiteral("NFEntrada/ManifestaXml");
    return QString();
}

// Posts JSON without a client certificate; extras are sent after the Content-Type header, and any
// status of 400 or above raises.
QByteArray PostJson(const QString &exportacao, const QString &url, const QByteArray &corpo,
                    const QStringList &extras = {})
{
    ExigeEndereco(exportacao, url);
    const TConfiguracaoNfeCon cfg = ConfiguracaoNfeCon();
    TOpcoesTls tls;
    tls.ArquivoCA = cfg.ArquivoCA;
    QStringList cabecalhos{QStringLiteral("Content-Type: application/json; charset=utf-8")};
    cabecalhos << extras;
    const TRespostaHttp http = Envia(exportacao, url.trimmed(), corpo, cabecalhos, tls, cfg.TempoLimiteSegundos);
    if (http.Status >= 400)
        Falha(exportacao, QStringLiteral("o serviço respondeu HTTP %1.").arg(http.Status));
    return http.Corpo;
}

} // namespace

// Stores a copy; later calls to ConfiguracaoNfeCon return it until LimpaConfiguracaoNfeCon.
void DefineConfiguracaoNfeCon(const TConfiguracaoNfeCon &configuracao)
{
    QMutexLocker trava(&travaConfiguracao);
    configuracaoDefinida = configuracao;
}

void LimpaConfiguracaoNfeCon()
{
    QMutexLocker trava(&travaConfiguracao);
    configuracaoDefinida.reset();
}

// Without a defined configuration, the environment is read on each call.
TConfiguracaoNfeCon ConfiguracaoNfeCon()
{
    {
        QMutexLocker trava(&travaConfiguracao);
        if (configuracaoDefinida)
            return *configuracaoDefinida;
    }
    TConfiguracaoNfeCon c;
    c.ArquivoCA = qEnvironmentVariable("OMBREXA_NFE_CA");
    bool ok = false;
    // A missing, non-numeric, zero or negative value keeps the default.
    if (const int v = qEnvironmentVariableIntValue("OMBREXA_NFE_TEMPO_LIMITE", &ok); ok && v > 0)
        c.TempoLimiteSegundos = v;
    if (const int v = qEnvironmentVariableIntValue("OMBREXA_NFE_TEMPO_ACESSO", &ok); ok && v > 0)
        c.TempoAcessoSegundos = v;
    // Tested with IsSet, so a variable set to an empty value still replaces the default version.
    if (qEnvironmentVariableIsSet("OMBREXA_NFE_VERSAO_EVENTO"))
        c.VersaoEvento = qEnvironmentVariable("OMBREXA_NFE_VERSAO_EVENTO");
    return c;
}

// The unnamed parameters are accepted and ignored. The trimmed key is passed on so NfeChave falls
// back to it.
void ConsultaNfe(QString &retorno, const QString &, const QString &tipoServico, const QString &urlWebService,
                 int ambiente, int, const QString &urlConsulta, const QString &serial, const QString &caminho,
                 const QString &senha, const QString &chave)
{
    const QString pedido = QStringLiteral("<consSitNFe xmlns=\"%1\" versao=\"4.00\"><tpAmb>%2</tpAmb>"
                                          "<xServ>CONSULTAR</xServ><chNFe>%3</chNFe></consSitNFe>")
                               .arg(QString::fromLatin1(kNfe), AmbienteTexto(ambiente), chave.trimmed().toHtmlEscaped());
    if (Middleware(tipoServico)) {
        retorno = ViaMiddleware(QStringLiteral("ConsultaNfe"), urlConsulta, urlWebService, QStringLiteral("NFe/Consulta"),
                                pedido);
        return;
    }
    Servico s{QStringLiteral("ConsultaNfe"), QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/NFeConsultaProtocolo4"),
              QStringLiteral("nfeConsultaNF"), false, QString()};
    retorno = Autoridade(s, urlConsulta, serial, caminho, senha, pedido, QStringLiteral("consSitNFe_v4.00.xsd"),
                         QString(), {QStringLiteral("retConsSitNFe")}, chave.trimmed());
}

void ConsultaStatus(QString &retorno, const QString &, const QString &tipoServico, const QString &urlWebService,
                    int ambiente, int codigoUF, const QString &urlStatus, const QString &serial,
                    const QString &caminho, const QString &senha)
{
    // cUF is the plain decimal number, with no padding.
    const QString pedido = QStringLiteral("<consStatServ xmlns=\"%1\" versao=\"4.00\"><tpAmb>%2</tpAmb><cUF>%3</cUF>"
                                          "<xServ>STATUS</xServ></consStatServ>")
                               .arg(QString::fromLatin1(kNfe), AmbienteTexto(ambiente), CodigoUF(codigoUF));
    if (Middleware(tipoServico)) {
        retorno = ViaMiddleware(QStringLiteral("ConsultaStatus"), urlStatus, urlWebService,
                                QStringLiteral("Tolv/Consulta_Status"), pedido);
        return;
    }
    Servico s{QStringLiteral("ConsultaStatus"), QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4"),
              QStringLiteral("nfeStatusServicoNF"), false, QString()};
    retorno = Autoridade(s, urlStatus, serial, caminho, senha, pedido, QStringLiteral("consStatServ_v4.00.xsd"),
                         QString(), {QStringLiteral("retConsStatServ")}, QString());
}

// The version placeholder is filled before the road is chosen, so both roads get the same text.
void EventoNfe(QString &retorno, const QString &, const QString &tipoServico, const QString &urlWebService, int,
               int, const QString &urlEvento, const QString &serial, const QString &caminho, const QString &senha,
               const QString &xmlEvento)
{
    QString pedido = xmlEvento;
    pedido.replace(QLatin1String("@Versao@"), ConfiguracaoNfeCon().VersaoEvento);
    if (Middleware(tipoServico)) {
        retorno = ViaMiddleware(QStringLiteral("EventoNfe"), urlEvento, urlWebService, CaminhoEventoMiddleware(pedido),
                                pedido);
        return;
    }
    Servico s{QStringLiteral("EventoNfe"), QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/NFeRecepcaoEvento4"),
              QStringLiteral("nfeRecepcaoEvento"), false, QString()};
    // Takes the 44 characters after the first "<chNFe>"; they are used only when the reply lacks
    // chNFe.
    const qsizetype i = pedido.indexOf(QLatin1String("<chNFe>"));
    const QString chave = i < 0 ? QString() : pedido.mid(i + 7, 44);
    // infEvento is signed and no schema is checked.
    retorno = Autoridade(s, urlEvento, serial, caminho, senha, pedido, QString(), QStringLiteral("infEvento"),
                         {QStringLiteral("retEnvEvento")}, chave);
}

// xmlInut is the inner content of inutNFe, trimmed and inserted as XML, unescaped; infInut is
// signed and then checked against inutNFe_v4.00.xsd.
void InutilizaNfe(QString &retorno, const QString &, const QString &tipoServico, const QString &urlWebService,
                  int, int, const QString &urlInutilizacao, const QString &serial, const QString &caminho,
                  const QString &senha, const QString &xmlInut)
{
    const QString pedido = QStringLiteral("<inutNFe xmlns=\"%1\" versao=\"4.00\">%2</inutNFe>")
                               .arg(QString::fromLatin1(kNfe), xmlInut.trimmed());
    if (Middleware(tipoServico)) {
        retorno = ViaMiddleware(QStringLiteral("InutilizaNfe"), urlInutilizacao, urlWebService,
                                QStringLiteral("NFe/Inutiliza"), pedido);
        return;
    }
    Servico s{QStringLiteral("InutilizaNfe"), QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/NFeInutilizacao4"),
              QStringLiteral("nfeInutilizacaoNF"), false, QString()};
    retorno = Autoridade(s, urlInutilizacao, serial, caminho, senha, pedido, QStringLiteral("inutNFe_v4.00.xsd"),
                         QStringLiteral("infInut"), {QStringLiteral("retInutNFe")}, QString());
}

// Thin wrapper: Distribuicao with the NF-e namespace, SOAP operation and middleware path.
void DistribuicaoNFe(QString &retorno, const QString &, const QString &tipoServico, const QString &urlWebService,
                     int ambiente, int codigoUF, qint64 ultNSU, const QString &cnpj, const QString &urlDistribuicao,
                     const QString &serial, const QString &caminho, const QString &senha)
{
    Distribuicao(retorno, QStringLiteral("DistribuicaoNFe"), false, tipoServico, urlWebService, ambiente, codigoUF,
                 ultNSU, cnpj, urlDistribuicao, serial, caminho, senha);
}

// Thin wrapper: Distribuicao with the CT-e namespace and operation; on the middleware road it
// needs urlDistribuicao.
void DistribuicaoCTe(QString &retorno, const QString &, const QString &tipoServico, const QString &urlWebService,
                     int ambiente, int codigoUF, qint64 ultNSU, const QString &cnpj, const QString &urlDistribuicao,
                     const QString &serial, const QString &caminho, const QString &senha)
{
    Distribuicao(retorno, QStringLiteral("DistribuicaoCTe"), true, tipoServico, urlWebService, ambiente, codigoUF,
                 ultNSU, cnpj, urlDistribuicao, serial, caminho, senha);
}

// Always posts to urlWebService; tipoServico only travels as a header and chooses no road.
void DistribuicaoDome(QString &retorno, int empresa, int revenda, const QString &urlWebService,
                      const QString &tipoServico, const QString &cnpj, const QString &corpoJson)
{
    const QString exportacao = QStringLiteral("DistribuicaoDome");
    QJsonParseError erro{};
    // The JSON is only checked to be valid; the caller's original text is what gets sent.
    QJsonDocument::fromJson(corpoJson.toUtf8(), &erro);
    if (erro.error != QJsonParseError::NoError)
        Falha(exportacao, QStringLiteral("corpo JSON mal formado (%1); nada foi enviado.").arg(erro.errorString()));
    const QByteArray resposta = PostJson(
        exportacao, urlWebService, corpoJson.toUtf8(),
        {QStringLiteral("Empresa: %1").arg(empresa), QStringLiteral("Revenda: %1").arg(revenda),
         QStringLiteral("Cnpj: %1").arg(cnpj.trimmed()), QStringLiteral("TipoServico: %1").arg(tipoServico.trimmed())});
    const QString texto = QString::fromUtf8(resposta).trimmed();
    // A literal null reply is accepted and returned as "null"; any other reply must carry the
    // envelope.
    if (texto != QLatin1String("null") &&
        (!texto.contains(QLatin1String("<VornDmNfeRet")) || !texto.contains(QLatin1String("</VornDmNfeRet>"))))
        Falha(exportacao, QStringLiteral("resposta mal formada: nem \"null\" nem o envelope VornDmNfeRet."));
    retorno = texto;
}

void IniciaVendaTolvSat(QString &retorno, const QString &urlServico, const QString &chaveRequisicao,
                        const QString &estabelecimento, const QString &serialPos, const QString &cnpj,
                        double icmsBase, double valorTotalVenda, const QString &multiplosPagamentos,
                        const QString &controleAntiFraude, const QString &codigoMoeda, const QString &emitirNfce,
                        const QString &origemPagamento, QString &idPagamento, QString &idReferenciaClient)
{
    const QString exportacao = QStringLiteral("IniciaVendaTolvSat");
    // Amounts go as JSON numbers (doubles), and the flags go as the strings received.
    QJsonObject pedido{{QStringLiteral("chaveRequisicao"), chaveRequisicao},
                       {QStringLiteral("estabelecimento"), estabelecimento},
                       {QStringLiteral("serialPos"), serialPos},
                       {QStringLiteral("cnpj"), cnpj},
                       {QStringLiteral("icmsBase"), icmsBase},
                       {QStringLiteral("valorTotalVenda"), valorTotalVenda},
                       {QStringLiteral("habilitarMultiplosPagamentos"), multiplosPagamentos},
                       {QStringLiteral("habilitarControleAntiFraude"), controleAntiFraude},
                       {QStringLiteral("codigoMoeda"), codigoMoeda},
                       {QStringLiteral("emitirCupomNFCE"), emitirNfce},
                       {QStringLiteral("origemPagamento"), origemPagamento}};
    const QByteArray resposta =
        PostJson(exportacao, urlServico, QJsonDocument(pedido).toJson(QJsonDocument::Compact));
    QJsonParseError erro{};
    const QJsonDocument doc = QJsonDocument::fromJson(resposta, &erro);
    if (erro.error != QJsonParseError::NoError || !doc.isObject())
        Falha(exportacao, QStringLiteral("resposta mal formada do serviço (JSON esperado)."));
    const QJsonObject o = doc.object();
    // toVariant turns a numeric id into text, so 42 becomes "42"; a missing field gives an empty
    // string.
    idPagamento = o.value(QStringLiteral("idPagamento")).toVariant().toString();
    idReferenciaClient = o.value(QStringLiteral("idReferenciaClient")).toVariant().toString();
    // The raw reply body is returned, not a reformatted copy.
    retorno = QString::fromUtf8(resposta);
}

// A GET carrying the key in a Chave header. An empty body is accepted; anything else must parse as
// JSON. saida and retorno receive the same text.
void ConciliarCFeMFE(QString &retorno, const QString &urlConciliacao, const QString &chave, QString &saida)
{
    const QString exportacao = QStringLiteral("ConciliarCFeMFE");
    ExigeEndereco(exportacao, urlConciliacao);
    const TConfiguracaoNfeCon cfg = ConfiguracaoNfeCon();
    TOpcoesTls tls;
    tls.ArquivoCA = cfg.ArquivoCA;
    TRespostaHttp http;
    try {
        http = RequisicaoHttpTls(QStringLiteral("GET"), urlConciliacao.trimmed(), QByteArray(),
                                 {QStringLiteral("Accept: application/json"), QStringLiteral("Chave: %1").arg(chave.trimmed())},
                                 cfg.TempoLimiteSegundos, tls);
    } catch (const EFalhaTransporte &e) {
        Falha(exportacao, DescreveFalhaTransporte(e, urlConciliacao, cfg.TempoLimiteSegundos));
    }
    if (http.Status >= 400)
        Falha(exportacao, QStringLiteral("o serviço respondeu HTTP %1.").arg(http.Status));
    QJsonParseError erro{};
    QJsonDocument::fromJson(http.Corpo, &erro);
    if (!http.Corpo.trimmed().isEmpty() && erro.error != QJsonParseError::NoError)
        Falha(exportacao, QStringLiteral("resposta mal formada do serviço (JSON esperado)."));
    saida = QString::fromUtf8(http.Corpo);
    retorno = saida;
}

// Probes connectivity: any HTTP reply, even an error status, gives "S", and only a transport
// failure gives "N". A blank or invalid URL still raises through ExigeEndereco.
void AcessoInternet(QString &retorno, const QString &, const QString &urlIntegracao)
{
    const QString exportacao = QStringLiteral("AcessoInternet");
    ExigeEndereco(exportacao, urlIntegracao);
    const TConfiguracaoNfeCon cfg = ConfiguracaoNfeCon();
    TOpcoesTls tls;
    tls.ArquivoCA = cfg.ArquivoCA;
    // TempoAcessoSegundos bounds both the connection and the whole request.
    tls.TempoConexaoSegundos = cfg.TempoAcessoSegundos;
    try {
        RequisicaoHttpTls(QStringLiteral("GET"), urlIntegracao.trimmed(), QByteArray(), {}, cfg.TempoAcessoSegundos, tls);
        retorno = QStringLiteral("S");
    } catch (const EFalhaTransporte &) {
        retorno = QStringLiteral("N");
    }
}

} // namespace ombrexa
