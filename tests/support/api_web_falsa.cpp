/*
 * Runs a loopback HTTP server on a background thread that records each request and answers it from
 * replies scripted per path. The constructor sends every method on every path to Atende. Atende
 * copies the request into a TChamadaApi, then under m_mutex stores it and reads the credentials
 * and the scripted reply. The Sucesso, ErroComMensagem, ErroTexto, Vazio, JsonInvalido and Lenta
 * helpers all script through Joga. An unscripted "/token" gets a built-in client-credentials
 * check, and Fecha stops and joins the thread, also from the destructor.
 */
#include "tests/support/api_web_falsa.h"

#include <httplib.h>

#include <chrono>
#include <thread>

namespace ombrexa::teste {

struct ApiWebFalsa::Linha {
    std::thread t;
};

// Header names match case-insensitively and the first match wins. A missing header gives an empty
// string, so TemCabecalho is needed to tell absent from empty.
QString TChamadaApi::Cabecalho(const char *nome) const
{
    for (const auto &[chave, valor] : Cabecalhos)
        if (QString::fromStdString(chave).compare(QLatin1String(nome), Qt::CaseInsensitive) == 0)
            return QString::fromStdString(valor);
    return {};
}

bool TChamadaApi::TemCabecalho(const char *nome) const
{
    for (const auto &par : Cabecalhos)
        if (QString::fromStdString(par.first).compare(QLatin1String(nome), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Field names are looked up by exact key in the multipart fields; a missing field gives an empty
// string.
QString TChamadaApi::Campo(const char *nome) const
{
    const auto it = Campos.find(nome);
    return it == Campos.end() ? QString() : QString::fromStdString(it->second.first);
}

ApiWebFalsa::ApiWebFalsa() : m_servidor(std::make_unique<httplib::Server>()), m_linha(std::make_unique<Linha>())
{
    const auto atende = [this](const httplib::Request &req, httplib::Response &res) { Atende(&req, &res); };
    m_servidor->Get(".*", atende);
    m_servidor->Post(".*", atende);
    m_servidor->Put(".*", atende);
    m_servidor->Delete(".*", atende);
    m_servidor->Patch(".*", atende);
    m_porta = m_servidor->bind_to_any_port("127.0.0.1");
    m_linha->t = std::thread([this] { m_servidor->listen_after_bind(); });
    // Waits until the listener is running, so a test cannot send a request before the server
    // accepts it.
    while (!m_servidor->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

ApiWebFalsa::~ApiWebFalsa() { Fecha(); }

void ApiWebFalsa::Fecha()
{
    // The joinable check makes a second Fecha, such as the one from the destructor after an
    // explicit call, return without stopping again.
    if (!m_linha->t.joinable())
        return;
    m_servidor->stop();
    m_linha->t.join();
}

QString ApiWebFalsa::Base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_porta); }

void ApiWebFalsa::Credenciais(const QString &login, const QString &senha)
{
    std::lock_guard<std::mutex> trava(m_mutex);
    m_login = login;
    m_senha = senha;
}

void ApiWebFalsa::Joga(const QString &caminho, const TJogadaApi &jogada)
{
    std::lock_guard<std::mutex> trava(m_mutex);
    // A later reply for the same path replaces the earlier one.
    m_jogadas[caminho] = jogada;
}

void ApiWebFalsa::Sucesso(const QString &caminho, const QByteArray &corpo, const QByteArray &tipo)
{
    Joga(caminho, {200, corpo, tipo, 0});
}

void ApiWebFalsa::ErroComMensagem(const QString &caminho, int status, const QString &mensagem)
{
    QByteArray texto = mensagem.toUtf8();
    // Backslashes and quotes are escaped so the message fits inside a JSON string; for example,
    // a"b becomes a\"b.
    texto.replace('\\', "\\\\").replace('"', "\\\"");
    Joga(caminho, {status, "{\"MensagemDeErro\":\"" + texto + "\"}", "application/json", 0});
}

void ApiWebFalsa::ErroTexto(const QString &caminho, int status, const QByteArray &texto)
{
    Joga(caminho, {status, texto, "text/plain", 0});
}

void ApiWebFalsa::Vazio(const QString &caminho) { Joga(caminho, {200, QByteArray(), "application/json", 0}); }

void ApiWebFalsa::JsonInvalido(const QString &caminho)
{
    // The body is cut off inside an array, so any JSON parser rejects it.
    Joga(caminho, {200, "{\"versaoBuildAplicacao\": [1, ", "application/json", 0});
}

void ApiWebFalsa::Lenta(const QString &caminho, int atrasoMs, const QByteArray &corpo)
{
    Joga(caminho, {200, corpo, "application/json", atrasoMs});
}

std::vector<TChamadaApi> ApiWebFalsa::Chamadas() const
{
    std::lock_guard<std::mutex> trava(m_mutex);
    // Returns a copy, so callers can iterate after the lock is released while the server thread
    // keeps appending.
    return m_chamadas;
}

std::vector<TChamadaApi> ApiWebFalsa::ChamadasDe(const QString &caminho) const
{
    std::vector<TChamadaApi> r;
    // Caminho is the request path without the query, so calls to the same path with different
    // queries all match.
    for (const TChamadaApi &c : Chamadas())
        if (c.Caminho == caminho)
            r.push_back(c);
    return r;
}

void ApiWebFalsa::LimpaChamadas()
{
    std::lock_guard<std::mutex> trava(m_mutex);
    m_chamadas.clear();
}

void ApiWebFalsa::Atende(const void *requisicao, void *resposta)
{
    const auto &req = *static_cast<const httplib::Request *>(requisicao);
    auto &res = *static_cast<httplib::Response *>(resposta);
    TChamadaApi chamada;
    chamada.Metodo = QString::fromStdString(req.method);
    chamada.Caminho = QString::fromStdString(req.path);
    chamada.Alvo = QString::fromStdString(req.target);
    // Everything after the first '?' of the target becomes Consulta; without a '?', it stays
    // empty.
    const auto interrogacao = req.target.find('?');
    if (interrogacao != std::string::npos)
        chamada.Consulta = QString::fromStdString(req.target.substr(interrogacao + 1));
    chamada.Corpo = QByteArray::fromStdString(req.body);
    for (const auto &[chave, valor] : req.headers)
        chamada.Cabecalhos.emplace(chave, valor);
    for (const auto &[chave, campo] : req.files)
        chamada.Campos[chave] = {campo.content, campo.content_type};

    TJogadaApi jogada;
    bool token = false;
    QString login, senha;
    {
        std::lock_guard<std::mutex> trava(m_mutex);
        m_chamadas.push_back(chamada);
        // The built-in token reply is used only when "/token" has no scripted reply.
        token = chamada.Caminho == QLatin1String("/token") && !m_jogadas.count(chamada.Caminho);
        login = m_login;
        senha = m_senha;
        if (const auto it = m_jogadas.find(chamada.Caminho); it != m_jogadas.end())
            jogada = it->second;
    }
    if (token) {
        // A token is issued only for a POST whose multipart fields carry the configured login and
        // password and grant_type client_credentials; anything else gets 400 invalid_grant.
        const bool aceito = req.method == "POST" && chamada.Campo("username") == login &&
                            chamada.Campo("password") == senha && chamada.Campo("grant_type") == "client_credentials";
        if (aceito) {
            res.status = 200;
            res.set_content("{\"access_token\":\"" + TokenEmitido().toStdString() +
                                "\",\"expires_in\":3600,\"token_type\":\"bearer\"}",
                            "application/json");
        } else {
            res.status = 400;
            res.set_content("{\"error\":\"invalid_grant\"}", "application/json");
        }
        return;
    }
    // The delay runs after the lock is released, so other requests are recorded and answered
    // meanwhile.
    if (jogada.AtrasoMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(jogada.AtrasoMs));
    res.status = jogada.Status;
    res.set_content(jogada.Corpo.toStdString(), jogada.Tipo.toStdString());
}

} // namespace ombrexa::teste
