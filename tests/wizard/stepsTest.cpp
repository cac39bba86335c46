#include "wizard/ZorvantRealSteps.h"

#include "foundation/ui/qzFoundationUiInit.h"
#include "rates/RateSourceAddresses.h"
#include "tests/database/dbConnectionTestSupport.h"
#include "tests/rates/ratesTestSupport.h"
#include "tests/support/httpStandIn.h"
#include "tests/support/testCoreApp.h"
#include "tests/support/webFixtures.h"
#include "tests/support/zvQtPrinters.h"
#include "wizard/ZorvantMainForm.h"
#include "wizard/ZorvantParams.h"
#include "wizard/ZorvantStartup.h"

#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Step host that keeps each step-line event as a signed number, positive when the line starts
// running and negative when it finishes, so a test can compare the whole sequence at once;
// messages are kept as given and their flag is ignored.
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
    // The business tables supply the three banks, the currencies the run may store and the earlier
    // EUR rate that opens the expected rows.
    void PrepareDatabase(TFbTestDatabase &d) override { d.LoadBusinessTables(true); }
    void SetUp() override
    {
        // A core application must exist before the base set-up runs; when that set-up marks the
        // test skipped, nothing else is prepared.
        EnsureCoreApplication();
        TConnectedDatabaseTest<>::SetUp();
        if (IsSkipped())
            return;
        // The fixture's own connection is closed; the steps connect by themselves from the login
        // held in choices.
        db.SetConnected(false);
        ASSERT_TRUE(SetMNBServiceBase(server.BaseUrl()));
        // Every POST to the service path gets the recorded current-rates envelope, so
        // FetchCurrentRates sees a fixed answer whatever the day.
        server.Serve("POST", "/arfolyamok.asmx",
                     TStandInAnswer::Ok(ReadFixtureFile("rates/mnb/GetCurrentExchangeRates_2026-09-18_soap11_envelope.xml"),
                                        "text/xml; charset=utf-8"));
        // The steps get a factory rather than settings, so each connect they make builds fresh
        // connect settings from the fixture's settings object.
        steps = CreateZorvantSteps([this]() -> std::unique_ptr<TqzDbServerSpecificConnectSettings> {
            return std::make_unique<TqzQuenlorDefaultFBServerSpecificConnectSettings>(settings.get(), 2026);
        });
        // Server, database file, user and password, in that order; the database is the fixture's
        // test file.
        choices.Login = {QStringLiteral("dbhost"), database->FilePath(), QStringLiteral("user"), QStringLiteral("pw")};
        // A silent run on the first source; CreateReversed asks for the reversed forint rows that
        // appear in the expectations.
        choices.Silent = true;
        choices.SourceListItem = 0;
        choices.Source = 0;
        choices.CreateReversed = true;
    }
    // The rate source addresses are reset before the database fixture is torn down.
    void TearDown() override { ResetRateSourceAddresses(); TConnectedDatabaseTest<>::TearDown(); }
    QStringList Rows()
    {
        // One line per stored rate: day, bank, both codes and the middle rate fixed at six
        // decimals, ordered by the key columns so lists compare in a stable order.
        return ReadRows(*database, QStringLiteral("SELECT CAST(DAT AS DATE) || ' ' || BANK || ' ' || DKOD || ' ' || "
                                                  "DKKOD || ' ' || CAST(KOZEP AS NUMERIC(18,6)) FROM ARFOLYAM "
                                                  "ORDER BY DAT, BANK, DKOD, DKKOD"));
    }

    // Lives as long as the fixture, so its environment holds for every request the steps make.
    TNoProxyEnvironment noProxy;
    THttpStandIn server;
    std::unique_ptr<IZorvantSteps> steps;
    TZorvantRunChoices choices;
    // FetchCurrentRates fills this and StoreCurrentRates reads it; a test must fetch before it
    // stores to have any rates.
    TZorvantRates rates;
    THost host;
};

TEST_F(RealStepsTest, SilentCentralBankRunStoresTheAllowedCurrencies)
{
    // LoadBanks connects with the choices' login; the three banks come from the business tables.
    const TZorvantBanksResult banks = steps->LoadBanks(choices, host);
    EXPECT_TRUE(banks.Ok);
    EXPECT_EQ(banks.Banks.size(), 3);
    const TZorvantStepResult fetched = steps->FetchCurrentRates(choices, rates, host);
    ASSERT_TRUE(fetched.Ok) << fetched.Errors.join(QLatin1Char('\n')).toStdString();
    // Only EUR, GBP and USD reach the table, each with its reversed forint row, e.g. HUF EUR is 1
    // / 363.47 = 0.002751; no cross rows appear in this run.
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
    // Storing the same day again neither duplicates nor alters a row.
    EXPECT_EQ(Rows(), expected);
    // Empty LOCKUSER and LOCK tables show that the storing lock and the connection's entry were
    // released after the run.
    EXPECT_EQ(ReadRows(*database, QStringLiteral("SELECT (SELECT COUNT(*) FROM LOCKUSER) || ' ' || "
                                                 "(SELECT COUNT(*) FROM LOCK) FROM RDB$DATABASE")),
              QStringList{QStringLiteral("0 0")});
}

TEST_F(RealStepsTest, FailuresBecomeErrorEntries)
{
    // A database that is not there: the connection's error entry, nothing queried.
    TZorvantRunChoices missing = choices;
    // With the server cleared the login names a local path that does not exist.
    missing.Login.Server.clear();
    missing.Login.Database = QStringLiteral("/nonexistent/zv.fdb");
    const TZorvantBanksResult banks = steps->LoadBanks(missing, host);
    // Exactly one entry, the connection failure, with no query errors after it.
    ASSERT_EQ(banks.Errors.size(), 1);
    EXPECT_TRUE(banks.Errors[0].startsWith(QString::fromUtf8(
        "Hiba történt az adatbázishoz való csatlakozás közben!\r\n\r\nSzámitógép: Sajátgép\r\nAdatbázis: /nonexistent/zv.fdb")));
    // Storing with the same login fails as well, since it connects on its own.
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
    // EUR, stored before the refused USD row, stays in the table.
    EXPECT_TRUE(Rows().contains(QStringLiteral("2026-09-18 MNB EUR HUF 363.470000")));

    // The service failing is an error entry, never an exception.
    server.Serve("POST", "/arfolyamok.asmx", TStandInAnswer::WithStatus(500, "<broken", "text/xml"));
    // A 500 status with a broken body becomes a single error entry.
    const TZorvantStepResult fetched = steps->FetchCurrentRates(choices, rates, host);
    EXPECT_FALSE(fetched.Ok);
    EXPECT_EQ(fetched.Errors.size(), 1);
    // After a failed fetch the rates hold either no list or an empty one.
    ASSERT_TRUE(rates.CurrencyObjects == nullptr || rates.CurrencyObjects->ListCount() == 0);
    EXPECT_TRUE(steps->StoreCurrentRates(choices, rates, host).Ok);  // a missing list is an empty one
}

// The central bank's answer of the recorded history with its first day's rates
// repeated on `days` working days from 2025-01-06 on.
QByteArray CentralBankHistory(int days)
{
    // The recorded answer carries its XML escaped inside the SOAP envelope, so the day elements
    // are searched for in their escaped form.
    const QString recorded = QString::fromUtf8(
        ReadFixtureFile("rates/mnb/GetExchangeRates_all-currencies_2025-03-24_to_2025-03-28_envelope.xml"));
    const QString open = QStringLiteral("&lt;Day ");
    const QString close = QStringLiteral("&lt;/Day&gt;");
    // first is where the first day element begins and last is just past the end of the final one;
    // everything between them is replaced by the generated days.
    const qsizetype first = recorded.indexOf(open);
    const qsizetype last = recorded.lastIndexOf(close) + close.size();
    // A copy of the first day element, up to and including its closing tag.
    QString day = recorded.mid(first, recorded.indexOf(close, first) + close.size() - first);
    static const QRegularExpression date(QStringLiteral("date=\"[0-9-]+\""));
    QString body;
    // dayOfWeek 1 to 5 is Monday to Friday, so weekends are skipped but holidays are not; days
    // counts down only on weekdays, so 20 days from a Monday span four weeks.
    for (QDate d(2025, 1, 6); days > 0; d = d.addDays(1))
        if (d.dayOfWeek() <= 5) {
            // Each date attribute inside the copied day gets that weekday in ISO form.
            body += QString(day).replace(date, QStringLiteral("date=\"%1\"").arg(d.toString(Qt::ISODate)));
            --days;
        }
    // Envelope head, generated days and envelope tail are joined again and encoded as UTF-8.
    return (recorded.left(first) + body + recorded.mid(last)).toUtf8();
}

// The wizard with the real steps, driven through its window.
class WizardRealStepsTest : public RealStepsTest
{
protected:
    void SetUp() override
    {
        RealStepsTest::SetUp();
        if (IsSkipped())
            return;
        // The form's ini file lives in this temporary directory.
        ASSERT_TRUE(iniDir.isValid());
        // The units, framework switches and UI must be set up before the form is made; TearDown
        // undoes them only when SetUp got this far.
        InitZorvantUnits();
        ApplyZorvantFrameworkSwitches();
        InitFoundationUi();
        // The startup parameters carry the same login as the step choices, so the form opens the
        // fixture's database.
        TStartupParams params;
        params.DatabaseSwitch = true;
        params.Server = choices.Login.Server;
        params.Database = choices.Login.Database;
        params.User = choices.Login.User;
        params.Password = choices.Login.Password;
        params.Bank = -1;
        params.RateType = -1;
        ApplyStartupParams(params);
    }
    void TearDown() override
    {
        // The form goes before the UI is shut down; deleting a null form, as after a skip, does
        // nothing.
        delete form;
        // A skipped SetUp returned before the init calls, so there is nothing to undo.
        if (!IsSkipped()) {
            DoneFoundationUi();
            DoneZorvantUnits();
        }
        RealStepsTest::TearDown();
    }
    static void Click(QAbstractButton *b)
    {
        // Push buttons are clicked at their centre; other buttons are clicked 8 pixels from the
        // left, halfway down, so the click lands at the indicator end of the widget.
        if (qobject_cast<QPushButton *>(b))
            QTest::mouseClick(b, Qt::LeftButton);
        else
            QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
    }

    QTemporaryDir iniDir;
    TZorvantMainForm *form = nullptr;
};

TEST_F(WizardRealStepsTest, StoringAHistoryShowsItsProgress)
{
    // Twenty weekdays of the recorded first day, replacing the current-rates answer for this test.
    const QByteArray answer = CentralBankHistory(20);
    server.Serve("POST", "/arfolyamok.asmx", TStandInAnswer::Ok(answer, "text/xml; charset=utf-8"));
    form = TqzForm::create<TZorvantMainForm>(*steps, iniDir.filePath(QStringLiteral("zorvant.ini")));
    form->show();
    form->activateWindow();
    // Clicks need an active window, so the test waits until it has one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    Click(form->bank->Button(0)); // the central bank
    Click(form->cbQueryExchangeHistory);
    Click(form->NextButton);
    // When the page does not change, the form's error text is printed to show why.
    ASSERT_EQ(form->PageIndex(), TZorvantMainForm::pgHistorySettings) << form->ErrorText().toStdString();
    Click(form->NextButton);
    ASSERT_EQ(form->PageIndex(), TZorvantMainForm::pgSettings) << form->ErrorText().toStdString();
    QProgressBar *bar = form->pbDatabaseInsert;
    // The progress bar stays hidden until storing starts.
    EXPECT_TRUE(bar->isHidden());

    // The window as it is repainted while the rates are stored.
    int midway = 0;
    // Every 5 ms the timer checks the window while the storing page runs; it can only fire if
    // storing lets the event loop run, which is also what repaints the window.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (form->PageIndex() != TZorvantMainForm::pgDatabaseInsert || !bar->isVisible() || bar->value() <= 0
            || bar->value() >= bar->maximum())
            return;
        // The first tick that sees progress midway also saves a screenshot under the current
        // directory.
        if (midway++ == 0) {
            const QString folder = QDir::currentPath() + QStringLiteral("/wizard-screenshots");
            QDir().mkpath(folder);
            form->grab().save(folder + QStringLiteral("/history-4-storing-progress.png"));
        }
    });
    watch.start(5);
    // This click runs the storing; the timer is stopped once it returns.
    Click(form->NextButton);
    watch.stop();
    ASSERT_EQ(form->PageIndex(), TZorvantMainForm::pgFinished) << form->ErrorText().toStdString();
    // At least one tick saw the bar strictly between zero and its maximum.
    EXPECT_GT(midway, 0);
    // One step per rate of the answer, all of them gone through.
    EXPECT_FALSE(bar->isHidden());
    // The maximum equals the number of escaped rate elements in the answer, one step per rate.
    EXPECT_EQ(bar->maximum(), answer.count("&lt;Rate "));
    EXPECT_EQ(bar->value(), bar->maximum());
    // Rows dated before the year of the current rates number exactly the bar's maximum, so each
    // history rate gave one row there.
    EXPECT_EQ(ReadRows(*database, QStringLiteral("SELECT COUNT(*) FROM ARFOLYAM WHERE DAT < '2026.01.01'")),
              QStringList{QString::number(bar->maximum())});
}

} // namespace
