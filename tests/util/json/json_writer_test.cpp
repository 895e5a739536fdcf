/*
 * Tests the text TJsonObject produces: string escaping, number and currency formatting, indented
 * layout, reference cycles, and output to byte streams. The first argument of AsJSon turns on
 * indentation and the second turns on escaping. SaveTo and CalcSize take the same pair, and the
 * byte counts show the escaping form written one byte per character and the raw form as UTF-16.
 */
#include "util/json/json_object.h"
#include "util/json/json_writer.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QLocale>

using namespace ombrexa;

TEST(JsonWriter, EscapesInBothModes)
{
    struct Case { QString text; const char *escaped; QString raw; };
    const QString pair = QString::fromUtf16(u"\U0001F600");
    const Case cases[] = {
        {QStringLiteral("a\nb"), "\"a\\nb\"", QStringLiteral("\"a\nb\"")},
        {QString::fromUtf8("é"), "\"\\u00e9\"", QString::fromUtf8("\"é\"")},
        {QStringLiteral("a/b"), "\"a\\/b\"", QStringLiteral("\"a/b\"")},
        {QString(QChar(0)), "\"\\u0000\"", QStringLiteral("\"\\u0000\"")},
        {QStringLiteral("\""), "\"\\\"\"", QStringLiteral("\"\\\"\"")},
        {QStringLiteral("\\"), "\"\\\\\"", QStringLiteral("\"\\\\\"")},
        {pair, "\"\\ud83d\\ude00\"", QStringLiteral("\"") + pair + QStringLiteral("\"")},
        {QStringLiteral("\t\b\f\r\x01\x7f"), "\"\\t\\b\\f\\r\\u0001\x7f\"", QStringLiteral("\"\t\b\f\r\x01\x7f\"")},
        {QString::fromUtf8("ação€"), "\"a\\u00e7\\u00e3o\\u20ac\"", QString::fromUtf8("\"ação€\"")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.escaped);
        IJsonObject v = TJsonObject::CreateString(c.text);
        EXPECT_EQ(v->AsJSon(false, true), QString::fromLatin1(c.escaped));
        EXPECT_EQ(v->AsJSon(false, false), c.raw);
        // What the escaping writer produces reads back to the same text.
        EXPECT_EQ(TJsonObject::ParseString(v->AsJSon(false, true), true)->AsString(), c.text);
    }
    IJsonObject obj = TJsonObject::Create();
    obj->AsObject()->PutI(QStringLiteral("a\"b"), 1);
    EXPECT_EQ(obj->AsJSon(), QStringLiteral("{\"a\\\"b\":1}"));
}

TEST(JsonWriter, NumberTexts)
{
    struct Case { double value; const char *text; };
    // Doubles get at most 15 significant digits. Exponent form is used below 0.0001 and from 1E15
    // upward, so 123456789012345, with 15 digits, stays plain.
    const Case cases[] = {
        {0.1, "0.1"}, {1e20, "1E20"}, {1.5e-7, "1.5E-7"}, {0, "0"}, {-2.5, "-2.5"}, {100, "100"},
        {123456789012345.0, "123456789012345"}, {1e15, "1E15"}, {0.0001, "0.0001"}, {0.00001, "1E-5"},
        {1.0 / 3, "0.333333333333333"}, {2.0 / 3, "0.666666666666667"}, {1234.5678, "1234.5678"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FloatToJsonText(c.value), QString::fromLatin1(c.text)) << c.text;

    struct CurCase { qint64 scaled; const char *text; };
    // Currency text divides the scaled integer by 10000 and drops trailing zeros, so 25000 becomes
    // 2.5. The smallest qint64 still prints in full with its sign.
    const CurCase currencies[] = {{25000, "2.5"}, {-5000, "-0.5"}, {10000, "1"}, {12345, "1.2345"}, {0, "0"},
                                  {std::numeric_limits<qint64>::min(), "-922337203685477.5808"}};
    for (const CurCase &c : currencies)
        EXPECT_EQ(CurrencyToJsonText(Currency::FromScaled(c.scaled)), QString::fromLatin1(c.text));

    // The machine's decimal separator never leaks into the text.
    const QLocale saved;
    // The Brazilian default uses a comma as its decimal separator. saved is restored so later
    // tests keep their locale.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    EXPECT_EQ(TJsonObject::CreateDouble(0.1)->AsString(), QStringLiteral("0.1"));
    EXPECT_EQ(TJsonObject::CreateCurrency(Currency::FromScaled(25000))->AsString(), QStringLiteral("2.5"));
    QLocale::setDefault(saved);
}

TEST(JsonWriter, IndentedLayout)
{
    IJsonObject obj = TJsonObject::ParseString(QStringLiteral("{\"a\":[1,2]}"), true);
    // Indentation uses CRLF and two spaces per level, but array elements after the first break
    // stay on one line. Empty containers print without breaks.
    EXPECT_EQ(obj->AsJSon(true), QStringLiteral("{\r\n  \"a\": [\r\n    1,2]\r\n}"));
    EXPECT_EQ(TJsonObject::Create(stObject)->AsJSon(true), QStringLiteral("{}"));
    EXPECT_EQ(TJsonObject::Create(stArray)->AsJSon(true), QStringLiteral("[]"));
}

TEST(JsonWriter, CyclesAreLeftOut)
{
    IJsonObject arr = TJsonObject::Create(stArray);
    // The array now holds itself. The writer leaves the repeated container out instead of
    // recursing, which gives [1].
    arr->AsArray()->AddInt(1);
    arr->AsArray()->Add(arr);
    EXPECT_EQ(arr->AsJSon(), QStringLiteral("[1]"));
    arr->AsArray()->Clear(); // breaks the reference cycle

    IJsonObject parent = TJsonObject::Create();
    IJsonObject child = TJsonObject::Create();
    parent->PutO(QStringLiteral("filho"), child);
    child->PutO(QStringLiteral("pai"), parent);
    child->PutI(QStringLiteral("n"), 1);
    EXPECT_EQ(parent->AsString(), QStringLiteral("{\"filho\":{\"n\":1}}"));
    // CalcSize predicts the length of the unindented, unescaped text, with the cycle already left
    // out.
    EXPECT_EQ(parent->CalcSize(false, false), parent->AsString().size());
    child->Clear();
}

TEST(JsonWriter, StreamsAndSizes)
{
    IJsonObject v = TJsonObject::ParseString(QString::fromUtf8("{\"s\":\"é\"}"), true);
    QBuffer ansi;
    ansi.open(QIODevice::ReadWrite);
    // SaveTo returns the bytes written. The escaped text is 14 ASCII bytes, while the raw text is
    // 9 UTF-16 units or 18 bytes, with é as unit 6 at byte 12.
    EXPECT_EQ(v->SaveTo(ansi, false, true), 14);
    EXPECT_EQ(ansi.data(), QByteArray("{\"s\":\"\\u00e9\"}"));

    QBuffer wide;
    wide.open(QIODevice::ReadWrite);
    EXPECT_EQ(v->SaveTo(wide, false, false), 18);
    EXPECT_EQ(wide.data().left(4), QByteArray("{\0\"\0", 4));
    EXPECT_EQ(static_cast<uchar>(wide.data()[12]), 0xE9u);
    EXPECT_EQ(v->CalcSize(false, true), 14);
}
