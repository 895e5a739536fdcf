#pragma once

#include "platform/core/datetime.h"
#include "util/json/json_object.h"

#include <QString>
#include <QUuid>

#include <optional>

class QVariant;

namespace ombrexa {

// A transition rule of a zone: in a month, either a fixed day or the n-th given weekday (5 = the last one),
// at an hour and minute of local time. Month 0 means the zone has no such transition.
struct TJsonZoneRule {
    int month = 0;
    int dayOfWeek = 0; // 0 = Sunday
    int day = 0;       // with absoluteDate the day of the month, otherwise the occurrence 1 to 5
    int hour = 0;
    int minute = 0;
    bool absoluteDate = false;
};

// The zone's current rules in minutes, UTC = local + bias (+ the standard or daylight bias).
struct TJsonTimeZone {
    int bias = 0;
    int standardBias = 0;
    int daylightBias = 0;
    TJsonZoneRule standardDate; // when standard time starts
    TJsonZoneRule daylightDate; // when daylight time starts
};

// The zone every conversion uses: the machine's current rules, or the one installed for a test.
TJsonTimeZone JsonTimeZone();
void SetJsonTimeZone(const std::optional<TJsonTimeZone> &zone);

// Minutes to add to local time to get UTC, now.
int LocalTimeZoneBias();
TDateTime UnixMsToDateTime(qint64 ms);
qint64 DateTimeToUnixMs(TDateTime local);
// Local date-time as the instant's Unix milliseconds, and back; what the zone's rules give for that instant.
qint64 LocalMsToUtcMs(qint64 localMs);
qint64 UtcMsToLocalMs(qint64 utcMs);

bool ISO8601ToUnixMs(const QString &text, qint64 &ms);
bool GuidFromText(const QString &text, QUuid &guid);
// Lower-case 8-4-4-4-12 hexadecimal digits without braces.
QString GuidToJsonText(const QUuid &guid);

// Raises EConvertError for a variant type it does not know.
IJsonObject JsonValueFromVariant(const QVariant &value);

} // namespace ombrexa
