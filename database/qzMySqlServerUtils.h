/*
 * Gives fixed answers to every server question for MySQL connections: no users, no locks, no
 * server version and a zero server time. Other attachments are said to exist, but none are listed.
 */
#pragma once
// The server utilities of MySQL connections: a stub with fixed answers.

#include "database/qzDbServerUtils.h"

class TqzMySqlServerUtils : public TqzDbServerUtils
{
public:
    // Raises when db is null.
    explicit TqzMySqlServerUtils(TqzConnection *db);

    QString getConnectionDriverName() override { return QStringLiteral("MYSQL"); }
    // Answers true, yet the list and string forms below are empty, so a caller acting on the flag
    // finds nothing to list.
    bool IsThereAnyOtherAttachments() override { return true; }
    std::unique_ptr<QStringList> GetOtherAttachmentsList(bool) override { return nullptr; }
    QString GetOtherAttachmentsString(bool) override { return QString(); }
    bool IsProgramAttachmentExclusive(const QString &, int) override { return false; }
    bool IsAppLocked(qint16, bool) override { return false; }
    bool LockAppEvent(qint16, qint16) override { return false; }
    void UnLockAppEvent(qint16) override {}
    int UserCount() override { return 0; }
    void Generate_Locks() override {}
    QString getServerVersionStr() override { return QString(); }
    void setGeneratorToFieldMaxValue(const QString &, const QString &, const QString &) override {}
    // Raises through RaiseAbstract; every other member here answers or does nothing.
    void setGeneratorToValue(const QString &, int) override { RaiseAbstract("setGeneratorToValue"); }
    // Zero as a TDateTime, not the server's current time.
    TDateTime GetServerNow() override { return 0; }
};
