#include "wizard/ZorvantRealSteps.h"

#include "rates/RateSourceAddresses.h"
#include "tests/database/dbConnectionTestSupport.h"
#include "tests/rates/ratesTestSupport.h"
#include "tests/support/httpStandIn.h"
#include "tests/support/testCoreApp.h"
#include "tests/support/webFixtures.h"
#include "tests/support/zvQtPrinters.h"

#include <gtest/gtest.h>

namespace {

class THost : public IZorvantStepHost
{
public:
    void StepLine(TZorvantStepLine line, bool running) override { Lines << (running ? int(line) : -int(line)); }
    void ShowMessage(const QString &text, bool) override { Messages << text; }
    QList<int> Lines;
    QStringList Messages;
};

// The real steps through the interface: the stand-in server for the central bank,
// the test database through the business system's connect hooks.
class RealStepsTest : public TConnectedDatabaseTest<>
{
protected:
    QString DatabaseName() const override { return QStringLiteral("steps"); }
    void PrepareDatabase(TFbTestDatabase &d) override { d.LoadBusinessTables(true); }
    void SetUp() override
    {
        EnsureCoreApplication();
        TConnectedDatabaseTest<>::SetUp();
        if (IsSkipped())
            return;
        db.SetConnected(false);
        ASSERT_TRUE(SetMNBServiceBase(server.BaseUrl()));
        server.Serve("POST", "/arfolyamok.asmx",
                     TStandInAnswer::Ok(ReadFixtureFile("rates/mnb/GetCurrentExchangeRates_2026-09-18_soap11_envelope.xml"),
                                        "text/xml; charset=utf-8"));
        steps = CreateZorvantSteps([this]() -> std::unique_ptr<TqzDbServerSpecificConnectSettings> {
            return std::make_unique<TqzQuenlorDefaultFBServerSpecificConnectSettings>(settings.get(), 2026);
        });
        choices.Login = {QStringLiteral("dbhost"), database->FilePath(), QStringLiteral("user"), QStringLiteral("pw")};
        choices.Silent = true;
        choices.SourceListItem = 0;
        choices.Source = 0;
        choices.CreateReversed = true;
    }
    void TearDown() override { ResetRateSourceAddresses(); TConnectedDatabaseTest<>::TearDown(); }
    QStringList Rows()
    {
        return ReadRows(*database, QStringLiteral("SELECT CAST(DAT AS DATE) || ' ' || BANK || ' ' || DKOD || ' ' || "
                                                  "DKKOD || ' ' || CAST(KOZEP AS NUMERIC(18,6)) FROM ARFOLYAM "
                                                  "ORDER BY DAT, BANK, DKOD, DKKOD"));
    }

    TNoProxyEnvironment noProxy;
    THttpStandIn server;
    std::unique_ptr<IZorvantSteps> steps;
    TZorvantRunChoices choices;
    TZorvantRates rates;
    THost host;
};

TEST_F(RealStepsTest, SilentCentralBankRunStoresTheAllowedCurrencies)
{
    const TZorvantBanksResult banks = steps->LoadBanks(choices, host);
    EXPECT_TRUE(banks.Ok);
    EXPECT_EQ(banks.Banks.size(), 3);
    const TZorvantStepResult fetched = steps->FetchCurrentRates(choices, rates, host);
    ASSERT_TRUE(fetched.Ok) << fetched.Errors.join(QLatin1Char('\n')).toStdString();
    const TZorvantStepResult stored = steps->StoreCurrentRates(choices, rates, host);
    ASSERT_TRUE(stored.Ok) << stored.Errors.join(QLatin1Char('\n')).toStdString();
    const QStringList expected{
        QStringLiteral("2026-08-05 MNB EUR HUF 391.250000"),
        QStringLiteral("2026-09-18 MNB EUR HUF 363.470000"),
        QStringLiteral("2026-09-18 MNB GBP HUF 423.230000"),
        QStringLiteral("2026-09-18 MNB HUF EUR 0.002751"),
        QStringLiteral("2026-09-18 MNB HUF GBP 0.002363"),
        QStringLiteral("2026-09-18 MNB HUF USD 0.003159"),
        QStringLiteral("2026-09-18 MNB USD HUF 316.530000"),
    };
    EXPECT_EQ(Rows(), expected);
    EXPECT_EQ(host.Lines.mid(host.Lines.indexOf(StepDatabase1)),
              (QList<int>{6, -6, 7, -7, 8, -8, 9, -9, 10, -10}));
    // A second run of the same day changes nothing; no connection is left registered.
    EXPECT_TRUE(steps->StoreCurrentRates(choices, rates, host).Ok);
    EXPECT_EQ(Rows(), expected);
    EXPECT_EQ(ReadRows(*database, QStringLiteral("SELECT (SELECT COUNT(*) FROM LOCKUSER) || ' ' || "
                                                 "(SELECT COUNT(*) FROM LOCK) FROM RDB$DATABASE")),
              QStringList{QStringLiteral("0 0")});
}

TEST_F(RealStepsTest, FailuresBecomeErrorEntries)
{
    // A database that is not there: the connection's error entry, nothing queried.
    TZorvantRunChoices missing = choices;
    missing.Login.Server.clear();
    missing.Login.Database = QStringLiteral("/nonexistent/zv.fdb");
    const TZorvantBanksResult banks = steps->LoadBanks(missing, host);
    ASSERT_EQ(banks.Errors.size(), 1);
    EXPECT_TRUE(banks.Errors[0].startsWith(QString::fromUtf8(
        "Hiba történt az adatbázishoz való csatlakozás közben!\r\n\r\nSzámitógép: Sajátgép\r\nAdatbázis: /nonexistent/zv.fdb")));
    EXPECT_FALSE(steps->StoreCurrentRates(missing, rates, host).Ok);

    // A row the database refuses ends storing with the database's message.
    database->Execute({QStringLiteral("CREATE EXCEPTION NO_USD 'USD rates are refused'"),
                       QStringLiteral("CREATE TRIGGER ARFOLYAM_NO_USD FOR ARFOLYAM BEFORE INSERT AS BEGIN "
                                      "IF (NEW.DKOD = 'USD') THEN EXCEPTION NO_USD; END")});
    ASSERT_TRUE(steps->FetchCurrentRates(choices, rates, host).Ok);
    const TZorvantStepResult stored = steps->StoreCurrentRates(choices, rates, host);
    EXPECT_FALSE(stored.Ok);
    ASSERT_EQ(stored.Errors.size(), 1);
    EXPECT_TRUE(stored.Errors[0].contains(QStringLiteral("USD rates are refused")));
    EXPECT_TRUE(Rows().contains(QStringLiteral("2026-09-18 MNB EUR HUF 363.470000")));

    // The service failing is an error entry, never an exception.
    server.Serve("POST", "/arfolyamok.asmx", TStandInAnswer::WithStatus(500, "<broken", "text/xml"));
    const TZorvantStepResult fetched = steps->FetchCurrentRates(choices, rates, host);
    EXPECT_FALSE(fetched.Ok);
    EXPECT_EQ(fetched.Errors.size(), 1);
    ASSERT_TRUE(rates.CurrencyObjects == nullptr || rates.CurrencyObjects->ListCount() == 0);
    EXPECT_TRUE(steps->StoreCurrentRates(choices, rates, host).Ok);  // a missing list is an empty one
}

} // namespace
