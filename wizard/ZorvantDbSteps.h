#pragma once
// The wizard's database steps: the connection every step opens, the bank and
// currency lists, and the statements that store one rate row. Every text and
// value reaches SQL as a bound parameter; the rate statements are prepared once
// per connection and executed with new values.

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlVariant.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TqzDatabase;
class TqzSQL;
class TqzDbServerSpecificConnectSettings;

// Makes the connect-settings object of a connection (the program: the global
// server settings through the business system's hooks).
using TZorvantConnectSettingsFactory = std::function<std::unique_ptr<TqzDbServerSpecificConnectSettings>()>;

// The database file name of the connection: server + ":" + database (the colon also without a server).
QString ZorvantDatabaseFile(const QString &server, const QString &database);
// The error entry of a failed connection.
QString ZorvantConnectErrorText(const QString &server, const QString &database, const QString &message);

// Sets the connection up (Firebird, WIN1250, read committed) and connects. On
// failure returns false with the error entry's text; the connection stays closed.
bool ZorvantConnect(TqzDatabase &db, const QString &server, const QString &database, const QString &user,
                    const QString &password, const TZorvantConnectSettingsFactory &settings, QString &error);

// The item of the bank list: the code padded to 5 characters, " - ", the name.
QString ZorvantBankItem(const QString &code, const QString &name);
// The bank list (VHELY in code order).
QStringList LoadBanks(TqzDatabase &db);
// The upper-cased three-letter codes of DEVIZA other than HUF, without those
// excluded by NINCSLEKERDEZES when the column exists.
QStringList LoadCurrencies(TqzDatabase &db);
// Makes sure VHELY has the bank code.
void EnsureBank(TqzDatabase &db, const QString &code, const QString &name);

// Whether the error is a clash with another connection's change of the same row
// (update or lock conflict, or the same key inserted at the same time).
bool ZorvantIsConcurrencyConflict(const std::exception &e);
// Runs `attempt` (one transaction that rolls back on failure) again, after a
// short pause, while it fails with a clash with another connection; a bounded
// number of times, then the error goes on.
void ZorvantRetryOnConflict(const std::function<void()> &attempt);
// Runs an INSERT of a row that must exist afterwards: when another connection
// inserted the same key meanwhile, that row is taken as this one.
void ZorvantInsertOnce(TqzDatabase &db, const QString &sql, const QList<QPair<QString, TVariant>> &params = {});

// Storing steps against one database take turns: each holds this lock (a row of
// LOCK in a transaction of its own, never committed) from its first statement to
// its last commit, so no delete and insert of one rate row interleave with
// another run's, whether or not ARFOLYAM has a key. A run that does not get the
// lock within the wait raises an error with a Hungarian text and changes nothing.
// Released when the object goes, on disconnect, and when the attachment ends.
class TZorvantStoringLock
{
public:
    static constexpr int DefaultWaitSeconds = 600;
    explicit TZorvantStoringLock(TqzDatabase &db, int waitSeconds = DefaultWaitSeconds);
    ~TZorvantStoringLock();
    TZorvantStoringLock(const TZorvantStoringLock &) = delete;
    TZorvantStoringLock &operator=(const TZorvantStoringLock &) = delete;

private:
    TqzDatabase &fDb;
};

// A number as the rate statements carry it: the value of its shortest general
// text with up to 15 significant digits (385.2, 1, 0.0025974).
double ZorvantSqlNumber(double value);

// The rate-row statements of one connection, prepared on first use.
class TZorvantRateWriter
{
public:
    explicit TZorvantRateWriter(TqzDatabase &db);
    ~TZorvantRateWriter();
    TZorvantRateWriter(const TZorvantRateWriter &) = delete;
    TZorvantRateWriter &operator=(const TZorvantRateWriter &) = delete;

    // An identical row exists (day compared by its date part, numbers exactly).
    bool RateExists(const QString &bank, const QString &code, TDateTime day, const QString &counter, double sell,
                    double buy, double middle);
    // Deletes the row of the day (at midnight), bank and pair.
    void DeleteRate(const QString &bank, const QString &code, TDateTime day, const QString &counter);
    void InsertRate(const QString &bank, const QString &code, TDateTime day, const QString &counter, double sell,
                    double buy, double middle);
    // Delete, the existence test when asked, and insert in one transaction of the
    // connection: committed together, or rolled back together and raised again,
    // so a failed insert leaves the old row in place.
    void ReplaceRate(const QString &bank, const QString &code, TDateTime day, const QString &counter, double sell,
                     double buy, double middle, bool testExists);

private:
    TqzSQL &Statement(std::unique_ptr<TqzSQL> &statement, const char *sql);
    TqzDatabase &fDb;
    std::unique_ptr<TqzSQL> fExists;
    std::unique_ptr<TqzSQL> fDelete;
    std::unique_ptr<TqzSQL> fInsert;
};
