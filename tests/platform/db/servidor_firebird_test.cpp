/*
 * Runs against real Firebird server processes managed by teste::ServidorFirebird. Compartilhado
 * gives one server that several tests share, while tests that stop or replace a server build their
 * own. FalhaAoAbrir turns a failed open into the driver's message, or an empty string on success.
 * The tests use it to check that each refusal carries the server's reason, and that a server that
 * is brought down or destroyed stops answering. One test also runs scripts/cria-banco.sh, then
 * compares its tables with those of a BancoTeste.
 */
#include "platform/core/exception.h"
#include "platform/db/firebird.h"
#include "platform/db/sql_connection.h"
#include "tests/support/banco_teste.h"
#include "tests/support/servidor_firebird.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ombrexa;
using teste::ServidorFirebird;

namespace {

// Sets only the driver and the three parameters; the caller decides when to open.
void ConfiguraConexao(TSQLConnection &conexao, const QString &base, const QString &usuario, const QString &senha)
{
    conexao.SetDriverName(QStringLiteral("Firebird"));
    conexao.Params() = QStringList{QStringLiteral("DataBase=") + base, QStringLiteral("User_Name=") + usuario,
                                   QStringLiteral("Password=") + senha};
}

// The driver's text of a failed open, empty when it opened.
QString FalhaAoAbrir(const QString &base, const QString &usuario, const QString &senha)
{
    // A fresh connection for each call, so one attempt's failure cannot carry over to the next.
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
    // Each motivo is a fragment of the server's own message, matched without regard to case.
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
    // The test user opens too, with its own password.
    EXPECT_EQ(FalhaAoAbrir(banco.Caminho(), ServidorFirebird::UsuarioTeste(), servidor.SenhaTeste()), QString());
}

TEST(ServidorFirebird, AServerThatGoesAwayFailsTheNextStatementAndStopsListening)
{
    // A server of its own rather than the shared one, because this test brings it down.
    ServidorFirebird servidor;
    QTemporaryDir pasta;
    const QString base = servidor.Endereco(pasta.filePath(QStringLiteral("queda.fdb")));
    CriaBancoFirebird(base, QStringLiteral("sysdba"), servidor.SenhaSysdba());
    TSQLConnection conexao;
    ConfiguraConexao(conexao, base, QStringLiteral("sysdba"), servidor.SenhaSysdba());
    conexao.Open();
    // A statement succeeds before the server falls, so the later failure can only come from
    // Derruba.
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
    // A new connection is refused as well, so the port no longer listens.
    EXPECT_FALSE(FalhaAoAbrir(base, QStringLiteral("sysdba"), servidor.SenhaSysdba()).isEmpty());
}

namespace {

QStringList TabelasDoUsuario(QSqlDatabase banco)
{
    QStringList tabelas;
    QSqlQuery q(banco);
    // RDB$SYSTEM_FLAG = 0 keeps only user tables. trim removes the padding of Firebird's CHAR
    // names, and ordering makes two lists comparable with ==. A failed query records a failure and
    // yields an empty list.
    EXPECT_TRUE(q.exec(QStringLiteral("select trim(RDB$RELATION_NAME) from RDB$RELATIONS where RDB$SYSTEM_FLAG = 0 "
                                      "order by 1")));
    while (q.next())
        tabelas << q.value(0).toString();
    return tabelas;
}

} // namespace

// The IT person's way to a server database: scripts/cria-banco.sh with the credentials in the environment gives the
// same tables the tests' own databases get, and refuses to start without them.
TEST(ServidorFirebird, TheSetupScriptCreatesTheDatabaseOnTheServer)
{
    const ServidorFirebird &servidor = ServidorFirebird::Compartilhado();
    QTemporaryDir pasta;
    const QString base = servidor.Endereco(pasta.filePath(QStringLiteral("instalado.fdb")));
    const QString script = QDir(teste::RaizProjeto()).filePath(QStringLiteral("scripts/cria-banco.sh"));
    // Runs the script under bash with ISC_USER and ISC_PASSWORD removed from the inherited
    // environment, so only the values given here reach it. An empty argument leaves that variable
    // unset. Merged channels put error output into the text returned with the exit code, and the
    // run may take up to 300000 ms, five minutes.
    auto roda = [&](const QString &usuario, const QString &senha) {
        QProcess p;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.remove(QStringLiteral("ISC_USER"));
        ambiente.remove(QStringLiteral("ISC_PASSWORD"));
        if (!usuario.isEmpty())
            ambiente.insert(QStringLiteral("ISC_USER"), usuario);
        if (!senha.isEmpty())
            ambiente.insert(QStringLiteral("ISC_PASSWORD"), senha);
        p.setProcessEnvironment(ambiente);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("bash"), {script, base});
        EXPECT_TRUE(p.waitForFinished(300000));
        return std::make_pair(p.exitCode(), QString::fromLocal8Bit(p.readAll()));
    };

    const auto semSenha = roda(ServidorFirebird::UsuarioTeste(), QString());
    // With no password the script must stop with exit code 2 and name ISC_PASSWORD in its output.
    EXPECT_EQ(semSenha.first, 2);
    EXPECT_TRUE(semSenha.second.contains(QStringLiteral("ISC_PASSWORD"))) << semSenha.second.toStdString();
    const auto senhaErrada = roda(ServidorFirebird::UsuarioTeste(), QStringLiteral("errada"));
    EXPECT_NE(senhaErrada.first, 0);
    // Neither failed run may leave a database file behind.
    EXPECT_FALSE(QFile::exists(pasta.filePath(QStringLiteral("instalado.fdb"))));

    const auto criado = roda(ServidorFirebird::UsuarioTeste(), servidor.SenhaTeste());
    ASSERT_EQ(criado.first, 0) << criado.second.toStdString();
    // A database built the way the tests build theirs, to compare against.
    teste::BancoTeste referencia(teste::MotorBanco::Servidor);
    TSQLConnection conexao;
    ConfiguraConexao(conexao, base, QStringLiteral("sysdba"), servidor.SenhaSysdba());
    conexao.Open();
    const QStringList tabelas = TabelasDoUsuario(conexao.Banco());
    EXPECT_TRUE(tabelas.contains(QStringLiteral("FAT_MOVIMENTO_ITEM")));
    // The installed database must have exactly the reference's user tables, in the same order.
    EXPECT_EQ(tabelas, TabelasDoUsuario(referencia.Conexao()));
}

// A server that cannot start fails the test that needs it with the reason; one that ends takes its port with it.
TEST(ServidorFirebird, AFailedStartSaysWhyAndAnEndedServerListensNoMore)
{
    struct Caso {
        const char *binario;
        const char *motivo;
    };
    // A path that does not exist and a binary that starts and exits at once, each expected to give
    // its own Portuguese reason.
    const Caso casos[] = {{"/nao/existe/firebird", "não está instalado"}, {"/bin/false", "o processo terminou"}};
    for (const Caso &c : casos) {
        try {
            ServidorFirebird servidor{QString::fromLatin1(c.binario)};
            ADD_FAILURE() << c.binario << " passed for a server";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.motivo))) << e.Message().toStdString();
        }
    }

    QString base;
    QString senha;
    {
        // While this server lives, an open on a missing file is answered by the server and names
        // the file.
        ServidorFirebird servidor;
        base = servidor.Endereco(QStringLiteral("/nao/importa.fdb"));
        senha = servidor.SenhaSysdba();
        EXPECT_TRUE(FalhaAoAbrir(base, QStringLiteral("sysdba"), senha).contains(QLatin1String("importa.fdb")));
    }
    // Once the scoped server is destroyed, the same address gets a network request failure, so its
    // port went with it.
    EXPECT_TRUE(FalhaAoAbrir(base, QStringLiteral("sysdba"), senha).contains(QLatin1String("network request"),
                                                                             Qt::CaseInsensitive));
}
