/*
 * Exercises GravaBanco, which takes a JSON package naming a table, a key list ("where"), an action
 * and an array of rows, and writes each row into that table by its key. It also covers the helpers
 * ValorChave, ListaChaves and ComandoCamposChave, and PovoaColunaDataset, which fills one column
 * of a dataset by running a parameterised query for each record. Before each test the fixture
 * builds two tables in a test database and connects through ConectaBancoTeste. Each test then
 * reads the database back through banco.Conta and banco.Valor to see what was written.
 */
#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "app/dm_conexao_server.h"
#include "app/pacote_grava_banco.h"
#include "platform/core/exception.h"
#include "platform/db/client_dataset.h"
#include "platform/db/provider.h"
#include "tests/support/banco_teste.h"
#include "tests/support/conexao_teste.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace ombrexa;

namespace {

class PacoteTeste : public ::testing::Test {
protected:
    void SetUp() override
    {
        // PAC_ITEM has a single integer key. PAC_DATA has a date plus number key, and two of its
        // rows share NUMERO 7 on different days, so a row is only found when both key columns
        // match.
        banco.Executa(QStringLiteral(
            "create table PAC_ITEM (ID integer not null primary key, NOME varchar(30), QTD integer);"
            "create table PAC_DATA (DATA_REF date not null, NUMERO integer not null, NOME varchar(30),"
            " primary key (DATA_REF, NUMERO));"
            "insert into PAC_ITEM values (1, 'um', 10);"
            "insert into PAC_ITEM values (2, 'dois', 20);"
            "insert into PAC_DATA values ('2024-05-01', 7, 'antes');"
            "insert into PAC_DATA values ('2024-05-02', 7, 'outro dia');"));
        dm = teste::ConectaBancoTeste(apl, banco, 7, 1, 2);
    }

    // The first three arguments go inside JSON quotes without escaping, so they must not carry a
    // double quote; linhas is pasted in raw and must be a JSON array. For example,
    // ("PAC_ITEM","ID","E","[{\"ID\":1}]") gives
    // {"tabela":"PAC_ITEM","where":"ID","acao":"E","dataset":[{"ID":1}]}.
    static QString Pacote(const char *tabela, const char *where, const char *acao, const char *linhas)
    {
        return QStringLiteral("{\"tabela\":\"%1\",\"where\":\"%2\",\"acao\":\"%3\",\"dataset\":%4}")
            .arg(QString::fromUtf8(tabela), QString::fromUtf8(where), QString::fromUtf8(acao),
                 QString::fromUtf8(linhas));
    }
    // Gives an empty text when the row is absent, which is what an empty expectation in the cases
    // below compares against.
    QString Nome(int id)
    {
        return banco.Valor(QStringLiteral("select NOME from PAC_ITEM where ID = %1").arg(id)).toString();
    }

    teste::BancoTeste banco;
    TAplicacao apl;
    // Declared after banco and apl, so it is destroyed before both of them.
    std::unique_ptr<TdmConexao> dm;
};

} // namespace

TEST_F(PacoteTeste, RowsAreInsertedUpdatedAndDeletedByTheirKey)
{
    struct Caso {
        const char *nome;
        QString pacote;
        int linhas;        // rows of PAC_ITEM afterwards
        QString nome1;     // NOME of row 1 afterwards (empty: gone)
        QString nome3;     // NOME of row 3 afterwards (empty: absent)
    };
    // An action of "" or "I" updates a row whose key exists and inserts one whose key does not,
    // while "E" deletes by key. The key list is trimmed and matched without regard to case. A key
    // list that names no column of the rows makes every row an insert.
    const Caso casos[] = {
        {"insert and update", Pacote("PAC_ITEM", "ID", "", R"([{"ID":1,"NOME":"novo um"},{"ID":3,"NOME":"tres"}])"),
         3, QStringLiteral("novo um"), QStringLiteral("tres")},
        {"lower-case key name and an unknown field skipped",
         Pacote("PAC_ITEM", " id ", "I", R"([{"ID":1,"NOME":"x","EXTRA":"?"}])"), 2, QStringLiteral("x"), {}},
        {"delete of an existing row", Pacote("PAC_ITEM", "ID", "E", R"([{"ID":1}])"), 1, {}, {}},
        {"delete of a missing key does nothing", Pacote("PAC_ITEM", "ID", "E", R"([{"ID":99}])"), 2,
         QStringLiteral("um"), {}},
        {"a key list naming no field appends every row",
         Pacote("PAC_ITEM", "CODIGO", "", R"([{"ID":3,"NOME":"tres"},{"ID":4,"NOME":"quatro"}])"), 4,
         QStringLiteral("um"), QStringLiteral("tres")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Every case starts again from rows 1 and 2. For example, the first case updates ID 1 and
        // inserts ID 3, giving 3 rows.
        banco.Executa(QStringLiteral("delete from PAC_ITEM; insert into PAC_ITEM values (1, 'um', 10);"
                                     "insert into PAC_ITEM values (2, 'dois', 20)"));
        EXPECT_NO_THROW(dm->GravaBanco(c.pacote));
        EXPECT_EQ(banco.Conta(QStringLiteral("PAC_ITEM")), c.linhas);
        EXPECT_EQ(Nome(1), c.nome1);
        EXPECT_EQ(Nome(3), c.nome3);
    }
    // An update leaves the columns the package does not carry as they were.
    EXPECT_EQ(banco.Valor(QStringLiteral("select QTD from PAC_ITEM where ID = 2")).toInt(), 20);
}

// Each package carries punctuation in its table name, its key list or a field name. Each one must
// be refused with the fixed message.
TEST_F(PacoteTeste, UnsafeNamesAreRefusedBeforeARowIsWritten)
{
    const QString pacotes[] = {
        Pacote("X; DELETE", "ID", "", R"([{"ID":5,"NOME":"z"}])"),
        Pacote("PAC_ITEM", "ID; drop", "", R"([{"ID":5,"NOME":"z"}])"),
        Pacote("PAC_ITEM", "ID", "", R"([{"ID":5,"NOME = 1 or 1":"z"}])"),
        Pacote("PAC_ITEM", "ID", "E", R"([{"ID":1,"NOME\" from PAC_ITEM --":"z"}])"),
    };
    for (const QString &p : pacotes) {
        SCOPED_TRACE(p.toStdString());
        try {
            dm->GravaBanco(p);
            ADD_FAILURE() << "accepted";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Pacote de gravação recusado"))) << e.what();
        }
        // Checked after every package, including the delete, whose key ID 1 does exist, to show
        // that nothing was written before the refusal.
        EXPECT_EQ(banco.Conta(QStringLiteral("PAC_ITEM")), 2);
        EXPECT_EQ(Nome(1), QStringLiteral("um"));
    }
}

// The date arrives as text yet must still match the DATA_REF column. The count staying at 2 shows
// the row was updated rather than appended, and the 2024-05-02 row with the same NUMERO keeps its
// name.
TEST_F(PacoteTeste, DateAndWholeNumberKeysFindTheirRow)
{
    dm->GravaBanco(Pacote("PAC_DATA", "DATA_REF,NUMERO", "",
                          R"([{"DATA_REF":"2024-05-01","NUMERO":7,"NOME":"depois"}])"));
    EXPECT_EQ(banco.Conta(QStringLiteral("PAC_DATA")), 2);
    EXPECT_EQ(banco.Valor(QStringLiteral("select NOME from PAC_DATA where DATA_REF = '2024-05-01'")).toString(),
              QStringLiteral("depois"));
    EXPECT_EQ(banco.Valor(QStringLiteral("select NOME from PAC_DATA where DATA_REF = '2024-05-02'")).toString(),
              QStringLiteral("outro dia"));
}

// ISO dates from 1900-01-10 onwards become QDateTime, at midnight when no time is given.
// 1900-01-09, day-first text, plain digits and numbers all come back unchanged and with their own
// type.
TEST(ValorChave, DatesBecomeDateTimesAndEverythingElseStays)
{
    struct Caso {
        QVariant entrada;
        QVariant esperado;
    };
    const Caso casos[] = {
        {QStringLiteral("2024-05-01"), QDateTime(QDate(2024, 5, 1), QTime(0, 0))},
        {QStringLiteral("2024-05-01 13:45:10"), QDateTime(QDate(2024, 5, 1), QTime(13, 45, 10))},
        {QStringLiteral("1900-01-09"), QStringLiteral("1900-01-09")},
        {QStringLiteral("1900-01-10"), QDateTime(QDate(1900, 1, 10), QTime(0, 0))},
        {QStringLiteral("7"), QStringLiteral("7")},
        {QStringLiteral("01/05/2024"), QStringLiteral("01/05/2024")},
        {7, 7},
        {qint64(7), qint64(7)},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.entrada.toString().toStdString());
        const QVariant v = ValorChave(c.entrada);
        // The type is compared on its own, so a result of the wrong type fails even where equality
        // alone would not show it.
        EXPECT_EQ(v.metaType(), c.esperado.metaType());
        EXPECT_EQ(v, c.esperado);
    }
}

// Splitting happens on commas and blanks, and empty pieces are dropped. Double quotes keep a name
// with spaces whole and are then removed. A null text gives an empty list.
TEST(ListaChaves, CommasBlanksAndQuotedNames)
{
    EXPECT_EQ(ListaChaves(QStringLiteral("EMPRESA, REVENDA")), (QStringList{"EMPRESA", "REVENDA"}));
    EXPECT_EQ(ListaChaves(QStringLiteral("A B,,C")), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(ListaChaves(QStringLiteral("\"NOME COM ESPACO\",X")), (QStringList{"NOME COM ESPACO", "X"}));
    EXPECT_TRUE(ListaChaves(QString()).isEmpty());
}

// Each catalogue query takes the table name as a "?" parameter; the loop below checks that the
// table name is never quoted into the text.
TEST_F(PacoteTeste, KeyColumnLookUpPerDatabaseKind)
{
    const QString sqlServer = ComandoCamposChave(QStringLiteral("SQLSERVER"));
    EXPECT_TRUE(sqlServer.startsWith(QStringLiteral("select COLUMN_NAME from INFORMATION_SCHEMA.KEY_COLUMN_USAGE")));
    EXPECT_TRUE(sqlServer.contains(QStringLiteral("TABLE_NAME = ? order by ORDINAL_POSITION")));
    const QString oracle = ComandoCamposChave(QStringLiteral("ORACLE"));
    EXPECT_TRUE(oracle.startsWith(QStringLiteral("select ACC.COLUMN_NAME from USER_CONS_COLUMNS ACC")));
    EXPECT_TRUE(oracle.contains(QStringLiteral("ACO.TABLE_NAME = ? and ACO.CONSTRAINT_TYPE = 'P' order by POSITION")));
    for (const QString &t : {sqlServer, oracle})
        EXPECT_FALSE(t.contains(QLatin1Char('\'') + QStringLiteral("PAC")));

    // Firebird has no look-up: a package without key columns fails with the clear text and writes nothing.
    try {
        // With an empty key list and an INTERBASE connection, the error names both the database
        // kind and the "where" field, and no row is added.
        dm->GravaBanco(Pacote("PAC_ITEM", "", "", R"([{"ID":9,"NOME":"nove"}])"));
        ADD_FAILURE() << "no error";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("INTERBASE"))) << e.what();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("\"where\""))) << e.what();
    }
    EXPECT_THROW(dm->RetornaCamposChave(QStringLiteral("PAC_ITEM")), Exception);
    EXPECT_EQ(banco.Conta(QStringLiteral("PAC_ITEM")), 2);
}

// The AfterPost handler applies each posted row at once, so the rows written into the caller's
// dataset reach PAC_ITEM.
TEST_F(PacoteTeste, CallersDatasetReceivesTheRowsByName)
{
    TClientDataSet destino;
    destino.SetProvider(dmConexaoServer->Provedor(QStringLiteral("dspAux1")));
    destino.AfterPost = [](TDataSet &ds) { static_cast<TClientDataSet &>(ds).ApplyUpdates(0); };
    dm->GravaBanco(Pacote("PAC_ITEM", "ID", "", R"([{"QTD":22,"NOME":"DOIS","ID":2},{"ID":5,"NOME":"cinco","QTD":5}])"),
                   &destino);
    // The dataset is reopened on the package's table filtered by its key, with one named parameter
    // per key column.
    EXPECT_EQ(destino.CommandText(), QStringLiteral("select * from PAC_ITEM where  ID = :ID"));
    ASSERT_EQ(destino.Params().Count(), 1);
    EXPECT_EQ(destino.Params()[0].nome, QStringLiteral("ID"));
    EXPECT_EQ(Nome(2), QStringLiteral("DOIS"));
    EXPECT_EQ(Nome(5), QStringLiteral("cinco"));
    EXPECT_EQ(banco.Valor(QStringLiteral("select QTD from PAC_ITEM where ID = 5")).toInt(), 5);
    EXPECT_THROW(dm->GravaBanco(Pacote("X; DELETE", "ID", "", "[{\"ID\":1}]"), &destino), Exception);
}

// For each record, :NUMERO is bound from that record's NUMERO field, and the NOME values come back
// joined with the separator in query order. NUMERO 7 matches two days, giving "antes | outro dia";
// 1 matches the June row; 3 matches nothing and gives an empty text.
TEST_F(PacoteTeste, ColumnIsFilledWithTheJoinedRowsOfTheQuery)
{
    banco.Executa(QStringLiteral("insert into PAC_DATA values ('2024-06-01', 1, 'junho');"));
    TClientDataSet cds;
    cds.DefineCampos({{QStringLiteral("NUMERO"), TFieldType::ftInteger, 0},
                      {QStringLiteral("NOMES"), TFieldType::ftString, 200}});
    cds.CreateDataSet();
    for (int n : {7, 1, 3}) {
        cds.Append();
        cds.FieldByName(QStringLiteral("NUMERO"))->SetValue(n);
        cds.Post();
    }
    ASSERT_TRUE(dm->PovoaColunaDataset(&cds, QStringLiteral("NOMES"),
                                       QStringLiteral("select NOME from PAC_DATA where NUMERO = :NUMERO order by DATA_REF"),
                                       QStringLiteral(" | ")));
    QStringList obtidos;
    for (cds.First(); !cds.Eof(); cds.Next())
        obtidos << cds.FieldByName(QStringLiteral("NOMES"))->AsString();
    EXPECT_EQ(obtidos, (QStringList{"antes | outro dia", "junho", ""}));

    TClientDataSet vazio;
    vazio.DefineCampos({{QStringLiteral("NUMERO"), TFieldType::ftInteger, 0},
                        {QStringLiteral("NOMES"), TFieldType::ftString, 200}});
    vazio.CreateDataSet();
    // With no records the query is never run, so even a missing table gives true.
    EXPECT_TRUE(dm->PovoaColunaDataset(&vazio, QStringLiteral("NOMES"), QStringLiteral("select 1 from NADA"),
                                       QStringLiteral(",")));
    EXPECT_EQ(vazio.RecordCount(), 0);

    // A failing query gives false and leaves its text in GetMensagemErro.
    EXPECT_FALSE(dm->PovoaColunaDataset(&cds, QStringLiteral("NOMES"), QStringLiteral("select X from NADA"),
                                        QStringLiteral(",")));
    EXPECT_FALSE(dm->GetMensagemErro().isEmpty());
}
