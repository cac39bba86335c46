// Storing a one-year central-bank history of 30 currencies with cross and reversed
// rows through the wizard's storing step (prepared statements, one transaction per
// row), next to isql-fb running the same DELETE and INSERT statements as text with
// the same commit after every row, on the same server.
// Needs the test server's variables (scripts/firebird-test-server.sh env-file);
// without a server it says so and exits 0.
#include "bench/benchFirebird.h"
#include "platform/rtl/rtlFormat.h"
#include "rates/WorkdayCalendar.h"
#include "wizard/ZorvantStoring.h"

namespace {

using namespace zvbench;

// Currencies per day; index 0 is EUR, the book currency set in CNFKOZOS.
constexpr int kCurrencies = 30;

// Index 0 gives "EUR", the others C01..C29, e.g. 7 gives "C07".
QString CurrencyCode(int c)
{
    return c == 0 ? QStringLiteral("EUR") : QStringLiteral("C%1").arg(c, 2, 10, QLatin1Char('0'));
}

// Newest first, as the service answers: every working day of 2025, 30 currencies.
std::unique_ptr<TCurrencyObjectList> History()
{
    // Goes back one day at a time from 2025-12-31 and skips the days IsWorkday rejects, so the
    // list is newest first.
    auto list = std::make_unique<TCurrencyObjectList>();
    for (TDateTime day = EncodeDate(2025, 12, 31); day >= EncodeDate(2025, 1, 1); day -= 1) {
        if (!IsWorkday(day))
            continue;
        for (int c = 0; c < kCurrencies; ++c) {
            auto o = std::make_unique<TCurrencyObject>();
            // Sell, buy and middle are all 100 + c × 7.25 + days since 1 January / 100; for c = 2
            // on 11 January (10 days) that is 100 + 14.5 + 0.1 = 114.6.
            const double middle = 100.0 + c * 7.25 + (day - EncodeDate(2025, 1, 1)) / 100.0;
            o->FillWithData(CurrencyCode(c), QString(), QStringLiteral("MNB"), day, 1, middle, middle, middle);
            list->AddCurrency(std::move(o));
        }
    }
    return list;
}

// Silent storing of MNB rates with cross and reversed rows added.
TZorvantStoreOptions Options()
{
    TZorvantStoreOptions o;
    o.SourceCode = QStringLiteral("MNB");
    o.SourceName = QStringLiteral("Magyar Nemzeti Bank");
    o.Silent = true;
    o.BankCode = QStringLiteral("MNB");
    o.Cross = true;
    o.Reversed = true;
    return o;
}

// Empties ARFOLYAM and leaves CNFKOZOS with the single row KONYVDEV = 'EUR', so every run starts
// from the same empty table.
void Prepare(TFbAttachment &att)
{
    TFbTransaction tr(att);
    tr.Start();
    tr.ExecuteImmediate(QStringLiteral("DELETE FROM ARFOLYAM"));
    tr.ExecuteImmediate(QStringLiteral("DELETE FROM CNFKOZOS"));
    tr.ExecuteImmediate(QStringLiteral("INSERT INTO CNFKOZOS (KONYVDEV) VALUES ('EUR')"));
    tr.Commit();
}

// Gives year.month.day with zero-padded month and day, e.g. 7 March 2025 becomes "2025.03.07", the
// form the script's literals use.
QString DateText(TDateTime day)
{
    return QStringLiteral("%1.%2.%3")
        .arg(YearOf(day))
        .arg(MonthOf(day), 2, 10, QLatin1Char('0'))
        .arg(DayOf(day), 2, 10, QLatin1Char('0'));
}

// The same rows as the storing step writes, as an isql-fb script with a commit per row.
QString IsqlScript(const TCurrencyObjectList &list, qint64 &rows)
{
    // The EUR middle rate of each day, keyed by the day as a whole number and passed to
    // ZorvantRateRows for the rows built on it.
    QHash<qint64, double> eurOnDay;
    for (int i = 0; i < list.ListCount(); ++i)
        if (list.GetCurrency(i)->Code() == QLatin1String("EUR"))
            eurOnDay.insert(static_cast<qint64>(list.GetCurrency(i)->Day()), list.GetCurrency(i)->Middle());
    QString script;
    rows = 0;
    for (int i = 0; i < list.ListCount(); ++i) {
        const TCurrencyObject *o = list.GetCurrency(i);
        int offset = 0;
        // The row date comes from ZorvantWorkdayDating; the offset it fills is not used here.
        const TDateTime day = ZorvantWorkdayDating(o->Day(), offset);
        for (const TZorvantRow &r :
             ZorvantRateRows(day, QStringLiteral("MNB"), o->Code(), o->Sell(), o->Buy(), o->Middle(),
                             QStringLiteral("EUR"), eurOnDay.value(static_cast<qint64>(o->Day())), true, true, false)) {
            const QString d = DateText(r.Day);
            // Each row is a DELETE of its key, an INSERT and a COMMIT, matching the storing step's
            // commit after every row.
            script += QStringLiteral("DELETE FROM ARFOLYAM WHERE DAT = '%1' AND BANK = 'MNB' AND DKOD = '%2' AND "
                                     "DKKOD = '%3';\nINSERT INTO ARFOLYAM (DAT, BANK, DKOD, DKKOD, ELAD, VESZ, KOZEP) "
                                     "VALUES ('%1', 'MNB', '%2', '%3', %4, %5, %6);\nCOMMIT;\n")
                          .arg(d, r.Code, r.Counter, FloatToStr(r.Sell, TFormatSettings::Invariant()),
                               FloatToStr(r.Buy, TFormatSettings::Invariant()),
                               FloatToStr(r.Middle, TFormatSettings::Invariant()));
            // Counts the generated rows for the tool's rows/s counter.
            ++rows;
        }
    }
    return script;
}

// Hold the last iteration's results so main can print the comparison after the benchmarks.
double gStoreMs = 0;
double gIsqlMs = 0;
qint64 gRows = 0;

void BM_StoreHistoryYear30Currencies(benchmark::State &state)
{
    Guarded(state, [&] {
        TFbAttachment att;
        att.Attach(AttachParams(Database().DatabaseName()));
        for (auto _ : state) {
            // Emptying the table, building the history and connecting are paused, so the iteration
            // time covers the storing call; gStoreMs comes from its own timer around that call
            // alone.
            state.PauseTiming();
            Prepare(att);
            auto objects = History();
            auto db = Connect(Database().DatabaseName());
            TEKBCurrencyHistoryRecordList none;
            state.ResumeTiming();
            QElapsedTimer timer;
            timer.start();
            StoreHistoryRates(*db, Options(), 0, objects, none);
            gStoreMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
            state.PauseTiming();
            db->SetConnected(false);
            // Counted after disconnecting, outside the timed part.
            gRows = RateRows(att);
            state.ResumeTiming();
        }
        state.counters["rows"] = static_cast<double>(gRows);
        // Rows per second of the last run, from its row count and time.
        state.counters["rows/s"] = gRows / (gStoreMs / 1000.0);
        att.Detach();
    });
}
BENCHMARK(BM_StoreHistoryYear30Currencies)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_IsqlSameStatements(benchmark::State &state)
{
    if (!IsqlAvailable()) {
        state.SkipWithError("isql-fb is not installed");
        return;
    }
    Guarded(state, [&] {
        TFbAttachment att;
        att.Attach(AttachParams(Database().DatabaseName()));
        auto objects = History();
        qint64 rows = 0;
        // The script is built once before the loop; only the tool's run is timed.
        const QString script = IsqlScript(*objects, rows);
        for (auto _ : state) {
            state.PauseTiming();
            Prepare(att);
            state.ResumeTiming();
            gIsqlMs = RunIsql(script, Database().DatabaseName());
        }
        // The rows actually in the table after the last run, beside the script's row count used
        // for rows/s.
        state.counters["rows"] = static_cast<double>(RateRows(att));
        state.counters["rows/s"] = rows / (gIsqlMs / 1000.0);
        att.Detach();
    });
}
BENCHMARK(BM_IsqlSameStatements)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return zvbench::Main(argc, argv, [] {
        // Printed only when both benchmarks ran and recorded a time; the ratio is the tool's time
        // over the storing step's.
        if (gStoreMs > 0 && gIsqlMs > 0)
            std::printf("storing step: %lld rows in %.0f ms; isql-fb: %.0f ms; isql-fb time / storing time = %.2f\n",
                        static_cast<long long>(gRows), gStoreMs, gIsqlMs, gIsqlMs / gStoreMs);
    });
}
