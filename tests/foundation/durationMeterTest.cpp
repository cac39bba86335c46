/*
 * Tests the delay meter, which adds up named start-stop intervals in performance counter ticks. A
 * stepping clock is installed through TClockGuard; every wall-clock reading moves it 1 ms and 700
 * ticks, so calibration finds 700 ticks per millisecond. Tests add exact tick counts between Start
 * and Stop. Names are trimmed and upper-cased, and a Start can name a parent so items form a tree.
 * Results are read back per item, as single lines, or as tab-separated or text reports.
 */
#include "foundation/qzDelayMeter.h"

#include "platform/rtl/rtlClock.h"
#include "tests/support/zvQtPrinters.h"

#include <gtest/gtest.h>

namespace {
// Wall time moves 1 ms and the counter 700 ticks at every reading of the wall
// clock, so the calibration finds 700 ticks per millisecond.
class TSteppingClock : public TFixedClock
{
public:
    TSteppingClock() : TFixedClock(EncodeDate(2026, 3, 2)) {}
    // Now is const, but it moves both mutable fields at once, so anything that times against the
    // wall clock sees the counter advance in step.
    TDateTime Now() const override
    {
        fWall += 1.0 / MSecsPerDay;
        fCounter += 700;
        return fWall;
    }
    qint64 PerformanceCounter() const override { return fCounter; }
    // Only the counter moves here. The expected totals equal exactly the ticks added, which shows
    // that Start and Stop read only PerformanceCounter.
    void Add(qint64 ticks) { fCounter += ticks; }

private:
    mutable TDateTime fWall = EncodeDate(2026, 3, 2);
    mutable qint64 fCounter = 1000000;
};

class DurationMeterTest : public ::testing::Test
{
protected:
    TSteppingClock fClock;
    // Declared before fMeter, so the meter is built and destroyed while the stepping clock is
    // still installed.
    TClockGuard fGuard{fClock};
    TqzDelayMeter fMeter;
};
} // namespace

TEST_F(DurationMeterTest, StartStopAccumulates)
{
    // " sql ", "SQL", "Sql" and "sql" all name one item: 3500 + 1400 = 4900 in total, and 4900 / 2
    // = 2450 on average.
    fMeter.Start(QStringLiteral(" sql "), QString());
    fClock.Add(3500);
    fMeter.Stop(QStringLiteral("SQL"));
    fMeter.Start(QStringLiteral("Sql"), QString());
    fClock.Add(1400);
    fMeter.Stop(QStringLiteral("sql"));

    EXPECT_EQ(fMeter.ItemList(), QStringList{QStringLiteral("SQL=")});
    const TqzDelayMeterMeasureInfo *info = fMeter.MeasureInfo(QStringLiteral("sql"));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->totalStartCount, 2);
    EXPECT_EQ(info->totalStopCount, 2);
    EXPECT_EQ(info->totalActiveTicks, 4900);
    EXPECT_EQ(info->maxActiveTicks, 3500);
    EXPECT_EQ(info->minActiveTicks, 1400);
    EXPECT_EQ(info->avgActiveTicks(), 2450);
    EXPECT_EQ(fMeter.getMeasureDataStr(QStringLiteral("sql")),
              QStringLiteral("SQL   TotalActiveTicks = 4900   MaxActiveTicks = 3500   AvgActiveTicks = 2450   "
                             "MinActiveTicks = 1400   TotalStartCount = 2   TotalStopCount = 2   "));
}

TEST_F(DurationMeterTest, NeverStoppedAndNeverStarted)
{
    fMeter.Start(QStringLiteral("open"), QString());
    // An item that was started but never stopped has zero totals, a minimum still at the largest
    // qint64, one start and no stop.
    EXPECT_EQ(fMeter.getItemDataLine(QStringLiteral("open"), QStringLiteral(";"), false, 0),
              QStringLiteral("OPEN;0;0;0;9223372036854775807;1;0;"));

    // Stopped before any start: measured from reading 0 and listed nowhere.
    fMeter.Stop(QStringLiteral("late"));
    const TqzDelayMeterMeasureInfo *late = fMeter.MeasureInfo(QStringLiteral("late"));
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->totalActiveTicks, late->tickOnLastStop);
    fMeter.Start(QStringLiteral("late"), QString());
    // An item first created by Stop stays out of ItemList even after a later Start, and an unknown
    // name gives an empty line.
    EXPECT_EQ(fMeter.ItemList(), QStringList{QStringLiteral("OPEN=")});
    EXPECT_EQ(fMeter.getItemDataLine(QStringLiteral("missing"), QStringLiteral(";"), true, 0), QString());
}

TEST_F(DurationMeterTest, DisabledChangesNothing)
{
    fMeter.Start(QStringLiteral("a"), QString());
    fClock.Add(100);
    fMeter.Stop(QStringLiteral("a"));
    const QString before = fMeter.getAllMeasureDataTsv(false);
    // While measuring is disabled, Start, Stop and both clears are ignored, so the report does not
    // change. clearAllMeasureData works again once measuring is re-enabled.
    fMeter.SetMeasureEnabled(false);
    fMeter.Start(QStringLiteral("a"), QString());
    fMeter.Start(QStringLiteral("b"), QString());
    fMeter.Stop(QStringLiteral("a"));
    fMeter.clearMeasureData(QStringLiteral("a"));
    fMeter.clearAllMeasureData();
    EXPECT_EQ(fMeter.getAllMeasureDataTsv(false), before);
    fMeter.SetMeasureEnabled(true);
    fMeter.clearAllMeasureData();
    EXPECT_TRUE(fMeter.ItemList().isEmpty());
    EXPECT_EQ(fMeter.MeasureInfo(QStringLiteral("a")), nullptr);
}

TEST_F(DurationMeterTest, ReportsInTicksAndMilliseconds)
{
    fMeter.Start(QStringLiteral("a"), QString());
    fClock.Add(7000);
    fMeter.Stop(QStringLiteral("a"));
    fMeter.Start(QStringLiteral("b=c"), QStringLiteral("a")); // "=" in a name keeps the item reported
    fClock.Add(1400);
    fMeter.Stop(QStringLiteral("b=c"));

    // Calibration against the stepping clock gives 700, the ticks added per wall millisecond; 7000
    // / 700 = 10 and 1400 / 700 = 2 in the millisecond report.
    EXPECT_EQ(TqzDelayMeter::getTicksInAMillisec(10), 700);
    EXPECT_EQ(fMeter.getAllMeasureDataTsv(false),
              QStringLiteral("measuredItemName\tTotalActiveTicks\tMaxActiveTicks\tAvgActiveTicks\tMinActiveTicks\t"
                             "TotalStartCount\tTotalStopCount\t\r\n"
                             "A\t7000\t7000\t7000\t7000\t1\t1\t\r\n"
                             "B=C\t1400\t1400\t1400\t1400\t1\t1\t\r\n"));
    // Milliseconds: the four time columns divided by 700 ticks/ms, the counts not.
    EXPECT_EQ(fMeter.getAllMeasureDataTsv(true),
              QStringLiteral("measuredItemName\tTotalActiveTicks\tMaxActiveTicks\tAvgActiveTicks\tMinActiveTicks\t"
                             "TotalStartCount\tTotalStopCount\t\r\n"
                             "A\t10\t10\t10\t10\t1\t1\t\r\n"
                             "B=C\t2\t2\t2\t2\t1\t1\t\r\n"));
    // The text form writes the name, then name = value pairs separated by three spaces, with a CR
    // LF after each item.
    EXPECT_EQ(fMeter.getAllMeasureDataTxt(true),
              QStringLiteral("A   TotalActiveTicks = 10   MaxActiveTicks = 10   AvgActiveTicks = 10   "
                             "MinActiveTicks = 10   TotalStartCount = 1   TotalStopCount = 1   \r\n"
                             "B=C   TotalActiveTicks = 2   MaxActiveTicks = 2   AvgActiveTicks = 2   "
                             "MinActiveTicks = 2   TotalStartCount = 1   TotalStopCount = 1   \r\n"));
}

TEST_F(DurationMeterTest, TreeByParentLevelByLevel)
{
    fMeter.Start(QStringLiteral("root"), QString());
    fMeter.Start(QStringLiteral("second"), QStringLiteral("root"));
    fMeter.Start(QStringLiteral("first"), QStringLiteral("ROOT"));
    fMeter.Start(QStringLiteral("leaf"), QStringLiteral("second"));
    fMeter.Start(QStringLiteral("other"), QString());
    QStringList tree{QStringLiteral("stale")};
    // The list's old contents are replaced. The tree holds only the root and its descendants,
    // level by level and in start order, with two more spaces of indent per level. Parent names
    // match without case, and the parentless "other" is left out.
    fMeter.orderMeasureData(QStringLiteral("root"), tree);
    ASSERT_EQ(tree.size(), 4);
    EXPECT_TRUE(tree[0].startsWith(QStringLiteral("  ROOT   ")));
    EXPECT_TRUE(tree[1].startsWith(QStringLiteral("    SECOND   ")));
    EXPECT_TRUE(tree[2].startsWith(QStringLiteral("    FIRST   ")));
    EXPECT_TRUE(tree[3].startsWith(QStringLiteral("      LEAF   ")));
}

TEST_F(DurationMeterTest, WrapperForwards)
{
    // The wrapper uses the clock installed by the fixture, and after clearAllMeasureData its text
    // report is empty.
    TqzDurationMeter meter;
    meter.Start(QStringLiteral("x"), QString());
    fClock.Add(70);
    meter.Stop(QStringLiteral("x"));
    EXPECT_TRUE(meter.getAllMeasureDataTsv(false).endsWith(QStringLiteral("X\t70\t70\t70\t70\t1\t1\t\r\n")));
    EXPECT_TRUE(meter.getAllMeasureDataTxt(false).startsWith(QStringLiteral("X   TotalActiveTicks = 70")));
    meter.clearAllMeasureData();
    EXPECT_EQ(meter.getAllMeasureDataTxt(false), QString());
}
