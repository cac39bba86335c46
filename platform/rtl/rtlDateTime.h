#pragma once
// Date-time values: a double counting days from 1899-12-30, the fraction being
// the time of day. 0 is "no date" (1899.12.30). Convert to Qt types only at the edges.

#include <QDate>
#include <QDateTime>
#include <QTime>

using TDateTime = double;

inline constexpr double HoursPerDay = 24;
inline constexpr double MinsPerDay = 24 * 60;
inline constexpr double SecsPerDay = 24 * 60 * 60;
inline constexpr qint64 MSecsPerDay = 24LL * 60 * 60 * 1000;

bool IsLeapYear(int year);
int DaysInAMonth(int year, int month);

bool TryEncodeDate(int year, int month, int day, TDateTime &date);
// Raises EConvertError for an impossible date.
TDateTime EncodeDate(int year, int month, int day);
bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime &time);
// Raises EConvertError for an impossible time.
TDateTime EncodeTime(int hour, int minute, int second, int msec);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec);

// Decoding (and everything built on it) rounds to the millisecond, a time rounded
// up to midnight giving the next day; NaN, infinities and values beyond 1e11 days
// raise EConvertError.
void DecodeDate(TDateTime value, int &year, int &month, int &day);
void DecodeTime(TDateTime value, int &hour, int &minute, int &second, int &msec);
void DecodeDateTime(TDateTime value, int &year, int &month, int &day,
                    int &hour, int &minute, int &second, int &msec);

int YearOf(TDateTime value);
int MonthOf(TDateTime value);
int DayOf(TDateTime value);

// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime value);
// 1 = Monday ... 7 = Sunday.
int DayOfTheWeek(TDateTime value);

// The calendar day (as decoded) and the time-of-day part.
TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);

TDateTime IncDay(TDateTime value, int days = 1);
TDateTime IncMonth(TDateTime value, int months = 1);

QDate DateTimeToQDate(TDateTime value);
QDateTime DateTimeToQDateTime(TDateTime value);
TDateTime QDateToDateTime(const QDate &date);
TDateTime QDateTimeToDateTime(const QDateTime &dateTime);
TDateTime QTimeToDateTime(const QTime &time);

// Local date and time now, and today at midnight, read from the process clock.
TDateTime Now();
TDateTime Date();
TDateTime Time();
