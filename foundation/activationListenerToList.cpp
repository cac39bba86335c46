/*
 * Records program activity as time-stamped text entries in a bounded list, oldest first. Each
 * call* method turns its report into an event name and text, and AddEvent stamps it with the
 * current time and the time elapsed since the previous event, dropping the oldest entry when full.
 * getStoredDataToText writes the list out newest first. mergeListener interleaves another
 * recorder's entries by their 17-digit timestamp key and then rebuilds every elapsed text. The
 * Init/Done functions create and free the two process-wide recorders, of 200 and 50 entries.
 */
#include "foundation/activationListenerToList.h"

#include "foundation/qzBaseNoDbStringFuncs.h"
#include "foundation/qzNoDbDateFuncs.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"

#include <QObject>
#include <QVariant>

#include <cmath>
#include <execinfo.h>

TActivationListener *ActivationListener = nullptr;
TActivationListener *DbActivationListener = nullptr;

namespace {
const QString CrLf = QStringLiteral("\r\n");
// The date-time text is 23 characters and an elapsed text like " ( 1 sec 235 ms )" adds 17, so
// padding to 43 lines up the payload separators; longer prefixes are not cut.
constexpr int PrefixWidth = 43;

// A form: a window class of the program (the base form) or of the toolkit
// (dialogs, main windows), told by meta-object name so that this unit needs no
// widget library.
bool IsForm(const QObject *sender)
{
    // A null sender gives false; inherits() also accepts subclasses of the three named classes.
    return sender && sender->isWidgetType()
           && (sender->inherits("TqzForm") || sender->inherits("QDialog") || sender->inherits("QMainWindow"));
}

bool IsMenuItem(const QObject *sender)
{
    return sender && sender->inherits("QAction");
}

QString ComponentText(const QObject *sender, const char *captionProperty)
{
    // Gives, for example, "[MainForm]   >   Invoices"; a missing property yields an empty caption.
    return QStringLiteral("[") + sender->objectName() + QStringLiteral("]   >   ")
           + sender->property(captionProperty).toString();
}

QString FormText(const QObject *form)
{
    return ComponentText(form, "windowTitle");
}

QString ExceptionText(const std::exception &E)
{
    return ExceptionFullMessage(E) + QStringLiteral("   >   ") + ExceptionMessage(E);
}

QString SqlText(const QString &sqlStr, const QString &databaseName, const QString &senderName)
{
    // Gives, for example, "Query1 -> Main" then CR LF and the SQL text, with names trimmed and the
    // SQL kept as is.
    return Trim(senderName) + QStringLiteral(" -> ") + Trim(databaseName) + CrLf + sqlStr;
}
} // namespace

TActivationListenerToList::TActivationListenerToList() = default;
TActivationListenerToList::~TActivationListenerToList() = default;

const TActivationListenerToList::TEntry &TActivationListenerToList::Entry(qsizetype index) const
{
    return ListItem(fRecordedEventsList, index);
}

// ---- entries -----------------------------------------------------------------

QString TActivationListenerToList::ElapsedText(TDateTime time, TDateTime previousTime)
{
    // The absolute difference is taken, so the order of the arguments does not matter. Example: a
    // difference of 1.2345 s rounds to 1235 ms, giving " ( 1 sec 235 ms )".
    const qint64 ms = std::llround(std::fabs(time - previousTime) * MSecsPerDay);
    const qint64 seconds = ms / 1000;
    return QStringLiteral(" ( ") + QString::number(seconds) + QStringLiteral(" sec ")
           + QString::number(ms - 1000 * seconds) + QStringLiteral(" ms )");
}

QString TActivationListenerToList::TimePrefix(TDateTime time, TDateTime previousTime)
{
    QString prefix = FormatDateTime(QStringLiteral("yyyy.mm.dd hh:nn:ss.zzz"), time);
    // A previous time of 0 marks the first event, which gets no elapsed text.
    if (previousTime != 0)
        prefix += ElapsedText(time, previousTime);
    return prefix.leftJustified(PrefixWidth, QLatin1Char(' '));
}

QString TActivationListenerToList::IndentLines(const QString &text, int margin)
{
    // With margin 2, each line from SplitListText gets two leading blanks, and the lines are
    // rejoined with CR LF.
    if (margin < 1)
        return text;
    const QString indent(margin, QLatin1Char(' '));
    QStringList lines = SplitListText(text);
    for (QString &line : lines)
        line.prepend(indent);
    return JoinListText(lines, CrLf);
}

void TActivationListenerToList::AddEvent(const QString &eventName, const QString &eventText)
{
    // When the list is at capacity, only one oldest entry is removed per new event.
    if (fRecordedEventsList.size() >= fmaxListItemCount) {
        // A capacity below 1 on an empty list records nothing.
        if (fRecordedEventsList.isEmpty())
            return;
        fRecordedEventsList.removeFirst();
    }
    TEntry entry;
    entry.payload = PadText(QLatin1Char(' '), eventName, 15, false) + QStringLiteral("  >  ") + eventText;
    const TDateTime now = Now();
    // The prefix must be built before fLastStoredEventTs is updated, so the elapsed text measures
    // from the previous event.
    entry.prefix = TimePrefix(now, fLastStoredEventTs);
    fRecordedEventsList.append(entry);
    fLastStoredEventTs = now;
}

// ---- events --------------------------------------------------------------------

void TActivationListenerToList::callActivate(QObject *sender)
{
    if (IsForm(sender))
        AddEvent(QStringLiteral("FormActivate"), FormText(sender));
}

void TActivationListenerToList::callDeactivate(QObject *sender)
{
    if (IsForm(sender))
        AddEvent(QStringLiteral("FormDeactivate"), FormText(sender));
}

void TActivationListenerToList::callMenureplay(QObject *sender)
{
    if (IsMenuItem(sender))
        AddEvent(QStringLiteral("MenuReplay"), ComponentText(sender, "text"));
}

void TActivationListenerToList::callSqlUnknown(const QString &sqlStr, const QString &databaseName,
                                               const QString &senderName)
{
    AddEvent(QStringLiteral("SQL.Unknown"), SqlText(sqlStr, databaseName, senderName));
}

void TActivationListenerToList::callSqlOpen(const QString &sqlStr, const QString &databaseName,
                                            const QString &senderName)
{
    AddEvent(QStringLiteral("OPENSQL"), SqlText(sqlStr, databaseName, senderName));
}

void TActivationListenerToList::callSqlExec(const QString &sqlStr, const QString &databaseName,
                                            const QString &senderName)
{
    AddEvent(QStringLiteral("EXECSQL"), SqlText(sqlStr, databaseName, senderName));
}

void TActivationListenerToList::callCustom(const QString &str)
{
    AddEvent(QStringLiteral("Custom"), str);
}

void TActivationListenerToList::callExceptionWithForm(QObject *exceptionOnThisForm, const std::exception &E)
{
    if (!exceptionOnThisForm) {
        // A null form falls back to the form-less report, so no call stack is recorded.
        callExceptionWithoutForm(E);
        return;
    }
    // The stack is added first, so it sits just before the exception entry; a failure to get it is
    // swallowed so the exception itself is still recorded.
    try {
        const QString stack = GetCallStackText();
        AddEvent(QStringLiteral("Call_Stack"), stack);
    } catch (...) {
    }
    AddEvent(QStringLiteral("Exception"),
             FormText(exceptionOnThisForm) + QStringLiteral("   >>>   ") + ExceptionText(E));
}

void TActivationListenerToList::callExceptionWithoutForm(const std::exception &E)
{
    AddEvent(QStringLiteral("Exception"), ExceptionText(E));
}

void TActivationListenerToList::callMessageDialog(const QString &dlgTypeStr, const QString &msg)
{
    // The message starts on a new line, with every line indented by 10 blanks.
    AddEvent(QStringLiteral("MessageDlg  [ ") + dlgTypeStr + QStringLiteral(" ]"), CrLf + IndentLines(msg, 10));
}

QString TActivationListenerToList::getStoredDataToText()
{
    try {
        QString text;
        // Walks from the last index back to 0, so the newest entry comes first.
        for (qsizetype i = fRecordedEventsList.size() - 1; i >= 0; --i) {
            const TEntry &entry = fRecordedEventsList.at(i);
            text += entry.prefix + QStringLiteral("  >>>  ") + entry.payload + CrLf;
        }
        return text;
    } catch (const std::exception &e) {
        try {
            // On failure, the handler, if set, receives the error text, and an empty string is
            // returned; an exception from the handler is swallowed.
            if (OnExceptionEvent)
                OnExceptionEvent(QStringLiteral("TActivationListenerToList.getStoredDataToText >>> ")
                                 + ExceptionMessage(e));
        } catch (...) {
        }
        return QString();
    } catch (...) {
        return QString();
    }
}

// ---- merging -------------------------------------------------------------------

QString TActivationListenerToList::EventTimeKey(const QString &entryString)
{
    // The prefix format yields exactly 17 digits (year through milliseconds), so equal-length keys
    // compare chronologically as strings; fewer than 17 digits gives an empty key.
    const QString digits = DigitsOnly(entryString);
    return digits.size() < 17 ? QString() : digits.left(17);
}

qsizetype TActivationListenerToList::FindInsertPosition(const QString &key) const
{
    for (qsizetype i = 0; i < fRecordedEventsList.size(); ++i) {
        // The comparison is strict, so an entry with an equal key goes after the existing ones. An
        // empty key sorts before any non-empty one.
        if (QString::compare(EventTimeKey(fRecordedEventsList.at(i).prefix), key, Qt::CaseSensitive) > 0)
            return i;
    }
    return -1;
}

void TActivationListenerToList::mergeListener(TActivationListener *sourceListener, int leftMargin)
{
    auto *source = dynamic_cast<TActivationListenerToList *>(sourceListener);
    if (!source)
        return;
    // The loop walks a copy, so merging a recorder into itself does not see its own inserts.
    // Entries are added without the capacity check that AddEvent makes.
    const QList<TEntry> sourceEntries = source->fRecordedEventsList;
    for (const TEntry &sourceEntry : sourceEntries) {
        const qsizetype position = FindInsertPosition(EventTimeKey(sourceEntry.prefix));
        // The source prefix is kept as is; only the payload is indented by leftMargin.
        TEntry entry{sourceEntry.prefix, IndentLines(sourceEntry.payload, leftMargin)};
        if (position < 0)
            fRecordedEventsList.append(entry);
        else
            fRecordedEventsList.insert(position, entry);
    }
    // Inserted entries carry elapsed texts measured against their old neighbours, so all of them
    // are rebuilt.
    RecalcTimePrefixes();
}

// Every prefix is rebuilt whole, so an elapsed text longer than the padding
// leaves nothing of the old one behind.
void TActivationListenerToList::RecalcTimePrefixes()
{
    if (fRecordedEventsList.isEmpty())
        return;
    TDateTime previous = 0;
    TEntry &first = fRecordedEventsList[0];
    try {
        // If reading the first entry's time throws, previous is 0, and the next entry gets no
        // elapsed text.
        previous = DigitTimestampToDateTime(first.prefix);
    } catch (...) {
        previous = 0;
    }
    // The first entry has no predecessor, so anything from "(" on is cut off and the rest is
    // re-padded.
    const qsizetype bracket = first.prefix.indexOf(QLatin1Char('('));
    if (bracket >= 0)
        first.prefix = first.prefix.left(bracket).leftJustified(PrefixWidth, QLatin1Char(' '));
    TDateTime current = previous;
    for (qsizetype i = 1; i < fRecordedEventsList.size(); ++i) {
        TEntry &entry = fRecordedEventsList[i];
        try {
            // If parsing throws, current keeps the last good time, so that entry shows the earlier
            // timestamp with 0 elapsed.
            current = DigitTimestampToDateTime(entry.prefix);
        } catch (...) {
        }
        entry.prefix = TimePrefix(current, previous);
        previous = current;
    }
}

// ---- call stack ----------------------------------------------------------------

void TActivationListenerToList::GetCallStackList(QStringList &list)
{
    list.clear();
    try {
        void *frames[64];
        // At most 64 frames are taken, so up to 63 addresses are listed.
        const int count = backtrace(frames, 64);
        // Entry 0 lies in this routine; the walk starts with its return address.
        for (int i = 1; i < count; ++i) {
            list.append(QStringLiteral("$") + IntToHex(reinterpret_cast<quintptr>(frames[i]), 8));
        }
    } catch (const std::exception &e) {
        list.append(QStringLiteral("Error looking up StackFrame('") + ExceptionMessage(e) + QStringLiteral("')"));
    }
}

QString TActivationListenerToList::GetCallStackText()
{
    QStringList addresses;
    GetCallStackList(addresses);
    // Starting with ", " and chopping the trailing two characters gives ", $A, $B" for two
    // addresses, and an empty string for none.
    QString text = QStringLiteral(", ");
    for (const QString &address : addresses)
        text += address + QStringLiteral(", ");
    text.chop(2);
    return text;
}

// ---- process-wide recorders -----------------------------------------------------

void InitActivationListener()
{
    if (!ActivationListener)
        ActivationListener = new TActivationListenerToList();
}

void DoneActivationListener()
{
    delete ActivationListener;
    ActivationListener = nullptr;
}

void InitDbActivationListener()
{
    if (!DbActivationListener) {
        auto *listener = new TActivationListenerToList();
        // The connection-side recorder keeps 50 entries instead of the default 200.
        listener->SetmaxListItemCount(50);
        DbActivationListener = listener;
    }
}

void DoneDbActivationListener()
{
    delete DbActivationListener;
    DbActivationListener = nullptr;
}
