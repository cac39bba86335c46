// The translator: its folder, dictionary files in UTF-8 and code page 1250,
// affixes, case, duplicates, the builder, and a folder that cannot be made.

#include "tests/ui/uiTestSupport.h"

#include "foundation/ui/qzInternationalize.h"
#include "platform/rtl/rtlCodePage1250.h"
#include "platform/rtl/rtlProgram.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Each test points the program path into a fresh temporary folder, so the translator looks for its
// Language folder there; TearDown clears the path again.
class TranslatorTest : public ::testing::Test
{
protected:
    void SetUp() override { SetProgramFilePath(fDir.path() + QStringLiteral("/zorvant")); }
    void TearDown() override { SetProgramFilePath(QString()); }
    // An empty id writes Language/dictionary.txt, and any other id writes
    // Language/<id>/dictionary.txt.
    void WriteDictionary(const QByteArray &bytes, const QString &id = QString())
    {
        QDir().mkpath(fDir.path() + QStringLiteral("/Language/") + id);
        QFile f(fDir.path() + QStringLiteral("/Language/") + id + (id.isEmpty() ? "" : "/") + "dictionary.txt");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QTemporaryDir fDir;
};

} // namespace

TEST_F(TranslatorTest, CreatesTheFolderAndTranslatesKeepingAffixes)
{
    ASSERT_FALSE(QDir(fDir.path() + QStringLiteral("/Language")).exists());
    {
        // Constructing the translator creates the missing Language folder; with no dictionary
        // present, it returns text unchanged.
        Tqzinternationalize empty{QString()};
        EXPECT_TRUE(QDir(fDir.path() + QStringLiteral("/Language")).exists());
        EXPECT_EQ(empty.getText(QStringLiteral("Name: ")), QStringLiteral("Name: "));
    }
    // A UTF-8 byte-order mark, CRLF lines and key–tab–text rows, together with a key that differs
    // only in case, a bracketed key, a blank translation, a line without a tab and an empty line.
    WriteDictionary(QByteArray("\xEF\xBB\xBF") + QString::fromUtf8("Name\tNév\r\nname\tmásik\r\n(Name)\tharmadik\r\n"
                                                                    "Blank\t   \r\nno tab line\r\n\r\n"
                                                                    "Close\t[Bezár]\r\n")
                                                     .toUtf8());
    Tqzinternationalize t{QString()};
    const struct
    {
        const char *from;
        const char *def;
        const char *expected;
    } cases[] = {
        {"Name: ", "", "Név: "},
        {"(Name)", "", "(Név)"},
        {"NAME", "", "Név"},
        {"nAmE", "", "Név"},
        {"( )", "", "( )"},
        {"Blank", "", "Blank"},
        {"Unknown", "alap", "alap"},
        {" Close:", "", "[Bezár]"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(t.getText(QString::fromUtf8(c.from), QString::fromUtf8(c.def)), QString::fromUtf8(c.expected))
            << c.from;
    // Only two entries remain, Name and Close: "name" and "(Name)" reduce to the same key as Name,
    // and the blank and tab-less lines add nothing.
    EXPECT_EQ(t.DictionarySize(), 2);
}

TEST_F(TranslatorTest, ReadsCodePage1250AndAnUpperCaseLanguageFolder)
{
    WriteDictionary(StringToCp1250(QString::fromUtf8("Rate\tÁrfolyam ő ű\r\n")), QStringLiteral("HU"));
    // The id " hu " is trimmed and upper-cased to "HU", and the dictionary there is read as code
    // page 1250 because it has no byte-order mark.
    Tqzinternationalize t{QStringLiteral(" hu ")};
    EXPECT_EQ(t.AktLanguageId(), QStringLiteral("HU"));
    EXPECT_EQ(t.aktLanguageFolder(), fDir.path() + QStringLiteral("/Language/HU/"));
    EXPECT_EQ(t.getText(QStringLiteral("rate")), QString::fromUtf8("Árfolyam ő ű"));
}

TEST_F(TranslatorTest, BuilderCollectsEachKeyOnceByMode)
{
    WriteDictionary(QByteArray("Yes\tIgen\r\n"));
    {
        Tqzinternationalize t{QString()};
        t.SetDictionaryBuilderMode(dbmOnlyUnknownWords);
        // "Yes" is known and is not collected; "maybe:" and "MAYBE" both collect as the single key
        // "MAYBE".
        t.getText(QStringLiteral("Yes"));
        t.getText(QStringLiteral("maybe:"));
        t.getText(QStringLiteral("MAYBE"));
        EXPECT_EQ(t.DictionaryBuilder(), QStringList{QStringLiteral("MAYBE")});
        t.SetDictionaryBuilderMode(dbmAllWords); // saves, then reloads the file
        t.getText(QStringLiteral("Yes"));
        t.getText(QStringLiteral("later"));
        EXPECT_EQ(t.DictionaryBuilder(),
                  (QStringList{QStringLiteral("MAYBE"), QStringLiteral("YES"), QStringLiteral("LATER")}));
    } // the destructor saves
    QFile f(fDir.path() + QStringLiteral("/Language/dictionaryBuilder.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The saved list starts with a UTF-8 byte-order mark and ends each key with CRLF.
    EXPECT_EQ(f.readAll(), QByteArray("\xEF\xBB\xBFMAYBE\r\nYES\r\nLATER\r\n"));
}

TEST_F(TranslatorTest, UnwritableProgramFolderIsReportedOnStandardErrorOnly)
{
    // Permissions do not stop root, so a regular file takes the place of the folder and makes
    // creating it fail.
    if (geteuid() == 0) {
        // Root writes anywhere: a regular file stands where the folder must go.
        QFile blocker(fDir.path() + QStringLiteral("/Language"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    } else {
        QFile::setPermissions(fDir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    // Creating the folder fails, so the constructor throws.
    EXPECT_ANY_THROW(Tqzinternationalize{QString()});
    // The capture starts only after the throw, so it holds only what InitTranslator prints; Text()
    // sends standard error back to where it was.
    TStderrCapture capture;
    // The existing translator is finished first so that InitTranslator builds a new one over the
    // blocked folder; it reports the error and still provides a translator that returns text
    // unchanged.
    DoneTranslator();
    InitTranslator();
    const QString printed = capture.Text();
    ASSERT_NE(Translator, nullptr);
    EXPECT_EQ(Translator->getText(QStringLiteral("x")), QStringLiteral("x"));
    DoneTranslator();
    EXPECT_TRUE(printed.startsWith(QStringLiteral("initialization error in unit qzInternationalize:"))) << printed.toStdString();
    // Write permission is given back so that the temporary folder can be removed.
    QFile::setPermissions(fDir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}
