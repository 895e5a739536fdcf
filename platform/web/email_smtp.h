#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace ombrexa {

// One address of a mail: the name is optional.
struct TEnderecoEmail {
    QString Nome;
    QString Endereco;
    // "Name <address>" or the bare address, as the recipient lists show it.
    QString Texto() const;
};

// One part of a multipart message: a text in its content type, or a file attachment read from disk when sent.
struct TParteEmail {
    QString TipoConteudo; // e.g. "text/html;charset=\"utf-8\""; empty for an attachment (application/octet-stream)
    QString Texto;
    QString ArquivoAnexo; // the file path of an attachment; empty for a text part
    bool EhAnexo() const { return !ArquivoAnexo.isEmpty(); }
};

// A prepared mail message: sender, recipients, subject, the main body lines and the extra parts. Blind copies go
// to their recipients only, never into a header.
class TMensagemEmail {
public:
    TEnderecoEmail From;
    QList<TEnderecoEmail> Recipients;
    QList<TEnderecoEmail> CCList;
    QList<TEnderecoEmail> BccList;
    QList<TEnderecoEmail> ReplyTo;
    QString Subject;
    QStringList Body;
    // Content type of the message. A text type is the body's own; a multipart type (or none) leaves the body as
    // text/plain in UTF-8. The whole message always travels as multipart/mixed.
    QString ContentType;
    QList<TParteEmail> MessageParts;
    // The moment written in the "Date" header, with its zone; the current time when invalid.
    QDateTime Date;

    void AdicionaTexto(const QString &tipoConteudo, const QString &texto) { MessageParts.append({tipoConteudo, texto, {}}); }
    void AdicionaAnexo(const QString &arquivo) { MessageParts.append({{}, {}, arquivo}); }
    // Whether the body lines go out as a part of their own: not when a text part stands for them (the web-API road
    // still reads Body), and always when nothing else would be sent.
    bool TemCorpoProprio() const;
    QString TipoDoCorpo() const;
    // Recipients in their text form joined by ", ".
    QString TextoDestinatarios() const;
};

// How the connection is protected.
enum class TSegurancaSmtp {
    Nenhuma,          // plain from start to end: STARTTLS is never tried and no certificate is looked at
    StartTlsOferecido, // STARTTLS when the server offers it, plain otherwise
    StartTls,          // STARTTLS required: no upgrade, no mail
    Implicita,         // TLS from the first byte
};

struct TConfiguracaoSmtp {
    QString Servidor;
    int Porta = 25;
    // AUTH only when both are filled in (after trimming).
    QString Usuario;
    QString Senha;
    TSegurancaSmtp Seguranca = TSegurancaSmtp::Nenhuma;
    // Seconds to wait for each reply of the server; 0 leaves libcurl's own limit.
    int TempoLeituraSegundos = 0;
    int TempoConexaoSegundos = 30;
    // A CA file trusted beside the system's store; the peer and its host name are always verified.
    QString ArquivoCA;
};

// Sends one message over SMTP (libcurl): multipart/mixed with the main body first, then the parts in order,
// attachments in Base64. TLS 1.2 or later, the peer and its host name verified. An address holding a blank, a line
// break, "<", ">" or "," is refused before anything is sent. A failure raises Exception with the transport's or
// the server's text.
void EnviaEmailSmtp(const TConfiguracaoSmtp &cfg, const TMensagemEmail &mensagem);

// The "Date" header value of a moment, with its zone ("Sat, 12 Dec 2026 14:05:09 -0300").
QString DataCabecalhoEmail(const QDateTime &momento);

} // namespace ombrexa
