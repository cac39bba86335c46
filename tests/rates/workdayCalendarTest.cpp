/*
 * Tests the date of Easter Monday for a range of years and the workday check built on it. The
 * check excludes weekends, fixed-date holidays, Easter Monday, Whit Monday and Good Friday from
 * 2017 on.
 */
#include "rates/WorkdayCalendar.h"

#include "platform/rtl/rtlFormat.h"

#include <gtest/gtest.h>

namespace {

// The cases cover years where the date is earlier than March 31 and years where the date moves
// back by a week, as noted for 1981 and 1954.
TEST(WorkdayCalendarTest, EasterMonday)
{
    struct Case { int year; int month; int day; };
    const Case cases[] = {
        {2026, 4, 6}, {2019, 4, 22}, {2011, 4, 25},
        {1981, 4, 20},  // formula gives 26 April, corrected by a week
        {1954, 4, 19},  // a = 28, b = 6, g = 16: 25 April corrected by a week
        {2024, 4, 1}, {2025, 4, 21}, {2008, 3, 24},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EasterMonday(static_cast<quint16>(c.year)), EncodeDate(c.year, c.month, c.day)) << c.year;
}

// Only the date part counts, so a holiday at 10:00 is still not a workday. 24 and 31 December and
// Easter Tuesday are workdays when they fall on weekdays. Good Friday counts as a holiday from
// 2017, not in 2016.
TEST(WorkdayCalendarTest, IsWorkday)
{
    struct Case { TDateTime value; bool workday; const char *what; };
    const Case cases[] = {
        {EncodeDate(2026, 4, 6), false, "Easter Monday"},
        {EncodeDate(2026, 5, 25), false, "Whit Monday"},
        {EncodeDate(2026, 1, 1), false, "New Year"},
        {EncodeDate(2026, 3, 15), false, "15 March (a Sunday)"},
        {EncodeDate(2027, 3, 15), false, "15 March (a Monday)"},
        {EncodeDate(2026, 5, 1), false, "1 May"},
        {EncodeDate(2026, 8, 20), false, "20 August"},
        {EncodeDate(2026, 10, 23), false, "23 October"},
        {EncodeDate(2026, 11, 1), false, "1 November"},
        {EncodeDate(2026, 12, 25), false, "25 December"},
        {EncodeDate(2026, 12, 26), false, "26 December"},
        {EncodeDate(2026, 1, 10), false, "a Saturday"},
        {EncodeDate(2026, 1, 11), false, "a Sunday"},
        {EncodeDate(2026, 1, 12), true, "a Monday"},
        {EncodeDate(2026, 4, 3), false, "Good Friday (a holiday since 2017)"},
        {EncodeDate(2016, 3, 25), true, "Good Friday 2016"},
        {EncodeDate(2017, 4, 14), false, "Good Friday 2017"},
        {EncodeDate(2026, 12, 24), true, "24 December, a Thursday"},
        {EncodeDate(2026, 12, 31), true, "31 December, a Thursday"},
        {EncodeDate(2026, 4, 7), true, "Easter Tuesday"},
        {EncodeDate(2026, 8, 20) + EncodeTime(10, 0, 0, 0), true, "20 August at 10:00 (a Thursday)"},
        {EncodeDate(2026, 1, 10) + EncodeTime(10, 0, 0, 0), false, "a Saturday at 10:00"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsWorkday(c.value), c.workday) << c.what;
}

} // namespace
