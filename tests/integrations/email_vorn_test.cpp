/*
 * Tests TEmailVornObject's sending against a local fake SMTP server and a fake web API, using a
 * test CA created once per suite. A second, untrusted CA checks certificate refusal. SetUp makes
 * the static sender settings fast and trusting of the test CA and writes the attachment file, and
 * TearDown sets those statics back. Mensagem builds one full message with every kind of address, a
 * UTF-8 subject, an HTML part and the attachment. Email365Test adds a STARTTLS server that
 * requires login, plus a web API that decides per company and branch whether Enviar365 hands the
 * message to that API or to SMTP.
 */
#include "integrations/email_vorn.h"
#include "tests/support/api_web_falsa.h"
#include "tests/support/certificados_teste.h"
#include "tests/support/smtp_falso.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <memory>

using namespace ombrexa;
using namespace ombrexa::teste;

namespace {

// Turns QString into std::string so gtest can print and compare it.
std::string S(const QString &t)
{
    return t.toStdString();
}

// Invalid JSON yields an empty object, so a malformed body fails the comparisons instead of
// throwing.
QJsonObject Json(const QByteArray &texto)
{
    return QJsonDocument::fromJson(texto).object();
}

// The test CA's server certificate for the TLS modes of the fake server, trusted by the sender.
class EmailVornTest : public ::testing::Test {
protected:
    // One temporary folder holds both certificate sets for the whole suite. outra is issued by a
    // differently named CA that SetUp never trusts.
    static void SetUpTestSuite()
    {
        pasta = new QTemporaryDir;
        QDir(pasta->path()).mkpath(QStringLiteral("ca"));
        QDir(pasta->path()).mkpath(QStringLiteral("outra"));
        ca = new CertificadosTeste(pasta->path() + QStringLiteral("/ca"));
        outra = new CertificadosTeste(pasta->path() + QStringLiteral("/outra"), QStringLiteral("AC Desconhecida"));
    }
    static void TearDownTestSuite()
    {
        // The helpers go before the folder, whose deletion removes the files they created.
        delete outra;
        delete ca;
        delete pasta;
    }
    void SetUp() override
    {
        // These settings are static on TEmailVornObject, so TearDown must set them again for
        // whatever runs next.
        TEmailVornObject::DefinePausaAntesDoEnvio(0);
        TEmailVornObject::DefineArquivoCA(ca->CA());
        anexo = pasta->path() + QStringLiteral("/CR-T-D.pdf");
        QFile f(anexo);
        // Without the file, the attachment and base64 checks would be meaningless, so the test
        // stops here.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4 boleto");
    }
    void TearDown() override
    {
        TEmailVornObject::DefinePausaAntesDoEnvio(1000);
        TEmailVornObject::DefineArquivoCA(QString());
    }

    // Defaults to a certificate signed by the trusted test CA; passing outra gives one the sender
    // must reject once TLS is used.
    std::unique_ptr<SmtpFalso> Servidor(SmtpFalso::Modo modo, CertificadosTeste *emissor = nullptr)
    {
        const CertificadosTeste::Par par = (emissor ? emissor : ca)->Servidor(QStringLiteral("smtp"));
        return std::make_unique<SmtpFalso>(modo, par.certificado, par.chave);
    }

    // Built fresh on each call so a test can change its copy; the second recipient has no display
    // name, to exercise bare-address output.
    TMensagemEmail Mensagem() const
    {
        TMensagemEmail m;
        m.From = {QStringLiteral("JS"), QStringLiteral("vendas@revenda.com.br")};
        m.Recipients = {{QStringLiteral("Cliente Ávila"), QStringLiteral("cliente@exemplo.com")},
                        {QString(), QStringLiteral("segundo@exemplo.com")}};
        m.CCList = {{QString(), QStringLiteral("copia@exemplo.com")}};
        m.BccList = {{QString(), QStringLiteral("oculto@exemplo.com")}};
        m.ReplyTo = {{QString(), QStringLiteral("responder@revenda.com.br")}};
        m.Subject = QStringLiteral("Lembrete de títulos");
        m.Body = {QStringLiteral("Prezado cliente,"), QStringLiteral("segue o boleto.")};
        m.AdicionaTexto(QStringLiteral("text/html;charset=\"utf-8\""), QStringLiteral("<p>Olá</p>"));
        m.AdicionaAnexo(anexo);
        return m;
    }

    static QTemporaryDir *pasta;
    static CertificadosTeste *ca;
    static CertificadosTeste *outra;
    QString anexo;
};

QTemporaryDir *EmailVornTest::pasta = nullptr;
CertificadosTeste *EmailVornTest::ca = nullptr;
CertificadosTeste *EmailVornTest::outra = nullptr;

TEST_F(EmailVornTest, SmtpRoadsAsTheBranchChoosesThem)
{
    struct Caso {
        const char *nome;
        SmtpFalso::Modo modo;
        bool ssl;
        bool tls;
        const char *usuario;
        const char *senha;
        bool enviado;
        bool cifrado;
        const char *mecanismo;
        // Most cases offer both mechanisms and expect PLAIN; only the last one restricts the offer
        // to LOGIN.
        const char *oferta = "LOGIN PLAIN";
        bool certificadoInterno = false; // signed by a CA the sender does not trust
    };
    const Caso casos[] = {
        {"sem SSL, TLS pedido", SmtpFalso::Modo::Plano, false, true, "", "", true, false, ""},
        {"sem SSL, servidor oferece STARTTLS", SmtpFalso::Modo::OfereceStartTls, false, false, "u@r", "s", true, false,
         "PLAIN"},
        {"sem SSL, STARTTLS com certificado interno", SmtpFalso::Modo::OfereceStartTls, false, false, "u@r", "s",
         true, false, "PLAIN", "LOGIN PLAIN", true},
        {"usuário sem senha", SmtpFalso::Modo::Plano, false, false, "u@r", "  ", true, false, ""},
        {"STARTTLS exigido sem oferta", SmtpFalso::Modo::Plano, true, true, "", "", false, false, ""},
        {"STARTTLS exigido", SmtpFalso::Modo::OfereceStartTls, true, true, "u@r", "s", true, true, "PLAIN"},
        {"TLS implícito", SmtpFalso::Modo::Implicito, true, false, "u@r", "s", true, true, "PLAIN"},
        {"AUTH LOGIN", SmtpFalso::Modo::Plano, false, false, "u@r", "s", true, false, "LOGIN", "LOGIN"},
    };
    for (const Caso &c : casos) {
        // The untrusted certificate case still succeeds because, without ssl, the STARTTLS offer
        // is not taken, as its cifrado false shows.
        auto servidor = Servidor(c.modo, c.certificadoInterno ? outra : nullptr);
        // 235 is the SMTP reply for a successful login.
        servidor->ExigeAutenticacao(235, c.oferta);
        TEmailVornObject email;
        const bool ok = email.Enviar(QStringLiteral("127.0.0.1"), QLatin1String(c.usuario), QLatin1String(c.senha),
                                     servidor->Porta(), c.ssl, Mensagem(), 10, c.tls);
        EXPECT_EQ(ok, c.enviado) << c.nome << ": " << S(email.MensagemErro);
        const auto recebidas = servidor->Mensagens();
        // An ASSERT failure here ends the whole test, skipping the remaining cases.
        ASSERT_EQ(recebidas.size(), c.enviado ? 1 : 0) << c.nome;
        if (!c.enviado) {
            EXPECT_TRUE(email.MensagemErro.startsWith(QStringLiteral("Erro ao enviar e-mail: "))) << c.nome;
            continue;
        }
        EXPECT_TRUE(email.MensagemErro.isEmpty()) << c.nome;
        EXPECT_EQ(recebidas[0].tls, c.cifrado) << c.nome;
        EXPECT_EQ(S(recebidas[0].mecanismo), c.mecanismo) << c.nome;
        // A password of blanks leads to no AUTH at all, so credentials are only checked when a
        // mechanism was used.
        if (!recebidas[0].mecanismo.isEmpty()) {
            EXPECT_EQ(S(recebidas[0].usuario), "u@r");
            EXPECT_EQ(S(recebidas[0].senha), "s");
        }
    }
}

TEST_F(EmailVornTest, MessageCarriesItsHeadersPartsAndBlindCopiesOnlyAsRecipients)
{
    auto servidor = Servidor(SmtpFalso::Modo::Plano);
    TEmailVornObject email;
    TMensagemEmail m = Mensagem();
    // 12 Dec 2026 is a Saturday, and -3 * 3600 = -10800 seconds prints as "-0300" in the header
    // below.
    m.Date = QDateTime(QDate(2026, 12, 12), QTime(14, 5, 9), QTimeZone(-3 * 3600));
    ASSERT_TRUE(email.Enviar(QStringLiteral("127.0.0.1"), QString(), QString(), servidor->Porta(), false, m, 10, false))
        << S(email.MensagemErro);
    // value(0) returns an empty message when nothing arrived, so the checks fail instead of
    // crashing.
    const SmtpFalso::Mensagem r = servidor->Mensagens().value(0);
    EXPECT_EQ(S(r.remetente), "<vendas@revenda.com.br>");
    // The envelope lists To, then Cc, then Bcc; the Bcc address is missing from the data itself.
    EXPECT_EQ(S(r.destinatarios.join(QLatin1Char(','))),
              "<cliente@exemplo.com>,<segundo@exemplo.com>,<copia@exemplo.com>,<oculto@exemplo.com>");
    const QString dados = QString::fromUtf8(r.dados);
    EXPECT_TRUE(dados.contains(QStringLiteral("Date: Sat, 12 Dec 2026 14:05:09 -0300\r\n"))) << S(dados);
    EXPECT_TRUE(dados.contains(QStringLiteral("From: JS <vendas@revenda.com.br>\r\n")));
    EXPECT_TRUE(dados.contains(QStringLiteral("Cc: copia@exemplo.com\r\n")));
    EXPECT_TRUE(dados.contains(QStringLiteral("Reply-To: responder@revenda.com.br\r\n")));
    EXPECT_FALSE(dados.contains(QStringLiteral("oculto@exemplo.com"))) << "no Bcc header";
    // The accented subject forces a base64 UTF-8 encoded word.
    EXPECT_TRUE(dados.contains(QStringLiteral("Subject: =?UTF-8?B?")));
    EXPECT_TRUE(dados.contains(QStringLiteral("multipart/mixed")));
    EXPECT_TRUE(dados.contains(QStringLiteral("text/html;charset=\"utf-8\"")));
    EXPECT_TRUE(dados.contains(QStringLiteral("filename=\"CR-T-D.pdf\""))) << S(dados);
    EXPECT_TRUE(dados.contains(QString::fromLatin1(QByteArray("%PDF-1.4 boleto").toBase64())));
}

TEST_F(EmailVornTest, RefusalsOfTheServerAndOfItsCertificateAreFailures)
{
    {
        auto servidor = Servidor(SmtpFalso::Modo::Plano);
        // 535 refuses the login, so nothing may be delivered.
        servidor->ExigeAutenticacao(535);
        TEmailVornObject email;
        EXPECT_FALSE(email.Enviar(QStringLiteral("127.0.0.1"), QStringLiteral("u"), QStringLiteral("errada"),
                                  servidor->Porta(), false, Mensagem(), 10, false));
        EXPECT_TRUE(email.MensagemErro.startsWith(QStringLiteral("Erro ao enviar e-mail: "))) << S(email.MensagemErro);
        EXPECT_TRUE(servidor->Mensagens().isEmpty());
    }
    {
        auto servidor = Servidor(SmtpFalso::Modo::Plano);
        // A 554 reply to the data must show up in the error text.
        servidor->RespostaDados(554);
        TEmailVornObject email;
        EXPECT_FALSE(email.Enviar(QStringLiteral("127.0.0.1"), QString(), QString(), servidor->Porta(), false,
                                  Mensagem(), 10, false));
        EXPECT_TRUE(email.MensagemErro.contains(QStringLiteral("554"))) << S(email.MensagemErro);
    }
    {
        auto servidor = Servidor(SmtpFalso::Modo::Implicito, outra);
        TEmailVornObject email;
        EXPECT_FALSE(email.Enviar(QStringLiteral("127.0.0.1"), QString(), QString(), servidor->Porta(), true,
                                  Mensagem(), 10, false));
        EXPECT_TRUE(servidor->Mensagens().isEmpty()) << "nothing is handed to a server outside the trusted CAs";
    }
}

TEST_F(EmailVornTest, ReadTimeOutGivesUpOnASlowServerAndZeroWaits)
{
    auto servidor = Servidor(SmtpFalso::Modo::Plano);
    // The second send below uses the same slow server, so only the timeout value differs between
    // the two calls.
    servidor->AtrasoDados(2500);
    TEmailVornObject email;
    EXPECT_FALSE(email.Enviar(QStringLiteral("127.0.0.1"), QString(), QString(), servidor->Porta(), false,
                              Mensagem(), 1, false));
    EXPECT_TRUE(email.MensagemErro.startsWith(QStringLiteral("Erro ao enviar e-mail: ")));
    EXPECT_TRUE(email.Enviar(QStringLiteral("127.0.0.1"), QString(), QString(), servidor->Porta(), false, Mensagem(),
                             0, false))
        << S(email.MensagemErro);
    // MensagemErro still held the first failure's text before this send.
    EXPECT_TRUE(email.MensagemErro.isEmpty()) << "cleared at each send";
}

class Email365Test : public EmailVornTest {
protected:
    // The branch argument is always 1; only the company and the API base vary.
    bool Envia365(int empresa, const QString &base)
    {
        return email.Enviar365(QStringLiteral("127.0.0.1"), QStringLiteral("u@r"), QStringLiteral("s"),
                               servidor->Porta(), Mensagem(), 10, empresa, 1, base);
    }
    void SetUp() override
    {
        EmailVornTest::SetUp();
        // Unlike the base tests, this server offers STARTTLS and requires a login.
        servidor = Servidor(SmtpFalso::Modo::OfereceStartTls);
        servidor->ExigeAutenticacao();
    }
    std::unique_ptr<SmtpFalso> servidor;
    ApiWebFalsa api;
    TEmailVornObject email;
};

TEST_F(Email365Test, WebApiSendsForBranchesOnOAuth2AndSmtpServesTheOthers)
{
    const QString rotaUsa = QStringLiteral("/Geral/EmailNFeOAuth2/NFeUsaMicrosoftOAuth2");
    const QString rotaEnvia = QStringLiteral("/Geral/EmailNFeOAuth2/EnviarEmail");
    const struct {
        const char *resposta;
        bool pelaApi;
    } casos[] = {{"true", true}, {"TRUE", false}, {"{\"usa\":true}", true}, {"false", false}};
    // The server is shared by all cases, so its message count keeps growing and is compared with a
    // running total.
    int smtp = 0;
    for (const auto &c : casos) {
        api.LimpaChamadas();
        api.Sucesso(rotaUsa, QByteArray(c.resposta));
        EXPECT_TRUE(Envia365(1, api.Base())) << c.resposta << S(email.MensagemErro);
        EXPECT_EQ(api.ChamadasDe(rotaEnvia).size(), c.pelaApi ? 1u : 0u) << c.resposta;
        if (!c.pelaApi)
            ++smtp;
        EXPECT_EQ(servidor->Mensagens().size(), smtp) << c.resposta;
    }
    // Calls are cleared before each case, so this is the last send's single query.
    ASSERT_EQ(api.ChamadasDe(rotaUsa).size(), 1u);
    EXPECT_EQ(Json(api.ChamadasDe(rotaUsa)[0].Corpo), Json(R"({"Empresa":1,"Revenda":1})"));
    EXPECT_EQ(S(api.ChamadasDe(rotaUsa)[0].Cabecalho("Content-Type")), "application/json");
    // The last case went over SMTP, and Enviar365 takes no ssl flag yet still upgraded.
    EXPECT_TRUE(servidor->Mensagens().last().tls) << "the Office 365 road upgrades with STARTTLS";

    api.LimpaChamadas();
    api.Sucesso(rotaUsa, "true");
    ASSERT_TRUE(Envia365(1, api.Base()));
    const auto envio = api.ChamadasDe(rotaEnvia);
    ASSERT_EQ(envio.size(), 1u);
    // Only the To recipients travel, joined as "name <address>" or bare address with ", "; Cc, Bcc
    // and From do not appear. The attachment path is added separately because the temporary folder
    // changes each run.
    QJsonObject esperado = Json(R"({"Empresa":1,"Revenda":1,"Destinatario":"Cliente Ávila <cliente@exemplo.com>, )"
                                R"(segundo@exemplo.com","Assunto":"Lembrete de títulos","Mensagem":["Prezado )"
                                R"(cliente,","segue o boleto."]})");
    esperado.insert(QStringLiteral("Anexos"), QJsonArray{anexo});
    EXPECT_EQ(Json(envio[0].Corpo), esperado) << envio[0].Corpo.toStdString();

    // Only the main body's lines travel: a text that lives in a part of its own is not among them.
    TMensagemEmail soParte = Mensagem();
    soParte.Body.clear();
    api.LimpaChamadas();
    // Empty user and password are sent here; the call still goes through the API.
    ASSERT_TRUE(email.Enviar365(QStringLiteral("127.0.0.1"), QString(), QString(), servidor->Porta(), soParte, 10, 1, 1,
                                api.Base()));
    ASSERT_EQ(api.ChamadasDe(rotaEnvia).size(), 1u);
    EXPECT_EQ(Json(api.ChamadasDe(rotaEnvia)[0].Corpo).value(QStringLiteral("Mensagem")).toArray(), QJsonArray());
}

TEST_F(Email365Test, NoApiCallWithoutBranchOrAddressAndFallbackWhenUnreachable)
{
    // Company 0 and an empty base address each go straight to SMTP without a web call.
    EXPECT_TRUE(Envia365(0, api.Base()));
    EXPECT_TRUE(Envia365(1, QString()));
    EXPECT_TRUE(api.Chamadas().empty());
    EXPECT_EQ(servidor->Mensagens().size(), 2);

    // Closing the API makes it unreachable; the message still goes by SMTP.
    api.Fecha();
    EXPECT_TRUE(Envia365(1, api.Base()));
    EXPECT_EQ(servidor->Mensagens().size(), 3);
    // The send returns true yet leaves an error text, so success and MensagemErro must be read
    // separately.
    EXPECT_TRUE(email.MensagemErro.startsWith(QStringLiteral("Erro ao buscar parâmetro: "))) << S(email.MensagemErro);
}

} // namespace
