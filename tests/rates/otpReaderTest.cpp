#include "rates/OrszagosTakarekPenztar.h"

#include "platform/rtl/rtlClock.h"
#include "platform/rtl/rtlCodePage1250.h"
#include "platform/rtl/rtlExceptions.h"
#include "rates/RateSourceAddresses.h"
#include "tests/rates/ratesTestSupport.h"
#include "tests/support/webFixtures.h"

#include <QStringDecoder>
#include <gtest/gtest.h>

namespace {

QByteArray VersionsFile() { return ReadSourceFile(QStringLiteral("tests/rates/otp/otp_2026-01-05_versions.csv")); }

struct TOTPRun
{
    bool current = false;
    TDateTime rateTime = -1;
    TOTPCurrencyRecordList records;
};

// The wizard's two calls on a fresh table, "today" pinned; every price column used
// unless told otherwise.
TOTPRun ReadOTP(const QStringList &lines, TDateTime today = EncodeDateTime(2026, 1, 5, 9, 30, 0, 0),
                const TOTPUsedPrices &used = {})
{
    TFormatSettingsGuard format(WizardFormat());
    TFixedClock clock(today);
    TClockGuard clockGuard(clock);
    TCurrencySamplePropertyList properties;
    FillOTPSampleProperties(properties);
    TOTPRun run;
    TqzStringTable grid;
    run.current = LoadOTPRates(grid, lines, run.rateTime);
    ReadOTPRows(&grid, properties, run.records, run.rateTime, used);
    return run;
}

} // namespace

TEST(OTPReaderTest, ReadsTheRecordedExcerpt)
{
    const QStringList lines = LinesOf(ReadFixtureFile(QStringLiteral("rates/otp/otp_csv_EXCERPT_header-and-one-row_2019-12-02.csv")));
    const TOTPRun run = ReadOTP(lines, EncodeDateTime(2019, 12, 2, 8, 0, 0, 0));
    EXPECT_TRUE(run.current);
    // The time 14 characters after the date is "56;1;" in this layout: only the date is read.
    EXPECT_EQ(run.rateTime, EncodeDate(2019, 12, 2));
    ASSERT_EQ(run.records.size(), 1u);
    const TOTPCurrencyRecord &eur = *run.records[0];
    EXPECT_EQ(eur.Code, QStringLiteral("EUR"));
    EXPECT_EQ(eur.PriceQty, 1);
    EXPECT_EQ(eur.DateTime, EncodeDate(2019, 12, 2));
    EXPECT_DOUBLE_EQ(eur.Middle, 334.64);
    EXPECT_DOUBLE_EQ(eur.CashBuy, 325.27);
    EXPECT_DOUBLE_EQ(eur.CashSale, 340.89);
    EXPECT_DOUBLE_EQ(eur.ChequeBuy, 328.38);
    EXPECT_DOUBLE_EQ(eur.ChequeSale, 340.89);
    EXPECT_DOUBLE_EQ(eur.CurrencyBuy, 331.29);
    EXPECT_DOUBLE_EQ(eur.CurrencySale, 337.98);
    EXPECT_TRUE(eur.Name.isEmpty());
}

TEST(OTPReaderTest, ReadsEveryRowOfAFullDownload)
{
    const TOTPRun run = ReadOTP(LinesOf(VersionsFile()));
    EXPECT_TRUE(run.current);
    EXPECT_EQ(run.rateTime, EncodeDate(2026, 1, 5));
    // CHF (unit 0) and " DKK" (4 characters) are dropped; both versions of EUR and GBP stay, in file order.
    EXPECT_EQ(RecordCodes(run.records), QStringList({"EUR", "USD", "JPY", "GBP", "PLN", "SEK", "CZK", "GBP", "EUR"}));
    ASSERT_EQ(run.records.size(), 9u);
    const auto &r = run.records;
    EXPECT_DOUBLE_EQ(r[0]->Middle, 385.20);
    EXPECT_DOUBLE_EQ(r[8]->Middle, 385.80);
    EXPECT_DOUBLE_EQ(r[8]->CurrencySale, 389.65);
    EXPECT_EQ(r[1]->CashBuy, 0);  // missing prices stay 0
    EXPECT_EQ(r[1]->ChequeSale, 0);
    EXPECT_DOUBLE_EQ(r[1]->CurrencyBuy, 326.85);
    EXPECT_EQ(r[2]->PriceQty, 100);  // quoted per 100 units
    EXPECT_DOUBLE_EQ(r[2]->Middle, 210.35);
    EXPECT_EQ(r[3]->Middle, 0);  // empty middle: the row stays
    EXPECT_DOUBLE_EQ(r[3]->CashBuy, 432.60);
    EXPECT_EQ(r[4]->Middle, 0);  // "90,125": three decimals do not validate
    EXPECT_DOUBLE_EQ(r[4]->CashBuy, 87.60);
    EXPECT_EQ(r[7]->Middle, 0);  // "445,125": seven characters do not validate
    EXPECT_DOUBLE_EQ(r[7]->CurrencySale, 450.00);
    for (const auto &record : r)
        EXPECT_EQ(record->DateTime, EncodeDate(2026, 1, 5));
}

TEST(OTPReaderTest, TheTimeIsReadFourteenCharactersAfterTheDate)
{
    struct Case
    {
        const char *validity;
        TDateTime time;
    } cases[] = {
        {"2026.01.05. - 7:00", EncodeTime(7, 0, 0, 0)},    // one-digit hour: "7:00;" loses its ";"
        {"2026.01.05. - 11:30", EncodeTime(11, 30, 0, 0)},
        {"2026.01.05 07:00", 0},                            // the recorded layout: no time there
    };
    for (const Case &c : cases) {
        QString text = QString::fromUtf8(VersionsFile());
        text.replace(QStringLiteral("EUR;2026.01.05 07:00;"), QStringLiteral("EUR;%1;").arg(QString::fromUtf8(c.validity)));
        const TOTPRun run = ReadOTP(SplitListText(text));
        EXPECT_TRUE(run.current) << c.validity;
        EXPECT_EQ(run.rateTime, EncodeDate(2026, 1, 5) + c.time) << c.validity;
    }
}

TEST(OTPReaderTest, ADateThatDoesNotConvertStaysZero)
{
    QString text = QString::fromUtf8(VersionsFile());
    text.replace(QStringLiteral("EUR;2026.01.05 07:00;"), QStringLiteral("EUR;2026.01.05. - 7:00;"));
    TFormatSettings dayFirst = WizardFormat();
    dayFirst.ShortDateFormat = QStringLiteral("dd.MM.yyyy");
    TFormatSettingsGuard format(dayFirst);
    TFixedClock clock(EncodeDateTime(2026, 1, 5, 9, 30, 0, 0));
    TClockGuard clockGuard(clock);
    TqzStringTable grid;
    TDateTime rateTime = -1;
    // Today's text is there, so the table is current, but no date is made up: only the time of day.
    EXPECT_TRUE(LoadOTPRates(grid, SplitListText(text), rateTime));
    EXPECT_EQ(rateTime, EncodeTime(7, 0, 0, 0));
}

TEST(OTPReaderTest, BrokenDownloads)
{
    const QStringList good = LinesOf(VersionsFile());

    // Only title lines: an empty table, no records, not current.
    TOTPRun titles = ReadOTP({QStringLiteral("OTP Bank"), QStringLiteral("nincs adat; ma")});
    EXPECT_FALSE(titles.current);
    EXPECT_EQ(titles.rateTime, 0);
    EXPECT_TRUE(titles.records.empty());

    // No header: the first rate row is taken as the header and no column is found.
    QStringList noHeader = good;
    noHeader.removeAt(1);
    const TOTPRun headless = ReadOTP(noHeader);
    EXPECT_TRUE(headless.current);
    EXPECT_TRUE(headless.records.empty());

    // Not today's file: not current, the rate time stays 0 and so does every record's date.
    const TOTPRun stale = ReadOTP(good, EncodeDateTime(2026, 1, 6, 9, 0, 0, 0));
    EXPECT_FALSE(stale.current);
    EXPECT_EQ(stale.rateTime, 0);
    ASSERT_EQ(stale.records.size(), 9u);
    EXPECT_EQ(stale.records[0]->DateTime, 0);

    // Truncated inside the JPY row: a row short of the header's fields is refused, the
    // whole table with it (its last price would be read short, its other cells missing).
    const QByteArray bytes = VersionsFile();
    for (const QByteArray &cutAfter : {QByteArray("JPY;2026.01.05 07:00;100;210,3"), QByteArray("JP"),
                                       QByteArray("JPY;2026.01.05 07:00;100;210,35;204,45;216,25;206,35;216,25;208,25;212,4")}) {
        try {
            ReadOTP(LinesOf(bytes.left(bytes.indexOf(cutAfter) + cutAfter.size())));
            ADD_FAILURE() << "no error for a table cut after " << cutAfter.constData();
        } catch (const EConvertError &e) {
            EXPECT_TRUE(e.Message().startsWith(QString::fromUtf8("Az OTP árfolyamtábla 3. sora csonka: ")))
                << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QString::fromLatin1(cutAfter))) << e.Message().toStdString();
        }
    }
    // A blank line is no row, and an empty last cell is still a field.
    QByteArray blanks = bytes;
    blanks.replace("\r\nUSD;", "\r\n\r\n  \r\nUSD;");
    blanks.replace(";381,35;389,05;1\r\n", ";381,35;389,05;\r\n");
    EXPECT_EQ(RecordCodes(ReadOTP(LinesOf(blanks)).records), RecordCodes(ReadOTP(good).records));

    // Code page 1250 read as UTF-8: the accented letters are lost, the ASCII ones still find the columns.
    const QString text = QString::fromUtf8(bytes);
    const TOTPRun cp1250 = ReadOTP(LinesOf(StringToCp1250(text)));
    EXPECT_TRUE(cp1250.current);
    EXPECT_EQ(RecordCodes(cp1250.records), RecordCodes(ReadOTP(good).records));

    // UTF-16 read as UTF-8: no code has 3 characters, no date is found.
    QStringEncoder utf16(QStringConverter::Utf16LE);
    const QByteArray wide = utf16(text);
    const TOTPRun utf16Run = ReadOTP(LinesOf(wide));
    EXPECT_FALSE(utf16Run.current);
    EXPECT_TRUE(utf16Run.records.empty());
}

TEST(OTPReaderTest, APriceThatDoesNotConvertIsAnErrorNotZero)
{
    // Short enough to pass the sample's checks, or too long or with too many
    // decimals to pass them: a text that is no number is an error either way.
    for (const char *price : {"35,1x", "1 200,00", "35,1x5", "n.a. ft"}) {
        QString text = QString::fromUtf8(VersionsFile());
        text.replace(QStringLiteral("SEK;2026.01.05 07:00;1;35,15;"),
                     QStringLiteral("SEK;2026.01.05 07:00;1;%1;").arg(QString::fromUtf8(price)));
        try {
            ReadOTP(SplitListText(text));
            ADD_FAILURE() << "no error for " << price;
        } catch (const EConvertError &e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("'%1'").arg(QString::fromUtf8(price))))
                << e.Message().toStdString();
            EXPECT_TRUE(e.Message().startsWith(QString::fromUtf8("Az OTP árfolyamtábla 7. sorában (SEK) ")))
                << e.Message().toStdString();
        }
    }

    // A row dropped for its unit 0 carries no rate, so its prices are no error.
    QString text = QString::fromUtf8(VersionsFile());
    text.replace(QStringLiteral("CHF;2026.01.05 07:00;0;412,10;"), QStringLiteral("CHF;2026.01.05 07:00;0;n.a.;"));
    EXPECT_EQ(ReadOTP(SplitListText(text)).records.size(), 9u);
}

TEST(OTPReaderTest, OnlyValuesARunCanStoreAreRead)
{
    const TOTPUsedPrices transfer = OTPUsedPrices(0, false);
    const TOTPUsedPrices cheque = OTPUsedPrices(2, false);
    const TOTPUsedPrices middleOnly = OTPUsedPrices(0, true);
    // The EUR row of the file: middle, cash buy and sell, cheque buy and sell, transfer buy and sell.
    const QString eur = QStringLiteral("EUR;2026.01.05 07:00;1;385,20;374,40;396,00;377,90;396,00;381,35;389,05;1");
    struct Case { const char *name; QString row; TOTPUsedPrices used; const char *error; };
    const Case cases[] = {
        {"middle below 0", "EUR;2026.01.05 07:00;1;-1,00;374,40;396,00;377,90;396,00;381,35;389,05;1", middleOnly,
         "Az OTP árfolyamtábla 1. sorában (EUR) a(z) '-1,00' ár negatív."},
        {"transfer sell below 0", "EUR;2026.01.05 07:00;1;385,20;374,40;396,00;377,90;396,00;381,35;-0,01;1", transfer,
         "Az OTP árfolyamtábla 1. sorában (EUR) a(z) '-0,01' ár negatív."},
        {"transfer buy below 0", "EUR;2026.01.05 07:00;1;385,20;374,40;396,00;377,90;396,00;-1,00;389,05;1", transfer,
         "Az OTP árfolyamtábla 1. sorában (EUR) a(z) '-1,00' ár negatív."},
        {"a long price below 0", "EUR;2026.01.05 07:00;1;-385,20;374,40;396,00;377,90;396,00;381,35;389,05;1", transfer,
         "Az OTP árfolyamtábla 1. sorában (EUR) a(z) '-385,20' ár negatív."},
        {"unit -1", "EUR;2026.01.05 07:00;-1;385,20;374,40;396,00;377,90;396,00;381,35;389,05;1", transfer,
         "Az OTP árfolyamtábla 1. sorában (EUR) az egység ('-1') nem 1 és 10000 közötti egész szám."},
        {"unit -999", "EUR;2026.01.05 07:00;-999;385,20;374,40;396,00;377,90;396,00;381,35;389,05;1", transfer,
         "Az OTP árfolyamtábla 1. sorában (EUR) az egység ('-999') "},
        {"unit 12345", "EUR;2026.01.05 07:00;12345;385,20;374,40;396,00;377,90;396,00;381,35;389,05;1", transfer,
         "Az OTP árfolyamtábla 1. sorában (EUR) az egység ('12345') "},
        {"cheque cell no number, cheque run", "EUR;2026.01.05 07:00;1;385,20;374,40;396,00;n.a.;396,00;381,35;389,05;1",
         cheque, "Az OTP árfolyamtábla 1. sorában (EUR) a(z) 'n.a.' ár nem érvényes szám."},
        // Cells the run does not store are read as the sample allows, without errors.
        {"cheque cell no number, transfer run", "EUR;2026.01.05 07:00;1;385,20;374,40;396,00;n.a.;396,00;381,35;389,05;1",
         transfer, nullptr},
        {"cash prices below 0, transfer run", "EUR;2026.01.05 07:00;1;385,20;-1,00;-0,01;377,90;396,00;381,35;389,05;1",
         transfer, nullptr},
        {"transfer cell no number, middle only", "EUR;2026.01.05 07:00;1;385,20;374,40;396,00;377,90;396,00;x;-1,00;1",
         middleOnly, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString text = QString::fromUtf8(VersionsFile());
        ASSERT_TRUE(text.contains(eur));
        text.replace(eur, c.row);
        if (!c.error) {
            const TOTPRun run = ReadOTP(SplitListText(text), EncodeDateTime(2026, 1, 5, 9, 30, 0, 0), c.used);
            ASSERT_EQ(run.records.size(), 9u);
            EXPECT_DOUBLE_EQ(run.records[0]->Middle, 385.20);
            continue;
        }
        TOTPCurrencyRecordList records;
        records.push_back(std::make_unique<TOTPCurrencyRecord>());  // from an earlier table
        try {
            TFormatSettingsGuard format(WizardFormat());
            TqzStringTable grid;
            TDateTime rateTime = 0;
            LoadOTPRates(grid, SplitListText(text), rateTime);
            TCurrencySamplePropertyList properties;
            FillOTPSampleProperties(properties);
            ReadOTPRows(&grid, properties, records, rateTime, c.used);
            ADD_FAILURE() << "no error";
        } catch (const EConvertError &e) {
            EXPECT_TRUE(e.Message().startsWith(QString::fromUtf8(c.error))) << e.Message().toStdString();
        }
        EXPECT_EQ(records.size(), 1u);
    }
}

TEST(OTPReaderTest, ATableOverTheLimitIsRefusedBeforeItIsLoaded)
{
    QStringList lines = LinesOf(VersionsFile());
    lines << QString(OTPMaxAnswerSize, QLatin1Char(' '));
    TqzStringTable grid;
    TDateTime rateTime = 0;
    try {
        LoadOTPRates(grid, lines, rateTime);
        ADD_FAILURE() << "no error";
    } catch (const EConvertError &e) {
        EXPECT_TRUE(e.Message().startsWith(QString::fromUtf8("Az OTP árfolyamtábla "))) << e.Message().toStdString();
    }
    EXPECT_EQ(grid.RowCount(), 1);
}

TEST(OTPReaderTest, TheValidityOfTheTable)
{
    TFormatSettingsGuard format(WizardFormat());
    TqzStringTable grid;
    TDateTime rateTime = 0;
    LoadOTPRates(grid, LinesOf(ReadFixtureFile(QStringLiteral("rates/otp/otp_csv_EXCERPT_header-and-one-row_2019-12-02.csv"))),
                 rateTime);
    EXPECT_EQ(OTPValidityText(grid), QStringLiteral("2019.12.02 05:56"));
    LoadOTPRates(grid, {QString::fromUtf8("Név;Egység;Közép;Verzió"), QStringLiteral("EUR;1;385,20;1")}, rateTime);
    EXPECT_EQ(OTPValidityText(grid), QString());
}

TEST(OTPReaderTest, HeadersMatchOnTheirAsciiLettersAndDigits)
{
    TFormatSettingsGuard format(WizardFormat());
    struct Case
    {
        const char *header;
        int nameColumn, cashBuyColumn;
    } cases[] = {
        {"Név;Egység;Közép;Valuta vételi", 0, 3},
        {" NÉV ;EGYSÉG;KÖZÉP;VALUTA-VÊTELI", 0, 3},  // blanks, capitals, another accented letter
        {"Nev;Egyseg;Kozep;Valuta veteli", -1, -1},   // plain letters in place of accented ones
    };
    for (const Case &c : cases) {
        TqzStringTable grid;
        TDateTime rateTime = 0;
        LoadOTPRates(grid, {QString::fromUtf8(c.header)}, rateTime);
        const TOTPColumns columns = FindOTPColumns(grid);
        EXPECT_EQ(columns.Name, c.nameColumn) << c.header;
        EXPECT_EQ(columns.CashBuy, c.cashBuyColumn) << c.header;
        EXPECT_EQ(columns.CurrencySale, -1) << c.header;
    }
}

TEST(OTPReaderTest, DownloadAddress)
{
    TFixedClock clock(EncodeDateTime(2026, 1, 5, 23, 59, 0, 0));
    TClockGuard clockGuard(clock);
    ResetRateSourceAddresses();
    QString url;
    GetOTPUrl(url);
    EXPECT_EQ(url, QStringLiteral("https://www.otpbank.hu/apps/exchangerate/api/downloads/csv/2026-01-05/2026-01-05"
                                  "?currencies=EUR,USD,GBP,AUD,BGN,CAD,CHF,CNY,CZK,DKK,HRK,JPY,NOK,PLN,RON,RSD,RUB,"
                                  "SEK,TRY,UAH,ZAR&lang=HU"));
    EXPECT_EQ(OTPRatePageUrl(), QStringLiteral("https://www.otpbank.hu/portal/hu/Arfolyamok/OTP"));
    ASSERT_TRUE(SetOTPDownloadBase(QStringLiteral("http://127.0.0.1:8080/")));
    GetOTPUrl(url);
    EXPECT_TRUE(url.startsWith(QStringLiteral("http://127.0.0.1:8080/apps/exchangerate/api/downloads/csv/2026-01-05/")));
    ResetRateSourceAddresses();
}
