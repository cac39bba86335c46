#pragma once
// The statement component: one SQL text on a connection, run in the transaction
// its layer chooses (the connection's open transaction, a private write
// transaction committed at once, or the connection's shared read transaction),
// with statement logs, row counters and tab-separated export.

#include "database/QzConnection.h"
#include "database/qzCatalogObjects.h"
#include "database/qzSqlObjects.h"
#include "platform/fb/fbClient.h"

#include <QFile>
#include <QHash>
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
    void SetActive(bool value) override;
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
    // The key fields given by SetPSGetKeyFieldsValue, else the primary key of the
    // one table the result's columns come from.
    QString PSGetKeyFields() override;
    void SetPSGetKeyFieldsValue(const QString &val) { fPSGetKeyFieldsValue = val; }
    // Runs a provider's change through a statement of its own in a write layer.
    qint64 PSExecuteStatement(const QString &ASQL, TParams &AParams) override;
    QStringList PSGetTableColumns(const QString &table) override;

    // ---- batch input and output ----
    int batchinput(class TQZBatchInput *InputObject);
    void BatchOutput(class TQZBatchOutput *OutputObject);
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
    // Runs a provider's change that may touch one row at most; more are undone.
    qint64 executeSingleChange();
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
    QHash<QString, QStringList> fTableColumns;
    QHash<QString, QString> fPrimaryKeys;
};

// ---- batch input and output ----

// The root of batch readers and writers: a file name, the statement's
// parameters handed to a reader, the result's fields handed to a writer.
class TQZBatch
{
public:
    virtual ~TQZBatch() = default;
    const QString &Filename() const { return FFilename; }
    virtual void SetFilename(const QString &value) = 0;
    virtual void ReadyFile() = 0;
    TFields *Columns = nullptr;
    TParams *Params = nullptr;

protected:
    QString FFilename;
};

class TQZBatchInput : public TQZBatch
{
public:
    // Fills every parameter from the next row; false when there is none.
    virtual bool ReadParameters() = 0;
};

class TQZBatchOutput : public TQZBatch
{
public:
    // Writes the current row; false stops the run.
    virtual bool WriteColumns() = 0;
};

// Rows of delimited text in code page 1250, one column per parameter.
class TQZInputDelimitedFile : public TQZBatchInput
{
public:
    ~TQZInputDelimitedFile() override;
    void SetFilename(const QString &value) override;
    void ReadyFile() override;
    bool ReadParameters() override;
    // The next column's bytes; ibytes: 1 column delimiter, 2 row delimiter, 0 end of file.
    QByteArray GetColumn(int &ibytes);

    bool ReadBlobFromFolder = false;
    // Put before blob file names as it is; a name must stay inside this folder.
    QString BlobFolder;
    QString ColDelimiter = QStringLiteral("\t");
    QString RowDelimiter = QStringLiteral("\r\n");
    bool ReadBlanksAsNull = false;
    bool SkipTitles = false;

private:
    bool readByte(char &c);
    // Fills a parameter from a column's bytes.
    void fillParameter(TParam *p, const QByteArray &bytes);
    bool FEOF = false;
    std::unique_ptr<QFile> FFile;
    char FLookAhead = 0;
};
