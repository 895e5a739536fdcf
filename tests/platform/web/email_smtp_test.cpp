/*
 * Sends mail through EnviaEmailSmtp to a fake SMTP server on the loopback, then inspects the raw
 * bytes that server received. Local points the settings at that server with a 10-second read
 * timeout. Simples builds a message whose names and subject hold characters that could break
 * headers if copied raw. The tests check header quoting and encoding, and that a bad address is
 * refused before anything is sent. They also cover body character sets, text parts and the Date
 * header.
 */
#include "platform/web/email_smtp.h"
#include "platform/core/exception.h"
#include "tests/support/smtp_falso.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

TConfiguracaoSmtp Local(const SmtpFalso &servidor)
{
    TConfiguracaoSmtp cfg;
    cfg.Servidor = QStringLiteral("127.0.0.1");
    cfg.Porta = servidor.Porta();
    cfg.TempoLeituraSegundos = 10;
    return cfg;
}

TMensagemEmail Simples()
{
    TMensagemEmail m;
    // The sender's display name holds a comma and non-ASCII letters, so it must travel as an
    // encoded word.
    m.From = {QStringLiteral("Silva, João"), QStringLiteral("joao@revenda.com.br")};
    m.Recipients = {{QStringLiteral("Oficina \"Centro\""), QStringLiteral("oficina@revenda.com.br")}};
    // The subject carries CR LF followed by a header line, which must not become a header of its
    // own.
    m.Subject = QStringLiteral("Aviso\r\nBcc: intruso@exemplo.com");
    return m;
}

TEST(EmailSmtp, NamesAndSubjectsNeverBreakTheHeaders)
{
    SmtpFalso servidor(SmtpFalso::Modo::Plano);
    TMensagemEmail m = Simples();
    // A semicolon in a display name must stay inside its quotes.
    m.Recipients.append({QStringLiteral("Loja; Matriz"), QStringLiteral("matriz@revenda.com.br")});
    m.Body = {QStringLiteral("Segue.")};
    EnviaEmailSmtp(Local(servidor), m);
    // value(0) gives a default entry when nothing arrived, so the checks fail instead of reading
    // out of range.
    const QByteArray dados = servidor.Mensagens().value(0).dados;
    EXPECT_TRUE(dados.contains("From: =?UTF-8?B?")) << dados.toStdString();
    // Display names are quoted with inner quotes escaped, and all recipients share one To line,
    // separated by commas.
    EXPECT_TRUE(dados.contains("To: \"Oficina \\\"Centro\\\"\" <oficina@revenda.com.br>, \"Loja; Matriz\" "
                               "<matriz@revenda.com.br>\r\n"))
        << dados.toStdString();
    EXPECT_FALSE(dados.contains("\r\nBcc:")) << "a line break in the subject starts no header";
    EXPECT_TRUE(dados.contains("text/plain; charset=utf-8"));
}

TEST(EmailSmtp, AnAddressThatCouldEndACommandIsRefusedBeforeSending)
{
    SmtpFalso servidor(SmtpFalso::Modo::Plano);
    // Each address holds something that could end an SMTP command or make two addresses: a CR LF
    // followed by another RCPT, a space, or a comma.
    const QString ruins[] = {QStringLiteral("a@b.com>\r\nRCPT TO:<c@d.com"), QStringLiteral("a b@c.com"),
                             QStringLiteral("a@b.com,c@d.com")};
    for (const QString &ruim : ruins) {
        TMensagemEmail m = Simples();
        m.Recipients = {{QString(), ruim}};
        try {
            EnviaEmailSmtp(Local(servidor), m);
            ADD_FAILURE() << ruim.toStdString();
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Endereço de e-mail inválido: "))) << e.Message().toStdString();
        }
    }
    // The fake server got no message at all, so every refusal happened before sending.
    EXPECT_TRUE(servidor.Mensagens().isEmpty());
}

TEST(EmailSmtp, ABodyDeclaredInLatin1GoesInLatin1AndATextPartStandsForTheBody)
{
    SmtpFalso servidor(SmtpFalso::Modo::Plano);
    TMensagemEmail m = Simples();
    // The declared charset decides the body's bytes. In Latin-1, "ê" is the byte EA, which
    // quoted-printable writes as "=EA".
    m.ContentType = QStringLiteral("text/plain; charset=iso-8859-1");
    m.Body = {QStringLiteral("Conferência")};
    EnviaEmailSmtp(Local(servidor), m);
    const QByteArray latin1 = servidor.Mensagens().value(0).dados;
    EXPECT_TRUE(latin1.contains("Content-Type: text/plain; charset=iso-8859-1")) << latin1.toStdString();
    EXPECT_TRUE(latin1.contains("Confer=EAncia")) << latin1.toStdString();

    // In a multipart message the added HTML part goes in UTF-8, where "ê" is the bytes C3 AA,
    // written "=C3=AA". The Body lines are not sent again as a separate text/plain part.
    m.ContentType = QStringLiteral("multipart/mixed");
    m.AdicionaTexto(QStringLiteral("text/html;charset=\"utf-8\""), QStringLiteral("<p>Conferência</p>"));
    EnviaEmailSmtp(Local(servidor), m);
    const QByteArray html = servidor.Mensagens().value(1).dados;
    EXPECT_TRUE(html.contains("<p>Confer=C3=AAncia</p>")) << html.toStdString();
    EXPECT_FALSE(html.contains("text/plain")) << "the body lines are not sent twice";
}

TEST(EmailSmtp, DateHeaderKeepsTheZoneOfTheMoment)
{
    // The offset of the moment is printed as is, not converted. −3 × 3600 seconds gives "-0300",
    // and 5 × 3600 + 1800 = 19800 seconds gives "+0530".
    EXPECT_EQ(DataCabecalhoEmail(QDateTime(QDate(2026, 1, 5), QTime(8, 0), QTimeZone(-3 * 3600))).toStdString(),
              "Mon, 05 Jan 2026 08:00:00 -0300");
    EXPECT_EQ(DataCabecalhoEmail(QDateTime(QDate(2026, 7, 1), QTime(23, 59, 1), QTimeZone(5 * 3600 + 1800)))
                  .toStdString(),
              "Wed, 01 Jul 2026 23:59:01 +0530");
}

} // namespace
