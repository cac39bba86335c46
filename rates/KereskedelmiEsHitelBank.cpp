/*
 * Builds the K&H rate page address and reads the page: the page is cut into tokens, each run of
 * tokens shaped like KHBSample becomes a row, and a valid row becomes a record stamped with the
 * given rate time. FillKHBSampleProperties supplies the properties that describe the sample's
 * placeholders.
 */
#include "rates/KereskedelmiEsHitelBank.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"
#include "rates/BudapestBank.h"
#include "rates/HTMLFuncs.h"
#include "rates/RateSourceAddresses.h"

#include <QUrl>

QString KHBRatesUrl(int rateType)
{
    static const char *const types[] = {"VALUTA", "DEVIZA1", "DEVIZA2"};
    // Guards the index into types, so any other type gives an empty address.
    if (rateType < 0 || rateType > 2)
        return QString();
    const QString today = FormatDateTime(FormatSettings.ShortDateFormat, Date());
    return KHBankBase() + QStringLiteral("/publish/kh/hu/alkalmazasok/deviza_valutaarfolyamok_nagy.ajax.html?")
           + QStringLiteral("&arfolyamtipus=") + QLatin1String(types[rateType]) + QStringLiteral("&datum=")
           + QString::fromLatin1(QUrl::toPercentEncoding(today, "."));
}

bool KHBRatesAreCurrent(const QStringList &lines, TDateTime &rateTime)
{
    return PageShowsToday(lines, ">%d.%.2d.%.2d<", rateTime);
}

void ReadKHBPage(const QStringList &lines, const TCurrencySamplePropertyList &properties,
                 TKHBCurrencyRecordList &records, TDateTime rateTime)
{
    // The records are emptied only after tokenising, and the list then holds just this page's
    // rows.
    const QStringList tokens = PageTokens(lines, PageDropTags, true);
    records.clear();
    WritePageWorkFile(PageTokensWorkFile, tokens);
    ScanKHBTokens(tokens, properties, records, rateTime);
}

void ScanKHBTokens(const QStringList &tokens, const TCurrencySamplePropertyList &properties,
                   TKHBCurrencyRecordList &records, TDateTime rateTime)
{
    const QStringList sample = SampleTokens(KHBSample);
    ScanSampleWindows(tokens, sample, properties,
                      [&](const QStringList &window) { ReadKHBRow(sample, window, properties, records, rateTime); });
}

void ReadKHBRow(const QStringList &sample, const QStringList &window, const TCurrencySamplePropertyList &properties,
                TKHBCurrencyRecordList &records, TDateTime rateTime)
{
    const TSampleRowValues row = ReadSampleRow(sample, window, properties);
    // A row without a code or with a zero unit is skipped silently; the prices are checked before
    // any record is built.
    if (row.Code.isEmpty() || row.PriceQty == 0)
        return;
    CheckSampleRowPrices(row);
    auto record = std::make_unique<TKHBCurrencyRecord>();
    record->DateTime = rateTime;
    FillBuyMiddleSale(*record, row);
    records.push_back(std::move(record));
}

void FillKHBSampleProperties(TCurrencySamplePropertyList &list)
{
    AddSampleProperty(list, QStringLiteral("{CurrencyCode}"), cftString, 0, QChar(), 3, 3);
    AddSampleProperty(list, QStringLiteral("{CurrencyPriceQty}"), cftInteger, 0, QChar(), 1, 4);
    // The price is added three times, once for each {CurrencyPrice} cell of KHBSample.
    for (int i = 0; i < 3; ++i)
        AddSampleProperty(list, QStringLiteral("{CurrencyPrice}"), cftDouble, 2, QLatin1Char('.'), 0, 7);
}
