/*
 * Sends a prepared message by SMTP or through the system's web API. Enviar turns the SSL and TLS
 * flags into a security mode, waits the configured pause and hands a settings record built by
 * Configuracao to EnviaEmailSmtp. Enviar365 first asks the web API whether the branch sends
 * through Microsoft OAuth2; if it does, the mail is posted there as JSON, otherwise it goes by
 * SMTP with STARTTLS when the server offers it. The pause and the CA file are process-wide and are
 * read again at each send, so changing them affects only later sends.
 */
#include "integrations/email_vorn.h"

#include "util/requisicao_http.h"

#include <QThread>
#include <atomic>

namespace ombrexa {

namespace {

// Shared by every sender in the process. It is atomic so that a value written from another thread
// is read whole.
std::atomic<int> g_pausa{1000};

// A function-local static, created on first use, so the CA path exists before any send and has no
// order of initialisation to depend on.
QString &ArquivoCAConfigurado()
{
    static QString arquivo;
    return arquivo;
}

QString ArquivoCASmtp()
{
    const QString definido = ArquivoCAConfigurado();
    // A path set through DefineArquivoCA takes precedence. When none is set, the environment
    // variable is used, and if both are empty the settings carry an empty CA file.
    return definido.isEmpty() ? qEnvironmentVariable("OMBREXA_SMTP_CA") : definido;
}

TConfiguracaoSmtp Configuracao(const QString &servidor, const QString &usuario, const QString &senha, int porta,
                               int tempo, TSegurancaSmtp seguranca)
{
    // Every send builds its own settings, so no connection state passes from one mail to the next.
    TConfiguracaoSmtp cfg;
    cfg.Servidor = servidor;
    cfg.Porta = quint16(porta);
    cfg.Usuario = usuario;
    cfg.Senha = senha;
    cfg.TempoLeituraSegundos = tempo;
    cfg.Seguranca = seguranca;
    cfg.ArquivoCA = ArquivoCASmtp();
    return cfg;
}

} // namespace

IJsonObject TRevenda::ToJson(bool SomenteLinhaDataSet) const
{
    // Serialises through the field map declared in the header, so only Empresa and Revenda are
    // written.
    return TJsonObjectHelper::ToJson(*this, nullptr, SomenteLinhaDataSet);
}

IJsonObject TEmailMicrosoft2::ToJson(bool SomenteLinhaDataSet) const
{
    // The field map also takes in TRevenda's fields, so the posted object carries the branch codes
    // next to the mail fields.
    return TJsonObjectHelper::ToJson(*this, nullptr, SomenteLinhaDataSet);
}

void TEmailVornObject::DefinePausaAntesDoEnvio(int milissegundos)
{
    g_pausa = milissegundos;
}

void TEmailVornObject::DefineArquivoCA(const QString &arquivo)
{
    ArquivoCAConfigurado() = arquivo;
}

bool TEmailVornObject::Enviar(const QString &ServidorSmtp, const QString &Usuario, const QString &Senha, int Porta,
                              bool UtilizaSSL, const TMensagemEmail &Mensagem, int iLcTimeOut, bool RequerTLS)
{
    MensagemErro.clear();
    // Without SSL the branch asked for a plain connection: no STARTTLS is tried, so a mail server that offers it
    // with a certificate of its own does not stop the automatic mails. TLS comes from the branch's SSL and TLS
    // settings.
    const TSegurancaSmtp seguranca = !UtilizaSSL ? TSegurancaSmtp::Nenhuma
                                     : RequerTLS ? TSegurancaSmtp::StartTls
                                                 : TSegurancaSmtp::Implicita;
    try {
        // Waits before every SMTP attempt of Enviar. Zero or a negative value skips the wait.
        if (g_pausa > 0)
            QThread::msleep(g_pausa);
        EnviaEmailSmtp(Configuracao(ServidorSmtp, Usuario, Senha, Porta, iLcTimeOut, seguranca), Mensagem);
        return true;
    } catch (const std::exception &e) {
        MensagemErro = QStringLiteral("Erro ao enviar e-mail: ") + QString::fromUtf8(e.what());
        return false;
    }
}

bool TEmailVornObject::Enviar365(const QString &ServidorSmtp, const QString &Usuario, const QString &Senha,
                                 int Porta, const TMensagemEmail &Mensagem, int iLcTimeOut, int Empresa,
                                 int Revenda, const QString &ApiVornDMS)
{
    MensagemErro.clear();
    // The web API is asked only when both codes are positive and an API address is given. A failed
    // query counts as a no, so the mail then goes by SMTP.
    if (Empresa > 0 && Revenda > 0 && !ApiVornDMS.isEmpty() &&
        RevendaUsaMicrosoftOAuth2(Empresa, Revenda, ApiVornDMS))
        return EnviarMicrosoftOAuth2(Empresa, Revenda, Mensagem.TextoDestinatarios(), Mensagem.Subject,
                                     ObterCaminhoDosAnexosArray(Mensagem), Mensagem.Body, ApiVornDMS);
    try {
        // STARTTLS whenever the server offers it; no pause on this road.
        EnviaEmailSmtp(
            Configuracao(ServidorSmtp, Usuario, Senha, Porta, iLcTimeOut, TSegurancaSmtp::StartTlsOferecido),
            Mensagem);
        return true;
    } catch (const std::exception &e) {
        MensagemErro = QStringLiteral("Erro ao enviar e-mail: ") + QString::fromUtf8(e.what());
        return false;
    }
}

bool TEmailVornObject::EnviarMicrosoftOAuth2(int Empresa, int Revenda, const QString &Destinatario,
                                             const QString &Assunto, const std::vector<QString> &Anexos,
                                             const QStringList &Mensagem, const QString &ApiVornDMS)
{
    TEmailMicrosoft2 email;
    email.Empresa = Empresa;
    email.Revenda = Revenda;
    email.Destinatario = Destinatario;
    email.Assunto = Assunto;
    email.Mensagem = StringListToArray(Mensagem);
    email.Anexos = Anexos;
    try {
        // Any exception from the request, such as a transport error, is caught and reported as a
        // false result.
        RequisicaoHTTP(ApiVornDMS + QStringLiteral("/Geral/EmailNFeOAuth2/EnviarEmail"), QStringLiteral("POST"),
                       email.ToJson()->AsJSon(), true, QStringLiteral("application/json"));
        return true;
    } catch (const std::exception &e) {
        MensagemErro = QStringLiteral("Erro ao enviar e-mail: ") + QString::fromUtf8(e.what());
        return false;
    }
}

bool TEmailVornObject::RevendaUsaMicrosoftOAuth2(int Empresa, int Revenda, const QString &ApiVornDMS)
{
    TRevenda revenda;
    revenda.Empresa = Empresa;
    revenda.Revenda = Revenda;
    try {
        const QString resposta =
            RequisicaoHTTP(ApiVornDMS + QStringLiteral("/Geral/EmailNFeOAuth2/NFeUsaMicrosoftOAuth2"),
                           QStringLiteral("POST"), revenda.ToJson()->AsJSon(), true,
                           QStringLiteral("application/json"));
        // Any answer that contains the text "true" anywhere counts as a yes.
        return resposta.contains(QStringLiteral("true"));
    } catch (const std::exception &e) {
        MensagemErro = QStringLiteral("Erro ao buscar parâmetro: ") + QString::fromUtf8(e.what());
        return false;
    }
}

std::vector<QString> TEmailVornObject::ObterCaminhoDosAnexosArray(const TMensagemEmail &Mensagem)
{
    std::vector<QString> caminhos;
    // Only attachment parts are collected, in message order. Text parts are left out.
    for (const TParteEmail &p : Mensagem.MessageParts)
        if (p.EhAnexo())
            caminhos.push_back(p.ArquivoAnexo);
    return caminhos;
}

std::vector<QString> TEmailVornObject::StringListToArray(const QStringList &List)
{
    return std::vector<QString>(List.cbegin(), List.cend());
}

} // namespace ombrexa
