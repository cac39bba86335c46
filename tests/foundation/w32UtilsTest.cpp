/*
 * Checks the command-line switch search, the token and trailing-character helpers, and the folder
 * globals that InitW32Utils fills and FinalizeW32Utils clears. TmpDirOverride points TMPDIR into a
 * test folder, so the program's private temporary folder is made and checked there. The folder
 * tests need init and finalize calls in matching pairs. They also plant foreign folders in the
 * private folder's place.
 */
#include "foundation/w32Utils.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlProgram.h"
#include "tests/support/zvQtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString S(const char *utf8) { return QString::fromUtf8(utf8); }

// Points the system temporary folder at a folder of the test's own.
class TmpDirOverride
{
public:
    // Whether TMPDIR was set is recorded on its own, because an empty value and an unset variable
    // differ; the destructor either restores the value or unsets it.
    explicit TmpDirOverride(const QString &path) : fOld(qgetenv("TMPDIR")), fHad(qEnvironmentVariableIsSet("TMPDIR"))
    {
        qputenv("TMPDIR", QFile::encodeName(path));
    }
    ~TmpDirOverride()
    {
        if (fHad)
            qputenv("TMPDIR", fOld);
        else
            qunsetenv("TMPDIR");
    }

private:
    QByteArray fOld;
    bool fHad;
};

// The expected private folder is "<base>/zorvant-<euid>"; for base "/tmp/x" and euid 1000 that is
// "/tmp/x/zorvant-1000".
QString OwnFolderName(const QString &base)
{
    return QStringLiteral("%1/zorvant-%2").arg(base).arg(geteuid());
}
} // namespace

// Indexes count the program path as 0, and 0 means no match. ASCII prefixes match ignoring case
// ("/D" finds "/d/srv/..."), and the value is the rest after the prefix. An empty prefix takes the
// first argument. A prefix longer than the switch ("/ct" against "/c") never matches.
TEST(W32Utils, CommandLineSwitches)
{
    struct Case {
        QStringList arguments;  // after the program path
        const char *prefix;
        int index;
        const char *value;
    } cases[] = {
        {{S("/server=x"), S("/DC:\\f.fdb")}, "/d", 2, "C:\\f.fdb"},
        {{S("/debug"), S("/dC:\\f.fdb")}, "/d", 1, "ebug"},  // a prefix matches longer switches
        {{S("/d/srv/data/firm.fdb")}, "/D", 1, "/srv/data/firm.fdb"},
        {{S("/server=x")}, "/d", 0, ""},
        {{S("a"), S("b")}, "", 1, "a"},
        {{}, "", 0, ""},
        {{S("/\xC3\xA1x")}, "/\xC3\x81", 0, ""},  // accented letters keep their case
        {{S("/c")}, "/ct", 0, ""},
    };
    int row = 0;
    for (const Case &c : cases) {
        SetCommandLine(QStringList{S("/opt/zorvant/zorvant")} + c.arguments);
        EXPECT_EQ(FindParamByPrefix(S(c.prefix)), c.index) << "row " << row;
        EXPECT_EQ(GetParamValueByPrefix(S(c.prefix)), S(c.value)) << "row " << row;
        ++row;
    }

    // ParamExists wants the whole switch, ignoring case: "/CROSS" counts for "/cross", but "/cros"
    // does not.
    SetCommandLine({S("/cross"), S("/crossenabled")});  // argument 0 is never searched
    EXPECT_FALSE(ParamExists(S("/cross")));
    EXPECT_EQ(FindParamByPrefix(S("/cross")), 1);
    SetCommandLine({S("prog"), S("/CROSS")});
    EXPECT_TRUE(ParamExists(S("/cross")));
    EXPECT_FALSE(ParamExists(S("/cros")));
    // The command line is emptied so later tests start without these arguments.
    SetCommandLine({});
}

// CutToken returns the text before the first delimiter and leaves the text after it. With no
// delimiter found, or an empty delimiter, the whole text is returned and nothing is left.
TEST(W32Utils, TokensAndTrailingChars)
{
    struct { const char *text, *delimiter, *token, *rest; } cases[] = {
        {"EUR;USD", ";", "EUR", "USD"}, {"USD", ";", "USD", ""},   {"", ";", "", ""},
        {";USD", ";", "", "USD"},       {"a<>b<>c", "<>", "a", "b<>c"}, {"a;b", "", "a;b", ""},
    };
    for (const auto &c : cases) {
        QString text = S(c.text);
        EXPECT_EQ(CutToken(text, S(c.delimiter)), S(c.token)) << c.text;
        EXPECT_EQ(text, S(c.rest)) << c.text;
    }
    QString list = S("EUR;USD;;CHF");
    QStringList codes;
    // Two delimiters in a row give an empty token, and the loop stops once "CHF" empties the list:
    // EUR, USD, "", CHF.
    while (!list.isEmpty())
        codes << CutTokenByChar(list, QLatin1Char(';'));
    EXPECT_EQ(codes, QStringList({S("EUR"), S("USD"), S(""), S("CHF")}));

    // A trailing character is added only when missing, and an empty text stays empty.
    // RemoveTrailingChar takes off just one: "a//" gives "a/".
    EXPECT_EQ(AddTrailingChar(S("C:\\temp"), QLatin1Char('\\')), S("C:\\temp\\"));
    EXPECT_EQ(AddTrailingChar(S("C:\\temp\\"), QLatin1Char('\\')), S("C:\\temp\\"));
    EXPECT_EQ(AddTrailingChar(S(""), QLatin1Char('\\')), S(""));
    QString path = S("/tmp");
    AddTrailingCharInPlace(path, QLatin1Char('/'));
    EXPECT_EQ(path, S("/tmp/"));
    EXPECT_EQ(RemoveTrailingChar(S("a//"), QLatin1Char('/')), S("a/"));
    EXPECT_EQ(RemoveTrailingChar(S("a"), QLatin1Char('/')), S("a"));
    EXPECT_EQ(RemoveTrailingChar(S(""), QLatin1Char('/')), S(""));

    // The search is case-sensitive and returns the first item starting with the prefix: "OTP"
    // finds "OTP rates" at 2 before "OTP" at 3. An empty prefix finds nothing.
    const QStringList items = {S("otp rates"), S("MNB"), S("OTP rates"), S("OTP")};
    EXPECT_EQ(IndexOfPrefixed(items, S("OTP")), 2);
    EXPECT_EQ(IndexOfPrefixed(items, S("otp")), 0);
    EXPECT_EQ(IndexOfPrefixed(items, S("")), -1);
    EXPECT_EQ(IndexOfPrefixed(items, S("EKB")), -1);
}

TEST(W32Utils, FolderGlobals)
{
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    TmpDirOverride tmp(base.path());
    SetProgramFilePath(S("/opt/zorvant/bin/zorvant"));

    // Starts are counted: after two starts, the first finalization keeps the globals, and only the
    // second clears them.
    InitW32Utils();
    InitW32Utils();  // a second start changes nothing
    EXPECT_EQ(WindowsDir, S(""));
    EXPECT_EQ(SystemDir, S(""));
    EXPECT_EQ(ExeDir, S("/opt/zorvant/bin/"));
    EXPECT_EQ(TempDir, OwnFolderName(base.path()) + QLatin1Char('/'));
    struct stat st;
    ASSERT_EQ(lstat(QFile::encodeName(OwnFolderName(base.path())).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The mask keeps the setuid, setgid and sticky bits, so the mode must be exactly 0700.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(st.st_uid, geteuid());

    FinalizeW32Utils();
    EXPECT_EQ(TempDir, OwnFolderName(base.path()) + QLatin1Char('/'));  // still one start open
    FinalizeW32Utils();
    EXPECT_EQ(TempDir, S(""));
    EXPECT_EQ(ExeDir, S(""));
    FinalizeW32Utils();  // an extra finalization is harmless
    SetProgramFilePath(QString());
}

TEST(W32Utils, TempDirRefusesForeignFolders)
{
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    TmpDirOverride tmp(base.path());
    const QString own = OwnFolderName(base.path());
    const QByteArray native = QFile::encodeName(own);

    // A symbolic link planted in our folder's place, pointing at a folder we own.
    const QString target = base.filePath(QStringLiteral("target"));
    ASSERT_TRUE(QDir().mkdir(target));
    ASSERT_EQ(chmod(QFile::encodeName(target).constData(), 0700), 0);
    ASSERT_EQ(symlink(QFile::encodeName(target).constData(), native.constData()), 0);
    // GetTempDir refuses a symbolic link even when it points at a 0700 folder of ours, and a
    // failed InitW32Utils leaves TempDir empty.
    EXPECT_THROW(GetTempDir(), Exception);
    EXPECT_THROW(InitW32Utils(), Exception);
    EXPECT_EQ(TempDir, S(""));
    ASSERT_EQ(unlink(native.constData()), 0);

    // A folder that is open to other users.
    ASSERT_EQ(mkdir(native.constData(), 0700), 0);
    ASSERT_EQ(chmod(native.constData(), 0777), 0);
    EXPECT_THROW(GetTempDir(), Exception);

    // A folder of another user.
    if (geteuid() == 0) {
        const passwd *nobody = getpwnam("nobody");
        ASSERT_NE(nobody, nullptr);
        ASSERT_EQ(chmod(native.constData(), 0700), 0);
        ASSERT_EQ(chown(native.constData(), nobody->pw_uid, nobody->pw_gid), 0);
        EXPECT_THROW(GetTempDir(), Exception);
    }

    // Our own private folder is accepted as it is.
    ASSERT_EQ(rmdir(native.constData()), 0);
    ASSERT_EQ(mkdir(native.constData(), 0700), 0);
    EXPECT_EQ(GetTempDir(), own + QLatin1Char('/'));
}
