/*
 * Tests the rate download layer without the program around it. Each test writes a zorvant.ini
 * whose web addresses all point at one loopback server and loads it with LoadRateSourceAddresses.
 * It then serves a recorded or built document at the path a source requests and calls
 * FetchCurrentRates or FetchHistoryRates. The checks cover the result's rate lists, its Errors
 * entries and the messages passed to ShowMessage. The fixture's options are reused across calls
 * inside a test, so each step must set every field it depends on before calling. A last test
 * checks the dotted-date conversion and the writing of the work file on their own.
 */
#include "wizard/ZorvantDownload.h"

#include "rates/RateSourceAddresses.h"
#include "platform/rtl/rtlFolders.h"
#include "tests/rates/ratesTestSupport.h"
#include "tests/support/httpStandIn.h"
#include "tests/support/testCoreApp.h"
#include "tests/support/webFixtures.h"
#include "tests/support/zvQtPrinters.h"
#include "tests/wizard/rateDocuments.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Shorthand for QString::fromUtf8, used for every expected text that has accented letters.
const QString S(const char *utf8) { return QString::fromUtf8(utf8); }

// Holds the temporary folder for the ini, the loopback server every address points to, and
// download options whose messages are collected into Messages.
class DownloadTest : public ::testing::Test
{
protected:
    // The ini is written with CRLF line ends and the same base for all four addresses, so every
    // source's request lands on `server`, whatever its path. ShowMessage records each message with
    // a W: prefix for warnings and E: otherwise, which lets tests compare Messages exactly.
    void SetUp() override
    {
        EnsureCoreApplication();
        ASSERT_TRUE(dir.isValid());
        const QString ini = dir.filePath(QStringLiteral("zorvant.ini"));
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray base = server.BaseUrl().toUtf8();
        f.write("[Web Addresses]\r\nMNBService=" + base + "\r\nECBRates=" + base + "\r\nECBDataService=" + base +
                "\r\nOTPDownload=" + base + "\r\n");
        f.close();
        // Runs only after close, because the file's buffered content is written out at close;
        // loading earlier could read an incomplete ini.
        LoadRateSourceAddresses(ini);
        options.ShowMessage = [this](const QString &text, bool warning) { Messages << (warning ? "W:" : "E:") + text; };
        // The silent-answer case of the faults test ends only when this timeout passes, so 1.5 s
        // keeps that case short.
        options.TimeoutMs = 1500;
    }
    // Drops the addresses loaded in SetUp and the per-case ones set by the faults test, so no
    // later test reaches a server that no longer exists.
    void TearDown() override { ResetRateSourceAddresses(); }

    TNoProxyEnvironment noProxy;
    QTemporaryDir dir;
    THttpStandIn server;
    TZorvantDownloadOptions options;
    // Each ShowMessage call as "W:" or "E:" plus its text; tests expect it to stay empty unless a
    // warning is what they check.
    QStringList Messages;
};

// Five downloads run in sequence on one fixture. Each step re-serves its path and sets Source, and
// later steps inherit Currencies and dates from earlier ones unless they overwrite them.
TEST_F(DownloadTest, RecordedDocumentsOfEverySourceGiveRates)
{
    server.Serve("POST", "/arfolyamok.asmx",
                 TStandInAnswer::Ok(ReadFixtureFile("rates/mnb/GetCurrentExchangeRates_2026-09-18_soap11_envelope.xml"),
                                    "text/xml; charset=utf-8"));
    // A current-rates run whose rows end up in Objects; requiring more than 20 rows shows the
    // recorded answer was parsed, not merely accepted.
    options.Source = 0;
    TZorvantDownloadResult mnb = FetchCurrentRates(options);
    EXPECT_EQ(mnb.Errors, QStringList());
    ASSERT_TRUE(mnb.Objects);
    EXPECT_GT(mnb.Objects->ListCount(), 20);

    server.Serve("GET", "/stats/eurofxref/eurofxref-daily.xml",
                 TStandInAnswer::Ok(ReadFixtureFile("rates/ecb-daily/eurofxref-daily_2024-02-27.xml"), "text/xml"));
    // With Source 8, the result fills ECB with one entry per currency of the recorded daily file
    // (30 here), RateTime stays 0, and the body is also left in the private work file.
    options.Source = 8;
    TZorvantDownloadResult ecb = FetchCurrentRates(options);
    EXPECT_EQ(ecb.Errors, QStringList());
    ASSERT_EQ(ecb.ECB.size(), 30u);
    EXPECT_EQ(ecb.RateTime, 0);
    // Same work file name and folder as the one the last test of this file checks for links.
    EXPECT_TRUE(QFileInfo(PrivateTempDir() + QStringLiteral("zorvant.tmp")).exists());

    // The recorded OTP file is not today's: its rates come, marked as not current.
    QString otpUrl;
    // The OTP path is built by the code under test, so the server serves whatever GetOTPUrl
    // returns, fully encoded so it matches the request path byte for byte.
    GetOTPUrl(otpUrl);
    server.Serve("GET", QUrl(otpUrl).path(QUrl::FullyEncoded).toUtf8(),
                 TStandInAnswer::Ok(ReadFixtureFile("rates/otp/otp_csv_EXCERPT_header-and-one-row_2019-12-02.csv"),
                                    "text/csv"));
    options.Source = 1;
    TZorvantDownloadResult otp = FetchCurrentRates(options);
    EXPECT_EQ(otp.Errors, QStringList());
    ASSERT_EQ(otp.OTP.size(), 1u);
    EXPECT_EQ(otp.OTP[0]->Code, QStringLiteral("EUR"));
    // RatesCurrent is false because the file's validity date is not today; RateDateText keeps the
    // date and time as the file writes them.
    EXPECT_FALSE(otp.RatesCurrent);
    EXPECT_EQ(otp.RateDateText, QStringLiteral("2019.12.02 05:56"));

    // ECB history asks for the forint and the chosen codes over the period.
    server.Serve("GET", "/service/data/EXR/D.HUF+USD.EUR.SP00.A", TStandInAnswer::Ok(SdmxAnswer(), "text/xml"));
    options.Source = 8;
    // The codes are given in mixed case and the forint is among them. The served path is
    // D.HUF+USD, so the request matches only if the codes are upper-cased and joined with '+', the
    // forint comes first, and it appears once even though it is both chosen and added.
    options.Currencies = {QStringLiteral("usd"), QStringLiteral("HUF")};
    // The from date has a trailing dot; the query check below shows both dates reach the service
    // in ISO form.
    options.FromDateText = QStringLiteral("2026.01.05.");
    options.ToDateText = QStringLiteral("2026.01.06");
    TZorvantDownloadResult history = FetchHistoryRates(options);
    EXPECT_EQ(history.Errors, QStringList());
    EXPECT_EQ(history.ECBHistory.size(), 4u);
    EXPECT_EQ(server.LastRequest().Query, QByteArray("startPeriod=2026-01-05&endPeriod=2026-01-06"));
    // Neither history nor current download warned, so nothing reached ShowMessage.
    EXPECT_TRUE(Messages.isEmpty());

    // The central bank's history: the period and the codes go to the service.
    server.Serve("POST", "/arfolyamok.asmx",
                 TStandInAnswer::Ok(ReadFixtureFile("rates/mnb/GetExchangeRates_all-currencies_2025-03-24_to_2025-03-28_envelope.xml"),
                                    "text/xml; charset=utf-8"));
    options.Source = 0;
    // Lower-case codes reach the central bank's service upper-cased and comma-joined, as the body
    // check shows: eur and USD become EUR,USD.
    options.Currencies = {QStringLiteral("eur"), QStringLiteral("USD")};
    options.FromDateText = QStringLiteral("2025.03.24");
    options.ToDateText = QStringLiteral("2025.03.28");
    TZorvantDownloadResult mnbHistory = FetchHistoryRates(options);
    EXPECT_EQ(mnbHistory.Errors, QStringList());
    ASSERT_TRUE(mnbHistory.Objects);
    EXPECT_GT(mnbHistory.Objects->ListCount(), 100);
    // LastRequest holds the request just made, so Body is the SOAP request of this history call.
    const QByteArray body = server.LastRequest().Body;
    EXPECT_TRUE(body.contains("EUR,USD")) << body.constData();
    EXPECT_TRUE(body.contains("2025-03-24")) << body.constData();
}

// Each fault must give exactly one error entry and no rates. The entry's start tells which kind of
// failure occurred: a failing web service call (`service`), a page that could not be opened
// (`open`), or a document that was read but not understood (`analysis`).
TEST_F(DownloadTest, FaultsBecomeHungarianErrorEntries)
{
    const QString analysis = S("Hiba történt az árfolyamokat tartalmazó weboldal elemzése");
    const QString open = S("Hiba történt a weboldal megnyitása közben:");
    const QString service = S("Hiba történt az árfolyamokat tartalmazó webservice elérése közben.");
    const QByteArray daily = "/stats/eurofxref/eurofxref-daily.xml";
    const QByteArray good = ReadFixtureFile("rates/ecb-daily/eurofxref-daily_2024-02-27.xml");
    TStandInAnswer truncated = TStandInAnswer::Ok(good, "text/xml");
    truncated.Action = TStandInAction::CloseEarly;
    TStandInAnswer silent = TStandInAnswer::Ok(good, "text/xml");
    silent.Action = TStandInAction::Silent;
    // `start` is the prefix the single error must begin with; `what` only labels failure output.
    struct Case { const char *what; int source; QByteArray method, path; TStandInAnswer answer; QString start; };
    const Case cases[] = {
        {"SOAP fault with 500", 0, "POST", "/arfolyamok.asmx", TStandInAnswer::WithStatus(500, MnbFault(), "text/xml"), service},
        {"MNB answer without rates", 0, "POST", "/arfolyamok.asmx",
         TStandInAnswer::Ok(MnbAnswer(QStringLiteral("<MNBCurrentExchangeRates/>")), "text/xml"), service},
        {"MNB malformed XML", 0, "POST", "/arfolyamok.asmx", TStandInAnswer::Ok("<s:Envelope><s:Bo", "text/xml"), service},
        {"404", 8, "GET", "/elsewhere", TStandInAnswer::Ok(good, "text/xml"), open},
        {"timeout", 8, "GET", daily, silent, open},
        {"truncated body", 8, "GET", daily, truncated, open},
        {"malformed XML", 8, "GET", daily, TStandInAnswer::Ok("<gesmes:Envelope><Cube", "text/xml"), analysis},
        {"daily file without the forint", 8, "GET", daily,
         TStandInAnswer::Ok("<?xml version=\"1.0\"?><gesmes:Envelope xmlns:gesmes=\"http://www.gesmes.org/xml/2002-08-01\" "
                            "xmlns=\"http://www.ecb.int/vocabulary/2002-08-01/eurofxref\"><gesmes:subject>R</gesmes:subject>"
                            "<Cube><Cube time=\"2026-01-05\"><Cube currency=\"USD\" rate=\"1.08\"/></Cube></Cube>"
                            "</gesmes:Envelope>", "text/xml"), analysis},
        {"OTP file without rows", 1, "GET", "", TStandInAnswer::Ok("title\r\n", "text/csv"), analysis},
    };
    // The "404" case serves only /elsewhere, so the daily path the run asks for has no answer
    // registered. The OTP case leaves its path empty because the real one is computed inside the
    // loop.
    for (const Case &c : cases) {
        THttpStandIn fresh;  // one server per case: a silent answer keeps its connection
        // All three bases point at the fresh server, so from here on the fixture's own server is
        // no longer reached in this test.
        ASSERT_TRUE(SetMNBServiceBase(fresh.BaseUrl()));
        ASSERT_TRUE(SetECBRatesBase(fresh.BaseUrl()));
        ASSERT_TRUE(SetOTPDownloadBase(fresh.BaseUrl()));
        QByteArray path = c.path;
        // The OTP path depends on the base just set, so it is asked for only after the Set calls.
        if (c.source == 1) {
            QString url;
            GetOTPUrl(url);
            path = QUrl(url).path(QUrl::FullyEncoded).toUtf8();
        }
        fresh.Serve(c.method, path, c.answer);
        options.Source = c.source;
        const TZorvantDownloadResult r = FetchCurrentRates(options);
        ASSERT_EQ(r.Errors.size(), 1) << c.what;
        EXPECT_TRUE(r.Errors[0].startsWith(c.start)) << c.what << ": " << r.Errors[0].toStdString();
        // A failed run leaves both the ECB and the OTP lists empty, even for a truncated body
        // whose start was valid XML.
        EXPECT_TRUE(r.ECB.empty() && r.OTP.empty()) << c.what;
        // Only `open` failures add the list of possible remedies to the entry.
        if (c.start == open) {
            EXPECT_TRUE(r.Errors[0].contains(S("Lehetséges megoldások:"))) << c.what;
        }
    }
    // Faults go into Errors only; none passes through ShowMessage.
    EXPECT_TRUE(Messages.isEmpty());
}

// The EUR row has a middle price but every buy and sell cell empty, so the run, with the fixture's
// RateType, finds nothing to store. The result holds only ZorvantNoRatesText, and the same text is
// shown once as a warning.
TEST_F(DownloadTest, OtpRowsWithoutTheChosenPricesGiveTheNoRatesWarning)
{
    QString url;
    GetOTPUrl(url);
    server.Serve("GET", QUrl(url).path(QUrl::FullyEncoded).toUtf8(),
                 TStandInAnswer::Ok(S("Név;Érvényesség;Egység;Közép;Valuta vételi;Valuta eladási;Csekk vételi;"
                                      "Csekk eladási;Deviza vételi;Deviza eladási;Verzió\r\n"
                                      "EUR;2019.12.02 05:56;1;334,64;;;;;;;1\r\n").toUtf8(), "text/csv"));
    options.Source = 1;
    const TZorvantDownloadResult r = FetchCurrentRates(options);
    EXPECT_EQ(r.Errors, QStringList{ZorvantNoRatesText()});
    EXPECT_EQ(Messages, QStringList{QStringLiteral("W:") + ZorvantNoRatesText()});
}

// Today's OTP file with the EUR row's cheque buy price as given.
QByteArray OtpTodayWithCheque(const char *chequeBuy)
{
    // Uses the file's dotted date form for today so that the validity cell makes the rates
    // current. chequeBuy fills the seventh cell, the cheque buy column, through %2, so any text
    // fits, including non-numbers.
    const QString day = QDate::currentDate().toString(QStringLiteral("yyyy.MM.dd"));
    return S("Név;Érvényesség;Egység;Közép;Valuta vételi;Valuta eladási;Csekk vételi;Csekk eladási;"
             "Deviza vételi;Deviza eladási;Verzió\r\n"
             "EUR;%1 05:56;1;400,00;390,00;410,00;%2;409,00;395,00;405,00;1\r\n")
        .arg(day, QString::fromUtf8(chequeBuy))
        .toUtf8();
}

// Each refused answer must yield one error that starts with the general prefix and contains a
// detail naming the row, the value or the date at fault; no rate may be kept in OTP or Objects.
TEST_F(DownloadTest, RefusedAnswersNameWhatWasWrong)
{
    const QString analysis = S("Hiba történt az árfolyamokat tartalmazó weboldal elemzése");
    const QString service = S("Hiba történt az árfolyamokat tartalmazó webservice elérése közben.");
    QString otpUrl;
    GetOTPUrl(otpUrl);
    const QByteArray otpPath = QUrl(otpUrl).path(QUrl::FullyEncoded).toUtf8();
    const QString usd = QStringLiteral("<MNBCurrentExchangeRates><Day date=\"%1\"><Rate unit=\"1\" curr=\"USD\">%2</Rate>"
                                       "</Day></MNBCurrentExchangeRates>");
    QByteArray cp1250 = OtpTodayWithCheque("391,00");
    // The two UTF-8 bytes of é become one byte, which leaves the file invalid as UTF-8; the run
    // must refuse it, not read it in another encoding.
    cp1250.replace("\xC3\xA9", "\xE9");  // "é" in code page 1250
    struct Case { const char *what; int source, rateType; QByteArray method, path, body; QString start, detail; };
    const Case cases[] = {
        {"OTP file in code page 1250", 1, 0, "GET", otpPath, cp1250, analysis,
         S("A letöltött állomány nem érvényes UTF-8 kódolású szöveg.")},
        {"OTP cheque price no number, cheque run", 1, 2, "GET", otpPath, OtpTodayWithCheque("n.a."), analysis,
         S("Az OTP árfolyamtábla 1. sorában (EUR) a(z) 'n.a.' ár nem érvényes szám.")},
        {"OTP cheque price below 0, cheque run", 1, 2, "GET", otpPath, OtpTodayWithCheque("-1,00"), analysis,
         S("Az OTP árfolyamtábla 1. sorában (EUR) a(z) '-1,00' ár negatív.")},
        {"central bank rate in exponent notation", 0, 0, "POST", "/arfolyamok.asmx",
         MnbAnswer(usd.arg(QStringLiteral("2026-01-05"), QStringLiteral("1e2"))), service, S("A(z) USD árfolyama ('1e2')")},
        {"central bank day on the zero date", 0, 0, "POST", "/arfolyamok.asmx",
         MnbAnswer(usd.arg(QStringLiteral("1899-12-30"), QStringLiteral("330,50"))), service,
         QStringLiteral("1899-12-30")},
    };
    for (const Case &c : cases) {
        // Every body is served as text/plain, so the content type does not steer which parser
        // reads it.
        server.Serve(c.method, c.path, TStandInAnswer::Ok(c.body, "text/plain"));
        options.Source = c.source;
        // RateType is set for each case, since the cheque cases need 2. The loop leaves it at the
        // last case's value, so the check after the loop sets it again.
        options.RateType = c.rateType;
        const TZorvantDownloadResult r = FetchCurrentRates(options);
        ASSERT_EQ(r.Errors.size(), 1) << c.what;
        EXPECT_TRUE(r.Errors[0].startsWith(c.start)) << c.what << ": " << r.Errors[0].toStdString();
        EXPECT_TRUE(r.Errors[0].contains(c.detail)) << c.what << ": " << r.Errors[0].toStdString();
        // After a refusal Objects may be absent or empty; either way no row may survive.
        EXPECT_TRUE(r.OTP.empty() && (!r.Objects || r.Objects->ListCount() == 0)) << c.what;
    }

    // A cell the run does not store is no error: a transfer-rate run reads the same file.
    server.Serve("GET", otpPath, TStandInAnswer::Ok(OtpTodayWithCheque("n.a."), "text/csv"));
    options.Source = 1;
    options.RateType = 0;
    const TZorvantDownloadResult transfer = FetchCurrentRates(options);
    EXPECT_EQ(transfer.Errors, QStringList());
    ASSERT_EQ(transfer.OTP.size(), 1u);
    EXPECT_DOUBLE_EQ(transfer.OTP[0]->CurrencySale, 405.0);
    EXPECT_TRUE(transfer.RatesCurrent);
}

// A failed history open must name the requested address between CRLF blank lines right after the
// prefix. ECBHistoryUrl is given the forint joined before the one chosen code and the ISO dates,
// so the expected text matches the request exactly.
TEST_F(DownloadTest, TheEcbHistoryOpenErrorNamesTheAddress)
{
    server.Serve("GET", "/service/data/EXR/D.HUF+USD.EUR.SP00.A", TStandInAnswer::WithStatus(404, "No results found."));
    options.Source = 8;
    options.Currencies = {QStringLiteral("USD")};
    options.FromDateText = QStringLiteral("2026.01.05");
    options.ToDateText = QStringLiteral("2026.01.06");
    const TZorvantDownloadResult r = FetchHistoryRates(options);
    const QString address = ECBHistoryUrl(QStringLiteral("HUF+USD"), QStringLiteral("2026-01-05"), QStringLiteral("2026-01-06"));
    ASSERT_EQ(r.Errors.size(), 1);
    EXPECT_TRUE(r.Errors[0].startsWith(S("Hiba történt a weboldal megnyitása közben:\r\n\r\n") + address + "\r\n\r\n"))
        << r.Errors[0].toStdString();
}

// Runs without the fixture. DotDateToIsoDate trims surrounding spaces and a trailing dot and turns
// the dots into dashes. It throws EConvertError for a day the month lacks, such as 30 February.
TEST(DownloadRules, DotDateAndWorkFile)
{
    EXPECT_EQ(DotDateToIsoDate(QStringLiteral(" 2026.03.01. ")), QStringLiteral("2026-03-01"));
    EXPECT_THROW(DotDateToIsoDate(QStringLiteral("2026.02.30")), EConvertError);
    // A link planted where the work file goes is removed, never followed.
    const QString path = PrivateTempDir() + QStringLiteral("zorvant.tmp");
    QTemporaryDir other;
    const QString target = other.filePath(QStringLiteral("victim"));
    // Removes any earlier work file so that the link can be created at that path.
    QFile::remove(path);
    ASSERT_TRUE(QFile::link(target, path));
    // The write must replace the link itself: the link's target is never created, and the path
    // ends up as a plain file.
    WriteZorvantWorkFile("body");
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_FALSE(QFileInfo(path).isSymLink());
}

} // namespace
