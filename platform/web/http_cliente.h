#pragma once

#include "platform/core/exception.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace ombrexa {

struct TRespostaHttp {
    long Status = 0;
    QByteArray Corpo;
    // The reply's "Content-Type" (empty when the server sent none).
    QString TipoConteudo;
};

// A reply whose status is an HTTP error (400 or above): carries the status and the reply body, so that callers can
// show the server's own message.
class EHttpErro : public Exception {
public:
    EHttpErro(long status, QByteArray corpo, const QString &url);
    long Status() const { return m_status; }
    const QByteArray &Corpo() const { return m_corpo; }

private:
    long m_status;
    QByteArray m_corpo;
};

// One field of a multipart form. Empty tipo, charset or transferencia leave that part header out.
struct TCampoFormulario {
    QString Nome;
    QByteArray Valor;
    QString Tipo;
    QString Charset;
    QString Transferencia;
};

// Time limits of one request, in milliseconds; a total of 0 waits without limit.
struct TTemposHttp {
    int ConexaoMs = 10000;
    int TotalMs = 60000;
};

// One blocking HTTP(S) request over libcurl: TLS 1.2 or later with the peer's certificate and host verified,
// redirects followed. cabecalhos: "Name: value" lines; with "Accept-Encoding" the reply comes back inflated. A reply of any status is answered; a transport failure (no
// connection, time-out, bad address, TLS refusal, a scheme other than http/https) raises Exception with the
// transport's text.
TRespostaHttp RequisicaoHttp(const QString &metodo, const QString &url, const QByteArray &corpo = QByteArray(),
                             const QStringList &cabecalhos = {}, int tempoLimiteSegundos = 60);
TRespostaHttp RequisicaoHttp(const QString &metodo, const QString &url, const QByteArray &corpo,
                             const QStringList &cabecalhos, const TTemposHttp &tempos);
// Posts a multipart form (multipart/form-data) with the fields in order; same rules as RequisicaoHttp.
TRespostaHttp PostaFormularioHttp(const QString &url, const QList<TCampoFormulario> &campos,
                                  const QStringList &cabecalhos = {}, const TTemposHttp &tempos = {});
// What a request over mutual TLS adds: the client's PKCS#12 file and its password, and a file of CA certificates
// trusted beside the system's store (the peer is always verified).
struct TOpcoesTls {
    QString CertificadoPkcs12;
    QString SenhaCertificado;
    QString ArquivoCA;
    int TempoConexaoSegundos = 0; // 0: the usual connect limit
};

// What made a request of RequisicaoHttpTls fail before any reply was read.
enum class TCausaTransporte {
    Recusada,            // nobody listens at the address (connection refused, host or network unreachable)
    SemResposta,         // the connection was closed with no reply
    TempoEsgotado,       // no answer within the time limit
    Tls,                 // TLS hand-shake refused or broken (our certificate refused, no common protocol)
    CertificadoServidor, // the server's certificate is outside the trusted CAs or does not name the host
    Redirecionamento,    // a request with a client certificate was sent to another scheme, host or port
    Outra,               // bad address, name not found, and the like
};

// A transport failure of RequisicaoHttpTls with its cause. The message never holds the password.
class EFalhaTransporte : public Exception {
public:
    EFalhaTransporte(QString mensagem, TCausaTransporte causa, QString destino = QString())
        : Exception(std::move(mensagem)), m_causa(causa), m_destino(std::move(destino)) {}
    TCausaTransporte Causa() const { return m_causa; }
    bool Tls() const { return m_causa == TCausaTransporte::Tls || m_causa == TCausaTransporte::CertificadoServidor; }
    bool TempoEsgotado() const { return m_causa == TCausaTransporte::TempoEsgotado; }
    // For Redirecionamento: the address the server pointed to.
    const QString &Destino() const { return m_destino; }

private:
    TCausaTransporte m_causa;
    QString m_destino;
};

// RequisicaoHttp with a client certificate and an extra CA file; transport failures raise EFalhaTransporte. With a
// client certificate, redirects are followed only within the same scheme, host and port: what is sent under the
// certificate (signed documents) never goes in clear or to another server; such a redirect raises with cause
// Redirecionamento and nothing is re-sent.
TRespostaHttp RequisicaoHttpTls(const QString &metodo, const QString &url, const QByteArray &corpo,
                                const QStringList &cabecalhos, int tempoLimiteSegundos, const TOpcoesTls &tls);
// Raises EHttpErro when the reply's status is 400 or above.
void VerificaStatusHttp(const TRespostaHttp &resposta, const QString &url);

} // namespace ombrexa
