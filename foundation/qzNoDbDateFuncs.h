#pragma once
// The business system's "YYYY.MM.DD" date text and safe date building.

#include "platform/rtl/rtlDateTime.h"

#include <QString>

// "2026.01.05"; the date 0 gives the empty mask "    .  .  ", or the empty text
// when blankAsEmpty.
QString DateToDotText(bool blankAsEmpty, TDateTime date);
// The date, or 0 when the three numbers do not form one.
TDateTime EncodeDateOrZero(int year, int month, int day);
// The whole days of the value, the fraction dropped towards zero.
double TruncDateTime(TDateTime value);
// Reads yyyyMMdd[hh[mm[ss[zzz]]]] from the digits of the text, ignoring everything
// else. Fewer than 8 digits raise Exception "<digits> : Nem érvényes dátum.";
// an impossible date or time raises EConvertError.
TDateTime DigitTimestampToDateTime(const QString &text);
