/*
 * Checks against a connected test database that TCurrencyObject::WriteToDatabase stores one
 * ARFOLYAM row per day, bank and currency pair, overwrites that row on a second write, binds an
 * odd code as plain data and lets a database error reach the caller. The fixture names the rates
 * database and loads its business tables before each test. Rows reads every row back as one text,
 * so each check compares whole rows at once.
 */
#include "rates/CurrencyObjects.h"

#include "tests/database/dbConnectionTestSupport.h"
#include "tests/support/zvQtPrinters.h"

#include <gtest/gtest.h>

namespace {

class CurrencyObjectDbTest : public TConnectedDatabaseTest<>
{
protected:
    QString DatabaseName() const override { return QStringLiteral("rates"); }
    void PrepareDatabase(TFbTestDatabase &d) override { d.LoadBusinessTables(false); }
    // Each row comes back as date, bank, currency, counter currency and the three rates at four
    // decimals, in ELAD, VESZ, KOZEP column order, so unit division and rounding both show in the
    // text.
    QStringList Rows()
    {
        return ReadRows(*database, QStringLiteral("SELECT CAST(DAT AS DATE) || ' ' || BANK || ' ' || DKOD || ' ' || "
                                                  "DKKOD || ' ' || CAST(ELAD AS NUMERIC(18,4)) || ' ' || "
                                                  "CAST(VESZ AS NUMERIC(18,4)) || ' ' || CAST(KOZEP AS NUMERIC(18,4)) "
                                                  "FROM ARFOLYAM"));
    }

    TRecordingSink sink;
    // Declared after sink, so it is built after the sink and destroyed before it, and never points
    // at a destroyed sink.
    TGuiMessageSinkGuard sinkGuard{&sink};
};

TEST_F(CurrencyObjectDbTest, WritesOneRowPerDayBankAndPairAndUpdatesIt)
{
    TCurrencyObject rate;
    // Per 100 units, dated with a time of day: the row carries the day only.
    rate.FillWithData(QStringLiteral("JPY"), QStringLiteral("japán jen"), QStringLiteral("MNB"),
                      EncodeDate(2026, 8, 5) + EncodeTime(10, 30, 0, 0), 100, 248.0, 250.0, 249.0);
    rate.WriteToDatabase(&db, nullptr);  // no transaction: the database's own
    // Each rate is divided by the unit of 100: buy 248 gives 2.48, sell 250 gives 2.5, middle 249
    // gives 2.49. ELAD holds the sell rate and VESZ the buy rate, hence 2.5000 before 2.4800.
    EXPECT_EQ(Rows(), QStringList{QStringLiteral("2026-08-05 MNB JPY HUF 2.5000 2.4800 2.4900")});

    TCurrencyObject newer;
    newer.FillWithData(QStringLiteral("JPY"), QString(), QStringLiteral("MNB"), EncodeDate(2026, 8, 5), 1, 3, 4, 3.5);
    // Same day, bank and pair as the first row, written with the database as the transaction: the
    // row is replaced in place, and unit 1 leaves 3, 4 and 3.5 undivided.
    newer.WriteToDatabase(&db, &db);
    EXPECT_EQ(Rows(), QStringList{QStringLiteral("2026-08-05 MNB JPY HUF 4.0000 3.0000 3.5000")});

    // A downloaded code is stored as it is, never read as SQL.
    TCurrencyObject crafted;
    crafted.FillWithData(QStringLiteral("O'K"), QString(), QStringLiteral("MNB"), EncodeDate(2026, 8, 6), 1, 1, 1, 1);
    crafted.WriteToDatabase(&db, nullptr);
    // A new day makes a second row rather than touching the first.
    EXPECT_EQ(Rows().size(), 2);
    EXPECT_TRUE(Rows().contains(QStringLiteral("2026-08-06 MNB O'K HUF 1.0000 1.0000 1.0000")));

    // The database's error reaches the caller.
    TCurrencyObject tooLong;
    tooLong.FillWithData(QStringLiteral("TOOLONG"), QString(), QStringLiteral("MNB"), EncodeDate(2026, 8, 7), 1, 1, 1, 1);
    // The code does not fit its column, so the write throws and the row count stays at two.
    EXPECT_THROW(tooLong.WriteToDatabase(&db, nullptr), EDatabaseError);
    EXPECT_EQ(Rows().size(), 2);
}

} // namespace
