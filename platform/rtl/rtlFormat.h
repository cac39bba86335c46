#pragma once
// Format settings and the number and date text conversions every unit uses.
// Each conversion takes explicit settings; the overloads without them use the
// process-wide FormatSettings.

#include "platform/rtl/rtlDateTime.h"

#include <QString>
#include <array>

struct TFormatSettings
{
    QString CurrencyString;
    quint8 CurrencyFormat = 3;   // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
    quint8 NegCurrFormat = 8;    // the platform's 0..15 table of negative amounts
    int CurrencyDecimals = 2;
    QChar ThousandSeparator;     // QChar() means none
    QChar DecimalSeparator;
    QChar DateSeparator;
    QChar TimeSeparator;
    QChar ListSeparator;
    QString ShortDateFormat;
    QString LongDateFormat;
    QString TimeAMString;
    QString TimePMString;
    QString ShortTimeFormat;
    QString LongTimeFormat;
    std::array<QString, 12> ShortMonthNames;
    std::array<QString, 12> LongMonthNames;
    std::array<QString, 7> ShortDayNames;  // from Sunday
    std::array<QString, 7> LongDayNames;   // from Sunday
    int TwoDigitYearCenturyWindow = 50;

    // The settings of a Hungarian desktop, which the process starts with.
    static TFormatSettings Hungarian();
    // Neutral settings: "." decimal, no thousand separator, "yyyy-MM-dd", "hh:nn:ss".
    static TFormatSettings Invariant();
};

// The process-wide settings.
extern TFormatSettings FormatSettings;

// Swaps the process-wide settings for one scope and restores them, also when an
// exception leaves the scope.
class TFormatSettingsGuard
{
public:
    TFormatSettingsGuard();
    explicit TFormatSettingsGuard(const TFormatSettings &settings);
    ~TFormatSettingsGuard();
    TFormatSettingsGuard(const TFormatSettingsGuard &) = delete;
    TFormatSettingsGuard &operator=(const TFormatSettingsGuard &) = delete;

private:
    TFormatSettings fSaved;
};

// ---- integers ----------------------------------------------------------------

QString IntToStr(qint64 value);
QString IntToHex(quint64 value, int digits);
// Leading blanks, an optional sign, decimal digits or hexadecimal digits after
// "$", "x", "X", "0x" or "0X"; nothing may follow. Out-of-range values fail.
bool TryStrToInt(const QString &text, int &value);
bool TryStrToInt64(const QString &text, qint64 &value);
int StrToIntDef(const QString &text, int def);
qint64 StrToInt64Def(const QString &text, qint64 def);
// Raises EConvertError "'<text>' is not a valid integer value".
int StrToInt(const QString &text);

// ---- floating point -------------------------------------------------------

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// General format with 15 significant digits: fixed notation from 0.0001 up to 15
// integer digits, exponent notation ("1.5E-7", "1.23456789012346E17") outside.
QString FloatToStr(double value, const TFormatSettings &settings);
QString FloatToStr(double value);
QString FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                    const TFormatSettings &settings);
QString FloatToStrF(double value, TFloatFormat format, int precision, int digits);
// Picture formats: "0.00", "#,##0.00", "0.###E+00", sections "pos;neg;zero", quoted literals.
QString FormatFloat(const QString &format, double value, const TFormatSettings &settings);
QString FormatFloat(const QString &format, double value);

// Blanks around, an optional sign, digits with at most one decimal separator of the
// settings, an optional exponent. No thousand separators; "inf", "nan" and values
// beyond the double range do not convert.
bool TryStrToFloat(const QString &text, double &value, const TFormatSettings &settings);
bool TryStrToFloat(const QString &text, double &value);
// Raises EConvertError "'<text>' is not a valid floating point value".
double StrToFloat(const QString &text, const TFormatSettings &settings);
double StrToFloat(const QString &text);
double StrToFloatDef(const QString &text, double def, const TFormatSettings &settings);

// ---- Boolean ------------------------------------------------------------------

// A number (non-zero is true) or "True"/"False" ignoring case; anything else
// raises EConvertError "'<text>' is not a valid boolean value".
bool StrToBool(const QString &text);

// ---- dates and times ------------------------------------------------------

// The platform's date-time pictures: y yy yyyy, m mm mmm mmmm (minutes after h),
// d dd ddd dddd ddddd dddddd, h hh, n nn, s ss, z zzz, t tt, c, am/pm, a/p, ampm,
// "/" (date separator), ":" (time separator), "..." and '...' literals. Letters
// are case-insensitive.
QString FormatDateTime(const QString &format, TDateTime value, const TFormatSettings &settings);
QString FormatDateTime(const QString &format, TDateTime value);
QString DateToStr(TDateTime value, const TFormatSettings &settings);
QString DateToStr(TDateTime value);
QString TimeToStr(TDateTime value, const TFormatSettings &settings);
QString DateTimeToStr(TDateTime value, const TFormatSettings &settings);
QString DateTimeToStr(TDateTime value);

// Day, month and year in the order of the short date format, split by the date
// separator; one or two digits for day and month; years of up to two digits go
// through the century window; two numbers take the current year.
bool TryStrToDate(const QString &text, TDateTime &value, const TFormatSettings &settings);
bool TryStrToDate(const QString &text, TDateTime &value);
// H[:MM[:SS[.zzz]]] with the time separator, optional AM/PM markers.
bool TryStrToTime(const QString &text, TDateTime &value, const TFormatSettings &settings);
bool TryStrToTime(const QString &text, TDateTime &value);
// A date, optionally followed by a blank and a time.
bool TryStrToDateTime(const QString &text, TDateTime &value, const TFormatSettings &settings);
// Raise EConvertError "'<text>' is not a valid date" / "... valid time" / "... valid date and time".
TDateTime StrToDate(const QString &text, const TFormatSettings &settings);
TDateTime StrToDate(const QString &text);
TDateTime StrToTime(const QString &text, const TFormatSettings &settings);
TDateTime StrToDateTime(const QString &text, const TFormatSettings &settings);
TDateTime StrToDateDef(const QString &text, TDateTime def, const TFormatSettings &settings);
