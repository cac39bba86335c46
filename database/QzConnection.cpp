/*
 * Manages one database connection over a Firebird attachment. initConnection stores name=value
 * parameters. SetConnected(true) attaches, creates the SQL parser, server utilities and structure
 * inspection to match the driver name, replaces the main transaction and inserts a LOCKUSER row.
 * SetConnected(false) releases record locks, deletes that row, closes registered datasets and
 * detaches. Transactions made by CreateAndGetTransaction are owned by fTransactions: fTransaction
 * is the one that startTransaction, commit and rollback act on, and each record lock keeps an
 * uncommitted LOCK row in a waiting transaction of its own. Clones share the parent's lock user id
 * without owning its row, and they follow the parent's connect state through
 * fdatabasetransactions.
 */
#include "database/QzConnection.h"

#include "database/qzDatasetObjs.h"
#include "database/qzDbStructureInfo.h"
#include "database/qzDefaultDbServerUtils.h"
#include "database/qzFbParser.h"
#include "database/qzFbServerUtils.h"
#include "database/qzFbStructureInfo.h"
#include "database/qzMySqlParser.h"
#include "database/qzMySqlServerUtils.h"
#include "database/qzMySqlStructureInfo.h"
#include "database/qzSql.h"
#include "database/qztemporarytablelist.h"
#include "foundation/activationListenerToList.h"
#include "foundation/qzBaseNoDbStringFuncs.h"
#include "foundation/qzDelayMeter.h"
#include "foundation/qzFBServerSpecificConnectSettings.h"
#include "foundation/qzLoggedUser.h"
#include "foundation/qzLogger.h"
#include "foundation/qzNoDBServerSettings.h"
#include "foundation/qzNoDbGlobals.h"
#include "foundation/qzNoDbNumberFuncs.h"
#include "platform/gui/guiMessages.h"
#include "platform/rtl/rtlClock.h"
#include "platform/rtl/rtlCodePage1250.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlProgram.h"
#include "platform/rtl/rtlStopRequest.h"
#include "platform/rtl/rtlStrings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <optional>

namespace {

// Separator for log items, error messages and generated SQL.
const QString CrLf = QStringLiteral("\r\n");

// Removes a connection's LOCKUSER row and its LOCK rows through an attachment of
// their own, with the parameters the connection attached with: for a stopped program
// whose connection was closed or could not end its work, and for its last resort.
// True when the LOCKUSER row is gone.
bool RemoveLockUserRows(const QStringList &params, int userId) noexcept
{
    // LOCKUSER is deleted and committed first, so a failure on the LOCK delete that follows still
    // returns true.
    bool removed = false;
    try {
        TFbAttachment attachment;
        attachment.Attach(params);
        const TFbCleanup cleanup(attachment);
        // Each in a transaction of its own: a LOCK row of the broken connection stays
        // locked until the server has ended that connection, which the LOCKUSER row
        // does not wait for.
        for (const char *sql : {"DELETE FROM LOCKUSER WHERE USERID = :USERID", "DELETE FROM LOCK WHERE USERID = :USERID"}) {
            TFbTransaction transaction(attachment);
            // Waits on a conflicting row for at most the 2-second timeout rather than failing at
            // once, so this clean-up cannot hang for long.
            transaction.Options().Wait = true;
            transaction.Options().LockTimeout = 2;
            transaction.Start();
            TFbStatement statement(attachment);
            statement.SetSql(QString::fromLatin1(sql));
            statement.ParamByName(QStringLiteral("USERID"))->SetAsInteger(userId);
            statement.Execute(transaction);
            statement.Close();
            transaction.Commit();
            removed = true;
        }
        attachment.Detach();
    } catch (...) {
    }
    // The function is noexcept and swallows every error, so the result reflects only the deletes
    // that committed.
    return removed;
}

QString NormalizedDriverName(const QString &name)
{
    // Trimmed and upper-cased, so " fb" and "FB" compare equal; all the driver checks in the
    // factories go through this.
    return UpperCaseAscii(Trim(name));
}

// Program file without an ".exe" extension: the stem of log and marker names.
QString ProgramFileStem()
{
    const QString path = ProgramFilePath();
    // The match ignores case, so "App.EXE" becomes "App".
    if (path.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        return path.left(path.size() - 4);
    return path;
}

QString ReplaceExtension(const QString &fileName, const QString &extension)
{
    const QFileInfo info(fileName);
    if (info.suffix().isEmpty())
        return fileName + extension;
    // QFileInfo::suffix is the text after the last dot, so "a.tar.log" with ".x" gives "a.tar.x";
    // a name without a suffix just gets the extension appended.
    return fileName.left(fileName.size() - info.suffix().size() - 1) + extension;
}

} // namespace

// ---- bookmark ---------------------------------------------------------------------

TqzBookmark::TqzBookmark() = default;

QStringList TqzBookmark::getDataValuesStr() const
{
    QStringList lines;
    // Without a dataset, or with an inactive one, the result is empty; otherwise it has one
    // "Name=value" line per field of the current record, which restoreBookmarks compares to find
    // that record again.
    if (!DS || !DS->Active())
        return lines;
    for (int i = 0; i < DS->Fields().Count(); ++i) {
        TField *f = DS->Fields().Field(i);
        lines << f->FieldName() + QLatin1Char('=') + GetFieldAsString(f);
    }
    return lines;
}

// ---- construction -----------------------------------------------------------------

TqzConnection::TqzConnection(QObject *AOwner) : QObject(AOwner)
{
    try {
        // The logger starts with no file name. The transaction made here means fTransaction is set
        // as soon as construction succeeds.
        fLogger = std::make_unique<TqzLogger>(QString());
        fdurationMeter = std::make_unique<TqzDurationMeter>();
        fServerUtils = std::make_unique<TqzDefaultDbServerUtils>();
        fTransaction = CreateAndGetTransaction(false);
    } catch (const std::exception &e) {
        // A std::exception is rethrown as Exception with this prefix; other exception types pass
        // through unchanged.
        throw Exception(QStringLiteral("error during Construction of TqzConnection: ") + ExceptionMessage(e));
    }
}

TqzConnection::~TqzConnection()
{
    // Keeps SetConnected from touching the marker files while the object is being torn down.
    fInDestructor = true;
    try {
        // A failed disconnect must not escape the destructor.
        SetConnected(false);
    } catch (...) {
    }
    // The loop runs over a copy, so it does not depend on fDataSets staying unchanged while
    // datasets detach.
    for (TqzSQL *ds : std::vector<TqzSQL *>(fDataSets))
        ds->SetDatabase(nullptr);
    fLogger.reset();
    fConnectSettings.reset();
    fDbStructureInfo.reset();
    fdurationMeter.reset();
    fparser.reset();
    paramContainer.clear();
    fffieldstructures.clear();
    fdatabasetransactions.clear();
    fServerUtils.reset();
    // Raw pointers into fTransactions are cleared before that owning list is emptied.
    finternalReadTransaction = nullptr;
    fTransaction = nullptr;
    fTransactions.clear();
}

// ---- configuration ----------------------------------------------------------------

void TqzConnection::initConnection(TqzDbDriver databaseDriver, const QString &databaseFile, const QString &userName,
                                   const QString &password, const QString &charSet,
                                   TqzTransactionIsolationLevel TransactionIsolationLevel,
                                   std::unique_ptr<TqzDbServerSpecificConnectSettings> iserverspeccon)
{
    // Disconnects first, so the new parameters take effect on the next connect.
    SetConnected(false);
    fParams.clear();
    fActDatabaseDriver = databaseDriver;
    fTransactionIsolationLevel = TransactionIsolationLevel;
    if (databaseDriver == QzDbFirebird) {
        fDriverName = QStringLiteral("FB");
        SetNameValue(fParams, QStringLiteral("Database"), databaseFile);
        SetNameValue(fParams, QStringLiteral("User_Name"), userName);
        SetNameValue(fParams, QStringLiteral("Password"), password);
        SetNameValue(fParams, QStringLiteral("CharacterSet"), charSet);
        SetNameValue(fParams, QStringLiteral("OpenMode"), QStringLiteral("Open"));
        SetNameValue(fParams, QStringLiteral("SQLDialect"), QStringLiteral("3"));
        // Explicit settings are kept as given, and createDefaultConnectSettings will not replace
        // them.
        if (iserverspeccon) {
            fAutoMadeConnectionSettings = false;
            SetConnectSettings(std::move(iserverspeccon));
        } else {
            createDefaultConnectSettings();
        }
    } else {
        fDriverName = QStringLiteral("MySQL");
        QString server;
        QString port;
        QString database = databaseFile;
        // The MySQL text may be "server[:port]<TAB>database": "host:3050\tdb" gives Server=host,
        // Port=3050, Database=db. Without a tab the whole text is the database, and an empty
        // server or port is left out of fParams.
        const qsizetype tab = databaseFile.indexOf(QLatin1Char('\t'));
        if (tab >= 0) {
            server = Trim(databaseFile.left(tab));
            database = Trim(databaseFile.mid(tab + 1));
            const qsizetype colon = server.indexOf(QLatin1Char(':'));
            if (colon >= 0) {
                port = Trim(server.mid(colon + 1));
                server = Trim(server.left(colon));
            }
        }
        if (!server.isEmpty())
            SetNameValue(fParams, QStringLiteral("Server"), server);
        if (!port.isEmpty())
            SetNameValue(fParams, QStringLiteral("Port"), port);
        SetNameValue(fParams, QStringLiteral("Database"), database);
        SetNameValue(fParams, QStringLiteral("User_Name"), userName);
        SetNameValue(fParams, QStringLiteral("Password"), password);
        SetNameValue(fParams, QStringLiteral("CharacterSet"), charSet);
    }
}

void TqzConnection::SetConnectSettings(std::unique_ptr<TqzDbServerSpecificConnectSettings> value)
{
    fAutoMadeConnectionSettings = false;
    fConnectSettings = std::move(value);
}

// Only settings this method made earlier are discarded. New Firebird defaults are made only when
// no settings remain and the driver is FB, so for other drivers fConnectSettings can stay null.
void TqzConnection::createDefaultConnectSettings()
{
    if (fAutoMadeConnectionSettings)
        fConnectSettings.reset();
    fAutoMadeConnectionSettings = false;
    if (!fConnectSettings && NormalizedDriverName(fDriverName) == QLatin1String("FB")) {
        fConnectSettings = std::make_unique<TqzFBServerSpecificConnectSettings>();
        fAutoMadeConnectionSettings = true;
    }
}

QString TqzConnection::GetdatabaseName() const
{
    QString value;
    FindNameValue(fParams, QStringLiteral("Database"), value);
    return value;
}

void TqzConnection::SetdatabaseName(const QString &value)
{
    SetNameValue(fParams, QStringLiteral("Database"), value);
}

TqzDbDriver TqzConnection::getDbDriverByName(const QString &name)
{
    // Any name other than MYSQL, including an empty one, maps to Firebird.
    return NormalizedDriverName(name) == QLatin1String("MYSQL") ? qzDbMySQl : QzDbFirebird;
}

TqzTransactionIsolationLevel TqzConnection::getIsolationLevelByName(const QString &name)
{
    // The comparison is exact and case-sensitive; every other name means read committed.
    if (name == QLatin1String("RepeatableRead"))
        return QzTrRepeatableRead;
    if (name == QLatin1String("Serializable"))
        return QzTrSerializable;
    return QzTrReadCommitted;
}

// ---- factories ----------------------------------------------------------------------

void TqzConnection::createSqlParser()
{
    // The existing parser is reused while its driver name matches fDriverName. A new one is chosen
    // by fActDatabaseDriver instead.
    if (fparser && NormalizedDriverName(fparser->getConnectionDriverName()) == NormalizedDriverName(fDriverName))
        return;
    if (fActDatabaseDriver == qzDbMySQl)
        fparser = TMySqlParser::create(this);
    else
        fparser = TfbParser::create(this);
}

void TqzConnection::createServerUtils()
{
    const QString driver = NormalizedDriverName(fDriverName);
    if (fServerUtils && NormalizedDriverName(fServerUtils->getConnectionDriverName()) == driver)
        return;
    // An unrecognised driver name falls back to the default server utilities.
    if (driver == QLatin1String("FB"))
        fServerUtils = std::make_unique<TqzFbServerUtils>(this);
    else if (driver == QLatin1String("MYSQL"))
        fServerUtils = std::make_unique<TqzMySqlServerUtils>(this);
    else
        fServerUtils = std::make_unique<TqzDefaultDbServerUtils>();
}

void TqzConnection::createDbStructureInfo()
{
    const QString driver = NormalizedDriverName(fDriverName);
    if (fDbStructureInfo && NormalizedDriverName(fDbStructureInfo->getConnectionDriverName()) == driver)
        return;
    // For a driver other than FB or MYSQL nothing is created, so callers must check
    // fDbStructureInfo for null.
    if (driver == QLatin1String("FB"))
        fDbStructureInfo = std::make_unique<TqzFbStructureInfo>(this, &fffieldstructures);
    else if (driver == QLatin1String("MYSQL"))
        fDbStructureInfo = std::make_unique<TqzMySqlStructureInfo>(this, &fffieldstructures);
}

// ---- connect and disconnect -----------------------------------------------------------

void TqzConnection::SetConnected(bool value)
{
    // Captured before any step, so every later test compares against the state on entry.
    const bool wasConnected = Connected();
    // Disconnecting is clean-up: it runs in full also after a stop request.
    std::optional<TFbCleanup> cleanup;
    if (!value)
        cleanup.emplace(fAttachment);
    // Ended before anything else: the detach would commit their rows.
    if (!value)
        UnlockAllRecords();
    // A clone shares its parent's lock user id, so it never deletes LOCKUSER rows.
    if (wasConnected && !value && !fdatabaseisCloned) {
        // Only a row this connection inserted is deleted: an id whose insert failed
        // may belong to another connection.
        if (fLockUserRegistered) {
            bool removed = false;
            try {
                startTransaction(true, QStringLiteral("TqzConnection.SetConnected"));
                {
                    // One query object runs both deletes inside the same transaction.
                    TqzSQL q(nullptr, this, QStringLiteral("DELETE FROM LOCKUSER WHERE USERID=:userid;"));
                    q.ParamByName(QStringLiteral("userid"))->SetAsInteger(fLockUserId);
                    q.ExecSQL();
                    q.ClearSQL();
                    q.SetSQLText(QStringLiteral("DELETE FROM LOCK WHERE USERID=:userid;"));
                    q.ParamByName(QStringLiteral("userid"))->SetAsInteger(fLockUserId);
                    q.ExecSQL();
                }
                commit();
                removed = true;
            } catch (...) {
                try {
                    rollback();
                } catch (...) {
                }
                // A stop request may have closed the connection (a call that did not end):
                // the row goes all the same, or it would show a connection that no longer exists.
                if (StopRequested())
                    removed = RemoveLockUserRows(fParams, fLockUserId);
            }
            // The id, the flag and the last-resort hook are cleared only when the row is really
            // gone; otherwise the hook stays armed and can still run RemoveLockUserRows.
            if (removed) {
                fLockUserId = 0;
                fLockUserRegistered = false;
                fLockUserLastResort.reset();
            }
        } else {
            fLockUserId = 0;
        }
    }
    // Datasets are closed before detaching, and errors from them are ignored.
    if (wasConnected && !value) {
        try {
            ReleaseClients();
        } catch (...) {
        }
    }
    // Connects only on a false-to-true change and disconnects only on true-to-false, so repeating
    // the same value does nothing here except propagate it and check the marker files.
    if (value && !wasConnected)
        DoConnect();
    else if (!value && wasConnected)
        DoDisconnect();
    // The loop runs over a copy of the map, because a destroyed clone erases its entry; the count
    // check skips entries removed during the loop.
    for (auto &entry : std::map<TqzConnection *, TqzTransactionDatabaseRelation>(fdatabasetransactions))
        if (fdatabasetransactions.count(entry.first))
            entry.first->SetConnected(value);
    if (!fInDestructor) {
        try {
            // The marker files are checked after every change, and errors from the check are
            // ignored.
            checkLogMarkerFiles();
        } catch (...) {
        }
    }
}

void TqzConnection::ReleaseClients()
{
    // Each dataset is closed on its own, so one failure does not keep the others open.
    for (TqzSQL *ds : std::vector<TqzSQL *>(fDataSets)) {
        try {
            ds->Close();
        } catch (...) {
        }
    }
}

void TqzConnection::DoConnect()
{
    createDefaultConnectSettings();
    if (fConnectSettings) {
        // The settings may rewrite the database name and adjust the parameters before the attach
        // uses them.
        SetdatabaseName(fConnectSettings->GetdatabaseNameBeforeConnect(GetdatabaseName()));
        fConnectSettings->AdjustParamsBeforeConnect(fParams);
    }
    if (fActDatabaseDriver == qzDbMySQl)
        throw EDatabaseError(QStringLiteral("MySQL driver not available: only Firebird databases can be opened"));
    fAttachment.Attach(fParams);
    try {
        createSqlParser();
        Randomize();
        // When the attachment does not report itself connected, the rest of the setup is skipped
        // without an error.
        if (!Connected())
            return;
        ConnectAttached();
    } catch (...) {
        // A connect that fails after the attachment leaves nothing attached, so
        // the caller sees the server's error on a closed connection and can retry.
        AbandonConnect();
        throw;
    }
}

void TqzConnection::ConnectAttached()
{
    // The main transaction is replaced so that it carries the configured isolation level; the old
    // one is removed from fTransactions.
    FreeTransaction(fTransaction);
    fTransaction = CreateAndGetTransaction(false);
    switch (fTransactionIsolationLevel) {
    case QzTrRepeatableRead:
        fTransaction->Options().Isolation = TFbIsolation::RepeatableRead;
        break;
    case QzTrSerializable:
        fTransaction->Options().Isolation = TFbIsolation::Serializable;
        break;
    default:
        fTransaction->Options().Isolation = TFbIsolation::ReadCommitted;
        break;
    }
    createServerUtils();
    createDbStructureInfo();

    // Caches of parameter data and field structures, and the transaction log stack, are emptied so
    // nothing from an earlier connection is reused.
    paramContainer.clear();
    fffieldstructures.clear();
    fTransactionLogStack.clear();
    if (OnTransactionLogStackChange)
        OnTransactionLogStackChange(fTransactionLogStack);
    fgtemporarytables.reset();
    // Stays null when there is no structure inspection.
    if (fDbStructureInfo)
        fgtemporarytables = fDbStructureInfo->getTemporaryTableList();
    fServerUtils->Generate_Locks();

    // Registration runs last, after server utilities and locks are in place.
    registerLockUser();
    ffirstconnect = false;
}

void TqzConnection::AbandonConnect()
{
    try {
        if (finternalReadTransaction) {
            // Forcing the count to 1 before decreasing ends the shared read transaction whatever
            // its count was.
            finternalReadTransactionDependencyCount = 1;
            DecreaseInteralCursorDepCount();
        }
    } catch (...) {
    }
    for (const auto &transaction : fTransactions) {
        try {
            // Each transaction is rolled back until it is inactive, and errors are ignored.
            while (transaction->Active())
                transaction->Rollback();
        } catch (...) {
        }
    }
    fTransactionLogStack.clear();
    fparser.reset();
    fDbStructureInfo.reset();
    fgtemporarytables.reset();
    // The default server utilities are restored, the same as after a normal disconnect.
    fServerUtils = std::make_unique<TqzDefaultDbServerUtils>();
    try {
        // Detach errors are swallowed, so DoConnect rethrows the original error.
        fAttachment.Detach();
    } catch (...) {
    }
}

void TqzConnection::registerLockUser()
{
    // The insert runs in the main transaction, started with a log item.
    startTransaction(true, QStringLiteral("qzConnection - DoConnect"));
    try {
        TqzSQL q(nullptr, this,
                 QStringLiteral("INSERT INTO LOCKUSER (USERID, USERNAME, APPID, PELKORUSERNAME) VALUES (:userid, "
                                ":username, :appid, :PELKORUSERNAME );"));
        const QString computerName = LockUserComputerName();
        // The computer name is cut to 25 characters; when it is empty the username parameter is
        // left unset.
        if (!computerName.isEmpty())
            q.ParamByName(QStringLiteral("username"))->SetAsString(computerName.left(25));
        q.ParamByName(QStringLiteral("appid"))->SetAsSmallInt(LoggedUser ? LoggedUser->LockUserAppID() : 0);
        q.ParamByName(QStringLiteral("PELKORUSERNAME"))
            ->SetAsString(LoggedUser ? LoggedUser->LoggedUserName().left(25) : QString());
        // An id that is already set, as on a clone or after a failed removal, skips drawing and
        // inserting altogether.
        if (fLockUserId == 0) {
            int tries = 0;
            // Each attempt draws a new id, so an id taken by another connection makes the insert
            // fail and a fresh id is drawn. The tries run up to 11, after which a message is shown
            // and the loop stops with fLockUserRegistered false and the last drawn id kept.
            for (;;) {
                ++tries;
                fLockUserId = DrawLockUserId();
                try {
                    // With FDoNtLockDatabase set, an id is drawn but no row is inserted and the
                    // connection is not registered.
                    if (!FDoNtLockDatabase) {
                        q.ParamByName(QStringLiteral("userid"))->SetAsInteger(fLockUserId);
                        q.ExecSQL();
                        fLockUserRegistered = true;
                    }
                    break;
                } catch (const std::exception &e) {
                    const QString message = ExceptionMessage(e);
                    if (message.contains(QLatin1String("arithmetic exception, numeric overflow, or string truncation"))
                        || message.contains(QLatin1String("too large for variable [USERNAME]")))
                        q.ParamByName(QStringLiteral("username"))->SetAsString(computerName.left(8));
                    if (tries > 10) {
                        ShowGuiMessage(QStringLiteral("Váratlan hiba történt adatbázis csatlakozásakor! Hiba szövege: ")
                                       + message,
                                       mtError);
                        break;
                    }
                }
            }
        }
        q.ClearSQL();
        commit();
        // The hook captures copies of the parameters and the id, so its cleanup does not read this
        // object.
        if (fLockUserRegistered)
            fLockUserLastResort = std::make_unique<TLastResortHook>(
                [params = fParams, userId = fLockUserId] { RemoveLockUserRows(params, userId); });
    } catch (...) {
        try {
            rollback();
        } catch (...) {
        }
    }
}

QString TqzConnection::LockUserComputerName() const
{
    return GetComputerNameStr();
}

int TqzConnection::DrawLockUserId()
{
    // 20000000 .. 2147483646
    return Random(2127483647) + 20000000;
}

void TqzConnection::DoDisconnect()
{
    // The parser is dropped first.
    fparser.reset();
    if (Connected()) {
        try {
            if (finternalReadTransaction) {
                // Forces the shared read transaction to end, as AbandonConnect does.
                finternalReadTransactionDependencyCount = 1;
                DecreaseInteralCursorDepCount();
            }
        } catch (...) {
        }
        // The main transaction is committed until it is inactive.
        while (fTransaction && fTransaction->Active())
            fTransaction->Commit();
    }
    fAttachment.Detach();
    fServerUtils = std::make_unique<TqzDefaultDbServerUtils>();
    fDbStructureInfo.reset();
    // The check runs after every clean-up step, so the error is raised only once the connection is
    // fully detached.
    const bool stillInTransaction = InTransaction();
    fgtemporarytables.reset();
    if (stillInTransaction)
        throw Exception(QStringLiteral("Database in Transaction but Disconnect"));
}

// ---- transactions -----------------------------------------------------------------------

TFbTransaction *TqzConnection::CreateAndGetTransaction(bool readonly)
{
    // The returned pointer stays valid until FreeTransaction or the destructor; new transactions
    // default to read committed without waiting.
    auto transaction = std::make_unique<TFbTransaction>(fAttachment);
    transaction->Options().ReadOnly = readonly;
    transaction->Options().Isolation = TFbIsolation::ReadCommitted;
    transaction->Options().Wait = false;
    TFbTransaction *result = transaction.get();
    fTransactions.push_back(std::move(transaction));
    return result;
}

void TqzConnection::FreeTransaction(TFbTransaction *transaction)
{
    // A null pointer or one not in fTransactions is ignored.
    if (!transaction)
        return;
    for (auto it = fTransactions.begin(); it != fTransactions.end(); ++it) {
        if (it->get() == transaction) {
            // The transaction is taken out of the list before it is destroyed, so the list stays
            // consistent even if destruction throws.
            std::unique_ptr<TFbTransaction> taken = std::move(*it);
            fTransactions.erase(it);
            try {
                taken.reset();
            } catch (...) {
            }
            return;
        }
    }
}

void TqzConnection::DecreaseInteralCursorDepCount()
{
    // Each call lowers the count; only at zero or below is the shared read transaction committed
    // and freed, and the count is clamped to 0. With a count of 2 the call just returns; with 1 it
    // commits.
    --finternalReadTransactionDependencyCount;
    if (finternalReadTransactionDependencyCount > 0)
        return;
    finternalReadTransactionDependencyCount = 0;
    TFbTransaction *shared = finternalReadTransaction;
    // The pointer is cleared before the commit, so a call that re-enters sees no shared
    // transaction.
    finternalReadTransaction = nullptr;
    if (!shared)
        return;
    try {
        if (shared->Active())
            shared->Commit();
    } catch (...) {
    }
    FreeTransaction(shared);
}

void TqzConnection::pushTransactionLogItem(const QString &logItem)
{
    // The newest item goes to index 0 as "hh:nn:ss.zzz (1) = item", and the listener is told of
    // each change.
    fTransactionLogStack.insert(0, FormatDateTime(QStringLiteral("hh:nn:ss.zzz"), Now()) + QStringLiteral(" (1) = ")
                                       + logItem);
    if (OnTransactionLogStackChange)
        OnTransactionLogStackChange(fTransactionLogStack);
}

void TqzConnection::popTransactionLogItem()
{
    if (fTransactionLogStack.isEmpty())
        return;
    // Removes the newest item, the one pushed last.
    fTransactionLogStack.removeFirst();
    if (OnTransactionLogStackChange)
        OnTransactionLogStackChange(fTransactionLogStack);
}

QString TqzConnection::getTransactionLogStackAsString() const
{
    return JoinListText(fTransactionLogStack);
}

int TqzConnection::startTransaction(bool noexit, const QString &logItem)
{
    // With noexit false no transaction starts and nothing is logged; the result is 0 either way.
    if (!noexit)
        return 0;
    fTransaction->Start();
    pushTransactionLogItem(logItem);
    return 0;
}

int TqzConnection::startTransactionQzIfNotInTransaction(bool noexit, const QString &logItem)
{
    if (InTransaction())
        return 0;
    return startTransactionQz(noexit, logItem);
}

bool TqzConnection::InTransaction() const
{
    // Only the main transaction counts; record-lock and private transactions do not.
    return fTransaction && fTransaction->Active();
}

void TqzConnection::SetInTransaction(bool value)
{
    // Passing false does nothing.
    if (value)
        startTransactionQz(true, QStringLiteral("TqzConnection:setintransaction - > 553"));
}

void TqzConnection::commit()
{
    // Does nothing when the main transaction is inactive; each commit pops one log item.
    if (!InTransaction())
        return;
    fTransaction->Commit();
    popTransactionLogItem();
}

void TqzConnection::commitAllTransactions()
{
    // Commits and pops until the main transaction is inactive.
    while (InTransaction()) {
        fTransaction->Commit();
        popTransactionLogItem();
    }
}

void TqzConnection::commitRetainingQz()
{
    // A hard commit: the retaining form would keep the transaction open.
    fTransaction->Commit();
    popTransactionLogItem();
}

void TqzConnection::rollback()
{
    if (!InTransaction())
        return;
    fTransaction->Rollback();
    popTransactionLogItem();
}

void TqzConnection::rollbackRetaining()
{
    // Rolls back whether or not the transaction is active, and pops one item.
    fTransaction->Rollback();
    popTransactionLogItem();
}

// ---- record locks ---------------------------------------------------------------------------

void TqzConnection::LockRecord(int tableId, qint64 rowId, int waitSeconds)
{
    if (!Connected())
        throw EDatabaseError(QStringLiteral("Not connected"));
    // A lock already held returns at once, without taking a second one.
    if (HoldsRecordLock(tableId, rowId))
        return;
    // Each lock gets its own waiting transaction with a timeout of at least one second, so 0
    // becomes 1. The LOCK row stays uncommitted while that transaction is open, and UnlockRecord
    // rolls it back.
    TFbTransaction *transaction = CreateAndGetTransaction(false);
    transaction->Options().Wait = true;
    transaction->Options().LockTimeout = std::max(waitSeconds, 1);
    try {
        transaction->Start();
        TFbStatement insert(fAttachment);
        insert.SetSql(QStringLiteral("INSERT INTO LOCK (TABLEID, ROWID, USERID) VALUES (:TABLEID, :ROWID, :USERID)"));
        insert.ParamByName(QStringLiteral("TABLEID"))->SetAsInteger(tableId);
        insert.ParamByName(QStringLiteral("ROWID"))->SetAsLargeInt(rowId);
        insert.ParamByName(QStringLiteral("USERID"))->SetAsInteger(fLockUserId);
        insert.Execute(*transaction);
    } catch (...) {
        FreeTransaction(transaction);  // rolls back
        throw;
    }
    // The map is keyed by (table id, row id).
    fRecordLocks[{tableId, rowId}] = transaction;
}

void TqzConnection::UnlockRecord(int tableId, qint64 rowId)
{
    const auto it = fRecordLocks.find({tableId, rowId});
    if (it == fRecordLocks.end())
        return;
    TFbTransaction *transaction = it->second;
    // The entry is erased before the rollback, so the map never points at a freed transaction.
    fRecordLocks.erase(it);
    try {
        if (transaction->Active())
            transaction->Rollback();
    } catch (...) {
    }
    FreeTransaction(transaction);
}

void TqzConnection::UnlockAllRecords()
{
    // Each UnlockRecord erases the first entry, so the loop ends.
    while (!fRecordLocks.empty())
        UnlockRecord(fRecordLocks.begin()->first.first, fRecordLocks.begin()->first.second);
}

// ---- transaction databases ------------------------------------------------------------------

TqzConnection *TqzConnection::CloneWithoutConnect(TqzConnection *iConnection)
{
    // When no connection is given, a new one is made with this object as its QObject parent.
    if (!iConnection)
        iConnection = new TqzConnection(this);
    std::unique_ptr<TqzDbServerSpecificConnectSettings> settings;
    if (fConnectSettings)
        settings = fConnectSettings->clone();
    // An entry missing from fParams stays empty, and empty names map to Firebird and read
    // committed.
    QString user, password, charSet, isolation, driver, database;
    FindNameValue(fParams, QStringLiteral("User_Name"), user);
    FindNameValue(fParams, QStringLiteral("Password"), password);
    FindNameValue(fParams, QStringLiteral("CharacterSet"), charSet);
    FindNameValue(fParams, QStringLiteral("IsolationLevel"), isolation);
    FindNameValue(fParams, QStringLiteral("DriverName"), driver);
    FindNameValue(fParams, QStringLiteral("Database"), database);
    iConnection->initConnection(getDbDriverByName(driver), database, user, password, charSet,
                                getIsolationLevelByName(isolation), std::move(settings));
    iConnection->fAutoCreateAndAddKeyFieldsMode = fAutoCreateAndAddKeyFieldsMode;
    // The clone reuses the id without being registered and is marked cloned, so its connect
    // inserts no LOCKUSER row and its disconnect deletes none.
    iConnection->fLockUserId = fLockUserId;
    iConnection->fLockUserRegistered = false;
    iConnection->fdatabaseisCloned = true;
    return iConnection;
}

TqzConnection *TqzConnection::Clone(TqzConnection *iConnection)
{
    TqzConnection *result = CloneWithoutConnect(iConnection);
    // The clone connects only when this connection is connected.
    if (Connected())
        result->SetConnected(true);
    return result;
}

void TqzConnection::addTransactionDatabase(TqzConnection *iTransactionDatabase)
{
    // A null or already-added connection is ignored.
    if (!iTransactionDatabase || fdatabasetransactions.count(iTransactionDatabase))
        return;
    fdatabasetransactions[iTransactionDatabase] = qzSelfCopiedToThis;
    // When the clone is destroyed its entry goes, so SetConnected never calls into a dead object.
    QObject::connect(iTransactionDatabase, &QObject::destroyed, this,
                     [this, iTransactionDatabase]() { fdatabasetransactions.erase(iTransactionDatabase); });
}

bool TqzConnection::ThisDatabaseCopiedFromSelf(TqzConnection *idatabase) const
{
    return fdatabasetransactions.count(idatabase) > 0;
}

bool TqzConnection::SelfCopiedFromThisDatabase(TqzConnection *iDatabase) const
{
    // The same check as ThisDatabaseCopiedFromSelf, asked from the other side.
    return iDatabase && iDatabase->ThisDatabaseCopiedFromSelf(const_cast<TqzConnection *>(this));
}

void SwitchToTransactionalDatabase(TqzSQL *dataset)
{
    if (!dataset)
        return;
    TqzConnection *database = dataset->Database();
    TqzConnection *transaction = dataset->Transaction();
    // Only a dataset whose Transaction connection differs from its Database is moved.
    if (!database || !transaction || database == transaction)
        return;
    dataset->oldTransactionalDatabase = database;
    TqzConnection *target = transaction;
    // A disconnected transaction connection is initialised as a clone of the dataset's database
    // and registered with it, so it follows that database's connect state.
    if (!transaction->Connected()) {
        target = database->Clone(transaction);
        database->addTransactionDatabase(target);
    }
    dataset->SetDatabase(target);
    // When the transaction connection goes, the statement returns to its own database.
    QObject::connect(target, &QObject::destroyed, dataset, [dataset]() {
        TqzConnection *old = dataset->oldTransactionalDatabase.data();
        dataset->oldTransactionalDatabase = nullptr;
        if (old)
            dataset->SetDatabase(old);
    });
}

// ---- logs ------------------------------------------------------------------------------------

QString TqzConnection::FormatLogItem(const QString &logStr, bool withTimes, qint64 deltaTicks,
                                     qint64 deltaPerfCounter)
{
    // The stamp is 17 characters: the first 8 go into date and the rest into time.
    const QString stamp = FormatDateTime(QStringLiteral("yyyymmddhhnnsszzz"), Now());
    QString item = QStringLiteral("<logItem date=\"") + stamp.left(8) + QStringLiteral("\" time=\"") + stamp.mid(8)
        + QLatin1Char('"');
    if (withTimes)
        item += QStringLiteral(" deltaMs=\"%1\"  deltaPerfCounter=\"%2\">").arg(deltaTicks).arg(deltaPerfCounter);
    else
        item += QStringLiteral(" >");
    // The result looks like <logItem date="…" time="…" deltaMs="5"  deltaPerfCounter="7">, then CR
    // LF, the text, CR LF and the closing tag.
    item += CrLf + logStr + CrLf + QStringLiteral("</logItem>") + CrLf;
    return item;
}

void TqzConnection::Log(const QString &logStr)
{
    // Nothing is written in none mode or without a logger.
    if (fLogOperations == qzDlmNone || !fLogger)
        return;
    fLogger->log(FormatLogItem(logStr, false, 0, 0));
}

void TqzConnection::Log(const QString &logStr, qint64 deltaTicks, qint64 detaPerfCounter)
{
    if (fLogOperations == qzDlmNone || !fLogger)
        return;
    fLogger->log(FormatLogItem(logStr, true, deltaTicks, detaPerfCounter));
}

void TqzConnection::performanceLog(qint64 deltaTicks, qint64 detaPerfCounter, const QString &logStr)
{
    // This depends on needPerformanceLog, not directly on fLogOperations.
    if (needPerformanceLog() && fLogger)
        fLogger->log(FormatLogItem(logStr, true, deltaTicks, detaPerfCounter));
}

void TqzConnection::debugLog(const QString &logStr, const QString &senderName, TDebugDbOperationKind kind)
{
    // The listener is told whatever the log mode is, and its errors are ignored.
    if (DbActivationListener) {
        try {
            switch (kind) {
            case dbopOpenSql:
                DbActivationListener->callSqlOpen(logStr, GetdatabaseName(), senderName);
                break;
            case dbopExecSql:
                DbActivationListener->callSqlExec(logStr, GetdatabaseName(), senderName);
                break;
            default:
                DbActivationListener->callSqlUnknown(logStr, GetdatabaseName(), senderName);
                break;
            }
        } catch (...) {
        }
    }
    if (needDebugLog())
        Log(logStr);
}

void TqzConnection::LogTransactionLogStack()
{
    // The separator is CR LF, three blanks, 25 equals signs and CR LF.
    const QString separator = CrLf + QStringLiteral("   ") + QString(25, QLatin1Char('=')) + CrLf;
    Log(QStringLiteral("TransactionLogStack:") + separator + getTransactionLogStackAsString() + separator);
}

void TqzConnection::logCheckPoint(TqzDbLogMode newLogOperationMode, const QString &logStr)
{
    // The mode is set first, so the lines that follow are logged under it.
    SetLogOperations(newLogOperationMode);
    if (!logStr.isEmpty())
        Log(logStr);
    LogTransactionLogStack();
}

void TqzConnection::SaveDurationMeterToFile(const QString &fn)
{
    QFile file(fn);
    // The file is truncated and written in code page 1250; if it cannot be opened, nothing is
    // written.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(StringToCp1250(fdurationMeter->getAllMeasureDataTsv(true)));
}

QString TqzConnection::GetLogFileName() const
{
    return fLogger ? fLogger->GetlogFullFileName() : QString();
}

void TqzConnection::SetLogFileName(const QString &value)
{
    if (fLogger)
        fLogger->SetLogFullFileName(value);
}

void TqzConnection::checkLogMarkerFiles()
{
    const QString name = Trim(objectName());
    // Only connections with a name take part.
    if (name.isEmpty())
        return;
    const QString stem = ProgramFileStem();
    const QString marker = stem + QStringLiteral(".dbLog");
    if (Connected()) {
        auto logName = [&]() {
            return stem + QLatin1Char('_') + name + FormatDateTime(QStringLiteral("yyyymmdd_hhnnsszzz"), Now())
                + QStringLiteral(".log");
        };
        // Each marker points the logger at a new time-stamped file, stem_name<stamp>.log. When
        // both markers exist, debug mode wins because it is checked second.
        if (QFileInfo::exists(marker)) {
            SetLogFileName(logName());
            SetLogOperations(qzDlmSqlPerformance);
        }
        if (QFileInfo::exists(stem + QStringLiteral(".dbLogDebug"))) {
            SetLogFileName(logName());
            SetLogOperations(qzDlmSqlDebug);
        }
    } else if (DbActivationListener && QFileInfo::exists(marker)) {
        auto *recorder = dynamic_cast<TActivationListenerToList *>(DbActivationListener);
        const QString logFile = GetLogFileName();
        if (recorder && QFileInfo::exists(logFile)) {
            QSaveFile out(ReplaceExtension(logFile, QStringLiteral(".dbActivationListener")));
            if (out.open(QIODevice::WriteOnly)) {
                // A UTF-8 byte-order mark comes first, and QSaveFile replaces the file only on
                // commit.
                out.write("\xEF\xBB\xBF");
                out.write(recorder->getStoredDataToText().toUtf8());
                out.commit();
            }
        }
    }
}

// ---- parameter validation ---------------------------------------------------------------------

TqzParamDataListPtr TqzConnection::getParamDatasForSql(const QString &sqlStr)
{
    TqzParamDataListPtr list;
    bool cached = false;
    // The cache is keyed by the exact SQL text. On a miss the parser fills a fresh list, which
    // stays empty without a parser.
    auto it = paramContainer.find(sqlStr);
    if (it != paramContainer.end()) {
        list = it->second;
        cached = true;
    } else {
        list = std::make_shared<TqzParamDataList>();
        QString text = sqlStr;
        if (fparser)
            fparser->getParamDatasBySql(*list, text);
    }
    // Field data is looked up again on every call, cached or not, by the key "TABLE.FIELD". An
    // entry without a match gets DbFieldExists false and keeps its other Db fields.
    if (!list->empty()) {
        std::unique_ptr<TqzFieldStructureRefs> map;
        if (fDbStructureInfo)
            map = fDbStructureInfo->getFieldsTypeStructureByParams(*list);
        for (auto &entry : *list) {
            const QString key = entry->tableName + QLatin1Char('.') + entry->fieldName;
            Tqzfieldstructure *fs = nullptr;
            if (map) {
                auto found = map->find(key);
                if (found != map->end())
                    fs = found->second;
            }
            entry->DbFieldExists = fs != nullptr;
            if (fs) {
                entry->DbFieldDomain = fs->domain;
                entry->DbFieldBaseType = fs->baseType;
                entry->DbFieldSubType = fs->subType;
                entry->DbFieldFieldLength = fs->fieldLength;
                entry->DbFieldFieldPrecision = fs->fieldPrecision;
            }
        }
        // Only non-empty lists are cached, so SQL without parameters is parsed again each time.
        if (!cached)
            paramContainer[sqlStr] = list;
    }
    return list;
}

void TqzConnection::fillParamDatas(const QString &sqlStr, TqzParamDataListPtr &paramDatas)
{
    // Without a parser, paramDatas is left untouched.
    if (!fparser)
        return;
    if (!paramDatas)
        paramDatas = std::make_shared<TqzParamDataList>();
    else if (paramDatas.use_count() == 1)
        paramDatas->clear();
    else
        paramDatas = std::make_shared<TqzParamDataList>();
    if (fparser->containParam(sqlStr))
        paramDatas = getParamDatasForSql(sqlStr);
}

QString TqzConnection::getParamDatasForDisplay(const TqzParamDataList &paramDatas)
{
    QString text;
    for (const auto &entry : paramDatas)
        text += entry->getForDisplay() + CrLf;
    return text;
}

void TqzConnection::validateParameters(TParams &filledParams, const TqzParamDataList *paramDatas,
                                       const QStringList *paramParserCommands)
{
    if (!paramDatas || paramDatas->empty() || filledParams.Count() == 0)
        return;
    // Timing runs only when the dmValidateParameters bit is set in fDurationMeterActivities.
    const bool timed = (fDurationMeterActivities & (1u << dmValidateParameters)) != 0;
    if (timed)
        fdurationMeter->Start(QStringLiteral("validateParameters"), QString());
    for (int i = 0; i < filledParams.Count(); ++i) {
        TParam *p = filledParams.Param(i);
        const int idx = TsqlParser::getParamDataByParamName(*paramDatas, p->Name());
        if (idx < 0)
            continue;
        bool skipped = false;
        if (paramParserCommands) {
            for (const QString &line : *paramParserCommands) {
                const qsizetype eq = line.indexOf(QLatin1Char('='));
                if (eq < 0)
                    continue;
                // Both sides are trimmed and upper-cased, so " skip_paramvalidation_byname = Id"
                // skips the parameter named ID.
                if (TrimUpper(line.left(eq)) == QLatin1String("SKIP_PARAMVALIDATION_BYNAME")
                    && TrimUpper(line.mid(eq + 1)) == TrimUpper(p->Name())) {
                    skipped = true;
                    break;
                }
            }
        }
        if (skipped)
            continue;
        const TParamData &d = *(*paramDatas)[static_cast<size_t>(idx)];
        const QString base = d.DbFieldBaseType;
        const QString sub = d.DbFieldSubType;
        const bool numeric = FieldTypeToDataFieldCategory(p->DataType()) == dfcNumeric;
        // INT64 changes only non-numeric parameters, to float when the subtype is "1" and to
        // largeint otherwise.
        if (base == QLatin1String("INT64")) {
            if (!numeric)
                p->SetDataType(sub == QLatin1String("1") ? ftFloat : ftLargeint);
        } else if (base == QLatin1String("LONG")) {
            // Anything not already an integer is converted through its string form with
            // TrimStrToInt.
            if (!numeric || p->DataType() != ftInteger) {
                if (!p->IsNull())
                    p->SetAsInteger(TrimStrToInt(p->AsString()));
                p->SetDataType(ftInteger);
            }
        } else if (base == QLatin1String("SHORT")) {
            if (!numeric || p->DataType() != ftSmallint) {
                // A boolean becomes 1 or 0; other values go through their string form, cast to
                // qint16.
                if (p->DataType() == ftBoolean && !p->IsNull())
                    p->SetAsSmallInt(p->AsBoolean() ? 1 : 0);
                else if (!p->IsNull())
                    p->SetAsSmallInt(static_cast<qint16>(TrimStrToInt(p->AsString())));
                p->SetDataType(ftSmallint);
            }
        } else if (base == QLatin1String("DATE")) {
            p->SetDataType(ftDateTime);
        } else if (base == QLatin1String("TIMESTAMP")) {
            double number = 0;
            // Text that parses as a number is used as that date-time value; otherwise the
            // parameter's own date-time value is stored.
            if (!p->IsNull() && TryStrToFloatLocal(p->AsString(), number))
                p->SetAsDateTime(number);
            else if (!p->IsNull())
                p->SetAsDateTime(p->AsDateTime());
            p->SetDataType(ftTimeStamp);
        } else if (base == QLatin1String("BLOB")) {
            // Subtype 1 blobs are stored as memo text unless they are already blobs.
            if (sub == QLatin1String("1") && p->DataType() != ftBlob)
                p->SetAsMemo(p->AsString());
        } else if (base == QLatin1String("VARYING")) {
            if (p->DataType() == ftUnknown)
                p->SetDataType(ftString);
            const QString text = p->AsString();
            // Text longer than the field is cut: a 12-character value for a 10-character field
            // keeps its first 10 characters. Base types not listed here are left unchanged.
            if (d.DbFieldFieldLength > 0 && text.size() > d.DbFieldFieldLength)
                p->SetValue(TVariant::FromString(text.left(d.DbFieldFieldLength)));
        }
    }
    if (timed)
        fdurationMeter->Stop(QStringLiteral("validateParameters"));
}

// ---- forwarders -------------------------------------------------------------------------------------

int TqzConnection::getCountOfTables(const QString &sqlStr, QStringList *distinctTableNames)
{
    // Without a parser the forwarders return a neutral value; copyParsedFieldsTo and
    // removeCommentsAndStringConstantsFromSql throw instead, and getParsedFieldsStr creates a
    // parser.
    return fparser ? fparser->getCountOfTables(sqlStr, distinctTableNames) : 0;
}

void TqzConnection::getSelectSqlFragments(const QString &sqlStr, QString &selectFieldsFragment,
                                          QString &fromAndJoinFragment, QString &whereFragment,
                                          QString &groupByFragment, QString &orderByFragment)
{
    // The outputs are cleared first, so without a parser they come back empty.
    selectFieldsFragment.clear();
    fromAndJoinFragment.clear();
    whereFragment.clear();
    groupByFragment.clear();
    orderByFragment.clear();
    if (!fparser)
        return;
    // setSqlText and Parse overwrite the parser's shared state, so each fragment read must follow
    // its own Parse.
    fparser->setSqlText(sqlStr);
    fparser->Parse();
    selectFieldsFragment = fparser->SqlFragment_selectFields();
    fromAndJoinFragment = fparser->SqlFragment_FromAndJoin();
    whereFragment = fparser->SqlFragment_where();
    groupByFragment = fparser->SqlFragment_groupBy();
    orderByFragment = fparser->SqlFragment_orderBy();
}

void TqzConnection::copyParsedFieldsTo(TqzStructList &destination)
{
    if (!fparser)
        throw Exception(QStringLiteral("The connection has no SQL parser"));
    fparser->copyParsedFieldsTo(destination);
}

QString TqzConnection::getParsedFieldsStr(bool allowCaptions, bool needId, bool needTableName, bool needFieldName,
                                          bool needFieldAlias)
{
    if (!fparser)
        createSqlParser();
    return fparser->getParsedFieldsStr(allowCaptions, needId, needTableName, needFieldName, needFieldAlias);
}

void TqzConnection::showSqlFieldPropDictionary()
{
    if (fparser)
        fparser->showSqlFieldPropDictionary();
}

QString TqzConnection::removeCommentsAndStringConstantsFromSql(const QString &sqlStr)
{
    if (!fparser)
        throw Exception(QStringLiteral("The connection has no SQL parser"));
    return fparser->removeComments(sqlStr);
}

QString TqzConnection::removeConstantsAndComments(const QString &sqlStr)
{
    // Without a parser the input is returned unchanged.
    return fparser ? fparser->removeConstantsAndComments(sqlStr) : sqlStr;
}

QString TqzConnection::getSqlForDbPlatform(const QString &sqlStr, TqzStructList &parsedFields)
{
    // Without a parser the result is empty and parsedFields is left as it was.
    if (!fparser)
        return QString();
    fparser->setSqlText(sqlStr);
    fparser->Parse();
    parsedFields.clear();
    fparser->copyParsedFieldsTo(parsedFields);
    return fparser->getSqlForDbPlatform();
}

bool TqzConnection::isSelectSql(const QString &sqlStr)
{
    return fparser ? fparser->isSelectSql(sqlStr) : false;
}

bool TqzConnection::isDDLSql(const QString &sqlStr)
{
    return fparser ? fparser->isDDLSql(sqlStr) : false;
}

bool TqzConnection::isDDLSqlWithoutComments(const QString &isqlStrWithoutComments)
{
    return fparser ? fparser->isDDLSqlWithoutComments(isqlStrWithoutComments) : false;
}

void TqzConnection::fillParamParserCommandsBySqlStr(const QString &sqlStr, QStringList &ParamParserCommands)
{
    ParamParserCommands.clear();
    if (fparser)
        fparser->fillParamParserCommandsBySqlStr(sqlStr, ParamParserCommands);
}

void TqzConnection::GetTableNames(QStringList &tablenames, bool systemtables)
{
    if (!fDbStructureInfo)
        throw Exception(QStringLiteral("The connection has no structure inspection"));
    fDbStructureInfo->getTableNames(systemtables, tablenames);
}

// ---- other operations -----------------------------------------------------------------------------

void TqzConnection::GetDatabaseVersions(int &ODSmajor, int &ODSminor)
{
    TqzSQL q(this, this, DatabaseVersionsSql());
    q.Open();
    try {
        // A failure reading the fields falls back to 2.1; a failure of Open itself propagates.
        ODSmajor = q.Fields().Field(0)->AsInteger();
        ODSminor = q.Fields().Field(1)->AsInteger();
    } catch (const std::exception &) {
        ODSmajor = 2;
        ODSminor = 1;
    }
    q.Close();
}

QString TqzConnection::DatabaseVersionsSql() const
{
    return QStringLiteral("Select MON$ODS_MAJOR,MON$ODS_MINOR from MON$DATABASE");
}

double TqzConnection::GetDatabaseVersions()
{
    int major = 0;
    int minor = 0;
    GetDatabaseVersions(major, minor);
    return QStringLiteral("%1.%2").arg(major).arg(minor).toDouble();
}

int TqzConnection::getMaxRecordCountOfSql(const QString &sql)
{
    if (!fparser)
        createSqlParser();
    // Anything that is not a select returns 0 without touching the database.
    if (!fparser->isSelectSql(sql))
        return 0;
    int result = 0;
    try {
        TqzSQL q(this, this, QString());
        fparser->setSqlText(sql);
        fparser->Parse();
        // Modifiers such as "FIRST 10" give the limit 10.
        QString digits = DigitsOnly(fparser->CommandModifiersBeforeFields());
        if (digits.isEmpty() && !Trim(fparser->CommandModifiersBeforeFields()).isEmpty()) {
            // The parser moves only the word FIRST into the modifiers; its count
            // stays at the head of the select list.
            const QString fields = Trim(fparser->SqlFragment_selectFields());
            const qsizetype blank = FindWhitespace(fields, 1, false);
            const QString head = blank > 0 ? fields.left(blank - 1) : fields;
            if (IsNumericText(head))
                digits = DigitsOnly(head);
        }
        int limit = 0;
        // A limit that cannot be parsed counts as 0, meaning no limit.
        if (!digits.isEmpty() && !TryStrToInt(digits, limit))
            limit = 0;
        q.SetSQLText(QStringLiteral("select count(*) ") + fparser->SqlFragment_FromAndJoin() + CrLf
                     + fparser->SqlFragment_where() + CrLf + fparser->SqlFragment_groupBy());
        q.Open();
        result = GetFieldAsInteger(q.Fields().Field(0));
        q.Close();
        // The limit caps the count: FIRST 10 over 250 rows gives 10.
        if (limit > 0 && limit < result)
            result = limit;
    } catch (const std::exception &) {
        // Any std::exception gives 0.
        result = 0;
    }
    return result;
}

void TqzConnection::ExecuteDirect(const QString &isql)
{
    startTransaction(true, QString());
    try {
        TqzSQL q(this, this, isql);
        q.ExecSQL();
    } catch (...) {
        // The transaction is committed even when the statement fails, and the error is then
        // rethrown.
        commit();
        throw;
    }
    commit();
}

bool TqzConnection::executeScript(const QString &sqlStr, QChar commandTerminator, bool ContinueOnError,
                                  bool useTransactionForEachCommand)
{
    bool result = true;
    auto run = [&](const QString &command, const QString &restForMessage) {
        try {
            if (useTransactionForEachCommand)
                startTransaction(true, QString());
            // With useTransactionForEachCommand the main transaction was just started, so this
            // branch runs; otherwise a command outside any transaction gets a private one that is
            // committed and freed.
            if (InTransaction()) {
                fTransaction->ExecuteImmediate(command);
            } else {
                TFbTransaction *own = CreateAndGetTransaction(false);
                try {
                    own->Start();
                    own->ExecuteImmediate(command);
                    own->Commit();
                } catch (...) {
                    FreeTransaction(own);
                    throw;
                }
                FreeTransaction(own);
            }
            if (useTransactionForEachCommand)
                commit();
        } catch (const std::exception &e) {
            // The failed command's transaction is rolled back and nothing else is
            // committed: an outer transaction of the caller stays the caller's.
            if (useTransactionForEachCommand) {
                try {
                    rollback();
                } catch (...) {
                }
            }
            const QString message = ExceptionMessage(e) + CrLf + CrLf + QStringLiteral("Sender: TqzConnection.executeScript")
                + CrLf + QStringLiteral("SqlStr:") + CrLf + restForMessage;
            if (!ContinueOnError)
                throw Exception(message);
            // With ContinueOnError the script goes on and the method returns false.
            result = false;
        }
    };
    QString rest = sqlStr;
    qsizetype at;
    // The script is split at each terminator, and characters up to code 32 at the start of the
    // remainder are skipped, so "a;  b;c" runs "a", "b" and "c".
    while ((at = rest.indexOf(commandTerminator)) >= 0) {
        const QString command = rest.left(at);
        rest = rest.mid(at + 1);
        qsizetype skip = 0;
        while (skip < rest.size() && rest[skip].unicode() <= 32)
            ++skip;
        rest = rest.mid(skip);
        run(command, rest);
    }
    // Trailing text without a terminator runs only when it is not blank.
    if (!Trim(rest).isEmpty())
        run(rest, rest);
    return result;
}

void TqzConnection::saveBookmarks(std::vector<std::unique_ptr<TqzBookmark>> &list)
{
    // Adds one bookmark per registered dataset, holding its current record's values, to the end of
    // the list.
    for (TqzSQL *ds : fDataSets) {
        auto bookmark = std::make_unique<TqzBookmark>();
        bookmark->DS = ds;
        bookmark->dataValues = bookmark->getDataValuesStr();
        list.push_back(std::move(bookmark));
    }
}

void TqzConnection::restoreBookmarks(std::vector<std::unique_ptr<TqzBookmark>> &list)
{
    for (auto &bookmark : list) {
        auto *ds = dynamic_cast<TqzSQL *>(bookmark->DS);
        // Datasets that are gone or inactive are skipped.
        if (!ds || std::find(fDataSets.begin(), fDataSets.end(), ds) == fDataSets.end() || !ds->Active())
            continue;
        // Refresh: a forward-only statement is reopened.
        ds->Close();
        ds->Open();
        // The scan runs forward from the first record until the values match, and ends at Eof when
        // nothing matches.
        while (!ds->Eof() && bookmark->getDataValuesStr() != bookmark->dataValues)
            ds->Next();
    }
}

bool TqzConnection::IsSecretParamName(const QString &name)
{
    // Full case folding: "jelszó" is as secret as "JELSZÓ".
    const QString upper = Trim(name).toUpper();
    // PWD must be the whole name, while the other words match anywhere, so "User_Password" is
    // secret.
    return upper.contains(QLatin1String("PASSWORD")) || upper.contains(QLatin1String("PASSWD"))
        || upper == QLatin1String("PWD") || upper.contains(QLatin1String("JELSZO"))
        || upper.contains(QStringLiteral("JELSZÓ"));
}

QStringList TqzConnection::MaskSecretParams(const QStringList &params)
{
    QStringList result;
    for (const QString &line : params) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // The name and "=" are kept and the value becomes "***", so "Password=x" gives
        // "Password=***"; lines without "=" pass through.
        if (eq >= 0 && IsSecretParamName(line.left(eq)))
            result << line.left(eq + 1) + QStringLiteral("***");
        else
            result << line;
    }
    return result;
}

QString TqzConnection::getConnectionDatas() const
{
    QString text = QStringLiteral("Name         = ") + objectName() + CrLf + QStringLiteral("DriverName   = ")
        + fDriverName + CrLf + QStringLiteral("DatabaseName = ") + GetdatabaseName() + CrLf
        + QStringLiteral("SqlDialect   = ") + QString::number(fSqlDialect) + CrLf + QStringLiteral("Params: ") + CrLf
        + CrLf;
    // Passwords are masked before the parameters are listed.
    return text + JoinListText(MaskSecretParams(fParams));
}

void TqzConnection::UpdateLockUserPelkorUsername()
{
    TqzSQL q(nullptr, this,
             QStringLiteral("UPDATE LOCKUSER SET PELKORUSERNAME=:PELKORUSERNAME where USERID=:USERID"));
    q.ParamByName(QStringLiteral("PELKORUSERNAME"))
        ->SetAsString(LoggedUser ? LoggedUser->LoggedUserName() : QString());
    q.ParamByName(QStringLiteral("USERID"))->SetAsInteger(fLockUserId);
    q.ExecSQL();
}

int TqzConnection::UserCount()
{
    // Returns 0 unless the server settings mark a classic server.
    if (!DbServerSettings || !DbServerSettings->FBClassicServer)
        return 0;
    return fServerUtils ? fServerUtils->UserCount() : 0;
}

void TqzConnection::RegisterDataSet(TqzSQL *ds)
{
    // Duplicates are ignored; UnregisterDataSet removes every occurrence.
    if (std::find(fDataSets.begin(), fDataSets.end(), ds) == fDataSets.end())
        fDataSets.push_back(ds);
}

void TqzConnection::UnregisterDataSet(TqzSQL *ds)
{
    fDataSets.erase(std::remove(fDataSets.begin(), fDataSets.end(), ds), fDataSets.end());
}

// ---- dictionary look-ups of the parser ------------------------------------------------------------

QStringList TqzConnection::openFirstColumn(const QString &sqlText, const QList<QPair<QString, QString>> &params)
{
    ++fDictionaryQueryCount;
    QStringList rows;
    // Each lookup runs in a read-only, read-committed transaction of its own. Parameters are bound
    // as strings by name, and only the first column is returned, as strings.
    TFbTransaction transaction(fAttachment);
    transaction.Options().ReadOnly = true;
    transaction.Options().Isolation = TFbIsolation::ReadCommitted;
    transaction.Start();
    {
        TFbStatement statement(fAttachment);
        statement.SetSql(sqlText);
        for (const auto &param : params)
            statement.ParamByName(param.first)->SetAsString(param.second);
        statement.Open(transaction);
        while (!statement.Eof()) {
            rows << GetFieldAsString(statement.Fields().Field(0));
            statement.Next();
        }
        statement.Close();
    }
    transaction.Commit();
    return rows;
}

int TqzConnection::openRecordCount(const QString &sqlText)
{
    ++fDictionaryQueryCount;
    int count = 0;
    TFbTransaction transaction(fAttachment);
    transaction.Options().ReadOnly = true;
    transaction.Start();
    {
        TFbStatement statement(fAttachment);
        statement.SetSql(sqlText);
        statement.Open(transaction);
        // Rows are counted by fetching every one.
        while (!statement.Eof()) {
            ++count;
            statement.Next();
        }
        statement.Close();
    }
    transaction.Commit();
    return count;
}
