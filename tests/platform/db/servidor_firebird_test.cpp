#include "platform/core/exception.h"
#include "platform/db/firebird.h"
#include "platform/db/sql_connection.h"
#include "tests/support/banco_teste.h"
#include "tests/support/servidor_firebird.h"

#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ombrexa;
using teste::ServidorFirebird;

namespace {

void ConfiguraConexao(TSQLConnection &conexao, const QString &base, const QString &usuario, const QString &senha)
{
    conexao.SetDriverName(QStringLiteral("Firebird"));
    conexao.Params() = QStringList{QStringLiteral("DataBase=") + base, QStringLiteral("User_Name=") + usuario,
                                   QStringLiteral("Password=") + senha};
}

// The driver's text of a failed open, empty when it opened.
QString FalhaAoAbrir(const QString &base, const QString &usuario, const QString &senha)
{
    TSQLConnection conexao;
    ConfiguraConexao(conexao, base, usuario, senha);
    try {
        conexao.Open();
    } catch (const EDatabaseError &e) {
        return e.Message();
    }
    return QString();
}

} // namespace

TEST(ServidorFirebird, RefusesWhatAWorkstationGetsWrongWithTheServersReason)
{
    const ServidorFirebird &servidor = ServidorFirebird::Compartilhado();
    teste::BancoTeste banco(teste::MotorBanco::Servidor);
    QTemporaryDir vazia;
    struct Caso {
        const char *nome;
        QString base;
        QString usuario;
        QString senha;
        const char *motivo; // a piece of the server's own text
    };
    const Caso casos[] = {
        {"senha errada", banco.Caminho(), QStringLiteral("sysdba"), QStringLiteral("errada"), "password"},
        {"usuário desconhecido", banco.Caminho(), QStringLiteral("NINGUEM"), servidor.SenhaSysdba(), "password"},
        {"banco inexistente", servidor.Endereco(vazia.filePath(QStringLiteral("nao-existe.fdb"))),
         QStringLiteral("sysdba"), servidor.SenhaSysdba(), "nao-existe.fdb"},
        // Nobody listens on port 1 of the loopback: the connection is refused.
        {"conexão recusada", QStringLiteral("127.0.0.1/1:") + banco.Arquivo(), QStringLiteral("sysdba"),
         servidor.SenhaSysdba(), "network request"},
    };
    for (const Caso &c : casos) {
        const QString texto = FalhaAoAbrir(c.base, c.usuario, c.senha);
        EXPECT_TRUE(texto.contains(QLatin1String(c.motivo), Qt::CaseInsensitive)) << c.nome << ": " << texto.toStdString();
    }
    // The same settings with the right password open.
    EXPECT_EQ(FalhaAoAbrir(banco.Caminho(), QStringLiteral("sysdba"), servidor.SenhaSysdba()), QString());
    EXPECT_EQ(FalhaAoAbrir(banco.Caminho(), ServidorFirebird::UsuarioTeste(), servidor.SenhaTeste()), QString());
}

TEST(ServidorFirebird, AServerThatGoesAwayFailsTheNextStatementAndStopsListening)
{
    ServidorFirebird servidor;
    QTemporaryDir pasta;
    const QString base = servidor.Endereco(pasta.filePath(QStringLiteral("queda.fdb")));
    CriaBancoFirebird(base, QStringLiteral("sysdba"), servidor.SenhaSysdba());
    TSQLConnection conexao;
    ConfiguraConexao(conexao, base, QStringLiteral("sysdba"), servidor.SenhaSysdba());
    conexao.Open();
    ASSERT_NO_THROW(conexao.ExecuteDirect(QStringLiteral("create table T (X integer)")));
    EXPECT_TRUE(servidor.Ativo());

    servidor.Derruba();
    EXPECT_FALSE(servidor.Ativo());
    try {
        conexao.ExecuteDirect(QStringLiteral("insert into T values (1)"));
        ADD_FAILURE() << "the statement ran on a server that is gone";
    } catch (const EDatabaseError &e) {
        EXPECT_FALSE(e.Message().isEmpty());
    }
    EXPECT_FALSE(FalhaAoAbrir(base, QStringLiteral("sysdba"), servidor.SenhaSysdba()).isEmpty());
}
