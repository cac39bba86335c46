/*
 * Implements the date-time value as a double: whole days counted from 1899-12-30 plus the fraction
 * of the day, with QDate's Julian day numbers doing the calendar work. Every decoding path goes
 * through SplitValue, which rejects non-finite or huge values, rounds the time to whole
 * milliseconds and carries a rounded-up midnight into the next day. Every encoding of a date
 * together with a time goes through Combine. The second part keeps the process-wide clock pointer
 * behind Now, which tests replace with SetClock, TClockGuard or a TFixedClock.
 */
#include "platform/rtl/rtlDateTime.h"

#include "platform/rtl/rtlClock.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlResStrings.h"

#include <chrono>
#include <cmath>

namespace {
// Day number of 1899-12-30 counted like QDate::toJulianDay.
constexpr qint64 kJulianDayOfZero = 2415019; // QDate(1899, 12, 30).toJulianDay()

// Days beyond this (some 270 million years) have no calendar date here.
constexpr double kMaxDays = 1e11;

// Splits a value into whole days and milliseconds of the day. The fraction of a
// negative value is the time of day as well (-1.25 is 1899.12.29 06:00). A time
// rounded up to midnight belongs to the next calendar day, whatever the sign.
void SplitValue(TDateTime value, qint64 &days, qint64 &msec)
{
    if (!std::isfinite(value) || std::fabs(value) > kMaxDays)
        throw EConvertError(QStringLiteral("Invalid date-time value"));
    // trunc goes toward zero, so -1.25 gives day -1 and a fraction of 0.25.
    const double whole = std::trunc(value);
    double fraction = std::fabs(value - whole);
    days = static_cast<qint64>(whole);
    // The fraction is rounded to the nearest millisecond; a value less than half a millisecond
    // before midnight rounds to a full day, which the next lines turn into 00:00 of the following
    // day.
    msec = std::llround(fraction * MSecsPerDay);
    if (msec >= MSecsPerDay) {
        msec -= MSecsPerDay;
        ++days;
    }
}

// A date and a time of day as one value; before day 0 the time counts away from zero too.
TDateTime Combine(TDateTime date, TDateTime time)
{
    // Adding the time to a negative date would move toward zero: day -2 at 06:00 becomes -2.25,
    // which SplitValue reads back as day -2 and a quarter of a day.
    return date >= 0 ? date + time : date - time;
}
} // namespace

bool IsLeapYear(int year)
{
    // Gregorian rule: 1900 is not a leap year, 2000 is.
    return (year % 4 == 0) && ((year % 100 != 0) || (year % 400 == 0));
}

int DaysInAMonth(int year, int month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // An invalid month gives 0 days instead of an error.
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime &date)
{
    // Only years 1 to 9999 are accepted, and a day that does not exist, such as 2023-02-29, is
    // rejected.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInAMonth(year, month))
        return false;
    // 1899-12-30 gives 0 and 1900-01-01 gives 2.
    date = static_cast<double>(QDate(year, month, day).toJulianDay() - kJulianDayOfZero);
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime result;
    if (!TryEncodeDate(year, month, day, result))
        throw EConvertError(ResString(rsInvalidDateEncode));
    return result;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime &time)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 || msec > 999)
        return false;
    // Computed in doubles from whole milliseconds: 06:00:00.000 is 21,600,000 milliseconds,
    // divided by MSecsPerDay.
    time = (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + msec) / MSecsPerDay;
    return true;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec)
{
    TDateTime result;
    if (!TryEncodeTime(hour, minute, second, msec, result))
        throw EConvertError(ResString(rsInvalidTimeEncode));
    return result;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec)
{
    const TDateTime date = EncodeDate(year, month, day);
    // Both parts are checked before they are combined, so an invalid date or time throws
    // EConvertError.
    return Combine(date, EncodeTime(hour, minute, second, msec));
}

void DecodeDate(TDateTime value, int &year, int &month, int &day)
{
    qint64 days, msec;
    SplitValue(value, days, msec);
    // The day count is mapped back through the same Julian-day offset that TryEncodeDate
    // subtracts.
    const QDate date = QDate::fromJulianDay(days + kJulianDayOfZero);
    year = date.year();
    month = date.month();
    day = date.day();
}

void DecodeTime(TDateTime value, int &hour, int &minute, int &second, int &msec)
{
    qint64 days, ms;
    SplitValue(value, days, ms);
    // After SplitValue ms is below MSecsPerDay, so hour stays between 0 and 23.
    hour = static_cast<int>(ms / 3600000);
    minute = static_cast<int>(ms / 60000 % 60);
    second = static_cast<int>(ms / 1000 % 60);
    msec = static_cast<int>(ms % 1000);
}

void DecodeDateTime(TDateTime value, int &year, int &month, int &day,
                    int &hour, int &minute, int &second, int &msec)
{
    // Each part splits the value on its own with the same rounding, so a time rounded up to
    // midnight also moves the date.
    DecodeDate(value, year, month, day);
    DecodeTime(value, hour, minute, second, msec);
}

int YearOf(TDateTime value)
{
    int y, m, d;
    DecodeDate(value, y, m, d);
    return y;
}

int MonthOf(TDateTime value)
{
    int y, m, d;
    DecodeDate(value, y, m, d);
    return m;
}

int DayOf(TDateTime value)
{
    int y, m, d;
    DecodeDate(value, y, m, d);
    return d;
}

int DayOfWeek(TDateTime value)
{
    // Day 0 (1899-12-30) was a Saturday.
    qint64 days, msec;
    SplitValue(value, days, msec);
    // Days 0, 1 and -1 give Saturday 7, Sunday 1 and Friday 6. C++'s % keeps the sign of a
    // negative count, so day -7, also a Saturday, gives -1 here and is brought back to 6 below.
    qint64 index = (days + 6) % 7; // 0 = Sunday
    if (index < 0)
        index += 7;
    return static_cast<int>(index) + 1;
}

int DayOfTheWeek(TDateTime value)
{
    const int d = DayOfWeek(value);
    // Turns Sunday-first numbering into Monday-first: Sunday 1 becomes 7 and Monday 2 becomes 1.
    return d == 1 ? 7 : d - 1;
}

TDateTime DateOf(TDateTime value)
{
    qint64 days, msec;
    SplitValue(value, days, msec);
    // The rounded day is returned, so a time less than half a millisecond before midnight yields
    // the next date.
    return static_cast<double>(days);
}

TDateTime TimeOf(TDateTime value)
{
    qint64 days, msec;
    SplitValue(value, days, msec);
    return static_cast<double>(msec) / MSecsPerDay;
}

TDateTime IncDay(TDateTime value, int days)
{
    return value + days;
}

TDateTime IncMonth(TDateTime value, int months)
{
    int y, m, d;
    DecodeDate(value, y, m, d);
    // Months are counted from year 0, month 0: 2024-01-31 plus one month gives total 24289, which
    // is year 2024 and month 2, and the day is then cut to 29.
    int total = y * 12 + (m - 1) + months;
    y = total / 12;
    m = total % 12 + 1;
    d = qMin(d, DaysInAMonth(y, m));
    // The time of day is kept and joined to the new date.
    return Combine(EncodeDate(y, m, d), TimeOf(value));
}

QDate DateTimeToQDate(TDateTime value)
{
    qint64 days, msec;
    SplitValue(value, days, msec);
    return QDate::fromJulianDay(days + kJulianDayOfZero);
}

QDateTime DateTimeToQDateTime(TDateTime value)
{
    qint64 days, msec;
    SplitValue(value, days, msec);
    return QDateTime(QDate::fromJulianDay(days + kJulianDayOfZero),
                     QTime::fromMSecsSinceStartOfDay(static_cast<int>(msec)));
}

TDateTime QDateToDateTime(const QDate &date)
{
    // An invalid date gives 0, the zero day itself.
    if (!date.isValid())
        return 0;
    return static_cast<double>(date.toJulianDay() - kJulianDayOfZero);
}

TDateTime QTimeToDateTime(const QTime &time)
{
    // An invalid time gives 0, that is 00:00.
    if (!time.isValid())
        return 0;
    return static_cast<double>(time.msecsSinceStartOfDay()) / MSecsPerDay;
}

TDateTime QDateTimeToDateTime(const QDateTime &dateTime)
{
    // For a date before day 0 Combine subtracts the time, so the fraction still reads as the time
    // of day.
    return Combine(QDateToDateTime(dateTime.date()), QTimeToDateTime(dateTime.time()));
}

TDateTime Now()
{
    // Goes through Clock(), so an installed test clock decides the result.
    return Clock().Now();
}

TDateTime Date()
{
    return DateOf(Now());
}

TDateTime Time()
{
    return TimeOf(Now());
}

// ---- clock -----------------------------------------------------------------

namespace {
// Null means the system clock; the pointed-to clock is never owned here.
const TClock *gClock = nullptr;

const TClock &SystemClock()
{
    // A function-local static, made on first use.
    static const TClock clock;
    return clock;
}
} // namespace

TClock::~TClock() = default;

TDateTime TClock::Now() const
{
    return QDateTimeToDateTime(QDateTime::currentDateTime());
}

qint64 TClock::TickCount() const
{
    using namespace std::chrono;
    // steady_clock does not jump with wall-clock changes; its epoch is arbitrary, so only
    // differences between readings mean anything.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

qint64 TClock::PerformanceCounter() const
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

qint64 TClock::PerformanceFrequency() const
{
    // Matches the nanosecond count that PerformanceCounter returns.
    return 1000000000;
}

const TClock &Clock()
{
    return gClock ? *gClock : SystemClock();
}

void SetClock(const TClock *clock)
{
    gClock = clock;
}

void TFixedClock::Advance(qint64 msec)
{
    fTicks += msec;
    // The wall time moves by the same milliseconds, taken as a fraction of a day.
    fNow += static_cast<double>(msec) / MSecsPerDay;
}

// The previous pointer, null for the system clock, is restored by the destructor, so nested guards
// must end in reverse order.
TClockGuard::TClockGuard(const TClock &clock) : fPrevious(gClock)
{
    gClock = &clock;
}

TClockGuard::~TClockGuard()
{
    gClock = fPrevious;
}
