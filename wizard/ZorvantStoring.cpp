#include "wizard/ZorvantStoring.h"

#include "database/SQLFuncs.h"
#include "database/qzDatabase.h"
#include "database/qzDatasetObjs.h"
#include "database/qzQuery.h"
#include "platform/rtl/rtlStopRequest.h"
#include "platform/rtl/rtlStrings.h"
#include "rates/WorkdayCalendar.h"
#include "wizard/ZorvantDbSteps.h"

#include <cmath>

namespace {

const QString Huf = QStringLiteral("HUF");

// A zero quantity gives 0 instead of dividing; for example, 250 at quantity 100 gives 2.5. A zero
// result later makes ZorvantRateRows drop the rate.
double PerUnit(double price, int qty)
{
    return qty != 0 ? price / qty : 0;
}

void Step(const TZorvantStoreStepLine &stepLine, int line, bool running)
{
    if (stepLine)
        stepLine(line, running);
}

void Execute(TqzDatabase &db, const QString &sql)
{
    ZorvantRetryOnConflict([&] { SQLExecute(&db, sql, true, false, false, nullptr, false, false); });
}

// DEVIZA: whether HUF is there, and the allowed codes ("EUR;USD;").
void ReadCurrencies(TqzDatabase &db, bool withFlag, bool &hasHuf, QString &allowed)
{
    // The flag column is read only when asked for and present; without it every code is allowed.
    const bool flag = withFlag && FieldExists(&db, QStringLiteral("DEVIZA"), QStringLiteral("NINCSLEKERDEZES"));
    TqzQuery q(nullptr);
    q.setDatabase(&db);
    q.SetTransaction(&db);
    q.SetSQLText(flag ? QStringLiteral("SELECT KOD, NINCSLEKERDEZES FROM DEVIZA") : QStringLiteral("SELECT KOD FROM DEVIZA"));
    q.open();
    hasHuf = false;
    allowed.clear();
    while (!q.Eof()) {
        const QString code = GetFieldAsString(q.FieldByName(QStringLiteral("KOD")));
        // HUF is found case-insensitively (ASCII), while allowed keeps each code as stored.
        if (UpperCaseAscii(code) == Huf)
            hasHuf = true;
        // A nonzero flag excludes the code: rows EUR with 0 and USD with 1 give "EUR;".
        if (!flag || GetFieldAsInteger(q.FieldByName(QStringLiteral("NINCSLEKERDEZES"))) == 0)
            allowed += code + QLatin1Char(';');
        q.Next();
    }
    q.SetActive(false);
}

QString ReadBookkeepingCurrency(TqzDatabase &db)
{
    TqzQuery q(nullptr);
    q.setDatabase(&db);
    q.SetTransaction(&db);
    q.SetSQLText(QStringLiteral("SELECT KONYVDEV FROM CNFKOZOS"));
    q.open();
    // A missing CNFKOZOS row or a blank KONYVDEV falls back to HUF.
    const QString value = q.Eof() ? QString() : Trim(GetFieldAsString(q.FieldByName(QStringLiteral("KONYVDEV"))));
    q.SetActive(false);
    return value.isEmpty() ? Huf : value;
}

void InsertHuf(TqzDatabase &db)
{
    ZorvantInsertOnce(db, QStringLiteral("INSERT INTO DEVIZA (KOD,NEV,TIZ) VALUES ('HUF', 'Magyar forint', 2)"));
}

void DeleteZeroDateRows(TqzDatabase &db)
{
    // Rows dated at TDateTime zero are removed at the end of every storing step.
    Execute(db, QStringLiteral("DELETE FROM ARFOLYAM WHERE DAT = '1899.12.30'"));
}

void CommitIfOpen(TqzDatabase &db)
{
    if (db.InTransaction())
        db.commit();
}

// Empty pieces are dropped, so "EUR;;USD;" gives EUR and USD.
QStringList Tokens(const QString &codes)
{
    QStringList tokens;
    for (const QString &t : codes.split(QLatin1Char(';')))
        if (!t.isEmpty())
            tokens << t;
    return tokens;
}

// A downloaded code that can be an item of a ";"-separated code list.
bool UsableListCode(const QString &code)
{
    // Empty codes and codes containing ";" or a control character could not be list items; "EU;R"
    // is refused.
    if (code.isEmpty())
        return false;
    for (QChar c : code)
        if (c == QLatin1Char(';') || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    return true;
}

// The body of a storing step, then its clean-up (step lines, commit), which also
// runs when a statement raised; the error goes on to the caller.
template <typename Body>
void RunStoringStep(TqzDatabase &db, const TZorvantStoreStepLine &stepLine, Body body)
{
    // Runs storing into one database take turns, up to the last commit.
    const TZorvantStoringLock turn(db);
    try {
        body();
    } catch (...) {
        try {
            CommitIfOpen(db);
        } catch (...) {
        }
        Step(stepLine, 4, false);
        throw;
    }
    Step(stepLine, 4, false);
    Step(stepLine, 5, true);
    CommitIfOpen(db);
}

} // namespace

QString ZorvantUndatedRatesText(const QString &rateDateText)
{
    // Two line breaks separate the reason from the date text; an empty date text selects the
    // sentence saying no date was found.
    return QString::fromUtf8("Az árfolyamok nem kerültek tárolásra: a letöltött árfolyamok dátuma nem állapítható "
                             "meg, vagy nem a mai napra szólnak.") +
           QStringLiteral("\r\n\r\n") +
           (rateDateText.isEmpty() ? QString::fromUtf8("A letöltött árfolyamok között nem található dátum.")
                                   : QString::fromUtf8("A letöltött árfolyamok dátuma: ") + rateDateText);
}

QList<TZorvantRate> ZorvantCurrentRates(int source, int rateType, bool middleOnly, const TCurrencyObjectList *objects,
                                        const TOTPCurrencyRecordList &otp, const TEKBCurrencyRecordList &ecb)
{
    // Any source other than 0 and 1 is treated as ECB, -1 included.
    if (source == 0)
        return ZorvantObjectRates(objects);
    if (source == 1)
        return ZorvantOTPRates(otp, rateType, middleOnly);
    return ZorvantECBRates(ecb);
}

QList<TZorvantRate> ZorvantObjectRates(const TCurrencyObjectList *objects)
{
    QList<TZorvantRate> rates;
    // A null list gives no rates.
    if (!objects)
        return rates;
    for (int i = 0; i < objects->ListCount(); ++i) {
        const TCurrencyObject *o = objects->GetCurrency(i);
        rates << TZorvantRate{o->Code(), o->Day(), o->Sell(), o->Buy(), o->Middle()};
    }
    return rates;
}

QList<TZorvantRate> ZorvantOTPRates(const TOTPCurrencyRecordList &records, int rateType, bool middleOnly)
{
    QList<TZorvantRate> rates;
    for (const auto &r : records) {
        // Prices are quoted per PriceQty units and divided by it. With neither middleOnly nor a
        // rate type of 0 to 2, Sell and Buy stay 0, so ZorvantRateRows drops the rate.
        TZorvantRate rate{r->Code, r->DateTime, 0, 0, PerUnit(r->Middle, r->PriceQty)};
        if (middleOnly) {
            rate.Sell = rate.Buy = rate.Middle;
        } else if (rateType == 0) {
            rate.Sell = PerUnit(r->CurrencySale, r->PriceQty);
            rate.Buy = PerUnit(r->CurrencyBuy, r->PriceQty);
        } else if (rateType == 1) {
            rate.Sell = PerUnit(r->CashSale, r->PriceQty);
            rate.Buy = PerUnit(r->CashBuy, r->PriceQty);
        } else if (rateType == 2) {
            rate.Sell = PerUnit(r->ChequeSale, r->PriceQty);
            rate.Buy = PerUnit(r->ChequeBuy, r->PriceQty);
        }
        rates << rate;
    }
    return rates;
}

QList<TZorvantRate> ZorvantECBRates(const TEKBCurrencyRecordList &records)
{
    QList<TZorvantRate> rates;
    for (const auto &r : records) {
        const double price = PerUnit(r->Price, r->PriceQty);
        // The ECB's single per-unit price serves as sell, buy and middle.
        rates << TZorvantRate{r->Code, r->DateTime, price, price, price};
    }
    return rates;
}

int ZorvantDateShift(int item)
{
    // Items 0..4 map to -2..+2: item 0 gives -2, 2 gives 0, 4 gives +2; any other item gives 0.
    return item >= 0 && item <= 4 ? item - 2 : 0;
}

// The offset is in and out: starting from the shift, it is raised until the day plus offset is a
// workday, and the caller sees the raised value. For a Saturday with offset 0, a non-working
// Sunday and a working Monday, it becomes 2.
TDateTime ZorvantWorkdayDating(TDateTime rateDate, int &offset)
{
    const TDateTime day = DateOf(rateDate);
    while (!IsWorkday(IncDay(day, offset)))
        ++offset;
    return IncDay(day, offset);
}

QString ZorvantWorkList(const QString &chosen, const QString &allowed)
{
    // The shorter text wins and a tie gives allowed: chosen "EUR;" and allowed "EUR;USD;" give
    // "EUR;".
    return chosen.size() < allowed.size() ? chosen : allowed;
}

bool ZorvantCodeListHas(const QString &codes, const QString &code)
{
    // Matches whole items, case-sensitively: "EUR;USD;" has USD but not "usd" or "US".
    return codes.split(QLatin1Char(';')).contains(code);
}

double ZorvantBookkeepingMiddle(const QList<TZorvantRate> &rates, const QString &code)
{
    // The first nonzero middle for the code wins; 0 means none and suppresses cross rows.
    for (const TZorvantRate &r : rates)
        if (r.Code == code && r.Middle != 0)
            return r.Middle;
    return 0;
}

QList<TZorvantRow> ZorvantRateRows(TDateTime day, const QString &bank, const QString &code, double sell, double buy,
                                   double middle, const QString &bookkeeping, double bookkeepingMiddle, bool cross,
                                   bool reversed, bool reversedNeedsOtherCode)
{
    QList<TZorvantRow> rows;
    // Any zero price drops the whole rate, so nothing is written for it.
    if (sell == 0 || buy == 0 || middle == 0)
        return rows;
    rows << TZorvantRow{day, bank, code, Huf, sell, buy, middle};
    // The cross row prices the code in the bookkeeping currency: a USD middle of 360 with a
    // bookkeeping EUR middle of 400 gives 0.9. There is no cross row for the bookkeeping currency
    // itself.
    if (bookkeepingMiddle != 0 && cross && code != bookkeeping) {
        const double x = middle / bookkeepingMiddle;
        rows << TZorvantRow{day, bank, code, bookkeeping, x, x, x};
    }
    // The reversed row is HUF in the code, 1/middle: a middle of 400 gives 0.0025. When
    // reversedNeedsOtherCode is true (current runs), it is skipped for the bookkeeping currency.
    if (reversed && (!reversedNeedsOtherCode || code != bookkeeping)) {
        const double y = 1 / middle;
        rows << TZorvantRow{day, bank, Huf, code, y, y, y};
    }
    // Never a value that is not a finite number.
    QList<TZorvantRow> finite;
    for (const TZorvantRow &r : rows)
        if (std::isfinite(r.Sell) && std::isfinite(r.Buy) && std::isfinite(r.Middle))
            finite << r;
    return finite;
}

bool TZorvantRunRows::Write(const TZorvantRow &row, TDateTime rateDate, bool testExists)
{
    // A stop request ends the step between rows: each row is replaced whole or not at all.
    CheckStopRequest();
    // The key joins the whole day number, bank, code and counter with the unit-separator
    // character, so the parts cannot run together.
    const QString key = QString::number(DateOf(row.Day), 'f', 0) + QLatin1Char('\x1f') + row.Bank +
                        QLatin1Char('\x1f') + row.Code + QLatin1Char('\x1f') + row.Counter;
    const auto written = fWritten.constFind(key);
    // A key already written with an equal or later rate date is skipped, and only a strictly later
    // rate date replaces it; true means the row was written.
    if (written != fWritten.constEnd() && written.value() >= rateDate)
        return false;
    fWriter.ReplaceRate(row.Bank, row.Code, row.Day, row.Counter, row.Sell, row.Buy, row.Middle, testExists);
    // The key is recorded only after ReplaceRate returns, so a raise leaves the key unrecorded.
    fWritten.insert(key, rateDate);
    return true;
}

void StoreCurrentRates(TqzDatabase &db, const TZorvantStoreOptions &options, const QList<TZorvantRate> &rates,
                       const TZorvantStoreStepLine &stepLine)
{
    RunStoringStep(db, stepLine, [&] {
        Step(stepLine, 2, true);
        bool hasHuf = false;
        QString allowed;
        ReadCurrencies(db, true, hasHuf, allowed);
        const QString bookkeeping = ReadBookkeepingCurrency(db);
        // A silent run takes every allowed code, while an interactive run starts empty and adds
        // the ticked codes.
        QString chosen = options.Silent ? allowed : QString();
        EnsureBank(db, options.SourceCode, options.SourceName);
        // Unusable or already listed ticked codes are skipped, so each code is taken once.
        if (!options.Silent)
            for (const QString &code : options.TickedCodes)
                if (UsableListCode(code) && !ZorvantCodeListHas(chosen, code))
                    chosen += code + QLatin1Char(';');
        Step(stepLine, 2, false);
        Step(stepLine, 3, true);
        if (!hasHuf)
            InsertHuf(db);
        // Chosen codes missing from DEVIZA are inserted with the code upper-case and the name
        // lower-case, then allowed becomes chosen. Without this option, ZorvantWorkList picks the
        // shorter list.
        if (options.CreateCurrencies) {
            for (const QString &token : Tokens(chosen))
                if (!ZorvantCodeListHas(allowed, token))
                    ZorvantInsertOnce(db, QStringLiteral("INSERT INTO DEVIZA (KOD,NEV,TIZ) VALUES (:KOD, :NEV, 2)"),
                            {{QStringLiteral("KOD"), TVariant::FromString(UpperCaseAscii(token))},
                             {QStringLiteral("NEV"), TVariant::FromString(LowerCaseAscii(token))}});
            allowed = chosen;
        }
        // New currencies are committed before any rate row is written.
        CommitIfOpen(db);
        Step(stepLine, 3, false);
        Step(stepLine, 4, true);

        // Taken from the downloaded rates; if the bookkeeping currency is HUF or was not
        // downloaded, it is 0 and no cross rows are written.
        const double bookkeepingMiddle = ZorvantBookkeepingMiddle(rates, bookkeeping);
        // A silent run stores under the source's code, and an interactive run under the chosen
        // bank code.
        const QString bank = options.Silent ? options.SourceCode : options.BankCode;
        TZorvantRateWriter writer(db);
        TZorvantRunRows rows(writer);
        bool undated = false;
        // One offset serves all codes, so a shift raised for one code stays raised for the next.
        int offset = options.Shift;
        for (const QString &code : Tokens(ZorvantWorkList(chosen, allowed))) {
            // HUF is skipped, since no HUF-against-HUF rate is written.
            if (SameText(code, Huf))
                continue;
            TDateTime rateDate = options.Today;
            double sell = 0, buy = 0, middle = 0;
            // rateDate ends as the last rate's date whatever its code, while the prices come from
            // the last rate with this code (compared case-insensitively). A code not downloaded
            // keeps zeros and writes nothing, and with no rates rateDate stays Today.
            for (const TZorvantRate &r : rates) {
                rateDate = r.Date;
                if (UpperCaseAscii(r.Code) == UpperCaseAscii(code)) {
                    sell = r.Sell;
                    buy = r.Buy;
                    middle = r.Middle;
                }
            }
            // A rate without a read date is not stored on a made-up day, nor left out silently.
            if (DateOf(rateDate) == 0) {
                // Only a rate with all three prices counts as undated; the loop goes on, so dated
                // codes are still written.
                undated = undated || (sell != 0 && buy != 0 && middle != 0);
                continue;
            }
            const TDateTime day = ZorvantWorkdayDating(rateDate, offset);
            for (const TZorvantRow &row : ZorvantRateRows(day, bank, code, sell, buy, middle, bookkeeping,
                                                          bookkeepingMiddle, options.Cross, options.Reversed, true))
                rows.Write(row, rateDate, true);
        }
        // The zero-date rows are deleted before the undated error is raised; RunStoringStep still
        // commits what was written.
        DeleteZeroDateRows(db);
        if (undated)
            throw Exception(ZorvantUndatedRatesText(options.RateDateText));
    });
}

void StoreHistoryRates(TqzDatabase &db, const TZorvantStoreOptions &options, int source,
                       std::unique_ptr<TCurrencyObjectList> &objects, const TEKBCurrencyHistoryRecordList &ecbHistory,
                       const TZorvantStoreStepLine &stepLine, const TZorvantStoreProgress &progress)
{
    RunStoringStep(db, stepLine, [&] {
        Step(stepLine, 2, true);
        bool hasHuf = false;
        QString allowed;
        ReadCurrencies(db, false, hasHuf, allowed);
        const QString bookkeeping = ReadBookkeepingCurrency(db);
        EnsureBank(db, options.SourceCode, options.SourceName);
        Step(stepLine, 2, false);
        Step(stepLine, 3, true);
        if (!hasHuf)
            InsertHuf(db);
        Step(stepLine, 3, false);
        Step(stepLine, 4, true);
        // An ECB history download is converted here into the form-owned pointer, so the caller
        // keeps the list built.
        if (!objects && !ecbHistory.empty())
            ECBHistoryToCurrencyObjects(ecbHistory, objects);
        // The progress total counts objects only for sources 0 and 8; otherwise it is 0.
        const int total = (source == 0 || source == 8) && objects ? objects->ListCount() : 0;
        if (progress)
            progress(0, total);

        // An empty bank choice stores under the source's own code.
        const QString bank = options.BankCode.isEmpty() ? options.SourceCode : options.BankCode;
        TZorvantRateWriter writer(db);
        TZorvantRunRows rows(writer);
        auto store = [&](const QString &code, TDateTime rateDate, double sell, double buy, double middle,
                         double bookkeepingMiddle) {
            if (DateOf(rateDate) == 0)
                return;
            // Unlike a current-rate run, each rate restarts from the shift.
            int offset = options.Shift;
            const TDateTime day = ZorvantWorkdayDating(rateDate, offset);
            for (const TZorvantRow &row : ZorvantRateRows(day, bank, code, sell, buy, middle, bookkeeping,
                                                          bookkeepingMiddle, options.Cross, options.Reversed, false))
                rows.Write(row, rateDate, false);
        };
        if ((source == 0 || source == 8) && objects) {
            // The bookkeeping middle of each day, looked up once.
            QHash<qint64, double> bookkeepingOnDay;
            // Walking backwards with an overwriting insert keeps the middle of the earliest object
            // when the bookkeeping code appears twice on a day.
            for (int i = objects->ListCount() - 1; i >= 0; --i) {
                const TCurrencyObject *o = objects->GetCurrency(i);
                if (o->Code() == bookkeeping)
                    bookkeepingOnDay.insert(static_cast<qint64>(DateOf(o->Day())), o->Middle());
            }
            for (int i = 0; i < objects->ListCount(); ++i) {
                const TCurrencyObject *o = objects->GetCurrency(i);
                store(o->Code(), o->Day(), o->Sell(), o->Buy(), o->Middle(),
                      bookkeepingOnDay.value(static_cast<qint64>(DateOf(o->Day())), 0));
                if (progress)
                    progress(i + 1, total);
            }
        }
        // ECB records are also stored directly, after the objects; keys already written with an
        // equal or later rate date are skipped by TZorvantRunRows.
        if (source == 8)
            for (const auto &r : ecbHistory) {
                const double price = PerUnit(r->Price, r->PriceQty);
                store(r->Code, r->Valid, price, price, price, 0);
            }
        // Removes any rows dated at day zero before RunStoringStep commits.
        DeleteZeroDateRows(db);
    });
}
