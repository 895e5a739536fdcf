/*
 * Wraps the platform HTTP client: header pairs become header lines, the body is encoded, the
 * request goes out with the current time limits, and the reply status is recorded and the reply
 * body decoded into text. Two process-wide atomics hold the last status and the total time limit
 * and are read or written by each request. RequisicaoAutenticada first fetches a token through a
 * form post via ObtemTokenAutenticacao and RequisicaoFormulario, then sends RequisicaoHTTP with
 * that token.
 */
#include "util/requisicao_http.h"

#include "util/cp1252.h"

#include <QRegularExpression>
#include <atomic>

namespace ombrexa {

namespace {

// -1 while no reply has arrived for the current request; atomic so that reads and writes from
// different threads do not race.
std::atomic<int> g_ultimoStatus{-1};
// Total request time in milliseconds; Tempos reads it anew for every request, so
// DefineTempoLimiteHTTP affects the requests that follow.
std::atomic<int> g_tempoLimite{60000};

// Each pair becomes "Name: value"; a pair with an empty name or value is dropped.
QStringList Linhas(const TCabecalhosHTTP &cabecalhos)
{
    QStringList linhas;
    for (const auto &[nome, valor] : cabecalhos)
        if (!nome.isEmpty() && !valor.isEmpty())
            linhas << nome + QStringLiteral(": ") + valor;
    return linhas;
}

TTemposHttp Tempos()
{
    TTemposHttp tempos;
    tempos.ConexaoMs = 10000;
    tempos.TotalMs = g_tempoLimite.load();
    return tempos;
}

// The charset is taken from the content type, quotes optional: 'text/html; charset="UTF-8"'
// captures UTF-8, compared in lower case. Any name other than utf-8, utf8, iso-8859-1, latin1 or
// windows-1252 falls back to utf8, which chooses between UTF-8 and the single-byte code page.
QString TextoResposta(const TRespostaHttp &resposta, bool utf8)
{
    static const QRegularExpression charset(QStringLiteral("charset\\s*=\\s*\"?([^\";\\s]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = charset.match(resposta.TipoConteudo);
    if (m.hasMatch()) {
        const QString nome = m.captured(1).toLower();
        if (nome == QLatin1String("utf-8") || nome == QLatin1String("utf8"))
            return QString::fromUtf8(resposta.Corpo);
        if (nome == QLatin1String("iso-8859-1") || nome == QLatin1String("latin1"))
            return QString::fromLatin1(resposta.Corpo);
        if (nome == QLatin1String("windows-1252"))
            return DecodificaCp1252(resposta.Corpo);
    }
    return utf8 ? QString::fromUtf8(resposta.Corpo) : DecodificaCp1252(resposta.Corpo);
}

} // namespace

int UltimoStatusHTTP() { return g_ultimoStatus.load(); }
int TempoLimiteHTTP() { return g_tempoLimite.load(); }
void DefineTempoLimiteHTTP(int milissegundos) { g_tempoLimite = milissegundos; }

QString RequisicaoHTTP(const QString &URL, const QString &Metodo, const QString &Corpo, bool AjustaCodificacao,
                       const QString &TipoConteudo, QByteArray *Retorno, const TCabecalhosHTTP &Cabecalhos)
{
    // Reset before the method check, so a rejected method also leaves -1 rather than the previous
    // status.
    g_ultimoStatus = -1;
    static const QStringList metodos = {QStringLiteral("GET"), QStringLiteral("POST"), QStringLiteral("PUT"),
                                        QStringLiteral("DELETE")};
    if (!metodos.contains(Metodo))
        throw Exception(QStringLiteral("Método HTTP [%1] não suportado: use GET, POST, PUT ou DELETE.").arg(Metodo));

    QStringList linhas = Linhas(Cabecalhos);
    if (!TipoConteudo.isEmpty())
        linhas << QStringLiteral("Content-Type: ") + TipoConteudo;
    linhas << QStringLiteral("Accept: application/json");
    const QByteArray corpo = AjustaCodificacao ? Corpo.toUtf8() : CodificaCp1252(Corpo);
    // A GET carries no body, as the stream it reads into starts empty.
    const TRespostaHttp resposta =
        RequisicaoHttp(Metodo, URL, Metodo == QLatin1String("GET") ? QByteArray() : corpo, linhas, Tempos());
    // Stored before VerificaStatusHttp, so an error status is still recorded if that call raises.
    g_ultimoStatus = int(resposta.Status);
    VerificaStatusHttp(resposta, URL);
    // PUT and DELETE ignore Retorno and always answer decoded text.
    const bool paraRetorno = Retorno && (Metodo == QLatin1String("GET") || Metodo == QLatin1String("POST"));
    if (paraRetorno) {
        *Retorno = resposta.Corpo;
        return {};
    }
    return TextoResposta(resposta, AjustaCodificacao);
}

QString RequisicaoFormulario(const QString &URL, const QList<TCampoFormulario> &Formulario,
                             const TCabecalhosHTTP &Cabecalhos)
{
    const TRespostaHttp resposta = PostaFormularioHttp(URL, Formulario, Linhas(Cabecalhos), Tempos());
    VerificaStatusHttp(resposta, URL);
    // The fallback passed here is UTF-8, unlike RequisicaoHTTP, where it follows
    // AjustaCodificacao.
    return TextoResposta(resposta, true);
}

QString ObtemTokenAutenticacao(const QString &BaseURL, const QString &Usuario, const QString &Senha)
{
    const QList<TCampoFormulario> formulario = {
        {QStringLiteral("username"), Usuario.toUtf8(), {}, {}, {}},
        {QStringLiteral("password"), Senha.toUtf8(), QStringLiteral("application/json"), QStringLiteral("utf-8"),
         QStringLiteral("8bit")},
        {QStringLiteral("grant_type"), QByteArrayLiteral("client_credentials"), {}, {}, {}},
    };
    const QString resposta = RequisicaoFormulario(BaseURL + QStringLiteral("/token"), formulario);
    TRetornoAutenticacaoVornDMS retorno;
    TJsonObjectHelper::FromJson(retorno, resposta);
    return retorno.token_type + QLatin1Char(' ') + retorno.access_token;
}

QString RequisicaoAutenticada(const QString &BaseURL, const QString &Rota, const QString &Metodo,
                              const QString &Corpo, const QString &Usuario, const QString &Senha, int CodUsuario,
                              QByteArray *Retorno)
{
    // Reset here because the token request goes through RequisicaoFormulario, which records no
    // status; a failure there leaves -1.
    g_ultimoStatus = -1;
    const QString token = ObtemTokenAutenticacao(BaseURL, Usuario, Senha);
    // trimmed drops the blank left in front when token_type is empty, so " abc" is sent as "abc".
    const TCabecalhosHTTP cabecalhos = {{QStringLiteral("Authorization"), token.trimmed()},
                                        {QStringLiteral("CodUser"), QString::number(CodUsuario)}};
    return RequisicaoHTTP(BaseURL + QLatin1Char('/') + Rota, Metodo, Corpo, true, QStringLiteral("application/json"),
                          Retorno, cabecalhos);
}

} // namespace ombrexa
