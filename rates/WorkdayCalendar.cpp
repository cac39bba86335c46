/*
 * Decides Hungarian working days. EasterMonday computes the movable feast, and IsWorkday derives
 * Good Friday and Whit Monday from it, checks the fixed and movable holidays of the value's own
 * year, and then checks the weekend.
 */
#include "rates/WorkdayCalendar.h"

TDateTime EasterMonday(quint16 year)
{
    const int g = year % 19;
    const int a = (19 * g + 24) % 30;
    const int b = (2 * (year % 4) + 4 * (year % 7) + 6 * a + 5) % 7;
    // For 2024: g=10, a=4 and b=5 give day 31 of March, which is Easter Sunday, and adding 1 gives
    // Monday 1 April.
    int day = 22 + a + b;
    int month = 3;
    if (day > 31) {
        day -= 31;
        month = 4;
        if (day == 26 || (a == 28 && b == 6 && g > 10))
            day -= 7;
    }
    return EncodeDate(year, month, day) + 1;
}

bool IsWorkday(TDateTime value)
{
    const int year = YearOf(value);
    const TDateTime easterMonday = EasterMonday(static_cast<quint16>(year));
    // easterMonday + 49 is Whit Monday.
    const TDateTime holidays[] = {
        EncodeDate(year, 1, 1),   EncodeDate(year, 3, 15),  easterMonday,
        EncodeDate(year, 5, 1),   easterMonday + 49,        EncodeDate(year, 8, 20),
        EncodeDate(year, 10, 23), EncodeDate(year, 11, 1),  EncodeDate(year, 12, 25),
        EncodeDate(year, 12, 26),
    };
    for (const TDateTime holiday : holidays)
        if (value == holiday)
            return false;
    // Good Friday has been a public holiday since 2017.
    if (year >= 2017 && value == easterMonday - 3)
        return false;
    const int weekday = DayOfWeek(value);
    return weekday != 1 && weekday != 7;
}
