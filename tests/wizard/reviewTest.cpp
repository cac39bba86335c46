#include "wizard/ZorvantReview.h"

#include "platform/ini/iniFile.h"
#include "tests/foundation/zvTestFiles.h"
#include "tests/support/zvQtPrinters.h"

namespace {
const QString S(const char *utf8) { return QString::fromUtf8(utf8); }

const QString OtpSection = S("Országos TakarékPénztár");

class ReviewTickTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(fDir.isValid()); }
    QString IniFile() const { return fDir.path() + QStringLiteral("/zorvant.ini"); }
    TReviewTickStore Store(const QString &fileName)
    {
        return TReviewTickStore(fileName, [this](const QString &text) { Reports << text; });
    }

    QTemporaryDir fDir;
    QStringList Reports;
};

QList<TReviewTick> Rows(std::initializer_list<std::pair<const char *, bool>> rows)
{
    QList<TReviewTick> list;
    for (const auto &r : rows)
        list.append({S(r.first), r.second});
    return list;
}

QStringList Ticked(const QList<TReviewTick> &rows)
{
    QStringList codes;
    for (const TReviewTick &r : rows)
        if (r.Ticked)
            codes << r.Code;
    return codes;
}
} // namespace

TEST_F(ReviewTickTest, RoundTripPerSource)
{
    WriteFileBytes(IniFile(), "[Proxy Settings]\r\nProxyServer=proxy.local\r\nProxyPort=8080\r\n");
    TReviewTickStore store = Store(IniFile());
    ASSERT_TRUE(store.Save(1, Rows({{"EUR", true}, {"USD", false}, {"GBP", true}})));
    ASSERT_TRUE(store.Save(0, Rows({{"USD", true}})));

    // A code ticked last time is ticked again, a new one starts unticked, whatever the row had.
    QList<TReviewTick> today = Rows({{"GBP", false}, {"USD", true}, {"JPY", true}, {"EUR", false}});
    store.Restore(1, today);
    EXPECT_EQ(Ticked(today), (QStringList{S("GBP"), S("EUR")}));
    QList<TReviewTick> central = Rows({{"EUR", true}, {"USD", false}});
    store.Restore(0, central);
    EXPECT_EQ(Ticked(central), QStringList{S("USD")});

    // Saving erases the codes no longer listed; the other sections stay.
    ASSERT_TRUE(store.Save(1, Rows({{"EUR", false}, {"CHF", true}})));
    const TIniFile ini(IniFile());
    EXPECT_EQ(ini.ReadSectionValues(OtpSection), (QStringList{S("EUR=0"), S("CHF=1")}));
    EXPECT_EQ(ini.ReadSectionValues(S("Magyar Nemzeti Bank")), QStringList{S("USD=1")});
    EXPECT_EQ(ini.ReadSectionValues(S("Proxy Settings")),
              (QStringList{S("ProxyServer=proxy.local"), S("ProxyPort=8080")}));
    EXPECT_TRUE(Reports.isEmpty()) << Reports.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ReviewTickTest, HostileCodesAreRefusedReportedOnceAndTheRestIsStored)
{
    const QByteArray original = "[Proxy Settings]\r\nProxyServer=proxy.local\r\n";
    WriteFileBytes(IniFile(), original);
    TReviewTickStore store = Store(IniFile());
    const QList<TReviewTick> rows = {
        {S("EUR"), true},
        {S("X\r\n[Proxy Settings]\r\nProxyServer=evil.example"), true},
        {S("A=B"), true},
        {S("[Proxy Settings]"), true},
        {S("Y\nZ"), false},
        {S("USD"), false},
    };
    EXPECT_FALSE(store.Save(1, rows));
    ASSERT_EQ(Reports.size(), 1) << Reports.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(Reports[0].startsWith(QString::fromUtf8(ReviewTickSaveFailedText))) << Reports[0].toStdString();

    const TIniFile ini(IniFile());
    EXPECT_EQ(ini.ReadSections(), (QStringList{S("Proxy Settings"), OtpSection}));
    EXPECT_EQ(ini.ReadSectionValues(S("Proxy Settings")), QStringList{S("ProxyServer=proxy.local")});
    EXPECT_EQ(ini.ReadSectionValues(OtpSection), (QStringList{S("EUR=1"), S("USD=0")}));
    EXPECT_FALSE(FileBytes(IniFile()).contains("evil"));

    // The refused codes come back unticked; the run goes on with the stored ones.
    QList<TReviewTick> back = rows;
    store.Restore(1, back);
    EXPECT_EQ(Ticked(back), QStringList{S("EUR")});
}

TEST_F(ReviewTickTest, AFileThatCannotBeWrittenIsReportedOnceAndDoesNotRaise)
{
    struct Case {
        const char *label;
        QString fileName;
        QByteArray content; // written first when not empty
    } cases[] = {
        {"folder missing", fDir.path() + QStringLiteral("/missing/zorvant.ini"), QByteArray()},
        {"not text", IniFile(), QByteArray("\xEF\xBB\xBF[Magyar Nemzeti Bank]\r\nEUR=\xFF\r\n")},
    };
    for (const Case &c : cases) {
        Reports.clear();
        if (!c.content.isEmpty())
            WriteFileBytes(c.fileName, c.content);
        TReviewTickStore store = Store(c.fileName);
        bool saved = true;
        EXPECT_NO_THROW(saved = store.Save(0, Rows({{"EUR", true}, {"USD", true}, {"GBP", false}}))) << c.label;
        EXPECT_FALSE(saved) << c.label;
        EXPECT_EQ(Reports.size(), 1) << c.label;
    }
}

TEST(ReviewRules, TicksAreKeptInInteractiveCurrentRunsOnly)
{
    EXPECT_TRUE(ReviewTicksKept(false, false));
    EXPECT_FALSE(ReviewTicksKept(false, true));
    EXPECT_FALSE(ReviewTicksKept(true, false));
    EXPECT_FALSE(ReviewTicksKept(true, true));
}

TEST(ReviewRules, StaleRateWarning)
{
    struct Case {
        bool current, silent, warn;
    } cases[] = {
        {true, false, false},
        {false, false, true},
        {false, true, false},
        {true, true, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReviewStaleRateWarning(c.current, c.silent), c.warn) << c.current << c.silent;
}

TEST(ReviewRules, CrossRateBox)
{
    struct Case {
        bool history;
        int ticked;
        bool before, enabled;
    } cases[] = {
        {true, 0, true, false},
        {true, 1, true, false},
        {true, 2, false, true},
        {true, 30, false, true},
        {false, 0, true, true},
        {false, 5, false, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReviewCrossRateBoxEnabled(c.history, c.ticked, c.before), c.enabled)
            << c.history << " " << c.ticked << " " << c.before;
}
