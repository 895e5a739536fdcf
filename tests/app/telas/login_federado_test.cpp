/*
 * Tests the login form's federated sign-on path from start to end, against a fake identity tenant
 * and a scripted fake browser. The fixture points the app at the tenant through environment
 * variables. It also switches company 1 to federated sign-on, with a callback on a free local
 * port, and replaces the modal runner so the form's dialog is accepted at once while recording
 * that it ran. Each test calls LogaUsuario, then checks the signed-in user, the dialogs shown, the
 * authorize URL given to the browser and the form posted to the token endpoint.
 */
#include "app/execucao_modal.h"
#include "app/telas/frm_login.h"
#include "data/verifica_versao.h"
#include "tests/support/ambiente_login.h"
#include "tests/support/tenant_falso.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

using namespace ombrexa;
using teste::NavegadorFalso;
using teste::TenantFalso;
using teste::TPedidoNavegador;
using teste::TRespostaTenant;

namespace {

std::string S(const QString &s) { return s.toStdString(); }

// Builds a browser request that takes the state the app generated and returns the path and query
// with %1 replaced by it. Only the pointer is captured, so the text must outlive the call, as
// string literals do.
TPedidoNavegador Retorno(const char *consulta)
{
    return [consulta](const QString &state) { return QString::fromLatin1(consulta).arg(state); };
}

// Listening on port 0 makes the system pick an unused port. The server closes on return, which
// leaves that number unbound for the app's callback listener.
int PortaLivre()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

// Company 1 signs its users on through a (fake) Microsoft tenant; the browser is a double that brings back what
// each case scripts.
class LoginFederado : public teste::AmbienteLogin {
protected:
    void SetUp() override
    {
        AmbienteLogin::SetUp();
        tenant = std::make_unique<TenantFalso>(pasta.path());
        qputenv("OMBREXA_AUTH_FEDERADA_HOST", tenant->Host().toUtf8());
        qputenv("OMBREXA_AUTH_FEDERADA_CA", tenant->CA().toUtf8());
        // The timeout cases expect a message naming 1 second, matching this value.
        qputenv("OMBREXA_AUTH_FEDERADA_ESPERA", "1");
        porta = PortaLivre();
        QSqlQuery q(banco.Conexao());
        q.prepare(QStringLiteral("update GER_EMPRESA set AUTENTICACAO_FEDERADA = 'S', TENANT_ID = 'contoso', "
                                 "APPLICATION_ID = 'app-1', URL_CALLBACK_DESKTOP = ?, ESCOPO_AUTH_FEDERADA = "
                                 "'openid profile' where EMPRESA = 1"));
        // The callback uses the free port, so the app's local listener and the redirect_uri sent
        // with the token request agree; the first test checks the latter.
        q.addBindValue(QStringLiteral("http://localhost:%1/auth").arg(porta));
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        // The e-mail is stored in mixed case while the tenant returns lower case, so a successful
        // login shows that the e-mail lookup ignores case.
        banco.Executa(QStringLiteral("update GER_USUARIO set EMAIL = 'Joao@Revenda.com.br' where USUARIO = 10"));
        apl->CarregaAutenticacaoFederada();
        ASSERT_TRUE(apl->UtilizaAutenticacaoFederada());
        form = std::make_unique<TfrmLogin>();
        form->SetArgumentos({});
        DefineVerificadorVersao([](const QString &, const QString &, double) {});
        // Instead of showing the dialog, this counts it, records whether the user data panel was
        // hidden, presses OK and returns the form's result. Failing cases expect it never to run.
        DefineExecutorModal([this](QDialog &d) {
            auto &f = static_cast<TfrmLogin &>(d);
            ++modais;
            camposOcultos = f.pnlDadosUsuario->isHidden();
            f.btnOkClick();
            return f.result();
        });
    }
    // Hooks are cleared before the form and tenant are destroyed, so no callback outlives what it
    // refers to. The variables are removed so they don't carry into other tests.
    void TearDown() override
    {
        DefineExecutorModal({});
        DefineVerificadorVersao({});
        form.reset();
        tenant.reset();
        qunsetenv("OMBREXA_AUTH_FEDERADA_HOST");
        qunsetenv("OMBREXA_AUTH_FEDERADA_CA");
        qunsetenv("OMBREXA_AUTH_FEDERADA_ESPERA");
        AmbienteLogin::TearDown();
    }

    std::unique_ptr<TenantFalso> tenant;
    std::unique_ptr<TfrmLogin> form;
    int porta = 0;
    int modais = 0;
    bool camposOcultos = false;
};

TEST_F(LoginFederado, CodeFromTheBrowserLogsTheUserOn)
{
    tenant->Carga(R"({"name":"João","unique_name":"joao@revenda.com.br","ipaddr":"200.1.2.3"})");
    NavegadorFalso navegador;
    // A single scripted callback carrying the state the app chose, so the app must accept it.
    navegador.Pedidos({Retorno("/auth?code=c0de&state=%1&session_state=x")});
    EXPECT_TRUE(form->LogaUsuario(QString(), QString(), QString(), QString()));
    EXPECT_EQ(modais, 1);
    EXPECT_TRUE(camposOcultos);
    EXPECT_EQ(S(apl->LoginUsuario()), "JOAO");
    EXPECT_EQ(apl->Usuario(), 10);
    EXPECT_EQ(S(apl->NomeUsuario()), "Nome JOAO");
    EXPECT_EQ(apl->Empresa(), 1);
    EXPECT_EQ(apl->Revenda(), 1);
    // A successful login shows no dialog text at all; the texts are joined only to explain a
    // failure.
    EXPECT_TRUE(dialogos.Textos().isEmpty()) << S(dialogos.Textos().join(QLatin1Char('|')));

    const QUrl autorizacao(navegador.EnderecoAutorizacao());
    EXPECT_EQ(S(autorizacao.host() + QLatin1Char(':') + QString::number(autorizacao.port())), S(tenant->Host()));
    EXPECT_EQ(S(autorizacao.path()), "/contoso/oauth2/v2.0/authorize");
    const QUrlQuery q(autorizacao.query());
    EXPECT_EQ(S(q.queryItemValue(QStringLiteral("client_id"))), "app-1");
    EXPECT_EQ(S(q.queryItemValue(QStringLiteral("scope"), QUrl::FullyDecoded)), "openid profile");
    const QUrlQuery formulario = tenant->UltimoFormulario();
    EXPECT_EQ(S(tenant->UltimoCaminho()), "/contoso/oauth2/v2.0/token");
    EXPECT_EQ(S(formulario.queryItemValue(QStringLiteral("client_id"))), "app-1");
    EXPECT_EQ(S(formulario.queryItemValue(QStringLiteral("code"))), "c0de");
    EXPECT_EQ(S(formulario.queryItemValue(QStringLiteral("grant_type"))), "authorization_code");
    EXPECT_EQ(S(formulario.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded)),
              S(QStringLiteral("http://localhost:%1/auth").arg(porta)));
    // Only the presence of the verifier is checked, since its value can't be predicted here.
    EXPECT_FALSE(formulario.queryItemValue(QStringLiteral("code_verifier")).isEmpty());
}

TEST_F(LoginFederado, EachWayItFailsOrSucceeds)
{
    // Each row scripts the browser callbacks, the tenant's token reply and e-mail, and whether to
    // press Cancel or hold the callback port. It then gives the expected outcome and a fragment of
    // the dialog text, where an empty fragment means no dialog.
    const struct {
        const char *caso;
        QList<TPedidoNavegador> pedidos;
        TRespostaTenant resposta;
        const char *email;
        bool cancela;
        bool ocupaPorta;
        bool logado;
        const char *mensagem;
    } casos[] = {
        {"state errado e depois o certo",
         {Retorno("/auth?code=plantado&state=outro%1"), Retorno("/auth?code=c0de&state=%1")},
         TRespostaTenant::Token, "joao@revenda.com.br", false, false, true, ""},
        {"script da pagina", {Retorno("/main.js?%1")}, TRespostaTenant::Token, "joao@revenda.com.br", false, false,
         false, "não chegou em 1 segundos"},
        {"consulta sem code", {Retorno("/auth?error=access_denied&state=%1")}, TRespostaTenant::Token,
         "joao@revenda.com.br", false, false, false, "não chegou"},
        {"code dentro de outro parametro", {Retorno("/auth?error_description=code&state=%1")},
         TRespostaTenant::Token, "joao@revenda.com.br", false, false, false, "não chegou"},
        {"tempo esgotado", {}, TRespostaTenant::Token, "joao@revenda.com.br", false, false, false, "não chegou"},
        {"cancelar", {}, TRespostaTenant::Token, "joao@revenda.com.br", true, false, false, "cancelada"},
        {"token 400", {Retorno("/auth?code=c0de&state=%1")}, TRespostaTenant::Erro400, "joao@revenda.com.br",
         false, false, false, "status 400"},
        {"email desconhecido", {Retorno("/auth?code=c0de&state=%1")}, TRespostaTenant::Token, "ana@outra.com",
         false, false, false, "Nenhum usuário do sistema tem o e-mail [ana@outra.com]"},
        {"porta em uso", {}, TRespostaTenant::Token, "joao@revenda.com.br", false, true, false, "em uso"},
    };
    for (const auto &c : casos) {
        dialogos.Limpa();
        modais = 0;
        // Cleared so a login left from an earlier row can't satisfy this row's empty-login check.
        apl->SetLoginUsuario(QString());
        tenant->Resposta(c.resposta);
        tenant->Carga(QByteArray(R"({"name":"N","ipaddr":"1.1.1.1","unique_name":")") + c.email + "\"}");
        const int tokensAntes = tenant->Requisicoes();
        // Declared outside the if so that, when it listens, it holds the port through LogaUsuario
        // and releases it at the end of the iteration.
        QTcpServer ocupante;
        if (c.ocupaPorta) {
            ASSERT_TRUE(ocupante.listen(QHostAddress::LocalHost, quint16(porta))) << c.caso;
        }
        NavegadorFalso navegador;
        navegador.Pedidos(c.pedidos);
        if (c.cancela)
            navegador.Depois([this] { QTimer::singleShot(50, form->btnCancelar, &QPushButton::click); });
        EXPECT_EQ(form->LogaUsuario(QString(), QString(), QString(), QString()), c.logado) << c.caso;
        EXPECT_EQ(modais, c.logado ? 1 : 0) << c.caso;
        EXPECT_EQ(S(apl->LoginUsuario()), c.logado ? "JOAO" : "") << c.caso;
        const QString textos = dialogos.Textos().join(QLatin1Char('|'));
        // An empty fragment means the row expects no dialog.
        if (*c.mensagem) {
            EXPECT_TRUE(textos.contains(QString::fromUtf8(c.mensagem))) << c.caso << ": " << S(textos);
        } else {
            EXPECT_TRUE(textos.isEmpty()) << c.caso << ": " << S(textos);
        }
        // Without a code no token is asked for.
        const bool pediuToken = tenant->Requisicoes() > tokensAntes;
        // Only three rows reach the token endpoint: the success row, the 400 row, and the unknown
        // e-mail row, which fails only after the token has been read.
        EXPECT_EQ(pediuToken, c.logado || c.resposta == TRespostaTenant::Erro400 || QByteArray(c.email) != "joao@revenda.com.br")
            << c.caso;
    }
}

} // namespace
