#pragma once
// The server-specific multi-user services of a connection: the LOCKUSER and LOCK
// tables, application locks in LOCKEVENT, the other attachments of the database
// and generators.

#include <QString>
#include <QStringList>

#include "platform/rtl/rtlDateTime.h"

#include <memory>

class TqzConnection;

class TqzDbServerUtils
{
public:
    virtual ~TqzDbServerUtils();

    virtual QString getConnectionDriverName() = 0;
    virtual bool IsThereAnyOtherAttachments() = 0;
    // nullptr means "no list".
    virtual std::unique_ptr<QStringList> GetOtherAttachmentsList(bool Advanced) = 0;
    virtual QString GetOtherAttachmentsString(bool Advanced) = 0;
    virtual bool IsProgramAttachmentExclusive(const QString &ProgYear, int ExceptID) = 0;
    virtual QString GetApp(qint16 ID);
    virtual QString GetAppShort(qint16 ID);
    virtual bool IsAppLocked(qint16 OtherApp, bool Silent) = 0;
    virtual bool LockAppEvent(qint16 EventID, qint16 Counter) = 0;
    virtual void UnLockAppEvent(qint16 EventID) = 0;
    virtual int UserCount() = 0;
    virtual void Generate_Locks() = 0;
    virtual QString getServerVersionStr() = 0;
    virtual void setGeneratorToFieldMaxValue(const QString &tableName, const QString &fieldName,
                                             const QString &generatorName) = 0;
    virtual void setGeneratorToValue(const QString &generatorName, int newValue) = 0;
    virtual TDateTime GetServerNow() = 0;

protected:
    [[noreturn]] static void RaiseAbstract(const char *operation);
};

// The twelve domain names of the business system (nothing reads them).
extern const QStringList QzDomainNames;
