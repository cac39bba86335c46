// Cutting a bank rate page into tokens and scanning it with a sample: a page of
// about 200 KB (2,000 table rows) must take time in proportion to its size.

#include "rates/BudapestBank.h"
#include "rates/HTMLFuncs.h"

#include "platform/rtl/rtlFormat.h"

#include <benchmark/benchmark.h>

namespace {

// Returns one string per line: an opening line, one table row per requested row and a closing
// line, so Page(2000) gives 2,002 lines. The currency code cycles through C00..C99 by i % 100
// padded to two digits, so row 105 gets C05.
QStringList Page(int rows)
{
    QStringList lines = {QStringLiteral("<html><body><table>")};
    for (int i = 0; i < rows; ++i)
        lines.append(QStringLiteral("<tr><td class=\"d\">2026.01.05</td><td>7:00</td><td><b>C%1</b></td><td></td>"
                                    "<td>1</td><td>380,125</td><td>385,2</td><td>390,5</td></tr>")
                         .arg(i % 100, 2, 10, QLatin1Char('0')));
    lines.append(QStringLiteral("</table></body></html>"));
    return lines;
}

void BM_PageTokens(benchmark::State &state)
{
    // The page is built before the loop, so only the tokenizing is timed.
    const QStringList page = Page(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(PageTokens(page, PageDropTags, true));
    // The row count is the N that Complexity() fits the times against, over the 500 and 2,000 row
    // runs.
    state.SetComplexityN(state.range(0));
}

void BM_BudapestBankScan(benchmark::State &state)
{
    TFormatSettingsGuard format;
    // The tokens are made once outside the loop, so only the scan with the sample properties is
    // timed.
    const QStringList tokens = PageTokens(Page(static_cast<int>(state.range(0))), PageDropTags, true);
    TCurrencySamplePropertyList properties;
    FillBBSampleProperties(properties);
    for (auto _ : state) {
        // A fresh record list each iteration keeps records from piling up across iterations.
        TBBCurrencyRecordList records;
        ScanBBTokens(tokens, properties, records);
        benchmark::DoNotOptimize(records.size());
    }
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(BM_PageTokens)->Arg(500)->Arg(2000)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BudapestBankScan)->Arg(500)->Arg(2000)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
