#pragma once
// Firebird access over the Firebird 3 client library: an attachment, any number of
// transactions on it, and prepared statements with named parameters and a
// forward-only cursor. Every failure raises EDatabaseError with the server's
// formatted status text, the SQL code and the first error code.
//
// Text travels in the attachment's character set (CharacterSet=WIN1250 for the
// business database): the server converts between the columns' character sets and
// the attachment's, and this layer converts between code page 1250 and QString
// with the program's own table (Cp1250ToString / StringToCp1250). UTF8 attachments
// use UTF-8. CHAR values lose their trailing blanks.
//
// A stop request (platform/rtl/rtlStopRequest) ends the work on every attachment:
// from then on a call to the server raises EDatabaseError with StopRequestedText
// before it starts, except clean-up (rollbacks, closing cursors and statements,
// detaching, and calls made while a TFbCleanup lives), which runs as usual and is
// never broken off. A call that is still running 200 ms after the request is
// cancelled; when it (or the one after it) still runs 600 ms after the cancel, the
// connection is closed, its later calls fail at once and the server rolls back what
// the attachment had not committed.

#include "platform/fb/fbData.h"

#include <QString>
#include <QStringList>
#include <memory>

class TFbTransaction;
class TFbStatement;

enum class TFbIsolation { ReadCommitted, RepeatableRead, Serializable };

struct TFbTransactionOptions
{
    TFbIsolation Isolation = TFbIsolation::ReadCommitted;  // read committed with record versions
    bool ReadOnly = false;
    bool Wait = false;  // lock resolution: no wait unless asked
    int LockTimeout = 0;  // with Wait: seconds before a lock wait fails; 0 waits without a limit
};

// One attachment to one database.
class TFbAttachment
{
public:
    TFbAttachment();
    // Detaches quietly when still attached.
    ~TFbAttachment();
    TFbAttachment(const TFbAttachment &) = delete;
    TFbAttachment &operator=(const TFbAttachment &) = delete;

    // Attaches (never creates) with a name=value list: Database ("host/port:path"
    // or a local path), User_Name, Password, CharacterSet, SQLDialect (3 when
    // missing), RoleName, IBAdvanced (";"-separated items; "Config=..." goes to the
    // server as a configuration item), ConnectTimeout (seconds the server may take
    // to answer the connection; the client's own default when missing or 0).
    // Server and Port, when given, are put before a Database without a host. Other
    // names are ignored, except OpenMode, which must be "Open" when present. The
    // file name and the other texts go to the server in UTF-8.
    void Attach(const QStringList &params);
    // Closes every open cursor, commits every active transaction of this
    // attachment, then detaches. Does nothing when not attached.
    void Detach();
    bool Connected() const;
    // The attachment's character set name as sent ("WIN1250"), upper-cased.
    QString CharacterSet() const;
    // The server's version text (from the engine), for example "3.0.11".
    QString ServerVersion();

    // Creates a database with the given default character set and leaves this
    // object attached to it (tests and set-up tools; the program only attaches).
    void CreateDatabase(const QStringList &params, const QString &defaultCharacterSet);
    // Drops the attached database.
    void DropDatabase();

    struct Impl;
    Impl *impl() const { return d.get(); }

private:
    // Frees every statement and ends every active transaction.
    void EndAll(bool commit);
    std::unique_ptr<Impl> d;
};

// Clean-up on an attachment (unregistering the connection, say): calls made while it
// lives run also after a stop request and are never broken off by it.
class TFbCleanup
{
public:
    explicit TFbCleanup(TFbAttachment &attachment);
    // The layer's own clean-up; nothing when the attachment is gone.
    explicit TFbCleanup(TFbAttachment::Impl *owner);
    ~TFbCleanup();
    TFbCleanup(const TFbCleanup &) = delete;
    TFbCleanup &operator=(const TFbCleanup &) = delete;

private:
    TFbAttachment::Impl *fOwner;
};

// A transaction of an attachment. Starting it while active opens a save point;
// commit and rollback then end that save point instead of the transaction.
class TFbTransaction
{
public:
    explicit TFbTransaction(TFbAttachment &attachment);
    // Rolls back quietly when still active.
    ~TFbTransaction();
    TFbTransaction(const TFbTransaction &) = delete;
    TFbTransaction &operator=(const TFbTransaction &) = delete;

    TFbTransactionOptions &Options() { return fOptions; }
    TFbAttachment &Attachment() const { return fAttachment; }

    void Start();
    void Commit();
    void CommitRetaining();
    void Rollback();
    void RollbackRetaining();
    bool Active() const;
    // Save points opened by nested starts and not yet ended.
    int NestingLevel() const { return fNesting; }

    // Runs a statement without parameters or result in this transaction.
    void ExecuteImmediate(const QString &sql);

    struct Impl;
    Impl *impl() const { return d.get(); }

private:
    friend class TFbAttachment;
    void EndAll(bool commit);
    TFbAttachment &fAttachment;
    TFbTransactionOptions fOptions;
    int fNesting = 0;
    std::unique_ptr<Impl> d;
};

// One SQL statement: prepared once, executed any number of times, each time in
// the transaction the caller names. A statement with a result set is a data set:
// Open, then read Fields() and move with Next() until Eof().
class TFbStatement : public TDataSet
{
public:
    explicit TFbStatement(TFbAttachment &attachment);
    ~TFbStatement() override;

    // Changing the text unprepares the statement and rebuilds the parameters
    // (values of names that stay are kept).
    void SetSql(const QString &sql);
    const QString &Sql() const { return fSql; }
    TParams &Params() { return fParams; }
    TParam *ParamByName(const QString &name) { return fParams.ParamByName(name); }

    // Prepares in the given transaction, or in a short read-only one when null or
    // inactive. The fields are described after preparing.
    void Prepare(TFbTransaction *transaction = nullptr);
    void Unprepare();
    bool Prepared() const;
    // True when the statement returns rows through a cursor (SELECT).
    bool IsSelect() const;

    // Runs a statement without a cursor: one exchange with the server. A statement
    // that answers one row (EXECUTE PROCEDURE, RETURNING) leaves it in Fields().
    void Execute(TFbTransaction &transaction);
    // Opens the cursor and reads the first row (Eof() at once when there is none).
    void Open(TFbTransaction &transaction);
    void Close();
    bool Active() const override;
    bool Eof() const override;
    void Next() override;
    // Rows changed by the last execution, or rows read by the open cursor. The
    // server is asked for an execution's count on the first read only (one more
    // exchange); a count not read before the statement is freed reads 0.
    qint64 RowsAffected() const;

    struct Impl;
    Impl *impl() const { return d.get(); }

private:
    friend class TFbAttachment;
    QString fSql;
    TParams fParams;
    mutable qint64 fRowsAffected = 0;
    std::unique_ptr<Impl> d;
};
