/*
 * Builds the MKB rate page addresses and reads the current page and single history days. Both
 * readers remove "&nbsp;" before tokenising, pick the five-price cash sample for types 1 and 2 and
 * the three-price sample for 0 and 3, and turn each matching token window into a record through
 * FillPrices. The current reader empties its list and stamps the rate time; the history reader
 * appends and stamps the day asked for.
 */
#include "rates/MagyarKulkereskedelmiBank.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"
#include "rates/BudapestBank.h"
#include "rates/HTMLFuncs.h"
#include "rates/RateSourceAddresses.h"

namespace {

// Types 1 and 2 open the same page and are both read with the cash sample.
bool IsCashType(int rateType) { return rateType == 1 || rateType == 2; }

// The sample of the rate type; empty for a type without one.
QStringList SampleOf(int rateType)
{
    if (rateType < 0 || rateType > 3)
        return {};
    return SampleTokens(IsCashType(rateType) ? MKBCashSample : MKBSample);
}

// Code, unit and the prices in the sample's order: cash types CBuy, CSale, Buy,
// Middle, Sale; the others Buy, Middle, Sale.
template <typename Record>
void FillPrices(Record &record, const TSampleRowValues &row, int rateType)
{
    record.Code = row.Code;
    record.PriceQty = row.PriceQty;
    if (IsCashType(rateType)) {
        record.CBuy = SamplePrice(row, 0);
        record.CSale = SamplePrice(row, 1);
        record.Buy = SamplePrice(row, 2);
        record.Middle = SamplePrice(row, 3);
        record.Sale = SamplePrice(row, 4);
    } else {
        record.Buy = SamplePrice(row, 0);
        record.Middle = SamplePrice(row, 1);
        record.Sale = SamplePrice(row, 2);
    }
}

QStringList PageTokensWithoutNbsp(const QStringList &lines)
{
    // The caller's lines are copied so RemoveNbsp leaves them untouched; removing the entity first
    // joins a split number, so "1&nbsp;234,5" becomes "1234,5".
    QStringList cleaned = lines;
    RemoveNbsp(cleaned);
    const QStringList tokens = PageTokens(cleaned, PageDropTags, true);
    WritePageWorkFile(PageTokensWorkFile, tokens);
    return tokens;
}

} // namespace

QString MKBRatesUrl(int rateType)
{
    static const char *const pages[] = {"mkb-kereskedelmi?type=COM", "mkb-penztari?type=CAD",
                                        "mkb-penztari?type=CAD", "mkb-exclusive?type=EXC"};
    if (rateType < 0 || rateType > 3)
        return QString();
    return MKBBankBase() + QStringLiteral("/arfolyamok/") + QLatin1String(pages[rateType]);
}

QString MKBHistoryUrl(int rateType, TDateTime day)
{
    const QString base = MKBRatesUrl(rateType);
    // An unknown type gives an empty base, which is returned unchanged.
    if (base.isEmpty())
        return base;
    int year = 0, month = 0, dayOfMonth = 0;
    DecodeDate(day, year, month, dayOfMonth);
    // The base already carries a "?type=" query; year, month and day are appended as plain
    // integers, so months and days below ten have no leading zero.
    return base + QStringLiteral("?rateYearSelect=") + IntToStr(year) + QStringLiteral("&rateMonthSelect=")
           + IntToStr(month) + QStringLiteral("&rateDaySelect=") + IntToStr(dayOfMonth);
}

bool MKBRatesAreCurrent(const QStringList &lines, TDateTime &rateTime)
{
    const QString page = JoinListText(lines);
    const TDateTime today = Date();
    // The stop day, the last day of the previous year, is not itself tried, so the search runs
    // from today back to the first of January; on the first of January only today is tried.
    const TDateTime stop = EncodeDate(YearOf(today) - 1, 12, 31);
    // Reset first so a page without a date of this year leaves the rate time 0.
    rateTime = 0;
    // Days are tried newest first, so the latest date on the page sets the rate time even when it
    // is not today.
    for (TDateTime day = today; day > stop; day = IncDay(day, -1)) {
        const qsizetype p = page.indexOf(DayText("%d-%.2d-%.2d", day));
        if (p < 0)
            continue;
        rateTime = ReadDateAndTimeAt(page, p, 11, QLatin1Char('-'));
        return day == today;
    }
    return false;
}

void ReadMKBPage(const QStringList &lines, const TCurrencySamplePropertyList &properties,
                 TMKBCurrencyRecordList &records, TDateTime rateTime, int rateType)
{
    const QStringList tokens = PageTokensWithoutNbsp(lines);
    records.clear();
    ScanMKBTokens(tokens, properties, records, rateTime, rateType);
}

void ReadMKBHistoryPage(const QStringList &lines, const TCurrencySamplePropertyList &properties,
                        TMKBCurrencyHistoryRecordList &records, TDateTime day, int rateType)
{
    // Unlike ReadMKBPage the list is not emptied, so several days can be collected in one list.
    ScanMKBHistoryTokens(PageTokensWithoutNbsp(lines), properties, records, day, rateType);
}

void ScanMKBTokens(const QStringList &tokens, const TCurrencySamplePropertyList &properties,
                   TMKBCurrencyRecordList &records, TDateTime rateTime, int rateType)
{
    const QStringList sample = SampleOf(rateType);
    ScanSampleWindows(tokens, sample, properties, [&](const QStringList &window) {
        ReadMKBRow(sample, window, properties, records, rateTime, rateType);
    });
}

void ScanMKBHistoryTokens(const QStringList &tokens, const TCurrencySamplePropertyList &properties,
                          TMKBCurrencyHistoryRecordList &records, TDateTime day, int rateType)
{
    const QStringList sample = SampleOf(rateType);
    ScanSampleWindows(tokens, sample, properties, [&](const QStringList &window) {
        ReadMKBHistoryRow(sample, window, properties, records, day, rateType);
    });
}

void ReadMKBRow(const QStringList &sample, const QStringList &window, const TCurrencySamplePropertyList &properties,
                TMKBCurrencyRecordList &records, TDateTime rateTime, int rateType)
{
    const TSampleRowValues row = ReadSampleRow(sample, window, properties);
    // Rows without a code or with a zero unit are skipped without error.
    if (row.Code.isEmpty() || row.PriceQty == 0)
        return;
    CheckSampleRowPrices(row);
    auto record = std::make_unique<TMKBCurrencyRecord>();
    record->DateTime = rateTime;
    FillPrices(*record, row, rateType);
    records.push_back(std::move(record));
}

void ReadMKBHistoryRow(const QStringList &sample, const QStringList &window,
                       const TCurrencySamplePropertyList &properties, TMKBCurrencyHistoryRecordList &records,
                       TDateTime day, int rateType)
{
    const TSampleRowValues row = ReadSampleRow(sample, window, properties);
    if (row.Code.isEmpty() || row.PriceQty == 0)
        return;
    CheckSampleRowPrices(row);
    auto record = std::make_unique<TMKBCurrencyHistoryRecord>();
    // The record is dated with the day asked for, not with a date read from the page.
    record->Valid = day;
    FillPrices(*record, row, rateType);
    record->Need = true;
    records.push_back(std::move(record));
}

void FillMKBSampleProperties(TCurrencySamplePropertyList &list)
{
    AddSampleProperty(list, QStringLiteral("{CurrencyCode}"), cftString, 0, QChar(), 3, 3);
    AddSampleProperty(list, QStringLiteral("{CurrencyName}"), cftString, 0, QChar(), 1, 40);
    AddSampleProperty(list, QStringLiteral("{CurrencyPriceQty}"), cftInteger, 0, QChar(), 1, 4);
    // Five price properties are added, as many as the cash sample's price cells.
    for (int i = 0; i < 5; ++i)
        AddSampleProperty(list, QStringLiteral("{CurrencyPrice}"), cftDouble, 3, QLatin1Char(','), 0, 8);
}
