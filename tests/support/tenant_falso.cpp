/*
 * Runs a fake token endpoint and a fake browser for sign-in tests. TenantFalso starts a
 * cpp-httplib HTTPS server on loopback with a server certificate from CertificadosTeste. The
 * server answers every POST on any path as m_resposta says, recording the last path, the form and
 * the request count under a mutex. NavegadorFalso takes over the launcher through DefineLancador,
 * so a request to open a browser is replaced: Abre reads state and redirect_uri from the URL and
 * sends the scripted GET requests to the redirect port.
 */
#include "tests/support/tenant_falso.h"

#include "tests/support/certificados_teste.h"
#include "util/lancador.h"

#include <QUrl>
#include <chrono>
#include <httplib.h>
#include <thread>

namespace ombrexa::teste {

// trava guards caminho, formulario and requisicoes, which the server thread writes and the test
// thread reads.
struct TenantFalso::Dados {
    explicit Dados(const QString &pasta) : certificados(pasta) {}
    CertificadosTeste certificados;
    std::unique_ptr<httplib::SSLServer> servidor;
    std::thread linha;
    int porta = 0;
    mutable std::mutex trava;
    QString caminho;
    QUrlQuery formulario;
    int requisicoes = 0;
};

TenantFalso::TenantFalso(const QString &pasta) : d(std::make_unique<Dados>(pasta))
{
    const CertificadosTeste::Par par = d->certificados.Servidor(QStringLiteral("tenant"));
    d->servidor = std::make_unique<httplib::SSLServer>(par.certificado.toLocal8Bit().constData(),
                                                       par.chave.toLocal8Bit().constData());
    d->servidor->Post(R"(.*)", [this](const httplib::Request &req, httplib::Response &res) {
        {
            std::lock_guard<std::mutex> guarda(d->trava);
            d->caminho = QString::fromStdString(req.path);
            // Form bodies encode spaces as '+', which QUrlQuery does not decode, so they are
            // replaced first.
            d->formulario = QUrlQuery(QString::fromStdString(req.body).replace(QLatin1Char('+'), QLatin1Char(' ')));
            ++d->requisicoes;
        }
        switch (m_resposta) {
        case TRespostaTenant::Erro400:
            res.status = 400;
            res.set_content(R"({"error":"invalid_grant","error_description":"AADSTS70008: code expired"})",
                            "application/json");
            return;
        case TRespostaTenant::NaoJson:
            res.set_content("<html>manutenção</html>", "text/html");
            return;
        case TRespostaTenant::SemAccessToken:
            res.set_content(R"({"token_type":"Bearer","expires_in":3599})", "application/json");
            return;
        // Answers with the normal token after 3 s, so clients with shorter timeouts give up first.
        case TRespostaTenant::Atrasada:
            std::this_thread::sleep_for(std::chrono::seconds(3));
            break;
        case TRespostaTenant::Token:
            break;
        }
        // The token is built from the test's payload, m_carga, on each request.
        const std::string corpo = "{\"token_type\":\"Bearer\",\"expires_in\":3599,\"access_token\":\"" +
                                  Jwt(m_carga).toStdString() + "\"}";
        res.set_content(corpo, "application/json");
    });
    // Binding here makes the port known when the constructor returns; serving happens on the
    // thread.
    d->porta = d->servidor->bind_to_any_port("127.0.0.1");
    d->linha = std::thread([this] { d->servidor->listen_after_bind(); });
}

TenantFalso::~TenantFalso()
{
    // Waits until the server runs, so that stop is not issued before listening has started.
    while (!d->servidor->is_running())
        std::this_thread::yield();
    d->servidor->stop();
    d->linha.join();
}

QString TenantFalso::Host() const
{
    return QStringLiteral("127.0.0.1:%1").arg(d->porta);
}

QString TenantFalso::CA() const
{
    return d->certificados.CA();
}

QString TenantFalso::Jwt(const QByteArray &cargaJson)
{
    // Three unpadded base64url parts. The signature part is a fixed word, so the token passes only
    // readers that do not check signatures.
    const auto opcoes = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
    return QString::fromLatin1(QByteArray(R"({"alg":"RS256","typ":"JWT"})").toBase64(opcoes) + '.' +
                               cargaJson.toBase64(opcoes) + '.' + QByteArray("assinatura").toBase64(opcoes));
}

QString TenantFalso::UltimoCaminho() const
{
    std::lock_guard<std::mutex> guarda(d->trava);
    return d->caminho;
}

QUrlQuery TenantFalso::UltimoFormulario() const
{
    std::lock_guard<std::mutex> guarda(d->trava);
    return d->formulario;
}

int TenantFalso::Requisicoes() const
{
    std::lock_guard<std::mutex> guarda(d->trava);
    return d->requisicoes;
}

NavegadorFalso::NavegadorFalso()
{
    // Restored to an empty launcher by the destructor.
    DefineLancador([this](const QString &programa, const QStringList &argumentos) { Abre(programa, argumentos); });
}

NavegadorFalso::~NavegadorFalso()
{
    DefineLancador({});
}

void NavegadorFalso::Abre(const QString &programa, const QStringList &argumentos)
{
    m_programa = programa;
    m_endereco = argumentos.value(0);
    m_respostas.clear();
    // The port of redirect_uri, or 5001 when it names none, receives the requests.
    const QUrlQuery consulta(QUrl(m_endereco).query());
    const QString state = consulta.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
    const QUrl retorno(consulta.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
    httplib::Client cliente("127.0.0.1", retorno.port(5001));
    // Each scripted request builds its path from state. A failed request records an empty
    // response, keeping the responses in the same order as the requests.
    for (const TPedidoNavegador &pedido : m_pedidos) {
        const httplib::Result r = cliente.Get(pedido(state).toStdString());
        m_respostas << (r ? QString::fromStdString(r->body) : QString());
    }
    // Runs after all requests, for a test that acts once the browser is done.
    if (m_depois)
        m_depois();
}

} // namespace ombrexa::teste
