/*
 * Checks the date, time, zone, GUID and variant conversions of the JSON layer. Most tests install
 * a zone rule through a scope object. The rule is a bias in minutes west of UTC, with optional
 * daylight start and end dates. Results are compared with UTC milliseconds built by a helper. The
 * last test installs nothing and compares against the system zone.
 */
#include "util/json/json_conversions.h"

#include "platform/core/exception.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>
#include <QVariant>

using namespace ombrexa;

namespace {

// Installs a zone for one test and puts the machine's back afterwards.
class ZoneScope {
public:
    explicit ZoneScope(const TJsonTimeZone &zone) { SetJsonTimeZone(zone); }
    ~ZoneScope() { SetJsonTimeZone(std::nullopt); }
};

// Bias 180 and no daylight rule: local time is a fixed three hours behind UTC.
TJsonTimeZone Brasilia()
{
    TJsonTimeZone z;
    z.bias = 180;
    return z;
}

// Daylight time from the second Sunday of March to the first Sunday of November, at 02:00.
TJsonTimeZone NewYork()
{
    TJsonTimeZone z;
    // 300 minutes plus a daylight bias of -60 puts local time five hours behind UTC in standard
    // time and four hours behind in daylight time.
    z.bias = 300;
    z.daylightBias = -60;
    z.daylightDate = {3, 0, 2, 2, 0, false};
    z.standardDate = {11, 0, 1, 2, 0, false};
    return z;
}

// A southern zone: daylight time from the first Sunday of November to the third Sunday of February.
TJsonTimeZone SaoPaulo2018()
{
    TJsonTimeZone z;
    z.bias = 180;
    z.daylightBias = -60;
    // Daylight starts in November and ends in February, so the daylight period wraps across the
    // year end.
    z.daylightDate = {11, 0, 1, 0, 0, false};
    z.standardDate = {2, 0, 3, 0, 0, false};
    return z;
}

// Builds a UTC moment in milliseconds since the Unix epoch, the unit every expectation uses.
qint64 Utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC).toMSecsSinceEpoch();
}

constexpr qint64 kHour = 3600000;

} // namespace

TEST(JsonIso8601, Forms)
{
    ZoneScope zone(Brasilia());
    struct Case { const char *text; bool ok; qint64 expected; };
    // Text without a zone is local, so three hours are added; a Z or an offset is used as given.
    // Day 060 of 2024 is 31 + 29, that is 29 February, while day 366 of 2023 does not exist.
    // 2021-W017 is Monday 4 January plus six days, Sunday 10 January. A week date needs its day,
    // and week 54 is refused.
    const Case cases[] = {
        {"2024-02-29", true, Utc(2024, 2, 29) + 3 * kHour},
        {"20240229", true, Utc(2024, 2, 29) + 3 * kHour},
        {"2023-02-29", false, 0},
        {"20230229", false, 0},
        {"2024", true, Utc(2024, 1, 1) + 3 * kHour},
        {"2024-03", true, Utc(2024, 3, 1) + 3 * kHour},
        {"2024-060", true, Utc(2024, 2, 29) + 3 * kHour},
        {"2024060", true, Utc(2024, 2, 29) + 3 * kHour},
        {"2023-366", false, 0},
        {"2024-W01-1", true, Utc(2024, 1, 1) + 3 * kHour},  // a year starting on Monday
        {"2021-W01-1", true, Utc(2021, 1, 4) + 3 * kHour},  // starting on Friday: the following Monday
        {"2019-W01-1", true, Utc(2018, 12, 31) + 3 * kHour}, // starting on Tuesday: the previous December
        {"2021W017", true, Utc(2021, 1, 10) + 3 * kHour},
        {"2024-W54-1", false, 0},
        {"2024-W01", false, 0},
        {"2024-02-29T10:30Z", true, Utc(2024, 2, 29, 10, 30)},
        {"2024-02-29t10:30z", true, Utc(2024, 2, 29, 10, 30)},
        {"2024-02-29T10:30-03:00", true, Utc(2024, 2, 29, 13, 30)},
        {"2024-02-29T10:30+01", true, Utc(2024, 2, 29, 9, 30)},
        {"20240229T103000-0300", true, Utc(2024, 2, 29, 13, 30)},
        {"2024-02-29T10:30", true, Utc(2024, 2, 29, 13, 30)},
        {"2024-02-29 10:30:15", true, Utc(2024, 2, 29, 13, 30, 15)},
        {"2024-02-29T10:30:00.5Z", true, Utc(2024, 2, 29, 10, 30, 0, 500)},
        {"2024-02-29T10:30:00,25Z", true, Utc(2024, 2, 29, 10, 30, 0, 250)},
        {"2024-02-29T10:30:00.1234567Z", true, Utc(2024, 2, 29, 10, 30, 0, 123)},
        {"2024-02-29T10:30:00.Z", false, 0},
        {"2024-02-29T10.5", false, 0},
        {"2024-02-29Z", true, Utc(2024, 2, 29)},
        {"10:30", true, Utc(1970, 1, 1, 13, 30)},
        {"T10:30:15", true, Utc(1970, 1, 1, 13, 30, 15)},
        {"T1030", true, Utc(1970, 1, 1, 13, 30)},
        {"10:30Z", false, 0},
        {"2024-02-29T103000", false, 0},   // basic time after an extended date
        {"20240229T10:30:00", false, 0},   // extended time after a basic date
        {"2024-02-29T10:30+0300", false, 0},
        {"2024-02-29T24:00", false, 0},
        {"2024-02-29T23:60", false, 0},
        {"2024-13-01", false, 0},
        {"2024-00-10", false, 0},
        {"2024-02-29x", false, 0},
        {"2024-02-29T10:30Zx", false, 0},
        {"", false, 0},
        {"abcd", false, 0},
        {"2024-1-5", false, 0},
        {"1969-12-31T23:59:59Z", true, -1000},
    };
    // -03:00 adds three hours and +01 subtracts one. Fractions take a dot or a comma and keep only
    // milliseconds, so .1234567 gives 123. A time alone falls on 1 January 1970 local and may not
    // carry Z. Basic and extended forms may not be mixed, not even in the offset. Hour 24, minute
    // 60, month 0 or 13, one-digit fields and trailing text are refused.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        qint64 ms = 0;
        EXPECT_EQ(ISO8601ToUnixMs(QString::fromLatin1(c.text), ms), c.ok);
        if (c.ok) {
            EXPECT_EQ(ms, c.expected);
        }
    }
}

TEST(JsonIso8601, WithoutZoneTheCurrentBiasIsAddedWhateverTheSeason)
{
    // January and July have different offsets under these rules. Equal shifts show that zoneless
    // text gets the bias in force now, not the bias of its own date.
    ZoneScope zone(NewYork());
    qint64 winter = 0, summer = 0;
    ASSERT_TRUE(ISO8601ToUnixMs(QStringLiteral("2024-01-15T12:00"), winter));
    ASSERT_TRUE(ISO8601ToUnixMs(QStringLiteral("2024-07-15T12:00"), summer));
    // The bias is in minutes, hence the factor of 60000 to reach milliseconds.
    EXPECT_EQ(winter - Utc(2024, 1, 15, 12), LocalTimeZoneBias() * 60000LL);
    EXPECT_EQ(summer - Utc(2024, 7, 15, 12), LocalTimeZoneBias() * 60000LL);
}

TEST(JsonTimeZone, RulesOfEachHemisphere)
{
    {
        ZoneScope zone(NewYork());
        // Noon UTC is 07:00 in January, five hours behind, and 08:00 in July, four hours behind.
        EXPECT_EQ(UtcMsToLocalMs(Utc(2024, 1, 15, 12)), Utc(2024, 1, 15, 7));
        EXPECT_EQ(UtcMsToLocalMs(Utc(2024, 7, 15, 12)), Utc(2024, 7, 15, 8));
        // 2024-03-10 02:00 standard time starts daylight time; 2024-11-03 02:00 daylight time ends it.
        EXPECT_EQ(UtcMsToLocalMs(Utc(2024, 3, 10, 6, 59)), Utc(2024, 3, 10, 1, 59));
        // 07:00 UTC is 02:00 standard time, so daylight starts exactly then and the clock shows
        // 03:00.
        EXPECT_EQ(UtcMsToLocalMs(Utc(2024, 3, 10, 7, 0)), Utc(2024, 3, 10, 3, 0));
        // 06:00 UTC is 02:00 daylight time, the end, so the result is 01:00 standard time.
        EXPECT_EQ(UtcMsToLocalMs(Utc(2024, 11, 3, 6, 0)), Utc(2024, 11, 3, 1, 0));
        EXPECT_EQ(LocalMsToUtcMs(Utc(2024, 7, 15, 8)), Utc(2024, 7, 15, 12));
        const int bias = LocalTimeZoneBias();
        // Either value is accepted because the result depends on today's date.
        EXPECT_TRUE(bias == 240 || bias == 300);
    }
    {
        ZoneScope zone(SaoPaulo2018());
        // January and December fall in the wrapped daylight period, two hours behind. July is
        // standard time, three hours behind.
        EXPECT_EQ(UtcMsToLocalMs(Utc(2018, 1, 10, 12)), Utc(2018, 1, 10, 10));
        EXPECT_EQ(UtcMsToLocalMs(Utc(2018, 7, 10, 12)), Utc(2018, 7, 10, 9));
        EXPECT_EQ(UtcMsToLocalMs(Utc(2018, 12, 10, 12)), Utc(2018, 12, 10, 10));
    }
    {
        TJsonTimeZone broken = NewYork();
        // With month 13 the July result equals the UTC input, so no offset at all is applied, not
        // even the bias.
        broken.daylightDate.month = 13;
        ZoneScope zone(broken);
        EXPECT_EQ(UtcMsToLocalMs(Utc(2024, 7, 15, 12)), Utc(2024, 7, 15, 12));
    }
}

TEST(JsonTimeZone, DateTimeRoundTripsThroughUnixMs)
{
    // For each zone, UTC milliseconds go to a day number and back unchanged, including the last
    // millisecond of a day.
    for (const TJsonTimeZone &z : {Brasilia(), NewYork(), SaoPaulo2018()}) {
        ZoneScope zone(z);
        for (const qint64 utc : {Utc(2024, 1, 15, 12, 0, 0, 123), Utc(2024, 7, 15, 23, 59, 59, 999), Utc(1999, 12, 31)}) {
            EXPECT_EQ(DateTimeToUnixMs(UnixMsToDateTime(utc)), utc);
        }
    }
    ZoneScope zone(Brasilia());
    // The Unix epoch is day 25569 less 3/24 of a day, for three hours behind UTC.
    EXPECT_DOUBLE_EQ(UnixMsToDateTime(0), 25569.0 - 3.0 / 24);
    // A QDateTime without a time spec at 10:30 ends up as 13:30 UTC.
    EXPECT_EQ(DateTimeToUnixMs(ToDateTime(QDateTime(QDate(2024, 2, 29), QTime(10, 30)))), Utc(2024, 2, 29, 13, 30));
}

TEST(JsonGuid, FromText)
{
    const QUuid expected(0x6f9619ffu, 0x8b86, 0xd011, 0xb4, 0x2d, 0x00, 0xc0, 0x4f, 0xc9, 0x64, 0xff);
    struct Case { const char *text; bool ok; };
    // Braces, missing hyphens, either letter case and surrounding blanks, tabs or CR LF are
    // accepted. Hyphens in only some places, a non-hex digit, an unbalanced brace, too few digits
    // or trailing text are refused.
    const Case cases[] = {
        {"{6F9619FF-8B86-D011-B42D-00C04FC964FF}", true},
        {"6f9619ff8b86d011b42d00c04fc964ff", true},
        {"  6f9619ff-8b86-d011-b42d-00c04fc964ff \r\n", true},
        {"\t{6f9619ff8b86d011b42d00c04fc964ff} ", true},
        {"6f9619ff-8b86d011-b42d-00c04fc964ff", false},
        {"6f9619ff8b86-d011-b42d-00c04fc964ff", false},
        {"6f9619ff-8b86-d011-b42d-00c04fc964fg", false},
        {"{6f9619ff-8b86-d011-b42d-00c04fc964ff", false},
        {"6f9619ff-8b86-d011-b42d-00c04fc964ff}", false},
        {"6f9619ff-8b86-d011-b42d-00c04fc964", false},
        {"6f9619ff-8b86-d011-b42d-00c04fc964ffx", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        QUuid g;
        EXPECT_EQ(GuidFromText(QString::fromLatin1(c.text), g), c.ok);
        if (c.ok) {
            EXPECT_EQ(g, expected);
        }
    }
    // The written form is lower case with hyphens and no braces.
    EXPECT_EQ(GuidToJsonText(expected), QStringLiteral("6f9619ff-8b86-d011-b42d-00c04fc964ff"));
}

TEST(JsonVariant, Kinds)
{
    ZoneScope zone(Brasilia());
    struct Case { QVariant value; TJsonType kind; const char *written; };
    // Integers of every width shown become stInt, floats stDouble, and Currency::FromScaled(25000)
    // writes 2.5. Byte arrays become strings. Date-times become stInt milliseconds, so local
    // midnight 1970 under this rule gives three hours, 10800000.
    const Case cases[] = {
        {QVariant(qint16(-5)), stInt, "-5"},
        {QVariant(-7), stInt, "-7"},
        {QVariant(qint64(1) << 40), stInt, "1099511627776"},
        {QVariant(uint(4294967295u)), stInt, "4294967295"},
        {QVariant(uchar(200)), stInt, "200"},
        {QVariant(0.1), stDouble, "0.1"},
        {QVariant(1.5f), stDouble, "1.5"},
        {QVariant::fromValue(Currency::FromScaled(25000)), stCurrency, "2.5"},
        {QVariant(QStringLiteral("abc")), stString, "\"abc\""},
        {QVariant(QByteArray("xyz")), stString, "\"xyz\""},
        {QVariant(true), stBoolean, "true"},
        {QVariant(QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC)), stInt, "0"},
        {QVariant(QDateTime(QDate(1970, 1, 1), QTime(0, 0))), stInt, "10800000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.written);
        IJsonObject v = JsonValueFromVariant(c.value);
        ASSERT_TRUE(v);
        EXPECT_EQ(v->GetDataType(), c.kind);
        EXPECT_EQ(v->AsJSon(), QString::fromLatin1(c.written));
    }
    // A null variant and a typed null int both give no value.
    EXPECT_FALSE(JsonValueFromVariant(QVariant()));
    EXPECT_FALSE(JsonValueFromVariant(QVariant(QMetaType::fromType<int>())));
    try {
        // quint64 raises EConvertError with a message starting with this text.
        JsonValueFromVariant(QVariant(quint64(1)));
        FAIL() << "no exception";
    } catch (const EConvertError &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Unsuported variant data type: ")));
    }
}

// Without an installed zone the machine's current rules agree with its zone data for this year.
TEST(JsonTimeZone, MachineRulesMatchTheSystemZoneThisYear)
{
    const QTimeZone tz = QTimeZone::systemTimeZone();
    const int year = QDate::currentDate().year();
    // The bias is the system zone's current offset, negated and in minutes.
    EXPECT_EQ(LocalTimeZoneBias(), -tz.offsetFromUtc(QDateTime::currentDateTimeUtc()) / 60);
    // Noon UTC on the 15th of every month this year is compared, covering standard and daylight
    // periods where the zone has them.
    for (int month = 1; month <= 12; ++month) {
        const QDateTime utc(QDate(year, month, 15), QTime(12, 0), Qt::UTC);
        SCOPED_TRACE(month);
        EXPECT_EQ(UtcMsToLocalMs(utc.toMSecsSinceEpoch()), utc.toMSecsSinceEpoch() + tz.offsetFromUtc(utc) * 1000LL);
    }
}
