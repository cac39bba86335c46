// Text routines that run over downloads: line splitting of a 1 MB text and number
// text conversion of 100,000 values.

#include "foundation/qzBaseNoDbStringFuncs.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

TFormatSettings DotSettings()
{
    TFormatSettings s = TFormatSettings::Hungarian();
    s.DecimalSeparator = QLatin1Char('.');
    s.ThousandSeparator = QLatin1Char(',');
    return s;
}

// About 1 MB of rate lines, mostly CR LF with some bare LF.
const QString &MegabyteText()
{
    static const QString text = [] {
        QString t;
        t.reserve(1 << 20);
        int i = 0;
        while (t.size() < (1 << 20)) {
            t += QStringLiteral("2026.01.%1;EUR;Euro;1;%2;%3;%4")
                     .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                     .arg(380 + i % 97 * 0.13, 0, 'f', 2)
                     .arg(381 + i % 89 * 0.11, 0, 'f', 2)
                     .arg(382 + i % 83 * 0.07, 0, 'f', 4);
            t += (i % 10 == 9) ? QStringLiteral("\n") : QStringLiteral("\r\n");
            ++i;
        }
        return t;
    }();
    return text;
}

const std::vector<double> &Values()
{
    static const std::vector<double> values = [] {
        std::mt19937 gen(20260105);
        std::uniform_real_distribution<double> rate(0.001, 1000.0);
        std::vector<double> v(100000);
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = (i % 3 == 0) ? std::round(rate(gen) * 10000) / 10000 : rate(gen);
        return v;
    }();
    return values;
}

void BM_SplitListText(benchmark::State &state)
{
    const QString &text = MegabyteText();
    for (auto _ : state) {
        QStringList lines = SplitListText(text);
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(BM_SplitListText)->Unit(benchmark::kMillisecond);

void BM_SplitToListLines(benchmark::State &state)
{
    const QString &text = MegabyteText();
    QStringList list;
    for (auto _ : state) {
        SplitToList(text, list, QStringLiteral("\r\n"), true, false, true);
        benchmark::DoNotOptimize(list);
    }
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(BM_SplitToListLines)->Unit(benchmark::kMillisecond);

void BM_SplitToListFields(benchmark::State &state)
{
    const QString &text = MegabyteText();
    QStringList list;
    for (auto _ : state) {
        SplitToList(text, list, QStringLiteral(";"), false, false, false);
        benchmark::DoNotOptimize(list);
    }
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(BM_SplitToListFields)->Unit(benchmark::kMillisecond);

void BM_FloatToStr(benchmark::State &state)
{
    const TFormatSettings settings = DotSettings();
    const std::vector<double> &values = Values();
    for (auto _ : state) {
        for (double v : values) {
            QString text = FloatToStr(v, settings);
            benchmark::DoNotOptimize(text);
        }
    }
    state.SetItemsProcessed(state.iterations() * values.size());
}
BENCHMARK(BM_FloatToStr)->Unit(benchmark::kMillisecond);

void BM_TryStrToFloat(benchmark::State &state)
{
    const TFormatSettings settings = DotSettings();
    QStringList texts;
    for (double v : Values())
        texts << FloatToStr(v, settings);
    for (auto _ : state) {
        double sum = 0;
        for (const QString &text : std::as_const(texts)) {
            double v;
            if (TryStrToFloat(text, v, settings))
                sum += v;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * texts.size());
}
BENCHMARK(BM_TryStrToFloat)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
