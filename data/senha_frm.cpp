/*
 * Serves a password-change screen: PreparaSenha reads the password rules from GER_REVENDA, and the
 * screen passes them back inside TTrocaSenha so that TrocaSenha can check the current password,
 * the strength of the new one and its history before storing it. Both answers serialise through
 * TJsonObjectHelper. TrocaSenha reports every outcome in MensagemErro, success included, while Ok
 * and Acao tell the screen what to do next.
 */
#include "data/senha_frm.h"

#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "data/consulta_conexao.h"
#include "data/consultas_gerais.h"
#include "platform/core/exception.h"
#include "platform/db/falha_banco.h"
#include "platform/db/client_dataset.h"
#include "util/datas.h"
#include "util/formatacao.h"

#include <cmath>

namespace ombrexa {

// Each override passes *this at its own static type, so each class serialises with its own field
// map, which inherits the TResposta fields.
IJsonObject TResposta::ToJson(TJsonRttiContext *ctx, bool SomenteLinhaDataSet) const
{
    return TJsonObjectHelper::ToJson(*this, ctx, SomenteLinhaDataSet);
}

IJsonObject TPreparaSenhaResposta::ToJson(TJsonRttiContext *ctx, bool SomenteLinhaDataSet) const
{
    return TJsonObjectHelper::ToJson(*this, ctx, SomenteLinhaDataSet);
}

IJsonObject TTrocaSenhaResposta::ToJson(TJsonRttiContext *ctx, bool SomenteLinhaDataSet) const
{
    return TJsonObjectHelper::ToJson(*this, ctx, SomenteLinhaDataSet);
}

TPreparaSenhaResposta TdmSenhaFrm::PreparaSenha()
{
    TPreparaSenhaResposta resposta;
    std::unique_ptr<TClientDataSet> cds;
    try {
        // The query is fixed to company 1, branch 1. The fields are read below by position, so the
        // select order must stay CRITERIO_SEGURANCA_SENHA, USA_CONTROLE_SENHAS,
        // NRO_SENHAS_UTILIZADAS, LIMITE_SENHAS_DIGITADAS.
        cds = AbreConsultaConexao(QStringLiteral("select CRITERIO_SEGURANCA_SENHA,        USA_CONTROLE_SENHAS,        "
                                                 "NRO_SENHAS_UTILIZADAS,        LIMITE_SENHAS_DIGITADAS   from "
                                                 "GER_REVENDA  where EMPRESA = 1   and REVENDA = 1"));
    } catch (const Exception &e) {
        resposta.MensagemErro = e.Message();
        return resposta;
    }
    // With no row the defaults stay: criterion 0, control 'N', zero counts and an empty
    // MensagemErro.
    if (!cds->IsEmpty()) {
        resposta.ForcaSenha = cds->Fields(0)->AsInteger();
        resposta.UsaControleSenhas = cds->Fields(1)->AsString();
        resposta.NroSenhas = cds->Fields(2)->AsInteger();
        resposta.LimiteSenhas = cds->Fields(3)->AsInteger();
    }
    return resposta;
}

TTrocaSenhaResposta TdmSenhaFrm::TrocaSenha(const TTrocaSenha &pTrocaSenha)
{
    TTrocaSenhaResposta resposta;
    // Marks resposta as a retryable refusal and returns a copy, so each check below can refuse in
    // a single return.
    auto recusa = [&resposta](const QString &mensagem) {
        resposta.Acao = arRetry;
        resposta.Ok = false;
        resposta.MensagemErro = mensagem;
        return resposta;
    };
    const int usuario = Aplicacao()->Usuario();
    // This query is not inside a try, so a failure here propagates out of TrocaSenha instead of
    // becoming a refusal.
    auto cds = AbreConsultaConexao(QStringLiteral("select USUARIO, SENHA, DTA_ULT_TROCA_SENHA from GER_USUARIO where "
                                                  "USUARIO = ?"),
                                   {usuario});
    // The stored form carries a fresh nonce each time: the deciphered texts are compared. Criterion 0 ignores case.
    QString atual = pTrocaSenha.SenhaAtual;
    QString guardada;
    try {
        // A stored value that cannot be deciphered gets the same answer as a wrong password, so
        // the caller cannot tell the two apart.
        guardada = cds->IsEmpty() ? QString() : DeCript(cds->FieldByName(QStringLiteral("SENHA"))->AsString());
    } catch (const Exception &) {
        return recusa(QStringLiteral("Senha atual não é válida."));
    }
    if (pTrocaSenha.ForcaSenha == 0) {
        guardada = guardada.toUpper();
        atual = atual.toUpper();
    }
    // An unknown user and a wrong current password also give the same message.
    if (cds->IsEmpty() || atual != guardada)
        return recusa(QStringLiteral("Senha atual não é válida."));
    // A new password made only of spaces is refused; otherwise the password is kept and enciphered
    // exactly as typed.
    if (pTrocaSenha.SenhaNova.trimmed().isEmpty())
        return recusa(QStringLiteral("Senha não pode estar em branco."));
    const QString nivelMinimo =
        QStringLiteral("Nível mínimo de segurança da senha exigido deve ser igual ou superior a [%1]");
    const int nivel = ClassificaSenha(pTrocaSenha.SenhaNova);
    // Criterion 1 needs level 1 or more, and criterion 2 needs level 2 or more. Any other
    // criterion value, such as 0 or 3, sets no minimum.
    if (pTrocaSenha.ForcaSenha == 1 && nivel < 1)
        return recusa(nivelMinimo.arg(QStringLiteral("Média")));
    if (pTrocaSenha.ForcaSenha == 2 && nivel < 2)
        return recusa(nivelMinimo.arg(QStringLiteral("Forte")));
    const QString novaGuardada = Cript(pTrocaSenha.SenhaNova);
    // The count arrives as a double and is truncated, so 3.9 gives 3. The history check runs only
    // with control 'S' and a count above zero, and it is given the enciphered new password.
    const int nroSenhas = static_cast<int>(std::trunc(pTrocaSenha.NroSenhas));
    if (pTrocaSenha.UsaControleSenhas == QLatin1String("S") && nroSenhas > 0 &&
        !TConsultasGerais::VerificaUltimasSenhas(usuario, nroSenhas, novaGuardada))
        return recusa(QStringLiteral("A nova senha não pode ser igual a uma das últimas [%1] senhas já utilizadas.")
                          .arg(nroSenhas));

    // One statement: the "change at first access" flag is cleared only with the password it asks for.
    const QDateTime agora = FromDateTime(TConsultasGerais::DataBD());
    if (!dmConexao->ExecutaDML(QStringLiteral("update GER_USUARIO set SENHA = ?, DTA_ULT_TROCA_SENHA = ?, "
                                              "ALTERA_SENHA_PRIMEIRO_ACESSO = 'N' where USUARIO = ?"),
                               QVariantList{novaGuardada, agora, usuario})) {
        // A database error about overlong text gets a hint to choose a shorter password. Any other
        // failure appends the connection's own message.
        if (TextoLongoDemais(dmConexao->GetErroBanco()))
            return recusa(QStringLiteral("A nova senha é longa demais: cifrada, ela não cabe no cadastro do usuário "
                                         "(coluna SENHA de GER_USUARIO). Informe uma senha mais curta."));
        return recusa(QStringLiteral("Não foi possível gravar a nova senha: ") + dmConexao->GetMensagemErro());
    }
    // History is written only after the update succeeded, so a refused or failed change leaves no
    // entry.
    TConsultasGerais::GravaHistoricoSenha(usuario, novaGuardada);
    resposta.Ok = true;
    resposta.Acao = arNone;
    // Success is also reported in MensagemErro, together with Ok true and arNone.
    resposta.MensagemErro = QStringLiteral("Senha alterada com sucesso.");
    return resposta;
}

int TdmSenhaFrm::ForcadaSenhaFrm(const QString &pSenha)
{
    // Static, so a password can be rated without an instance, on the same ClassificaSenha levels
    // that TrocaSenha enforces.
    return ClassificaSenha(pSenha);
}

} // namespace ombrexa
