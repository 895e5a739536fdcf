#pragma once

#include <QString>
#include <memory>

namespace ombrexa {

// Claims of the signed-in account read from the access token's payload.
struct TUsuarioAutenticado {
    QString Nome;  // "name"
    QString Login; // "unique_name": the account's e-mail, by which the login form finds the system user
    QString IP;    // "ipaddr"
};

// Where the identity platform is and how long a login may wait; by default from the environment (see README).
struct TConfiguracaoAutenticacaoFederada {
    QString HostLogin = QStringLiteral("login.microsoftonline.com");
    int EsperaSegundos = 300;
    QString ArquivoCA;
    int TempoLimiteTokenSegundos = 60;
};
TConfiguracaoAutenticacaoFederada ConfiguracaoAutenticacaoFederada();

// One federated login attempt with a Microsoft identity tenant (OAuth 2.0 authorization code with PKCE):
//     TAzureFederatedAuth auth(clientId, redirectUri, scope, tenant); // the listener is up, or Exception
//     auth.RequestUserLogin();                 // the browser opens the sign-in page
//     code = auth.WaitForAuthorizationCode();  // empty: time-out or cancelled, see MotivoSemCodigo()
//     token = auth.GetAccessToken(code);       // Exception on any refusal
//     auth.decodeJWTpart(token); auth.Usuario().Login
// The listener binds 127.0.0.1 only and takes a code only from a GET on the redirect path carrying the state drawn
// for this attempt; the first such code wins, so no other local program can plant one.
class TAzureFederatedAuth {
public:
    TAzureFederatedAuth(const QString &ClientId, const QString &RedirectUri, const QString &Scope,
                        const QString &TenantName,
                        const TConfiguracaoAutenticacaoFederada &configuracao = ConfiguracaoAutenticacaoFederada());
    ~TAzureFederatedAuth();
    TAzureFederatedAuth(const TAzureFederatedAuth &) = delete;
    TAzureFederatedAuth &operator=(const TAzureFederatedAuth &) = delete;

    QString GetAuthorizationUrl() const;
    QString GetAccessToken(const QString &AuthCode);
    void RequestUserLogin();
    // Keeps the calling thread's events flowing while it waits; answers empty when the limit passed or Cancela()
    // was called. The listener is stopped either way.
    QString WaitForAuthorizationCode();
    // Ends a running wait without a code; safe from a slot run during the wait.
    void Cancela();
    QString MotivoSemCodigo() const { return m_motivoSemCodigo; }
    // Never raises: an unreadable token answers empty and leaves Usuario() empty.
    QString decodeJWTpart(const QString &base64);

    bool Autenticado() const { return m_autenticado; }
    void SetAutenticado(bool valor) { m_autenticado = valor; }
    const TUsuarioAutenticado &Usuario() const { return m_usuario; }
    void SetUsuario(const TUsuarioAutenticado &valor) { m_usuario = valor; }

    QString TokenEndpoint() const { return m_tokenEndpoint; }
    int PortaRedirecionamento() const { return m_porta; }

    // The port of a redirect address: 5001 when it names none or names one that is not a number.
    static int GetRedirectPort(const QString &RedirectUri);
    // The answer page with its placeholder replaced by texto.
    static QString PaginaResposta(const QString &texto);

private:
    void ReadClaims(const QString &texto);

    struct Ouvinte;
    QString m_clientId;
    QString m_redirectUri;
    QString m_scope;
    QString m_tenantName;
    QString m_authEndpoint;
    QString m_tokenEndpoint;
    QString m_state;
    QString m_verificador;
    TConfiguracaoAutenticacaoFederada m_configuracao;
    int m_porta = 5001;
    std::unique_ptr<Ouvinte> m_ouvinte;
    bool m_cancelado = false;
    QString m_motivoSemCodigo;
    bool m_autenticado = false;
    TUsuarioAutenticado m_usuario;
};

} // namespace ombrexa
