/*
 * Converts between local date-times and UTC milliseconds using a time-zone rule set that is either
 * set in code or taken once from the operating system. It also parses ISO 8601 texts into UTC
 * milliseconds, reads GUID texts and maps QVariant values to JSON values. JsonTimeZone supplies
 * the rules and OffsetFor decides from them whether daylight time applies. The Unix conversions,
 * LocalTimeZoneBias and the ISO reader all go through OffsetFor. IsoReader walks the text once
 * with one cursor and fixes the extended or basic form at the first separator it meets.
 */
#include "util/json/json_conversions.h"

#include "platform/core/exception.h"
#include "util/json/json_numbers.h"

#include <QDate>
#include <QDateTime>
#include <QMutex>
#include <QTimeZone>
#include <QVariant>

namespace ombrexa {

namespace {

constexpr qint64 kMsPerDay = 86400000;
constexpr qint64 kMsPerMinute = 60000;
constexpr qint64 kJulianDayOf1970 = 2440588;

qint64 FloorDiv(qint64 a, qint64 b)
{
    // This division rounds towards minus infinity. FloorDiv(-1, 86400000) is -1 where plain
    // division gives 0, so a moment before 1970 falls on the previous day.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

QDate DateOfMs(qint64 ms)
{
    return QDate::fromJulianDay(FloorDiv(ms, kMsPerDay) + kJulianDayOf1970);
}

qint64 MsOfDate(const QDate &date)
{
    return (date.toJulianDay() - kJulianDayOf1970) * kMsPerDay;
}

TJsonZoneRule RuleAt(const QDateTime &local)
{
    TJsonZoneRule rule;
    const QDate d = local.date();
    rule.month = d.month();
    // Qt numbers Monday 1 to Sunday 7, and the modulo makes Sunday 0. The day field is the week of
    // the month, with 5 meaning the last: the 25th of a 31-day month gives 5, and the 10th gives
    // 2.
    rule.dayOfWeek = d.dayOfWeek() % 7;
    rule.day = d.day() + 7 > d.daysInMonth() ? 5 : (d.day() - 1) / 7 + 1;
    rule.hour = local.time().hour();
    rule.minute = local.time().minute();
    return rule;
}

// The machine's rules of the current year, as the operating system's zone data give them.
TJsonTimeZone MachineZone()
{
    const QTimeZone tz = QTimeZone::systemTimeZone();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    TJsonTimeZone zone;
    // The bias is the negated standard offset in minutes, so UTC−3 gives 180. A zone without
    // daylight time returns with only this bias.
    zone.bias = -tz.standardTimeOffset(now) / 60;
    if (!tz.hasDaylightTime())
        return zone;
    const int year = now.date().year();
    const QDateTime from(QDate(year, 1, 1), QTime(0, 0), Qt::UTC);
    const QDateTime to(QDate(year + 1, 1, 1), QTime(0, 0), Qt::UTC);
    TJsonZoneRule daylight, standard;
    int daylightOffset = 0;
    // The last transition into daylight time in the year wins. Its moment is shifted to the
    // standard clock and read as UTC to get the rule's wall-clock fields.
    for (const QTimeZone::OffsetData &t : tz.transitions(from, to)) {
        if (t.daylightTimeOffset > 0) {
            daylightOffset = t.daylightTimeOffset;
            // Compared in local standard time.
            daylight = RuleAt(t.atUtc.addSecs(t.standardTimeOffset).toUTC());
        }
    }
    if (daylightOffset == 0)
        return zone;
    // The transition back is read on the daylight clock, which is the standard offset plus the
    // daylight amount. If there is no transition back this year, the month stays 0 and only the
    // bias is returned.
    for (const QTimeZone::OffsetData &t : tz.transitions(from, to)) {
        if (t.daylightTimeOffset == 0)
            standard = RuleAt(t.atUtc.addSecs(t.standardTimeOffset + daylightOffset).toUTC());
    }
    if (standard.month == 0)
        return zone;
    zone.daylightBias = -daylightOffset / 60;
    zone.daylightDate = daylight;
    zone.standardDate = standard;
    return zone;
}

// The mutex guards only the override. The machine zone is computed once, on first use, and is
// never refreshed after that.
QMutex g_zoneLock;
std::optional<TJsonTimeZone> g_zoneOverride;

bool RuleValid(const TJsonZoneRule &r)
{
    // A rule with an absolute date needs a day from 1 to 31. A weekday rule needs a weekday from 0
    // to 6 and a week from 1 to 5.
    if (r.month < 1 || r.month > 12 || r.hour < 0 || r.hour > 23 || r.minute < 0 || r.minute > 59)
        return false;
    if (r.absoluteDate)
        return r.day >= 1 && r.day <= 31;
    return r.dayOfWeek >= 0 && r.dayOfWeek <= 6 && r.day >= 1 && r.day <= 5;
}

// The local moment a rule names in a year, in milliseconds on the local clock.
qint64 RuleMoment(const TJsonZoneRule &r, int year)
{
    QDate date;
    // Absolute days past the end of the month are clamped, so day 31 in April gives the 30th.
    if (r.absoluteDate) {
        const QDate first(year, r.month, 1);
        date = first.addDays(std::min(r.day, first.daysInMonth()) - 1);
    } else {
        const QDate first(year, r.month, 1);
        const int firstWeekday = first.dayOfWeek() % 7;
        // The day is the first matching weekday plus whole weeks, and stepping back a week when
        // that overruns the month. Example: Sunday (0) in week 5 of a 30-day month that starts on
        // a Wednesday (3) gives 1 + 4 + 28 = 33, which becomes day 26.
        int day = 1 + (r.dayOfWeek - firstWeekday + 7) % 7 + (r.day - 1) * 7;
        while (day > first.daysInMonth())
            day -= 7;
        date = first.addDays(day - 1);
    }
    return MsOfDate(date) + r.hour * 3600000LL + r.minute * kMsPerMinute;
}

// Minutes to add to local time for UTC; the two clocks are the moment read in local standard and daylight time.
// False when the rules are malformed.
bool OffsetFor(const TJsonTimeZone &z, qint64 standardClock, qint64 daylightClock, int &offset)
{
    // A zone without daylight rules (month 0) gives just the bias; standardBias is not added in
    // that case.
    offset = z.bias;
    if (z.daylightDate.month == 0)
        return true;
    if (!RuleValid(z.daylightDate) || !RuleValid(z.standardDate))
        return false;
    const int year = DateOfMs(standardClock).year();
    const qint64 daylightStart = RuleMoment(z.daylightDate, year);
    const qint64 standardStart = RuleMoment(z.standardDate, year);
    bool daylight;
    // When the daylight start month comes before the end month, the period lies inside the year
    // and both tests must hold. Otherwise the period wraps over New Year and either test suffices.
    // The start is tested on the standard clock and the end on the daylight clock.
    if (z.daylightDate.month < z.standardDate.month)
        daylight = standardClock >= daylightStart && daylightClock < standardStart;
    else
        daylight = standardClock >= daylightStart || daylightClock < standardStart;
    // Example: bias 180 with daylight bias −60 gives an offset of 120 minutes during daylight
    // time.
    offset = z.bias + (daylight ? z.daylightBias : z.standardBias);
    return true;
}

} // namespace

TJsonTimeZone JsonTimeZone()
{
    {
        // Only the override check holds the lock; the machine zone is read outside it.
        QMutexLocker lock(&g_zoneLock);
        if (g_zoneOverride)
            return *g_zoneOverride;
    }
    static const TJsonTimeZone machine = MachineZone();
    return machine;
}

void SetJsonTimeZone(const std::optional<TJsonTimeZone> &zone)
{
    QMutexLocker lock(&g_zoneLock);
    g_zoneOverride = zone;
}

int LocalTimeZoneBias()
{
    const TJsonTimeZone z = JsonTimeZone();
    const qint64 utc = QDateTime::currentMSecsSinceEpoch();
    int offset = 0;
    // The current UTC instant is turned into both local clocks before asking which period applies.
    // Malformed rules give 0.
    if (!OffsetFor(z, utc - (z.bias + z.standardBias) * kMsPerMinute, utc - (z.bias + z.daylightBias) * kMsPerMinute,
                   offset))
        return 0;
    return offset;
}

qint64 UtcMsToLocalMs(qint64 utcMs)
{
    const TJsonTimeZone z = JsonTimeZone();
    int offset = 0;
    if (!OffsetFor(z, utcMs - (z.bias + z.standardBias) * kMsPerMinute,
                   utcMs - (z.bias + z.daylightBias) * kMsPerMinute, offset))
        return utcMs;
    // Local time is UTC minus the offset, so with an offset of 180, 12:00 UTC becomes 09:00.
    // Malformed rules return the value unchanged.
    return utcMs - offset * kMsPerMinute;
}

qint64 LocalMsToUtcMs(qint64 localMs)
{
    int offset = 0;
    // The same local reading is passed as both clocks.
    if (!OffsetFor(JsonTimeZone(), localMs, localMs, offset))
        return localMs;
    return localMs + offset * kMsPerMinute;
}

TDateTime UnixMsToDateTime(qint64 ms)
{
    return static_cast<double>(UtcMsToLocalMs(ms)) / kMsPerDay + 25569.0;
}

qint64 DateTimeToUnixMs(TDateTime local)
{
    // Rounding half to even to whole milliseconds takes away the floating-point error of the day
    // fraction.
    return LocalMsToUtcMs(RoundHalfEven((local - 25569.0) * kMsPerDay));
}

// ---- ISO 8601 -------------------------------------------------------------------------------------------------

namespace {

class IsoReader {
public:
    explicit IsoReader(const QString &text) : m_s(text) {}

    bool Read(qint64 &result);

private:
    enum Form { Unknown, Extended, Basic };

    // At returns a null character past the end, so look-ahead never reads out of range.
    QChar At(qsizetype i) const { return i < m_s.size() ? m_s[i] : QChar(); }
    bool IsDigit(qsizetype i) const { return At(i) >= u'0' && At(i) <= u'9'; }
    bool More() const { return m_p < m_s.size(); }
    bool Is(char16_t c) const { return More() && m_s[m_p] == QChar(c); }
    bool IsAnyOf(char16_t a, char16_t b) const { return Is(a) || Is(b); }

    // Reads exactly the given number of digits and fails at the first non-digit, leaving the
    // cursor after the digits already consumed.
    bool Number(int digits, int &value)
    {
        value = 0;
        for (int i = 0; i < digits; ++i) {
            if (!IsDigit(m_p))
                return false;
            value = value * 10 + (m_s[m_p].unicode() - '0');
            ++m_p;
        }
        return true;
    }

    // The first separator fixes the form for the rest of the text.
    bool Separator(Form form)
    {
        // For example, a date written with "-" followed by a time written as "1230" fails, because
        // the date already fixed the extended form.
        if (m_form == Unknown)
            m_form = form;
        return m_form == form;
    }

    bool Date(qint64 &days);
    bool Time(qint64 &ms);

    const QString &m_s;
    qsizetype m_p = 0;
    Form m_form = Unknown;
};

bool IsLeap(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// Days from 1970-01-01 to the day before 1 January of the year.
qint64 DaysBeforeYear(int year)
{
    const qint64 y = year - 1;
    return y * 365 + FloorDiv(y, 4) - FloorDiv(y, 100) + FloorDiv(y, 400) - 719163;
}

bool IsoReader::Date(qint64 &days)
{
    int year = 0;
    if (!Number(4, year))
        return false;
    const int yearDays = IsLeap(year) ? 366 : 365;
    const qint64 base = DaysBeforeYear(year);
    int month = 1, day = 1;
    auto week = [&](int w, int weekday) {
        if (w < 1 || w > 53 || weekday < 1 || weekday > 7)
            return false;
        // This gives the weekday of 1 January, 1 for Monday to 7 for Sunday, counted from the
        // Thursday start. Week 1 holds the first Thursday, so a year starting Monday to Thursday
        // drops a week. Example: a Thursday year gives 7 + 1 − 4 + 1 − 7 = −2 for week 1 day 1,
        // the Monday three days before 1 January.
        const int jan1 = static_cast<int>(((base + 1) % 7 + 7 + 3) % 7) + 1; // 1970-01-01 was a Thursday
        int ordinal = w * 7 + weekday - jan1 + 1;
        if (jan1 <= 4)
            ordinal -= 7;
        days = base + ordinal;
        return true;
    };
    auto ordinal = [&](int o) {
        if (o < 1 || o > yearDays)
            return false;
        // Ordinal day o maps to base + o, and 366 is accepted only in leap years.
        days = base + o;
        return true;
    };
    if (Is('-')) {
        if (!Separator(Extended))
            return false;
        ++m_p;
        if (IsAnyOf('W', 'w')) {
            ++m_p;
            int w = 0, wd = 0;
            if (!Number(2, w) || !Is('-'))
                return false;
            ++m_p;
            return Number(1, wd) && week(w, wd);
        }
        int first = 0;
        if (!Number(2, first))
            return false;
        // A third digit after the two-digit group makes this an extended ordinal date; Number
        // cannot fail here because IsDigit was checked first.
        if (IsDigit(m_p)) {
            int third = 0;
            Number(1, third);
            return ordinal(first * 10 + third);
        }
        month = first;
        if (Is('-')) {
            ++m_p;
            if (!Number(2, day))
                return false;
        }
    } else if (IsAnyOf('W', 'w')) {
        if (!Separator(Basic))
            return false;
        ++m_p;
        int w = 0, wd = 0;
        return Number(2, w) && Number(1, wd) && week(w, wd);
    } else if (IsDigit(m_p)) {
        if (!Separator(Basic))
            return false;
        // The basic form is told apart by the length of the digit run: 3 is an ordinal day, 2 a
        // month, and 4 a month and day. Any other length fails.
        qsizetype run = 0;
        while (IsDigit(m_p + run))
            ++run;
        if (run == 3) {
            int o = 0;
            Number(3, o);
            return ordinal(o);
        }
        if (run != 2 && run != 4)
            return false;
        Number(2, month);
        if (run == 4)
            Number(2, day);
    }
    // A bare year, or a year and month alone, reaches this point with day 1 and month 1 as
    // defaults.
    if (month < 1 || month > 12)
        return false;
    const QDate first(year, month, 1);
    if (day < 1 || day > first.daysInMonth())
        return false;
    // The result is the day-of-year of the first of the month, minus one, plus the day. Because
    // base is the day before 1 January, 1 January gives base + 1.
    days = base + first.dayOfYear() - 1 + day;
    return true;
}

bool IsoReader::Time(qint64 &ms)
{
    int hours = 0, minutes = 0, seconds = 0, millis = 0;
    if (!Number(2, hours))
        return false;
    bool haveSeconds = false;
    if (Is(':')) {
        if (!Separator(Extended))
            return false;
        ++m_p;
        if (!Number(2, minutes))
            return false;
        if (Is(':')) {
            ++m_p;
            if (!Number(2, seconds))
                return false;
            haveSeconds = true;
        }
    } else if (IsDigit(m_p)) {
        if (!Separator(Basic) || !Number(2, minutes))
            return false;
        if (IsDigit(m_p)) {
            if (!Number(2, seconds))
                return false;
            haveSeconds = true;
        }
    }
    if (IsAnyOf('.', ',')) {
        // A decimal fraction of the second: ".5" is 500 ms; digits beyond the millisecond are dropped.
        if (!haveSeconds)
            return false;
        ++m_p;
        if (!IsDigit(m_p))
            return false;
        // Example: ".25" adds 200 + 50 = 250 ms. Once the scale reaches 0, further digits add
        // nothing.
        int scale = 100;
        for (; IsDigit(m_p); ++m_p) {
            millis += (m_s[m_p].unicode() - '0') * scale;
            scale /= 10;
        }
    }
    // Ranges are checked only after all parts are read, so 24:00 is refused.
    if (hours > 23 || minutes > 59 || seconds > 59)
        return false;
    ms = ((hours * 60LL + minutes) * 60 + seconds) * 1000 + millis;
    return true;
}

bool IsoReader::Read(qint64 &result)
{
    // A time-only text starts with "T", or with two digits and a colon. It gets no date, so its
    // day count stays 0.
    const bool timeOnly = IsAnyOf('T', 't') || (IsDigit(0) && IsDigit(1) && At(2) == u':');
    qint64 days = 0;
    qint64 ms = 0;
    bool haveDate = false;
    if (!timeOnly) {
        if (!Date(days))
            return false;
        haveDate = true;
    }
    bool haveTime = timeOnly;
    if (timeOnly) {
        if (IsAnyOf('T', 't'))
            ++m_p;
    } else if (Is(' ') || IsAnyOf('T', 't')) {
        ++m_p;
        haveTime = true;
    }
    if (haveTime && !Time(ms))
        return false;

    // Without a zone designator, the current local bias is added, not the bias at the parsed
    // moment. Example: a bias of 180 reads local 09:00 as 12:00 UTC.
    qint64 zoneMs = LocalTimeZoneBias() * kMsPerMinute;
    // A zone is read only after a date, so a time-only text must end right after the time.
    if (haveDate && More()) {
        // "Z" counts as a zone only when it is the last character.
        if (IsAnyOf('Z', 'z') && m_p == m_s.size() - 1) {
            ++m_p;
            zoneMs = 0;
        } else if (IsAnyOf('+', '-')) {
            const int sign = Is('+') ? 1 : -1;
            ++m_p;
            int zh = 0, zm = 0;
            if (!Number(2, zh))
                return false;
            if (More()) {
                if (Is(':')) {
                    if (!Separator(Extended))
                        return false;
                    ++m_p;
                } else if (!Separator(Basic)) {
                    return false;
                }
                if (!Number(2, zm))
                    return false;
            }
            if (zh > 23 || zm > 59)
                return false;
            // The sign is reversed to go from local time to UTC, so "+02:00" subtracts two hours.
            zoneMs = -sign * (zh * 60LL + zm) * kMsPerMinute;
        }
    }
    // Any character left over makes the whole text fail.
    if (More())
        return false;
    result = days * kMsPerDay + ms + zoneMs;
    return true;
}

int HexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

bool IsGuidBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

} // namespace

bool ISO8601ToUnixMs(const QString &text, qint64 &ms)
{
    IsoReader reader(text);
    return reader.Read(ms);
}

bool GuidFromText(const QString &text, QUuid &guid)
{
    qsizetype p = 0;
    const qsizetype n = text.size();
    // Blanks are allowed around the text and around the optional braces.
    while (p < n && IsGuidBlank(text[p]))
        ++p;
    const bool brace = p < n && text[p] == u'{';
    if (brace)
        ++p;
    const int groups[] = {8, 4, 4, 4, 12};
    quint64 values[5] = {};
    bool hyphens = false;
    // Whether a hyphen appears before the second group decides whether all four hyphens are
    // required or none, so 32 hex digits in a row are accepted.
    for (int g = 0; g < 5; ++g) {
        if (g > 0) {
            const bool here = p < n && text[p] == u'-';
            if (g == 1)
                hyphens = here;
            if (here != hyphens)
                return false;
            if (here)
                ++p;
        }
        for (int i = 0; i < groups[g]; ++i) {
            const int h = p < n ? HexValue(text[p]) : -1;
            if (h < 0)
                return false;
            values[g] = values[g] * 16 + static_cast<quint64>(h);
            ++p;
        }
    }
    while (p < n && IsGuidBlank(text[p]))
        ++p;
    if (brace) {
        if (p >= n || text[p] != u'}')
            return false;
        ++p;
        while (p < n && IsGuidBlank(text[p]))
            ++p;
    }
    if (p != n)
        return false;
    // The fourth group gives two bytes and the fifth gives six, from the most significant byte
    // down.
    guid = QUuid(static_cast<uint>(values[0]), static_cast<ushort>(values[1]), static_cast<ushort>(values[2]),
                 static_cast<uchar>(values[3] >> 8), static_cast<uchar>(values[3]),
                 static_cast<uchar>(values[4] >> 40), static_cast<uchar>(values[4] >> 32),
                 static_cast<uchar>(values[4] >> 24), static_cast<uchar>(values[4] >> 16),
                 static_cast<uchar>(values[4] >> 8), static_cast<uchar>(values[4]));
    return true;
}

QString GuidToJsonText(const QUuid &guid)
{
    // The GUID is written in lower case with hyphens and without braces.
    return guid.toString(QUuid::WithoutBraces).toLower();
}

IJsonObject JsonValueFromVariant(const QVariant &value)
{
    // Invalid and null variants give an empty JSON value.
    if (!value.isValid() || value.isNull())
        return {};
    // Currency is tested by its meta type before the type-id switch.
    if (value.metaType() == QMetaType::fromType<Currency>())
        return TJsonObject::CreateCurrency(value.value<Currency>());
    switch (value.typeId()) {
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::SChar:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return TJsonObject::CreateInt(value.toLongLong());
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::UChar:
    case QMetaType::ULong:
        return TJsonObject::CreateInt(static_cast<qint64>(value.toULongLong()));
    case QMetaType::Float:
    case QMetaType::Double:
        return TJsonObject::CreateDouble(value.toDouble());
    case QMetaType::QDate:
        // Dates and local date-times go through the local zone rules to UTC milliseconds; other
        // date-times use Qt's own epoch value.
        return TJsonObject::CreateInt(DateTimeToUnixMs(ToDateTime(value.toDate())));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (dt.timeSpec() != Qt::LocalTime)
            return TJsonObject::CreateInt(dt.toMSecsSinceEpoch());
        return TJsonObject::CreateInt(DateTimeToUnixMs(ToDateTime(dt)));
    }
    case QMetaType::QString:
        return TJsonObject::CreateString(value.toString());
    case QMetaType::QByteArray:
        // Byte arrays are read in the local 8-bit encoding.
        return TJsonObject::CreateString(QString::fromLocal8Bit(value.toByteArray()));
    case QMetaType::Bool:
        return TJsonObject::CreateBoolean(value.toBool());
    default:
        // Any other type raises EConvertError naming the type id.
        throw EConvertError(QStringLiteral("Unsuported variant data type: %1").arg(value.typeId()));
    }
}

} // namespace ombrexa
