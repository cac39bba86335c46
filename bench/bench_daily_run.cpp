// A daily silent central-bank run's own work, in process: the bank list, the
// download of today's rates (the recorded answer served by the stand-in server on
// loopback) and storing them with cross and reversed rows, each step with its own
// connection, as the wizard runs them (without the form and its close delay).
// Prints the peak memory of the process afterwards.
// Needs the test server's variables (scripts/firebird-test-server.sh env-file);
// without a server it says so and exits 0.
#include "bench/benchFirebird.h"
#include "rates/RateSourceAddresses.h"
#include "tests/support/httpStandIn.h"
#include "tests/support/testCoreApp.h"
#include "tests/support/webFixtures.h"
#include "wizard/ZorvantRealSteps.h"

#include <sys/resource.h>

namespace {

using namespace zvbench;

class TQuietHost : public IZorvantStepHost
{
public:
    void StepLine(TZorvantStepLine, bool) override {}
    void ShowMessage(const QString &, bool) override {}
};

void BM_DailySilentCentralBankRun(benchmark::State &state)
{
    Guarded(state, [&] {
        EnsureCoreApplication();
        THttpStandIn server;
        server.Serve("POST", "/arfolyamok.asmx",
                     TStandInAnswer::Ok(ReadFixtureFile("rates/mnb/GetCurrentExchangeRates_2026-09-18_soap11_envelope.xml"),
                                        "text/xml; charset=utf-8"));
        SetMNBServiceBase(server.BaseUrl());
        {
            TFbAttachment att;
            att.Attach(AttachParams(Database().DatabaseName()));
            TFbTransaction tr(att);
            tr.Start();
            tr.ExecuteImmediate(QStringLiteral("DELETE FROM DEVIZA"));
            for (const char *code : {"EUR", "USD", "GBP", "CHF", "JPY", "CZK", "PLN", "RON", "SEK", "NOK"})
                tr.ExecuteImmediate(QStringLiteral("INSERT INTO DEVIZA (KOD, NEV, TIZ) VALUES ('%1', 'x', 2)")
                                        .arg(QString::fromLatin1(code)));
            tr.ExecuteImmediate(QStringLiteral("DELETE FROM CNFKOZOS"));
            tr.ExecuteImmediate(QStringLiteral("INSERT INTO CNFKOZOS (KONYVDEV) VALUES ('EUR')"));
            tr.Commit();
        }
        auto steps = CreateZorvantSteps([]() -> std::unique_ptr<TqzDbServerSpecificConnectSettings> { return nullptr; });
        TZorvantRunChoices choices;
        const QString name = Database().DatabaseName();
        const int colon = name.indexOf(QLatin1Char(':'));
        choices.Login = {name.left(colon), name.mid(colon + 1), Database().Server().User, Database().Server().Password};
        choices.Silent = true;
        choices.SourceListItem = 0;
        choices.Source = 0;
        choices.CreateCross = true;
        choices.CreateReversed = true;
        TQuietHost host;
        double banksMs = 0, fetchMs = 0, storeMs = 0;
        for (auto _ : state) {
            TZorvantRates rates;
            QElapsedTimer timer;
            timer.start();
            bool ok = steps->LoadBanks(choices, host).Ok;
            banksMs += timer.nsecsElapsed() / 1e6;
            timer.restart();
            ok = ok && steps->FetchCurrentRates(choices, rates, host).Ok;
            fetchMs += timer.nsecsElapsed() / 1e6;
            timer.restart();
            ok = ok && steps->StoreCurrentRates(choices, rates, host).Ok;
            storeMs += timer.nsecsElapsed() / 1e6;
            if (!ok)
                throw Exception(QStringLiteral("the run reported an error"));
        }
        const double n = static_cast<double>(state.iterations());
        state.counters["bank list ms"] = banksMs / n;
        state.counters["download ms"] = fetchMs / n;
        state.counters["storing ms"] = storeMs / n;
        ResetRateSourceAddresses();
    });
}
BENCHMARK(BM_DailySilentCentralBankRun)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return zvbench::Main(argc, argv, [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("peak memory (maximum resident set): %.1f MB\n", usage.ru_maxrss / 1024.0);
    });
}
