/*
 * Fixed-width number text and integer, float and Boolean conversions that never raise. The float
 * readers first rewrite both "," and "." into the process-wide decimal separator and then convert
 * strictly; the integer reader falls back to a hand-written digit scan when the strict conversion
 * fails.
 */
#include "foundation/qzNoDbNumberFuncs.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"

namespace {
QString PadNumber(int value, int width, bool zeroFillAll, bool zeroFillFirst)
{
    // The cast wraps values outside 0..65535, so -1 is written as 65535; rightJustified pads but
    // never shortens, hence the truncate.
    QString text = QString::number(static_cast<quint16>(value)).rightJustified(width, QLatin1Char(' '));
    text.truncate(width);
    // Width 4, value 7: "   7", and zeroFillAll makes it "0007"; width 2, value 5 with
    // zeroFillFirst gives "05".
    if (zeroFillAll)
        text.replace(QLatin1Char(' '), QLatin1Char('0'));
    else if (zeroFillFirst && text.at(0) == QLatin1Char(' '))
        text[0] = QLatin1Char('0');
    return text;
}

int HexDigit(char16_t c)
{
    // Returns -1 for any character that is not 0-9, a-f or A-F, which ends the scan in
    // TrimStrToInt.
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

QString NormalizeSeparator(const QString &text)
{
    QString result = text;
    // When the separator is neither "," nor ".", the text is only trimmed.
    if (FormatSettings.DecimalSeparator == QLatin1Char(','))
        result.replace(QLatin1Char('.'), QLatin1Char(','));
    else if (FormatSettings.DecimalSeparator == QLatin1Char('.'))
        result.replace(QLatin1Char(','), QLatin1Char('.'));
    return Trim(result);
}
} // namespace

QString PadNumber2(int value, bool zeroFill)
{
    return PadNumber(value, 2, false, zeroFill);
}

QString PadNumber4(int value, bool zeroFill)
{
    return PadNumber(value, 4, zeroFill, false);
}

int TrimStrToInt(const QString &text)
{
    const QString trimmed = Trim(text);
    int value;
    if (TryStrToInt(trimmed, value))
        return value;
    // Not a whole number: the magnitude read up to the first bad or overflowing digit.
    qsizetype i = 0;
    const qsizetype n = trimmed.size();
    if (i < n && (trimmed[i] == QLatin1Char('+') || trimmed[i] == QLatin1Char('-')))
        ++i;
    int base = 10;
    // "0x" is tested only when the first character is "0"; a text of just "0x" reads as
    // hexadecimal with no digits and gives 0.
    if (i < n && (trimmed[i] == QLatin1Char('$') || trimmed[i] == QLatin1Char('x') || trimmed[i] == QLatin1Char('X'))) {
        base = 16;
        ++i;
    } else if (i + 1 < n && trimmed[i] == QLatin1Char('0')
               && (trimmed[i + 1] == QLatin1Char('x') || trimmed[i + 1] == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    quint32 acc = 0;
    for (; i < n; ++i) {
        const int digit = HexDigit(trimmed[i].unicode());
        // A hexadecimal letter in a decimal text ends the scan: "12ab" gives 12, and "-12x" gives
        // 12 because the sign is dropped.
        if (digit < 0 || digit >= base)
            break;
        const quint64 next = quint64(acc) * base + digit;
        // The limit is the largest int, so the result is never negative.
        if (next > 0x7FFFFFFFULL)
            break;
        acc = static_cast<quint32>(next);
    }
    return static_cast<int>(acc);
}

double StrToFloatLocal(const QString &text)
{
    double value;
    return TryStrToFloatLocal(text, value) ? value : 0.0;
}

bool TryStrToFloatLocal(const QString &text, double &value)
{
    return TryStrToFloat(NormalizeSeparator(text), value, FormatSettings);
}

bool IntToBool(int value)
{
    return value != 0;
}

qint16 BoolToInt(bool value)
{
    return value ? 1 : 0;
}
