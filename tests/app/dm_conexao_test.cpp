/*
 * Exercises TdmConexao against test databases. It checks how AtribuiConexao turns the
 * application's database settings into a driver name and parameter lines. It checks how the
 * one-value query, DML and dataset helpers report failures through GetMensagemErro and rows in
 * GER_LOG_ERRO. It also covers transactions, session rows in GER_SESSAO_USUARIO and the trace
 * file. The fixture seeds one company and a PREFERENCIA table, then connects the module as user 7,
 * empresa 1 and revenda 2, and every TEST_P runs once per engine in kMotoresBanco. The module
 * works with the global dmConexaoServer twin, which owns the session timer and shares the error
 * message.
 */
#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "app/dm_conexao_server.h"
#include "platform/core/exception.h"
#include "platform/core/programa.h"
#include "platform/db/sql_connection.h"
#include "tests/support/banco_teste.h"
#include "tests/support/conexao_teste.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace ombrexa;

namespace {

// One row of the settings table: the four inputs given to TAplicacao, the driver name
// AtribuiConexao must choose, and parameter lines that must and must not appear afterwards.
struct CasoParametros {
    const char *bancoDados;
    const char *driverBanco;
    const char *dataBase;
    const char *espelhado;
    const char *driverEsperado;
    QStringList esperados;   // lines that must be present
    QStringList ausentes;    // lines that must not
};

} // namespace

TEST(AtribuiConexao, ParametersPerDatabaseKind)
{
    // The first case shows trimming and splitting: "  SQLSERVER " with "srv01:ERP" becomes
    // HostName=srv01 and DataBase=ERP, and a non-empty mirror adds the FailoverPartner line. With
    // no mirror, the second case must not carry that line at all, not even empty. For the same
    // kind, the driver file changes the driver name.
    const CasoParametros casos[] = {
        {"  SQLSERVER ", "", "srv01:ERP", "srv02", "MSSQL",
         {"HostName=srv01", "DataBase=ERP", "Custom String=FailoverPartner=srv02", "User_Name=TAV", "Password=segredo"},
         {}},
        {"SQLSERVER", "dbexpsda40.dll", "ERP", "", "DevartSQLServer", {"HostName=", "DataBase=ERP"},
         {"Custom String=FailoverPartner="}},
        {"ORACLE", "", "orcl", "", "ORACLE", {"DataBase=orcl", "User_Name=TAV", "Password=segredo"}, {}},
        {"ORACLE", "dbxora30.dll", "orcl", "", "ORACLE", {}, {}},
        {"ORACLE", "dbexpoda40.dll", "orcl", "", "DevartOracle", {}, {}},
        {"INTERBASE", "dbexpida40.dll", "/dados/erp.fdb", "", "Firebird",
         {"DataBase=/dados/erp.fdb", "User_Name=sysdba", "Password=plovadrix", "SQLDialect=3"}, {"Password=segredo"}},
        {"DB2", "", "db2base", "", "DB2", {"User_Name=TAV", "DataBase=db2base"}, {}},
    };
    // The Firebird password can come from the environment, so clearing it lets the INTERBASE case
    // expect the default user's password instead of the application's.
    qunsetenv("OMBREXA_SENHA_FIREBIRD");
    for (const auto &c : casos) {
        // A fresh application and module per case, so no setting leaks from one row into the next.
        TAplicacao apl;
        apl.SetBancoDados(QString::fromLatin1(c.bancoDados));
        apl.SetDriverBanco(QString::fromLatin1(c.driverBanco));
        apl.SetDataBase(QString::fromLatin1(c.dataBase));
        apl.SetEspelhado(QString::fromLatin1(c.espelhado));
        apl.SetSenhadoBanco(QStringLiteral("segredo"));
        // Set for every case, but in this table only the INTERBASE row shows its effect: the
        // default user and its password replace the application's.
        apl.SetUsuarioPadraoFirebird(true);
        TdmConexao dm(&apl);
        dm.AtribuiConexao();
        const QStringList &p = dm.SQLConnection->Params();
        SCOPED_TRACE(c.bancoDados);
        EXPECT_EQ(dm.SQLConnection->DriverName(), QString::fromLatin1(c.driverEsperado));
        // AtribuiConexao also writes the trimmed kind back into the application.
        EXPECT_EQ(apl.BancoDados(), QString::fromLatin1(c.bancoDados).trimmed());
        for (const QString &e : c.esperados)
            EXPECT_TRUE(p.contains(e)) << e.toStdString() << " in " << p.join(QLatin1Char('|')).toStdString();
        for (const QString &a : c.ausentes)
            EXPECT_FALSE(p.contains(a)) << a.toStdString();
    }
}

// Kind matching is case-sensitive: "sqlserver" matches no branch, so the connection keeps empty
// parameters and driver, and opening it raises EDatabaseError.
TEST(AtribuiConexao, LowerCaseKindKeepsTheDesignTimeSettings)
{
    TAplicacao apl;
    apl.SetBancoDados(QStringLiteral("sqlserver"));
    TdmConexao dm(&apl);
    dm.AtribuiConexao();
    EXPECT_TRUE(dm.SQLConnection->Params().isEmpty());
    EXPECT_TRUE(dm.SQLConnection->DriverName().isEmpty());
    EXPECT_THROW(dm.SQLConnection->Open(), EDatabaseError);
}

// With SetUsuarioPadraoFirebird(false) the password comes from OMBREXA_SENHA_FIREBIRD_ALTERNATIVA,
// read during AtribuiConexao; unsetting it right after keeps it out of other tests.
TEST(AtribuiConexao, FirebirdAlternativePasswordComesFromItsSetting)
{
    TAplicacao apl;
    apl.SetBancoDados(QStringLiteral("INTERBASE"));
    apl.SetUsuarioPadraoFirebird(false);
    qputenv("OMBREXA_SENHA_FIREBIRD_ALTERNATIVA", "trocada");
    TdmConexao dm(&apl);
    dm.AtribuiConexao();
    qunsetenv("OMBREXA_SENHA_FIREBIRD_ALTERNATIVA");
    EXPECT_TRUE(dm.SQLConnection->Params().contains(QStringLiteral("Password=trocada")));
}

// Parameterized fixture: one test database per engine from kMotoresBanco, seeded and connected
// before each test.
class ConexaoTeste : public ::testing::TestWithParam<teste::MotorBanco> {
protected:
    void SetUp() override
    {
        // GER_EMPRESA row 1 gives the one-value queries a hit. PREFERENCIA, with its composite key
        // and MENU values 1 and 2, backs the dataset and division tests.
        banco.Executa(QStringLiteral("insert into GER_EMPRESA (EMPRESA, NOME) values (1, 'Empresa');"
                                     "create table PREFERENCIA (USUARIO integer not null, MENU integer not null, "
                                     "VALORES varchar(100), primary key (USUARIO, MENU));"
                                     "insert into PREFERENCIA (USUARIO, MENU, VALORES) values (7, 1, 'a');"
                                     "insert into PREFERENCIA (USUARIO, MENU, VALORES) values (7, 2, 'b');"));
        // Connects as user 7, empresa 1, revenda 2; ErrosGravados filters error rows by these same
        // values.
        dm = teste::ConectaBancoTeste(apl, banco, 7, 1, 2);
    }
    // Tests that replace the clock must not leave it replaced for the next test.
    void TearDown() override { DefineRelogio({}); }

    // Counts error rows for one routine with the exact message format, the N flag, the
    // udmConexaoServer form and the fixture's user, empresa and revenda, so a row wrong in any
    // field is not counted.
    int ErrosGravados(const QString &rotina)
    {
        return banco.Conta(QStringLiteral("GER_LOG_ERRO"),
                           QStringLiteral("MENSAGEM = 'Erro ao executar a rotina [%1]' and VORN_DMS = 'N' and "
                                          "FORMULARIO = 'udmConexaoServer' and USUARIO = 7 and EMPRESA = 1 and "
                                          "REVENDA = 2")
                               .arg(rotina));
    }

    teste::BancoTeste banco{GetParam()};
    TAplicacao apl;
    std::unique_ptr<TdmConexao> dm;
};

INSTANTIATE_TEST_SUITE_P(Motores, ConexaoTeste, ::testing::ValuesIn(teste::kMotoresBanco), teste::NomeParametroMotor);

// When nothing fails, no row gives -1 or an empty string and a null column gives 0; a bound ?
// parameter is used, and no error row is written. Each failing helper returns that same -1 or
// empty value, keeps the engine's message and writes one error row named after itself.
TEST_P(ConexaoTeste, OneValueQueriesAnswerAsSpecifiedAndLogFailures)
{
    EXPECT_EQ(dm->ExecutaSQLInteger(QStringLiteral("select EMPRESA from GER_EMPRESA where EMPRESA = 99")), -1);
    EXPECT_EQ(dm->ExecutaSQLString(QStringLiteral("select NOME from GER_EMPRESA where EMPRESA = 99")), QString());
    EXPECT_EQ(dm->ExecutaSQLInteger(QStringLiteral("select ULTIMA_ATUALIZACAO_SESSAO from GER_EMPRESA")), 0);
    EXPECT_EQ(dm->ExecutaSQLString(QStringLiteral("select NOME from GER_EMPRESA where EMPRESA = ?"), {1}),
              QStringLiteral("Empresa"));
    EXPECT_DOUBLE_EQ(dm->ExecutaSQLFloat(QStringLiteral("select 2.5 from RDB$DATABASE")), 2.5);
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_LOG_ERRO")), 0);

    EXPECT_EQ(dm->ExecutaSQLFloat(QStringLiteral("select X from TABELA_QUE_NAO_EXISTE")), -1);
    EXPECT_TRUE(dm->GetMensagemErro().contains(QLatin1String("TABELA_QUE_NAO_EXISTE")));
    EXPECT_EQ(ErrosGravados(QStringLiteral("ExecutaSQLFloat")), 1);
    EXPECT_EQ(dm->ExecutaSQLString(QStringLiteral("select X from NADA")), QString());
    EXPECT_EQ(ErrosGravados(QStringLiteral("ExecutaSQLString")), 1);
    EXPECT_EQ(dm->ExecutaSQLInteger(QStringLiteral("select X from NADA")), -1);
    EXPECT_EQ(ErrosGravados(QStringLiteral("ExecutaSQLInteger")), 1);
}

// An error the database raises only while it hands out the rows (here a division by zero in the first or in a later
// row) is a failure like any other: no value, no short result set, the message kept and the error row written.
TEST_P(ConexaoTeste, AnErrorWhileRowsAreFetchedFailsTheQuery)
{
    // Ordered by MENU, the first row divides by 1 - 1, so the fetch fails on its first row.
    EXPECT_EQ(dm->ExecutaSQLInteger(QStringLiteral("select 10 / (1 - MENU) from PREFERENCIA order by MENU")), -1);
    EXPECT_TRUE(dm->GetMensagemErro().contains(QLatin1String("divide by zero"))) << dm->GetMensagemErro().toStdString();
    EXPECT_EQ(ErrosGravados(QStringLiteral("ExecutaSQLInteger")), 1);
    EXPECT_EQ(dm->ExecutaSQLString(QStringLiteral("select 10 / (1 - MENU) from PREFERENCIA order by MENU")), QString());
    EXPECT_EQ(ErrosGravados(QStringLiteral("ExecutaSQLString")), 1);

    // Cleared so the next check sees only the dataset's own message.
    dm->SetMensagemErro(QString());
    TClientDataSet *cds = nullptr;
    // 10 / (2 - MENU) succeeds for MENU 1 and fails for MENU 2, so the failure comes after one row
    // was fetched; cds must stay null rather than hold a partial set.
    EXPECT_FALSE(dm->RetornaDataset(cds, QStringLiteral("select MENU, 10 / (2 - MENU) from PREFERENCIA order by MENU")));
    EXPECT_EQ(cds, nullptr);
    EXPECT_TRUE(dm->GetMensagemErro().contains(QLatin1String("divide by zero"))) << dm->GetMensagemErro().toStdString();
}

// A bound text longer than the column it meets is compared as SQL compares it, not refused: no row, no failure and
// no error row; a LIKE pattern padded with wildcards and a name with trailing blanks still find theirs. Stored, it
// still fails with the engine's message and changes nothing.
TEST_P(ConexaoTeste, ATextLongerThanItsColumnComparesInLookUpsAndIsRefusedWhenStored)
{
    // A value longer than NOME that starts with the stored name, so only an exact comparison could
    // tell them apart.
    const QString longo = QStringLiteral("Empresa") + QString(200, QLatin1Char('x'));
    EXPECT_EQ(dm->ExecutaSQLInteger(QStringLiteral("select EMPRESA from GER_EMPRESA where NOME = ?"), {longo}), -1);
    EXPECT_EQ(dm->ExecutaSQLString(QStringLiteral("select NOME from GER_EMPRESA where NOME in (?, 'nada')"), {longo}),
              QString());
    // "Empr" followed by 200 '%' wildcards still matches, giving EMPRESA 1.
    EXPECT_EQ(dm->ExecutaSQLInteger(QStringLiteral("select EMPRESA from GER_EMPRESA where NOME like ?"),
                                    {QStringLiteral("Empr") + QString(200, QLatin1Char('%'))}),
              1);
    // Trailing blanks are ignored in the comparison, so the padded name still finds row 1.
    EXPECT_EQ(dm->ExecutaSQLInteger(QStringLiteral("select EMPRESA from GER_EMPRESA where NOME = ?"),
                                    {QStringLiteral("Empresa") + QString(200, QLatin1Char(' '))}),
              1);
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_LOG_ERRO")), 0) << dm->GetMensagemErro().toStdString();

    // Stored, the same text fails with the engine's truncation message, and NOME keeps its old
    // value.
    EXPECT_FALSE(dm->ExecutaDML(QStringLiteral("update GER_EMPRESA set NOME = ? where EMPRESA = ?"), {longo, 1}));
    EXPECT_TRUE(dm->GetMensagemErro().contains(QLatin1String("string right truncation")))
        << dm->GetMensagemErro().toStdString();
    EXPECT_EQ(banco.Valor(QStringLiteral("select NOME from GER_EMPRESA where EMPRESA = 1")).toString(),
              QStringLiteral("Empresa"));
}

// A caller that begins and ends its transaction on the connection itself, not through the module, still gets the
// error row of a statement that failed inside it, once the transaction is over and whether it committed or rolled
// back; and the row is written once, not again at some later transaction's end.
TEST_P(ConexaoTeste, AFailureInsideATransactionOfTheConnectionKeepsItsErrorRow)
{
    // The transaction is started on the connection itself, bypassing IniciaTransacao.
    TSQLConnection &conexao = *dm->SQLConnection;
    conexao.StartTransaction();
    EXPECT_FALSE(dm->ExecutaDML(QStringLiteral("update NADA set A = 1")));
    EXPECT_TRUE(dm->ExecutaDML(QStringLiteral("update GER_EMPRESA set NOME = 'feito' where EMPRESA = 1")));
    conexao.Commit();
    // The failed update's error row appears after Commit, and the later successful update is
    // committed along with it.
    EXPECT_EQ(ErrosGravados(QStringLiteral("ExecutaDML")), 1);
    EXPECT_EQ(banco.Valor(QStringLiteral("select NOME from GER_EMPRESA")).toString(), QStringLiteral("feito"));

    conexao.StartTransaction();
    EXPECT_EQ(dm->ExecutaSQLInteger(QStringLiteral("select X from NADA")), -1);
    conexao.Rollback();
    // After a rollback the error row is still there.
    EXPECT_EQ(ErrosGravados(QStringLiteral("ExecutaSQLInteger")), 1);

    ASSERT_TRUE(dm->IniciaTransacao());
    EXPECT_TRUE(dm->ComitaTransacao());
    // A module transaction afterwards adds nothing: the two earlier rows are the only ones.
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_LOG_ERRO")), 2);
}

TEST_P(ConexaoTeste, ErrorRowKeepsTheStatementCollapsedAndCut)
{
    // Runs of blanks collapse to one space in the stored SQL, while the doubled quote is kept as
    // written.
    const QString comQuote = QStringLiteral("update NADA   set A = 'x''y'    where B = 1");
    EXPECT_FALSE(dm->ExecutaDML(comQuote));
    EXPECT_EQ(banco.Valor(QStringLiteral("select SQL from GER_LOG_ERRO")).toString(),
              QStringLiteral("update NADA set A = 'x''y' where B = 1"));
    const QString primeiraMensagem = dm->GetMensagemErro();

    // Over 5000 characters of statement; the stored SQL is cut to 4000.
    const QString longo = QStringLiteral("select ") + QString(5000, QLatin1Char('A')) + QStringLiteral(" from NADA");
    EXPECT_FALSE(dm->ExecutaDML(longo));
    EXPECT_EQ(banco.Valor(QStringLiteral("select max(char_length(SQL)) from GER_LOG_ERRO")).toInt(), 4000);
    EXPECT_EQ(ErrosGravados(QStringLiteral("ExecutaDML")), 2);

    // A later success leaves the last failure's message in place, so GetMensagemErro is not
    // cleared by success.
    EXPECT_FALSE(dm->ExecutaDML(QStringLiteral("delete from NADA")));
    const QString ultima = dm->GetMensagemErro();
    EXPECT_TRUE(dm->ExecutaDML(QStringLiteral("update GER_EMPRESA set NOME = 'x' where EMPRESA = 1")));
    EXPECT_EQ(dm->GetMensagemErro(), ultima);
    EXPECT_FALSE(primeiraMensagem.isEmpty());
}

TEST_P(ConexaoTeste, ClonedConnectionAndDirectStatements)
{
    // With the true argument the statement runs on a cloned connection, and its change is visible
    // to the test's own reader afterwards.
    EXPECT_TRUE(dm->ExecutaDML(QStringLiteral("update GER_EMPRESA set NOME = 'clone' where EMPRESA = 1"), true));
    EXPECT_EQ(banco.Valor(QStringLiteral("select NOME from GER_EMPRESA")).toString(), QStringLiteral("clone"));
    // ExecutaDireto reports failure only through its result: the failed update writes no error
    // row.
    EXPECT_TRUE(dm->ExecutaDireto(QStringLiteral("update GER_EMPRESA set NOME = 'direto' where EMPRESA = 1")));
    EXPECT_FALSE(dm->ExecutaDireto(QStringLiteral("update NADA set A = 1")));
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_LOG_ERRO")), 0);
    // A bound text with a quote and an accented letter is stored unchanged.
    EXPECT_TRUE(dm->ExecutaDML(QStringLiteral("update GER_EMPRESA set NOME = ? where EMPRESA = ?"),
                               QVariantList{QStringLiteral("d'Ávila"), 1}));
    EXPECT_EQ(banco.Valor(QStringLiteral("select NOME from GER_EMPRESA")).toString(), QStringLiteral("d'Ávila"));
}

TEST_P(ConexaoTeste, TransactionsCommitAndRollBack)
{
    // Committing with no transaction open fails and sets a message.
    EXPECT_FALSE(dm->ComitaTransacao());
    EXPECT_FALSE(dm->GetMensagemErro().isEmpty());

    ASSERT_TRUE(dm->IniciaTransacao());
    EXPECT_TRUE(dm->EmTransacao());
    dm->ExecutaDML(QStringLiteral("update GER_EMPRESA set NOME = 'desfeito' where EMPRESA = 1"));
    // With the second argument true, "C" leaves the transaction open, so the rollback still undoes
    // the update.
    dm->TratarTransacao(QStringLiteral("C"), true);
    EXPECT_TRUE(dm->EmTransacao());
    EXPECT_TRUE(dm->RollbackTransacao());
    EXPECT_EQ(banco.Valor(QStringLiteral("select NOME from GER_EMPRESA")).toString(), QStringLiteral("Empresa"));

    // With false, "I" starts the transaction and "C" commits it.
    dm->TratarTransacao(QStringLiteral("I"), false);
    dm->ExecutaDML(QStringLiteral("update GER_EMPRESA set NOME = 'feito' where EMPRESA = 1"));
    dm->TratarTransacao(QStringLiteral("C"), false);
    EXPECT_FALSE(dm->EmTransacao());
    EXPECT_EQ(banco.Valor(QStringLiteral("select NOME from GER_EMPRESA")).toString(), QStringLiteral("feito"));
}

TEST_P(ConexaoTeste, ResultDatasetWritesItsChangesByKey)
{
    TClientDataSet *cds = nullptr;
    // Given table and key names, the dataset writes each change to PREFERENCIA at once, finding
    // rows by USUARIO and MENU; both names are kept in Aggregates.
    ASSERT_TRUE(dm->RetornaDataset(cds, QStringLiteral("select * from PREFERENCIA order by MENU"),
                                   QStringLiteral("PREFERENCIA"), QStringLiteral("USUARIO;MENU")));
    ASSERT_NE(cds, nullptr);
    EXPECT_EQ(cds->Aggregates(), (QStringList{QStringLiteral("PREFERENCIA"), QStringLiteral("USUARIO;MENU")}));
    EXPECT_EQ(cds->RecordCount(), 2);
    // A change underneath to a non-key column: a key-only write still finds the row.
    banco.Executa(QStringLiteral("update PREFERENCIA set VALORES = 'outro' where MENU = 1"));
    // VALORES was changed underneath, yet the write still succeeds because only key columns locate
    // the row; a ChangeCount of 0 shows nothing is left pending.
    cds->Edit();
    cds->FieldByName(QStringLiteral("VALORES"))->SetAsString(QStringLiteral("novo"));
    cds->Post();
    EXPECT_EQ(cds->ChangeCount(), 0);
    EXPECT_EQ(banco.Valor(QStringLiteral("select VALORES from PREFERENCIA where MENU = 1")).toString(),
              QStringLiteral("novo"));

    // A refused write (duplicate key) leaves the row in edit mode with the typed values.
    cds->Edit();
    // MENU 2 already exists for USUARIO 7, so Post is refused and the record stays in dsEdit;
    // Cancel then leaves edit mode.
    cds->FieldByName(QStringLiteral("MENU"))->SetValue(2);
    cds->Post();
    EXPECT_EQ(cds->State(), TDataSetState::dsEdit);
    EXPECT_EQ(cds->FieldByName(QStringLiteral("MENU"))->AsInteger(), 2);
    cds->Cancel();

    cds->Last();
    // Delete reaches the table immediately, leaving one row.
    cds->Delete();
    EXPECT_EQ(banco.Conta(QStringLiteral("PREFERENCIA")), 1);
    // With every change already written, ApplyUpdatesMem still returns true.
    EXPECT_TRUE(dm->ApplyUpdatesMem(cds, QStringLiteral("PREFERENCIA"), 0, QString()));
}

TEST_P(ConexaoTeste, RefusedDeleteRestoresTheRowAndNoTableStaysInMemory)
{
    // FILHA references PAI row 1, so the engine refuses to delete that row.
    banco.Executa(QStringLiteral("create table PAI (ID integer primary key);"
                                 "create table FILHA (ID integer references PAI(ID));"
                                 "insert into PAI values (1); insert into FILHA values (1);"));
    TClientDataSet *cds = nullptr;
    ASSERT_TRUE(dm->RetornaDataset(cds, QStringLiteral("select * from PAI"), QStringLiteral("PAI"), QStringLiteral("ID")));
    // The refused delete puts the row back in the dataset, and the table keeps it too.
    cds->Delete();
    EXPECT_EQ(cds->RecordCount(), 1);
    EXPECT_EQ(banco.Conta(QStringLiteral("PAI")), 1);

    TClientDataSet *memoria = nullptr;
    // Without table and key the dataset lives only in memory: Delete removes the record there and
    // leaves the table alone.
    ASSERT_TRUE(dm->RetornaDataset(memoria, QStringLiteral("select * from PAI")));
    memoria->Delete();
    EXPECT_EQ(memoria->RecordCount(), 0);
    EXPECT_EQ(banco.Conta(QStringLiteral("PAI")), 1);

    TClientDataSet *antes = memoria;
    // A failed RetornaDataset leaves the caller's pointer as it was and, unlike the one-value
    // helpers, writes no error row.
    EXPECT_FALSE(dm->RetornaDataset(memoria, QStringLiteral("select * from NADA")));
    EXPECT_EQ(memoria, antes);
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_LOG_ERRO")), 0);
}

TEST_P(ConexaoTeste, NewTwinOnlyWhileDisconnected)
{
    TdmConexaoServer *primeiro = dmConexaoServer;
    // While the connection is open, AtribuiConexao keeps the same twin; after Close it creates a
    // new one.
    dm->AtribuiConexao();
    EXPECT_EQ(dmConexaoServer, primeiro);
    dm->SQLConnection->Close();
    dm->AtribuiConexao();
    EXPECT_NE(dmConexaoServer, primeiro);
    // Once reopened, the new twin serves queries and shares the module's error message, while the
    // old twin stays without one.
    dm->SQLConnection->Open();
    EXPECT_EQ(dm->ExecutaSQLInteger(QStringLiteral("select EMPRESA from GER_EMPRESA")), 1);
    EXPECT_FALSE(dm->ExecutaDML(QStringLiteral("bad")));
    EXPECT_EQ(dmConexaoServer->GetMensagemErro(), dm->GetMensagemErro());
    EXPECT_TRUE(primeiro->GetMensagemErro().isEmpty());
}

TEST_P(ConexaoTeste, SessionsAreRegisteredRefreshedCleanedAndRemoved)
{
    // Before IncluiSessaoUsuario there is no session id, and -1 comes back.
    EXPECT_EQ(dm->RetornaIDSessaoUsuario(), -1);
    dm->IncluiSessaoUsuario(7);
    const double id = dm->RetornaIDSessaoUsuario();
    ASSERT_GT(id, 0);
    // The row must be valid more than 0.02 days ahead (about 29 minutes), and the server's session
    // timer must be running.
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_SESSAO_USUARIO"),
                          QStringLiteral("USUARIO = 7 and EMPRESA = 1 and REVENDA = 2 and ID_BANCO > 0 and "
                                         "DTA_VALIDADE > CURRENT_TIMESTAMP + 0.02")),
              1);
    EXPECT_TRUE(dmConexaoServer->tmrSessoes->isActive());

    // An expired row of a crashed program, and no clean-up stamp yet.
    banco.Executa(QStringLiteral("insert into GER_SESSAO_USUARIO (ID, USUARIO, DTA_VALIDADE, NOME_APLICATIVO) "
                                 "values (1001, 8, dateadd(minute, -5, current_timestamp), 'outro')"));
    // A clean-up run while the module holds a transaction, followed by a rollback, leaves expired
    // row 1001 in place.
    dm->IniciaTransacao();
    dmConexaoServer->tmrSessoesTimer();
    dm->RollbackTransacao();
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_SESSAO_USUARIO"), QStringLiteral("ID = 1001")), 1);

    // Outside a transaction the expired row is deleted, and GER_EMPRESA gets its
    // ULTIMA_ATUALIZACAO_SESSAO stamp.
    dmConexaoServer->tmrSessoesTimer();
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_SESSAO_USUARIO"), QStringLiteral("ID = 1001")), 0);
    EXPECT_FALSE(banco.Valor(QStringLiteral("select ULTIMA_ATUALIZACAO_SESSAO from GER_EMPRESA")).isNull());

    // Within 20 minutes of the stamp nothing is cleaned; past them, it is.
    banco.Executa(QStringLiteral("insert into GER_SESSAO_USUARIO (ID, USUARIO, DTA_VALIDADE, NOME_APLICATIVO) "
                                 "values (1002, 8, dateadd(minute, -5, current_timestamp), 'outro')"));
    const QDateTime stamp = banco.Valor(QStringLiteral("select ULTIMA_ATUALIZACAO_SESSAO from GER_EMPRESA")).toDateTime();
    // The fake clock is set relative to the stamp: at 19 minutes the run skips and row 1002 stays;
    // at 21 minutes it runs and deletes the row.
    DefineRelogio([stamp]() { return stamp.addSecs(19 * 60); });
    dmConexaoServer->tmrSessoesTimer();
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_SESSAO_USUARIO"), QStringLiteral("ID = 1002")), 1);
    DefineRelogio([stamp]() { return stamp.addSecs(21 * 60); });
    dmConexaoServer->tmrSessoesTimer();
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_SESSAO_USUARIO"), QStringLiteral("ID = 1002")), 0);

    // The user's web session goes with the last desktop session.
    banco.Executa(QStringLiteral("insert into GER_SESSAO_USUARIO (ID, USUARIO, DTA_VALIDADE, NOME_APLICATIVO) "
                                 "values (1003, 7, dateadd(minute, 30, current_timestamp), 'VornDMSPrincipal')"));
    // Row 1003 belongs to user 7 under another program name; removing the module's own session,
    // the last desktop one, takes it too.
    dm->RemoveSessaoAtiva();
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_SESSAO_USUARIO"), QStringLiteral("USUARIO = 7")), 0);
}

TEST_P(ConexaoTeste, RemovingOneOfTwoDesktopSessionsKeepsTheOther)
{
    dm->IncluiSessaoUsuario(7);
    banco.Executa(QStringLiteral(
        "insert into GER_SESSAO_USUARIO (ID, USUARIO, DTA_VALIDADE, NOME_APLICATIVO) "
        "values (1003, 7, dateadd(minute, 30, current_timestamp), 'outro.exe');"
        "insert into GER_SESSAO_USUARIO (ID, USUARIO, DTA_VALIDADE, NOME_APLICATIVO) "
        "values (1004, 7, dateadd(minute, 30, current_timestamp), 'VornDMSPrincipal')"));
    // Here row 1003 is under a second desktop program name, so only the module's own row goes, and
    // rows 1003 and 1004 stay.
    dm->RemoveSessaoAtiva();
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_SESSAO_USUARIO"), QStringLiteral("USUARIO = 7")), 2);
}

TEST_P(ConexaoTeste, SessionIdsDoNotCollideBetweenPrograms)
{
    dm->IncluiSessaoUsuario(7);
    const double primeiro = dm->RetornaIDSessaoUsuario();
    // A second application and module on the same database file, as a second program would open
    // it.
    TAplicacao outraApl;
    outraApl.SetBancoDados(QStringLiteral("INTERBASE"));
    outraApl.SetDataBase(banco.Caminho());
    {
        TdmConexao outro(&outraApl);
        outro.AtribuiConexao();
        outro.SQLConnection->Open();
        outro.IncluiSessaoUsuario(9);
        // The two session ids differ, and both rows exist at once.
        EXPECT_NE(outro.RetornaIDSessaoUsuario(), primeiro);
        EXPECT_EQ(banco.Conta(QStringLiteral("GER_SESSAO_USUARIO")), 2);
    }
    // The other program's end removed only its own row.
    EXPECT_EQ(banco.Conta(QStringLiteral("GER_SESSAO_USUARIO"), QStringLiteral("USUARIO = 7")), 1);
}

TEST_P(ConexaoTeste, TraceWritesCleanedStampedLines)
{
    // Trace output goes to monitor.txt in the program folder, here a temporary one; the fixed
    // clock makes the time stamp predictable.
    QTemporaryDir pasta;
    DefinePastaPrograma(pasta.path());
    DefineRelogio([]() { return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)); });
    const QString arquivo = pasta.filePath(QStringLiteral("monitor.txt"));
    auto le = [&]() {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    dm->HabilitaMonitor(true);
    // Runs of blanks collapse to single spaces, so the statement's leading blanks become the
    // second space after the dash.
    dm->SQLConnection->Trace(QStringLiteral("   select   *  from    GER_EMPRESA  "));
    EXPECT_EQ(le(), QStringLiteral("04/03/2026 05:06:07 -  select * from GER_EMPRESA\n"));
    // The line starting with OLEDB is not written to the file, and TraceList then holds a single
    // entry.
    dm->SQLConnection->Trace(QStringLiteral("OLEDB - interno"));
    EXPECT_EQ(dm->SQLMonitor1.TraceList.size(), 1);
    EXPECT_EQ(le(), QStringLiteral("04/03/2026 05:06:07 -  select * from GER_EMPRESA\n"));
    // Lower-case text is written.
    dm->SQLConnection->Trace(QStringLiteral("oci minusculo"));
    EXPECT_TRUE(le().endsWith(QStringLiteral("-  oci minusculo\n")));

    // While disabled, traces are dropped.
    dm->HabilitaMonitor(false);
    dm->SQLConnection->Trace(QStringLiteral("ignorada"));
    EXPECT_FALSE(le().contains(QLatin1String("ignorada")));
    // Re-enabling starts the file over, so afterwards it holds only the statement that
    // ExecutaSQLInteger sent.
    dm->HabilitaMonitor(true);
    dm->ExecutaSQLInteger(QStringLiteral("select 1 from RDB$DATABASE"));
    EXPECT_EQ(le(), QStringLiteral("04/03/2026 05:06:07 -  select 1 from RDB$DATABASE\n"));
    // The program folder is reset so later tests do not write into the removed temporary folder.
    DefinePastaPrograma(QString());
}
