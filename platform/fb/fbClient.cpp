/*
 * Wraps the Firebird client's object interface for attachments, transactions and prepared
 * statements, and Guard turns client status errors into EDatabaseError. Each attachment's Impl
 * keeps the transactions and statements registered with it, so ending or detaching can close their
 * cursors, free their statements and end their transactions; its destructor orphans them by
 * clearing their owner. Every server call goes through Call, which keeps callSeq odd while the
 * call runs. After a stop request, OnStopTick cancels and then aborts a long call, and new calls
 * are refused unless a TFbCleanup scope marks them as clean-up. A statement is prepared once per
 * SQL text, builds its input message from named parameters on each Execute or Open, and decodes
 * each output row into its fields.
 */
#include "platform/fb/fbClient.h"

#include "platform/fb/fbSqlParams.h"
#include "platform/rtl/rtlCodePage1250.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStopRequest.h"
#include "platform/rtl/rtlStrings.h"

#include <firebird/Interface.h>

#include <QStringDecoder>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstring>
#include <langinfo.h>
#include <optional>
#include <strings.h>
#include <vector>

using namespace Firebird;

namespace {

// The client library converts file names between UTF-8 and the C library's
// character set (LC_CTYPE). With a UTF-8 one every file name converts, whatever
// the user's locale; Qt applications switch to one the same way.
IMaster *StartClient()
{
    // nl_langinfo reports the codeset of the current LC_CTYPE. A null or non-UTF-8 codeset is
    // replaced by trying the two spellings of the C UTF-8 locale in turn. Only LC_CTYPE changes,
    // and if neither locale exists it stays as it was.
    const char *codeset = nl_langinfo(CODESET);
    if (!codeset || (strcasecmp(codeset, "UTF-8") != 0 && strcasecmp(codeset, "utf8") != 0)) {
        if (!setlocale(LC_CTYPE, "C.UTF-8"))
            setlocale(LC_CTYPE, "C.utf8");
    }
    // The locale switch comes before this first call into the client library made through this
    // function.
    return fb_get_master_interface();
}

IMaster *Master()
{
    // A function-local static, so StartClient runs once, on the first call from any caller, and
    // later calls return the same pointer. The locale therefore changes at the first use of the
    // client, not at program start.
    static IMaster *master = StartClient();
    return master;
}

// Firebird types that a 3.0 client cannot decode (4.0 servers).
constexpr unsigned kSqlInt128 = 32752;
constexpr unsigned kSqlTimestampTz = 32754;
constexpr unsigned kSqlTimeTz = 32756;
constexpr unsigned kSqlDec16 = 32760;
constexpr unsigned kSqlDec34 = 32762;

// Day number of 1899-12-30 in Firebird's date count (days from 1858-11-17).
constexpr int kDateOffset = 15018;
// These ids match the entries of the same names in CharSetByName's table: OCTETS 1, UNICODE_FSS 3,
// UTF8 4.
constexpr unsigned kCsOctets = 1;
constexpr unsigned kCsUnicodeFss = 3;
constexpr unsigned kCsUtf8 = 4;

// One status vector for one call; raises on errors through FbException.
class TStatus
{
public:
    // Each TStatus takes a fresh status object from the master and disposes it in the destructor,
    // so no status is shared between calls. Copying is deleted to keep that single ownership.
    TStatus() : fWrapper(Master()->getStatus()) {}
    ~TStatus() { fWrapper.dispose(); }
    TStatus(const TStatus &) = delete;
    TStatus &operator=(const TStatus &) = delete;
    // Overloading unary & lets call sites write &st and pass the throwing wrapper where the client
    // expects a status pointer; the TStatus object's own address is not reachable through &.
    ThrowStatusWrapper *operator&() { return &fWrapper; }

private:
    ThrowStatusWrapper fWrapper;
};

// Server messages are tried as UTF-8 first. The stateless decoder reports invalid bytes through
// hasError, and only then are the same bytes read as code page 1250.
QString DecodeMessageText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return Cp1250ToString(bytes);
}

// Formats the whole status into an 8192-byte buffer. The SQL code always comes from isc_sqlcode.
// The Firebird error code is the value after a leading isc_arg_gds entry, and 0 when the vector
// does not start with one.
[[noreturn]] void RaiseStatus(IStatus *status)
{
    std::vector<char> buffer(8192);
    Master()->getUtilInterface()->formatStatus(buffer.data(), static_cast<unsigned>(buffer.size()), status);
    const intptr_t *errors = status->getErrors();
    const int sqlCode = static_cast<int>(isc_sqlcode(errors));
    const qint64 errorCode = (errors && errors[0] == isc_arg_gds) ? errors[1] : 0;
    // QByteArray(const char *) stops at the first zero byte, so only the text formatStatus wrote
    // is decoded.
    throw EDatabaseError(DecodeMessageText(QByteArray(buffer.data())), sqlCode, errorCode);
}

// Runs f and turns the client library's exception into EDatabaseError.
template <typename F>
auto Guard(F &&f) -> decltype(f())
{
    // Only FbException is translated; any other exception, including an EDatabaseError thrown
    // inside f, passes through unchanged. The return type follows f, so Guard serves both void and
    // value-returning lambdas.
    try {
        return f();
    } catch (const FbException &e) {
        RaiseStatus(e.getStatus());
    }
}

// Interfaces ended with release() (metadata, builders).
template <typename T>
class TReleased
{
public:
    // Owns one interface pointer. reset releases the held pointer before taking the next and skips
    // null, so an empty holder leaves nothing to release.
    explicit TReleased(T *p = nullptr) : fPtr(p) {}
    ~TReleased() { reset(); }
    TReleased(const TReleased &) = delete;
    TReleased &operator=(const TReleased &) = delete;
    T *get() const { return fPtr; }
    T *operator->() const { return fPtr; }
    void reset(T *p = nullptr)
    {
        if (fPtr)
            fPtr->release();
        fPtr = p;
    }

private:
    T *fPtr;
};

// An XPB builder (parameter block); ended with dispose().
class TXpb
{
public:
    // Every method opens its own status and goes through Guard, so a builder error surfaces as
    // EDatabaseError. kind chooses the block type (DPB or TPB here), and the builder starts empty.
    explicit TXpb(unsigned kind)
    {
        TStatus st;
        fBuilder = Guard([&] { return Master()->getUtilInterface()->getXpbBuilder(&st, kind, nullptr, 0); });
    }
    // If the constructor throws, no object exists and this destructor does not run, so a
    // constructed TXpb always has a builder to dispose.
    ~TXpb() { fBuilder->dispose(); }
    TXpb(const TXpb &) = delete;
    TXpb &operator=(const TXpb &) = delete;
    void Tag(unsigned char tag)
    {
        TStatus st;
        Guard([&] { fBuilder->insertTag(&st, tag); });
    }
    void Int(unsigned char tag, int v)
    {
        TStatus st;
        Guard([&] { fBuilder->insertInt(&st, tag, v); });
    }
    void Str(unsigned char tag, const QByteArray &v)
    {
        TStatus st;
        Guard([&] { fBuilder->insertString(&st, tag, v.constData()); });
    }
    unsigned Length()
    {
        TStatus st;
        return Guard([&] { return fBuilder->getBufferLength(&st); });
    }
    // Length and Buffer are read after all tags are inserted. The buffer belongs to the builder,
    // which is disposed with this TXpb, so callers pass both straight into the attach or start
    // call.
    const unsigned char *Buffer()
    {
        TStatus st;
        return Guard([&] { return fBuilder->getBuffer(&st); });
    }

private:
    IXpbBuilder *fBuilder = nullptr;
};

struct TCharSet
{
    QString name;
    unsigned id;
};

// The name is trimmed and its ASCII letters upper-cased, so " utf8 " finds UTF8. The returned
// entry carries the canonical spelling that goes into the parameter blocks. Names outside the
// table raise EDatabaseError quoting the name as given.
TCharSet CharSetByName(const QString &name)
{
    static const TCharSet known[] = {
        {QStringLiteral("NONE"), 0},        {QStringLiteral("OCTETS"), 1},   {QStringLiteral("ASCII"), 2},
        {QStringLiteral("UNICODE_FSS"), 3}, {QStringLiteral("UTF8"), 4},     {QStringLiteral("ISO8859_1"), 21},
        {QStringLiteral("ISO8859_2"), 22},  {QStringLiteral("WIN1250"), 51}, {QStringLiteral("WIN1251"), 52},
        {QStringLiteral("WIN1252"), 53},
    };
    const QString upper = UpperCaseAscii(Trim(name));
    for (const TCharSet &cs : known)
        if (cs.name == upper)
            return cs;
    throw EDatabaseError(QStringLiteral("Unsupported character set \"%1\"").arg(name));
}

// UNICODE_FSS counts as UTF-8. Every other id, NONE and OCTETS included, goes through code page
// 1250 in DecodeText and EncodeText.
bool IsUtf8CharSet(unsigned id) { return id == kCsUtf8 || id == kCsUnicodeFss; }

// A null pointer yields a null QString. A negative length means a zero-terminated string, as with
// the metadata names Prepare passes with -1.
QString DecodeText(const char *p, qsizetype len, unsigned charSet)
{
    if (!p)
        return QString();
    if (len < 0)
        len = static_cast<qsizetype>(std::strlen(p));
    if (IsUtf8CharSet(charSet))
        return QString::fromUtf8(p, len);
    // fromRawData wraps p without copying, so the bytes are read while p is still valid.
    return Cp1250ToString(QByteArray::fromRawData(p, len));
}

QByteArray EncodeText(const QString &text, unsigned charSet)
{
    if (IsUtf8CharSet(charSet))
        return text.toUtf8();
    return StringToCp1250(text);
}

// Removes only trailing ASCII spaces, the padding of fixed CHAR columns; an all-blank string
// becomes empty.
QString TrimRightBlanks(const QString &s)
{
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == QLatin1Char(' '))
        --n;
    return s.left(n);
}

// Integer powers by repeated multiplication, and n <= 0 gives 1. DecodeRow uses it only for
// positive scales, e.g. Pow10(3) = 1000.
double Pow10(int n)
{
    double r = 1;
    for (int i = 0; i < n; ++i)
        r *= 10;
    return r;
}

// Day 0 is 1899-12-30, and the time of day is a fraction of a day. ISC_TIME counts tenths of a
// millisecond, so time / 10 is whole milliseconds. Before day 0 the fraction is subtracted, so the
// magnitude keeps the time of day: noon one day earlier gives days = -1, frac = 0.5, result -1.5.
TDateTime DecodeTimestamp(ISC_DATE date, ISC_TIME time)
{
    const qint64 days = static_cast<qint64>(date) - kDateOffset;
    const double frac = static_cast<double>(time / 10) / static_cast<double>(MSecsPerDay);
    return days < 0 ? static_cast<double>(days) - frac : static_cast<double>(days) + frac;
}

// The inverse of DecodeTimestamp: trunc keeps the day part toward zero, and the absolute remainder
// becomes milliseconds. For -1.5 this gives days = -1 and ms = 43200000, stored as date
// kDateOffset - 1 and time 432000000.
void EncodeTimestamp(TDateTime value, ISC_DATE &date, ISC_TIME &time)
{
    qint64 days = static_cast<qint64>(std::trunc(value));
    qint64 ms = std::llround(std::fabs(value - static_cast<double>(days)) * static_cast<double>(MSecsPerDay));
    // Rounding can reach a full day, e.g. 0.9999999999 rounds to MSecsPerDay. The time then wraps
    // to 0 and the day moves one further from zero.
    if (ms >= MSecsPerDay) {
        ms -= MSecsPerDay;
        days += value < 0 ? -1 : 1;
    }
    date = static_cast<ISC_DATE>(days + kDateOffset);
    time = static_cast<ISC_TIME>(ms * 10);
}

// A monotonic clock, so the stop watcher's intervals are unaffected by changes to the wall clock.
qint64 NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A stop request and a call to the server in progress. A call still running this long
// after the request is broken off with a cancel; a shorter one ends by itself, and the
// next one is refused. A cancel that meets a call as it begins or ends can make
// Firebird 3 lose that call or the next: neither side answers again. A call still
// running this long after a cancel is therefore ended by closing the connection; the
// server then rolls back what the attachment had not committed.
constexpr qint64 kCancelAfterMs = 200;
// Measured in OnStopTick from the later of the last cancel and the moment the current call was
// first seen.
constexpr qint64 kAbortAfterMs = 600;

} // namespace

// ---- attachment ----------------------------------------------------------------

struct TFbAttachment::Impl
{
    // Null while not connected, and again after Detach or DropDatabase succeed.
    IAttachment *att = nullptr;
    // From the CharacterSet parameter, and NONE (id 0) when none was given. It encodes SQL text
    // and text parameters, and decodes column names and text blobs.
    TCharSet charSet{QStringLiteral("NONE"), 0};
    // The TFbTransaction and TFbStatement constructors add themselves here and their destructors
    // remove them; the pointers are not owned.
    std::vector<TFbTransaction *> transactions;
    std::vector<TFbStatement *> statements;

    // The call in progress as the stop watcher sees it: callSeq is odd while one runs.
    std::atomic<quint64> callSeq{0};
    // TCall sets this before it makes callSeq odd. The watcher reads it between two equal loads of
    // callSeq, so it sees the flag of that call.
    std::atomic<bool> callCancellable{false};
    // Clean-up (rollback, closing, unregistering) runs after a stop and is never broken off.
    int cleanupDepth = 0;
    // A stop request breaks off the call in progress (a lock wait, a long statement).
    std::unique_ptr<TStopHook> stopHook;
    // The watcher's own record: the call it sees and since when, its last cancel, the abort.
    quint64 seenSeq = 0;
    qint64 seenSinceMs = 0;
    // cancelledAtMs stays non-zero once any cancel was sent; OnStopTick takes that as the
    // condition for its abort branch.
    quint64 cancelledSeq = 0;
    qint64 cancelledAtMs = 0;
    // Once set, OnStopTick does nothing more for the life of this Impl.
    bool aborted = false;

    // Only Attach installs the hook, and its callback runs OnStopTick. Detach, DropDatabase and a
    // failing destructor reset it first, so no tick reaches an attachment that is being closed.
    void WatchStopRequest()
    {
        stopHook = std::make_unique<TStopHook>([this] { OnStopTick(); });
    }

    // Every tick while a stop is in effect: the call running since the stop (or since it
    // was first seen) is timed here, so calls themselves read no clock.
    void OnStopTick()
    {
        // callSeq is read before and after callCancellable. If it moved, a call began or ended in
        // between and the pair may not belong together, so this tick is skipped and the next one
        // retries.
        const qint64 now = NowMs();
        const quint64 seq = callSeq.load();
        const bool cancellable = callCancellable.load();
        if (callSeq.load() != seq || aborted)
            return;
        // A new sequence value means a new call, or the gap after one, and its first sighting
        // starts its timing. A call already running when the stop was requested is therefore timed
        // from the first tick.
        if (seq != seenSeq) {
            seenSeq = seq;
            seenSinceMs = now;
        }
        // An even value means no call is in progress.
        if ((seq & 1) == 0)
            return;
        TStatus st;
        try {
            // A cancellable call first seen at t = 0 gets fb_cancel_raise at the first tick at or
            // after 200 ms, once per call. A call still running 600 ms after the later of that
            // cancel and its first sighting gets fb_cancel_abort. The abort branch does not check
            // callCancellable, so after an earlier cancel it can also end a clean-up call that
            // runs 600 ms.
            if (cancellable && cancelledSeq != seq && now - seenSinceMs >= kCancelAfterMs) {
                cancelledSeq = seq;
                cancelledAtMs = now;
                att->cancelOperation(&st, fb_cancel_raise);
            } else if (cancelledAtMs != 0 && now - std::max(seenSinceMs, cancelledAtMs) >= kAbortAfterMs) {
                aborted = true;
                att->cancelOperation(&st, fb_cancel_abort);
            }
        } catch (const FbException &) {
            // The call ended meanwhile.
        }
    }

    // One call to the server: refused after a stop request unless it is clean-up, and
    // seen by the stop watcher while it runs.
    class TCall
    {
    public:
        // A refused call throws before touching callSeq, so the sequence stays even and no
        // destructor runs for it. A clean-up call is marked not cancellable, and the increment
        // after that makes the sequence odd.
        explicit TCall(Impl *owner) : fOwner(owner)
        {
            const bool cleanup = owner->cleanupDepth > 0;
            if (!cleanup && StopRequested())
                throw EDatabaseError(QString::fromUtf8(StopRequestedText));
            owner->callCancellable = !cleanup;
            owner->callSeq.fetch_add(1);
        }
        // The second increment makes the sequence even again. It also happens when the call
        // throws, because TCall lives in Call's frame around the Guard.
        ~TCall() { fOwner->callSeq.fetch_add(1); }
        TCall(const TCall &) = delete;
        TCall &operator=(const TCall &) = delete;

    private:
        Impl *fOwner;
    };

    // Text for the server in the connection character set: UTF-8 for UTF8 and UNICODE_FSS,
    // otherwise code page 1250.
    QByteArray Encode(const QString &text) const { return EncodeText(text, charSet.id); }

    // Starts a short read-only transaction for preparing and metadata reads.
    ITransaction *StartReadTransaction();
    void EndReadTransaction(ITransaction *tra, bool commit);
};

namespace {

// One call to the server of an attachment (see TFbAttachment::Impl::TCall); without an
// attachment (one already gone) the call just runs.
template <typename F>
decltype(auto) Call(TFbAttachment::Impl *owner, F &&f)
{
    // The TCall is emplaced before Guard runs f and is destroyed after f returns or throws, so the
    // call is counted for exactly its duration. A refused call throws from emplace before f runs.
    std::optional<TFbAttachment::Impl::TCall> call;
    if (owner)
        call.emplace(owner);
    return Guard(std::forward<F>(f));
}

// The same, as clean-up.
template <typename F>
decltype(auto) CleanupCall(TFbAttachment::Impl *owner, F &&f)
{
    // The TFbCleanup raises cleanupDepth before Call builds its TCall, so that TCall sees a
    // clean-up call: not refused after a stop and not cancelled.
    const TFbCleanup cleanup(owner);
    return Call(owner, std::forward<F>(f));
}

// A call that ends a transaction: a rollback is clean-up, a commit is not.
template <typename F>
void EndCall(TFbAttachment::Impl *owner, bool commit, F &&f)
{
    // A commit can still be refused or cancelled after a stop request, leaving the transaction
    // open; a rollback always runs.
    if (commit)
        Call(owner, std::forward<F>(f));
    else
        CleanupCall(owner, std::forward<F>(f));
}

} // namespace

ITransaction *TFbAttachment::Impl::StartReadTransaction()
{
    // Read-only and read committed with record versions, with no wait on lock conflicts; enough
    // for preparing statements and reading metadata.
    TXpb tpb(IXpbBuilder::TPB);
    tpb.Tag(isc_tpb_read);
    tpb.Tag(isc_tpb_read_committed);
    tpb.Tag(isc_tpb_rec_version);
    tpb.Tag(isc_tpb_nowait);
    TStatus st;
    return Call(this, [&] { return att->startTransaction(&st, tpb.Length(), tpb.Buffer()); });
}

void TFbAttachment::Impl::EndReadTransaction(ITransaction *tra, bool commit)
{
    TStatus st;
    // On failure the handle is released here. A failed commit is raised, while a failed rollback
    // is dropped: Prepare rolls back while another error is already being raised.
    try {
        EndCall(this, commit, [&] {
            if (commit)
                tra->commit(&st);
            else
                tra->rollback(&st);
        });
    } catch (...) {
        tra->release();
        if (commit)
            throw;
    }
}

struct TFbTransaction::Impl
{
    // The attachment's Impl. The attachment's destructor clears it; calls then run untracked and
    // Start reports not connected.
    TFbAttachment::Impl *owner = nullptr;
    // Non-null exactly while the transaction is active; savepoint nesting does not change it.
    ITransaction *tra = nullptr;
};

namespace {

// One output column as read from the output metadata in Prepare. type has the nullable bit
// cleared, and offset and nullOffset index into the statement's output buffer.
struct TColumn
{
    unsigned type = 0;
    int subType = 0;
    int scale = 0;
    unsigned length = 0;
    unsigned charSet = 0;
    unsigned offset = 0;
    unsigned nullOffset = 0;
};

} // namespace

struct TFbStatement::Impl
{
    TFbAttachment::Impl *owner = nullptr;
    IStatement *stmt = nullptr;
    // The cursor of the last Open. Null when none is open, and again once the last row was
    // fetched.
    IResultSet *rs = nullptr;
    // Set by Prepare from getType and 0 before that, so IsSelect is false for an unprepared
    // statement.
    unsigned type = 0;
    // The SQL with named parameters replaced by markers, plus the name for each marker in order
    // (Markers), as returned by PrepareNamedParams.
    TFbSqlParamText text;
    TReleased<IMessageMetadata> outMeta;
    std::vector<TColumn> columns;
    // Sized to the output message length; execute and fetchNext write each row here before
    // DecodeRow reads it.
    std::vector<unsigned char> outBuf;
    // active is true from a successful Open until Close; eof is true whenever no current row is
    // available.
    bool active = false;
    bool eof = true;
    // The last execution's count of changed rows is still on the server.
    bool countPending = false;
    // The transaction the cursor was opened in. Blob columns of fetched rows are read in it, and
    // TFbTransaction::EndAll uses it to close cursors of the ending transaction.
    TFbTransaction *cursorTransaction = nullptr;

    // Runs a closing call as clean-up; a failure releases the handle instead.
    template <typename F, typename T>
    void End(F &&end, T *&handle)
    {
        // handle is taken by reference so both outcomes leave the Impl's pointer null: after a
        // successful close or free the interface is not used again, and after a failed one it is
        // released.
        try {
            CleanupCall(owner, std::forward<F>(end));
        } catch (...) {
            handle->release();
        }
        handle = nullptr;
    }

    void CloseCursor()
    {
        if (rs) {
            TStatus st;
            End([&] { rs->close(&st); }, rs);
        }
    }

    // Returns the statement to unprepared: the cursor is closed first, then the statement is
    // freed, then output metadata, columns and buffer are dropped. Prepared then reports false,
    // and the next Prepare starts over.
    void Free()
    {
        countPending = false;
        CloseCursor();
        if (stmt) {
            TStatus st;
            End([&] { stmt->free(&st); }, stmt);
        }
        outMeta.reset();
        columns.clear();
        outBuf.clear();
    }

    // True when the prepared statement has output columns, as a SELECT or a statement returning
    // values does.
    bool HasOutput() const { return !columns.empty(); }
};

TFbAttachment::TFbAttachment() : d(std::make_unique<Impl>()) {}

// Detach commits and detaches. If it throws, the watcher is dropped and the handle released
// without a server call. Either way, the registered transactions and statements are then orphaned
// by clearing their owner, so their destructors do not touch the vectors of this Impl after it is
// gone.
TFbAttachment::~TFbAttachment()
{
    try {
        Detach();
    } catch (...) {
        d->stopHook.reset();
        if (d->att) {
            d->att->release();
            d->att = nullptr;
        }
    }
    for (TFbTransaction *t : d->transactions)
        t->d->owner = nullptr;
    for (TFbStatement *s : d->statements)
        s->d->owner = nullptr;
}

bool TFbAttachment::Connected() const { return d->att != nullptr; }

QString TFbAttachment::CharacterSet() const { return d->charSet.name; }

namespace {

struct TAttachParams
{
    QByteArray database;
    TCharSet charSet{QStringLiteral("NONE"), 0};
};

// Parses "name=value" items, matching names with SameText; items without '=' are skipped. A later
// item overrides an earlier one of the same name, except IBAdvanced, whose ';'-separated entries
// accumulate. Database, Server, Port, CharacterSet, SQLDialect, OpenMode and ConnectTimeout are
// trimmed, while user name, password and role are kept verbatim.
TAttachParams BuildDpb(const QStringList &params, TXpb &dpb)
{
    TAttachParams result;
    QString database, server, port, user, password, role, charSet, openMode;
    QStringList advanced;
    // Dialect 3 unless SQLDialect is given; the check below accepts only 1 and 3.
    int dialect = 3;
    // 0 sends no timeout. The check below rejects negative values, including the -1 given to
    // StrToIntDef here.
    int connectTimeout = 0;
    for (const QString &item : params) {
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString name = Trim(item.left(eq));
        const QString value = item.mid(eq + 1);
        if (SameText(name, QStringLiteral("Database")))
            database = Trim(value);
        else if (SameText(name, QStringLiteral("Server")))
            server = Trim(value);
        else if (SameText(name, QStringLiteral("Port")))
            port = Trim(value);
        else if (SameText(name, QStringLiteral("User_Name")))
            user = value;
        else if (SameText(name, QStringLiteral("Password")))
            password = value;
        else if (SameText(name, QStringLiteral("RoleName")))
            role = value;
        else if (SameText(name, QStringLiteral("CharacterSet")))
            charSet = Trim(value);
        else if (SameText(name, QStringLiteral("SQLDialect")))
            dialect = StrToIntDef(Trim(value), 0);
        else if (SameText(name, QStringLiteral("OpenMode")))
            openMode = Trim(value);
        else if (SameText(name, QStringLiteral("ConnectTimeout")))
            connectTimeout = StrToIntDef(Trim(value), -1);
        else if (SameText(name, QStringLiteral("IBAdvanced")))
            advanced += value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    }
    // Only OpenMode=Open, compared with SameText, or no OpenMode at all is accepted.
    if (!openMode.isEmpty() && !SameText(openMode, QStringLiteral("Open")))
        throw EDatabaseError(QStringLiteral("Unsupported open mode \"%1\": databases are only attached").arg(openMode));
    if (database.isEmpty())
        throw EDatabaseError(QStringLiteral("No database name given"));
    // A path without a host, or a drive-letter path, lies on the named server.
    const bool driveLetter = database.size() > 1 && database[1] == QLatin1Char(':');
    if (!server.isEmpty() && (driveLetter || !database.contains(QLatin1Char(':'))))
        database = server + (port.isEmpty() ? QString() : QStringLiteral("/") + port) + QStringLiteral(":") + database;
    if (!charSet.isEmpty())
        result.charSet = CharSetByName(charSet);
    if (dialect != 1 && dialect != 3)
        throw EDatabaseError(QStringLiteral("Unsupported SQL dialect %1").arg(dialect));
    if (connectTimeout < 0)
        throw EDatabaseError(QStringLiteral("Invalid connect timeout: a whole number of seconds is expected"));

    // Every text of the block is UTF-8, the file name included, whatever the locale.
    dpb.Tag(isc_dpb_utf8_filename);

    if (!user.isEmpty())
        dpb.Str(isc_dpb_user_name, user.toUtf8());
    if (!password.isEmpty())
        dpb.Str(isc_dpb_password, password.toUtf8());
    if (!role.isEmpty())
        dpb.Str(isc_dpb_sql_role_name, role.toUtf8());
    // lc_ctype carries the canonical name from CharSetByName's table, which is plain ASCII.
    if (!charSet.isEmpty())
        dpb.Str(isc_dpb_lc_ctype, result.charSet.name.toLatin1());
    dpb.Int(isc_dpb_sql_dialect, dialect);
    // Bounds the wait for a server that accepts the connection and never answers.
    if (connectTimeout > 0)
        dpb.Int(isc_dpb_connect_timeout, connectTimeout);
    // Only Config entries are accepted, and their text after '=' is passed as UTF-8. Any other
    // name stops the attach before the server is contacted.
    for (const QString &a : std::as_const(advanced)) {
        const qsizetype eq = a.indexOf(QLatin1Char('='));
        const QString name = Trim(eq < 0 ? a : a.left(eq));
        if (SameText(name, QStringLiteral("Config")))
            dpb.Str(isc_dpb_config, a.mid(eq + 1).toUtf8());
        else
            throw EDatabaseError(QStringLiteral("Unsupported advanced connection parameter \"%1\"").arg(name));
    }
    result.database = database.toUtf8();
    return result;
}

} // namespace

namespace {

// Attaches to the database, or creates it, through the client's dispatcher.
IAttachment *OpenDatabase(const TAttachParams &p, TXpb &dpb, bool create)
{
    // The dispatcher is released on both paths, after the attach or create returns or fails; the
    // attachment handle goes to the caller.
    TStatus st;
    IProvider *provider = Master()->getDispatcher();
    try {
        IAttachment *att = Guard([&] {
            return create ? provider->createDatabase(&st, p.database.constData(), dpb.Length(), dpb.Buffer())
                          : provider->attachDatabase(&st, p.database.constData(), dpb.Length(), dpb.Buffer());
        });
        provider->release();
        ReinstallStopSignalHandlers();
        return att;
    } catch (...) {
        provider->release();
        // The client library puts its own SIGINT and SIGTERM handlers in place at its
        // first attach, also a failed one; the program's are put back.
        ReinstallStopSignalHandlers();
        throw;
    }
}

} // namespace

// The DPB is built and checked before any server call, so a bad parameter fails without contacting
// the server. The character set is stored only after a successful attach, and the stop watcher is
// installed last.
void TFbAttachment::Attach(const QStringList &params)
{
    if (d->att)
        throw EDatabaseError(QStringLiteral("Already connected"));
    TXpb dpb(IXpbBuilder::DPB);
    const TAttachParams p = BuildDpb(params, dpb);
    d->att = OpenDatabase(p, dpb, false);
    d->charSet = p.charSet;
    d->WatchStopRequest();
}

// Like Attach, plus the database's default character set. It installs no stop watcher, so after a
// stop request calls on a created database are refused but not cancelled.
void TFbAttachment::CreateDatabase(const QStringList &params, const QString &defaultCharacterSet)
{
    if (d->att)
        throw EDatabaseError(QStringLiteral("Already connected"));
    TXpb dpb(IXpbBuilder::DPB);
    const TAttachParams p = BuildDpb(params, dpb);
    if (!defaultCharacterSet.isEmpty())
        dpb.Str(isc_dpb_set_db_charset, CharSetByName(defaultCharacterSet).name.toLatin1());
    d->att = OpenDatabase(p, dpb, true);
    d->charSet = p.charSet;
}

// Closes and frees every registered statement, then commits or rolls back every active transaction
// as a whole; open savepoints end with it.
void TFbAttachment::EndAll(bool commit)
{
    for (TFbStatement *s : d->statements) {
        s->Close();
        s->d->Free();
    }
    for (TFbTransaction *t : d->transactions)
        if (t->Active())
            t->EndAll(commit);
}

// The watcher goes first. The TFbCleanup scope makes the commits, frees and the detach clean-up
// calls, which a stop request neither refuses nor cancels. If any step throws, att stays set and
// Connected still reports true.
void TFbAttachment::Detach()
{
    d->stopHook.reset();
    if (!d->att)
        return;
    const TFbCleanup cleanup(d.get());
    EndAll(true);
    TStatus st;
    Call(d.get(), [&] { d->att->detach(&st); });
    d->att = nullptr;
}

// Like Detach, but all transactions are rolled back before the drop, and calling it while not
// connected is an error rather than a no-op.
void TFbAttachment::DropDatabase()
{
    if (!d->att)
        throw EDatabaseError(QStringLiteral("Not connected"));
    d->stopHook.reset();
    const TFbCleanup cleanup(d.get());
    EndAll(false);
    TStatus st;
    Call(d.get(), [&] { d->att->dropDatabase(&st); });
    d->att = nullptr;
}

// Uses its own read-only transaction and statement, which unregister when they leave scope; no row
// gives an empty string.
QString TFbAttachment::ServerVersion()
{
    TFbTransaction tr(*this);
    tr.Options().ReadOnly = true;
    tr.Start();
    TFbStatement q(*this);
    q.SetSql(QStringLiteral("SELECT RDB$GET_CONTEXT('SYSTEM', 'ENGINE_VERSION') FROM RDB$DATABASE"));
    q.Open(tr);
    const QString v = q.Eof() ? QString() : q.Fields()[0]->AsString();
    q.Close();
    tr.Commit();
    return v;
}

TFbCleanup::TFbCleanup(TFbAttachment &attachment) : TFbCleanup(attachment.impl()) {}

// A nesting counter: each scope adds one and its destructor removes it, so clean-up lasts until
// the outermost scope ends. A null owner, as for orphaned objects, does nothing.
TFbCleanup::TFbCleanup(TFbAttachment::Impl *owner) : fOwner(owner)
{
    if (fOwner)
        ++fOwner->cleanupDepth;
}

TFbCleanup::~TFbCleanup()
{
    if (fOwner)
        --fOwner->cleanupDepth;
}

// ---- transaction -----------------------------------------------------------------

TFbTransaction::TFbTransaction(TFbAttachment &attachment) : fAttachment(attachment), d(std::make_unique<Impl>())
{
    // Registration lets the attachment close this transaction in EndAll. attachment.impl() is
    // dereferenced here, so the attachment must exist.
    d->owner = attachment.impl();
    d->owner->transactions.push_back(this);
}

// An active transaction is rolled back with errors ignored. If the rollback failed and left the
// handle, it is released without a server call. Unregistering is skipped once the attachment has
// orphaned this object.
TFbTransaction::~TFbTransaction()
{
    if (d->tra) {
        try {
            EndAll(false);
        } catch (...) {
        }
        if (d->tra) {
            d->tra->release();
            d->tra = nullptr;
        }
    }
    if (d->owner) {
        auto &v = d->owner->transactions;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
}

bool TFbTransaction::Active() const { return d->tra != nullptr; }

void TFbTransaction::Start()
{
    if (!d->owner || !d->owner->att)
        throw EDatabaseError(QStringLiteral("Not connected"));
    // Start on an active transaction opens a savepoint instead. The first nested Start issues
    // SAVEPOINT ZV_SP1 and sets fNesting to 1, the next ZV_SP2 and 2; fNesting rises only after
    // the statement succeeds.
    if (d->tra) {
        ExecuteImmediate(QStringLiteral("SAVEPOINT ZV_SP%1").arg(fNesting + 1));
        ++fNesting;
        return;
    }
    TXpb tpb(IXpbBuilder::TPB);
    // Options take effect only when a new transaction starts; nested starts ignore them.
    tpb.Tag(fOptions.ReadOnly ? isc_tpb_read : isc_tpb_write);
    switch (fOptions.Isolation) {
    case TFbIsolation::ReadCommitted:
        tpb.Tag(isc_tpb_read_committed);
        tpb.Tag(isc_tpb_rec_version);
        break;
    case TFbIsolation::RepeatableRead:
        tpb.Tag(isc_tpb_concurrency);
        break;
    case TFbIsolation::Serializable:
        tpb.Tag(isc_tpb_consistency);
        break;
    }
    tpb.Tag(fOptions.Wait ? isc_tpb_wait : isc_tpb_nowait);
    // The lock timeout is sent only with wait and a value above 0.
    if (fOptions.Wait && fOptions.LockTimeout > 0)
        tpb.Int(isc_tpb_lock_timeout, fOptions.LockTimeout);
    TStatus st;
    d->tra = Call(d->owner, [&] { return d->owner->att->startTransaction(&st, tpb.Length(), tpb.Buffer()); });
    fNesting = 0;
}

namespace {
[[noreturn]] void RaiseNotActive()
{
    throw EDatabaseError(QStringLiteral("Transaction is not active"));
}
} // namespace

// Cursors opened in this transaction are closed first. d->tra and fNesting are reset only after
// the end call succeeds, so a failed commit leaves the transaction active.
void TFbTransaction::EndAll(bool commit)
{
    if (!d->tra)
        return;
    if (d->owner)
        for (TFbStatement *s : d->owner->statements)
            if (s->impl()->cursorTransaction == this)
                s->Close();
    TStatus st;
    EndCall(d->owner, commit, [&] {
        if (commit)
            d->tra->commit(&st);
        else
            d->tra->rollback(&st);
    });
    d->tra = nullptr;
    fNesting = 0;
}

void TFbTransaction::Commit()
{
    if (!d->tra)
        RaiseNotActive();
    // With fNesting 2, Commit releases ZV_SP2 and leaves 1, the next releases ZV_SP1, and only the
    // third commits the transaction.
    if (fNesting > 0) {
        ExecuteImmediate(QStringLiteral("RELEASE SAVEPOINT ZV_SP%1").arg(fNesting));
        --fNesting;
        return;
    }
    EndAll(true);
}

void TFbTransaction::Rollback()
{
    if (!d->tra)
        RaiseNotActive();
    // The clean-up scope covers the savepoint statements as well as the final rollback, so a
    // rollback is carried out even after a stop request.
    const TFbCleanup cleanup(d->owner);
    if (fNesting > 0) {
        // Rolling back to a savepoint keeps it, so it is released next to bring the server's
        // savepoints back in step with fNesting.
        ExecuteImmediate(QStringLiteral("ROLLBACK TO SAVEPOINT ZV_SP%1").arg(fNesting));
        ExecuteImmediate(QStringLiteral("RELEASE SAVEPOINT ZV_SP%1").arg(fNesting));
        --fNesting;
        return;
    }
    EndAll(false);
}

void TFbTransaction::CommitRetaining()
{
    if (!d->tra)
        RaiseNotActive();
    TStatus st;
    // The transaction stays active on the same handle. fNesting is reset to 0, so later Commit and
    // Rollback act on the whole transaction.
    EndCall(d->owner, true, [&] { d->tra->commitRetaining(&st); });
    fNesting = 0;
}

void TFbTransaction::RollbackRetaining()
{
    if (!d->tra)
        RaiseNotActive();
    TStatus st;
    EndCall(d->owner, false, [&] { d->tra->rollbackRetaining(&st); });
    fNesting = 0;
}

void TFbTransaction::ExecuteImmediate(const QString &sql)
{
    if (!d->tra)
        RaiseNotActive();
    // Sent as-is in the connection character set, with no parameters and no output, always at
    // SQL_DIALECT_V6.
    const QByteArray text = d->owner->Encode(sql);
    TStatus st;
    Call(d->owner, [&] {
        d->owner->att->execute(&st, d->tra, static_cast<unsigned>(text.size()), text.constData(), SQL_DIALECT_V6,
                               nullptr, nullptr, nullptr, nullptr);
    });
}

// ---- statement ---------------------------------------------------------------------

TFbStatement::TFbStatement(TFbAttachment &attachment) : d(std::make_unique<Impl>())
{
    // Registration lets the attachment close and free this statement in EndAll.
    d->owner = attachment.impl();
    d->owner->statements.push_back(this);
}

TFbStatement::~TFbStatement()
{
    // With a null owner, Free's close and free calls still run, just untracked.
    d->Free();
    if (d->owner) {
        auto &v = d->owner->statements;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
}

void TFbStatement::SetSql(const QString &sql)
{
    // Setting the same non-empty text again keeps the prepared statement and the parameter values.
    // Any other text, even an empty one, closes, unprepares and reparses.
    if (sql == fSql && !fSql.isEmpty())
        return;
    Close();
    d->Free();
    fSql = sql;
    // Fields are cleared here and filled again by the next Prepare.
    d->text = PrepareNamedParams(sql);
    fParams.Rebuild(d->text.Names);
    fFields.Clear();
}

bool TFbStatement::Prepared() const { return d->stmt != nullptr; }

bool TFbStatement::IsSelect() const
{
    return d->type == isc_info_sql_stmt_select || d->type == isc_info_sql_stmt_select_for_upd;
}

void TFbStatement::Unprepare()
{
    Close();
    d->Free();
}

namespace {

// Field type and size of a described column.
void DescribeField(const TColumn &c, TFieldType &type, int &size, int &precision)
{
    // Text sizes are in characters: the byte length is divided by 4 for UTF8, 3 for UNICODE_FSS
    // and 1 otherwise, so a 160-byte UTF8 VARCHAR gets size 40. Scaled integers become ftBCD with
    // size = -scale and a precision by storage type. Other types give ftUnknown, which Prepare
    // rejects.
    size = 0;
    precision = 0;
    const int bytesPerChar = IsUtf8CharSet(c.charSet) ? (c.charSet == kCsUtf8 ? 4 : 3) : 1;
    switch (c.type) {
    case SQL_TEXT:
        type = c.charSet == kCsOctets ? ftBytes : ftFixedChar;
        size = static_cast<int>(c.length) / bytesPerChar;
        break;
    case SQL_VARYING:
        type = c.charSet == kCsOctets ? ftVarBytes : ftString;
        size = static_cast<int>(c.length) / bytesPerChar;
        break;
    case SQL_SHORT:
        type = c.scale < 0 ? ftBCD : ftSmallint;
        precision = 4;
        break;
    case SQL_LONG:
        type = c.scale < 0 ? ftBCD : ftInteger;
        precision = 9;
        break;
    case SQL_INT64:
        type = c.scale < 0 ? ftBCD : ftLargeint;
        precision = 18;
        break;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        type = ftFloat;
        break;
    case SQL_TYPE_DATE:
        type = ftDate;
        break;
    case SQL_TYPE_TIME:
        type = ftTime;
        break;
    case SQL_TIMESTAMP:
        type = ftDateTime;
        break;
    case SQL_BLOB:
        // Subtype 1 becomes a memo and any other subtype a binary blob, matching DecodeRow's text
        // and byte handling.
        type = c.subType == 1 ? ftMemo : ftBlob;
        break;
    case SQL_BOOLEAN:
        type = ftBoolean;
        break;
    // Typed as a string here; DecodeRow always clears SQL_NULL columns.
    case SQL_NULL:
        type = ftString;
        break;
    default:
        type = ftUnknown;
        break;
    }
    if (type == ftBCD)
        size = -c.scale;
}

// Names the types DescribeField rejects, for the error message; any other code is shown by its
// number.
QString TypeLabel(unsigned type)
{
    switch (type) {
    case kSqlInt128: return QStringLiteral("INT128");
    case kSqlTimestampTz: return QStringLiteral("TIMESTAMP WITH TIME ZONE");
    case kSqlTimeTz: return QStringLiteral("TIME WITH TIME ZONE");
    case kSqlDec16:
    case kSqlDec34: return QStringLiteral("DECFLOAT");
    case SQL_ARRAY: return QStringLiteral("ARRAY");
    default: return QStringLiteral("type %1").arg(type);
    }
}

// Opens the blob in tra and appends segments until getSegment returns neither RESULT_OK nor
// RESULT_SEGMENT. RESULT_SEGMENT means the 32768-byte chunk held only part of a segment, and the
// rest comes on the next call. On any failure the blob is released and the error passes on.
QByteArray ReadBlob(IAttachment *att, ITransaction *tra, ISC_QUAD id)
{
    QByteArray result;
    TStatus st;
    IBlob *blob = Guard([&] { return att->openBlob(&st, tra, &id, 0, nullptr); });
    try {
        std::vector<char> chunk(32768);
        for (;;) {
            unsigned got = 0;
            const int rc = Guard([&] {
                return blob->getSegment(&st, static_cast<unsigned>(chunk.size()), chunk.data(), &got);
            });
            if (rc == IStatus::RESULT_OK || rc == IStatus::RESULT_SEGMENT)
                result.append(chunk.data(), got);
            else
                break;
        }
        Guard([&] { blob->close(&st); });
    } catch (...) {
        blob->release();
        throw;
    }
    return result;
}

// createBlob fills id, and the data goes in 32768-byte segments: 70000 bytes as 32768, 32768 and
// 4464. Empty data writes no segment and yields an empty blob. The id is placed in the input
// message by BuildInput.
ISC_QUAD WriteBlob(IAttachment *att, ITransaction *tra, const QByteArray &data)
{
    ISC_QUAD id{};
    TStatus st;
    IBlob *blob = Guard([&] { return att->createBlob(&st, tra, &id, 0, nullptr); });
    try {
        constexpr qsizetype chunk = 32768;
        for (qsizetype pos = 0; pos < data.size(); pos += chunk) {
            const qsizetype n = std::min(chunk, data.size() - pos);
            Guard([&] { blob->putSegment(&st, static_cast<unsigned>(n), data.constData() + pos); });
        }
        Guard([&] { blob->close(&st); });
    } catch (...) {
        blob->release();
        throw;
    }
    return id;
}

} // namespace

void TFbStatement::Prepare(TFbTransaction *transaction)
{
    // Only SetSql or Unprepare make a prepared statement prepare again.
    if (d->stmt)
        return;
    if (!d->owner || !d->owner->att)
        DatabaseError(QStringLiteral("Not connected"), this);
    if (Trim(fSql).isEmpty())
        DatabaseError(QStringLiteral("No SQL statement"), this);
    TFbAttachment::Impl *o = d->owner;
    const QByteArray text = o->Encode(d->text.Sql);
    // An active transaction passed in is used for preparing. Otherwise a short read transaction is
    // started and ended here, committed on success and rolled back on failure.
    ITransaction *tra = transaction && transaction->Active() ? transaction->impl()->tra : nullptr;
    ITransaction *own = tra ? nullptr : o->StartReadTransaction();
    try {
        TStatus st;
        d->stmt = Call(o, [&] {
            return o->att->prepare(&st, tra ? tra : own, static_cast<unsigned>(text.size()), text.constData(),
                                   SQL_DIALECT_V6, IStatement::PREPARE_PREFETCH_METADATA);
        });
        d->type = Guard([&] { return d->stmt->getType(&st); });

        TReleased<IMessageMetadata> in(Guard([&] { return d->stmt->getInputMetadata(&st); }));
        const unsigned inCount = Guard([&] { return in->getCount(&st); });
        // BuildInput looks up the parameter for each input position by Markers, so the server's
        // marker count must equal that list's size.
        if (inCount != static_cast<unsigned>(d->text.Markers.size()))
            DatabaseError(QStringLiteral("The statement has %1 parameter markers but %2 named parameters")
                              .arg(inCount)
                              .arg(d->text.Markers.size()),
                          this);

        d->outMeta.reset(Guard([&] { return d->stmt->getOutputMetadata(&st); }));
        const unsigned count = Guard([&] { return d->outMeta->getCount(&st); });
        d->columns.assign(count, TColumn());
        fFields.Clear();
        for (unsigned i = 0; i < count; ++i) {
            TColumn &c = d->columns[i];
            Guard([&] {
                // The low bit of the type is the nullable flag. It is cleared so types compare
                // with the SQL_ constants, and nullability is read separately through isNullable.
                c.type = d->outMeta->getType(&st, i) & ~1u;
                c.subType = d->outMeta->getSubType(&st, i);
                c.scale = d->outMeta->getScale(&st, i);
                c.length = d->outMeta->getLength(&st, i);
                c.charSet = d->outMeta->getCharSet(&st, i);
                c.offset = d->outMeta->getOffset(&st, i);
                c.nullOffset = d->outMeta->getNullOffset(&st, i);
            });
            const char *aliasText = nullptr, *relationText = nullptr, *fieldText = nullptr;
            FB_BOOLEAN nullable = true;
            Guard([&] {
                aliasText = d->outMeta->getAlias(&st, i);
                relationText = d->outMeta->getRelation(&st, i);
                fieldText = d->outMeta->getField(&st, i);
                nullable = d->outMeta->isNullable(&st, i);
            });
            // Alias, relation and field names are decoded in the connection character set.
            const QString alias = DecodeText(aliasText, -1, o->charSet.id);
            TFieldType ft;
            int size, precision;
            DescribeField(c, ft, size, precision);
            if (ft == ftUnknown)
                DatabaseError(QStringLiteral("Unsupported type: column %1 is of %2").arg(alias, TypeLabel(c.type)),
                              this);
            // Columns of the same name get "_1", "_2", ... as the platform names them.
            QString name = alias;
            // Aliases ID, ID, ID give fields ID, ID_1 and ID_2. If a column ID_1 already exists,
            // the second ID becomes ID_2.
            for (int n = 1; fFields.FindField(name); ++n)
                name = alias + QStringLiteral("_") + QString::number(n);
            auto f = std::make_unique<TField>(name, ft, size);
            f->SetPrecision(precision);
            f->SetRequired(!nullable);
            f->SetOrigin(DecodeText(relationText, -1, o->charSet.id), DecodeText(fieldText, -1, o->charSet.id));
            // A column with no origin table is read-only.
            f->SetReadOnly(f->OriginTable().isEmpty());
            fFields.Add(std::move(f));
        }
        // The output buffer is allocated once here and reused for every row.
        d->outBuf.assign(Guard([&] { return d->outMeta->getMessageLength(&st); }), 0);
    } catch (...) {
        // A failure at any point frees what was prepared so far, leaving the statement unprepared.
        d->Free();
        if (own)
            o->EndReadTransaction(own, false);
        throw;
    }
    if (own)
        o->EndReadTransaction(own, true);
}

namespace {

// Builds the input message from the parameter values; blobs are written in `tra`.
struct TInputMessage
{
    TReleased<IMessageMetadata> meta;
    std::vector<unsigned char> buffer;
};

// The input metadata is rebuilt from the values rather than used as described: each value gets a
// type that holds it (text as VARYING, integers as INT64), leaving conversion to the declared type
// to the server. A first pass plans types and values on the builder. A second pass uses the final
// metadata's offsets to fill the buffer and writes blobs into tra. With no markers the message
// stays empty and callers pass a null buffer.
void BuildInput(TFbAttachment::Impl *o, IStatement *stmt, ITransaction *tra, const QStringList &markers,
                const TParams &params, TInputMessage &msg)
{
    TStatus st;
    TReleased<IMessageMetadata> in(Guard([&] { return stmt->getInputMetadata(&st); }));
    const unsigned count = Guard([&] { return in->getCount(&st); });
    if (count == 0)
        return;
    TReleased<IMetadataBuilder> builder(Guard([&] { return in->getBuilder(&st); }));

    // The builder keeps an item's old length when the type changes: set both.
    auto setType = [&](unsigned i, unsigned type, unsigned length, int scale) {
        Guard([&] {
            // type + 1 sets the nullable bit, so every value-carrying item gets a null flag in the
            // message.
            builder->setType(&st, i, type + 1);
            builder->setLength(&st, i, length);
            builder->setScale(&st, i, scale);
        });
    };
    // One planned item: its message type, the value in the member for that type, and whether it is
    // null or a blob to write.
    struct TPlan { unsigned type; QByteArray bytes; qint64 i64 = 0; double dbl = 0; TDateTime dt = 0; bool null = false; bool blob = false; };
    std::vector<TPlan> plan(count);
    for (unsigned i = 0; i < count; ++i) {
        // The parameter for input position i, by the marker name at that position.
        const TParam *p = params.ParamByName(markers.at(i));
        TPlan &pl = plan[i];
        const unsigned original = Guard([&] { return in->getType(&st, i); }) & ~1u;
        const int originalSub = Guard([&] { return in->getSubType(&st, i); });
        const TVariant &v = p->Value();
        if (p->IsNull()) {
            pl.null = true;
            pl.type = original;
            continue;
        }
        // Raw bytes go into a blob when the parameter is a blob, or when the blob is not text and
        // bytes were given; otherwise the text value is encoded in the connection character set.
        if (original == SQL_BLOB) {
            pl.type = SQL_BLOB;
            pl.blob = true;
            if (p->DataType() == ftBlob || (originalSub != 1 && !p->Bytes().isEmpty()))
                pl.bytes = p->Bytes();
            else
                pl.bytes = EncodeText(v.AsString(), o->charSet.id);
            continue;
        }
        switch (v.VarType()) {
        case TVarType::String:
            // Byte-typed parameters go as OCTETS; other text is encoded in, and tagged with, the
            // connection character set.
            if (p->DataType() == ftBlob || p->DataType() == ftBytes || p->DataType() == ftVarBytes) {
                pl.type = SQL_VARYING;
                pl.bytes = p->Bytes();
                Guard([&] { builder->setCharSet(&st, i, kCsOctets); });
            } else {
                pl.type = SQL_VARYING;
                pl.bytes = EncodeText(v.AsString(), o->charSet.id);
                Guard([&] { builder->setCharSet(&st, i, o->charSet.id); });
            }
            // The message's length word has 16 bits: a longer text would arrive cut.
            if (pl.bytes.size() > 65535)
                throw EDatabaseError(QStringLiteral("arithmetic exception, numeric overflow, or string truncation: "
                                                    "the text of parameter \"%1\" is %2 bytes long")
                                         .arg(markers.at(i))
                                         .arg(pl.bytes.size()),
                                     -303, isc_arith_except);
            // An empty text still declares length 1, while the length word written later is 0.
            setType(i, SQL_VARYING, static_cast<unsigned>(std::max<qsizetype>(pl.bytes.size(), 1)), 0);
            continue;
        case TVarType::SmallInt:
        case TVarType::Integer:
        case TVarType::Byte:
        case TVarType::Int64:
            // All integer kinds share INT64 at scale 0.
            pl.type = SQL_INT64;
            pl.i64 = v.AsInt64();
            setType(i, SQL_INT64, sizeof(qint64), 0);
            continue;
        case TVarType::Boolean:
            // A BOOLEAN target gets a BOOLEAN; any other target gets 0 or 1 as a SMALLINT.
            if (original == SQL_BOOLEAN) {
                pl.type = SQL_BOOLEAN;
                setType(i, SQL_BOOLEAN, 1, 0);
            } else {
                pl.type = SQL_SHORT;
                setType(i, SQL_SHORT, sizeof(short), 0);
            }
            pl.i64 = v.AsBoolean() ? 1 : 0;
            continue;
        case TVarType::Double:
            pl.type = SQL_DOUBLE;
            pl.dbl = v.AsDouble();
            setType(i, SQL_DOUBLE, sizeof(double), 0);
            continue;
        case TVarType::Currency:
            pl.type = SQL_INT64;
            // Currency goes as a fixed-point INT64 at scale -4: 12.3456 becomes 123456.
            pl.i64 = std::llround(v.AsDouble() * 10000.0);
            setType(i, SQL_INT64, sizeof(qint64), -4);
            continue;
        case TVarType::Date:
            pl.dt = v.AsDate();
            // The parameter's declared data type chooses DATE, TIME or TIMESTAMP, and
            // EncodeTimestamp splits the value later.
            pl.type = p->DataType() == ftDate ? SQL_TYPE_DATE
                      : p->DataType() == ftTime ? SQL_TYPE_TIME
                                                : SQL_TIMESTAMP;
            setType(i, pl.type, pl.type == SQL_TIMESTAMP ? sizeof(ISC_TIMESTAMP) : sizeof(ISC_DATE), 0);
            continue;
        default:
            // Any other variant type is sent as null with the declared type.
            pl.null = true;
            pl.type = original;
            continue;
        }
    }
    // Every column is nullable in the message: the builder keeps the null flag when +1 is set.
    for (unsigned i = 0; i < count; ++i)
        if (plan[i].null || plan[i].blob)
            Guard([&] { builder->setType(&st, i, plan[i].type | 1u); });

    // msg keeps this metadata for the execute call, and its message length and offsets, not the
    // prepared ones, lay out the buffer.
    msg.meta.reset(Guard([&] { return builder->getMetadata(&st); }));
    msg.buffer.assign(Guard([&] { return msg.meta->getMessageLength(&st); }), 0);
    unsigned char *buf = msg.buffer.data();
    for (unsigned i = 0; i < count; ++i) {
        const TPlan &pl = plan[i];
        const unsigned off = Guard([&] { return msg.meta->getOffset(&st, i); });
        const unsigned nullOff = Guard([&] { return msg.meta->getNullOffset(&st, i); });
        // The null flag is -1 for null and 0 for a value; a null item's data bytes stay zero from
        // assign.
        auto *nullFlag = reinterpret_cast<short *>(buf + nullOff);
        *nullFlag = pl.null ? -1 : 0;
        if (pl.null)
            continue;
        unsigned char *p = buf + off;
        if (pl.blob) {
            // Blobs are created and filled now, in tra, before the statement runs; only the id
            // goes into the message.
            const ISC_QUAD id = WriteBlob(o->att, tra, pl.bytes);
            std::memcpy(p, &id, sizeof id);
            continue;
        }
        switch (pl.type) {
        case SQL_VARYING: {
            // VARYING data is a 16-bit length followed by the bytes; the 65535 check above keeps
            // this cast from cutting the length.
            const auto len = static_cast<unsigned short>(pl.bytes.size());
            std::memcpy(p, &len, sizeof len);
            std::memcpy(p + sizeof len, pl.bytes.constData(), len);
            break;
        }
        case SQL_INT64: std::memcpy(p, &pl.i64, sizeof(qint64)); break;
        case SQL_SHORT: {
            const auto v = static_cast<short>(pl.i64);
            std::memcpy(p, &v, sizeof v);
            break;
        }
        case SQL_BOOLEAN: *p = pl.i64 ? 1 : 0; break;
        case SQL_DOUBLE: std::memcpy(p, &pl.dbl, sizeof(double)); break;
        case SQL_TYPE_DATE:
        case SQL_TYPE_TIME:
        case SQL_TIMESTAMP: {
            ISC_DATE date;
            ISC_TIME time;
            EncodeTimestamp(pl.dt, date, time);
            // For DATE only the day is stored, and for TIME only the time of day.
            if (pl.type == SQL_TYPE_DATE)
                std::memcpy(p, &date, sizeof date);
            else if (pl.type == SQL_TYPE_TIME)
                std::memcpy(p, &time, sizeof time);
            else {
                std::memcpy(p, &date, sizeof date);
                std::memcpy(p + sizeof date, &time, sizeof time);
            }
            break;
        }
        default: break;
        }
    }
}

// Copies the current output row into the fields.
void DecodeRow(TFbAttachment::Impl *o, ITransaction *tra, const std::vector<TColumn> &columns,
               const std::vector<unsigned char> &buf, TFields &fields)
{
    // fields is indexed in column order, since Prepare added one field per column.
    for (size_t i = 0; i < columns.size(); ++i) {
        const TColumn &c = columns[i];
        TField *f = fields[static_cast<int>(i)];
        const unsigned char *p = buf.data() + c.offset;
        short nullFlag;
        std::memcpy(&nullFlag, buf.data() + c.nullOffset, sizeof nullFlag);
        if (nullFlag || c.type == SQL_NULL) {
            f->Clear();
            continue;
        }
        switch (c.type) {
        case SQL_TEXT:
            // Octet CHAR data keeps every byte, padding included. Text is decoded in the column's
            // own character set and its trailing spaces are trimmed.
            if (c.charSet == kCsOctets)
                f->SetBytes(QByteArray(reinterpret_cast<const char *>(p), c.length));
            else
                f->SetValue(TVariant::FromString(
                    TrimRightBlanks(DecodeText(reinterpret_cast<const char *>(p), c.length, c.charSet))));
            break;
        case SQL_VARYING: {
            unsigned short len;
            std::memcpy(&len, p, sizeof len);
            const char *s = reinterpret_cast<const char *>(p + sizeof len);
            if (c.charSet == kCsOctets)
                f->SetBytes(QByteArray(s, len));
            else
                f->SetValue(TVariant::FromString(DecodeText(s, len, c.charSet)));
            break;
        }
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64: {
            qint64 v;
            if (c.type == SQL_SHORT) {
                short s;
                std::memcpy(&s, p, sizeof s);
                v = s;
            } else if (c.type == SQL_LONG) {
                qint32 l;
                std::memcpy(&l, p, sizeof l);
                v = l;
            } else {
                std::memcpy(&v, p, sizeof v);
            }
            // A negative scale passes the raw integer and the count of decimals to SetBcd, e.g.
            // 12345 at scale -2 as SetBcd(12345, 2). A positive scale multiplies out as a double:
            // 12 at scale 2 gives 1200.0.
            if (c.scale < 0)
                f->SetBcd(v, -c.scale);
            else if (c.scale > 0)
                f->SetValue(TVariant::FromDouble(static_cast<double>(v) * Pow10(c.scale)));
            else if (c.type == SQL_SHORT)
                f->SetValue(TVariant::FromSmallInt(static_cast<qint16>(v)));
            else if (c.type == SQL_LONG)
                f->SetValue(TVariant::FromInteger(static_cast<qint32>(v)));
            else
                f->SetValue(TVariant::FromInt64(v));
            break;
        }
        case SQL_FLOAT: {
            float v;
            std::memcpy(&v, p, sizeof v);
            f->SetValue(TVariant::FromDouble(static_cast<double>(v)));
            break;
        }
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            double v;
            std::memcpy(&v, p, sizeof v);
            f->SetValue(TVariant::FromDouble(v));
            break;
        }
        case SQL_TYPE_DATE: {
            ISC_DATE v;
            std::memcpy(&v, p, sizeof v);
            // A DATE becomes a whole day number with no time fraction.
            f->SetValue(TVariant::FromDate(DecodeTimestamp(v, 0)));
            break;
        }
        case SQL_TYPE_TIME: {
            ISC_TIME v;
            std::memcpy(&v, p, sizeof v);
            // A TIME is decoded on day kDateOffset, which is day 0, so only the fraction remains:
            // 12:00 gives 0.5.
            f->SetValue(TVariant::FromDate(DecodeTimestamp(kDateOffset, v)));
            break;
        }
        case SQL_TIMESTAMP: {
            ISC_DATE date;
            ISC_TIME time;
            std::memcpy(&date, p, sizeof date);
            std::memcpy(&time, p + sizeof date, sizeof time);
            f->SetValue(TVariant::FromDate(DecodeTimestamp(date, time)));
            break;
        }
        case SQL_BOOLEAN:
            f->SetValue(TVariant::FromBoolean(*p != 0));
            break;
        case SQL_BLOB: {
            ISC_QUAD id;
            std::memcpy(&id, p, sizeof id);
            // The blob is read in full while the row is decoded, in the execute or cursor
            // transaction. Text blobs are decoded in the connection character set, not the
            // column's.
            const QByteArray data = ReadBlob(o->att, tra, id);
            if (c.subType == 1) {
                f->SetValue(TVariant::FromString(DecodeText(data.constData(), data.size(), o->charSet.id)));
            } else {
                f->SetBytes(data);
            }
            break;
        }
        default:
            f->Clear();
            break;
        }
    }
}

} // namespace

// Prepares in this transaction if needed. A SELECT runs through Open and is closed again, so the
// fields keep its first row, if any, and the row count reads 0 or 1.
void TFbStatement::Execute(TFbTransaction &transaction)
{
    if (!transaction.Active())
        DatabaseError(QStringLiteral("Transaction is not active"), this);
    Close();
    Prepare(&transaction);
    if (IsSelect()) {
        Open(transaction);
        Close();
        return;
    }
    TFbAttachment::Impl *o = d->owner;
    ITransaction *tra = transaction.impl()->tra;
    TInputMessage in;
    BuildInput(o, d->stmt, tra, d->text.Markers, fParams, in);
    fRowsAffected = 0;
    d->countPending = false;
    TStatus st;
    // With output columns, the single returned row is decoded into the fields right after
    // execution.
    if (d->HasOutput()) {
        Call(o, [&] { d->stmt->execute(&st, tra, in.meta.get(), in.buffer.empty() ? nullptr : in.buffer.data(),
                                       d->outMeta.get(), d->outBuf.data()); });
        DecodeRow(o, tra, d->columns, d->outBuf, fFields);
    } else {
        Call(o, [&] { d->stmt->execute(&st, tra, in.meta.get(), in.buffer.empty() ? nullptr : in.buffer.data(),
                                       nullptr, nullptr); });
    }
    // The count is a request of its own: asked for only when read.
    d->countPending = true;
}

// Asks the server once per execution, on first read, and keeps the answer. After Open it is the
// number of rows fetched so far. Free and the next execution drop a pending count.
qint64 TFbStatement::RowsAffected() const
{
    if (d->countPending && d->stmt) {
        TStatus st;
        fRowsAffected = static_cast<qint64>(Call(d->owner, [&] { return d->stmt->getAffectedRecords(&st); }));
        d->countPending = false;
    }
    return fRowsAffected;
}

// The cursor opens in the given transaction, which is recorded so that transaction can close the
// cursor before it ends. The first row is fetched at once, so Eof is meaningful right after Open.
void TFbStatement::Open(TFbTransaction &transaction)
{
    if (!transaction.Active())
        DatabaseError(QStringLiteral("Transaction is not active"), this);
    Close();
    Prepare(&transaction);
    if (!d->HasOutput())
        DatabaseError(QStringLiteral("The statement returns no rows"), this);
    TFbAttachment::Impl *o = d->owner;
    ITransaction *tra = transaction.impl()->tra;
    TInputMessage in;
    BuildInput(o, d->stmt, tra, d->text.Markers, fParams, in);
    TStatus st;
    d->rs = Call(o, [&] {
        return d->stmt->openCursor(&st, tra, in.meta.get(), in.buffer.empty() ? nullptr : in.buffer.data(),
                                   d->outMeta.get(), 0);
    });
    d->cursorTransaction = &transaction;
    d->active = true;
    d->eof = false;
    fRowsAffected = 0;
    d->countPending = false;
    Next();
}

// Keeps the prepared statement and the field values; only the cursor and its state are reset.
void TFbStatement::Close()
{
    d->CloseCursor();
    d->active = false;
    d->eof = true;
    d->cursorTransaction = nullptr;
}

bool TFbStatement::Active() const { return d->active; }

bool TFbStatement::Eof() const { return d->eof; }

// Each successful fetch decodes the row and counts it, and any other result closes the cursor. A
// failed fetch also closes it and marks the end before the error propagates.
void TFbStatement::Next()
{
    if (!d->active || d->eof)
        return;
    if (!d->rs) {
        d->eof = true;
        return;
    }
    TStatus st;
    int rc;
    try {
        rc = Call(d->owner, [&] { return d->rs->fetchNext(&st, d->outBuf.data()); });
    } catch (...) {
        d->CloseCursor();
        d->eof = true;
        throw;
    }
    if (rc == IStatus::RESULT_OK) {
        // Blob columns are read in the transaction the cursor was opened in.
        DecodeRow(d->owner, d->cursorTransaction->impl()->tra, d->columns, d->outBuf, fFields);
        ++fRowsAffected;
    } else {
        // At the end the server cursor is closed at once; the fields keep the last row.
        d->CloseCursor();
        d->eof = true;
    }
}
