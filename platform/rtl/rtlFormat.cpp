/*
 * Converts numbers and date-times to and from text under a TFormatSettings, by default the shared
 * FormatSettings, which starts as the Hungarian set and which TFormatSettingsGuard saves and
 * restores around a scope. Integer text goes through one reader for decimal and hexadecimal. Float
 * output first rounds the value into a TDecimal of significant digits and an exponent, which the
 * general, exponent, fixed, number, currency and picture layouts then write out. Date-time output
 * walks a format string token by token, recursing into the settings' own formats; input uses a
 * space-skipping scanner whose field order follows the short date format. Examples assume the
 * invariant settings unless they name the Hungarian ones.
 */
#include "platform/rtl/rtlFormat.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlResStrings.h"
#include "platform/rtl/rtlStrings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

// ---- settings -------------------------------------------------------------

TFormatSettings TFormatSettings::Hungarian()
{
    // CurrencyFormat 3 and NegCurrFormat 8 pick the amount, space, symbol layouts in CurrencyText,
    // so -1234.5 as currency prints "-1 234,50 Ft" with a no-break space between the thousands.
    TFormatSettings s;
    s.CurrencyString = QStringLiteral("Ft");
    s.CurrencyFormat = 3;
    s.NegCurrFormat = 8;
    s.CurrencyDecimals = 2;
    s.ThousandSeparator = QChar(0x00A0);
    s.DecimalSeparator = QLatin1Char(',');
    s.DateSeparator = QLatin1Char('.');
    s.TimeSeparator = QLatin1Char(':');
    s.ListSeparator = QLatin1Char(';');
    // The first of y, M, d in ShortDateFormat sets the field order ScanDate expects (here year,
    // month, day), and its trailing "." lets input end with a separator.
    s.ShortDateFormat = QStringLiteral("yyyy. MM. dd.");
    s.LongDateFormat = QStringLiteral("yyyy. MMMM d.");
    s.TimeAMString = QStringLiteral("de.");
    s.TimePMString = QStringLiteral("du.");
    // In AppendFormatted an "m" after "H" is read as minutes, so "H:mm" writes hours and minutes.
    s.ShortTimeFormat = QStringLiteral("H:mm");
    s.LongTimeFormat = QStringLiteral("H:mm:ss");
    s.ShortMonthNames = {QStringLiteral("jan."), QStringLiteral("febr."), QStringLiteral("márc."),
                         QStringLiteral("ápr."), QStringLiteral("máj."), QStringLiteral("jún."),
                         QStringLiteral("júl."), QStringLiteral("aug."), QStringLiteral("szept."),
                         QStringLiteral("okt."), QStringLiteral("nov."), QStringLiteral("dec.")};
    s.LongMonthNames = {QStringLiteral("január"), QStringLiteral("február"), QStringLiteral("március"),
                        QStringLiteral("április"), QStringLiteral("május"), QStringLiteral("június"),
                        QStringLiteral("július"), QStringLiteral("augusztus"), QStringLiteral("szeptember"),
                        QStringLiteral("október"), QStringLiteral("november"), QStringLiteral("december")};
    s.ShortDayNames = {QStringLiteral("V"), QStringLiteral("H"), QStringLiteral("K"), QStringLiteral("Sze"),
                       QStringLiteral("Cs"), QStringLiteral("P"), QStringLiteral("Szo")};
    s.LongDayNames = {QStringLiteral("vasárnap"), QStringLiteral("hétfő"), QStringLiteral("kedd"),
                      QStringLiteral("szerda"), QStringLiteral("csütörtök"), QStringLiteral("péntek"),
                      QStringLiteral("szombat")};
    // Two-digit years typed into ScanDate land in the hundred years that start 50 years before the
    // current year.
    s.TwoDigitYearCenturyWindow = 50;
    return s;
}

TFormatSettings TFormatSettings::Invariant()
{
    TFormatSettings s;
    s.CurrencyString = QStringLiteral("\u00A4");
    s.CurrencyFormat = 0;
    s.NegCurrFormat = 0;
    s.CurrencyDecimals = 2;
    s.ThousandSeparator = QChar();
    s.DecimalSeparator = QLatin1Char('.');
    s.DateSeparator = QLatin1Char('-');
    s.TimeSeparator = QLatin1Char(':');
    s.ListSeparator = QLatin1Char(',');
    s.ShortDateFormat = QStringLiteral("yyyy-MM-dd");
    s.LongDateFormat = QStringLiteral("yyyy-MM-dd");
    s.TimeAMString = QStringLiteral("AM");
    s.TimePMString = QStringLiteral("PM");
    s.ShortTimeFormat = QStringLiteral("hh:nn");
    s.LongTimeFormat = QStringLiteral("hh:nn:ss");
    s.ShortMonthNames = {QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"), QStringLiteral("Apr"),
                         QStringLiteral("May"), QStringLiteral("Jun"), QStringLiteral("Jul"), QStringLiteral("Aug"),
                         QStringLiteral("Sep"), QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec")};
    s.LongMonthNames = {QStringLiteral("January"), QStringLiteral("February"), QStringLiteral("March"),
                        QStringLiteral("April"), QStringLiteral("May"), QStringLiteral("June"),
                        QStringLiteral("July"), QStringLiteral("August"), QStringLiteral("September"),
                        QStringLiteral("October"), QStringLiteral("November"), QStringLiteral("December")};
    s.ShortDayNames = {QStringLiteral("Sun"), QStringLiteral("Mon"), QStringLiteral("Tue"), QStringLiteral("Wed"),
                       QStringLiteral("Thu"), QStringLiteral("Fri"), QStringLiteral("Sat")};
    s.LongDayNames = {QStringLiteral("Sunday"), QStringLiteral("Monday"), QStringLiteral("Tuesday"),
                      QStringLiteral("Wednesday"), QStringLiteral("Thursday"), QStringLiteral("Friday"),
                      QStringLiteral("Saturday")};
    return s;
}

// Every overload without a settings argument reads this shared value.
TFormatSettings FormatSettings = TFormatSettings::Hungarian();

// Saves only; whatever is changed in FormatSettings while the guard lives is undone by the
// destructor.
TFormatSettingsGuard::TFormatSettingsGuard() : fSaved(FormatSettings) {}

// Saving comes before installing `settings`, so the destructor puts back the earlier values.
TFormatSettingsGuard::TFormatSettingsGuard(const TFormatSettings &settings) : fSaved(FormatSettings)
{
    FormatSettings = settings;
}

TFormatSettingsGuard::~TFormatSettingsGuard()
{
    FormatSettings = fSaved;
}

// ---- integers ---------------------------------------------------------------

QString IntToStr(qint64 value)
{
    return QString::number(value);
}

QString IntToHex(quint64 value, int digits)
{
    // Only pads, never truncates: IntToHex(0x1234, 2) gives "1234", IntToHex(255, 4) gives "00FF".
    return QString::number(value, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}

namespace {
// The integer reader: leading blanks, sign, decimal or "$"/"x"/"0x" hexadecimal,
// nothing after. Hexadecimal may use the full unsigned width (it wraps, as the
// platform's reader does); decimal must fit the signed range.
bool ReadInteger(const QString &text, int bits, qint64 &value)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Only spaces are skipped, and only in front; trailing blanks reach the digit loop and fail.
    while (i < n && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    bool hex = false;
    if (i < n && text[i] == QLatin1Char('$')) {
        hex = true;
        ++i;
    } else if (i < n && (text[i] == QLatin1Char('x') || text[i] == QLatin1Char('X'))) {
        hex = true;
        ++i;
    } else if (i + 1 < n && text[i] == QLatin1Char('0') && (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X'))) {
        hex = true;
        i += 2;
    }
    // An empty text, or a sign or prefix with nothing after it, fails.
    if (i >= n)
        return false;
    const quint64 unsignedLimit = bits == 64 ? std::numeric_limits<quint64>::max() : 0xFFFFFFFFULL;
    const quint64 signedLimit = bits == 64 ? quint64(std::numeric_limits<qint64>::max()) : 0x7FFFFFFFULL;
    quint64 acc = 0;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (hex && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (hex && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return false;
        const quint64 base = hex ? 16 : 10;
        // Overflow is caught before the multiply, against the unsigned limit: with 32 bits
        // "$FFFFFFFF" passes and "$100000000" fails; decimal text is held to the signed limit
        // further down.
        if (acc > (unsignedLimit - digit) / base)
            return false;
        acc = acc * base + digit;
    }
    if (hex) {
        // Negated in unsigned arithmetic: "-$8000000000000000" wraps instead of overflowing.
        const quint64 bitsValue = bits == 64 ? acc : quint64(qint64(qint32(quint32(acc))));
        const quint64 result = negative ? 0 - bitsValue : bitsValue;
        value = bits == 64 ? static_cast<qint64>(result) : static_cast<qint64>(static_cast<qint32>(static_cast<quint32>(result)));
        return true;
    }
    // Negative decimals may reach one past the signed maximum: "-2147483648" fits 32 bits,
    // "2147483648" does not.
    if (acc > signedLimit + (negative ? 1 : 0))
        return false;
    // Negating in unsigned arithmetic lets the signed minimum through without overflow.
    value = negative ? static_cast<qint64>(0 - acc) : static_cast<qint64>(acc);
    return true;
}
} // namespace

bool TryStrToInt(const QString &text, int &value)
{
    qint64 v;
    if (!ReadInteger(text, 32, v))
        return false;
    // ReadInteger with 32 bits has already kept v within the int range.
    value = static_cast<int>(v);
    return true;
}

bool TryStrToInt64(const QString &text, qint64 &value)
{
    return ReadInteger(text, 64, value);
}

int StrToIntDef(const QString &text, int def)
{
    int v;
    return TryStrToInt(text, v) ? v : def;
}

qint64 StrToInt64Def(const QString &text, qint64 def)
{
    qint64 v;
    return TryStrToInt64(text, v) ? v : def;
}

int StrToInt(const QString &text)
{
    int v;
    if (!TryStrToInt(text, v))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return v;
}

// ---- decimal digits of a double -------------------------------------------

namespace {
// value = 0.<digits> x 10^exponent; no digits means zero.
struct TDecimal
{
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

// The decimal digits of `value` rounded half away from zero to at most
// `precision` significant digits and at most `decimals` digits after the point.
// The digits are taken from an 18-digit expansion first, as the platform does.
TDecimal ToDecimal(double value, int precision, int decimals)
{
    // Zero, NaN and infinities yield no digits, which the callers read as zero.
    TDecimal r;
    if (value == 0 || !std::isfinite(value))
        return r;
    r.negative = value < 0;
    char buf[64];
    // 17 digits after the point in scientific form give 18 significant digits: 1234.5 becomes
    // "1.23450000000000000e+03".
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 17);
    std::string text(buf, res.ptr);
    const auto ePos = text.find('e');
    std::string mantissa = text.substr(0, ePos);
    mantissa.erase(std::remove(mantissa.begin(), mantissa.end(), '.'), mantissa.end());
    // TDecimal keeps all digits after the point, so the exponent is one higher: 1.2345e3 is
    // 0.12345 x 10^4.
    int exponent = std::stoi(text.substr(ePos + 1)) + 1;

    // keep is how many significant digits survive: the precision, or fewer when `decimals` cuts
    // earlier; 1234.5678 with 2 decimals has exponent 4 and keeps at most 6.
    long long keep = precision;
    if (static_cast<long long>(exponent) + decimals < keep)
        keep = static_cast<long long>(exponent) + decimals;
    // A negative keep means even the first digit lies past the last allowed decimal: 0.0004 with 2
    // decimals has exponent -3, keep -1, and becomes zero.
    if (keep < 0)
        return TDecimal();
    std::string digits = mantissa.substr(0, static_cast<size_t>(std::min<long long>(keep, mantissa.size())));
    // Rounds half away from zero on the first dropped digit. With keep 0 the digits are empty yet
    // a dropped 5 or more still rounds up: 0.005 with 2 decimals becomes "1" with exponent -1,
    // that is 0.01.
    if (keep < static_cast<long long>(mantissa.size()) && mantissa[static_cast<size_t>(keep)] >= '5') {
        int i = static_cast<int>(digits.size()) - 1;
        while (i >= 0 && digits[i] == '9') {
            digits[i] = '0';
            --i;
        }
        if (i >= 0) {
            ++digits[i];
        } else {
            // Every kept digit was a nine: 9.96 to 2 digits carries to "100" with exponent 2, and
            // the surplus zero is dropped to leave "10", still the value 10.
            digits.insert(digits.begin(), '1');
            ++exponent;
            if (static_cast<long long>(digits.size()) > std::max<long long>(keep, 1))
                digits.pop_back();
        }
    }
    // Trailing zeros are dropped so digits holds only significant ones; callers pad to their own
    // widths.
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
    if (digits.empty())
        return TDecimal();
    r.digits = digits;
    r.exponent = exponent;
    return r;
}

QString SpecialValue(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    // Only reached for non-finite values; negative infinity is the one case with a sign.
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

QString ExponentText(int exponent, bool alwaysSign, int minDigits)
{
    QString text;
    if (exponent < 0)
        text += QLatin1Char('-');
    else if (alwaysSign)
        text += QLatin1Char('+');
    // Zero-padded to minDigits: exponent 5 with alwaysSign and 2 digits gives "+05"; -3 with 1
    // digit gives "-3".
    text += QString::number(std::abs(exponent)).rightJustified(minDigits, QLatin1Char('0'));
    return text;
}

// "d.ddd" + "E" + exponent, the general format's scientific notation.
QString GeneralExponent(const TDecimal &d, int minExpDigits, const TFormatSettings &settings)
{
    // One digit before the separator, the rest after it, and the exponent one below TDecimal's:
    // 0.12345 x 10^4 prints "1.2345E3". d must have digits.
    QString text = QString(QLatin1Char(d.digits[0]));
    if (d.digits.size() > 1)
        text += settings.DecimalSeparator + QString::fromLatin1(d.digits.c_str() + 1);
    return text + QLatin1Char('E') + ExponentText(d.exponent - 1, false, minExpDigits);
}

QString IntegerPart(const TDecimal &d)
{
    // Values below 1 give "0"; digits short of the exponent are filled with zeros: "12" with
    // exponent 4 gives "1200".
    if (d.exponent <= 0)
        return QStringLiteral("0");
    QString text = QString::fromLatin1(d.digits.substr(0, std::min<size_t>(d.digits.size(), d.exponent)).c_str());
    if (text.size() < d.exponent)
        text += QString(d.exponent - text.size(), QLatin1Char('0'));
    return text;
}

QString FractionPart(const TDecimal &d)
{
    if (d.digits.empty())
        return QString();
    // Nothing lies right of the point when the exponent covers every digit.
    if (d.exponent >= static_cast<int>(d.digits.size()))
        return QString();
    if (d.exponent >= 0)
        return QString::fromLatin1(d.digits.c_str() + d.exponent);
    // A negative exponent puts that many zeros first: "5" with exponent -2 gives "005", the
    // fraction of 0.005.
    return QString(-d.exponent, QLatin1Char('0')) + QString::fromLatin1(d.digits.c_str());
}

QString GroupThousands(const QString &integer, QChar separator)
{
    if (separator.isNull())
        return integer;
    QString text;
    const qsizetype n = integer.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A separator goes before each group of three counted from the right: "1234567" gives "1
        // 234 567" with a space separator.
        if (i > 0 && (n - i) % 3 == 0)
            text += separator;
        text += integer[i];
    }
    return text;
}

QString FixedText(const TDecimal &d, int digits, bool thousands, const TFormatSettings &settings)
{
    QString text = IntegerPart(d);
    if (thousands)
        text = GroupThousands(text, settings.ThousandSeparator);
    if (digits > 0) {
        // left() cuts nothing here because ToDecimal already rounded to `digits` decimals; the
        // padding supplies the zeros: 1.5 with 2 digits gives "1.50". With 0 digits no separator
        // is written.
        QString fraction = FractionPart(d).left(digits);
        fraction += QString(digits - fraction.size(), QLatin1Char('0'));
        text += settings.DecimalSeparator + fraction;
    }
    return text;
}

QString CurrencyText(const QString &amount, bool negative, const TFormatSettings &s)
{
    // `amount` arrives without a sign; the minus or the parentheses come only from NegCurrFormat.
    // Positive formats above 2 and negative formats above 14 all take the default layouts.
    const QString &c = s.CurrencyString;
    if (!negative) {
        switch (s.CurrencyFormat) {
        case 0: return c + amount;
        case 1: return amount + c;
        case 2: return c + QLatin1Char(' ') + amount;
        default: return amount + QLatin1Char(' ') + c;
        }
    }
    switch (s.NegCurrFormat) {
    case 0: return QLatin1Char('(') + c + amount + QLatin1Char(')');
    case 1: return QLatin1Char('-') + c + amount;
    case 2: return c + QLatin1Char('-') + amount;
    case 3: return c + amount + QLatin1Char('-');
    case 4: return QLatin1Char('(') + amount + c + QLatin1Char(')');
    case 5: return QLatin1Char('-') + amount + c;
    case 6: return amount + QLatin1Char('-') + c;
    case 7: return amount + c + QLatin1Char('-');
    case 8: return QLatin1Char('-') + amount + QLatin1Char(' ') + c;
    case 9: return QLatin1Char('-') + c + QLatin1Char(' ') + amount;
    case 10: return amount + QLatin1Char(' ') + c + QLatin1Char('-');
    case 11: return c + QLatin1Char(' ') + amount + QLatin1Char('-');
    case 12: return c + QLatin1Char(' ') + QLatin1Char('-') + amount;
    case 13: return amount + QLatin1Char('-') + QLatin1Char(' ') + c;
    case 14: return QLatin1Char('(') + c + QLatin1Char(' ') + amount + QLatin1Char(')');
    default: return QLatin1Char('(') + amount + QLatin1Char(' ') + c + QLatin1Char(')');
    }
}
} // namespace

// ---- floating point -----------------------------------------------------------

QString FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                    const TFormatSettings &settings)
{
    // Non-finite values print NAN, INF or -INF whatever the format.
    if (!std::isfinite(value))
        return SpecialValue(value);
    // At most 18 significant digits, matching ToDecimal's expansion.
    precision = std::clamp(precision, 1, 18);
    switch (format) {
    case ffGeneral: {
        // In the general and exponent formats `digits` is the minimum number of exponent digits,
        // up to 4.
        digits = std::clamp(digits, 0, 4);
        // 9999 decimals leaves precision as the only limit on the digits.
        const TDecimal d = ToDecimal(value, precision, 9999);
        if (d.digits.empty())
            return QStringLiteral("0");
        const QString sign = d.negative ? QStringLiteral("-") : QString();
        // Scientific when the integer part needs more digits than precision or the value is below
        // 0.0001: 1e-4 has exponent -3 and prints "0.0001", 1e-5 has -4 and prints "1E-5".
        if (d.exponent > precision || d.exponent < -3)
            return sign + GeneralExponent(d, digits, settings);
        QString text = IntegerPart(d);
        const QString fraction = FractionPart(d);
        if (!fraction.isEmpty())
            text += settings.DecimalSeparator + fraction;
        return sign + text;
    }
    case ffExponent: {
        digits = std::clamp(digits, 0, 4);
        const TDecimal d = ToDecimal(value, precision, 9999);
        std::string mantissa = d.digits.empty() ? std::string("0") : d.digits;
        // The mantissa is padded to exactly precision digits: 1234.5 with precision 4 and 2
        // exponent digits gives "1.235E+03"; zero gives "0.000E+00".
        mantissa.resize(static_cast<size_t>(precision), '0');
        QString text = d.negative ? QStringLiteral("-") : QString();
        text += QLatin1Char(mantissa[0]);
        if (precision > 1)
            text += settings.DecimalSeparator + QString::fromLatin1(mantissa.c_str() + 1);
        return text + QLatin1Char('E') + ExponentText(d.digits.empty() ? 0 : d.exponent - 1, true, digits);
    }
    case ffFixed:
    case ffNumber:
    case ffCurrency: {
        // Here `digits` is the number of decimals, 0 to 18.
        digits = std::clamp(digits, 0, 18);
        const TDecimal d = ToDecimal(value, precision, digits);
        // Fixed and number fall back to the general scientific form when the integer part has more
        // digits than precision, as 1e20 at precision 15 gives "1E20"; currency is always written
        // out in full.
        if (d.exponent > precision && format != ffCurrency)
            return (d.negative ? QStringLiteral("-") : QString()) + GeneralExponent(d, 0, settings);
        // Thousands grouping for number and currency, not for fixed.
        const QString amount = FixedText(d, digits, format != ffFixed, settings);
        if (format == ffCurrency)
            return CurrencyText(amount, d.negative, settings);
        return (d.negative ? QStringLiteral("-") : QString()) + amount;
    }
    }
    // Only reached for a format value outside the enumerators handled above.
    return QString();
}

QString FloatToStrF(double value, TFloatFormat format, int precision, int digits)
{
    return FloatToStrF(value, format, precision, digits, FormatSettings);
}

QString FloatToStr(double value, const TFormatSettings &settings)
{
    // General format at 15 significant digits: 0.1 + 0.2, stored as 0.30000000000000004, prints as
    // "0.3".
    return FloatToStrF(value, ffGeneral, 15, 0, settings);
}

QString FloatToStr(double value)
{
    return FloatToStr(value, FormatSettings);
}

namespace {
// The layout of one picture section as ParsePicture reads it.
struct TPicture
{
    QString prefix, suffix;
    int intZeros = 0;      // "0" placeholders before the point
    int fracZeros = 0;     // "0" placeholders after the point (up to the last one)
    int fracDigits = 0;    // all placeholders after the point
    bool thousands = false;
    bool hasPoint = false;
    bool scientific = false;
    bool expSign = false;  // "E+" writes "+" for positive exponents
    int expDigits = 0;
    bool digits = false;   // any "0" or "#" placeholder
};

// Splits a picture into its sections, honouring quoted literals.
QStringList PictureSections(const QString &format)
{
    // Semicolons inside quotes stay in the section; an unclosed quote keeps the rest of the text
    // in the current section. "0.00;(0.00);'none'" gives three sections.
    QStringList sections;
    QString current;
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            current += c;
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            current += c;
        } else if (c == QLatin1Char(';')) {
            sections << current;
            current.clear();
        } else {
            current += c;
        }
    }
    sections << current;
    return sections;
}

TPicture ParsePicture(const QString &section)
{
    // Literal text before the first placeholder or point becomes prefix and text after becomes
    // suffix, with quotes removed. Once any other character follows the digit part, later "0",
    // "#", "." and "," count as suffix text.
    TPicture p;
    bool seenPlaceholder = false;
    bool afterPlaceholders = false;
    QChar quote;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        QString &literal = seenPlaceholder ? p.suffix : p.prefix;
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                literal += c;
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            continue;
        }
        const bool isPlaceholder = c == QLatin1Char('0') || c == QLatin1Char('#');
        if (!afterPlaceholders && isPlaceholder) {
            seenPlaceholder = true;
            p.digits = true;
            if (p.hasPoint) {
                ++p.fracDigits;
                if (c == QLatin1Char('0'))
                    p.fracZeros = p.fracDigits;
            } else if (c == QLatin1Char('0')) {
                ++p.intZeros;
            } else if (p.intZeros > 0) {
                ++p.intZeros; // "0#" still writes the digit
            }
            continue;
        }
        if (!afterPlaceholders && c == QLatin1Char('.') && !p.hasPoint) {
            p.hasPoint = true;
            seenPlaceholder = true;
            continue;
        }
        // A comma anywhere before the point turns grouping on and writes nothing itself: "#,##0"
        // prints 1234567 grouped.
        if (!afterPlaceholders && c == QLatin1Char(',') && !p.hasPoint) {
            p.thousands = true;
            continue;
        }
        // An E needs a sign after it to start the exponent: "0.00E+00" sets two exponent digits
        // and always writes the sign; an E without a sign is suffix text.
        if (seenPlaceholder && !afterPlaceholders && (c == QLatin1Char('E') || c == QLatin1Char('e'))
            && i + 1 < section.size() && (section[i + 1] == QLatin1Char('+') || section[i + 1] == QLatin1Char('-'))) {
            p.scientific = true;
            p.expSign = section[i + 1] == QLatin1Char('+');
            i += 2;
            while (i < section.size() && section[i] == QLatin1Char('0')) {
                ++p.expDigits;
                ++i;
            }
            // Steps back onto the last character read, since the loop's ++i moves past it.
            --i;
            afterPlaceholders = true;
            continue;
        }
        // The first other character after the digit part closes it.
        if (seenPlaceholder)
            afterPlaceholders = true;
        (seenPlaceholder ? p.suffix : p.prefix) += c;
    }
    return p;
}
} // namespace

QString FormatFloat(const QString &format, double value, const TFormatSettings &settings)
{
    if (!std::isfinite(value))
        return SpecialValue(value);
    // An empty picture falls back to FloatToStr, the general format at 15 digits.
    if (format.isEmpty())
        return FloatToStr(value, settings);
    const QStringList sections = PictureSections(format);
    QString section = sections[0];
    bool writeSign = true;
    // The second section serves negatives and writes no minus of its own; the third serves exact
    // zeros. An empty or missing section falls back to the first, which writes the minus:
    // "0.00;;'zero'" gives "-1.00" for -1 and "zero" for 0.
    if (value < 0 && sections.size() > 1 && !sections[1].isEmpty()) {
        section = sections[1];
        writeSign = false;
    } else if (value == 0 && sections.size() > 2 && !sections[2].isEmpty()) {
        section = sections[2];
    }
    const TPicture p = ParsePicture(section);
    // A section without digit placeholders ("0.00;-0.00;'none'") is its literal text alone.
    if (!p.digits)
        return p.prefix + p.suffix;
    QString number;
    bool negative = false;
    if (p.scientific) {
        // The count of '0's before the point fixes the integer digits (at least one) and the
        // exponent shifts by it: 1234.5 with "00.00E+00" rounds to "1235" and prints "12.35E+02";
        // zero prints exponent 0.
        const int intDigits = std::max(1, p.intZeros);
        const TDecimal d = ToDecimal(value, intDigits + p.fracDigits, 9999);
        negative = d.negative;
        std::string digits = d.digits.empty() ? std::string("0") : d.digits;
        const int exponent = d.digits.empty() ? 0 : d.exponent - intDigits;
        digits.resize(std::max<size_t>(digits.size(), static_cast<size_t>(intDigits)), '0');
        number = QString::fromLatin1(digits.substr(0, intDigits).c_str());
        QString fraction = QString::fromLatin1(digits.c_str() + intDigits);
        if (fraction.size() < p.fracZeros)
            fraction += QString(p.fracZeros - fraction.size(), QLatin1Char('0'));
        if (!fraction.isEmpty())
            number += settings.DecimalSeparator + fraction;
        number += QLatin1Char('E') + ExponentText(exponent, p.expSign, p.expDigits);
    } else {
        // 18 significant digits, rounded to as many decimals as placeholders follow the point; the
        // integer part is as wide as the value needs: 1234.56 with "0.0" gives "1234.6".
        const TDecimal d = ToDecimal(value, 18, p.fracDigits);
        negative = d.negative;
        // Values below 1 get no integer digit unless the picture forces one: 0.5 with "#.00" gives
        // ".50", with "0.00" gives "0.50".
        QString integer = d.exponent > 0 ? IntegerPart(d) : QString();
        if (integer.size() < p.intZeros)
            integer = QString(p.intZeros - integer.size(), QLatin1Char('0')) + integer;
        if (p.thousands)
            integer = GroupThousands(integer, settings.ThousandSeparator);
        QString fraction = FractionPart(d).left(p.fracDigits);
        if (fraction.size() < p.fracZeros)
            fraction += QString(p.fracZeros - fraction.size(), QLatin1Char('0'));
        number = integer;
        if (!fraction.isEmpty())
            number += settings.DecimalSeparator + fraction;
        // A value rounding away entirely with no forced digits still prints "0": 0.001 with "#"
        // gives "0".
        if (number.isEmpty())
            number = QStringLiteral("0");
    }
    // The minus comes from the rounded digits and stands before the prefix: -0.001 with "0.00"
    // gives "0.00" with no sign, -1 with "$0.00" gives "-$1.00".
    return (negative && writeSign ? QStringLiteral("-") : QString()) + p.prefix + number + p.suffix;
}

QString FormatFloat(const QString &format, double value)
{
    return FormatFloat(format, value, FormatSettings);
}

bool TryStrToFloat(const QString &text, double &value, const TFormatSettings &settings)
{
    qsizetype i = 0, n = text.size();
    // Spaces are trimmed at both ends; other blanks make the text fail.
    while (i < n && text[i] == QLatin1Char(' '))
        ++i;
    while (n > i && text[n - 1] == QLatin1Char(' '))
        --n;
    std::string ascii;
    ascii.reserve(static_cast<size_t>(n - i));
    // Only the settings' decimal separator is taken as the point: under the Hungarian settings
    // "1,5" reads 1.5 while "1.5" and "1 000" fail.
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        if (text[i] == QLatin1Char('-'))
            ascii += '-';
        ++i;
    }
    int mantissaDigits = 0;
    bool point = false;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            ascii += static_cast<char>(c.unicode());
            ++mantissaDigits;
        } else if (c == settings.DecimalSeparator && !point) {
            point = true;
            ascii += '.';
        } else {
            break;
        }
    }
    // At least one mantissa digit is needed, so "," or "-" alone fails while ",5" reads 0.5 under
    // the Hungarian settings.
    if (mantissaDigits == 0)
        return false;
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        ascii += 'e';
        ++i;
        if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
            ascii += static_cast<char>(text[i].unicode());
            ++i;
        }
        int expDigits = 0;
        for (; i < n && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
            ascii += static_cast<char>(text[i].unicode());
            ++expDigits;
        }
        // An exponent marker without digits fails: "1e" and "1e+" are rejected.
        if (expDigits == 0)
            return false;
    }
    if (i != n)
        return false;
    double result = 0;
    const auto res = std::from_chars(ascii.data(), ascii.data() + ascii.size(), result, std::chars_format::general);
    // Out-of-range input such as "1e400" fails through from_chars' error code, and value is left
    // unchanged on every failure.
    if (res.ec != std::errc() || res.ptr != ascii.data() + ascii.size() || !std::isfinite(result))
        return false;
    value = result;
    return true;
}

bool TryStrToFloat(const QString &text, double &value)
{
    return TryStrToFloat(text, value, FormatSettings);
}

double StrToFloat(const QString &text, const TFormatSettings &settings)
{
    double v;
    if (!TryStrToFloat(text, v, settings))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return v;
}

double StrToFloat(const QString &text)
{
    return StrToFloat(text, FormatSettings);
}

bool StrToBool(const QString &text)
{
    double number;
    // Numbers are read with FormatSettings: any nonzero value is true, so "0,0" is false under the
    // Hungarian settings and "2" is true.
    if (TryStrToFloat(text, number))
        return number != 0;
    if (SameText(text, QStringLiteral("True")))
        return true;
    if (SameText(text, QStringLiteral("False")))
        return false;
    throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(text));
}

double StrToFloatDef(const QString &text, double def, const TFormatSettings &settings)
{
    double v;
    return TryStrToFloat(text, v, settings) ? v : def;
}

// ---- date and time texts --------------------------------------------------

namespace {
QString Pad2(int v)
{
    return QString::number(v).rightJustified(2, QLatin1Char('0'));
}

bool HasAmPm(const QString &format)
{
    // Any am/pm token outside quotes switches every hour in the format to the 12-hour clock.
    QChar quote;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            continue;
        }
        if (c == QLatin1Char('a') || c == QLatin1Char('A')) {
            const QString rest = format.mid(i);
            if (rest.startsWith(QLatin1String("am/pm"), Qt::CaseInsensitive)
                || rest.startsWith(QLatin1String("a/p"), Qt::CaseInsensitive)
                || rest.startsWith(QLatin1String("ampm"), Qt::CaseInsensitive))
                return true;
        }
    }
    return false;
}

void AppendFormatted(QString &out, const QString &format, TDateTime value, const TFormatSettings &s, int depth)
{
    // The nested formats ("c", "t", "ddddd") recurse one level deeper each time; past depth 2
    // nothing more is written, which stops a settings format that refers to itself.
    if (depth > 2)
        return;
    int year, month, day, hour, minute, second, msec;
    DecodeDateTime(value, year, month, day, hour, minute, second, msec);
    const bool twelveHour = HasAmPm(format);
    QChar lastToken;
    const qsizetype n = format.size();
    qsizetype i = 0;
    // Counts how many of `letter` follow, upper-casing each, and moves i past them.
    auto runOf = [&](QChar letter) {
        qsizetype count = 0;
        while (i < n && UpCaseAscii(format[i]) == letter) {
            ++count;
            ++i;
        }
        return count;
    };
    while (i < n) {
        QChar c = format[i];
        QChar token = UpCaseAscii(c);
        if (token >= QLatin1Char('A') && token <= QLatin1Char('Z')) {
            // An M right after an hour token is minutes. Separators are not letters and leave
            // lastToken alone, so in "hh:mm" the m's are still minutes, while in "hh:ss mm" they
            // are the month.
            if (token == QLatin1Char('M') && lastToken == QLatin1Char('H'))
                token = QLatin1Char('N');
        }
        switch (token.unicode()) {
        case 'Y': {
            const qsizetype count = runOf(QLatin1Char('Y'));
            // One or two y's give the last two digits (2024 gives "24"); three or more give at
            // least four digits, zero-padded.
            out += count <= 2 ? Pad2(year % 100) : QString::number(year).rightJustified(4, QLatin1Char('0'));
            break;
        }
        case 'M': {
            const qsizetype count = runOf(QLatin1Char('M'));
            if (count == 1)
                out += QString::number(month);
            else if (count == 2)
                out += Pad2(month);
            else if (count == 3)
                out += s.ShortMonthNames[month - 1];
            else
                out += s.LongMonthNames[month - 1];
            break;
        }
        case 'D': {
            const qsizetype count = runOf(QLatin1Char('D'));
            // DayOfWeek counts from 1 for Sunday, matching day-name tables that start with Sunday.
            const int dow = DayOfWeek(value) - 1;
            if (count == 1)
                out += QString::number(day);
            else if (count == 2)
                out += Pad2(day);
            else if (count == 3)
                out += s.ShortDayNames[dow];
            else if (count == 4)
                out += s.LongDayNames[dow];
            else if (count == 5)
                AppendFormatted(out, s.ShortDateFormat, value, s, depth + 1);
            else
                AppendFormatted(out, s.LongDateFormat, value, s, depth + 1);
            break;
        }
        case 'H': {
            const qsizetype count = runOf(QLatin1Char('H'));
            int h = hour;
            if (twelveHour) {
                // On the 12-hour clock hours 0 and 12 both print 12, and 13 prints 1.
                h = hour % 12;
                if (h == 0)
                    h = 12;
            }
            out += count == 1 ? QString::number(h) : Pad2(h);
            break;
        }
        case 'N': {
            // "m" after an hour token means minutes as well; the run is of the letter written.
            const qsizetype count = runOf(UpCaseAscii(format[i]));
            out += count == 1 ? QString::number(minute) : Pad2(minute);
            break;
        }
        case 'S': {
            const qsizetype count = runOf(QLatin1Char('S'));
            out += count == 1 ? QString::number(second) : Pad2(second);
            break;
        }
        case 'Z': {
            const qsizetype count = runOf(QLatin1Char('Z'));
            // Fewer than three z's write milliseconds unpadded, 7 as "7"; three or more give
            // "007".
            out += count < 3 ? QString::number(msec) : QString::number(msec).rightJustified(3, QLatin1Char('0'));
            break;
        }
        case 'T': {
            const qsizetype count = runOf(QLatin1Char('T'));
            // One t is the short time format, two or more the long one.
            AppendFormatted(out, count == 1 ? s.ShortTimeFormat : s.LongTimeFormat, value, s, depth + 1);
            break;
        }
        case 'C': {
            runOf(QLatin1Char('C'));
            AppendFormatted(out, s.ShortDateFormat, value, s, depth + 1);
            // The time is added only when the time of day is not zero, so a value at midnight
            // prints as its date alone.
            if (TimeOf(value) != 0) {
                out += QLatin1Char(' ');
                AppendFormatted(out, s.LongTimeFormat, value, s, depth + 1);
            }
            break;
        }
        case 'A': {
            const QString rest = format.mid(i);
            const bool pm = hour >= 12;
            if (rest.startsWith(QLatin1String("am/pm"), Qt::CaseInsensitive)) {
                // "am/pm" copies the letters as written in the format: "AM/PM" gives "PM" at
                // 13:00, "am/pm" gives "pm".
                const QString word = rest.mid(pm ? 3 : 0, 2);
                out += word;
                i += 5;
            } else if (rest.startsWith(QLatin1String("a/p"), Qt::CaseInsensitive)) {
                out += rest.mid(pm ? 2 : 0, 1);
                i += 3;
            } else if (rest.startsWith(QLatin1String("ampm"), Qt::CaseInsensitive)) {
                // "ampm" uses the settings' words instead, "du." after noon under the Hungarian
                // settings.
                out += pm ? s.TimePMString : s.TimeAMString;
                i += 4;
            } else {
                out += c;
                ++i;
            }
            break;
        }
        case '/':
            // '/' and ':' write the settings' separators, so "yyyy/mm/dd" gives "2024.05.06" under
            // the Hungarian settings.
            out += s.DateSeparator;
            ++i;
            break;
        case ':':
            out += s.TimeSeparator;
            ++i;
            break;
        case '"':
        case '\'': {
            // Quoted text is copied without its quotes; an unclosed quote runs to the end of the
            // format.
            ++i;
            while (i < n && format[i] != c)
                out += format[i++];
            if (i < n)
                ++i;
            break;
        }
        default:
            out += c;
            ++i;
            break;
        }
        if (token >= QLatin1Char('A') && token <= QLatin1Char('Z'))
            lastToken = token;
    }
}
} // namespace

QString FormatDateTime(const QString &format, TDateTime value, const TFormatSettings &settings)
{
    QString out;
    // An empty format means "c", the short date followed by any time of day.
    AppendFormatted(out, format.isEmpty() ? QStringLiteral("c") : format, value, settings, 0);
    return out;
}

QString FormatDateTime(const QString &format, TDateTime value)
{
    return FormatDateTime(format, value, FormatSettings);
}

QString DateToStr(TDateTime value, const TFormatSettings &settings)
{
    // "ddddd" is the short date format of the settings.
    return FormatDateTime(QStringLiteral("ddddd"), value, settings);
}

QString DateToStr(TDateTime value)
{
    return DateToStr(value, FormatSettings);
}

QString TimeToStr(TDateTime value, const TFormatSettings &settings)
{
    return FormatDateTime(QStringLiteral("tt"), value, settings);
}

QString DateTimeToStr(TDateTime value, const TFormatSettings &settings)
{
    return FormatDateTime(QStringLiteral("c"), value, settings);
}

QString DateTimeToStr(TDateTime value)
{
    return DateTimeToStr(value, FormatSettings);
}

namespace {
// Holds a reference to the text, which must outlive the scanner. Every read skips spaces first, so
// "2024 . 05 . 06" scans like "2024.05.06".
class TScanner
{
public:
    explicit TScanner(const QString &text) : fText(text) {}

    void SkipBlanks()
    {
        while (fPos < fText.size() && fText[fPos] == QLatin1Char(' '))
            ++fPos;
    }
    // Up to four digits (the value stays below 10000), after blanks.
    bool Number(int &value, int &digits)
    {
        SkipBlanks();
        value = 0;
        digits = 0;
        // Stops after four digits since value then reaches 1000: "12345" reads 1234 and leaves the
        // 5 for the next step.
        while (fPos < fText.size() && fText[fPos] >= QLatin1Char('0') && fText[fPos] <= QLatin1Char('9') && value < 1000) {
            value = value * 10 + (fText[fPos].unicode() - '0');
            ++digits;
            ++fPos;
        }
        return digits > 0;
    }
    bool Char(QChar c)
    {
        SkipBlanks();
        if (fPos < fText.size() && fText[fPos] == c) {
            ++fPos;
            return true;
        }
        return false;
    }
    bool Word(const QString &word)
    {
        SkipBlanks();
        // An empty word never matches, so empty AM/PM strings consume nothing.
        if (!word.isEmpty() && fText.mid(fPos, word.size()).compare(word, Qt::CaseInsensitive) == 0) {
            fPos += word.size();
            return true;
        }
        return false;
    }
    bool AtEnd()
    {
        SkipBlanks();
        return fPos >= fText.size();
    }
    qsizetype Pos() const { return fPos; }
    void SetPos(qsizetype pos) { fPos = pos; }

private:
    const QString &fText;
    qsizetype fPos = 0;
};

enum class TDateOrder { YMD, MDY, DMY };

// The first y, m or d in the short date format decides the order; none at all gives year first.
// Hungarian "yyyy. MM. dd." is YMD.
TDateOrder DateOrder(const QString &shortDateFormat)
{
    for (QChar c : shortDateFormat) {
        const QChar u = UpCaseAscii(c);
        if (u == QLatin1Char('Y'))
            return TDateOrder::YMD;
        if (u == QLatin1Char('M'))
            return TDateOrder::MDY;
        if (u == QLatin1Char('D'))
            return TDateOrder::DMY;
    }
    return TDateOrder::YMD;
}

bool ScanDate(TScanner &sc, TDateTime &value, const TFormatSettings &s)
{
    int n1, n2, n3 = 0, l1, l2, l3 = 0;
    // A date needs at least two numbers joined by the date separator.
    if (!sc.Number(n1, l1) || !sc.Char(s.DateSeparator) || !sc.Number(n2, l2))
        return false;
    const bool three = sc.Char(s.DateSeparator);
    if (three && !sc.Number(n3, l3))
        return false;
    int year, month, day, yearDigits;
    const TDateOrder order = DateOrder(s.ShortDateFormat);
    // The current year comes from the clock, so two-number dates and two-digit years depend on the
    // day they are read.
    int currentYear = YearOf(Now());
    // Two numbers are day and month, or month and day; with YMD "05.06" is May 6 of this year.
    if (!three) {
        year = currentYear;
        yearDigits = 4;
        if (order == TDateOrder::DMY) {
            day = n1;
            month = n2;
        } else {
            month = n1;
            day = n2;
        }
    } else {
        switch (order) {
        case TDateOrder::YMD: year = n1; yearDigits = l1; month = n2; day = n3; break;
        case TDateOrder::MDY: month = n1; day = n2; year = n3; yearDigits = l3; break;
        default: day = n1; month = n2; year = n3; yearDigits = l3; break;
        }
        // A trailing separator is allowed where the short date format ends with one.
        if (Trim(s.ShortDateFormat).endsWith(s.DateSeparator))
            sc.Char(s.DateSeparator);
    }
    // The digits as typed decide: "0024" keeps year 24. In 2024 with window 50 the base is 1974,
    // so "30" becomes 2030 and "80" becomes 1980; with window 0 "30" becomes 2030 and "99" 2099.
    if (yearDigits <= 2) {
        // Two-digit years fall in the hundred years that start `window` years ago.
        const int centuryBase = currentYear - s.TwoDigitYearCenturyWindow;
        year += centuryBase / 100 * 100;
        if (s.TwoDigitYearCenturyWindow > 0 && year < centuryBase)
            year += 100;
    }
    // TryEncodeDate rejects impossible days such as 2023.02.29.
    return TryEncodeDate(year, month, day, value);
}

bool ScanTime(TScanner &sc, TDateTime &value, const TFormatSettings &s)
{
    // An AM or PM word may come before or after the numbers; the settings' words are tried before
    // the English ones.
    int baseHour = -1;
    if (sc.Word(s.TimeAMString) || sc.Word(QStringLiteral("AM")))
        baseHour = 0;
    else if (sc.Word(s.TimePMString) || sc.Word(QStringLiteral("PM")))
        baseHour = 12;
    int hour, minute = 0, second = 0, msec = 0, digits;
    // An hour alone is a time: "14" is 14:00.
    if (!sc.Number(hour, digits))
        return false;
    if (sc.Char(s.TimeSeparator)) {
        if (!sc.Number(minute, digits))
            return false;
        if (sc.Char(s.TimeSeparator)) {
            if (!sc.Number(second, digits))
                return false;
            // The part after the decimal separator is read as a whole number of milliseconds:
            // "12:00:00,5" is 5 ms, not 500.
            if (sc.Char(s.DecimalSeparator) && !sc.Number(msec, digits))
                return false;
        }
    }
    if (baseHour < 0) {
        if (sc.Word(s.TimeAMString) || sc.Word(QStringLiteral("AM")))
            baseHour = 0;
        else if (sc.Word(s.TimePMString) || sc.Word(QStringLiteral("PM")))
            baseHour = 12;
    }
    if (baseHour >= 0) {
        // With AM or PM the hour must be 1 to 12: "12 AM" is 0:00, "12 PM" noon, "1 PM" 13:00.
        if (hour == 0 || hour > 12)
            return false;
        if (hour == 12)
            hour = 0;
        hour += baseHour;
    }
    return TryEncodeTime(hour, minute, second, msec, value);
}
} // namespace

bool TryStrToDate(const QString &text, TDateTime &value, const TFormatSettings &settings)
{
    TScanner sc(text);
    TDateTime result;
    // Only blanks may follow the date, and value is left unchanged on failure.
    if (!ScanDate(sc, result, settings) || !sc.AtEnd())
        return false;
    value = result;
    return true;
}

bool TryStrToDate(const QString &text, TDateTime &value)
{
    return TryStrToDate(text, value, FormatSettings);
}

bool TryStrToTime(const QString &text, TDateTime &value, const TFormatSettings &settings)
{
    TScanner sc(text);
    TDateTime result;
    if (!ScanTime(sc, result, settings) || !sc.AtEnd())
        return false;
    value = result;
    return true;
}

bool TryStrToTime(const QString &text, TDateTime &value)
{
    return TryStrToTime(text, value, FormatSettings);
}

bool TryStrToDateTime(const QString &text, TDateTime &value, const TFormatSettings &settings)
{
    TScanner sc(text);
    TDateTime date = 0, time = 0;
    if (ScanDate(sc, date, settings)) {
        // Whatever follows the date must be a time and then nothing more.
        if (!sc.AtEnd() && (!ScanTime(sc, time, settings) || !sc.AtEnd()))
            return false;
        // Before 1899-12-30 the dates are negative and the time is subtracted: day -1 at 06:00
        // gives -1.25.
        value = date >= 0 ? date + time : date - time;
        return true;
    }
    // No date found: scan again from the start for a time alone.
    sc.SetPos(0);
    if (ScanTime(sc, time, settings) && sc.AtEnd()) {
        value = time;
        return true;
    }
    return false;
}

TDateTime StrToDate(const QString &text, const TFormatSettings &settings)
{
    TDateTime v;
    if (!TryStrToDate(text, v, settings))
        throw EConvertError(ResStringFmt(rsInvalidDate, {text}));
    return v;
}

TDateTime StrToDate(const QString &text)
{
    return StrToDate(text, FormatSettings);
}

TDateTime StrToTime(const QString &text, const TFormatSettings &settings)
{
    TDateTime v;
    if (!TryStrToTime(text, v, settings))
        throw EConvertError(QStringLiteral("'%1' is not a valid time").arg(text));
    return v;
}

TDateTime StrToDateTime(const QString &text, const TFormatSettings &settings)
{
    TDateTime v;
    if (!TryStrToDateTime(text, v, settings))
        throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(text));
    return v;
}

TDateTime StrToDateDef(const QString &text, TDateTime def, const TFormatSettings &settings)
{
    TDateTime v;
    // def comes back unchanged on failure.
    return TryStrToDate(text, v, settings) ? v : def;
}
