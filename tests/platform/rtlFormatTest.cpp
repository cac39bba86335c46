/*
 * Tests the runtime layer's text conversions under fixed format settings. WizardSettings builds a
 * TFormatSettings from the Hungarian preset with the separators, date and time patterns and day
 * names the tests expect, and WithDecimal changes only its decimal separator. The tests cover
 * float formatting and parsing, decimal and hexadecimal integer parsing and date and time parsing
 * and formatting. They also compare the code page 1250 table byte by byte with iconv and check the
 * splitting and joining of line lists.
 */
#include "platform/rtl/rtlClock.h"
#include "platform/rtl/rtlCodePage1250.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"
#include "tests/support/zvQtPrinters.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <iconv.h>
#include <limits>

namespace {
// Non-ASCII text in the tables is written as UTF-8 escape sequences; S decodes them into a
// QString.
const QString S(const char *utf8) { return QString::fromUtf8(utf8); }

// The settings the wizard runs with: "." decimal, "," thousands, "yyyy.MM.dd",
// its own day names with "Hétfô".
TFormatSettings WizardSettings()
{
    // Every field the tests rely on is overwritten, so tests using WizardSettings depend on these
    // values rather than on the preset's own.
    TFormatSettings s = TFormatSettings::Hungarian();
    s.CurrencyString = S("Ft");
    s.CurrencyFormat = 0;
    s.NegCurrFormat = 1;
    s.ThousandSeparator = QLatin1Char(',');
    s.DecimalSeparator = QLatin1Char('.');
    s.DateSeparator = QLatin1Char('.');
    s.ShortDateFormat = S("yyyy.MM.dd");
    s.LongDateFormat = S("yyyy MMMM dd, dddd");
    s.TimeSeparator = QLatin1Char(':');
    s.TimeAMString = S("de");
    s.TimePMString = S("du");
    s.ShortTimeFormat = S("hh:mm");
    s.LongTimeFormat = S("hh:mm:ss");
    // The day name lists start with Sunday, so index 1 holds the Monday names used when 2026-01-05
    // is formatted.
    s.ShortDayNames = {S("Vas"), S("H\xC3\xA9t"), S("Kedd"), S("Szer"), S("Cs\xC3\xBCt"), S("P\xC3\xA9n"), S("Szom")};
    s.LongDayNames = {S("Vas\xC3\xA1rnap"), S("H\xC3\xA9tf\xC3\xB4"),          S("Kedd"),   S("Szerda"),
                      S("Cs\xC3\xBCt\xC3\xB6rt\xC3\xB6k"), S("P\xC3\xA9ntek"), S("Szombat")};
    return s;
}

// Used to show that both parsing and formatting follow whichever decimal separator is configured.
TFormatSettings WithDecimal(char separator)
{
    TFormatSettings s = WizardSettings();
    s.DecimalSeparator = QLatin1Char(separator);
    return s;
}
} // namespace

TEST(RtlConversions, FloatToStr)
{
    // Exponent form also starts at 1E15; the exponent has no '+' sign or padding zeros, and the
    // mantissa uses the configured decimal separator.
    struct { double value; char separator; const char *text; } cases[] = {
        {385.2, '.', "385.2"},
        {385.2, ',', "385,2"},
        {1, '.', "1"},
        {0, '.', "0"},
        {-0.5, '.', "-0.5"},
        {0.1 + 0.2, '.', "0.3"},  // 15 significant digits
        {0.0025974, '.', "0.0025974"},
        {1.0 / 3, '.', "0.333333333333333"},
        {2.0 / 3, '.', "0.666666666666667"},
        {0.0001, '.', "0.0001"},  // fixed notation from 0.0001 up
        {0.00001234, '.', "1.234E-5"},
        {1.5e-7, '.', "1.5E-7"},
        {1.5e-7, ',', "1,5E-7"},
        {123456789012345678.0, '.', "1.23456789012346E17"},
        {123456789012345.0, '.', "123456789012345"},
        {999999999999999.0, '.', "999999999999999"},
        {1e15, '.', "1E15"},
        {-1234.5678, '.', "-1234.5678"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FloatToStr(c.value, WithDecimal(c.separator)), S(c.text)) << c.text;

    // ffNumber with two digits groups thousands with ',' and rounds to two decimals, so
    // 1234567.891 becomes 1,234,567.90.
    struct { double value; const char *text; } number[] = {
        {1234.5, "1,234.50"}, {-1234.5, "-1,234.50"}, {0.005, "0.01"}, {1234567.891, "1,234,567.90"}, {12, "12.00"},
    };
    for (const auto &c : number)
        EXPECT_EQ(FloatToStrF(c.value, ffNumber, 8, 2, WizardSettings()), S(c.text)) << c.text;

    // ';' separates the positive, negative and zero sections; the negative section supplies its
    // own brackets, so no minus sign is printed, and quoted text is copied as written.
    struct { const char *format; double value; const char *text; } pictures[] = {
        {"0.00", 27, "27.00"},
        {"#,##0.00", -1234.5, "-1,234.50"},
        {"0.00;(0.00);zero", -3.456, "(3.46)"},
        {"0.00;(0.00);zero", 0, "zero"},  // a section of literal text only
        {"0.0E+00", 12345, "1.2E+04"},
        {"\"Ft \"#,##0", 1234567, "Ft 1,234,567"},
    };
    for (const auto &c : pictures)
        EXPECT_EQ(FormatFloat(S(c.format), c.value, WizardSettings()), S(c.text)) << c.format;
}

TEST(RtlConversions, TryStrToFloat)
{
    // Surrounding blanks, a sign, a leading decimal point and an exponent are accepted, but only
    // with the configured separator; thousand separators, inner spaces, infinity and NaN names,
    // overflowing exponents and hexadecimal all fail.
    struct { const char *text; char separator; bool ok; double value; } cases[] = {
        {"385,12", ',', true, 385.12},
        {" 385,12 ", ',', true, 385.12},
        {"385.12", ',', false, 0},
        {" 1E3 ", '.', true, 1000},
        {"-1.5e-3", '.', true, -0.0015},
        {"+.5", '.', true, 0.5},
        {"inf", '.', false, 0},
        {"nan", '.', false, 0},
        {"INF", '.', false, 0},
        {"1e999", '.', false, 0},
        {"1,5", '.', false, 0},
        {"1,234.5", '.', false, 0},
        {"1 000", '.', false, 0},
        {"", '.', false, 0},
        {"1e", '.', false, 0},
        {"-", '.', false, 0},
        {"0x10", '.', false, 0},
    };
    for (const auto &c : cases) {
        double value = -99;
        EXPECT_EQ(TryStrToFloat(S(c.text), value, WithDecimal(c.separator)), c.ok) << c.text;
        // The -99 must survive every failed parse, which shows the output is written only on
        // success.
        EXPECT_EQ(value, c.ok ? c.value : -99) << c.text;
    }
}

TEST(RtlConversions, TryStrToInt)
{
    // Leading blanks are allowed but trailing ones are not; '$' and '0x' both introduce
    // hexadecimal, and the int range is checked at both ends.
    struct { const char *text; bool ok; int value; } cases[] = {
        {" 12", true, 12},
        {"12 ", false, 0},
        {"$1F", true, 31},
        {"0x1f", true, 31},
        {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0},
        {"+7", true, 7},
        {"", false, 0},
        {"1.0", false, 0},
        {"$", false, 0},
    };
    for (const auto &c : cases) {
        int value = -99;
        EXPECT_EQ(TryStrToInt(S(c.text), value), c.ok) << c.text;
        EXPECT_EQ(value, c.ok ? c.value : -99) << c.text;
        // StrToIntDef must agree with TryStrToInt and return its default exactly where the try
        // form fails.
        EXPECT_EQ(StrToIntDef(S(c.text), -1), c.ok ? c.value : -1) << c.text;
    }

    // Decimal text must fit qint64, while a minus sign before '$' negates the hexadecimal value
    // read after it, and 17 hexadecimal digits overflow.
    struct { const char *text; bool ok; qint64 value; } wide[] = {
        {"9223372036854775807", true, std::numeric_limits<qint64>::max()},
        {"-9223372036854775808", true, std::numeric_limits<qint64>::min()},
        {"9223372036854775808", false, 0},
        {"$FFFFFFFFFFFFFFFF", true, -1},  // hexadecimal uses the full width and wraps
        {"-$8000000000000000", true, std::numeric_limits<qint64>::min()},
        {"-$1", true, -1},
        {"$10000000000000000", false, 0},
    };
    for (const auto &c : wide) {
        qint64 value = -99;
        EXPECT_EQ(TryStrToInt64(S(c.text), value), c.ok) << c.text;
        EXPECT_EQ(value, c.ok ? c.value : -99) << c.text;
    }
    // The 32-bit form wraps in the same way: $FFFFFFFF gives -1 and -$80000000 gives the int
    // minimum.
    int narrow = 0;
    EXPECT_TRUE(TryStrToInt(S("-$80000000"), narrow));
    EXPECT_EQ(narrow, std::numeric_limits<int>::min());
    EXPECT_TRUE(TryStrToInt(S("$FFFFFFFF"), narrow));
    EXPECT_EQ(narrow, -1);
}

TEST(RtlConversions, TryStrToDate)
{
    // The clock is fixed so that the rows with two numbers and two-digit years give fixed results.
    TFixedClock clock(EncodeDateTime(2026, 6, 15, 10, 0, 0, 0));
    TClockGuard guard(clock);
    TFormatSettings dmy = WizardSettings();
    dmy.ShortDateFormat = S("dd.MM.yyyy");
    const TFormatSettings wizard = WizardSettings();
    const TFormatSettings hungarian = TFormatSettings::Hungarian();  // "yyyy. MM. dd."
    // A value of -1 marks rows that must fail; the order of the numbers follows ShortDateFormat,
    // so the same digits read as month.day with wizard and as day.month with dmy.
    struct { const char *text; const TFormatSettings &settings; TDateTime value; } cases[] = {
        {"2026.1.5", wizard, EncodeDate(2026, 1, 5)},
        {"2026.01.05", wizard, EncodeDate(2026, 1, 5)},
        {" 2026 . 1 . 5 ", wizard, EncodeDate(2026, 1, 5)},
        {"2026.02.30", wizard, -1},
        {"2026.1.5.", wizard, -1},
        {"2026.1.5 10:00", wizard, -1},
        {"2026-01-05", wizard, -1},
        {"1.5", wizard, EncodeDate(2026, 1, 5)},  // two numbers: month, day of this year
        {"5.1", dmy, EncodeDate(2026, 1, 5)},
        {"26.1.5", wizard, EncodeDate(2026, 1, 5)},  // two-digit years: 1976..2075
        {"76.1.5", wizard, EncodeDate(1976, 1, 5)},
        {"75.1.5", wizard, EncodeDate(2075, 1, 5)},
        {"99.1.5", wizard, EncodeDate(1999, 1, 5)},
        {"0026.1.5", wizard, EncodeDate(26, 1, 5)},
        {"5.1.26", dmy, EncodeDate(2026, 1, 5)},
        {"2026. 01. 05.", hungarian, EncodeDate(2026, 1, 5)},
        {"", wizard, -1},
    };
    for (const auto &c : cases) {
        // Starting at -1 also checks that a failed parse leaves the output unchanged.
        TDateTime value = -1;
        EXPECT_EQ(TryStrToDate(S(c.text), value, c.settings), c.value != -1) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(RtlConversions, TryStrToTime)
{
    // An hour alone is accepted, a trailing ':' or an out-of-range hour or minute is refused, and
    // a leading TimePMString adds 12 hours: "du 2:30" gives 14:30.
    struct { const char *text; TDateTime value; } cases[] = {
        {"9:05", EncodeTime(9, 5, 0, 0)},
        {"9:05:", -1},
        {"9:05:07", EncodeTime(9, 5, 7, 0)},
        {"09:05:07.250", EncodeTime(9, 5, 7, 250)},
        {"9", EncodeTime(9, 0, 0, 0)},
        {"24:00", -1},
        {"9:60", -1},
        {"du 2:30", EncodeTime(14, 30, 0, 0)},
        {"", -1},
    };
    for (const auto &c : cases) {
        TDateTime value = -1;
        EXPECT_EQ(TryStrToTime(S(c.text), value, WizardSettings()), c.value != -1) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(RtlConversions, FormatDateTime)
{
    // 2026-01-05 is a Monday, so dddd and ddd produce the Monday names from WizardSettings.
    const TDateTime monday = EncodeDateTime(2026, 1, 5, 9, 5, 7, 42);
    // ddddd expands to ShortDateFormat, '/' becomes the DateSeparator '.', a single m or d drops
    // the leading zero, and text in either kind of quote is copied as written.
    struct { const char *format; const char *text; } cases[] = {
        {"yyyy. mmmm dd., dddd  -  hh:nn:ss", "2026. janu\xC3\xA1r 05., H\xC3\xA9tf\xC3\xB4  -  09:05:07"},
        {"yyyy.mm.dd hh:nn:ss.zzz", "2026.01.05 09:05:07.042"},
        {"hh:mm", "09:05"},  // "m" after an hour means minutes
        {"ddddd", "2026.01.05"},
        {"yy/m/d ddd", "26.1.5 H\xC3\xA9t"},
        {"'mm' \"dd\"", "mm dd"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatDateTime(S(c.format), monday, WizardSettings()), S(c.text)) << c.format;
}

TEST(RtlConversions, CodePage1250MatchesIconv)
{
    // iconv converts to UTF-16LE so each output unit can be compared directly with the QChar code
    // from the decoder under test.
    iconv_t cd = iconv_open("UTF-16LE", "CP1250");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    int defined = 0;
    for (int b = 0; b < 256; ++b) {
        char in = static_cast<char>(b);
        char16_t out[2] = {};
        char *inPtr = &in;
        char *outPtr = reinterpret_cast<char *>(out);
        size_t inLeft = 1, outLeft = sizeof out;
        // Resets the conversion state before each single byte, so an earlier failure cannot affect
        // the next byte.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        const QByteArray byte(1, in);
        const QString ours = Cp1250ToString(byte);
        ASSERT_EQ(ours.size(), 1);
        // A failed iconv call means the byte has no mapping in the code page; the decoder must
        // still return exactly one character for it.
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1)) {
            EXPECT_EQ(errno, EILSEQ) << b;
            EXPECT_EQ(ours.at(0).unicode(), b) << "undefined byte keeps its number: " << b;
            continue;
        }
        ++defined;
        EXPECT_EQ(ours.at(0).unicode(), out[0]) << "byte " << b;
        EXPECT_EQ(StringToCp1250(ours), byte) << "byte " << b;
        EXPECT_TRUE(IsCp1250Encodable(ours)) << b;
    }
    iconv_close(cd);
    // 256 - 251 = 5 bytes have no mapping.
    EXPECT_EQ(defined, 251);
    // The last input character has no byte in the code page and is written as '?'.
    EXPECT_EQ(StringToCp1250(S("\xC5\x91\xE2\x82\xAC\xE2\x98\x83")), QByteArray("\xF5\x80?"));
    EXPECT_FALSE(IsCp1250Encodable(S("\xE2\x98\x83")));
}

TEST(RtlConversions, StringListText)
{
    // Lines break at CRLF, at a lone CR or at a lone LF, and a final terminator adds no empty
    // line, so "" gives no lines and a lone CRLF one empty line.
    struct { const char *text; QStringList lines; } cases[] = {
        {"", {}},
        {"\r\n", {S("")}},
        {"a\r\nb", {S("a"), S("b")}},
        {"a\n", {S("a")}},
        {"a\rb\r\n", {S("a"), S("b")}},
        {"\n\r", {S(""), S("")}},
        {"a\r\n\r\nb\r\n\r\n", {S("a"), S(""), S("b"), S("")}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SplitListText(S(c.text)), c.lines) << c.text;
    // Joining ends every line with CRLF, the last one included, and an empty list gives an empty
    // string.
    EXPECT_EQ(JoinListText({S("a"), S(""), S("b")}), S("a\r\n\r\nb\r\n"));
    EXPECT_EQ(JoinListText({}), S(""));
}
