#pragma once
// The stopwatch shared by the two profiler units: named groups of named events
// on the millisecond tick count, reported in Hungarian. The units differ only in
// how a duration is written.

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace qzProfilerCore {

class TQProfilerEsemenyItem
{
public:
    explicit TQProfilerEsemenyItem(const QString &Nev);
    QString EsemenyNev;
    qint64 EsemenyTickCountKezdet = 0;
    qint64 EsemenyTickCountVege = -1;
};

class TQProfilerCsoportItem
{
public:
    explicit TQProfilerCsoportItem(const QString &Nev);
    QString CsoportNev;
    qint64 CsoportTickCountKezdet = 0;
    qint64 CsoportTickCountVege = -1;
    std::vector<std::unique_ptr<TQProfilerEsemenyItem>> Esemenyek;
};

enum class TDurationStyle {
    Int32Ms,   // the difference as a 32-bit integer + " ms"
    FloatText, // the difference in the platform's float text + " "
};

class TProfilerBase
{
public:
    explicit TProfilerBase(TDurationStyle style);
    ~TProfilerBase();
    TProfilerBase(const TProfilerBase &) = delete;
    TProfilerBase &operator=(const TProfilerBase &) = delete;

    qint64 TotalTickCountKezdet = 0;
    qint64 TotalTickCountVege = -1;
    std::vector<std::unique_ptr<TQProfilerCsoportItem>> Csoportok;
    TQProfilerCsoportItem *UtolsoCsoportItem = nullptr;

    void ProfilerIndit();
    void ProfilerLezar();
    TQProfilerCsoportItem *GetCsoportItem(const QString &CsoportNev) const;
    void CsoportIndit(const QString &CsoportNev);
    void CsoportLezar(const QString &CsoportNev);
    void CsoportLezar();
    void EsemenyIndit(const QString &CsoportNev, const QString &EsemenyNev);
    void EsemenyIndit(const QString &EsemenyNev);
    void UtolsoEsemenyLezar(const QString &CsoportNev);
    void UtolsoEsemenyLezar();
    QStringList GetAsString() const;
    // The report in code page 1250, lines ended by CR LF, replacing the file.
    void SaveToFile(const QString &FileName) const;

private:
    QString DurationNumber(qint64 ticks) const;
    QString DurationText(qint64 start, qint64 end) const;
    TQProfilerCsoportItem &LastGroup() const;

    TDurationStyle fStyle;
};

} // namespace qzProfilerCore
