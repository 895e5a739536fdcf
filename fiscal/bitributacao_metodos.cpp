/*
 * Sends the dual-taxation requests to the web API and keeps the last answer. Every route method
 * names its path under kRaiz and passes it with the JSON body to ExecutaRequisicao. That method
 * posts through the general module's RequisicaoJSON with the API base address and authentication,
 * then judges the reply, logs it and stores it in FResponse. Error and FResponse are cleared at
 * the start of each request, so they describe only the latest one. The other members forward stock
 * and workshop updates to dmGeral, which they dereference without a check, or open the movement
 * web screen.
 */
#include "fiscal/bitributacao_metodos.h"

#include "app/aplicacao.h"
#include "data/dm_geral.h"
#include "data/dm_geral_server.h"
#include "fiscal/api_web_fiscal.h"
#include "platform/core/exception.h"
#include "platform/web/http_cliente.h"
#include "util/lancador.h"
#include "util/mensagens.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QUuid>

namespace ombrexa {

namespace {

// Each route is this prefix plus its name; for example, Rota("CancelaNotaPecPecaDuasTributacoes")
// gives "/Pecas/PecPecaDuasTributacoes/CancelaNotaPecPecaDuasTributacoes", which is then appended
// to BaseApiVorn().
const char *const kRaiz = "/Pecas/PecPecaDuasTributacoes/";

QString Rota(const char *nome)
{
    return QLatin1String(kRaiz) + QLatin1String(nome);
}

} // namespace

QString TBitributacaoMetodos::ArquivoLog()
{
    // The server module's configured path while that module exists, else a fixed file in the
    // program folder; the workshop and invoice routines log to this same file.
    return dmGeralServer ? dmGeralServer->sPvArquivoLogBitributacao
                         : PastaPrograma() + QStringLiteral("/LogProcessoBitributacao.txt");
}

QString TBitributacaoMetodos::ExclusaoNotaEntrada(const QString &PJSONEnvio)
{
    return ExecutaRequisicao(Rota("ExcluiNotaEntrada"), QStringLiteral("POST"), PJSONEnvio);
}

QString TBitributacaoMetodos::GravaNotaPecPecaDuasTributacoes(const QString &PJSONEnvio)
{
    return ExecutaRequisicao(Rota("GravaNotaPecPecaDuasTributacoes"), QStringLiteral("POST"), PJSONEnvio);
}

QString TBitributacaoMetodos::PermiteCancelarExcluirNotaPecPecaDuasTributacoes(const QString &PJSONEnvio)
{
    return ExecutaRequisicao(Rota("PermiteCancelarExcluirNotaPecPecaDuasTributacoes"), QStringLiteral("POST"),
                             PJSONEnvio);
}

QString TBitributacaoMetodos::CancelaNotaPecPecaDuasTributacoes(const QString &PJSONEnvio)
{
    return ExecutaRequisicao(Rota("CancelaNotaPecPecaDuasTributacoes"), QStringLiteral("POST"), PJSONEnvio);
}

QString TBitributacaoMetodos::ReprocessaNotasPendentes(const QString &PJSONEnvio)
{
    return ExecutaRequisicao(Rota("ReprocessaNotasPendentes"), QStringLiteral("POST"), PJSONEnvio);
}

QString TBitributacaoMetodos::SelecionaNotaBiTributacoesPendetes(const QString &PJSONEnvio)
{
    return ExecutaRequisicao(Rota("SelecionaNotaBiTributacoesPendetes"), QStringLiteral("POST"), PJSONEnvio);
}

QString TBitributacaoMetodos::ChamaGravaOSOfiPecaDuasTributacoes(const QString & /*PJSONEnvio*/)
{
    return QString();
}

QString TBitributacaoMetodos::ExecutaRequisicao(const QString &rota, const QString &metodo, const QString &corpo)
{
    FResponse.clear();
    Error = TBitributacaoError();
    // A GET has no body, so its route is what the error file records; a POST records the body it
    // sent.
    const QString enviado = metodo == QLatin1String("GET") ? rota : corpo;
    try {
        // An unknown method or a missing general module raises before any traffic and so ends in
        // the Exception handler below, with an error file, a log line and a warning dialog.
        if (metodo != QLatin1String("GET") && metodo != QLatin1String("POST"))
            throw Exception(QStringLiteral("Invalid Method"));
        if (!dmGeral)
            throw Exception(QStringLiteral("Módulo geral não criado."));
        const QString resposta = dmGeral->RequisicaoJSON(BaseApiVorn() + rota, metodo, corpo, true, AutenticaApiVorn());
        // This route is not parsed into TRetornoBitributacao: it counts as OK only when the reply
        // text contains exactly [{"Codigo":0, with no spaces. Either way the raw reply is logged
        // and returned.
        if (rota.contains(QLatin1String("ReprocessaNotasPendentes"))) {
            GravaLog(ArquivoLog(), resposta.contains(QLatin1String("[{\"Codigo\":0,"))
                                       ? QStringLiteral("ReprocessaNotasPendentes Retorno OK ")
                                       : QStringLiteral("ReprocessaNotasPendentes Retorno não OK "),
                     resposta);
        } else {
            TRetornoBitributacao retorno;
            // An unreadable reply raises here and goes to the Exception handler, so the caller
            // gets the error summary rather than the reply.
            if (!LeCorpoJson(retorno, resposta))
                throw Exception(QStringLiteral("Retorno inválido da BITRIBUTAÇÃO: ") + resposta.left(200));
            // A non-zero Codigo is not treated as an error here: the reply is still returned and
            // only the log line differs, leaving the caller to read Codigo.
            if (retorno.Codigo == 0)
                GravaLog(ArquivoLog(), QStringLiteral("Retorno OK "), retorno.Mensagem);
            else
                GravaLog(ArquivoLog(), QStringLiteral("Retorno com Erro : "), resposta);
        }
        // Set only after the reply was logged, so a failure above never leaves a partial answer in
        // FResponse.
        FResponse = resposta;
    } catch (const EHttpErro &e) {
        Error.error.code = QString::number(e.Status());
        const QString corpoErro = QString::fromUtf8(e.Corpo());
        // A non-empty body of the failed call is turned into readable text by TrataRetornoVornDMS;
        // an empty body falls back to the exception's message.
        Error.error._message = corpoErro.isEmpty() ? e.Message() : TdmGeral::TrataRetornoVornDMS(corpoErro);
        GravaErroRequisicao(enviado, Error.error._message);
        // For example, status 404 with message "x" gives "Código Erro:404x}"; this branch shows no
        // dialog.
        FResponse = QStringLiteral("Código Erro:") + Error.error.code + Error.error._message + QLatin1Char('}');
        GravaLog(ArquivoLog(), QStringLiteral("Erro do retorno do Envio JSON Exception 1:"), FResponse);
    } catch (const Exception &e) {
        Error.error._message = e.Message();
        GravaErroRequisicao(enviado, Error.error._message);
        // Error.error.code stays empty here because it was reset at the start, so the summary is
        // "Código Erro:" followed by the message and "}".
        FResponse = QStringLiteral("Código Erro:") + Error.error._message + QLatin1Char('}');
        GravaLog(ArquivoLog(), QStringLiteral("Erro do retorno do Envio JSON Exception 2:"), FResponse);
        MensagemDlg(QStringLiteral("Informação da BITRIBUTAÇÃO não foi gravada\r\nPossível causa - acesso ao VORN DMS "
                                   "WEB"),
                    TMsgDlgType::mtWarning, mbOK);
    }
    return FResponse;
}

// One file per failure, named by a fresh GUID, so two failures within the same second keep both files.
void TBitributacaoMetodos::GravaErroRequisicao(const QString &enviado, const QString &erro)
{
    // Relative to the process's current folder, not to the program folder that ArquivoLog uses.
    const QString pasta = QDir::current().filePath(QStringLiteral("BitributacaoErrors"));
    // After the GUID, the name ends with the local time as ddMMyyyyHHmmss.
    const QString nome = QStringLiteral("Bitributacao-") + QUuid::createUuid().toString(QUuid::WithoutBraces) +
                         QLatin1Char('-') +
                         QDateTime::currentDateTime().toString(QStringLiteral("ddMMyyyyHHmmss")) +
                         QStringLiteral(".txt");
    QFile f(QDir(pasta).filePath(nome));
    // The steps short-circuit in order: folder, then open, then write. QFile::write answers -1 on
    // failure, and any failed step raises EInOutError naming the file.
    if (!QDir().mkpath(pasta) || !f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text) ||
        f.write((QStringLiteral("Envio: ") + enviado + QLatin1Char('\n') + QStringLiteral("Erro: ") + erro +
                 QLatin1Char('\n'))
                    .toUtf8()) < 0)
        throw EInOutError(QStringLiteral("Não foi possível gravar o arquivo de erro da bitributação: ") +
                          f.fileName());
}

bool TBitributacaoMetodos::ExclusaoItemOS(int Empresa, int Revenda, int Contato, int NroSolicitacao,
                                          int NroLancamento)
{
    // dmGeral must exist; unlike ExecutaRequisicao, these forwarders do not check it.
    return dmGeral->ExclusaoItemOS(Empresa, Revenda, Contato, NroSolicitacao, NroLancamento);
}

bool TBitributacaoMetodos::DevolveItemOS(int Empresa, int Revenda, int Contato, int NroSolicitacao,
                                         int NroLancamento, double Quantidade)
{
    return dmGeral->DevolveItemOS(Empresa, Revenda, Contato, NroSolicitacao, NroLancamento, Quantidade);
}

void TBitributacaoMetodos::SubtraiQuantidadePecPecaDuasTributacoes(int Empresa, int Revenda, int NumeroNotaFiscal,
                                                                   const QString &SerieNotaFiscal,
                                                                   const QString &TipoTransacao, int Contador,
                                                                   int ItemEstoque, int OrdemItemNf,
                                                                   double quantidadeUtilizada)
{
    dmGeral->SubtraiQuantidadePecPecaDuasTributacoes(Empresa, Revenda, NumeroNotaFiscal, SerieNotaFiscal,
                                                     TipoTransacao, Contador, ItemEstoque, OrdemItemNf,
                                                     quantidadeUtilizada);
}

void TBitributacaoMetodos::SomaQuantidadePecPecaDuasTributacoes(int Empresa, int Revenda, int NumeroNotaFiscal,
                                                                const QString &SerieNotaFiscal,
                                                                const QString &TipoTransacao, int Contador,
                                                                int ItemEstoque, int OrdemItemNf,
                                                                double quantidadeDevolvida)
{
    dmGeral->SomaQuantidadePecPecaDuasTributacoes(Empresa, Revenda, NumeroNotaFiscal, SerieNotaFiscal, TipoTransacao,
                                                  Contador, ItemEstoque, OrdemItemNf, quantidadeDevolvida);
}

bool TBitributacaoMetodos::Orcamento_OperacoesNaPecPecaDuasTrib(int Empresa, int Revenda, int Contato,
                                                                int NroOrcamento, int NroSolicitacao,
                                                                int NroLancamento, int ItemEstoque,
                                                                const QString &TipoOperacao)
{
    return dmGeral->Orcamento_OperacoesNaPecPecaDuasTrib(Empresa, Revenda, Contato, NroOrcamento, NroSolicitacao,
                                                         NroLancamento, ItemEstoque, TipoOperacao);
}

// The front end needs the user's password inside the token; it travels only there and is never logged.
void TBitributacaoMetodos::AbreTelaExternaConsultaMovimentoBiTributacao(
    const TFiltrosConsultaMovimentoBiTributacao &filtros)
{
    // May be null; the URL then lacks its base, and the browser gets only the external-login path.
    TAplicacao *apl = AplicacaoAtual();
    // The filters go as JSON to the general module, which answers the token for the
    // "consulta-bi-tributacao" screen.
    const QString token = dmGeral->TokenExternalLogin(QStringLiteral("consulta-bi-tributacao"),
                                                      TJsonObjectHelper::ToJson(filtros));
    // Opens the system browser in app mode on the base URL plus "/#/externallogin?token=" and the
    // token.
    LancaPrograma(NavegadorDoSistema(), {QStringLiteral("--app=") + (apl ? apl->URLVornDMS() : QString()) +
                                         QStringLiteral("/#/externallogin?token=") + token});
}

} // namespace ombrexa
