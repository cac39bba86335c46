/*
 * Runs one SQL text through a platform statement and serves the result as a forward-only dataset
 * that copies each fetched row into its own field list. Statement() rebuilds the platform
 * statement whenever the connection's attachment changes and carries parameter values over by
 * name. Each open or run first picks a transaction layer: a borrowed connection transaction, a
 * private write transaction or a shared read transaction. CommitAndFreeTR later gives that layer
 * back according to its owner. Provider hooks find keys and run single-row changes, and a
 * delimited-file reader feeds file rows into parameters for batch runs.
 */
#include "database/qzSql.h"

#include "database/qzDatasetObjs.h"
#include "database/qzDbStructureInfo.h"
#include "foundation/qzBaseNoDbStringFuncs.h"
#include "platform/rtl/rtlClock.h"
#include "platform/rtl/rtlCodePage1250.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlStrings.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdlib>

// Global switch: the parameter check runs when both this switch and the statement's own flag are
// on, or when the direct check is set; init also takes its default from here.
bool ParamsCheckEnabled = false;

namespace {

const QString CrLf = QStringLiteral("\r\n");

// Statements without a connection live on an attachment that is never attached.
TFbAttachment &DetachedAttachment()
{
    // A function-local static, created on first use and shared by every statement that has no
    // connection.
    static TFbAttachment attachment;
    return attachment;
}

void CopyParam(const TParam &from, TParam &to)
{
    // Blobs are copied as bytes and other types as values; the type is set afterwards so that the
    // source's type wins.
    if (from.DataType() == ftBlob)
        to.SetAsBlob(from.Bytes());
    else
        to.SetValue(from.Value());
    to.SetDataType(from.DataType());
}

} // namespace

// ---- construction ---------------------------------------------------------------------

void TqzSQL::init()
{
    fNumberOfRecords = 0;
    // -1 means no row has been reached yet; a completed open or run sets it to 0.
    fQzsqlrecno = -1;
    fLastParsedFieldsStr.clear();
    fLastSqlStr.clear();
    ProvideDbPlatformIndependency = false;
    paramscleared = false;
    IsStoredProc = false;
    StoredProcReadOnlyTrans = false;
    FParamsCheck = ParamsCheckEnabled;
    FdirectParamsCheck = false;
    // qztrl_none: no transaction layer is held.
    ftransactionLayerOwner = qztrl_none;
}

TqzSQL::TqzSQL(QObject *AOwner) : QObject(AOwner)
{
    try {
        init();
        // An owner that is a connection becomes the statement's connection.
        if (auto *connection = dynamic_cast<TqzConnection *>(AOwner))
            SetDatabase(connection);
    } catch (const std::exception &e) {
        throw Exception(QStringLiteral("error during Construction of TqzSql: ") + ExceptionMessage(e));
    }
}

TqzSQL::TqzSQL(QObject *AOwner, TqzConnection *Database, const QString &Sql) : QObject(AOwner)
{
    try {
        init();
        if (auto *connection = dynamic_cast<TqzConnection *>(AOwner))
            SetDatabase(connection);
        // An explicit Database replaces the owner connection; a null Database leaves the statement
        // with no connection.
        SetDatabase(Database);
        SetSQLText(Sql);
        ProvideDbPlatformIndependency = false;
    } catch (const std::exception &e) {
        throw Exception(QStringLiteral("error during Construction of TqzSql: ") + ExceptionMessage(e));
    }
}

TqzSQL::TqzSQL(QObject *AOwner, bool iParamsCheck) : TqzSQL(AOwner)
{
    // Set after delegation, so it wins over the flag taken from the global switch or from the
    // owner connection.
    FParamsCheck = iParamsCheck;
}

std::unique_ptr<TqzSQL> TqzSQL::create2(TqzConnection *idatabase)
{
    // Built without an owner; the returned pointer is the only owner.
    auto q = std::make_unique<TqzSQL>(nullptr);
    q->SetDatabase(idatabase);
    return q;
}

std::unique_ptr<TqzSQL> TqzSQL::createAndOpen(QObject *AOwner, TqzConnection *Database, const QString &Sql)
{
    std::unique_ptr<TqzSQL> q;
    try {
        q = std::make_unique<TqzSQL>(AOwner, Database, Sql);
        q->Open();
    } catch (const std::exception &e) {
        throw Exception(QStringLiteral("error during Construction of TqzSql: ") + ExceptionMessage(e));
    }
    return q;
}

TqzSQL::~TqzSQL()
{
    // Set first so SetPrepared does not unprepare while the members are being freed.
    fDestroying = true;
    try {
        Close();
    } catch (...) {
    }
    parsedFields.clear();
    paramDatas.reset();
    try {
        // With Onfree true, a failing commit of a private layer falls back to a rollback instead
        // of raising.
        CommitAndFreeTR(true);
    } catch (...) {
    }
    // Unregistered before the platform statement is freed, so the connection no longer lists this
    // object.
    if (fDatabase)
        fDatabase->UnregisterDataSet(this);
    fStmt.reset();
}

// ---- platform statement -----------------------------------------------------------------

TFbStatement &TqzSQL::Statement()
{
    TFbAttachment *attachment = fDatabase ? &fDatabase->Attachment() : &DetachedAttachment();
    // Rebuilt when the attachment differs, e.g. after SetDatabase to another connection; old
    // values go to parameters of the same name in the new statement, and other values are dropped.
    if (!fStmt || fStmtAttachment != attachment) {
        auto statement = std::make_unique<TFbStatement>(*attachment);
        statement->SetSql(fSqlText);
        if (fStmt) {
            for (int i = 0; i < fStmt->Params().Count(); ++i) {
                const TParam *old = fStmt->Params().Param(i);
                if (TParam *now = statement->Params().FindParam(old->Name()))
                    CopyParam(*old, *now);
            }
        }
        fStmt = std::move(statement);
        fStmtAttachment = attachment;
    }
    return *fStmt;
}

void TqzSQL::SetSQLText(const QString &text)
{
    if (Active())
        Close();
    fSqlText = text;
    Statement().SetSql(text);
    // Called last, after the platform statement has the text, so an override such as the query's
    // sees the new text.
    sqlStrChanged();
}

void TqzSQL::AddSQLLine(const QString &line)
{
    // Lines are joined with CRLF, and an empty text takes the line alone, e.g. SELECT then FROM T
    // gives SELECT, CRLF, FROM T.
    SetSQLText(fSqlText.isEmpty() ? line : fSqlText + CrLf + line);
}

TParams &TqzSQL::Params()
{
    return Statement().Params();
}

TParam *TqzSQL::ParamByName(const QString &name)
{
    return Statement().ParamByName(name);
}

int TqzSQL::getParameterIndexByName(const QString &paramName)
{
    return IndexOfParamName(Params(), paramName);
}

int TqzSQL::fieldIndex(const QString &str) const
{
    return FieldIndexIfActive(this, str);
}

void TqzSQL::autoFillParams(TDataSet *DS)
{
    // Nothing is filled when the source is null or closed.
    if (!DS || !DS->Active())
        return;
    TParams &params = Params();
    for (int i = 0; i < params.Count(); ++i) {
        TParam *p = params.Param(i);
        // Parameters with no field of the same name keep their values.
        if (TField *f = FindFieldByName(DS, p->Name()))
            p->SetValue(GetFieldAsVariant(f));
    }
}

QString TqzSQL::getSqlAndParams()
{
    TParams &params = Params();
    QString text = QStringLiteral("Params.count = ") + QString::number(params.Count()) + CrLf;
    for (int i = 0; i < params.Count(); ++i) {
        const TParam *p = params.Param(i);
        // Values of parameters whose names the connection counts as secret are shown as *** so
        // they do not reach the log.
        const QString value = TqzConnection::IsSecretParamName(p->Name()) ? QStringLiteral("***") : GetParamAsString(p);
        text += QStringLiteral("Params[%1] = ").arg(i) + value + CrLf;
    }
    text += QStringLiteral("sql.text:") + CrLf + fSqlText;
    return text;
}

QString TqzSQL::getSenderName() const
{
    QString name;
    try {
        name = objectName();
        // Puts each owner's name in front, giving paths such as Form1.Query1; the dots left by
        // unnamed objects are stripped below, so an unnamed parent gives just Query1.
        for (const QObject *owner = parent(); owner; owner = owner->parent())
            name = owner->objectName() + QLatin1Char('.') + name;
    } catch (...) {
    }
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    while (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    return name;
}

// ---- connection and transaction -------------------------------------------------------------

void TqzSQL::SetDatabase(TqzConnection *value)
{
    // Closing and unpreparing errors are ignored so the connection can still be changed.
    try {
        if (Active())
            Close();
    } catch (...) {
    }
    try {
        if (fStmt && fStmt->Prepared())
            SetPrepared(false);
    } catch (...) {
    }
    // For the same connection only the close and unprepare above take place.
    if (fDatabase == value)
        return;
    if (fDatabase)
        fDatabase->UnregisterDataSet(this);
    fDatabase = value;
    // The transaction follows the new connection; SetTransaction can point it elsewhere
    // afterwards.
    fTransaction = value;
    if (value) {
        value->RegisterDataSet(this);
        // The connection decides whether its statements check parameters, overriding the earlier
        // flag.
        FParamsCheck = !value->AutoDisableParamsCheckOnDatasets();
    }
}

TqzConnection *TqzSQL::Transaction() const
{
    // Falls back to the statement's connection when no separate transaction connection is set.
    return fTransaction ? fTransaction.data() : fDatabase.data();
}

void TqzSQL::SetTransaction(TqzConnection *value)
{
    fTransaction = value ? value : fDatabase.data();
}

QString TqzSQL::ownerClassName() const
{
    return QString();
}

void TqzSQL::SetEnginetransaction(TFbTransaction *value)
{
    // Raises only when a layer is held with no owner recorded, a non-null transaction is given and
    // the statement is open.
    if (fTransactonLayer && ftransactionLayerOwner == qztrl_none && value && Active())
        throw Exception(QStringLiteral("TQzSql.setEnginetransaction Close or commit sql before change transaction!"));
    fEngineTransaction = value;
    // An outer transaction makes CreateTransactionLayerIfNotExists return at once; null hands the
    // choice back to it.
    ftransactionLayerOwner = value ? qztrl_outer : qztrl_none;
}

bool TqzSQL::Prepared() const
{
    return fStmt && fStmt->Prepared();
}

namespace {
TFbTransaction *EffectiveTransaction(TFbTransaction *statementTransaction, TqzConnection *db)
{
    // The transaction given to the statement wins; otherwise the connection's current one is used,
    // or null when there is no connection.
    return statementTransaction ? statementTransaction : (db ? db->Transaction() : nullptr);
}
} // namespace

void TqzSQL::SetPrepared(bool value)
{
    beforeSetPrepared(value);
    if (value && !Prepared()) {
        CreateTransactionLayerIfNotExists(true);
        Statement().Prepare(EffectiveTransaction(fEngineTransaction, fDatabase));
        return;
    }
    // While the statement is being destroyed, no unprepare is done here; the layer is given back
    // by the destructor.
    if (!value && Prepared() && !fDestroying) {
        // The layer is given back before unpreparing.
        CommitAndFreeTR(false);
        fStmt->Unprepare();
    }
}

void TqzSQL::CreateTransactionLayerIfNotExists(bool iexecute)
{
    // Running asks for a write layer and opening asks for a read layer; the checks below can
    // change that.
    bool write = iexecute;
    const QString owner = ownerClassName();
    const bool tableRead = !iexecute && owner.compare(QLatin1String("TQzTable"), Qt::CaseInsensitive) == 0;
    // For a stored-procedure owner, its read-only answer decides; errors from asking are ignored.
    if (owner.compare(QLatin1String("TQzStoredProc"), Qt::CaseInsensitive) == 0) {
        try {
            bool readOnly = false;
            if (ownerReadOnlyTrans(readOnly))
                write = !readOnly;
        } catch (...) {
        }
    }
    if (IsStoredProc)
        write = !StoredProcReadOnlyTrans;
    // A RETURNING statement always writes, whatever the checks above decided.
    if (fisReturning)
        write = true;
    // An outer transaction or a layer already held is kept, and without a connection no layer is
    // made.
    if (ftransactionLayerOwner == qztrl_outer)
        return;
    if (fTransactonLayer || !fDatabase)
        return;
    TqzConnection *db = fDatabase;
    // An open connection transaction is borrowed and is never committed here (qztrl_con).
    if (db->InTransaction()) {
        fTransactonLayer = db->Transaction();
        ftransactionLayerOwner = qztrl_con;
        return;
    }
    // A write outside any transaction gets a private transaction, which CommitAndFreeTR commits
    // and frees.
    if (write) {
        fTransactonLayer = db->CreateAndGetTransaction(false);
        fEngineTransaction = fTransactonLayer;
        ftransactionLayerOwner = qztrl_own;
        if (!fTransactonLayer->Active())
            fTransactonLayer->Start();
        return;
    }
    // Reads share one internal read transaction per connection; the depth count records how many
    // statements use it, and CommitAndFreeTR lowers it again.
    if (db->internalReadTransaction()) {
        db->IncreaseInteralCursorDepCount();
        fTransactonLayer = db->internalReadTransaction();
    } else {
        fTransactonLayer = db->CreateAndGetTransaction(true);
        db->IncreaseInteralCursorDepCount();
        db->SetInternalReadTransaction(fTransactonLayer);
        if (!fTransactonLayer->Active())
            fTransactonLayer->Start();
    }
    ftransactionLayerOwner = qztrl_internalRead;
    fEngineTransaction = fTransactonLayer;
    (void)tableRead;  // tables keep their changes in the cached dataset's own transaction
}

void TqzSQL::CommitAndFreeTR(bool Onfree)
{
    // Gives the layer back according to its owner: a borrowed layer is only forgotten, a private
    // one committed and freed, and the shared read layer released by lowering the depth count. An
    // outer transaction or no layer is left untouched.
    switch (ftransactionLayerOwner) {
    case qztrl_con:
        fEngineTransaction = nullptr;
        fTransactonLayer = nullptr;
        break;
    case qztrl_own:
        if (fTransactonLayer) {
            TFbTransaction *layer = fTransactonLayer;
            if (layer->Active()) {
                // On free, a failed commit falls back to a rollback and never raises; otherwise a
                // failing commit raises before the layer is let go.
                if (Onfree) {
                    try {
                        layer->Commit();
                    } catch (...) {
                        try {
                            layer->Rollback();
                        } catch (...) {
                        }
                    }
                } else {
                    layer->Commit();
                }
            }
            fEngineTransaction = nullptr;
            fTransactonLayer = nullptr;
            if (fDatabase)
                fDatabase->FreeTransaction(layer);
        }
        break;
    case qztrl_internalRead:
        if (fTransactonLayer) {
            fEngineTransaction = nullptr;
            fTransactonLayer = nullptr;
            if (fDatabase)
                fDatabase->DecreaseInteralCursorDepCount();
        }
        break;
    default:
        break;
    }
}

// ---- running --------------------------------------------------------------------------------------

int TqzSQL::ExecSQL(bool ExecDirect)
{
    (void)ExecDirect;
    fQzsqlrecno = -1;
    if (!fDatabase)
        throw Exception(QStringLiteral("TqzSql : database missing! \r") + fSqlText);
    SwitchToTransactionalDatabase(this);
    TqzConnection *db = fDatabase;
    // An empty text or a closed connection counts as not a select, so it goes down the execute
    // path.
    fisselect = !Trim(fSqlText).isEmpty() && db->Connected() && db->isSelectSql(fSqlText);
    // When the check applies, the connection also validates the parameters against the stored
    // parameter data.
    if ((FParamsCheck && ParamsCheckEnabled) || FdirectParamsCheck) {
        checkParams();
        if (paramDatas) {
            QStringList commands;
            db->fillParamParserCommandsBySqlStr(fSqlText, commands);
            db->validateParameters(Params(), paramDatas.get(), &commands);
        }
    }
    QString logText;
    // The log text is built only when logging is on; the same text then goes to the performance
    // log.
    if (db->LogOperations() != qzDlmNone)
        logText = getSqlAndParams();
    const qint64 ticks = Clock().TickCount();
    const qint64 counter = Clock().PerformanceCounter();
    if (db->LogOperations() != qzDlmNone) {
        try {
            db->debugLog(logText, getSenderName(), dbopExecSql);
        } catch (...) {
        }
    }
    // A select opens a cursor instead of executing.
    if (fisselect) {
        Open();
    } else {
        CreateTransactionLayerIfNotExists(true);
        TFbTransaction *transaction = EffectiveTransaction(fEngineTransaction, db);
        if (!transaction)
            throw Exception(QStringLiteral("TqzSql : no transaction! \r") + fSqlText);
        try {
            Statement().Execute(*transaction);
        } catch (...) {
            // Give the layer back: the server undid the statement, and a layer kept
            // here would carry this component's next statement past the caller's
            // transaction (a private one) or into an ended one (the connection's).
            if (ftransactionLayerOwner == qztrl_own && fTransactonLayer) {
                TFbTransaction *layer = fTransactonLayer;
                fEngineTransaction = nullptr;
                fTransactonLayer = nullptr;
                try {
                    if (layer->Active())
                        layer->Rollback();
                } catch (...) {
                }
                db->FreeTransaction(layer);
            } else {
                CommitAndFreeTR(true);
            }
            throw;
        }
        // A private write layer is committed right after the statement; a borrowed one is only
        // forgotten.
        CommitAndFreeTR(false);
    }
    try {
        // The absolute differences of the tick and counter values are logged, and logging failures
        // are ignored.
        if (fDatabase)
            fDatabase->performanceLog(std::llabs(Clock().TickCount() - ticks),
                                      std::llabs(Clock().PerformanceCounter() - counter), logText);
    } catch (...) {
    }
    fQzsqlrecno = 0;
    // Always returns 0; the changed row count comes from RowsAffected.
    return 0;
}

bool TqzSQL::openSql(const QString &sqlStr)
{
    SetSQLText(sqlStr);
    ExecQuery();
    // True when the opened result has a current row.
    return Active() && !Eof();
}

bool TqzSQL::silentExecSql(const QString &sqlStr)
{
    // Any exception becomes false, including one from setting the text.
    try {
        SetSQLText(sqlStr);
        ExecSQL(false);
        return true;
    } catch (...) {
        return false;
    }
}

void TqzSQL::Open()
{
    SetActive(true);
}

void TqzSQL::SetActive(bool value)
{
    if (value) {
        // Any occurrence of RETURNING in the upper-cased text marks the statement, even one inside
        // a comment or literal.
        fisReturning = UpperCaseAscii(fSqlText).contains(QLatin1String("RETURNING"));
        // Opening a RETURNING statement runs it again: an open one is closed first.
        if (Active() && fisReturning)
            Close();
        if (Active())
            return;
        ClearNonDataFieldDefaults(this);
        if ((FParamsCheck && ParamsCheckEnabled) || FdirectParamsCheck)
            checkParams();
        fisselect = true;
        OpenCursor();
    } else {
        fisselect = true;
        Close();
    }
}

void TqzSQL::OpenCursor()
{
    SwitchToTransactionalDatabase(this);
    fNumberOfRecords = 0;
    fQzsqlrecno = -1;
    if (fDatabase && fDatabase->LogOperations() != qzDlmNone) {
        try {
            fDatabase->debugLog(getSqlAndParams(), getSenderName(), dbopOpenSql);
        } catch (...) {
        }
    }
    // Reading asks for a read layer; a RETURNING statement gets a write layer instead.
    CreateTransactionLayerIfNotExists(false);
    InternalOpen();
    fQzsqlrecno = 0;
}

void TqzSQL::InternalOpen()
{
    if (!fDatabase)
        throw Exception(QStringLiteral("TqzSql : database missing! \r") + fSqlText);
    // With platform independency, the connection is given the text and parsedFields, and its
    // parsed field string is kept.
    if (ProvideDbPlatformIndependency) {
        fDatabase->getSqlForDbPlatform(fSqlText, parsedFields);
        fLastParsedFieldsStr = fDatabase->getParsedFieldsStr(true, true, true, true, true);
    }
    TFbTransaction *transaction = EffectiveTransaction(fEngineTransaction, fDatabase);
    if (!transaction)
        throw Exception(QStringLiteral("TqzSql : no transaction! \r") + fSqlText);
    TFbStatement &statement = Statement();
    fSingletonRow = false;
    auto openOnce = [&]() {
        statement.Prepare(transaction);
        if (statement.IsSelect()) {
            statement.Open(*transaction);
        } else {
            // EXECUTE PROCEDURE and RETURNING answer one row without a cursor.
            statement.Execute(*transaction);
            fSingletonRow = true;
        }
    };
    try {
        openOnce();
    } catch (const std::exception &e) {
        const QString message = ExceptionMessage(e);
        bool retried = false;
        // Retries once when the server could not convert a string: each parameter whose text is
        // empty becomes 0, e.g. an empty QTY, and smallint parameters are set as smallint.
        if (message.contains(QLatin1String("conversion error from string")) && statement.Params().Count() > 0) {
            for (int i = 0; i < statement.Params().Count(); ++i) {
                TParam *p = statement.Params().Param(i);
                if (GetParamAsString(p).isEmpty()) {
                    if (p->DataType() == ftSmallint)
                        p->SetAsSmallInt(0);
                    else
                        p->SetAsInteger(0);
                    retried = true;
                }
            }
        }
        // Any other error gives the layer back and raises again with only its message.
        if (!retried) {
            CommitAndFreeTR(false);
            throw Exception(message);
        }
        try {
            openOnce();
        } catch (...) {
            CommitAndFreeTR(false);
            throw;
        }
    }
    // Field definitions are copied first, then the values of the first row.
    describeFields();
    copyRow();
    if (fSingletonRow) {
        fOpen = true;
        // A singleton row counts as Eof only when it has no fields.
        fEof = fFields.Count() == 0;
        return;
    }
    if (statement.Eof()) {
        // The cursor closes itself at end of data and gives its read layer back.
        statement.Close();
        if (ftransactionLayerOwner == qztrl_internalRead)
            CommitAndFreeTR(false);
    }
    fOpen = true;
    fEof = statement.Eof() || !statement.Active();
}

void TqzSQL::describeFields()
{
    fFields.Clear();
    const TFields &source = Statement().Fields();
    for (int i = 0; i < source.Count(); ++i) {
        const TField *f = source.Field(i);
        // A string column of size 0 gets size 1.
        const int size = IsStringFieldType(f->DataType()) && f->Size() == 0 ? 1 : f->Size();
        auto copy = std::make_unique<TField>(f->FieldName(), f->DataType(), size);
        copy->SetPrecision(f->Precision());
        copy->SetRequired(f->Required());
        copy->SetReadOnly(f->ReadOnly());
        // The origin table and field are what PSGetKeyFields uses to find the key.
        copy->SetOrigin(f->OriginTable(), f->OriginField());
        fFields.Add(std::move(copy));
    }
}

void TqzSQL::copyRow()
{
    // The whole value state at once: null, BCD and blob values stay exactly as read.
    const TFields &source = Statement().Fields();
    // Stops at the shorter of the two field lists.
    for (int i = 0; i < source.Count() && i < fFields.Count(); ++i)
        fFields.Field(i)->RestoreValue(source.Field(i)->SaveValue());
}

void TqzSQL::Close()
{
    // Closing a closed statement does nothing, so a layer is never given back twice.
    if (!fOpen)
        return;
    fOpen = false;
    fEof = true;
    fSingletonRow = false;
    if (fStmt)
        fStmt->Close();
    CommitAndFreeTR(false);
}

bool TqzSQL::Active() const
{
    return fOpen;
}

bool TqzSQL::Eof() const
{
    return !fOpen || fEof;
}

void TqzSQL::Next()
{
    MoveBy(1);
}

int TqzSQL::MoveBy(int Distance)
{
    // A handler can cancel the move; then nothing moves and the after-handler does not run.
    if (OnBeforeDataRowChange) {
        bool cancel = false;
        OnBeforeDataRowChange(this, this, cancel);
        if (cancel)
            return 0;
    }
    // Moves forward only: a zero or negative distance reads no row.
    for (int i = 0; i < Distance && fOpen && !fEof; ++i) {
        if (fSingletonRow) {
            fEof = true;
            continue;
        }
        TFbStatement &statement = Statement();
        statement.Next();
        // At the end of data the cursor closes and a shared read layer is released at once, not at
        // Close.
        if (statement.Eof()) {
            fEof = true;
            statement.Close();
            if (ftransactionLayerOwner == qztrl_internalRead)
                CommitAndFreeTR(false);
        } else {
            copyRow();
        }
    }
    // The counters grow by the distance asked for, e.g. MoveBy(3) with one row left adds 3.
    fNumberOfRecords += Distance;
    fQzsqlrecno += Distance;
    if (OnAfterDataRowChange)
        OnAfterDataRowChange(this, this);
    return 0;
}

int TqzSQL::recordCount() const
{
    // With no moves the count is 1 on an open row and 0 at the end; after moves it is the summed
    // distance.
    if (fNumberOfRecords != 0)
        return fNumberOfRecords;
    return Eof() ? 0 : 1;
}

qint64 TqzSQL::RowsAffected() const
{
    const qint64 affected = fStmt ? fStmt->RowsAffected() : 0;
    // A select changes no rows, so it reports its row count instead.
    if (affected == 0 && fisselect)
        return recordCount();
    return affected;
}

int TqzSQL::saveToTsvFile(const QString &tsvFn)
{
    const QString fileName = Trim(tsvFn);
    // An empty name writes nothing and returns 0.
    if (fileName.isEmpty())
        return 0;
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    // Forward-only: going to the first row means opening again.
    if (Active())
        Close();
    Open();
    QString text;
    // Every name and value is followed by a tab, so each line ends with a tab before CRLF.
    for (int i = 0; i < fFields.Count(); ++i)
        text += fFields.Field(i)->FieldName() + QLatin1Char('\t');
    text += CrLf;
    int rows = 0;
    while (!Eof()) {
        for (int i = 0; i < fFields.Count(); ++i)
            text += GetFieldAsString(fFields.Field(i)) + QLatin1Char('\t');
        text += CrLf;
        ++rows;
        Next();
    }
    QSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly))
        throw Exception(QStringLiteral("Cannot write ") + fileName);
    out.write("\xEF\xBB\xBF");
    out.write(text.toUtf8());
    if (!out.commit())
        throw Exception(QStringLiteral("Cannot write ") + fileName);
    return rows;
}

// ---- parameter check ----------------------------------------------------------------------

void TqzSQL::checkParams()
{
    if (!fDatabase)
        return;
    // A rebuild is needed when the parameters were cleared, or when either text has a colon and
    // the two texts differ once constants and comments are removed; a change only inside a comment
    // keeps the old check.
    bool rebuild = paramscleared;
    if (!rebuild && (fSqlText.contains(QLatin1Char(':')) || fLastSqlStr.contains(QLatin1Char(':'))))
        rebuild = Trim(fDatabase->removeConstantsAndComments(fSqlText))
            != Trim(fDatabase->removeConstantsAndComments(fLastSqlStr));
    if (!rebuild)
        return;
    paramDatas.reset();
    QStringList commands;
    fDatabase->fillParamParserCommandsBySqlStr(fSqlText, commands);
    validateParams(commands);
    // The text is remembered so the next check compares against it.
    fLastSqlStr = fSqlText;
    paramscleared = false;
}

void TqzSQL::validateParams(const QStringList &paramParserCommands)
{
    TParams &params = Params();
    if (params.Count() == 0 || !fDatabase)
        return;
    if (UpperCaseAscii(Trim(fSqlText)).contains(QLatin1String("DECLARE VARIABLE")) && fDatabase->DbStructureInfo()) {
        QStringList variables;
        if (fDatabase->DbStructureInfo()->getSqlInternalVariables(fSqlText, variables) > 0) {
            // The platform parameters follow the text; names declared inside the
            // block are not parameters, so they are bound as nulls only.
            for (int i = 0; i < params.Count(); ++i) {
                TParam *p = params.Param(i);
                // Parameters with blank names and names declared in the block are cleared.
                if (Trim(p->Name()).isEmpty() || IndexOfTrimUpper(variables, p->Name()) >= 0)
                    p->Clear();
            }
        }
    }
    // Parameter data are filled once and kept until checkParams resets them.
    if (!paramDatas)
        fDatabase->fillParamDatas(fSqlText, paramDatas);
    if (paramDatas)
        fDatabase->validateParameters(params, paramDatas.get(), &paramParserCommands);
    for (int i = 0; i < params.Count(); ++i) {
        TParam *p = params.Param(i);
        // Untyped null parameters become nulls of string type.
        if (p->DataType() == ftUnknown && p->IsNull()) {
            p->SetDataType(ftString);
            p->SetValue(TVariant::Null());
        }
    }
}

// ---- provider support ---------------------------------------------------------------------

QString TqzSQL::PSGetKeyFields()
{
    // A preset value wins over any look-up.
    if (!fPSGetKeyFieldsValue.isEmpty())
        return fPSGetKeyFieldsValue;
    if (!fDatabase || !fDatabase->DbStructureInfo())
        return QString();
    QString table;
    // Every field with an origin must come from one table; fields from two tables, as in a join,
    // give no key.
    for (int i = 0; i < fFields.Count(); ++i) {
        const QString origin = fFields.Field(i)->OriginTable();
        if (origin.isEmpty())
            continue;
        if (!table.isEmpty() && table != origin)
            return QString();
        table = origin;
    }
    if (table.isEmpty())
        return QString();
    auto it = fPrimaryKeys.find(table);
    if (it == fPrimaryKeys.end()) {
        QString key;
        // The primary-key field list is cached per table, an empty one too, so each table is
        // looked up once.
        const auto indexes = fDatabase->DbStructureInfo()->getIndexDetailedDataset(table, true);
        if (indexes)
            for (const auto &index : *indexes)
                if (index->PRIMARYKEY)
                    key = index->FIELDS;
        it = fPrimaryKeys.insert(table, key);
    }
    return it.value();
}

qint64 TqzSQL::PSExecuteStatement(const QString &ASQL, TParams &AParams)
{
    if (!fDatabase)
        throw Exception(QStringLiteral("Qzsql psexecute statement!"));
    SwitchToTransactionalDatabase(this);
    // A temporary statement owned by this one runs the change; parameters are copied by name, and
    // names absent from ASQL are skipped.
    TqzSQL statement(this, fDatabase, ASQL);
    TParams &params = statement.Params();
    for (int i = 0; i < AParams.Count(); ++i) {
        const TParam *from = AParams.Param(i);
        if (TParam *to = params.FindParam(from->Name()))
            CopyParam(*from, *to);
    }
    return statement.executeSingleChange();
}

qint64 TqzSQL::executeSingleChange()
{
    // Only PSExecuteStatement calls this, and it has already made sure a connection is set.
    TqzConnection *db = fDatabase;
    if (db->LogOperations() != qzDlmNone) {
        try {
            db->debugLog(getSqlAndParams(), getSenderName(), dbopExecSql);
        } catch (...) {
        }
    }
    CreateTransactionLayerIfNotExists(true);
    TFbTransaction *transaction = EffectiveTransaction(fEngineTransaction, db);
    if (!transaction)
        throw Exception(QStringLiteral("TqzSql : no transaction! \r") + fSqlText);
    // Inside the caller's transaction the change gets a save point of its own.
    const bool own = ftransactionLayerOwner == qztrl_own;
    if (!own)
        transaction->Start();
    qint64 rows = 0;
    try {
        Statement().Execute(*transaction);
        rows = Statement().RowsAffected();
        // More than one changed row raises and the change is rolled back, e.g. when the key
        // matches two rows.
        if (rows > 1)
            throw EDatabaseError(QStringLiteral("Update affected more than 1 record."));
        if (!own)
            transaction->Commit();
    } catch (...) {
        try {
            // Rollback errors are ignored so that the first error is the one raised.
            transaction->Rollback();
        } catch (...) {
        }
        CommitAndFreeTR(true);
        throw;
    }
    CommitAndFreeTR(false);
    return rows;
}

QStringList TqzSQL::PSGetTableColumns(const QString &table)
{
    if (!fDatabase || !fDatabase->DbStructureInfo())
        return QStringList();
    auto it = fTableColumns.find(table);
    if (it == fTableColumns.end()) {
        QStringList columns;
        // A table that does not exist is cached as an empty column list.
        if (fDatabase->DbStructureInfo()->isTableExists(table))
            fDatabase->DbStructureInfo()->getTableFieldNames(table, columns, false);
        it = fTableColumns.insert(table, columns);
    }
    return it.value();
}

// ---- batch input and output -------------------------------------------------------------------

int TqzSQL::batchinput(TQZBatchInput *InputObject)
{
    // The reader writes each row straight into this statement's parameters.
    InputObject->Params = &Params();
    InputObject->ReadyFile();
    int executions = 0;
    // One run per row read; the count returned is 0 for an empty file.
    while (InputObject->ReadParameters()) {
        ExecQuery();
        ++executions;
    }
    return executions;
}

void TqzSQL::BatchOutput(TQZBatchOutput *OutputObject)
{
    try {
        // Forward-only: the first row means opening afresh.
        if (Active())
            Close();
        Open();
        OutputObject->Columns = &fFields;
        OutputObject->ReadyFile();
        while (!Eof()) {
            // The writer can stop early by returning false.
            if (!OutputObject->WriteColumns())
                break;
            Next();
        }
    } catch (...) {
        // The cursor is closed on error too, which gives the read layer back before the error goes
        // on.
        Close();
        throw;
    }
    Close();
}

TQZInputDelimitedFile::~TQZInputDelimitedFile() = default;

void TQZInputDelimitedFile::SetFilename(const QString &value)
{
    if (value == FFilename)
        return;
    // A new name drops the open file; ReadyFile opens it again.
    FFile.reset();
    FFilename = value;
}

void TQZInputDelimitedFile::ReadyFile()
{
    // The defaults are tab between columns and CRLF between rows.
    if (ColDelimiter.isEmpty())
        ColDelimiter = QStringLiteral("\t");
    if (RowDelimiter.isEmpty())
        RowDelimiter = QStringLiteral("\r\n");
    FLookAhead = 0;
    FEOF = false;
    FFile.reset();
    auto file = std::make_unique<QFile>(FFilename);
    if (!file->open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot open file \"%1\". %2").arg(FFilename, file->errorString()));
    FFile = std::move(file);
    // Skipping titles reads one column per parameter; a file that ends within them has no rows.
    if (SkipTitles && Params) {
        int ibytes = 1;
        for (int i = 0; i < Params->Count() && ibytes != 0; ++i)
            GetColumn(ibytes);
        if (ibytes == 0)
            FEOF = true;
    }
}

bool TQZInputDelimitedFile::readByte(char &c)
{
    // One byte of look-ahead, kept by GetColumn after a CR not followed by LF.
    if (FLookAhead != 0) {
        c = FLookAhead;
        FLookAhead = 0;
        return true;
    }
    return FFile && FFile->getChar(&c);
}

// ibytes tells how the column ended: 1 at a column delimiter, 2 at a row delimiter and 0 at end of
// file; e.g. a TAB b CR LF gives a with 1, then b with 2.
QByteArray TQZInputDelimitedFile::GetColumn(int &ibytes)
{
    QByteArray column;
    char c;
    while (readByte(c)) {
        // Bytes are taken as Latin-1 code points for the delimiter test only; the column keeps the
        // raw bytes.
        const QChar ch = QChar(static_cast<uchar>(c));
        // Each character of a delimiter text counts on its own, so a multi-character delimiter
        // matches any one of its characters.
        if (ColDelimiter.contains(ch)) {
            ibytes = 1;
        } else if (RowDelimiter.contains(ch)) {
            ibytes = 2;
        } else {
            column.append(c);
            continue;
        }
        // CR LF is one delimiter when the text that CR belongs to holds LF too.
        if (c == '\r' && (ibytes == 1 ? ColDelimiter : RowDelimiter).contains(QLatin1Char('\n'))) {
            char next;
            if (readByte(next) && next != '\n')
                FLookAhead = next;
        }
        return column;
    }
    ibytes = 0;
    return column;
}

namespace {
// A blob file named by a batch row: a plain file name, never a path, and no link
// that leads out of the folder.
QString BlobFileName(const QString &folder, const QString &name)
{
    const QString path = folder + name;
    const QFileInfo file(path);
    const QString canonicalFolder = file.dir().canonicalPath();
    const QString canonicalFile = file.canonicalFilePath();
    // E.g. a.png passes, while sub/a.png, .. or a link resolving into another folder raise; a file
    // that does not exist has an empty canonical path and skips the link test.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name == QLatin1String(".") || name == QLatin1String("..")
        || (!canonicalFile.isEmpty() && QFileInfo(canonicalFile).dir().canonicalPath() != canonicalFolder))
        throw Exception(QStringLiteral("Blob file name \"%1\" is not a file of the blob folder").arg(name));
    return path;
}
} // namespace

void TQZInputDelimitedFile::fillParameter(TParam *p, const QByteArray &bytes)
{
    const TFieldType type = p->DataType();
    const bool text = type == ftString || type == ftWideString;
    // An empty column with ReadBlanksAsNull is null for every type.
    if (bytes.isEmpty() && ReadBlanksAsNull) {
        p->SetValue(TVariant::Null());
    } else if (ReadBlobFromFolder && (type == ftMemo || type == ftBlob)) {
        // The column names the blob file; memo content is read as code page 1250 text.
        QFile blob(BlobFileName(BlobFolder, Cp1250ToString(bytes)));
        if (!blob.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("Cannot open file \"%1\". %2").arg(blob.fileName(), blob.errorString()));
        const QByteArray content = blob.readAll();
        if (type == ftBlob)
            p->SetAsBlob(content);
        else
            p->SetAsMemo(Cp1250ToString(content));
    } else if (!bytes.isEmpty()) {
        p->SetValue(TVariant::FromString(Cp1250ToString(bytes)));
    } else if (text) {
        p->SetValue(TVariant::FromString(QString()));
    } else {
        p->SetValue(TVariant::Null());
    }
}

bool TQZInputDelimitedFile::ReadParameters()
{
    if (FEOF || !Params)
        return false;
    const int count = Params->Count();
    int i = 0;
    int ibytes = 1;
    // Columns are read until one ends with something other than a column delimiter; columns beyond
    // the parameter count are read and dropped.
    do {
        const QByteArray bytes = GetColumn(ibytes);
        if (ibytes == 0)
            FEOF = true;
        if (ibytes == 0 && bytes.isEmpty() && i == 0)
            return false;  // nothing of a new row before the end
        if (i < count)
            fillParameter(Params->Param(i++), bytes);
    } while (ibytes == 1);
    // A row cut short by the end of file counts only when it filled every parameter; e.g. with
    // three parameters, a final a TAB b returns false.
    const bool result = !FEOF || i >= count;
    // A short row keeps no value of the row before it: its missing columns are empty.
    if (result)
        for (; i < count; ++i)
            fillParameter(Params->Param(i), QByteArray());
    return result;
}
