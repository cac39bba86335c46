#pragma once
// The Hungarian working-day calendar: weekends and the fixed and movable public
// holidays; no moved working days or bridge days.

#include "platform/rtl/rtlDateTime.h"

// Easter Monday of the year (Gauss's formula for 1900 to 2099).
TDateTime EasterMonday(quint16 year);

// Whether the value falls on a working day (Good Friday is a holiday from 2017 on). Holidays are matched against the
// whole value, so a value with a time of day is judged by its weekday alone.
bool IsWorkday(TDateTime value);
