// The branch's NF-e settings and the reachability check before an emission.

#include "app/aplicacao.h"
#include "data/consulta_conexao.h"
#include "data/dm_funcoes_gerais.h"
#include "data/dm_funcoes_gerais_server.h"
#include "docservices/connector/servicos_consulta.h"
#include "docservices/operations/servicos_nfe_revenda.h"
#include "nfe/chave_acesso.h"
#include "platform/core/programa.h"
#include "platform/db/client_dataset.h"
#include "util/datas.h"
#include "util/texto.h"

#include <QStringList>

namespace ombrexa {

namespace {

// The service columns of GER_NFE_WEBSERVICE in the order of the settings they feed.
const char *const kServicos[] = {"NFERECEPCAO",    "NFERETRECEPCAO", "NFECANCELAMENTO",  "NFEINUTILIZACAO",
                                 "NFECONSULTAPROTOCOLO", "NFESTATUSSERVICO", "NFEEVENTO", "CARTA_CORRECAO",
                                 "MANIFESTO_DEST", "DISTRIBUICAO_NFE", "DISTRIBUICAO_CTE"};

// Builds the select list for the first quantas services, all production (PRO_) columns first and
// then the homologation (HOM_) ones. For example, quantas = 2 gives "WEB.PRO_NFERECEPCAO,
// WEB.PRO_NFERETRECEPCAO, WEB.HOM_NFERECEPCAO, WEB.HOM_NFERETRECEPCAO". quantas must stay within
// the 11 entries of kServicos, since the index is not checked.
QString ColunasServicos(int quantas)
{
    QStringList colunas;
    for (const char *prefixo : {"PRO_", "HOM_"})
        for (int i = 0; i < quantas; ++i)
            colunas << QStringLiteral("WEB.") + QLatin1String(prefixo) + QLatin1String(kServicos[i]);
    return colunas.join(QStringLiteral(", "));
}

// Without a row every column reads as empty text or 0.
class Linha {
public:
    // Only a reference to the dataset is kept, so a Linha must not outlive it; the main load stops
    // reading l before it resets cds.
    explicit Linha(const TClientDataSet &cds) : m_cds(cds) {}
    QString Texto(const QString &nome) const
    {
        return m_cds.IsEmpty() ? QString() : m_cds.FieldByName(nome)->AsString();
    }
    int Inteiro(const QString &nome) const { return m_cds.IsEmpty() ? 0 : m_cds.FieldByName(nome)->AsInteger(); }
    // Reads service i of kServicos in the chosen environment; for example, producao false and i =
    // 5 reads HOM_NFESTATUSSERVICO.
    QString Servico(bool producao, int i) const
    {
        return Texto(QLatin1String(producao ? "PRO_" : "HOM_") + QLatin1String(kServicos[i]));
    }

private:
    const TClientDataSet &m_cds;
};

} // namespace

// The value is trimmed, so a variable holding only spaces counts as unset and no company is
// restricted.
QString RaizCnpjSomenteHomologacao()
{
    return qEnvironmentVariable("OMBREXA_NFE_RAIZ_CNPJ_HOMOLOGACAO").trimmed();
}

// Reads one row that joins the branch with its state, its company and the web-service row of its
// normal state, and writes every setting into the shared TAplicacao. Later steps read some of
// these back from there (NfeAmbiente, UrlTolvClient, SistemaSAT, TipoContingenciaNFe), so the
// setters must run before the overrides. When the join finds no row, the settings become empty or
// 0 instead of keeping the previous branch's values.
void TdmFuncoesGeraisServer::CarregaParamNfeRevenda(int pEmpresa, int pRevenda, const QString &pTipoNota)
{
    TAplicacao *apl = m_apl;
    auto cds = AbreConsultaConexao(
        QStringLiteral("select REV.TIPO_UTILIZACAO_NFE, REV.WS_INTEGRACAO_NFE, REV.PATH_SCHEMA_NFE, "
                       "REV.WS_RECEPCAO_DPEC_HOM, REV.WS_RECEPCAO_DPEC_PRO, REV.NFE_AMBIENTE, REV.PATH_CERTIFICADO, "
                       "REV.PASSWORD_CERTIFICADO, EST.COD_UF, REV.NFE_CERTIFICADO, REV.NFE_UF_NORMAL, "
                       "REV.PASTA_NFE_EMITIDA, ") +
            ColunasServicos(11) +
            QStringLiteral(", WEB.VERSAO, WEB.TIPO_SINCRONIA, REV.USA_NFCE, REV.NFCE_ENDERECO, REV.DIR_ARQUIVOS_TXT, "
                           "REV.NFE_TIPO_CONTINGENCIA, REV.SISTEMA_SAT, EMP.TIPOINT_NFE, REV.CNPJ, "
                           "REV.DOWNLOAD_DOC_CNPJ_REVENDA from GER_REVENDA REV, GER_NFE_WEBSERVICE WEB, GER_ESTADO EST, "
                           "GER_EMPRESA EMP where REV.EMPRESA = ? and REV.REVENDA = ? and REV.UF = EST.UF and "
                           "REV.NFE_UF_NORMAL = WEB.WS_UF and EMP.EMPRESA = REV.EMPRESA"),
        {pEmpresa, pRevenda});
    const Linha l(*cds);
    apl->SetNfeTipoUtilizacao(l.Texto(QStringLiteral("TIPO_UTILIZACAO_NFE")));
    apl->SetWsIntegracaoNfe(l.Texto(QStringLiteral("WS_INTEGRACAO_NFE")));
    apl->SetPathSchemaNfe(l.Texto(QStringLiteral("PATH_SCHEMA_NFE")));
    apl->SetNfeAmbiente(l.Inteiro(QStringLiteral("NFE_AMBIENTE")));
    apl->SetNfeCodigoUf(l.Inteiro(QStringLiteral("COD_UF")));
    apl->SetNfeCertificado(l.Texto(QStringLiteral("NFE_CERTIFICADO")));
    apl->SetPathNfeEmitida(l.Texto(QStringLiteral("PASTA_NFE_EMITIDA")));
    apl->SetPathCertificado(l.Texto(QStringLiteral("PATH_CERTIFICADO")));
    const QString senha = l.Texto(QStringLiteral("PASSWORD_CERTIFICADO"));
    // An empty stored password stays empty and is not passed to DeCript.
    apl->SetPasswordCertificado(senha.isEmpty() ? QString() : DeCript(senha));
    apl->SetUsaNFCe(l.Texto(QStringLiteral("USA_NFCE")) == QLatin1String("S"));
    apl->SetSistemaSAT(l.Inteiro(QStringLiteral("SISTEMA_SAT")));
    apl->SetUrlTolvClient(l.Texto(QStringLiteral("NFCE_ENDERECO")));
    apl->SetTipoContingenciaNFe(l.Texto(QStringLiteral("NFE_TIPO_CONTINGENCIA")));
    apl->SetVersaoNfeOrigem(l.Texto(QStringLiteral("VERSAO")));
    apl->SetSincroniaNfeOrigem(l.Texto(QStringLiteral("TIPO_SINCRONIA")));
    apl->SetDiretorioTxtContigencia(l.Texto(QStringLiteral("DIR_ARQUIVOS_TXT")));
    // Every load names the branch's own filter: a change of branch must not keep the previous one's.
    apl->SetDownloadDocCnpjRevenda(l.Texto(QStringLiteral("DOWNLOAD_DOC_CNPJ_REVENDA")) == QLatin1String("S"));

    const QString raiz = RaizCnpjSomenteHomologacao();
    const bool somenteHomologacao = !raiz.isEmpty() && l.Texto(QStringLiteral("CNPJ")).left(8) == raiz;
    // A branch whose CNPJ starts with the configured root is sent to homologation even when
    // NFE_AMBIENTE is 1. For example, CNPJ 12345678000190 with root 12345678 and ambiente 1 gives
    // producao false. With no root set, only NFE_AMBIENTE == 1 decides.
    const bool producao = apl->NfeAmbiente() == 1 && !somenteHomologacao;
    apl->SetWsRecepcaoDpec(l.Texto(producao ? QStringLiteral("WS_RECEPCAO_DPEC_PRO")
                                            : QStringLiteral("WS_RECEPCAO_DPEC_HOM")));
    using Setter = void (TAplicacao::*)(const QString &);
    // The setters follow the order of kServicos, so entry i receives the column of service i.
    // Adding a service means extending kServicos, this array, and the count 11 in both the query
    // and the loop.
    const Setter normais[] = {&TAplicacao::SetWsNfeRecepcao,          &TAplicacao::SetWsNfeRetRecepcao,
                              &TAplicacao::SetWsNfeCancelamento,      &TAplicacao::SetWsNfeInutilizacao,
                              &TAplicacao::SetWsNfeConsultaProtocolo, &TAplicacao::SetWsNfeStatusServico,
                              &TAplicacao::SetWsNfeEvento,            &TAplicacao::SetWsNfeCartaCorrecao,
                              &TAplicacao::SetWsNfeManifestoDest,     &TAplicacao::SetWsNfeDistribuicaoDFe,
                              &TAplicacao::SetWsNfeDistribuicaoCTe};
    for (int i = 0; i < 11; ++i)
        (apl->*normais[i])(l.Servico(producao, i));

    // When the company's integration type is M and the note is an NF-e, the services go through
    // the middleware at NFCE_ENDERECO. The usage becomes MI, the DPEC, return-receipt and event
    // URLs are cleared, and the other services are rebuilt under that base URL. DistribuicaoCTe
    // keeps the value loaded from the table.
    if (l.Texto(QStringLiteral("TIPOINT_NFE")) == QLatin1String("M") && pTipoNota == QLatin1String("NFe")) {
        // This reads the NFCE_ENDERECO value stored above, so the URL setter must stay before this
        // block.
        const QString u = apl->UrlTolvClient();
        apl->SetNfeTipoUtilizacao(QStringLiteral("MI"));
        apl->SetWsRecepcaoDpec(QString());
        apl->SetWsNfeRetRecepcao(QString());
        apl->SetWsNfeEvento(QString());
        // Clearing the contingency type also makes the check after the reset return before the
        // contingency query runs.
        apl->SetTipoContingenciaNFe(QString());
        // The paths are appended with no separator, so any slash between base and path has to come
        // from the stored address.
        apl->SetWsNfeRecepcao(u + QStringLiteral("NFe/Autoriza"));
        apl->SetWsNfeCancelamento(u + QStringLiteral("NFe/CancelaXML"));
        apl->SetWsNfeInutilizacao(u + QStringLiteral("NFe/Inutiliza"));
        apl->SetWsNfeConsultaProtocolo(u + QStringLiteral("NFe/Consulta"));
        apl->SetWsNfeStatusServico(u + QStringLiteral("Tolv/Consulta_Status"));
        apl->SetWsNfeCartaCorrecao(u + QStringLiteral("NFe/CartaCorrecaoXML"));
        apl->SetWsNfeManifestoDest(u + QStringLiteral("NFEntrada/ManifestaXml"));
        apl->SetWsNfeDistribuicaoDFe(u + QStringLiteral("NFe/GetChaves_Destinacao"));
    }
    // This runs after the MI block, but the two never both apply, because that block needs
    // pTipoNota to be NFe.
    if ((pTipoNota == QLatin1String("NFCe") || pTipoNota == QLatin1String("CFe")) && apl->SistemaSAT() > 0)
        apl->SetNfeTipoUtilizacao(QStringLiteral("SS"));
    // The main dataset is released before the contingency query opens another one.
    cds.reset();

    // Only contingency type S loads the SVC services; for any other value the SVC setters are not
    // called at all.
    if (apl->TipoContingenciaNFe() != QLatin1String("S"))
        return;
    // This query joins on the contingency state NFE_UF_CONTINGENCIA instead of the normal one, and
    // selects only the first 8 services, matching the 8 SVC setters.
    auto svc = AbreConsultaConexao(
        QStringLiteral("select ") + ColunasServicos(8) +
            QStringLiteral(", WEB.VERSAO, WEB.TIPO_SINCRONIA, REV.NFE_TIPO_SVC, REV.CNPJ, REV.DOWNLOAD_DOC_CNPJ_REVENDA "
                           "from GER_REVENDA REV, GER_NFE_WEBSERVICE WEB where REV.EMPRESA = ? and REV.REVENDA = ? "
                           "and REV.NFE_UF_CONTINGENCIA = WEB.WS_UF"),
        {pEmpresa, pRevenda});
    const Linha c(*svc);
    apl->SetTipoContingenciaSVC(c.Texto(QStringLiteral("NFE_TIPO_SVC")));
    apl->SetVersaoNfeSVC(c.Texto(QStringLiteral("VERSAO")));
    apl->SetSincroniaNfeSVC(c.Texto(QStringLiteral("TIPO_SINCRONIA")));
    const Setter contingencia[] = {&TAplicacao::SetWsNfeRecepcaoSVC,          &TAplicacao::SetWsNfeRetRecepcaoSVC,
                                   &TAplicacao::SetWsNfeCancelamentoSVC,      &TAplicacao::SetWsNfeInutilizacaoSVC,
                                   &TAplicacao::SetWsNfeConsultaProtocoloSVC, &TAplicacao::SetWsNfeStatusServicoSVC,
                                   &TAplicacao::SetWsNfeEventoSVC,            &TAplicacao::SetWsNfeCartaCorrecaoSVC};
    // Unlike the normal services, the SVC environment follows NFE_AMBIENTE alone, without the
    // homologation-only root.
    const bool producaoSvc = apl->NfeAmbiente() == 1;
    for (int i = 0; i < 8; ++i)
        (apl->*contingencia[i])(c.Servico(producaoSvc, i));
    // This overwrites the filter read from the main row; when no contingency row exists, Linha
    // yields empty text and the filter becomes false.
    apl->SetDownloadDocCnpjRevenda(c.Texto(QStringLiteral("DOWNLOAD_DOC_CNPJ_REVENDA")) == QLatin1String("S"));
}

// Queries the middleware at UrlTolvClient as service type MD, using the environment, state code
// and source version that the last load stored. The CNPJ and certificate fields are sent empty,
// and the key comes from ChaveSondaNfce for today's local date. It therefore expects
// CarregaParamNfeRevenda to have run first.
void TdmFuncoesGeraisServer::ConsultaStatusServicoNFe(QString &pMotivo, QString &pStatus)
{
    TAplicacao *apl = m_apl;
    TConsultaNFe consulta;
    consulta.SetUrlConsultaNfe(QString());
    consulta.SetAmbiente(apl->NfeAmbiente());
    consulta.SetCodigoUF(apl->NfeCodigoUf());
    consulta.SetUrlWebService(apl->UrlTolvClient());
    consulta.SetCnpj(QString());
    consulta.SetSerialCertificado(QString());
    consulta.SetPathCertificado(QString());
    consulta.SetPasswordCertificado(QString());
    consulta.SetTipoServico(QStringLiteral("MD"));
    consulta.SetVersao(apl->VersaoNfeOrigem());
    consulta.SetChaveNfe(ChaveSondaNfce(apl->NfeCodigoUf(), apl->CNPJ(), AgoraLocal().date()));
    consulta.Executa();
    pMotivo = consulta.Motivo();
    pStatus = consulta.Status();
}

// Joins the state code, the date as yyMM, the CNPJ padded with '0' to 14 characters and the fixed
// tail, then appends a modulo-11 check digit computed over that whole base. With a two-digit state
// code and a 14-digit CNPJ the result has 44 digits.
QString ChaveSondaNfce(int codigoUf, const QString &cnpj, const QDate &data)
{
    const QString base = QString::number(codigoUf) + data.toString(QStringLiteral("yyMM")) +
                         CompletaTexto(cnpj, 14, true, QLatin1Char('0')) + QStringLiteral("65871000000009101089178");
    return base + CalculaDigitoModulo11(base, 9, false);
}

// Reloads the branch's settings first, so every check below uses the requested branch and note
// type. It returns false, with a status code and description, only when emission must not go on.
bool TdmFuncoesGeraisServer::VerificaServidoNFeTAV(int pEmpresa, int pRevenda, QString &PDescrStatusNFE,
                                                   QString &PStatusNFE, bool pEmissaoNfe, const QString &pTipoNota)
{
    CarregaParamNfeRevenda(pEmpresa, pRevenda, pTipoNota);
    TAplicacao *apl = m_apl;
    // An NFC-e branch without SAT only probes the middleware. Any status other than M9999 counts
    // as reachable and returns true without touching the output parameters.
    if (pTipoNota == QLatin1String("NFCe") && apl->UsaNFCe() && apl->SistemaSAT() <= 0) {
        QString motivo, status;
        ConsultaStatusServicoNFe(motivo, status);
        if (status != QLatin1String("M9999"))
            return true;
        PDescrStatusNFE = QStringLiteral("Vorn TOLV-e Retornou: [") + motivo + QLatin1Char(']');
        PStatusNFE = QStringLiteral("M9999");
        return false;
    }
    const QString uso = apl->NfeTipoUtilizacao();
    // MI and SS branches skip the internet check and always query the service status, whatever
    // pEmissaoNfe says.
    const bool porIntermediario = uso == QLatin1String("MI") || uso == QLatin1String("SS");
    if (!porIntermediario) {
        QString erro;
        if (!VerificaAcessoInternet(uso, apl->WsIntegracaoNfe(), erro)) {
            PDescrStatusNFE = QStringLiteral("Sem acesso a internet.");
            PStatusNFE = QStringLiteral("9909");
            return false;
        }
        // Without an emission, being reachable is enough, and the service status is not queried.
        if (!pEmissaoNfe)
            return true;
    }
    ConsultaStatusServico(apl->VersaoNfeOrigem(), apl->WsNfeStatusServico(), apl->NfeAmbiente(), apl->NfeCodigoUf(),
                          apl->WsIntegracaoNfe(), apl->CNPJ(), apl->NfeCertificado(), apl->PathCertificado(),
                          apl->PasswordCertificado(), uso, PStatusNFE, PDescrStatusNFE);
    // Only a SAT branch's "MC009" stops here; every other status is the caller's to judge.
    return !(PStatusNFE == QLatin1String("MC009") && uso == QLatin1String("SS"));
}

// Forwards unchanged to the server object, whose TAplicacao receives the loaded settings.
void TdmFuncoesGerais::CarregaParamNfeRevenda(int pEmpresa, int pRevenda, const QString &pTipoNota)
{
    Servidor()->CarregaParamNfeRevenda(pEmpresa, pRevenda, pTipoNota);
}

bool TdmFuncoesGerais::VerificaServidoNFeTAV(int pEmpresa, int pRevenda, QString &PDescrStatusNFE,
                                             QString &PStatusNFE, bool pEmissaoNfe, const QString &pTipoNota)
{
    return Servidor()->VerificaServidoNFeTAV(pEmpresa, pRevenda, PDescrStatusNFE, PStatusNFE, pEmissaoNfe, pTipoNota);
}

} // namespace ombrexa
