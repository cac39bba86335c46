/*
 * Checks the date-time routines on TDateTime, a double that counts days from 1899-12-30 and keeps
 * the time of day in its fraction. Decode wraps DecodeDateTime in a TParts that can be compared
 * and printed. The first test runs each value through decoding, DayOfWeek and DateTimeToQDate. The
 * second feeds NaN, infinities and far-out doubles, which must raise EConvertError.
 */
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
// Gives gtest an operator==, and together with the printer below, readable failure output for a
// whole decoded value.
struct TParts
{
    int year, month, day, hour, minute, second, msec;
    bool operator==(const TParts &) const = default;
};

std::ostream &operator<<(std::ostream &out, const TParts &p)
{
    return out << p.year << '-' << p.month << '-' << p.day << ' ' << p.hour << ':' << p.minute << ':' << p.second
               << '.' << p.msec;
}

TParts Decode(TDateTime value)
{
    TParts p;
    DecodeDateTime(value, p.year, p.month, p.day, p.hour, p.minute, p.second, p.msec);
    return p;
}
} // namespace

TEST(RtlDateTime, EncodeDecode)
{
    // This is 0.4 ms as a fraction of a day; subtracting it from a day boundary leaves a value
    // that rounds back to the boundary.
    const double halfMs = 0.4 / MSecsPerDay;  // less than half a millisecond
    // dayOfWeek counts 1 for Sunday to 7 for Saturday: 1899-12-30 is a Saturday and 1900-01-01 a
    // Monday.
    struct { TDateTime value; TParts parts; int dayOfWeek; } cases[] = {
        {0, {1899, 12, 30, 0, 0, 0, 0}, 7},
        {2, {1900, 1, 1, 0, 0, 0, 0}, 2},
        {EncodeDate(2026, 1, 5) + 0.75, {2026, 1, 5, 18, 0, 0, 0}, 2},
        {-1.25, {1899, 12, 29, 6, 0, 0, 0}, 6},  // a negative value's fraction is a time of day too
        {-0.5, {1899, 12, 30, 12, 0, 0, 0}, 7},
        {EncodeDate(1, 1, 1), {1, 1, 1, 0, 0, 0, 0}, 2},
        {EncodeDate(9999, 12, 31) + EncodeTime(23, 59, 59, 999), {9999, 12, 31, 23, 59, 59, 999}, 6},
        // Milliseconds rounded up to midnight move on to the next day, whatever the sign.
        {EncodeDate(2026, 1, 5) + 1 - halfMs, {2026, 1, 6, 0, 0, 0, 0}, 3},
        {-1 - (1 - halfMs), {1899, 12, 30, 0, 0, 0, 0}, 7},
        {-(1 - halfMs), {1899, 12, 31, 0, 0, 0, 0}, 1},
        {EncodeDate(2026, 1, 5) + EncodeTime(10, 20, 30, 123), {2026, 1, 5, 10, 20, 30, 123}, 2},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Decode(c.value), c.parts) << c.value;
        EXPECT_EQ(DayOfWeek(c.value), c.dayOfWeek) << c.value;
        EXPECT_EQ(DateTimeToQDate(c.value), QDate(c.parts.year, c.parts.month, c.parts.day)) << c.value;
    }
    // Formatting must round exactly as decoding does, so this value prints as midnight on
    // 1899-12-30.
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy.mm.dd hh:nn:ss.zzz"), -1 - (1 - halfMs), TFormatSettings::Invariant()),
              QStringLiteral("1899.12.30 00:00:00.000"));

    EXPECT_EQ(EncodeDate(1899, 12, 29), -1);
    // Before day 0 the time still adds its fraction away from zero: 1899-12-29 is -1, six hours is
    // 0.25, giving -1.25.
    EXPECT_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);
    EXPECT_THROW(EncodeDate(2026, 2, 29), EConvertError);
    EXPECT_THROW(EncodeDate(0, 1, 1), EConvertError);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 0, 0, 1000), EConvertError);
}

TEST(RtlDateTime, ValuesOutsideTheCalendarRaise)
{
    // 1e15 days lies far beyond year 9999, so like the non-finite values it has no calendar date.
    const double values[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(), 1e300, -1e300, 1e15};
    for (const double value : values) {
        int y, m, d;
        EXPECT_THROW(DecodeDate(value, y, m, d), EConvertError) << value;
        EXPECT_THROW(DayOfWeek(value), EConvertError) << value;
        EXPECT_THROW(FormatDateTime(QStringLiteral("mmmm dddd"), value, TFormatSettings::Invariant()), EConvertError)
            << value;
    }
}
