/*
 * Answers questions about approval requests in GER_APROVACAO through the connection module.
 * SolicitacaoAprovada reads the latest request of a company, branch, contact and function and
 * checks its status and values against those asked now. AutorizacaoLiberada compares one request's
 * approved value with a payment and warns when it falls short. BuscaUsuarioAprovacao reads a
 * request's approver as an integer. Each query binds its values and opens a dataset that the
 * function owns for the call.
 */
#include "data/aprovacoes.h"

#include "app/dm_conexao.h"
#include "data/consulta_conexao.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"
#include "util/mensagens.h"

#include <QLocale>
#include <cmath>

namespace ombrexa {

namespace {
// A requested value of 0 or less never counts as different, so callers pass 0 for values they
// don't ask about. For example, asked 100.0 against a stored 100.0005 differs by 0.0005 and
// matches; against 100.002 it differs.
bool Difere(double solicitado, const TField *gravado)
{
    return solicitado > 0 && std::fabs(solicitado - gravado->AsFloat()) >= 0.001;
}

// A value as the process's number format writes it in messages: up to 15 significant digits, the locale's decimal
// separator and no grouping ("12345,67" under pt_BR).
QString TextoValor(double valor)
{
    return QString::number(valor, 'g', 15).replace(QLatin1Char('.'), QLocale().decimalPoint());
}
} // namespace

bool TAprovacoes::SolicitacaoAprovada(int iPfEmpresa, int iPfRevenda, int iPfContato, int iPfFuncao, int iPfUsuario,
                                      bool &bPfAguardandoAprovacao, double dPfVlrSolicitado, double dPfVlrSolicitadoMO,
                                      double dPfPerSolicitado, double dPfPerSolicitadoMO, bool bPfVerificaTipoTela)
{
    // Cleared first, so every early return reports no pending request unless the waiting branch
    // sets it.
    bPfAguardandoAprovacao = false;
    // Users whose trimmed TIPO_TELA_SOLICITACAO is not "L" (blank included) get false without the
    // request being read.
    if (bPfVerificaTipoTela &&
        dmConexao
                ->ExecutaSQLString(QStringLiteral("select TIPO_TELA_SOLICITACAO from GER_USUARIO where USUARIO = ?"),
                                   {iPfUsuario})
                .trimmed() != QLatin1String("L"))
        return false;
    // The sub-select picks the highest APROVACAO of the same company, branch, contact and
    // function, so only the latest request is judged. The left join keeps the row when the
    // approver is unknown, leaving NOME empty.
    auto cds = AbreConsultaConexao(
        QStringLiteral("select A.APROVADO, A.VAL_SOLICITADO, A.VAL_SOLICITADO_MO, A.PER_SOLICITADO, "
                       "A.PER_SOLICITADO_MO, U.NOME from GER_APROVACAO A left join GER_USUARIO U on U.USUARIO = "
                       "A.USUARIO_APROV where A.EMPRESA = ? and A.REVENDA = ? and A.CONTATO = ? and A.FUNCAO = ? and "
                       "A.APROVACAO = (select max(B.APROVACAO) from GER_APROVACAO B where B.EMPRESA = A.EMPRESA and "
                       "B.REVENDA = A.REVENDA and B.CONTATO = A.CONTATO and B.FUNCAO = A.FUNCAO)"),
        {iPfEmpresa, iPfRevenda, iPfContato, iPfFuncao});
    if (cds->IsEmpty())
        return false;
    const QString aprovado = cds->FieldByName(QStringLiteral("APROVADO"))->AsString().trimmed();
    // A blank APROVADO is a request not yet answered. It is announced only when the screen check
    // is on; otherwise it falls through and ends as false at the last comparison.
    if (bPfVerificaTipoTela && aprovado.isEmpty()) {
        MensagemDlg(QStringLiteral("Solicitação já enviada para o usuário:\r\n[%1].\r\nAguarde aprovação.")
                        .arg(cds->FieldByName(QStringLiteral("NOME"))->AsString()),
                    TMsgDlgType::mtWarning, mbOK);
        bPfAguardandoAprovacao = true;
        return false;
    }
    // A stored request made for other values doesn't approve the current one, whatever its status.
    if (Difere(dPfVlrSolicitado, cds->FieldByName(QStringLiteral("VAL_SOLICITADO"))) ||
        Difere(dPfVlrSolicitadoMO, cds->FieldByName(QStringLiteral("VAL_SOLICITADO_MO"))) ||
        Difere(dPfPerSolicitado, cds->FieldByName(QStringLiteral("PER_SOLICITADO"))) ||
        Difere(dPfPerSolicitadoMO, cds->FieldByName(QStringLiteral("PER_SOLICITADO_MO"))))
        return false;
    // Only "S" approves; any other status gives false.
    return aprovado == QLatin1String("S");
}

bool TAprovacoes::AutorizacaoLiberada(int pEmpresa, int pRevenda, int pAprovacao, int /*pCondicao*/, double pValor)
{
    auto cds = AbreConsultaConexao(
        QStringLiteral("select A.VAL_APROVADO, cast(A.CONDICAO as varchar(20)) || ' - ' || C.DES_CONDICAO from "
                       "GER_APROVACAO A left join FAT_CONDICAO_PAGAMENTO C on C.EMPRESA = A.EMPRESA and C.CONDICAO = "
                       "A.CONDICAO where A.EMPRESA = ? and A.REVENDA = ? and A.APROVACAO = ?"),
        {pEmpresa, pRevenda, pAprovacao});
    // A missing request counts as approved value 0, so any positive pValor is refused, while a
    // pValor of 0 or less passes even then.
    const double aprovado = cds->IsEmpty() ? 0 : cds->Fields(0)->AsFloat();
    if (aprovado >= pValor)
        return true;
    const QString condicao = cds->IsEmpty() ? QString() : cds->Fields(1)->AsString();
    MensagemDlg(QStringLiteral("Valor selecionado [%1] é maior que o último valor aprovado [%2] para a condição [%3].")
                    .arg(TextoValor(pValor), TextoValor(aprovado), condicao),
                TMsgDlgType::mtWarning, mbOK);
    return false;
}

int TAprovacoes::BuscaUsuarioAprovacao(int Empresa, int Revenda, int Contato, int Funcao, int Aprovacao)
{
    const QString usuario =
        dmConexao->ExecutaSQLString(QStringLiteral("select USUARIO_APROV from GER_APROVACAO where EMPRESA = ? and "
                                                   "REVENDA = ? and CONTATO = ? and FUNCAO = ? and APROVACAO = ?"),
                                    {Empresa, Revenda, Contato, Funcao, Aprovacao});
    bool ok = false;
    // An empty result or a non-numeric approver fails the conversion, and EConvertError quotes the
    // text that was read.
    const int codigo = usuario.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' não é um valor inteiro válido.").arg(usuario));
    return codigo;
}

} // namespace ombrexa
