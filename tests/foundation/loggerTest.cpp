/*
 * Exercises TqzLogger and the free logging routines against a clock frozen at 2026.01.31 23:59:58
 * and the fixture folder fDir, which the first test shows to be the logger's default folder. Each
 * test writes through the public calls and then compares exact file bytes. That pins down CRLF
 * endings, time-stamp formats, state indentation and how folder and file names are trimmed and
 * joined. TRecordingSink stands in for the GUI message sink through TGuiMessageSinkGuard, so
 * showError's dialog can be checked without a window. The last tests cover the dump-file fallback,
 * stamped appends into existing files and host-name shortening.
 */
#include "foundation/qzLogger.h"

#include "platform/gui/guiMessages.h"
#include "platform/rtl/rtlClock.h"
#include "platform/rtl/rtlFormat.h"
#include "tests/foundation/zvTestFiles.h"
#include "tests/support/zvQtPrinters.h"

#include <QRegularExpression>
#include <QSysInfo>

namespace {
// fClock is declared before fGuard, so it is built before the guard that installs it and destroyed
// after it; the clock only moves through Advance, in milliseconds.
class LoggerTest : public TProgramFolderTest
{
protected:
    // 2026.01.31 23:59:58.000
    TFixedClock fClock{EncodeDateTime(2026, 1, 31, 23, 59, 58, 0)};
    TClockGuard fGuard{fClock};
};

// Keeps every message in arrival order; texts and types are appended together, so the same index
// in both lists belongs to one ShowMessage call.
class TRecordingSink : public TGuiMessageSink
{
public:
    void ShowMessage(const QString &text, TMsgDlgType type) override
    {
        texts.append(text);
        types.append(type);
    }
    QStringList texts;
    QList<TMsgDlgType> types;
};
} // namespace

TEST_F(LoggerTest, EmptyFolderWritesMonthlyDiaryInProgramFolder)
{
    // A blank folder falls back to the program folder with a trailing slash, and the file is named
    // Diary plus the clock's year and month, here 202601.
    TqzLogger logger(QStringLiteral("  "));
    EXPECT_EQ(logger.logFolder(), fDir.path() + QLatin1Char('/'));
    EXPECT_EQ(logger.GetlogFullFileName(), Path(QStringLiteral("Diary202601.txt")));
    logger.log(QStringLiteral("first"));
    // 23:59:58 plus 2000 ms is 2026.02.01 00:00:00, so the name is worked out from the clock at
    // each call, not fixed when the logger was made.
    fClock.Advance(2000); // into February
    EXPECT_EQ(logger.GetlogOnlyFileName(), QStringLiteral("Diary202602.txt"));
    logger.log(QStringLiteral("second"));
    EXPECT_EQ(FileBytes(Path(QStringLiteral("Diary202601.txt"))), QByteArray("first\r\n"));
    EXPECT_EQ(FileBytes(Path(QStringLiteral("Diary202602.txt"))), QByteArray("second\r\n"));
}

TEST_F(LoggerTest, FolderIsCreatedAndDelimited)
{
    // The constructor creates the nested folder a/b and stores it with a trailing slash.
    TqzLogger logger(Path(QStringLiteral("a/b")));
    EXPECT_TRUE(QFileInfo(Path(QStringLiteral("a/b"))).isDir());
    EXPECT_EQ(logger.logFolder(), Path(QStringLiteral("a/b/")));

    // SetlogFolder stores the path as given, with no slash added, yet the full name still joins
    // folder and trimmed file name with one slash.
    logger.SetlogFolder(Path(QStringLiteral("c")));
    EXPECT_EQ(logger.logFolder(), Path(QStringLiteral("c")));
    logger.SetlogOnlyFileName(QStringLiteral(" x.log "));
    EXPECT_EQ(logger.GetlogFullFileName(), Path(QStringLiteral("c/x.log")));
    logger.log(QStringLiteral("line"));
    EXPECT_EQ(FileBytes(Path(QStringLiteral("c/x.log"))), QByteArray("line\r\n"));

    logger.SetlogFolder(QStringLiteral("   ")); // blank: ignored
    EXPECT_EQ(logger.logFolder(), Path(QStringLiteral("c")));

    // A full name is split into a folder that keeps its trailing slash and a bare file name.
    logger.SetLogFullFileName(Path(QStringLiteral("d/y.txt")));
    EXPECT_EQ(logger.logFolder(), Path(QStringLiteral("d/")));
    EXPECT_EQ(logger.GetlogOnlyFileName(), QStringLiteral("y.txt"));
}

TEST_F(LoggerTest, BareFileNameStaysInTheLogFolder)
{
    TqzLogger logger(Path(QStringLiteral("logs")));
    // With no folder part, only the trimmed name changes and the logs/ folder stays.
    logger.SetLogFullFileName(QStringLiteral(" only.txt "));
    EXPECT_EQ(logger.logFolder(), Path(QStringLiteral("logs/")));
    EXPECT_EQ(logger.GetlogFullFileName(), Path(QStringLiteral("logs/only.txt")));
    logger.log(QStringLiteral("kept"));
    EXPECT_EQ(FileBytes(Path(QStringLiteral("logs/only.txt"))), QByteArray("kept\r\n"));
}

TEST_F(LoggerTest, TimedLinesAndBytesOnDisk)
{
    TqzLogger logger(fDir.path());
    logger.SetlogOnlyFileName(QStringLiteral("t.txt"));
    // 23:59:58 plus 1250 ms prints as 23:59:59, since these lines show whole seconds; the delay is
    // measured from the logger's creation.
    fClock.Advance(1250);
    logger.logTimeAndDelay(QStringLiteral("a"));
    fClock.Advance(40);
    logger.logTime(QString::fromUtf8("é ő"));
    // The delay below is 7 ms, not 47, so logTime also moves the point that delays are measured
    // from.
    fClock.Advance(7);
    logger.logTimeAndDelay(QStringLiteral("b"));
    // Non-ASCII text is written one byte per character, not as UTF-8.
    const QByteArray expected = QByteArray("2026.01.31 23:59:59   (1250 ms)\t -> \ta\r\n")
                                + "2026.01.31 23:59:59\t -> \t\xE9 \xF5\r\n"
                                + "2026.01.31 23:59:59   (7 ms)\t -> \tb\r\n";
    EXPECT_EQ(FileBytes(Path(QStringLiteral("t.txt"))), expected);
}

TEST_F(LoggerTest, TimeSeparatorComesFromFormatSettings)
{
    // The guard restores FormatSettings afterwards; only the time part takes the separator, while
    // the date keeps its dots.
    TFormatSettingsGuard guard;
    FormatSettings.TimeSeparator = QLatin1Char('-');
    TqzLogger logger(fDir.path());
    logger.SetlogOnlyFileName(QStringLiteral("t.txt"));
    logger.logTime(QStringLiteral("x"));
    EXPECT_EQ(FileBytes(Path(QStringLiteral("t.txt"))), QByteArray("2026.01.31 23-59-58\t -> \tx\r\n"));
}

TEST_F(LoggerTest, StateLinesIndentByStartAndEnd)
{
    TqzLogger logger(fDir.path());
    logger.SetlogOnlyFileName(QStringLiteral("s.txt"));
    logger.SetEnableTimeStampsInLogWithState(false);
    // Each state is trimmed and upper-cased. A name ending in _START is written at the current
    // depth and then deepens it, a name ending in _END first lessens the depth (never below 1) and
    // is then written, and any other state is written at the current depth. The suffix matches in
    // any case.
    struct { const char *state; const char *text; int indentAfter; } steps[] = {
        {"x_end", "a", 1},      // at indent 1 stays 1
        {" job_start ", "b", 2}, // upper-cased, one TAB, then deeper
        {"step", "c", 2},
        {"inner_Start", "d", 3},
        {"INNER_END", "e", 2},
        {"Job_End", "f", 1},
    };
    for (const auto &s : steps) {
        logger.logWithState(QString::fromUtf8(s.state), QString::fromUtf8(s.text));
        EXPECT_EQ(logger.stateIdent(), s.indentAfter) << s.state;
    }
    EXPECT_EQ(FileBytes(Path(QStringLiteral("s.txt"))),
              QByteArray("\tX_END\ta\r\n"
                         "\tJOB_START\tb\r\n"
                         "\t\tSTEP\tc\r\n"
                         "\t\tINNER_START\td\r\n"
                         "\t\tINNER_END\te\r\n"
                         "\tJOB_END\tf\r\n"));

    // With time stamps on, the line starts with the stamp down to milliseconds and a TAB, then the
    // one TAB of depth 1 left by Job_End.
    logger.SetEnableTimeStampsInLogWithState(true);
    fClock.Advance(123);
    logger.logWithState(QStringLiteral("z"), QStringLiteral("g"));
    EXPECT_TRUE(FileBytes(Path(QStringLiteral("s.txt"))).endsWith("2026.01.31 23:59:58.123\t\tZ\tg\r\n"));
}

TEST_F(LoggerTest, StateLineToOtherFile)
{
    TqzLogger logger(fDir.path());
    logger.SetEnableTimeStampsInLogWithState(false);
    const TDateTime created = logger.lastLogTimeStamp();
    fClock.Advance(500);

    // A blank target name leaves the depth at 1 and creates no Diary file in the folder.
    logger.logWithStateToFile(QStringLiteral("a_start"), QStringLiteral("x"), QStringLiteral("  "));
    EXPECT_EQ(logger.stateIdent(), 1);
    EXPECT_TRUE(QDir(fDir.path()).entryList(QDir::Files).filter(QStringLiteral("Diary")).isEmpty());

    // The trailing space of the target name is trimmed, so both calls append to o.txt.
    logger.logWithStateToFile(QStringLiteral("a_start"), QStringLiteral("x"), Path(QStringLiteral("o.txt ")));
    logger.logWithStateToFile(QStringLiteral("b"), QStringLiteral("y"), Path(QStringLiteral("o.txt")));
    EXPECT_EQ(FileBytes(Path(QStringLiteral("o.txt"))), QByteArray("\tA_START\tx\r\n\t\tB\ty\r\n"));
    EXPECT_EQ(logger.stateIdent(), 2);
    // Lines sent to another file leave lastLogTimeStamp at its creation value, even 500 ms later.
    EXPECT_EQ(logger.lastLogTimeStamp(), created);
}

TEST_F(LoggerTest, ErrorLineAndDialog)
{
    TRecordingSink sink;
    TGuiMessageSinkGuard guard(&sink);
    TqzLogger logger(fDir.path());
    logger.SetlogOnlyFileName(QStringLiteral("e.txt"));
    // false holds the dialog back; the line still goes to the log with an error. prefix.
    logger.logError(QStringLiteral("quiet"), false);
    EXPECT_TRUE(sink.texts.isEmpty());
    // showError both logs and shows one mtError dialog whose text ends with the message.
    logger.showError(QStringLiteral("bad"));
    ASSERT_EQ(sink.texts.size(), 1);
    EXPECT_EQ(sink.texts.first(), QString::fromUtf8("Hiba történt a művelet végrehajtása során.\nA hiba bekerült a "
                                                    "program naplójába.\nA hiba leírása:\nbad"));
    EXPECT_EQ(sink.types.first(), mtError);
    EXPECT_EQ(FileBytes(Path(QStringLiteral("e.txt"))),
              QByteArray("2026.01.31 23:59:58\t -> \terror.quiet\r\n2026.01.31 23:59:58\t -> \terror.bad\r\n"));
}

TEST_F(LoggerTest, WriteFailuresAreSwallowed)
{
    // The regular file plain makes the folder plain/sub impossible to create.
    WriteFileBytes(Path(QStringLiteral("plain")), "x");
    // A folder below a regular file cannot be created (also as root).
    EXPECT_FALSE(AppendLineToFile(QStringLiteral("t"), Path(QStringLiteral("plain/sub/f.txt"))));

    // Building a logger on that folder does not throw.
    TqzLogger logger(Path(QStringLiteral("plain/sub")));
    const TDateTime before = logger.lastLogTimeStamp();
    // The advance makes the new stamp strictly greater, proving lastLogTimeStamp moves even when
    // the write fails.
    fClock.Advance(10);
    TRecordingSink sink;
    TGuiMessageSinkGuard guard(&sink);
    EXPECT_NO_THROW(logger.showError(QStringLiteral("lost")));
    EXPECT_EQ(sink.texts.size(), 1); // the dialog still comes
    EXPECT_GT(logger.lastLogTimeStamp(), before);
}

TEST_F(LoggerTest, BlankFileNameGoesToDumpFile)
{
    // A blank or empty file name sends the line to DumpFileName, creating its folder dump/ on the
    // way.
    SetDumpFileName(Path(QStringLiteral("dump/qzDump.txt")));
    EXPECT_TRUE(AppendLineToFile(QStringLiteral("d"), QStringLiteral(" ")));
    // An empty name restores the default, which ends in Quenlor2026Logs/qzDump.txt.
    SetDumpFileName(QString());
    EXPECT_EQ(FileBytes(Path(QStringLiteral("dump/qzDump.txt"))), QByteArray("d\r\n"));
    EXPECT_TRUE(DumpFileName().endsWith(QStringLiteral("Quenlor2026Logs/qzDump.txt"))) << DumpFileName().toStdString();

    // A DumpFile key in the [Logging] section of zorvant.ini in the program folder overrides the
    // default. It is read when DumpFileName is called, after the file was written.
    WriteFileBytes(Path(QStringLiteral("zorvant.ini")), "[Logging]\r\nDumpFile = " + Path(QStringLiteral("d2.txt")).toUtf8() + "\r\n");
    EXPECT_EQ(DumpFileName(), Path(QStringLiteral("d2.txt")));
    EXPECT_TRUE(AppendLineToFile(QStringLiteral("e"), QString()));
    EXPECT_EQ(FileBytes(Path(QStringLiteral("d2.txt"))), QByteArray("e\r\n"));
}

TEST_F(LoggerTest, StampedLineOnlyIntoExistingProgramFolderFile)
{
    // A missing file makes the call return false and nothing is created; a relative name is
    // resolved in the program folder.
    EXPECT_FALSE(AppendStampedLineIfFileExists(QStringLiteral("x"), QStringLiteral("m.txt")));
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("m.txt"))));
    WriteFileBytes(Path(QStringLiteral("m.txt")), "");
    fClock.Advance(5);
    // The name is trimmed. The line is the stamp to milliseconds (23:59:58.005 after the 5 ms
    // advance), a TAB and the text.
    EXPECT_TRUE(AppendStampedLineIfFileExists(QStringLiteral("x"), QStringLiteral(" m.txt")));
    EXPECT_EQ(FileBytes(Path(QStringLiteral("m.txt"))), QByteArray("2026.01.31 23:59:58.005\tx\r\n"));
}

TEST(LoggerRoutines, ComputerNameIsShortUpperHostName)
{
    // The host name is cut at its first dot, upper-cased and cut to 15 characters. For example,
    // accounting-workstation-42 keeps its first 15 as ACCOUNTING-WORK, and a leading dot leaves
    // nothing.
    struct { const char *host; const char *want; } cases[] = {
        {"workstation-01.example.org", "WORKSTATION-01"},
        {"ab", "AB"},
        {"accounting-workstation-42", "ACCOUNTING-WORK"},
        {"\xC3\xA9pulet-a.local", "\xC3\xA9PULET-A"},  // only ASCII letters change case
        {".hidden", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ComputerNameOfHostName(QString::fromUtf8(c.host)), QString::fromUtf8(c.want)) << c.host;

    // The system's own name goes through the same rule.
    const QString name = GetComputerNameStr();
    // GetComputerNameStr applies the same rule to the real host name, so the result has no
    // lower-case ASCII letters or dots and at most 15 characters.
    EXPECT_EQ(name, ComputerNameOfHostName(QSysInfo::machineHostName()));
    EXPECT_FALSE(name.isEmpty());
    EXPECT_LE(name.size(), 15);
    EXPECT_FALSE(name.contains(QRegularExpression(QStringLiteral("[a-z.]"))));
}

TEST(LoggerRoutines, TempPathIsPrivateFolder)
{
    // The temporary path ends with a slash and already exists as a folder.
    const QString path = GetTempPathStr();
    EXPECT_TRUE(path.endsWith(QLatin1Char('/')));
    EXPECT_TRUE(QFileInfo(path).isDir());
}
