/*
 * Exercises TIniFile, a reader and writer of sectioned key=value text files, on files the fixture
 * creates in a private temporary folder. Each test writes raw bytes with Put, opens a TIniFile on
 * that path and calls its read or write methods. It then checks the returned values or the exact
 * file bytes through Bytes, and sometimes the inode or permission bits through stat. Together the
 * tests pin down key matching, quote stripping, encoding chosen by byte order mark, CRLF output
 * and the refusal of text that would break lines. They also require that batched or failed writes
 * leave the file as it was.
 */
#include "platform/ini/iniFile.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFolders.h"
#include "tests/foundation/zvTestFiles.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Each test gets a fresh fixture, so it gets its own QTemporaryDir, which is removed with its
// contents when the fixture is destroyed; files from one test do not reach another.
class IniFileTest : public ::testing::Test
{
protected:
    // QTemporaryDir replaces the XXXXXX suffix with random characters; the template starts with
    // the result of PrivateTempDir().
    QTemporaryDir dir{PrivateTempDir() + QStringLiteral("iniTest-XXXXXX")};

    // The name defaults to t.ini, and the result is a full path inside the temporary folder.
    QString Path(const char *name = "t.ini") const { return dir.filePath(QString::fromLatin1(name)); }

    // Writes the bytes verbatim, with no text translation, and replaces any earlier content;
    // ASSERT_TRUE inside a void helper only returns from the helper, so the calling test keeps
    // running after a failed open.
    void Put(const QByteArray &bytes, const char *name = "t.ini")
    {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QByteArray Bytes(const char *name = "t.ini") const
    {
        QFile f(Path(name));
        // An absent or unreadable file yields an empty array, so a byte comparison fails instead
        // of the helper throwing.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Returns 0 when stat fails; the tests compare inodes to tell a file rewritten in place from
    // one replaced by a new file.
    ino_t Inode(const char *name = "t.ini") const
    {
        struct stat st;
        return ::stat(QFile::encodeName(Path(name)).constData(), &st) == 0 ? st.st_ino : 0;
    }
};

// Mixes CRLF lines with one LF-only line, blanks around a key and its value, a key repeated in
// another case, a value holding extra '=' signs, numeric and non-numeric values, a line with no
// '=', and a second [proxy] section that the reads below treat as invisible.
const QByteArray Sample = "; comment line\r\n"
                          "[Proxy]\r\n"
                          "  Host = proxy.local  \r\n"
                          "Port=8080\n"
                          "host=second\r\n"
                          "Url=http://x/?a=b=c\r\n"
                          "Flag=2\r\n"
                          "Bad=12abc\r\n"
                          "Hex=0x1F\r\n"
                          "no equals sign\r\n"
                          "\r\n"
                          "[proxy]\r\n"
                          "Extra=hidden\r\n"
                          "[Other]\r\n"
                          "Port=1\r\n";

// Every ReadString row uses "def" as the default, so an expected "def" means the key must be
// treated as absent.
TEST_F(IniFileTest, ReadsWithProfileRules)
{
    Put(Sample);
    TIniFile ini(Path());
    struct
    {
        const char *section, *ident, *expected;
    } cases[] = {
        {"PROXY", "HOST", "proxy.local"},      // case-insensitive, blanks trimmed, first match wins
        {"proxy", "port", "8080"},             // LF-only line
        {"Proxy", "Url", "http://x/?a=b=c"},   // value is everything after the first "="
        {"Proxy", "Extra", "def"},             // only the first section of a name counts
        {"Other", "Port", "1"},
        {"Missing", "Port", "def"},
        {" Proxy ", " Port ", "8080"},
    };
    // Streaming section and ident into the failure message names the failing row, because the loop
    // gives no row number.
    for (const auto &c : cases)
        EXPECT_EQ(ini.ReadString(QString::fromLatin1(c.section), QString::fromLatin1(c.ident), QStringLiteral("def")),
                  QString::fromLatin1(c.expected))
            << c.section << "/" << c.ident;

    EXPECT_EQ(ini.ReadInteger("Proxy", "Port", -1), 8080);
    // 12abc is not a whole number, so the default comes back rather than 12.
    EXPECT_EQ(ini.ReadInteger("Proxy", "Bad", -1), -1);
    // The 0x prefix is read as hexadecimal, so 1F gives 31.
    EXPECT_EQ(ini.ReadInteger("Proxy", "Hex", -1), 31);
    EXPECT_TRUE(ini.ReadBool("Proxy", "Flag", false));  // "2" is not 0
    EXPECT_FALSE(ini.ReadBool("Other", "Missing", false));
    EXPECT_TRUE(ini.ReadBool("Other", "Missing", true));
    EXPECT_FALSE(ini.ReadBool("Proxy", "Bad", false));  // not a number: the default

    // Each section name is listed once, in the spelling it first appears with; the later [proxy]
    // adds no entry.
    EXPECT_EQ(ini.ReadSections(), QStringList({"Proxy", "Other"}));
    // Keys keep the spelling of their first occurrence; the repeated host, the line without '='
    // and Extra from the second proxy section are all left out.
    EXPECT_EQ(ini.ReadSection("proxy"), QStringList({"Host", "Port", "Url", "Flag", "Bad", "Hex"}));
    // Values come back as name=value lines.
    EXPECT_EQ(ini.ReadSectionValues("Other"), QStringList({"Port=1"}));
    EXPECT_TRUE(ini.SectionExists("OTHER"));
    // The ';' comment line is not a section, even though it contains the word.
    EXPECT_FALSE(ini.SectionExists("comment"));
    EXPECT_TRUE(ini.ValueExists("Proxy", "url"));
    // A line with no '=' defines no key.
    EXPECT_FALSE(ini.ValueExists("Proxy", "no equals sign"));
}

TEST_F(IniFileTest, OnePairOfEnclosingQuotesIsDropped)
{
    // As the profile functions read: a value enclosed in matching single or double
    // quotes loses them; anything else stays as written.
    Put("[Local InterBase]\r\n"
        "Path = \"C:\\Program Files\\Q\\2026\\DB.FDB\"\r\n"
        "Blanks=\" a b \"\r\n"
        "Single='x'\r\n"
        "Twice=\"\"x\"\"\r\n"
        "Open=\"x\r\n"
        "Mixed=\"x'\r\n"
        "Lone=\"\r\n"
        "Inner=a\"b\"\r\n"
        "Num=\"12\"\r\n");
    TIniFile ini(Path());
    struct
    {
        const char *ident, *expected;
    } cases[] = {
        {"Path", "C:\\Program Files\\Q\\2026\\DB.FDB"},
        {"Blanks", " a b "},
        {"Single", "x"},
        {"Twice", "\"x\""},
        {"Open", "\"x"},
        {"Mixed", "\"x'"},
        {"Lone", "\""},
        {"Inner", "a\"b\""},
    };
    // Twice shows that only the outer pair goes; Open, Mixed and Lone show that an unmatched quote
    // or a single quote character is kept.
    for (const auto &c : cases)
        EXPECT_EQ(ini.ReadString("Local InterBase", QString::fromLatin1(c.ident), "def"), QString::fromLatin1(c.expected))
            << c.ident;
    // Quotes are dropped before the integer is parsed, so "12" reads as 12.
    EXPECT_EQ(ini.ReadInteger("Local InterBase", "Num", -1), 12);
    // ReadSectionValues returns the unquoted value as well; index 2 is the third key, Single.
    EXPECT_EQ(ini.ReadSectionValues("Local InterBase").value(2), QStringLiteral("Single=x"));
}

TEST_F(IniFileTest, EncodingFollowsTheByteOrderMark)
{
    // "Árvíztűrő" in code page 1250: Á=C1, í=ED, ű=FB, ő=F5.
    Put("[S]\r\nName=\xC1rv\xEDzt\xFBr\xF5\r\n", "ansi.ini");
    TIniFile ansi(Path("ansi.ini"));
    EXPECT_EQ(ansi.ReadString("S", "Name", ""), QStringLiteral("Árvíztűrő"));
    ansi.WriteString("S", "Other", QStringLiteral("ŐŰ"));
    // The new key is appended after the last key of the section, encoded in the file's code page
    // and ended with CRLF.
    EXPECT_EQ(Bytes("ansi.ini"), QByteArray("[S]\r\nName=\xC1rv\xEDzt\xFBr\xF5\r\nOther=\xD5\xDB\r\n"));
    // A character the code page lacks would be lost: refused.
    EXPECT_THROW(ansi.WriteString("S", "X", QStringLiteral("日本")), Exception);

    // This file starts with the UTF-8 mark and uses LF-only lines.
    Put("\xEF\xBB\xBF[S]\nName=\xC3\x81rv\xC3\xADzt\xC5\xB1r\xC5\x91\n", "utf8.ini");
    TIniFile utf8(Path("utf8.ini"));
    EXPECT_EQ(utf8.ReadString("s", "name", ""), QStringLiteral("Árvíztűrő"));
    utf8.WriteString("S", "Name", QStringLiteral("日本"));
    // After a write the mark is kept and every line ending becomes CRLF.
    EXPECT_EQ(Bytes("utf8.ini"), QByteArray("\xEF\xBB\xBF[S]\r\nName=\xE6\x97\xA5\xE6\x9C\xAC\r\n"));
}

TEST_F(IniFileTest, Utf16FilesWithAByteOrderMarkAreReadAndKept)
{
    const QString text = QStringLiteral("[Local InterBase]\r\nPath=C:\\Cég\\2026\\DB.FDB\r\nUse=1\r\n");
    // Each row pairs a UTF-16 byte order with the mark that announces it.
    struct { const char *name; QStringConverter::Encoding encoding; QByteArray bom; } cases[] = {
        {"le.ini", QStringConverter::Utf16LE, QByteArray("\xFF\xFE", 2)},
        {"be.ini", QStringConverter::Utf16BE, QByteArray("\xFE\xFF", 2)},
    };
    for (const auto &c : cases) {
        QStringEncoder encoder(c.encoding);
        // The encoder is built without the WriteBom flag and writes no mark, so the mark is
        // prepended by hand.
        Put(c.bom + QByteArray(encoder.encode(text)), c.name);
        TIniFile ini(Path(c.name));
        EXPECT_EQ(ini.ReadString("local interbase", "Path", "<none>"), QStringLiteral("C:\\Cég\\2026\\DB.FDB")) << c.name;
        EXPECT_TRUE(ini.ReadBool("Local InterBase", "Use", false)) << c.name;
        ini.WriteString("Local InterBase", "Server", QStringLiteral("ŐŰ日"));
        // A fresh encoder builds the expected bytes, because QStringEncoder keeps state between
        // calls.
        QStringEncoder again(c.encoding);
        // The expected file is the original text plus the new key line, in the same byte order and
        // behind the same mark.
        EXPECT_EQ(Bytes(c.name), c.bom + QByteArray(again.encode(text + QStringLiteral("Server=ŐŰ日\r\n")))) << c.name;
    }
}

// Each file is malformed in a different way; reading must throw with a message naming the path,
// and a later write must throw too and leave the bytes unchanged.
TEST_F(IniFileTest, AFileThatIsNotTextRaisesInsteadOfReadingEmpty)
{
    QStringEncoder le(QStringConverter::Utf16LE);
    const QByteArray utf16 = le.encode(QStringLiteral("[S]\r\nK=v\r\n"));
    struct { const char *name; QByteArray bytes; } cases[] = {
        {"nobom16.ini", utf16},                                     // UTF-16 without a mark: NUL bytes
        {"odd16.ini", QByteArray("\xFF\xFE", 2) + utf16 + 'x'},    // half a character at the end
        {"surrogate.ini", QByteArray("\xFF\xFE", 2) + QByteArray("\x00\xD8", 2) + utf16},  // lone surrogate
        {"badutf8.ini", QByteArray("\xEF\xBB\xBF[S]\r\nK=\xC3\x28\r\n")},
        {"cututf8.ini", QByteArray("\xEF\xBB\xBF[S]\r\nK=\xC3")},
        {"utf32.ini", QByteArray("\xFF\xFE\x00\x00[\x00\x00\x00", 8)},
    };
    for (const auto &c : cases) {
        Put(c.bytes, c.name);
        TIniFile ini(Path(c.name));
        try {
            ini.ReadString("S", "K", "default");
            ADD_FAILURE() << c.name << ": read without an error";
        } catch (const Exception &e) {
            // Only the start of the message is checked, so any text after the quoted path may
            // vary.
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Cannot read ini file \"%1\"").arg(Path(c.name))))
                << e.Message().toStdString();
        }
        // Nothing is written over a file that could not be read.
        EXPECT_THROW(ini.WriteString("S", "K", "w"), Exception) << c.name;
        // Equality with the exact input bytes shows that no partial rewrite happened.
        EXPECT_EQ(Bytes(c.name), c.bytes) << c.name;
    }
}

// Each write reaches the file at once, so Bytes can be checked without closing or flushing the
// object.
TEST_F(IniFileTest, WritesAtOnceWithCrLf)
{
    TIniFile ini(Path());
    ini.WriteString("A", "Key", "v1");
    ini.WriteInteger("A", "Num", -5);
    ini.WriteBool("B", "On", true);
    ini.WriteBool("B", "Off", false);
    ini.WriteString("a", "KEY", "v2");  // replaces the existing key, keeps its spelling
    // Sections appear in the order they were first written and keys in insertion order; WriteBool
    // stores 1 and 0.
    EXPECT_EQ(Bytes(), QByteArray("[A]\r\nKey=v2\r\nNum=-5\r\n[B]\r\nOn=1\r\nOff=0\r\n"));

    // A second object sees the writes of the first, and the reverse.
    TIniFile other(Path());
    EXPECT_EQ(other.ReadInteger("A", "Num", 0), -5);
    other.WriteString("A", "New", "x");
    EXPECT_EQ(ini.ReadString("A", "New", ""), QStringLiteral("x"));
    EXPECT_EQ(Bytes(), QByteArray("[A]\r\nKey=v2\r\nNum=-5\r\nNew=x\r\n[B]\r\nOn=1\r\nOff=0\r\n"));
}

TEST_F(IniFileTest, KeepsOtherLinesAndBlankSeparators)
{
    Put("; keep me\n[A]\nX=1\n\n[B]\nY=2\n");
    TIniFile ini(Path());
    ini.WriteString("A", "Z", "3");
    ini.DeleteKey("B", "y");
    ini.DeleteKey("B", "missing");
    // The comment survives and Z goes before the blank line that separates the sections. Deleting
    // a missing key changes nothing, B stays as an empty header once its only key goes, and the LF
    // endings are rewritten as CRLF.
    EXPECT_EQ(Bytes(), QByteArray("; keep me\r\n[A]\r\nX=1\r\nZ=3\r\n\r\n[B]\r\n"));
}

TEST_F(IniFileTest, EraseSectionRemovesEveryCopy)
{
    // Two sections are named A in different case, so EraseSection must remove both blocks together
    // with their keys.
    Put("[A]\r\nX=1\r\n[B]\r\nY=2\r\n[a]\r\nZ=3\r\n[C]\r\n");
    TIniFile ini(Path());
    ini.EraseSection("A");
    EXPECT_EQ(Bytes(), QByteArray("[B]\r\nY=2\r\n[C]\r\n"));
    EXPECT_FALSE(ini.SectionExists("a"));
    // Erasing a section that does not exist must not throw.
    ini.EraseSection("Missing");
    EXPECT_EQ(ini.ReadSections(), QStringList({"B", "C"}));
}

TEST_F(IniFileTest, RefusesWhatWouldBreakTheLines)
{
    Put("[A]\r\nX=1\r\n");
    TIniFile ini(Path());
    struct
    {
        const char *section, *ident, *value;
    } cases[] = {
        {"A", "X\r\n[B]", "1"}, {"A", "X\nY", "1"},   {"A", "[B", "1"},       {"A", " [B", "1"},
        {"A", "a=b", "1"},      {"A", "X", "1\r\n[B]"}, {"A", "X", "1\rY=2"}, {"A\nB", "X", "1"},
        {"A]B", "X", "1"},
    };
    for (const auto &c : cases)
        EXPECT_THROW(ini.WriteString(QString::fromLatin1(c.section), QString::fromLatin1(c.ident),
                                     QString::fromLatin1(c.value)),
                     Exception)
            << c.ident << " / " << c.value;
    // None of the refused writes touched the file.
    EXPECT_EQ(Bytes(), QByteArray("[A]\r\nX=1\r\n"));
}

TEST_F(IniFileTest, OwnerOnlyFiles)
{
    // Returns the permission bits, or -1 when stat fails, so a missing file fails the comparison.
    auto mode = [&](const char *name) {
        struct stat st;
        return ::stat(QFile::encodeName(Path(name)).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    };
    // The file does not exist yet; SetOwnerOnly before the first write must make it come out with
    // mode 0600.
    TIniFile secret(Path("secret.ini"));
    secret.SetOwnerOnly(true);
    secret.WriteString("Db", "User", "x");
    EXPECT_EQ(mode("secret.ini"), 0600);

    Put("[A]\r\n", "open.ini");
    // Mode 0644 is set explicitly so the check below does not depend on the process umask.
    ASSERT_EQ(::chmod(QFile::encodeName(Path("open.ini")).constData(), 0644), 0);
    TIniFile plain(Path("open.ini"));
    plain.WriteString("A", "K", "v");
    EXPECT_EQ(mode("open.ini"), 0644);  // keeps its mode
    plain.SetOwnerOnly(true);
    plain.WriteString("A", "K", "w");
    EXPECT_EQ(mode("open.ini"), 0600);  // tightened once it holds secrets
}

// direct applies each change at once, while collected gathers its changes between BeginUpdate and
// UpdateFile; both start from the same bytes and must end with the same bytes.
TEST_F(IniFileTest, CollectedWritesReplaceTheFileOnce)
{
    const QByteArray original = "[A]\r\nK=1\r\n\r\n[B]\r\nX=2\r\n";
    Put(original);
    Put(original, "direct.ini");
    const ino_t inode = Inode();
    TIniFile direct(Path("direct.ini"));
    TIniFile collected(Path());
    collected.BeginUpdate();
    // Both objects run the same four steps in the same order: A is erased and recreated with K=3,
    // then B gains Y and loses X.
    for (TIniFile *ini : {&direct, &collected}) {
        ini->EraseSection("A");
        ini->WriteString("A", "K", "3");
        ini->WriteString("B", "Y", "4");
        ini->DeleteKey("B", "X");
    }
    // Reads see the collected changes; the file is untouched until UpdateFile.
    EXPECT_EQ(collected.ReadString("A", "K", "-"), QStringLiteral("3"));
    EXPECT_EQ(Bytes(), original);
    EXPECT_EQ(Inode(), inode);
    collected.UpdateFile();
    EXPECT_EQ(Bytes(), Bytes("direct.ini"));
    // A new inode means the gathered changes went into a new file that replaced the old one,
    // instead of being written into the old file in place.
    EXPECT_NE(Inode(), inode);
    // Afterwards writes are immediate again.
    collected.WriteString("C", "Z", "5");
    EXPECT_TRUE(Bytes().endsWith("[C]\r\nZ=5\r\n"));
}

TEST_F(IniFileTest, AWriteThatDoesNotFitLeavesTheFileAsItWas)
{
    const QByteArray original = "[A]\r\nK=1\r\n";
    Put(original);
    TIniFile ini(Path());
    {
        // While this object is in scope, both an immediate write and UpdateFile are expected to
        // throw.
        TFileSizeLimit full(8);
        EXPECT_THROW(ini.WriteString("A", "K", "22"), Exception);
        ini.BeginUpdate();
        ini.WriteString("A", "K", "333");
        EXPECT_THROW(ini.UpdateFile(), Exception);
    }
    EXPECT_EQ(Bytes(), original);
    // After the failed UpdateFile the object reads 1, not the uncommitted 333.
    EXPECT_EQ(ini.ReadString("A", "K", "-"), QStringLiteral("1"));
    // Only t.ini remains in the folder, so the failed writes left no temporary or partial file
    // behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("t.ini")});
}

TEST_F(IniFileTest, UnwritableFolderRaises)
{
    // The parent folders do not exist: reading yields the default, and writing must throw.
    TIniFile ini(dir.filePath(QStringLiteral("no/such/folder/t.ini")));
    EXPECT_EQ(ini.ReadString("A", "B", "d"), QStringLiteral("d"));
    EXPECT_THROW(ini.WriteString("A", "B", "c"), Exception);
}

} // namespace
