/*
 * Checks DivideScriptSql's statement splitting, and checks that teste::BancoTeste creates a usable
 * database on each engine listed in teste::kMotoresBanco. The parameterised tests also open a
 * second TSQLConnection the way the program does and check that it sees the first connection's
 * committed rows. They also check which protocol that connection came in over.
 */
#include "platform/db/firebird.h"
#include "platform/db/sql_connection.h"
#include "tests/support/banco_teste.h"

#include <QFile>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace ombrexa;

TEST(ScriptSql, SplitsAtTerminatorsOutsideQuotesAndComments)
{
    // Tests each trap for the splitter. A ';' sits inside a line comment, inside a quoted string
    // and inside a block comment. SET TERM switches the terminator to '^', so the trigger body's
    // inner ';' does not split it. A lone ';' gives an empty statement. The last statement has no
    // terminator at all.
    const QString script = QStringLiteral(
        "-- a comment; with a semicolon\n"
        "create table A (X varchar(10));\n"
        "insert into A values ('a;b');\n"
        "/* block; comment */\n"
        "SET TERM ^ ;\n"
        "create trigger T for A before insert as begin new.X = 'y'; end^\n"
        "SET TERM ; ^\n"
        "  ;  \n"
        "select 1 from RDB$DATABASE");
    const QStringList comandos = DivideScriptSql(script);
    // Four: the two SET TERM lines produce no statement, the blank ';' is dropped, and the
    // unterminated last statement is still kept.
    ASSERT_EQ(comandos.size(), 4);
    EXPECT_EQ(comandos[0], QStringLiteral("create table A (X varchar(10))"));
    EXPECT_EQ(comandos[1], QStringLiteral("insert into A values ('a;b')"));
    // The trigger comes back whole, with its inner ';', and with only the '^' terminator stripped.
    EXPECT_EQ(comandos[2], QStringLiteral("create trigger T for A before insert as begin new.X = 'y'; end"));
    EXPECT_EQ(comandos[3], QStringLiteral("select 1 from RDB$DATABASE"));
}

class BancoNosMotores : public ::testing::TestWithParam<teste::MotorBanco> {};

// NomeParametroMotor turns each engine value into a readable test name suffix.
INSTANTIATE_TEST_SUITE_P(Motores, BancoNosMotores, ::testing::ValuesIn(teste::kMotoresBanco), teste::NomeParametroMotor);

TEST_P(BancoNosMotores, CreatesAFreshDatabaseWithTheSchema)
{
    teste::BancoTeste banco(GetParam());
    // Accented text stored and read back checks that the character set survives the round trip.
    banco.Executa(QStringLiteral("insert into GER_EMPRESA (EMPRESA, NOME) values (1, 'Ação Veículos')"));
    EXPECT_EQ(banco.Valor(QStringLiteral("select NOME from GER_EMPRESA where EMPRESA = 1")).toString(),
              QStringLiteral("Ação Veículos"));
    // The schema includes GER_LOG_ERRO, and a fresh database has no rows in it.
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_LOG_ERRO")), 0);
    EXPECT_TRUE(QFile::exists(banco.Arquivo()));
    // On the server, Caminho (what the connection opens) differs from Arquivo (the file on disk).
    // On the embedded engine the two are the same.
    EXPECT_EQ(banco.Caminho() != banco.Arquivo(), GetParam() == teste::MotorBanco::Servidor);
}

// A second connection as the program makes it (the fixed user and the password its settings give) sees the first
// one's committed rows: on the embedded engine two connections share the file, on the server they go over TCP.
TEST_P(BancoNosMotores, TheProgramsConnectionSharesTheDatabase)
{
    teste::BancoTeste banco(GetParam());
    banco.Executa(QStringLiteral("insert into GER_EMPRESA (EMPRESA, NOME) values (1, 'Primeira')"));
    TSQLConnection segunda;
    segunda.SetDriverName(QStringLiteral("Firebird"));
    // The user name is given in lower case, and CURRENT_USER comes back as SYSDBA because Firebird
    // upper-cases unquoted user names. The password comes from the same environment variable as
    // the program's settings.
    segunda.Params() = QStringList{QStringLiteral("DataBase=") + banco.Caminho(), QStringLiteral("User_Name=sysdba"),
                                   QStringLiteral("Password=") + qEnvironmentVariable("OMBREXA_SENHA_FIREBIRD")};
    ASSERT_NO_THROW(segunda.Open());
    QSqlQuery q(segunda.Banco());
    ASSERT_TRUE(q.exec(QStringLiteral("select NOME, CURRENT_USER from GER_EMPRESA")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("Primeira"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("SYSDBA"));
    ASSERT_TRUE(q.exec(QStringLiteral("select MON$REMOTE_PROTOCOL from MON$ATTACHMENTS "
                                      "where MON$ATTACHMENT_ID = CURRENT_CONNECTION")));
    ASSERT_TRUE(q.next());
    // MON$REMOTE_PROTOCOL is "TCPv4" for a server attachment and empty for an embedded one.
    // trimmed() removes the padding of the CHAR column.
    EXPECT_EQ(q.value(0).toString().trimmed(),
              GetParam() == teste::MotorBanco::Servidor ? QStringLiteral("TCPv4") : QString());
}
