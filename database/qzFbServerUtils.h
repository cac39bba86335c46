#pragma once
// The server utilities of Firebird connections.

#include "database/qzDbServerUtils.h"

class TqzSQL;

class TqzFbServerUtils : public TqzDbServerUtils
{
public:
    // Raises when db is null.
    explicit TqzFbServerUtils(TqzConnection *db);

    QString getConnectionDriverName() override { return QStringLiteral("FB"); }
    bool IsThereAnyOtherAttachments() override;
    std::unique_ptr<QStringList> GetOtherAttachmentsList(bool Advanced) override;
    QString GetOtherAttachmentsString(bool Advanced) override;
    bool IsProgramAttachmentExclusive(const QString &ProgYear, int ExceptID) override;
    bool IsAppLocked(qint16 OtherApp, bool Silent) override;
    bool LockAppEvent(qint16 EventID, qint16 Counter) override;
    void UnLockAppEvent(qint16 EventID) override;
    int UserCount() override;
    void Generate_Locks() override;
    QString getServerVersionStr() override;
    void setGeneratorToFieldMaxValue(const QString &tableName, const QString &fieldName,
                                     const QString &generatorName) override;
    void setGeneratorToValue(const QString &generatorName, int newValue) override;
    TDateTime GetServerNow() override;

    // Whether MON$ATTACHMENTS exists; raises when not connected, and when missing
    // if asked to.
    bool hasMonitoringTables(bool raiseWhenMissing);
    // The system-attachment filter line, from on-disk structure 12.0 on.
    static QString SystemFlagFilter(double odsVersion, const QString &line);
    // The text of the block that adds missing LOCKUSER columns.
    static QString LockUserColumnsBlock();

private:
    bool readLockEvent(const QString &label, qint16 &eventCounter, qint16 &eventType, int &userId);
    TqzConnection *fDatabase;
};
