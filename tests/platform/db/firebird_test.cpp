#include "platform/db/firebird.h"
#include "tests/support/banco_teste.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace ombrexa;

TEST(ScriptSql, SplitsAtTerminatorsOutsideQuotesAndComments)
{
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
    ASSERT_EQ(comandos.size(), 4);
    EXPECT_EQ(comandos[0], QStringLiteral("create table A (X varchar(10))"));
    EXPECT_EQ(comandos[1], QStringLiteral("insert into A values ('a;b')"));
    EXPECT_EQ(comandos[2], QStringLiteral("create trigger T for A before insert as begin new.X = 'y'; end"));
    EXPECT_EQ(comandos[3], QStringLiteral("select 1 from RDB$DATABASE"));
}

TEST(BancoTeste, CreatesAFreshDatabaseWithTheSchema)
{
    teste::BancoTeste banco;
    banco.Executa(QStringLiteral("insert into GER_EMPRESA (EMPRESA, NOME) values (1, 'Ação Veículos')"));
    EXPECT_EQ(banco.Valor(QStringLiteral("select NOME from GER_EMPRESA where EMPRESA = 1")).toString(),
              QStringLiteral("Ação Veículos"));
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_LOG_ERRO")), 0);
}

TEST(BancoTeste, TwoConnectionsShareOneEmbeddedFile)
{
    teste::BancoTeste banco;
    QSqlDatabase segunda = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("segunda"));
    segunda.setDatabaseName(banco.Caminho());
    segunda.setUserName(QStringLiteral("SYSDBA"));
    segunda.setPassword(QStringLiteral("x"));
    EXPECT_TRUE(segunda.open());
    segunda.close();
    segunda = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("segunda"));
}
