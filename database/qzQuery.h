#pragma once
// The cached query: a cached dataset over an inner statement, filled packet by
// packet through a provider. Texts that return no rows run directly on the inner
// statement; a posted or deleted row is applied to the database at once, by key.

#include "database/qzDatasetObjs.h"
#include "database/qzSql.h"
#include "platform/fb/fbClientDataSet.h"
#include "platform/rtl/rtlExceptions.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TqzQuery : public QObject, public TqzClientDataset
{
public:
    explicit TqzQuery(QObject *AOwner = nullptr);
    TqzQuery(QObject *AOwner, TqzConnection *Database, const QString &Sql);
    static std::unique_ptr<TqzQuery> createAndOpen(QObject *AOwner, TqzConnection *Database, const QString &Sql);
    ~TqzQuery() override;

    TqzSQL *qzSQL() const { return fSQL.get(); }
    TDataSetProvider *Provider() const { return fProvider.get(); }
    bool qoAutoCommit = false;
    bool qoStartTransaction = false;

    // ---- text, connection and parameters ----
    QString SQLText() const;
    // Closes an open query and gives the text to the inner statement.
    void SetSQLText(const QString &text);
    void ClearSQL() { SetSQLText(QString()); }
    TqzConnection *getDatabase() const override;
    void setDatabase(TqzConnection *value) override;
    TqzConnection *Transaction() const;
    void SetTransaction(TqzConnection *value);
    TqzConnection *oldTransactionalDatabase() const;
    // The master whose current row fills the parameters that are not bound.
    TDataSource *DataSource = nullptr;

    TParams &Params() { return GetParams(); }
    TParams &GetParams();
    TParam *ParamByName(const QString &Value);
    QString getSqlAndParams();
    void autoFillParams(TDataSet *DS);
    int getParameterIndexByName(const QString &paramName);
    int fieldIndex(const QString &str) const;
    bool GetParamCheck() const;
    void SetParamCheck(bool value);
    void clearInternalFields();
    QString showFieldValues(const QStringList &fieldNames) const;

    // ---- running ----
    void open();
    void ExecQuery() { open(); }
    int execSQL(bool execDirect = false);
    // Sets the text and opens; true when the result has a row.
    bool openSql(const QString &sqlStr);
    bool prepared() const;
    void Setprepared(bool value);
    void unprepare() { Setprepared(false); }
    void SetActive(bool value) override;
    void Post() override;
    void Resync();
    // Never raises.
    bool CheckActive() const;

    int GetRecordCount() const override;
    int FetchedRecordCount() const { return Active() ? FetchedCount() : 0; }
    qint64 RowsAffected() const;

    bool AutoOpenWhenUse() const { return fAutoOpenWhenUse; }
    void SetAutoOpenWhenUse(bool value);
    bool EnableAutoOpenWhenUse = false;
    std::vector<TqzQuery *> AutoOpenDependencyList;
    void addAutoOpenDependecyObject(TqzQuery *) {}

    // Keeps trailing blanks of strings in every cached dataset.
    static void setDisableStringTrim(bool disableStringTrim);

    // Writes the field names and then every row, values joined by
    // fieldSeparator, UTF-8 with byte-order mark; the query ends on its first row.
    void saveDataSetAsCSV(const QString &fullFilename, const QString &fieldSeparator);
    int BatchInput(TQZBatchInput *InputObject);
    void BatchOutput(TQZBatchOutput *OutputObject);

    // The error of the last failed apply.
    std::optional<EDatabaseError> Posterror;
    // Told when applying a posted or deleted row fails; daAbort gives the change
    // up quietly (the query stays in edit state), anything else raises Posterror.
    std::function<void(TDataSet *DataSet, const EDatabaseError &E, TDataAction &Action)> OnPostError;

    // Called after every open with the query and the milliseconds it took.
    static std::function<void(TqzQuery *, qint64)> OnQueryOpened;

    // Called by the inner statement when its text changes.
    void belsoSQLQueryChange();

protected:
    void checkBelsoSQLQueryChanged();
    void setActiveInternal(bool value);
    void OpenCursor() override;
    bool ResolveRecord(TUpdateKind kind, const std::vector<TFieldValue> &old) override;
    bool searchSqlText(QString &sqlText) const override;
    // A closed query answers false instead of raising.
    bool CheckOpen() const override { return CheckActive(); }
    virtual void autoOpen() {}

private:
    void bindProvider();

    std::unique_ptr<TqzSQL> fSQL;
    std::unique_ptr<TDataSetProvider> fProvider;
    bool fNeedBelsoSQLQueryChanged = true;
    bool fAutoOpenWhenUse = false;
    bool lastSqlIsSelect = false;
    bool fDestroying = false;
};
