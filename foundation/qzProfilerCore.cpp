/*
 * Times named groups of named events on the millisecond tick count. A profiler keeps its groups in
 * start order and remembers the last one started; the calls without a group name act on that group
 * and raise when none was started. Starting an event or closing a group first closes the group's
 * last open event, so at most one event per group runs at a time. Each end tick is written only
 * once: -1 marks "still open", and later closes leave the first end as it is. GetAsString turns
 * the state into Hungarian report lines, which SaveToFile writes out.
 */
#include "foundation/qzProfilerCore.h"

#include "platform/rtl/rtlClock.h"
#include "platform/rtl/rtlCodePage1250.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"

#include <QFile>

namespace qzProfilerCore {

namespace {
// Every start and end stamp comes from this one tick source, so all differences are in the same
// unit.
qint64 Ticks()
{
    return Clock().TickCount();
}
} // namespace

TQProfilerEsemenyItem::TQProfilerEsemenyItem(const QString &Nev)
    : EsemenyNev(Nev), EsemenyTickCountKezdet(Ticks())
{
}

TQProfilerCsoportItem::TQProfilerCsoportItem(const QString &Nev)
    : CsoportNev(Nev), CsoportTickCountKezdet(Ticks())
{
}

TProfilerBase::TProfilerBase(TDurationStyle style) : fStyle(style)
{
    ProfilerIndit();
}

TProfilerBase::~TProfilerBase() = default;

void TProfilerBase::ProfilerIndit()
{
    // Resets the whole state: the total start is taken anew and every group and its events are
    // dropped.
    TotalTickCountKezdet = Ticks();
    TotalTickCountVege = -1;
    // Cleared before the groups are freed, so the pointer never refers to a deleted group.
    UtolsoCsoportItem = nullptr;
    Csoportok.clear();
}

void TProfilerBase::ProfilerLezar()
{
    // Closes the last started group and its last event before the total; groups started earlier
    // stay as they are.
    if (UtolsoCsoportItem)
        CsoportLezar(UtolsoCsoportItem->CsoportNev);
    if (TotalTickCountVege == -1)
        TotalTickCountVege = Ticks();
}

TQProfilerCsoportItem *TProfilerBase::GetCsoportItem(const QString &CsoportNev) const
{
    for (const auto &group : Csoportok) {
        // The first group whose name matches under SameText; names are kept as given when started.
        if (SameText(group->CsoportNev, CsoportNev))
            return group.get();
    }
    return nullptr;
}

void TProfilerBase::CsoportIndit(const QString &CsoportNev)
{
    // Restarting a name discards the earlier group with all its events, and the new one moves to
    // the end of the report order.
    for (auto it = Csoportok.begin(); it != Csoportok.end(); ++it) {
        if (SameText((*it)->CsoportNev, CsoportNev)) {
            // The pointer is cleared before erase, because erase frees the group it may point to.
            if (UtolsoCsoportItem == it->get())
                UtolsoCsoportItem = nullptr;
            Csoportok.erase(it);
            break;
        }
    }
    Csoportok.push_back(std::make_unique<TQProfilerCsoportItem>(CsoportNev));
    UtolsoCsoportItem = Csoportok.back().get();
}

void TProfilerBase::CsoportLezar(const QString &CsoportNev)
{
    TQProfilerCsoportItem *group = GetCsoportItem(CsoportNev);
    if (!group)
        throw Exception(QStringLiteral("Nem létező csoport lezárása: ") + CsoportNev);
    // Raises for an unknown group before anything changes; a group closed twice keeps its first
    // end tick.
    UtolsoEsemenyLezar(CsoportNev);
    if (group->CsoportTickCountVege == -1)
        group->CsoportTickCountVege = Ticks();
}

TQProfilerCsoportItem &TProfilerBase::LastGroup() const
{
    if (!UtolsoCsoportItem)
        throw Exception(QStringLiteral("Nem történt még egyetlen csoport indítás sem"));
    return *UtolsoCsoportItem;
}

void TProfilerBase::CsoportLezar()
{
    CsoportLezar(LastGroup().CsoportNev);
}

void TProfilerBase::EsemenyIndit(const QString &CsoportNev, const QString &EsemenyNev)
{
    TQProfilerCsoportItem *group = GetCsoportItem(CsoportNev);
    if (!group)
        throw Exception(QStringLiteral("Nem létező csoportban indított esemény: ") + CsoportNev);
    // The group's previous event is closed at the new event's start time, so consecutive events do
    // not overlap.
    UtolsoEsemenyLezar(CsoportNev);
    group->Esemenyek.push_back(std::make_unique<TQProfilerEsemenyItem>(EsemenyNev));
}

void TProfilerBase::EsemenyIndit(const QString &EsemenyNev)
{
    EsemenyIndit(LastGroup().CsoportNev, EsemenyNev);
}

void TProfilerBase::UtolsoEsemenyLezar(const QString &CsoportNev)
{
    TQProfilerCsoportItem *group = GetCsoportItem(CsoportNev);
    if (!group)
        throw Exception(QStringLiteral("Nem létező csoportban indított esemény: ") + CsoportNev);
    // Only the last event is looked at; earlier ones were closed when the next one started.
    if (!group->Esemenyek.empty() && group->Esemenyek.back()->EsemenyTickCountVege == -1)
        group->Esemenyek.back()->EsemenyTickCountVege = Ticks();
}

void TProfilerBase::UtolsoEsemenyLezar()
{
    UtolsoEsemenyLezar(LastGroup().CsoportNev);
}

QString TProfilerBase::DurationNumber(qint64 ticks) const
{
    if (fStyle == TDurationStyle::Int32Ms)
        return QString::number(static_cast<qint32>(ticks));
    return FloatToStr(static_cast<double>(ticks));
}

QString TProfilerBase::DurationText(qint64 start, qint64 end) const
{
    // -1 is the open mark for both events and groups.
    if (end == -1)
        return QStringLiteral("időtartam: nem lezárt");
    const QString suffix = fStyle == TDurationStyle::Int32Ms ? QStringLiteral(" ms") : QStringLiteral(" ");
    return QStringLiteral("időtartam: ") + DurationNumber(end - start) + suffix;
}

QStringList TProfilerBase::GetAsString() const
{
    QStringList lines;
    for (const auto &group : Csoportok) {
        lines.append(QStringLiteral("Csoport: ") + group->CsoportNev);
        qint64 eventSum = 0;
        for (const auto &event : group->Esemenyek) {
            lines.append(QStringLiteral("  ") + event->EsemenyNev + QStringLiteral(", ")
                         + DurationText(event->EsemenyTickCountKezdet, event->EsemenyTickCountVege));
            if (event->EsemenyTickCountVege != -1)
                eventSum += event->EsemenyTickCountVege - event->EsemenyTickCountKezdet;
        }
        const bool closed = group->CsoportTickCountVege != -1;
        // An open group gets -1, so with events its sum never equals it and the events total is
        // shown, but no "other" time.
        const qint64 groupDuration = closed ? group->CsoportTickCountVege - group->CsoportTickCountKezdet : -1;
        const QString groupText = DurationText(group->CsoportTickCountKezdet, group->CsoportTickCountVege);
        const bool hasEvents = !group->Esemenyek.empty();
        if (hasEvents)
            lines.append(QStringLiteral("  -----------------"));
        lines.append(QStringLiteral("  Csoport teljes ") + groupText);
        // Group 100 ticks, closed events 30 and 50: events 80 and other 20 are added; when the
        // events fill the group exactly, neither line appears.
        if (hasEvents && eventSum != groupDuration) {
            lines.append(QStringLiteral("  Csoport események időtartam: ") + DurationNumber(eventSum));
            if (closed)
                lines.append(QStringLiteral("  Csoport egyéb időtartam: ") + DurationNumber(groupDuration - eventSum));
        }
        // An empty line separates the groups; the total line comes after all of them.
        lines.append(QString());
    }
    lines.append(QStringLiteral("Totál teljes ") + DurationText(TotalTickCountKezdet, TotalTickCountVege));
    return lines;
}

void TProfilerBase::SaveToFile(const QString &FileName) const
{
    QFile file(FileName);
    // Truncate replaces an existing file; failing to open raises with the file name and Qt's error
    // text.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Exception(QStringLiteral("Cannot create file \"%1\". %2").arg(FileName, file.errorString()));
    const QByteArray bytes = StringToCp1250(JoinListText(GetAsString()));
    // A short write raises too, so the file may be left partly written.
    if (file.write(bytes) != bytes.size())
        throw Exception(QStringLiteral("Cannot write file \"%1\". %2").arg(FileName, file.errorString()));
}

} // namespace qzProfilerCore
