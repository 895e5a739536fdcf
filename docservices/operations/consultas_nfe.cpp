// Number voiding, the NF-e query, MF-e payment reconciliation, the access-key check and the event organ.

#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "data/consulta_conexao.h"
#include "data/dm_funcoes_gerais.h"
#include "data/dm_funcoes_gerais_server.h"
#include "data/ponte_dll.h"
#include "docservices/connector/evento.h"
#include "docservices/connector/inutiliza_nfe.h"
#include "docservices/connector/servicos_consulta.h"
#include "nfe/chave_acesso.h"
#include "platform/core/dialogos.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"
#include "util/callback_utils.h"
#include "util/cp1252.h"
#include "util/json/json_mapping.h"

#include <memory>
#include <vector>

namespace ombrexa {

namespace {

// One payment of the integrator's reconciliation reply.
class TRetornoIntegradorList {
public:
    QString CodigoResposta;
    QString ValorReposta;
    qint32 IdReferenciaClient = 0;
    qint32 IdPagamento = 0;
    qint32 IdFila = 0;
    // Retorno is text; the reconciliation converts it with InteiroDoRetorno before comparing it
    // with ID_RETORNO_SEFAZ_SAT.
    QString Retorno;
    QString ValorParametro;
    OMBREXA_JSON_FIELDS(TRetornoIntegradorList)
    {
        OMBREXA_JSON_FIELD(CodigoResposta)
        OMBREXA_JSON_FIELD(ValorReposta)
        OMBREXA_JSON_FIELD(IdReferenciaClient)
        OMBREXA_JSON_FIELD(IdPagamento)
        OMBREXA_JSON_FIELD(IdFila)
        OMBREXA_JSON_FIELD(Retorno)
        OMBREXA_JSON_FIELD(ValorParametro)
    }
};

// The integrator's reply; the reconciliation reads only the payment list.
class TValorRetorno {
public:
    QString cStat, chNFe, ID, XmlCompactado, dhRetorno, Danfe, nProt, xMotivo, xUrlDanfe, nCFe, nSerieSAT;
    // The vector owns its entries; a null entry is skipped by the reconciliation loop.
    std::vector<std::unique_ptr<TRetornoIntegradorList>> RetornoIntegradorList;
    OMBREXA_JSON_FIELDS(TValorRetorno)
    {
        OMBREXA_JSON_FIELD(cStat)
        OMBREXA_JSON_FIELD(chNFe)
        OMBREXA_JSON_FIELD(ID)
        OMBREXA_JSON_FIELD(XmlCompactado)
        OMBREXA_JSON_FIELD(dhRetorno)
        OMBREXA_JSON_FIELD(Danfe)
        OMBREXA_JSON_FIELD(nProt)
        OMBREXA_JSON_FIELD(xMotivo)
        OMBREXA_JSON_FIELD(xUrlDanfe)
        OMBREXA_JSON_FIELD(RetornoIntegradorList)
        OMBREXA_JSON_FIELD(nCFe)
        OMBREXA_JSON_FIELD(nSerieSAT)
    }
};

// Surrounding spaces are ignored and the base is fixed at 10: " 42 " gives 42, while "" or "4a"
// raises EConvertError quoting the untrimmed text.
int InteiroDoRetorno(const QString &texto)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok, 10);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' não é um valor inteiro válido").arg(texto));
    return n;
}

void AplicaNfceNaInutilizacao(TInutilizaNfe &inut, const TAplicacao &apl, int pModelo)
{
    // Without NFC-e use, the service type and URL stay as the caller set them.
    const QString modelo = QString::number(pModelo);
    if (!apl.UsaNFCe())
        return;
    // Model 65 takes service type MD and 59 takes SS, both sent to UrlTolvClient; any other model
    // keeps the caller's type and URL.
    if (modelo == QLatin1String("65"))
        inut.SetTipoServico(QStringLiteral("MD"));
    else if (modelo == QLatin1String("59"))
        inut.SetTipoServico(QStringLiteral("SS"));
    else
        return;
    inut.SetUrlWebService(apl.UrlTolvClient());
}

// Sets the numbering fields and the version on an object whose connection settings the caller has
// already filled, runs it, and copies status, motive, protocol and XML out; the boolean is
// Executa's own result.
bool ExecutaInutilizacao(TInutilizaNfe &inut, const TAplicacao &apl, int pAno, int pModelo, int pSerie,
                         const QString &pJustificativa, double pNroInicial, double pNroFinal, QString &pStatus,
                         QString &pMotivo, QString &pProtocolo, QString &pXmlInutilizacao)
{
    inut.Setano(pAno);
    inut.SetmodNF(pModelo);
    inut.Setserie(pSerie);
    inut.SetxJust(pJustificativa);
    inut.SetnNFIni(pNroInicial);
    inut.SetnNFFin(pNroFinal);
    inut.SetVersao(apl.VersaoNfeOrigem());
    // This runs after the caller's SetTipoServico and SetUrlWebService, so for NFC-e models its
    // choice overrides them.
    AplicaNfceNaInutilizacao(inut, apl, pModelo);
    const bool ok = inut.Executa();
    pStatus = inut.Status();
    pMotivo = inut.Motivo();
    pProtocolo = inut.Protocolo();
    pXmlInutilizacao = inut.XmlInutilizacao();
    return ok;
}

// Puts back the two settings the key check points at the key's state, on every way out.
class RestauraConsultaProtocolo {
public:
    // The two settings are captured at construction, before the key check changes them.
    explicit RestauraConsultaProtocolo(TAplicacao &apl)
        : m_apl(apl), m_endereco(apl.WsNfeConsultaProtocolo()), m_uf(apl.NfeCodigoUf())
    {
    }
    // Restoring in the destructor covers both a normal end of the block and an exception thrown by
    // the query or the consultation.
    ~RestauraConsultaProtocolo()
    {
        m_apl.SetWsNfeConsultaProtocolo(m_endereco);
        m_apl.SetNfeCodigoUf(m_uf);
    }
    // Copying is disabled so that only one object restores the saved values.
    RestauraConsultaProtocolo(const RestauraConsultaProtocolo &) = delete;
    RestauraConsultaProtocolo &operator=(const RestauraConsultaProtocolo &) = delete;

private:
    TAplicacao &m_apl;
    QString m_endereco;
    int m_uf;
};

void AvisoChaveAcesso(const QString &status, const QString &motivo)
{
    // status and motivo fill %1 and %2 in a single arg call, so a % sign inside the status cannot
    // be taken for a placeholder.
    Dialogos().Mensagem(QString(),
                        QStringLiteral("[Erro 2647] Não foi possível validar a chave de acesso.\r\nMotivo [%1] - [%2] ")
                            .arg(status, motivo),
                        TMsgDlgType::mtWarning, mbOK, mbOK);
}

} // namespace

// Every connection setting comes from the application object; only the numbering arguments come
// from the caller.
bool TdmFuncoesGeraisServer::InutilizaNFE(int pAno, int pModelo, int pSerie, const QString &pJustificativa,
                                          double pNroInicial, double pNroFinal, QString &pStatus, QString &pMotivo,
                                          QString &pProtocolo, QString &pXmlInutilizacao)
{
    const TAplicacao &apl = *m_apl;
    TInutilizaNfe inut;
    inut.SeturlInutilizacao(apl.WsNfeInutilizacao());
    inut.SetAmbiente(apl.NfeAmbiente());
    inut.SetCodigoUF(apl.NfeCodigoUf());
    inut.SetUrlWebService(apl.WsIntegracaoNfe());
    inut.SetCnpj(apl.CNPJ());
    inut.SetSerialCertificado(apl.NfeCertificado());
    inut.SetPathCertificado(apl.PathCertificado());
    inut.SetPasswordCertificado(apl.PasswordCertificado());
    inut.SetTipoServico(apl.NfeTipoUtilizacao());
    return ExecutaInutilizacao(inut, apl, pAno, pModelo, pSerie, pJustificativa, pNroInicial, pNroFinal, pStatus,
                               pMotivo, pProtocolo, pXmlInutilizacao);
}

// The connection settings come from the arguments, but the NF-e version and the NFC-e choice still
// come from m_apl inside ExecutaInutilizacao.
bool TdmFuncoesGeraisServer::InutilizaNFEServer(
    int pAno, int pModelo, int pSerie, const QString &pJustificativa, double pNroInicial, double pNroFinal,
    int pNfeCodigoUf, int pNfeAmbiente, const QString &pWsNfeInutilizacao, const QString &pNfeTipoUtilizacao,
    const QString &pWsIntegracaoNfe, const QString &pCNPJ, const QString &pNfeCertificado,
    const QString &pPathCertificado, const QString &pPasswordCertificado, QString &pStatus, QString &pMotivo,
    QString &pProtocolo, QString &pXmlInutilizacao)
{
    TInutilizaNfe inut;
    inut.SeturlInutilizacao(pWsNfeInutilizacao);
    inut.SetAmbiente(pNfeAmbiente);
    inut.SetCodigoUF(pNfeCodigoUf);
    inut.SetUrlWebService(pWsIntegracaoNfe);
    inut.SetCnpj(pCNPJ);
    inut.SetSerialCertificado(pNfeCertificado);
    inut.SetPathCertificado(pPathCertificado);
    inut.SetPasswordCertificado(pPasswordCertificado);
    inut.SetTipoServico(pNfeTipoUtilizacao);
    return ExecutaInutilizacao(inut, *m_apl, pAno, pModelo, pSerie, pJustificativa, pNroInicial, pNroFinal, pStatus,
                               pMotivo, pProtocolo, pXmlInutilizacao);
}

void TdmFuncoesGeraisServer::ConsultaNfe(const QString &pChaveNFe, QString &pStatus, QString &pMotivo,
                                         QString &pProtoco, QString &pDtHrProcessamento,
                                         TAVUtils::TMessageCallback * /*cbPfMensagem*/, int /*pRequisicao*/)
{
    const TAplicacao &apl = *m_apl;
    TConsultaNFe consulta;
    consulta.SetUrlConsultaNfe(apl.WsNfeConsultaProtocolo());
    consulta.SetAmbiente(apl.NfeAmbiente());
    consulta.SetCodigoUF(apl.NfeCodigoUf());
    consulta.SetUrlWebService(apl.WsIntegracaoNfe());
    consulta.SetCnpj(apl.CNPJ());
    consulta.SetSerialCertificado(apl.NfeCertificado());
    consulta.SetPathCertificado(apl.PathCertificado());
    consulta.SetPasswordCertificado(apl.PasswordCertificado());
    consulta.SetTipoServico(apl.NfeTipoUtilizacao());
    consulta.SetChaveNfe(pChaveNFe);
    consulta.SetVersao(apl.VersaoNfeOrigem());
    // Characters 21 and 22 of the access key give the document model; for a key shorter than 22
    // characters the comparison fails and the NF-e settings stay.
    const QString modelo = pChaveNFe.mid(20, 2);
    // With NFC-e in use, a key of model 65 or 59 is queried through UrlTolvClient with MD or SS,
    // the same choice AplicaNfceNaInutilizacao makes.
    if (apl.UsaNFCe() && (modelo == QLatin1String("65") || modelo == QLatin1String("59"))) {
        consulta.SetTipoServico(modelo == QLatin1String("65") ? QStringLiteral("MD") : QStringLiteral("SS"));
        consulta.SetUrlWebService(apl.UrlTolvClient());
    }
    // The outcome reaches the caller only through status, motive, protocol and date.
    consulta.Executa();
    pStatus = consulta.Status();
    pMotivo = consulta.Motivo();
    pProtoco = consulta.Protocolo();
    // The date-time crosses to the client as text and is parsed back by the client's ConsultaNfe.
    pDtHrProcessamento = TextoDataHora(consulta.DtHrProcessamento());
}

bool TdmFuncoesGeraisServer::ConciliarCFeMFE(int pEmpresa, int pRevenda, int pOperacao, const QString &pChave,
                                             TAVUtils::TMessageCallback *cbPfMensagem)
{
    TConciliarCFeMFE conciliacao;
    TValorRetorno valor;
    // The URL ends with the query parameter name; the key itself is passed separately through
    // SetChave.
    conciliacao.SetUrlGetConciliacao(m_apl->UrlTolvClient() +
                                     QStringLiteral("Integrador/GetRetornoConciliacaoByChaveNota?chaveAcesso="));
    conciliacao.SetChave(pChave);
    try {
        // Errors from the connector are caught inside Executa and leave Retorno as it was, which
        // is empty for this new object, so they surface here as the empty-reply failure.
        conciliacao.Executa();
        // An empty reply is the connector's failure and a reply that is not the integrator's object is no
        // reconciliation: both are failures, never "done" with nothing done.
        const IJsonObject json = JsonValueFromText(conciliacao.Retorno());
        // An empty reply and a reply that is anything but a JSON object are both turned into an
        // exception so that the catch below reports them.
        if (conciliacao.Retorno().trimmed().isEmpty() || JsonTypeOf(json) != stObject)
            throw Exception(conciliacao.Retorno().trimmed().isEmpty()
                                ? QStringLiteral("O integrador não devolveu a conciliação.")
                                : QStringLiteral("Retorno da conciliação inválido: ") + conciliacao.Retorno());
        TJsonObjectHelper::FromJson(valor, json);
        // Each payment is matched by its client reference id within the given company, branch and
        // operation.
        for (const auto &e : valor.RetornoIntegradorList) {
            if (!e)
                continue;
            // This key binds the four placeholders of the select and of every update.
            const QVariantList chave = {pEmpresa, pRevenda, pOperacao, e->IdReferenciaClient};
            auto linhas = AbreConsultaConexao(
                QStringLiteral("select OPERACAO, ID_PAGAMENTO_SEFAZ_SAT, ID_FILA_SEFAZ_SAT, ID_RETORNO_SEFAZ_SAT, "
                               "ID_REFERENCIA_CLIENT_SAT from FAT_OPERACAO_CONDICAO where EMPRESA = ? and "
                               "REVENDA = ? and OPERACAO = ? and ID_REFERENCIA_CLIENT_SAT = ?"),
                chave);
            const QString onde = QStringLiteral(" where EMPRESA = ? and REVENDA = ? and OPERACAO = ? and "
                                                "ID_REFERENCIA_CLIENT_SAT = ?");
            // The new value goes ahead of the key to follow the placeholder order, "set column =
            // ?" before the four in the where clause. A failed statement raises with the
            // connection's message.
            const auto atualiza = [&](const char *coluna, const QVariant &valorNovo) {
                if (!dmConexao->ExecutaDML(QStringLiteral("update FAT_OPERACAO_CONDICAO set ") +
                                               QLatin1String(coluna) + QStringLiteral(" = ?") + onde,
                                           QVariantList{valorNovo} + chave))
                    throw EDatabaseError(dmConexao->GetMensagemErro());
            };
            // Each column is written only when the stored value differs, so a row already in step
            // is left untouched; the update's where clause covers every row with this reference,
            // not only the current one.
            for (linhas->First(); !linhas->Eof(); linhas->Next()) {
                if (linhas->FieldByName(QStringLiteral("ID_PAGAMENTO_SEFAZ_SAT"))->AsInteger() != e->IdPagamento)
                    atualiza("ID_PAGAMENTO_SEFAZ_SAT", e->IdPagamento);
                if (linhas->FieldByName(QStringLiteral("ID_FILA_SEFAZ_SAT"))->AsInteger() != e->IdFila)
                    atualiza("ID_FILA_SEFAZ_SAT", e->IdFila);
                // A Retorno that is not an integer raises here and ends the whole reconciliation
                // as a failure.
                if (linhas->FieldByName(QStringLiteral("ID_RETORNO_SEFAZ_SAT"))->AsInteger() !=
                    InteiroDoRetorno(e->Retorno))
                    atualiza("ID_RETORNO_SEFAZ_SAT", InteiroDoRetorno(e->Retorno));
            }
        }
        // True only after every payment has been compared and, where needed, written.
        return true;
    } catch (const std::exception &erro) {
        // Any error ends here, whether from the reply, the JSON, a conversion or the database. The
        // callback, if given, gets the text prefixed with mtError#$#, and the method returns
        // false.
        if (cbPfMensagem)
            cbPfMensagem->Execute(TJsonObject::CreateString(QStringLiteral("mtError#$#Erro ao conciliar o MFE\n") +
                                                            MensagemErro(erro)));
        return false;
    }
}

// Client forms ---------------------------------------------------------------------------------------------------

bool TdmFuncoesGerais::InutilizaNFE(int pAno, int pModelo, int pSerie, const QString &pJustificativa,
                                    double pNroInicial, double pNroFinal, QString &pStatus, QString &pMotivo,
                                    QString &pProtocolo, QByteArray &pXmlInutilizacao)
{
    // The client passes the XML as CP1252 bytes; it is decoded for the server call and encoded
    // back into the same array afterwards.
    QString xml = DecodificaCp1252(pXmlInutilizacao);
    const bool ok = Servidor()->InutilizaNFE(pAno, pModelo, pSerie, pJustificativa, pNroInicial, pNroFinal, pStatus,
                                             pMotivo, pProtocolo, xml);
    pXmlInutilizacao = CodificaCp1252(xml);
    return ok;
}

bool TdmFuncoesGerais::InutilizaNFEServer(int pAno, int pModelo, int pSerie, const QString &pJustificativa,
                                          double pNroInicial, double pNroFinal, int pNfeCodigoUf, int pNfeAmbiente,
                                          const QString &pWsNfeInutilizacao, const QString &pNfeTipoUtilizacao,
                                          const QString &pWsIntegracaoNfe, const QString &pCNPJ,
                                          const QString &pNfeCertificado, const QString &pPathCertificado,
                                          const QString &pPasswordCertificado, QString &pStatus, QString &pMotivo,
                                          QString &pProtocolo, QByteArray &pXmlInutilizacao)
{
    QString xml = DecodificaCp1252(pXmlInutilizacao);
    const bool ok = Servidor()->InutilizaNFEServer(pAno, pModelo, pSerie, pJustificativa, pNroInicial, pNroFinal,
                                                   pNfeCodigoUf, pNfeAmbiente, pWsNfeInutilizacao,
                                                   pNfeTipoUtilizacao, pWsIntegracaoNfe, pCNPJ, pNfeCertificado,
                                                   pPathCertificado, pPasswordCertificado, pStatus, pMotivo,
                                                   pProtocolo, xml);
    pXmlInutilizacao = CodificaCp1252(xml);
    return ok;
}

void TdmFuncoesGerais::ConsultaNfe(const QString &pChaveNFe, QString &pStatus, QString &pMotivo, QString &pProtoco,
                                   TDateTime &pDtHrProcessamento, int pRequisicao)
{
    // The date-time goes to the server as text and its reply is parsed back into
    // pDtHrProcessamento.
    QString dataHora = TextoDataHora(pDtHrProcessamento);
    Servidor()->ConsultaNfe(pChaveNFe, pStatus, pMotivo, pProtoco, dataHora, TAVUtils::CallbackUtilsCriado(), pRequisicao);
    pDtHrProcessamento = DataHoraDeTexto(dataHora);
}

bool TdmFuncoesGerais::ConciliarCFeMFE(int pEmpresa, int pRevenda, int pOperacao, const QString &pChave)
{
    return Servidor()->ConciliarCFeMFE(pEmpresa, pRevenda, pOperacao, pChave, TAVUtils::CallbackUtilsCriado());
}

void TdmFuncoesGerais::BuscaOrgaoEventoNFe(int pEmpresa, int pRevenda, QString &pOrgao)
{
    const TAplicacao &apl = *m_apl;
    // The revenda's normal NF-e state selects the web-service row; without a row every field reads
    // as empty.
    auto cds = AbreConsultaConexao(
        QStringLiteral("select WEB.TIPO_AUTORIZADO, WEB.PRO_ORGAO_EVENTO, WEB.HOM_ORGAO_EVENTO, "
                       "WEB.PRO_ORGAO_CCORRECAO, WEB.HOM_ORGAO_CCORRECAO from GER_REVENDA REV, GER_NFE_WEBSERVICE WEB "
                       "where REV.EMPRESA = ? and REV.REVENDA = ? and REV.NFE_UF_NORMAL = WEB.WS_UF"),
        {pEmpresa, pRevenda});
    const auto campo = [&cds](const QString &nome) {
        return cds->IsEmpty() ? QString() : cds->FieldByName(nome)->AsString().trimmed();
    };
    const QString tipo = campo(QStringLiteral("TIPO_AUTORIZADO"));
    // Ambiente 1 picks the PRO_ columns and any other value the HOM_ columns.
    const bool producao = apl.NfeAmbiente() == 1;
    // When a correction-letter web service is configured, the correction-letter organ is used
    // instead of the event organ.
    QString orgao = !apl.WsNfeCartaCorrecao().isEmpty()
                        ? campo(producao ? QStringLiteral("PRO_ORGAO_CCORRECAO") : QStringLiteral("HOM_ORGAO_CCORRECAO"))
                        : campo(producao ? QStringLiteral("PRO_ORGAO_EVENTO") : QStringLiteral("HOM_ORGAO_EVENTO"));
    // An empty or "0" organ falls back: type SV gives "91", and any other type gives the organ
    // stored for the revenda's state in GER_ESTADO.
    if (orgao.isEmpty() || orgao == QLatin1String("0"))
        orgao = tipo == QLatin1String("SV")
                    ? QStringLiteral("91")
                    : dmConexao->ExecutaSQLString(
                          QStringLiteral("select ORGAO_RECEPCAO_EVENTO_NFE from GER_ESTADO where UF = ?"),
                          {apl.UFRevenda()});
    pOrgao = orgao;
}

bool TdmFuncoesGerais::ValidaChaveAcesso(int pEmpresa, int pRevenda, const QString &pChaveAcesso)
{
    // Only model 55 keys are checked; an empty key or any other model is accepted without a query.
    if (pChaveAcesso.isEmpty() || pChaveAcesso.mid(20, 2) != QLatin1String("55"))
        return true;
    // A character that is no digit under the check digit raises the conversion error to the caller.
    if (CalculaDigitoModulo11(pChaveAcesso.left(43), 9, false) != pChaveAcesso.mid(43, 1)) {
        // The 44th character must equal the modulo-11 digit of the first 43; if it does not, the
        // warning shows status 99 and no query is made.
        AvisoChaveAcesso(QStringLiteral("99"), QStringLiteral("Chave de Acesso da Nota Fiscal Eletrônica inválida."));
        return false;
    }
    QString descricao, status;
    // The service check must pass first; when it fails, its status and description go to the
    // warning.
    if (!VerificaServidoNFeTAV(pEmpresa, pRevenda, descricao, status, false, QStringLiteral("NFe"))) {
        AvisoChaveAcesso(status, descricao);
        return false;
    }
    TAplicacao &apl = *m_apl;
    bool resultado = false;
    {
        // From here the application's consult-protocol URL and state code point at the key's
        // state; leaving the block puts them back, also when an exception is thrown.
        const RestauraConsultaProtocolo restaura(apl);
        // The first two characters of the key are its state code; text that is not a number gives
        // 0 and matches no state.
        const QString uf = pChaveAcesso.left(2);
        auto cds = AbreConsultaConexao(QStringLiteral("select WS.PRO_NFECONSULTAPROTOCOLO, WS.HOM_NFECONSULTAPROTOCOLO, "
                                                      "ES.UF from GER_NFE_WEBSERVICE WS, GER_ESTADO ES where "
                                                      "WS.WS_UF = ES.WS_UF and ES.COD_UF = ?"),
                                       {uf.toInt()});
        // No row gives an empty URL.
        apl.SetWsNfeConsultaProtocolo(
            cds->IsEmpty() ? QString()
                           : cds->FieldByName(apl.NfeAmbiente() == 1 ? QStringLiteral("PRO_NFECONSULTAPROTOCOLO")
                                                                     : QStringLiteral("HOM_NFECONSULTAPROTOCOLO"))
                                 ->AsString());
        apl.SetNfeCodigoUf(uf.toInt());
        QString motivo, protocolo;
        TDateTime quando = 0;
        // The query runs while the swapped settings are in place, with request number 0.
        ConsultaNfe(pChaveAcesso, status, motivo, protocolo, quando, 0);
        // Only statuses 100, 150 and 124 make the key valid; for any other, the motive replaces
        // the service description in the warning.
        resultado = status == QLatin1String("100") || status == QLatin1String("150") || status == QLatin1String("124");
        if (!resultado)
            descricao = motivo;
    }
    // The warning is shown after the block, so the settings are already restored when the dialog
    // opens.
    if (!resultado)
        AvisoChaveAcesso(status, descricao);
    return resultado;
}

int TdmFuncoesGerais::BuscaFusoHorario()
{
    int fuso = dmConexao->ExecutaSQLInteger(
        QStringLiteral("select coalesce(FUSO_HORARIO, 0) from GER_REVENDA where EMPRESA = ? and REVENDA = ?"),
        {m_apl->Empresa(), m_apl->Revenda()});
    // A null or zero time zone on the revenda falls back to LeFusoHorario.
    if (fuso == 0)
        LeFusoHorario(fuso);
    return fuso;
}

// The call is qualified with the namespace because an unqualified LeFusoHorario inside this member
// would find the member itself and call it again.
void TdmFuncoesGerais::LeFusoHorario(int &pFuso)
{
    ::ombrexa::LeFusoHorario(pFuso);
}

} // namespace ombrexa
