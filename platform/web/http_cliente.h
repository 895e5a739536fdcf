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

// A transport failure of RequisicaoHttpTls; Tls() tells a refused or failed TLS hand-shake (peer outside the
// trusted CAs, client certificate refused) from other transport faults. The message never holds the password.
class EFalhaTransporte : public Exception {
public:
    EFalhaTransporte(QString mensagem, bool tls, bool tempoEsgotado)
        : Exception(std::move(mensagem)), m_tls(tls), m_tempoEsgotado(tempoEsgotado) {}
    bool Tls() const { return m_tls; }
    bool TempoEsgotado() const { return m_tempoEsgotado; }

private:
    bool m_tls;
    bool m_tempoEsgotado;
};

// RequisicaoHttp with a client certificate and an extra CA file; transport failures raise EFalhaTransporte.
TRespostaHttp RequisicaoHttpTls(const QString &metodo, const QString &url, const QByteArray &corpo,
                                const QStringList &cabecalhos, int tempoLimiteSegundos, const TOpcoesTls &tls);
// Raises EHttpErro when the reply's status is 400 or above.
void VerificaStatusHttp(const TRespostaHttp &resposta, const QString &url);

} // namespace ombrexa
