// Approval states and the main window's notices of the general server twin, and
// internal messages.

#include "data/dm_geral_server.h"

#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "data/consulta_conexao.h"
#include "data/ponte_dll.h"
#include "platform/closed/vxgeral01.h"
#include "platform/db/client_dataset.h"

namespace ombrexa {

namespace {
// Reads approval, client, payment and invoice rows through AbreConsultaConexao and dmConexao, and
// turns them into small status codes or flags for callers. BuscaSituacaoAprovacao maps the latest
// matching GER_APROVACAO row to a code from 0 to 3. ValidaClienteFaturamento reuses that code,
// shifted by one, when a cash payment is billed to a client other than the contact's own, passing
// this constant as the function. IntervaloMsgTimer sets three out-flags from queries bound to the
// current application user. GravaMensagem refreshes the DLL bridge before handing the message to
// it.
constexpr int kFuncaoFaturaOutroCliente = 368;
}

// Returns 0 when no row matches, 1 when the latest APROVADO is blank, 2 for N or C, and 3 for S or
// B. Any other APROVADO value also gives 0. Aprovacao receives the APROVACAO number only when the
// result is above 0.
int TdmGeralServer::BuscaSituacaoAprovacao(int Empresa, int Revenda, int Contato, int Funcao, int &Aprovacao,
                                           int Condicao, double Valor_aprovacao)
{
    // Reset first so that every early return leaves 0 in the out-parameter.
    Aprovacao = 0;
    QString sql = QStringLiteral("select GA.APROVACAO, GA.APROVADO from GER_APROVACAO GA where GA.EMPRESA = ? and "
                                 "GA.REVENDA = ? and GA.CONTATO = ? and GA.FUNCAO = ?");
    QVariantList parametros{Empresa, Revenda, Contato, Funcao};
    // A negative Condicao drops the condition filter from both the outer query and the max
    // subquery. A value of 0 or more filters both.
    if (Condicao >= 0) {
        sql += QStringLiteral(" and GA.CONDICAO = ?");
        parametros << Condicao;
    }
    // The value travels as a number: a comma-decimal locale cannot garble it.
    if (Valor_aprovacao > 0) {
        sql += QStringLiteral(" and GA.VAL_SOLICITADO = ?");
        parametros << Valor_aprovacao;
    }
    // Only the highest APROVACAO for the same empresa, revenda, contato and funcao (and condition,
    // when filtered) is kept. The value filter is not repeated inside the subquery, so when that
    // latest row has another VAL_SOLICITADO the query returns no row and the result is 0.
    sql += QStringLiteral(" and GA.APROVACAO = (select max(B.APROVACAO) from GER_APROVACAO B where B.EMPRESA = "
                          "GA.EMPRESA and B.REVENDA = GA.REVENDA and B.CONTATO = GA.CONTATO and B.FUNCAO = GA.FUNCAO");
    if (Condicao >= 0)
        sql += QStringLiteral(" and B.CONDICAO = GA.CONDICAO");
    // Closes the subquery opened above, so it must come after the optional condition clause.
    sql += QLatin1Char(')');
    auto cds = AbreConsultaConexao(sql, parametros);
    if (cds->IsEmpty())
        return 0;
    const QString aprovado = cds->FieldByName(QStringLiteral("APROVADO"))->AsString().trimmed();
    int situacao = 0;
    if (aprovado.isEmpty())
        situacao = 1;
    else if (aprovado == QLatin1String("N") || aprovado == QLatin1String("C"))
        situacao = 2;
    else if (aprovado == QLatin1String("S") || aprovado == QLatin1String("B"))
        situacao = 3;
    if (situacao > 0)
        Aprovacao = cds->FieldByName(QStringLiteral("APROVACAO"))->AsInteger();
    return situacao;
}

// Returns 0 when the billed client equals the contact's client, or when no payment form of type
// 'A' exists. Otherwise it returns BuscaSituacaoAprovacao plus one: 1 means no approval row, and 2
// to 4 mirror its codes 1 to 3.
int TdmGeralServer::ValidaClienteFaturamento(int Empresa, int Revenda, int Contato, int Nro_os, int ClienteFat,
                                             const QString &Tipo_Servico_os)
{
    // With Nro_os above 0 the client comes from CAC_CONTATO. Otherwise Contato is used as the
    // ATENDE_BALCAO key of PEC_PECA_BALCAO.
    const QString cliente =
        Nro_os > 0
            ? dmConexao->ExecutaSQLString(
                  QStringLiteral("select CLIENTE from CAC_CONTATO where EMPRESA = ? and REVENDA = ? and CONTATO = ?"),
                  {Empresa, Revenda, Contato})
            : dmConexao->ExecutaSQLString(QStringLiteral("select CLIENTE_ATENDIMENTO from PEC_PECA_BALCAO where "
                                                         "EMPRESA = ? and REVENDA = ? and ATENDE_BALCAO = ?"),
                                          {Empresa, Revenda, Contato});
    // Compared as text after trimming, e.g. " 1502" matches ClienteFat 1502. An empty result never
    // matches, so the check goes on to the payment forms.
    if (cliente.trimmed() == QString::number(ClienteFat))
        return 0;
    const auto avista =
        Nro_os > 0
            ? AbreConsultaConexao(
                  QStringLiteral("select F.CONDICAO from OFI_FORMA_PAGAMENTO_OS F left join FAT_CONDICAO_PAGAMENTO FCP "
                                 "on FCP.EMPRESA = F.EMPRESA and FCP.CONDICAO = F.CONDICAO where F.EMPRESA = ? and "
                                 "F.REVENDA = ? and F.NRO_OS = ? and F.TIPO_SERVICO_OS = ? and FCP.TIPO_PAGTO = 'A'"),
                  {Empresa, Revenda, Nro_os, Tipo_Servico_os})
            : AbreConsultaConexao(
                  QStringLiteral("select F.CONDICAO from OFI_FORMA_PAGAMENTO F left join FAT_CONDICAO_PAGAMENTO FCP on "
                                 "FCP.EMPRESA = F.EMPRESA and FCP.CONDICAO = F.CONDICAO where F.EMPRESA = ? and "
                                 "F.REVENDA = ? and F.CONTATO = ? and FCP.TIPO_PAGTO = 'A'"),
                  {Empresa, Revenda, Contato});
    if (avista->IsEmpty())
        return 0;
    int aprovacao = 0;
    // Condicao -1 and value 0 switch off both optional filters, so the latest approval for this
    // function alone decides.
    return BuscaSituacaoAprovacao(Empresa, Revenda, Contato, kFuncaoFaturaOutroCliente, aprovacao, -1, 0) + 1;
}

// True when the contact has no return entry (TIPO 'E', SUBTIPO 'D') whose original operation nets
// to exactly zero under a revenda with BLOQUEAR_OS_ZERADA 'N'. The coalesce to -1 keeps a missing
// original from counting as zero.
bool TdmGeralServer::BloqueiaCondicaoZerada(int pContato)
{
    // Counted rather than limited to a row, whose syntax differs on every engine.
    auto cds = AbreConsultaConexao(
        QStringLiteral(
            "select count(*) from FAT_MOVIMENTO_CAPA FMC join FAT_TIPO_TRANSACAO FTT on "
            "FTT.TIPO_TRANSACAO = FMC.TIPO_TRANSACAO join OFI_PARAMETRO OP on OP.EMPRESA = FMC.EMPRESA and OP.REVENDA "
            "= FMC.REVENDA where FMC.EMPRESA = ? and FMC.REVENDA = ? and FMC.CONTATO = ? and FTT.TIPO = 'E' and "
            "FTT.SUBTIPO_TRANSACAO = 'D' and OP.BLOQUEAR_OS_ZERADA = 'N' and coalesce((select sum(O.TOT_NOTA_FISCAL) - "
            "sum(O.VALDESCONTO) from FAT_MOVIMENTO_CAPA O where O.EMPRESA = FMC.EMPRESA and O.REVENDA = FMC.REVENDA "
            "and O.FATOPERACAO = FMC.FATOPERACAO_ORIGINAL), -1) = 0"),
        {m_apl->Empresa(), m_apl->Revenda(), pContato});
    // count(*) yields exactly one row, so Fields(0) is read without an emptiness check.
    return cds->Fields(0)->AsInteger() == 0;
}

// pUsuario is ignored; m_apl->Usuario() is bound instead. pAbreMensagem is only ever set to true,
// so flags the queries do not touch keep the caller's values.
void TdmGeralServer::IntervaloMsgTimer(int /*pUsuario*/, bool &pAbreMensagem, bool &pAbreAutoriza, bool &pAbreSolicita)
{
    const int usuario = m_apl->Usuario();
    // The notices ask whether a row exists by counting, which every engine takes as written.
    const auto existe = [usuario](const QString &sql) {
        // Binds one parameter, so each query passed here must have exactly one placeholder.
        return AbreConsultaConexao(sql, {usuario})->Fields(0)->AsInteger() > 0;
    };
    if (existe(QStringLiteral("select count(*) from GER_MENSAGEM where USUARIO_DESTINO = ? and SITUACAO = 'N'")))
        pAbreMensagem = true;
    // A non-empty automatic-login process clears the approval flag without running the query.
    if (!m_apl->ProcessoLoginAutomatico().isEmpty()) {
        pAbreAutoriza = false;
    } else {
        // Pending general approvals addressed to the user, excluding rows that carry ITEM_PARTNET
        // or ITEM_CUMPAS, plus pending workshop approvals of departments the user approves. Both
        // halves bind the same user.
        auto aprovar = AbreConsultaConexao(
            QStringLiteral(
                "select GA.USUARIO_APROV from GER_APROVACAO GA where GA.USUARIO_APROV = ? and GA.APROVADO is null and "
                "GA.ITEM_PARTNET is null and GA.ITEM_CUMPAS is null union all select D.USUARIO from OFI_APROVACAO OA "
                "join OFI_DEPARTAMENTO_USUARIO_APROV D on D.EMPRESA = OA.EMPRESA and D.REVENDA = OA.REVENDA and "
                "D.DEPARTAMENTO = OA.DEPARTAMENTO where D.USUARIO = ? and OA.APROVADO is null"),
            {usuario, usuario});
        // Only the first row's user column is checked, and it must be a non-empty string.
        if (!aprovar->IsEmpty() && !aprovar->Fields(0)->AsString().isEmpty())
            pAbreAutoriza = true;
    }
    // Counts the user's own requests answered with B or C whose function has TRATAMENTO 'A'.
    if (existe(QStringLiteral("select count(*) from GER_APROVACAO GA join GER_FUNCAO GF on GF.FUNCAO = GA.FUNCAO where "
                              "GA.USUARIO_SOLIC = ? and GA.APROVADO in ('B', 'C') and GA.ITEM_PARTNET is null and "
                              "GA.ITEM_CUMPAS is null and GF.TRATAMENTO = 'A'")))
        pAbreSolicita = true;
    // Skips the user-setting query when neither screen flag is set.
    if (!pAbreAutoriza && !pAbreSolicita)
        return;
    // "M": the user opens the approval screens himself; the mail notice still
    // comes.
    if (dmConexao
            ->ExecutaSQLString(QStringLiteral("select TIPO_TELA_AUTORIZACAO from GER_USUARIO where USUARIO = ?"),
                               {usuario})
            .trimmed() == QLatin1String("M")) {
        pAbreAutoriza = false;
        pAbreSolicita = false;
    }
}

// AtualizaDLLGeral runs before DLL_GravaMensagem, which takes its session from SessaoAtualDLL().
void TdmGeralServer::GravaMensagem(int UsuarioOrigem, int UsuarioDestino, const QString &Assunto,
                                   const QString &Mensagem)
{
    AtualizaDLLGeral();
    DLL_GravaMensagem(UsuarioOrigem, UsuarioDestino, Assunto, Mensagem, SessaoAtualDLL());
}

} // namespace ombrexa
