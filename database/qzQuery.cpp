/*
 * Wraps an inner TqzSQL statement in a cached client dataset: a provider reads rows from the
 * statement, and posted rows go back through the same provider, located by key. Text, connection
 * and parameter calls pass through to the inner statement. A text change there calls back
 * belsoSQLQueryChange, which closes the query and clears the parameter values. open asks the
 * connection whether the text is a select: a select becomes an active cached dataset, and any
 * other text runs once on the statement. The provider is bound again before each activation, and
 * the time each open takes goes to the static OnQueryOpened hook.
 */
#include "database/qzQuery.h"

#include "database/QzConnection.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlResStrings.h"
#include "platform/rtl/rtlStrings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

// Shared by all queries; it is empty unless set and is tested before each call.
std::function<void(TqzQuery *, qint64)> TqzQuery::OnQueryOpened;

namespace {

// The inner statement: it runs with the query-owner rules and tells the query
// when its text changes.
class TqzQueryStatement : public TqzSQL
{
public:
    // Built without an owner, so the statement has no connection until setDatabase gives it one.
    explicit TqzQueryStatement(TqzQuery *query) : TqzSQL(nullptr), fQuery(query) {}
    // CreateTransactionLayerIfNotExists compares this name without regard to case; TQzQuery
    // matches neither of the owner names it treats specially.
    QString ownerClassName() const override { return QStringLiteral("TQzQuery"); }

protected:
    // Runs after the statement's own SetSQLText, so the query closes and clears with the new text
    // already in place.
    void sqlStrChanged() override { fQuery->belsoSQLQueryChange(); }

private:
    TqzQuery *fQuery;
};

const QString CrLf = QStringLiteral("\r\n");

} // namespace

TqzQuery::TqzQuery(QObject *AOwner) : QObject(AOwner)
{
    try {
        // The statement is made first, because the provider and every later setter reach through
        // fSQL.
        fSQL = std::make_unique<TqzQueryStatement>(this);
        fProvider = std::make_unique<TDataSetProvider>();
        fProvider->Options |= poFetchDetailsOnDemand | poAutoRefresh | poPropogateChanges | poRetainServerOrder;
        // Updates and deletes find their row by the key fields only.
        fProvider->UpdateMode = upWhereKeyOnly;
    } catch (const std::exception &e) {
        throw Exception(QStringLiteral("error during Construction of TqzQuery: ") + ExceptionMessage(e));
    }
    fNeedBelsoSQLQueryChanged = true;
}

TqzQuery::TqzQuery(QObject *AOwner, TqzConnection *Database, const QString &Sql) : TqzQuery(AOwner)
{
    try {
        // The connection is set before the text, so the statement's parameters are built on that
        // connection's attachment rather than rebuilt afterwards.
        setDatabase(Database);
        SetSQLText(Sql);
    } catch (const std::exception &e) {
        throw Exception(QStringLiteral("error during Construction of TqzQuery: ") + ExceptionMessage(e));
    }
}

std::unique_ptr<TqzQuery> TqzQuery::createAndOpen(QObject *AOwner, TqzConnection *Database, const QString &Sql)
{
    auto q = std::make_unique<TqzQuery>(AOwner, Database, Sql);
    // If open raises, q is destroyed during unwinding, so no half-open query is handed out.
    try {
        q->open();
    } catch (const std::exception &e) {
        throw Exception(QStringLiteral("error during Construction of TqzQuery: ") + ExceptionMessage(e));
    }
    return q;
}

TqzQuery::~TqzQuery()
{
    // Set first so the close below does not bind the provider again while the members are being
    // freed.
    fDestroying = true;
    try {
        if (Active())
            Close();
    } catch (...) {
    }
    // The dataset lets go of the provider before the provider is freed, and the statement the
    // provider reads from is freed last.
    SetProvider(nullptr);
    fProvider.reset();
    fSQL.reset();
}

// ---- text, connection and parameters -------------------------------------------------------

QString TqzQuery::SQLText() const
{
    return fSQL ? fSQL->SQLText() : QString();
}

void TqzQuery::SetSQLText(const QString &text)
{
    // A new text makes the open result stale, so the query closes before the statement takes the
    // text.
    if (Active())
        Close();
    fSQL->SetSQLText(text);
}

void TqzQuery::belsoSQLQueryChange()
{
    if (Active())
        Close();
    // Makes checkParams of the statement rebuild its parameter data at the next check.
    fSQL->paramscleared = true;
    TParams &params = fSQL->Params();
    // Values are cleared, not removed, so values set before the text change do not carry over.
    for (int i = 0; i < params.Count(); ++i)
        params.Param(i)->Clear();
    fNeedBelsoSQLQueryChanged = true;
}

// Only resets the mark; every parameter and run call goes through here first, so the mark reads
// false after any of them.
void TqzQuery::checkBelsoSQLQueryChanged()
{
    // The inner statement has taken the new text already; what is left is the mark.
    fNeedBelsoSQLQueryChanged = false;
}

TqzConnection *TqzQuery::getDatabase() const
{
    return fSQL ? fSQL->Database() : nullptr;
}

void TqzQuery::setDatabase(TqzConnection *value)
{
    if (Active())
        Close();
    fSQL->SetDatabase(value);
}

TqzConnection *TqzQuery::Transaction() const
{
    return fSQL->Transaction();
}

void TqzQuery::SetTransaction(TqzConnection *value)
{
    fSQL->SetTransaction(value);
}

TqzConnection *TqzQuery::oldTransactionalDatabase() const
{
    return fSQL->oldTransactionalDatabase.data();
}

TParams &TqzQuery::GetParams()
{
    checkBelsoSQLQueryChanged();
    return fSQL->Params();
}

TParam *TqzQuery::ParamByName(const QString &Value)
{
    checkBelsoSQLQueryChanged();
    return fSQL->ParamByName(Value);
}

QString TqzQuery::getSqlAndParams()
{
    checkBelsoSQLQueryChanged();
    return fSQL->getSqlAndParams();
}

void TqzQuery::autoFillParams(TDataSet *DS)
{
    checkBelsoSQLQueryChanged();
    fSQL->autoFillParams(DS);
}

int TqzQuery::getParameterIndexByName(const QString &paramName)
{
    // Goes through GetParams so the mark is reset, as for the other parameter calls.
    return IndexOfParamName(GetParams(), paramName);
}

int TqzQuery::fieldIndex(const QString &str) const
{
    return fSQL->fieldIndex(str);
}

bool TqzQuery::GetParamCheck() const
{
    return fSQL->ParamsCheck();
}

void TqzQuery::SetParamCheck(bool value)
{
    fSQL->SetParamsCheck(value);
}

void TqzQuery::clearInternalFields()
{
    fSQL->Fields().Clear();
}

QString TqzQuery::showFieldValues(const QStringList &fieldNames) const
{
    QString text;
    for (const QString &name : fieldNames)
        text += name + QStringLiteral(" = ") + GetFieldAsString(GetFieldByName(this, name)) + CrLf;
    return text;
}

// ---- running --------------------------------------------------------------------------------------

void TqzQuery::open()
{
    checkBelsoSQLQueryChanged();
    TqzConnection *db = getDatabase();
    if (!db)
        throw Exception(QStringLiteral("TqzQuery : database missing! "));
    // Kept for RowsAffected, which counts cached rows after a select and asks the statement
    // otherwise.
    lastSqlIsSelect = db->isSelectSql(SQLText());
    if (lastSqlIsSelect)
        SetActive(true);
    else
        execSQL(false);
}

int TqzQuery::execSQL(bool execDirect)
{
    checkBelsoSQLQueryChanged();
    return fSQL->ExecSQL(execDirect);
}

bool TqzQuery::openSql(const QString &sqlStr)
{
    checkBelsoSQLQueryChanged();
    SetSQLText(sqlStr);
    open();
    // Whether the result has a row (the inner cursor may be past its rows already).
    return Active() && !IsEmpty();
}

bool TqzQuery::prepared() const
{
    return fSQL->Prepared();
}

void TqzQuery::Setprepared(bool value)
{
    if (value)
        checkBelsoSQLQueryChanged();
    fSQL->SetPrepared(value);
}

void TqzQuery::bindProvider()
{
    // The provider reads from the inner statement; binding it again before each open keeps the
    // dataset attached to this query's provider.
    fProvider->DataSet = fSQL.get();
    SetProvider(fProvider.get());
}

void TqzQuery::SetActive(bool value)
{
    if (!value) {
        setActiveInternal(false);
        return;
    }
    // Opening an open query does nothing, so the master parameters are not refilled.
    if (Active())
        return;
    checkBelsoSQLQueryChanged();
    // While the query is being destroyed, no switch to the transactional connection is made.
    if (!fDestroying)
        SwitchToTransactionalDatabase(fSQL.get());
    TqzConnection *db = getDatabase();
    // Tested after the switch, so the connection checked is the one the switch left in place.
    if (!db || !db->Connected())
        throw Exception(QStringLiteral("Nincs kapcsolat az adatbázissal!\r\nAdatkészlet objektum neve: ")
                        + objectName());
    QElapsedTimer timer;
    timer.start();
    ClearNonDataFieldDefaults(this);
    // With a master data source, each unbound parameter takes the type and value of the master
    // field of the same name, e.g. a parameter ID takes the ID of the master's current row.
    if (DataSource && DataSource->DataSet) {
        TParams &params = fSQL->Params();
        for (int i = 0; i < params.Count(); ++i) {
            TParam *p = params.Param(i);
            // Bound parameters keep the values the caller gave them.
            if (p->Bound())
                continue;
            TField *f = DataSource->DataSet->FindField(p->Name());
            // A missing master field is reported through DatabaseError with the field-not-found
            // text and the master dataset.
            if (!f)
                DatabaseError(ResStringFmt(rsFieldNotFound, {p->Name()}), DataSource->DataSet);
            p->SetDataType(f->DataType());
            AssignParamFromValue(p, f->DataType(), f->SaveValue());
            // Reset to unbound so the next open takes the master's value again instead of keeping
            // this one.
            p->SetBound(false);
        }
    }
    setActiveInternal(true);
    // The elapsed milliseconds cover filling the parameters and activating the dataset.
    if (OnQueryOpened)
        OnQueryOpened(this, timer.elapsed());
}

void TqzQuery::setActiveInternal(bool value)
{
    // During destruction the provider is not bound again.
    if (!fDestroying)
        bindProvider();
    if (value)
        checkBelsoSQLQueryChanged();
    // Calls the dataset level directly, so the master parameters and the open hook of SetActive do
    // not run a second time.
    TClientDataSet::SetActive(value);
}

void TqzQuery::OpenCursor()
{
    checkBelsoSQLQueryChanged();
    // The provider is bound before the cursor opens, because the cursor gets its rows from the
    // provider.
    bindProvider();
    TqzClientDataset::OpenCursor();
}

bool TqzQuery::searchSqlText(QString &sqlText) const
{
    // Always succeeds; an empty text is still reported as found.
    sqlText = SQLText();
    return true;
}

void TqzQuery::Post()
{
    // Cleared so that any error left after this post comes from this post.
    Posterror.reset();
    TqzClientDataset::Post();
}

bool TqzQuery::ResolveRecord(TUpdateKind kind, const std::vector<TFieldValue> &old)
{
    // Applies the row until it succeeds or the handler decides otherwise; without a handler the
    // action stays daFail and the stored error is raised.
    for (;;) {
        try {
            fProvider->ApplyUpdate(kind, fFields, old);
            Posterror.reset();
            return true;
        } catch (const EDatabaseError &e) {
            // Database errors are kept as they are; other exceptions become an EDatabaseError with
            // the same message.
            Posterror = e;
        } catch (const std::exception &e) {
            Posterror = EDatabaseError(ExceptionMessage(e));
        }
        TDataAction action = daFail;
        if (OnPostError)
            OnPostError(this, *Posterror, action);
        // Retry applies the same row again, with no limit on the number of attempts.
        if (action == daRetry)
            continue;
        if (action == daAbort)
            return false;
        throw *Posterror;
    }
}

void TqzQuery::Resync()
{
    try {
        // Going to the bookmark of the current row moves the dataset to where it already is; any
        // error here is ignored, so Resync never raises.
        if (Active() && State() == dsBrowse && !IsEmpty())
            GotoBookmark(GetBookmark());
    } catch (...) {
    }
}

bool TqzQuery::CheckActive() const
{
    // Calls autoOpen only when both this query's flag and EnableAutoOpenWhenUse are on; const is
    // cast away for that call, and the base autoOpen does nothing.
    if (!Active() && EnableAutoOpenWhenUse && fAutoOpenWhenUse)
        const_cast<TqzQuery *>(this)->autoOpen();
    return Active();
}

int TqzQuery::GetRecordCount() const
{
    // Counts only the rows fetched so far, and 0 while closed.
    return FetchedRecordCount();
}

qint64 TqzQuery::RowsAffected() const
{
    return lastSqlIsSelect ? RecordCount() : fSQL->RowsAffected();
}

void TqzQuery::SetAutoOpenWhenUse(bool value)
{
    fAutoOpenWhenUse = value;
    if (value && !Active()) {
        // With the EnableAutoOpenWhenUse switch off, turning auto-open on opens at once; with it
        // on, only a query with open hooks or a master data source opens now.
        if (!EnableAutoOpenWhenUse || BeforeOpen || AfterOpen || DataSource)
            open();
    } else if (!value && Active()) {
        Close();
    }
}

void TqzQuery::setDisableStringTrim(bool disableStringTrim)
{
    TClientDataSet::DisableStringTrim = disableStringTrim;
}

void TqzQuery::saveDataSetAsCSV(const QString &fullFilename, const QString &fieldSeparator)
{
    const QString fileName = Trim(fullFilename);
    try {
        // A failure to create the folder is ignored here; the write below then reports it.
        QDir().mkpath(QFileInfo(fileName).absolutePath());
    } catch (...) {
    }
    if (QFile::exists(fileName)) {
        // The owner gets write permission first so that a read-only file can be removed.
        QFile::setPermissions(fileName, QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(fileName);
    }
    // Every row is fetched first so the loop below sees all of them.
    fetchAll();
    QStringList names;
    for (int i = 0; i < fFields.Count(); ++i)
        names << fFields.Field(i)->FieldName();
    QString text = names.join(fieldSeparator) + CrLf;
    First();
    // With fields ID and NAME and separator ';', the header is ID;NAME and each row gives a line
    // such as 1;abc.
    while (!Eof()) {
        QStringList values;
        for (int i = 0; i < fFields.Count(); ++i)
            values << GetFieldAsString(fFields.Field(i));
        text += values.join(fieldSeparator) + CrLf;
        Next();
    }
    First();
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves no partial file.
    QSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly))
        throw Exception(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, out.errorString()));
    // The UTF-8 byte-order mark, as three raw bytes.
    out.write("\xEF\xBB\xBF");
    out.write(text.toUtf8());
    if (!out.commit())
        throw Exception(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, out.errorString()));
}

int TqzQuery::BatchInput(TQZBatchInput *InputObject)
{
    checkBelsoSQLQueryChanged();
    // Returns the statement's count of runs, one per input row.
    return fSQL->batchinput(InputObject);
}

void TqzQuery::BatchOutput(TQZBatchOutput *OutputObject)
{
    checkBelsoSQLQueryChanged();
    // The inner statement runs the text afresh, so the writer sees every row,
    // also those this query has fetched already.
    if (Active())
        Close();
    fSQL->BatchOutput(OutputObject);
}
