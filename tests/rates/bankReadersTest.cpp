/*
 * Tests the page readers for five rate sources. Each source has a check of whether its page is
 * current, a parser that turns page lines into record lists, and URL builders. Every test runs
 * with the wizard's format settings and a fixed clock, set up by the fixture, so parsed dates and
 * times can be compared with Today and NowTime. Pages are built as lists of lines, most table rows
 * coming from Row. The checks cover which rows are kept or dropped, the values parsed from them,
 * the rateTime each currency check writes back, and exact request URLs.
 */
#include "rates/BudapestBank.h"
#include "rates/CIBBank.h"
#include "rates/CitiBank.h"
#include "rates/KereskedelmiEsHitelBank.h"
#include "rates/MagyarKulkereskedelmiBank.h"

#include "foundation/w32Utils.h"
#include "platform/rtl/rtlClock.h"
#include "platform/rtl/rtlCodePage1250.h"
#include "platform/rtl/rtlExceptions.h"
#include "rates/RateSourceAddresses.h"
#include "tests/rates/ratesTestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Turns a UTF-8 literal into a QString, so accented text in the pages survives intact.
const QString S(const char *utf8) { return QString::fromUtf8(utf8); }

// The pinned day and time of day. Their sum is what the fixed clock returns, and several readers
// write that sum back as the rate time.
const TDateTime Today = EncodeDate(2026, 1, 5);
const TDateTime NowTime = EncodeTime(9, 30, 0, 0);

// The wizard's format settings and "now" pinned to 2026-01-05 09:30 for one test.
class BankReaderTest : public ::testing::Test
{
protected:
    // Members are built in declaration order, so fClock exists before fClockGuard is built from
    // it.
    BankReaderTest() : fFormat(WizardFormat()), fClock(Today + NowTime), fClockGuard(fClock)
    {
        ResetRateSourceAddresses();
    }

private:
    TFormatSettingsGuard fFormat;
    TFixedClock fClock;
    TClockGuard fClockGuard;
};

// A table row of the cells.
QString Row(const QStringList &cells)
{
    // For example, Row({"EUR", "1"}) gives <tr><td class="c">EUR</td><td class="c">1</td></tr>.
    QString row = QStringLiteral("<tr>");
    for (const QString &cell : cells)
        row += QStringLiteral("<td class=\"c\">") + cell + QStringLiteral("</td>");
    return row + QStringLiteral("</tr>");
}

} // namespace

TEST_F(BankReaderTest, BudapestBankPage)
{
    // Of the five rows, only the first and the last are kept. The first has markup and an image
    // cell around its code. The last has a lower-case code, a time with seconds and an &nbsp;
    // cell.
    const QStringList page = {
        QStringLiteral("<html><body><table><tr><th>Dátum</th><th>Idő</th></tr>"),
        Row({"2026.01.05", "7:00", "<b>EUR</b>", "<img src=\"eur.png\">", "1", "380,125", "385,2", "390,5"}),
        Row({"2026.01.05", "7:00", "EURO", "", "1", "1", "2", "3"}),          // 4-letter code
        Row({"2026.01.05", "7:00", "CHF", "", "0", "1", "-", "3"}),           // unit 0: dropped, its "-" no error
        Row({"2026.01.05", "7:00", "GBP", "", "1", "12345,678", "2", "3"}),  // 9-character price
        Row({"2026.01.05", "07:00:00", "jpy", "&nbsp;", "100", "2,1", "2,2", "2,3"}),
        QStringLiteral("</table></body></html>"),
    };
    TCurrencySamplePropertyList properties;
    FillBBSampleProperties(properties);
    TBBCurrencyRecordList records;
    records.push_back(std::make_unique<TBBCurrencyRecord>());  // emptied by the reader
    // Two records come out although one was seeded, so the reader clears the list before filling
    // it.
    ReadBBPage(page, properties, records);
    // JPY comes out in upper case although the row has lower-case jpy.
    EXPECT_EQ(RecordCodes(records), QStringList({"EUR", "JPY"}));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]->Date, Today);
    EXPECT_EQ(records[0]->Time, EncodeTime(7, 0, 0, 0));
    EXPECT_EQ(records[0]->PriceQty, 1);
    EXPECT_DOUBLE_EQ(records[0]->Buy, 380.125);
    EXPECT_DOUBLE_EQ(records[0]->Middle, 385.2);
    EXPECT_DOUBLE_EQ(records[0]->Sale, 390.5);
    EXPECT_EQ(records[1]->PriceQty, 100);
    // The reader leaves this file in the temp directory as a side effect of reading.
    EXPECT_TRUE(QFile::exists(GetTempDir() + QStringLiteral("zvtemp.tmp")));

    // A price that is no number in a row that is kept is an error, never a 0.
    QStringList dashed = page;
    dashed[1] = Row({"2026.01.05", "7:00", "EUR", "", "1", "380,1", "-", "390,5"});
    // The EUR row is kept but has "-" as its middle price, so the reader throws instead of storing
    // 0.
    EXPECT_THROW(ReadBBPage(dashed, properties, records), EConvertError);

    // Any value the check does not overwrite stays as it is, so 7 marks a rateTime left untouched.
    TDateTime rateTime = 7;
    EXPECT_FALSE(BBRatesAreCurrent({QStringLiteral("2026.01.04")}, rateTime));
    EXPECT_EQ(rateTime, 7);
    // A page with the pinned day's date is current, and rateTime becomes the pinned day plus the
    // current time.
    EXPECT_TRUE(BBRatesAreCurrent(page, rateTime));
    EXPECT_EQ(rateTime, Today + NowTime);

    // The date parts are the pinned day's year, month and day, without leading zeros. Argument 1
    // selects CCR.
    EXPECT_EQ(BBRatesUrl(1), QStringLiteral("https://www.bb.hu/info/arfolyamok/db_arfolyamok.php?sent=1&frm_valuta=111"
                                            "&sdy=2026&sdm=1&sdd=5&frm_arfolyam=CCR&edy=2026&edm=1&edd=5"));
    // Argument 9 selects the MNB rate type instead.
    EXPECT_TRUE(BBRatesUrl(9).contains(QStringLiteral("&frm_arfolyam=MNB&")));
}

TEST_F(BankReaderTest, CitibankScriptArrays)
{
    // The first data line has the pinned day. Its entries are separated by ":::" and fields by
    // '@', and USD has no rates.
    QStringList page = {QStringLiteral("<script>"),
                        S("data[1]='2026. január 5.@:::EUR@380,50@390,50:::JPY (100)@2,10@2,30:::USD@';")};
    // Adds data[2] to data[30], so the page has the 30 data lines the date parser needs.
    for (int i = 2; i <= 30; ++i)
        page.append(S("data[%1]='2026. január 2.@:::EUR@379,00@389,00:::JPY (100)@2,00@2,20:::USD@300@310';").arg(i));
    page.append(QStringLiteral("</script>"));

    TDateTime rateTime = 0;
    // Current because data[1] carries the pinned day.
    EXPECT_TRUE(CitiRatesAreCurrent(page, rateTime));
    EXPECT_EQ(rateTime, Today + NowTime);
    TCitiCurrencyRecordList records;
    // rateTime, just set by the current check, is passed on to the reader.
    CitiReadRates(page, records, rateTime);
    EXPECT_EQ(RecordCodes(records), QStringList({"EUR", "JPY", "USD"}));
    ASSERT_EQ(records.size(), 3u);
    EXPECT_DOUBLE_EQ(records[0]->Buy, 380.5);
    EXPECT_DOUBLE_EQ(records[0]->Sale, 390.5);
    EXPECT_EQ(records[0]->Date, Today);
    EXPECT_EQ(records[0]->DateStr, S("2026. január 5."));
    // "JPY (100)" gives a unit of 100, while a plain code gives 1.
    EXPECT_EQ(records[1]->PriceQty, 100);
    EXPECT_EQ(records[2]->PriceQty, 1);
    EXPECT_EQ(records[2]->Buy, 0);  // no rates: 0, not the item before's
    EXPECT_EQ(records[2]->Sale, 0);

    // The 30 data lines must be there.
    TCitiDatesList dates;
    // The first 20 lines hold fewer than 30 data lines, so parsing the dates throws.
    EXPECT_THROW(CitiParseDates(page.mid(0, 20), dates), EListError);

    // Only a day three days ago on the page: not current, that day at the current time.
    EXPECT_FALSE(CitiRatesAreCurrent({S("Frissítve: 2026. január 2.")}, rateTime));
    // When the page is not current, rateTime still gets the date found with the current time of
    // day.
    EXPECT_EQ(rateTime, EncodeDate(2026, 1, 2) + NowTime);
    // With no date on the page, rateTime is set to 0 and not left unchanged, which differs from
    // BBRatesAreCurrent.
    EXPECT_FALSE(CitiRatesAreCurrent({QStringLiteral("nothing")}, rateTime));
    EXPECT_EQ(rateTime, 0);

    // Month names in lower case, in calendar order. The parser matches against this list.
    const QStringList months = {S("január"), S("február"), S("március"), S("április"), S("május"), S("június"),
                                S("július"), S("augusztus"), S("szeptember"), S("október"), S("november"),
                                S("december")};
    EXPECT_EQ(CitiParseDate(S("2026. január 5."), months), Today);
    // A capitalised month name is not in the list, so parsing gives 0 instead of throwing.
    EXPECT_EQ(CitiParseDate(S("2026. Január 5."), months), 0);
    // The thirty-first of a 30-day month is not a valid date, and that also gives 0.
    EXPECT_EQ(CitiParseDate(S("2026. április 31."), months), 0);

    EXPECT_EQ(CitiRatesUrl(), QStringLiteral("http://www.citibank.hu/gcb/arfolyamok/cbluetplus0.html"));
}

TEST_F(BankReaderTest, KHBankPage)
{
    TDateTime rateTime = 3;
    // A line with the "Frissítve:" prefix and a time gives false and leaves rateTime at 3.
    EXPECT_FALSE(KHBRatesAreCurrent({S("<p>Frissítve: 2026.01.05 9:00</p>")}, rateTime));
    EXPECT_EQ(rateTime, 3);
    // A bare paragraph with the pinned day is current, and rateTime becomes the pinned day plus
    // now.
    EXPECT_TRUE(KHBRatesAreCurrent({QStringLiteral("<p>2026.01.05</p>")}, rateTime));
    EXPECT_EQ(rateTime, Today + NowTime);

    // Prices use '.' as the decimal mark. Only EUR and JPY survive, for the reasons noted on the
    // dropped rows.
    const QStringList page = {QStringLiteral("<table>"), Row({"EUR", "1", "380.12", "385.5", "390"}),
                              Row({"HUF", "1", "1.123", "1", "1"}),  // three decimals
                              Row({"CHF", "1", "", "2.2", "2.3"}),  // an empty cell gives no token: no match
                              Row({"JPY", "100", "2.1", "2.2", "2.3"}), QStringLiteral("</table>")};
    TCurrencySamplePropertyList properties;
    FillKHBSampleProperties(properties);
    TKHBCurrencyRecordList records;
    ReadKHBPage(page, properties, records, rateTime);
    EXPECT_EQ(RecordCodes(records), QStringList({"EUR", "JPY"}));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_DOUBLE_EQ(records[0]->Buy, 380.12);
    EXPECT_DOUBLE_EQ(records[0]->Middle, 385.5);
    EXPECT_DOUBLE_EQ(records[0]->Sale, 390);
    // Each record's DateTime is the rateTime passed to the reader, not a value from the page.
    EXPECT_EQ(records[0]->DateTime, Today + NowTime);
    EXPECT_EQ(records[1]->PriceQty, 100);

    EXPECT_EQ(KHBRatesUrl(1), QStringLiteral("https://www.kh.hu/publish/kh/hu/alkalmazasok/deviza_valutaarfolyamok_nagy"
                                             ".ajax.html?&arfolyamtipus=DEVIZA1&datum=2026.01.05"));
    // Type 3 has no URL, so an empty string comes back.
    EXPECT_EQ(KHBRatesUrl(3), QString());
}

TEST_F(BankReaderTest, MKBPages)
{
    TDateTime rateTime = 0;
    // The day before is not current, but rateTime still gets that date and the time from the page.
    EXPECT_FALSE(MKBRatesAreCurrent({S("<p>Érvényes: 2026-01-04 9:05</p>")}, rateTime));
    EXPECT_EQ(rateTime, EncodeDate(2026, 1, 4) + EncodeTime(9, 5, 0, 0));
    // For the pinned day the time comes from the page, not from the clock.
    EXPECT_TRUE(MKBRatesAreCurrent({QStringLiteral("<p>2026-01-05 10:15</p>")}, rateTime));
    EXPECT_EQ(rateTime, Today + EncodeTime(10, 15, 0, 0));
    // A date with no time that is not current sets rateTime to 0.
    EXPECT_FALSE(MKBRatesAreCurrent({QStringLiteral("<p>2024-12-30</p>")}, rateTime));
    EXPECT_EQ(rateTime, 0);

    // The unit cell "1&nbsp;" still reads as 1. The five prices fill CBuy, CSale, Buy, Middle and
    // Sale in cell order.
    const QStringList cash = {QStringLiteral("<table>"),
                              Row({"EUR", S("Euró"), "1&nbsp;", "370,1", "400,2", "380,3", "385,4", "390,5"}),
                              QStringLiteral("</table>")};
    TCurrencySamplePropertyList properties;
    FillMKBSampleProperties(properties);
    TMKBCurrencyRecordList records;
    // Type 1 is the cash page, so the first two prices go to the cash fields.
    ReadMKBPage(cash, properties, records, Today, 1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_DOUBLE_EQ(records[0]->CBuy, 370.1);
    EXPECT_DOUBLE_EQ(records[0]->CSale, 400.2);
    EXPECT_DOUBLE_EQ(records[0]->Buy, 380.3);
    EXPECT_DOUBLE_EQ(records[0]->Middle, 385.4);
    EXPECT_DOUBLE_EQ(records[0]->Sale, 390.5);

    const QStringList transfer = {QStringLiteral("<table>"), Row({"USD", "Dollar", "1", "300,1", "305,2", "310,3"}),
                                  QStringLiteral("</table>")};
    // For type 7 there is no sample, so nothing is read. The EUR record from the previous call is
    // gone too, so the list is cleared first.
    ReadMKBPage(transfer, properties, records, Today, 7);  // no sample for this type
    EXPECT_TRUE(records.empty());
    TMKBCurrencyHistoryRecordList history;
    // History reads append to the list. Each record takes its Valid date from the argument, not
    // from the page.
    ReadMKBHistoryPage(transfer, properties, history, EncodeDate(2026, 1, 2), 3);
    ReadMKBHistoryPage(transfer, properties, history, Today, 3);  // appended, not replaced
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0]->Valid, EncodeDate(2026, 1, 2));
    EXPECT_EQ(history[1]->Valid, Today);
    EXPECT_DOUBLE_EQ(history[1]->Middle, 305.2);
    // Need is set on each record that is read.
    EXPECT_TRUE(history[1]->Need);

    // The page and its type parameter both come from the rate-type argument, 0 and 3 here.
    EXPECT_EQ(MKBRatesUrl(0), QStringLiteral("https://www.mkb.hu/arfolyamok/mkb-kereskedelmi?type=COM"));
    EXPECT_EQ(MKBRatesUrl(3), QStringLiteral("https://www.mkb.hu/arfolyamok/mkb-exclusive?type=EXC"));
    // The date query is appended after the page's type parameter and uses the pinned day's parts
    // without leading zeros.
    EXPECT_EQ(MKBHistoryUrl(2, Today), QStringLiteral("https://www.mkb.hu/arfolyamok/mkb-penztari?type=CAD"
                                                      "?rateYearSelect=2026&rateMonthSelect=1&rateDaySelect=5"));
}

TEST_F(BankReaderTest, CIBPages)
{
    TDateTime rateTime = 0;
    // A date followed by a quote instead of a comma is not taken as current.
    EXPECT_FALSE(CIBRatesAreCurrent({QStringLiteral("var d = ['2026-01-05', 'x'];")}, rateTime));  // no comma after
    EXPECT_TRUE(CIBRatesAreCurrent({QStringLiteral("dates: 2026-01-05,2026-01-02")}, rateTime));
    EXPECT_EQ(rateTime, Today + NowTime);
    // Only an earlier date: not current, and rateTime becomes that date plus now.
    EXPECT_FALSE(CIBRatesAreCurrent({QStringLiteral("<td>2026-01-02</td>")}, rateTime));
    EXPECT_EQ(rateTime, EncodeDate(2026, 1, 2) + NowTime);

    // The page comes in code page 1250.
    const QByteArray bytes = StringToCp1250(
        QStringList({QStringLiteral("<table>"), Row({"EUR", S("Euró"), "380.1", "385.2", "390.3"}),
                     Row({"USD", S("Amerikai dollár"), "300.1", "0", "310.3"}),
                     Row({"CHF", S("Svájci frank"), "400.1", "", "410.3"}), QStringLiteral("</table>")})
            .join(QStringLiteral("\r\n")));
    // Decodes the code page 1250 bytes and splits them at the CRLF line ends, so the accented
    // names come back intact.
    const QStringList page = CIBPageLines(bytes);
    EXPECT_TRUE(page[2].contains(S("Amerikai dollár")));
    TCurrencySamplePropertyList properties;
    FillCIBSampleProperties(properties);
    TCIBCurrencyRecordList records;
    ReadCIBPage(page, properties, records, rateTime);
    EXPECT_EQ(RecordCodes(records), QStringList({"EUR"}));  // USD's middle is 0, CHF's is missing
    EXPECT_EQ(records[0]->PriceQty, 1);
    EXPECT_DOUBLE_EQ(records[0]->Middle, 385.2);

    // A row with one "CODE - name" cell starts a currency. The dated rows after it belong to that
    // currency until the next header.
    QStringList archive = {QStringLiteral("<table>"), Row({S("EUR - Euró")}),
                           Row({"2026-01-02", "380.1", "385.2", "390.3", "1"}),
                           Row({"2026-01-05", "381.1", "386.2", "391.3", "2"}),
                           Row({S("USD - Amerikai dollár")}),
                           Row({"2026-01-02", "300.1", "305.2", "310.3", "1"}),
                           QStringLiteral("</table><p>Vége</p>")};
    TCurrencySamplePropertyList historyProperties;
    FillCIBHistorySampleProperties(historyProperties);
    TCIBCurrencyHistoryRecordList history;
    // The last argument is the currency code in lower case.
    ReadCIBHistoryPage(archive, historyProperties, history, QStringLiteral("huf"));
    EXPECT_EQ(RecordCodes(history), QStringList({"EUR", "EUR", "USD"}));
    ASSERT_EQ(history.size(), 3u);
    // The second EUR row carries the pinned day's date.
    EXPECT_EQ(history[1]->Valid, Today);
    EXPECT_DOUBLE_EQ(history[2]->Sale, 310.3);
    // This reader also leaves a file in the temp directory.
    EXPECT_TRUE(QFile::exists(GetTempDir() + QStringLiteral("zorvant.str")));

    QString code = QStringLiteral("x");
    // Lines with no "CODE - name" text give no header, so the search throws.
    EXPECT_THROW(FindCIBCurrencyHeader({QStringLiteral("<tr>"), QStringLiteral("<td>")}, 0, code), EListError);
    // Tag case does not matter: "<TR>" is found, and the code is the part before " - ".
    FindCIBCurrencyHeader({QStringLiteral("<TR>"), QStringLiteral("<td>"), QStringLiteral("GBP - Font"),
                           QStringLiteral("</td>"), QStringLiteral("</tr>")},
                          0, code);
    EXPECT_EQ(code, QStringLiteral("GBP"));

    QString error = QStringLiteral("x");
    // A page with no error text sets the string to empty, overwriting the "x".
    GetCIBPageError(page, error);
    EXPECT_EQ(error, QString());

    EXPECT_EQ(CIBRatesUrl(2), QStringLiteral("https://www.cib.hu/kis_kozep_nagy_vallalatok/arfolyamok/index"
                                             "?isFlashCompliant=false&ru_type=valarf&ru_date=2026-01-05&version=1"));
    // Type 0 selects devkerhuf. Each code becomes a curr_<code>=1 parameter, percent-encoded, so
    // "A&B" becomes "A%26B".
    EXPECT_EQ(CIBHistoryUrl(0, QStringLiteral("2026-01-01"), QStringLiteral("2026-01-05"),
                            {QStringLiteral("EUR"), QStringLiteral("A&B")}),
              QStringLiteral("https://www.cib.hu/kis_kozep_nagy_vallalatok/arfolyamok/archiv/index"
                             "?isFlashCompliant=false&ru_type=devkerhuf&ru_date_from=2026-01-01"
                             "&ru_date_to=2026-01-05&curr_EUR=1&curr_A%26B=1&sendForm=1"));
}
