// isSelectSql runs before every statement the program executes: measured over
// 10,000 typical statements (the wizard's and the framework's texts, some with
// leading blanks or comments that take the comment-free path).

#include "database/qzFbParser.h"

#include <benchmark/benchmark.h>

namespace {

QStringList typicalStatements()
{
    QStringList result;
    for (int i = 0; i < 10000; ++i) {
        const QString n = QString::number(i);
        switch (i % 8) {
        case 0:
            result << QStringLiteral("SELECT KOD, NEV FROM VHELY ORDER BY KOD");
            break;
        case 1:
            result << QStringLiteral("SELECT DAT FROM ARFOLYAM WHERE CAST(DAT AS DATE) = '2026.01.05' AND BANK = "
                                     "'MNB' AND DKOD = 'EUR' AND DKKOD = 'HUF' AND ELAD = 390.") + n;
            break;
        case 2:
            result << QStringLiteral("DELETE FROM ARFOLYAM WHERE DAT = '2026.01.05' AND BANK = 'MNB' AND DKOD = "
                                     "'C") + n + QStringLiteral("' AND DKKOD = 'HUF'");
            break;
        case 3:
            result << QStringLiteral("INSERT INTO ARFOLYAM (DAT, BANK, DKOD, DKKOD, ELAD, VESZ, KOZEP) VALUES "
                                     "('2026.01.05', 'MNB', 'EUR', 'HUF', 390.") + n + QStringLiteral(", 390.5, 390.5)");
            break;
        case 4:
            result << QStringLiteral("INSERT INTO LOCKUSER (USERID, USERNAME, APPID, PELKORUSERNAME) VALUES "
                                     "(:userid, :username, :appid, :PELKORUSERNAME );");
            break;
        case 5:
            result << QStringLiteral("  select rdb$relation_name from rdb$relations\r\n where  ( rdb$relation_name "
                                     "not like 'RDB$%' AND  rdb$relation_name not like 'MON$%' ) \r\n order by "
                                     "rdb$relation_name");
            break;
        case 6:
            result << QStringLiteral("/* store */ UPDATE OR INSERT INTO ARFOLYAM (DAT,BANK,DKOD,DKKOD,ELAD,VESZ,"
                                     "KOZEP) VALUES ('2026.01.05','MNB','EUR','HUF',1,2,") + n +
                          QStringLiteral(") MATCHING (DAT,BANK,DKOD,DKKOD)");
            break;
        default:
            result << QStringLiteral("EXECUTE block as BEGIN  if (not exists(  select 1 from RDB$RELATION_FIELDS "
                                     "rf   where rf.RDB$RELATION_NAME = 'LOCKUSER' and rf.RDB$FIELD_NAME = "
                                     "'REMOTEADDR')) then execute statement 'alter table LOCKUSER add REMOTEADDR "
                                     "VARCHAR(255)'; END ");
        }
    }
    return result;
}

void BM_IsSelectSql(benchmark::State &state)
{
    auto parser = TfbParser::create(nullptr);
    const QStringList statements = typicalStatements();
    for (auto _ : state) {
        int selects = 0;
        for (const QString &sql : statements)
            selects += parser->isSelectSql(sql) ? 1 : 0;
        benchmark::DoNotOptimize(selects);
    }
    state.SetItemsProcessed(state.iterations() * statements.size());
}
BENCHMARK(BM_IsSelectSql)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
