/*
 * Carries out the server twin's web calls. RequisicaoJSON sends a JSON request either through the
 * authenticated API call or as plain HTTP, and writes request and response to the monitor when it
 * is active. The async log write and the credit analysis both go through it with authentication.
 * The credit-limit queue is kept in REN_LIMITE_CREDITO through the connection module.
 * ChaveDaRevenda reads the branch switch for both credit paths and yields "N" when the branch has
 * no row, so a missing parameter row turns the integration off.
 */
#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "data/dm_geral_server.h"
#include "data/tipos_web.h"
#include "platform/db/sql_dataset.h"
#include "util/requisicao_http.h"

#include <QLocale>

namespace ombrexa {

namespace {

// The first column of a branch's switch row (parameters :Empresa and :Revenda), trimmed; "N" without a row.
QString ChaveDaRevenda(TSQLConnection *conexao, const QString &sql, int empresa, int revenda)
{
    TSQLDataSet ds;
    ds.SetSQLConnection(conexao);
    ds.SetNoMetadata(true);
    ds.SetCommandText(sql);
    ds.Params().Add(QStringLiteral("Empresa"), empresa);
    ds.Params().Add(QStringLiteral("Revenda"), revenda);
    ds.Open();
    const QString valor = ds.IsEmpty() ? QStringLiteral("N") : ds.Fields(0)->AsString().trimmed();
    ds.Close();
    return valor;
}

} // namespace

QString TdmGeralServer::RequisicaoJSON(const QString &PUrl, const QString &PTipo, const QString &PCorpo,
                                       bool PAjustaCodificacao, bool PAutenticaVornDMS, QByteArray *PMemoryRetorno)
{
    // The monitor state is read once, so a response is logged only when its request was.
    const bool monitor = MonitorAtivo();
    if (monitor) {
        RegistraMonitor(PTipo + QStringLiteral(" - ") + PUrl);
        if (!PCorpo.isEmpty())
            RegistraMonitor(QStringLiteral("Request: ") + PCorpo);
    }
    QString retorno;
    if (PAutenticaVornDMS) {
        const QString base = m_apl->APIVornDMS();
        QString rota = PUrl;
        // The route is the URL with the API base and its slash cut out: base B with URL B/SisLog/X
        // gives route SisLog/X. Every occurrence is removed, and a URL that does not contain B
        // followed by a slash passes whole.
        rota.remove(base + QLatin1Char('/'));
        // PMemoryRetorno reaches only this authenticated call; the plain HTTP path ignores it.
        // PAjustaCodificacao is used only by the plain path.
        retorno = RequisicaoAutenticada(base, rota, PTipo, PCorpo, m_apl->LoginUsuario(), m_apl->sPbSenhaUsuario(),
                                        m_apl->Usuario(), PMemoryRetorno);
    } else {
        retorno = RequisicaoHTTP(PUrl, PTipo, PCorpo, PAjustaCodificacao, QStringLiteral("application/json"));
    }
    // An empty response is not logged.
    if (monitor && !retorno.isEmpty())
        RegistraMonitor(QStringLiteral("Response: ") + retorno);
    return retorno;
}

void TdmGeralServer::GravaSisLogAsync(int PEmpresa, int PRevenda, int PUsuario, int PProcesso, int POperacao,
                                      int PSeveridade, const QString &PDescricao)
{
    TRequestSisLog requisicao;
    requisicao.Empresa = PEmpresa;
    requisicao.Revenda = PRevenda;
    requisicao.Usuario = PUsuario;
    requisicao.Processo = PProcesso;
    requisicao.Operacao = POperacao;
    requisicao.Descricao = PDescricao;
    // The severity travels in the URL path, not in the body, and the response is discarded.
    RequisicaoJSON(m_apl->APIVornDMS() + QStringLiteral("/SisLog/GravarLogAplicacaoAsync/") +
                       QString::number(PSeveridade),
                   QStringLiteral("POST"), requisicao.ToJson()->AsString(), false, true);
}

void TdmGeralServer::GravaLimiteCredito(int piEmpresa, int piRevenda, int piCliente, bool pbVerificaUtilizaIntegracao)
{
    // Client codes of zero or below are ignored.
    if (piCliente <= 0)
        return;
    // Without the verification flag the switch is taken as "N", so nothing is queued. The queue is
    // written only when the flag is set and UTILIZA_PLR_API is "S".
    const QString utiliza =
        pbVerificaUtilizaIntegracao
            ? ChaveDaRevenda(m_conexao,
                             QStringLiteral("SELECT COALESCE(RP.UTILIZA_PLR_API, 'N') AS UtilizaPlrApi FROM "
                                            "REN_PARAMETRO RP WHERE RP.EMPRESA = :Empresa AND RP.REVENDA = :Revenda"),
                             piEmpresa, piRevenda)
            : QStringLiteral("N");
    if (utiliza != QLatin1String("S"))
        return;
    const bool naFila =
        dmConexao->ExecutaSQLInteger(QStringLiteral("SELECT COUNT(*) FROM REN_LIMITE_CREDITO WHERE CLIENTE = ?"),
                                     {piCliente}) > 0;
    // A client already in the queue has DTA_ENVIO set back to NULL, which marks it to be sent
    // again. A new client gets a row with only CLIENTE filled. If either write fails,
    // EDatabaseError is raised with the connection's message.
    const bool ok = naFila
        ? dmConexao->ExecutaDML(QStringLiteral("UPDATE REN_LIMITE_CREDITO SET DTA_ENVIO = NULL WHERE CLIENTE = ?"),
                                QVariantList{piCliente})
        : dmConexao->ExecutaDML(QStringLiteral("INSERT INTO REN_LIMITE_CREDITO (CLIENTE) VALUES (?)"), QVariantList{piCliente});
    if (!ok)
        throw EDatabaseError(dmConexao->GetMensagemErro());
}

bool TdmGeralServer::ConsultarAnaliseCreditoDeps(int iPfEmpresa, int iPfRevenda, int iPfCliente,
                                                 double dPfLimiteRequisitado, QString &sPfRetorno,
                                                 bool bPfVerificarUtilizaIntegracao)
{
    sPfRetorno.clear();
    const QString ativo =
        bPfVerificarUtilizaIntegracao
            ? ChaveDaRevenda(m_conexao,
                             QStringLiteral("SELECT coalesce(ATIVO, 'N') AS ATIVO FROM GER_INTEGRA_DEPS "
                                            "WHERE EMPRESA = :Empresa AND REVENDA = :Revenda"),
                             iPfEmpresa, iPfRevenda)
            : QStringLiteral("N");
    // Any switch other than "P" or "H" skips the request and reports approval with an empty
    // sPfRetorno. This includes the "N" used when verification is off or the branch has no row.
    if (ativo != QLatin1String("P") && ativo != QLatin1String("H"))
        return true;
    try {
        TRequestAnaliseCreditoDeps requisicao;
        requisicao.Empresa = iPfEmpresa;
        requisicao.Revenda = iPfRevenda;
        requisicao.Cliente = iPfCliente;
        // The service reads the pt-BR form ("1.234.567,89") whatever the machine's locale is.
        requisicao.LimiteRequisitado =
            QLocale(QLocale::Portuguese, QLocale::Brazil).toString(dPfLimiteRequisitado, 'f', 2);
        sPfRetorno = RequisicaoJSON(m_apl->APIVornDMS() + QStringLiteral("/IntegracaoDeps/ConsultarAnaliseCreditoDeps"),
                                    QStringLiteral("POST"), requisicao.ToJson()->AsString(), false, true);
        // The reply is normalised before the check. A quoted "ok cliente|limite" becomes OK
        // CLIENTE, a carriage return, then LIMITE, and so returns true.
        sPfRetorno = sPfRetorno.toUpper().replace(QLatin1Char('|'), QLatin1Char('\r')).remove(QLatin1Char('"'));
        return sPfRetorno.contains(QLatin1String("OK CLIENTE"), Qt::CaseInsensitive);
    } catch (const Exception &e) {
        sPfRetorno += QLatin1Char(' ') + e.Message();
        return false;
    }
}

} // namespace ombrexa
