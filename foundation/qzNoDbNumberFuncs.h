#pragma once
// Number text and conversions that do not depend on the locale's choice of
// decimal comma or point.

#include <QString>

// The value as an unsigned 16-bit number, right-aligned in two (four) characters
// with leading blanks; zeroFill turns the first (every) blank into "0". A longer
// text keeps its first two (four) characters.
QString PadNumber2(int value, bool zeroFill);
QString PadNumber4(int value, bool zeroFill);

// The integer of the trimmed text, never raising: an optional sign, decimal digits
// or hexadecimal ones after "$", "x", "X", "0x" or "0X". A text that is not a whole
// number gives the value of the digits read before the first bad character (or
// before the digit that would overflow), without its sign; no digits give 0.
int TrimStrToInt(const QString &text);

// "," and "." both read as the process-wide decimal separator, then a strict
// conversion of the trimmed text; an invalid text gives 0 (false).
double StrToFloatLocal(const QString &text);
bool TryStrToFloatLocal(const QString &text, double &value);

bool IntToBool(int value);
// 1 or 0, for small-integer statement parameters.
qint16 BoolToInt(bool value);
