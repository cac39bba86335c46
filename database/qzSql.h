#pragma once
// The statement component: one SQL text on a connection, run in the transaction
// its layer chooses (the connection's open transaction, a private write
// transaction committed at once, or the connection's shared read transaction),
// with statement logs, row counters and tab-separated export.

#include "database/QzConnection.h"
#include "database/qzCatalogObjects.h"
#include "database/qzSqlObjects.h"
#include "platform/fb/fbClient.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

enum TqzTrLayer { qztrl_none, qztrl_con, qztrl_own, qztrl_internalRead, qztrl_outer };

// Master switch of parameter validation.
extern bool ParamsCheckEnabled;

class TqzSQL : public QObject, public TDataSet
{
public:
    using TOnBeforeDataRowChangeHandler = std::function<void(TqzSQL *Sender, TDataSet *DS, bool &cancel)>;
    using TOnAfterDataRowChangeHandler = std::function<void(TqzSQL *Sender, TDataSet *DS)>;

    explicit TqzSQL(QObject *AOwner = nullptr);
    TqzSQL(QObject *AOwner, TqzConnection *Database, const QString &Sql);
    TqzSQL(QObject *AOwner, bool iParamsCheck);
    static std::unique_ptr<TqzSQL> create2(TqzConnection *idatabase);
    static std::unique_ptr<TqzSQL> createAndOpen(QObject *AOwner, TqzConnection *Database, const QString &Sql);
    ~TqzSQL() override;

    // ---- text and parameters ----
    QString SQLText() const { return fSqlText; }
    void SetSQLText(const QString &text);
    void ClearSQL() { SetSQLText(QString()); }
    void AddSQLLine(const QString &line);
    TParams &Params();
    TParam *ParamByName(const QString &name);
    int getParameterIndexByName(const QString &paramName);
    int fieldIndex(const QString &str) const;
    void autoFillParams(TDataSet *DS);
    QString getSqlAndParams();
    QString getSenderName() const;

    // ---- connection and transaction ----
    TqzConnection *Database() const { return fDatabase.data(); }
    void SetDatabase(TqzConnection *value);
    TqzConnection *Transaction() const;
    void SetTransaction(TqzConnection *value);
    TFbTransaction *Enginetransaction() const { return fEngineTransaction; }
    void SetEnginetransaction(TFbTransaction *value);
    bool Prepared() const;
    void SetPrepared(bool value);
    virtual void beforeSetPrepared(bool) {}
    TqzTrLayer transactionLayerOwner() const { return ftransactionLayerOwner; }
    TFbTransaction *TransactionLayer() const { return fTransactonLayer; }
    void CreateTransactionLayerIfNotExists(bool iexecute);
    void CommitAndFreeTR(bool Onfree);
    // The owner's kind for the layer rules ("TQzQuery", "TQzTable", "TQzStoredProc" or empty).
    virtual QString ownerClassName() const;
    // Whether an owning stored-procedure component runs read-only; unset here.
    virtual bool ownerReadOnlyTrans(bool &value) const
    {
        (void)value;
        return false;
    }

    // ---- running ----
    int ExecSQL(bool ExecDirect = false);
    void ExecQuery() { ExecSQL(false); }
    bool openSql(const QString &sqlStr);
    bool silentExecSql(const QString &sqlStr);
    void Open();
    void Close();
    void SetActive(bool value);
    bool Active() const override;
    bool Eof() const override;
    void Next() override;
    int MoveBy(int Distance);
    int recordCount() const;
    int RecNo() const { return fQzsqlrecno; }
    qint64 RowsAffected() const;
    bool isSelect() const { return fisselect; }
    int saveToTsvFile(const QString &tsvFn);

    // ---- options ----
    bool ParamsCheck() const { return FParamsCheck; }
    void SetParamsCheck(bool v) { FParamsCheck = v; }
    bool directParamsCheck() const { return FdirectParamsCheck; }
    void SetdirectParamsCheck(bool v) { FdirectParamsCheck = v; }
    bool paramscleared = false;
    bool IsStoredProc = false;
    bool StoredProcReadOnlyTrans = false;
    bool ProvideDbPlatformIndependency = false;
    int bufferchunks = 0;
    bool qoAutoCommit = false;
    bool qoStartTransaction = false;
    int MaxBlobSize() const { return 0; }
    void SetMaxBlobSize(int) {}
    QString PSGetKeyFields() const { return fPSGetKeyFieldsValue; }
    void SetPSGetKeyFieldsValue(const QString &val) { fPSGetKeyFieldsValue = val; }
    TOnBeforeDataRowChangeHandler OnBeforeDataRowChange;
    TOnAfterDataRowChangeHandler OnAfterDataRowChange;
    QPointer<TqzConnection> oldTransactionalDatabase;
    QString LastParsedFieldsStr() const { return fLastParsedFieldsStr; }

    // The platform statement (created on the database's attachment).
    TFbStatement &Statement();

protected:
    virtual void validateParams(const QStringList &paramParserCommands);
    virtual void sqlStrChanged() {}
    void OpenCursor();
    void InternalOpen();

private:
    void init();
    void checkParams();
    void copyRow();
    void describeFields();
    void detachFromDatabase();

    QString fSqlText;
    std::unique_ptr<TFbStatement> fStmt;
    TFbAttachment *fStmtAttachment = nullptr;
    int fNumberOfRecords = 0;
    QString fPSGetKeyFieldsValue;
    bool fisselect = false;
    bool fisReturning = false;
    int fQzsqlrecno = -1;
    bool FParamsCheck = false;
    bool FdirectParamsCheck = false;
    TqzTrLayer ftransactionLayerOwner = qztrl_none;
    TFbTransaction *fTransactonLayer = nullptr;
    TFbTransaction *fEngineTransaction = nullptr;
    QPointer<TqzConnection> fDatabase;
    QPointer<TqzConnection> fTransaction;
    TqzParamDataListPtr paramDatas;
    TqzStructList parsedFields;
    QString fLastParsedFieldsStr;
    QString fLastSqlStr;
    bool fDestroying = false;
    bool fOpen = false;
    bool fEof = true;
    bool fSingletonRow = false;
};
