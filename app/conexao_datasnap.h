#pragma once

// The multi-tier link: the connection object the server-method proxy works on and the remote-server object that
// serves client datasets. The transport is one HTTP POST per call to
//   http://<HostName>:<Port>/<DatasnapContext><command text>
// with a JSON array of the parameters by position as the body. The server answers 200 with a JSON array holding one
// element per parameter position (the var/out values at their positions, anything at the others) followed by the
// result, or an error status with {"error": "<text>"}. Data packets travel as DataSetJSON text.

#include "util/json/json_object.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVector>
#include <memory>

namespace ombrexa {

class TClientDataSet;
class TDBXConnection;
class TParams;
class TdmConexaoServerClient;

// One server-method call, created once on the connection and reused for every later call of the same method.
class TDBXCommand {
public:
    TDBXCommand(TDBXConnection &conexao, QString texto);

    QString Text() const { return m_texto; }
    // "DataSnap.ServerMethod".
    QString CommandType() const { return m_tipo; }
    void SetCommandType(const QString &t) { m_tipo = t; }
    void Prepare() { m_preparado = true; }
    bool Prepared() const { return m_preparado; }

    // Parameters by position, 0 for the first; positions never set travel as null.
    void SetParametro(int posicao, const IJsonObject &valor);
    // The value the last reply held at the position; raises when the reply was shorter.
    IJsonObject Parametro(int posicao) const;
    // Sends the first quantosEnviados positions and keeps the reply; a transport failure, an error reply or a reply
    // that is not an array raise, naming the method.
    void ExecuteUpdate(int quantosEnviados);

private:
    TDBXConnection &m_conexao;
    QString m_texto;
    QString m_tipo;
    bool m_preparado = false;
    QVector<IJsonObject> m_enviados;
    QVector<IJsonObject> m_resposta;
};

// The connection object of the multi-tier link (the settings of the connection module's multi-tier layout).
class TDBXConnection {
public:
    QString HostName = QStringLiteral("localhost");
    int Port = 221;
    QString DatasnapContext = QStringLiteral("datasnap/");
    // Milliseconds one call may take in all.
    int TempoLimiteMs = 60000;

    // Nothing is kept open between calls; Open marks the link usable for proxies.
    void Open() { m_aberta = true; }
    void Close() { m_aberta = false; }
    bool Connected() const { return m_aberta; }

    std::unique_ptr<TDBXCommand> CreateCommand(const QString &texto);
    int ComandosCriados() const { return m_criados; }
    // The address of one command text.
    QString Url(const QString &texto) const;

private:
    bool m_aberta = false;
    int m_criados = 0;
};

// The remote-server object: client datasets read their rows from a named provider of the server and apply their
// changes there, through the proxy's AS_GetRecords and AS_ApplyUpdates.
class TDSProviderConnection {
public:
    explicit TDSProviderConnection(TdmConexaoServerClient &proxy) : m_proxy(proxy) {}

    // Replaces the dataset's rows and fields by those the provider answers for the command text. Parameter values
    // travel, in order, as a JSON array in the parameter stream.
    void BuscaRegistros(TClientDataSet &cds, const QString &provedor, const QString &comando,
                        const TParams *parametros = nullptr);
    // Runs a statement on the provider with the parameter values (same stream as BuscaRegistros).
    void Executa(const QString &provedor, const QString &comando, const TParams &parametros);
    // Sends the dataset's pending changes; answers the number of refused rows and merges the change log when none
    // was refused.
    int AplicaAlteracoes(TClientDataSet &cds, const QString &provedor, int maxErros);

private:
    TdmConexaoServerClient &m_proxy;
};

// Conversions of call values: QVariant <-> JSON (null, Boolean, whole number, number, text), byte streams as
// Base64 text (empty as null).
IJsonObject VarianteParaJson(const QVariant &valor);
QVariant JsonParaVariante(const IJsonObject &valor);
IJsonObject BytesParaJson(const QByteArray &valor);
QByteArray JsonParaBytes(const IJsonObject &valor);

} // namespace ombrexa
