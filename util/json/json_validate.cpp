/*
 * Checks a JSON value against a tree of rule objects. The rules' "type", "mapping", "sequence",
 * "length", "range", "enum", "required" and "unique" members say what is allowed. Validate first
 * registers every rule that has a "name", from the definition list and then from the rule tree, so
 * any rule can take missing members from a named rule through "inherit". Check then walks the
 * value and the rule together and hands containers to Map and Seq. Each problem goes to the
 * caller's callback with a path such as ".items[2].id", and Map and Seq keep checking after a
 * failed member so one pass can report several errors.
 */
#include "util/json/json_object.h"

#include <QHash>
#include <QSet>

namespace ombrexa {

namespace {

// Rule kinds named by a rule's "type" string; rtMalformed stands for a missing, non-string or
// unknown type.
enum RuleType { rtMalformed, rtStr, rtInt, rtFloat, rtNumber, rtText, rtBool, rtMap, rtSeq, rtScalar, rtAny };

// Inheritance chains longer than this are taken as a loop between rules.
constexpr int kMaxInherit = 32;

// The int, double and currency kinds all count as numbers for "number", "text" and "scalar" rules.
bool IsNumber(TJsonType t)
{
    return t == stDouble || t == stCurrency || t == stInt;
}

// Scalars are numbers, booleans and strings; null, objects and arrays are not.
bool IsScalar(TJsonType t)
{
    return IsNumber(t) || t == stBoolean || t == stString;
}

// Holds the callback, the table of named rules and the nesting depth for one Validate call.
// Register must run for all definitions before Check, so that inheritance lookups can find their
// parents.
class Validator {
public:
    // Keeps only a reference to the callback, so the callback object has to outlive the validator.
    Validator(void *sender, const TJsonValidateCallback &callback) : m_sender(sender), m_callback(callback) {}

    // Reports one error to the callback when there is one and always returns false, so callers can
    // return it directly or assign it to their result flag.
    bool Fail(TJsonValidateError error, const QString &path)
    {
        if (m_callback)
            m_callback(m_sender, error, path);
        return false;
    }

    // A member of a rule, or of the rules it inherits from.
    IJsonObject Member(const IJsonObject &rule, const QString &name) const
    {
        IJsonObject current = rule;
        // Walks at most kMaxInherit rules and stops at the first non-object, so an unresolved or
        // missing "inherit" ends the search with a null result. Example: rule B with inherit "A"
        // and no "type" of its own gets A's "type".
        for (int i = 0; i < kMaxInherit && JsonTypeOf(current) == stObject; ++i) {
            if (IJsonObject found = current->GetO(name))
                return found;
            current = Parent(current);
        }
        return {};
    }

    // Resolves "inherit" by name in the registered table; a non-string or unknown name gives a
    // null parent.
    IJsonObject Parent(const IJsonObject &rule) const
    {
        const IJsonObject inherit = rule->AsObject()->GetO(QStringLiteral("inherit"));
        if (JsonTypeOf(inherit) != stString)
            return {};
        return m_named.value(inherit->AsString());
    }

    RuleType TypeOf(const IJsonObject &rule) const
    {
        static const QHash<QString, RuleType> types = {
            {QStringLiteral("str"), rtStr},     {QStringLiteral("int"), rtInt},       {QStringLiteral("float"), rtFloat},
            {QStringLiteral("number"), rtNumber}, {QStringLiteral("text"), rtText},   {QStringLiteral("bool"), rtBool},
            {QStringLiteral("map"), rtMap},     {QStringLiteral("seq"), rtSeq},       {QStringLiteral("scalar"), rtScalar},
            {QStringLiteral("any"), rtAny}};
        // An inherited "type" counts, so a rule may leave its type to its parent; type names match
        // exactly and case sensitively.
        const IJsonObject type = Member(rule, QStringLiteral("type"));
        if (JsonTypeOf(type) != stString)
            return rtMalformed;
        return types.value(type->AsString(), rtMalformed);
    }

    // Reads a boolean option, inherited ones included. An absent option means false, and a
    // non-boolean one is reported as a malformed rule under the option's name and also reads as
    // false.
    bool Flag(const IJsonObject &rule, const QString &name)
    {
        const IJsonObject flag = Member(rule, name);
        if (!flag)
            return false;
        if (!flag->IsType(stBoolean)) {
            Fail(veRuleMalformated, name);
            return false;
        }
        return flag->AsBoolean();
    }

    // Records named rules and descends into map members and sequence item rules so nested rules
    // can be named too; the depth cap of 64 stops runaway recursion. Because TypeOf follows
    // "inherit", a nested rule whose type comes from a parent is only descended into when that
    // parent was registered earlier.
    void Register(const IJsonObject &rule, int depth = 0)
    {
        if (JsonTypeOf(rule) != stObject || depth > 64)
            return;
        const IJsonObject name = rule->AsObject()->GetO(QStringLiteral("name"));
        // A later rule with the same name replaces an earlier one in the table.
        if (JsonTypeOf(name) == stString)
            m_named.insert(name->AsString(), rule);
        const RuleType type = TypeOf(rule);
        if (type == rtMap) {
            const IJsonObject mapping = Member(rule, QStringLiteral("mapping"));
            TJsonObjectIter it;
            if (it.First(mapping)) {
                do
                    Register(it.val, depth + 1);
                while (it.Next());
            }
        } else if (type == rtSeq) {
            Register(Member(rule, QStringLiteral("sequence")), depth + 1);
        }
    }

    // Applies the "length" bounds to a count. Each bound is read as an integer and reported on its
    // own, so length 3 against min 5 and maxex 3 reports twice: once for 3 < 5 and once for 3 >=
    // 3.
    bool Length(const IJsonObject &rule, qsizetype length, const QString &path)
    {
        const IJsonObject bounds = Member(rule, QStringLiteral("length"));
        if (!bounds)
            return true;
        if (!bounds->IsType(stObject))
            return Fail(veRuleMalformated, path);
        bool ok = true;
        auto test = [&](const char *name, auto failsWith) {
            const IJsonObject limit = bounds->AsObject()->GetO(QLatin1String(name));
            if (limit && failsWith(limit->AsInteger()))
                ok = Fail(veInvalidLength, path);
        };
        test("min", [&](qint64 v) { return length < v; });
        test("max", [&](qint64 v) { return length > v; });
        test("minex", [&](qint64 v) { return length <= v; });
        test("maxex", [&](qint64 v) { return length >= v; });
        return ok;
    }

    // Each bound is compared through the limit's own Compare. min fails when the limit compares
    // greater than the value, and minex fails on equality as well; max and maxex mirror this with
    // less.
    bool Range(const IJsonObject &rule, const IJsonObject &value, const QString &path)
    {
        const IJsonObject bounds = Member(rule, QStringLiteral("range"));
        if (!bounds)
            return true;
        if (!bounds->IsType(stObject))
            return Fail(veRuleMalformated, path);
        bool ok = true;
        auto test = [&](const char *name, std::initializer_list<TJsonCompareResult> failing) {
            const IJsonObject limit = bounds->AsObject()->GetO(QLatin1String(name));
            if (!limit)
                return;
            const TJsonCompareResult r = limit->Compare(value);
            for (const TJsonCompareResult f : failing)
                if (r == f)
                    ok = Fail(veInvalidRange, path);
        };
        test("min", {cpGreat});
        test("max", {cpLess});
        test("minex", {cpGreat, cpEqu});
        test("maxex", {cpLess, cpEqu});
        return ok;
    }

    // The rule a map gives a member name: its own mapping first, then the inherited ones.
    IJsonObject MemberRule(const IJsonObject &rule, const QString &name) const
    {
        IJsonObject current = rule;
        // The nearest rule wins, so a member listed in both a rule and its parent takes the
        // child's rule.
        for (int i = 0; i < kMaxInherit && JsonTypeOf(current) == stObject; ++i) {
            const IJsonObject mapping = current->AsObject()->GetO(QStringLiteral("mapping"));
            if (JsonTypeOf(mapping) == stObject)
                if (IJsonObject found = mapping->AsObject()->GetO(name))
                    return found;
            current = Parent(current);
        }
        return {};
    }

    // Checks a value object in two passes: first each present member against the rule found for
    // its name, then each name mapped anywhere in the inheritance chain for presence.
    bool Map(const IJsonObject &rule, const IJsonObject &value, const QString &path)
    {
        if (value->IsType(stNull))
            return true;
        // A null value passes a map rule, but a value of another non-object kind is reported as a
        // malformed rule, not as a wrong data type.
        if (!value->IsType(stObject))
            return Fail(veRuleMalformated, path);
        bool ok = true;
        TJsonObjectIter it;
        if (it.First(value)) {
            do {
                // Paths grow by dots, so a member "id" of the top value is reported as ".id".
                const QString memberPath = path + u'.' + it.key;
                const IJsonObject memberRule = MemberRule(rule, it.key);
                if (!memberRule)
                    ok = Fail(veUnexpectedField, memberPath);
                else if (!Check(it.val, memberRule, memberPath))
                    ok = false;
            } while (it.Next());
        }
        // Every mapped name must be present whatever its "required" flag says; seen keeps a name
        // mapped in both child and parent from being reported twice.
        QSet<QString> seen;
        IJsonObject current = rule;
        for (int i = 0; i < kMaxInherit && JsonTypeOf(current) == stObject; ++i) {
            const IJsonObject mapping = current->AsObject()->GetO(QStringLiteral("mapping"));
            TJsonObjectIter names;
            if (names.First(mapping)) {
                do {
                    if (seen.contains(names.key))
                        continue;
                    seen.insert(names.key);
                    if (!value->AsObject()->Exists(names.key))
                        ok = Fail(veFieldNotFound, path + u'.' + names.key);
                } while (names.Next());
            }
            current = Parent(current);
        }
        return ok;
    }

    bool Seq(const IJsonObject &rule, const IJsonObject &value, const QString &path)
    {
        // Unlike Map, a null value is not accepted here and is reported as malformed.
        if (!value->IsType(stArray))
            return Fail(veRuleMalformated, path);
        const IJsonObject itemRule = Member(rule, QStringLiteral("sequence"));
        // Without a "sequence" rule the items are not checked at all, and only the array length is
        // tested.
        if (itemRule && !itemRule->IsType(stObject))
            return Fail(veRuleMalformated, path);
        const TJsonArray *items = value->AsArray();
        const auto indexPath = [&](int i) { return path + u'[' + QString::number(i) + u']'; };
        bool ok = true;
        if (itemRule) {
            for (int i = 0; i < items->Length(); ++i)
                if (!Check(items->GetO(i), itemRule, indexPath(i)))
                    ok = false;
            // Whole-item uniqueness compares the items' text from GetS and skips empty texts;
            // every repeat after the first is reported at its own index.
            if (Flag(itemRule, QStringLiteral("unique"))) {
                QSet<QString> texts;
                for (int i = 0; i < items->Length(); ++i) {
                    const QString text = items->GetS(i);
                    if (text.isEmpty())
                        continue;
                    if (texts.contains(text))
                        ok = Fail(veDuplicateEntry, indexPath(i));
                    texts.insert(text);
                }
            }
            // For arrays of maps, each mapped member with its own "unique" flag must have distinct
            // non-empty texts across the elements. Example: two elements with id "7" under path
            // ".list" report ".list[1].id" for the second.
            if (TypeOf(itemRule) == rtMap) {
                const IJsonObject mapping = Member(itemRule, QStringLiteral("mapping"));
                TJsonObjectIter m;
                if (m.First(mapping)) {
                    do {
                        if (!Flag(m.val, QStringLiteral("unique")))
                            continue;
                        QSet<QString> texts;
                        for (int i = 0; i < items->Length(); ++i) {
                            const IJsonObject el = items->GetO(i);
                            if (JsonTypeOf(el) != stObject)
                                continue;
                            const QString text = el->AsObject()->GetS(m.key);
                            if (text.isEmpty())
                                continue;
                            if (texts.contains(text))
                                ok = Fail(veDuplicateEntry, indexPath(i) + u'.' + m.key);
                            texts.insert(text);
                        }
                    } while (m.Next());
                }
            }
        }
        // The length bound is tested, and so reported, only when all items passed.
        return ok && Length(rule, items->Length(), path);
    }

    bool Check(const IJsonObject &value, const IJsonObject &rule, const QString &path)
    {
        // Counts nesting across Check calls. Past 256 levels the value is reported as malformed
        // instead of recursing further, and the counter is restored on both paths.
        if (++m_depth > 256) { // a value that contains itself
            --m_depth;
            return Fail(veRuleMalformated, path);
        }
        const bool ok = CheckValue(value, rule, path);
        --m_depth;
        return ok;
    }

    bool CheckValue(const IJsonObject &value, const IJsonObject &rule, const QString &path)
    {
        const RuleType type = TypeOf(rule);
        if (type == rtMalformed)
            return Fail(veRuleMalformated, path);
        bool ok = true;
        // An absent value fails only under a "required" rule; otherwise it skips the type checks
        // and still goes on to the enum test.
        if (!value) {
            if (Flag(rule, QStringLiteral("required")))
                return Fail(veFieldIsRequired, path);
        } else {
            const TJsonType kind = value->GetDataType();
            // typed reports veInvalidDataType when the kind is not accepted, so the && in each
            // case skips the length and range checks after a type error.
            auto typed = [&](bool accepted) { return accepted || Fail(veInvalidDataType, path); };
            // Both checks report, even when the first one failed.
            auto lengthAndRange = [&] {
                // Length is measured on the value's string form, the same way for str, text and
                // scalar rules.
                const bool lengthOk = Length(rule, value->AsString().size(), path);
                const bool rangeOk = Range(rule, value, path);
                return lengthOk && rangeOk;
            };
            switch (type) {
            case rtStr:
                ok = typed(kind == stString) && lengthAndRange();
                break;
            case rtInt: ok = typed(kind == stInt) && Range(rule, value, path); break;
            case rtFloat: ok = typed(kind == stDouble || kind == stCurrency) && Range(rule, value, path); break;
            case rtNumber: ok = typed(IsNumber(kind)) && Range(rule, value, path); break;
            case rtText:
                ok = typed(IsNumber(kind) || kind == stString) &&
                     lengthAndRange();
                break;
            case rtBool: ok = typed(kind == stBoolean) && Range(rule, value, path); break;
            case rtScalar:
                ok = typed(IsScalar(kind)) && lengthAndRange();
                break;
            // "any" accepts every kind with no further checks.
            case rtAny: break;
            case rtMap: ok = Map(rule, value, path); break;
            case rtSeq: ok = Seq(rule, value, path); break;
            case rtMalformed: break;
            }
        }
        if (!ok)
            return false;
        // The enum test runs only after the earlier checks pass and compares string forms entry by
        // entry; an absent value is compared as an empty QString.
        const IJsonObject allowed = Member(rule, QStringLiteral("enum"));
        if (!allowed)
            return true;
        if (!allowed->IsType(stArray))
            return Fail(veRuleMalformated, path);
        const QString text = value ? value->AsString() : QString();
        for (int i = 0; i < allowed->AsArray()->Length(); ++i)
            if (allowed->AsArray()->GetS(i) == text)
                return true;
        return Fail(veValueNotInEnum, path);
    }

private:
    void *m_sender;
    const TJsonValidateCallback &m_callback;
    // Named rules keyed by their "name", filled by Register and read by Parent.
    QHash<QString, IJsonObject> m_named;
    // Current Check nesting, kept to cap recursion.
    int m_depth = 0;
};

} // namespace

// Definitions are registered before the rules so the rules can inherit from them. A non-object
// definition or rule stops validation at once with an empty path, and the value checked is this
// object itself.
bool TJsonObject::Validate(const IJsonObject &rules, const IJsonObject &defs, void *sender,
                           const TJsonValidateCallback &callback)
{
    Validator validator(sender, callback);
    if (JsonTypeOf(defs) == stArray) {
        const TJsonArray *list = defs->AsArray();
        for (int i = 0; i < list->Length(); ++i) {
            const IJsonObject def = list->GetO(i);
            if (JsonTypeOf(def) != stObject)
                return validator.Fail(veRuleMalformated, QString());
            validator.Register(def);
        }
    }
    if (JsonTypeOf(rules) != stObject)
        return validator.Fail(veRuleMalformated, QString());
    validator.Register(rules);
    return validator.Check(Self(), rules, QString());
}

bool TJsonObject::Validate(const QString &rules, const QString &defs, void *sender,
                           const TJsonValidateCallback &callback)
{
    // Parses both texts with ParseString, then validates exactly as the object overload does.
    return Validate(ParseString(rules, false), ParseString(defs, false), sender, callback);
}

} // namespace ombrexa
