#pragma once
// Storing downloaded rates in ARFOLYAM: the rules as functions of their inputs
// (work list, prices per unit, bookkeeping middle, working-day dating) and the
// two storing steps over an open connection.

#include "platform/rtl/rtlDateTime.h"
#include "rates/CurrencyObjects.h"
#include "rates/EKB.h"
#include "rates/OrszagosTakarekPenztar.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TqzDatabase;
class TZorvantRateWriter;

// One downloaded rate with its prices per one unit.
struct TZorvantRate
{
    QString Code;
    TDateTime Date = 0;
    double Sell = 0;
    double Buy = 0;
    double Middle = 0;
    bool Usable() const { return Sell != 0 && Buy != 0 && Middle != 0; }
};

// The rates of each source per one unit, in download order. OTP: the middle is
// Middle / PriceQty; sell and buy the middle with middleOnly, else the transfer (0),
// cash (1) or cheque (2) prices / PriceQty; another type sets only the middle.
QList<TZorvantRate> ZorvantObjectRates(const TCurrencyObjectList *objects);
QList<TZorvantRate> ZorvantOTPRates(const TOTPCurrencyRecordList &records, int rateType, bool middleOnly);
QList<TZorvantRate> ZorvantECBRates(const TEKBCurrencyRecordList &records);
// The rates of a current download of the source (0 central bank, 1 OTP, otherwise the ECB).
QList<TZorvantRate> ZorvantCurrentRates(int source, int rateType, bool middleOnly, const TCurrencyObjectList *objects,
                                        const TOTPCurrencyRecordList &otp, const TEKBCurrencyRecordList &ecb);

// The day shift of the `datum` item: 0 gives -2 ... 4 gives +2, any other 0.
int ZorvantDateShift(int item);
// The stored day: the whole day of the rate date + offset, the offset raised by
// one until that day is a working day.
TDateTime ZorvantWorkdayDating(TDateTime rateDate, int &offset);
// The chosen codes when they are shorter (in characters) than the allowed codes, otherwise the allowed codes.
QString ZorvantWorkList(const QString &chosen, const QString &allowed);
// Whether the ";"-separated list holds the code as a whole item.
bool ZorvantCodeListHas(const QString &codes, const QString &code);
// The middle of the first rate of the code with a middle other than 0; 0 without one.
double ZorvantBookkeepingMiddle(const QList<TZorvantRate> &rates, const QString &code);

// One row of ARFOLYAM.
struct TZorvantRow
{
    TDateTime Day = 0;
    QString Bank;
    QString Code;
    QString Counter;
    double Sell = 0;
    double Buy = 0;
    double Middle = 0;
};

// The rows of one rate: ordinary; cross (bookkeeping middle not 0, asked, code other than the
// bookkeeping currency) with middle / bookkeeping middle; reversed (asked, and for the
// current-rate step the code other than the bookkeeping currency) with 1 / middle.
QList<TZorvantRow> ZorvantRateRows(TDateTime day, const QString &bank, const QString &code, double sell, double buy,
                                   double middle, const QString &bookkeeping, double bookkeepingMiddle, bool cross,
                                   bool reversed, bool reversedNeedsOtherCode);

// What a storing step is told of the run.
struct TZorvantStoreOptions
{
    QString SourceCode;            // the source's bank code ("MNB", "OTP", "EKB")
    QString SourceName;            // its name in VHELY
    bool Silent = false;
    QString BankCode;              // the first five characters of the chosen bank item, trimmed
    bool CreateCurrencies = false;
    bool Cross = false;
    bool Reversed = false;
    int Shift = 0;
    // Interactive current-rate run: the ticked rates' codes, in download order; a code
    // with ";" or a control character cannot be a list item and is left out.
    QStringList TickedCodes;
    TDateTime Today = 0;           // the rate date of a code without rates
    QString RateDateText;          // the date the download found, named when its rates cannot be dated
};

// The error of a current-rate step that had rates to store but no day for them:
// nothing of them was stored. Names the date text found in the download (empty: none found).
QString ZorvantUndatedRatesText(const QString &rateDateText);

// Step lines 1..5 of the storing page: running (true) or done (false).
using TZorvantStoreStepLine = std::function<void(int line, bool running)>;
// The storing page's progress: `position` of `maximum` rates gone through.
using TZorvantStoreProgress = std::function<void(int position, int maximum)>;

// Writes the rows of one run; a row of a pair and day already written in this run
// from a rate of the same or a newer date is left alone, so an older rate never
// replaces a newer one moved onto the same working day.
class TZorvantRunRows
{
public:
    explicit TZorvantRunRows(TZorvantRateWriter &writer) : fWriter(writer) {}
    // False when the row was left alone because this run stored a newer rate there.
    bool Write(const TZorvantRow &row, TDateTime rateDate, bool testExists);

private:
    TZorvantRateWriter &fWriter;
    QHash<QString, TDateTime> fWritten;
};

// The current-rate step on a connected database. Statement errors raise after the
// step's clean-up (zero-date rows, commit); earlier rows stay. Rates that would be
// stored but have no date are not stored and raise ZorvantUndatedRatesText after
// the clean-up.
void StoreCurrentRates(TqzDatabase &db, const TZorvantStoreOptions &options, const QList<TZorvantRate> &rates,
                       const TZorvantStoreStepLine &stepLine = {});
// The history step: the rate objects (central bank, or the ECB history turned into
// objects when `objects` is null), then the ECB history records again. The progress
// counts the rate objects: 0 of all of them first, then one more per object.
void StoreHistoryRates(TqzDatabase &db, const TZorvantStoreOptions &options, int source,
                       std::unique_ptr<TCurrencyObjectList> &objects, const TEKBCurrencyHistoryRecordList &ecbHistory,
                       const TZorvantStoreStepLine &stepLine = {}, const TZorvantStoreProgress &progress = {});
