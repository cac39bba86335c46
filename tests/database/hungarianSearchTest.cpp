// Hungarian alphabetical order and the record search of the cached dataset.
#include "tests/database/memoryDataSet.h"
#include "foundation/qzLogger.h"
#include "platform/rtl/rtlStrings.h"

#include <QCollator>
#include <QFile>
#include <QTemporaryDir>
#include <QLocale>

#include <gtest/gtest.h>

namespace {

// Reduces a comparison result to -1, 0 or 1, so the cases that fix only the order do not depend on
// how large the returned difference is.
int Sign(int v)
{
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

// One comparison case: two UTF-8 strings, the expected result, and whether that result must match
// exactly or only by sign.
struct TCompareCase
{
    const char *a;
    const char *b;
    int expected;   // exact result, or only its sign when exactSign is false
    // When true, the returned value must equal expected itself; when false, only Sign of the
    // result is checked against it.
    bool exact;
};

TEST(HungarianCompareTest, OrderOfLettersDigraphsAndLongVowels)
{
    // Each sign-only case tests one rule of Hungarian letter order; the exact ones pin the values
    // for equal strings and prefixes: "ab" against "abc" has two equal units, plus one gives 3,
    // and the result is negative because the first string is the shorter.
    const TCompareCase cases[] = {
        {"i", "í", -1, false},          // í follows i
        {"sz", "sv", 1, false},         // sz is a letter after s
        {"alma", "alma", 0, true},
        {"ab", "abc", -3, true},        // prefix: compared length plus one
        {"abc", "ab", 3, true},
        {"cukor", "család", -1, false}, // cs follows every other c-letter
        {"cz", "cs", -1, false},
        {"zz", "zs", -1, false},
        {"öt", "őr", -1, false},        // ő after ö
        {"ó", "ö", -1, false},
        {"gyár", "gazda", 1, false},
        {"", "", 0, true},
    };
    for (const TCompareCase &c : cases) {
        // The literals are UTF-8, so fromUtf8 is what lets the accented letters reach the
        // comparison intact.
        const int r = HungarianCompareStr(QString::fromUtf8(c.a), QString::fromUtf8(c.b));
        // The failure message names both strings, and for sign-only cases the raw result as well.
        if (c.exact)
            EXPECT_EQ(r, c.expected) << c.a << " / " << c.b;
        else
            EXPECT_EQ(Sign(r), c.expected) << c.a << " / " << c.b << " gave " << r;
    }
}

// The comparison rests on the machine's Hungarian collation.
TEST(HungarianCompareTest, MachineCollationIsHungarian)
{
    // These checks fail on a machine without Hungarian collation, which keeps that cause apart
    // from the cases above.
    QCollator hu(QLocale(QLocale::Hungarian, QLocale::Hungary));
    // By code points "csa" would come first, since s precedes z; only when cs counts as one letter
    // after c does "cz" sort before "csa".
    EXPECT_LT(hu.compare(QStringLiteral("cz"), QStringLiteral("csa")), 0);
    EXPECT_LT(hu.compare(QStringLiteral("oz"), QStringLiteral("öa")), 0);  // ö is a letter after o
    EXPECT_LT(hu.compare(QStringLiteral("ö"), QStringLiteral("ő")), 0);
    EXPECT_LT(hu.compare(QStringLiteral("z"), QString(QChar(0x017D))), 0);
    EXPECT_LT(hu.compare(QStringLiteral(" "), QString(QChar(0x02D9))), 0);
}

TEST(HungarianCompareTest, TextComparisonIgnoresCaseFirst)
{
    // Lower-case "cukor" sorts before upper-case "CSALÁD", so case does not decide the order of
    // different words.
    EXPECT_LT(HungarianCompareText(QStringLiteral("cukor"), QStringLiteral("CSALÁD")), 0);
    // Strings differing only in case still give a non-zero result, so case breaks the tie.
    EXPECT_NE(HungarianCompareText(QStringLiteral("Anna"), QStringLiteral("ANNA")), 0);
    EXPECT_EQ(HungarianCompareText(QStringLiteral("Éva"), QStringLiteral("Éva")), 0);
    // UpperCaseUnits has to map ő and é to Ő and É for the two strings to compare equal.
    EXPECT_EQ(HungarianCompareStr(UpperCaseUnits(QStringLiteral("őrség")), QStringLiteral("ŐRSÉG")), 0);
}

TEST(RecordSearchTest, NearestPartialCaseInsensitiveStopsOnFollowingWord)
{
    TMemoryClientDataset ds;
    // In Hungarian order the rows stand as cukor, család, dió, since cs follows c.
    FillWords(ds, {QStringLiteral("cukor"), QStringLiteral("család"), QStringLiteral("dió")});
    ds.Open();
    // "csak" is no prefix of any word, so the search fails; as it follows "cukor" and precedes
    // "család" (k before l), the dataset is left on "család", the first row not before the key.
    const bool found = ds.LocateNearest(QStringLiteral("NEV"), {TVariant::FromString(QStringLiteral("csak"))},
                                        loCaseInsensitive | loPartialKey);
    EXPECT_FALSE(found);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NEV"))->AsString(), QStringLiteral("család"));
    // "CSA" is a case-insensitive prefix of "család", so this search succeeds on the same row.
    EXPECT_TRUE(ds.LocateNearest(QStringLiteral("NEV"), {TVariant::FromString(QStringLiteral("CSA"))},
                                 loCaseInsensitive | loPartialKey));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NEV"))->AsString(), QStringLiteral("család"));
}

TEST(RecordSearchTest, CaseSensitiveAndInsensitiveExactSearch)
{
    TMemoryClientDataset ds;
    FillWords(ds, {QStringLiteral("PÉTER"), QStringLiteral("ŐRS ÁGNES"), QStringLiteral("Zsófi")});
    ds.Open();
    // Starting on the last row makes it visible that a failed search leaves the position
    // unchanged.
    ds.Last();
    const TBookmark last = ds.GetBookmark();
    // With no options the match is case-sensitive, and the stored value is upper case, so nothing
    // matches.
    EXPECT_FALSE(ds.Locate(QStringLiteral("NEV"), {TVariant::FromString(QStringLiteral("Őrs Ágnes"))}, 0));
    EXPECT_EQ(ds.GetBookmark(), last);  // not found: the row stays
    EXPECT_TRUE(ds.Locate(QStringLiteral("NEV"), {TVariant::FromString(QStringLiteral("Őrs Ágnes"))}, loCaseInsensitive));
    EXPECT_EQ(ds.RecNo(), 2);
    // "zs" is a case-insensitive prefix of "Zsófi" on row 3.
    EXPECT_TRUE(ds.Locate(QStringLiteral("NEV"), {TVariant::FromString(QStringLiteral("zs"))},
                          loCaseInsensitive | loPartialKey));
    EXPECT_EQ(ds.RecNo(), 3);
    // Case-sensitive, lower "z" does not begin "Zsófi", and no other row begins with z.
    EXPECT_FALSE(ds.Locate(QStringLiteral("NEV"), {TVariant::FromString(QStringLiteral("z"))}, loPartialKey));
    // An unknown field name raises EDatabaseError instead of returning false.
    EXPECT_THROW(ds.Locate(QStringLiteral("NINCS"), {TVariant::FromString(QStringLiteral("x"))}, 0), EDatabaseError);
}

TEST(RecordSearchTest, NearestOnDescendingNumericColumn)
{
    TMemoryClientDataset ds;
    ds.Source.AddColumn(QStringLiteral("ERTEK"), ftInteger);
    for (int v : {300, 200, 150, 90, 50})
        ds.Source.AddRow({TVariant::FromInteger(v)});
    ds.Open();
    // The dataset is no query: the descending mark comes from the caller here.
    ds.SetBackwardFields(QStringLiteral("select ERTEK from T order by t.ERTEK desc"));
    ASSERT_TRUE(ds.backwardfields.test(0));
    ds.backwardfields.reset();
    // TMarked hands its SQL to the search through searchSqlText, so the search finds the
    // descending order itself and marks the column only while it runs.
    struct TMarked : TMemoryClientDataset
    {
    protected:
        bool searchSqlText(QString &sql) const override
        {
            sql = QStringLiteral("select ERTEK from T order by ERTEK desc");
            return true;
        }
    } marked;
    marked.Source.AddColumn(QStringLiteral("ERTEK"), ftInteger);
    for (int v : {300, 200, 100, 90})
        marked.Source.AddRow({TVariant::FromInteger(v)});
    marked.Open();
    // The values fall from 300 to 90; 100 is present and found.
    EXPECT_TRUE(marked.LocateNearest(QStringLiteral("ERTEK"), {TVariant::FromInteger(100)}, 0));
    EXPECT_EQ(marked.FieldByName(QStringLiteral("ERTEK"))->AsInteger(), 100);
    // 150 is missing; in the falling order the first row not above it is 100, where the dataset
    // stays.
    EXPECT_FALSE(marked.LocateNearest(QStringLiteral("ERTEK"), {TVariant::FromInteger(150)}, 0));
    EXPECT_EQ(marked.FieldByName(QStringLiteral("ERTEK"))->AsInteger(), 100);
    EXPECT_TRUE(marked.backwardfields.none());  // cleared after the search
}

TEST(RecordSearchTest, LargeIntegerKeysCompareExactly)
{
    TMemoryClientDataset ds;
    ds.Source.AddColumn(QStringLiteral("ID"), ftLargeint);
    ds.Source.AddColumn(QStringLiteral("NEV"), ftString, 10);
    // The two keys are adjacent integers past the range in which a double holds every integer, so
    // finding the second shows they are compared as 64-bit integers.
    ds.Source.AddRow({TVariant::FromInt64(9007199254740992LL), TVariant::FromString(QStringLiteral("első"))});
    ds.Source.AddRow({TVariant::FromInt64(9007199254740993LL), TVariant::FromString(QStringLiteral("második"))});
    ds.Open();
    EXPECT_EQ(ds.Lookup(QStringLiteral("ID"), {TVariant::FromInt64(9007199254740993LL)}, QStringLiteral("NEV")).AsString(),
              QString::fromUtf8("második"));
    EXPECT_TRUE(ds.Locate(QStringLiteral("ID"), {TVariant::FromInt64(9007199254740993LL)}, 0));
    EXPECT_EQ(ds.RecNo(), 2);
}

TEST(RecordSearchTest, LookupKeepsTheRowAndFetchesFurtherPackets)
{
    TMemoryClientDataset ds;
    ds.Source.AddColumn(QStringLiteral("KOD"), ftString, 3);
    ds.Source.AddColumn(QStringLiteral("NEV"), ftString, 20);
    for (int i = 0; i < 12; ++i)
        ds.Source.AddRow({TVariant::FromString(QStringLiteral("K%1").arg(i)), TVariant::FromString(QStringLiteral("név %1").arg(i))});
    ds.Open();
    ds.Next();
    // Open and one move fetch only the first packet of five rows.
    EXPECT_EQ(ds.FetchedCount(), 5);
    // An empty result-field name gives a null result even for a key that exists.
    EXPECT_TRUE(ds.Lookup(QStringLiteral("KOD"), {TVariant::FromString(QStringLiteral("K3"))}, QString()).IsNull());
    // K11 lies past the fetched rows, so Lookup fetches the rest, all 12, yet leaves the current
    // row where it was.
    EXPECT_EQ(ds.Lookup(QStringLiteral("KOD"), {TVariant::FromString(QStringLiteral("K11"))}, QStringLiteral("NEV")).AsString(),
              QStringLiteral("név 11"));
    EXPECT_EQ(ds.RecNo(), 2);  // the current row stays
    EXPECT_EQ(ds.FetchedCount(), 12);
    // Lookup matches case-sensitively: "k11" is not found and gives null.
    EXPECT_TRUE(ds.Lookup(QStringLiteral("KOD"), {TVariant::FromString(QStringLiteral("k11"))}, QStringLiteral("NEV")).IsNull());
    // Several key fields, one value each.
    EXPECT_TRUE(ds.Locate(QStringLiteral("KOD;NEV"),
                          {TVariant::FromString(QStringLiteral("K6")), TVariant::FromString(QStringLiteral("név 6"))}, 0));
    // Values pair with the names in order; K6 stands on the seventh row.
    EXPECT_EQ(ds.RecNo(), 7);
    // Names in the list may stand with blanks around them.
    EXPECT_TRUE(ds.Locate(QStringLiteral("KOD; NEV "),
                          {TVariant::FromString(QStringLiteral("K7")), TVariant::FromString(QStringLiteral("név 7"))}, 0));
    EXPECT_EQ(ds.RecNo(), 8);
    // LocateNext searches only after the current row 8: "név 1" on row 2 is passed over, rows 9
    // and 10 hold "név 8" and "név 9", and row 11 is the first whose start matches "NÉV 1" without
    // case.
    EXPECT_TRUE(ds.LocateNext(QStringLiteral("NEV"), {TVariant::FromString(QStringLiteral("NÉV 1"))},
                              loCaseInsensitive | loPartialKey));
    EXPECT_EQ(ds.RecNo(), 11);  // "név 10" follows row 8
}

TEST(RecordSearchTest, TimingLogNamesTheSearch)
{
    QTemporaryDir dir;
    TqzLogger logger(dir.path());
    logger.SetlogOnlyFileName(QStringLiteral("locate.txt"));
    // LocateLogger is global; it is set only while the searches run and cleared before the file is
    // read, while the logger still lives.
    LocateLogger = &logger;
    TMemoryClientDataset ds;
    ds.SetName(QStringLiteral("qNevek"));
    FillWords(ds, {QStringLiteral("alma")});
    ds.Open();
    // Two key values for one field: the log line shows their count in parentheses and NULL for the
    // null one.
    ds.Locate(QStringLiteral("NEV"), {TVariant::FromString(QStringLiteral("alma")), TVariant::Null()}, loCaseInsensitive);
    ds.LocateNearest(QStringLiteral("NEV"), {TVariant::FromString(QStringLiteral("a"))}, loPartialKey);
    LocateLogger = nullptr;
    QFile log(logger.GetlogFullFileName());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // Read as Latin-1; the checked texts are ASCII only.
    const QString text = QString::fromLatin1(log.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("Locate (2)\t")));
    // The whole detail line is checked: dataset name, keys, values, options in brackets and the
    // nearest flag, separated by tabs and runs of five blanks.
    EXPECT_TRUE(text.contains(QStringLiteral(" ms\tDatasetName = qNevek     keyFields = NEV     keyValues = (\"alma\" NULL )"
                                             "     options = [ loCaseInsensitive ]\tnearestResult = False")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Locate (1)\t")));
    EXPECT_TRUE(text.contains(QStringLiteral("options = [ loPartialKey ]\tnearestResult = True")));
}

} // namespace
