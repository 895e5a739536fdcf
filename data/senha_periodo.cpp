/*
 * Handles two checks. GravaSenhaErrada counts a user's wrong passwords per day in GER_USUARIO and
 * blocks the user once the daily limit is reached. PeriodoOK validates the date typed into a date
 * picker and uses the picker's Tag to remember whether the error message was already shown. Both
 * report to the user through MensagemDlg.
 */
#include "data/senha_periodo.h"

#include "app/aplicacao.h"
#include "data/consulta_conexao.h"
#include "platform/core/datetime.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"
#include "util/datas.h"
#include "util/mensagens.h"

#include <QDate>

namespace ombrexa {

namespace {
const QString kSenhaInvalida = QStringLiteral("Usuário ou senha inválida.");
}

bool TSenhaPeriodo::GravaSenhaErrada(int pfUsuario, int pfLimiteSenhas, const QString &pfUsaControleSenhas)
{
    // Without control 'S', or with a limit below 1, nothing is counted. True means the user may
    // try again.
    if (pfUsaControleSenhas != QLatin1String("S") || pfLimiteSenhas < 1) {
        MensagemDlg(kSenhaInvalida, TMsgDlgType::mtWarning, mbOK);
        return true;
    }
    TAplicacao *apl = Aplicacao();
    const QDate hoje = FromDateTime(apl->DataHora(true, false)).date();
    auto cds =
        AbreConsultaConexao(QStringLiteral("select USUARIO, DTA_DIGITACAO_SENHA_ERRADA, NRO_DIGITACAO_SENHA_ERRADA, "
                                           "BLOQUEADO, IP_BLOQUEIO from GER_USUARIO where USUARIO = ?"),
                            {pfUsuario}, QStringLiteral("GER_USUARIO"), QStringLiteral("USUARIO"));
    // A missing user row gets the plain message and counts nothing.
    if (cds->IsEmpty()) {
        MensagemDlg(kSenhaInvalida, TMsgDlgType::mtWarning, mbOK);
        return true;
    }
    cds->Edit();
    TField *data = cds->FieldByName(QStringLiteral("DTA_DIGITACAO_SENHA_ERRADA"));
    TField *numero = cds->FieldByName(QStringLiteral("NRO_DIGITACAO_SENHA_ERRADA"));
    const QVariant anterior = data->Value();
    // The stored day may come back as a date-time or as a date. A null gives an invalid date,
    // which never equals today, so the count restarts at 1.
    const QDate dia = anterior.toDateTime().isValid() ? anterior.toDateTime().date() : anterior.toDate();
    const int contagem = dia == hoje ? numero->AsInteger() + 1 : 1;
    data->SetValue(QDateTime(hoje, QTime(0, 0)));
    numero->SetValue(contagem);
    // With a limit of 3, the first miss today gives a count of 1 and "2 tentativas". The third
    // miss gives 3, which reaches the limit, sets BLOQUEADO to 'S' and records the IP.
    const bool bloqueado = contagem >= pfLimiteSenhas;
    if (bloqueado) {
        cds->FieldByName(QStringLiteral("BLOQUEADO"))->SetAsString(QStringLiteral("S"));
        cds->FieldByName(QStringLiteral("IP_BLOQUEIO"))->SetAsString(apl->IP());
    }
    cds->Post();
    // A post that leaves the dataset outside browse state is treated as a failed write and thrown
    // before any message is shown.
    if (cds->State() != TDataSetState::dsBrowse)
        throw EDatabaseError(
            QStringLiteral("Não foi possível gravar a contagem de senhas erradas do usuário [%1].").arg(pfUsuario));
    if (bloqueado)
        MensagemDlg(
            kSenhaInvalida +
                QStringLiteral("\r\nUsuário ultrapassou o limite diário de [%1] senhas erradas e será bloqueado. "
                               "\r\nFavor entrar em contato com o Administrador do Sistema para desbloqueio.")
                    .arg(pfLimiteSenhas),
            TMsgDlgType::mtWarning, mbOK);
    else
        MensagemDlg(kSenhaInvalida +
                        QStringLiteral("\r\nUsuário ainda possui [%1] tentativas antes do bloqueio do sistema.")
                            .arg(pfLimiteSenhas - contagem),
                    TMsgDlgType::mtWarning, mbOK);
    // Returns false only when this miss blocked the user.
    return !bloqueado;
}

bool TSenhaPeriodo::PeriodoOK(ISeletorData &DatePicker)
{
    const QString texto = DatePicker.EditText();
    // The untouched input mask counts as no date and fails without a message.
    if (texto == QLatin1String("  /  /    "))
        return false;
    const bool valida = IsDate(texto);
    if (valida)
        return true;
    // Tag 0 shows the message and sets Tag to 1. Tag 1 refocuses silently and resets Tag to 0, so
    // the message appears on every other invalid check. Any other Tag accepts the invalid text.
    if (DatePicker.Tag() != 0) {
        if (DatePicker.Tag() != 1)
            return true;
        DatePicker.SetFocus();
        DatePicker.SetTag(0);
        return false;
    }
    MensagemDlg(QStringLiteral("Data da geração inválida."), TMsgDlgType::mtInformation, mbOK);
    DatePicker.SetFocus();
    DatePicker.SetTag(1);
    return false;
}

} // namespace ombrexa
