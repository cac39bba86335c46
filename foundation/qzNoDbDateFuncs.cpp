/*
 * Date helpers over TDateTime, in which the value zero stands for no date. They turn a date into
 * dotted text, encode parts giving zero when they are invalid, truncate a value to its day, and
 * parse a timestamp written in digits.
 */
#include "foundation/qzNoDbDateFuncs.h"

#include "foundation/qzBaseNoDbStringFuncs.h"
#include "foundation/qzNoDbNumberFuncs.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"

#include <cmath>

QString DateToDotText(bool blankAsEmpty, TDateTime date)
{
    // Zero gives either the empty text or the mask "    .  .  ", which keeps the width of a real
    // date.
    if (date == 0)
        return blankAsEmpty ? QString() : QStringLiteral("    .  .  ");
    int year, month, day;
    DecodeDate(date, year, month, day);
    return PadNumber4(year, true) + QLatin1Char('.') + PadNumber2(month, true) + QLatin1Char('.')
           + PadNumber2(day, true);
}

TDateTime EncodeDateOrZero(int year, int month, int day)
{
    TDateTime date;
    return TryEncodeDate(year, month, day, date) ? date : 0;
}

double TruncDateTime(TDateTime value)
{
    return std::trunc(value);
}

TDateTime DigitTimestampToDateTime(const QString &text)
{
    // Non-digits are dropped first, so "yyyy.mm.dd hh:nn" text keeps 12 digits: year 1-4, month
    // 5-6, day 7-8, then hour and minute. Seconds and milliseconds that are missing count as 0.
    const QString digits = DigitsOnly(text);
    if (digits.size() < 8)
        throw Exception(digits + QStringLiteral(" : Nem \u00E9rv\u00E9nyes d\u00E1tum."));
    const auto part = [&digits](qsizetype from, qsizetype count) {
        return StrToIntDef(Copy(digits, from, count), 0);
    };
    const int year = TrimStrToInt(Copy(digits, 1, 4));
    const int month = TrimStrToInt(Copy(digits, 5, 2));
    const int day = TrimStrToInt(Copy(digits, 7, 2));
    // Before 1899-12-30 the day number is negative and the time counts away from zero.
    return EncodeDateTime(year, month, day, part(9, 2), part(11, 2), part(13, 2), part(15, 3));
}
