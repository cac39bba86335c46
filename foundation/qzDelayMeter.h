#pragma once
// Named duration measurements on the high-resolution counter: counts, total,
// minimum, maximum and average per item, the item each was started inside, and
// text, tab-separated and tree reports. Measuring never raises.

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <utility>
#include <vector>

class TqzDelayMeterMeasureInfo
{
public:
    TqzDelayMeterMeasureInfo();
    virtual ~TqzDelayMeterMeasureInfo();

    qint64 tickOnLastStart = 0;
    qint64 tickOnLastStop = 0;
    qint64 totalStartCount = 0;
    qint64 totalStopCount = 0;
    qint64 totalActiveTicks = 0;
    qint64 maxActiveTicks = 0;
    qint64 minActiveTicks = 0;

    qint64 avgActiveTicks() const { return GetavgActiveTicks(); }

    virtual qint64 GetavgActiveTicks() const;
    // The item key: the name trimmed and upper-cased.
    static QString normalizeItemName(const QString &name);
    virtual void startMeasure();
    virtual void stopMeasure();
    virtual void resetMeasure();
};

class TqzDelayMeter
{
public:
    TqzDelayMeter();
    virtual ~TqzDelayMeter();
    TqzDelayMeter(const TqzDelayMeter &) = delete;
    TqzDelayMeter &operator=(const TqzDelayMeter &) = delete;

    bool MeasureEnabled() const { return fMeasureEnabled; }
    void SetMeasureEnabled(bool value) { fMeasureEnabled = value; }
    qint64 lastLogTickValue = 0;

    virtual QString getHeaderLine(const QString &separator) const;
    virtual QString getColumnName(int index) const;
    virtual bool isTimeColumn(int index) const;
    virtual QString getItemDataLine(const QString &itemName, const QString &separator, bool withNames,
                                    qint64 ticksPerMs) const;
    virtual void Start(const QString &measuredItemName, const QString &parentItemName);
    virtual void Stop(const QString &measuredItemName);
    virtual QString getAllMeasureDataTxt(bool displayTimesInMillisecs) const;
    virtual QString getAllMeasureDataTsv(bool displayTimesInMillisecs) const;
    virtual QString getMeasureDataStr(const QString &measuredItemName) const;
    virtual void clearMeasureData(const QString &measuredItemName);
    virtual void clearAllMeasureData();
    virtual void orderMeasureData(const QString &parentItemName, QStringList &results) const;
    // Counter ticks per millisecond, measured by waiting `measureLengthInMs`
    // milliseconds of wall-clock time.
    static qint64 getTicksInAMillisec(int measureLengthInMs);

    // The measured item, or nullptr.
    const TqzDelayMeterMeasureInfo *MeasureInfo(const QString &measuredItemName) const;
    // "key=parentKey" per item, in the order of first start.
    QStringList ItemList() const;

private:
    bool fMeasureEnabled = true;
    std::map<QString, std::unique_ptr<TqzDelayMeterMeasureInfo>> measureStore;
    // (key, parent key) per item, in the order of first start.
    std::vector<std::pair<QString, QString>> fItemList;
};

// The owning wrapper a connection keeps.
class TqzDurationMeter
{
public:
    TqzDurationMeter();
    virtual ~TqzDurationMeter();
    TqzDurationMeter(const TqzDurationMeter &) = delete;
    TqzDurationMeter &operator=(const TqzDurationMeter &) = delete;

    virtual void clearAllMeasureData();
    virtual void Start(const QString &measuredItemName, const QString &parentItemName);
    virtual void Stop(const QString &measuredItemName);
    virtual QString getAllMeasureDataTxt(bool displayTimesInMillisecs);
    virtual QString getAllMeasureDataTsv(bool displayTimesInMillisecs);

    TqzDelayMeter &DurationMeter() { return *fDurationMeter; }

private:
    std::unique_ptr<TqzDelayMeter> fDurationMeter;
};
