/*
 * Tests the JSON value model. Object members sit in an AVL tree ordered by name hash, so writing
 * and walking follow descending hash order rather than insertion order. The tests also cover
 * arrays that grow and pad with nulls, the conversions between value kinds, deep cloning and
 * merging, comparison, recursive clearing, placeholder formatting and enumerators. Parse and Names
 * are shared helpers: Parse builds a value from text, and Names collects member names in the order
 * the iterator yields them.
 */
#include "util/json/json_object.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <random>

using namespace ombrexa;

namespace {

IJsonObject Parse(const QString &text)
{
    return TJsonObject::ParseString(text, false);
}

QStringList Names(const IJsonObject &obj)
{
    // Stays empty when First finds no member to start from.
    QStringList names;
    TJsonObjectIter it;
    if (it.First(obj)) {
        do
            names << it.key;
        while (it.Next());
    }
    return names;
}

} // namespace

TEST(JsonModel, HashOfNames)
{
    EXPECT_EQ(TJsonAvlEntry::Hash(QString()), 0u);
    // The expected values fix the hash, and member order depends on it. Names that differ by one
    // in their last character give hashes that differ by one.
    EXPECT_EQ(TJsonAvlEntry::Hash(QStringLiteral("a")), 0x9E370062u);
    EXPECT_EQ(TJsonAvlEntry::Hash(QStringLiteral("b")), 0x9E370063u);
}

TEST(JsonModel, MembersComeInDescendingHashOrderWhateverTheInsertionOrder)
{
    IJsonObject ab = TJsonObject::Create();
    ab->PutI(QStringLiteral("a"), 1);
    ab->PutI(QStringLiteral("b"), 2);
    IJsonObject ba = TJsonObject::Create();
    ba->PutI(QStringLiteral("b"), 2);
    ba->PutI(QStringLiteral("a"), 1);
    // b hashes above a, so it comes first whichever member was put first.
    EXPECT_EQ(Names(ab), (QStringList{"b", "a"}));
    EXPECT_EQ(Names(ba), (QStringList{"b", "a"}));
    EXPECT_EQ(ab->AsString(), QStringLiteral("{\"b\":2,\"a\":1}"));
}

// Many members inserted and deleted in random order keep the order by hash and stay findable.
TEST(JsonModel, TreeKeepsOrderThroughInsertsAndDeletes)
{
    std::mt19937 rng(7);
    QStringList names;
    for (int i = 0; i < 2000; ++i)
        names << QStringLiteral("campo%1").arg(i);
    std::shuffle(names.begin(), names.end(), rng);
    IJsonObject obj = TJsonObject::Create();
    for (const QString &n : names)
        obj->AsObject()->PutS(n, n);
    std::shuffle(names.begin(), names.end(), rng);
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ(obj->AsObject()->Delete(names[i])->AsString(), names[i]);
    EXPECT_EQ(obj->AsObject()->Count(), 1000);
    for (int i = 1000; i < 2000; ++i)
        ASSERT_EQ(obj->AsObject()->GetS(names[i]), names[i]);
    for (int i = 0; i < 1000; ++i)
        ASSERT_FALSE(obj->AsObject()->Exists(names[i]));

    const QStringList walked = Names(obj);
    ASSERT_EQ(walked.size(), 1000);
    for (int i = 1; i < walked.size(); ++i) {
        const quint32 h0 = TJsonAvlEntry::Hash(walked[i - 1]);
        const quint32 h1 = TJsonAvlEntry::Hash(walked[i]);
        // Members run in descending hash order, with equal hashes ordered by ascending name.
        ASSERT_TRUE(h0 > h1 || (h0 == h1 && walked[i - 1] < walked[i]));
    }
    // The AVL iterator also walks backwards: Last gives the final member and Prior steps toward
    // the front.
    TJsonAvlIterator back(obj->AsObject());
    back.Last();
    EXPECT_EQ(back.Current()->name, walked.last());
    back.Prior();
    EXPECT_EQ(back.Current()->name, walked[walked.size() - 2]);
    obj->Clear(true);
    EXPECT_TRUE(obj->AsObject()->IsEmpty());
}

TEST(JsonModel, PuttingTwiceKeepsOneMemberWithTheSecondValue)
{
    IJsonObject obj = TJsonObject::Create();
    IJsonObject first = TJsonObject::CreateInt(1);
    obj->PutO(QStringLiteral("x"), first);
    obj->PutI(QStringLiteral("x"), 2);
    EXPECT_EQ(obj->AsObject()->Count(), 1);
    EXPECT_EQ(obj->GetI(QStringLiteral("x")), 2);
    // Replacing the member drops the object's reference, but the local reference keeps the first
    // value alive.
    EXPECT_EQ(first->AsInteger(), 1); // still alive through our own reference
}

TEST(JsonModel, PutNStoresNullOrTheGivenValue)
{
    IJsonObject obj = TJsonObject::Create();
    obj->PutN(QStringLiteral("n"));
    obj->PutN(QStringLiteral("v"), TJsonObject::CreateString(QStringLiteral("x")));
    EXPECT_TRUE(obj->GetO(QStringLiteral("n"))->IsType(stNull));
    EXPECT_EQ(obj->GetS(QStringLiteral("v")), QStringLiteral("x"));
    // GetN on a missing name returns a null value rather than an empty pointer, so IsType can be
    // called on it.
    EXPECT_TRUE(obj->GetN(QStringLiteral("ausente"))->IsType(stNull));
}

TEST(JsonModel, ConversionsOfEachKind)
{
    struct Case { const char *json; bool b; qint64 i; double d; qint64 c; const char *s; };
    // Number-to-integer conversion rounds half to even: 2.5 gives 2, 3.5 gives 4, 1.5 gives 2 and
    // -2.5 gives -2. Currency is scaled by 10000. A string converts to an integer only when it is
    // whole integer text, so "1.5" gives integer 0 but double 1.5. Empty strings are false, while
    // arrays and objects are true but convert to 0.
    const Case cases[] = {
        {"null", false, 0, 0, 0, ""},
        {"true", true, 1, 1, 10000, "true"},
        {"2.5e0", true, 2, 2.5, 25000, "2.5"},
        {"3.5e0", true, 4, 3.5, 35000, "3.5"},
        {"-2.5e0", true, -2, -2.5, -25000, "-2.5"},
        {"1.5", true, 2, 1.5, 15000, "1.5"},
        {"2.5", true, 2, 2.5, 25000, "2.5"},
        {"7", true, 7, 7, 70000, "7"},
        {"\"12\"", true, 12, 12, 120000, "12"},
        {"\"12a\"", true, 0, 0, 0, "12a"},
        {"\"1.5\"", true, 0, 1.5, 15000, "1.5"},
        {"\"\"", false, 0, 0, 0, ""},
        {"[1]", true, 0, 0, 0, "[1]"},
        {"{}", true, 0, 0, 0, "{}"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        IJsonObject v = Parse(QString::fromUtf8(c.json));
        ASSERT_TRUE(v);
        EXPECT_EQ(v->AsBoolean(), c.b);
        EXPECT_EQ(v->AsInteger(), c.i);
        EXPECT_DOUBLE_EQ(v->AsDouble(), c.d);
        EXPECT_EQ(v->AsCurrency().Scaled(), c.c);
        EXPECT_EQ(v->AsString(), QString::fromUtf8(c.s));
    }
}

TEST(JsonModel, TypedGettersOnStringMembers)
{
    IJsonObject obj = Parse(QStringLiteral("{a:\"12\", b:\"12x\", c:\"1.5\"}"));
    EXPECT_EQ(obj->GetI(QStringLiteral("a")), 12);
    EXPECT_EQ(obj->GetI(QStringLiteral("b")), 0);
    EXPECT_DOUBLE_EQ(obj->GetD(QStringLiteral("c")), 1.5);
    EXPECT_EQ(obj->GetS(QStringLiteral("nada")), QString());
    // GetA on a member that is not an array returns null.
    EXPECT_EQ(obj->GetA(QStringLiteral("a")), nullptr);
}

TEST(JsonModel, ArrayStoresBeyondItsLengthAndGrows)
{
    IJsonObject arr = TJsonObject::Create(stArray);
    EXPECT_EQ(arr->AsArray()->Capacity(), 32);
    // Storing past the end pads the gap with nulls, so index 10 gives length 11.
    arr->AsArray()->PutI(10, 5);
    EXPECT_EQ(arr->AsArray()->Length(), 11);
    EXPECT_EQ(arr->AsJSon(), QStringLiteral("[null,null,null,null,null,null,null,null,null,null,5]"));
    // A negative index is ignored.
    arr->AsArray()->PutI(-1, 1);
    EXPECT_EQ(arr->AsArray()->Length(), 11);

    IJsonObject full = TJsonObject::Create(stArray);
    for (int i = 0; i < 32; ++i)
        full->AsArray()->AddInt(i);
    EXPECT_EQ(full->AsArray()->Capacity(), 32);
    // Inserting into a full array doubles the capacity from 32 to 64.
    full->AsArray()->Insert(0, TJsonObject::CreateInt(-1));
    EXPECT_EQ(full->AsArray()->Capacity(), 64);
    ASSERT_EQ(full->AsArray()->Length(), 33);
    for (int i = 0; i < 33; ++i)
        EXPECT_EQ(full->AsArray()->GetI(i), i - 1);
    arr->AsArray()->PutI(100, 1);
    // A store far past the end grows the capacity to exactly index + 1 instead of doubling it.
    EXPECT_EQ(arr->AsArray()->Capacity(), 101);
}

TEST(JsonModel, ArrayDeleteInsertPack)
{
    IJsonObject arr = Parse(QStringLiteral("[1,2,3]"));
    TJsonArray *a = arr->AsArray();
    EXPECT_EQ(a->Delete(1)->AsInteger(), 2);
    EXPECT_EQ(arr->AsJSon(), QStringLiteral("[1,3]"));
    // Deleting out of range returns an empty pointer.
    EXPECT_FALSE(a->Delete(5));
    // Inserting at 7 in a two-element array pads indexes 2 to 6 with nulls, which gives length 8.
    // The Insert at -1 adds nothing, so Pack removes the nulls and leaves [1,3,9].
    a->Insert(7, TJsonObject::CreateInt(9));
    EXPECT_EQ(a->Length(), 8);
    a->Insert(-1, TJsonObject::CreateInt(9));
    a->Pack();
    EXPECT_EQ(arr->AsJSon(), QStringLiteral("[1,3,9]"));
}

TEST(JsonModel, NamesValuesAndPackOfObject)
{
    IJsonObject obj = TJsonObject::Create();
    obj->AsObject()->PutI(QStringLiteral("a"), 1);
    // Putting an empty IJsonObject stores a null member, which Pack then removes.
    obj->AsObject()->PutO(QStringLiteral("b"), {});
    EXPECT_EQ(obj->AsObject()->GetNames()->AsJSon(), QStringLiteral("[\"b\",\"a\"]"));
    EXPECT_EQ(obj->AsObject()->GetValues()->AsJSon(), QStringLiteral("[null,1]"));
    obj->Pack();
    EXPECT_EQ(obj->AsJSon(), QStringLiteral("{\"a\":1}"));
}

TEST(JsonModel, CloneIsDeepAndNullClonesToNothing)
{
    IJsonObject src = Parse(QStringLiteral("{a:[1,{b:2}],n:null}"));
    IJsonObject copy = src->Clone();
    copy->PutI(QStringLiteral("a[1].b"), 3);
    EXPECT_EQ(src->GetI(QStringLiteral("a[1].b")), 2);
    EXPECT_EQ(copy->GetI(QStringLiteral("a[1].b")), 3);
    // Cloning a null value gives an empty pointer. Inside a clone, a null member stays an empty
    // pointer but is still written as null.
    EXPECT_FALSE(TJsonObject::Create(stNull)->Clone());
    EXPECT_FALSE(copy->AsObject()->GetO(QStringLiteral("n")));
    EXPECT_EQ(copy->AsString(), QStringLiteral("{\"n\":null,\"a\":[1,{\"b\":3}]}"));
}

TEST(JsonModel, Merge)
{
    IJsonObject dst = Parse(QStringLiteral("{a:1, o:{x:1}, l:[1,2]}"));
    // Scalars are replaced, objects are merged member by member, arrays are merged index by index
    // (so [1,2] with [5] gives [5,2]), and new members are added.
    dst->Merge(QStringLiteral("{a:2, o:{y:2}, l:[5], novo:'s'}"));
    EXPECT_EQ(dst->GetI(QStringLiteral("a")), 2);
    EXPECT_EQ(dst->GetI(QStringLiteral("o.x")), 1);
    EXPECT_EQ(dst->GetI(QStringLiteral("o.y")), 2);
    EXPECT_EQ(dst->GetO(QStringLiteral("l"))->AsJSon(), QStringLiteral("[5,2]"));
    EXPECT_EQ(dst->GetS(QStringLiteral("novo")), QStringLiteral("s"));

    IJsonObject other = Parse(QStringLiteral("[1]"));
    const QString before = dst->AsJSon();
    // Merging an array into an object changes nothing.
    dst->Merge(other);
    EXPECT_EQ(dst->AsJSon(), before);

    IJsonObject shared = Parse(QStringLiteral("{z:{k:1}}"));
    IJsonObject byRef = TJsonObject::Create();
    // With true, merged members share the source's instances; with false, they are copies.
    byRef->Merge(shared, true);
    EXPECT_EQ(byRef->GetO(QStringLiteral("z")), shared->GetO(QStringLiteral("z")));
    IJsonObject byCopy = TJsonObject::Create();
    byCopy->Merge(shared, false);
    EXPECT_FALSE(byCopy->GetO(QStringLiteral("z")) == shared->GetO(QStringLiteral("z")));
}

TEST(JsonModel, Compare)
{
    struct Case { const char *a; const char *b; TJsonCompareResult r; };
    const Case cases[] = {
        {"1", "\"1\"", cpEqu}, {"1", "null", cpError}, {"1", "2", cpLess}, {"2.5", "2", cpGreat},
        {"true", "1", cpEqu}, {"\"abc\"", "\"abd\"", cpLess}, {"[1]", "[1]", cpError}, {"{}", "1", cpError},
        {"\"10\"", "9", cpLess}, // compared as text
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(Parse(QString::fromUtf8(c.a))->Compare(QString::fromUtf8(c.b)), c.r);
    }
}

TEST(JsonModel, ClearResetsScalarsAndEmptiesContainers)
{
    IJsonObject obj = Parse(QStringLiteral("{a:{b:1}, s:'x'}"));
    IJsonObject inner = obj->GetO(QStringLiteral("a"));
    IJsonObject s = obj->GetO(QStringLiteral("s"));
    // Clear(true) also empties nested objects and resets scalars, even those still held outside
    // the object.
    obj->Clear(true);
    EXPECT_TRUE(obj->AsObject()->IsEmpty());
    EXPECT_TRUE(inner->AsObject()->IsEmpty());
    EXPECT_EQ(s->AsString(), QString());
}

TEST(JsonModel, Format)
{
    IJsonObject obj = Parse(QStringLiteral("{nome:'Ana', end:{cidade:'Recife'}}"));
    EXPECT_EQ(obj->Format(QStringLiteral("Olá {nome}, de {end.cidade}!"), u'{', u'}'),
              QStringLiteral("Olá Ana, de Recife!"));
    // A placeholder with no closing brace is dropped along with the rest of the template.
    EXPECT_EQ(obj->Format(QStringLiteral("x {nome} y {end"), u'{', u'}'), QStringLiteral("x Ana y "));
}

TEST(JsonModel, EnumeratorWalksValues)
{
    IJsonObject arr = Parse(QStringLiteral("[1,2,3]"));
    TJsonEnumerator e = arr->GetEnumerator();
    qint64 sum = 0;
    while (e.MoveNext())
        sum += e.GetCurrent()->AsInteger();
    EXPECT_EQ(sum, 6);
    IJsonObject obj = Parse(QStringLiteral("{a:1,b:2}"));
    TJsonEnumerator eo = obj->GetEnumerator();
    QList<qint64> seen;
    while (eo.MoveNext())
        seen << eo.GetCurrent()->AsInteger();
    // An object's values come out in member order, so b (2) comes before a (1).
    EXPECT_EQ(seen, (QList<qint64>{2, 1}));
    TJsonEnumerator es = TJsonObject::CreateInt(1)->GetEnumerator();
    // A scalar has nothing to enumerate.
    EXPECT_FALSE(es.MoveNext());
}

TEST(JsonModel, SearchWithGreaterAndLess)
{
    IJsonObject obj = Parse(QStringLiteral("{a:1,c:3}"));
    // Hash order: c (0x..64) before a (0x..62); b (0x..63) falls between.
    EXPECT_EQ(obj->AsObject()->Search(QStringLiteral("b"), 2)->name, QStringLiteral("a"));
    EXPECT_EQ(obj->AsObject()->Search(QStringLiteral("b"), 4)->name, QStringLiteral("c"));
    EXPECT_EQ(obj->AsObject()->Search(QStringLiteral("b"), 1), nullptr);
}
