#pragma once

#include "platform/core/datetime.h"

#include <QString>
#include <functional>

namespace ombrexa {

// Motive of the envelope the service objects build when the connector fails.
inline const QString kMotivoFalhaConector = QStringLiteral("Erro ao executar módulo [VornDmsNfeCon]");

// The base of the service objects: one object per connector call, created, filled, run once with its class's
// Executa, read and freed. Status, Motivo, Detalhe, XmlRetorno and XmlEnvio change only through Executa.
class TNfeObjeto {
public:
    TNfeObjeto() = default;

    QString PasswordCertificado() const { return FPasswordCertificado; }
    void SetPasswordCertificado(const QString &v) { FPasswordCertificado = v; }
    QString PathCertificado() const { return FPathCertificado; }
    void SetPathCertificado(const QString &v) { FPathCertificado = v; }
    QString TipoServico() const { return FTipoServico; }
    void SetTipoServico(const QString &v) { FTipoServico = v; }
    QString UrlWebService() const { return FUrlWebService; }
    void SetUrlWebService(const QString &v) { FUrlWebService = v; }
    QString Cnpj() const { return FCnpj; }
    // The first 14 characters, zeros put on the left up to 14 (an empty value gives fourteen zeros).
    void SetCnpj(const QString &v);
    QString Detalhe() const { return FDetalhe; }
    QString XmlRetorno() const { return FXmlRetorno; }
    QString XmlEnvio() const { return FXmlEnvio; }
    QString SerialCertificado() const { return FSerialCertificado; }
    void SetSerialCertificado(const QString &v) { FSerialCertificado = v; }
    int CodigoUF() const { return FCodigoUF; }
    void SetCodigoUF(int v) { FCodigoUF = v; }
    int Ambiente() const { return FAmbiente; }
    void SetAmbiente(int v) { FAmbiente = v; }
    QString Motivo() const { return FMotivo; }
    QString Status() const { return FStatus; }
    QString Versao() const { return FVersao; }
    void SetVersao(const QString &v) { FVersao = v; }

protected:
    // Runs one connector call that answers an envelope; a raise becomes the module-failure envelope with the
    // given motive and the error's message as detail.
    void ChamaConector(const std::function<void(QString &)> &chamada, const QString &motivo = kMotivoFalhaConector);
    // Reads the envelope in XmlRetorno into Status, Motivo, Detalhe, XmlRetorno (the authority's document) and
    // XmlEnvio.
    void LeRetornoConector();
    // The nProt of a compacted NFC-e document; an empty Compactado leaves Protocolo as it is.
    static void LeProtocoloCompactado(QString &Protocolo, const QString &Compactado);
    // The processing date-time of an envelope; a missing or unreadable one gives now.
    static TDateTime DataHoraProcessamento(const QString &envelope);
    // The protocol, DANFE and compacted NFC-e of an envelope, the protocol taken from the compacted document
    // when there is one.
    static void LeDocumentoNfce(const QString &envelope, QString &protocolo, QString &danfe, QString &compactado);
    // An empty status counts as success: the connector never answers without one, and a caller that gets such a
    // reply has nothing to show as a failure.
    bool StatusSemFalha() const;

    QString FPasswordCertificado;
    QString FPathCertificado;
    QString FTipoServico;
    QString FUrlWebService;
    QString FCnpj;
    QString FDetalhe;
    QString FXmlRetorno;
    QString FXmlEnvio;
    QString FSerialCertificado;
    int FCodigoUF = 0;
    int FAmbiente = 0;
    QString FMotivo;
    QString FStatus;
    QString FVersao;
};

// Unwraps the CDATA sections of an envelope element's value (markers in any letter case, a section split to carry
// "]]>" joined back); CDATA that lies inside the unwrapped document stays as it is. Text outside sections is kept.
QString LimpaCDATA(const QString &texto);

// The envelope of a connector that failed: status, motive and the detail in CDATA ("]]>" and "</" in the detail
// split over two sections, so a message can end neither the section nor the element early).
QString EnvelopeFalhaModulo(const QString &status, const QString &motivo, const QString &detalhe);

// The text of an error caught around a connector call.
QString MensagemErro(const std::exception &erro);

// Whether the connector reaches the Internet: true exactly when it answers "S". A raise gives false and the motive
// with its message in Erro.
bool VerificaAcessoInternet(const QString &TipoUtilizacao, const QString &UrlIntegracao, QString &Erro);

} // namespace ombrexa
