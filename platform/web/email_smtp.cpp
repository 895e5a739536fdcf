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
    return Nome.trimmed().isEmpty() ? Endereco : Nome + QStringLiteral(" <") + Endereco + QLatin1Char('>');
}

QString TMensagemEmail::TextoDestinatarios() const
{
    QStringList textos;
    for (const TEnderecoEmail &e : Recipients)
        textos << e.Texto();
    return textos.join(QStringLiteral(", "));
}

namespace {

// A header value outside plain ASCII travels as an encoded word, so any server and reader take it.
QString TextoCabecalho(const QString &valor)
{
    for (const QChar c : valor)
        if (c.unicode() > 126 || c.unicode() < 32)
            return QStringLiteral("=?UTF-8?B?") + QString::fromLatin1(valor.toUtf8().toBase64()) + QStringLiteral("?=");
    return valor;
}

QString EnderecoCabecalho(const TEnderecoEmail &e)
{
    if (e.Nome.trimmed().isEmpty())
        return e.Endereco;
    return TextoCabecalho(e.Nome) + QStringLiteral(" <") + e.Endereco + QLatin1Char('>');
}

QString ListaCabecalho(const QList<TEnderecoEmail> &lista)
{
    QStringList textos;
    for (const TEnderecoEmail &e : lista)
        textos << EnderecoCabecalho(e);
    return textos.join(QStringLiteral(", "));
}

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
    const int deslocamento = m.offsetFromUtc() / 60;
    const QString zona = QStringLiteral("%1%2%3")
                             .arg(deslocamento < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                             .arg(qAbs(deslocamento) / 60, 2, 10, QLatin1Char('0'))
                             .arg(qAbs(deslocamento) % 60, 2, 10, QLatin1Char('0'));
    return c.toString(m, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")) + zona;
}

void EnviaEmailSmtp(const TConfiguracaoSmtp &cfg, const TMensagemEmail &mensagem)
{
    std::unique_ptr<CURL, Libera> curl(curl_easy_init());
    if (!curl)
        throw Exception(QStringLiteral("Não foi possível iniciar o envio de e-mail."));
    CURL *c = curl.get();
    const bool implicita = cfg.Seguranca == TSegurancaSmtp::Implicita;
    const QByteArray url = QStringLiteral("%1://%2:%3")
                               .arg(implicita ? QStringLiteral("smtps") : QStringLiteral("smtp"),
                                    cfg.Servidor.trimmed())
                               .arg(cfg.Porta)
                               .toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(cfg.TempoConexaoSegundos));
    if (cfg.TempoLeituraSegundos > 0) {
        // A server that sends nothing for that long is given up.
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(cfg.TempoLeituraSegundos));
    }
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(cfg.Seguranca == TSegurancaSmtp::StartTls ? CURLUSESSL_ALL
                                                                                         : CURLUSESSL_TRY));
    curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray arquivoCA = cfg.ArquivoCA.toLocal8Bit();
    if (!arquivoCA.isEmpty())
        AcrescentaArquivoCA(c, &arquivoCA);
    const QByteArray usuario = cfg.Usuario.toUtf8(), senha = cfg.Senha.toUtf8();
    if (!cfg.Usuario.trimmed().isEmpty() && !cfg.Senha.trimmed().isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, usuario.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, senha.constData());
    }
    const QByteArray remetente = QStringLiteral("<%1>").arg(mensagem.From.Endereco).toUtf8();
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, remetente.constData());
    curl_slist *rcpt = nullptr;
    for (const auto *lista : {&mensagem.Recipients, &mensagem.CCList, &mensagem.BccList})
        for (const TEnderecoEmail &e : *lista)
            if (!e.Endereco.trimmed().isEmpty())
                Anexa(rcpt, QLatin1Char('<') + e.Endereco.trimmed() + QLatin1Char('>'));
    std::unique_ptr<curl_slist, Libera> destinatarios(rcpt);
    if (!rcpt)
        throw Exception(QStringLiteral("Nenhum destinatário informado para o e-mail."));
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt);

    curl_slist *cab = nullptr;
    Anexa(cab, QStringLiteral("Date: ") + DataCabecalhoEmail(mensagem.Date));
    Anexa(cab, QStringLiteral("From: ") + EnderecoCabecalho(mensagem.From));
    Anexa(cab, QStringLiteral("To: ") + ListaCabecalho(mensagem.Recipients));
    if (!mensagem.CCList.isEmpty())
        Anexa(cab, QStringLiteral("Cc: ") + ListaCabecalho(mensagem.CCList));
    if (!mensagem.ReplyTo.isEmpty())
        Anexa(cab, QStringLiteral("Reply-To: ") + ListaCabecalho(mensagem.ReplyTo));
    Anexa(cab, QStringLiteral("Subject: ") + TextoCabecalho(mensagem.Subject));
    std::unique_ptr<curl_slist, Libera> cabecalhos(cab);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, cab);

    std::unique_ptr<curl_mime, Libera> mime(curl_mime_init(c));
    if (!mensagem.Body.isEmpty() || mensagem.MessageParts.isEmpty()) {
        curl_mimepart *p = curl_mime_addpart(mime.get());
        const QByteArray corpo = mensagem.Body.join(QStringLiteral("\r\n")).toUtf8();
        curl_mime_data(p, corpo.constData(), size_t(corpo.size()));
        const QByteArray tipo = (mensagem.ContentType.isEmpty() ? QStringLiteral("text/plain; charset=utf-8")
                                                                : mensagem.ContentType)
                                    .toUtf8();
        curl_mime_type(p, tipo.constData());
        curl_mime_encoder(p, "quoted-printable");
    }
    for (const TParteEmail &parte : mensagem.MessageParts) {
        curl_mimepart *p = curl_mime_addpart(mime.get());
        if (parte.EhAnexo()) {
            const QByteArray arquivo = parte.ArquivoAnexo.toLocal8Bit();
            if (curl_mime_filedata(p, arquivo.constData()) != CURLE_OK)
                throw Exception(QStringLiteral("Não foi possível ler o anexo %1.").arg(parte.ArquivoAnexo));
            const QByteArray nome = QFileInfo(parte.ArquivoAnexo).fileName().toUtf8();
            curl_mime_filename(p, nome.constData());
            curl_mime_type(p, "application/octet-stream");
            curl_mime_encoder(p, "base64");
        } else {
            // Texts declared in a single-byte charset go in that charset.
            const bool latin1 = parte.TipoConteudo.contains(QStringLiteral("iso-8859-1"), Qt::CaseInsensitive);
            const QByteArray texto = latin1 ? parte.Texto.toLatin1() : parte.Texto.toUtf8();
            curl_mime_data(p, texto.constData(), size_t(texto.size()));
            const QByteArray tipo = parte.TipoConteudo.toUtf8();
            curl_mime_type(p, tipo.constData());
            curl_mime_encoder(p, "quoted-printable");
        }
    }
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());

    char erro[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, erro);
    const CURLcode codigo = curl_easy_perform(c);
    if (codigo != CURLE_OK) {
        long resposta = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &resposta);
        QString texto = *erro ? QString::fromUtf8(erro) : QString::fromUtf8(curl_easy_strerror(codigo));
        if (resposta >= 400 && !texto.contains(QString::number(resposta)))
            texto += QStringLiteral(" (%1)").arg(resposta);
        throw Exception(texto);
    }
}

} // namespace ombrexa
