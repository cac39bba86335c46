/*
 * Builds the review page's lists from each source's downloaded rates and keeps the page's ticks in
 * an ini file. ReviewCurrentColumns and ReviewHistoryColumns choose the columns by source number
 * and the middle-only flag. Each list function then appends one row per record, and the row's
 * sub-items follow the columns after the caption. OTP rows are built by OTPRates and OTPSubItems,
 * and central-bank rows through ForEachRate. TReviewTickStore reads and writes ticks by row
 * caption under the source's review section, batching the writes and reporting at most one failure
 * per save through its callback.
 */
#include "wizard/ZorvantReview.h"

#include "platform/ini/iniFile.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "wizard/ZorvantSources.h"

namespace {
// The first column of each list holds the row caption; the remaining columns hold the row's
// sub-items in order.
const TReviewColumn DayColumn{QStringLiteral("Dátum"), 100, false};
const TReviewColumn CodeColumn{QStringLiteral("Pénznem"), 75, false};
const TReviewColumn UnitColumn{QStringLiteral("Egység"), 50, true};
const TReviewColumn MiddleColumn{QStringLiteral("Közép"), 80, true};
const TReviewColumn SellColumn{QStringLiteral("Eladási"), 80, true};
const TReviewColumn BuyColumn{QStringLiteral("Vételi"), 80, true};

// Starts with unit and middle. Rate type 0, 1 or 2 adds the sale and buy prices of that type,
// while middleOnly or any other rate type adds nothing, leaving two items.
QStringList OTPSubItems(const TOTPCurrencyRecord &r, int rateType, bool middleOnly)
{
    QStringList items{QString::number(r.PriceQty), ReviewPriceText(r.Middle)};
    if (middleOnly)
        return items;
    switch (rateType) {
    case 0:
        items << ReviewPriceText(r.CurrencySale) << ReviewPriceText(r.CurrencyBuy);
        break;
    case 1:
        items << ReviewPriceText(r.CashSale) << ReviewPriceText(r.CashBuy);
        break;
    case 2:
        items << ReviewPriceText(r.ChequeSale) << ReviewPriceText(r.ChequeBuy);
        break;
    default:
        break;
    }
    return items;
}

// Current and history OTP lists share these rows, which are captioned by code and left unticked;
// only the column set passed in differs.
TReviewList OTPRates(const TOTPCurrencyRecordList &rates, int rateType, bool middleOnly,
                     const QList<TReviewColumn> &columns)
{
    TReviewList list{columns, {}};
    for (const auto &r : rates)
        list.Rows.append({r->Code, OTPSubItems(*r, rateType, middleOnly), false});
    return list;
}

// Walks the list by index and hands each object to the callback in list order.
template <typename TEach> void ForEachRate(const TCurrencyObjectList &rates, TEach each)
{
    for (int i = 0; i < rates.ListCount(); ++i)
        each(*rates.GetCurrency(i));
}
} // namespace

QString ReviewPriceText(double price)
{
    return FloatToStrF(price, ffNumber, 8, 2);
}

QList<TReviewColumn> ReviewCurrentColumns(int source, bool middleOnly)
{
    // Sources 0 and 8 fall outside 1..7, so their current lists always have three columns;
    // ReviewCurrentColumns(8, false) gives code, unit and middle.
    QList<TReviewColumn> columns{CodeColumn, UnitColumn, MiddleColumn};
    if (!middleOnly && source >= 1 && source <= 7)
        columns << SellColumn << BuyColumn;
    return columns;
}

QList<TReviewColumn> ReviewHistoryColumns(int source, bool middleOnly)
{
    QList<TReviewColumn> columns{DayColumn, CodeColumn, UnitColumn, MiddleColumn};
    // Sources 2, 3 and 4 get sell and buy in current lists but not here; ReviewHistoryColumns(1,
    // false) gives six columns.
    if (!middleOnly && (source == 1 || (source >= 5 && source <= 7)))
        columns << SellColumn << BuyColumn;
    return columns;
}

TReviewList ReviewCentralBankCurrentRates(const TCurrencyObjectList &rates)
{
    // Source 0 with middleOnly gives three columns, matching the row's two sub-items, unit and
    // middle, after the code caption.
    TReviewList list{ReviewCurrentColumns(0, true), {}};
    ForEachRate(rates, [&list](const TCurrencyObject &r) {
        list.Rows.append({r.Code(), {QString::number(r.CurrencyUnit()), ReviewPriceText(r.Middle())}, false});
    });
    return list;
}

TReviewList ReviewOTPCurrentRates(const TOTPCurrencyRecordList &rates, int rateType, bool middleOnly)
{
    // Source 1 adds sell and buy unless middleOnly, matching the four or two sub-items that
    // OTPSubItems produces for rate types 0 to 2.
    return OTPRates(rates, rateType, middleOnly, ReviewCurrentColumns(1, middleOnly));
}

TReviewList ReviewECBCurrentRates(const TEKBCurrencyRecordList &rates)
{
    // Number 8 is outside 1..7, so the list has code, unit and middle; each record gives its
    // quantity and its single price.
    TReviewList list{ReviewCurrentColumns(8, true), {}};
    for (const auto &r : rates)
        list.Rows.append({r->Code, {QString::number(r->PriceQty), ReviewPriceText(r->Price)}, false});
    return list;
}

TReviewList ReviewCentralBankHistoryRates(const TCurrencyObjectList &rates)
{
    // The short date is the caption and the code moves into the sub-items, so the sub-items sit
    // under code, unit and middle.
    TReviewList list{ReviewHistoryColumns(0, true), {}};
    ForEachRate(rates, [&list](const TCurrencyObject &r) {
        list.Rows.append({DateToStr(r.Day()),
                          {r.Code(), QString::number(r.CurrencyUnit()), ReviewPriceText(r.Middle())}, true});
    });
    return list;
}

TReviewList ReviewECBHistoryRates(const TEKBCurrencyHistoryRecordList &rates)
{
    // Built like the central bank's history list, with the record's validity day as caption.
    TReviewList list{ReviewHistoryColumns(8, true), {}};
    for (const auto &r : rates)
        list.Rows.append({DateToStr(r->Valid), {r->Code, QString::number(r->PriceQty), ReviewPriceText(r->Price)}, true});
    return list;
}

TReviewList ReviewOTPHistoryRates(const TOTPCurrencyRecordList &rates, int rateType, bool middleOnly)
{
    // OTP rows are captioned by code and unticked, here under the history column set.
    return OTPRates(rates, rateType, middleOnly, ReviewHistoryColumns(1, middleOnly));
}

bool ReviewTicksKept(bool silentRun, bool historyRun)
{
    // Both flags must be false: any silent run or any history run keeps no ticks.
    return !silentRun && !historyRun;
}

TReviewTickStore::TReviewTickStore(const QString &iniFileName, TReport report)
    : fIniFileName(iniFileName), fReport(std::move(report))
{
}

void TReviewTickStore::Restore(int source, QList<TReviewRow> &rows) const
{
    // ZorvantSource raises EListError for a number outside 0..8 before the file is opened.
    const QString section = ZorvantSource(source).ReviewSection;
    const TIniFile ini(fIniFileName);
    // Duplicate captions read the same key and so get the same tick.
    for (TReviewRow &row : rows)
        row.Ticked = ini.ReadBool(section, row.Caption, false);
}

bool TReviewTickStore::Save(int source, const QList<TReviewRow> &rows)
{
    const QString section = ZorvantSource(source).ReviewSection;
    QString failure;
    // Keeps only the first refused row's message, so a save reports one reason.
    const auto note = [&failure](const std::exception &e) {
        if (failure.isEmpty())
            failure = ExceptionMessage(e);
    };
    try {
        TIniFile ini(fIniFileName);
        // The new text is built in memory and replaces the file in one write, so a
        // process ended half-way never leaves the section erased or half written.
        ini.BeginUpdate();
        // Erasing first drops the keys of codes no longer listed; only this source's section is
        // touched.
        ini.EraseSection(section);
        for (const TReviewRow &row : rows) {
            // The inner handler catches Exception only; any other std::exception leaves the loop
            // for the outer handler, and UpdateFile is then skipped.
            try {
                ini.WriteBool(section, row.Caption, row.Ticked);
            } catch (const Exception &e) {
                // A code the writer refuses keeps no tick; the others are stored.
                note(e);
            }
        }
        ini.UpdateFile();
    } catch (const std::exception &e) {
        // Nothing was stored: that is the failure to report.
        failure = ExceptionMessage(e);
    }
    // A refused code alone still makes the save report and return false, although the other ticks
    // were written.
    if (failure.isEmpty())
        return true;
    if (fReport) {
        try {
            // An exception from the report callback is swallowed, so a failing report never ends
            // the run.
            fReport(QString::fromUtf8(ReviewTickSaveFailedText) + failure);
        } catch (...) {
        }
    }
    return false;
}

bool ReviewStaleRateWarning(bool ratesCurrent, bool silentRun)
{
    // The warning shows only when the rates are not current and the run is interactive.
    return !ratesCurrent && !silentRun;
}

bool ReviewCrossRateBoxEnabled(bool historyRun, int tickedCurrencies, bool enabledBefore)
{
    // In a history run, one ticked currency gives false and two give true; a current-rate run
    // ignores the count.
    return historyRun ? tickedCurrencies > 1 : enabledBefore;
}
