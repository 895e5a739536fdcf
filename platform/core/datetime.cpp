/*
 * Converts between Qt dates and Delphi-style day counts from 1899-12-30, and scales doubles into
 * Currency's four decimals.
 */
#include "platform/core/datetime.h"

#include <cmath>

namespace ombrexa {

namespace {
const QDate kEpoch(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;
}

TDateTime ToDateTime(const QDate &value)
{
    return static_cast<double>(kEpoch.daysTo(value));
}

TDateTime ToDateTime(const QDateTime &value)
{
    const double days = static_cast<double>(kEpoch.daysTo(value.date()));
    // For example, 06:00 gives 21600000 / 86400000 = 0.25 of a day.
    const double fraction = value.time().msecsSinceStartOfDay() / kMsPerDay;
    // Delphi keeps times of days before the epoch as a negative day with a positive fraction.
    return days >= 0 ? days + fraction : days - fraction;
}

QDateTime FromDateTime(TDateTime value)
{
    const double whole = std::trunc(value);
    // The fraction is taken without its sign: -1.25 gives whole -1 and fraction 0.25, so
    // 1899-12-29 06:00.
    const double fraction = std::fabs(value - whole);
    const qint64 ms = std::llround(fraction * kMsPerDay);
    QDate date = kEpoch.addDays(static_cast<qint64>(whole));
    // Rounding to the millisecond can reach a full day, which QTime cannot hold, so the time
    // becomes midnight of the next day.
    if (ms >= static_cast<qint64>(kMsPerDay))
        return QDateTime(date.addDays(1), QTime(0, 0));
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

QDate DateOf(TDateTime value)
{
    return FromDateTime(value).date();
}

Currency Currency::FromDouble(double value)
{
    // llround takes halves away from zero, so 2.5 becomes the scaled 25000 and -2.5 becomes
    // -25000.
    return FromScaled(std::llround(value * 10000.0));
}

} // namespace ombrexa
