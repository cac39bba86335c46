#pragma once
// The activity recorder on a bounded list of time-stamped entries, and the two
// process-wide recorders (form side and connection side).

#include "foundation/activationListenerUnit.h"
#include "platform/rtl/rtlDateTime.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TActivationListenerToList : public TActivationListener
{
public:
    TActivationListenerToList();
    ~TActivationListenerToList() override;
    TActivationListenerToList(const TActivationListenerToList &) = delete;
    TActivationListenerToList &operator=(const TActivationListenerToList &) = delete;

    int maxListItemCount() const { return fmaxListItemCount; }
    void SetmaxListItemCount(int value) { fmaxListItemCount = value; }
    // Called with the error text when writing out the text fails.
    std::function<void(const QString &)> OnExceptionEvent;

    void callActivate(QObject *sender) override;
    void callDeactivate(QObject *sender) override;
    void callMenureplay(QObject *sender) override;
    void callSqlUnknown(const QString &sqlStr, const QString &databaseName, const QString &senderName) override;
    void callSqlOpen(const QString &sqlStr, const QString &databaseName, const QString &senderName) override;
    void callSqlExec(const QString &sqlStr, const QString &databaseName, const QString &senderName) override;
    void callCustom(const QString &str) override;
    void callExceptionWithForm(QObject *exceptionOnThisForm, const std::exception &E) override;
    void callExceptionWithoutForm(const std::exception &E) override;
    void callMessageDialog(const QString &dlgTypeStr, const QString &msg) override;
    // Every entry as one line, newest first: prefix + "  >>>  " + payload + CR LF.
    QString getStoredDataToText() override;
    void mergeListener(TActivationListener *sourceListener, int leftMargin) override;

    // Entries oldest first: the time prefix and the payload.
    struct TEntry
    {
        QString prefix;
        QString payload;
    };
    qsizetype Count() const { return fRecordedEventsList.size(); }
    const TEntry &Entry(qsizetype index) const;

    // The time prefix and the elapsed text of an event.
    static QString TimePrefix(TDateTime time, TDateTime previousTime);
    static QString ElapsedText(TDateTime time, TDateTime previousTime);
    static QString IndentLines(const QString &text, int margin);
    // ", $ADDR, $ADDR..." of the calling thread's return addresses.
    static QString GetCallStackText();
    static void GetCallStackList(QStringList &list);

private:
    void AddEvent(const QString &eventName, const QString &eventText);
    static QString EventTimeKey(const QString &entryString);
    qsizetype FindInsertPosition(const QString &key) const;
    void RecalcTimePrefixes();

    int fmaxListItemCount = 200;
    TDateTime fLastStoredEventTs = 0;
    QList<TEntry> fRecordedEventsList;
};

// The form-side recorder (200 events) and the connection-side one (50 events).
extern TActivationListener *ActivationListener;
extern TActivationListener *DbActivationListener;

// Create and free the process-wide recorders; creating twice keeps the first.
void InitActivationListener();
void DoneActivationListener();
void InitDbActivationListener();
void DoneDbActivationListener();
