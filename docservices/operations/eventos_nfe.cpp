// NF-e events of the business module: cancellation, correction letter, manifestation and the other events. The
// server fills one event object from the settings object and its arguments and hands back status, description,
// protocol and XML; the accepted reply is kept beside the issued documents. The client adds the branch's time
// zone and the receiving organ and carries the XML texts as 8-bit text.

#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "data/consulta_conexao.h"
#include "data/dm_funcoes_gerais.h"
#include "data/dm_funcoes_gerais_server.h"
#include "docservices/connector/evento.h"
#include "docservices/operations/servicos_nfe_revenda.h"
#include "nfe/conversoes_nfe.h"
#include "platform/db/client_dataset.h"
#include "util/cp1252.h"

namespace ombrexa {

namespace {

// How an NFC-e or SAT key reaches the middleware instead of the authority.
enum class TDesvioNfce {
    // Leaves the event on the authority's URL and service type exactly as they were filled before
    // the switch is applied.
    Nenhum,
    A,           // "65" gives "MD", "59" gives "SS", both through the middleware, only for an NFC-e branch
    SomenteNfce, // the "65" half of A alone
    B,           // every model but "55" through the middleware for an NFC-e branch, "MD"/"SS" by model
};

QString ModeloDaChave(const QString &chave)
{
    // Takes the characters at zero-based positions 20 and 21. A key shorter than 21 characters
    // gives an empty string and one of exactly 21 gives a single character, so neither equals any
    // model compared against below.
    return chave.mid(20, 2);
}

// Overwrites the URL and service type that PreencheDoAmbiente set. It must therefore run after
// PreencheDoAmbiente, or those settings would put the authority's values back.
void AplicaDesvioNfce(TNfeObjeto &objeto, const TAplicacao &apl, const QString &modelo, TDesvioNfce desvio)
{
    // A branch that does not use NFC-e ignores every mode, so the event keeps the authority's URL
    // and the branch's NfeTipoUtilizacao.
    if (!apl.UsaNFCe() || desvio == TDesvioNfce::Nenhum)
        return;
    // Under B, any model other than "55" switches the URL, even an empty one from a short key.
    // Only "65" and "59" also get a service type, so other models keep the branch's type with the
    // middleware URL.
    if (desvio == TDesvioNfce::B) {
        if (modelo == QLatin1String("55"))
            return;
        objeto.SetUrlWebService(apl.UrlTolvClient());
        if (modelo == QLatin1String("65"))
            objeto.SetTipoServico(QStringLiteral("MD"));
        else if (modelo == QLatin1String("59"))
            objeto.SetTipoServico(QStringLiteral("SS"));
        return;
    }
    // Both A and SomenteNfce redirect a "65" key. A "59" key under SomenteNfce stays on the
    // authority's URL and type.
    if (modelo == QLatin1String("65")) {
        objeto.SetTipoServico(QStringLiteral("MD"));
        objeto.SetUrlWebService(apl.UrlTolvClient());
    } else if (modelo == QLatin1String("59") && desvio == TDesvioNfce::A) {
        objeto.SetTipoServico(QStringLiteral("SS"));
        objeto.SetUrlWebService(apl.UrlTolvClient());
    }
}

// The settings every event takes from the branch; CodigoUF only when the caller has not chosen it.
void PreencheDoAmbiente(TEvento &ev, TAplicacao &apl, const QString &cnpj, bool comCodigoUf = true)
{
    // CodigoUF is skipped when comCodigoUf is false, so a caller that set it beforehand keeps its
    // own value.
    ev.SetAmbiente(apl.NfeAmbiente());
    if (comCodigoUf)
        ev.SetCodigoUF(apl.NfeCodigoUf());
    // This is the web-service URL of the object. The event's own address is set separately through
    // SetUrlEvento by each operation.
    ev.SetUrlWebService(apl.WsIntegracaoNfe());
    ev.SetCnpj(cnpj);
    ev.SetSerialCertificado(apl.NfeCertificado());
    ev.SetPathCertificado(apl.PathCertificado());
    ev.SetPasswordCertificado(apl.PasswordCertificado());
    ev.SetTipoServico(apl.NfeTipoUtilizacao());
    ev.SetVersao(apl.VersaoNfeOrigem());
    ev.SetDtHrRequisicao(apl.DataHora(false, true));
}

// "07000" is 7000; an empty or non-numeric status is 99.
int StatusNumerico(const QString &status)
{
    bool ok = false;
    const int n = status.toInt(&ok, 10);
    return ok ? n : 99;
}

// Pads the sequence to at least two digits without truncating. For example, sequence 3 gives key +
// "03", 12 gives key + "12" and 123 gives key + "123".
QString NomeComSequencia(const QString &chave, int sequencia)
{
    return chave + QString::number(sequencia).rightJustified(2, QLatin1Char('0'));
}

// Keeps the accepted reply under the key's name; a key that is not 44 digits names no file at all.
void GravaRetorno(TdmFuncoesGeraisServer &dm, const QString &chave, const QString &nome, const QString &xml,
                  const QString &sufixo)
{
    // An empty, short or non-digit key returns silently, so a failed save never changes the
    // operation's result.
    if (!ChaveValidaParaArquivo(chave))
        return;
    // The file goes under the emitted-documents path of the module's settings, with the given name
    // and suffix.
    dm.GravaArquivoXML(dm.Aplicacao()->PathNfeEmitida(), nome, xml, sufixo);
}

// Holds references to the caller's out parameters, so ConcluiEvento writes straight into them.
// Each instance is a temporary built in the call expression and does not outlive that call.
struct TSaidasEvento {
    QString &descricao;
    QString &protocolo;
    int &status;
    QString &xmlEvento;
    QString &xmlEnvio;
};

// The common end of the sequenced events: the middleware switch, the call, the outputs and the saved reply.
bool ConcluiEvento(TdmFuncoesGeraisServer &dm, TEvento &ev, TDesvioNfce desvio, const QString &statusGravacao,
                   const QString &sufixo, const TSaidasEvento &s)
{
    // ConcluiEvento expects PreencheMembro and the operation's extra setters to have run already:
    // the switch below reads the model from the key set there.
    TAplicacao &apl = *dm.Aplicacao();
    // The model comes from the key stored on the event, so SetChaveNfe must already have been
    // called.
    AplicaDesvioNfce(ev, apl, ModeloDaChave(ev.ChaveNfe()), desvio);
    const bool ok = ev.Executa();
    // On failure, the XML, sending XML and protocol outputs keep whatever the caller passed in.
    if (ok) {
        s.xmlEvento = ev.XmlRetorno();
        s.xmlEnvio = ev.XmlEnvioEvento();
        s.protocolo = ev.ProtocoloEvento();
        // Only the exact status text given saves the reply. For example, a correction letter with
        // key K, sequence 1 and status "135" is saved as K + "01" with suffix "cce".
        if (ev.Status() == statusGravacao)
            GravaRetorno(dm, ev.ChaveNfe(), NomeComSequencia(ev.ChaveNfe(), ev.Sequencia()), ev.XmlRetorno(),
                         sufixo);
    }
    // Description and numeric status are written whether or not the call succeeded, so a failure
    // still reports the authority's motive.
    s.descricao = ev.Motivo();
    s.status = StatusNumerico(ev.Status());
    return ok;
}

// The fields every member of the sequenced events takes over from its arguments.
void PreencheMembro(TEvento &ev, TAplicacao &apl, const QString &pCNPJ, const QString &pTipoEvento,
                    const QString &pChaveAcesso, int pSequencia, double PNrRequisicao, int pFusoLocal,
                    const QString &POrgao, const QString &motivo)
{
    // An empty CNPJ falls back to the branch's own CNPJ. The correction letter always passes an
    // empty one and so always uses the branch's.
    PreencheDoAmbiente(ev, apl, pCNPJ.isEmpty() ? apl.CNPJ() : pCNPJ);
    ev.SetOrgaoRecepcaoEve(POrgao);
    ev.SetTipoEvento(pTipoEvento);
    ev.SetChaveNfe(pChaveAcesso);
    ev.SetSequencia(pSequencia);
    ev.SetLote(PNrRequisicao);
    ev.SetFusoLocal(pFusoLocal);
    // The one text field carries either the event's motive or the correction text, depending on
    // the event type.
    ev.SetMotivoOUCorrecao(motivo);
}

// These four types are treated as manifestations: the server picks the manifestation address for
// them, and the client picks the manifestation organ columns.
bool EhManifestacao(const QString &tipo)
{
    return tipo == QLatin1String("210210") || tipo == QLatin1String("210200") || tipo == QLatin1String("210220") ||
           tipo == QLatin1String("210240");
}

// Puts back two settings an operation overrides for one call, on every way out.
class RestauraEnderecos {
public:
    // The snapshot is taken at construction, so the values restored are those from before any call
    // made after it.
    explicit RestauraEnderecos(TAplicacao &apl)
        : m_apl(apl), m_evento(apl.WsNfeEvento()), m_cancelamento(apl.WsNfeCancelamento())
    {
    }
    // Running in the destructor means the two addresses are written back on a normal return and
    // also when an exception leaves the function.
    ~RestauraEnderecos()
    {
        m_apl.SetWsNfeEvento(m_evento);
        m_apl.SetWsNfeCancelamento(m_cancelamento);
    }
    // Copying is disabled because two copies would each restore their own snapshot on destruction.
    RestauraEnderecos(const RestauraEnderecos &) = delete;
    RestauraEnderecos &operator=(const RestauraEnderecos &) = delete;

private:
    TAplicacao &m_apl;
    QString m_evento;
    QString m_cancelamento;
};

} // namespace

// Only ASCII '0' to '9' pass, so other Unicode digits fail. An empty key fails on the length
// check.
bool ChaveValidaParaArquivo(const QString &chave)
{
    if (chave.size() != 44)
        return false;
    for (const QChar c : chave)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

bool TdmFuncoesGeraisServer::CancelaNFe(int pEmpresa, int pRevenda, const QString &pChaveAcesso,
                                        const QString &pProtocoloEmissao, const QString &pJustificativa,
                                        const QString & /*pWebService*/, const QString & /*pVersao*/,
                                        double PNrRequisicao, QString &pDescrStatusNFE, QString &pProtocoloCancel,
                                        int &pStatus, QString &pXmlCancel, int pFusoLocal, QString &pDanfe,
                                        const QString &sPfTipoEvento, int iPfSequencia)
{
    TAplicacao &apl = *m_apl;
    // Declared before the URL lookup, so whatever that lookup and the rest of the function leave
    // in the event and cancellation addresses is undone on return.
    const RestauraEnderecos restaura(apl);
    // Reads the single character at zero-based position 34. A shorter key gives an empty string,
    // and the lookup below is skipped.
    const QString tipoEmissao = pChaveAcesso.mid(34, 1);
    if (tipoEmissao == QLatin1String("6") || tipoEmissao == QLatin1String("7"))
        BuscaUrlsEventoNFe(pEmpresa, pRevenda);

    TEvento ev;
    // An empty type argument means the default type, so callers can omit it.
    const QString tipo = sPfTipoEvento.isEmpty() ? QStringLiteral("110111") : sPfTipoEvento;
    // For this type the event address and the branch's state code are used directly, with no organ
    // query.
    if (tipo == QLatin1String("110001")) {
        ev.SetUrlEvento(apl.WsNfeEvento());
        ev.SetCodigoUF(apl.NfeCodigoUf());
    } else {
        // A configured cancellation address wins over the event address. The same choice decides
        // whether the cancellation or the event organ columns are read.
        const bool cancelamento = !apl.WsNfeCancelamento().isEmpty();
        ev.SetUrlEvento(cancelamento ? apl.WsNfeCancelamento() : apl.WsNfeEvento());
        const QString colunas = cancelamento
                                    ? QStringLiteral("WEB.HOM_ORGAO_CANCEL HOM_ORGAO, WEB.PRO_ORGAO_CANCEL PRO_ORGAO")
                                    : QStringLiteral("WEB.HOM_ORGAO_EVENTO HOM_ORGAO, WEB.PRO_ORGAO_EVENTO PRO_ORGAO");
        // The branch's state is joined to its web-service row, and both keys are bound as
        // parameters.
        auto cds = AbreConsultaConexao(QStringLiteral("select ") + colunas +
                                           QStringLiteral(" from GER_REVENDA REV, GER_NFE_WEBSERVICE WEB where "
                                                          "REV.EMPRESA = ? and REV.REVENDA = ? and "
                                                          "REV.NFE_UF_NORMAL = WEB.WS_UF"),
                                       {pEmpresa, pRevenda});
        // NfeAmbiente 1 reads the production column and any other value reads the homologation
        // column. No matching row gives an empty organ, which falls back below to the authorizer
        // check or the branch's state code.
        const QString orgao =
            cds->IsEmpty() ? QString()
                           : cds->FieldByName(apl.NfeAmbiente() == 1 ? QStringLiteral("PRO_ORGAO")
                                                                     : QStringLiteral("HOM_ORGAO"))
                                 ->AsString()
                                 .trimmed();
        // An organ that is no whole number raises here, before anything is sent.
        if (orgao.isEmpty() || orgao == QLatin1String("0"))
            ev.SetCodigoUF(TipoAutorizadorNFe(pEmpresa, pRevenda) == QLatin1String("90") ? 90 : apl.NfeCodigoUf());
        else
            ev.SetCodigoUF(InteiroNFeEstrito(orgao));
    }
    // Passing false keeps the CodigoUF chosen above, which PreencheDoAmbiente would otherwise
    // overwrite. The CNPJ is always the branch's.
    PreencheDoAmbiente(ev, apl, apl.CNPJ(), false);
    ev.SetTipoEvento(tipo);
    // A sequence of 0 leaves the event object's own sequence in place.
    if (iPfSequencia != 0)
        ev.SetSequencia(iPfSequencia);
    ev.SetChaveNfe(pChaveAcesso);
    // For example, "null" or an empty protocol sends the emission protocol. Any other text is sent
    // as the protocol itself.
    const bool protocoloInformado = !pProtocoloCancel.isEmpty() && pProtocoloCancel != QLatin1String("null");
    ev.SetProtocolo(protocoloInformado ? pProtocoloCancel : pProtocoloEmissao);
    ev.SetMotivoOUCorrecao(pJustificativa);
    ev.SetLote(PNrRequisicao);
    ev.SetFusoLocal(pFusoLocal);
    const QString modelo = ModeloDaChave(pChaveAcesso);
    // Mode A: a "65" key, and a "59" key, go to the middleware when the branch uses NFC-e.
    AplicaDesvioNfce(ev, apl, modelo, TDesvioNfce::A);
    const bool ok = ev.Executa();
    if (ok) {
        // For an NFC-e branch with a "59" or "65" key, the caller gets the compressed XML and the
        // DANFE, and nothing is saved to file. Otherwise pDanfe is left as passed.
        if ((modelo == QLatin1String("59") || modelo == QLatin1String("65")) && apl.UsaNFCe()) {
            pXmlCancel = ev.XmlCompactado();
            pDanfe = ev.Danfe();
        } else {
            pXmlCancel = ev.XmlRetorno();
            // Matching is by exact text. "07000" matches only with its leading zero, although
            // StatusNumerico turns both "07000" and "7000" into 7000.
            static const QStringList salvos = {QStringLiteral("101"), QStringLiteral("135"), QStringLiteral("151"),
                                               QStringLiteral("155"), QStringLiteral("07000")};
            if (salvos.contains(ev.Status()))
                GravaRetorno(*this, pChaveAcesso, pChaveAcesso, ev.XmlRetorno(), QStringLiteral("can"));
        }
        // A protocol supplied by the caller comes back unchanged. Only an absent one is replaced
        // by the event's protocol.
        if (!protocoloInformado)
            pProtocoloCancel = ev.ProtocoloEvento();
    }
    // Written even when the call fails, as in ConcluiEvento.
    pDescrStatusNFE = ev.Motivo();
    pStatus = StatusNumerico(ev.Status());
    return ok;
}

bool TdmFuncoesGeraisServer::CartaCorrecaoNFe(int /*pEmpresa*/, int /*pRevenda*/, int pSequencia,
                                              const QString &pChaveAcesso, const QString &MotivoCC,
                                              double PNrRequisicao, QString &pDescrStatus, QString &pProtocoloEvento,
                                              int &pStatus, QString &pXmlEvento, QString &pXmlEnvioEvento,
                                              int pFusoLocal, const QString &POrgao)
{
    // Company and branch are not used: every setting comes from the module's settings object.
    TAplicacao &apl = *m_apl;
    TEvento ev;
    // An empty correction-letter address falls back to the event address.
    ev.SetUrlEvento(apl.WsNfeCartaCorrecao().isEmpty() ? apl.WsNfeEvento() : apl.WsNfeCartaCorrecao());
    PreencheMembro(ev, apl, QString(), QStringLiteral("110110"), pChaveAcesso, pSequencia, PNrRequisicao,
                   pFusoLocal, POrgao, MotivoCC.trimmed());
    // Mode B sends every model but "55" to the middleware. The reply is saved on "135" under the
    // key plus a two-digit sequence, with suffix "cce".
    return ConcluiEvento(*this, ev, TDesvioNfce::B, QStringLiteral("135"), QStringLiteral("cce"),
                         {pDescrStatus, pProtocoloEvento, pStatus, pXmlEvento, pXmlEnvioEvento});
}

bool TdmFuncoesGeraisServer::EventoNFe(int /*pEmpresa*/, int /*pRevenda*/, int pSequencia, const QString &pTipoEvento,
                                       const QString &pChaveAcesso, const QString & /*pWebService*/,
                                       const QString &MotivoEvento, double PNrRequisicao, QString &pDescrStatus,
                                       QString &pProtocoloEvento, int &pStatus, QString &pXmlEvento,
                                       QString &pXmlEnvioEvento, int pFusoLocal, const QString &POrgao,
                                       const QString &pCNPJ)
{
    TAplicacao &apl = *m_apl;
    TEvento ev;
    // A manifestation type uses the manifestation address only when one is configured. Every other
    // case uses the event address.
    ev.SetUrlEvento(EhManifestacao(pTipoEvento) && !apl.WsNfeManifestoDest().isEmpty() ? apl.WsNfeManifestoDest()
                                                                                        : apl.WsNfeEvento());
    PreencheMembro(ev, apl, pCNPJ, pTipoEvento, pChaveAcesso, pSequencia, PNrRequisicao, pFusoLocal, POrgao,
                   MotivoEvento);
    // Mode A redirects "65" and "59" keys for an NFC-e branch. The reply is saved on "135" with
    // suffix "eve".
    return ConcluiEvento(*this, ev, TDesvioNfce::A, QStringLiteral("135"), QStringLiteral("eve"),
                         {pDescrStatus, pProtocoloEvento, pStatus, pXmlEvento, pXmlEnvioEvento});
}

bool TdmFuncoesGeraisServer::EventoProrrogSuspICMS(int /*pEmpresa*/, int /*pRevenda*/, int pSequencia,
                                                   const QString &pTipoEvento, const QString &pChaveAcesso,
                                                   const QString & /*pWebService*/, const QString &MotivoEvento,
                                                   const QString &sPfProtAutNFe, double PNrRequisicao,
                                                   QString &pDescrStatus, QString &pProtocoloEvento, int &pStatus,
                                                   QString &pXmlEvento, QString &pXmlEnvioEvento, int pFusoLocal,
                                                   const QString &POrgao, const QString &pCNPJ)
{
    TAplicacao &apl = *m_apl;
    TEvento ev;
    ev.SetUrlEvento(apl.WsNfeEvento());
    // The motive is trimmed here, whereas EventoNFe passes it as received.
    PreencheMembro(ev, apl, pCNPJ, pTipoEvento, pChaveAcesso, pSequencia, PNrRequisicao, pFusoLocal, POrgao,
                   MotivoEvento.trimmed());
    // Set after PreencheMembro, which does not touch the authorization protocol.
    ev.SetProtAutNFe(sPfProtAutNFe);
    // No middleware switch applies, so even an NFC-e branch sends to the authority. The reply is
    // saved on status "128".
    return ConcluiEvento(*this, ev, TDesvioNfce::Nenhum, QStringLiteral("128"), QStringLiteral("eve"),
                         {pDescrStatus, pProtocoloEvento, pStatus, pXmlEvento, pXmlEnvioEvento});
}

bool TdmFuncoesGeraisServer::EventoAtorInteressado(int /*pEmpresa*/, int /*pRevenda*/, int pSequencia,
                                                   const QString &pTipoEvento, const QString &pChaveAcesso,
                                                   const QString & /*pWebService*/, const QString &MotivoEvento,
                                                   double PNrRequisicao, QString &pDescrStatus,
                                                   QString &pProtocoloEvento, int &pStatus, QString &pXmlEvento,
                                                   QString &pXmlEnvioEvento, int pFusoLocal, const QString &POrgao,
                                                   const QString &pCNPJ, const QString &pCNPJAutorizado,
                                                   const QString &pTpAutorizacao)
{
    TAplicacao &apl = *m_apl;
    TEvento ev;
    // The manifestation address is used as it stands, with no fallback to the event address.
    ev.SetUrlEvento(apl.WsNfeManifestoDest());
    PreencheMembro(ev, apl, pCNPJ, pTipoEvento, pChaveAcesso, pSequencia, PNrRequisicao, pFusoLocal, POrgao,
                   MotivoEvento);
    ev.SetCpfCnpjAutorizado(pCNPJAutorizado);
    ev.SetTpAutorizacao(pTpAutorizacao);
    // Only a "65" key is redirected for an NFC-e branch. A "59" key stays with the authority.
    return ConcluiEvento(*this, ev, TDesvioNfce::SomenteNfce, QStringLiteral("128"), QStringLiteral("eve"),
                         {pDescrStatus, pProtocoloEvento, pStatus, pXmlEvento, pXmlEnvioEvento});
}

bool TdmFuncoesGeraisServer::EventoCBSIBS(int /*pEmpresa*/, int /*pRevenda*/, int pSequencia,
                                          const QString &pTipoEvento, const QString &pChaveAcesso,
                                          const QString &pOrdem, const QString &pWebService,
                                          const QString &MotivoEvento, const QString &sPfProtAutNFe,
                                          double PNrRequisicao, QString &pDescrStatus, QString &pProtocoloEvento,
                                          int &pStatus, QString &pXmlEvento, QString &pXmlEnvioEvento,
                                          int pFusoLocal, const QString &POrgao, const QString &pCNPJ,
                                          const QString &pUNIDADE, double pIBS, double pCBS, double pQUANTIDADE,
                                          double pCRED_IBS, double pCRED_CBS, TDateTime dtPfData, double pBC,
                                          double pPCRED_IBS, double pPCRED_CBS, int pCCredPres)
{
    TAplicacao &apl = *m_apl;
    TEvento ev;
    // The only operation whose event address comes from the caller rather than from the settings.
    ev.SetUrlEvento(pWebService);
    PreencheMembro(ev, apl, pCNPJ, pTipoEvento, pChaveAcesso, pSequencia, PNrRequisicao, pFusoLocal, POrgao,
                   MotivoEvento.trimmed());
    ev.SetOrdem(pOrdem);
    ev.SetProtAutNFe(sPfProtAutNFe);
    ev.SetUnidade(pUNIDADE);
    ev.SetvIBS(pIBS);
    ev.SetvCBS(pCBS);
    ev.SetvQUANTIDADE(pQUANTIDADE);
    ev.SetvCRED_IBS(pCRED_IBS);
    ev.SetvCRED_CBS(pCRED_CBS);
    ev.SetDPag(dtPfData);
    ev.SetvBC(pBC);
    ev.SetpCRED_IBS(pPCRED_IBS);
    ev.SetpCRED_CBS(pPCRED_CBS);
    ev.SetcCredPres(pCCredPres);
    // No middleware switch applies, and the reply is saved on "128" with suffix "eve".
    return ConcluiEvento(*this, ev, TDesvioNfce::Nenhum, QStringLiteral("128"), QStringLiteral("eve"),
                         {pDescrStatus, pProtocoloEvento, pStatus, pXmlEvento, pXmlEnvioEvento});
}

bool TdmFuncoesGeraisServer::EventoECONF(int /*pEmpresa*/, int /*pRevenda*/, int pSequencia,
                                         const QString &pTipoEvento, const QString &pChaveAcesso,
                                         const QString & /*pWebService*/, const QString &MotivoEvento,
                                         double PNrRequisicao, QString &pDescrStatus, QString &pProtocoloEvento,
                                         int &pStatus, QString &pXmlEvento, QString &pXmlEnvioEvento,
                                         int pFusoLocal, const QString &POrgao, const QString &pCNPJ,
                                         const QString &sPfTPAG, const QString &sPfIndPag,
                                         const QString &sPfCNPJPag, const QString &sPfUFPag,
                                         const QString &sPfCNPJIF, const QString &sPftBand, const QString &sPfcAut,
                                         const QString &sPfCNPJReceb, const QString &sPfUFReceb, double dPfValor,
                                         TDateTime dtPfDataRec)
{
    TAplicacao &apl = *m_apl;
    TEvento ev;
    ev.SetUrlEvento(apl.WsNfeEvento());
    PreencheMembro(ev, apl, pCNPJ, pTipoEvento, pChaveAcesso, pSequencia, PNrRequisicao, pFusoLocal, POrgao,
                   MotivoEvento.trimmed());
    ev.SetIndPag(sPfIndPag);
    ev.SetTPag(sPfTPAG);
    ev.SetVPag(dPfValor);
    ev.SetDPag(dtPfDataRec);
    ev.SetCNPJPag(sPfCNPJPag);
    ev.SetUFPag(sPfUFPag);
    ev.SetCNPJIF(sPfCNPJIF);
    ev.SettBand(sPftBand);
    ev.SetcAut(sPfcAut);
    ev.SetCNPJReceb(sPfCNPJReceb);
    ev.SetUFReceb(sPfUFReceb);
    // Mode B applies, as for the correction letter, but the reply is saved on "128".
    return ConcluiEvento(*this, ev, TDesvioNfce::B, QStringLiteral("128"), QStringLiteral("eve"),
                         {pDescrStatus, pProtocoloEvento, pStatus, pXmlEvento, pXmlEnvioEvento});
}

// Client forms ---------------------------------------------------------------------------------------------------

namespace {

// The XML texts of the client forms are 8-bit text in the system's code page.
class TextoOitoBits {
public:
    // Decodes the caller's bytes into a string at once, so the server receives the current content
    // as its in/out text.
    explicit TextoOitoBits(QByteArray &bytes) : m_bytes(bytes), m_texto(DecodificaCp1252(bytes)) {}
    // Re-encodes the string over the caller's bytes. Because the wrappers live until the server
    // call's return value is computed, the caller sees the server's output when control comes
    // back.
    ~TextoOitoBits() { m_bytes = CodificaCp1252(m_texto); }
    // Copying is disabled because each copy would write its own text over the same bytes on
    // destruction.
    TextoOitoBits(const TextoOitoBits &) = delete;
    TextoOitoBits &operator=(const TextoOitoBits &) = delete;
    // Returns a reference to the held text, so the server writes into it directly and not into a
    // copy.
    QString &operator*() { return m_texto; }

private:
    QByteArray &m_bytes;
    QString m_texto;
};

// The organ of the manifestation (or of any other event) read from the branch's web-service row; empty gives the
// state's organ; "0" is passed on as it stands.
QString OrgaoDoEventoCliente(TAplicacao &apl, int pEmpresa, int pRevenda, bool manifestacao)
{
    // The choice between manifestation and event columns mirrors the server's EhManifestacao test.
    // Unlike the server's lookup, the value read here is not trimmed.
    const QString colunas = manifestacao ? QStringLiteral("WEB.PRO_ORGAO_MANDEST PRO_ORGAO, WEB.HOM_ORGAO_MANDEST HOM_ORGAO")
                                         : QStringLiteral("WEB.PRO_ORGAO_EVENTO PRO_ORGAO, WEB.HOM_ORGAO_EVENTO HOM_ORGAO");
    auto cds = AbreConsultaConexao(QStringLiteral("select ") + colunas +
                                       QStringLiteral(" from GER_REVENDA REV, GER_NFE_WEBSERVICE WEB where "
                                                      "REV.EMPRESA = ? and REV.REVENDA = ? and "
                                                      "REV.NFE_UF_NORMAL = WEB.WS_UF"),
                                   {pEmpresa, pRevenda});
    // NfeAmbiente 1 selects the production column. A branch with no web-service row leaves the
    // organ empty.
    QString orgao = cds->IsEmpty() ? QString()
                                   : cds->FieldByName(apl.NfeAmbiente() == 1 ? QStringLiteral("PRO_ORGAO")
                                                                             : QStringLiteral("HOM_ORGAO"))
                                         ->AsString();
    // An empty organ falls back to the state's event organ, looked up by the branch's state.
    if (orgao.isEmpty())
        orgao = dmConexao->ExecutaSQLString(
            QStringLiteral("select ORGAO_RECEPCAO_EVENTO_NFE from GER_ESTADO where UF = ?"), {apl.UFRevenda()});
    return orgao;
}

} // namespace

bool TdmFuncoesGerais::CancelaNFe(int pEmpresa, int pRevenda, const QString &pChaveAcesso,
                                  const QString &pProtocoloEmissao, const QString &pJustificativa,
                                  const QString &pWebService, const QString &pVersao, double PNrRequisicao,
                                  QString &pDescrStatusNFE, QString &pProtocoloCancel, int &pStatus,
                                  QByteArray &pXmlCancel, QByteArray &pDanfe, const QString &sPfTipoEvento,
                                  int iPfSequencia)
{
    // The time zone and the byte wrappers are prepared before the call. Web service and version
    // are passed on, though the server does not read them.
    const int fuso = BuscaFusoHorario();
    // The XML and the DANFE each get their own wrapper, so both byte arrays are rewritten after
    // the server call.
    TextoOitoBits xml(pXmlCancel), danfe(pDanfe);
    return Servidor()->CancelaNFe(pEmpresa, pRevenda, pChaveAcesso, pProtocoloEmissao, pJustificativa, pWebService,
                                  pVersao, PNrRequisicao, pDescrStatusNFE, pProtocoloCancel, pStatus, *xml, fuso,
                                  *danfe, sPfTipoEvento, iPfSequencia);
}

bool TdmFuncoesGerais::CartaCorrecaoNFe(int pEmpresa, int pRevenda, int pSequencia, const QString &pChaveAcesso,
                                        const QByteArray &MotivoCC, double PNrRequisicao, QString &pDescrStatus,
                                        QString &pProtocoloEvento, int &pStatus, QByteArray &pXmlEvento,
                                        QByteArray &pXmlEnvioEvento)
{
    // Takes the time zone from BuscaFusoHorario, unlike EventoNFe, which reads the named branch's
    // time zone.
    const int fuso = BuscaFusoHorario();
    QString orgao;
    // The organ is filled through the out argument and passed to the server as it arrives.
    BuscaOrgaoEventoNFe(pEmpresa, pRevenda, orgao);
    TextoOitoBits xml(pXmlEvento), envio(pXmlEnvioEvento);
    // The correction text arrives as bytes and is decoded as cp1252 before it is sent.
    return Servidor()->CartaCorrecaoNFe(pEmpresa, pRevenda, pSequencia, pChaveAcesso, DecodificaCp1252(MotivoCC),
                                        PNrRequisicao, pDescrStatus, pProtocoloEvento, pStatus, *xml, *envio, fuso,
                                        orgao);
}

bool TdmFuncoesGerais::EventoNFe(int pEmpresa, int pRevenda, int pSequencia, const QString &pTipoEvento,
                                 const QString &pChaveAcesso, const QString &pWebService,
                                 const QByteArray &MotivoEvento, double PNrRequisicao, QString &pDescrStatus,
                                 QString &pProtocoloEvento, int &pStatus, QByteArray &pXmlEvento,
                                 QByteArray &pXmlEnvioEvento, const QString &pCNPJ)
{
    // The time zone of the branch named, not of the logged-on one.
    int fuso = dmConexao->ExecutaSQLInteger(
        QStringLiteral("select coalesce(FUSO_HORARIO, 0) from GER_REVENDA where EMPRESA = ? and REVENDA = ?"),
        {pEmpresa, pRevenda});
    // A null time zone is turned into 0 by coalesce, and 0 falls back to LeFusoHorario.
    if (fuso == 0)
        LeFusoHorario(fuso);
    // Manifestation types read the manifestation organ columns, and all other types read the event
    // columns.
    const QString orgao = OrgaoDoEventoCliente(*m_apl, pEmpresa, pRevenda, EhManifestacao(pTipoEvento));
    TextoOitoBits xml(pXmlEvento), envio(pXmlEnvioEvento);
    // The motive bytes are decoded as cp1252. The server then chooses its address from the type
    // and the settings.
    return Servidor()->EventoNFe(pEmpresa, pRevenda, pSequencia, pTipoEvento, pChaveAcesso, pWebService,
                                 DecodificaCp1252(MotivoEvento), PNrRequisicao, pDescrStatus, pProtocoloEvento,
                                 pStatus, *xml, *envio, fuso, orgao, pCNPJ);
}

bool TdmFuncoesGerais::EventoProrrogSuspICMS(int pEmpresa, int pRevenda, int pSequencia, const QString &pTipoEvento,
                                             const QString &pChaveAcesso, const QString &pWebService,
                                             const QString &sPfMotivoEvento, const QString &sPfProtAutNFe,
                                             double PNrRequisicao, QString &pDescrStatus,
                                             QString &pProtEnvioEvento, int &pStatus, QByteArray &pXmlEvento,
                                             QByteArray &pXmlEnvioEvento, const QString &pCNPJ)
{
    // The motive is already text here, so only the XML outputs go through the 8-bit wrappers.
    const int fuso = BuscaFusoHorario();
    QString orgao;
    BuscaOrgaoEventoNFe(pEmpresa, pRevenda, orgao);
    TextoOitoBits xml(pXmlEvento), envio(pXmlEnvioEvento);
    // The server trims the motive and saves the reply on "128".
    return Servidor()->EventoProrrogSuspICMS(pEmpresa, pRevenda, pSequencia, pTipoEvento, pChaveAcesso, pWebService,
                                             sPfMotivoEvento, sPfProtAutNFe, PNrRequisicao, pDescrStatus,
                                             pProtEnvioEvento, pStatus, *xml, *envio, fuso, orgao, pCNPJ);
}

bool TdmFuncoesGerais::EventoAtorInteressado(int pEmpresa, int pRevenda, int pSequencia, const QString &pTipoEvento,
                                             const QString &pChaveAcesso, const QString &pWebService,
                                             const QString &MotivoEvento, double PNrRequisicao,
                                             QString &pDescrStatus, QString &pProtocoloEvento, int &pStatus,
                                             QByteArray &pXmlEvento, QByteArray &pXmlEnvioEvento,
                                             int /*pFusoLocal*/, const QString & /*POrgao*/, const QString &pCNPJ,
                                             const QString &pCNPJAutorizado, const QString &pTpAutorizacao)
{
    // The organ always comes from the manifestation columns, whatever the type.
    const QString orgao = OrgaoDoEventoCliente(*m_apl, pEmpresa, pRevenda, true);
    TextoOitoBits xml(pXmlEvento), envio(pXmlEnvioEvento);
    // Sends a time zone of 0 and the organ looked up above. The caller's time zone and organ
    // arguments are not used.
    return Servidor()->EventoAtorInteressado(pEmpresa, pRevenda, pSequencia, pTipoEvento, pChaveAcesso, pWebService,
                                             MotivoEvento, PNrRequisicao, pDescrStatus, pProtocoloEvento, pStatus,
                                             *xml, *envio, 0, orgao, pCNPJ, pCNPJAutorizado, pTpAutorizacao);
}

bool TdmFuncoesGerais::EventoCBSIBS(int pEmpresa, int pRevenda, int pSequencia, const QString &pTipoEvento,
                                    const QString &pChaveAcesso, const QString &pOrdem, const QString &pWebService,
                                    const QString &sPfMotivoEvento, const QString &sPfProtAutNFe,
                                    double PNrRequisicao, QString &pDescrStatus, QString &pProtEnvioEvento,
                                    int &pStatus, QByteArray &pXmlEvento, QByteArray &pXmlEnvioEvento,
                                    const QString &pCNPJ, const QString &pUNIDADE, double pIBS, double pCBS,
                                    double pQUANTIDADE, double pCRED_IBS, double pCRED_CBS, TDateTime dtPfData,
                                    double pBC, double pPCRED_IBS, double pPCRED_CBS, int pCCredPres)
{
    // No organ is looked up: a fixed organ value is passed to the server.
    const int fuso = BuscaFusoHorario();
    TextoOitoBits xml(pXmlEvento), envio(pXmlEnvioEvento);
    // The caller's web service becomes the event address on the server.
    return Servidor()->EventoCBSIBS(pEmpresa, pRevenda, pSequencia, pTipoEvento, pChaveAcesso, pOrdem, pWebService,
                                    sPfMotivoEvento, sPfProtAutNFe, PNrRequisicao, pDescrStatus, pProtEnvioEvento,
                                    pStatus, *xml, *envio, fuso, QStringLiteral("91"), pCNPJ, pUNIDADE, pIBS, pCBS,
                                    pQUANTIDADE, pCRED_IBS, pCRED_CBS, dtPfData, pBC, pPCRED_IBS, pPCRED_CBS,
                                    pCCredPres);
}

bool TdmFuncoesGerais::EventoECONF(int pEmpresa, int pRevenda, int pSequencia, const QString &pTipoEvento,
                                   const QString &pChaveAcesso, const QString &pWebService,
                                   const QString &sPfMotivoEvento, double PNrRequisicao, QString &pDescrStatus,
                                   QString &pProtocoloEvento, int &pStatus, QByteArray &pXmlEvento,
                                   QByteArray &pXmlEnvioEvento, const QString &pCNPJ, const QString &sPfTPAG,
                                   const QString &sPfIndPag, const QString &sPfCNPJPag, const QString &sPfUFPag,
                                   const QString &sPfCNPJIF, const QString &sPftBand, const QString &sPfcAut,
                                   const QString &sPfCNPJReceb, const QString &sPfUFReceb, double dPfValor,
                                   TDateTime dtPfDataRec)
{
    // The organ comes from BuscaOrgaoEventoNFe, as for the correction letter.
    const int fuso = BuscaFusoHorario();
    QString orgao;
    BuscaOrgaoEventoNFe(pEmpresa, pRevenda, orgao);
    TextoOitoBits xml(pXmlEvento), envio(pXmlEnvioEvento);
    // Payment fields pass straight through. The server applies mode B and saves the reply on
    // "128".
    return Servidor()->EventoECONF(pEmpresa, pRevenda, pSequencia, pTipoEvento, pChaveAcesso, pWebService,
                                   sPfMotivoEvento, PNrRequisicao, pDescrStatus, pProtocoloEvento, pStatus, *xml,
                                   *envio, fuso, orgao, pCNPJ, sPfTPAG, sPfIndPag, sPfCNPJPag, sPfUFPag, sPfCNPJIF,
                                   sPftBand, sPfcAut, sPfCNPJReceb, sPfUFReceb, dPfValor, dtPfDataRec);
}

} // namespace ombrexa
