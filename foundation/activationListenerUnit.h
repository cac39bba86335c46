#pragma once
// The activity recorder's interface: what happened last in the program (form
// activations, menu commands, dialogs, SQL, exceptions, free text).

#include <QString>

#include <exception>

class QObject;

// Reports of the base form and the message box go to ActivationListener only
// while this is true; true from the start.
extern bool ActivationListenerEnabled;
// A second switch beside it that nothing reads.
extern bool ActivationListenerEnabled2;

class TActivationListener
{
public:
    virtual ~TActivationListener();

    virtual void callActivate(QObject *sender) = 0;
    virtual void callDeactivate(QObject *sender) = 0;
    virtual void callMenureplay(QObject *sender) = 0;
    virtual void callSqlUnknown(const QString &sqlStr, const QString &databaseName, const QString &senderName) = 0;
    virtual void callSqlOpen(const QString &sqlStr, const QString &databaseName, const QString &senderName) = 0;
    virtual void callSqlExec(const QString &sqlStr, const QString &databaseName, const QString &senderName) = 0;
    virtual void callCustom(const QString &str) = 0;
    virtual void callExceptionWithForm(QObject *exceptionOnThisForm, const std::exception &E) = 0;
    virtual void callExceptionWithoutForm(const std::exception &E) = 0;
    virtual void callMessageDialog(const QString &dlgTypeStr, const QString &msg) = 0;
    virtual QString getStoredDataToText() = 0;
    virtual void mergeListener(TActivationListener *sourceListener, int leftMargin) = 0;
};
