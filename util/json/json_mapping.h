/*
 * Maps C++ objects to IJsonObject trees and back through per-type TJsonMapping specialisations
 * chosen at compile time, with TJsonRttiContext dispatching each value and first consulting its
 * typeid-keyed registry. A class lists its members in a static JsonFields function, which
 * JsonFieldsOf runs once to build a vector of type-erased write and read closures. Held by value,
 * such a class is written as a record. Held by pointer, it goes through TJsonClassMapping, which
 * records each instance in an index object shared by one ToJson run and uses the context's
 * in-progress set to leave out members leading back into an unfinished instance. TJsonObjectHelper
 * is the entry point and creates the index and, when none is given, the context.
 */
#pragma once

// Object-to-JSON mapping. A transfer class lists its members once, beside their declarations:
//
//     class TPedidoLogin {
//     public:
//         QString sUsuario;
//         qint32 iEmpresa = 0;
//         TDateTime dDataHora = 0;
//         std::unique_ptr<TEndereco> oEndereco;
//         OMBREXA_JSON_FIELDS(TPedidoLogin) {
//             OMBREXA_JSON_FIELD(sUsuario)
//             OMBREXA_JSON_FIELD(iEmpresa)
//             OMBREXA_JSON_DATETIME(dDataHora)
//             OMBREXA_JSON_FIELD(oEndereco)
//             OMBREXA_JSON_INHERIT(TBase)   // the base's members come after the class's own
//         }
//     };
//
// The JSON keys are the member names exactly as spelled. A registered type held by value is written as a record
// (every member, nothing left out); held by pointer (raw, unique or shared) it is an object of its own: an instance
// reached twice in one run becomes one shared JSON value, a member leading back into an instance still being
// written is left out, and text or variant members holding exactly "NaoGerarJson" are left out. Raw pointers do not
// own: reading clears them (null, true) or leaves an object member unread, since no owner exists for a new
// instance; use unique_ptr or shared_ptr for members that are read back.

#include "platform/core/datetime.h"
#include "util/json/json_conversions.h"
#include "util/json/json_object.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QVariant>

#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace ombrexa {

class TJsonRttiContext;

// A TDateTime member registered as a date-time (TDateTime itself is a plain day count).
struct TJsonDateTime {
    // Wrapping the day count gives it its own mapping, so it is written as Unix milliseconds and
    // not through the mapping of the plain TDateTime type.
    TDateTime value = 0;
};

// One registered member: how to write it, read it, and whether it is left out ("NaoGerarJson").
struct TJsonField {
    QString name;
    // Gets the owner as a void pointer and casts it back to the registering class; the index is
    // passed down so pointer members share instances.
    std::function<IJsonObject(TJsonRttiContext &, const void *owner, const IJsonObject &index)> write;
    std::function<bool(TJsonRttiContext &, const IJsonObject &json, void *owner)> read;
    // Empty for members other than QString and QVariant, so callers test it before calling it.
    std::function<bool(const void *owner)> naoGerarJson;
};

template <class T>
class TJsonFields {
public:
    template <class M>
    void Field(const char *name, M T::*member);
    void DateTime(const char *name, TDateTime T::*member);
    template <class B>
    void Inherit();
    // Instances of the class are written but never read.
    void NaoLer() { m_readable = false; }

    const std::vector<TJsonField> &Fields() const { return m_fields; }
    bool Readable() const { return m_readable; }

private:
    std::vector<TJsonField> m_fields;
    // When false, TJsonClassMapping::FromJson returns success without reading any member.
    bool m_readable = true;
};

// The block that follows the macro becomes the body of JsonFields, and its parameter r is what the
// FIELD, DATETIME and INHERIT macros call into; JsonSelf lets those macros name the member pointer
// without repeating the class.
#define OMBREXA_JSON_FIELDS(Class)                                                                                    \
    using JsonSelf = Class;                                                                                            \
    static void JsonFields(::ombrexa::TJsonFields<Class> &r)
#define OMBREXA_JSON_FIELD(member) r.Field(#member, &JsonSelf::member);
#define OMBREXA_JSON_DATETIME(member) r.DateTime(#member, &JsonSelf::member);
#define OMBREXA_JSON_INHERIT(Base) r.template Inherit<Base>();

template <class T>
const TJsonFields<T> &JsonFieldsOf()
{
    // The function-local static runs the class's JsonFields only on the first use for each T;
    // every later writer and reader shares the same vector.
    static const TJsonFields<T> fields = [] {
        TJsonFields<T> r;
        T::JsonFields(r);
        return r;
    }();
    return fields;
}

template <class T, class = void>
struct HasJsonFields : std::false_type {};
// True exactly when T declares a member named JsonFields, which is what selects the record mapping
// and the class rule for T.
template <class T>
struct HasJsonFields<T, std::void_t<decltype(&T::JsonFields)>> : std::true_type {};

// How one C++ type is written and read. Specialised below per kind; a type without one does not compile.
template <class T, class = void>
struct TJsonMapping;

// How instances of a class held by pointer are written and read: by their registered members, unless a class
// provides its own (the client dataset does).
template <class T, class = void>
struct TJsonClassMapping {
    // The default rule ignores the last argument; only a class providing its own rule uses it.
    static IJsonObject ToJson(TJsonRttiContext &ctx, const T *obj, const IJsonObject &index, bool somenteLinhaDataSet);
    static bool FromJson(TJsonRttiContext &ctx, const IJsonObject &json, T &obj);
    // Both the unique_ptr reader and TJsonObjectHelper::FromJson create instances through this, so
    // a class with its own rule can change how they are made.
    static std::unique_ptr<T> New() { return std::make_unique<T>(); }
};

using TJsonSerialToJson = std::function<IJsonObject(TJsonRttiContext &, const void *value, const IJsonObject &index)>;
using TJsonSerialFromJson = std::function<bool(TJsonRttiContext &, const IJsonObject &json, void *value)>;

class TJsonRttiContext {
public:
    // Registers the writers and readers of Boolean, date-time and GUID values.
    TJsonRttiContext();

    // Keyed by the exact static type, so an entry for a type takes priority over its TJsonMapping
    // while a derived type does not match it.
    std::unordered_map<std::type_index, TJsonSerialToJson> SerialToJson;
    std::unordered_map<std::type_index, TJsonSerialFromJson> SerialFromJson;

    template <class T>
    IJsonObject ToJson(const T &value, const IJsonObject &index)
    {
        if (const auto it = SerialToJson.find(typeid(T)); it != SerialToJson.end())
            return it->second(*this, &value, index);
        return TJsonMapping<T>::ToJson(*this, value, index);
    }

    template <class T>
    bool FromJson(const IJsonObject &json, T &value)
    {
        if (const auto it = SerialFromJson.find(typeid(T)); it != SerialFromJson.end())
            return it->second(*this, json, &value);
        return TJsonMapping<T>::FromJson(*this, json, value);
    }

    // The class rule's bookkeeping for one run: instances being written are left out where reached again.
    bool Building(const void *instance) const { return m_building.contains(instance); }
    void Begin(const void *instance) { m_building.insert(instance); }
    void End(const void *instance) { m_building.remove(instance); }
    // Set by WriteInstance; each place that writes a member or element must call TakeLeftOut right
    // after, which clears the flag, so it drops exactly that one value and never the next.
    void MarkLeftOut() { m_leftOut = true; }
    bool TakeLeftOut()
    {
        const bool v = m_leftOut;
        m_leftOut = false;
        return v;
    }

private:
    // Holds addresses only, without the type: a pointer to a base subobject at the address of an
    // instance still being written is also treated as in progress.
    QSet<const void *> m_building;
    bool m_leftOut = false;
};

class TJsonObjectHelper {
public:
    // The object as JSON; a client dataset gives only its current row with SomenteLinhaDataSet.
    template <class T>
    static IJsonObject ToJson(const T &obj, TJsonRttiContext *ctx = nullptr, bool SomenteLinhaDataSet = false)
    {
        // The local context is used only when none is given; each call creates a fresh index
        // object, so instances are shared only within one call.
        TJsonRttiContext local;
        return TJsonClassMapping<T>::ToJson(ctx ? *ctx : local, &obj, TJsonObject::Create(stObject),
                                            SomenteLinhaDataSet);
    }

    // Fills an existing instance; what fails to read leaves the fields from there on as they were.
    template <class T>
    static void FromJson(T &obj, const IJsonObject &json, TJsonRttiContext *ctx = nullptr)
    {
        TJsonRttiContext local;
        // The success flag is dropped; reading stops at the first member that fails, and the
        // members after it keep their earlier values.
        TJsonClassMapping<T>::FromJson(ctx ? *ctx : local, json, obj);
    }
    template <class T>
    static void FromJson(T &obj, const QString &text, TJsonRttiContext *ctx = nullptr)
    {
        FromJson(obj, JsonValueFromText(text), ctx);
    }

    // A new instance read from JSON.
    template <class T>
    static std::unique_ptr<T> FromJson(const IJsonObject &json, TJsonRttiContext *ctx = nullptr)
    {
        // The instance is returned even when reading fails partway, holding whatever members were
        // read before the failure.
        std::unique_ptr<T> obj = TJsonClassMapping<T>::New();
        FromJson(*obj, json, ctx);
        return obj;
    }
    template <class T>
    static std::unique_ptr<T> FromJson(const QString &text, TJsonRttiContext *ctx = nullptr)
    {
        return FromJson<T>(JsonValueFromText(text), ctx);
    }
};

// ---- shared pieces of the kinds -------------------------------------------------------------------------------

namespace json_detail {

// A text read as JSON again, when it holds something other than text ("12" read into a number).
IJsonObject Reparsed(const IJsonObject &json);
bool ReadDateTime(const IJsonObject &json, TDateTime &value);
QString InstanceKey(const void *instance, const std::type_info &type);

template <class T>
bool ReadInteger(TJsonRttiContext &ctx, const IJsonObject &json, T &value)
{
    // Both integers and Booleans are taken through AsInteger and then range-checked for T, so
    // 40000 read into a qint16 (maximum 32767) fails and leaves value unchanged.
    switch (JsonTypeOf(json)) {
    case stBoolean:
    case stInt: {
        const qint64 v = json->AsInteger();
        if constexpr (std::is_signed_v<T>) {
            if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max())
                return false;
        } else {
            // Negative values are rejected before the unsigned comparison, so -1 fails for quint32
            // instead of wrapping to its maximum.
            if (v < 0 || static_cast<quint64>(v) > std::numeric_limits<T>::max())
                return false;
        }
        value = static_cast<T>(v);
        return true;
    }
    case stString:
        // The text "12" is parsed into the integer 12 and read again through the context, so a
        // registered reader for T would also apply.
        if (const IJsonObject again = Reparsed(json))
            return ctx.FromJson(again, value);
        return false;
    default:
        return false;
    }
}

template <class T>
IJsonObject WriteRecord(TJsonRttiContext &ctx, const T &value, const IJsonObject &index)
{
    // Records are not entered in the index and skip the NaoGerarJson check, but a pointer member
    // leading back into an instance in progress is still dropped through the left-out flag.
    IJsonObject obj = TJsonObject::Create(stObject);
    for (const TJsonField &f : JsonFieldsOf<T>().Fields()) {
        IJsonObject member = f.write(ctx, &value, index);
        // Checked after every member, even one that writes normally, so the flag never carries
        // over to another member.
        if (!ctx.TakeLeftOut())
            obj->AsObject()->PutO(f.name, member);
    }
    return obj;
}

template <class T>
bool ReadFields(TJsonRttiContext &ctx, const IJsonObject &json, T &value)
{
    // Expects an object; TJsonObject's GetO result for each name goes to that member's reader as
    // it is, and the loop stops at the first member that fails.
    for (const TJsonField &f : JsonFieldsOf<T>().Fields())
        if (!f.read(ctx, json->AsObject()->GetO(f.name), &value))
            return false;
    return true;
}

template <class E, class List>
IJsonObject WriteList(TJsonRttiContext &ctx, const List &list, const IJsonObject &index)
{
    IJsonObject arr = TJsonObject::Create(stArray);
    for (const E &item : list) {
        IJsonObject el = ctx.ToJson(item, index);
        if (!ctx.TakeLeftOut())
            arr->AsArray()->Add(el);
    }
    return arr;
}

template <class E, class List>
bool ReadList(TJsonRttiContext &ctx, const IJsonObject &json, List &list)
{
    // Cleared first, so a failed read leaves the list empty rather than holding its old content;
    // null reads as an empty list.
    list.clear();
    const TJsonType kind = JsonTypeOf(json);
    if (kind == stNull)
        return true;
    List items;
    // A single value that is not an array becomes a one-element list, so 5 read into
    // std::vector<int> gives {5}.
    if (kind != stArray) {
        E item{};
        if (!ctx.FromJson(json, item))
            return false;
        items.push_back(std::move(item));
    } else {
        const TJsonArray *arr = json->AsArray();
        for (int i = 0; i < arr->Length(); ++i) {
            // The element type must be default-constructible; elements are collected apart and
            // moved into the list only when all of them succeed.
            E item{};
            if (!ctx.FromJson(arr->GetO(i), item))
                return false;
            items.push_back(std::move(item));
        }
    }
    list = std::move(items);
    return true;
}

template <class T>
IJsonObject WriteInstance(TJsonRttiContext &ctx, const T *obj, const IJsonObject &index)
{
    // A null pointer is not flagged as left out, so its empty handle is still put under the
    // member's key.
    if (!obj)
        return {};
    // Cycles are left out here before reaching the class rule; an instance reached again after it
    // has finished is shared through the index instead.
    if (ctx.Building(obj)) {
        ctx.MarkLeftOut();
        return {};
    }
    return TJsonClassMapping<T>::ToJson(ctx, obj, index, false);
}

} // namespace json_detail

// ---- kinds ----------------------------------------------------------------------------------------------------

template <>
struct TJsonMapping<bool> {
    static IJsonObject ToJson(TJsonRttiContext &, bool value, const IJsonObject &)
    {
        return TJsonObject::CreateBoolean(value);
    }
    static bool FromJson(TJsonRttiContext &ctx, const IJsonObject &json, bool &value)
    {
        switch (JsonTypeOf(json)) {
        case stBoolean: value = json->AsBoolean(); return true;
        // Any nonzero integer reads as true.
        case stInt: value = json->AsInteger() != 0; return true;
        case stString:
            if (const IJsonObject again = json_detail::Reparsed(json))
                return ctx.FromJson(again, value);
            return false;
        default: return false;
        }
    }
};

template <class T>
struct TJsonMapping<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
                                        (sizeof(T) < 8 || std::is_signed_v<T>)>> {
    static IJsonObject ToJson(TJsonRttiContext &, T value, const IJsonObject &)
    {
        return TJsonObject::CreateInt(static_cast<qint64>(value));
    }
    static bool FromJson(TJsonRttiContext &ctx, const IJsonObject &json, T &value)
    {
        // Only signed 64-bit types reach this branch; a text is converted with toLongLong without
        // reparsing, and Booleans are not accepted.
        if constexpr (sizeof(T) == 8) {
            // 64-bit integers: a JSON integer or a text holding one.
            if (JsonTypeOf(json) == stInt) {
                value = json->AsInteger();
                return true;
            }
            if (JsonTypeOf(json) != stString)
                return false;
            bool ok = false;
            const qint64 v = json->AsString().toLongLong(&ok);
            if (ok)
                value = v;
            return ok;
        } else {
            // Read into a local so that value stays unchanged on failure.
            T v{};
            if (!json_detail::ReadInteger(ctx, json, v))
                return false;
            value = v;
            return true;
        }
    }
};

template <class T>
struct TJsonMapping<T, std::enable_if_t<std::is_enum_v<T>>> {
    using U = std::underlying_type_t<T>;
    static IJsonObject ToJson(TJsonRttiContext &, T value, const IJsonObject &)
    {
        return TJsonObject::CreateInt(static_cast<qint64>(static_cast<U>(value)));
    }
    static bool FromJson(TJsonRttiContext &ctx, const IJsonObject &json, T &value)
    {
        U v{};
        // Any integer in range of the underlying type is accepted, whether or not it names an
        // enumerator.
        if (!json_detail::ReadInteger(ctx, json, v))
            return false;
        value = static_cast<T>(v);
        return true;
    }
};

// 8-bit and 16-bit characters: a text of exactly one character.
template <>
struct TJsonMapping<char> {
    static IJsonObject ToJson(TJsonRttiContext &, char value, const IJsonObject &)
    {
        // The character is written as a Latin-1 code point.
        return TJsonObject::CreateString(QString(QLatin1Char(value)));
    }
    static bool FromJson(TJsonRttiContext &, const IJsonObject &json, char &value)
    {
        if (JsonTypeOf(json) != stString || json->AsString().size() != 1)
            return false;
        // toLatin1 yields 0 for a character above U+00FF.
        value = json->AsString().at(0).toLatin1();
        return true;
    }
};

template <>
struct TJsonMapping<QChar> {
    static IJsonObject ToJson(TJsonRttiContext &, QChar value, const IJsonObject &)
    {
        return TJsonObject::CreateString(QString(value));
    }
    static bool FromJson(TJsonRttiContext &, const IJsonObject &json, QChar &value)
    {
        if (JsonTypeOf(json) != stString || json->AsString().size() != 1)
            return false;
        value = json->AsString().at(0);
        return true;
    }
};

template <class T>
struct TJsonMapping<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static IJsonObject ToJson(TJsonRttiContext &, T value, const IJsonObject &)
    {
        return TJsonObject::CreateDouble(static_cast<double>(value));
    }
    static bool FromJson(TJsonRttiContext &ctx, const IJsonObject &json, T &value)
    {
        switch (JsonTypeOf(json)) {
        case stDouble:
        case stCurrency:
        // Integers and currency values are also accepted through AsDouble.
        case stInt: value = static_cast<T>(json->AsDouble()); return true;
        case stString:
            if (const IJsonObject again = json_detail::Reparsed(json))
                return ctx.FromJson(again, value);
            return false;
        default: return false;
        }
    }
};

template <>
struct TJsonMapping<Currency> {
    static IJsonObject ToJson(TJsonRttiContext &, Currency value, const IJsonObject &)
    {
        return TJsonObject::CreateCurrency(value);
    }
    static bool FromJson(TJsonRttiContext &ctx, const IJsonObject &json, Currency &value)
    {
        switch (JsonTypeOf(json)) {
        case stDouble:
        case stCurrency:
        case stInt: value = json->AsCurrency(); return true;
        case stString:
            if (const IJsonObject again = json_detail::Reparsed(json))
                return ctx.FromJson(again, value);
            return false;
        default: return false;
        }
    }
};

template <>
struct TJsonMapping<QString> {
    static IJsonObject ToJson(TJsonRttiContext &, const QString &value, const IJsonObject &)
    {
        return TJsonObject::CreateString(value);
    }
    static bool FromJson(TJsonRttiContext &, const IJsonObject &json, QString &value)
    {
        const TJsonType kind = JsonTypeOf(json);
        if (kind == stObject || kind == stArray)
            return false;
        // Numbers and Booleans are read through AsString; null gives an empty string, and only
        // objects and arrays fail.
        value = kind == stNull ? QString() : json->AsString();
        return true;
    }
};

template <>
struct TJsonMapping<QVariant> {
    static IJsonObject ToJson(TJsonRttiContext &, const QVariant &value, const IJsonObject &)
    {
        // May raise EConvertError for a variant type that JsonValueFromVariant does not know.
        return JsonValueFromVariant(value);
    }
    static bool FromJson(TJsonRttiContext &, const IJsonObject &json, QVariant &value)
    {
        // Null, objects and arrays fail, so a member holding null cannot be read back into a
        // variant.
        switch (JsonTypeOf(json)) {
        case stBoolean: value = json->AsBoolean(); return true;
        case stDouble: value = json->AsDouble(); return true;
        case stCurrency: value = QVariant::fromValue(json->AsCurrency()); return true;
        case stInt: value = json->AsInteger(); return true;
        case stString: value = json->AsString(); return true;
        default: return false;
        }
    }
};

// Milliseconds since 1970-01-01 UTC; read from them, from ISO 8601 text or from the short date-time format.
template <>
struct TJsonMapping<TJsonDateTime> {
    static IJsonObject ToJson(TJsonRttiContext &, const TJsonDateTime &value, const IJsonObject &)
    {
        return TJsonObject::CreateInt(DateTimeToUnixMs(value.value));
    }
    static bool FromJson(TJsonRttiContext &, const IJsonObject &json, TJsonDateTime &value)
    {
        return json_detail::ReadDateTime(json, value.value);
    }
};

template <>
struct TJsonMapping<QDateTime> {
    static IJsonObject ToJson(TJsonRttiContext &ctx, const QDateTime &value, const IJsonObject &index)
    {
        // An invalid value is written as day 0 through the date-time mapping.
        if (!value.isValid())
            return ctx.ToJson(TJsonDateTime{0}, index);
        // A UTC or offset value gives its milliseconds directly; a local one goes through the day
        // count and so through the zone rules.
        if (value.timeSpec() != Qt::LocalTime)
            return TJsonObject::CreateInt(value.toMSecsSinceEpoch());
        return ctx.ToJson(TJsonDateTime{ToDateTime(value)}, index);
    }
    static bool FromJson(TJsonRttiContext &ctx, const IJsonObject &json, QDateTime &value)
    {
        TJsonDateTime dt;
        if (!ctx.FromJson(json, dt))
            return false;
        // Every form that the date-time mapping reads is accepted, so integer milliseconds, ISO
        // 8601 text and the short formats all work here.
        value = FromDateTime(dt.value);
        return true;
    }
};

// A date without time is a day count, written as a Double.
template <>
struct TJsonMapping<QDate> {
    static IJsonObject ToJson(TJsonRttiContext &, const QDate &value, const IJsonObject &)
    {
        // An invalid date is written as 0.
        return TJsonObject::CreateDouble(value.isValid() ? ToDateTime(value) : 0.0);
    }
    static bool FromJson(TJsonRttiContext &ctx, const IJsonObject &json, QDate &value)
    {
        double days = 0;
        // Read through the floating-point mapping, so integers, currency values and numeric text
        // are all accepted as day counts.
        if (!ctx.FromJson(json, days))
            return false;
        value = DateOf(days);
        return true;
    }
};

template <>
struct TJsonMapping<QUuid> {
    static IJsonObject ToJson(TJsonRttiContext &, const QUuid &value, const IJsonObject &)
    {
        return TJsonObject::CreateString(GuidToJsonText(value));
    }
    static bool FromJson(TJsonRttiContext &, const IJsonObject &json, QUuid &value)
    {
        // Null gives the null GUID; any kind other than text fails.
        if (JsonTypeOf(json) == stNull) {
            value = QUuid();
            return true;
        }
        return JsonTypeOf(json) == stString && GuidFromText(json->AsString(), value);
    }
};

template <>
struct TJsonMapping<IJsonObject> {
    static IJsonObject ToJson(TJsonRttiContext &, const IJsonObject &value, const IJsonObject &) { return value; }
    static bool FromJson(TJsonRttiContext &, const IJsonObject &json, IJsonObject &value)
    {
        // A null handle becomes a JSON null value, so the member never holds an empty handle.
        value = json ? json : TJsonObject::Create(stNull);
        return true;
    }
};

// Static arrays: exactly as many elements as the array has.
template <class E, std::size_t N>
struct TJsonMapping<std::array<E, N>> {
    static IJsonObject ToJson(TJsonRttiContext &ctx, const std::array<E, N> &value, const IJsonObject &index)
    {
        // Left-out elements are skipped, so the written array can be shorter than N, and reading
        // it back then fails the length check.
        return json_detail::WriteList<E>(ctx, value, index);
    }
    static bool FromJson(TJsonRttiContext &ctx, const IJsonObject &json, std::array<E, N> &value)
    {
        if (JsonTypeOf(json) != stArray || json->AsArray()->Length() != static_cast<int>(N))
            return false;
        // Elements are read in place, so a failure partway leaves the earlier ones overwritten.
        for (std::size_t i = 0; i < N; ++i)
            if (!ctx.FromJson(json->AsArray()->GetO(static_cast<int>(i)), value[i]))
                return false;
        return true;
    }
};

template <class E>
struct TJsonMapping<QList<E>> {
    static IJsonObject ToJson(TJsonRttiContext &ctx, const QList<E> &value, const IJsonObject &index)
    {
        return json_detail::WriteList<E>(ctx, value, index);
    }
    static bool FromJson(TJsonRttiContext &ctx, const IJsonObject &json, QList<E> &value)
    {
        return json_detail::ReadList<E>(ctx, json, value);
    }
};

template <class E>
struct TJsonMapping<std::vector<E>> {
    static IJsonObject ToJson(TJsonRttiContext &ctx, const std::vector<E> &value, const IJsonObject &index)
    {
        return json_detail::WriteList<E>(ctx, value, index);
    }
    static bool FromJson(TJsonRttiContext &ctx, const IJsonObject &json, std::vector<E> &value)
    {
        return json_detail::ReadList<E>(ctx, json, value);
    }
};

// Registered types held by value are records: every member, no identity, nothing left out.
template <class T>
struct TJsonMapping<T, std::enable_if_t<HasJsonFields<T>::value>> {
    static IJsonObject ToJson(TJsonRttiContext &ctx, const T &value, const IJsonObject &index)
    {
        return json_detail::WriteRecord(ctx, value, index);
    }
    static bool FromJson(TJsonRttiContext &ctx, const IJsonObject &json, T &value)
    {
        if (JsonTypeOf(json) != stObject)
            return false;
        // Reset first, so members that fail to read, and those after them, keep their default
        // values and not earlier ones.
        value = T{};
        return json_detail::ReadFields(ctx, json, value);
    }
};

template <class T>
struct TJsonMapping<std::unique_ptr<T>> {
    static IJsonObject ToJson(TJsonRttiContext &ctx, const std::unique_ptr<T> &value, const IJsonObject &index)
    {
        return json_detail::WriteInstance(ctx, value.get(), index);
    }
    static bool FromJson(TJsonRttiContext &ctx, const IJsonObject &json, std::unique_ptr<T> &value)
    {
        // Null leaves the pointer empty; after a failed read the new, partly filled instance is
        // still held.
        value.reset();
        const TJsonType kind = JsonTypeOf(json);
        if (kind == stNull)
            return true;
        if (kind != stObject)
            return false;
        value = TJsonClassMapping<T>::New();
        return TJsonClassMapping<T>::FromJson(ctx, json, *value);
    }
};

template <class T>
struct TJsonMapping<std::shared_ptr<T>> {
    static IJsonObject ToJson(TJsonRttiContext &ctx, const std::shared_ptr<T> &value, const IJsonObject &index)
    {
        return json_detail::WriteInstance(ctx, value.get(), index);
    }
    static bool FromJson(TJsonRttiContext &ctx, const IJsonObject &json, std::shared_ptr<T> &value)
    {
        std::unique_ptr<T> fresh;
        // Read through the unique_ptr rule, with the result moved into value whether or not
        // reading succeeded.
        const bool ok = TJsonMapping<std::unique_ptr<T>>::FromJson(ctx, json, fresh);
        value = std::move(fresh);
        return ok;
    }
};

// Not owning: written like the others; reading leaves an object member unread (there is no owner for a new
// instance) and clears the pointer for anything else.
template <class T>
struct TJsonMapping<T *> {
    static IJsonObject ToJson(TJsonRttiContext &ctx, T *value, const IJsonObject &index)
    {
        // The const is removed so that the class rule and the index see the plain class type,
        // whatever the pointer's constness.
        return json_detail::WriteInstance(ctx, static_cast<const std::remove_const_t<T> *>(value), index);
    }
    static bool FromJson(TJsonRttiContext &, const IJsonObject &json, T *&value)
    {
        // The pointer is cleared in every case, and null and object both report success, so the
        // surrounding record goes on reading.
        value = nullptr;
        const TJsonType kind = JsonTypeOf(json);
        return kind == stNull || kind == stObject;
    }
};

// ---- the class rule -------------------------------------------------------------------------------------------

template <class T, class E>
IJsonObject TJsonClassMapping<T, E>::ToJson(TJsonRttiContext &ctx, const T *obj, const IJsonObject &index, bool)
{
    if (!obj)
        return {};
    const QString key = json_detail::InstanceKey(obj, typeid(T));
    // Returning the stored object makes a second reference to the same instance share one JSON
    // value instead of writing a copy.
    if (IJsonObject known = index->AsObject()->GetO(key))
        return known;
    IJsonObject result = TJsonObject::Create(stObject);
    // Stored before the members are written, so the instance is known to the index while its own
    // members are still being written.
    index->AsObject()->PutO(key, result);
    ctx.Begin(obj);
    for (const TJsonField &f : JsonFieldsOf<T>().Fields()) {
        // A marked member is skipped entirely, so its key does not appear.
        if (f.naoGerarJson && f.naoGerarJson(obj))
            continue;
        IJsonObject member = f.write(ctx, obj, index);
        if (!ctx.TakeLeftOut())
            result->AsObject()->PutO(f.name, member);
    }
    // Together with Begin this brackets the member loop, so the instance counts as in progress
    // only while its own members are being written.
    ctx.End(obj);
    return result;
}

template <class T, class E>
bool TJsonClassMapping<T, E>::FromJson(TJsonRttiContext &ctx, const IJsonObject &json, T &obj)
{
    if (!JsonFieldsOf<T>().Readable())
        return true;
    const TJsonType kind = JsonTypeOf(json);
    if (kind == stNull)
        return true;
    if (kind != stObject)
        return false;
    return json_detail::ReadFields(ctx, json, obj);
}

// ---- registration ---------------------------------------------------------------------------------------------

template <class T>
template <class M>
void TJsonFields<T>::Field(const char *name, M T::*member)
{
    TJsonField f;
    // The key is the member name as spelled in the macro call.
    f.name = QString::fromLatin1(name);
    f.write = [member](TJsonRttiContext &ctx, const void *owner, const IJsonObject &index) {
        return ctx.ToJson(static_cast<const T *>(owner)->*member, index);
    };
    f.read = [member](TJsonRttiContext &ctx, const IJsonObject &json, void *owner) {
        return ctx.FromJson(json, static_cast<T *>(owner)->*member);
    };
    // Only QString and QVariant members get the marker test, and it is an exact, case-sensitive
    // comparison.
    if constexpr (std::is_same_v<M, QString> || std::is_same_v<M, QVariant>) {
        f.naoGerarJson = [member](const void *owner) {
            const M &v = static_cast<const T *>(owner)->*member;
            if constexpr (std::is_same_v<M, QString>)
                return v == QLatin1String("NaoGerarJson");
            else
                return v.toString() == QLatin1String("NaoGerarJson");
        };
    }
    m_fields.push_back(std::move(f));
}

template <class T>
void TJsonFields<T>::DateTime(const char *name, TDateTime T::*member)
{
    TJsonField f;
    f.name = QString::fromLatin1(name);
    f.write = [member](TJsonRttiContext &ctx, const void *owner, const IJsonObject &index) {
        return ctx.ToJson(TJsonDateTime{static_cast<const T *>(owner)->*member}, index);
    };
    f.read = [member](TJsonRttiContext &ctx, const IJsonObject &json, void *owner) {
        TJsonDateTime dt;
        // On failure the member is left unchanged.
        if (!ctx.FromJson(json, dt))
            return false;
        static_cast<T *>(owner)->*member = dt.value;
        return true;
    };
    m_fields.push_back(std::move(f));
}

template <class T>
template <class B>
void TJsonFields<T>::Inherit()
{
    static_assert(std::is_base_of_v<B, T>);
    // Copies the base's fields at the point of the call, so where INHERIT appears in the list
    // decides where the base's keys go.
    for (const TJsonField &base : JsonFieldsOf<B>().Fields()) {
        TJsonField f;
        f.name = base.name;
        f.write = [w = base.write](TJsonRttiContext &ctx, const void *owner, const IJsonObject &index) {
            // Casting to T before converting to B adjusts the address for a base that is not at
            // offset zero.
            return w(ctx, static_cast<const B *>(static_cast<const T *>(owner)), index);
        };
        f.read = [r = base.read](TJsonRttiContext &ctx, const IJsonObject &json, void *owner) {
            return r(ctx, json, static_cast<B *>(static_cast<T *>(owner)));
        };
        if (base.naoGerarJson)
            f.naoGerarJson = [n = base.naoGerarJson](const void *owner) {
                return n(static_cast<const B *>(static_cast<const T *>(owner)));
            };
        m_fields.push_back(std::move(f));
    }
}

} // namespace ombrexa
