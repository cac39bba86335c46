// 1,000 SQLExecute calls on the test server: one-row DELETE + INSERT pairs on
// ARFOLYAM, each call in its own labelled transaction as the wizard stores rates,
// with literal text and with named parameters.
// Needs the test server's variables (scripts/firebird-test-server.sh env-file).
#include "database/SQLFuncs.h"
#include "database/qzDatabase.h"
#include "platform/rtl/rtlDateTime.h"
#include "tests/support/fbTestDatabase.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kCalls = 1000;  // 500 pairs

TFbTestDatabase &Database()
{
    static std::unique_ptr<TFbTestDatabase> db = [] {
        auto d = std::make_unique<TFbTestDatabase>(QStringLiteral("benchsqlexec"));
        d->LoadBusinessTables(false);
        return d;
    }();
    return *db;
}

std::unique_ptr<TqzDatabase> Connect()
{
    auto db = std::make_unique<TqzDatabase>();
    db->initConnection(QzDbFirebird, Database().DatabaseName(), Database().Server().User, Database().Server().Password,
                       QStringLiteral("WIN1250"), QzTrReadCommitted, nullptr);
    db->SetDoNtLockDatabase(true);
    db->SetConnected(true);
    return db;
}

QString Code(int i)
{
    return QStringLiteral("C%1").arg(i % 1000, 3, 10, QLatin1Char('0'));
}

bool SkipWithoutServer(benchmark::State &state)
{
    if (TFbTestServer::FromEnvironment().Available())
        return false;
    state.SkipWithError(qPrintable(TFbTestServer::SkipMessage()));
    return true;
}

void BM_SQLExecuteLiteralPairs(benchmark::State &state)
{
    if (SkipWithoutServer(state))
        return;
    auto db = Connect();
    for (auto _ : state) {
        for (int i = 0; i < kCalls / 2; ++i) {
            SQLExecute(db.get(),
                       QStringLiteral("DELETE FROM ARFOLYAM WHERE DAT = '2026.08.05' AND BANK = 'MNB' AND DKOD = '%1' "
                                      "AND DKKOD = 'HUF'")
                           .arg(Code(i)),
                       true, false, false, nullptr, false, false);
            SQLExecute(db.get(),
                       QStringLiteral("INSERT INTO ARFOLYAM (DAT, BANK, DKOD, DKKOD, ELAD, VESZ, KOZEP) VALUES "
                                      "('2026.08.05', 'MNB', '%1', 'HUF', %2, %2, %2)")
                           .arg(Code(i))
                           .arg(300.25 + i),
                       true, false, false, nullptr, false, false);
        }
    }
    state.counters["statements/s"] = benchmark::Counter(kCalls, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SQLExecuteLiteralPairs)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_SQLExecuteNamedPairs(benchmark::State &state)
{
    if (SkipWithoutServer(state))
        return;
    auto db = Connect();
    const TDateTime day = EncodeDate(2026, 8, 5);
    for (auto _ : state) {
        for (int i = 0; i < kCalls / 2; ++i) {
            const TqzSqlParamValues key{{QStringLiteral("DAT"), TVariant::FromDate(day)},
                                        {QStringLiteral("DKOD"), TVariant::FromString(Code(i))}};
            SQLExecute(db.get(),
                       QStringLiteral("DELETE FROM ARFOLYAM WHERE DAT = :DAT AND BANK = 'MNB' AND DKOD = :DKOD AND DKKOD = 'HUF'"),
                       key, true, false, false, nullptr, false, false);
            TqzSqlParamValues row = key;
            row << qMakePair(QStringLiteral("R"), TVariant::FromDouble(300.25 + i));
            SQLExecute(db.get(),
                       QStringLiteral("INSERT INTO ARFOLYAM (DAT, BANK, DKOD, DKKOD, ELAD, VESZ, KOZEP) VALUES "
                                      "(:DAT, 'MNB', :DKOD, 'HUF', :R, :R, :R)"),
                       row, true, false, false, nullptr, false, false);
        }
    }
    state.counters["statements/s"] = benchmark::Counter(kCalls, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SQLExecuteNamedPairs)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
