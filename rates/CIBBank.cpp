/*
 * Builds the CIB bank addresses for today's rates and for the archive, tells whether a downloaded
 * page carries today's date, and turns page lines into currency records by matching token windows
 * against a sample row. For today's rates, CIBPageLines decodes the bytes and ReadCIBPage
 * tokenises the lines and clears the records. ScanCIBTokens then slides the sample over the
 * tokens, and ReadCIBRow turns each matched window into a record. For the archive,
 * ReadCIBHistoryPage rewrites the lines into token lines in place, and ScanCIBHistoryTokens tracks
 * the currency named by each table header row while matching the history sample at every line. The
 * Fill functions add one property per placeholder, in the order the placeholders stand in
 * CIBSample and CIBHistorySample.
 */
#include "rates/CIBBank.h"

#include "platform/rtl/rtlCodePage1250.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"
#include "rates/HTMLFuncs.h"
#include "rates/RateSourceAddresses.h"

#include <QUrl>

namespace {

// Indexed by the rate type 0 to 2; both address builders refuse any other index before they read
// this array.
const char *const RateTypes[] = {"devkerhuf", "devarf", "valarf"};

// The same day text goes into the addresses and is searched for in the page, so both use this one
// pattern.
QString IsoDay(TDateTime day) { return FormatDateTime(QStringLiteral("yyyy-mm-dd"), day); }

// A row counts only when all three of its prices are nonzero; a missing or zero price drops the
// whole row.
bool HasAllPrices(const TSampleRowValues &row)
{
    return SamplePrice(row, 0) != 0 && SamplePrice(row, 1) != 0 && SamplePrice(row, 2) != 0;
}

} // namespace

QStringList CIBPageLines(const QByteArray &bytes) { return SplitListText(Cp1250ToString(bytes)); }

QString CIBRatesUrl(int rateType)
{
    // Anything outside 0..2 yields an empty address instead of reading past the end of RateTypes.
    if (rateType < 0 || rateType > 2)
        return QString();
    // The rate type names are fixed constants and go in as they are; the date is always today's,
    // taken from Date().
    return CIBBankBase() + QStringLiteral("/kis_kozep_nagy_vallalatok/arfolyamok/index?isFlashCompliant=false&ru_type=")
           + QLatin1String(RateTypes[rateType]) + QStringLiteral("&ru_date=") + IsoDay(Date())
           + QStringLiteral("&version=1");
}

QString CIBHistoryUrl(int rateType, const QString &firstDay, const QString &lastDay, const QStringList &codes)
{
    if (rateType < 0 || rateType > 2)
        return QString();
    // Both days and every currency code are percent-encoded, so a stray "&" or "=" in them cannot
    // add a query field.
    QString url = CIBBankBase()
                  + QStringLiteral("/kis_kozep_nagy_vallalatok/arfolyamok/archiv/index?isFlashCompliant=false&ru_type=")
                  + QLatin1String(RateTypes[rateType]) + QStringLiteral("&ru_date_from=")
                  + QString::fromLatin1(QUrl::toPercentEncoding(firstDay)) + QStringLiteral("&ru_date_to=")
                  + QString::fromLatin1(QUrl::toPercentEncoding(lastDay));
    // Codes come from the database: they are data in the query, never syntax.
    for (const QString &code : codes)
        url += QStringLiteral("&curr_") + QString::fromLatin1(QUrl::toPercentEncoding(code)) + QStringLiteral("=1");
    // sendForm always comes last, after every currency field.
    return url + QStringLiteral("&sendForm=1");
}

bool CIBRatesAreCurrent(const QStringList &lines, TDateTime &rateTime)
{
    const QString page = JoinListText(lines);
    const TDateTime today = Date();
    // Today counts only when a comma follows the day text. The backward search below starts at
    // yesterday, so a bare today without the comma is never found.
    if (page.contains(IsoDay(today) + QLatin1Char(','))) {
        rateTime = Now();
        return true;
    }
    // The loop runs while day is after the last day of the previous year, so the earliest day
    // tried is the first of today's year. On that first day the loop starts at the previous year's
    // last day, tries nothing and rateTime stays 0.
    const TDateTime stop = EncodeDate(YearOf(today) - 1, 12, 31);
    rateTime = 0;
    for (TDateTime day = IncDay(today, -1); day > stop; day = IncDay(day, -1))
        if (page.contains(IsoDay(day))) {
            // The found day plus the current time of day.
            rateTime = day + Time();
            break;
        }
    // False even when an earlier day was found; callers tell "older page" from "no date" by
    // rateTime being nonzero.
    return false;
}

void ReadCIBPage(const QStringList &lines, const TCurrencySamplePropertyList &properties,
                 TCIBCurrencyRecordList &records, TDateTime rateTime)
{
    const QStringList tokens = PageTokens(lines, PageDropTags, false);
    // Clearing here makes ReadCIBPage replace the records, whereas ScanCIBTokens on its own only
    // appends.
    records.clear();
    ScanCIBTokens(tokens, properties, records, rateTime);
}

void ScanCIBTokens(const QStringList &tokens, const TCurrencySamplePropertyList &properties,
                   TCIBCurrencyRecordList &records, TDateTime rateTime)
{
    // The sample is tokenised once, and the same token list goes to every row read, so each window
    // is read against the sample it was matched with.
    const QStringList sample = SampleTokens(CIBSample);
    ScanSampleWindows(tokens, sample, properties,
                      [&](const QStringList &window) { ReadCIBRow(sample, window, properties, records, rateTime); });
}

void ReadCIBRow(const QStringList &sample, const QStringList &window, const TCurrencySamplePropertyList &properties,
                TCIBCurrencyRecordList &records, TDateTime rateTime)
{
    const TSampleRowValues row = ReadSampleRow(sample, window, properties);
    // Incomplete rows are skipped without an error, before the price check, so
    // CheckSampleRowPrices only ever sees rows with a code and three prices.
    if (row.Code.isEmpty() || !HasAllPrices(row))
        return;
    CheckSampleRowPrices(row);
    auto record = std::make_unique<TCIBCurrencyRecord>();
    // Every record read from one page gets the same time, the one the caller found with
    // CIBRatesAreCurrent.
    record->DateTime = rateTime;
    FillBuyMiddleSale(*record, row);
    record->PriceQty = 1;  // the page quotes per unit and has no unit column
    records.push_back(std::move(record));
}

void ReadCIBHistoryPage(QStringList &lines, const TCurrencySamplePropertyList &properties,
                        TCIBCurrencyHistoryRecordList &records, const QString &currencyCode)
{
    // After this call the caller's lines are token lines, not the page text.
    HtmlToTokenLines(lines, PageDropTags);
    ScanCIBHistoryTokens(lines, properties, records, currencyCode);
}

void ScanCIBHistoryTokens(const QStringList &lines, const TCurrencySamplePropertyList &properties,
                          TCIBCurrencyHistoryRecordList &records, const QString &currencyCode)
{
    const QStringList sample = SampleTokens(CIBHistorySample);
    // The work file receives the token lines before any row is read.
    WritePageWorkFile(CIBHistoryWorkFile, lines);
    // Rows that stand before the first header row are filed under the caller's code.
    QString current = currencyCode;
    for (int i = 0; i < lines.size(); ++i) {
        QString header;
        FindCIBCurrencyHeader(lines, i, header);
        // A header row switches the code for every row after it, until the next header row.
        if (!header.isEmpty() && header != current)
            current = header;
        // The sample is tried at every line index, header lines included; a header row does not
        // stop a match there.
        MatchSampleWindowAt(lines, i, sample, properties, [&](const QStringList &window) {
            ReadCIBHistoryRow(sample, window, properties, records, current);
        });
    }
}

void ReadCIBHistoryRow(const QStringList &sample, const QStringList &window,
                       const TCurrencySamplePropertyList &properties, TCIBCurrencyHistoryRecordList &records,
                       const QString &currencyCode)
{
    const TSampleRowValues row = ReadSampleRow(sample, window, properties);
    // An empty code (no header seen yet and none given by the caller) drops the row.
    const QString code = UpperCaseAscii(currencyCode);
    if (code.isEmpty() || !HasAllPrices(row))
        return;
    CheckSampleRowPrices(row);
    auto record = std::make_unique<TCIBCurrencyHistoryRecord>();
    FillBuyMiddleSale(*record, row);
    record->Code = code;
    // Each archive record is dated by its own date column, unlike today's records, which all take
    // the page's rate time.
    record->Valid = row.Date;
    record->PriceQty = 1;
    records.push_back(std::move(record));
}

void FindCIBCurrencyHeader(const QStringList &lines, int i, QString &code)
{
    code.clear();
    // Only a line that is exactly "<tr>", in any letter case, can start a header row.
    if (LowerCaseAscii(ListItem(lines, i)) != QLatin1String("<tr>"))
        return;
    // The row's lines joined without separators: "<tr><td>EUR - Euro</td>".
    QString joined;
    // Lines i to i+4 inclusive, five lines in all.
    for (int k = i; k <= i + 4; ++k)
        joined += ListItem(lines, k);
    const qsizetype td = joined.indexOf(QStringLiteral("<td>"));
    if (td < 0)
        return;
    // The six characters after the first "<td>": with "<tr><td>EUR - Euro</td>", td is 4, head is
    // "EUR - ", its last three characters are " - " and the code is "EUR".
    const QString head = joined.mid(td + 4, 6);
    if (head.mid(3, 3) == QLatin1String(" - "))
        code = head.left(3);
}

void GetCIBPageError(const QStringList &, QString &text) { text.clear(); }

void FillCIBSampleProperties(TCurrencySamplePropertyList &list)
{
    AddSampleProperty(list, QStringLiteral("{CurrencyCode}"), cftString, 0, QChar(), 3, 3);
    AddSampleProperty(list, QStringLiteral("{CurrencyName}"), cftString, 0, QChar(), 1, 40);
    // One property for each of the three price cells, which follow the code and name in CIBSample.
    for (int i = 0; i < 3; ++i)
        AddSampleProperty(list, QStringLiteral("{CurrencyPrice}"), cftDouble, 2, QLatin1Char('.'), 1, 6);
}

void FillCIBHistorySampleProperties(TCurrencySamplePropertyList &list)
{
    // The date property comes first and the version last, as the placeholders stand in
    // CIBHistorySample.
    AddSampleProperty(list, QStringLiteral("{CurrencyDate}"), cftDate, 0, QLatin1Char('-'), 10, 10);
    for (int i = 0; i < 3; ++i)
        AddSampleProperty(list, QStringLiteral("{CurrencyPrice}"), cftDouble, 2, QLatin1Char('.'), 1, 6);
    AddSampleProperty(list, QStringLiteral("{CurrencyVersion}"), cftString, 0, QChar(), 1, 40);
}
