#pragma once

// A fake of the system's web API on 127.0.0.1 (cpp-httplib), on a port chosen when it starts. "/token" takes the
// multipart form of the client-credentials grant and answers a token for the configured login and password; every
// other route plays what the test scripted for it (success by default, with an empty body). Every call is recorded.

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace httplib {
class Server;
}

namespace ombrexa::teste {

struct TChamadaApi {
    QString Metodo;
    QString Caminho;  // without the query, percent-decoded
    QString Alvo;     // the request target exactly as sent (path and query)
    QString Consulta; // the raw query text after "?" as received, empty when none
    QByteArray Corpo;
    std::multimap<std::string, std::string> Cabecalhos;
    // Multipart fields: name -> value and content type.
    std::map<std::string, std::pair<std::string, std::string>> Campos;

    // The header's value (case-insensitive name), empty when absent.
    QString Cabecalho(const char *nome) const;
    bool TemCabecalho(const char *nome) const;
    QString Campo(const char *nome) const;
};

// What a route answers.
struct TJogadaApi {
    int Status = 200;
    QByteArray Corpo;
    QByteArray Tipo = "application/json";
    int AtrasoMs = 0;
};

class ApiWebFalsa {
public:
    ApiWebFalsa();
    ~ApiWebFalsa();
    ApiWebFalsa(const ApiWebFalsa &) = delete;
    ApiWebFalsa &operator=(const ApiWebFalsa &) = delete;

    // "http://127.0.0.1:<port>", without a closing "/".
    QString Base() const;
    int Porta() const { return m_porta; }

    // The credentials "/token" accepts (anything else answers 400 with a JSON error).
    void Credenciais(const QString &login, const QString &senha);
    QString TokenEmitido() const { return QStringLiteral("tok-123"); }

    // Per route (the path without query, any method).
    void Joga(const QString &caminho, const TJogadaApi &jogada);
    void Sucesso(const QString &caminho, const QByteArray &corpo, const QByteArray &tipo = "application/json");
    // An error status with a JSON body {"MensagemDeErro": mensagem}.
    void ErroComMensagem(const QString &caminho, int status, const QString &mensagem);
    void ErroTexto(const QString &caminho, int status, const QByteArray &texto);
    void Vazio(const QString &caminho);
    void JsonInvalido(const QString &caminho);
    void Lenta(const QString &caminho, int atrasoMs, const QByteArray &corpo = "true");

    // Stops listening: the port is then closed and later calls fail to connect.
    void Fecha();

    std::vector<TChamadaApi> Chamadas() const;
    // The calls to one path, in order.
    std::vector<TChamadaApi> ChamadasDe(const QString &caminho) const;
    void LimpaChamadas();

private:
    void Atende(const void *req, void *res);

    std::unique_ptr<httplib::Server> m_servidor;
    struct Linha;
    std::unique_ptr<Linha> m_linha;
    int m_porta = 0;
    mutable std::mutex m_mutex;
    std::vector<TChamadaApi> m_chamadas;
    std::map<QString, TJogadaApi> m_jogadas;
    QString m_login = QStringLiteral("JOAO");
    QString m_senha = QStringLiteral("SENHA1");
};

} // namespace ombrexa::teste
