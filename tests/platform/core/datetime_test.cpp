/*
 * Checks round trips between QDateTime and day numbers counted from 1899-12-30, with the time of
 * day as the fraction, and Currency's exact four-decimal scaling.
 */
#include "platform/core/datetime.h"

#include <gtest/gtest.h>

using namespace ombrexa;

TEST(TDateTime, RoundTripsDelphiDayNumbers)
{
    struct Case { QDateTime value; double days; };
    // A negative value keeps the time as a positive fraction: -1.25 is the day before the epoch at
    // 06:00.
    const Case cases[] = {
        {QDateTime(QDate(1899, 12, 30), QTime(0, 0)), 0.0},
        {QDateTime(QDate(1900, 1, 1), QTime(12, 0)), 2.5},
        {QDateTime(QDate(2024, 2, 29), QTime(6, 0)), 45351.25},
        {QDateTime(QDate(1899, 12, 29), QTime(6, 0)), -1.25},
    };
    for (const auto &c : cases) {
        EXPECT_DOUBLE_EQ(ToDateTime(c.value), c.days) << c.value.toString().toStdString();
        EXPECT_EQ(FromDateTime(c.days), c.value) << c.days;
    }
}

TEST(Currency, KeepsFourDecimalsExactly)
{
    EXPECT_EQ(Currency::FromDouble(0.1).Scaled(), 1000);
    EXPECT_EQ((Currency::FromDouble(0.1) + Currency::FromDouble(0.2)), Currency::FromDouble(0.3));
    EXPECT_EQ(Currency::FromDouble(-1.23456).Scaled(), -12346);
}
