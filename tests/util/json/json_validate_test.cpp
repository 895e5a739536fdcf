/*
 * Runs Validate against rule texts and checks both the overall result and each error the callback
 * reports with its path. Validar parses the value, passes the rules and optional named
 * definitions, and collects the callback's reports in order. The second test calls Validate with
 * rules alone.
 */
#include "util/json/json_object.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ombrexa;

namespace {

// Holds one callback report. Defaulted equality lets whole vectors of reports be compared, and
// operator<< prints them when they differ.
struct Reported {
    TJsonValidateError error;
    QString path;
    bool operator==(const Reported &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Reported &r)
{
    return os << int(r.error) << " at '" << r.path.toStdString() << "'";
}

struct Outcome {
    bool ok;
    std::vector<Reported> errors;
};

Outcome Validar(const char *value, const char *rules, const char *defs = "")
{
    Outcome out;
    // Its address goes in as the opaque sender and must come back unchanged in every callback.
    int sender = 0;
    // The value is parsed in lenient mode, so unquoted keys and bare words are accepted.
    IJsonObject v = TJsonObject::ParseString(QString::fromUtf8(value), false);
    out.ok = v->Validate(QString::fromUtf8(rules), QString::fromUtf8(defs), &sender,
                         [&](void *s, TJsonValidateError e, const QString &p) {
                             EXPECT_EQ(s, &sender);
                             out.errors.push_back({e, p});
                         });
    return out;
}

} // namespace

TEST(JsonValidate, ErrorsAndPaths)
{
    struct Case {
        const char *name, *value, *rules, *defs;
        bool ok;
        std::vector<Reported> errors;
    };
    // Paths are empty for the root, add .name for a member and [i] for an element, so a duplicate
    // member in the third element reports [2].k. Rules that are not an object, lack a type or name
    // an unknown one report veRuleMalformated at the root. Inherit pulls a named rule from defs,
    // and a rule inheriting itself is reported as malformed. Null passes a map rule, and enum
    // entries compare as text, so 2 matches '2'.
    const Case cases[] = {
        {"string ok", "'abc'", "{type:str}", "", true, {}},
        {"wrong type", "1", "{type:str}", "", false, {{veInvalidDataType, ""}}},
        {"unknown type", "1", "{type:inteiro}", "", false, {{veRuleMalformated, ""}}},
        {"no type", "1", "{}", "", false, {{veRuleMalformated, ""}}},
        {"rules not an object", "1", "[1]", "", false, {{veRuleMalformated, ""}}},
        {"missing member", "{a:1}", "{type:map, mapping:{a:{type:int}, b:{type:int}}}", "", false,
         {{veFieldNotFound, ".b"}}},
        {"missing member not required", "{}", "{type:map, mapping:{b:{type:int, required:false}}}", "", false,
         {{veFieldNotFound, ".b"}}},
        {"unexpected member", "{a:1, x:2}", "{type:map, mapping:{a:{type:int}}}", "", false,
         {{veUnexpectedField, ".x"}}},
        {"map null passes", "null", "{type:map, mapping:{a:{type:int}}}", "", true, {}},
        {"duplicate", "['a','b','a']", "{type:seq, sequence:{type:str, unique:true}}", "", false,
         {{veDuplicateEntry, "[2]"}}},
        {"duplicate member", "[{k:1},{k:2},{k:1}]",
         "{type:seq, sequence:{type:map, mapping:{k:{type:int, unique:true}}}}", "", false,
         {{veDuplicateEntry, "[2].k"}}},
        {"element path", "[1,'x']", "{type:seq, sequence:{type:int}}", "", false, {{veInvalidDataType, "[1]"}}},
        {"enum", "'c'", "{type:str, enum:['a','b']}", "", false, {{veValueNotInEnum, ""}}},
        {"enum as text", "2", "{type:int, enum:['1','2']}", "", true, {}},
        {"length minex", "'abc'", "{type:str, length:{minex:3}}", "", false, {{veInvalidLength, ""}}},
        {"length max", "[1,2,3]", "{type:seq, sequence:{type:int}, length:{max:2}}", "", false,
         {{veInvalidLength, ""}}},
        {"range", "5", "{type:int, range:{min:1, max:4}}", "", false, {{veInvalidRange, ""}}},
        {"range maxex", "4", "{type:number, range:{maxex:4}}", "", false, {{veInvalidRange, ""}}},
        {"range error compares nothing", "5", "{type:int, range:{max:null}}", "", true, {}},
        {"bad flag", "['a']", "{type:seq, sequence:{type:str, unique:'sim'}}", "", true,
         {{veRuleMalformated, "unique"}}},
        {"inherit", "{a:1}", "{inherit:base}", "[{name:base, type:map, mapping:{a:{type:int}}}]", true, {}},
        {"inherit mapping", "{a:1}", "{type:map, inherit:base, mapping:{b:{type:int}}}",
         "[{name:base, type:map, mapping:{a:{type:int}}}]", false, {{veFieldNotFound, ".b"}}},
        {"defs element not object", "1", "{type:int}", "[1]", false, {{veRuleMalformated, ""}}},
        {"inherit loop", "1", "{name:x, inherit:x}", "", false, {{veRuleMalformated, ""}}},
        {"scalar", "true", "{type:scalar}", "", true, {}},
        {"any", "[{}]", "{type:any}", "", true, {}},
        {"seq of non-array", "1", "{type:seq}", "", false, {{veRuleMalformated, ""}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome out = Validar(c.value, c.rules, c.defs);
        EXPECT_EQ(out.ok, c.ok);
        EXPECT_EQ(out.errors, c.errors);
    }
}

TEST(JsonValidate, WithoutCallback)
{
    IJsonObject v = TJsonObject::ParseString(QStringLiteral("{a:'x'}"), false);
    // Without a callback, Validate still returns the overall verdict.
    EXPECT_FALSE(v->Validate(QStringLiteral("{type:map, mapping:{a:{type:int}}}")));
    EXPECT_TRUE(v->Validate(QStringLiteral("{type:map, mapping:{a:{type:str}}}")));
}
