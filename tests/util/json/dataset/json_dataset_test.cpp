/*
 * Checks how a client dataset is written to JSON text or to a caller-owned value, and how it is
 * read back. Helpers build a dataset with one field of each type and rows with fixed values. A
 * scope object installs a fixed zone bias so that date-times carry a known offset. Writing walks
 * the rows and puts the cursor back on its row, even when a scroll handler throws. Reading empties
 * the dataset first and leaves it in browse mode, even on bad input.
 */
#include "util/json/dataset/json_dataset.h"

#include "platform/core/exception.h"
#include "util/json/base64.h"

#include <gtest/gtest.h>

using namespace ombrexa;

namespace {

// Installs a zone that has only a bias, in minutes, for the current scope; 180 shows up as -03:00
// in written date-times.
class ZoneScope {
public:
    explicit ZoneScope(int bias)
    {
        TJsonTimeZone z;
        z.bias = bias;
        SetJsonTimeZone(z);
    }
    // Resetting to nullopt returns to the machine's own zone, so later tests are unaffected.
    ~ZoneScope() { SetJsonTimeZone(std::nullopt); }
};

// One field of every type the database layer has.
std::unique_ptr<TClientDataSet> TodosOsTipos()
{
    // The quantity field is declared as "Qtde" but looked up as "QTDE", so field lookup ignores
    // case. Member names are written in lower case.
    auto ds = std::make_unique<TClientDataSet>();
    ds->DefineCampos({{QStringLiteral("NOME"), TFieldType::ftString, 40},
                      {QStringLiteral("Qtde"), TFieldType::ftInteger},
                      {QStringLiteral("GRANDE"), TFieldType::ftLargeint},
                      {QStringLiteral("PRECO"), TFieldType::ftFloat},
                      {QStringLiteral("VALOR"), TFieldType::ftBCD},
                      {QStringLiteral("DTA"), TFieldType::ftDate},
                      {QStringLiteral("HORA"), TFieldType::ftTime},
                      {QStringLiteral("DTA_HORA"), TFieldType::ftDateTime},
                      {QStringLiteral("OBS"), TFieldType::ftMemo},
                      {QStringLiteral("FOTO"), TFieldType::ftBlob},
                      {QStringLiteral("ATIVO"), TFieldType::ftBoolean}});
    ds->CreateDataSet();
    return ds;
}

// Appends and posts one row in which only the name and quantity vary; every other field gets the
// same fixed value.
void Linha(TDataSet &ds, const QString &nome, int qtde)
{
    ds.Append();
    ds.FieldByName(QStringLiteral("NOME"))->SetAsString(nome);
    ds.FieldByName(QStringLiteral("QTDE"))->SetAsInteger(qtde);
    // 2^40 does not fit in 32 bits, so the text must show 1099511627776 in full.
    ds.FieldByName(QStringLiteral("GRANDE"))->SetValue(qint64(1) << 40);
    ds.FieldByName(QStringLiteral("PRECO"))->SetAsFloat(1234.5678);
    // -0.25 is exact in binary, so the BCD field's text can be compared literally.
    ds.FieldByName(QStringLiteral("VALOR"))->SetAsFloat(-0.25);
    ds.FieldByName(QStringLiteral("DTA"))->SetValue(QDate(2024, 2, 29));
    ds.FieldByName(QStringLiteral("HORA"))->SetValue(QTime(10, 30));
    // The milliseconds must appear as .250 in the written date-time.
    ds.FieldByName(QStringLiteral("DTA_HORA"))->SetValue(QDateTime(QDate(2024, 2, 29), QTime(10, 30, 15, 250)));
    // CR LF, double quotes and an accented letter must all be escaped in the JSON text.
    ds.FieldByName(QStringLiteral("OBS"))->SetAsString(QStringLiteral("linha 1\r\nlinha \"2\" é"));
    ds.FieldByName(QStringLiteral("FOTO"))->SetValue(QByteArray(100, '\xAB'));
    ds.FieldByName(QStringLiteral("ATIVO"))->SetValue(true);
    ds.Post();
}

// Rows named a, b and c.
std::unique_ptr<TClientDataSet> TresLinhas()
{
    auto ds = TodosOsTipos();
    Linha(*ds, QStringLiteral("a"), 1);
    Linha(*ds, QStringLiteral("b"), 2);
    Linha(*ds, QStringLiteral("c"), 3);
    return ds;
}

class TTela {
public:
    QString sTitulo;
    TClientDataSet *cdsGrade = nullptr;
    // Follows the dataset member, so reading shows whether members after it are processed.
    qint32 iDepois = 0;
    // Registers the three members for JSON reading and writing under their own names.
    OMBREXA_JSON_FIELDS(TTela) {
        OMBREXA_JSON_FIELD(sTitulo)
        OMBREXA_JSON_FIELD(cdsGrade)
        OMBREXA_JSON_FIELD(iDepois)
    }
};

} // namespace

TEST(DataSetJson, RowMembersByFieldType)
{
    ZoneScope zone(180);
    auto ds = TodosOsTipos();
    Linha(*ds, QStringLiteral("Peça"), 3);
    // Without a name the rows come out as a bare array.
    const QString text = DataSetParaJSON(*ds);
    const QString expectedStart = QStringLiteral(
        "[{\"nome\":\"Pe\\u00e7a\",\"qtde\":3,\"grande\":1099511627776,\"preco\":1234.5678,\"valor\":-0.25,"
        "\"dta\":\"2024-02-29\",\"dta_hora\":\"2024-02-29T10:30:15.250-03:00\","
        "\"obs\":\"linha 1\\r\\nlinha \\\"2\\\" \\u00e9\",\"foto\":\"");
    EXPECT_TRUE(text.startsWith(expectedStart)) << text.toStdString();
    // The time field is set yet writes no member, and the Boolean is absent too, so the blob is
    // the last member.
    EXPECT_FALSE(text.contains(QStringLiteral("hora\":\"10")));
    EXPECT_FALSE(text.contains(QStringLiteral("ativo")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\"}]")));
    // The blob's Base64 keeps its line breaks here (escaped) and reads back as the same bytes.
    IJsonObject parsed = TJsonObject::ParseString(text, true);
    ASSERT_TRUE(parsed);
    // The Base64 text is turned into Latin-1 bytes for decoding and must give back the 100 bytes.
    EXPECT_EQ(DecodificaBase64Bytes(parsed->AsArray()->GetO(0)->GetS(QStringLiteral("foto")).toLatin1()), QByteArray(100, '\xAB'));

    // A second scope with bias 0 replaces the first, and UTC date-times are then written with a Z
    // suffix.
    ZoneScope utc(0);
    EXPECT_TRUE(DataSetParaJSON(*ds).contains(QStringLiteral("\"2024-02-29T10:30:15.250Z\"")));
}

TEST(DataSetJson, NullsEmptyMemoAndWrapping)
{
    auto ds = TodosOsTipos();
    // Without rows: one row in which every field is null.
    const QString empty = DataSetParaJSON(*ds);
    // Here the time and Boolean members do appear, as null, unlike in rows that hold values.
    EXPECT_EQ(empty, QStringLiteral("[{\"nome\":null,\"qtde\":null,\"grande\":null,\"preco\":null,\"valor\":null,"
                                    "\"dta\":null,\"hora\":null,\"dta_hora\":null,\"obs\":null,\"foto\":null,"
                                    "\"ativo\":null}]"));
    ds->Append();
    // An empty memo is written as a single blank, while an empty string field stays "".
    ds->FieldByName(QStringLiteral("OBS"))->SetAsString(QString());
    ds->FieldByName(QStringLiteral("NOME"))->SetAsString(QString());
    ds->FieldByName(QStringLiteral("QTDE"))->SetAsInteger(1);
    ds->Post();
    // A name wraps the array in an object under that member.
    const QString text = DataSetParaJSON(*ds, QStringLiteral("dados"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("{\"dados\":[{\"nome\":\"\",\"qtde\":1,")));
    EXPECT_TRUE(text.contains(QStringLiteral("\"obs\":\" \"")));

    TLinhaJson linha;
    // With false only the fields holding a value are added: name, quantity and memo make three
    // members.
    CamposParaJSON(*ds, &linha, false);
    EXPECT_EQ(linha.membros.size(), 3);
    try {
        // A null row object with true raises Exception with exactly this message.
        CamposParaJSON(*ds, nullptr, true);
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Error Message, not init JSONOject "));
    }
}

TEST(DataSetJson, CurrentRowOnlyAndCursor)
{
    auto ds = TresLinhas();
    // RecNo counts from 1, so 2 selects row b.
    ds->SetRecNo(2);
    // With true only the current row is written. The result is a JSON string value that holds the
    // array's text, not a parsed array.
    const IJsonObject one = TJsonObjectHelper::ToJson(*ds, nullptr, true);
    ASSERT_EQ(JsonTypeOf(one), stString);
    const IJsonObject rows = TJsonObject::ParseString(one->AsString(), true);
    ASSERT_EQ(rows->AsArray()->Length(), 1);
    EXPECT_EQ(rows->AsArray()->GetO(0)->GetS(QStringLiteral("nome")), QStringLiteral("b"));
    EXPECT_EQ(ds->RecNo(), 2);

    const IJsonObject all = TJsonObjectHelper::ToJson(*ds);
    EXPECT_EQ(TJsonObject::ParseString(all->AsString(), true)->AsArray()->Length(), 3);
    EXPECT_EQ(ds->RecNo(), 2);
    // The blob's line breaks and the memo's CR LF appear only escaped, so the text holds no raw CR
    // LF.
    EXPECT_FALSE(all->AsString().contains(QStringLiteral("\r\n")));

    TClientDataSet semCampos;
    // A dataset with no fields writes one empty object.
    EXPECT_EQ(TJsonObjectHelper::ToJson(semCampos)->AsString(), QStringLiteral("[{}]"));
}

TEST(DataSetJson, ObjectValueOwnedByTheCaller)
{
    auto ds = TresLinhas();
    // Row c is current, so a current-row result starts at c while an all-rows result still starts
    // at a.
    ds->SetRecNo(3);

    struct Case { const char *name; QString nome; bool somenteLinha; int linhas; QString primeiro; };
    const Case cases[] = {
        {"all rows bare", QString(), false, 3, QStringLiteral("a")},
        {"all rows wrapped", QStringLiteral("itens"), false, 3, QStringLiteral("a")},
        {"current row wrapped", QStringLiteral("itens"), true, 1, QStringLiteral("c")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The returned value carries the wrapper name and, for each row, an ordered list of member
        // name and JSON value pairs.
        const TDataSetJson valor = DataSetParaJSONObjeto(*ds, c.nome, c.somenteLinha);
        EXPECT_EQ(ds->RecNo(), 3);
        EXPECT_EQ(valor.nome, c.nome);
        ASSERT_EQ(valor.linhas.size(), c.linhas);
        EXPECT_EQ(valor.linhas[0].membros[0].first, QStringLiteral("nome"));
        EXPECT_EQ(valor.linhas[0].membros[0].second->AsString(), c.primeiro);
        // Texto() must produce exactly the text DataSetParaJSON gives for the same arguments.
        EXPECT_EQ(valor.Texto(), DataSetParaJSON(*ds, c.nome, c.somenteLinha));
        const IJsonObject parsed = TJsonObject::ParseString(valor.Texto(), true);
        ASSERT_TRUE(parsed);
        // With an empty name the parsed value is the array itself; otherwise the array sits under
        // that name.
        const IJsonObject array = c.nome.isEmpty() ? parsed : parsed->GetO(c.nome);
        ASSERT_EQ(JsonTypeOf(array), stArray);
        EXPECT_EQ(array->AsArray()->Length(), c.linhas);
    }

    // A failure while walking the rows reaches the caller with the cursor back on its row.
    int passos = 0;
    // Counts scrolls and throws on the second one, partway through the walk.
    ds->AfterScroll = [&passos](TDataSet &) {
        if (++passos == 2)
            throw Exception(QStringLiteral("falha ao ler"));
    };
    EXPECT_THROW(DataSetParaJSONObjeto(*ds), Exception);
    EXPECT_EQ(ds->RecNo(), 3);
}

TEST(DataSetJson, EveryFieldTypeRoundTrips)
{
    ZoneScope zone(180);
    auto ds = TodosOsTipos();
    Linha(*ds, QStringLiteral("Peça"), 3);
    Linha(*ds, QStringLiteral("Outra"), -4);
    const QString text = TJsonObjectHelper::ToJson(*ds)->AsString();

    auto back = TodosOsTipos();
    // The target has the same field definitions, and FromJson appends both rows in order.
    TJsonObjectHelper::FromJson(*back, text);
    ASSERT_EQ(back->RecordCount(), 2);
    back->First();
    EXPECT_EQ(back->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("Peça"));
    EXPECT_EQ(back->FieldByName(QStringLiteral("QTDE"))->AsInteger(), 3);
    EXPECT_EQ(back->FieldByName(QStringLiteral("GRANDE"))->AsLargeInt(), qint64(1) << 40);
    EXPECT_DOUBLE_EQ(back->FieldByName(QStringLiteral("PRECO"))->AsFloat(), 1234.5678);
    EXPECT_DOUBLE_EQ(back->FieldByName(QStringLiteral("VALOR"))->AsFloat(), -0.25);
    EXPECT_EQ(back->FieldByName(QStringLiteral("DTA"))->Value().toDate(), QDate(2024, 2, 29));
    // The local date-time comes back unchanged, milliseconds included, because the same zone is
    // installed while writing and reading.
    EXPECT_EQ(back->FieldByName(QStringLiteral("DTA_HORA"))->AsDateTime(),
              QDateTime(QDate(2024, 2, 29), QTime(10, 30, 15, 250)));
    EXPECT_EQ(back->FieldByName(QStringLiteral("OBS"))->AsString(), QStringLiteral("linha 1\r\nlinha \"2\" é"));
    EXPECT_EQ(back->FieldByName(QStringLiteral("FOTO"))->Value().toByteArray(), QByteArray(100, '\xAB'));
    // Time and Boolean fields are not part of the rows' text.
    EXPECT_TRUE(back->FieldByName(QStringLiteral("HORA"))->IsNull());
    EXPECT_TRUE(back->FieldByName(QStringLiteral("ATIVO"))->IsNull());
    back->Next();
    EXPECT_EQ(back->FieldByName(QStringLiteral("QTDE"))->AsInteger(), -4);
}

TEST(DataSetJson, ReadingEmptiesTheDatasetFirst)
{
    // Each case gives the input text, the row count expected afterwards and whether an Exception
    // must escape.
    struct Case { const char *name; QString text; int rows; bool raises; };
    const Case cases[] = {
        {"empty text", QString(), 0, false},
        {"blank text", QStringLiteral("   "), 0, false},
        {"no rows", QStringLiteral("[{}]"), 0, false},
        {"no rows with blanks", QStringLiteral(" [ { } ] "), 0, false},
        {"all null row", QStringLiteral("[{\"nome\":null}]"), 0, false},
        {"unknown member skipped", QStringLiteral("[{\"xyz\":1,\"NOME\":\"a\"}]"), 1, false},
        {"unparsable", QStringLiteral("[{\"nome\":"), 0, true},
        {"object", QStringLiteral("{\"nome\":\"a\"}"), 0, true},
        {"element not object", QStringLiteral("[{\"nome\":\"a\"},1]"), 1, true},
        {"bad value", QStringLiteral("[{\"nome\":\"a\"},{\"qtde\":\"x\"}]"), 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto ds = TodosOsTipos();
        Linha(*ds, QStringLiteral("antiga"), 1);
        // Each case starts with one posted row and a pending edit, and both must be discarded.
        ds->Edit();
        ds->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("pendente"));
        bool raised = false;
        try {
            // The text is passed as a JSON string value, which FromJson parses itself.
            TJsonObjectHelper::FromJson(*ds, TJsonObject::CreateString(c.text));
        } catch (const Exception &) {
            raised = true;
        }
        EXPECT_EQ(raised, c.raises);
        // Rows read before a failing element remain, so the non-object and bad-value cases keep
        // one row. An all-null row adds none, and the upper-case "NOME" still matches its field.
        EXPECT_EQ(ds->RecordCount(), c.rows);
        // Whether or not reading raised, the dataset ends in browse mode, not editing.
        EXPECT_EQ(ds->State(), TDataSetState::dsBrowse);
    }
    // An absent value empties it too.
    auto ds = TodosOsTipos();
    Linha(*ds, QStringLiteral("antiga"), 1);
    TJsonObjectHelper::FromJson(*ds, IJsonObject());
    EXPECT_EQ(ds->RecordCount(), 0);
    // The rows may come as a real array as well.
    TJsonObjectHelper::FromJson(*ds, TJsonObject::ParseString(QStringLiteral("[{qtde:2, preco:1.5}]"), false));
    ASSERT_EQ(ds->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(ds->FieldByName(QStringLiteral("PRECO"))->AsFloat(), 1.5);
}

TEST(DataSetJson, ADatasetFieldOfAnObject)
{
    TTela tela;
    auto ds = TodosOsTipos();
    Linha(*ds, QStringLiteral("a"), 1);
    Linha(*ds, QStringLiteral("b"), 2);
    ds->SetRecNo(1);
    tela.sTitulo = QStringLiteral("t");
    tela.cdsGrade = ds.get();
    // Written with all rows as an escaped string, whatever the top call asked for.
    const QString text = TJsonObjectHelper::ToJson(tela, nullptr, true)->AsString();
    // The nested array starts with row a and, once parsed, holds both rows.
    EXPECT_TRUE(text.contains(QStringLiteral("\"cdsGrade\":\"[{\\\"nome\\\":\\\"a\\\"")));
    const IJsonObject parsed = TJsonObject::ParseString(text, true);
    EXPECT_EQ(TJsonObject::ParseString(parsed->GetS(QStringLiteral("cdsGrade")), true)->AsArray()->Length(), 2);

    // Read back into the object: the string clears the member and stops there.
    tela.iDepois = 7;
    TJsonObjectHelper::FromJson(tela, QStringLiteral("{sTitulo:'novo', cdsGrade:'[{}]', iDepois:9}"));
    EXPECT_EQ(tela.sTitulo, QStringLiteral("novo"));
    // The member becomes nullptr instead of the dataset being refilled, so the dataset keeps its
    // two rows. iDepois keeps 7 because reading stopped at cdsGrade.
    EXPECT_EQ(tela.cdsGrade, nullptr);
    EXPECT_EQ(tela.iDepois, 7);
    EXPECT_EQ(ds->RecordCount(), 2);
}
