/*
 * Builds the Budapest Bank rate page address for today and reads the page's rows into records.
 * ReadBBPage tokenizes the page and ScanBBTokens matches windows of tokens against BBSample. For
 * each window, ReadBBRow reads the values with the properties that FillBBSampleProperties lists
 * and appends one record.
 */
#include "rates/BudapestBank.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"
#include "rates/HTMLFuncs.h"
#include "rates/RateSourceAddresses.h"

QString BBRatesUrl(int rateType)
{
    static const char *const codes[] = {"ECR", "CCR", "ACR", "BCR"};
    // A type outside 0 to 3 falls back to "MNB".
    const QString code = QLatin1String(rateType >= 0 && rateType <= 3 ? codes[rateType] : "MNB");
    int year = 0, month = 0, day = 0;
    DecodeDate(Date(), year, month, day);
    // IntToStr writes month and day without leading zeros. The start and end fields carry the same
    // day, so the page covers today only.
    const QString y = IntToStr(year), m = IntToStr(month), d = IntToStr(day);
    return BudapestBankBase() + QStringLiteral("/info/arfolyamok/db_arfolyamok.php?sent=1&frm_valuta=111&sdy=") + y
           + QStringLiteral("&sdm=") + m + QStringLiteral("&sdd=") + d + QStringLiteral("&frm_arfolyam=") + code
           + QStringLiteral("&edy=") + y + QStringLiteral("&edm=") + m + QStringLiteral("&edd=") + d;
}

bool BBRatesAreCurrent(const QStringList &lines, TDateTime &rateTime)
{
    return PageShowsToday(lines, "%d.%.2d.%.2d", rateTime);
}

void ReadBBPage(const QStringList &lines, const TCurrencySamplePropertyList &properties,
                TBBCurrencyRecordList &records)
{
    const QStringList tokens = PageTokens(lines, PageDropTags, true);
    // The list is cleared before the scan, so it never keeps rows from an earlier page, even when
    // this page has none.
    records.clear();
    WritePageWorkFile(PageTokensWorkFile, tokens);
    ScanBBTokens(tokens, properties, records);
}

void ScanBBTokens(const QStringList &tokens, const TCurrencySamplePropertyList &properties,
                  TBBCurrencyRecordList &records)
{
    const QStringList sample = SampleTokens(BBSample);
    ScanSampleWindows(tokens, sample, properties,
                      [&](const QStringList &window) { ReadBBRow(sample, window, properties, records); });
}

void ReadBBRow(const QStringList &sample, const QStringList &window, const TCurrencySamplePropertyList &properties,
               TBBCurrencyRecordList &records)
{
    const TSampleRowValues row = ReadSampleRow(sample, window, properties);
    // A window with no code or with a unit of 0 is skipped before the price check, so it never
    // raises.
    if (row.Code.isEmpty() || row.PriceQty == 0)
        return;
    CheckSampleRowPrices(row);
    auto record = std::make_unique<TBBCurrencyRecord>();
    record->Date = row.Date;
    record->Time = row.Time;
    FillBuyMiddleSale(*record, row);
    records.push_back(std::move(record));
}

void FillBBSampleProperties(TCurrencySamplePropertyList &list)
{
    AddSampleProperty(list, QStringLiteral("{CurrencyDate}"), cftDate, 0, QLatin1Char('.'), 10, 10);
    AddSampleProperty(list, QStringLiteral("{CurrencyTime}"), cftTime, 0, QLatin1Char(':'), 4, 8);
    AddSampleProperty(list, QStringLiteral("{CurrencyCode}"), cftString, 0, QChar(), 3, 3);
    AddSampleProperty(list, QStringLiteral("{CurrencyName}"), cftString, 0, QChar(), 4, 15);
    AddSampleProperty(list, QStringLiteral("{CurrencyPriceQty}"), cftInteger, 0, QChar(), 1, 4);
    // Three price entries are added, one for each {CurrencyPrice} cell in BBSample.
    for (int i = 0; i < 3; ++i)
        AddSampleProperty(list, QStringLiteral("{CurrencyPrice}"), cftDouble, 3, QLatin1Char(','), 0, 8);
}
