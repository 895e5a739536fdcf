/*
 * Checks the loaders that turn JSON row arrays into client datasets. JsonParaDataSet either infers
 * fields from the first row or uses given definitions, and it raises EConvertError on text that is
 * not an array of objects. JsonParaClientDataSet reads a package with table, key, action and rows.
 * It leaves the dataset pointer empty when the package is incomplete.
 */
#include "util/json/dataset/json_para_dataset.h"

#include "platform/core/exception.h"
#include "platform/db/provider.h"
#include "platform/db/client_dataset.h"

#include <gtest/gtest.h>

using namespace ombrexa;

TEST(JsonParaDataSet, FieldsComeFromTheFirstRowWhenTheDatasetHasNone)
{
    TClientDataSet ds;
    // The dataset has no fields, so names and types come from the first row: whole numbers become
    // integers, 1500.5 a float and text a string.
    JsonParaDataSet(ds, QStringLiteral("[{\"CLIENTE\":7,\"NOME\":\"Ana\",\"LIMITE\":1500.5},"
                                       "{\"CLIENTE\":8,\"NOME\":\"João Carlos\",\"LIMITE\":2}]"));
    ASSERT_EQ(ds.RecordCount(), 2);
    ASSERT_NE(ds.FindField(QStringLiteral("CLIENTE")), nullptr);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("CLIENTE"))->DataType(), TFieldType::ftInteger);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("LIMITE"))->DataType(), TFieldType::ftFloat);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NOME"))->DataType(), TFieldType::ftString);
    ds.First();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("CLIENTE"))->AsInteger(), 7);
    EXPECT_DOUBLE_EQ(ds.FieldByName(QStringLiteral("LIMITE"))->AsFloat(), 1500.5);
    ds.Next();
    // The text field is as long as the longest value, so no row is cut.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("João Carlos"));
}

TEST(JsonParaDataSet, DefinitionsEmptyTextAndBadText)
{
    TClientDataSet ds;
    const QVector<TFieldDef> defs = {{QStringLiteral("MENU"), TFieldType::ftInteger, 0},
                                     {QStringLiteral("ROTA"), TFieldType::ftString, 20}};
    // With definitions only the declared fields exist. EXTRA is dropped and the quoted "15020" is
    // converted for the integer field.
    JsonParaDataSet(ds, QStringLiteral("[{\"MENU\":\"15020\",\"ROTA\":\"a/b\",\"EXTRA\":1}]"), &defs);
    ASSERT_EQ(ds.RecordCount(), 1);
    EXPECT_EQ(ds.FieldCount(), 2);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("MENU"))->AsInteger(), 15020);
    // A longer text is cut to the field's declared width.
    const QString longa = QStringLiteral("0123456789").repeated(5);
    // A fifty-character value is cut to the twenty declared for ROTA.
    JsonParaDataSet(ds, QStringLiteral("[{\"MENU\":1,\"ROTA\":\"%1\"}]").arg(longa), &defs);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("ROTA"))->AsString(), longa.left(20));

    // An empty text changes nothing, and the row from the previous load stays.
    JsonParaDataSet(ds, QString());
    EXPECT_EQ(ds.RecordCount(), 1);
    // An object, an array of numbers, plain words and an unterminated array all raise
    // EConvertError.
    for (const char *ruim : {"{\"MENU\":1}", "[1,2]", "nada", "[{\"MENU\":1}"}) {
        SCOPED_TRACE(ruim);
        EXPECT_THROW(JsonParaDataSet(ds, QString::fromLatin1(ruim)), EConvertError);
    }
}

TEST(PacoteGravaBanco, ReadsTableKeysActionAndRows)
{
    struct Caso {
        const char *json;
        const char *tabela;
        const char *where;
        const char *acao;
        int linhas;
    } casos[] = {
        {R"({"tabela":"FAT_CLIENTE","where":"CLIENTE","acao":"E","dataset":[{"CLIENTE":1},{"CLIENTE":2}]})",
         "FAT_CLIENTE", "CLIENTE", "E", 2},
        {R"({"dataset":[{"CLIENTE":1,"NOME":"x"}],"tabela":"FAT_CLIENTE"})", "FAT_CLIENTE", "", "", 1},
        {R"({"tabela":"GER_MENU","dataset":[]})", "GER_MENU", "", "", 0},
    };
    // Members may come in any order, and a missing key or action gives an empty string. An empty
    // rows array still yields a dataset.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.json);
        std::unique_ptr<TClientDataSet> ds;
        QString tabela, where, acao;
        // The call creates the dataset and hands it over through the unique_ptr.
        JsonParaClientDataSet(QString::fromUtf8(c.json), ds, tabela, where, acao);
        ASSERT_TRUE(ds);
        EXPECT_EQ(tabela, QString::fromLatin1(c.tabela));
        EXPECT_EQ(where, QString::fromLatin1(c.where));
        EXPECT_EQ(acao, QString::fromLatin1(c.acao));
        EXPECT_EQ(ds->RecordCount(), c.linhas);
    }
}

TEST(PacoteGravaBanco, AccentedValuesArriveUnchangedAndIncompletePackagesAreRefused)
{
    std::unique_ptr<TClientDataSet> ds;
    QString tabela, where, acao;
    JsonParaClientDataSet(QStringLiteral(R"({"tabela":"FAT_CLIENTE","dataset":[{"CLIENTE":3,"NOME":"Conceição"}]})"),
                          ds, tabela, where, acao);
    ASSERT_TRUE(ds);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("Conceição"));

    // A missing table, missing rows, rows that are not an array, a bare array and an empty text
    // are all refused.
    for (const char *ruim : {R"({"dataset":[]})", R"({"tabela":"T"})", R"({"tabela":"T","dataset":{}})", "[]", ""}) {
        SCOPED_TRACE(ruim);
        std::unique_ptr<TClientDataSet> nenhum;
        EXPECT_THROW(JsonParaClientDataSet(QString::fromLatin1(ruim), nenhum, tabela, where, acao), EConvertError);
        // After a refusal no dataset is handed back.
        EXPECT_FALSE(nenhum);
    }
}
