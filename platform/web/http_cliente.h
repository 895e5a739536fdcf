#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/core/exception.h"

namespace ombrexa {

struct TRespostaHttp {
    long Status = 0;
    QByteArray Corpo;
};

// One blocking HTTP(S) request over libcurl. cabecalhos: "Name: value" lines. A reply of any status is answered;
// a transport failure (no connection, time-out, bad address) raises Exception with the transport's text.
TRespostaHttp RequisicaoHttp(const QString &metodo, const QString &url, const QByteArray &corpo = QByteArray(),
                             const QStringList &cabecalhos = {}, int tempoLimiteSegundos = 60);

// What a request over mutual TLS adds: the client's PKCS#12 file and its password, and a file of CA certificates
// trusted beside the system's store (the peer is always verified).
struct TOpcoesTls {
    QString CertificadoPkcs12;
    QString SenhaCertificado;
    QString ArquivoCA;
    int TempoConexaoSegundos = 0; // 0: the whole request's limit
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

// RequisicaoHttp with a client certificate and an extra CA file; failures raise EFalhaTransporte.
TRespostaHttp RequisicaoHttpTls(const QString &metodo, const QString &url, const QByteArray &corpo,
                                const QStringList &cabecalhos, int tempoLimiteSegundos, const TOpcoesTls &tls);

} // namespace ombrexa
