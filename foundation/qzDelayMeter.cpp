/*
 * Times named items in performance-counter ticks, keyed by the trimmed, upper-cased name.
 * TqzDelayMeter maps each key to a TqzDelayMeterMeasureInfo, which keeps the counts and tick
 * totals. A second list records each key with its parent key in the order of first start. Start
 * and Stop feed the infos. The text, tab-separated and tree reports read only that ordered list,
 * so an item that was stopped but never started is measured but never reported. TqzDurationMeter
 * owns one meter and forwards to it.
 */
#include "foundation/qzDelayMeter.h"

#include "platform/rtl/rtlClock.h"
#include "platform/rtl/rtlStrings.h"

#include <cmath>
#include <limits>

namespace {
const QString CrLf = QStringLiteral("\r\n");

// Every reading goes through the platform clock's performance counter, so all tick values are in
// that counter's units.
qint64 Counter()
{
    return Clock().PerformanceCounter();
}
} // namespace

// ---- TqzDelayMeterMeasureInfo ----------------------------------------------

TqzDelayMeterMeasureInfo::TqzDelayMeterMeasureInfo()
{
    // Qualified, so the base reset runs whatever the dynamic type; it sets the minimum to its
    // sentinel.
    TqzDelayMeterMeasureInfo::resetMeasure();
}

TqzDelayMeterMeasureInfo::~TqzDelayMeterMeasureInfo() = default;

qint64 TqzDelayMeterMeasureInfo::GetavgActiveTicks() const
{
    // Integer average over starts, not stops; an item with no starts reports 0 instead of dividing
    // by zero.
    return totalStartCount == 0 ? 0 : totalActiveTicks / totalStartCount;
}

QString TqzDelayMeterMeasureInfo::normalizeItemName(const QString &name)
{
    return UpperCaseAscii(Trim(name));
}

void TqzDelayMeterMeasureInfo::startMeasure()
{
    ++totalStartCount;
    // Each start only moves the start reading, so two starts in a row measure from the second one.
    tickOnLastStart = Counter();
}

void TqzDelayMeterMeasureInfo::stopMeasure()
{
    ++totalStopCount;
    tickOnLastStop = Counter();
    // The duration runs from the last start; if there was none, the start reading is 0 and the
    // duration is the full counter value.
    const qint64 d = tickOnLastStop - tickOnLastStart;
    totalActiveTicks += d;
    if (d > maxActiveTicks)
        maxActiveTicks = d;
    if (d < minActiveTicks)
        minActiveTicks = d;
}

void TqzDelayMeterMeasureInfo::resetMeasure()
{
    tickOnLastStart = 0;
    tickOnLastStop = 0;
    totalStartCount = 0;
    totalStopCount = 0;
    totalActiveTicks = 0;
    maxActiveTicks = 0;
    // The sentinel lets the first stop become the minimum; an item reset and never stopped reports
    // this maximum qint64 as its minimum.
    minActiveTicks = std::numeric_limits<qint64>::max();
}

// ---- TqzDelayMeter -----------------------------------------------------------

TqzDelayMeter::TqzDelayMeter() = default;
TqzDelayMeter::~TqzDelayMeter() = default;

QString TqzDelayMeter::getColumnName(int index) const
{
    switch (index) {
    case 0: return QStringLiteral("measuredItemName");
    case 1: return QStringLiteral("TotalActiveTicks");
    case 2: return QStringLiteral("MaxActiveTicks");
    case 3: return QStringLiteral("AvgActiveTicks");
    case 4: return QStringLiteral("MinActiveTicks");
    case 5: return QStringLiteral("TotalStartCount");
    case 6: return QStringLiteral("TotalStopCount");
    default: return QString();
    }
}

bool TqzDelayMeter::isTimeColumn(int index) const
{
    // Columns 1 to 4 are tick amounts and can be converted to milliseconds; the others are counts
    // or the name.
    return index >= 1 && index <= 4;
}

QString TqzDelayMeter::getHeaderLine(const QString &separator) const
{
    QString line;
    for (int i = 0; i <= 6; ++i)
        line += getColumnName(i) + separator;
    return line;
}

QString TqzDelayMeter::getItemDataLine(const QString &itemName, const QString &separator, bool withNames,
                                       qint64 ticksPerMs) const
{
    const QString key = TqzDelayMeterMeasureInfo::normalizeItemName(itemName);
    const auto found = measureStore.find(key);
    if (found == measureStore.end())
        return QString();
    const TqzDelayMeterMeasureInfo &info = *found->second;
    // Slot 0 is a placeholder so that the array index matches the column index used by
    // getColumnName and isTimeColumn.
    const qint64 values[7] = {0,
                              info.totalActiveTicks,
                              info.maxActiveTicks,
                              info.avgActiveTicks(),
                              info.minActiveTicks,
                              info.totalStartCount,
                              info.totalStopCount};
    QString line = key + separator;
    for (int i = 1; i <= 6; ++i) {
        qint64 value = values[i];
        if (isTimeColumn(i) && ticksPerMs != 0)
            value /= ticksPerMs;
        if (withNames)
            line += getColumnName(i) + QStringLiteral(" = ");
        line += QString::number(value) + separator;
    }
    return line;
}

void TqzDelayMeter::Start(const QString &measuredItemName, const QString &parentItemName)
{
    if (!fMeasureEnabled)
        return;
    const QString key = TqzDelayMeterMeasureInfo::normalizeItemName(measuredItemName);
    auto found = measureStore.find(key);
    if (found != measureStore.end()) {
        // A restart keeps the parent recorded at the first start; a later call with a different
        // parent has no effect on the tree.
        found->second->startMeasure();
        return;
    }
    auto info = std::make_unique<TqzDelayMeterMeasureInfo>();
    info->startMeasure();
    measureStore.emplace(key, std::move(info));
    // Only the first start adds the key to the ordered list, which every report and ItemList walk.
    fItemList.emplace_back(key, TqzDelayMeterMeasureInfo::normalizeItemName(parentItemName));
}

void TqzDelayMeter::Stop(const QString &measuredItemName)
{
    if (!fMeasureEnabled)
        return;
    const QString key = TqzDelayMeterMeasureInfo::normalizeItemName(measuredItemName);
    auto found = measureStore.find(key);
    if (found != measureStore.end()) {
        found->second->stopMeasure();
        return;
    }
    // Stopped before any start: measured from reading 0, and listed in no report.
    auto info = std::make_unique<TqzDelayMeterMeasureInfo>();
    info->stopMeasure();
    measureStore.emplace(key, std::move(info));
}

QString TqzDelayMeter::getAllMeasureDataTxt(bool displayTimesInMillisecs) const
{
    // Each call busy-waits about 10 ms to calibrate; when the calibration is not used, 0 makes
    // getItemDataLine print raw ticks.
    const qint64 ticksPerMs = displayTimesInMillisecs ? getTicksInAMillisec(10) : 0;
    QString text;
    for (const auto &item : fItemList)
        text += getItemDataLine(item.first, QStringLiteral("   "), true, ticksPerMs) + CrLf;
    return text;
}

QString TqzDelayMeter::getAllMeasureDataTsv(bool displayTimesInMillisecs) const
{
    const qint64 ticksPerMs = displayTimesInMillisecs ? getTicksInAMillisec(10) : 0;
    const QString tab = QStringLiteral("\t");
    QString text = getHeaderLine(tab) + CrLf;
    for (const auto &item : fItemList)
        text += getItemDataLine(item.first, tab, false, ticksPerMs) + CrLf;
    return text;
}

QString TqzDelayMeter::getMeasureDataStr(const QString &measuredItemName) const
{
    return getItemDataLine(measuredItemName, QStringLiteral("   "), true, 0);
}

void TqzDelayMeter::clearMeasureData(const QString &measuredItemName)
{
    if (!fMeasureEnabled)
        return;
    auto found = measureStore.find(TqzDelayMeterMeasureInfo::normalizeItemName(measuredItemName));
    if (found != measureStore.end())
        found->second->resetMeasure();
}

void TqzDelayMeter::clearAllMeasureData()
{
    if (!fMeasureEnabled)
        return;
    try {
        fItemList.clear();
        // Removes the map entries and the ordered list together, so the reports never name a key
        // that has no map entry.
        measureStore.clear();
    } catch (...) {
    }
}

void TqzDelayMeter::orderMeasureData(const QString &parentItemName, QStringList &results) const
{
    results.clear();
    QStringList lines;
    // Breadth-first walk from the given root: each level holds the children of the previous level,
    // indented by two more spaces.
    QStringList level{TqzDelayMeterMeasureInfo::normalizeItemName(parentItemName)};
    QStringList listed;
    int depth = 0;
    while (!level.isEmpty()) {
        QStringList next;
        for (const QString &item : level) {
            // The root is printed even when it was never measured; its line is then only spaces,
            // because getMeasureDataStr returns empty text.
            lines.append(QString(2 * depth + 2, QLatin1Char(' ')) + getMeasureDataStr(item));
            listed.append(item);
            for (const auto &entry : fItemList) {
                // The listed and next checks keep an item from being added twice, and they stop
                // the walk on a parent cycle.
                if (entry.second == item && !listed.contains(entry.first) && !next.contains(entry.first))
                    next.append(entry.first);
            }
        }
        level = next;
        ++depth;
    }
    results = lines;
}

qint64 TqzDelayMeter::getTicksInAMillisec(int measureLengthInMs)
{
    if (measureLengthInMs <= 0)
        return 0;
    const TClock &clock = Clock();
    const TDateTime wallStart = clock.Now();
    const qint64 counterStart = clock.PerformanceCounter();
    // Waits until the wall clock, converted from day fractions to milliseconds and rounded, has
    // moved the requested amount. The counter ticks that passed in that time, divided by the
    // milliseconds, give the ticks per millisecond.
    while (std::llround((clock.Now() - wallStart) * MSecsPerDay) < measureLengthInMs) {
    }
    return (clock.PerformanceCounter() - counterStart) / measureLengthInMs;
}

const TqzDelayMeterMeasureInfo *TqzDelayMeter::MeasureInfo(const QString &measuredItemName) const
{
    const auto found = measureStore.find(TqzDelayMeterMeasureInfo::normalizeItemName(measuredItemName));
    return found == measureStore.end() ? nullptr : found->second.get();
}

QStringList TqzDelayMeter::ItemList() const
{
    QStringList lines;
    for (const auto &item : fItemList)
        lines.append(item.first + QLatin1Char('=') + item.second);
    // A root item shows an empty parent after the '='.
    return lines;
}

// ---- TqzDurationMeter --------------------------------------------------------

TqzDurationMeter::TqzDurationMeter() : fDurationMeter(std::make_unique<TqzDelayMeter>()) {}
TqzDurationMeter::~TqzDurationMeter() = default;

void TqzDurationMeter::clearAllMeasureData()
{
    fDurationMeter->clearAllMeasureData();
}

void TqzDurationMeter::Start(const QString &measuredItemName, const QString &parentItemName)
{
    fDurationMeter->Start(measuredItemName, parentItemName);
}

void TqzDurationMeter::Stop(const QString &measuredItemName)
{
    fDurationMeter->Stop(measuredItemName);
}

QString TqzDurationMeter::getAllMeasureDataTxt(bool displayTimesInMillisecs)
{
    return fDurationMeter->getAllMeasureDataTxt(displayTimesInMillisecs);
}

QString TqzDurationMeter::getAllMeasureDataTsv(bool displayTimesInMillisecs)
{
    return fDurationMeter->getAllMeasureDataTsv(displayTimesInMillisecs);
}
