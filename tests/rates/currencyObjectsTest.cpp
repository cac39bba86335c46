/*
 * Unit tests without a database for TCurrencyObject and TCurrencyObjectList: how FillWithData
 * scales rates by the unit, what a default object holds, how the list adds and hands out items,
 * and that the storing statement takes every value as a named parameter instead of as text inside
 * the SQL.
 */
#include "rates/CurrencyObjects.h"

#include "platform/rtl/rtlExceptions.h"

#include <gtest/gtest.h>

namespace {

TEST(CurrencyObjectTest, FillWithDataDividesByTheUnit)
{
    struct Case { quint16 unit; double buy, sell, middle; double eBuy, eSell, eMiddle; };
    // A unit of 0 leaves the rates as given and any other unit divides them: 250 per 100 gives
    // 2.5. The unit-3 expectations are computed in long double and then narrowed, and EXPECT_EQ
    // needs that exact double.
    const Case cases[] = {
        {100, 250, 260, 255, 2.5, 2.6, 2.55},
        {0, 250, 260, 255, 250, 260, 255},
        {1, 385.12, 390.5, 388, 385.12, 390.5, 388},
        {100, 245.50, 245.50, 245.50, 2.455, 2.455, 2.455},
        {3, 1, 2, 10, static_cast<double>(1.0L / 3), static_cast<double>(2.0L / 3), static_cast<double>(10.0L / 3)},
    };
    for (const Case &c : cases) {
        TCurrencyObject rate;
        rate.FillWithData(QStringLiteral("JPY"), QString(), QStringLiteral("MNB"), EncodeDate(2026, 1, 5), c.unit,
                          c.buy, c.sell, c.middle);
        EXPECT_EQ(rate.CurrencyUnit(), c.unit);
        EXPECT_EQ(rate.Buy(), c.eBuy) << c.unit;
        EXPECT_EQ(rate.Sell(), c.eSell) << c.unit;
        EXPECT_EQ(rate.Middle(), c.eMiddle) << c.unit;
        EXPECT_EQ(rate.Code(), QStringLiteral("JPY"));
        EXPECT_EQ(rate.Day(), EncodeDate(2026, 1, 5));
    }
    // A default object has an empty code and zeros for unit, middle rate and day.
    TCurrencyObject empty;
    EXPECT_EQ(empty.Code(), QString());
    EXPECT_EQ(empty.CurrencyUnit(), 0);
    EXPECT_EQ(empty.Middle(), 0.0);
    EXPECT_EQ(empty.Day(), 0.0);
}

TEST(CurrencyObjectListTest, KeepsOrderAndDuplicatesAndChecksIndexes)
{
    TCurrencyObjectList list;
    EXPECT_EQ(list.ListCount(), 0);
    // An index past the end gives nullptr, on an empty list here just as on the full list below,
    // while a negative index throws EListError.
    EXPECT_EQ(list.GetCurrency(0), nullptr);
    for (int i = 0; i < 3; ++i) {
        auto rate = std::make_unique<TCurrencyObject>();
        rate->FillWithData(QStringLiteral("EUR"), QString(), QStringLiteral("MNB"), EncodeDate(2026, 1, 5 + i), 1, i, i, i);
        // AddCurrency returns the new item's index; three items with the same code are all kept,
        // in the order added.
        EXPECT_EQ(list.AddCurrency(std::move(rate)), i);
    }
    ASSERT_EQ(list.ListCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(list.GetCurrency(i)->Middle(), i);
    EXPECT_EQ(list.GetCurrency(list.ListCount()), nullptr);
    EXPECT_THROW(list.GetCurrency(-1), EListError);
}

TEST(CurrencyObjectTest, TheStoringStatementBindsEveryValue)
{
    TCurrencyObject rate;
    // A downloaded code is data, however it looks.
    const QString code = QStringLiteral("X','Y');DELETE FROM ARFOLYAM;--");
    rate.FillWithData(code, QString(), QStringLiteral("EKB"), EncodeDate(2026, 1, 5) + 0.5, 100, 250, 260, 255);
    // No quote in the statement means no value is spliced into it. It ends by matching day, bank
    // and both currency codes, the key that makes a second write update an existing row.
    EXPECT_FALSE(TCurrencyObject::WriteToDatabaseSQL.contains(QLatin1Char('\'')));
    EXPECT_TRUE(TCurrencyObject::WriteToDatabaseSQL.endsWith(QStringLiteral("MATCHING (DAT,BANK,DKOD,DKKOD)")));
    const auto params = rate.WriteToDatabaseParams();
    QStringList names;
    for (const auto &p : params) {
        names << p.first;
        EXPECT_TRUE(TCurrencyObject::WriteToDatabaseSQL.contains(':' + p.first)) << p.first.toStdString();
    }
    EXPECT_EQ(names, QStringList({"DAT", "BANK", "DKOD", "DKKOD", "ELAD", "VESZ", "KOZEP"}));
    // The noon part of the day (0.5) is dropped, the counter currency is HUF, and the rates are
    // divided by the unit 100 with sell first: 260 gives 2.6.
    EXPECT_EQ(params[0].second.AsDate(), EncodeDate(2026, 1, 5));
    EXPECT_EQ(params[1].second.AsString(), QStringLiteral("EKB"));
    EXPECT_EQ(params[2].second.AsString(), code);
    EXPECT_EQ(params[3].second.AsString(), QStringLiteral("HUF"));
    EXPECT_EQ(params[4].second.AsDouble(), 2.6);   // sell
    EXPECT_EQ(params[5].second.AsDouble(), 2.5);   // buy
    EXPECT_EQ(params[6].second.AsDouble(), 2.55);  // middle
}

} // namespace
