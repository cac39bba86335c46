#pragma once
// The review page's model: the columns and rows of its list, the ticks kept in
// the program's own ini file, the stale-rate warning and the cross-rate box.
//
// Ticks: one section per source (its review-setting section), one key per
// currency code, "1" ticked, "0" not. They are restored and saved only in an
// interactive current-rate run. A code becomes a key only through the ini
// writer, which refuses line breaks, "=" and a leading "[": such a code keeps
// no tick, and the other sections of the file stay as they are.

#include "rates/CurrencyObjects.h"
#include "rates/EKB.h"
#include "rates/OrszagosTakarekPenztar.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

struct TReviewColumn
{
    QString Caption;
    int Width = 0;
    bool RightAligned = false;
};

// One row: its caption (the currency code, or the day in a history list), the
// texts of the further columns, and its tick.
struct TReviewRow
{
    QString Caption;
    QStringList SubItems;
    bool Ticked = false;
};

struct TReviewList
{
    QList<TReviewColumn> Columns;
    QList<TReviewRow> Rows;
};

// A price as the list shows it: 8 significant digits, 2 decimals, thousand
// separators of the process settings (1234.5 gives "1,234.50" with the wizard's).
QString ReviewPriceText(double price);

// Columns of a current-rate list: code, unit, middle, and for sources 1 to 7
// unless middle-only also sell and buy.
QList<TReviewColumn> ReviewCurrentColumns(int source, bool middleOnly);
// Columns of a history list: day, code, unit, middle, and for sources 1, 5, 6
// and 7 unless middle-only also sell and buy.
QList<TReviewColumn> ReviewHistoryColumns(int source, bool middleOnly);

// The current-rate lists, rows unticked. The central bank's rates are per one
// unit while the unit column shows the quotation unit. OTP rows show the prices
// of the rate type (0 transfer, 1 cash, 2 cheque) as quoted.
TReviewList ReviewCentralBankCurrentRates(const TCurrencyObjectList &rates);
TReviewList ReviewOTPCurrentRates(const TOTPCurrencyRecordList &rates, int rateType, bool middleOnly);
TReviewList ReviewECBCurrentRates(const TEKBCurrencyRecordList &rates);
// The history lists, rows ticked, the day as a short date.
TReviewList ReviewCentralBankHistoryRates(const TCurrencyObjectList &rates);
TReviewList ReviewECBHistoryRates(const TEKBCurrencyHistoryRecordList &rates);
// OTP has no history: its records as in the current list, unticked.
TReviewList ReviewOTPHistoryRates(const TOTPCurrencyRecordList &rates, int rateType, bool middleOnly);

// Whether a run restores and saves the ticks.
bool ReviewTicksKept(bool silentRun, bool historyRun);

// The text of a failed tick save, followed by the reason.
inline constexpr const char *ReviewTickSaveFailedText =
    "A kiválasztott devizák mentése nem sikerült, a tárolás folytatódik. ";

class TReviewTickStore
{
public:
    // Receives the failure of a save, once per save.
    using TReport = std::function<void(const QString &text)>;

    TReviewTickStore(const QString &iniFileName, TReport report);

    // Every row's tick from the source's section, by caption; a code without a key is not ticked.
    void Restore(int source, QList<TReviewRow> &rows) const;
    // Erases the source's section and writes every row's tick, replacing the file
    // once. A refused code or a file that cannot be written never stops the run:
    // the rest is stored (or the file stays as it was) and one failure is reported,
    // the write's when there is one. False when something was not stored.
    bool Save(int source, const QList<TReviewRow> &rows);

private:
    QString fIniFileName;
    TReport fReport;
};

// The stale-rate warning of the review page: shown when the downloaded rates are
// not today's. Silent runs never show the review page.
bool ReviewStaleRateWarning(bool ratesCurrent, bool silentRun);
inline constexpr const char *ReviewStaleRateWarningText =
    "Lehetséges, hogy a bank honlapján található árfolyam-információk nem naprakészek. Kérem ellenőrizze!";

// Whether the cross-rate box is enabled on the review page: in a history run
// exactly when more than one currency is ticked on the currency page; in a
// current-rate run as it was (the start-up's /crossenabled or /cross).
bool ReviewCrossRateBoxEnabled(bool historyRun, int tickedCurrencies, bool enabledBefore);
