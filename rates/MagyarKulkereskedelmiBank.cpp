#include "rates/MagyarKulkereskedelmiBank.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"
#include "rates/BudapestBank.h"
#include "rates/HTMLFuncs.h"
#include "rates/RateSourceAddresses.h"

namespace {

bool IsCashType(int rateType) { return rateType == 1 || rateType == 2; }

// The sample of the rate type; empty for a type without one.
QStringList SampleOf(int rateType)
{
    if (rateType < 0 || rateType > 3)
        return {};
    return SampleTokens(IsCashType(rateType) ? MKBCashSample : MKBSample);
}

// The prices in the record's order: Buy, Middle, Sale, CBuy, CSale.
struct TMKBPrices
{
    double Buy = 0, Middle = 0, Sale = 0, CBuy = 0, CSale = 0;
};

TMKBPrices PricesOf(const TSampleRowValues &row, int rateType)
{
    TMKBPrices p;
    if (IsCashType(rateType)) {
        p.CBuy = SamplePrice(row, 0);
        p.CSale = SamplePrice(row, 1);
        p.Buy = SamplePrice(row, 2);
        p.Middle = SamplePrice(row, 3);
        p.Sale = SamplePrice(row, 4);
    } else {
        p.Buy = SamplePrice(row, 0);
        p.Middle = SamplePrice(row, 1);
        p.Sale = SamplePrice(row, 2);
    }
    return p;
}

QStringList PageTokensWithoutNbsp(const QStringList &lines)
{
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
    if (base.isEmpty())
        return base;
    int year = 0, month = 0, dayOfMonth = 0;
    DecodeDate(day, year, month, dayOfMonth);
    return base + QStringLiteral("?rateYearSelect=") + IntToStr(year) + QStringLiteral("&rateMonthSelect=")
           + IntToStr(month) + QStringLiteral("&rateDaySelect=") + IntToStr(dayOfMonth);
}

bool MKBRatesAreCurrent(const QStringList &lines, TDateTime &rateTime)
{
    const QString page = JoinListText(lines);
    const TDateTime today = Date();
    const TDateTime stop = EncodeDate(YearOf(today) - 1, 12, 31);
    rateTime = 0;
    for (TDateTime day = today; day > stop; day = IncDay(day, -1)) {
        int year = 0, month = 0, dayOfMonth = 0;
        DecodeDate(day, year, month, dayOfMonth);
        const qsizetype p = page.indexOf(QString::asprintf("%d-%.2d-%.2d", year, month, dayOfMonth));
        if (p < 0)
            continue;
        TFormatSettings settings = FormatSettings;
        settings.DateSeparator = QLatin1Char('-');
        settings.TimeSeparator = QLatin1Char(':');
        TDateTime value = 0;
        if (TryStrToDate(page.mid(p, 10), value, settings))
            rateTime = value;
        QString time = page.mid(p + 11, 5);
        if (time.indexOf(QLatin1Char(':')) == 1)
            time.chop(1);
        if (TryStrToTime(time, value, settings))
            rateTime += value;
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
    if (row.Code.isEmpty() || row.PriceQty == 0)
        return;
    const TMKBPrices p = PricesOf(row, rateType);
    auto record = std::make_unique<TMKBCurrencyRecord>();
    record->DateTime = rateTime;
    record->Code = row.Code;
    record->PriceQty = row.PriceQty;
    record->Buy = p.Buy;
    record->Middle = p.Middle;
    record->Sale = p.Sale;
    record->CBuy = p.CBuy;
    record->CSale = p.CSale;
    records.push_back(std::move(record));
}

void ReadMKBHistoryRow(const QStringList &sample, const QStringList &window,
                       const TCurrencySamplePropertyList &properties, TMKBCurrencyHistoryRecordList &records,
                       TDateTime day, int rateType)
{
    const TSampleRowValues row = ReadSampleRow(sample, window, properties);
    if (row.Code.isEmpty() || row.PriceQty == 0)
        return;
    const TMKBPrices p = PricesOf(row, rateType);
    auto record = std::make_unique<TMKBCurrencyHistoryRecord>();
    record->Code = row.Code;
    record->Valid = day;
    record->PriceQty = row.PriceQty;
    record->Buy = p.Buy;
    record->Middle = p.Middle;
    record->Sale = p.Sale;
    record->CBuy = p.CBuy;
    record->CSale = p.CSale;
    record->Need = true;
    records.push_back(std::move(record));
}

void FillMKBSampleProperties(TCurrencySamplePropertyList &list)
{
    AddSampleProperty(list, QStringLiteral("{CurrencyCode}"), cftString, 0, QChar(), 3, 3);
    AddSampleProperty(list, QStringLiteral("{CurrencyName}"), cftString, 0, QChar(), 1, 40);
    AddSampleProperty(list, QStringLiteral("{CurrencyPriceQty}"), cftInteger, 0, QChar(), 1, 4);
    for (int i = 0; i < 5; ++i)
        AddSampleProperty(list, QStringLiteral("{CurrencyPrice}"), cftDouble, 3, QLatin1Char(','), 0, 8);
}
