#pragma once

#include "platform/web/email_smtp.h"
#include "util/json/json_mapping.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace ombrexa {

// The branch of a web-API call about its mail.
class TRevenda {
public:
    qint32 Empresa = 0;
    qint32 Revenda = 0;
    OMBREXA_JSON_FIELDS(TRevenda)
    {
        OMBREXA_JSON_FIELD(Empresa)
        OMBREXA_JSON_FIELD(Revenda)
    }
    IJsonObject ToJson(bool SomenteLinhaDataSet = false) const;
};

// A mail the web API sends for a branch on Microsoft OAuth2; attachments travel as file paths.
class TEmailMicrosoft2 : public TRevenda {
public:
    QString Destinatario;
    QString Assunto;
    std::vector<QString> Mensagem;
    std::vector<QString> Anexos;
    OMBREXA_JSON_FIELDS(TEmailMicrosoft2)
    {
        OMBREXA_JSON_FIELD(Destinatario)
        OMBREXA_JSON_FIELD(Assunto)
        OMBREXA_JSON_FIELD(Mensagem)
        OMBREXA_JSON_FIELD(Anexos)
        OMBREXA_JSON_INHERIT(TRevenda)
    }
    IJsonObject ToJson(bool SomenteLinhaDataSet = false) const;
};

// Sends one prepared message for the server modules: plain SMTP with the branch's SSL and TLS choice, or, for a
// branch on Office 365, the system's web API when it sends for the branch (Microsoft OAuth2), else SMTP with
// STARTTLS. No send raises: a failure answers false with MensagemErro.
class TEmailVornObject {
public:
    bool Enviar(const QString &ServidorSmtp, const QString &Usuario, const QString &Senha, int Porta,
                bool UtilizaSSL, const TMensagemEmail &Mensagem, int iLcTimeOut, bool RequerTLS);
    bool Enviar365(const QString &ServidorSmtp, const QString &Usuario, const QString &Senha, int Porta,
                   const TMensagemEmail &Mensagem, int iLcTimeOut, int Empresa, int Revenda,
                   const QString &ApiVornDMS);
    bool EnviarMicrosoftOAuth2(int Empresa, int Revenda, const QString &Destinatario, const QString &Assunto,
                               const std::vector<QString> &Anexos, const QStringList &Mensagem,
                               const QString &ApiVornDMS);
    bool RevendaUsaMicrosoftOAuth2(int Empresa, int Revenda, const QString &ApiVornDMS);
    static std::vector<QString> ObterCaminhoDosAnexosArray(const TMensagemEmail &Mensagem);
    static std::vector<QString> StringListToArray(const QStringList &List);

    // Cleared at each send, so a text always belongs to the last one.
    QString MensagemErro;

    // The pause before an SMTP connection of Enviar, in milliseconds (1000 unless a test changes it).
    static void DefinePausaAntesDoEnvio(int milissegundos);
    // A CA file trusted beside the system's store for the mail servers (OMBREXA_SMTP_CA by default).
    static void DefineArquivoCA(const QString &arquivo);
};

} // namespace ombrexa
