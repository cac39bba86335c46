/*
 * Checks the program log against a private temporary folder and a fixed clock. SetUp points TMPDIR
 * at a fresh temporary directory and only then asks for the log folder, so every log lands inside
 * it; TearDown puts the old TMPDIR back. The fixed clock gives each written line the same
 * timestamp, so whole file contents can be compared. The tests cover file naming, that an empty
 * program name writes nothing, the line format and order, and rotation at the size limit.
 */
#include "foundation/qzProgramLog.h"

#include "foundation/qzFirmPaths.h"
#include "platform/rtl/rtlClock.h"
#include "tests/foundation/zvTestFiles.h"
#include "tests/support/zvQtPrinters.h"

namespace {
class ProgramLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fDir.isValid());
        fSavedTmp = qgetenv("TMPDIR");
        // This must run before GetProgramLogFolder, or the folder would resolve inside the real
        // temporary folder.
        qputenv("TMPDIR", QFile::encodeName(fDir.path()));
        GetProgramLogFolder(fFolder);
    }
    void TearDown() override { qputenv("TMPDIR", fSavedTmp); }

    QTemporaryDir fDir;
    QByteArray fSavedTmp;
    QString fFolder;
    // The clock reads 2026-04-07 08:09:10 and 11 ms, which is the "2026.04.07 08:09:10.011" prefix
    // expected on every line.
    TFixedClock fClock{EncodeDateTime(2026, 4, 7, 8, 9, 10, 11)};
    // Declared after fClock, so it is destroyed first and never outlives the clock it installs.
    TClockGuard fGuard{fClock};
};
} // namespace

TEST_F(ProgramLogTest, LogFolderIsInsidePrivateTempFolder)
{
    EXPECT_TRUE(fFolder.startsWith(fDir.path() + QLatin1Char('/'))) << fFolder.toStdString();
    EXPECT_TRUE(fFolder.endsWith(QStringLiteral("/Quenlor2026Logs"))) << fFolder.toStdString();
    EXPECT_EQ(qzProgramLog::GetProgramLogFileName(QStringLiteral("ZV"), QStringLiteral("sql")),
              fFolder + QStringLiteral("/ZVsql.log"));
    // An empty program name gives an empty file name rather than a path.
    EXPECT_EQ(qzProgramLog::GetProgramLogFileName(QString(), QStringLiteral("sql")), QString());
}

TEST_F(ProgramLogTest, EmptyProgramWritesNothing)
{
    qzProgramLog::WriteProgramLog(QStringLiteral("m"), QString(), QStringLiteral("x"));
    EXPECT_FALSE(QFileInfo::exists(fFolder));
    qzProgramLog::AppendLineToFile(QStringLiteral("m"), QStringLiteral("  "));
    EXPECT_FALSE(QFileInfo::exists(fFolder));
}

TEST_F(ProgramLogTest, LinesInOrder)
{
    qzProgramLog::WriteProgramLog(QString::fromUtf8("első"), QStringLiteral("ZV"), QStringLiteral("a"));
    qzProgramLog::WriteProgramLog(QStringLiteral("second"), QStringLiteral("ZV"), QStringLiteral("a"));
    // Each line is the timestamp, " - ", the message and CRLF. The non-ASCII letter is written as
    // a single byte, not as UTF-8.
    EXPECT_EQ(FileBytes(fFolder + QStringLiteral("/ZVa.log")),
              QByteArray("2026.04.07 08:09:10.011 - els\xF5\r\n2026.04.07 08:09:10.011 - second\r\n"));
}

TEST_F(ProgramLogTest, RotatesOnlyAboveTwelveMiB)
{
    const QString log = fFolder + QStringLiteral("/ZVr.log");
    const QString old = log + QStringLiteral("_old");
    WriteFileBytes(old, "previous old");
    {
        QFile file(log);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(qzProgramLog::MaxLogFileSize)); // sparse, exactly 12 MiB
    }
    qzProgramLog::WriteProgramLog(QStringLiteral("a"), QStringLiteral("ZV"), QStringLiteral("r"));
    // 29 bytes are the 23-character timestamp, " - " (3), "a" (1) and CRLF (2). A file exactly at
    // the limit is appended to, so rotation needs a size strictly above it.
    EXPECT_EQ(QFileInfo(log).size(), qzProgramLog::MaxLogFileSize + 29); // not rotated
    EXPECT_EQ(FileBytes(old), QByteArray("previous old"));

    // The file is now over the limit, so this write first moves it over the existing _old file and
    // then starts a new log.
    qzProgramLog::WriteProgramLog(QStringLiteral("b"), QStringLiteral("ZV"), QStringLiteral("r"));
    EXPECT_EQ(FileBytes(log), QByteArray("2026.04.07 08:09:10.011 - b\r\n"));
    EXPECT_EQ(QFileInfo(old).size(), qzProgramLog::MaxLogFileSize + 29); // the old one replaced
}
