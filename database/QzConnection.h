#pragma once
// The connection to one database: configuration, connect and disconnect with the
// registration in LOCKUSER, transactions with their label stack, statement logs,
// parameter validation and the forwarders to the SQL parser and the structure
// inspection. Every statement component runs on one of these.

#include "database/qzSqlParserQuery.h"
#include "foundation/qzDbServerSpecificConnectSettings.h"
#include "platform/fb/fbClient.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class TLastResortHook;
class TsqlParser;
class TqzDurationMeter;
class TqzLogger;
class TqzDbStructureInfo;
class TqzDbServerUtils;
class TqzSQL;
class TParamData;
class Tstruct;
class Ttemptablelist;
class Tqzfieldstructure;

enum TqzDbDriver { QzDbFirebird, qzDbMySQl };
enum TqzDbLogMode { qzDlmNone, qzDlmSqlPerformance, qzDlmSqlDebug, qzDlmManual };
enum TqzTransactionIsolationLevel { QzTrReadCommitted, QzTrRepeatableRead, QzTrDirtyRead, QzTrSerializable, QzTrCustom };
enum TqzAutoCreateAndAddKeyFieldsMode { qzKfNone, qzKfAddKeyFields, qzKfCreateAndAddKeyFields };
enum TqzDurationMeterActivitie { dmValidateParameters };
using TqzDurationMeterActivities = unsigned;  // bit set of TqzDurationMeterActivitie
enum TqzTransactionDatabaseRelation { QzSelfcopiedfromthis, qzSelfCopiedToThis };
enum TDebugDbOperationKind { dbopUnknown, dbopOpenSql, dbopExecSql };

using TqzParamDataList = std::vector<std::unique_ptr<TParamData>>;
using TqzParamDataListPtr = std::shared_ptr<TqzParamDataList>;
using TqzStructList = std::vector<std::unique_ptr<Tstruct>>;
// "TABLE.FIELD" -> field structure.
using TqzFieldStructureMap = std::map<QString, std::unique_ptr<Tqzfieldstructure>>;

class TqzBookmark
{
public:
    TqzBookmark();
    TDataSet *DS = nullptr;
    QStringList dataValues;
    QStringList getDataValuesStr() const;
};

class TqzConnection : public QObject, public IqzSqlParserQuery
{
public:
    explicit TqzConnection(QObject *AOwner = nullptr);
    ~TqzConnection() override;
    TqzConnection(const TqzConnection &) = delete;
    TqzConnection &operator=(const TqzConnection &) = delete;

    // ---- configuration and connect (connection) ----
    // Takes ownership of iserverspeccon.
    void initConnection(TqzDbDriver databaseDriver, const QString &databaseFile, const QString &userName,
                        const QString &password, const QString &charSet,
                        TqzTransactionIsolationLevel TransactionIsolationLevel,
                        std::unique_ptr<TqzDbServerSpecificConnectSettings> iserverspeccon);
    bool Connected() const { return fAttachment.Connected(); }
    virtual void SetConnected(bool value);
    void open() { SetConnected(true); }
    void close() { SetConnected(false); }

    QStringList &Params() { return fParams; }
    const QStringList &Params() const { return fParams; }
    QString DriverName() const { return fDriverName; }
    virtual QString GetdatabaseName() const;
    virtual void SetdatabaseName(const QString &value);
    QString databaseName() const { return GetdatabaseName(); }
    int sqldialect() const { return fSqlDialect; }
    void Setsqldialect(int value) { fSqlDialect = value; }
    TqzTransactionIsolationLevel TransactionIsolationLevel() const { return fTransactionIsolationLevel; }
    bool KeepConnection() const { return false; }
    void SetKeepConnection(bool) {}
    bool DoNtLockDatabase() const { return FDoNtLockDatabase; }
    void SetDoNtLockDatabase(bool value) { FDoNtLockDatabase = value; }
    TqzAutoCreateAndAddKeyFieldsMode AutoCreateAndAddKeyFieldsMode() const { return fAutoCreateAndAddKeyFieldsMode; }
    void SetAutoCreateAndAddKeyFieldsMode(TqzAutoCreateAndAddKeyFieldsMode v) { fAutoCreateAndAddKeyFieldsMode = v; }
    TqzDurationMeterActivities DurationMeterActivities() const { return fDurationMeterActivities; }
    void SetDurationMeterActivities(TqzDurationMeterActivities v) { fDurationMeterActivities = v; }
    bool AutoDisableParamsCheckOnDatasets() const { return fAutoDisableParamsCheckOnDatasets; }
    TqzDbDriver ActDatabaseDriver() const { return fActDatabaseDriver; }
    int LockUserId() const { return fLockUserId; }
    // True while this connection's own LOCKUSER row exists (inserted by it, or
    // inherited by a clone). Disconnect deletes rows only then.
    bool LockUserRegistered() const { return fLockUserRegistered; }
    bool databaseisCloned() const { return fdatabaseisCloned; }
    TqzDbStructureInfo *DbStructureInfo() const { return fDbStructureInfo.get(); }
    TqzDbServerUtils *ServerUtils() const { return fServerUtils.get(); }
    TsqlParser *parser() const { return fparser.get(); }
    TqzDurationMeter *durationMeter() const { return fdurationMeter.get(); }
    TqzLogger *Logger() const { return fLogger.get(); }
    TqzDbServerSpecificConnectSettings *ConnectSettings() const { return fConnectSettings.get(); }
    void SetConnectSettings(std::unique_ptr<TqzDbServerSpecificConnectSettings> value);
    Ttemptablelist *gtemporarytables() const { return fgtemporarytables.get(); }
    TqzFieldStructureMap &fieldstructures() { return fffieldstructures; }

    static TqzDbDriver getDbDriverByName(const QString &name);
    static TqzTransactionIsolationLevel getIsolationLevelByName(const QString &name);

    virtual void createSqlParser();
    virtual void createDbStructureInfo();
    virtual void createServerUtils();

    // ---- transactions ----
    int startTransaction(bool noexit, const QString &logItem);
    int startTransaction(const QString &PositionlogItem) { return startTransaction(true, PositionlogItem); }
    int startTransactionQz(bool noexit, const QString &logItem) { return startTransaction(noexit, logItem); }
    int startTransactionQz(const QString &PositionlogItem) { return startTransactionQz(true, PositionlogItem); }
    int startTransactionQzIfNotInTransaction(bool noexit, const QString &logItem);
    int startTransactionQzIfNotInTransaction(const QString &PositionlogItem)
    {
        return startTransactionQzIfNotInTransaction(true, PositionlogItem);
    }
    bool InTransaction() const;
    void SetInTransaction(bool value);
    void commit();
    virtual void commitAllTransactions();
    virtual void commitRetainingQz();
    void commitRetaining() { commitRetainingQz(); }
    void CommitXE4benNemCsinalSemmit() {}
    void rollback();
    void rollbackRetaining();
    void rollbackRetainingQz() { rollback(); }
    void RollbackRetainingXE4benNemCsinalSemmit() {}

    // The connection's default transaction (the one the start family uses).
    TFbTransaction *Transaction() const { return fTransaction; }
    // A new transaction owned by the connection; read committed, no wait.
    TFbTransaction *CreateAndGetTransaction(bool readonly);
    // Frees a transaction made by CreateAndGetTransaction; never raises.
    void FreeTransaction(TFbTransaction *transaction);
    TFbTransaction *internalReadTransaction() const { return finternalReadTransaction; }
    void SetInternalReadTransaction(TFbTransaction *t) { finternalReadTransaction = t; }
    int internalReadTransactionDependencyCount() const { return finternalReadTransactionDependencyCount; }
    void IncreaseInteralCursorDepCount() { ++finternalReadTransactionDependencyCount; }
    void DecreaseInteralCursorDepCount();

    // ---- record locks ----
    // Inserts the LOCK row (tableId, rowId, this connection's lock user id) in a
    // write transaction of its own and keeps that transaction open, so another
    // connection's lock of the same row waits until this one ends. A wait longer
    // than waitSeconds (whole seconds of the server's clock) raises EDatabaseError.
    // The row is never committed: ending the lock, disconnecting, or the end of
    // the attachment leaves nothing behind.
    void LockRecord(int tableId, qint64 rowId, int waitSeconds);
    // Ends the lock (rolls its transaction back); never raises.
    void UnlockRecord(int tableId, qint64 rowId);
    bool HoldsRecordLock(int tableId, qint64 rowId) const { return fRecordLocks.count({tableId, rowId}) > 0; }

    const QStringList &TransactionLogStack() const { return fTransactionLogStack; }
    QString getTransactionLogStackAsString() const;
    std::function<void(const QStringList &)> OnTransactionLogStackChange;

    // ---- transaction databases ----
    virtual TqzConnection *CloneWithoutConnect(TqzConnection *iConnection);
    TqzConnection *Clone() { return Clone(nullptr); }
    TqzConnection *Clone(TqzConnection *iConnection);
    void addTransactionDatabase(TqzConnection *iTransactionDatabase);
    bool ThisDatabaseCopiedFromSelf(TqzConnection *idatabase) const;
    bool SelfCopiedFromThisDatabase(TqzConnection *iDatabase) const;

    // ---- logs ----
    TqzDbLogMode LogOperations() const { return fLogOperations; }
    virtual void SetLogOperations(TqzDbLogMode value) { fLogOperations = value; }
    virtual QString GetLogFileName() const;
    virtual void SetLogFileName(const QString &value);
    void Log(const QString &logStr);
    void Log(const QString &logStr, qint64 deltaTicks, qint64 detaPerfCounter);
    virtual bool needDebugLog() const { return fLogOperations == qzDlmSqlDebug; }
    virtual bool needPerformanceLog() const
    {
        return fLogOperations == qzDlmSqlPerformance || fLogOperations == qzDlmSqlDebug;
    }
    virtual void debugLog(const QString &logStr, const QString &senderName, TDebugDbOperationKind kind);
    virtual void performanceLog(qint64 deltaTicks, qint64 detaPerfCounter, const QString &logStr);
    void LogTransactionLogStack();
    void logCheckPoint(TqzDbLogMode newLogOperationMode, const QString &logStr);
    void SaveDurationMeterToFile(const QString &fn);
    // The item text as written to the log (timed when withTimes).
    static QString FormatLogItem(const QString &logStr, bool withTimes, qint64 deltaTicks, qint64 deltaPerfCounter);

    // ---- parameter validation ----
    void fillParamDatas(const QString &sqlStr, TqzParamDataListPtr &paramDatas);
    TqzParamDataListPtr getParamDatasForSql(const QString &sqlStr);
    static QString getParamDatasForDisplay(const TqzParamDataList &paramDatas);
    virtual void validateParameters(TParams &filledParams, const TqzParamDataList *paramDatas,
                                    const QStringList *paramParserCommands);

    // ---- SQL, schema and bookmarks ----
    int getCountOfTables(const QString &sqlStr, QStringList *distinctTableNames);
    void getSelectSqlFragments(const QString &sqlStr, QString &selectFieldsFragment, QString &fromAndJoinFragment,
                               QString &whereFragment, QString &groupByFragment, QString &orderByFragment);
    void copyParsedFieldsTo(TqzStructList &destination);
    QString getParsedFieldsStr(bool allowCaptions, bool needId, bool needTableName, bool needFieldName,
                               bool needFieldAlias);
    void showSqlFieldPropDictionary();
    void showParsedFields() {}
    QString removeCommentsAndStringConstantsFromSql(const QString &sqlStr);
    QString removeConstantsAndComments(const QString &sqlStr);
    QString getSqlForDbPlatform(const QString &sqlStr, TqzStructList &parsedFields);
    bool isSelectSql(const QString &sqlStr);
    bool isDDLSql(const QString &sqlStr);
    bool isDDLSqlWithoutComments(const QString &isqlStrWithoutComments);
    void fillParamParserCommandsBySqlStr(const QString &sqlStr, QStringList &ParamParserCommands);
    void GetTableNames(QStringList &tablenames, bool systemtables);
    TqzConnection *GetReadOrWriteDatabaseFromSql(const QString &, bool &) { return this; }
    void GetDatabaseVersions(int &ODSmajor, int &ODSminor);
    double GetDatabaseVersions();
    virtual int getMaxRecordCountOfSql(const QString &sql);
    void Execute(const QString &isql) { ExecuteDirect(isql); }
    void ExecuteDirect(const QString &isql);
    bool executeScript(const QString &sqlStr, QChar commandTerminator, bool ContinueOnError,
                       bool useTransactionForEachCommand);
    virtual void saveBookmarks(std::vector<std::unique_ptr<TqzBookmark>> &list);
    virtual void restoreBookmarks(std::vector<std::unique_ptr<TqzBookmark>> &list);
    QString getConnectionDatas() const;
    void UpdateLockUserPelkorUsername();
    int UserCount();

    // Data sets attached to this connection (statements register themselves).
    void RegisterDataSet(TqzSQL *ds);
    void UnregisterDataSet(TqzSQL *ds);
    const std::vector<TqzSQL *> &DataSets() const { return fDataSets; }

    // ---- platform access ----
    TFbAttachment &Attachment() { return fAttachment; }

    // IqzSqlParserQuery: the parser's dictionary look-ups, run in a read-committed
    // read transaction of their own.
    QStringList openFirstColumn(const QString &sqlText, const QList<QPair<QString, QString>> &params) override;
    int openRecordCount(const QString &sqlText) override;
    // Statements run through openFirstColumn/openRecordCount (tests count look-ups).
    int DictionaryQueryCount() const { return fDictionaryQueryCount; }

    // A text for logs: the parameters with the password masked.
    static QStringList MaskSecretParams(const QStringList &params);
    // Whether a parameter of this name holds a secret whose value is never logged or shown.
    static bool IsSecretParamName(const QString &name);

protected:
    // The computer name written to LOCKUSER (the system's; tests may pin it).
    virtual QString LockUserComputerName() const;
    // A fresh LOCKUSER id for one registration try (random; tests may pin it).
    virtual int DrawLockUserId();
    // The query of GetDatabaseVersions (tests may replace it).
    virtual QString DatabaseVersionsSql() const;
    virtual void DoConnect();
    virtual void DoDisconnect();
    void createDefaultConnectSettings();

private:
    void pushTransactionLogItem(const QString &logItem);
    void popTransactionLogItem();
    void registerLockUser();
    // The connect steps after the attachment.
    void ConnectAttached();
    // Undoes a connect whose steps after the attachment failed.
    void AbandonConnect();
    void checkLogMarkerFiles();
    void ReleaseClients();
    void UnlockAllRecords();

    std::unique_ptr<TsqlParser> fparser;
    std::unique_ptr<TqzDurationMeter> fdurationMeter;
    int fSqlDialect = 3;
    TqzTransactionIsolationLevel fTransactionIsolationLevel = QzTrReadCommitted;
    std::map<TqzConnection *, TqzTransactionDatabaseRelation> fdatabasetransactions;
    std::vector<QPointer<TqzConnection>> fdatabasetransactionRefs;
    bool FDoNtLockDatabase = false;
    bool ffirstconnect = true;
    int fLockUserId = 0;
    bool fLockUserRegistered = false;
    // Removes the LOCKUSER row even when the program ends by its last resort.
    std::unique_ptr<TLastResortHook> fLockUserLastResort;
    std::unique_ptr<TqzDbStructureInfo> fDbStructureInfo;
    std::unique_ptr<TqzDbServerUtils> fServerUtils;
    std::unique_ptr<TqzDbServerSpecificConnectSettings> fConnectSettings;
    TqzAutoCreateAndAddKeyFieldsMode fAutoCreateAndAddKeyFieldsMode = qzKfCreateAndAddKeyFields;
    TqzDurationMeterActivities fDurationMeterActivities = 0;
    TqzDbLogMode fLogOperations = qzDlmNone;
    std::unique_ptr<TqzLogger> fLogger;
    QStringList fTransactionLogStack;
    TqzDbDriver fActDatabaseDriver = QzDbFirebird;
    bool fAutoDisableParamsCheckOnDatasets = false;
    bool fAutoMadeConnectionSettings = false;
    std::map<QString, TqzParamDataListPtr> paramContainer;
    TqzFieldStructureMap fffieldstructures;
    std::unique_ptr<Ttemptablelist> fgtemporarytables;
    bool fdatabaseisCloned = false;
    int finternalReadTransactionDependencyCount = 0;
    TFbTransaction *finternalReadTransaction = nullptr;

    QStringList fParams;
    QString fDriverName;
    TFbAttachment fAttachment;
    std::vector<std::unique_ptr<TFbTransaction>> fTransactions;
    TFbTransaction *fTransaction = nullptr;
    std::map<std::pair<int, qint64>, TFbTransaction *> fRecordLocks;
    std::vector<TqzSQL *> fDataSets;
    int fDictionaryQueryCount = 0;
    bool fInDestructor = false;

public:
    bool MyAppWasFirst = true;
    bool MyAppWasFirstorNot = true;
};

// Before a statement opens or runs: when its Transaction connection differs
// from its Database, the statement moves to that connection (a clone of the
// database when it is not connected).
void SwitchToTransactionalDatabase(TqzSQL *dataset);
