/*
 * Connects the wizard to its Firebird database, reads the bank and currency lists and stores rate
 * rows while guarding against other connections changing the same rows.
 * ZorvantIsConcurrencyConflict sorts errors into clashes and other errors. ZorvantRetryOnConflict
 * reruns a whole attempt after a short random pause, and both ZorvantInsertOnce and
 * TZorvantRateWriter::ReplaceRate run through it. TZorvantStoringLock makes storing runs against
 * one database take turns on a single lock row. TZorvantRateWriter creates each of its three
 * statements once and binds new values for every row. Prices pass through ZorvantSqlNumber before
 * binding, so the exact price match in the existence test sees the same values the insert stored.
 */
#include "wizard/ZorvantDbSteps.h"

#include "database/SQLFuncs.h"
#include "database/qzDatabase.h"
#include "database/qzDatasetObjs.h"
#include "database/qzQuery.h"
#include "database/qzSql.h"
#include "foundation/qzDbServerSpecificConnectSettings.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"

#include <QRandomGenerator>
#include <QThread>

#include <algorithm>

namespace {

// Matches the day through CAST on its date part only, and all three prices exactly, so it finds an
// identical row rather than any row with the same key.
const char *const RateExistsSql =
    "SELECT DAT FROM ARFOLYAM WHERE CAST(DAT AS DATE) = :DAT AND BANK = :BANK AND DKOD = :DKOD AND DKKOD = :DKKOD "
    "AND ELAD = :ELAD AND VESZ = :VESZ AND KOZEP = :KOZEP";
// Matches DAT exactly, so only a row stored at the bound moment is removed; the caller binds the
// day's midnight.
const char *const DeleteRateSql =
    "DELETE FROM ARFOLYAM WHERE DAT = :DAT AND BANK = :BANK AND DKOD = :DKOD AND DKKOD = :DKKOD";
const char *const InsertRateSql = "INSERT INTO ARFOLYAM (DAT, BANK, DKOD, DKKOD, ELAD, VESZ, KOZEP) VALUES "
                                  "(:DAT, :BANK, :DKOD, :DKKOD, :ELAD, :VESZ, :KOZEP)";

// Binds the three key columns that all three rate statements share; each caller binds the day
// itself because they bind it differently.
void BindKey(TqzSQL &q, const QString &bank, const QString &code, const QString &counter)
{
    q.ParamByName(QStringLiteral("BANK"))->SetAsString(bank);
    q.ParamByName(QStringLiteral("DKOD"))->SetAsString(code);
    q.ParamByName(QStringLiteral("DKKOD"))->SetAsString(counter);
}

// Each price goes through ZorvantSqlNumber first, so the exact comparison in RateExistsSql sees
// the same value InsertRateSql stored.
void BindPrices(TqzSQL &q, double sell, double buy, double middle)
{
    q.ParamByName(QStringLiteral("ELAD"))->SetAsFloat(ZorvantSqlNumber(sell));
    q.ParamByName(QStringLiteral("VESZ"))->SetAsFloat(ZorvantSqlNumber(buy));
    q.ParamByName(QStringLiteral("KOZEP"))->SetAsFloat(ZorvantSqlNumber(middle));
}

// The LOCK row of the rate storing: no table's id (those are not negative), one row per database.
constexpr int StoringLockTable = -1;
// Every storing run against a database locks this same table and row pair, and that shared pair is
// what makes the runs take turns.
constexpr qint64 StoringLockRow = 0;

// Rows of a read-only query, each field read by the callback.
template <typename Row>
void ForEachRow(TqzDatabase &db, const QString &sql, Row row)
{
    // The query has no owner, lives only for this call and runs in the connection's own
    // transaction.
    TqzQuery q(nullptr);
    q.setDatabase(&db);
    q.SetTransaction(&db);
    q.SetSQLText(sql);
    q.open();
    // The callback only reads the current row; moving to the next row happens here, so a callback
    // that also called Next would skip rows.
    while (!q.Eof()) {
        row(q);
        q.Next();
    }
    // Closes the cursor before the query object is destroyed at the end of the function.
    q.SetActive(false);
}

} // namespace

bool ZorvantIsConcurrencyConflict(const std::exception &e)
{
    // Only database errors can be clashes; any other exception type is reported as no clash, so
    // the retry loop rethrows it at once.
    const auto *db = dynamic_cast<const EDatabaseError *>(&e);
    if (!db)
        return false;
    // deadlock / update conflict, lock conflict, unique key violation, duplicate value
    const qint64 code = db->ErrorCode();
    // A clash may show up in the SQL code or in the engine's error code, so both are tested.
    if (db->SqlCode() == -913 || db->SqlCode() == -803 || code == 335544336 || code == 335544345 ||
        code == 335544451 || code == 335544665 || code == 335544349 || code == 335544878)
        return true;
    // A row another connection deleted between our read and our delete.
    return code == 335544382 && db->Message().contains(QLatin1String("cannot update erased record"));
}

void ZorvantRetryOnConflict(const std::function<void()> &attempt)
{
    // With 60 tries and pauses of 5 to 24 ms, the worst case is 59 pauses, about 1.4 s in total,
    // before the last error goes on.
    constexpr int kTries = 60;
    for (int i = 1;; ++i) {
        try {
            // The attempt must be repeatable as a whole: any transaction it opens has to be rolled
            // back before it throws, as ReplaceRate does.
            attempt();
            return;
        } catch (const std::exception &e) {
            // Both the last try's error and any error that is not a clash are rethrown unchanged,
            // so the caller sees the original exception type.
            if (i >= kTries || !ZorvantIsConcurrencyConflict(e))
                throw;
        }
        // bounded(20) gives 0 to 19, so each pause is 5 to 24 ms; the random part keeps two
        // clashing connections from retrying in step.
        QThread::msleep(5 + QRandomGenerator::global()->bounded(20));
    }
}

void ZorvantInsertOnce(TqzDatabase &db, const QString &sql, const TqzSqlParamValues &params)
{
    ZorvantRetryOnConflict([&] {
        try {
            SQLExecute(&db, sql, params, true, false, false, nullptr, false, false);
        } catch (const EDatabaseError &e) {
            // Inserted by another connection meanwhile: the row is there.
            if (e.SqlCode() == -803 || e.ErrorCode() == 335544665 || e.ErrorCode() == 335544349)
                return;
            // Any other database error goes back to ZorvantRetryOnConflict, which retries it if it
            // is a clash and rethrows it otherwise.
            throw;
        }
    });
}

QString ZorvantDatabaseFile(const QString &server, const QString &database)
{
    // Without a server the name still starts with the colon: an empty server and "rates.fdb" give
    // ":rates.fdb".
    return server + QLatin1Char(':') + database;
}

namespace {

// A server running without a UTF-8 locale cannot turn a file name with accented
// letters into its own character set and refuses the connection with this text.
bool ServerCannotConvertFileName(const QString &database, const QString &message)
{
    // Any character at or above 0x80 makes the name non-ASCII; a name that is all ASCII never gets
    // the hint, whatever the message says.
    const bool ascii = std::all_of(database.cbegin(), database.cend(), [](QChar c) { return c.unicode() < 0x80; });
    return !ascii && message.contains(QLatin1String("Cannot transliterate character between character sets"));
}

} // namespace

QString ZorvantConnectErrorText(const QString &server, const QString &database, const QString &message)
{
    const QString head = QStringLiteral("Hiba történt az adatbázishoz való csatlakozás közben!");
    QString text;
    // There are two layouts: with a server, the server is named in the text; without one, the
    // local machine is named instead.
    if (!server.isEmpty())
        text = head + QStringLiteral("\r\n\nSzámitógép: ") + server + QStringLiteral("\r\nAdatbázis:") + database +
               QStringLiteral("\r\n\nHibaüzenet: ") + message;
    else
        text = head + QStringLiteral("\r\n\r\nSzámitógép: Sajátgép\r\nAdatbázis: ") + database +
               QStringLiteral("\r\n\r\nHibaüzenet: ") + message;
    // The locale hint is added only when the file name has non-ASCII letters and the server's
    // message is the transliteration refusal.
    if (ServerCannotConvertFileName(database, message))
        text += QStringLiteral("\r\n\r\nAz adatbázis-kiszolgáló nem tudja átalakítani az ékezetes betűket tartalmazó "
                               "fájlnevet: a kiszolgálót UTF-8 karakterkódolású területi beállítással (locale) kell "
                               "futtatni.");
    return text;
}

bool ZorvantConnect(TqzDatabase &db, const QString &server, const QString &database, const QString &user,
                    const QString &password, const TZorvantConnectSettingsFactory &settings, QString &error)
{
    error.clear();
    try {
        // An open connection is closed first, so initConnection always sets up a closed connection
        // with the new parameters.
        if (db.Connected())
            db.SetConnected(false);
        // The factory is called once for each connect, so every connection gets a new settings
        // object.
        db.initConnection(QzDbFirebird, ZorvantDatabaseFile(server, database), user, password,
                          QStringLiteral("WIN1250"), QzTrReadCommitted, settings());
        db.SetConnected(true);
        return true;
    } catch (const std::exception &e) {
        // The text is built before the connection is closed, so it describes the original failure.
        error = ZorvantConnectErrorText(server, database, ExceptionMessage(e));
        // Errors from closing are swallowed so they cannot replace the connect error; in every
        // case the result is false with the first message.
        try {
            if (db.Connected())
                db.SetConnected(false);
        } catch (...) {
        }
        return false;
    }
}

QString ZorvantBankItem(const QString &code, const QString &name)
{
    // Padding never cuts the code: "12" and "Bank" give "12    - Bank", while a six-character code
    // stays whole and pushes the dash right.
    const QString trimmed = Trim(code);
    return trimmed.leftJustified(5, QLatin1Char(' ')) + QStringLiteral(" - ") + Trim(name);
}

QStringList LoadBanks(TqzDatabase &db)
{
    QStringList banks;
    // Rows come in KOD order, so the list follows the database's own ordering of the codes.
    ForEachRow(db, QStringLiteral("SELECT KOD, NEV FROM VHELY ORDER BY KOD"), [&](TqzQuery &q) {
        banks << ZorvantBankItem(GetFieldAsString(q.FieldByName(QStringLiteral("KOD"))),
                                 GetFieldAsString(q.FieldByName(QStringLiteral("NEV"))));
    });
    return banks;
}

QStringList LoadCurrencies(TqzDatabase &db)
{
    // The column test lets the same code read databases that lack NINCSLEKERDEZES; a NULL in that
    // column counts as not excluded.
    const QString sql = FieldExists(&db, QStringLiteral("DEVIZA"), QStringLiteral("NINCSLEKERDEZES"))
                            ? QStringLiteral("SELECT KOD FROM DEVIZA WHERE COALESCE(NINCSLEKERDEZES, 0) = 0 ORDER BY KOD")
                            : QStringLiteral("SELECT KOD FROM DEVIZA ORDER BY KOD");
    QStringList codes;
    ForEachRow(db, sql, [&](TqzQuery &q) {
        const QString code = UpperCaseAscii(GetFieldAsString(q.FieldByName(QStringLiteral("KOD"))));
        // Codes are compared after upper-casing: "usd" is kept as "USD", "huf" is dropped, and
        // "EURO" is dropped because it does not have three characters.
        if (code != QLatin1String("HUF") && code.size() == 3)
            codes << code;
    });
    return codes;
}

void EnsureBank(TqzDatabase &db, const QString &code, const QString &name)
{
    bool found = false;
    {
        TqzQuery q(nullptr);
        q.setDatabase(&db);
        q.SetTransaction(&db);
        q.SetSQLText(QStringLiteral("SELECT KOD FROM VHELY WHERE KOD = :KOD"));
        q.ParamByName(QStringLiteral("KOD"))->SetAsString(code);
        q.open();
        // The lookup and the insert are separate statements, so another connection may insert the
        // same code in between; ZorvantInsertOnce then takes that row as this one.
        found = !q.Eof();
        q.SetActive(false);
    }
    if (!found)
        ZorvantInsertOnce(db, QStringLiteral("INSERT INTO VHELY (KOD, NEV) VALUES(:KOD, :NEV)"),
                          {{QStringLiteral("KOD"), TVariant::FromString(code)},
                           {QStringLiteral("NEV"), TVariant::FromString(name)}});
}

TZorvantStoringLock::TZorvantStoringLock(TqzDatabase &db, int waitSeconds) : fDb(db)
{
    try {
        // Waits up to waitSeconds while another run holds the row.
        fDb.LockRecord(StoringLockTable, StoringLockRow, waitSeconds);
    } catch (const EDatabaseError &e) {
        const QString head = QStringLiteral("Az árfolyamok tárolása nem kezdődött el, az adatbázis nem változott.\r\n\r\n");
        // The wait ended while another run held the row (it is never committed, so a
        // clash on it is always such a wait).
        if (ZorvantIsConcurrencyConflict(e) || e.ErrorCode() == 335544510)  // ... or lock time-out
            throw Exception(head + QStringLiteral("Ugyanebbe az adatbázisba egy másik futás tárol árfolyamokat, és %1 "
                                                  "másodperc alatt sem végzett. Próbálja meg később!")
                                       .arg(waitSeconds));
        // Any other lock failure also reports that nothing changed and includes the database's
        // message. Because the constructor throws, the destructor never runs for a lock that was
        // not taken.
        throw Exception(head + QStringLiteral("A tárolás zárolása nem sikerült. Hibaüzenet: ") + e.Message());
    }
}

TZorvantStoringLock::~TZorvantStoringLock()
{
    // Releases the same table and row pair that the constructor locked.
    fDb.UnlockRecord(StoringLockTable, StoringLockRow);
}

double ZorvantSqlNumber(double value)
{
    TFormatSettings settings = TFormatSettings::Invariant();
    settings.DecimalSeparator = QLatin1Char('.');
    // The round trip through text drops digits beyond the shortest form: 0.1 + 0.2, held as
    // 0.30000000000000004, comes back as 0.3.
    const QString text = FloatToStr(value, settings);
    bool ok = false;
    const double result = text.toDouble(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return result;
}

TZorvantRateWriter::TZorvantRateWriter(TqzDatabase &db) : fDb(db) {}

TZorvantRateWriter::~TZorvantRateWriter() = default;

TqzSQL &TZorvantRateWriter::Statement(std::unique_ptr<TqzSQL> &statement, const char *sql)
{
    // The statement is created on first use and kept by the writer, so later rows reuse it with
    // new parameters.
    if (!statement) {
        statement = std::make_unique<TqzSQL>(nullptr);
        statement->SetDatabase(&fDb);
        statement->SetTransaction(&fDb);
        statement->SetSQLText(QString::fromLatin1(sql));
    }
    return *statement;
}

bool TZorvantRateWriter::RateExists(const QString &bank, const QString &code, TDateTime day, const QString &counter,
                                    double sell, double buy, double middle)
{
    TqzSQL &q = Statement(fExists, RateExistsSql);
    // SetAsDate fits the CAST in RateExistsSql, so any time part of the day is ignored.
    q.ParamByName(QStringLiteral("DAT"))->SetAsDate(DateOf(day));
    BindKey(q, bank, code, counter);
    BindPrices(q, sell, buy, middle);
    q.Open();
    const bool found = !q.Eof();
    q.Close();
    return found;
}

void TZorvantRateWriter::DeleteRate(const QString &bank, const QString &code, TDateTime day, const QString &counter)
{
    TqzSQL &q = Statement(fDelete, DeleteRateSql);
    // DateOf strips the time, so the delete hits the row that InsertRate stored at the day's
    // midnight.
    q.ParamByName(QStringLiteral("DAT"))->SetAsDateTime(DateOf(day));
    BindKey(q, bank, code, counter);
    q.ExecSQL(false);
}

void TZorvantRateWriter::InsertRate(const QString &bank, const QString &code, TDateTime day, const QString &counter,
                                    double sell, double buy, double middle)
{
    TqzSQL &q = Statement(fInsert, InsertRateSql);
    q.ParamByName(QStringLiteral("DAT"))->SetAsDateTime(DateOf(day));
    BindKey(q, bank, code, counter);
    BindPrices(q, sell, buy, middle);
    q.ExecSQL(false);
}

void TZorvantRateWriter::ReplaceRate(const QString &bank, const QString &code, TDateTime day, const QString &counter,
                                     double sell, double buy, double middle, bool testExists)
{
    // The whole delete, test and insert runs as one retried attempt; after a clash the transaction
    // is rolled back before the next try starts a new one.
    ZorvantRetryOnConflict([&] {
        fDb.startTransactionQz(true, QStringLiteral("ZorvantDbSteps ---> ReplaceRate"));
        try {
            DeleteRate(bank, code, day, counter);
            // The delete has already run in this transaction, so only a row of the same day at
            // another time of day can still match; if one does, the insert is skipped.
            if (!testExists || !RateExists(bank, code, day, counter, sell, buy, middle))
                InsertRate(bank, code, day, counter, sell, buy, middle);
            // The commit comes only after every statement has succeeded, so the delete never
            // stands without the insert.
            fDb.commitRetainingQz();
        } catch (...) {
            try {
                // Rollback failures are swallowed so that the original error is what
                // ZorvantRetryOnConflict sees and sorts.
                if (fDb.InTransaction())
                    fDb.rollbackRetainingQz();
            } catch (...) {
            }
            throw;
        }
    });
}
