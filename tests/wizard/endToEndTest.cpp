// End to end: the zorvant program in a folder of its own with vrel<year>.ini and
// zorvant.ini, the rate sources served by the stand-in on loopback, and a fresh
// test database on the Firebird test server.

#include "database/vrelsettingsCore.h"
#include "foundation/qzFBQuenlorServerSpecificConnectSettings.h"
#include "foundation/ui/qzComboBox.h"
#include "foundation/ui/qzFoundationUiInit.h"
#include "foundation/AesDcpCryptWrapper.h"
#include "foundation/qzFirebirdServerType.h"
#include "platform/ini/iniFile.h"
#include "rates/RateSourceAddresses.h"
#include "tests/rates/ratesTestSupport.h"
#include "tests/database/dbConnectionTestSupport.h"
#include "tests/foundation/zvTestFiles.h"
#include "tests/support/httpStandIn.h"
#include "tests/support/roundTripRelay.h"
#include "tests/support/testCoreApp.h"
#include "tests/support/webFixtures.h"
#include "tests/support/zvQtPrinters.h"
#include "tests/wizard/rateDocuments.h"
#include "tests/wizard/zorvantProgramSupport.h"
#include "wizard/ZorvantMainForm.h"
#include "wizard/ZorvantParams.h"
#include "wizard/ZorvantRealSteps.h"
#include "wizard/ZorvantStartup.h"

#include <QCheckBox>
#include <QDate>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Shorthand for QString::fromUtf8, used for the expected Hungarian texts.
const QString S(const char *utf8) { return QString::fromUtf8(utf8); }

// Paths the loopback server answers for the central bank's SOAP service and the ECB daily file;
// they must equal the request paths the program builds from the zorvant.ini bases.
const QByteArray MnbPath = "/arfolyamok.asmx";
const QByteArray EcbDailyPath = "/stats/eurofxref/eurofxref-daily.xml";

// Today's OTP file: the validity cell carries today's date.
QByteArray OtpToday()
{
    // Both rows carry today's dotted date, so a run accepts the file as current. In the rows
    // stored from it, the EUR row's 405,00 and 395,00 become sell and buy and 400,00 the middle.
    // The cross USD EUR is 320 / 400 = 0.8, and the reversed HUF USD is 1 / 320 = 0.003125.
    const QString day = QDate::currentDate().toString(QStringLiteral("yyyy.MM.dd"));
    return S("Név;Érvényesség;Egység;Közép;Valuta vételi;Valuta eladási;Csekk vételi;Csekk eladási;"
             "Deviza vételi;Deviza eladási;Verzió\r\n"
             "EUR;%1 05:56;1;400,00;390,00;410,00;391,00;409,00;395,00;405,00;1\r\n"
             "USD;%1 05:56;1;320,00;310,00;330,00;311,00;329,00;315,00;325,00;1\r\n")
        .arg(day)
        .toUtf8();
}

// The central bank recording served by default; its seven stored rows under /cross and /reversed
// are listed in the end-to-end cases.
const QString MnbCurrentFixture = QStringLiteral("rates/mnb/GetCurrentExchangeRates_2026-09-18_soap11_envelope.xml");

QString OtpPathToday()
{
    // Builds the OTP path with today's ISO date in both places; it must equal the path the program
    // requests, because these tests serve it directly instead of asking GetOTPUrl.
    const QString day = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    return QStringLiteral("/apps/exchangerate/api/downloads/csv/%1/%1").arg(day);
}

// A program folder, its database (in a <year> folder) and the stand-in serving the sources.
class ProgramRunTest : public ::testing::Test
{
protected:
    // Order matters here. The Firebird check skips before anything is copied, and the database
    // must exist before its path goes into the ini. The users must exist before the ini names
    // them. Two users share one random suffix, one for each server generation, and the ini
    // receives the stored password for both.
    void SetUp() override
    {
        ZV_REQUIRE_FIREBIRD();
        EnsureCoreApplication();
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(CopyZorvantProgram(dir.path()));
        database = std::make_unique<TFbTestDatabase>(QStringLiteral("e2e"), Year(), Folder());
        database->LoadBusinessTables(true);
        // Sets EUR as the bookkeeping currency and keeps only the K&H place, so the places the
        // runs add can be checked exactly afterwards.
        database->Execute({QStringLiteral("UPDATE CNFKOZOS SET KONYVDEV = 'EUR'"),
                           QStringLiteral("DELETE FROM VHELY WHERE KOD <> 'K&H'")});
        // 2.5 rules send the stored password, 4.0 rules its derived form.
        const QString stored = QStringLiteral("e2e%1").arg(QRandomGenerator::global()->bounded(100000));
        // The random suffix keeps user names from clashing when users from other test runs remain
        // on the same server.
        const QString suffix = QString::number(QRandomGenerator::global()->bounded(100000000));
        user25 = QStringLiteral("ZVA") + suffix;
        user40 = QStringLiteral("ZVB") + suffix;
        database->CreateUser(user25, stored);
        database->CreateUser(user40, DeriveFb40Password(stored));
        storedPassword = stored;
        WriteVrelIni(stored);
        // Points all four source addresses at the loopback server, with CRLF line ends.
        WriteFileBytes(dir.filePath(QStringLiteral("zorvant.ini")),
                       "[Web Addresses]\r\nMNBService=" + Base() + "\r\nECBRates=" + Base() + "\r\nECBDataService=" +
                           Base() + "\r\nOTPDownload=" + Base() + "\r\n");
    }
    // EndToEndTest overrides this with its parameter; the ini file name stays vrel2026.ini
    // whatever the year.
    virtual int Year() const { return 2026; }
    // The folder above the year folder, when the database has one.
    virtual QString Folder() const { return QString(); }
    QByteArray Base() const { return server.BaseUrl().toUtf8(); }

    // The program reaches the server at `port` (its own by default).
    void WriteVrelIni(const QString &password, const QString &port = QString())
    {
        // The 4.0 user and password are written twice: once through the settings object, then
        // again under Local InterBase, encrypted with the settings key.
        const QString fileName = dir.filePath(QStringLiteral("vrel2026.ini"));
        TConnectionSettings local;
        local.Setlocal(true);
        local.Setuse(true);
        local.SetPath(database->FilePath());
        local.SetUserName(user25);
        local.Setpassword(password);
        local.SetUserNamefb40(user40);
        local.Setpasswordfb40(password);
        // The 2.5 generation takes the port written after /server unless it is the 4.0 port.
        local.SetPortfb40(Year() < 2023 ? QStringLiteral("6648") : port.isEmpty() ? database->Server().Port : port);
        local.Setfbprior(nfb40);
        local.WriteToIni(fileName);
        TIniFile ini(fileName);
        const QString key = GetSettingsCryptKey();
        ini.WriteString(QStringLiteral("Local InterBase"), QStringLiteral("UserName40"), EncryptWithSaltedKey(key, user40));
        ini.WriteString(QStringLiteral("Local InterBase"), QStringLiteral("PassWord40"),
                        EncryptWithSaltedKey(key, password));
    }

    // The command line of a silent run of a source ("MNB", "OTP", "MKB" for the ECB).
    QStringList Arguments(const QString &bank, bool history) const
    {
        // /d names the database, /silent runs without the wizard, and /b picks the source; every
        // expected row list contains the cross and reversed rows that /cross and /reversed ask
        // for.
        QStringList a{QStringLiteral("/d") + database->FilePath(), QStringLiteral("/silent"),
                      QStringLiteral("/b") + bank, QStringLiteral("/cross"), QStringLiteral("/reversed")};
        // The 2.5 generation reaches the test server through the port written after the server.
        if (Year() < 2023)
            a << QStringLiteral("/server127.0.0.1/") + database->Server().Port;
        if (history)
            a << QStringLiteral("/history");
        return a;
    }

    // Blocks until the run ends; `errors` receives its standard error.
    int Run(const QStringList &arguments, QString &errors) { return RunZorvant(dir.path(), arguments, errors); }

    // Runs the command lines at once (each run waits 2.5 s before it closes); exit codes and standard errors.
    std::vector<std::pair<int, QString>> RunAtOnce(const QList<QStringList> &commandLines)
    {
        // Every process is started before any is awaited, so the runs overlap; each then gets up
        // to 60 s to finish.
        std::vector<std::unique_ptr<QProcess>> processes;
        for (const QStringList &arguments : commandLines) {
            processes.push_back(std::make_unique<QProcess>());
            StartZorvant(*processes.back(), dir.path(), arguments);
        }
        std::vector<std::pair<int, QString>> results;
        for (auto &process : processes) {
            QString errors;
            const int code = FinishZorvant(*process, errors, 60000);
            results.emplace_back(code, errors);
        }
        return results;
    }

    // "day bank code counter sell buy middle", in key order.
    QStringList Rows() const
    {
        // NUMERIC(18,6) fixes six decimals, so, for example, 1/320 prints as 0.003125 and compares
        // exactly with the expected strings.
        return ReadRows(*database, QStringLiteral("SELECT CAST(DAT AS DATE) || ' ' || BANK || ' ' || DKOD || ' ' || "
                                                  "DKKOD || ' ' || CAST(ELAD AS NUMERIC(18,6)) || ' ' || "
                                                  "CAST(VESZ AS NUMERIC(18,6)) || ' ' || CAST(KOZEP AS NUMERIC(18,6)) "
                                                  "FROM ARFOLYAM ORDER BY DAT, BANK, DKOD, DKKOD"));
    }
    QStringList Locks() const
    {
        // One "n m" string of the LOCKUSER and LOCK row counts; "0 0" means the runs left both
        // tables empty.
        return ReadRows(*database, QStringLiteral("SELECT (SELECT COUNT(*) FROM LOCKUSER) || ' ' || "
                                                  "(SELECT COUNT(*) FROM LOCK) FROM RDB$DATABASE"));
    }

    QTemporaryDir dir;
    THttpStandIn server;
    std::unique_ptr<TFbTestDatabase> database;
    QString user25, user40, storedPassword;
    // The one ARFOLYAM row present before any run; every expected list of the end-to-end test
    // starts from it.
    const QString seedRow = QStringLiteral("2026-08-05 MNB EUR HUF 391.250000 391.250000 391.250000");
};

// The firm's folder is named in Hungarian.
class EndToEndTest : public ProgramRunTest, public ::testing::WithParamInterface<int>
{
protected:
    // Each parameter puts the database in that year's folder. 2022 falls below 2023, so that run
    // uses the 2.5 path, with the port given in /server and 6648 in the ini.
    int Year() const override { return GetParam(); }
    // Accented letters in the folder name force the database path to carry non-ASCII characters
    // through the ini and the command line.
    QString Folder() const override { return QStringLiteral("árvíztűrő tükörfúrógép"); }
};

// The sources' documents: the recorded ones of the central bank and the ECB's daily
// file, generated ones for the OTP (today's) and the ECB's history.
void ServeSources(THttpStandIn &server, const QString &mnbFixture)
{
    // The fault tests call this and then Serve the same method and path again, relying on the
    // later answer taking the place of this one.
    server.Serve("POST", MnbPath, TStandInAnswer::Ok(ReadFixtureFile(mnbFixture), "text/xml; charset=utf-8"));
    server.Serve("GET", EcbDailyPath,
                 TStandInAnswer::Ok(ReadFixtureFile("rates/ecb-daily/eurofxref-daily_2024-02-27.xml"), "text/xml"));
    server.Serve("GET", OtpPathToday().toUtf8(), TStandInAnswer::Ok(OtpToday(), "text/csv"));
    // The ECB history request must ask for exactly these codes, in this order, to match; any other
    // set of codes gets no answer registered here.
    server.Serve("GET", "/service/data/EXR/D.HUF+EUR+GBP+USD.EUR.SP00.A", TStandInAnswer::Ok(SdmxAnswer(), "text/xml"));
}

// Checks each source's rows exactly, then adds the central bank's history. Repeating every run
// must leave the table unchanged, and no run may leave a lock behind.
TEST_P(EndToEndTest, SilentRunsStoreTheExpectedRows)
{
    // The OTP's rates are dated on the working day from today on.
    QDate otpDay = QDate::currentDate();
    // Saturday and Sunday move on to Monday, the date under which the OTP rows are expected; on a
    // weekday the date stays today.
    while (otpDay.dayOfWeek() > 5)
        otpDay = otpDay.addDays(1);
    const QString otp = otpDay.toString(QStringLiteral("yyyy-MM-dd"));
    // `rows` lists what a case adds. An empty mnbFixture marks the cases started together with the
    // current central bank run.
    struct Case { const char *what; QString bank; bool history; QString mnbFixture; QStringList rows; };
    const Case cases[] = {
        {"central bank, current", "MNB", false, "rates/mnb/GetCurrentExchangeRates_2026-09-18_soap11_envelope.xml",
         {"2026-09-18 MNB EUR HUF 363.470000 363.470000 363.470000",
          "2026-09-18 MNB GBP EUR 1.164415 1.164415 1.164415",
          "2026-09-18 MNB GBP HUF 423.230000 423.230000 423.230000",
          "2026-09-18 MNB HUF GBP 0.002363 0.002363 0.002363",
          "2026-09-18 MNB HUF USD 0.003159 0.003159 0.003159",
          "2026-09-18 MNB USD EUR 0.870856 0.870856 0.870856",
          "2026-09-18 MNB USD HUF 316.530000 316.530000 316.530000"}},
        {"OTP", "OTP", false, "", {otp + " OTP EUR HUF 405.000000 395.000000 400.000000",
                                   otp + " OTP HUF USD 0.003125 0.003125 0.003125",
                                   otp + " OTP USD EUR 0.800000 0.800000 0.800000",
                                   otp + " OTP USD HUF 325.000000 315.000000 320.000000"}},
        {"ECB daily", "MKB", false, "",
         {"2024-02-27 EKB EUR HUF 390.200000 390.200000 390.200000",
          "2024-02-27 EKB GBP EUR 1.167951 1.167951 1.167951",
          "2024-02-27 EKB GBP HUF 455.734641 455.734641 455.734641",
          "2024-02-27 EKB HUF GBP 0.002194 0.002194 0.002194",
          "2024-02-27 EKB HUF USD 0.002782 0.002782 0.002782",
          "2024-02-27 EKB USD EUR 0.921150 0.921150 0.921150",
          "2024-02-27 EKB USD HUF 359.432572 359.432572 359.432572"}},
        // The history step reverses the bookkeeping currency too.
        {"ECB history", "MKB", true, "",
         {"2026-01-05 EKB EUR HUF 390.500000 390.500000 390.500000",
          "2026-01-05 EKB HUF EUR 0.002561 0.002561 0.002561",
          "2026-01-05 EKB HUF USD 0.002778 0.002778 0.002778",
          "2026-01-05 EKB USD EUR 0.921659 0.921659 0.921659",
          "2026-01-05 EKB USD HUF 359.907834 359.907834 359.907834",
          "2026-01-06 EKB EUR HUF 391.000000 391.000000 391.000000",
          "2026-01-06 EKB HUF EUR 0.002558 0.002558 0.002558",
          "2026-01-06 EKB HUF USD 0.002788 0.002788 0.002788",
          "2026-01-06 EKB USD EUR 0.917431 0.917431 0.917431",
          "2026-01-06 EKB USD HUF 358.715596 358.715596 358.715596"}},
    };
    // The central bank's history stores every currency of the answer: 32 ordinary,
    // 31 cross and 32 reversed rows on each of five days.
    const QString mnbHistory = "rates/mnb/GetExchangeRates_all-currencies_2025-03-24_to_2025-03-28_envelope.xml";
    // A few history rows checked by value, including a reversed one: HUF EUR 0.002510 is 1 /
    // 398.44.
    const QStringList mnbHistorySamples{"2025-03-24 MNB EUR HUF 398.440000 398.440000 398.440000",
                                        "2025-03-24 MNB HUF EUR 0.002510 0.002510 0.002510",
                                        "2025-03-24 MNB USD EUR 0.922598 0.922598 0.922598",
                                        "2025-03-28 MNB EUR HUF 402.610000 402.610000 402.610000"};

    // The runs of one document set go at once (each waits 2.5 s before it closes); a
    // second run of the same day changes nothing.
    const auto runAll = [&](const QList<QStringList> &commandLines) {
        // Every run of a batch must end with code 0 and an empty standard error.
        for (const auto &[code, errors] : RunAtOnce(commandLines)) {
            EXPECT_EQ(code, 0) << errors.toStdString();
            EXPECT_EQ(errors, QString());
        }
    };
    // The seed row plus each case's rows. Plain string sorting matches Rows' ORDER BY only because
    // dates, bank names and codes all have fixed widths. The ECB cross row GBP HUF, for example,
    // is 390.2 × 1.167951 ≈ 455.734641.
    QStringList expected{seedRow};
    QList<QStringList> others;
    for (const Case &c : cases) {
        expected << c.rows;
        if (c.mnbFixture.isEmpty())
            others << Arguments(c.bank, c.history);
    }
    expected.sort();
    const QStringList mnbCurrent = Arguments(QStringLiteral("MNB"), false);
    ServeSources(server, MnbCurrentFixture);
    // The first batch runs the current central bank download together with OTP, ECB daily and ECB
    // history.
    runAll(QList<QStringList>{mnbCurrent} + others);
    ASSERT_EQ(Rows(), expected);
    EXPECT_EQ(Locks(), QStringList{QStringLiteral("0 0")});

    // The central bank path switches to the history recording; the other sources keep their
    // answers.
    ServeSources(server, mnbHistory);
    runAll({Arguments(QStringLiteral("MNB"), true)});
    const QStringList all = Rows();
    // Five days of 95 rows each (475) on top of the first batch's rows.
    EXPECT_EQ(all.size(), expected.size() + 5 * 95);
    for (const QString &row : mnbHistorySamples + expected)
        EXPECT_TRUE(all.contains(row)) << row.toStdString();
    // Everything runs again, this time with the history in place of the current central bank run,
    // and then the current run alone. These repeats must store nothing new and change no price.
    runAll(QList<QStringList>{Arguments(QStringLiteral("MNB"), true)} + others);
    // The current recording is served again before its lone run, because the history answer
    // replaced it.
    ServeSources(server, MnbCurrentFixture);
    runAll({mnbCurrent});
    EXPECT_EQ(Rows(), all);
    EXPECT_EQ(Locks(), QStringList{QStringLiteral("0 0")});
    // The runs add the places EKB, MNB and OTP next to the K&H place that SetUp kept.
    EXPECT_EQ(ReadRows(*database, QStringLiteral("SELECT KOD FROM VHELY ORDER BY KOD")),
              (QStringList{QStringLiteral("EKB"), QStringLiteral("K&H"), QStringLiteral("MNB"), QStringLiteral("OTP")}));
    // ReadRows joins the columns with '|': the forint's name, then its decimal places.
    EXPECT_EQ(ReadRows(*database, QStringLiteral("SELECT NEV, TIZ FROM DEVIZA WHERE KOD = 'HUF'")),
              QStringList{QStringLiteral("Magyar forint|2")});
    // No row may be dated before 1901, so no day that failed to parse was stored as a zero date.
    EXPECT_EQ(ReadRows(*database, QStringLiteral("SELECT COUNT(*) FROM ARFOLYAM WHERE CAST(DAT AS DATE) < '1901.01.01'")),
              QStringList{QStringLiteral("0")});
}

// 2022 lies below the 2023 limit and 2026 above it, so both connection paths run.
INSTANTIATE_TEST_SUITE_P(YearFolders, EndToEndTest, ::testing::Values(2022, 2026));

// A good run first stores 8 rows: the seed row and seven central bank rows. Each fault must then
// end with exit code 1 and standard error starting with entry number 1 and the case's prefix. The
// rows and locks must be left as they were.
TEST_F(ProgramRunTest, FaultsEndOnTheErrorPageAndLoseNothing)
{
    ServeSources(server, MnbCurrentFixture);
    QString errors;
    ASSERT_EQ(Run(Arguments(QStringLiteral("MNB"), false), errors), 0) << errors.toStdString();
    const QStringList before = Rows();
    ASSERT_EQ(before.size(), 8);

    const QString service = S("Hiba történt az árfolyamokat tartalmazó webservice elérése közben.");
    const QString open = S("Hiba történt a weboldal megnyitása közben:");
    const QString analysis = S("Hiba történt az árfolyamokat tartalmazó weboldal elemzése");
    const QString connect = S("Hiba történt az adatbázishoz való csatlakozás közben!");
    TStandInAnswer truncated =
        TStandInAnswer::Ok(ReadFixtureFile("rates/ecb-daily/eurofxref-daily_2024-02-27.xml"), "text/xml");
    truncated.Action = TStandInAction::CloseEarly;
    const QByteArray noForint =
        "<?xml version=\"1.0\"?><gesmes:Envelope xmlns:gesmes=\"http://www.gesmes.org/xml/2002-08-01\" "
        "xmlns=\"http://www.ecb.int/vocabulary/2002-08-01/eurofxref\"><gesmes:subject>R</gesmes:subject>"
        "<Cube><Cube time=\"2026-01-05\"><Cube currency=\"USD\" rate=\"1.08\"/></Cube></Cube></gesmes:Envelope>";
    struct Case { const char *what; QString bank; QByteArray method, path; TStandInAnswer answer; QString entry; };
    const Case cases[] = {
        {"HTTP 500 with a SOAP fault", "MNB", "POST", MnbPath, TStandInAnswer::WithStatus(500, MnbFault(), "text/xml"),
         service},
        {"central bank: malformed XML", "MNB", "POST", MnbPath, TStandInAnswer::Ok("<s:Envelope><s:Bo", "text/xml"),
         service},
        {"central bank: no rates", "MNB", "POST", MnbPath,
         TStandInAnswer::Ok(MnbAnswer(QStringLiteral("<MNBCurrentExchangeRates/>")), "text/xml"), service},
        {"404", "MKB", "GET", EcbDailyPath, TStandInAnswer::WithStatus(404, "not here"), open},
        {"truncated body", "MKB", "GET", EcbDailyPath, truncated, open},
        {"ECB: malformed XML", "MKB", "GET", EcbDailyPath, TStandInAnswer::Ok("<gesmes:Envelope><Cube", "text/xml"),
         analysis},
        {"ECB: a file without the forint", "MKB", "GET", EcbDailyPath, TStandInAnswer::Ok(noForint, "text/xml"),
         analysis},
        {"OTP: a file without rows", "OTP", "GET", OtpPathToday().toUtf8(), TStandInAnswer::Ok("title\r\n", "text/csv"),
         analysis},
    };
    for (const Case &c : cases) {
        // Each case starts with every source served correctly, then breaks only the answer it
        // tests.
        ServeSources(server, MnbCurrentFixture);
        server.Serve(c.method, c.path, c.answer);
        EXPECT_EQ(Run(Arguments(c.bank, false), errors), 1) << c.what;
        EXPECT_TRUE(errors.startsWith(QStringLiteral("[Hibaüzenet sorszáma: 1]\n") + c.entry))
            << c.what << ": " << errors.toStdString();
        EXPECT_EQ(Rows(), before) << c.what;
        EXPECT_EQ(Locks(), QStringList{QStringLiteral("0 0")}) << c.what;
    }

    // The database: not there, then refusing one row in the middle of storing.
    ServeSources(server, MnbCurrentFixture);
    QStringList missing = Arguments(QStringLiteral("MNB"), false);
    // Only the /d argument changes, to a file that does not exist; the run must fail while
    // connecting.
    missing[0] = QStringLiteral("/d") + dir.filePath(QStringLiteral("2026/missing.fdb"));
    EXPECT_EQ(Run(missing, errors), 1);
    EXPECT_TRUE(errors.contains(connect)) << errors.toStdString();
    // The trigger raises NO_USD for any USD row, so storing fails in the middle of the rows. The
    // grant lets the 4.0 user raise it. The run must still end with the table equal to `before`
    // and no lock left.
    database->Execute({QStringLiteral("CREATE EXCEPTION NO_USD 'USD rates are refused'"),
                       QStringLiteral("CREATE TRIGGER ARFOLYAM_NO_USD FOR ARFOLYAM BEFORE INSERT AS BEGIN "
                                      "IF (NEW.DKOD = 'USD') THEN EXCEPTION NO_USD; END"),
                       QStringLiteral("GRANT USAGE ON EXCEPTION NO_USD TO USER ") + user40});
    EXPECT_EQ(Run(Arguments(QStringLiteral("MNB"), false), errors), 1);
    EXPECT_TRUE(errors.contains(QStringLiteral("USD rates are refused"))) << errors.toStdString();
    EXPECT_EQ(Rows(), before);
    EXPECT_EQ(Locks(), QStringList{QStringLiteral("0 0")});
}

TEST_F(ProgramRunTest, HostileDownloadedCodesAreRefused)
{
    ServeSources(server, MnbCurrentFixture);
    QString errors;
    ASSERT_EQ(Run(Arguments(QStringLiteral("MNB"), false), errors), 0) << errors.toStdString();
    const QStringList before = Rows();
    // The history step stores every code of the answer: a code that is not three
    // capital letters refuses the whole answer before anything is stored.
    for (const char *code : {"EUR' OR '1'='1", "X');DELETE FROM ARFOLYAM;--", "O'K"}) {
        const QString inner = QStringLiteral("<MNBExchangeRates><Day date=\"2026-09-17\"><Rate unit=\"1\" curr=\"%1\">"
                                             "2,00</Rate><Rate unit=\"1\" curr=\"EUR\">360,00</Rate></Day>"
                                             "</MNBExchangeRates>").arg(QString::fromUtf8(code).toHtmlEscaped());
        // A GetExchangeRates answer, the kind a history run gets. Its EUR rate is valid, so only
        // the bad code can cause the refusal.
        server.Serve("POST", MnbPath, TStandInAnswer::Ok(MnbAnswer(inner, QStringLiteral("GetExchangeRates")), "text/xml"));
        EXPECT_EQ(Run(Arguments(QStringLiteral("MNB"), true), errors), 1) << code;
        EXPECT_TRUE(errors.startsWith(QStringLiteral("[Hibaüzenet sorszáma: 1]\n"))) << errors.toStdString();
        EXPECT_TRUE(errors.contains(QStringLiteral("'%1' nem érvényes devizakód").arg(QString::fromUtf8(code))))
            << errors.toStdString();
        EXPECT_EQ(Rows(), before) << code;
    }
}

// Ten overlapping runs must all succeed and store each key once, with and without a primary key on
// ARFOLYAM. They are one central bank run, then OTP and ECB daily runs in turn.
TEST_F(ProgramRunTest, TenRunsAtOnceAllFinish)
{
    ServeSources(server, MnbCurrentFixture);
    // The OTP and the ECB runs share this user's download work file.
    QList<QStringList> runs{Arguments(QStringLiteral("MNB"), false)};
    // Odd i gives OTP and even gives MKB: five OTP and four ECB daily runs.
    for (int i = 1; i < 10; ++i)
        runs << Arguments(i % 2 ? QStringLiteral("OTP") : QStringLiteral("MKB"), false);
    // A business database need not carry a key on ARFOLYAM: the runs take turns either
    // way. A slow insert of the OTP runs' first row widens the moment in which two
    // runs' delete and insert of it could interleave.
    struct Case { const char *what; QStringList before; };
    const Case cases[] = {
        {"ARFOLYAM with its key", {}},
        {"ARFOLYAM without any key",
         {QStringLiteral("ALTER TABLE ARFOLYAM DROP CONSTRAINT PK_ARFOLYAM"),
          QStringLiteral("DELETE FROM ARFOLYAM WHERE BANK <> 'MNB' OR DAT <> '2026.08.05'"),
          QStringLiteral("CREATE TRIGGER ARFOLYAM_SLOW FOR ARFOLYAM BEFORE INSERT AS DECLARE I INTEGER = 0; BEGIN "
                         "IF (NEW.BANK = 'OTP' AND NEW.DKOD = 'EUR' AND NEW.DKKOD = 'HUF') THEN "
                         "WHILE (I < 8000000) DO I = I + 1; END")}},
    };
    for (const Case &c : cases) {
        if (!c.before.isEmpty())
            database->Execute(c.before);
        for (const auto &[code, errors] : RunAtOnce(runs)) {
            EXPECT_EQ(code, 0) << c.what << ": " << errors.toStdString();
        }
        // One seed row, seven central bank rows, four OTP rows and seven ECB daily rows, however
        // many runs stored each.
        EXPECT_EQ(Rows().size(), 1 + 7 + 4 + 7) << c.what;
        // Counts the keys stored more than once. The first case's primary key rules duplicates
        // out; the second case shows the runs avoid them on their own.
        EXPECT_EQ(ReadRows(*database, QStringLiteral("SELECT COUNT(*) FROM (SELECT CAST(DAT AS DATE) D, BANK, DKOD, DKKOD "
                                                     "FROM ARFOLYAM GROUP BY 1, 2, 3, 4 HAVING COUNT(*) > 1)")),
                  QStringList{QStringLiteral("0")})
            << c.what;
        EXPECT_EQ(Locks(), QStringList{QStringLiteral("0 0")}) << c.what;
    }
}

// A run sent a signal once `ready` holds, and `afterSignal` done: its exit code,
// standard error, and the milliseconds from the signal to its end.
struct TStoppedRun
{
    // Code and Ms stay -1 when the signal was never sent.
    int Code = -1;
    QString Errors;
    qint64 Ms = -1;
};

// Polls `ready` while checking every 20 ms whether the process has already ended. It fails the
// test if the process ended or 30 s passed first. Only then does it send the signal, run
// afterSignal and wait up to 15 s for the exit. Ms is counted from just before the kill, so it
// includes afterSignal.
TStoppedRun StopZorvant(QProcess &process, int signal, const std::function<bool()> &ready,
                        const std::function<void()> &afterSignal = {})
{
    TStoppedRun run;
    QElapsedTimer waited;
    waited.start();
    while (!ready()) {
        if (process.waitForFinished(20) || waited.elapsed() > 30000) {
            ADD_FAILURE() << "the run ended or took too long before the signal";
            return run;
        }
    }
    QElapsedTimer stopping;
    stopping.start();
    ::kill(static_cast<pid_t>(process.processId()), signal);
    if (afterSignal)
        afterSignal();
    run.Code = FinishZorvant(process, run.Errors, 15000);
    run.Ms = stopping.elapsed();
    return run;
}

// The line a stopped run ends with.
QString StopLine(const char *signal)
{
    // The exact line that must start standard error; the signal's name goes in as given, for
    // example SIGTERM.
    return QStringLiteral("zorvant: a futás a %1 jelzésre leállt").arg(QString::fromLatin1(signal));
}

// "day bank code counter" of a row of Rows().
QString RowKey(const QString &row)
{
    // Keeps the first four space-separated fields, so a row whose prices changed still has the
    // same key.
    return row.section(QLatin1Char(' '), 0, 3);
}

// Each case stops a silent central bank run at a different point with a different signal. The
// run's exit code must follow the signal, its only output must be the stop line, and it must end
// within 3 s. No lock may remain, and no rate may be lost or stored half-way.
TEST_F(ProgramRunTest, SignalsStopASilentRunPromptlyAndNothingIsHalfStored)
{
    // The program reaches the server through a relay that can lose the server's answers.
    TRoundTripRelay relay(static_cast<quint16>(database->Server().Port.toUInt()));
    WriteVrelIni(storedPassword, QString::number(relay.Port()));
    ServeSources(server, MnbCurrentFixture);
    QString errors;
    ASSERT_EQ(Run(Arguments(QStringLiteral("MNB"), false), errors), 0) << errors.toStdString();
    const QStringList stored = Rows();
    // The stored rates get other prices, so a row shows whether the next run replaced it.
    database->Execute({QStringLiteral("UPDATE ARFOLYAM SET ELAD = 1, VESZ = 1, KOZEP = 1 WHERE BANK = 'MNB'"),
                       QStringLiteral("CREATE TABLE ZV_GATE (N INTEGER)"),
                       QStringLiteral("CREATE TABLE ZV_WAITING (N INTEGER)"),
                       QStringLiteral("GRANT ALL ON ZV_GATE TO PUBLIC"),
                       QStringLiteral("GRANT ALL ON ZV_WAITING TO PUBLIC")});
    const QStringList old = Rows();
    // True while an INSERT INTO ARFOLYAM is executing on the server, as read from the monitoring
    // table.
    const auto statementRunning = [this] {
        return ReadRows(*database, QStringLiteral("SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$STATE = 1 AND "
                                                  "MON$SQL_TEXT STARTING WITH 'INSERT INTO ARFOLYAM'")) !=
               QStringList{QStringLiteral("0")};
    };
    // Replaces any earlier ARFOLYAM_SLOW with an empty body, so inserts run at full speed.
    const QString noTrigger =
        QStringLiteral("CREATE OR ALTER TRIGGER ARFOLYAM_SLOW FOR ARFOLYAM BEFORE INSERT AS BEGIN END");
    // An insert that spins in the server: it ends in time only when it is cancelled.
    const QString spinningInsert = QStringLiteral(
        "CREATE OR ALTER TRIGGER ARFOLYAM_SLOW FOR ARFOLYAM BEFORE INSERT AS DECLARE I INT = 0; "
        "BEGIN IF (NEW.DKOD = 'USD') THEN WHILE (I < 100000000) DO I = I + 1; END");
    // The insert of the USD rate of the middle day of a history waits in the server, after
    // saying so, until the test opens the gate (or the statement is cancelled): the stop
    // lands in the middle of storing the history, whatever the machine's speed.
    const QString gatedInsert = QStringLiteral(
        "CREATE OR ALTER TRIGGER ARFOLYAM_SLOW FOR ARFOLYAM BEFORE INSERT AS DECLARE I INT = 0; "
        "BEGIN IF (NEW.DAT = '2025-03-26' AND NEW.DKOD = 'USD' AND NEW.DKKOD = 'HUF') THEN BEGIN "
        "IN AUTONOMOUS TRANSACTION DO INSERT INTO ZV_WAITING (N) VALUES (1); "
        "WHILE (NOT EXISTS (SELECT 1 FROM ZV_GATE)) DO I = I + 1; END END");
    // True once the gated insert has written to ZV_WAITING; its autonomous transaction commits
    // that row while the insert itself still waits.
    const auto insertWaiting = [this] {
        return ReadRows(*database, QStringLiteral("SELECT COUNT(*) FROM ZV_WAITING")) != QStringList{QStringLiteral("0")};
    };
    const QString mnbHistory =
        QStringLiteral("rates/mnb/GetExchangeRates_all-currencies_2025-03-24_to_2025-03-28_envelope.xml");
    // The first case's `ready` captures this by reference: the download request has arrived once
    // the server's count rises above it.
    int requests = 0; // the stand-in's requests before the run
    struct Case
    {
        const char *what;
        int signal;
        const char *signalName;
        bool history;
        QString trigger;
        std::function<void()> serve;
        std::function<bool()> ready;
        std::function<void()> afterSignal;
    } cases[] = {
        {"the download waiting for an answer", SIGTERM, "SIGTERM", false, noTrigger,
         [this] { server.Serve("POST", MnbPath, TStandInAnswer{200, {}, {}, {}, TStandInAction::Silent}); },
         [&] { return server.RequestCount() > requests; }, {}},
        {"a storing statement running", SIGINT, "SIGINT", false, spinningInsert,
         [this] { ServeSources(server, MnbCurrentFixture); }, statementRunning, {}},
        // The statement may end before its cancel: the next one does not start.
        {"storing the rows of a history, the statement ending after the signal", SIGHUP, "SIGHUP", true, gatedInsert,
         [&] { ServeSources(server, mnbHistory); }, insertWaiting,
         [this] { database->Execute({QStringLiteral("INSERT INTO ZV_GATE (N) VALUES (1)")}); }},
        // The statement's answer never comes (as when a cancel makes the server lose a call):
        // the connection is closed and its registration removed all the same.
        {"storing the rows of a history, the answer lost", SIGTERM, "SIGTERM", true, gatedInsert,
         [&] { ServeSources(server, mnbHistory); },
         [&] {
             if (!insertWaiting())
                 return false;
             // The relay goes silent only after the insert has reported waiting, so neither the
             // cancel's answer nor the insert's reaches the program.
             relay.SilenceServer();
             return true;
         },
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case installs its own trigger and empties both gate tables, so a gate opened for
        // the previous case does not let this insert through.
        database->Execute({c.trigger, QStringLiteral("DELETE FROM ZV_GATE"), QStringLiteral("DELETE FROM ZV_WAITING")});
        c.serve();
        // Read after `serve`, so the count can rise only through this run's request.
        requests = server.RequestCount();
        QProcess process;
        StartZorvant(process, dir.path(), Arguments(QStringLiteral("MNB"), c.history));
        const TStoppedRun run = StopZorvant(process, c.signal, c.ready, c.afterSignal);
        // 128 plus the signal number: SIGTERM (15) gives 143, SIGINT (2) gives 130 and SIGHUP (1)
        // gives 129.
        EXPECT_EQ(run.Code, 128 + c.signal) << run.Errors.toStdString();
        // The stop is the run's only message.
        EXPECT_TRUE(run.Errors.startsWith(StopLine(c.signalName))) << run.Errors.toStdString();
        // A single newline means the stop line is all that standard error holds.
        EXPECT_EQ(run.Errors.count(QLatin1Char('\n')), 1) << run.Errors.toStdString();
        EXPECT_LT(run.Ms, 3000);
        // No registration is left; a storing lock of a closed connection goes with the
        // server's end of that connection.
        QDeadlineTimer lockGone(5000);
        // Polls every 20 ms for up to 5 s, because the server drops the lock of a closed
        // connection on its own schedule.
        while (Locks() != QStringList{QStringLiteral("0 0")} && !lockGone.hasExpired())
            QThread::msleep(20);
        EXPECT_EQ(Locks(), QStringList{QStringLiteral("0 0")});
        // Every rate is there with its old or its new prices; the one being stored kept its old ones.
        const QStringList after = Rows();
        QStringList keys;
        int historyRows = 0;
        // History rows are only counted here. Every other row must either be an old one at price 1
        // or match what the first good run stored.
        for (const QString &row : after) {
            keys << RowKey(row);
            if (row.startsWith(QStringLiteral("2025-03")))
                ++historyRows;
            else
                EXPECT_TRUE(old.contains(row) || stored.contains(row)) << row.toStdString();
        }
        // A replaced row may change its prices but may never disappear.
        for (const QString &row : old)
            EXPECT_TRUE(keys.contains(RowKey(row))) << "lost " << row.toStdString();
        // In every case the current USD to forint row keeps price 1: no case lets its replacement
        // be stored.
        EXPECT_TRUE(after.contains(QStringLiteral("2026-09-18 MNB USD HUF 1.000000 1.000000 1.000000")));
        // A history stopped at its waiting insert: the rows before it are stored, it and the rest are not.
        if (c.history) {
            // Some, but not all, of the 475 history rows are stored, and never the gated USD to
            // forint row of the middle day.
            EXPECT_GT(historyRows, 0);
            EXPECT_LT(historyRows, 5 * 95);
            EXPECT_FALSE(keys.contains(QStringLiteral("2025-03-26 MNB USD HUF")));
        }
    }

    // The history stopped half-way is part of the whole history, each row once.
    database->Execute({noTrigger});
    const QStringList partial = Rows();
    ServeSources(server, mnbHistory);
    ASSERT_EQ(Run(Arguments(QStringLiteral("MNB"), true), errors), 0) << errors.toStdString();
    const QStringList whole = Rows();
    EXPECT_EQ(whole.size(), old.size() + 5 * 95);
    for (const QString &row : partial) {
        if (row.startsWith(QStringLiteral("2025-03"))) {
            EXPECT_TRUE(whole.contains(row)) << row.toStdString();
        }
    }
}

// Runs the wizard without /silent on a virtual X display and sends SIGTERM after 2 s. The stop
// handling must match the silent runs: code 143, the stop line, an end within 3 s, and no lock
// left.
TEST_F(ProgramRunTest, SigtermEndsTheWizardWaitingOnItsFirstPage)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        GTEST_SKIP() << "Xvfb is not installed";
    QProcess display;
    // -displayfd 1 makes Xvfb choose a free display and write its number to standard output; the
    // number is read up to the first newline.
    display.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                         QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                         QStringLiteral("1024x768x24")});
    QByteArray number;
    while (!number.contains('\n') && display.waitForReadyRead(10000))
        number += display.readAllStandardOutput();
    ASSERT_FALSE(number.trimmed().isEmpty()) << "Xvfb did not start";

    QProcess process;
    QProcessEnvironment env = ZorvantRunEnvironment();
    // Only DISPLAY is added to the run environment, so the wizard opens on the virtual screen.
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + QString::fromLatin1(number.trimmed()));
    process.setProcessEnvironment(env);
    process.start(dir.filePath(QStringLiteral("zorvant")), {QStringLiteral("/d") + database->FilePath()});
    QElapsedTimer started;
    started.start();
    // Readiness is time alone: the signal is sent once 2 s have passed since the start.
    const TStoppedRun run = StopZorvant(process, SIGTERM, [&] { return started.elapsed() > 2000; });
    EXPECT_EQ(run.Code, 128 + SIGTERM) << run.Errors.toStdString();
    EXPECT_TRUE(run.Errors.contains(StopLine("SIGTERM"))) << run.Errors.toStdString();
    EXPECT_LT(run.Ms, 3000);
    EXPECT_EQ(Locks(), QStringList{QStringLiteral("0 0")});
    display.terminate();
    display.waitForFinished(5000);
}

} // namespace

namespace {

// The wizard form with the real steps, driven offscreen through its pages: the
// stand-in for the central bank, the test database through the connect hooks.
class InteractiveRunTest : public TConnectedDatabaseTest<>
{
protected:
    QString DatabaseName() const override { return QStringLiteral("interactive"); }
    // Loads the business tables with EUR as bookkeeping currency, as the program runs do, but
    // keeps every place.
    void PrepareDatabase(TFbTestDatabase &d) override
    {
        d.LoadBusinessTables(true);
        d.Execute({QStringLiteral("UPDATE CNFKOZOS SET KONYVDEV = 'EUR'")});
    }
    // The base SetUp may skip when no test server is reachable, and everything after it needs the
    // database. Only the central bank address is pointed at the loopback server, because this
    // fixture's test uses that source alone.
    void SetUp() override
    {
        EnsureCoreApplication();
        TConnectedDatabaseTest<>::SetUp();
        if (IsSkipped())
            return;
        db.SetConnected(false);
        ASSERT_TRUE(iniDir.isValid());
        ASSERT_TRUE(SetMNBServiceBase(server.BaseUrl()));
        server.Serve("POST", MnbPath, TStandInAnswer::Ok(ReadFixtureFile(MnbCurrentFixture), "text/xml; charset=utf-8"));
        InitZorvantUnits();
        ApplyZorvantFrameworkSwitches();
        InitFoundationUi();
        TStartupParams params;
        params.DatabaseSwitch = true;
        params.Server = QStringLiteral("dbhost");
        params.Database = database->FilePath();
        params.User = QStringLiteral("user");
        params.Password = QStringLiteral("pw");
        params.Bank = -1;
        params.RateType = -1;
        ApplyStartupParams(params);
        // The steps receive a factory for connect settings, built over the fixture's settings with
        // year 2026.
        steps = CreateZorvantSteps([this]() -> std::unique_ptr<TqzDbServerSpecificConnectSettings> {
            return std::make_unique<TqzQuenlorDefaultFBServerSpecificConnectSettings>(settings.get(), 2026);
        });
    }
    // The form is deleted before the UI and the units are shut down. Those are shut down only when
    // SetUp got far enough to start them.
    void TearDown() override
    {
        delete form;
        if (!IsSkipped()) {
            DoneFoundationUi();
            DoneZorvantUnits();
        }
        ResetRateSourceAddresses();
        TConnectedDatabaseTest<>::TearDown();
    }
    // A radio button or check box takes a click on its indicator; a push button anywhere.
    static void Click(QAbstractButton *b)
    {
        // A push button is clicked at its centre; other buttons are clicked 8 px from the left
        // edge at half height, where the indicator is.
        if (qobject_cast<QPushButton *>(b))
            QTest::mouseClick(b, Qt::LeftButton);
        else
            QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
    }
    QStringList Rows()
    {
        // Only the middle price is kept, with six decimals, in key order.
        return ReadRows(*database, QStringLiteral("SELECT CAST(DAT AS DATE) || ' ' || BANK || ' ' || DKOD || ' ' || "
                                                  "DKKOD || ' ' || CAST(KOZEP AS NUMERIC(18,6)) FROM ARFOLYAM "
                                                  "ORDER BY DAT, BANK, DKOD, DKKOD"));
    }

    TNoProxyEnvironment noProxy;
    QTemporaryDir iniDir;
    THttpStandIn server;
    std::unique_ptr<IZorvantSteps> steps;
    TZorvantMainForm *form = nullptr;
};

TEST_F(InteractiveRunTest, StoresExactlyTheTickedCurrencies)
{
    form = TqzForm::create<TZorvantMainForm>(*steps, iniDir.filePath(QStringLiteral("zorvant.ini")));
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    // If the form stopped on another page, its error text is printed.
    ASSERT_EQ(form->PageIndex(), TZorvantMainForm::pgWelcome) << form->ErrorText().toStdString();
    // Button 0 of the bank group chooses the central bank, as the combo text check confirms.
    Click(form->bank->Button(0));  // the central bank
    EXPECT_EQ(form->banks->currentText(), QStringLiteral("MNB   - Magyar Nemzeti Bank"));
    Click(form->NextButton);
    ASSERT_EQ(form->PageIndex(), TZorvantMainForm::pgSettings) << form->ErrorText().toStdString();

    // Every currency of the answer is listed, none ticked on a first run: the euro, the
    // dollar and the pound are ticked, then the pound unticked; the reversed rates asked for.
    ASSERT_EQ(form->ListView->topLevelItemCount(), 32);
    QMap<QString, QTreeWidgetItem *> items;
    for (int i = 0; i < form->ListView->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = form->ListView->topLevelItem(i);
        EXPECT_EQ(item->checkState(0), Qt::Unchecked) << item->text(0).toStdString();
        items[item->text(0)] = item;
    }
    for (const char *code : {"EUR", "USD", "GBP"}) {
        ASSERT_TRUE(items.contains(QString::fromLatin1(code))) << code;
        items[QString::fromLatin1(code)]->setCheckState(0, Qt::Checked);
    }
    // The pound is ticked and then unticked, so its final state is what must count.
    items[QStringLiteral("GBP")]->setCheckState(0, Qt::Unchecked);
    form->cbCreateReversedExchanges->setChecked(true);
    Click(form->NextButton);
    EXPECT_EQ(form->PageIndex(), TZorvantMainForm::pgFinished) << form->ErrorText().toStdString();
    // The seed row, today's EUR and USD rates and the reversed USD rate. There is no GBP row and
    // no cross row between USD and EUR.
    EXPECT_EQ(Rows(), (QStringList{QStringLiteral("2026-08-05 MNB EUR HUF 391.250000"),
                                   QStringLiteral("2026-09-18 MNB EUR HUF 363.470000"),
                                   QStringLiteral("2026-09-18 MNB HUF USD 0.003159"),
                                   QStringLiteral("2026-09-18 MNB USD HUF 316.530000")}));
}

} // namespace

namespace {

// Today's OTP file with the EUR row as given after its code (validity, unit, seven prices, version).
QByteArray OtpTodayWithEur(const QString &rest)
{
    // Replaces the whole EUR row after its code. In `rest`, %1 stands for today's dotted date and
    // is filled in before the row is inserted. If OtpToday's EUR line ever changes, nothing
    // matches and the file comes back unchanged.
    QByteArray file = OtpToday();
    const QString day = QDate::currentDate().toString(QStringLiteral("yyyy.MM.dd"));
    file.replace(QStringLiteral("EUR;%1 05:56;1;400,00;390,00;410,00;391,00;409,00;395,00;405,00;1").arg(day).toUtf8(),
                 QStringLiteral("EUR;%1").arg(rest.arg(day)).toUtf8());
    return file;
}

// Values that parse but cannot be rates, and files that break off, must each end the run with code
// 1. The error must carry the prefix and the detail, the earlier rows must stay intact, and no
// lock may remain.
TEST_F(ProgramRunTest, AnswersWithValuesThatCannotBeRatesStoreNothing)
{
    ServeSources(server, MnbCurrentFixture);
    QString errors;
    ASSERT_EQ(Run(Arguments(QStringLiteral("MNB"), false), errors), 0) << errors.toStdString();
    const QStringList before = Rows();
    const QString analysis = S("Hiba történt az árfolyamokat tartalmazó weboldal elemzése");
    const QString service = S("Hiba történt az árfolyamokat tartalmazó webservice elérése közben.");
    // A one-day history answer with a valid EUR rate and the given USD rate text.
    auto mnbDay = [](const QString &date, const QString &usd) {
        return MnbAnswer(QStringLiteral("<MNBExchangeRates><Day date=\"%1\"><Rate unit=\"1\" curr=\"EUR\">360,00</Rate>"
                                        "<Rate unit=\"1\" curr=\"USD\">%2</Rate></Day></MNBExchangeRates>").arg(date, usd),
                         QStringLiteral("GetExchangeRates"));
    };
    QByteArray cut = OtpToday();
    // lastIndexOf finds the USD row's last price and version; keeping 5 bytes from there leaves
    // "325,0", so the file ends inside that price, with no version and no line end.
    cut.truncate(cut.lastIndexOf("325,00;1") + 5);  // the USD row cut inside its last price
    struct Case { const char *what; QString bank; bool history; QByteArray method, path, body; QString entry, detail; };
    const Case cases[] = {
        {"OTP: a negative middle", "OTP", false, "GET", OtpPathToday().toUtf8(),
         OtpTodayWithEur(QStringLiteral("%1 05:56;1;-1,00;390,00;410,00;391,00;409,00;395,00;405,00;1")), analysis,
         S("Az OTP árfolyamtábla 1. sorában (EUR) a(z) '-1,00' ár negatív.")},
        {"OTP: a negative unit", "OTP", false, "GET", OtpPathToday().toUtf8(),
         OtpTodayWithEur(QStringLiteral("%1 05:56;-1;400,00;390,00;410,00;391,00;409,00;395,00;405,00;1")), analysis,
         S("Az OTP árfolyamtábla 1. sorában (EUR) az egység ('-1') nem 1 és 10000 közötti egész szám.")},
        {"OTP: cut inside a row", "OTP", false, "GET", OtpPathToday().toUtf8(), cut, analysis,
         S("Az OTP árfolyamtábla 2. sora csonka")},
        {"central bank history: a code in lower case", "MNB", true, "POST", MnbPath,
         MnbAnswer(QStringLiteral("<MNBExchangeRates><Day date=\"2026-09-17\"><Rate unit=\"1\" curr=\"usd\">320,00</Rate>"
                                  "</Day></MNBExchangeRates>"), QStringLiteral("GetExchangeRates")),
         service, S("'usd' nem érvényes devizakód")},
        {"central bank history: a rate in exponent notation", "MNB", true, "POST", MnbPath,
         mnbDay(QStringLiteral("2026-09-17"), QStringLiteral("1e-320")), service, S("A(z) USD árfolyama ('1e-320')")},
        {"central bank history: the zero date", "MNB", true, "POST", MnbPath,
         mnbDay(QStringLiteral("1899-12-30"), QStringLiteral("320,00")), service, S("1899-12-30")},
    };
    for (const Case &c : cases) {
        ServeSources(server, MnbCurrentFixture);
        server.Serve(c.method, c.path, TStandInAnswer::Ok(c.body, "text/xml"));
        EXPECT_EQ(Run(Arguments(c.bank, c.history), errors), 1) << c.what;
        EXPECT_TRUE(errors.startsWith(QStringLiteral("[Hibaüzenet sorszáma: 1]\n") + c.entry))
            << c.what << ": " << errors.toStdString();
        EXPECT_TRUE(errors.contains(c.detail)) << c.what << ": " << errors.toStdString();
        EXPECT_EQ(Rows(), before) << c.what;
        EXPECT_EQ(Locks(), QStringList{QStringLiteral("0 0")}) << c.what;
    }
}

// A silent OTP run refuses a file dated yesterday: exit code 1, the not-stored text quoting the
// file's date and time, and no change to the table. The download layer alone returns such rates
// marked as not current, so the refusal here comes from the run itself.
TEST_F(ProgramRunTest, AnOtpFileOfAnotherDayIsNoSuccess)
{
    ServeSources(server, MnbCurrentFixture);
    QString errors;
    ASSERT_EQ(Run(Arguments(QStringLiteral("MNB"), false), errors), 0) << errors.toStdString();
    const QStringList before = Rows();
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy.MM.dd"));
    const QString yesterday = QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy.MM.dd"));
    // Every occurrence of today's date in the body becomes yesterday's, so both rows carry it; the
    // path still uses today's date, because that is the file the program requests.
    server.Serve("GET", OtpPathToday().toUtf8(),
                 TStandInAnswer::Ok(QString::fromUtf8(OtpToday()).replace(today, yesterday).toUtf8(), "text/csv"));
    EXPECT_EQ(Run(Arguments(QStringLiteral("OTP"), false), errors), 1);
    EXPECT_TRUE(errors.startsWith(S("[Hibaüzenet sorszáma: 1]\nAz árfolyamok nem kerültek tárolásra")))
        << errors.toStdString();
    EXPECT_TRUE(errors.contains(S("A letöltött árfolyamok dátuma: ") + yesterday + QStringLiteral(" 05:56")))
        << errors.toStdString();
    EXPECT_EQ(Rows(), before);
    EXPECT_EQ(Locks(), QStringList{QStringLiteral("0 0")});
}

} // namespace
