#include "platform/db/espera_banco.h"
#include "platform/db/sql_connection.h"
#include "tests/support/banco_teste.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

using namespace ombrexa;

namespace {

void AbreFirebird(TSQLConnection &conexao, const teste::BancoTeste &banco)
{
    conexao.SetDriverName(QStringLiteral("Firebird"));
    conexao.Params() = QStringList{QStringLiteral("DataBase=") + banco.Caminho(), QStringLiteral("User_Name=SYSDBA"),
                                   QStringLiteral("Password=x")};
    conexao.Open();
}

// What the event handled during the wait got from the database.
struct DuranteAEspera {
    bool tratado = false;
    bool consultaExecutada = true;
    QString erroConsulta;
    bool transacaoIniciada = true;
    QString erroTransacao;
    bool outraConexaoLeu = false;
    QVariant valorNaOutraConexao;
};

// An update of the task's connection waits for a row another transaction holds; meanwhile the window's thread handles
// an event that asks the same connection for a query and a transaction, asks another connection for a row, lets go
// of a query whose cursor is open on the waiting connection, and then frees the row.
TEST(EsperaBanco, WhatAnEventAsksOfTheWaitingConnectionIsRefusedAndTheWaitingCallEndsAsItWould)
{
    teste::BancoTeste banco;
    banco.Executa(QStringLiteral("create table T (ID integer not null primary key, V integer);"
                                 "insert into T (ID, V) values (1, 0)"));
    TSQLConnection conexao;
    AbreFirebird(conexao, banco);
    TSQLConnection outra;
    AbreFirebird(outra, banco);

    QSqlDatabase bloqueio = banco.Conexao();
    ASSERT_TRUE(bloqueio.transaction());
    ASSERT_TRUE(QSqlQuery(bloqueio).exec(QStringLiteral("update T set V = 1 where ID = 1")));

    // A cursor of the waiting connection, open in a transaction of its own.
    auto aberta = std::make_unique<QSqlQuery>(conexao.Banco());
    aberta->setForwardOnly(true);
    ASSERT_TRUE(aberta->exec(QStringLiteral("select RDB$RELATION_ID from RDB$RELATIONS")));
    ASSERT_TRUE(aberta->next());

    DuranteAEspera durante;
    QTimer::singleShot(0, [&] {
        durante.tratado = true;
        QSqlQuery consulta(conexao.Banco());
        durante.consultaExecutada = consulta.exec(QStringLiteral("select count(*) from T"));
        durante.erroConsulta = consulta.lastError().text();
        QSqlDatabase mesma = conexao.Banco();
        durante.transacaoIniciada = mesma.transaction();
        durante.erroTransacao = mesma.lastError().text();
        QSqlQuery leitura(outra.Banco());
        durante.outraConexaoLeu = leitura.exec(QStringLiteral("select V from T where ID = 1")) && leitura.next();
        durante.valorNaOutraConexao = leitura.value(0);
        aberta.reset();
        bloqueio.rollback();
    });

    QSqlQuery atualizacao(conexao.Banco());
    bool atualizou = false;
    {
        const TEsperaBanco espera([] { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); });
        atualizou = atualizacao.exec(QStringLiteral("update T set V = 2 where ID = 1"));
    }

    ASSERT_TRUE(durante.tratado) << "the update did not wait for the held row";
    EXPECT_FALSE(durante.consultaExecutada);
    EXPECT_NE(durante.erroConsulta.indexOf(QStringLiteral("Conexão com o banco de dados ocupada")), -1)
        << durante.erroConsulta.toStdString();
    EXPECT_FALSE(durante.transacaoIniciada);
    EXPECT_NE(durante.erroTransacao.indexOf(QStringLiteral("Outro comando desta conexão aguarda o banco de dados")), -1)
        << durante.erroTransacao.toStdString();
    EXPECT_TRUE(durante.outraConexaoLeu);
    EXPECT_EQ(durante.valorNaOutraConexao.toInt(), 0);

    // The waiting update ends as it would have without the event: done, its row counted, its status its own.
    EXPECT_TRUE(atualizou) << atualizacao.lastError().text().toStdString();
    EXPECT_EQ(atualizacao.numRowsAffected(), 1);
    EXPECT_EQ(banco.Valor(QStringLiteral("select V from T where ID = 1")).toInt(), 2);

    // After the wait the connection works again, and the query let go of during it has ended its cursor and its
    // transaction: the only one of the connection now is this query's own.
    QSqlQuery depois(conexao.Banco());
    ASSERT_TRUE(depois.exec(QStringLiteral("select count(*) from MON$TRANSACTIONS "
                                           "where MON$ATTACHMENT_ID = current_connection")))
        << depois.lastError().text().toStdString();
    ASSERT_TRUE(depois.next());
    EXPECT_EQ(depois.value(0).toInt(), 1);
}

} // namespace
