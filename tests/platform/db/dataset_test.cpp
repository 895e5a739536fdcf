/*
 * Tests the dataset layer. TClientDataSet works as an in-memory table with edit states, a change
 * log, unique indexes and file storage. A fixture over a test Firebird database wires a
 * TSQLConnection, a TSQLDataSet, a TDataSetProvider and a client dataset, which reads rows and
 * applies logged changes back as statements. Further tests cover statement reuse, transaction
 * visibility, unpadding of fixed-width text and field names for repeated columns.
 */
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"
#include "platform/db/provider.h"
#include "platform/db/sql_connection.h"
#include "platform/db/sql_dataset.h"
#include "tests/support/banco_teste.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ombrexa;

namespace {

// Every test below builds on these two fields: ID as an integer and NOME as a string of size 30.
void Cria(TDataSet &ds)
{
    ds.DefineCampos({{QStringLiteral("ID"), TFieldType::ftInteger}, {QStringLiteral("NOME"), TFieldType::ftString, 30}});
    ds.CreateDataSet();
}

// Each call appends and posts one record, adding one entry to the change log.
void Inclui(TDataSet &ds, int id, const QString &nome)
{
    ds.Append();
    ds.FieldByName(QStringLiteral("ID"))->SetValue(id);
    ds.FieldByName(QStringLiteral("NOME"))->SetAsString(nome);
    ds.Post();
}

} // namespace

TEST(TDataSet, EditStatesAndChangeLog)
{
    TClientDataSet ds;
    Cria(ds);
    Inclui(ds, 1, QStringLiteral("um"));
    Inclui(ds, 2, QStringLiteral("dois"));
    EXPECT_EQ(ds.RecordCount(), 2);
    // MergeChangeLog folds the two logged inserts into the base data, leaving ChangeCount at zero.
    EXPECT_EQ(ds.ChangeCount(), 2);
    ds.MergeChangeLog();
    EXPECT_EQ(ds.ChangeCount(), 0);

    ds.First();
    ds.Edit();
    ds.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("UM"));
    EXPECT_EQ(ds.State(), TDataSetState::dsEdit);
    // Cancel drops the unposted edit, restores the field and logs nothing.
    ds.Cancel();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("um"));
    EXPECT_EQ(ds.ChangeCount(), 0);

    ds.Edit();
    ds.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("UM"));
    ds.Post();
    // OldValue keeps the value from before the posted edit.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NOME"))->OldValue().toString(), QStringLiteral("um"));
    ds.Next();
    // After Next the cursor is on record 2, which is deleted.
    ds.Delete();
    EXPECT_EQ(ds.RecordCount(), 1);
    const TDelta delta = ds.Delta();
    // The delta has one entry per changed record: the delete of record 2 is listed first, the
    // modify of record 1 second.
    ASSERT_EQ(delta.alteracoes.size(), 2u);
    EXPECT_EQ(delta.alteracoes[0].tipo, TUpdateKind::ukDelete);
    EXPECT_EQ(delta.alteracoes[1].tipo, TUpdateKind::ukModify);

    // CancelUpdates undoes every change since the last merge, bringing back record 2 and record
    // 1's old NOME.
    ds.CancelUpdates();
    EXPECT_EQ(ds.RecordCount(), 2);
    ASSERT_TRUE(ds.Locate(QStringLiteral("ID"), {1}));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("um"));
}

TEST(TDataSet, NavigationFlags)
{
    TClientDataSet ds;
    Cria(ds);
    // An empty dataset is at both Bof and Eof.
    EXPECT_TRUE(ds.Eof());
    EXPECT_TRUE(ds.Bof());
    Inclui(ds, 1, QStringLiteral("a"));
    Inclui(ds, 2, QStringLiteral("b"));
    ds.First();
    int vistos = 0;
    while (!ds.Eof()) {
        ++vistos;
        ds.Next();
    }
    EXPECT_EQ(vistos, 2);
    // With NOME as the index field, records follow NOME's order: "0" sorts before "a" and "b", so
    // the newly appended record 3 comes first.
    ds.SetIndexFieldNames(QStringLiteral("NOME"));
    Inclui(ds, 3, QStringLiteral("0"));
    ds.First();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("ID"))->AsInteger(), 3);
}

TEST(TDataSet, UniqueIndexRefusesDuplicatesAndKeepsTheEdit)
{
    TClientDataSet ds;
    Cria(ds);
    ds.AddIndex(QStringLiteral("IX"), QStringLiteral("ID"), true);
    Inclui(ds, 1, QStringLiteral("a"));
    ds.Append();
    ds.FieldByName(QStringLiteral("ID"))->SetValue(1);
    // A duplicate key in the unique index IX makes Post throw; the record stays in dsInsert, so
    // the value can be corrected and posted again.
    EXPECT_THROW(ds.Post(), EDatabaseError);
    EXPECT_EQ(ds.State(), TDataSetState::dsInsert);
    ds.FieldByName(QStringLiteral("ID"))->SetValue(2);
    EXPECT_NO_THROW(ds.Post());
    EXPECT_EQ(ds.RecordCount(), 2);
}

TEST(TDataSet, SavesAndLoadsWithPendingChanges)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("log.cds"));
    {
        TClientDataSet ds;
        Cria(ds);
        Inclui(ds, 7, QStringLiteral("ação"));
        // The unmerged insert is saved with the data, so the loaded copy still counts one change.
        ds.SaveToFile(arquivo);
    }
    TClientDataSet lido;
    lido.LoadFromFile(arquivo);
    EXPECT_EQ(lido.RecordCount(), 1);
    EXPECT_EQ(lido.FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("ação"));
    EXPECT_EQ(lido.ChangeCount(), 1);

    QFile lixo(pasta.filePath(QStringLiteral("lixo.cds")));
    ASSERT_TRUE(lixo.open(QIODevice::WriteOnly));
    lixo.write("not a dataset");
    lixo.close();
    // A file that is not a dataset throws EInOutError and leaves the contents loaded before
    // unchanged.
    EXPECT_THROW(lido.LoadFromFile(lixo.fileName()), EInOutError);
    EXPECT_EQ(lido.RecordCount(), 1);
}

TEST(TDataSet, ConversionErrorsAreReported)
{
    TClientDataSet ds;
    Cria(ds);
    ds.Append();
    // A text that does not read as an integer throws EConvertError; an unknown field name throws
    // EDatabaseError.
    EXPECT_THROW(ds.FieldByName(QStringLiteral("ID"))->SetAsString(QStringLiteral("abc")), EConvertError);
    EXPECT_THROW(ds.FieldByName(QStringLiteral("NADA")), EDatabaseError);
}

// Each test gets a fresh table T with the two-column key (A, B) and the rows (1, 1, 'x') and (1,
// 2, 'y').
class ProviderTeste : public ::testing::Test {
protected:
    void SetUp() override
    {
        banco.Executa(QStringLiteral(
            "create table T (A integer not null, B integer not null, NOME varchar(20), primary key (A, B));"
            "insert into T values (1, 1, 'x');"
            "insert into T values (1, 2, 'y');"));
        conexao.SetDriverName(QStringLiteral("Firebird"));
        conexao.Params() = QStringList{QStringLiteral("DataBase=") + banco.Caminho(), QStringLiteral("User_Name=SYSDBA"),
                                       QStringLiteral("Password=x")};
        conexao.Open();
        sql.SetSQLConnection(&conexao);
        provedor.SetDataSet(&sql);
        // Set so that the provider runs the command text each test gives the client dataset.
        provedor.SetOptions(poAllowCommandText);
        cds.SetProvider(&provedor);
    }

    teste::BancoTeste banco;
    TSQLConnection conexao;
    TSQLDataSet sql;
    TDataSetProvider provedor;
    TClientDataSet cds;
};

TEST_F(ProviderTeste, AppliesInsertUpdateDeleteWithBoundValues)
{
    cds.SetCommandText(QStringLiteral("select * from T order by A, B"));
    cds.Open();
    ASSERT_EQ(cds.RecordCount(), 2);
    cds.Edit();
    cds.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("it's"));
    cds.Post();
    cds.Next();
    cds.Delete();
    cds.Append();
    cds.FieldByName(QStringLiteral("A"))->SetValue(2);
    cds.FieldByName(QStringLiteral("B"))->SetValue(1);
    cds.Post();
    // A result of zero means no change failed. The quote in "it's" reaches the database intact
    // because the value is bound.
    EXPECT_EQ(cds.ApplyUpdates(0), 0);
    EXPECT_EQ(cds.ChangeCount(), 0);
    EXPECT_EQ(banco.Valor(QStringLiteral("select NOME from T where A = 1 and B = 1")).toString(), QStringLiteral("it's"));
    EXPECT_EQ(banco.Conta(QStringLiteral("T")), 2);
    // The appended row left NOME unset, so it is stored as NULL.
    EXPECT_EQ(banco.Conta(QStringLiteral("T"), QStringLiteral("A = 2 and NOME is null")), 1);
}

TEST_F(ProviderTeste, KeyOnlyFindsTheRowByItsKeyAndRefusalsStayPending)
{
    cds.SetCommandText(QStringLiteral("select * from T where A = :A order by B"));
    cds.Params().Add(QStringLiteral("A"), 1);
    cds.Open();
    // The row changes behind the client dataset after it was read, so its old values no longer
    // match.
    banco.Executa(QStringLiteral("update T set NOME = 'mudou' where B = 1"));
    cds.Edit();
    cds.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("novo"));
    cds.Post();
    // All columns in the condition: the row changed underneath, so nothing is found.
    EXPECT_EQ(cds.ApplyUpdates(0), 1);
    EXPECT_EQ(cds.ChangeCount(), 1);

    // In key-only mode, with A and B flagged as key and NOME as only updated, the condition uses A
    // and B alone, finds the row and applies the pending edit.
    provedor.SetUpdateMode(TUpdateMode::upWhereKeyOnly);
    for (int i = 0; i < cds.FieldCount(); ++i) {
        const bool chave = cds.Fields(i)->FieldName() != QLatin1String("NOME");
        cds.Fields(i)->SetProviderFlags(chave ? (pfInUpdate | pfInWhere | pfInKey) : pfInUpdate);
    }
    EXPECT_EQ(cds.ApplyUpdates(0), 0);
    EXPECT_EQ(banco.Valor(QStringLiteral("select NOME from T where A = 1 and B = 1")).toString(), QStringLiteral("novo"));
}

TEST_F(ProviderTeste, ConstraintFailureRollsBackTheWholeApply)
{
    cds.SetCommandText(QStringLiteral("select * from T"));
    cds.Open();
    cds.Append();
    cds.FieldByName(QStringLiteral("A"))->SetValue(5);
    cds.FieldByName(QStringLiteral("B"))->SetValue(5);
    cds.Post();
    cds.Append();
    cds.FieldByName(QStringLiteral("A"))->SetValue(1);
    cds.FieldByName(QStringLiteral("B"))->SetValue(1);
    cds.Post();
    QString mensagem;
    cds.OnReconcileError = [&](TClientDataSet &, TUpdateKind, const TErroReconcile &e) {
        mensagem = e.mensagem;
        return TReconcileAction::raSkip;
    };
    // The second insert repeats key (1, 1). The whole apply is rolled back, so even the valid (5,
    // 5) row is not stored, and after raSkip both changes stay pending.
    EXPECT_EQ(cds.ApplyUpdates(0), 1);
    EXPECT_FALSE(mensagem.isEmpty());
    EXPECT_EQ(cds.ChangeCount(), 2);
    EXPECT_EQ(banco.Conta(QStringLiteral("T"), QStringLiteral("A = 5")), 0);
}

TEST(TabelaDoComando, FindsTheFirstTable)
{
    EXPECT_EQ(TabelaDoComando(QStringLiteral("select 1 from GER_DEFAULT where 1 = 0")), QStringLiteral("GER_DEFAULT"));
    EXPECT_EQ(TabelaDoComando(QStringLiteral("SELECT * FROM\n  fat_movimento m")), QStringLiteral("fat_movimento"));
    // A command with no FROM gives an empty string.
    EXPECT_EQ(TabelaDoComando(QStringLiteral("select 1")), QString());
}

TEST_F(ProviderTeste, PreparedStatementIsReusedWithNewValues)
{
    TSQLDataSet upd;
    upd.SetSQLConnection(&conexao);
    // Positional "?" parameters are bound in the order they are added; clearing and adding them
    // again reruns the same statement with new values.
    upd.SetCommandText(QStringLiteral("update T set NOME = ? where A = ? and B = ?"));
    for (int b : {1, 2}) {
        upd.Params().Clear();
        upd.Params().Add(QString(), QStringLiteral("n%1").arg(b));
        upd.Params().Add(QString(), 1);
        upd.Params().Add(QString(), b);
        EXPECT_EQ(upd.ExecSQL(), 1);
    }
    EXPECT_EQ(banco.Conta(QStringLiteral("T"), QStringLiteral("NOME = 'n1' and B = 1")), 1);
    EXPECT_EQ(banco.Conta(QStringLiteral("T"), QStringLiteral("NOME = 'n2' and B = 2")), 1);

    sql.SetCommandText(QStringLiteral("select NOME from T where B = :B"));
    for (int b : {1, 2}) {
        // The named :B is given a new value each time the dataset is closed and opened again with
        // the same command text.
        sql.Close();
        sql.Params().Clear();
        sql.Params().Add(QStringLiteral("B"), b);
        sql.Open();
        EXPECT_EQ(sql.FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("n%1").arg(b));
    }
}

TEST_F(ProviderTeste, RepeatedReadsSeeOtherConnectionsCommits)
{
    sql.SetCommandText(QStringLiteral("select NOME from T where A = 1 and B = 1"));
    sql.Open();
    EXPECT_EQ(sql.FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("x"));
    sql.Close();
    // The update comes through the test database's own helper, and the reopened dataset sees it
    // once it is committed.
    banco.Executa(QStringLiteral("update T set NOME = 'depois' where A = 1 and B = 1"));
    sql.Open();
    EXPECT_EQ(sql.FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("depois"));
}

TEST_F(ProviderTeste, FixedWidthTextComesBackUnpadded)
{
    banco.Executa(QStringLiteral("create table C (F char(3), V varchar(3)); insert into C values ('S', 'S ')"));
    sql.SetCommandText(QStringLiteral("select F, V from C"));
    sql.Open();
    // F is char(3), so 'S' comes back without its two pad blanks, while the blank that V stores is
    // kept.
    EXPECT_EQ(sql.FieldByName(QStringLiteral("F"))->AsString(), QStringLiteral("S"));
    EXPECT_EQ(sql.FieldByName(QStringLiteral("V"))->AsString(), QStringLiteral("S "));
}

TEST_F(ProviderTeste, StatementsStayUsableAcrossTransactions)
{
    TSQLDataSet upd;
    upd.SetSQLConnection(&conexao);
    upd.SetCommandText(QStringLiteral("update T set NOME = ? where A = 1 and B = 1"));
    sql.SetCommandText(QStringLiteral("select NOME from T where A = 1 and B = 1"));
    for (const char *nome : {"um", "dois", "tres"}) {
        conexao.StartTransaction();
        upd.Params().Clear();
        upd.Params().Add(QString(), QString::fromLatin1(nome));
        EXPECT_EQ(upd.ExecSQL(), 1);
        sql.Close();
        // Inside the transaction, the reopened select already sees the update that is not yet
        // committed.
        sql.Open();
        EXPECT_EQ(sql.FieldByName(QStringLiteral("NOME"))->AsString(), QString::fromLatin1(nome));
        conexao.Commit();
    }
    EXPECT_EQ(banco.Valor(QStringLiteral("select NOME from T where A = 1 and B = 1")).toString(), QStringLiteral("tres"));
}

TEST_F(ProviderTeste, RepeatedColumnNamesGetFieldsOfTheirOwn)
{
    sql.SetCommandText(QStringLiteral("select T.A, T.NOME, U.A, U.NOME, 7 as A_1 from T join T U on U.A = T.A and "
                                      "U.B = 2 where T.B = 1"));
    sql.Open();
    QStringList nomes;
    for (int i = 0; i < sql.FieldCount(); ++i)
        nomes << sql.Fields(i)->FieldName();
    // A repeated name gets "_1" appended, again when that name is taken: the literal aliased A_1
    // meets the A_1 already given to U.A and becomes A_1_1.
    EXPECT_EQ(nomes, (QStringList{"A", "NOME", "A_1", "NOME_1", "A_1_1"}));
    EXPECT_EQ(sql.FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("x"));
    EXPECT_EQ(sql.FieldByName(QStringLiteral("NOME_1"))->AsString(), QStringLiteral("y"));
    EXPECT_EQ(sql.FieldByName(QStringLiteral("A_1_1"))->AsInteger(), 7);
}
