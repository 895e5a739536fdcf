/*
 * Tests for the federated OAuth login with PKCE. The fixture starts a fake tenant that has its own
 * CA and a scripted token payload, picks a free local port for the redirect address, and supplies
 * a fake browser whose scripted requests reach the local listener. Tests cover parsing of the
 * redirect port, decoding of the JWT payload, and which browser requests the listener accepts as
 * the authorization code. They also check the authorize address and the token form, token refusals
 * that surface as exceptions, a busy port, and a cancel or timeout that ends the wait. Each test
 * builds a new auth object through Cria, so config changes made before that call take effect.
 */
#include "integrations/azure_federated_auth.h"
#include "platform/core/exception.h"
#include "tests/support/tenant_falso.h"
#include "util/lancador.h"

#include <QCryptographicHash>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace ombrexa;
using teste::NavegadorFalso;
using teste::TenantFalso;
using teste::TRespostaTenant;
using teste::TPedidoNavegador;

namespace {

std::string S(const QString &s) { return s.toStdString(); }

const QString kRecebido = QStringLiteral("Código de autorização recebido.");
const QString kNaoRecebido = QStringLiteral("Código de autorização não recebido.");

// Binding to port 0 lets the system pick a free port, which is released when s goes out of scope;
// the port is only likely to stay free until Cria binds it.
int PortaLivre()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

QString Dec(const QUrlQuery &q, const char *nome)
{
    return q.queryItemValue(QLatin1String(nome), QUrl::FullyDecoded);
}

class Federada : public ::testing::Test {
protected:
    // tenant is built from pasta's path, so pasta must be declared before tenant, because members
    // are initialized in declaration order.
    Federada() : tenant(pasta.path())
    {
        tenant.Carga(R"({"name":"João Araújo","unique_name":"joao@revenda.com.br","ipaddr":"200.1.2.3"})");
        config.HostLogin = tenant.Host();
        config.ArquivoCA = tenant.CA();
        // One-second waits keep the timeout and delayed-reply cases short.
        config.EsperaSegundos = 1;
        config.TempoLimiteTokenSegundos = 1;
        porta = PortaLivre();
        // The redirect address carries the free port, so the listener that Cria opens binds there.
        retorno = QStringLiteral("http://localhost:%1/retorno").arg(porta);
    }
    std::unique_ptr<TAzureFederatedAuth> Cria()
    {
        // Constructing the object already opens the redirect listener: BusyPortGivesAClearError
        // catches the busy-port exception from Cria alone.
        return std::make_unique<TAzureFederatedAuth>(QStringLiteral("cli-123"), retorno,
                                                     QStringLiteral("openid profile User.Read"),
                                                     QStringLiteral("contoso.onmicrosoft.com"), config);
    }

    QTemporaryDir pasta;
    TenantFalso tenant;
    TConfiguracaoAutenticacaoFederada config;
    int porta = 0;
    QString retorno;
    NavegadorFalso navegador;
};

TEST(RedirectPort, FromTheRedirectAddress)
{
    const struct {
        const char *endereco;
        int porta;
    } casos[] = {{"http://localhost/retorno", 5001},
                 {"http://localhost:8400/retorno", 8400},
                 {"http://localhost:abc/retorno", 5001},
                 {"", 5001}};
    // An address with no port, a non-numeric port or an empty string falls back to 5001.
    for (const auto &c : casos)
        EXPECT_EQ(TAzureFederatedAuth::GetRedirectPort(QString::fromLatin1(c.endereco)), c.porta) << c.endereco;
}

// A payload segment of the wanted length remainder (mod 4) once encoded without padding.
QString SegmentoComResto(int resto, const QByteArray &json)
{
    QByteArray carga = json;
    const auto opcoes = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
    // Pads the JSON with spaces after its opening brace until the unpadded base64url length has
    // the wanted remainder mod 4. Unpadded base64 never ends with remainder 1, so for 1 the loop
    // aims at 0 and one extra 'A' is appended to make the length invalid.
    while (carga.toBase64(opcoes).size() % 4 != (resto == 1 ? 0 : resto))
        carga.insert(1, ' ');
    QByteArray segmento = carga.toBase64(opcoes);
    if (resto == 1)
        segmento += 'A';
    return QString::fromLatin1(segmento);
}

TEST_F(Federada, PayloadDecoding)
{
    const QByteArray completo = R"({"name":"Maria Conceição","unique_name":"maria@x.com","ipaddr":"10.1.1.1"})";
    const struct {
        const char *caso;
        QString token;
        const char *login;
        const char *nome;
        bool texto;
    } casos[] = {
        {"resto 2", QStringLiteral("h.") + SegmentoComResto(2, completo) + QStringLiteral(".s"), "maria@x.com",
         "Maria Conceição", true},
        {"resto 3", QStringLiteral("h.") + SegmentoComResto(3, completo) + QStringLiteral(".s"), "maria@x.com",
         "Maria Conceição", true},
        {"resto 1", QStringLiteral("h.") + SegmentoComResto(1, completo) + QStringLiteral(".s"), "", "", false},
        {"um segmento", SegmentoComResto(2, completo), "", "", false},
        {"sem ipaddr", TenantFalso::Jwt(R"({"name":"A","unique_name":"a@x.com"})"), "", "", true},
        {"nao JSON", TenantFalso::Jwt("isto não é JSON"), "", "", true},
        {"base64 invalido", QStringLiteral("h.@@@@.s"), "", "", false},
    };
    auto auth = Cria();
    for (const auto &c : casos) {
        // The user is reset to placeholder values before each case, so a decode that fails must
        // visibly clear Login, Nome and IP instead of leaving the old values.
        auth->SetUsuario({QStringLiteral("velho"), QStringLiteral("velho"), QStringLiteral("velho")});
        const QString texto = auth->decodeJWTpart(c.token);
        EXPECT_EQ(S(auth->Usuario().Login), c.login) << c.caso;
        EXPECT_EQ(S(auth->Usuario().Nome), c.nome) << c.caso;
        // The returned text is non-empty whenever the base64 step succeeds, even when the JSON is
        // invalid or lacks ipaddr, as the "nao JSON" and "sem ipaddr" rows show.
        EXPECT_EQ(!texto.isEmpty(), c.texto) << c.caso;
        if (*c.login)
            EXPECT_EQ(S(auth->Usuario().IP), "10.1.1.1") << c.caso;
        else
            EXPECT_TRUE(auth->Usuario().IP.isEmpty()) << c.caso;
    }
}

TEST_F(Federada, ListenerTakesOnlyAValidCodeOnTheRedirectPath)
{
    // Each scripted request is built from the state the login drew, so a case can send the right
    // state or a wrong one with an "x" in front.
    const auto comState = [](const char *consulta) {
        return [consulta](const QString &state) { return QString::fromLatin1(consulta).arg(state); };
    };
    // A wrong state or path is refused and the wait goes on until a valid request arrives. Only
    // the first valid code is kept, and any later request gets the not-received page.
    const struct {
        const char *caso;
        QList<TPedidoNavegador> pedidos;
        const char *codigo;
        QStringList respostas;
    } casos[] = {
        {"codigo valido", {comState("/retorno?code=abc&state=%1")}, "abc", {kRecebido}},
        {"state errado e depois o certo",
         {comState("/retorno?code=plantado&state=x%1"), comState("/retorno?code=abc&state=%1")},
         "abc",
         {kNaoRecebido, kRecebido}},
        {"script da pagina", {comState("/main.js?v=%1")}, "", {kNaoRecebido}},
        {"sem code", {comState("/retorno?error=access_denied&state=%1")}, "", {kNaoRecebido}},
        {"code dentro de outro parametro", {comState("/retorno?error_description=code%20expired&state=%1")}, "",
         {kNaoRecebido}},
        {"outro caminho", {comState("/outro?code=abc&state=%1")}, "", {kNaoRecebido}},
        {"o primeiro vence",
         {comState("/retorno?code=abc&state=%1"), comState("/retorno?code=xyz&state=%1")},
         "abc",
         {kRecebido, kNaoRecebido}},
    };
    for (const auto &c : casos) {
        auto auth = Cria();
        navegador.Pedidos(c.pedidos);
        auth->RequestUserLogin();
        EXPECT_EQ(S(auth->WaitForAuthorizationCode()), c.codigo) << c.caso;
        // MotivoSemCodigo is empty exactly when a code was obtained.
        EXPECT_EQ(auth->MotivoSemCodigo().isEmpty(), *c.codigo != 0) << c.caso;
        const QStringList respostas = navegador.Respostas();
        ASSERT_EQ(respostas.size(), c.respostas.size()) << c.caso;
        for (int i = 0; i < respostas.size(); ++i) {
            EXPECT_TRUE(respostas[i].contains(c.respostas[i])) << c.caso << " " << i << " " << S(respostas[i]);
            // Every reply page must have had its @RESPOSTA@ placeholder replaced.
            EXPECT_FALSE(respostas[i].contains(QLatin1String("@RESPOSTA@"))) << c.caso;
        }
    }
}

TEST_F(Federada, AuthorizeAddressAndTokenForm)
{
    auto auth = Cria();
    // The code arrives percent-encoded as c%2Fd and must come out decoded as c/d.
    navegador.Pedidos({[](const QString &state) { return QStringLiteral("/retorno?code=c%2Fd&state=") + state; }});
    auth->RequestUserLogin();
    // The browser is launched through the system's opener program.
    EXPECT_EQ(S(navegador.Programa()), S(AbridorDoSistema()));
    const QUrl autorizacao(navegador.EnderecoAutorizacao());
    EXPECT_EQ(S(autorizacao.scheme()), "https");
    EXPECT_EQ(S(autorizacao.authority()), S(tenant.Host()));
    EXPECT_EQ(S(autorizacao.path()), "/contoso.onmicrosoft.com/oauth2/v2.0/authorize");
    const QUrlQuery q(autorizacao.query());
    EXPECT_EQ(S(Dec(q, "client_id")), "cli-123");
    EXPECT_EQ(S(Dec(q, "response_type")), "code");
    EXPECT_EQ(S(Dec(q, "redirect_uri")), S(retorno));
    EXPECT_EQ(S(Dec(q, "response_mode")), "query");
    EXPECT_EQ(S(Dec(q, "scope")), "openid profile User.Read");
    EXPECT_EQ(S(Dec(q, "code_challenge_method")), "S256");
    const QString state = Dec(q, "state");
    // The state must be at least 16 characters long.
    EXPECT_GE(state.size(), 16);

    const QString codigo = auth->WaitForAuthorizationCode();
    EXPECT_EQ(S(codigo), "c/d");
    // Receiving the code alone does not authenticate the object; only the token exchange does.
    EXPECT_FALSE(auth->Autenticado());
    const QString token = auth->GetAccessToken(codigo);
    EXPECT_TRUE(auth->Autenticado());
    EXPECT_EQ(S(tenant.UltimoCaminho()), "/contoso.onmicrosoft.com/oauth2/v2.0/token");
    const QUrlQuery form = tenant.UltimoFormulario();
    EXPECT_EQ(S(Dec(form, "client_id")), "cli-123");
    EXPECT_EQ(S(Dec(form, "scope")), "openid profile User.Read");
    EXPECT_EQ(S(Dec(form, "code")), "c/d");
    EXPECT_EQ(S(Dec(form, "redirect_uri")), S(retorno));
    EXPECT_EQ(S(Dec(form, "grant_type")), "authorization_code");
    // A public client: the PKCE verifier is sent instead of a client secret.
    EXPECT_FALSE(form.hasQueryItem(QStringLiteral("client_secret")));
    // The challenge sent to the browser is the hash of the verifier sent with the code.
    const QString verificador = Dec(form, "code_verifier");
    // 43 characters is the minimum verifier length under RFC 7636.
    ASSERT_GE(verificador.size(), 43);
    const QByteArray hash = QCryptographicHash::hash(verificador.toLatin1(), QCryptographicHash::Sha256);
    // With S256, the challenge is the unpadded base64url encoding of the SHA-256 of the verifier's
    // ASCII bytes.
    EXPECT_EQ(S(Dec(q, "code_challenge")),
              hash.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals).toStdString());

    // Decoding the issued token fills the user from the payload loaded into the tenant in the
    // fixture constructor.
    auth->decodeJWTpart(token);
    EXPECT_EQ(S(auth->Usuario().Login), "joao@revenda.com.br");
    EXPECT_EQ(S(auth->Usuario().Nome), "João Araújo");
    EXPECT_EQ(S(auth->Usuario().IP), "200.1.2.3");

    // A second attempt draws another state.
    NavegadorFalso outro;
    // The second login's authorize address is read from a fake browser created just before that
    // login.
    auto segunda = Cria();
    segunda->RequestUserLogin();
    EXPECT_NE(S(Dec(QUrlQuery(QUrl(outro.EnderecoAutorizacao()).query()), "state")), S(state));
}

TEST_F(Federada, TokenRefusalsReachTheCaller)
{
    const struct {
        const char *caso;
        TRespostaTenant resposta;
        bool confiaCA;
        const char *trecho;
    } casos[] = {
        {"400", TRespostaTenant::Erro400, true, "400"},
        {"nao JSON", TRespostaTenant::NaoJson, true, "não é um objeto JSON"},
        {"sem access_token", TRespostaTenant::SemAccessToken, true, "access_token"},
        {"atrasada", TRespostaTenant::Atrasada, true, "Não foi possível obter o token"},
        {"certificado de CA desconhecida", TRespostaTenant::Token, false, "Não foi possível obter o token"},
    };
    for (const auto &c : casos) {
        tenant.Resposta(c.resposta);
        // An empty ArquivoCA leaves the tenant's certificate untrusted, so the request fails with
        // the same message as a delayed reply.
        config.ArquivoCA = c.confiaCA ? tenant.CA() : QString();
        auto auth = Cria();
        try {
            auth->GetAccessToken(QStringLiteral("abc"));
            // Reaching this line means GetAccessToken returned instead of throwing.
            ADD_FAILURE() << c.caso << ": no error";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.trecho))) << c.caso << ": " << S(e.Message());
        }
        // A refused token must leave the object unauthenticated.
        EXPECT_FALSE(auth->Autenticado()) << c.caso;
    }
}

TEST_F(Federada, BusyPortGivesAClearError)
{
    QTcpServer ocupante;
    // The redirect port is occupied before Cria, so the listener cannot bind it.
    ASSERT_TRUE(ocupante.listen(QHostAddress::LocalHost, quint16(porta)));
    try {
        Cria();
        ADD_FAILURE() << "the listener opened a busy port";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("porta %1").arg(porta))) << S(e.Message());
        EXPECT_TRUE(e.Message().contains(QStringLiteral("em uso"))) << S(e.Message());
    }
}

TEST_F(Federada, WaitEndsOnCancelOrTimeOut)
{
    // The 100 ms timer can fire only while the wait runs the event loop; with a 30-second limit,
    // an empty result means the cancel ended the wait.
    config.EsperaSegundos = 30;
    auto auth = Cria();
    TAzureFederatedAuth *a = auth.get();
    QTimer::singleShot(100, [a] { a->Cancela(); });
    EXPECT_TRUE(auth->WaitForAuthorizationCode().isEmpty());
    EXPECT_TRUE(auth->MotivoSemCodigo().contains(QStringLiteral("cancelada"))) << S(auth->MotivoSemCodigo());

    config.EsperaSegundos = 1;
    auto outra = Cria();
    EXPECT_TRUE(outra->WaitForAuthorizationCode().isEmpty());
    // The timeout reason names the configured number of seconds.
    EXPECT_TRUE(outra->MotivoSemCodigo().contains(QStringLiteral("1 segundos"))) << S(outra->MotivoSemCodigo());
}

} // namespace
