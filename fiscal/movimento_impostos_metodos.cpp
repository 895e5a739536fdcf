/*
 * Builds the route's fixed error texts and appends request and error lines to a log file.
 * ExecutaRequisicao sends a body to BaseApiVorn() plus the route through dmGeral. Each call first
 * clears FResponse, Error, m_falhaDeChamada and m_mensagemFalha. It then leaves the reply or
 * formatted error in FResponse, the HTTP error in Error, and a non-HTTP failure in the flag and
 * message. BuscaMovimentoImpostos is the POST entry for the route.
 */
#include "fiscal/movimento_impostos_metodos.h"

#include "app/aplicacao.h"
#include "data/dm_geral.h"
#include "fiscal/api_web_fiscal.h"
#include "platform/core/exception.h"
#include "platform/web/http_cliente.h"
#include "util/mensagens.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ombrexa {

namespace {

// The debug switch's content is never read; a file that cannot even be looked at counts as absent.
bool DebugAtivo()
{
    // The file is looked for in the current working directory, not in the program folder.
    return QFileInfo::exists(QDir::current().filePath(QStringLiteral("kestorFiscal.ini")));
}

} // namespace

QString TextoDataHoraJson(const QDateTime &momento)
{
    // HH gives a 24-hour clock. No zone is written, so the time is the one the caller passes.
    return momento.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

QString MensagemErro3800()
{
    return QStringLiteral("[Erro 3800] Não foi possível localizar os dados para calcular os Impostos CBS / IBS / IS - "
                          "entre em contato com o suporte.");
}

QString MensagemErro3801(const QString &arquivoLog)
{
    return QStringLiteral("[Erro 3801] Problemas no recebimento da resposta do retorno do Cálculo  dos impostos CBS / "
                          "IBS/ IS! Para mais detalhes, veja no arquivo de log: ") +
           arquivoLog;
}

QString MensagemErro3802()
{
    const QString texto = QStringLiteral("Erro ao encontrar API BuscaCalcularMovimentoImpostos da ROTA=") +
                          QLatin1String(TMovimentoImpostosMetodos::Rota) +
                          QStringLiteral(" : VornDMS Web desatualizado ou parado.");
    // The same text appears twice, joined by a carriage return and a space.
    return QStringLiteral("[Erro 3802] ") + texto + QLatin1Char('\r') + QLatin1Char(' ') + texto;
}

// Appended rather than rewritten, so two processes writing the same day's file keep each other's lines.
void GravaLogMovImposto(const QString &arquivo, const QString &envio, const QString &erro)
{
    // Each call writes two lines with the same timestamp. If the file cannot be opened, the entry
    // is dropped without notice.
    const QString agora = QDateTime::currentDateTime().toString(QStringLiteral("ddMMyyyyHHmmss"));
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    f.write((agora + QStringLiteral(" Envio: ") + envio + QLatin1Char('\n') + agora + QStringLiteral(" Erro.: ") +
             erro + QLatin1Char('\n'))
                .toUtf8());
}

QString TMovimentoImpostosMetodos::BuscaMovimentoImpostos(const QString &PJSONEnvio, const QString &sPfFileLog)
{
    return ExecutaRequisicao(QLatin1String(Rota), QStringLiteral("POST"), PJSONEnvio, sPfFileLog);
}

QString TMovimentoImpostosMetodos::ExecutaRequisicao(const QString &rota, const QString &metodo,
                                                     const QString &corpo, const QString &arquivoLog)
{
    // The switch is read once per request, so both debug log lines below follow the same decision.
    const bool debug = DebugAtivo();
    // The previous request's reply, error and failure state are cleared before anything can fail,
    // so a caller never reads stale values.
    FResponse.clear();
    Error = TMovimentoImpostosError();
    m_falhaDeChamada = false;
    m_mensagemFalha.clear();
    // For GET the log records the route, and for POST it records the body.
    const QString enviado = metodo == QLatin1String("GET") ? rota : corpo;
    QString url = BaseApiVorn() + rota;
    // Single and double quotes are removed from the whole URL, base included.
    url.remove(QLatin1Char('\'')).remove(QLatin1Char('"'));

    // A failure that is not an HTTP error status: logged, shown once with the 3802 text, and marked for the caller
    // in place of the original's silent abort (which left the caller's transaction open).
    const auto falha = [&](const QString &texto, bool naChamada) {
        Error.error._message = texto;
        GravaLogMovImposto(arquivoLog, enviado, texto);
        FResponse.clear();
        m_falhaDeChamada = true;
        m_mensagemFalha = MensagemErro3802() + (naChamada ? MensagemErro3801(arquivoLog) : arquivoLog);
        MensagemDlg(m_mensagemFalha, TMsgDlgType::mtError, mbOK);
        return QString();
    };

    // Any method other than GET or POST is rejected before any network use.
    if (metodo != QLatin1String("GET") && metodo != QLatin1String("POST"))
        return falha(QStringLiteral("Invalid Method"), false);
    if (!dmGeral)
        return falha(QStringLiteral("Módulo geral não criado."), false);

    if (debug)
        GravaLogMovImposto(arquivoLog, QStringLiteral("debugando JSONEnvio:"), corpo);
    QString resposta;
    QString erroFormatado;
    try {
        resposta = dmGeral->RequisicaoJSON(url, metodo, corpo, true, AutenticaApiVorn());
    } catch (const EHttpErro &e) {
        Error.error.code = QString::number(e.Status());
        const QString corpoErro = QString::fromUtf8(e.Corpo());
        Error.error._message = corpoErro.isEmpty() ? e.Message() : TdmGeral::TrataRetornoVornDMS(corpoErro);
        const QString mensagem = Error.error._message;
        GravaLogMovImposto(arquivoLog, enviado, mensagem);
        // A message starting with '{' is parsed, and only a non-null MensagemDeErro member fills
        // erroFormatado. Without one, the 3800 and 3801 texts are shown instead.
        if (!mensagem.startsWith(QLatin1Char('{'))) {
            erroFormatado = QStringLiteral("[Mensagem: ") + mensagem + QStringLiteral("] [Erro: ") + Error.error.code +
                            QLatin1Char(']');
        } else {
            const IJsonObject json = TJsonObject::ParseString(mensagem, false);
            const IJsonObject membro = json && json->IsType(stObject) ? json->GetN(QStringLiteral("MensagemDeErro"))
                                                                       : IJsonObject();
            if (membro && !membro->IsType(stNull))
                erroFormatado = membro->AsString() + QStringLiteral(". [Erro: ") + Error.error.code + QLatin1Char(']');
        }
        FResponse = erroFormatado;
    } catch (const std::exception &e) {
        const auto *propria = dynamic_cast<const Exception *>(&e);
        return falha(propria ? propria->Message() : QString::fromUtf8(e.what()), true);
    }
    if (debug)
        GravaLogMovImposto(arquivoLog, QStringLiteral("debugando JSONRetorno:"), resposta);
    // A non-empty reply is returned with no dialog. An empty reply without an HTTP error shows the
    // 3800 and 3801 texts and returns an empty FResponse.
    if (!resposta.isEmpty()) {
        FResponse = resposta;
        return FResponse;
    }
    MensagemDlg(erroFormatado.isEmpty() ? MensagemErro3800() + MensagemErro3801(arquivoLog) : erroFormatado,
                TMsgDlgType::mtError, mbOK);
    return FResponse;
}

} // namespace ombrexa
