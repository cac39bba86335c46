// 1,000 SQLExecute calls on the test server: one-row DELETE + INSERT pairs on
// ARFOLYAM, each call in its own labelled transaction as the wizard stores rates,
// with literal text and with named parameters; with the round trips per call,
// counted on the wire through a relay.
// Needs the test server's variables (scripts/firebird-test-server.sh env-file);
// without a server it says so and exits 0.
#include "bench/benchFirebird.h"
#include "database/SQLFuncs.h"

namespace {

using namespace zvbench;

constexpr int kCalls = 1000;  // 500 pairs
constexpr int kCountedCalls = 200;

void LiteralPair(TqzDatabase *db, int i)
{
    SQLExecute(db,
               QStringLiteral("DELETE FROM ARFOLYAM WHERE DAT = '2026.08.05' AND BANK = 'MNB' AND DKOD = '%1' "
                              "AND DKKOD = 'HUF'")
                   .arg(Code(i)),
               true, false, false, nullptr, false, false);
    SQLExecute(db,
               QStringLiteral("INSERT INTO ARFOLYAM (DAT, BANK, DKOD, DKKOD, ELAD, VESZ, KOZEP) VALUES "
                              "('2026.08.05', 'MNB', '%1', 'HUF', %2, %2, %2)")
                   .arg(Code(i))
                   .arg(Rate(i)),
               true, false, false, nullptr, false, false);
}

void NamedPair(TqzDatabase *db, int i)
{
    const TqzSqlParamValues key{{QStringLiteral("DAT"), TVariant::FromDate(EncodeDate(2026, 8, 5))},
                                {QStringLiteral("DKOD"), TVariant::FromString(Code(i))}};
    SQLExecute(db,
               QStringLiteral("DELETE FROM ARFOLYAM WHERE DAT = :DAT AND BANK = 'MNB' AND DKOD = :DKOD AND DKKOD = 'HUF'"),
               key, true, false, false, nullptr, false, false);
    TqzSqlParamValues row = key;
    row << qMakePair(QStringLiteral("R"), TVariant::FromDouble(Rate(i)));
    SQLExecute(db,
               QStringLiteral("INSERT INTO ARFOLYAM (DAT, BANK, DKOD, DKKOD, ELAD, VESZ, KOZEP) VALUES "
                              "(:DAT, 'MNB', :DKOD, 'HUF', :R, :R, :R)"),
               row, true, false, false, nullptr, false, false);
}

void RunPairs(benchmark::State &state, void (*pair)(TqzDatabase *, int))
{
    Guarded(state, [&] {
        auto db = Connect(Database().DatabaseName());
        for (auto _ : state)
            for (int i = 0; i < kCalls / 2; ++i)
                pair(db.get(), i);
        db->SetConnected(false);
        TRoundTripRelay relay(ServerPort());
        auto counted = Connect(relay.DatabaseName(Database().FilePath()));
        relay.Reset();
        for (int i = 0; i < kCountedCalls / 2; ++i)
            pair(counted.get(), i);
        state.counters["round trips/call"] = static_cast<double>(relay.RoundTrips()) / kCountedCalls;
        counted->SetConnected(false);
    });
    state.counters["statements/s"] = benchmark::Counter(kCalls, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_SQLExecuteLiteralPairs(benchmark::State &state) { RunPairs(state, LiteralPair); }
BENCHMARK(BM_SQLExecuteLiteralPairs)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_SQLExecuteNamedPairs(benchmark::State &state) { RunPairs(state, NamedPair); }
BENCHMARK(BM_SQLExecuteNamedPairs)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return zvbench::Main(argc, argv);
}
