/*
 * Checks that TVariant turns doubles, currency values, strings and 64-bit integers into integers
 * by rounding, and raises EConvertError when the result does not fit the target type. The
 * invariant format settings are handed to TFormatSettingsGuard, so a string such as "1.5" is read
 * with '.' as its decimal separator.
 */
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlVariant.h"

#include <gtest/gtest.h>

#include <limits>

TEST(RtlVariant, IntegerConversionsRoundOrRaise)
{
    TFormatSettingsGuard guard(TFormatSettings::Invariant());
    // -3.5 rounds to -4 and "1.5" to 2, both even; -2^63 is exactly representable as a double, so
    // it still fits.
    struct { TVariant value; qint64 asInt64; } exact[] = {
        {TVariant::FromDouble(2.5), 2},  // halves to even
        {TVariant::FromDouble(-3.5), -4},
        {TVariant::FromCurrency(7.4999), 7},
        {TVariant::FromString(QStringLiteral("12")), 12},
        {TVariant::FromString(QStringLiteral("1.5")), 2},
        {TVariant::FromInt64(std::numeric_limits<qint64>::max()), std::numeric_limits<qint64>::max()},
        {TVariant::FromDouble(-9223372036854775808.0), std::numeric_limits<qint64>::min()},
    };
    for (const auto &c : exact)
        EXPECT_EQ(c.value.AsInt64(), c.asInt64) << c.value.AsString().toStdString();
    // Rounding happens before the range check, so 2147483647.4 still fits an int.
    EXPECT_EQ(TVariant::FromDouble(2147483647.4).AsInteger(), 2147483647);

    // Out of range: an error, never a wrapped or arbitrary number.
    const TVariant tooBig[] = {
        TVariant::FromDouble(1e300),
        TVariant::FromDouble(9223372036854775808.0),
        TVariant::FromDouble(std::numeric_limits<double>::quiet_NaN()),
        TVariant::FromString(QStringLiteral("1e30")),
    };
    // Each value must fail both conversions; 2^63 as a double lies one past qint64's maximum.
    for (const TVariant &v : tooBig) {
        EXPECT_THROW(v.AsInt64(), EConvertError) << v.AsString().toStdString();
        EXPECT_THROW(v.AsInteger(), EConvertError) << v.AsString().toStdString();
    }
    try {
        TVariant::FromDouble(3e9).AsInteger();
        ADD_FAILURE() << "no exception";
    } catch (const EConvertError &e) {
        // The message names both the source type and the target type.
        EXPECT_EQ(e.Message(), QStringLiteral("Overflow while converting variant of type (Double) into type (Integer)"));
    }
    EXPECT_THROW(TVariant::FromInt64(2147483648LL).AsInteger(), EConvertError);
    // The int minimum converts exactly, while one past the int maximum raises.
    EXPECT_EQ(TVariant::FromInt64(-2147483648LL).AsInteger(), std::numeric_limits<int>::min());
}
