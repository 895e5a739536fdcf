#pragma once

// A fake Microsoft identity tenant for the federated login: the token endpoint over HTTPS on 127.0.0.1 with a
// certificate of the test CA, issuing a JWT for the configured claims or playing a refusal; and a browser double
// installed as the launcher, which reads the authorize address it is given and calls the redirect listener with
// the requests the test scripted, as a browser would.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrlQuery>
#include <functional>
#include <memory>
#include <mutex>

namespace ombrexa::teste {

enum class TRespostaTenant { Token, Erro400, NaoJson, SemAccessToken, Atrasada };

class TenantFalso {
public:
    explicit TenantFalso(const QString &pasta);
    ~TenantFalso();
    TenantFalso(const TenantFalso &) = delete;
    TenantFalso &operator=(const TenantFalso &) = delete;

    // "127.0.0.1:<port>", the sign-in host the login is configured with.
    QString Host() const;
    QString CA() const;
    void Resposta(TRespostaTenant resposta) { m_resposta = resposta; }
    // The payload JSON of the issued token.
    void Carga(const QByteArray &json) { m_carga = json; }
    // header.payload.signature, each segment base64url without padding.
    static QString Jwt(const QByteArray &cargaJson);

    // What the last token request carried.
    QString UltimoCaminho() const;
    QUrlQuery UltimoFormulario() const;
    int Requisicoes() const;

private:
    struct Dados;
    std::unique_ptr<Dados> d;
    TRespostaTenant m_resposta = TRespostaTenant::Token;
    QByteArray m_carga;
};

// One request of the browser double: the target (path and query) built from the authorize address's state.
using TPedidoNavegador = std::function<QString(const QString &state)>;

class NavegadorFalso {
public:
    // Installs itself as the launcher; the destructor restores the process starter.
    NavegadorFalso();
    ~NavegadorFalso();
    // Requests made, in order, each time the browser is "opened".
    void Pedidos(QList<TPedidoNavegador> pedidos) { m_pedidos = std::move(pedidos); }
    // Run after the requests (for instance, to click a button of the form while it waits).
    void Depois(std::function<void()> acao) { m_depois = std::move(acao); }

    QString Programa() const { return m_programa; }
    QString EnderecoAutorizacao() const { return m_endereco; }
    // The bodies of the listener's answers, in order ("" for a request that failed).
    QStringList Respostas() const { return m_respostas; }

private:
    void Abre(const QString &programa, const QStringList &argumentos);
    QList<TPedidoNavegador> m_pedidos;
    std::function<void()> m_depois;
    QString m_programa;
    QString m_endereco;
    QStringList m_respostas;
};

} // namespace ombrexa::teste
