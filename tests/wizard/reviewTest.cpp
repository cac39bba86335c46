/*
 * Tests the wizard's review step: the store that keeps each source's ticked currency codes in an
 * ini file, the rules for keeping ticks, warning about stale rates and enabling the cross-rate
 * box, and the builders that turn rate records into column and row lists. ReviewTickTest gives
 * each test a temporary folder and collects every report its stores raise in Reports, so a test
 * can require exactly one report per failed save. Save writes one source's section and Restore
 * ticks rows from it. The save tests check that the file is replaced by a single rename, with the
 * other sections, the file's mode and its bytes kept. ReviewListTest installs the wizard's format
 * settings, so price texts use its separators.
 */
#include "wizard/ZorvantReview.h"

#include "platform/ini/iniFile.h"
#include "platform/rtl/rtlFormat.h"
#include "wizard/ZorvantSources.h"
#include "tests/foundation/zvTestFiles.h"
#include "tests/support/zvQtPrinters.h"

#include <QDir>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Converts UTF-8 literals, so accented section names and captions compare equal to the QString
// values under test.
const QString S(const char *utf8) { return QString::fromUtf8(utf8); }

// The section that Save(1, ...) writes, checked directly through TIniFile below.
const QString OtpSection = S("Országos TakarékPénztár");

class ReviewTickTest : public ::testing::Test
{
protected:
    // An invalid temporary folder would leave every path below pointing nowhere, so the test stops
    // here.
    void SetUp() override { ASSERT_TRUE(fDir.isValid()); }
    QString IniFile() const { return fDir.path() + QStringLiteral("/zorvant.ini"); }
    // Every store built here shares one report sink, so Reports counts the reports of all stores
    // in a test.
    TReviewTickStore Store(const QString &fileName)
    {
        return TReviewTickStore(fileName, [this](const QString &text) { Reports << text; });
    }

    QTemporaryDir fDir;
    QStringList Reports;
};

// Sub-items stay empty; the store only looks at the caption and the tick.
QList<TReviewRow> Rows(std::initializer_list<std::pair<const char *, bool>> rows)
{
    QList<TReviewRow> list;
    for (const auto &r : rows)
        list.append({S(r.first), {}, r.second});
    return list;
}

// Keeps row order, so the expected lists below also fix the order of the ticked codes.
QStringList Ticked(const QList<TReviewRow> &rows)
{
    QStringList codes;
    for (const TReviewRow &r : rows)
        if (r.Ticked)
            codes << r.Caption;
    return codes;
}
} // namespace

TEST_F(ReviewTickTest, RoundTripPerSource)
{
    // An unrelated section is written first, so the test can show that Save leaves it as it is.
    WriteFileBytes(IniFile(), "[Proxy Settings]\r\nProxyServer=proxy.local\r\nProxyPort=8080\r\n");
    TReviewTickStore store = Store(IniFile());
    ASSERT_TRUE(store.Save(1, Rows({{"EUR", true}, {"USD", false}, {"GBP", true}})));
    // Source 0 has a section of its own, so these ticks must not mix with source 1's.
    ASSERT_TRUE(store.Save(0, Rows({{"USD", true}})));

    // A code ticked last time is ticked again, a new one starts unticked, whatever the row had.
    QList<TReviewRow> today = Rows({{"GBP", false}, {"USD", true}, {"JPY", true}, {"EUR", false}});
    // Saved for source 1: EUR=1, USD=0, GBP=1. GBP and EUR come back ticked, USD's true is
    // overwritten by its stored 0, and JPY was never stored, so it ends unticked. The result is
    // GBP, EUR in row order.
    store.Restore(1, today);
    EXPECT_EQ(Ticked(today), (QStringList{S("GBP"), S("EUR")}));
    QList<TReviewRow> central = Rows({{"EUR", true}, {"USD", false}});
    store.Restore(0, central);
    EXPECT_EQ(Ticked(central), QStringList{S("USD")});

    // Saving erases the codes no longer listed; the other sections stay.
    ASSERT_TRUE(store.Save(1, Rows({{"EUR", false}, {"CHF", true}})));
    const TIniFile ini(IniFile());
    // Values are written as 0 or 1 in row order, and the USD and GBP keys of the previous save are
    // gone.
    EXPECT_EQ(ini.ReadSectionValues(OtpSection), (QStringList{S("EUR=0"), S("CHF=1")}));
    EXPECT_EQ(ini.ReadSectionValues(S("Magyar Nemzeti Bank")), QStringList{S("USD=1")});
    EXPECT_EQ(ini.ReadSectionValues(S("Proxy Settings")),
              (QStringList{S("ProxyServer=proxy.local"), S("ProxyPort=8080")}));
    // Reports are joined into the failure message, so an unexpected report shows its text.
    EXPECT_TRUE(Reports.isEmpty()) << Reports.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ReviewTickTest, HostileCodesAreRefusedReportedOnceAndTheRestIsStored)
{
    const QByteArray original = "[Proxy Settings]\r\nProxyServer=proxy.local\r\n";
    WriteFileBytes(IniFile(), original);
    TReviewTickStore store = Store(IniFile());
    // Captions holding line breaks, '=' or square brackets would change the ini's structure if
    // written as keys. Each of them is refused, ticked or not, while EUR and USD are valid.
    const QList<TReviewRow> rows = {
        {S("EUR"), {}, true},
        {S("X\r\n[Proxy Settings]\r\nProxyServer=evil.example"), {}, true},
        {S("A=B"), {}, true},
        {S("[Proxy Settings]"), {}, true},
        {S("Y\nZ"), {}, false},
        {S("USD"), {}, false},
    };
    // Save returns false as soon as any code is refused, but it still stores the acceptable ones.
    EXPECT_FALSE(store.Save(1, rows));
    // Four refused codes yield a single report that starts with the shared failure text.
    ASSERT_EQ(Reports.size(), 1) << Reports.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(Reports[0].startsWith(QString::fromUtf8(ReviewTickSaveFailedText))) << Reports[0].toStdString();

    const TIniFile ini(IniFile());
    // No section is made from a refused caption, and the existing proxy section keeps its single
    // value.
    EXPECT_EQ(ini.ReadSections(), (QStringList{S("Proxy Settings"), OtpSection}));
    EXPECT_EQ(ini.ReadSectionValues(S("Proxy Settings")), QStringList{S("ProxyServer=proxy.local")});
    EXPECT_EQ(ini.ReadSectionValues(OtpSection), (QStringList{S("EUR=1"), S("USD=0")}));
    EXPECT_FALSE(FileBytes(IniFile()).contains("evil"));

    // The refused codes come back unticked; the run goes on with the stored ones.
    QList<TReviewRow> back = rows;
    // Refused captions were never stored, so Restore treats them like new codes and leaves them
    // unticked.
    store.Restore(1, back);
    EXPECT_EQ(Ticked(back), QStringList{S("EUR")});
}

TEST_F(ReviewTickTest, AFileThatCannotBeWrittenIsReportedOnceAndDoesNotRaise)
{
    // Each case is a file that Save cannot produce: a path whose folder does not exist, and bytes
    // after a UTF-8 mark that are not valid UTF-8.
    struct Case {
        const char *label;
        QString fileName;
        QByteArray content; // written first when not empty
    } cases[] = {
        {"folder missing", fDir.path() + QStringLiteral("/missing/zorvant.ini"), QByteArray()},
        {"not text", IniFile(), QByteArray("\xEF\xBB\xBF[Magyar Nemzeti Bank]\r\nEUR=\xFF\r\n")},
    };
    for (const Case &c : cases) {
        // Reports is cleared for each case, so each case's single report is counted on its own.
        Reports.clear();
        if (!c.content.isEmpty())
            WriteFileBytes(c.fileName, c.content);
        TReviewTickStore store = Store(c.fileName);
        bool saved = true;
        // saved starts true, so if Save threw and the assignment were skipped, the check below
        // would fail too.
        EXPECT_NO_THROW(saved = store.Save(0, Rows({{"EUR", true}, {"USD", true}, {"GBP", false}}))) << c.label;
        EXPECT_FALSE(saved) << c.label;
        EXPECT_EQ(Reports.size(), 1) << c.label;
    }
}

namespace {
// The renames onto one file of a folder, seen through inotify. The files created
// are watched too: they come between two renames, which the queue would merge.
class TRenameWatch
{
public:
    // The descriptor is non-blocking, so Count can drain the queued events without waiting for
    // more.
    TRenameWatch(const QString &folder, const QString &name) : fFd(inotify_init1(IN_NONBLOCK)), fName(name.toUtf8())
    {
        // A failed watch returns -1, which fails the test here.
        EXPECT_GE(inotify_add_watch(fFd, QFile::encodeName(folder).constData(), IN_MOVED_TO | IN_CREATE), 0);
    }
    ~TRenameWatch() { ::close(fFd); }
    int Count()
    {
        // The buffer is aligned for inotify_event, so the casts below read properly aligned
        // headers.
        alignas(inotify_event) char buffer[4096];
        int count = 0;
        ssize_t n;
        // One read can return several events. The loop ends when the empty non-blocking queue
        // makes read return -1.
        while ((n = ::read(fFd, buffer, sizeof buffer)) > 0)
            for (char *p = buffer; p < buffer + n;) {
                const auto *e = reinterpret_cast<const inotify_event *>(p);
                // Only renames that land on the watched name are counted; creation events only
                // keep two renames from merging.
                if ((e->mask & IN_MOVED_TO) && e->len && fName == e->name)
                    ++count;
                // Each header is followed by len bytes of padded name, so header size plus len
                // reaches the next event.
                p += sizeof(inotify_event) + e->len;
            }
        return count;
    }

private:
    int fFd;
    QByteArray fName;
};

// Keeps only the permission bits, for example 0644, and returns -1 when stat fails, so a missing
// file never matches a case's mode.
int FileMode(const QString &fileName)
{
    struct stat st;
    return ::stat(QFile::encodeName(fileName).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}
} // namespace

TEST_F(ReviewTickTest, SavingReplacesTheFileOnceWithTheSameText)
{
    // The text each file had after the per-key writes of earlier versions: the section
    // erased where it stood and written again at the end, the encoding and mode kept.
    struct Case {
        const char *label;
        // The source index passed to Save, which picks the section written.
        int source;
        // Bytes written to the file before the save.
        QByteArray before;
        QList<TReviewRow> rows;
        // The exact bytes expected afterwards. The section is removed where it stood and appended
        // after the last section, with CRLF endings and the leading mark kept.
        QByteArray after;
        // Permission bits set before the save and expected after it.
        int mode;
    } cases[] = {
        {"code page 1250, section in the middle", 1,
         "[Proxy Settings]\r\nProxyServer=proxy.local\r\nProxyPort=8080\r\n\r\n"
         "[Orsz\xE1gos Takar\xE9kP\xE9nzt\xE1r]\r\nEUR=1\r\nHUF=0\r\n\r\n"
         "[CredentialCipher]\r\nKey=0123abcd\r\n[Web Addresses]\r\nOTPDownload=http://127.0.0.1:1\r\n",
         Rows({{"EUR", false}, {"USD", true}, {"GBP", true}, {"CHF", false}}),
         "[Proxy Settings]\r\nProxyServer=proxy.local\r\nProxyPort=8080\r\n\r\n"
         "[CredentialCipher]\r\nKey=0123abcd\r\n[Web Addresses]\r\nOTPDownload=http://127.0.0.1:1\r\n"
         "[Orsz\xE1gos Takar\xE9kP\xE9nzt\xE1r]\r\nEUR=0\r\nUSD=1\r\nGBP=1\r\nCHF=0\r\n",
         0644},
        {"UTF-8 with its mark, owner-only", 0,
         "\xEF\xBB\xBF[Magyar Nemzeti Bank]\r\nUSD=1\r\nJPY=1\r\n[CredentialCipher]\r\nKey=\xC3\xA1rv\xC3\xADz\r\n",
         Rows({{"EUR", true}, {"USD", false}, {"JPY", true}}),
         "\xEF\xBB\xBF[CredentialCipher]\r\nKey=\xC3\xA1rv\xC3\xADz\r\n[Magyar Nemzeti Bank]\r\nEUR=1\r\nUSD=0\r\nJPY=1\r\n",
         0600},
    };
    for (const Case &c : cases) {
        WriteFileBytes(IniFile(), c.before);
        // The mode is set before saving, so the check below proves the replacing file takes it
        // over instead of getting a default.
        ASSERT_EQ(::chmod(QFile::encodeName(IniFile()).constData(), mode_t(c.mode)), 0);
        // The watch starts after the setup writes, so only the save's own rename is counted.
        TRenameWatch renames(fDir.path(), QStringLiteral("zorvant.ini"));
        EXPECT_TRUE(Store(IniFile()).Save(c.source, c.rows)) << c.label;
        EXPECT_EQ(FileBytes(IniFile()), c.after) << c.label;
        // Exactly one rename onto zorvant.ini means the new text replaced the file in a single
        // step.
        EXPECT_EQ(renames.Count(), 1) << c.label;
        EXPECT_EQ(FileMode(IniFile()), c.mode) << c.label;
        // A temporary file left in the folder would show up here.
        EXPECT_EQ(QDir(fDir.path()).entryList(QDir::Files), QStringList{QStringLiteral("zorvant.ini")}) << c.label;
    }
    EXPECT_TRUE(Reports.isEmpty()) << Reports.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ReviewTickTest, AWriteThatFailsLeavesTheOldFileWhole)
{
    const QByteArray before = "[Magyar Nemzeti Bank]\r\nEUR=1\r\nUSD=1\r\nGBP=0\r\nJPY=1\r\n"
                              "[CredentialCipher]\r\nKey=0123abcd\r\n";
    WriteFileBytes(IniFile(), before);
    TReviewTickStore store = Store(IniFile());
    bool saved = true;
    {
        // The new text is as long as the old one: the disk has room for less.
        TFileSizeLimit full(rlim_t(before.size() - 1));
        saved = store.Save(0, Rows({{"EUR", false}, {"USD", true}, {"GBP", true}, {"JPY", false}}));
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(Reports.size(), 1);
    // The failed write must leave the old bytes untouched, not a truncated file.
    EXPECT_EQ(FileBytes(IniFile()), before);
    EXPECT_EQ(QDir(fDir.path()).entryList(QDir::Files), QStringList{QStringLiteral("zorvant.ini")});
}

// Ticks are kept only when both arguments are false.
TEST(ReviewRules, TicksAreKeptInInteractiveCurrentRunsOnly)
{
    EXPECT_TRUE(ReviewTicksKept(false, false));
    EXPECT_FALSE(ReviewTicksKept(false, true));
    EXPECT_FALSE(ReviewTicksKept(true, false));
    EXPECT_FALSE(ReviewTicksKept(true, true));
}

// A warning is given only for a non-current run that is not silent.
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

// With history, the box is enabled from two ticked rows up, whatever the third argument says. The
// two cases without history show 0 ticked with true enabled, and 5 ticked with false disabled.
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

namespace {
// The wizard's format settings for one test.
class ReviewListTest : public ::testing::Test
{
protected:
    // The guard is built from ZorvantFormatSettings(FormatSettings) when the fixture is
    // constructed, before any test body runs.
    ReviewListTest() : fGuard(ZorvantFormatSettings(FormatSettings)) {}
    TFormatSettingsGuard fGuard;
};

// Writes each column as caption, '>' for right-aligned or '<' otherwise, then the width, for
// example "Egység>50".
QStringList Captions(const QList<TReviewColumn> &columns)
{
    QStringList captions;
    for (const TReviewColumn &c : columns)
        captions << c.Caption + (c.RightAligned ? QStringLiteral(">") : QStringLiteral("<")) + QString::number(c.Width);
    return captions;
}

// Writes each row as "[x] " or "[ ] ", then the caption, then the sub-items, each cell after a
// '|'.
QStringList RowTexts(const TReviewList &list)
{
    QStringList rows;
    for (const TReviewRow &r : list.Rows)
        rows << (r.Ticked ? QStringLiteral("[x] ") : QStringLiteral("[ ] ")) + r.Caption + QLatin1Char('|')
                    + r.SubItems.join(QLatin1Char('|'));
    return rows;
}

// Each sale/buy pair lies 1, 2 or 3 away from the middle, so the printed numbers show which pair a
// rate type selects.
std::unique_ptr<TOTPCurrencyRecord> OtpRecord(const char *code, quint16 qty, double middle)
{
    auto r = std::make_unique<TOTPCurrencyRecord>();
    r->Code = S(code);
    r->PriceQty = qty;
    r->Middle = middle;
    r->CurrencySale = middle + 1;
    r->CurrencyBuy = middle - 1;
    r->CashSale = middle + 2;
    r->CashBuy = middle - 2;
    r->ChequeSale = middle + 3;
    r->ChequeBuy = middle - 3;
    return r;
}
} // namespace

// Always two decimals with comma thousands separators: 0.0123456 becomes 0.01, and -391.256 rounds
// to -391.26.
TEST_F(ReviewListTest, PriceText)
{
    const struct {
        double price;
        const char *text;
    } cases[] = {{1234.5, "1,234.50"}, {0.0123456, "0.01"}, {2.5012, "2.50"}, {1234567.891, "1,234,567.90"},
                 {0, "0.00"}, {-391.256, "-391.26"}};
    for (const auto &c : cases)
        EXPECT_EQ(ReviewPriceText(c.price), S(c.text)) << c.price;
}

// Source 1 has five current columns but three when middleOnly is set. Sources 2 and 4 have five
// current columns and three history columns. Source 8 has three of each. Each history set puts the
// date column first.
TEST_F(ReviewListTest, ColumnSets)
{
    const QStringList three{S("Pénznem<75"), S("Egység>50"), S("Közép>80")};
    const QStringList five = three + QStringList{S("Eladási>80"), S("Vételi>80")};
    const QStringList day{S("Dátum<100")};
    struct Case {
        int source;
        bool middleOnly;
        QStringList current, history;
    } cases[] = {
        {0, false, three, day + three}, {0, true, three, day + three},   {1, false, five, day + five},
        {1, true, three, day + three},  {2, false, five, day + three},   {4, false, five, day + three},
        {5, false, five, day + five},   {7, false, five, day + five},    {8, false, three, day + three},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Captions(ReviewCurrentColumns(c.source, c.middleOnly)), c.current) << c.source << c.middleOnly;
        EXPECT_EQ(Captions(ReviewHistoryColumns(c.source, c.middleOnly)), c.history) << c.source << c.middleOnly;
    }
}

TEST_F(ReviewListTest, CurrentRows)
{
    TCurrencyObjectList central;
    auto jpy = std::make_unique<TCurrencyObject>();
    jpy->FillWithData(S("JPY"), S("Japán jen"), S("MNB"), EncodeDate(2026, 1, 5), 100, 250.12, 250.12, 250.12);
    central.AddCurrency(std::move(jpy));
    auto eur = std::make_unique<TCurrencyObject>();
    eur->FillWithData(S("EUR"), S("Euró"), S("MNB"), EncodeDate(2026, 1, 5), 1, 391.25, 391.25, 391.25);
    central.AddCurrency(std::move(eur));
    // The JPY middle of 250.12 per 100 units is printed as 2.50, so the price is divided by the
    // unit. Rows keep insertion order, and current rows start unticked.
    const TReviewList mnb = ReviewCentralBankCurrentRates(central);
    EXPECT_EQ(mnb.Columns.size(), 3);
    EXPECT_EQ(RowTexts(mnb), (QStringList{S("[ ] JPY|100|2.50"), S("[ ] EUR|1|391.25")}));

    TOTPCurrencyRecordList otp;
    otp.push_back(OtpRecord("USD", 1, 1234.5));
    const struct {
        int rateType;
        bool middleOnly;
        const char *row;
    } otpCases[] = {
        {0, false, "[ ] USD|1|1,234.50|1,235.50|1,233.50"},
        {1, false, "[ ] USD|1|1,234.50|1,236.50|1,232.50"},
        {2, false, "[ ] USD|1|1,234.50|1,237.50|1,231.50"},
        {1, true, "[ ] USD|1|1,234.50"},
    };
    // Rate type 0 prints middle ±1, type 1 ±2 and type 2 ±3, sale before buy. middleOnly drops
    // both columns.
    for (const auto &c : otpCases) {
        const TReviewList list = ReviewOTPCurrentRates(otp, c.rateType, c.middleOnly);
        EXPECT_EQ(RowTexts(list), QStringList{S(c.row)}) << c.rateType << c.middleOnly;
        EXPECT_EQ(list.Columns.size(), c.middleOnly ? 3 : 5);
    }

    TEKBCurrencyRecordList ecb;
    auto usd = std::make_unique<TEKBCurrencyRecord>();
    usd->Code = S("USD");
    usd->Price = 355.123;
    ecb.push_back(std::move(usd));
    // The ECB row always shows a unit of 1.
    EXPECT_EQ(RowTexts(ReviewECBCurrentRates(ecb)), QStringList{S("[ ] USD|1|355.12")});
}

TEST_F(ReviewListTest, HistoryRows)
{
    TCurrencyObjectList central;
    for (int day : {5, 6}) {
        auto r = std::make_unique<TCurrencyObject>();
        // The middle is 390+day, so the rows show 395.00 and 396.00.
        r->FillWithData(S("EUR"), S("Euró"), S("MNB"), EncodeDate(2026, 1, day), 1, 390 + day, 390 + day, 390 + day);
        central.AddCurrency(std::move(r));
    }
    // Central bank history rows start ticked and lead with the date in yyyy.mm.dd form.
    EXPECT_EQ(RowTexts(ReviewCentralBankHistoryRates(central)),
              (QStringList{S("[x] 2026.01.05|EUR|1|395.00"), S("[x] 2026.01.06|EUR|1|396.00")}));

    TEKBCurrencyHistoryRecordList ecb;
    auto r = std::make_unique<TEKBCurrencyHistoryRecord>();
    r->Valid = EncodeDate(2026, 2, 3);
    r->Code = S("GBP");
    r->Price = 450.5;
    ecb.push_back(std::move(r));
    const TReviewList ecbList = ReviewECBHistoryRates(ecb);
    EXPECT_EQ(ecbList.Columns.size(), 4);
    EXPECT_EQ(RowTexts(ecbList), QStringList{S("[x] 2026.02.03|GBP|1|450.50")});

    TOTPCurrencyRecordList otp;
    otp.push_back(OtpRecord("CHF", 1, 400));
    const TReviewList otpList = ReviewOTPHistoryRates(otp, 0, false);
    EXPECT_EQ(otpList.Columns.size(), 6);
    // Unlike the other sources' history rows, these start unticked.
    EXPECT_EQ(RowTexts(otpList), QStringList{S("[ ] CHF|1|400.00|401.00|399.00")});
}
