// Inserting 10,000 ARFOLYAM rows on the test server, three ways, and isql-fb
// running the same INSERTs in one transaction as the outside reference.
// Needs the test server's variables (scripts/firebird-test-server.sh env-file).
#include "platform/fb/fbClient.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFolders.h"
#include "tests/support/fbTestDatabase.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <memory>

namespace {

constexpr int kRows = 10000;

TFbTestDatabase &Database()
{
    static std::unique_ptr<TFbTestDatabase> db = [] {
        auto d = std::make_unique<TFbTestDatabase>(QStringLiteral("bench"));
        d->LoadBusinessTables(false);
        return d;
    }();
    return *db;
}

void ClearRates(TFbAttachment &att)
{
    TFbTransaction tr(att);
    tr.Start();
    tr.ExecuteImmediate(QStringLiteral("DELETE FROM ARFOLYAM"));
    tr.Commit();
}

QString Code(int i)
{
    return QStringLiteral("C%1").arg(i % 1000, 3, 10, QLatin1Char('0'));
}

TDateTime Day(int i)
{
    return EncodeDate(2000, 1, 1) + i / 1000;
}

const QString InsertSql = QStringLiteral("INSERT INTO ARFOLYAM (DAT, BANK, DKOD, DKKOD, ELAD, VESZ, KOZEP) "
                                         "VALUES (:DAT, 'MNB', :DKOD, 'HUF', :R, :R, :R)");

void BindRow(TFbStatement &ins, int i)
{
    ins.ParamByName(QStringLiteral("DAT"))->SetAsDateTime(Day(i));
    ins.ParamByName(QStringLiteral("DKOD"))->SetAsString(Code(i));
    ins.ParamByName(QStringLiteral("R"))->SetAsFloat(300.25 + i);
}

bool SkipWithoutServer(benchmark::State &state)
{
    if (TFbTestServer::FromEnvironment().Available())
        return false;
    state.SkipWithError(qPrintable(TFbTestServer::SkipMessage()));
    return true;
}

void BM_OneTransactionPreparedOnce(benchmark::State &state)
{
    if (SkipWithoutServer(state))
        return;
    TFbAttachment att;
    att.Attach(Database().ConnectionParams());
    for (auto _ : state) {
        state.PauseTiming();
        ClearRates(att);
        state.ResumeTiming();
        TFbTransaction tr(att);
        tr.Start();
        TFbStatement ins(att);
        ins.SetSql(InsertSql);
        for (int i = 0; i < kRows; ++i) {
            BindRow(ins, i);
            ins.Execute(tr);
        }
        tr.Commit();
    }
    state.counters["rows/s"] = benchmark::Counter(kRows, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_CommitPerRowPreparedOnce(benchmark::State &state)
{
    if (SkipWithoutServer(state))
        return;
    TFbAttachment att;
    att.Attach(Database().ConnectionParams());
    for (auto _ : state) {
        state.PauseTiming();
        ClearRates(att);
        state.ResumeTiming();
        TFbTransaction tr(att);
        TFbStatement ins(att);
        ins.SetSql(InsertSql);
        for (int i = 0; i < kRows; ++i) {
            tr.Start();
            BindRow(ins, i);
            ins.Execute(tr);
            tr.Commit();
        }
    }
    state.counters["rows/s"] = benchmark::Counter(kRows, benchmark::Counter::kIsIterationInvariantRate);
}

QString InsertText(int i)
{
    return QStringLiteral("INSERT INTO ARFOLYAM (DAT, BANK, DKOD, DKKOD, ELAD, VESZ, KOZEP) VALUES "
                          "('%1.%2.%3', 'MNB', '%4', 'HUF', %5, %5, %5)")
        .arg(YearOf(Day(i)))
        .arg(MonthOf(Day(i)), 2, 10, QLatin1Char('0'))
        .arg(DayOf(Day(i)), 2, 10, QLatin1Char('0'))
        .arg(Code(i))
        .arg(300.25 + i, 0, 'f', 2);
}

void BM_NewTextAndCommitPerRow(benchmark::State &state)
{
    if (SkipWithoutServer(state))
        return;
    TFbAttachment att;
    att.Attach(Database().ConnectionParams());
    for (auto _ : state) {
        state.PauseTiming();
        ClearRates(att);
        state.ResumeTiming();
        TFbTransaction tr(att);
        for (int i = 0; i < kRows; ++i) {
            tr.Start();
            TFbStatement ins(att);
            ins.SetSql(InsertText(i));
            ins.Execute(tr);
            tr.Commit();
        }
    }
    state.counters["rows/s"] = benchmark::Counter(kRows, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_IsqlOneTransaction(benchmark::State &state)
{
    if (SkipWithoutServer(state))
        return;
    const QString script = PrivateTempDir() + QStringLiteral("bench_fb_insert.sql");
    {
        QFile f(script);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            state.SkipWithError("cannot write the isql script");
            return;
        }
        f.write("SET AUTODDL OFF;\n");
        for (int i = 0; i < kRows; ++i)
            f.write((InsertText(i) + QStringLiteral(";\n")).toLatin1());
        f.write("COMMIT;\n");
    }
    TFbAttachment att;
    att.Attach(Database().ConnectionParams());
    const TFbTestServer &server = Database().Server();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_USER"), server.User);
    env.insert(QStringLiteral("ISC_PASSWORD"), server.Password);
    for (auto _ : state) {
        state.PauseTiming();
        ClearRates(att);
        state.ResumeTiming();
        QProcess isql;
        isql.setProcessEnvironment(env);
        isql.start(QStringLiteral("isql-fb"),
                   {QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("WIN1250"), QStringLiteral("-i"),
                    script, Database().DatabaseName()});
        if (!isql.waitForFinished(600000) || isql.exitCode() != 0) {
            state.SkipWithError("isql-fb failed");
            break;
        }
    }
    QFile::remove(script);
    state.counters["rows/s"] = benchmark::Counter(kRows, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_OneTransactionPreparedOnce)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommitPerRowPreparedOnce)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NewTextAndCommitPerRow)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IsqlOneTransaction)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
