/*
 * Holds the non-template pieces of the mapping: reading a text value again as JSON, reading a
 * date-time from an integer or from text, and building the key that identifies one instance in a
 * run's shared-value index. The context constructor installs type-erased writers and readers for
 * bool, TJsonDateTime and QUuid. TJsonRttiContext::ToJson and FromJson look these up by typeid
 * before falling back to the TJsonMapping specialisations.
 */
#include "util/json/json_mapping.h"

namespace ombrexa {

namespace json_detail {

IJsonObject Reparsed(const IJsonObject &json)
{
    IJsonObject again = JsonValueFromText(json->AsString());
    // A text that does not parse, or that parses to text again, gives a null handle, so callers
    // fail instead of reading text into text.
    if (!again || again->IsType(stString))
        return {};
    return again;
}

bool ReadDateTime(const IJsonObject &json, TDateTime &value)
{
    const TJsonType kind = JsonTypeOf(json);
    // An integer is taken as Unix milliseconds.
    if (kind == stInt) {
        value = UnixMsToDateTime(json->AsInteger());
        return true;
    }
    if (kind != stString)
        return false;
    const QString text = json->AsString();
    qint64 ms = 0;
    if (ISO8601ToUnixMs(text, ms)) {
        value = UnixMsToDateTime(ms);
        return true;
    }
    // The process's short date and time formats.
    for (const char *format : {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "dd/MM/yyyy"}) {
        const QDateTime dt = QDateTime::fromString(text.trimmed(), QLatin1String(format));
        if (dt.isValid()) {
            value = ToDateTime(dt);
            return true;
        }
    }
    return false;
}

QString InstanceKey(const void *instance, const std::type_info &type)
{
    // The address alone is not enough: a base subobject at the same address as its derived
    // instance gets a different key through its type name.
    return QString::number(reinterpret_cast<quintptr>(instance)) + u':' + QLatin1String(type.name());
}

} // namespace json_detail

namespace {

template <class T>
void Register(TJsonRttiContext &ctx)
{
    // The lambdas erase the static type, so one map entry per registered type serves every member
    // of that type.
    ctx.SerialToJson[typeid(T)] = [](TJsonRttiContext &c, const void *value, const IJsonObject &index) {
        return TJsonMapping<T>::ToJson(c, *static_cast<const T *>(value), index);
    };
    ctx.SerialFromJson[typeid(T)] = [](TJsonRttiContext &c, const IJsonObject &json, void *value) {
        return TJsonMapping<T>::FromJson(c, json, *static_cast<T *>(value));
    };
}

} // namespace

TJsonRttiContext::TJsonRttiContext()
{
    Register<bool>(*this);
    Register<TJsonDateTime>(*this);
    Register<QUuid>(*this);
}

} // namespace ombrexa
