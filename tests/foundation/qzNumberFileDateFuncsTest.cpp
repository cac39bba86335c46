/*
 * Checks number padding and parsing, date text and digit timestamps, and file helpers for size,
 * deletion, saving and loading. ReadAll returns "<missing>" for a file it cannot open, so a
 * missing file never compares equal to an empty one. WriteAll truncates, so one file name can be
 * reused from case to case. The float cases each run under a temporary format-settings guard, and
 * the file tests each work in their own temporary directory.
 */
#include "foundation/qzBaseNoDbFileFuncs.h"
#include "foundation/qzNoDbDateFuncs.h"
#include "foundation/qzNoDbNumberFuncs.h"

#include "platform/rtl/rtlCodePage1250.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "tests/support/zvQtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <vector>
#include <gtest/gtest.h>

namespace {
const QString S(const char *utf8) { return QString::fromUtf8(utf8); }

QByteArray ReadAll(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void WriteAll(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}
} // namespace

TEST(NumberFuncs, PadNumbers)
{
    // As the cases show, the value is taken as an unsigned 16-bit number and cut to the width from
    // the left. -1 becomes 65535, cut to "65"; 70000 becomes 70000-65536 = 4464; 123 is cut to
    // "12".
    struct { QString got; const char *want; } cases[] = {
        {PadNumber2(5, false), " 5"},     {PadNumber2(5, true), "05"},      {PadNumber2(12, true), "12"},
        {PadNumber2(123, true), "12"},    {PadNumber2(-1, false), "65"},    {PadNumber4(5, false), "   5"},
        {PadNumber4(5, true), "0005"},    {PadNumber4(2026, true), "2026"}, {PadNumber4(70000, true), "4464"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.got, S(c.want));
}

TEST(NumberFuncs, TrimStrToInt)
{
    // Text is trimmed first, and "$", "0x" or a lone "X" marks hex. Parsing stops at the first bad
    // character, and a sign is lost when it stops early ("-12a" gives 12). "$FFFFFFFF" wraps to
    // -1, and "-2147483649" stops before its last digit, losing the sign too.
    struct { const char *text; int want; } cases[] = {
        {" $1F ", 31},  {"-12a", 12},   {"abc", 0},          {"", 0},         {"12", 12},
        {"-12", -12},   {"+7", 7},      {"0x1f", 31},        {"X1F", 31},     {"$1G", 1},
        {"12.5", 12},   {"-", 0},       {"0x", 0},           {"1 2", 1},      {"\t42\r\n", 42},
        {"-2147483648", -2147483647 - 1},                    {"$FFFFFFFF", -1},
        {"99999999999", 999999999},     // stops before the digit that would overflow
        {"-2147483649", 214748364},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TrimStrToInt(S(c.text)), c.want) << c.text;
}

TEST(NumberFuncs, FloatLocalAndBools)
{
    // Both '.' and ',' are read as the decimal mark whichever one the settings use. Text holding
    // both is rejected, as are "inf" and empty text. StrToFloatLocal gives 0 when parsing fails.
    struct { char separator; const char *text; bool ok; double value; } cases[] = {
        {'.', "1,5", true, 1.5},     {'.', "1.234,5", false, 0}, {'.', " 2.5 ", true, 2.5},
        {'.', "inf", false, 0},      {'.', "", false, 0},        {',', "1.5", true, 1.5},
        {',', "1,5", true, 1.5},     {',', "-1e3", true, -1000}, {',', "1.234,5", false, 0},
    };
    for (const auto &c : cases) {
        TFormatSettings settings = TFormatSettings::Hungarian();
        settings.DecimalSeparator = QLatin1Char(c.separator);
        TFormatSettingsGuard guard(settings);
        // Starts at -99 so that a true result with no value written would show.
        double value = -99;
        EXPECT_EQ(TryStrToFloatLocal(S(c.text), value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
        EXPECT_EQ(StrToFloatLocal(S(c.text)), c.value) << c.text;
    }
    EXPECT_TRUE(IntToBool(-3));
    EXPECT_FALSE(IntToBool(0));
    EXPECT_EQ(BoolToInt(true), 1);
    EXPECT_EQ(BoolToInt(false), 0);
}

TEST(DateFuncs, DotTextAndEncoding)
{
    const TDateTime day = EncodeDate(2026, 1, 5);
    // A zero date becomes a blank template, or empty text when the first argument is true. The
    // time part is dropped, and years are padded to four digits.
    EXPECT_EQ(DateToDotText(false, 0), S("    .  .  "));
    EXPECT_EQ(DateToDotText(true, 0), S(""));
    EXPECT_EQ(DateToDotText(true, day), S("2026.01.05"));
    EXPECT_EQ(DateToDotText(false, day + 0.75), S("2026.01.05"));
    EXPECT_EQ(DateToDotText(false, EncodeDate(987, 12, 31)), S("0987.12.31"));
    EXPECT_EQ(EncodeDateOrZero(2026, 1, 5), day);
    // Invalid dates give 0 instead of throwing; 2026 is not a leap year.
    EXPECT_EQ(EncodeDateOrZero(2026, 2, 29), 0);
    EXPECT_EQ(EncodeDateOrZero(2026, 13, 1), 0);
    EXPECT_EQ(TruncDateTime(day + 0.999), day);
    // Truncation is toward zero, so -1.5 gives -1, not -2.
    EXPECT_EQ(TruncDateTime(-1.5), -1);
}

TEST(DateFuncs, DigitTimestamp)
{
    // Non-digit characters are ignored, and the digits are read as yyyyMMddhhmmsszzz. Missing
    // trailing parts are zero and digits past the seventeenth are dropped. In "202601051" the lone
    // ninth digit is the hour.
    struct { const char *text; TDateTime want; } cases[] = {
        {"2026-01-05 10:20", EncodeDateTime(2026, 1, 5, 10, 20, 0, 0)},
        {"20260105", EncodeDate(2026, 1, 5)},
        {"2026.01.05 10:20:30.123", EncodeDateTime(2026, 1, 5, 10, 20, 30, 123)},
        {"2026010510203012399", EncodeDateTime(2026, 1, 5, 10, 20, 30, 123)},
        {"202601051", EncodeDateTime(2026, 1, 5, 1, 0, 0, 0)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DigitTimestampToDateTime(S(c.text)), c.want) << c.text;

    // With only a year's digits the error is a plain Exception, not EConvertError, and its message
    // starts with the digits read. A month of 13 or an hour of 25 gives EConvertError.
    try {
        DigitTimestampToDateTime(S("x2026"));
        ADD_FAILURE() << "no exception";
    } catch (const EConvertError &) {
        ADD_FAILURE() << "wrong kind";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), S("2026 : Nem \xC3\xA9rv\xC3\xA9nyes d\xC3\xA1tum."));
    }
    EXPECT_THROW(DigitTimestampToDateTime(S("2026.13.05")), EConvertError);
    EXPECT_THROW(DigitTimestampToDateTime(S("2026.01.05 25:00")), EConvertError);
}

TEST(DateFuncs, DigitTimestampAcrossTheZeroDay)
{
    // Each text reads back as the date and time it names, before and after 1899-12-30.
    constexpr double kAny = 1e9;
    // The value column shows the encoding below zero: -1.75 is day -1 (1899-12-29) with the
    // fraction .75 counted forward as 18:00, so the time is the absolute fraction. kAny rows check
    // only the decoded fields.
    struct { const char *text; int y, mo, d, h, mi, s, ms; double value; } cases[] = {
        {"18991229120000000", 1899, 12, 29, 12, 0, 0, 0, -1.5},
        {"18991229000000000", 1899, 12, 29, 0, 0, 0, 0, -1.0},
        {"18991229180000000", 1899, 12, 29, 18, 0, 0, 0, -1.75},
        {"18991230060000000", 1899, 12, 30, 6, 0, 0, 0, 0.25},
        {"18991231235959999", 1899, 12, 31, 23, 59, 59, 999, kAny},
        {"19000101000000001", 1900, 1, 1, 0, 0, 0, 1, kAny},
        {"18000101120000", 1800, 1, 1, 12, 0, 0, 0, -36522.5},
        {"00010101010203004", 1, 1, 1, 1, 2, 3, 4, kAny},
    };
    for (const auto &c : cases) {
        const TDateTime value = DigitTimestampToDateTime(S(c.text));
        int y, mo, d, h, mi, s, ms;
        DecodeDateTime(value, y, mo, d, h, mi, s, ms);
        EXPECT_EQ((std::vector<int>{y, mo, d, h, mi, s, ms}), (std::vector<int>{c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms}))
            << c.text;
        if (c.value != kAny) {
            EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        }
    }
    // Every day from mid-November 1899 to mid-February 1900 at three times of day.
    for (QDate day(1899, 11, 15); day <= QDate(1900, 2, 15); day = day.addDays(1)) {
        // Each of these times joined with the day makes a 17-digit text, which must decode back to
        // the same date and time.
        for (const QTime time : {QTime(0, 0), QTime(6, 30, 15, 250), QTime(23, 59, 59, 999)}) {
            const QString text = day.toString(QStringLiteral("yyyyMMdd")) + time.toString(QStringLiteral("hhmmsszzz"));
            int y, mo, d, h, mi, s, ms;
            DecodeDateTime(DigitTimestampToDateTime(text), y, mo, d, h, mi, s, ms);
            EXPECT_EQ(QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms)), QDateTime(day, time)) << text.toStdString();
        }
    }
}

TEST(FileFuncs, SanitizeFileName)
{
    // Punctuation, blanks and control characters are dropped, and accented letters become their
    // plain ASCII letters.
    struct { const char *name; const char *want; } cases[] = {
        {"\xC3\x81rfolyam: 2026.01.05 / ECB?", "Arfolyam20260105ECB"},
        {"\xC5\x91\xC5\x90\xC5\xB1\xC5\xB0\xC3\xA9\xC3\x96", "oOuUeO"},
        {"a-b,c;d'e+f&g$h@i%j=k\\l*m\"n\ro", "abcdefghijklmno"},
        {"\xE2\x80\xB9\xC2\xB5\xE2\x80\x94\xC5\x95\xC3\xA4", "oAUO\xC3\xA4"},  // DOS code page twins; ä stays
    };
    for (const auto &c : cases) {
        QString name = S(c.name);
        SanitizeFileName(name);
        EXPECT_EQ(name, S(c.want)) << c.name;
    }
}

TEST(FileFuncs, TrailingDelimiter)
{
    // The delimiter is added only when the path ends in neither '/' nor '\\', and empty text stays
    // empty. A path that already uses '/' gets '/' even when '\\' is asked for.
    struct { const char *path; char delimiter; const char *want; } cases[] = {
        {"data/x", '\\', "data/x/"}, {"C:\\temp", '\\', "C:\\temp\\"}, {"", '/', ""},
        {"a/", '\\', "a/"},          {"a\\", '\\', "a\\"},              {"x", '/', "x/"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WithTrailingDelimiter(S(c.path), QLatin1Char(c.delimiter)), S(c.want)) << c.path;
}

TEST(FileFuncs, SizesAndDeleting)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString small = dir.filePath(QStringLiteral("small.txt"));
    WriteAll(small, "12345");
    EXPECT_EQ(FileSizeOrMinusOne(small), 5);
    EXPECT_EQ(GetFileSizeBySearch(small), 5);
    EXPECT_EQ(FileSizeOrMinusOne(dir.filePath(QStringLiteral("none"))), -1);
    EXPECT_EQ(GetFileSizeBySearch(dir.filePath(QStringLiteral("none"))), -1);
    // Searching for a folder counts as not finding a file.
    EXPECT_EQ(GetFileSizeBySearch(dir.path()), -1);

    // Sizes past 2 GiB (a sparse file takes no space).
    const QString big = dir.filePath(QStringLiteral("big.bin"));
    {
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(3LL * 1024 * 1024 * 1024 + 7));
    }
    EXPECT_EQ(FileSizeOrMinusOne(big), 3LL * 1024 * 1024 * 1024 + 7);
    EXPECT_EQ(GetFileSizeBySearch(big), 3LL * 1024 * 1024 * 1024 + 7);

    // The read-only permission shows that ForceDeleteFile clears it before deleting.
    QFile::setPermissions(small, QFileDevice::ReadOwner);
    EXPECT_TRUE(ForceDeleteFile(small));  // read-only files go too
    EXPECT_FALSE(QFile::exists(small));
    EXPECT_TRUE(ForceDeleteFile(small));  // nothing there: nothing left
    const QString folder = dir.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkdir(folder));
    EXPECT_FALSE(ForceDeleteFile(folder));  // a folder is not deleted, and that is no success
    EXPECT_FALSE(ForceDeleteFile(QStringLiteral("/proc/self/status")));  // a delete that fails, even for root

    const QString nested = dir.filePath(QStringLiteral("a/b/c.txt"));
    // Missing parent folders are created. On the second call the existing file is deleted, so the
    // next write starts empty.
    PrepareFileForWrite(nested);
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("a/b"))).exists());
    WriteAll(nested, "old");
    PrepareFileForWrite(nested);
    EXPECT_FALSE(QFile::exists(nested));
}

TEST(FileFuncs, SavingWritesCrLfAndBom)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("out.txt"));
    // A list is always saved with a BOM, and every line ends in CRLF, the last one included.
    EXPECT_TRUE(SaveListToFileUTF8({S("\xC5\x91"), S(""), S("b")}, file));
    EXPECT_EQ(ReadAll(file), QByteArray("\xEF\xBB\xBF\xC5\x91\r\n\r\nb\r\n"));
    // LF, CR and CRLF all become CRLF, and with false no BOM is written.
    EXPECT_TRUE(SaveTextToFileUTF8(S("a\nb\rc\r\n"), file, false));
    EXPECT_EQ(ReadAll(file), QByteArray("a\r\nb\r\nc\r\n"));
    EXPECT_TRUE(SaveTextToFileUTF8(S("x"), file, true));
    EXPECT_EQ(ReadAll(file), QByteArray("\xEF\xBB\xBFx\r\n"));
    // Empty text gives an empty file, with no line break added.
    EXPECT_TRUE(SaveTextToFileUTF8(S(""), file, false));
    EXPECT_EQ(ReadAll(file), QByteArray());
    // A missing parent folder raises an exception; it is not created here.
    EXPECT_THROW(SaveListToFileUTF8({S("x")}, dir.filePath(QStringLiteral("missing/out.txt"))), Exception);
}

TEST(FileFuncs, LoadTextFileEx)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char *label;
        QByteArray bytes;
        QStringList lines;
        bool notUtf8;
    } cases[] = {
        {"utf-8", "\xC5\x91\xC5\xB1\r\nb\n", {S("\xC5\x91\xC5\xB1"), S("b")}, false},
        {"utf-8 with BOM", "\xEF\xBB\xBF\xC5\x91\r\nb", {S("\xC5\x91"), S("b")}, false},
        {"code page 1250", "\xF5\xFB\r\n\xE1", {S("\xC5\x91\xC5\xB1"), S("\xC3\xA1")}, true},
        {"overlong utf-8", "\xC0\xAFx", {Cp1250ToString("\xC0\xAFx")}, true},
        {"encoded surrogate", "\xED\xA0\x80", {Cp1250ToString("\xED\xA0\x80")}, true},
        {"cut sequence", "ab\xC5", {Cp1250ToString("ab\xC5")}, true},
        {"empty", "", {}, true},
        {"only a BOM", "\xEF\xBB\xBF", {}, false},
        {"one line break", "\r\n", {S("")}, false},
    };
    for (const Case &c : cases) {
        const QString file = dir.filePath(QStringLiteral("in.txt"));
        WriteAll(file, c.bytes);
        // Starts at the opposite of the expected value, so each case proves the flag is written.
        bool notUtf8 = !c.notUtf8;
        EXPECT_EQ(LoadTextFileEx(file, notUtf8), c.lines) << c.label;
        EXPECT_EQ(notUtf8, c.notUtf8) << c.label;
        EXPECT_EQ(LoadTextFile(file), c.lines) << c.label;
    }
    bool notUtf8 = false;
    // A missing file gives an empty list and reports not UTF-8.
    EXPECT_EQ(LoadTextFileEx(dir.filePath(QStringLiteral("none.txt")), notUtf8), QStringList());
    EXPECT_TRUE(notUtf8);
}
