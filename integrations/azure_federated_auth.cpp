/*
 * Drives one browser sign-in with an identity platform using the authorization-code flow with
 * PKCE, then reads the account from the returned token. The constructor draws the state and
 * verifier, derives both endpoints, binds a local HTTP listener on the redirect port and starts it
 * on its own thread. RequestUserLogin opens the authorization page, and WaitForAuthorizationCode
 * polls the listener for the code and then stops it. GetAccessToken trades the code and verifier
 * for the token, and decodeJWTpart fills the user through ReadClaims. The two threads share only
 * the received code, under a mutex.
 */
#include "integrations/azure_federated_auth.h"

#include "platform/core/exception.h"
#include "platform/web/http_cliente.h"
#include "util/json/json_object.h"
#include "util/lancador.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>
#include <httplib.h>
#include <mutex>
#include <sys/socket.h>
#include <thread>

namespace ombrexa {

namespace {

// These are the two texts of the answer page, chosen by whether the request delivered an accepted
// code.
const QString kRecebido = QStringLiteral("Código de autorização recebido. Você pode fechar essa página.");
const QString kNaoRecebido = QStringLiteral("Código de autorização não recebido. Você pode fechar essa página.");

// PaginaResposta replaces the @RESPOSTA@ placeholder. The last script closes the window 5000 ms
// after the page loads.
const char kPagina[] =
    "<!DOCTYPE html>\n"
    "<html lang=\"pt-BR\">\n"
    "<head>\n"
    "<meta charset=\"utf-8\">\n"
    "<title>Vorn DMS - Autenticação</title>\n"
    "<link rel=\"stylesheet\" "
    "href=\"https://fonts.googleapis.com/css?family=Roboto:300,400,500,700&display=swap\">\n"
    "<link rel=\"stylesheet\" href=\"https://fonts.googleapis.com/icon?family=Material+Icons\">\n"
    "</head>\n"
    "<body>\n"
    "<div id=\"root\" style=\"text-align:center\">@RESPOSTA@</div>\n"
    "<script src=\"/vendor.chunk.js\"></script>\n"
    "<script src=\"/main.js\"></script>\n"
    "<script>setTimeout(function () { window.close(); }, 5000);</script>\n"
    "</body>\n"
    "</html>\n";

// Draws the given number of bytes from the system generator and writes them as base64url without
// padding. For example, 16 bytes give 22 characters and 32 bytes give 43.
QString Aleatorio(int bytes)
{
    QByteArray dados(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(dados.begin(), dados.end());
    return QString::fromLatin1(dados.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Builds the S256 challenge: the SHA-256 of the verifier's characters as base64url without
// padding. The 32-byte hash always gives 43 characters.
QString DesafioPkce(const QString &verificador)
{
    const QByteArray hash = QCryptographicHash::hash(verificador.toLatin1(), QCryptographicHash::Sha256);
    return QString::fromLatin1(hash.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QByteArray Codifica(const QString &valor)
{
    // Percent-encodes every UTF-8 byte outside letters, digits and "-._~", so a blank becomes %20
    // and "/" becomes %2F.
    return QUrl::toPercentEncoding(valor);
}

// The path the identity platform redirects to; "/" when the address names none.
std::string CaminhoRetorno(const QString &redirectUri)
{
    const QString caminho = QUrl(redirectUri).path();
    return (caminho.isEmpty() ? QStringLiteral("/") : caminho).toStdString();
}

// Only SO_REUSEADDR: the library's default also sets SO_REUSEPORT, which would let a second listener share the
// port (and its redirects) instead of failing clearly.
void OpcoesSoquete(socket_t soquete)
{
    int sim = 1;
    setsockopt(soquete, SOL_SOCKET, SO_REUSEADDR, &sim, sizeof(sim));
}

// presente accumulates over calls. Once a member is missing or is not a string, the flag stays
// false and every later call with it answers empty.
QString TextoJson(const IJsonObject &objeto, const char *nome, bool &presente)
{
    const IJsonObject valor = objeto->GetO(QLatin1String(nome));
    presente = presente && JsonTypeOf(valor) == stString;
    return presente ? valor->AsString() : QString();
}

} // namespace

TConfiguracaoAutenticacaoFederada ConfiguracaoAutenticacaoFederada()
{
    TConfiguracaoAutenticacaoFederada c;
    // Each variable overrides its default only when it is usable. A blank host, or a wait that is
    // non-numeric or not positive, keeps the default.
    const QString host = qEnvironmentVariable("OMBREXA_AUTH_FEDERADA_HOST").trimmed();
    if (!host.isEmpty())
        c.HostLogin = host;
    bool ok = false;
    const int espera = qEnvironmentVariable("OMBREXA_AUTH_FEDERADA_ESPERA").trimmed().toInt(&ok);
    if (ok && espera > 0)
        c.EsperaSegundos = espera;
    // An unset variable leaves this empty; it is passed on to the TLS options of the token
    // request.
    c.ArquivoCA = qEnvironmentVariable("OMBREXA_AUTH_FEDERADA_CA");
    return c;
}

struct TAzureFederatedAuth::Ouvinte {
    httplib::Server servidor;
    std::thread linha;
    std::mutex trava;
    QString codigo;

    // Stopping on destruction ends the listening thread even when no wait ever ran.
    ~Ouvinte() { Para(); }
    void Para()
    {
        // A stop that comes before the listening thread got going would be lost and the join would never end.
        while (linha.joinable() && !servidor.is_running())
            std::this_thread::yield();
        // A second call, such as the destructor's after a wait, finds the thread already joined,
        // so only the stop is repeated.
        servidor.stop();
        if (linha.joinable())
            linha.join();
    }
    QString Codigo()
    {
        // The handler writes codigo on the listener thread; the lock keeps this copy from
        // overlapping that write.
        std::lock_guard<std::mutex> guarda(trava);
        return codigo;
    }
};

TAzureFederatedAuth::TAzureFederatedAuth(const QString &ClientId, const QString &RedirectUri, const QString &Scope,
                                         const QString &TenantName,
                                         const TConfiguracaoAutenticacaoFederada &configuracao)
    : m_clientId(ClientId), m_redirectUri(RedirectUri), m_scope(Scope), m_tenantName(TenantName),
      m_configuracao(configuracao)
{
    // The state ties a redirect to this attempt. The verifier stays in this object, and only its
    // hash goes out in the authorization URL.
    m_state = Aleatorio(16);
    m_verificador = Aleatorio(32);
    const QString base = QStringLiteral("https://") + m_configuracao.HostLogin + QLatin1Char('/') + m_tenantName;
    m_authEndpoint = base + QStringLiteral("/oauth2/v2.0/authorize");
    m_tokenEndpoint = base + QStringLiteral("/oauth2/v2.0/token");
    // The port is needed before the bind below.
    m_porta = GetRedirectPort(RedirectUri);

    m_ouvinte = std::make_unique<Ouvinte>();
    // The handler and the thread keep a raw pointer. m_ouvinte owns the listener, and destroying
    // it stops and joins the thread first.
    Ouvinte *ouvinte = m_ouvinte.get();
    const std::string caminho = CaminhoRetorno(RedirectUri);
    const std::string estado = m_state.toStdString();
    // Runs on the listener thread for every request, whatever its path.
    auto trata = [ouvinte, caminho, estado](const httplib::Request &req, httplib::Response &res) {
        const auto interrogacao = req.target.find('?');
        // Before any parameter is compared, this checks only that "code" appears somewhere after
        // the "?".
        const bool temCodigo = interrogacao != std::string::npos &&
                               req.target.find("code", interrogacao) != std::string::npos;
        bool recebido = false;
        // A code is taken only from a GET to the redirect path whose state equals this attempt's.
        // Any other request still gets a 200 page, showing the not-received text.
        if (req.method == "GET" && req.path == caminho && temCodigo && req.get_param_value("state") == estado) {
            const QString codigo = QString::fromStdString(req.get_param_value("code"));
            std::lock_guard<std::mutex> guarda(ouvinte->trava);
            // The first code wins. A later, different code is ignored and its request shows the
            // not-received text, while a repeat of the same code shows the received text.
            if (!codigo.isEmpty() && ouvinte->codigo.isEmpty())
                ouvinte->codigo = codigo;
            recebido = !codigo.isEmpty() && ouvinte->codigo == codigo;
        }
        res.status = 200;
        res.set_content(PaginaResposta(recebido ? kRecebido : kNaoRecebido).toStdString(),
                        "text/html; charset=utf-8");
    };
    ouvinte->servidor.set_socket_options(OpcoesSoquete);
    ouvinte->servidor.Get(R"(.*)", trata);
    // A POST is answered with a page, but the method check in the handler never takes its code.
    ouvinte->servidor.Post(R"(.*)", trata);
    // Binding here makes a taken port fail in the constructor, before any browser is opened.
    if (!ouvinte->servidor.bind_to_port("127.0.0.1", m_porta))
        throw Exception(QStringLiteral("A porta %1 do endereço de retorno da autenticação federada [%2] está em uso "
                                       "por outro programa. Feche esse programa ou configure outro endereço de "
                                       "retorno.")
                            .arg(m_porta)
                            .arg(RedirectUri));
    // listen_after_bind serves requests until Para stops the server.
    ouvinte->linha = std::thread([ouvinte] { ouvinte->servidor.listen_after_bind(); });
}

TAzureFederatedAuth::~TAzureFederatedAuth() = default;

int TAzureFederatedAuth::GetRedirectPort(const QString &RedirectUri)
{
    // QUrl refuses an address whose port is not a number, which then falls to the default like a missing port.
    const QUrl url(RedirectUri);
    const int porta = url.isValid() ? url.port() : -1;
    return porta > 0 ? porta : 5001;
}

QString TAzureFederatedAuth::PaginaResposta(const QString &texto)
{
    QString pagina = QString::fromUtf8(kPagina);
    // Every occurrence of the placeholder is replaced, ignoring case.
    return pagina.replace(QStringLiteral("@RESPOSTA@"), texto, Qt::CaseInsensitive);
}

QString TAzureFederatedAuth::GetAuthorizationUrl() const
{
    // Values are percent-encoded: a scope list holds blanks and a redirect address holds ":" and "/".
    return QStringLiteral("%1?client_id=%2&response_type=code&redirect_uri=%3&response_mode=query&scope=%4&state=%5"
                          "&code_challenge=%6&code_challenge_method=S256")
        .arg(m_authEndpoint, QString::fromLatin1(Codifica(m_clientId)), QString::fromLatin1(Codifica(m_redirectUri)),
             QString::fromLatin1(Codifica(m_scope)), QString::fromLatin1(Codifica(m_state)),
             DesafioPkce(m_verificador));
}

void TAzureFederatedAuth::RequestUserLogin()
{
    // The desktop's default browser; whether it started is not looked at: the wait's limit ends a login that
    // never brings a code.
    LancaPrograma(AbridorDoSistema(), {GetAuthorizationUrl()});
}

void TAzureFederatedAuth::Cancela()
{
    // Only the flag is set here; the polling loop acts on it at its next turn.
    m_cancelado = true;
}

QString TAzureFederatedAuth::WaitForAuthorizationCode()
{
    // Both are reset so that the reason or the cancel of an earlier wait does not end this one.
    m_motivoSemCodigo.clear();
    m_cancelado = false;
    // Seconds become milliseconds in 64 bits, so the default 300 gives a 300000 ms deadline.
    QDeadlineTimer prazo(qint64(m_configuracao.EsperaSegundos) * 1000);
    QString codigo;
    // The code is checked before the cancel and the deadline, so a code that arrives together with
    // either is still returned.
    while ((codigo = m_ouvinte->Codigo()).isEmpty()) {
        if (m_cancelado) {
            m_motivoSemCodigo = QStringLiteral("Autenticação federada cancelada pelo usuário.");
            break;
        }
        if (prazo.hasExpired()) {
            m_motivoSemCodigo = QStringLiteral("O código de autorização não chegou em %1 segundos. Conclua o login "
                                               "no navegador ou tente novamente.")
                                    .arg(m_configuracao.EsperaSegundos);
            break;
        }
        // Running the events here lets a cancel button reach Cancela, and the short sleep keeps
        // the loop from spinning.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    // The listener is stopped on every exit, so a code that arrives after the wait is no longer
    // served.
    m_ouvinte->Para();
    return codigo;
}

QString TAzureFederatedAuth::GetAccessToken(const QString &AuthCode)
{
    // Cleared first, so any failure below leaves the object not authenticated.
    m_autenticado = false;
    // This is the form body of the token request. The verifier matches the challenge sent in the
    // authorization URL.
    const QByteArray corpo = "client_id=" + Codifica(m_clientId) + "&scope=" + Codifica(m_scope) +
                             "&code=" + Codifica(AuthCode) + "&redirect_uri=" + Codifica(m_redirectUri) +
                             "&grant_type=authorization_code&code_verifier=" + Codifica(m_verificador);
    TOpcoesTls tls;
    tls.ArquivoCA = m_configuracao.ArquivoCA;
    tls.TempoConexaoSegundos = 10;
    const QString erro = QStringLiteral("Não foi possível obter o token de acesso da autenticação federada: %1");
    TRespostaHttp resposta;
    try {
        resposta = RequisicaoHttpTls(QStringLiteral("POST"), m_tokenEndpoint, corpo,
                                     {QStringLiteral("Content-Type: application/x-www-form-urlencoded")},
                                     m_configuracao.TempoLimiteTokenSegundos, tls);
    } catch (const Exception &e) {
        // Transport failures are wrapped with the same opening text as HTTP refusals.
        throw Exception(erro.arg(e.Message()));
    }
    // At most 500 bytes of the error body go into the message.
    if (resposta.Status >= 400)
        throw Exception(erro.arg(QStringLiteral("o servidor respondeu com o status %1: %2")
                                     .arg(resposta.Status)
                                     .arg(QString::fromUtf8(resposta.Corpo.left(500)))));
    const IJsonObject json = JsonValueFromText(QString::fromUtf8(resposta.Corpo));
    if (JsonTypeOf(json) != stObject)
        throw Exception(erro.arg(QStringLiteral("a resposta não é um objeto JSON.")));
    bool presente = true;
    const QString token = TextoJson(json, "access_token", presente);
    // The token must be a string member that is not empty.
    if (!presente || token.isEmpty())
        throw Exception(erro.arg(QStringLiteral("a resposta não traz \"access_token\".")));
    m_autenticado = true;
    return token;
}

QString TAzureFederatedAuth::decodeJWTpart(const QString &base64)
{
    // Cleared first, so every early return below leaves Usuario() empty.
    m_usuario = TUsuarioAutenticado();
    const QStringList segmentos = base64.split(QLatin1Char('.'));
    // The second dot-separated segment, the payload of header.payload.signature, is the one taken.
    if (segmentos.size() < 2)
        return QString();
    QByteArray carga = segmentos.at(1).toLatin1();
    // Restores the base64 padding. A length of 2 mod 4 needs "==" and 3 mod 4 needs "=", while 1
    // mod 4 cannot encode any byte string.
    switch (carga.size() % 4) {
    case 1:
        return QString();
    case 2:
        carga += "==";
        break;
    case 3:
        carga += "=";
        break;
    default:
        break;
    }
    const auto decodificado = QByteArray::fromBase64Encoding(
        carga, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    // With AbortOnBase64DecodingErrors, a character outside the alphabet fails the decoding
    // instead of being skipped.
    if (!decodificado)
        return QString();
    const QString texto = QString::fromUtf8(decodificado.decoded);
    ReadClaims(texto);
    return texto;
}

void TAzureFederatedAuth::ReadClaims(const QString &texto)
{
    m_usuario = TUsuarioAutenticado();
    const IJsonObject json = JsonValueFromText(texto);
    if (JsonTypeOf(json) != stObject)
        return;
    bool presente = true;
    TUsuarioAutenticado lido;
    // All three claims share one flag, so the user is set only when all three are strings;
    // otherwise it stays empty.
    lido.Login = TextoJson(json, "unique_name", presente);
    lido.IP = TextoJson(json, "ipaddr", presente);
    lido.Nome = TextoJson(json, "name", presente);
    if (presente)
        m_usuario = lido;
}

} // namespace ombrexa
