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
// (135 when the signature holds, 297 when not), "/NFeInutilizacao4" (102 when schema and signature hold),
// "/NFeDistribuicaoDFe" and "/CTeDistribuicaoDFe" (the seeded documents after the asked ultNSU, at most 50 in NSU order,
// with 138, else 137; without seeded documents 138 below DefineMaxNsu's value, 137 at or above it). It checks
// consStatServ, consSitNFe and inutNFe against the published schemas with xmllint (OMBREXA_SCHEMAS_DIR) and
// signatures with libxmlsec1; what failed is kept in Erros(). A mode makes every service fail on purpose.
class AutoridadeFake {
public:
    enum class Modo { Normal, Http500, FaultSoap, Malformada, Demora };

    AutoridadeFake(const CertificadosTeste::Par &servidor, const QString &caClientes);
    ~AutoridadeFake();
    AutoridadeFake(const AutoridadeFake &) = delete;
    AutoridadeFake &operator=(const AutoridadeFake &) = delete;

    QString Url(const QString &servico) const;
    void DefineModo(Modo modo, int segundosDemora = 3);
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

// Validates a file against a published schema with xmllint; empty when valid, else xmllint's text.
QString ValidaComXmllint(const QString &arquivoXml, const QString &esquema);

} // namespace ombrexa::teste
