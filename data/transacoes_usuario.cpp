/*
 * Reads a user's invoice transaction restrictions and minimum profitability from the user, group
 * and department tables. It builds SQL filters from them, checks transaction lists against them,
 * and writes the menu access log. The allowed list is always read through the private
 * TransacoesPermitidas, so the user-over-group rule lives in one place.
 */
#include "data/transacoes_usuario.h"

#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "data/consulta_conexao.h"
#include "platform/core/datetime.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"
#include "util/mensagens.h"

#include <QStringList>

namespace ombrexa {

QString TTransacoesUsuario::TransacoesPermitidas(int piUsuario)
{
    // A blank list counts as not filled, like a null one: a user whose list is '' and who has no group is not
    // restricted at all.
    std::unique_ptr<TClientDataSet> cds;
    try {
        cds = AbreConsultaConexao(
            QStringLiteral(
                "select U.TRANSACOES_EMITIR_NOTA TRANSACOES_USUARIO, G.TRANSACOES_EMITIR_NOTA TRANSACOES_GRUPO from "
                "GER_USUARIO U left join GER_GRUPO G on G.GRUPO = U.GRUPO where U.USUARIO = ?"),
            {piUsuario});
    } catch (const EDatabaseError &e) {
        // Database errors are rethrown as the general Exception with the same text, so callers
        // need to catch only that one type.
        throw Exception(e.Message());
    }
    // No user row means no restriction, the same as an unfilled list.
    if (cds->IsEmpty())
        return QString();
    const QString usuario = cds->Fields(0)->AsString().trimmed();
    // The group's list is used only when the user's own list is blank after trimming; a filled
    // user list wins even if the group is stricter.
    return usuario.isEmpty() ? cds->Fields(1)->AsString().trimmed() : usuario;
}

QString TTransacoesUsuario::TransacoesPermitidasGrupoUsuario(int piUsuario, const QString &psCampoTransacao,
                                                             bool pbIncluirAndNoWhere)
{
    if (piUsuario <= 0)
        return QString();
    const QString lista = TransacoesPermitidas(piUsuario);
    QStringList codigos;
    // Codes are separated by blanks, and runs of blanks are skipped. Each code is quoted, with any
    // apostrophe doubled so it stays one SQL literal, for example O'A becomes 'O''A'.
    for (const QString &codigo : lista.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        codigos << QLatin1Char('\'') + QString(codigo).replace(QLatin1Char('\''), QLatin1String("''")) +
                       QLatin1Char('\'');
    // A list made only of blanks gives no codes and so no filter at all.
    if (codigos.isEmpty())
        return QString();
    const QString condicao = QLatin1Char(' ') + psCampoTransacao + QLatin1String(" in (") +
                             codigos.join(QLatin1Char(',')) + QLatin1Char(')');
    // The condition always starts with a blank, so it can be appended straight after an existing
    // where clause.
    return pbIncluirAndNoWhere ? QLatin1String(" and") + condicao : condicao;
}

bool TTransacoesUsuario::ValidaTransacaoGrupoUsuario(int piUsuario, const QString &psTransacoes,
                                                     bool pbMostratrMensagem, const QString &psComplementoMsg)
{
    const QString transacoes = psTransacoes.trimmed();
    // A missing user or an empty request is accepted without querying.
    if (piUsuario <= 0 || transacoes.isEmpty())
        return true;
    const QStringList permitidas = TransacoesPermitidas(piUsuario).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // No allowed list means the user is not restricted.
    if (permitidas.isEmpty())
        return true;
    for (const QString &codigo : transacoes.split(QLatin1Char(' '))) {
        if (permitidas.contains(codigo))
            continue;
        if (pbMostratrMensagem) {
            const QString descricao = dmConexao->ExecutaSQLString(
                QStringLiteral("select DES_TIPO_TRANSACAO from FAT_TIPO_TRANSACAO where TIPO_TRANSACAO = ?"), {codigo});
            // When the transaction type is not found, the dialog shows only the code. Otherwise it
            // shows, for example, 05 - Venda.
            const QString texto = descricao.isEmpty() ? codigo : codigo + QLatin1String(" - ") + descricao;
            // The extra text, when given, goes two carriage returns below the main message.
            const QString complemento =
                psComplementoMsg.isEmpty() ? QString() : QLatin1String("\r\r") + psComplementoMsg;
            MensagemDlg(QStringLiteral("Usuário não possui permissão para utilização da transação '%1'!%2")
                            .arg(texto, complemento),
                        TMsgDlgType::mtError, mbOK);
        }
        return false;
    }
    return true;
}

void TTransacoesUsuario::RentabilidadeMinAtacVarejPorUsuario(int iPfUsuario, double &atacado, double &varejo)
{
    // The outputs are reset first, so a missing user or a null or non-positive column reads as 0.
    atacado = 0;
    varejo = 0;
    auto cds = AbreConsultaConexao(
        QStringLiteral(
            "select PER_MARGEM_MIN_RENT_ATACADO, PER_MARGEM_MIN_RENT_VAREJO from GER_USUARIO where USUARIO = ?"),
        {iPfUsuario});
    if (cds->IsEmpty())
        return;
    if (!cds->Fields(0)->IsNull() && cds->Fields(0)->AsFloat() > 0)
        atacado = cds->Fields(0)->AsFloat();
    if (!cds->Fields(1)->IsNull() && cds->Fields(1)->AsFloat() > 0)
        varejo = cds->Fields(1)->AsFloat();
}

double TTransacoesUsuario::RentabilidadeMinUsuarioDepartamento(int iPfUsuario, int iPfDepartamento)
{
    double atacado = 0;
    double varejo = 0;
    RentabilidadeMinAtacVarejPorUsuario(iPfUsuario, atacado, varejo);
    const TAplicacao *apl = Aplicacao();
    // The department is looked up in the current application company and branch, not in any
    // company tied to the user.
    const QString modalidade = dmConexao->ExecutaSQLString(
        QStringLiteral(
            "select MODALIDADE from GER_DEPARTAMENTO where EMPRESA = ? and REVENDA = ? and DEPARTAMENTO = ?"),
        {apl->Empresa(), apl->Revenda(), iPfDepartamento});
    return modalidade.trimmed() == QLatin1String("A") ? atacado : varejo;
}

bool TTransacoesUsuario::MenuAtivo()
{
    // A count query always returns one row, so the first field can be read without an emptiness
    // check.
    auto cds = AbreConsultaConexao(QStringLiteral("select count(*) from GER_MENU where MENU = 56950"));
    return cds->Fields(0)->AsInteger() > 0;
}

void TTransacoesUsuario::GravaLogAcessoMenu(int Menu)
{
    // Catches only Exception; any other exception type still propagates to the caller.
    try {
        TAplicacao *apl = Aplicacao();
        const QDateTime agora = FromDateTime(apl->DataHora(false, true));
        dmConexao->ExecutaDML(QStringLiteral("INSERT INTO GER_LOG_ACESSO_MENU (USUARIO, EMPRESA, REVENDA, MENU, "
                                             "DATAHORA_ACESSO) VALUES (?, ?, ?, ?, ?)"),
                              QVariantList{apl->Usuario(), apl->Empresa(), apl->Revenda(), Menu, agora});
    } catch (const Exception &) {
        // the access log never stops the menu from opening
    }
}

} // namespace ombrexa
