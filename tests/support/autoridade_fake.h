#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>

#include "tests/support/certificados_teste.h"

namespace ombrexa::teste {

// One request a fake received.
struct PedidoRecebido {
    QString metodo;
    QString caminho;
    QMap<QString, QString> cabecalhos; // names in lower case
    QString corpo;
    QString dados; // for the authority: the request inside the SOAP message, as sent
};

// The tax authority's NF-e services on 127.0.0.1 over TLS, requiring a client certificate of the given CA. Paths:
// "/NFeStatusServico4" (107), "/NFeConsultaProtocolo4" (seeded keys; 217 for others), "/NFeRecepcaoEvento4"
// (135 when schema and signature hold, 225 or 297 when not), "/NFeInutilizacao4" (102 when schema and signature
// hold), "/NFeDistribuicaoDFe" and "/CTeDistribuicaoDFe" (the seeded documents after the asked ultNSU, at most 50 in
// NSU order, with 138, else 137; without seeded documents 138 below DefineMaxNsu's value, 137 at or above it).
// Every request is checked with xmllint against the published schema of its service (OMBREXA_SCHEMAS_DIR; events by
// their type: correction letter, cancellation, recipient's manifestation, others the generic event), the CT-e
// distribution excepted, for which no schema is kept; signatures are checked with xmlsec1, the signer's certificate
// traced to the clients' CA. What failed is kept in Erros(). A mode makes every service fail on purpose.
class AutoridadeFake {
public:
    enum class Modo { Normal, Http500, FaultSoap, Malformada, Demora };

    AutoridadeFake(const CertificadosTeste::Par &servidor, const QString &caClientes);
    ~AutoridadeFake();
    AutoridadeFake(const AutoridadeFake &) = delete;
    AutoridadeFake &operator=(const AutoridadeFake &) = delete;

    QString Url(const QString &servico) const;
    void DefineModo(Modo modo, int segundosDemora = 3);
    // An intermediate CA (PEM) between the clients' CA and the signers' certificates.
    void ConfiaIntermediaria(const QString &pem);
    // Answers a POST to the path with that redirect status and "Location: destino" instead of serving it.
    void Redireciona(const QString &caminho, const QString &destino, int status = 307);
    void SemeiaConsulta(const QString &chave, const QString &cStat, const QString &xMotivo);
    void DefineMaxNsu(int maxNsu);
    // A document the distribution service ("NFeDistribuicaoDFe" or "CTeDistribuicaoDFe") hands out under its NSU:
    // the bytes are served gzip-compressed in Base64 as docZip with the schema name given.
    void SemeiaDistribuicao(const QString &servico, qint64 nsu, const QString &schema, const QByteArray &documento);
    // The same with the docZip content given as it is to be served (a corrupt one, on purpose).
    void SemeiaDocZip(const QString &servico, qint64 nsu, const QString &schema, const QString &conteudo);
    QList<PedidoRecebido> Pedidos() const;
    QStringList Erros() const;

private:
    struct Dados;
    std::unique_ptr<Dados> d;
};

// A plain-HTTP fake (the NF-e middleware, the MF-e integrator, Dome) on 127.0.0.1: answers each path with a set
// status and body and keeps the requests; a path without an answer gets 404.
class ServicoHttpFake {
public:
    ServicoHttpFake();
    ~ServicoHttpFake();
    ServicoHttpFake(const ServicoHttpFake &) = delete;
    ServicoHttpFake &operator=(const ServicoHttpFake &) = delete;

    QString Url(const QString &caminho = QString()) const;
    void Responde(const QString &caminho, int status, const QString &corpo,
                  const QString &tipo = QStringLiteral("text/xml; charset=utf-8"));
    QList<PedidoRecebido> Pedidos() const;

private:
    struct Dados;
    std::unique_ptr<Dados> d;
};

// A TLS server on 127.0.0.1 that completes the hand-shake (no client certificate asked), reads what comes and
// closes the connection without a reply, as a service that falls over mid-request does.
class ServidorMudo {
public:
    explicit ServidorMudo(const CertificadosTeste::Par &servidor);
    ~ServidorMudo();
    ServidorMudo(const ServidorMudo &) = delete;
    ServidorMudo &operator=(const ServidorMudo &) = delete;

    QString Url(const QString &caminho) const;
    int Conexoes() const;

private:
    struct Dados;
    std::unique_ptr<Dados> d;
};

// Validates a file against a published schema with xmllint; empty when valid, else xmllint's text.
QString ValidaComXmllint(const QString &arquivoXml, const QString &esquema);

// Verifies the XML signature of a document with xmlsec1, an implementation apart from the program's own. The signed
// elements are named by local name (their Id attribute is registered in the NF-e namespace); the signer's
// certificate must lead to one of the trusted PEM files through the intermediate ones. Empty when it verifies, else
// xmlsec1's text.
QString VerificaComXmlsec1(const QByteArray &xml, const QStringList &elementosAssinados, const QStringList &confiaveis,
                           const QStringList &intermediarias = {});

} // namespace ombrexa::teste
