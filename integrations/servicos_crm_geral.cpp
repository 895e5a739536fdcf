// Phone-exchange contacts, the CRM rescue user and the EIS branch link of the general modules.

#include "integrations/servicos_crm_geral.h"

#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "data/consulta_conexao.h"
#include "data/dm_geral_server.h"
#include "data/ponte_dll.h"
#include "integrations/providencia_crm.h"
#include "integrations/servicos_crm_padrao.h"
#include "integrations/sms_service.h"
#include "platform/closed/vxcrm01.h"
#include "platform/closed/vxfuncoesgerais01.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"

#include <QUrl>

namespace ombrexa {

namespace {

// Turns a failed statement into EDatabaseError carrying the connection's text, for the steps that
// must stop the operation.
void Executa(const QString &sql, const QVariantList &parametros)
{
    if (!dmConexao->ExecutaDML(sql, parametros))
        throw EDatabaseError(dmConexao->GetMensagemErro());
}

// The origin's first letter picks the sentence. For example, contact 42 from a text starting with
// 'P' gives "Aberto contato nro. 42 em peças.". An empty or other origin gives an empty text.
QString TextoProvidenciaLigacao(int Contato, const QString &Origem)
{
    const QString inicio = QStringLiteral("Aberto contato nro. ") + QString::number(Contato);
    const char16_t letra = Origem.isEmpty() ? u'\0' : Origem.at(0).unicode();
    switch (letra) {
    case 'O':
        return inicio + QStringLiteral(" na oficina.");
    case 'P':
        return inicio + QStringLiteral(" em peças.");
    case 'V':
        return inicio + QStringLiteral(" em veículos.");
    default:
        return QString();
    }
}

} // namespace

bool TServicosCRMGeralServer::UtilizaIntegracaoCentralTelefonica(TdmGeralServer &dm)
{
    auto cds = AbreConsultaConexao(QStringLiteral("select INTEGRACAO_CENTRAL_TELEFONICA from CAC_PARAMETRO where "
                                                  "EMPRESA = ? and REVENDA = ?"),
                                   {dm.Aplicacao()->Empresa(), dm.Aplicacao()->Revenda()});
    // Only the exact value "S" enables the integration. A missing parameter row means no
    // integration.
    return !cds->IsEmpty() && cds->Fields(0)->AsString() == QLatin1String("S");
}

void TServicosCRMGeralServer::FechaContatoLigacaoTel(TdmGeralServer &dm, int Empresa, int Revenda, int Cliente,
                                                     int Contato, int DDD, int Telefone, const QString &Origem)
{
    // The answering flag is cleared first, even when no phone contact is found below.
    dm.SetAtendeLigacao(false);
    QString sql = QStringLiteral("select CONTATO, FORMA_CONTATO from CAC_CONTATO where EMPRESA = ? and REVENDA = ? "
                                 "and CLIENTE = ? and TELEFONE_1 = ? and ORIGEM = 'T'");
    QVariantList parametros{Empresa, Revenda, Cliente, Telefone};
    // Area code 0: the caller's number came without one, so the number alone finds the contact.
    if (DDD != 0) {
        sql += QStringLiteral(" and DDD_1 = ?");
        parametros << DDD;
    }
    // The newest matching contact comes first, and only that one is closed.
    auto cds = AbreConsultaConexao(sql + QStringLiteral(" order by CONTATO desc"), parametros);
    if (cds->IsEmpty())
        return;
    const int contatoTelefone = cds->FieldByName(QStringLiteral("CONTATO"))->AsInteger();
    const int formaContato = cds->FieldByName(QStringLiteral("FORMA_CONTATO"))->AsInteger();

    TAplicacao *apl = dm.Aplicacao();
    // A failed close raises before any providence is written.
    Executa(QStringLiteral("update CAC_CONTATO set DTA_FECHAMENTO = ?, SITUACAO = 'F' where EMPRESA = ? and "
                           "REVENDA = ? and CONTATO = ?"),
            {FromDateTime(apl->DataHora(false, true)), Empresa, Revenda, contatoTelefone});

    TProvidenciaCRM p;
    p.Empresa = Empresa;
    p.Revenda = Revenda;
    p.Contato = contatoTelefone;
    p.Usuario = apl->Usuario();
    p.FormaContato = formaContato;
    p.TipoProvidencia = QStringLiteral("F");
    p.SubTipoProvidencia = QStringLiteral("R");
    p.DtaProvidencia = FromDateTime(apl->DataProcessamento());
    // The text names the contact passed in, while the providence is recorded on the phone contact
    // just closed.
    p.DesProvidencia = TextoProvidenciaLigacao(Contato, Origem);
    p.AtivoPassivo = QStringLiteral("P");
    p.UsuarioEncaminhado = apl->Usuario();
    // The providence number returned is not used here.
    GravaProvidenciaCRM(p);
}

int TServicosCRMGeralServer::BuscaUsuarioResgate(TdmGeralServer &dm, int Empresa, int Revenda, int Usuario)
{
    const int sessao = SessaoAtualDLL();
    // The application data and the connection are handed to the library session before the lookup.
    // A null connection is passed when there is no connection module.
    DLL_AtualizaTAplicacaoCRM01(DadosAplicacaoDLL(dm.Aplicacao()), dmConexao ? dmConexao->SQLConnection : nullptr,
                                sessao);
    return DLL_BuscaUsuarioResgateCRM01(Empresa, Revenda, Usuario, sessao);
}

void TServicosCRMGeral::AtualizaVinculoRevendaEIS(TdmGeral & /*dm*/, int EmpresaKestor, int RevendaKestor,
                                                  int EmpresaEIS, int RevendaEIS)
{
    // Only the first EIS branch that pointed to the system branch lets go of it; a second one keeps its link.
    auto antigo = AbreConsultaConexao(QStringLiteral("select EMPRESA, REVENDA from EIS_REVENDA where "
                                                     "EMPRESA_KESTOR = ? and REVENDA_KESTOR = ? order by EMPRESA, "
                                                     "REVENDA"),
                                      {EmpresaKestor, RevendaKestor});
    // The ordering makes the released branch the lowest EMPRESA, REVENDA pair.
    if (!antigo->IsEmpty())
        Executa(QStringLiteral("update EIS_REVENDA set EMPRESA_KESTOR = 0, REVENDA_KESTOR = 0 where EMPRESA = ? and "
                               "REVENDA = ?"),
                {antigo->FieldByName(QStringLiteral("EMPRESA"))->AsInteger(),
                 antigo->FieldByName(QStringLiteral("REVENDA"))->AsInteger()});
    // Non-positive EIS keys only release the old link.
    if (EmpresaEIS <= 0 || RevendaEIS <= 0)
        return;

    auto novo = AbreConsultaConexao(QStringLiteral("select EMPRESA from EIS_REVENDA where EMPRESA = ? and "
                                                   "REVENDA = ?"),
                                    {EmpresaEIS, RevendaEIS});
    // An existing branch is relinked in place and no insert is needed.
    if (!novo->IsEmpty()) {
        Executa(QStringLiteral("update EIS_REVENDA set EMPRESA_KESTOR = ?, REVENDA_KESTOR = ? where EMPRESA = ? and "
                               "REVENDA = ?"),
                {EmpresaKestor, RevendaKestor, EmpresaEIS, RevendaEIS});
        return;
    }
    auto empresa = AbreConsultaConexao(QStringLiteral("select EMPRESA from EIS_EMPRESA where EMPRESA = ?"),
                                       {EmpresaEIS});
    // A failed company insert shows up in the branch insert below (the branch still goes in when the company
    // table has no key to it).
    if (empresa->IsEmpty())
        dmConexao->ExecutaDML(QStringLiteral("insert into EIS_EMPRESA (EMPRESA) values (?)"), QVariantList{EmpresaEIS});
    Executa(QStringLiteral("insert into EIS_REVENDA (EMPRESA, REVENDA, EMPRESA_KESTOR, REVENDA_KESTOR) values (?, ?, "
                           "?, ?)"),
            {EmpresaEIS, RevendaEIS, EmpresaKestor, RevendaKestor});
}

namespace {

// The providence's SMS goes out through the provider's SOAP port; its namespace lives on the address's host.
QString EnviaSMSPeloProvedor(const QString &endereco, const QString &destino, const QString &texto)
{
    // The namespace uses http with the address's host and a fixed path, whatever scheme the
    // address has.
    TSmsService servico(endereco, QStringLiteral("http://") + QUrl(endereco).host() +
                                      QStringLiteral("/services/soap/v1/sms"));
    bool ok = false;
    // Only a positive whole number of seconds in the variable changes the time limit; otherwise
    // the service keeps its own.
    const int segundos = qEnvironmentVariableIntValue("OMBREXA_SMS_TEMPO_LIMITE", &ok);
    if (ok && segundos > 0)
        servico.SetTempoLimite(segundos);
    sendSmsReq requisicao;
    requisicao.to_ = destino;
    requisicao.msg = texto;
    const sendSmsResp resposta = servico.sendSms(requisicao);
    // An empty status raises, so a returned status is never empty.
    if (resposta.status().isEmpty())
        throw Exception(QStringLiteral("O provedor de SMS não informou a situação do envio."));
    return resposta.status();
}

} // namespace

void InstalaServicosCRMPadrao()
{
    DefineEnvioSMS(&EnviaSMSPeloProvedor);
    // The services are static because the installed set holds their addresses after this returns.
    // Repeated calls reuse the same instances.
    static TServicosCRMGeral geral;
    static TServicosCRMGeralServer geralServer;
    TServicosCRM servicos;
    servicos.Geral = &geral;
    servicos.GeralServer = &geralServer;
    InstalaServicosCRM(servicos);
}

} // namespace ombrexa
