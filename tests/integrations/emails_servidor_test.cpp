/*
 * Tests the server-side mail senders of the CRM against a local fake SMTP server, on a database
 * that AmbienteCRM prepares. Each fixture points branch 2 of company 1 at the fake server's port,
 * calls one sending routine, then inspects what the server captured: the envelope recipients and
 * the raw message, quoted-printable parts decoded. Failures are checked through the notices stored
 * in GER_MENSAGEM for user 9, or through a returned text. The server must exist before Configura
 * runs, because Configura writes its port into the branch row. The receivables fixture adds
 * parameters, banks, customers, titles and a data packet, and redirects TMPDIR so that leftover
 * temporary files can be seen.
 */
#include "data/dm_funcoes_gerais_server.h"
#include "data/dm_geral.h"
#include "data/dm_geral_server.h"
#include "integrations/email_vorn.h"
#include "platform/db/dataset.h"
#include "tests/integrations/apoio_crm.h"
#include "tests/support/smtp_falso.h"
#include "util/datas.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace ombrexa::teste {
namespace {

// Converts to std::string so gtest failure messages can stream the text.
std::string S(const QString &t)
{
    return t.toStdString();
}

// Undoes quoted-printable escaping before reading the bytes as UTF-8, so assertions can match text
// the sender wrapped or escaped.
QString Legivel(const QByteArray &dados)
{
    return QString::fromUtf8(LeQuotedPrintable(dados));
}

// The mail services on a fresh database, branch 2 of company 1 sending through a fake mail server; user 9 gets
// the failure notices.
class EmailsServidorTest : public AmbienteCRM {
protected:
    // The order matters: the server is created before Configura, which reads its port.
    void SetUp() override
    {
        AmbienteCRM::SetUp();
        // With no pause before each send the tests run quickly; TearDown puts 1000 back.
        TEmailVornObject::DefinePausaAntesDoEnvio(0);
        servidor = std::make_unique<SmtpFalso>(SmtpFalso::Modo::Plano);
        // Passed as an extra assignment, so the branch row also gets READTIMEOUT = 5.
        Configura(QStringLiteral("READTIMEOUT = 5"));
        // The scheduled run sends to this destination; the first test checks it as the only
        // envelope recipient.
        apl.SetAgendDest(QStringLiteral("destino@exemplo.com"));
    }
    void TearDown() override
    {
        // The pause goes back to 1000 and the server stops before the base environment is torn
        // down.
        TEmailVornObject::DefinePausaAntesDoEnvio(1000);
        servidor.reset();
        AmbienteCRM::TearDown();
    }
    // The branch's mail settings plus extra "COLUMN = value" assignments.
    void Configura(const QString &extra)
    {
        // The update-or-insert is matched on the company and branch keys, so calling it again
        // rewrites row (1, 2) instead of adding one. Both the general host and the NFe host get
        // the same port, through the %1 used twice. USUARIO_RETORNO 9 is the user whose notices
        // Avisos reads.
        banco.Executa(QStringLiteral("update or insert into GER_REVENDA (EMPRESA, REVENDA, NOME_FANTASIA, HOST_EMAIL, "
                                     "PORT_EMAIL, EMAIL_AGENDA, USUARIO_RETORNO, NFE_SERVIDOR_EMAIL, NFE_PORTA_EMAIL, "
                                     "NFE_EMAIL_ENVIO, NFE_USUARIO_EMAIL) values (1, 2, 'Revenda Teste', '127.0.0.1', "
                                     "%1, 'agenda@revenda.com.br', 9, '127.0.0.1', %1, 'nfe@revenda.com.br', "
                                     "'nfe@revenda.com.br') matching (EMPRESA, REVENDA);")
                          .arg(servidor->Porta()));
        // The extra text is pasted into the SET clause as is, so it must already be valid SQL
        // assignments. An empty string skips the update.
        if (!extra.isEmpty())
            banco.Executa(QStringLiteral("update GER_REVENDA set %1 where EMPRESA = 1 and REVENDA = 2;").arg(extra));
    }
    // The failure notices of user 9 as "subject|text".
    QStringList Avisos()
    {
        QStringList r;
        // The notices are counted first, then read one at a time. ROWS is 1-based, hence i + 1:
        // with n = 3 the query runs with "rows 1 to 1", "rows 2 to 2" and "rows 3 to 3". Ordering
        // by DTA_MENSAGEM makes index 0 the earliest notice.
        const int n = banco.Conta(QStringLiteral("GER_MENSAGEM"), QStringLiteral("USUARIO_DESTINO = 9"));
        for (int i = 0; i < n; ++i)
            r << banco.Valor(QStringLiteral("select ASSUNTO || '|' || MENSAGEM from GER_MENSAGEM where USUARIO_DESTINO = 9 "
                                            "order by DTA_MENSAGEM rows %1 to %1")
                                 .arg(i + 1))
                     .toString();
        return r;
    }
    // The message as received, its quoted-printable parts read back.
    QString Dados(int i) const { return Legivel(servidor->Mensagens().value(i).dados); }

    // Owned by the fixture: created in SetUp and destroyed in TearDown, so each test starts with
    // no captured messages.
    std::unique_ptr<SmtpFalso> servidor;
};

// A data packet of text columns with the rows given.
TPacoteDados PacoteTexto(const QStringList &campos, const QList<QVariantList> &linhas)
{
    // Every column is declared ftString with size 0, whatever its values hold. The rows keep their
    // QVariant types, so dates, doubles and byte arrays reach the code under test unchanged. Each
    // row is read positionally against campos.
    TPacoteDados p;
    for (const QString &c : campos)
        p.campos.append({c, TFieldType::ftString, 0});
    for (const QVariantList &l : linhas)
        p.linhas.append(QVector<QVariant>(l.begin(), l.end()));
    return p;
}

// The schedule row (menu 500, counter 3) is found through the automatic-login menu and process set
// just before it. The three sends vary the subject: file name, standard text, then standard text
// plus body.
TEST_F(EmailsServidorTest, ScheduledRunSubjectsFollowTheStandardAndTheSchedule)
{
    apl.SetMenuLoginAutomatico(QStringLiteral("500"));
    apl.SetProcessoLoginAutomatico(QStringLiteral("3"));
    // CORPO_NO_ASSUNTO starts at 'N', so the body stays out of the subject in the first two sends.
    banco.Executa(QStringLiteral("insert into GER_AGENDAMENTO (MENU, CONTADOR, CORPO_MENSAGEM, CORPO_NO_ASSUNTO) values "
                                 "(500, 3, 'Vendas do dia', 'N');"));
    // The attachment must exist on disk; it is written inside a temporary folder removed when the
    // test ends.
    QTemporaryDir pasta;
    const QString anexo = pasta.filePath(QStringLiteral("vendas.csv"));
    QFile f(anexo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("a;b\r\n");
    f.close();

    // With "S" as the second argument the subject is the attachment's file name, and the file also
    // goes as a named attachment.
    dmFuncoesGeraisServer->EnviaEmails(anexo, QStringLiteral("S"));
    dmFuncoesGeraisServer->EnviaEmails(anexo, QString());
    banco.Executa(QStringLiteral("update GER_AGENDAMENTO set CORPO_NO_ASSUNTO = 'S';"));
    dmFuncoesGeraisServer->EnviaEmails(QString(), QString());
    // On a count mismatch the failure prints the stored notices, which usually explain the missing
    // send.
    ASSERT_EQ(servidor->Mensagens().size(), 3) << S(Avisos().join(QLatin1Char('\n')));
    EXPECT_TRUE(Dados(0).contains(QStringLiteral("Subject: vendas.csv\r\n"))) << S(Dados(0));
    EXPECT_TRUE(Dados(0).contains(QStringLiteral("filename=\"vendas.csv\"")));
    EXPECT_TRUE(Dados(0).contains(QStringLiteral("Vendas do dia")));
    EXPECT_TRUE(Dados(1).contains(QStringLiteral("Subject: =?UTF-8?B?") +
                                  QString::fromLatin1(QStringLiteral("E-mail Automático").toUtf8().toBase64())));
    // Only the base64 payload is matched, not the "=?UTF-8?B?" prefix.
    EXPECT_TRUE(Dados(2).contains(QString::fromLatin1(QStringLiteral("E-mail Automático - Vendas do dia").toUtf8().toBase64())));
    EXPECT_EQ(S(servidor->Mensagens().value(0).destinatarios.join(QLatin1Char(','))), "<destino@exemplo.com>");
    EXPECT_TRUE(Avisos().isEmpty());

    // A run started without its schedule codes reports instead of sending.
    apl.SetMenuLoginAutomatico(QString());
    // With the menu code cleared the schedule cannot be found. Nothing reaches the server (still 3
    // messages) and one notice names the attachment path.
    dmFuncoesGeraisServer->EnviaEmails(anexo, QString());
    EXPECT_EQ(servidor->Mensagens().size(), 3);
    ASSERT_EQ(Avisos().size(), 1);
    EXPECT_TRUE(Avisos()[0].startsWith(QStringLiteral("Erro ao enviar e-mail de geração autom.|Ocorreu um erro ao "
                                                      "enviar o relatório agendado ") +
                                       anexo + QStringLiteral("\nAbaixo seguem maiores detalhes sobre o ocorrido:\n")))
        << S(Avisos()[0]);
}

// A 554 answer to DATA makes every send fail. Four senders are called but only three leave a
// notice, because the rental receipt reports through its retorno argument instead.
TEST_F(EmailsServidorTest, AFalseSendIsAFailureWithItsNoticeOrReturnText)
{
    servidor->RespostaDados(554);
    // The generic sender's failure becomes avisos[0], with the server's error appended after "Erro
    // ao enviar e-mail: ".
    dmFuncoesGeraisServer->EnviaEmailGenerico(QStringLiteral("x@exemplo.com"), QStringLiteral("Teste"),
                                              QStringLiteral("corpo"), QString());
    QString retorno = QStringLiteral("antigo");
    // The rental receipt takes its subject and body from the NFe columns, so they are filled
    // before the call.
    banco.Executa(QStringLiteral("update GER_REVENDA set NFE_MENSAGEM_EMAIL = 'Recibo', NFE_ASSUNTO_EMAIL = 'Recibo' "
                                 "where EMPRESA = 1 and REVENDA = 2;"));
    // retorno starts as "antigo" so the assertion at the end shows it was overwritten, not left as
    // it was.
    dmFuncoesGeraisServer->EnviaEmailsLocacao(QString(), 0, QStringLiteral("01/02/2026"), retorno,
                                              QStringLiteral("15"), QString(), QStringLiteral("Ana"));
    // This sender's failure is avisos[1], under the shorter subject "Erro ao enviar e-mail".
    dmGeralServer->EnviaEmail(QStringLiteral("Assunto"), QStringLiteral("<p>x</p>"), QStringLiteral("x@exemplo.com"),
                              QString(), QString(), QString(), QString());
    dmFuncoesGeraisServer->EnviaEmailsNFSe({QStringLiteral("lote")});
    const QStringList avisos = Avisos();
    // Three notices, in call order: generic sender, server screen mail, NFS-e batch.
    ASSERT_EQ(avisos.size(), 3) << S(avisos.join(QLatin1Char('\n')));
    EXPECT_TRUE(avisos[0].startsWith(QStringLiteral("Erro ao enviar e-mail de geração autom.|Ocorreu um erro ao enviar "
                                                    "o e-mail.\nAbaixo seguem mais detalhes sobre o ocorrido:\nErro ao "
                                                    "enviar e-mail: ")))
        << S(avisos[0]);
    EXPECT_TRUE(avisos[1].startsWith(QStringLiteral("Erro ao enviar e-mail|Erro ao enviar e-mail: "))) << S(avisos[1]);
    // Without schedule codes the batch never reaches the server, and says so.
    EXPECT_TRUE(avisos[2].startsWith(QStringLiteral("Erro ao enviar e-mail de geração autom.|Ocorreu um erro ao enviar "
                                                    "o relatório agendado \nAbaixo seguem maiores detalhes sobre o "
                                                    "ocorrido:\n")))
        << S(avisos[2]);
    EXPECT_TRUE(retorno.startsWith(QStringLiteral("Erro ao enviar e-mail do recibo de locação.\nAbaixo seguem maiores "
                                                  "detalhes sobre o ocorrido:\nErro ao enviar e-mail: ")))
        << S(retorno);
}

TEST_F(EmailsServidorTest, RentalReceiptFillsItsMarkersAndLeavesNoTransporterMarker)
{
    banco.Executa(QStringLiteral("update GER_REVENDA set NFE_ASSUNTO_EMAIL = 'Recibo de locação', NFE_MENSAGEM_EMAIL = "
                                 "'Nota @numero_nota@ de @DATA_EMISSAO@<@#>Cliente: @NOME_CLIENTE@' where EMPRESA = 1 "
                                 "and REVENDA = 2;"));
    QString retorno = QStringLiteral("antigo");
    // Title number "881" fills @numero_nota@ and the date string fills @DATA_EMISSAO@. The name
    // carries an ampersand to show it is not escaped in this body.
    dmFuncoesGeraisServer->EnviaEmailsLocacao(QString(), 7, QStringLiteral("05/03/2026"), retorno, QStringLiteral("881"),
                                              QStringLiteral("U"), QStringLiteral("Ana & Filhos"));
    // A successful send clears retorno.
    EXPECT_TRUE(retorno.isEmpty()) << S(retorno);
    ASSERT_EQ(servidor->Mensagens().size(), 1);
    const QString dados = Dados(0);
    // The name is followed by " / " even though nothing comes after it.
    EXPECT_TRUE(dados.contains(QStringLiteral("Nota 881 de 05/03/2026\nCliente: Ana & Filhos / \r\n"))) << S(dados);
    // @NOME_TRANSPORTADOR@ is not in this template, so this also checks that the sender adds no
    // transporter marker of its own.
    EXPECT_FALSE(dados.contains(QStringLiteral("@NOME_TRANSPORTADOR@")));
    // The sender is the branch's NFe address, with no display name.
    EXPECT_TRUE(dados.contains(QStringLiteral("From: nfe@revenda.com.br\r\n"))) << S(dados);
}

// The consultant name is given in mixed case, and the From display name comes out title-cased. The
// gerente address goes as the blind copy.
TEST_F(EmailsServidorTest, ScreenMailNamesTheConsultantAndKeepsTheBlindCopyOutOfTheHeaders)
{
    dmGeral->EnviaEmail(QStringLiteral("Proposta"), QStringLiteral("<p>Olá</p>"), QStringLiteral("cli@exemplo.com"),
                        QString(), QString(), QStringLiteral("gerente@revenda.com.br"), QStringLiteral("maria DA silva"));
    ASSERT_EQ(servidor->Mensagens().size(), 1) << S(Avisos().join(QLatin1Char('\n')));
    const SmtpFalso::Mensagem m = servidor->Mensagens().value(0);
    // The raw bytes are read without quoted-printable decoding, so the headers are matched exactly
    // as sent.
    const QString dados = QString::fromUtf8(m.dados);
    EXPECT_TRUE(dados.contains(QStringLiteral("From: Maria Da Silva <agenda@revenda.com.br>\r\n"))) << S(dados);
    EXPECT_TRUE(dados.contains(QStringLiteral("Reply-To: agenda@revenda.com.br\r\n")));
    // The blind copy appears nowhere in the message text, yet it is an envelope recipient on the
    // next line.
    EXPECT_FALSE(dados.contains(QStringLiteral("gerente@revenda.com.br")));
    EXPECT_TRUE(m.destinatarios.contains(QStringLiteral("<gerente@revenda.com.br>")));
    EXPECT_TRUE(dados.contains(QStringLiteral("text/html; charset=UTF-8")));
}

// Only addresses with RECEBE_EMAIL_TITULOS_PAGAR = 'S' receive the notice. Customer 41 has none,
// and customer 40 has one flagged address with surrounding spaces.
TEST_F(EmailsServidorTest, SupplierPaymentNoticeGoesOnlyToFlaggedAddresses)
{
    banco.Executa(QStringLiteral(
        "insert into FAT_CLIENTE (CLIENTE, NOME) values (40, ' Fornecedor Sul ');"
        "insert into FAT_CLIENTE (CLIENTE, NOME) values (41, 'Sem Aviso');"
        "insert into FAT_CLIENTE_EMAIL (CLIENTE, SEQUENCIA, E_MAIL, RECEBE_EMAIL_TITULOS_PAGAR) values (40, 1, "
        "' fin@sul.com ', 'S');"
        "insert into FAT_CLIENTE_EMAIL (CLIENTE, SEQUENCIA, E_MAIL, RECEBE_EMAIL_TITULOS_PAGAR) values (40, 2, "
        "'outro@sul.com', 'N');"
        "insert into FAT_CLIENTE_EMAIL (CLIENTE, SEQUENCIA, E_MAIL, RECEBE_EMAIL_TITULOS_PAGAR) values (41, 1, "
        "'x@y.com', 'N');"));
    // Customer 41 has no flagged address, so nothing is sent.
    dmFuncoesGeraisServer->EnviaEmailPagar(QStringLiteral("41"), QStringLiteral("1"), QStringLiteral("2"),
                                           QStringLiteral("10"), QStringLiteral("1"), 5, QStringLiteral("01/03/2026"));
    // A customer code carrying extra SQL text sends nothing either.
    dmFuncoesGeraisServer->EnviaEmailPagar(QStringLiteral("40 or 1=1"), QStringLiteral("1"), QStringLiteral("2"),
                                           QStringLiteral("10"), QStringLiteral("1"), 5, QStringLiteral("01/03/2026"));
    EXPECT_TRUE(servidor->Mensagens().isEmpty());
    // The value 1234567.5 must come out with dot thousands and a comma decimal, as 1.234.567,50.
    dmFuncoesGeraisServer->EnviaEmailPagar(QStringLiteral("40"), QStringLiteral("1"), QStringLiteral("2"),
                                           QStringLiteral("123"), QStringLiteral("2"), 1234567.5,
                                           QStringLiteral("01/03/2026"));
    ASSERT_EQ(servidor->Mensagens().size(), 1);
    // The flagged address is trimmed and the unflagged one is left out.
    EXPECT_EQ(S(servidor->Mensagens()[0].destinatarios.join(QLatin1Char(','))), "<fin@sul.com>");
    const QString dados = Dados(0);
    // The stored name is trimmed of its spaces and follows the word "Fornecedor".
    EXPECT_TRUE(dados.contains(QStringLiteral("Prezado Fornecedor Fornecedor Sul,"))) << S(dados);
    EXPECT_TRUE(dados.contains(QStringLiteral("1.234.567,50")));
    EXPECT_TRUE(dados.contains(QStringLiteral(" Empresa: 1, Revenda:2.")));

    // Unlike the other senders, a failed supplier notice leaves no notice for user 9.
    servidor->RespostaDados(554);
    dmFuncoesGeraisServer->EnviaEmailPagar(QStringLiteral("40"), QStringLiteral("1"), QStringLiteral("2"),
                                           QStringLiteral("123"), QStringLiteral("2"), 1, QStringLiteral("01/03/2026"));
    EXPECT_TRUE(Avisos().isEmpty()) << "the supplier notice reports nothing";
}

// Receivables: customer 50 (two titles, one bank with link data, a boleto PDF), then customer 60 (no flagged
// address, only a work address, balance equal to the value), then 50 again in a later row.
class TitulosReceberTest : public EmailsServidorTest {
protected:
    // Customer 50 has a flagged finance address. Customer 60's only finance address is unflagged.
    // Customer 70 has no address at all. Customer 80 has an empty work address and a home address
    // with spaces.
    void SetUp() override
    {
        EmailsServidorTest::SetUp();
        // Temporary files of the sends land in a folder of the test, so what they leave behind shows.
        tmpAnterior = qgetenv("TMPDIR");
        qputenv("TMPDIR", temporaria.path().toLocal8Bit());
        // The subject and content use the <NOME_CLIENTE> and <RELACAO_TITULOS> placeholders, with
        // CRLF built by ascii_char. Bank 341 has link data; bank 1 has none. User 7's address is
        // the one the tests expect as the copy and as the From display name.
        banco.Executa(QStringLiteral(
            "insert into FIN_PARAMETRO (EMPRESA, REVENDA, EMAIL_TITULOS_ASSUNTO, EMAIL_TITULOS_CONTEUDO) values (1, 2, "
            "'Títulos em aberto', 'Prezado <NOME_CLIENTE>,' || ascii_char(13) || ascii_char(10) || "
            "'<RELACAO_TITULOS>');"
            "insert into GER_USUARIO (USUARIO, LOGIN, EMAIL) values (7, 'JOAO', 'joao@revenda.com.br');"
            "insert into FIN_BANCO (EMPRESA, REVENDA, BANCO, LINKBOLETO_NOMEBANCO, LINKBOLETO_URLBANCO, "
            "LINKBOLETO_INSTRUCAO) values (1, 2, 341, 'Itaú', 'https://banco.exemplo/boleto', 'Pague no app');"
            "insert into FIN_BANCO (EMPRESA, REVENDA, BANCO) values (1, 2, 1);"
            "insert into FAT_CLIENTE (CLIENTE, NOME, E_MAIL_TRABALHO, E_MAIL_CASA) values (50, 'Ana <Silva>', "
            "'ana@trab.com', 'ana@casa.com');"
            "insert into FAT_CLIENTE (CLIENTE, NOME, E_MAIL_TRABALHO, E_MAIL_CASA) values (60, 'Beto', ' beto@trab.com ', "
            "'beto@casa.com');"
            "insert into FAT_CLIENTE (CLIENTE, NOME) values (70, 'Sem Email');"
            "insert into FAT_CLIENTE (CLIENTE, NOME, E_MAIL_TRABALHO, E_MAIL_CASA) values (80, 'Caio', '', "
            "' caio@casa.com ');"
            "insert into FAT_CLIENTE_EMAIL (CLIENTE, SEQUENCIA, E_MAIL, RECEBE_EMAIL_TITULOS_RECEBER) values (50, 1, "
            "'ana@fin.com', 'S');"
            "insert into FAT_CLIENTE_EMAIL (CLIENTE, SEQUENCIA, E_MAIL, RECEBE_EMAIL_TITULOS_RECEBER) values (60, 1, "
            "'beto@fin.com', 'N');"));
        // One CR title per packet row (titles 100, 101, 200, 300, 400), so Marcados can count
        // which ones were flagged after the sends.
        for (const char *t : {"1, 2, 100, 'T', 50", "1, 2, 101, 'D', 50", "1, 2, 200, '1', 60", "1, 2, 300, '1', 70",
                              "1, 2, 400, '1', 80"})
            banco.Executa(QStringLiteral("insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO) "
                                         "values (%1, 'CR');")
                              .arg(QLatin1String(t)));
        // Row order is 50, 60, 50, 70, 80. Only title 100 has a nosso número and a boleto PDF.
        // Title 101 has a balance of 1200.5 against a value of 1500, the only row where the two
        // differ.
        pacote = PacoteTexto({QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"), QStringLiteral("CLIENTE"),
                         QStringLiteral("NOME"), QStringLiteral("TITULO"), QStringLiteral("DUPLICATA"),
                         QStringLiteral("DTA_VENCIMENTO"), QStringLiteral("VAL_TITULO"), QStringLiteral("SALDO"),
                         QStringLiteral("BANCO"), QStringLiteral("NOSSONUMERO"), QStringLiteral("DV_NOSSO_NUMERO"),
                         QStringLiteral("PDF_BOLETO")},
                        {{1, 2, 50, QStringLiteral("Ana <Silva>"), 100, QStringLiteral("T"), QDate(2026, 3, 1), 150.0,
                          150.0, 341, QStringLiteral("12345"), QStringLiteral("6"), QByteArray("%PDF boleto 100")},
                         {1, 2, 60, QStringLiteral("Beto"), 200, QStringLiteral("1"), QDate(2026, 3, 2), 80.0, 80.0, 0,
                          QString(), QString(), QVariant()},
                         {1, 2, 50, QStringLiteral("Ana <Silva>"), 101, QStringLiteral("D"), QDate(2026, 4, 1), 1500.0,
                          1200.5, 341, QString(), QString(), QVariant()},
                         {1, 2, 70, QStringLiteral("Sem Email"), 300, QStringLiteral("1"), QDate(2026, 4, 2), 9.0, 9.0,
                          0, QString(), QString(), QVariant()},
                         {1, 2, 80, QStringLiteral("Caio"), 400, QStringLiteral("1"), QDate(2026, 4, 3), 7.0, 7.0, 0,
                          QString(), QString(), QVariant()}});
    }
    void TearDown() override
    {
        // Restores the previous TMPDIR so later tests do not write into this fixture's folder.
        qputenv("TMPDIR", tmpAnterior);
        EmailsServidorTest::TearDown();
    }
    // True when the redirected temporary folder has no entries at all.
    bool NadaFicou() const { return QDir(temporaria.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot); }
    int Marcados()
    {
        // A title counts only when both the flag and the send date are set.
        return banco.Conta(QStringLiteral("FIN_TITULO"), QStringLiteral("ENVIADO_EMAIL_AUTOMATICO = 'S' and "
                                                                        "DTA_ENVIO_EMAIL_AUTOMATICO is not null"));
    }
    TPacoteDados pacote;
    QTemporaryDir temporaria;
    QByteArray tmpAnterior;
};

TEST_F(TitulosReceberTest, OneHtmlMailPerCustomerInPacketOrderMarkedAfterTheSend)
{
    // With both flags true the mails carry the copy to the user and the password instruction; the
    // failure test passes false for both and gets neither.
    dmFuncoesGeraisServer->PreparaEmailTitulosReceber(pacote, true, true);
    // Customer 50 starts two groups (rows 1 and 3), each with both of its titles; 70 has no address at all.
    ASSERT_EQ(servidor->Mensagens().size(), 4) << S(Avisos().join(QLatin1Char('\n')));
    // Message 3 is customer 80. With the work address empty, the trimmed home address is used.
    EXPECT_EQ(S(servidor->Mensagens()[3].destinatarios.join(QLatin1Char(','))), "<caio@casa.com>,<joao@revenda.com.br>")
        << "without a work address the home address";
    const SmtpFalso::Mensagem ana = servidor->Mensagens()[0];
    const SmtpFalso::Mensagem beto = servidor->Mensagens()[1];
    // The flagged finance address is preferred over the customer's work and home addresses. The
    // user's address is added as a second envelope recipient.
    EXPECT_EQ(S(ana.destinatarios.join(QLatin1Char(','))), "<ana@fin.com>,<joao@revenda.com.br>");
    // Customer 60's finance address is unflagged, so the trimmed work address is used.
    EXPECT_EQ(S(beto.destinatarios.join(QLatin1Char(','))), "<beto@trab.com>,<joao@revenda.com.br>");
    const QString a = Dados(0), b = Dados(1);
    const QString &ha = a, &hb = b;
    // The display name is the user's address in quotes, while the sending address is the branch's
    // agenda address.
    EXPECT_TRUE(a.contains(QStringLiteral("From: \"joao@revenda.com.br\" <agenda@revenda.com.br>\r\n"))) << S(a);
    EXPECT_TRUE(a.contains(QStringLiteral("Cc: joao@revenda.com.br\r\n")));
    // The customer name is HTML-escaped inside the title list.
    EXPECT_TRUE(ha.contains(QStringLiteral("<span class=rvts1><b>Ana &lt;Silva&gt;</span></b>"))) << S(ha);
    // The Saldo column appears only in a group where some title's balance differs from its value:
    // title 101 for customer 50, none for customer 60.
    EXPECT_TRUE(ha.contains(QStringLiteral("<span class=rvts1>Saldo</span>")));
    EXPECT_FALSE(hb.contains(QStringLiteral(">Saldo<"))) << "no balance differs for Beto";
    EXPECT_TRUE(ha.contains(QStringLiteral("1.200,50")));
    EXPECT_TRUE(ha.contains(QStringLiteral("12345/6")));
    // Bank 341 backs both of customer 50's titles but its link block appears once.
    EXPECT_EQ(ha.count(QStringLiteral("https://banco.exemplo/boleto")), 1) << "a bank is listed once";
    EXPECT_TRUE(ha.contains(QStringLiteral("<br />https://banco.exemplo/boleto<br />Pague no app<br />")));
    EXPECT_TRUE(ha.contains(QStringLiteral("digitar os 4 últimos dígitos do seu CPF ou CGC.")));
    // The attachment is named type-title-duplicata: CR, 100 and T give CR-100-T.pdf. Its bytes are
    // base64 in the raw message.
    EXPECT_TRUE(a.contains(QStringLiteral("filename=\"CR-100-T.pdf\"")));
    EXPECT_TRUE(a.contains(QString::fromLatin1(QByteArray("%PDF boleto 100").toBase64())));
    EXPECT_FALSE(b.contains(QStringLiteral("filename="))) << "Beto gets none of Ana's boletos";
    EXPECT_FALSE(hb.contains(QStringLiteral("Nome do Banco")));
    // Titles 100, 101, 200 and 400 are flagged. Title 300, whose customer has no address, is not.
    EXPECT_EQ(Marcados(), 4) << "customer 70 has no address: nothing sent, nothing marked";
    EXPECT_EQ(banco.Conta(QStringLiteral("FIN_TITULO"), QStringLiteral("CLIENTE = 70 and ENVIADO_EMAIL_AUTOMATICO is null")), 1);
    // The boleto files written for the attachment have been removed after a successful send.
    EXPECT_TRUE(NadaFicou());
}

TEST_F(TitulosReceberTest, AFailedSendMarksNothingReportsAndLeavesNoBoleto)
{
    // Every send fails here, so no title is flagged, and each failure stores a notice with the
    // scheduled-report wording and an empty report name.
    servidor->RespostaDados(554);
    dmFuncoesGeraisServer->PreparaEmailTitulosReceber(pacote, false, false);
    EXPECT_EQ(Marcados(), 0);
    const QStringList avisos = Avisos();
    ASSERT_FALSE(avisos.isEmpty());
    EXPECT_TRUE(avisos[0].startsWith(QStringLiteral("Erro ao enviar e-mail de geração autom.|Ocorreu um erro ao enviar "
                                                    "o relatório agendado \nAbaixo seguem maiores detalhes sobre o "
                                                    "ocorrido:\nErro ao enviar e-mail: ")))
        << S(avisos[0]);
    // The failed message is still captured by the server, so its content can be checked.
    const QString a = Dados(0);
    EXPECT_FALSE(a.contains(QStringLiteral("\r\nCc:"))) << "no copy to the user without pEnvUsuario";
    EXPECT_FALSE(a.contains(QStringLiteral("senha")));
    EXPECT_TRUE(a.contains(QStringLiteral("filename=\"CR-100-T.pdf\""))) << "the boleto was attached";
    EXPECT_TRUE(NadaFicou()) << "the boletos are gone after a failed send too";
    // Customer 50's titles use bank 341, which has link data. Customer 60's title has bank 0,
    // which has no bank row.
    EXPECT_TRUE(dmFuncoesGeraisServer->ValidaDadosLinkBoleto(pacote, 50));
    EXPECT_FALSE(dmFuncoesGeraisServer->ValidaDadosLinkBoleto(pacote, 60));
}

// Salesperson 1 maps to user 21, who has an address. Salesperson 2 maps to user 22, whose address
// is empty.
TEST_F(EmailsServidorTest, StorageReminderGroupsBySalespersonChangesInPacketOrder)
{
    banco.Executa(QStringLiteral(
        "insert into GER_USUARIO (USUARIO, LOGIN, EMAIL) values (21, 'V1', 'v1@revenda.com.br');"
        "insert into GER_USUARIO (USUARIO, LOGIN, EMAIL) values (22, 'V2', '');"
        "insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, USUARIO, NOME) values (1, 2, 1, 21, 'Vendedor Um');"
        "insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, USUARIO, NOME) values (1, 2, 2, 22, 'Vendedor Dois');"));
    const TPacoteDados p = PacoteTexto({QStringLiteral("CODVENDEDOR"), QStringLiteral("VENDEDOR"),
                                   QStringLiteral("NUMERO_NOTA_FISCAL"), QStringLiteral("SERIE_NOTA_FISCAL"),
                                   QStringLiteral("NOME_CLIENTE"), QStringLiteral("DTA_DEVOLUCAO"),
                                   QStringLiteral("TOT_NOTA_FISCAL")},
                                  {{1, QStringLiteral("Um"), 10, QStringLiteral("A"), QStringLiteral("C&A"),
                                    QDate(2026, 5, 1), 1000.0},
                                   {2, QStringLiteral("Dois"), 11, QStringLiteral("A"), QStringLiteral("X"),
                                    QDate(2026, 5, 2), 2.0},
                                   {1, QStringLiteral("Um"), 12, QStringLiteral("B"), QStringLiteral("Y"),
                                    QDate(2026, 5, 3), 3.0}});
    // Packet rows go 1, 2, 1, so the salesperson changes on every row and three groups start. The
    // one for salesperson 2 is skipped for lack of an address.
    dmFuncoesGeraisServer->PreparaEmailarmazenagem(p);
    // Salesperson 1 starts two groups; salesperson 2 has no address and gets nothing.
    ASSERT_EQ(servidor->Mensagens().size(), 2);
    for (int i = 0; i < 2; ++i) {
        const QString d = Dados(i);
        EXPECT_EQ(S(servidor->Mensagens()[i].destinatarios.join(QLatin1Char(','))), "<v1@revenda.com.br>");
        // The subject begins with two spaces, so the check keeps both.
        EXPECT_TRUE(d.contains(QStringLiteral("Subject:  Verificar prazo de retornos de armazenagem"))) << S(d);
        // The heading uses the packet's VENDEDOR column ("Um"), not the NOME stored in
        // FAT_VENDEDOR.
        EXPECT_TRUE(d.contains(QStringLiteral("<span class=rvts1><b>Um</span></b><br><div><table"))) << S(d);
        EXPECT_TRUE(d.contains(QStringLiteral("C&amp;A")));
        // Both messages hold the first row's total and the third row's date, so each group lists
        // every row of that salesperson. Salesperson 2's note 11 never appears.
        EXPECT_TRUE(d.contains(QStringLiteral("03/05/2026")));
        EXPECT_TRUE(d.contains(QStringLiteral("1.000,00")));
        EXPECT_FALSE(d.contains(QStringLiteral(">11<")));
    }
}

} // namespace
} // namespace ombrexa::teste
