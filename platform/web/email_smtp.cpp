/*
 * Sends one e-mail through libcurl's SMTP client. EnviaEmailSmtp configures the transfer from the
 * settings. It validates every address before use and builds the envelope recipients from To, Cc
 * and Bcc. Headers are added as a separate list. The body and parts become MIME parts: text as
 * quoted-printable, attachments as base64 files. Every failure is raised as an Exception,
 * including an empty recipient list, an unreadable attachment and curl's own error.
 */
#include "platform/web/email_smtp.h"

#include "platform/core/exception.h"
#include "platform/web/tls_curl.h"

#include <QFileInfo>
#include <QLocale>
#include <QTimeZone>
#include <curl/curl.h>
#include <memory>

namespace ombrexa {

QString TEnderecoEmail::Texto() const
{
    // A blank name gives the bare address; otherwise the result is "Name <address>".
    return Nome.trimmed().isEmpty() ? Endereco : Nome + QStringLiteral(" <") + Endereco + QLatin1Char('>');
}

// Returns true only when every part is an attachment and either Body has text or there are no
// parts at all.
bool TMensagemEmail::TemCorpoProprio() const
{
    for (const TParteEmail &p : MessageParts)
        if (!p.EhAnexo())
            return false;
    return !Body.isEmpty() || MessageParts.isEmpty();
}

QString TMensagemEmail::TipoDoCorpo() const
{
    // A blank or multipart content type falls back to UTF-8 plain text, since this type describes
    // only the single body part.
    if (ContentType.trimmed().isEmpty() || ContentType.trimmed().startsWith(QStringLiteral("multipart/"), Qt::CaseInsensitive))
        return QStringLiteral("text/plain; charset=utf-8");
    return ContentType.trimmed();
}

QString TMensagemEmail::TextoDestinatarios() const
{
    QStringList textos;
    for (const TEnderecoEmail &e : Recipients)
        textos << e.Texto();
    return textos.join(QStringLiteral(", "));
}

namespace {

bool ForaDoAscii(const QString &valor)
{
    for (const QChar c : valor)
        if (c.unicode() > 126 || c.unicode() < 32)
            return true;
    return false;
}

// A header value outside plain ASCII (line breaks included) travels as an encoded word, so it can never start a
// header of its own and any server and reader take it.
QString TextoCabecalho(const QString &valor)
{
    if (ForaDoAscii(valor))
        return QStringLiteral("=?UTF-8?B?") + QString::fromLatin1(valor.toUtf8().toBase64()) + QStringLiteral("?=");
    return valor;
}

// A display name with the address specials ("Silva, João") is quoted, or it would split into two addresses.
QString NomeCabecalho(const QString &nome)
{
    if (ForaDoAscii(nome))
        return TextoCabecalho(nome);
    static const QString especiais = QStringLiteral("()<>@,;:\\\".[]");
    for (const QChar c : nome)
        if (especiais.contains(c)) {
            QString escapado = nome;
            // Backslashes are doubled before quotes are escaped, so the escaping of quotes is not
            // itself doubled.
            escapado.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
            return QLatin1Char('"') + escapado + QLatin1Char('"');
        }
    return nome;
}

// An address reaches SMTP commands and headers as it is, so one that could end a command or a header is refused.
QString EnderecoValido(const QString &endereco)
{
    const QString e = endereco.trimmed();
    for (const QChar c : e)
        if (c.unicode() < 33 || c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char(','))
            throw Exception(QStringLiteral("Endereço de e-mail inválido: \"%1\".").arg(e.simplified()));
    return e;
}

QString EnderecoCabecalho(const TEnderecoEmail &e)
{
    const QString endereco = EnderecoValido(e.Endereco);
    // A name that is blank or equal to the address is dropped, leaving just the address.
    if (e.Nome.trimmed().isEmpty() || e.Nome.trimmed() == endereco)
        return endereco;
    return NomeCabecalho(e.Nome) + QStringLiteral(" <") + endereco + QLatin1Char('>');
}

QString ListaCabecalho(const QList<TEnderecoEmail> &lista)
{
    QStringList textos;
    for (const TEnderecoEmail &e : lista)
        if (!e.Endereco.trimmed().isEmpty())
            textos << EnderecoCabecalho(e);
    return textos.join(QStringLiteral(", "));
}

// Texts declared in a single-byte charset go in that charset; every other text in UTF-8.
QByteArray BytesDoTexto(const QString &tipoConteudo, const QString &texto)
{
    // The charset is found by substring, so any content type mentioning iso-8859-1 gets Latin-1
    // bytes.
    return tipoConteudo.contains(QStringLiteral("iso-8859-1"), Qt::CaseInsensitive) ? texto.toLatin1()
                                                                                      : texto.toUtf8();
}

// Each overload frees one kind of curl handle held by a unique_ptr.
struct Libera {
    void operator()(CURL *c) const { curl_easy_cleanup(c); }
    void operator()(curl_slist *l) const { curl_slist_free_all(l); }
    void operator()(curl_mime *m) const { curl_mime_free(m); }
};

void Anexa(curl_slist *&lista, const QString &linha)
{
    lista = curl_slist_append(lista, linha.toUtf8().constData());
}

} // namespace

QString DataCabecalhoEmail(const QDateTime &momento)
{
    const QDateTime m = momento.isValid() ? momento : QDateTime::currentDateTime();
    const QLocale c = QLocale::c();
    // The offset is turned from seconds to minutes. For example, -10800 s gives -180 min, written
    // as "-0300".
    const int deslocamento = m.offsetFromUtc() / 60;
    const QString zona = QStringLiteral("%1%2%3")
                             .arg(deslocamento < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                             .arg(qAbs(deslocamento) / 60, 2, 10, QLatin1Char('0'))
                             .arg(qAbs(deslocamento) % 60, 2, 10, QLatin1Char('0'));
    // The C locale keeps day and month names in English whatever the system language.
    return c.toString(m, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")) + zona;
}

void EnviaEmailSmtp(const TConfiguracaoSmtp &cfg, const TMensagemEmail &mensagem)
{
    std::unique_ptr<CURL, Libera> curl(curl_easy_init());
    if (!curl)
        throw Exception(QStringLiteral("Não foi possível iniciar o envio de e-mail."));
    CURL *c = curl.get();
    const bool implicita = cfg.Seguranca == TSegurancaSmtp::Implicita;
    // Implicit TLS selects the smtps scheme; every other mode uses smtp.
    const QByteArray url = QStringLiteral("%1://%2:%3")
                               .arg(implicita ? QStringLiteral("smtps") : QStringLiteral("smtp"),
                                    cfg.Servidor.trimmed())
                               .arg(quint16(cfg.Porta))
                               .toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(cfg.TempoConexaoSegundos));
    if (cfg.TempoLeituraSegundos > 0)
        curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(cfg.TempoLeituraSegundos));
    // StartTls requires the upgrade, StartTlsOferecido uses it only if the server offers it, and
    // any other mode sends in plain text.
    const long starttls = cfg.Seguranca == TSegurancaSmtp::StartTls            ? CURLUSESSL_ALL
                          : cfg.Seguranca == TSegurancaSmtp::StartTlsOferecido ? CURLUSESSL_TRY
                                                                               : CURLUSESSL_NONE;
    curl_easy_setopt(c, CURLOPT_USE_SSL, starttls);
    // TLS 1.2 is the minimum, and both the certificate and the host name are verified.
    curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray arquivoCA = cfg.ArquivoCA.toLocal8Bit();
    if (!arquivoCA.isEmpty())
        AcrescentaArquivoCA(c, &arquivoCA);
    const QByteArray usuario = cfg.Usuario.toUtf8(), senha = cfg.Senha.toUtf8();
    // Credentials are sent only when both the user and the password are non-blank.
    if (!cfg.Usuario.trimmed().isEmpty() && !cfg.Senha.trimmed().isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, usuario.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, senha.constData());
    }
    // An invalid sender address throws here, before any connection is made.
    const QByteArray remetente = QStringLiteral("<%1>").arg(EnderecoValido(mensagem.From.Endereco)).toUtf8();
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, remetente.constData());
    curl_slist *rcpt = nullptr;
    // Every address from To, Cc and Bcc becomes an envelope recipient.
    for (const auto *lista : {&mensagem.Recipients, &mensagem.CCList, &mensagem.BccList})
        for (const TEnderecoEmail &e : *lista)
            if (!e.Endereco.trimmed().isEmpty())
                Anexa(rcpt, QLatin1Char('<') + EnderecoValido(e.Endereco) + QLatin1Char('>'));
    std::unique_ptr<curl_slist, Libera> destinatarios(rcpt);
    // Throws if no list had a non-blank address.
    if (!rcpt)
        throw Exception(QStringLiteral("Nenhum destinatário informado para o e-mail."));
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt);

    // Blind copies are recipients only: no header names them.
    curl_slist *cab = nullptr;
    // An invalid Date falls back to the current time inside DataCabecalhoEmail.
    Anexa(cab, QStringLiteral("Date: ") + DataCabecalhoEmail(mensagem.Date));
    Anexa(cab, QStringLiteral("From: ") + EnderecoCabecalho(mensagem.From));
    Anexa(cab, QStringLiteral("To: ") + ListaCabecalho(mensagem.Recipients));
    // A Cc or Reply-To header is added only when its list has at least one address.
    if (!ListaCabecalho(mensagem.CCList).isEmpty())
        Anexa(cab, QStringLiteral("Cc: ") + ListaCabecalho(mensagem.CCList));
    if (!ListaCabecalho(mensagem.ReplyTo).isEmpty())
        Anexa(cab, QStringLiteral("Reply-To: ") + ListaCabecalho(mensagem.ReplyTo));
    Anexa(cab, QStringLiteral("Subject: ") + TextoCabecalho(mensagem.Subject));
    std::unique_ptr<curl_slist, Libera> cabecalhos(cab);
    // For a MIME mail, libcurl sends this list as the message's top-level headers.
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, cab);

    std::unique_ptr<curl_mime, Libera> mime(curl_mime_init(c));
    // Each text part is encoded in its declared charset and sent as quoted-printable.
    const auto parteTexto = [&mime](const QString &tipo, const QString &texto) {
        curl_mimepart *p = curl_mime_addpart(mime.get());
        const QByteArray dados = BytesDoTexto(tipo, texto);
        curl_mime_data(p, dados.constData(), size_t(dados.size()));
        curl_mime_type(p, tipo.toUtf8().constData());
        curl_mime_encoder(p, "quoted-printable");
    };
    // The message's own body, if any, goes first, with its lines joined by CRLF.
    if (mensagem.TemCorpoProprio())
        parteTexto(mensagem.TipoDoCorpo(), mensagem.Body.join(QStringLiteral("\r\n")));
    for (const TParteEmail &parte : mensagem.MessageParts) {
        if (!parte.EhAnexo()) {
            parteTexto(parte.TipoConteudo, parte.Texto);
            continue;
        }
        curl_mimepart *p = curl_mime_addpart(mime.get());
        const QByteArray arquivo = parte.ArquivoAnexo.toLocal8Bit();
        // An attachment that cannot be read stops the send before any connection is made.
        if (curl_mime_filedata(p, arquivo.constData()) != CURLE_OK)
            throw Exception(QStringLiteral("Não foi possível ler o anexo %1.").arg(parte.ArquivoAnexo));
        // Only the file's base name is sent as the attachment name.
        curl_mime_filename(p, QFileInfo(parte.ArquivoAnexo).fileName().toUtf8().constData());
        curl_mime_type(p, "application/octet-stream");
        curl_mime_encoder(p, "base64");
    }
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());

    char erro[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, erro);
    const CURLcode codigo = curl_easy_perform(c);
    if (codigo != CURLE_OK) {
        long resposta = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &resposta);
        // curl's detailed message is preferred, with the generic text for the code as a fallback.
        QString texto = *erro ? QString::fromUtf8(erro) : QString::fromUtf8(curl_easy_strerror(codigo));
        // The server's reply code is appended when the text does not already contain it. For
        // example, a rejected login adds " (535)".
        if (resposta >= 400 && !texto.contains(QString::number(resposta)))
            texto += QStringLiteral(" (%1)").arg(resposta);
        throw Exception(texto);
    }
}

} // namespace ombrexa
