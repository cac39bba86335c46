/*
 * Stands in for server utilities while there is no connection. Each override returns a neutral
 * value: an empty string, false, zero, an empty list, true, or nothing. The exception is the two
 * generator setters and GetServerNow, which call RaiseAbstract instead.
 */
#pragma once
// The server utilities of a disconnected connection: fixed answers.

#include "database/qzDbServerUtils.h"

class TqzDefaultDbServerUtils : public TqzDbServerUtils
{
public:
    QString getConnectionDriverName() override { return QString(); }
    bool IsThereAnyOtherAttachments() override { return false; }
    // Returns a new empty list rather than nullptr, so callers can use the result without a null
    // check.
    std::unique_ptr<QStringList> GetOtherAttachmentsList(bool) override { return std::make_unique<QStringList>(); }
    QString GetOtherAttachmentsString(bool) override { return QString(); }
    // Answering true means a disconnected program counts as the only attachment, and LockAppEvent
    // below grants every lock.
    bool IsProgramAttachmentExclusive(const QString &, int) override { return true; }
    bool IsAppLocked(qint16, bool) override { return false; }
    bool LockAppEvent(qint16, qint16) override { return true; }
    void UnLockAppEvent(qint16) override {}
    int UserCount() override { return 0; }
    void Generate_Locks() override {}
    QString getServerVersionStr() override { return QString(); }
    void setGeneratorToFieldMaxValue(const QString &, const QString &, const QString &) override
    {
        RaiseAbstract("setGeneratorToFieldMaxValue");
    }
    void setGeneratorToValue(const QString &, int) override { RaiseAbstract("setGeneratorToValue"); }
    // There is no return value; this compiles only because RaiseAbstract is expected not to
    // return.
    TDateTime GetServerNow() override { RaiseAbstract("GetServerNow"); }
};
