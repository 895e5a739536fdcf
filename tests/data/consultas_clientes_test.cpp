/*
 * Tests the single-value queries of the general and server modules about customers, salespeople,
 * leads, vehicle service orders and the dealer logo. The fixture seeds three customers: a holder
 * with home and work addresses and phones, a dependant, and one whose name and address contain a
 * quote. It also seeds a salesperson tied to user 7, whose manager is 70. The tests check matches,
 * misses, the customer itself and text that looks like SQL, and the last test checks that the
 * general module answers as the server module does.
 */
#include "data/dm_geral.h"
#include "data/dm_geral_server.h"
#include "platform/core/exception.h"
#include "tests/data/apoio_dados.h"
#include "util/json/base64.h"

#include <QDate>
#include <QSqlQuery>

using namespace ombrexa;

class ConsultasClientes : public teste::AmbienteDados {
protected:
    void SetUp() override
    {
        AmbienteDados::SetUp();
        banco.Executa(QStringLiteral(
            "insert into GER_DBVERSAO (VERSAO, ATUALIZADO) values ('5.19', 'S');insert into FAT_CLIENTE (CLIENTE, "
            "NOME, TIPO_DEPENDENTE, E_MAIL_CASA, E_MAIL_TRABALHO, DDD_TELEFONE, TELEFONE, DDD_CELULAR, CELULAR) values "
            "(1, 'Ana', 'T', 'ana@casa.com', 'ana@trab.com', '11', '5550001', '11', '99990001');insert into "
            "FAT_CLIENTE (CLIENTE, NOME, TIPO_DEPENDENTE, E_MAIL_CASA, DDD_TELEFONE, TELEFONE) values (2, "
            "'Dependente', 'D', 'dep@casa.com', '21', '5550002');insert into FAT_CLIENTE (CLIENTE, NOME, "
            "TIPO_DEPENDENTE, E_MAIL_CASA) values (3, 'O''Brien', null, 'o''brien@x.com');insert into FAT_VENDEDOR "
            "(EMPRESA, REVENDA, VENDEDOR, USUARIO, DEPARTAMENTO) values (1, 2, 30, 7, 4);insert into GER_USUARIO "
            "(USUARIO, LOGIN, GERENTE) values (7, 'EU', 70);"));
        ASSERT_TRUE(Inicia().ok);
    }
};

TEST_F(ConsultasClientes, AnotherHolderWithTheSameAddressOrPhone)
{
    // Either given address is compared against the other customers' addresses. The customer number
    // passed in is left out, dependants are skipped while a null type still counts, and input
    // shaped like SQL or left empty finds nobody.
    struct Email {
        const char *casa, *trabalho;
        int cliente;
        const char *nome;
    } emails[] = {
        {"ana@casa.com", "", 9, "Ana"},      {"ana@casa.com", "", 1, ""}, // never the customer itself
        {"", "ana@casa.com", 9, "Ana"},      {"x@y", "ana@trab.com", 9, "Ana"},
        {"dep@casa.com", "", 9, ""},         // dependants do not count
        {"o'brien@x.com", "", 9, "O'Brien"}, // a quote is part of the address
        {"' or '1'='1", "", 9, ""},          {"", "", 9, ""},
    };
    for (const auto &e : emails)
        EXPECT_EQ(dmGeral->Procura_Email(QString::fromLatin1(e.casa), QString::fromLatin1(e.trabalho), e.cliente),
                  QString::fromLatin1(e.nome))
            << e.casa << " " << e.trabalho;

    // Phones follow the same rules. Either the fixed line or the mobile, each with its area code,
    // can match. The customer itself is left out, the dependant's number finds nobody, and extra
    // SQL text in the number only prevents a match.
    struct Fone {
        const char *ddd, *fone, *dddCel, *cel;
        int cliente;
        const char *nome;
    } fones[] = {
        {"11", "5550001", "", "", 9, "Ana"},         {"11", "5550001", "", "", 1, ""},
        {"", "5550001", "11", "99990001", 9, "Ana"}, {"21", "5550002", "", "", 9, ""},
        {"11", "5550001 or 1=1", "", "", 9, ""},
    };
    for (const auto &f : fones)
        EXPECT_EQ(dmGeral->Procura_Telefones(QString::fromLatin1(f.ddd), QString::fromLatin1(f.fone),
                                             QString::fromLatin1(f.dddCel), QString::fromLatin1(f.cel), f.cliente),
                  QString::fromLatin1(f.nome))
            << f.fone;
    EXPECT_EQ(dmGeral->BuscaNomeCliente(3), QStringLiteral("O'Brien"));
    // An unknown customer gives an empty name.
    EXPECT_EQ(dmGeral->BuscaNomeCliente(4), QString());
}

TEST_F(ConsultasClientes, SingleValueQueriesRunOnlySelects)
{
    EXPECT_EQ(dmGeral->SelQueryStr(QStringLiteral("select NOME from FAT_CLIENTE where CLIENTE = 1")),
              QStringLiteral("Ana"));
    EXPECT_EQ(dmGeral->SelQueryStr(QStringLiteral("select NOME from FAT_CLIENTE where CLIENTE = 99")), QString());
    // A value of only a space comes back empty, as a missing row does.
    EXPECT_EQ(dmGeral->SelQueryStr(QStringLiteral("select ' ' from GER_DBVERSAO")), QString());
    EXPECT_EQ(dmGeral->SelQueryInt(QStringLiteral("select count(*) from FAT_CLIENTE")), 3);
    // SelQueryInt answers -1 when the value is null, as with the max over no rows here.
    EXPECT_EQ(dmGeral->SelQueryInt(QStringLiteral("select max(CLIENTE) from FAT_CLIENTE where CLIENTE > 50")), -1);
    // Statements that are not selects answer empty or -1, and the counts below confirm that no row
    // changed.
    EXPECT_EQ(dmGeral->SelQueryStr(QStringLiteral("delete from FAT_CLIENTE")), QString());
    EXPECT_EQ(dmGeral->SelQueryInt(QStringLiteral("update FAT_CLIENTE set NOME = 'x'")), -1);
    EXPECT_EQ(banco.Conta(QStringLiteral("FAT_CLIENTE"), QStringLiteral("NOME = 'x'")), 0);
    EXPECT_EQ(banco.Conta(QStringLiteral("FAT_CLIENTE")), 3);
}

TEST_F(ConsultasClientes, SalespeopleAndManagers)
{
    int departamento = -1;
    EXPECT_EQ(dmGeral->BuscaVendedorPorUsuario(1, 2, 7, departamento), 30);
    EXPECT_EQ(departamento, 4);
    // Without a salesperson the answer is 0, and the department output is reset to 0 rather than
    // left at 4.
    EXPECT_EQ(dmGeral->BuscaVendedorPorUsuario(1, 3, 7, departamento), 0);
    EXPECT_EQ(departamento, 0);
    EXPECT_EQ(dmGeral->BuscaUsuarioPorVendedor(1, 2, 30), 7);
    EXPECT_EQ(dmGeral->BuscaUsuarioPorVendedor(1, 2, 31), 0);
    EXPECT_EQ(dmGeral->BuscaGerenteUsuario(7), 70);
    EXPECT_EQ(dmGeral->BuscaGerenteUsuario(8), 0);
}

TEST_F(ConsultasClientes, LeadUrgencyByHoursSinceTheContact)
{
    banco.Executa(QStringLiteral(
        "insert into CAC_PARAMETRO (EMPRESA, REVENDA, HORA_ALERTA_INI, HORA_ALERTA_FIM) values (1, 2, 2, 5);"));
    const QDateTime agora = FromDateTime(apl.DataHora(false, true));
    struct Caso {
        int status;
        int horasAtras;
        int esperado;
    } casos[] = {{1, 1, 1}, {2, 3, 2}, {1, 8, 3}, {3, 1, 3}, {0, 100, 0}, {7, 0, 7}};
    for (const auto &c : casos)
        EXPECT_EQ(dmGeralServer->BuscaStatusLeads(
                      c.status, agora.addSecs(-3600 * c.horasAtras).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))),
                  c.esperado)
            << c.status << " " << c.horasAtras;
    // A holiday yesterday takes its whole day out of the hours.
    banco.Executa(
        QStringLiteral(
            "insert into GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, TIPO_DA_DATA) values (1, 2, '%1', 'F');")
            .arg(agora.date().addDays(-1).toString(Qt::ISODate)));
    // 27 hours back, less the holiday's 24, leaves 3 hours, which is inside the window, so status
    // 1 becomes 2.
    EXPECT_EQ(
        dmGeralServer->BuscaStatusLeads(1, agora.addSecs(-3600 * 27).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))),
        2);
}

TEST_F(ConsultasClientes, LogoAsTheEmailBody)
{
    const QByteArray logo("\xff\xd8\xff\xe0 JPEG", 9);
    // The logo goes in through a bound parameter so the blob keeps all 9 bytes, which the length
    // query confirms.
    QSqlQuery q(banco.Conexao());
    q.prepare(QStringLiteral("insert into GER_REVENDA (EMPRESA, REVENDA, LOGOMARCA) values (1, 2, ?)"));
    q.addBindValue(logo);
    ASSERT_TRUE(q.exec());
    ASSERT_EQ(banco.Valor(QStringLiteral("select octet_length(LOGOMARCA) from GER_REVENDA")).toInt(), 9);
    const QString corpo = dmGeralServer->RetornaLogoCorpoEmail(1, 2, QStringLiteral("<p>Olá</p>"));
    const QString base64 = QString::fromLatin1(CodificaBase64Bytes(logo.constData(), logo.size()));
    // The given HTML is wrapped in html and body tags and followed by an empty h1 and an inline
    // JPEG image. The image's data URI has a space after the comma, and its encoding must decode
    // back to the stored bytes.
    EXPECT_EQ(corpo, QStringLiteral("<html><body><p>Olá</p><h1> </h1><img src=\"data:image/jpeg;base64, ") + base64 +
                         QStringLiteral("\"></body></html>"));
    EXPECT_EQ(DecodificaBase64Bytes(base64.toLatin1()), logo);
}

TEST_F(ConsultasClientes, OpenInternalServiceOrdersOfAVehicle)
{
    banco.Executa(QStringLiteral(
        "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, BLOQUEAR_TRAN_OS_INT_ABERTA) values ('V1', 'S');insert into "
        "FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, BLOQUEAR_TRAN_OS_INT_ABERTA) values ('V2', null);insert into "
        "OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, CHASSI) values (1, 2, 500, '9BW123');insert into OFI_ATENDIMENTO "
        "(EMPRESA, REVENDA, CONTATO, CHASSI) values (1, 2, 501, '9BW123');insert into OFI_ATENDIMENTO (EMPRESA, "
        "REVENDA, CONTATO, CHASSI) values (1, 2, 502, '9BW123');insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, "
        "NRO_OS, CONTATO, SITUACAO_OS, SERVICO_INTERNO) values (1, 2, 10, 500, 0, 1);insert into OFI_ORDEM_SERVICO "
        "(EMPRESA, REVENDA, NRO_OS, CONTATO, SITUACAO_OS, SERVICO_INTERNO) values (1, 2, 11, 501, 1, 8);insert into "
        "OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO, SITUACAO_OS, SERVICO_INTERNO) values (1, 2, 12, 502, 2, "
        "1);"));
    // msg starts with junk text so the test shows that each call overwrites it.
    QString msg = QStringLiteral("lixo");
    EXPECT_TRUE(dmGeralServer->VeiculoPossuiOSInternaAberta(QStringLiteral("V1"), QStringLiteral("9BW123"), msg));
    // Orders 10 and 11 are listed but not 12, which has situation 2. A SERVICO_INTERNO of 8 still
    // counts.
    EXPECT_EQ(msg, QStringLiteral("\r\rEmp.Rev. | O.S.\r1.2 | 10\r1.2 | 11"));
    const std::pair<const char *, const char *> sem[] = {
        {"V2", "9BW123"}, {"V1", "OUTRO"}, {" ", "9BW123"}, {"V1", "  "}};
    for (const auto &[tipo, chassi] : sem) {
        EXPECT_FALSE(
            dmGeralServer->VeiculoPossuiOSInternaAberta(QString::fromLatin1(tipo), QString::fromLatin1(chassi), msg))
            << tipo << chassi;
        EXPECT_EQ(msg, QString());
    }
}

TEST_F(ConsultasClientes, TheGeneralModuleAnswersWhatItsTwinAnswers)
{
    banco.Executa(QStringLiteral(
        "insert into CAC_PARAMETRO (EMPRESA, REVENDA, HORA_ALERTA_INI, HORA_ALERTA_FIM) values (1, 2, 2, 5);insert "
        "into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, BLOQUEAR_TRAN_OS_INT_ABERTA) values ('V1', 'S');insert into "
        "OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, CHASSI) values (1, 2, 500, '9BW123');insert into "
        "OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO, SITUACAO_OS, SERVICO_INTERNO) values (1, 2, 10, 500, "
        "0, 1);insert into REN_PARAMETRO (EMPRESA, REVENDA, UTILIZA_PLR_API) values (1, 2, 'S');"));
    // The contact date travels as text in the process's format and is read back by the twin.
    const TDateTime agora = apl.DataHora(false, true);
    // Eight hours is past the window's end at 5, so status 1 becomes 3, while three hours keeps
    // status 2 at 2.
    EXPECT_EQ(dmGeral->BuscaStatusLeads(1, agora - 8.0 / 24), 3);
    EXPECT_EQ(dmGeral->BuscaStatusLeads(2, agora - 3.0 / 24), 2);

    QString msg;
    EXPECT_TRUE(dmGeral->VeiculoPossuiOSInternaAberta(QStringLiteral("V1"), QStringLiteral("9BW123"), msg));
    EXPECT_EQ(msg, QStringLiteral("\r\rEmp.Rev. | O.S.\r1.2 | 10"));

    // The call must write exactly one credit limit row for customer 60.
    dmGeral->GravaLimiteCredito(1, 2, 60, true);
    EXPECT_EQ(banco.Conta(QStringLiteral("REN_LIMITE_CREDITO"), QStringLiteral("CLIENTE = 60")), 1);

    // This test inserts no logo, yet both modules must build the same body and keep the given
    // HTML.
    EXPECT_EQ(dmGeral->RetornaLogoCorpoEmail(1, 2, QStringLiteral("<p>Olá</p>")),
              dmGeralServer->RetornaLogoCorpoEmail(1, 2, QStringLiteral("<p>Olá</p>")));
    EXPECT_TRUE(dmGeral->RetornaLogoCorpoEmail(1, 2, QStringLiteral("<p>Olá</p>")).contains(QStringLiteral("<p>Olá</p>")));
    // Only the opening text of ListaDLL's answer is checked.
    EXPECT_TRUE(dmGeral->ListaDLL().startsWith(QStringLiteral("DLL pasta Client ")));
}
