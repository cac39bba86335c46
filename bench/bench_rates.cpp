// Parsing speed of the rate readers next to a bare DOM parse of the same text:
// a one-year central-bank history for 30 currencies and a 25-year ECB SDMX
// answer for 3 currencies.

#include "rates/EKB.h"
#include "rates/MagyarNemzetiBankObject.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"

#include <QDomDocument>

#include <benchmark/benchmark.h>

namespace {

// Thirty codes; every generated day gets one rate for each of them.
const char *Codes[] = {"AUD", "BRL", "CAD", "CHF", "CNY", "CZK", "DKK", "EUR", "GBP", "HKD",
                       "IDR", "ILS", "INR", "ISK", "JPY", "KRW", "MXN", "MYR", "NOK", "NZD",
                       "PHP", "PLN", "RON", "RSD", "SEK", "SGD", "THB", "TRY", "USD", "ZAR"};

// Monday to Friday inclusive (dayOfWeek 1..5), with no holidays left out.
QList<QDate> WorkingDays(const QDate &first, const QDate &last)
{
    QList<QDate> days;
    for (QDate d = first; d <= last; d = d.addDays(1))
        if (d.dayOfWeek() <= 5)
            days << d;
    return days;
}

// The inner document of a GetExchangeRates answer: newest day first.
QString MnbYear()
{
    // 2025 begins on a Wednesday and has 261 weekdays, so the history holds 261 × 30 = 7,830
    // rates.
    const QList<QDate> days = WorkingDays(QDate(2025, 1, 1), QDate(2025, 12, 31));
    QString text = QStringLiteral("<MNBExchangeRates>");
    // Walks backwards so the newest day comes first; i is the day's index, so the values change
    // from day to day.
    for (qsizetype i = days.size() - 1; i >= 0; --i) {
        text += QStringLiteral("<Day date=\"%1\">").arg(days[i].toString(Qt::ISODate));
        int n = 0;
        for (const char *code : Codes) {
            // These three are quoted per 100 units, the others per unit.
            const bool per100 = !qstrcmp(code, "JPY") || !qstrcmp(code, "KRW") || !qstrcmp(code, "IDR");
            // The rate uses a decimal comma: the whole part is 100 + (n*37 + i) % 300 and the
            // fraction is two digits of (n*13 + i) % 100. For n = 1, i = 2 that gives 139 and 15,
            // so "139,15".
            text += QStringLiteral("<Rate unit=\"%1\" curr=\"%2\">%3,%4</Rate>")
                        .arg(per100 ? 100 : 1)
                        .arg(QLatin1String(code))
                        .arg(100 + (n * 37 + i) % 300)
                        .arg((n * 13 + i) % 100, 2, 10, QLatin1Char('0'));
            ++n;
        }
        text += QStringLiteral("</Day>");
    }
    return text + QStringLiteral("</MNBExchangeRates>");
}

QString SdmxYears(int years)
{
    // SdmxYears(25) covers the weekdays of 2001-01-01 to 2025-12-31.
    const QList<QDate> days = WorkingDays(QDate(2026 - years, 1, 1), QDate(2025, 12, 31));
    QString text = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<message:GenericData xmlns:message=\"http://www.sdmx.org/resources/sdmxml/schemas/v2_1/message\" "
        "xmlns:generic=\"http://www.sdmx.org/resources/sdmxml/schemas/v2_1/data/generic\">\n"
        "    <message:Header>\n        <message:ID>bench</message:ID>\n    </message:Header>\n"
        "    <message:DataSet action=\"Replace\" structureRef=\"ECB_EXR1\">\n");
    // For HUF (s == 1) the whole part is 250 + i % 150, for GBP and USD 1 or 2; the four-digit
    // fraction is 1000 + i % 9000 for all.
    const char *series[] = {"GBP", "HUF", "USD"};
    int s = 0;
    for (const char *code : series) {
        text += QStringLiteral(
                    "        <generic:Series>\n            <generic:SeriesKey>\n"
                    "                <generic:Value id=\"FREQ\" value=\"D\"/>\n"
                    "                <generic:Value id=\"CURRENCY\" value=\"%1\"/>\n"
                    "                <generic:Value id=\"CURRENCY_DENOM\" value=\"EUR\"/>\n"
                    "            </generic:SeriesKey>\n")
                    .arg(QLatin1String(code));
        int i = 0;
        for (const QDate &d : days) {
            text += QStringLiteral(
                        "            <generic:Obs>\n                <generic:ObsDimension value=\"%1\"/>\n"
                        "                <generic:ObsValue value=\"%2.%3\"/>\n"
                        "                <generic:Attributes>\n"
                        "                    <generic:Value id=\"OBS_STATUS\" value=\"A\"/>\n"
                        "                    <generic:Value id=\"OBS_CONF\" value=\"F\"/>\n"
                        "                </generic:Attributes>\n            </generic:Obs>\n")
                        .arg(d.toString(Qt::ISODate))
                        .arg(s == 1 ? 250 + i % 150 : 1 + i % 2)
                        .arg(1000 + i % 9000);
            ++i;
        }
        text += QStringLiteral("        </generic:Series>\n");
        ++s;
    }
    return text + QStringLiteral("    </message:DataSet>\n</message:GenericData>\n");
}

// Answers both the current-rates call and the history call with the same stored text and every
// other call with an empty string, so the reader is timed without the network.
class TCannedService : public MNBArfolyamServiceSoap
{
public:
    explicit TCannedService(QString answer) : fAnswer(std::move(answer)) {}
    QString GetCurrencies() override { return {}; }
    QString GetCurrencyUnits(const QString &) override { return {}; }
    QString GetCurrentExchangeRates() override { return fAnswer; }
    QString GetDateInterval() override { return {}; }
    QString GetExchangeRates(const QString &, const QString &, const QString &) override { return fAnswer; }
    QString GetInfo() override { return {}; }

private:
    QString fAnswer;
};

void BM_MnbYear_Reader(benchmark::State &state)
{
    // The history text is generated once and shared by every bank object built in the loop.
    auto service = std::make_shared<TCannedService>(MnbYear());
    int rates = 0;
    for (auto _ : state) {
        // The bank object is built anew each iteration, so its setup is timed along with the
        // parsing.
        TMagyarNemzetiBankObject bank(service);
        bank.GetExchangeRates(EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31), QStringLiteral("EUR"));
        // Reports the list size of the last iteration.
        rates = bank.GetCurrencyObjectList()->ListCount();
    }
    state.counters["rates"] = rates;
}

void BM_MnbYear_BareDom(benchmark::State &state)
{
    const QString text = MnbYear();
    for (auto _ : state) {
        QDomDocument document;
        // Parses without namespace processing; only the parse is timed, with nothing read from the
        // tree.
        benchmark::DoNotOptimize(document.setContent(text, false));
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}

void BM_EcbSdmx25Years_Reader(benchmark::State &state)
{
    // The reader takes the answer as a list of lines, so the text is split once before the loop.
    const QStringList lines = SplitListText(SdmxYears(25));
    size_t records = 0;
    for (auto _ : state) {
        TEKBCurrencyHistoryRecordList list;
        ReadECBHistoryRates(lines, list);
        records = list.size();
    }
    state.counters["records"] = static_cast<double>(records);
}

void BM_EcbSdmx25Years_BareDom(benchmark::State &state)
{
    // The reader's input lines stay in memory here too, so both parse on the same heap.
    const QStringList lines = SplitListText(SdmxYears(25));
    // The lines are joined back into one text so the DOM parse gets the same content as the
    // reader.
    const QString text = JoinListText(lines);
    for (auto _ : state) {
        QDomDocument document;
        benchmark::DoNotOptimize(document.setContent(text, false));
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}

} // namespace

// No fixed iteration count: the library chooses how many runs each benchmark gets.
BENCHMARK(BM_MnbYear_Reader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MnbYear_BareDom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EcbSdmx25Years_Reader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EcbSdmx25Years_BareDom)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
