/*
 * Tests TJsonObject::ParseString both as a text parser and as a path evaluator, and also tests
 * ParseStream and ParseFile. The second argument turns on strict mode and the third lets text
 * follow the value. The trailing arguments (target document, flags, value to store, type and error
 * out-parameter) turn the same call into a get or put against a document. Each case table runs
 * under SCOPED_TRACE so a failure names its input. Written forms are compared through AsJSon, so
 * these expectations also depend on the writer.
 */
#include "util/json/json_object.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QTemporaryDir>

using namespace ombrexa;

namespace {

struct ParseCase {
    const char *text;
    bool lenientOk;
    bool strictOk;
    const char *written; // AsJSon of the lenient result, when it parses
};

// Wraps inner in depth brackets on each side. For example, Nested(2, "1") gives [[1]], which lets
// the depth limit be probed.
QString Nested(int depth, const char *inner)
{
    return QString(depth, u'[') + QString::fromUtf8(inner) + QString(depth, u']');
}

} // namespace

TEST(JsonParser, LenientAndStrictMatrix)
{
    // Lenient mode turns bare words into strings and trims trailing blanks, so True and nullx come
    // back as strings. Strict mode still takes single quotes, comments and trailing commas but
    // refuses bare words. A repeated key keeps its last value, and an unknown escape such as \q
    // drops the backslash.
    const ParseCase cases[] = {
        {"{\"a\":1}", true, true, "{\"a\":1}"},
        {"{a:1}", true, false, "{\"a\":1}"},
        {"{\"a\":texto livre}", true, false, "{\"a\":\"texto livre\"}"},
        {"{'a':'b'}", true, true, "{\"a\":\"b\"}"},
        {"[1,/* bloco */2 // linha\n]", true, true, "[1,2]"},
        {"[1,2,]", true, true, "[1,2]"},
        {"{\"a\":1,}", true, true, "{\"a\":1}"},
        {"[abc def, x]", true, false, "[\"abc def\",\"x\"]"},
        {"uma frase com blanks  ", true, false, "\"uma frase com blanks\""},
        {"True", true, false, "\"True\""},
        {"nullx", true, false, "\"nullx\""},
        {"null", true, true, "null"},
        {"[true,false,null]", true, true, "[true,false,null]"},
        {"\"\\x41\\u00e9\\/\\q\"", true, true, "\"A\\u00e9\\/q\""},
        {"\"abc", false, false, nullptr},
        {"[1,2", false, false, nullptr},
        {"{\"a\":1", false, false, nullptr},
        {"{\"a\" 1}", false, false, nullptr},
        {"{\"a\":1 \"b\":2}", false, false, nullptr},
        {"[1 2]", false, false, nullptr},
        {"/x 1", false, false, nullptr},
        {"[1] /* aberto", false, false, nullptr},
        {"\"\\u12G4\"", false, false, nullptr},
        {"", false, false, nullptr},
        {"   ", false, false, nullptr},
        {"{:1}", false, false, nullptr},
        {"{\"a\":1,\"a\":2}", true, true, "{\"a\":2}"},
    };
    for (const ParseCase &c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        IJsonObject lenient = TJsonObject::ParseString(text, false, false);
        IJsonObject strict = TJsonObject::ParseString(text, true, false);
        EXPECT_EQ(bool(lenient), c.lenientOk);
        EXPECT_EQ(bool(strict), c.strictOk);
        // The lenient result is checked for null first, so a wrong lenientOk fails the test
        // without dereferencing a null result.
        if (lenient && c.written) {
            EXPECT_EQ(lenient->AsJSon(), QString::fromUtf8(c.written));
        }
    }
}

TEST(JsonParser, NumberKinds)
{
    struct Case { const char *text; TJsonType kind; const char *written; };
    // A number without a fraction stays stInt. A fraction of up to four digits gives stCurrency,
    // and five digits or an exponent gives stDouble. An integer too large for the integer type
    // falls back to stDouble and is written as 1E20.
    const Case cases[] = {
        {"12", stInt, "12"}, {"-7", stInt, "-7"}, {"1.25", stCurrency, "1.25"}, {"1.5", stCurrency, "1.5"},
        {"2.", stCurrency, "2"}, {"1.2345", stCurrency, "1.2345"}, {"1.23456", stDouble, "1.23456"},
        {"1e5", stDouble, "100000"}, {"1E20", stDouble, "1E20"}, {"-0.5", stCurrency, "-0.5"},
        {"99999999999999999999", stDouble, "1E20"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        IJsonObject v = TJsonObject::ParseString(QString::fromUtf8(c.text), true, false);
        ASSERT_TRUE(v);
        EXPECT_EQ(v->GetDataType(), c.kind);
        EXPECT_EQ(v->AsJSon(), QString::fromUtf8(c.written));
    }
    // Currency holds four decimal places as a scaled integer: 1.5 times 10000 is 15000.
    EXPECT_EQ(TJsonObject::ParseString(QStringLiteral("1.5"), true)->AsCurrency().Scaled(), 15000);
}

TEST(JsonParser, DepthLimit)
{
    // The scalar counts as a level. 31 arrays around 1 parse, but 32 arrays around 1 do not, while
    // 32 empty arrays do, so the limit sits at 32 nested values.
    EXPECT_TRUE(TJsonObject::ParseString(Nested(31, "1"), true, false));
    EXPECT_FALSE(TJsonObject::ParseString(Nested(32, "1"), true, false));
    EXPECT_TRUE(TJsonObject::ParseString(Nested(32, ""), true, false)); // the innermost holds nothing
    QString objects;
    // Builds 31 nested objects of the form {a: closed by 31 braces. The next check wraps one more
    // level, which must fail.
    for (int i = 0; i < 31; ++i)
        objects += QStringLiteral("{a:");
    objects += u'1' + QString(31, u'}');
    EXPECT_TRUE(TJsonObject::ParseString(objects, false, false));
    EXPECT_FALSE(TJsonObject::ParseString(QStringLiteral("{a:") + objects + u'}', false, false));
    TJsonTokenizerError err = teSuccess;
    // The out-parameter reports teDepth rather than a generic failure when nesting is too deep.
    TJsonObject::ParseString(Nested(40, "1"), false, false, {}, 0, {}, stNull, &err);
    EXPECT_EQ(err, teDepth);
}

TEST(JsonParser, PartialAcceptsTextAfterTheValue)
{
    // With partial set, parsing stops after the first complete value and ignores the rest.
    // JsonValueFromText shows the same behaviour.
    EXPECT_EQ(TJsonObject::ParseString(QStringLiteral("[1] resto"), false, true)->AsJSon(), QStringLiteral("[1]"));
    EXPECT_FALSE(TJsonObject::ParseString(QStringLiteral("[1] resto"), false, false));
    EXPECT_EQ(JsonValueFromText(QStringLiteral("{a:1} x"))->GetI(QStringLiteral("a")), 1);
    // An embedded NUL character counts as text after the value, so a non-partial parse refuses it.
    EXPECT_FALSE(TJsonObject::ParseString(QString::fromUtf8("[1]\0x", 5), false, false));
}

TEST(JsonParser, HostileTextNeverHangsOrCrashes)
{
    // A hundred thousand open brackets must end in the depth error. A flat array of 100001 items
    // has no depth problem and parses in full.
    const QString deep = QString(100000, u'[');
    EXPECT_FALSE(TJsonObject::ParseString(deep, false));
    EXPECT_FALSE(TJsonObject::ParseString(QString(100000, u'{'), false));
    EXPECT_FALSE(TJsonObject::ParseString(QStringLiteral("{a:") + QString(50000, u'('), false));
    const QString longText = QStringLiteral("[") + QStringLiteral("\"x\",").repeated(100000) + QStringLiteral("1]");
    EXPECT_EQ(TJsonObject::ParseString(longText, true)->AsArray()->Length(), 100001);
}

TEST(JsonParser, StreamsAndFiles)
{
    // Builds UTF-16 little-endian bytes behind a byte order mark by following each ASCII byte with
    // a zero. ParseStream has to recognise the encoding from the mark.
    QByteArray utf16("\xFF\xFE", 2);
    for (const char c : QByteArray("{\"a\":\"b\"}")) {
        utf16.append(c);
        utf16.append('\0');
    }
    QBuffer buffer(&utf16);
    buffer.open(QIODevice::ReadOnly);
    EXPECT_EQ(TJsonObject::ParseStream(buffer, true)->GetS(QStringLiteral("a")), QStringLiteral("b"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("v.json"));
    // There is no byte order mark, and the lone byte 0xE9 is not valid UTF-8 here; the expectation
    // shows it read as Latin-1.
    QByteArray latin("{\"n\":\"\xE9\"}");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(latin);
    f.close();
    EXPECT_EQ(TJsonObject::ParseFile(path, true)->GetS(QStringLiteral("n")), QString::fromUtf8("é"));
    EXPECT_FALSE(TJsonObject::ParseFile(dir.filePath(QStringLiteral("nao-existe.json")), true));
}

// ---- paths ----

TEST(JsonPath, Get)
{
    // Paths use dots for members and brackets for indexes. A name starting with a digit, such as
    // 1a, is still a member name.
    IJsonObject doc = TJsonObject::ParseString(
        QStringLiteral("{a:{b:{c:5}}, l:[10,[20,21],{x:'y'}], '1a':7, s:'t'}"), false);
    struct Case { const char *path; const char *written; };
    // An empty bracket reads the last element. Negative, quoted or unclosed indexes, call syntax,
    // a step through a scalar and an empty path all give null. A quoted literal or true evaluates
    // to itself.
    const Case cases[] = {
        {"a.b.c", "5"}, {"l[0]", "10"}, {"l[1][1]", "21"}, {"l[2].x", "\"y\""}, {"l[]", "{\"x\":\"y\"}"},
        {"1a", "7"}, {" a.b", "{\"c\":5}"}, {"a.x.c", nullptr}, {"s.x", nullptr}, {"l[9]", nullptr},
        {"l[-1]", nullptr}, {"l['x']", nullptr}, {"l[0", nullptr}, {"a(1)", nullptr}, {"", nullptr},
        {"'literal'", "\"literal\""}, {"true", "true"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        IJsonObject v = doc->GetO(QString::fromUtf8(c.path));
        if (c.written) {
            ASSERT_TRUE(v);
            EXPECT_EQ(v->AsJSon(), QString::fromUtf8(c.written));
        } else {
            EXPECT_FALSE(v);
        }
    }
    IJsonObject arr = TJsonObject::ParseString(QStringLiteral("[5,6]"), false);
    // On an array, a plain numeric name acts as an index, so 1 reads the second element.
    EXPECT_EQ(arr->GetI(QStringLiteral("1")), 6);
}

TEST(JsonPath, PutCreateDeleteAppend)
{
    struct Case { const char *path; const char *after; };
    // Each put starts from an empty object. Missing steps are created as objects or arrays, as the
    // next step needs. An index past the end pads with null, and an empty bracket appends.
    const Case cases[] = {
        {"a.b", "{\"a\":{\"b\":1}}"},
        {"l[3]", "{\"l\":[null,null,null,1]}"},
        {"l[]", "{\"l\":[1]}"},
        {"l[0].x", "{\"l\":[{\"x\":1}]}"},
        {"l[].x", "{\"l\":[{\"x\":1}]}"},
        {"m[0][1]", "{\"m\":[[null,1]]}"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        IJsonObject doc = TJsonObject::Create();
        doc->PutI(QString::fromUtf8(c.path), 1);
        EXPECT_EQ(doc->AsJSon(), QString::fromUtf8(c.after));
    }

    IJsonObject doc = TJsonObject::ParseString(QStringLiteral("{a:{b:1,c:2}, l:[1,2,3], s:'x'}"), false);
    // Delete returns the removed value, so its integer can still be checked after it has left the
    // document.
    EXPECT_EQ(doc->Delete(QStringLiteral("a.b"))->AsInteger(), 1);
    EXPECT_EQ(doc->GetO(QStringLiteral("a"))->AsJSon(), QStringLiteral("{\"c\":2}"));
    EXPECT_EQ(doc->Delete(QStringLiteral("l[0]"))->AsInteger(), 1);
    EXPECT_EQ(doc->GetO(QStringLiteral("l"))->AsJSon(), QStringLiteral("[2,3]"));
    doc->PutI(QStringLiteral("l[]"), 4);
    EXPECT_EQ(doc->GetO(QStringLiteral("l"))->AsJSon(), QStringLiteral("[2,3,4]"));

    // A put through something that is not a container changes nothing.
    doc->PutI(QStringLiteral("s.y"), 1);
    EXPECT_EQ(doc->GetS(QStringLiteral("s")), QStringLiteral("x"));
    // Strict puts refuse text left after the path.
    IJsonObject v = TJsonObject::ParseString(QStringLiteral("a.c x"), true, false, doc, foPutValue | foCreatePath,
                                             TJsonObject::CreateInt(9));
    EXPECT_FALSE(v);

    // ForcePath creates missing steps and gives the last one the requested type. When the path
    // already exists it returns that value and ignores the type, as the stString call shows.
    IJsonObject forced = doc->ForcePath(QStringLiteral("n.m"), stArray);
    ASSERT_TRUE(forced);
    EXPECT_TRUE(forced->IsType(stArray));
    EXPECT_EQ(doc->ForcePath(QStringLiteral("n.m"), stString), forced);

    // A name step on an array: put appends, get answers the array itself.
    IJsonObject arr = TJsonObject::Create(stArray);
    // Each put through the name x appends to the array, while a numeric name such as 0 overwrites
    // that slot.
    arr->PutI(QStringLiteral("x"), 1);
    arr->PutI(QStringLiteral("x"), 2);
    EXPECT_EQ(arr->AsJSon(), QStringLiteral("[1,2]"));
    EXPECT_EQ(arr->GetO(QStringLiteral("x")), arr);
    arr->PutI(QStringLiteral("0"), 7);
    EXPECT_EQ(arr->AsJSon(), QStringLiteral("[7,2]"));
}

TEST(JsonPath, IndexFarPastTheEndIsRefused)
{
    // Ordinary growth stays; an index millions of slots past the end would allocate gigabytes.
    struct Case { const char *path; int lengthBefore; bool stored; };
    // The refusal counts slots past the current end. From empty, index 1048576 is allowed and
    // 1048577 is not; with three elements, 1048579 is 1048576 past the end and is stored. Refused
    // puts report teEvalInt and change neither the length nor the capacity.
    const Case cases[] = {
        {"l[10]", 0, true},
        {"l[1048576]", 0, true},
        {"l[1048577]", 0, false},
        {"l[1048579]", 3, true},
        {"l[300000000]", 0, false},
        {"l[300000000].x", 0, false},
        {"l[2147483647]", 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        IJsonObject doc = TJsonObject::Create();
        TJsonArray *l = doc->ForcePath(QStringLiteral("l"), stArray)->AsArray();
        for (int i = 0; i < c.lengthBefore; ++i)
            l->AddInt(i);
        TJsonTokenizerError erro = teSuccess;
        IJsonObject v = TJsonObject::ParseString(QString::fromUtf8(c.path), true, false, doc,
                                                 foPutValue | foCreatePath, TJsonObject::CreateInt(9), stNull, &erro);
        if (c.stored) {
            EXPECT_EQ(erro, teSuccess);
            EXPECT_TRUE(v);
            EXPECT_GT(l->Length(), c.lengthBefore);
        } else {
            EXPECT_EQ(erro, teEvalInt);
            EXPECT_FALSE(v);
            EXPECT_EQ(l->Length(), c.lengthBefore);
            // A capacity below 65536 shows that no large reservation happened before the refusal.
            EXPECT_LT(l->Capacity(), 1 << 16);
        }
    }
    // The typed setters go through the same path: nothing stored, nothing grown.
    IJsonObject doc = TJsonObject::Create();
    doc->PutI(QStringLiteral("x[300000000]"), 1);
    // The setter still creates the empty array x; only the far index is dropped.
    ASSERT_TRUE(doc->GetA(QStringLiteral("x")));
    EXPECT_EQ(doc->GetA(QStringLiteral("x"))->Length(), 0);
}
