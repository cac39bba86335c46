/*
 * Tests how exchange rates are stored in the ARFOLYAM table, together with the rules underneath:
 * workday dating, code lists, the SQL number form, row building, price choice by rate type and
 * connect error texts. StoringTest gives each test a database whose bookkeeping currency is EUR
 * and which holds a zero-date row that a finished current-rates store removes. Options builds a
 * silent central-bank run that asks for cross and reversed rows. A storing lock makes runs on one
 * database take turns. OtherRun opens a second connection, so tests can check whether the lock is
 * free or make a run wait for it.
 */
#include "wizard/ZorvantDbSteps.h"
#include "wizard/ZorvantStoring.h"

#include "tests/database/dbConnectionTestSupport.h"
#include "tests/support/zvQtPrinters.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include <latch>
#include <string>
#include <thread>
#include <vector>

namespace {

// EncodeDate gives whole days as integer TDateTime values, so adding a fraction adds a time of
// day.
TDateTime D(int y, int m, int d) { return EncodeDate(y, m, d); }

// Builds one MNB-sourced rate; the helper takes sell, buy, middle, while FillWithData is handed
// buy before sell.
std::unique_ptr<TCurrencyObject> Rate(const char *code, TDateTime day, double sell, double buy, double middle)
{
    auto o = std::make_unique<TCurrencyObject>();
    o->FillWithData(QString::fromUtf8(code), QString(), QStringLiteral("MNB"), day, 1, buy, sell, middle);
    return o;
}

class StoringTest : public TConnectedDatabaseTest<>
{
protected:
    QString DatabaseName() const override { return QStringLiteral("storing"); }
    void PrepareDatabase(TFbTestDatabase &d) override
    {
        // KONYVDEV makes EUR the bookkeeping currency, which decides the cross and reversed rows;
        // the 1899-12-30 row sits at TDateTime zero, the day a finished current-rates store
        // deletes.
        d.LoadBusinessTables(true);
        d.Execute({QStringLiteral("UPDATE CNFKOZOS SET KONYVDEV = 'EUR'"),
                   QStringLiteral("INSERT INTO ARFOLYAM (DAT, BANK, DKOD, DKKOD, ELAD, VESZ, KOZEP) "
                                  "VALUES ('1899.12.30', 'XX', 'EUR', 'HUF', 1, 1, 1)")});
    }
    // "day bank code counter sell buy middle", in key order.
    QStringList Rows()
    {
        return ReadRows(*database, QStringLiteral("SELECT CAST(DAT AS DATE) || ' ' || BANK || ' ' || DKOD || ' ' || "
                                                  "DKKOD || ' ' || CAST(ELAD AS NUMERIC(18,6)) || ' ' || "
                                                  "CAST(VESZ AS NUMERIC(18,6)) || ' ' || CAST(KOZEP AS NUMERIC(18,6)) "
                                                  "FROM ARFOLYAM ORDER BY DAT, BANK, DKOD, DKKOD"));
    }
    // Silent runs store under the source's code even though BankCode is set, as the expected MNB
    // rows show; Today is fixed on a Monday, so no store depends on the real date.
    TZorvantStoreOptions Options(bool silent)
    {
        TZorvantStoreOptions o;
        o.SourceCode = QStringLiteral("MNB");
        o.SourceName = QStringLiteral("Magyar Nemzeti Bank");
        o.Silent = silent;
        o.BankCode = QStringLiteral("K&H");
        o.Cross = true;
        o.Reversed = true;
        o.Today = D(2026, 8, 10);
        return o;
    }
    // A second connection to the test database, as another run's.
    std::unique_ptr<TTestDatabase> OtherRun()
    {
        // The second connection reuses the fixture database's hooks and settings and stands for a
        // separate run.
        auto run = std::make_unique<TTestDatabase>();
        InitThroughHooks(*run, *database, *settings);
        run->SetConnected(true);
        return run;
    }
    // Whether another run gets the storing lock within a second.
    bool StoringLockFree()
    {
        const auto run = OtherRun();
        try {
            // Waits at most one second; the lock is given back when it leaves scope.
            TZorvantStoringLock lock(*run, 1);
            return true;
        } catch (const Exception &) {
            return false;
        }
    }
    QStringList Locks()
    {
        return ReadRows(*database, QStringLiteral("SELECT (SELECT COUNT(*) FROM LOCKUSER) || ' ' || "
                                                  "(SELECT COUNT(*) FROM LOCK) FROM RDB$DATABASE"));
    }
    // The rate loaded with the business tables; no store in these tests touches its day.
    const QString seedRow = QStringLiteral("2026-08-05 MNB EUR HUF 391.250000 391.250000 391.250000");
};

TEST_F(StoringTest, ListsBanksAndCurrenciesAndEnsuresTheBank)
{
    // Each bank line is its code padded to six characters, a dash and its name, in code order.
    EXPECT_EQ(LoadBanks(db), (QStringList{QStringLiteral("K&H   - K&H Bank"), QStringLiteral("MNB   - Magyar Nemzeti Bank"),
                                         QStringLiteral("OTP   - OTP Bank")}));
    // Sorting works on the stored codes, so 'jpy' comes after the upper-case codes yet is listed
    // as JPY, while 'huf' is dropped just like HUF.
    database->Execute({QStringLiteral("INSERT INTO DEVIZA (KOD, NEV, TIZ) VALUES ('usd2', 'x', 2)"),
                       QStringLiteral("INSERT INTO DEVIZA (KOD, NEV, TIZ) VALUES ('huf', 'x', 2)"),
                       QStringLiteral("INSERT INTO DEVIZA (KOD, NEV, TIZ) VALUES ('jpy', 'x', 2)")});
    // CHF is excluded by its flag, ARANY and usd2 are not three letters, huf is the forint.
    EXPECT_EQ(LoadCurrencies(db), (QStringList{QStringLiteral("EUR"), QStringLiteral("GBP"), QStringLiteral("USD"),
                                              QStringLiteral("JPY")}));  // "jpy" sorts after the capitals
    // EnsureBank only adds a missing bank, so the second call with another name keeps the first
    // name.
    EnsureBank(db, QStringLiteral("EKB"), QStringLiteral("Európai Központi Bank"));
    EnsureBank(db, QStringLiteral("EKB"), QStringLiteral("other"));
    EXPECT_EQ(ReadRows(*database, QStringLiteral("SELECT NEV FROM VHELY WHERE KOD = 'EKB'")),
              QStringList{QString::fromUtf8("Európai Központi Bank")});
}

TEST_F(StoringTest, CurrentRatesGiveOrdinaryCrossAndReversedRowsOnTheNextWorkingDay)
{
    // A Saturday rate is dated to the following Monday, which is also the day set in Options.
    TCurrencyObjectList objects;
    // Dated Saturday: stored on Monday.
    objects.AddCurrency(Rate("EUR", D(2026, 8, 8), 401, 399, 400));
    objects.AddCurrency(Rate("USD", D(2026, 8, 8), 321, 319, 320));
    objects.AddCurrency(Rate("JPY", D(2026, 8, 8), 2.1, 2.0, 2.05));  // not in DEVIZA
    const QList<TZorvantRate> rates = ZorvantObjectRates(&objects);
    QList<int> lines;
    StoreCurrentRates(db, Options(true), rates, [&](int line, bool running) { lines << (running ? line : -line); });
    // Worked values: HUF USD is 1 / 320 = 0.003125 and USD EUR is 320 / 400 = 0.8 in all three
    // columns, from the middle rates; EUR as bookkeeping currency gets no HUF EUR row, and JPY is
    // skipped.
    const QStringList expected{
        seedRow,
        QStringLiteral("2026-08-10 MNB EUR HUF 401.000000 399.000000 400.000000"),
        QStringLiteral("2026-08-10 MNB HUF USD 0.003125 0.003125 0.003125"),
        QStringLiteral("2026-08-10 MNB USD EUR 0.800000 0.800000 0.800000"),
        QStringLiteral("2026-08-10 MNB USD HUF 321.000000 319.000000 320.000000"),
    };
    EXPECT_EQ(Rows(), expected);  // the zero-date row is gone
    EXPECT_EQ(lines, (QList<int>{2, -2, 3, -3, 4, -4, 5}));
    // The store created the forint's DEVIZA row; ReadRows joins a row's columns with '|'.
    EXPECT_EQ(ReadRows(*database, QStringLiteral("SELECT NEV, TIZ FROM DEVIZA WHERE KOD = 'HUF'")),
              QStringList{QStringLiteral("Magyar forint|2")});

    // The same rates again change nothing.
    StoreCurrentRates(db, Options(true), rates);
    EXPECT_EQ(Rows(), expected);
    // After disconnecting, both lock tables are empty.
    db.SetConnected(false);
    EXPECT_EQ(ReadRows(*database, QStringLiteral("SELECT (SELECT COUNT(*) FROM LOCKUSER) || ' ' || "
                                                 "(SELECT COUNT(*) FROM LOCK) FROM RDB$DATABASE")),
              QStringList{QStringLiteral("0 0")});
}

TEST_F(StoringTest, InteractiveRunStoresTickedCodesLiterallyUnderTheChosenBank)
{
    TCurrencyObjectList objects;
    // A quote inside a code is stored as it stands, so codes reach the database as values and not
    // as SQL text.
    objects.AddCurrency(Rate("O'K", D(2026, 8, 10), 2, 2, 2));
    objects.AddCurrency(Rate("X');DELETE FROM ARFOLYAM;--", D(2026, 8, 10), 3, 3, 3));
    // An interactive run stores only the ticked codes, under the chosen bank code instead of the
    // source's, and creates missing currencies.
    TZorvantStoreOptions o = Options(false);
    o.TickedCodes = {QStringLiteral("O'K"), QStringLiteral("X');DELETE FROM ARFOLYAM;--")};
    o.CreateCurrencies = true;
    StoreCurrentRates(db, o, ZorvantObjectRates(&objects));
    // O'K gets its own row and its reversed row 1 / 2 = 0.5; the second ticked code leaves no row
    // and the other rows stay.
    EXPECT_EQ(Rows(), (QStringList{seedRow, QStringLiteral("2026-08-10 K&H HUF O'K 0.500000 0.500000 0.500000"),
                                   QStringLiteral("2026-08-10 K&H O'K HUF 2.000000 2.000000 2.000000")}));
    // The created currency is named with its code in lower case; the SQL literal doubles the
    // quote.
    EXPECT_EQ(ReadRows(*database, QStringLiteral("SELECT NEV FROM DEVIZA WHERE KOD = 'O''K'")),
              QStringList{QStringLiteral("o'k")});

    // A code the table cannot hold is refused by the database; no row changes.
    const QStringList before = Rows();
    // This code raises EDatabaseError whether or not currencies are created, and the rows stay as
    // before.
    TCurrencyObjectList hostile;
    hostile.AddCurrency(Rate("EUR' OR '1'='1", D(2026, 8, 11), 2, 2, 2));
    o.TickedCodes = {QStringLiteral("EUR' OR '1'='1")};
    EXPECT_THROW(StoreCurrentRates(db, o, ZorvantObjectRates(&hostile)), EDatabaseError);
    o.CreateCurrencies = false;
    EXPECT_THROW(StoreCurrentRates(db, o, ZorvantObjectRates(&hostile)), EDatabaseError);
    EXPECT_EQ(Rows(), before);
}

TEST_F(StoringTest, HistoryKeepsTheNewestRateOfAStoredDayAndSkipsZeroDates)
{
    // Held on the heap because StoreHistoryRates takes the list through a unique_ptr reference.
    auto objects = std::make_unique<TCurrencyObjectList>();
    // Newest first, as the service answers: Saturday's rates move onto Monday and must not replace Monday's.
    objects->AddCurrency(Rate("USD", D(2026, 8, 10), 325, 325, 325));
    objects->AddCurrency(Rate("EUR", D(2026, 8, 10), 400, 400, 400));
    objects->AddCurrency(Rate("USD", D(2026, 8, 8), 330, 330, 330));
    objects->AddCurrency(Rate("EUR", D(2026, 8, 8), 410, 410, 410));
    // 20 August is a holiday: stored on the 21st.
    objects->AddCurrency(Rate("USD", D(2026, 8, 20) + 0.5, 310, 310, 310));
    // A rate at TDateTime zero is skipped, not stored.
    objects->AddCurrency(Rate("USD", 0, 300, 300, 300));
    TZorvantStoreOptions o = Options(true);
    o.BankCode.clear();  // silent run without a chosen bank: the source's code
    TEKBCurrencyHistoryRecordList none;
    // In history HUF EUR = 1 / 400 = 0.0025 is kept, unlike in the current step; USD EUR is 325 /
    // 400 = 0.8125 and HUF USD is 1 / 325 = 0.003077, and the holiday rate with half a day's time
    // lands on the next working day.
    StoreHistoryRates(db, o, 0, objects, none);
    const QStringList expected{
        seedRow,
        QStringLiteral("2026-08-10 MNB EUR HUF 400.000000 400.000000 400.000000"),
        QStringLiteral("2026-08-10 MNB HUF EUR 0.002500 0.002500 0.002500"),
        QStringLiteral("2026-08-10 MNB HUF USD 0.003077 0.003077 0.003077"),
        QStringLiteral("2026-08-10 MNB USD EUR 0.812500 0.812500 0.812500"),
        QStringLiteral("2026-08-10 MNB USD HUF 325.000000 325.000000 325.000000"),
        QStringLiteral("2026-08-21 MNB HUF USD 0.003226 0.003226 0.003226"),
        QStringLiteral("2026-08-21 MNB USD HUF 310.000000 310.000000 310.000000"),
    };
    EXPECT_EQ(Rows(), expected);
    // A second run with the same list gives the same rows.
    StoreHistoryRates(db, o, 0, objects, none);
    EXPECT_EQ(Rows(), expected);
}

TEST_F(StoringTest, EcbHistoryIsStoredFromItsRecords)
{
    // Each record carries a valid day, a code and a price; no list of rate objects is passed in.
    TEKBCurrencyHistoryRecordList records;
    for (auto [code, price] : {std::pair{"USD", 350.5}, std::pair{"EUR", 390.0}}) {
        auto r = std::make_unique<TEKBCurrencyHistoryRecord>();
        r->Valid = D(2026, 8, 7);
        r->Code = QString::fromLatin1(code);
        r->Price = price;
        records.push_back(std::move(r));
    }
    // objects starts empty, and StoreHistoryRates fills it, as the assertion after the call
    // checks.
    std::unique_ptr<TCurrencyObjectList> objects;
    TZorvantStoreOptions o = Options(true);
    o.SourceCode = QStringLiteral("EKB");
    o.SourceName = QString::fromUtf8("Európai Központi Bank");
    o.BankCode.clear();
    // Without reversed rows only the two forint rows and the USD EUR cross row are made: 350.5 /
    // 390 = 0.898718, all on the Friday itself.
    o.Reversed = false;
    StoreHistoryRates(db, o, 8, objects, records);
    ASSERT_TRUE(objects);
    EXPECT_EQ(Rows(), (QStringList{seedRow, QStringLiteral("2026-08-07 EKB EUR HUF 390.000000 390.000000 390.000000"),
                                   QStringLiteral("2026-08-07 EKB USD EUR 0.898718 0.898718 0.898718"),
                                   QStringLiteral("2026-08-07 EKB USD HUF 350.500000 350.500000 350.500000")}));
    // The source's bank is added to VHELY when it is missing.
    EXPECT_EQ(ReadRows(*database, QStringLiteral("SELECT KOD FROM VHELY WHERE KOD = 'EKB'")), QStringList{"EKB"});
}

TEST_F(StoringTest, AFailingRowEndsTheStepAndKeepsEarlierRowsAndItsOldRow)
{
    // An existing GBP row, and a trigger that refuses every new GBP insert.
    database->Execute({QStringLiteral("INSERT INTO ARFOLYAM (DAT, BANK, DKOD, DKKOD, ELAD, VESZ, KOZEP) "
                                      "VALUES ('2026.08.10', 'MNB', 'GBP', 'HUF', 500, 500, 500)"),
                       QStringLiteral("CREATE EXCEPTION NO_GBP 'GBP rates are refused'"),
                       QStringLiteral("CREATE TRIGGER ARFOLYAM_NO_GBP FOR ARFOLYAM BEFORE INSERT AS BEGIN "
                                      "IF (NEW.DKOD = 'GBP') THEN EXCEPTION NO_GBP; END")});
    TCurrencyObjectList objects;
    objects.AddCurrency(Rate("EUR", D(2026, 8, 10), 400, 400, 400));
    objects.AddCurrency(Rate("USD", D(2026, 8, 10), 320, 320, 320));
    objects.AddCurrency(Rate("GBP", D(2026, 8, 10), 450, 450, 450));
    TZorvantStoreOptions o = Options(true);
    // Without cross and reversed rows the three rates are stored in list order, GBP last.
    o.Cross = o.Reversed = false;
    // The refusal reaches the caller as EDatabaseError with the trigger's message; EUR and USD,
    // stored first, remain, the old GBP row of 500 is kept, the zero-date row is still there and
    // the lock is free again.
    try {
        StoreCurrentRates(db, o, ZorvantObjectRates(&objects));
        FAIL() << "the refused row did not raise";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("GBP rates are refused"))) << e.Message().toStdString();
    }
    // The step ended before its zero-date clean-up.
    EXPECT_EQ(Rows(), (QStringList{QStringLiteral("1899-12-30 XX EUR HUF 1.000000 1.000000 1.000000"), seedRow,
                                   QStringLiteral("2026-08-10 MNB EUR HUF 400.000000 400.000000 400.000000"),
                                   QStringLiteral("2026-08-10 MNB GBP HUF 500.000000 500.000000 500.000000"),
                                   QStringLiteral("2026-08-10 MNB USD HUF 320.000000 320.000000 320.000000")}));
    // The step's turn ended with it.
    EXPECT_TRUE(StoringLockFree());
}

TEST(StoringRules, DatingWorkListAndRows)
{
    // Each case gives a rate's day and a starting shift, then the expected stored day and the
    // offset ZorvantWorkdayDating leaves in its in-out argument.
    struct Case { TDateTime rate; int shift; TDateTime day; int offset; };
    // Saturday with shift 0 moves two days to Monday, offset 2; Friday with shift 1 passes the
    // weekend, offset 3; Good Friday skips the weekend and Easter Monday, offset 4; Monday with
    // shift -1 stays put with offset 0.
    const Case cases[] = {
        {D(2026, 8, 8), 0, D(2026, 8, 10), 2},            // Saturday to Monday
        {D(2026, 8, 10), -1, D(2026, 8, 10), 0},          // Sunday is no working day
        {D(2026, 8, 7), 1, D(2026, 8, 10), 3},            // Friday +1 to Monday
        {D(2026, 8, 20) + 0.4, 0, D(2026, 8, 21), 1},     // a holiday with a time of day
        {D(2026, 4, 3), 0, D(2026, 4, 7), 4},             // Good Friday, then Easter Monday
    };
    for (const Case &c : cases) {
        int offset = c.shift;
        EXPECT_EQ(ZorvantWorkdayDating(c.rate, offset), c.day) << c.rate;
        EXPECT_EQ(offset, c.offset) << c.rate;
    }
    // The run's offset only rises: a second Friday rate starts from 3.
    int offset = 1;
    ZorvantWorkdayDating(D(2026, 8, 7), offset);
    EXPECT_EQ(ZorvantWorkdayDating(D(2026, 8, 7), offset), D(2026, 8, 10));
    EXPECT_EQ(ZorvantDateShift(0), -2);
    EXPECT_EQ(ZorvantDateShift(4), 2);
    EXPECT_EQ(ZorvantDateShift(7), 0);
    // In both cases shown the result is the first list, which lies within the second.
    EXPECT_EQ(ZorvantWorkList(QStringLiteral("USD;"), QStringLiteral("EUR;USD;")), QStringLiteral("USD;"));
    EXPECT_EQ(ZorvantWorkList(QStringLiteral("EUR;USD;"), QStringLiteral("EUR;USD;")), QStringLiteral("EUR;USD;"));
    // Codes match whole list entries, so EUR is not found inside EURO.
    EXPECT_FALSE(ZorvantCodeListHas(QStringLiteral("EURO;"), QStringLiteral("EUR")));
    // Numbers are written rounded to 15 decimals.
    EXPECT_EQ(ZorvantSqlNumber(1.0 / 3), 0.333333333333333);
    // No row from a zero middle, no reversed row of the bookkeeping currency in the current step.
    EXPECT_TRUE(ZorvantRateRows(1, "B", "USD", 1, 1, 0, "EUR", 400, true, true, true).isEmpty());
    EXPECT_EQ(ZorvantRateRows(1, "B", "EUR", 1, 1, 400, "EUR", 400, true, true, true).size(), 1);
    EXPECT_EQ(ZorvantRateRows(1, "B", "EUR", 1, 1, 400, "EUR", 400, true, true, false).size(), 2);
}

TEST(StoringRules, OtpPricesFollowTheRateType)
{
    TOTPCurrencyRecordList records;
    // PriceQty 100 divides every price: CurrencySale 260 becomes 2.6 and Middle 250 becomes 2.5.
    auto r = std::make_unique<TOTPCurrencyRecord>();
    r->Code = QStringLiteral("JPY");
    r->PriceQty = 100;
    r->Middle = 250;
    r->CurrencySale = 260; r->CurrencyBuy = 240;
    r->CashSale = 270; r->CashBuy = 230;
    r->ChequeSale = 280; r->ChequeBuy = 220;
    records.push_back(std::move(r));
    struct Case { int type; bool middleOnly; double sell, buy; };
    // Types 0, 1 and 2 pick the currency, cash and cheque prices, type 3 leaves sell and buy at 0,
    // and the middle-only case sets both to the middle, 2.5.
    for (const Case c : {Case{0, false, 2.6, 2.4}, Case{1, false, 2.7, 2.3}, Case{2, false, 2.8, 2.2},
                         Case{3, false, 0, 0}, Case{1, true, 2.5, 2.5}}) {
        // value(0) yields a default rate if the list comes back empty.
        const TZorvantRate rate = ZorvantOTPRates(records, c.type, c.middleOnly).value(0);
        EXPECT_DOUBLE_EQ(rate.Sell, c.sell) << c.type;
        EXPECT_DOUBLE_EQ(rate.Buy, c.buy) << c.type;
        EXPECT_DOUBLE_EQ(rate.Middle, 2.5);
    }
}

} // namespace

namespace {

TEST_F(StoringTest, RunsAtTheSameTimeAllFinishWithoutDuplicates)
{
    // Each thread opens its own connection; the fixture's connection is closed first.
    db.SetConnected(false);
    TCurrencyObjectList objects;
    objects.AddCurrency(Rate("EUR", D(2026, 8, 10), 400, 400, 400));
    objects.AddCurrency(Rate("USD", D(2026, 8, 10), 320, 320, 320));
    objects.AddCurrency(Rate("GBP", D(2026, 8, 10), 450, 450, 450));
    const QList<TZorvantRate> rates = ZorvantObjectRates(&objects);
    constexpr int kRuns = 10;
    // Without a key nothing stops a second row of the same day, bank and pair: the runs
    // must take turns. A slow insert of the first row widens the moment in which two
    // runs' delete and insert of it could interleave.
    struct Case { const char *what; QStringList before; };
    // The keyless case runs second on the same database: it drops the key, deletes the first
    // case's rows for the day and adds a trigger that slows each EUR insert with a counting loop.
    const Case cases[] = {
        {"ARFOLYAM with its key", {}},
        {"ARFOLYAM without any key",
         {QStringLiteral("ALTER TABLE ARFOLYAM DROP CONSTRAINT PK_ARFOLYAM"),
          QStringLiteral("DELETE FROM ARFOLYAM WHERE DAT = '2026.08.10'"),
          QStringLiteral("CREATE TRIGGER ARFOLYAM_SLOW FOR ARFOLYAM BEFORE INSERT AS DECLARE I INTEGER = 0; BEGIN "
                         "IF (NEW.DKOD = 'EUR') THEN WHILE (I < 1000000) DO I = I + 1; END")}},
    };
    for (const Case &c : cases) {
        if (!c.before.isEmpty())
            database->Execute(c.before);
        std::vector<std::string> failures(kRuns);
        // The latch holds every thread until all have connected, so the stores start together.
        std::latch connected(kRuns);
        std::vector<std::thread> threads;
        for (int i = 0; i < kRuns; ++i)
            threads.emplace_back([&, i] {
                try {
                    TTestDatabase run;
                    InitThroughHooks(run, *database, *settings);
                    try {
                        run.SetConnected(true);
                    } catch (...) {
                        // A thread whose connect fails still counts down so the others are not
                        // left waiting, then rethrows so its failure is recorded.
                        connected.count_down();
                        throw;
                    }
                    connected.arrive_and_wait();  // all store at the same moment
                    StoreCurrentRates(run, Options(true), rates);
                    run.SetConnected(false);
                } catch (const std::exception &e) {
                    // Database errors add their SQL code and error code to the failure text.
                    const auto *d = dynamic_cast<const EDatabaseError *>(&e);
                    failures[i] = ExceptionMessage(e).toStdString() +
                                  (d ? " (" + std::to_string(d->SqlCode()) + ", " + std::to_string(d->ErrorCode()) + ")" : "");
                }
            });
        for (std::thread &t : threads)
            t.join();
        // An empty string for every run means all of them finished.
        for (const std::string &f : failures)
            EXPECT_EQ(f, std::string()) << c.what;
        // The seed row; EUR, GBP, USD; their cross and reversed rows; each once.
        EXPECT_EQ(Rows().size(), 1 + 3 + 2 + 2) << c.what;
        // No day, bank and pair appears twice; in the keyless case only the lock keeps the runs
        // from interleaving.
        EXPECT_EQ(ReadRows(*database, QStringLiteral("SELECT COUNT(*) FROM (SELECT DAT, BANK, DKOD, DKKOD FROM ARFOLYAM "
                                                     "GROUP BY 1, 2, 3, 4 HAVING COUNT(*) > 1)")),
                  QStringList{"0"})
            << c.what;
        // No lock rows remain once every run has disconnected.
        EXPECT_EQ(Locks(), QStringList{"0 0"}) << c.what;
    }
}

// A run that finds another one storing waits for its turn; one that cannot get it
// within the wait ends with an error entry and changes nothing.
TEST_F(StoringTest, StoringStepsTakeTurnsAndLeaveNoLockBehind)
{
    TCurrencyObjectList objects;
    objects.AddCurrency(Rate("USD", D(2026, 8, 10), 320, 320, 320));
    const QList<TZorvantRate> rates = ZorvantObjectRates(&objects);
    const QStringList before = Rows();
    // The fixture's connection holds the lock while the other run tries to take it.
    auto held = std::make_unique<TZorvantStoringLock>(db);
    const auto other = OtherRun();
    QElapsedTimer timer;
    timer.start();
    try {
        // Waits two seconds and then raises; the message says storing did not start and names the
        // wait in seconds.
        TZorvantStoringLock second(*other, 2);
        FAIL() << "a held lock was taken again";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Az árfolyamok tárolása nem kezdődött el, az adatbázis nem változott.\r\n\r\n"
                                              "Ugyanebbe az adatbázisba egy másik futás tárol árfolyamokat, és 2 másodperc "
                                              "alatt sem végzett. Próbálja meg később!"));
    }
    // About a second or more passed, so the lock was waited for before the refusal.
    EXPECT_GE(timer.elapsed(), 900);

    std::string failure;
    // A store on the other run waits for the lock instead of failing: after 1.5 s nothing has
    // changed, and releasing the held lock lets it finish without error.
    std::thread waiting([&] {
        try {
            StoreCurrentRates(*other, Options(true), rates);
        } catch (const std::exception &e) {
            failure = ExceptionMessage(e).toStdString();
        }
    });
    QThread::msleep(1500);
    EXPECT_EQ(Rows(), before);
    held.reset();
    waiting.join();
    EXPECT_EQ(failure, std::string());
    EXPECT_TRUE(Rows().contains(QStringLiteral("2026-08-10 MNB USD HUF 320.000000 320.000000 320.000000")));

    // A disconnect ends a lock still held.
    held = std::make_unique<TZorvantStoringLock>(db);
    // Closing the connection that holds the lock frees it before the lock object is destroyed, and
    // destroying it afterwards raises nothing.
    EXPECT_FALSE(StoringLockFree());
    db.SetConnected(false);
    EXPECT_TRUE(StoringLockFree());
    held.reset();
    // Once both connections are closed, the lock tables are empty.
    other->SetConnected(false);
    EXPECT_EQ(Locks(), QStringList{"0 0"});
}

// A server that takes the connection and never answers: the connection error
// entry after the settings' TimeOut, not after minutes.
TEST_F(StoringTest, AServerThatNeverAnswersEndsTheConnectAfterTheTimeOut)
{
    // The server accepts the connection and never replies; with TimeOut 1 and the port pointed at
    // it, the connect has to give up well within 5 s.
    TNeverAnsweringServer silent;
    settings->TimeOut = 1;
    settings->SetFb25port(QString::number(silent.Port()));
    TqzDatabase run;
    QString error;
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(ZorvantConnect(run, QStringLiteral("dbhost"), database->FilePath(), QStringLiteral("user"),
                                QStringLiteral("pw"),
                                [this]() -> std::unique_ptr<TqzDbServerSpecificConnectSettings> {
                                    return std::make_unique<TqzQuenlorDefaultFBServerSpecificConnectSettings>(
                                        settings.get(), 2026);
                                },
                                error));
    EXPECT_LT(timer.elapsed(), 5000);
    // The error begins with the connection heading, the server name and the database path.
    EXPECT_TRUE(error.startsWith(QStringLiteral("Hiba történt az adatbázishoz való csatlakozás közben!\r\n\n"
                                                "Számitógép: dbhost\r\nAdatbázis:") + database->FilePath()))
        << error.toStdString();
    // A failed connect leaves the database unconnected.
    EXPECT_FALSE(run.Connected());
}

// A server without a UTF-8 locale refuses a file name with accented letters (the text
// a Firebird 3 server started under the C locale answers); the entry says what to do.
TEST(ConnectErrorText, NamesTheServersLocaleWhenItCannotConvertTheFileName)
{
    // The transliteration failure a server answers when it cannot convert the file name.
    const QString refused = QStringLiteral("Invalid connection string\n-Cannot transliterate character between "
                                           "character sets\n-Invalid or incomplete multibyte or wide character");
    const QString advice = QStringLiteral("\r\n\r\nAz adatbázis-kiszolgáló nem tudja átalakítani az ékezetes betűket "
                                          "tartalmazó fájlnevet: a kiszolgálót UTF-8 karakterkódolású területi "
                                          "beállítással (locale) kell futtatni.");
    // Advice is given only for the transliteration failure on a file name with accented letters,
    // for both path forms; a plain name or a different message gets none.
    const struct
    {
        const char *server;
        const char *database;
        QString message;
        bool advised;
    } cases[] = {
        {"", "/adat/árvíztűrő/2026/ceg.fdb", refused, true},
        {"dbhost", "C:\\Cégek\\2026\\ceg.fdb", refused, true},
        {"", "/adat/2026/ceg.fdb", refused, false},
        {"", "/adat/árvíztűrő/2026/ceg.fdb", QStringLiteral("I/O error during \"open\" operation"), false},
    };
    for (const auto &c : cases) {
        const QString server = QString::fromUtf8(c.server), database = QString::fromUtf8(c.database);
        const QString text = ZorvantConnectErrorText(server, database, c.message);
        SCOPED_TRACE(c.database);
        // The server's message is always quoted after its label.
        EXPECT_TRUE(text.contains(QStringLiteral("Hibaüzenet: ") + c.message)) << text.toStdString();
        EXPECT_EQ(text.endsWith(advice), c.advised) << text.toStdString();
        // locale appears once along with the advice and nowhere else in the text.
        EXPECT_EQ(text.count(QStringLiteral("locale")), c.advised ? 1 : 0);
    }
}

} // namespace
