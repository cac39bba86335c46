// Inserting ARFOLYAM rows on the test server, by the project and by the Firebird
// command-line tool isql-fb side by side, on the same server and the same rows:
// prepared inserts in one transaction, one commit per row, and the wizard's
// SQLExecute calls (own transaction, literal text; the tool runs the same text,
// each followed by COMMIT). The two take turns, three runs each, and the best run
// of each counts. After the benchmarks a table gives each pair's times, the ratio
// project time / tool time and the round trips per row of both, counted on the
// wire through a relay. The tool's times leave out its own start, attach and
// detach (the time of a script without rows); the project's leave out connecting.
// Needs the test server's variables (scripts/firebird-test-server.sh env-file);
// without a server it says so and exits 0.
#include "bench/benchFirebird.h"
#include "database/SQLFuncs.h"

#include <algorithm>

namespace {

using namespace zvbench;

enum TCase { OneTransaction, CommitPerRow, SqlExecuteCalls, kCases };
const char *const CaseName[kCases] = {"prepared inserts, one transaction", "one commit per row", "SQLExecute"};
constexpr int kRows[kCases] = {10000, 1000, 1000};
constexpr int kCountedRows = 500;  // rows of the pass that counts round trips

struct TResult
{
    double toolMs = -1;
    double projectMs = -1;
    double toolTrips = -1;
    double projectTrips = -1;
};
TResult Results[kCases];

// The project's inserts of rows 0..rows-1 on `databaseName`; returns the
// milliseconds of the inserts alone (connecting is left out) and, with a relay,
// their round trips.
double ProjectRun(TCase c, const QString &databaseName, int rows, TRoundTripRelay *relay = nullptr,
                  qint64 *trips = nullptr)
{
    QElapsedTimer timer;
    auto begin = [&] {
        if (relay)
            relay->Reset();
        timer.start();
    };
    auto end = [&] {
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        if (relay && trips)
            *trips = relay->RoundTrips();
        return ms;
    };
    if (c == SqlExecuteCalls) {
        auto db = Connect(databaseName);
        begin();
        for (int i = 0; i < rows; ++i)
            SQLExecute(db.get(), InsertText(i), true, false, false, nullptr, false, false);
        const double ms = end();
        db->SetConnected(false);
        return ms;
    }
    TFbAttachment att;
    att.Attach(AttachParams(databaseName));
    TFbTransaction tr(att);
    TFbStatement ins(att);
    ins.SetSql(InsertSql());
    begin();
    if (c == OneTransaction) {
        tr.Start();
        for (int i = 0; i < rows; ++i) {
            BindRow(ins, i);
            ins.Execute(tr);
        }
        tr.Commit();
    } else {
        for (int i = 0; i < rows; ++i) {
            tr.Start();
            BindRow(ins, i);
            ins.Execute(tr);
            tr.Commit();
        }
    }
    const double ms = end();
    att.Detach();
    return ms;
}

QString ToolScript(TCase c, int rows)
{
    QString script;
    if (c == OneTransaction)
        script += QStringLiteral("SET AUTODDL OFF;\n");
    for (int i = 0; i < rows; ++i) {
        script += InsertText(i) + QStringLiteral(";\n");
        if (c != OneTransaction)
            script += QStringLiteral("COMMIT;\n");
    }
    return script + QStringLiteral("COMMIT;\n");
}

// The tool's time for a script of rows 0..rows-1, less its time for no rows.
double ToolRun(TCase c, const QString &databaseName, int rows)
{
    const double empty = RunIsql(ToolScript(c, 0), databaseName);
    return std::max(0.0, RunIsql(ToolScript(c, rows), databaseName) - empty);
}

// Round trips per row of one side, through a relay.
double TripsPerRow(TFbAttachment &att, TCase c, bool tool)
{
    ClearRates(att);
    TRoundTripRelay relay(ServerPort());
    const QString viaRelay = relay.DatabaseName(Database().FilePath());
    if (!tool) {
        qint64 trips = 0;
        ProjectRun(c, viaRelay, kCountedRows, &relay, &trips);
        return static_cast<double>(trips) / kCountedRows;
    }
    RunIsql(ToolScript(c, 0), viaRelay);
    const qint64 empty = relay.RoundTrips();
    relay.Reset();
    RunIsql(ToolScript(c, kCountedRows), viaRelay);
    return static_cast<double>(relay.RoundTrips() - empty) / kCountedRows;
}

// Times the tool and the project on one case, taking turns; the best of
// kRepeats runs of each counts (other work on the machine only slows runs down).
void RunCase(benchmark::State &state, TCase c)
{
    constexpr int kRepeats = 3;
    if (!IsqlAvailable()) {
        state.SkipWithError("isql-fb is not installed");
        return;
    }
    Guarded(state, [&] {
        TFbAttachment att;
        att.Attach(Database().ConnectionParams());
        const int rows = kRows[c];
        TResult &r = Results[c];
        auto check = [&] {
            if (const qint64 n = RateRows(att); n != rows)
                throw Exception(QStringLiteral("%1 rows stored instead of %2").arg(n).arg(rows));
        };
        for (auto _ : state) {
            for (int i = 0; i < kRepeats; ++i) {
                ClearRates(att);
                const double tool = ToolRun(c, Database().DatabaseName(), rows);
                check();
                ClearRates(att);
                const double project = ProjectRun(c, Database().DatabaseName(), rows);
                check();
                r.toolMs = i == 0 ? tool : std::min(r.toolMs, tool);
                r.projectMs = i == 0 ? project : std::min(r.projectMs, project);
            }
            state.SetIterationTime(r.projectMs / 1000.0);
        }
        r.toolTrips = TripsPerRow(att, c, true);
        r.projectTrips = TripsPerRow(att, c, false);
        ClearRates(att);
        state.counters["rows"] = rows;
        state.counters["isql-fb ms"] = r.toolMs;
        state.counters["ratio"] = r.projectMs / r.toolMs;
        state.counters["trips/row"] = r.projectTrips;
        state.counters["isql-fb trips/row"] = r.toolTrips;
    });
}

void PrintComparison()
{
    std::printf("\nisql-fb and the project on the same server and rows (best of three, without connecting):\n");
    std::printf("%-36s %6s %12s %12s %10s %28s\n", "case", "rows", "isql-fb ms", "project ms", "ratio",
                "round trips/row: isql-fb / project");
    for (int c = 0; c < kCases; ++c) {
        const TResult &r = Results[c];
        if (r.toolMs < 0 || r.projectMs < 0) {
            std::printf("%-36s %6d %12s\n", CaseName[c], kRows[c], "not measured");
            continue;
        }
        std::printf("%-36s %6d %12.1f %12.1f %10.2f %20.2f / %5.2f\n", CaseName[c], kRows[c], r.toolMs, r.projectMs,
                    r.toolMs > 0 ? r.projectMs / r.toolMs : 0.0, r.toolTrips, r.projectTrips);
    }
    std::printf("ratio: project time / isql-fb time\n");
}

// Each line: the project's time (best of three) beside the tool's.
void BM_PreparedInsertsOneTransaction(benchmark::State &state) { RunCase(state, OneTransaction); }
void BM_PreparedInsertsCommitPerRow(benchmark::State &state) { RunCase(state, CommitPerRow); }
void BM_SQLExecute(benchmark::State &state) { RunCase(state, SqlExecuteCalls); }

BENCHMARK(BM_PreparedInsertsOneTransaction)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreparedInsertsCommitPerRow)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SQLExecute)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return zvbench::Main(argc, argv, PrintComparison);
}
