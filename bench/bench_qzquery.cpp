// Reading 100,000 rows of a typical rate table on the test server: through the
// bare Firebird cursor, through the statement component and through the cached
// query (packets of 5, the default, and all rows in packets of 5000).
// Needs the test server's variables (scripts/firebird-test-server.sh env-file).
#include "database/qzDatabase.h"
#include "database/qzQuery.h"
#include "platform/fb/fbClient.h"
#include "tests/support/fbTestDatabase.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The row count the EXECUTE BLOCK inserts and Report checks every reader against.
constexpr int kRows = 100000;
const QString SelectSql = QStringLiteral("SELECT ID, DAT, BANK, DKOD, ELAD, VESZ, KOZEP, MEGJ FROM SOR ORDER BY ID");

// Creates the test database and its table on first use and keeps it in a function-local static for
// the whole process. Each benchmark calls SkipWithoutServer first, so without a server this is
// never reached.
TFbTestDatabase &Database()
{
    static std::unique_ptr<TFbTestDatabase> db = [] {
        auto d = std::make_unique<TFbTestDatabase>(QStringLiteral("benchqzquery"));
        // The rows are inserted by a loop on the server. DAT moves one day per 100 rows by integer
        // division, so row 250 gets 2000-01-03; DKOD is 'C' followed by MOD(I, 100) unpadded
        // (C0..C99); MEGJ holds non-ASCII text, read back through the WIN1250 connection below.
        d->Execute({QStringLiteral("CREATE TABLE SOR (ID INTEGER NOT NULL PRIMARY KEY, DAT DATE, BANK VARCHAR(10), "
                                   "DKOD VARCHAR(3), ELAD DOUBLE PRECISION, VESZ DOUBLE PRECISION, "
                                   "KOZEP NUMERIC(15,4), MEGJ VARCHAR(40))"),
                    QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                                   "INSERT INTO SOR VALUES (:I, DATEADD(:I / 100 DAY TO DATE '2000-01-01'), 'MNB', "
                                   "'C' || MOD(:I, 100), 300.25 + :I, 301.5 + :I, 300.875, 'árfolyam ' || :I); "
                                   "I = I + 1; END END")
                        .arg(kRows)});
        return d;
    }();
    return *db;
}

std::unique_ptr<TqzDatabase> Connect()
{
    // Each call opens its own read-committed connection with the WIN1250 character set; the caller
    // owns it and it closes when the pointer goes.
    auto db = std::make_unique<TqzDatabase>();
    db->initConnection(QzDbFirebird, Database().DatabaseName(), Database().Server().User, Database().Server().Password,
                       QStringLiteral("WIN1250"), QzTrReadCommitted, nullptr);
    db->SetDoNtLockDatabase(true);
    db->SetConnected(true);
    return db;
}

bool SkipWithoutServer(benchmark::State &state)
{
    // Returns true after marking the benchmark skipped, so the caller returns before any
    // connection is tried.
    if (TFbTestServer::FromEnvironment().Available())
        return false;
    state.SkipWithError(qPrintable(TFbTestServer::SkipMessage()));
    return true;
}

// Touches every value as a reader would.
template <typename DataSet>
qint64 ReadRow(const DataSet &ds)
{
    qint64 sum = 0;
    // Counts the non-null fields of the current row; the caller sums the counts so the reads
    // cannot be optimized away.
    for (int i = 0; i < ds.Fields().Count(); ++i)
        sum += ds.Fields().Field(i)->IsNull() ? 0 : 1;
    return sum;
}

// Reads every row of an open data set; returns the rows read.
template <typename DataSet>
int ReadAll(DataSet &ds)
{
    int rows = 0;
    qint64 sum = 0;
    // Works for any data set with Eof, Next and Fields, whether the bare statement or the query
    // components, and expects the open set to stand on its first row.
    while (!ds.Eof()) {
        sum += ReadRow(ds);
        ++rows;
        ds.Next();
    }
    benchmark::DoNotOptimize(sum);
    return rows;
}

void Report(benchmark::State &state, int rows)
{
    // Only the last iteration's row count is checked; a wrong count marks the run as failed.
    if (rows != kRows)
        state.SkipWithError("wrong row count");
    // The counter is multiplied by the iterations and divided by the elapsed time, giving rows per
    // second.
    state.counters["rows/s"] = benchmark::Counter(kRows, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_BareCursor(benchmark::State &state)
{
    if (SkipWithoutServer(state))
        return;
    TFbAttachment att;
    att.Attach(Database().ConnectionParams());
    int rows = 0;
    for (auto _ : state) {
        // A new read-only transaction per iteration, committed after the cursor is closed, so each
        // iteration pays for its own start and commit.
        TFbTransaction tr(att);
        tr.Options().ReadOnly = true;
        tr.Start();
        TFbStatement st(att);
        st.SetSql(SelectSql);
        st.Open(tr);
        rows = ReadAll(st);
        st.Close();
        tr.Commit();
    }
    Report(state, rows);
}
BENCHMARK(BM_BareCursor)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_TqzSQL(benchmark::State &state)
{
    if (SkipWithoutServer(state))
        return;
    auto db = Connect();
    int rows = 0;
    for (auto _ : state) {
        // The component is built and opened anew each iteration, so preparing and opening are
        // timed with the reading.
        TqzSQL q(nullptr, db.get(), SelectSql);
        q.Open();
        rows = ReadAll(q);
    }
    Report(state, rows);
}
BENCHMARK(BM_TqzSQL)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_TqzQuery(benchmark::State &state)
{
    if (SkipWithoutServer(state))
        return;
    auto db = Connect();
    int rows = 0;
    for (auto _ : state) {
        TqzQuery q(nullptr, db.get(), SelectSql);
        // The argument sets the packet size, 5 or 5000 rows.
        q.SetPacketRecords(static_cast<int>(state.range(0)));
        q.open();
        rows = ReadAll(q);
    }
    Report(state, rows);
}
BENCHMARK(BM_TqzQuery)->Arg(5)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
