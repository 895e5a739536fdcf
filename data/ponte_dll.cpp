/*
 * Bridges the settings object and date texts to the closed libraries. DadosAplicacaoDLL copies
 * each settings value into a TAplicacaoDLL. AvisaVersaoDLLRecusada builds the version-refusal
 * text, shows it and returns that same text. TextoDataHora and DataHoraDeTexto convert date-times
 * to and from the dd/MM/yyyy format, with the time part included only when it is not midnight.
 */
#include "data/ponte_dll.h"

#include "app/aplicacao.h"
#include "platform/core/exception.h"
#include "util/mensagens.h"

namespace ombrexa {

QString AvisaVersaoDLLRecusada(const QString &arquivoDll, const QString &versaoDll, const TAplicacao *apl)
{
    // A null apl leaves the database version out of the text; the dialog is still shown.
    const QString mensagem = QStringLiteral("Versão da DLL ") + arquivoDll + QLatin1Char(' ') + versaoDll +
                             QStringLiteral(" incompatível com banco versão ") + (apl ? apl->VersaoBD() : QString());
    MensagemDlg(mensagem, TMsgDlgType::mtError, mbOK);
    return mensagem;
}

TAplicacaoDLL DadosAplicacaoDLL(const TAplicacao *apl)
{
    TAplicacaoDLL d;
    // A null settings object yields the default-constructed TAplicacaoDLL.
    if (!apl)
        return d;
    d.BancoDados = apl->BancoDados();
    d.VersaoBD = apl->VersaoBD();
    d.VersaoSQLServer = apl->VersaoSQLServer();
    d.Empresa = apl->Empresa();
    d.Revenda = apl->Revenda();
    d.Usuario = apl->Usuario();
    d.DataProcessamento = apl->DataProcessamento();
    d.QtdHorasDifServidor = apl->QtdHorasDifServidor();
    d.PathCertificado = apl->PathCertificado();
    d.PasswordCertificado = apl->PasswordCertificado();
    d.NfeCertificado = apl->NfeCertificado();
    return d;
}

int SessaoAtualDLL()
{
    return 0;
}

QString TextoDataHora(TDateTime valor)
{
    const QDateTime dt = FromDateTime(valor);
    // A value at exactly 00:00:00 is written as the date alone. DataHoraDeTexto reads that form
    // back as midnight, so the round trip keeps the value.
    if (dt.time() == QTime(0, 0))
        return dt.toString(QStringLiteral("dd/MM/yyyy"));
    return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

TDateTime DataHoraDeTexto(const QString &texto)
{
    const QString t = texto.trimmed();
    // The full form is tried first and the date-only form only after it fails. Text with an
    // unreadable time fails both, because trailing text makes the date-only parse fail too.
    QDateTime dt = QDateTime::fromString(t, QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
        if (d.isValid())
            return ToDateTime(d);
        // The message quotes the text as given, before trimming.
        throw EConvertError(QStringLiteral("'%1' não é uma data e hora válida.").arg(texto));
    }
    return ToDateTime(dt);
}

} // namespace ombrexa
