#pragma once
// What the Firebird benches share: the bench database on the test server (the
// variables of scripts/firebird-test-server.sh env-file), a main that says so and
// exits 0 when no server answers, ARFOLYAM rows as parameters and as text,
// isql-fb runs, SQLExecute connections and round trips counted through a relay.

#include "database/qzDatabase.h"
#include "platform/fb/fbClient.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFolders.h"
#include "tests/support/fbTestDatabase.h"
#include "tests/support/roundTripRelay.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <cstdio>
#include <functional>
#include <memory>

namespace zvbench {

// The bench database with the business tables, made on first use.
inline TFbTestDatabase &Database()
{
    static std::unique_ptr<TFbTestDatabase> db = [] {
        auto d = std::make_unique<TFbTestDatabase>(QStringLiteral("bench"));
        d->LoadBusinessTables(false);
        return d;
    }();
    return *db;
}

// Runs the registered benchmarks when the test server answers; otherwise says why
// and returns 0 without running any. `after` runs once the benchmarks are done.
inline int Main(int argc, char **argv, const std::function<void()> &after = {})
{
    benchmark::Initialize(&argc, argv);
    if (!TFbTestServer::FromEnvironment().Available()) {
        std::printf("Skipped: %s\n", qPrintable(TFbTestServer::SkipMessage()));
        return 0;
    }
    try {
        Database();
    } catch (const std::exception &e) {
        std::printf("Skipped: the Firebird test server does not answer (%s)\n", qPrintable(ExceptionMessage(e)));
        return 0;
    }
    benchmark::RunSpecifiedBenchmarks();
    if (after)
        after();
    benchmark::Shutdown();
    return 0;
}

// Runs a benchmark body; a failure (the server went away, say) ends the benchmark
// with its message instead of ending the program.
template <typename F>
void Guarded(benchmark::State &state, F &&body)
{
    try {
        body();
    } catch (const std::exception &e) {
        state.SkipWithError(qPrintable(ExceptionMessage(e)));
    }
}

inline void ClearRates(TFbAttachment &att)
{
    TFbTransaction tr(att);
    tr.Start();
    tr.ExecuteImmediate(QStringLiteral("DELETE FROM ARFOLYAM"));
    tr.Commit();
}

inline qint64 RateRows(TFbAttachment &att)
{
    TFbTransaction tr(att);
    tr.Options().ReadOnly = true;
    tr.Start();
    TFbStatement q(att);
    q.SetSql(QStringLiteral("SELECT COUNT(*) FROM ARFOLYAM"));
    q.Open(tr);
    const qint64 n = q.Fields()[0]->AsInteger();
    q.Close();
    tr.Commit();
    return n;
}

// Row i: a day, a currency code and a rate; 1000 codes a day.
inline QString Code(int i)
{
    return QStringLiteral("C%1").arg(i % 1000, 3, 10, QLatin1Char('0'));
}

inline TDateTime Day(int i)
{
    return EncodeDate(2000, 1, 1) + i / 1000;
}

inline double Rate(int i)
{
    return 300.25 + i;
}

inline const QString &InsertSql()
{
    static const QString sql = QStringLiteral("INSERT INTO ARFOLYAM (DAT, BANK, DKOD, DKKOD, ELAD, VESZ, KOZEP) "
                                              "VALUES (:DAT, 'MNB', :DKOD, 'HUF', :R, :R, :R)");
    return sql;
}

inline void BindRow(TFbStatement &ins, int i)
{
    ins.ParamByName(QStringLiteral("DAT"))->SetAsDateTime(Day(i));
    ins.ParamByName(QStringLiteral("DKOD"))->SetAsString(Code(i));
    ins.ParamByName(QStringLiteral("R"))->SetAsFloat(Rate(i));
}

// Row i as literal text, as isql-fb and the wizard's SQLExecute calls run it.
inline QString InsertText(int i)
{
    return QStringLiteral("INSERT INTO ARFOLYAM (DAT, BANK, DKOD, DKKOD, ELAD, VESZ, KOZEP) VALUES "
                          "('%1.%2.%3', 'MNB', '%4', 'HUF', %5, %5, %5)")
        .arg(YearOf(Day(i)))
        .arg(MonthOf(Day(i)), 2, 10, QLatin1Char('0'))
        .arg(DayOf(Day(i)), 2, 10, QLatin1Char('0'))
        .arg(Code(i))
        .arg(Rate(i), 0, 'f', 2);
}

// A connection of the database layer, as the wizard makes it (without the
// LOCKUSER registration), to `databaseName` ("host/port:path").
inline std::unique_ptr<TqzDatabase> Connect(const QString &databaseName)
{
    auto db = std::make_unique<TqzDatabase>();
    db->initConnection(QzDbFirebird, databaseName, Database().Server().User, Database().Server().Password,
                       QStringLiteral("WIN1250"), QzTrReadCommitted, nullptr);
    db->SetDoNtLockDatabase(true);
    db->SetConnected(true);
    return db;
}

inline quint16 ServerPort()
{
    return static_cast<quint16>(Database().Server().Port.toUInt());
}

inline bool IsqlAvailable()
{
    return !QStandardPaths::findExecutable(QStringLiteral("isql-fb")).isEmpty();
}

// Runs `script` through isql-fb on `databaseName`; returns the milliseconds it took,
// or raises with isql-fb's error output.
inline double RunIsql(const QString &script, const QString &databaseName)
{
    const QString file = PrivateTempDir() + QStringLiteral("bench_isql_%1.sql").arg(QCoreApplication::applicationPid());
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw Exception(QStringLiteral("cannot write the isql-fb script ") + file);
        f.write(script.toLatin1());
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_USER"), Database().Server().User);
    env.insert(QStringLiteral("ISC_PASSWORD"), Database().Server().Password);
    QProcess isql;
    isql.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-bail"), QStringLiteral("-ch"),
                                           QStringLiteral("WIN1250"), QStringLiteral("-i"), file, databaseName});
    const bool finished = isql.waitForFinished(600000);
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    QFile::remove(file);
    if (!finished || isql.exitStatus() != QProcess::NormalExit || isql.exitCode() != 0)
        throw Exception(QStringLiteral("isql-fb failed: ") + QString::fromLocal8Bit(isql.readAllStandardError()));
    return ms;
}

// The name=value list for TFbAttachment::Attach to `databaseName` ("host/port:path").
inline QStringList AttachParams(const QString &databaseName)
{
    return {QStringLiteral("Database=") + databaseName, QStringLiteral("User_Name=") + Database().Server().User,
            QStringLiteral("Password=") + Database().Server().Password, QStringLiteral("SQLDialect=3"),
            QStringLiteral("CharacterSet=WIN1250")};
}

} // namespace zvbench
