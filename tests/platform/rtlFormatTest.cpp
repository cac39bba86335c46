#include "platform/rtl/rtlFormat.h"

#include <gtest/gtest.h>

TEST(Smoke, Builds) { EXPECT_EQ(FloatToStr(1.5, TFormatSettings::Invariant()), QStringLiteral("1.5")); }
