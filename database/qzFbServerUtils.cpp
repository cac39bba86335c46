/*
 * Carries out server-side chores for a Firebird connection. It reads the MON$ATTACHMENTS
 * monitoring table to find other attachments, keeps the LOCKUSER, LOCK and LOCKEVENT tables that
 * coordinate application locks, sets generators and reads the server clock. Every method works
 * through the connection passed to the constructor. LockAppEvent and UnLockAppEvent both start
 * with readLockEvent, which leaves a transaction open that holds this application's LOCKEVENT row.
 * Each of them then commits that transaction whatever happened, so the row lock is released. The
 * monitoring queries call hasMonitoringTables first and leave out system attachments from on-disk
 * structure 12.0 on.
 */
#include "database/qzFbServerUtils.h"

#include "database/QzConnection.h"
#include "database/qzDatasetObjs.h"
#include "database/qzDbStructureInfo.h"
#include "database/qzFbStructureInfo.h"
#include "database/qzSql.h"
#include "foundation/qzLoggedUser.h"
#include "platform/gui/guiMessages.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlStrings.h"

#include <chrono>
#include <thread>

namespace {

// Template for transaction labels. Each call site fills %1 with its own number, so the labels tell
// the transactions apart.
const QString Label = QStringLiteral("qzFbServerUtils ---> %1. sor");

qint16 AppId()
{
    // The application id that keys the LOCKUSER and LOCKEVENT rows. It is 0 when no user is logged
    // in, so the queries then match rows with APPID 0.
    return LoggedUser ? LoggedUser->LockUserAppID() : 0;
}

QString Lines(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n'));
}

// Stores the counter, type and user of this application's LOCKEVENT row.
void WriteLockEvent(TqzConnection *db, qint16 eventCounter, qint16 eventType, int userId)
{
    // The APPID is spliced in as a number. The other three values are bound as parameters. The
    // statement runs in whatever transaction the caller has open; this function never commits.
    TqzSQL u(nullptr, db,
             QStringLiteral("UPDATE LOCKEVENT SET EVENTCOUNTER=:eventcounter,EVENTTYPE=:eventtype,USERID=:userid "
                            "WHERE APPID=")
                 + QString::number(AppId()));
    u.ParamByName(QStringLiteral("eventcounter"))->SetAsSmallInt(eventCounter);
    u.ParamByName(QStringLiteral("eventtype"))->SetAsSmallInt(eventType);
    u.ParamByName(QStringLiteral("userid"))->SetAsInteger(userId);
    u.ExecSQL();
}

// The identifier as a quoted SQL identifier when it is one of the database's names.
void CheckKnownName(const QStringList &known, const QString &name, const char *kind)
{
    // Throws unless the trimmed name matches a known name, ignoring case, and is also a plain
    // unquoted identifier. Callers splice the name straight into statements such as SET GENERATOR,
    // where it cannot be a bound parameter. An empty known list always throws.
    for (const QString &k : known)
        if (SameText(Trim(k), Trim(name)) && TqzFbStructureInfo::IsPlainIdentifier(Trim(name)))
            return;
    throw Exception(QStringLiteral("Unknown %1 name: ").arg(QString::fromLatin1(kind)) + name);
}

} // namespace


TqzFbServerUtils::TqzFbServerUtils(TqzConnection *db) : fDatabase(db)
{
    // Every method dereferences fDatabase without checking it, so a null connection is refused
    // here.
    if (!db)
        throw Exception(QStringLiteral(
            "TqzFbServerUtils - A konstruktornak átadott objektum nem a TqzConnection osztályból származik."));
}

QString TqzFbServerUtils::SystemFlagFilter(double odsVersion, const QString &line)
{
    // Gives the line unchanged when the on-disk structure is 12.0 or later, and an empty string
    // below that. For example, 11.2 gives an empty string and 12.0 gives the line.
    return odsVersion >= 12.0 ? line : QString();
}

bool TqzFbServerUtils::hasMonitoringTables(bool raiseWhenMissing)
{
    // The check runs first because the lookup below needs a live connection to query
    // RDB$RELATIONS.
    if (!fDatabase->Connected())
        throw Exception(fDatabase->databaseName() + QStringLiteral(" adatbázishoz nincs kapcsolódás"));
    TqzSQL q(nullptr, fDatabase,
             Lines({QStringLiteral("select RDB$RELATION_NAME"), QStringLiteral("from RDB$RELATIONS"),
                    QStringLiteral("where RDB$RELATION_NAME=:name")}));
    // The presence of MON$ATTACHMENTS is the test. The database counts as supporting monitoring
    // only when this system table exists.
    q.ParamByName(QStringLiteral("name"))->SetAsString(QStringLiteral("MON$ATTACHMENTS"));
    q.Open();
    const bool found = !q.Eof();
    q.Close();
    if (!found && raiseWhenMissing)
        throw Exception(QStringLiteral("A ") + fDatabase->databaseName()
                        + QStringLiteral(" adatbázis még nem Firebird 2.1 támogatott ODS verzióval rendelkezik."));
    return found;
}

QString TqzFbServerUtils::LockUserColumnsBlock()
{
    // Each group yields "if (not exists(select 1 from RDB$RELATION_FIELDS rf <where>) then
    // <exec>". The where text supplies the closing brackets of both exists and if. The DDL goes
    // through execute statement because ALTER TABLE cannot appear directly inside a PSQL block.
    auto group = [](const QString &where, const QString &exec) {
        return QStringLiteral(" if (not exists( ") + QStringLiteral(" select 1 from RDB$RELATION_FIELDS rf  ") + where
            + QStringLiteral(" then ") + exec;
    };
    // One EXECUTE BLOCK adds each of APPID, REMOTEADDR, PELKORUSERNAME and MONATTID only when it
    // is missing. Running it again on an up-to-date table therefore changes nothing.
    return QStringLiteral("EXECUTE block as BEGIN ")
        + group(QStringLiteral(" where rf.RDB$RELATION_NAME = 'LOCKUSER' and rf.RDB$FIELD_NAME = 'APPID')) "),
                QStringLiteral(" execute statement 'ALTER TABLE LOCKUSER ADD APPID SMALLINT';"))
        + group(QStringLiteral(" where rf.RDB$RELATION_NAME = 'LOCKUSER' and rf.RDB$FIELD_NAME = 'REMOTEADDR ')) "),
                QStringLiteral(" execute statement 'ALTER TABLE LOCKUSER ADD REMOTEADDR VARCHAR(255)';"))
        + group(QStringLiteral(
                    " where rf.RDB$RELATION_NAME = 'LOCKUSER' and rf.RDB$FIELD_NAME = 'PELKORUSERNAME ')) "),
                QStringLiteral(" execute statement 'ALTER TABLE LOCKUSER ADD PELKORUSERNAME VARCHAR(25)';"))
        + group(QStringLiteral(" where rf.RDB$RELATION_NAME = 'LOCKUSER' and rf.RDB$FIELD_NAME = 'MONATTID')) "),
                QStringLiteral(" execute statement 'ALTER TABLE LOCKUSER ADD MONATTID INTEGER';"))
        + QStringLiteral(" END ");
}

void TqzFbServerUtils::Generate_Locks()
{
    QStringList tables;
    fDatabase->GetTableNames(tables, false);
    // Captures tables by reference, so it sees the list again after create refreshes it.
    auto has = [&](const char *name) {
        for (const QString &t : tables)
            if (SameText(t, QLatin1String(name)))
                return true;
        return false;
    };
    // First connections of several programs at once all find the table missing: a creation
    // that fails because another connection is making the same table waits for that one.
    auto create = [&](const char *name, const QString &ddl) {
        fDatabase->startTransaction(Label.arg(120));
        try {
            {
                TqzSQL q(nullptr, fDatabase, ddl);
                q.ExecSQL();
            }
            // The DDL is committed on its own so the new table becomes visible to other
            // connections straight away.
            fDatabase->commit();
        } catch (const EDatabaseError &) {
            try {
                fDatabase->rollback();
            } catch (...) {
            }
            // The other connection's creation may not be committed yet: wait for it a while.
            for (int i = 0; i < 50; ++i) {
                fDatabase->GetTableNames(tables, false);
                if (has(name))
                    return;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            throw;
        }
    };
    // An existing LOCKUSER may predate the newer columns, so the block adds any that are missing.
    // A new table is created with all of them from the start.
    if (has("LOCKUSER")) {
        TqzSQL q(nullptr, fDatabase, LockUserColumnsBlock());
        q.ExecSQL();
    } else {
        create("LOCKUSER",
               QStringLiteral("CREATE TABLE LOCKUSER (USERID INTEGER NOT NULL, USERNAME VARCHAR (25), APPID "
                              "SMALLINT, REMOTEADDR VARCHAR(255), PELKORUSERNAME VARCHAR(25), MONATTID INTEGER, "
                              "CONSTRAINT PK_LOCKUSER PRIMARY KEY (USERID))"));
    }
    if (!has("LOCK")) {
        create("LOCK", QStringLiteral("CREATE TABLE LOCK (TABLEID INTEGER NOT NULL, ROWID BIGINT NOT NULL, USERID "
                                      "INTEGER NOT NULL, PRIMARY KEY (TABLEID, ROWID));"));
    }
}

bool TqzFbServerUtils::IsThereAnyOtherAttachments()
{
    // Throws when monitoring tables are missing. The ODS version is read only after that check.
    hasMonitoringTables(true);
    const double ods = fDatabase->GetDatabaseVersions();
    fDatabase->startTransaction(Label.arg(284));
    bool result = false;
    {
        TqzSQL q(nullptr, fDatabase,
                 QStringLiteral("SELECT MON$STATE,MON$REMOTE_PROCESS FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> "
                                "CURRENT_CONNECTION ")
                     + (ods >= 12.0 ? QStringLiteral("\n AND (MON$SYSTEM_FLAG = 0) ") : QString()));
        q.Open();
        result = !q.Eof();
        q.Close();
    }
    // The transaction only read data, so a failed commit falls back to a rollback. An exception
    // from the rollback itself still propagates.
    try {
        fDatabase->commit();
    } catch (...) {
        fDatabase->rollback();
    }
    return result;
}

std::unique_ptr<QStringList> TqzFbServerUtils::GetOtherAttachmentsList(bool Advanced)
{
    auto list = std::make_unique<QStringList>();
    hasMonitoringTables(true);
    const double ods = fDatabase->GetDatabaseVersions();
    fDatabase->startTransaction(Label.arg(318));
    {
        // DISTINCT with ORDER BY 1 gives one line per address and user combination, sorted by
        // remote address. The fourth column, the remote process, is selected only when Advanced is
        // set. Column positions 0 to 3 are relied on below.
        QStringList lines{QStringLiteral("SELECT DISTINCT MON$REMOTE_ADDRESS,LOCKUSER.USERNAME,LOCKUSER.PELKORUSERNAME ")
                          + (Advanced ? QStringLiteral(",MON$REMOTE_PROCESS") : QString()),
                          QStringLiteral(" FROM MON$ATTACHMENTS"),
                          QStringLiteral(" LEFT JOIN LOCKUSER ON MON$ATTACHMENTS.MON$ATTACHMENT_ID=LOCKUSER.MONATTID "),
                          QStringLiteral(" WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION")};
        if (ods >= 12.0)
            lines << QStringLiteral(" and (MON$SYSTEM_FLAG = 0)");
        lines << QStringLiteral(" ORDER BY 1");
        TqzSQL q(nullptr, fDatabase, Lines(lines));
        q.Open();
        while (!q.Eof()) {
            auto orUnknown = [&](int i) {
                TField *f = q.Fields().Field(i);
                // Null user columns, from attachments without a LOCKUSER row, print as a fixed
                // placeholder instead of an empty string.
                return f->IsNull() ? QStringLiteral("Ismeretlen") : GetFieldAsString(f);
            };
            QString line = QStringLiteral("Pelkor név: ") + orUnknown(2) + QStringLiteral(", Gépnév: ") + orUnknown(1)
                + QStringLiteral(", Távoli cím: ") + TrimRight(GetFieldAsString(q.Fields().Field(0)));
            if (Advanced)
                line += QStringLiteral(" (Távoli alkalmazás PID:") + TrimRight(GetFieldAsString(q.Fields().Field(3)))
                    + QLatin1Char(')');
            *list << line;
            q.Next();
        }
        q.Close();
    }
    try {
        fDatabase->commit();
    } catch (...) {
        fDatabase->rollback();
    }
    return list;
}

QString TqzFbServerUtils::GetOtherAttachmentsString(bool Advanced)
{
    auto list = GetOtherAttachmentsList(Advanced);
    // Lines are joined with CR LF. For example, two attachments give "line1\r\nline2", and no
    // attachments give an empty string.
    return list ? list->join(QStringLiteral("\r\n")) : QString();
}

bool TqzFbServerUtils::IsProgramAttachmentExclusive(const QString &ProgYear, int ExceptID)
{
    hasMonitoringTables(true);
    const double ods = fDatabase->GetDatabaseVersions();
    // For example, ProgYear "2023" gives "VREL2023.EXE". The process paths are upper-cased before
    // the contains check, so it ignores case.
    const QString programFile = QStringLiteral("VREL") + ProgYear + QStringLiteral(".EXE");
    const QString filter = ods >= 12.0 ? QStringLiteral("\n AND (MON$SYSTEM_FLAG = 0) ") : QString();
    fDatabase->startTransaction(Label.arg(567));
    bool result = true;
    {
        TqzSQL own(nullptr, fDatabase,
                   QStringLiteral("SELECT MON$REMOTE_ADDRESS,MON$REMOTE_PROCESS FROM MON$ATTACHMENTS WHERE "
                                  "MON$ATTACHMENT_ID = CURRENT_CONNECTION ")
                       + filter);
        own.Open();
        const QString ownAddress = TrimRight(GetFieldAsString(own.Fields().Field(0)));
        // The allowance is 0 when this connection is itself that program. It is 1 otherwise, for
        // example a helper tool, so then one other attachment of the program from the same address
        // is tolerated.
        int allowance = UpperCaseAscii(TrimRight(GetFieldAsString(own.Fields().Field(1)))).contains(programFile) ? 0 : 1;
        own.Close();
        TqzSQL others(nullptr, fDatabase,
                      QStringLiteral("SELECT MON$ATTACHMENT_ID,MON$REMOTE_ADDRESS,MON$REMOTE_PROCESS FROM "
                                     "MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION")
                          + filter);
        others.Open();
        // The loop stops at the first disqualifying attachment. ExceptID -1 means no attachment is
        // excused.
        while (!others.Eof() && result) {
            const int id = GetFieldAsInteger(others.Fields().Field(0));
            if (!(ExceptID != -1 && id == ExceptID)) {
                const QString address = TrimRight(GetFieldAsString(others.Fields().Field(1)));
                const QString process = UpperCaseAscii(GetFieldAsString(others.Fields().Field(2)));
                // An attachment from another address, or one not running the program, sets result
                // false. So does a second same-address instance after the allowance is used up.
                if (SameText(address, ownAddress) && process.contains(programFile) && allowance > 0)
                    --allowance;
                else
                    result = false;
            }
            others.Next();
        }
        others.Close();
    }
    try {
        fDatabase->commit();
    } catch (...) {
        fDatabase->rollback();
    }
    return result;
}

bool TqzFbServerUtils::IsAppLocked(qint16 OtherApp, bool Silent)
{
    // SQL precedence reads this as (APPID = own AND USERID <> own) OR APPID = OtherApp. Other
    // users of this application match, and so does every user of OtherApp, including this one.
    QString sql = QStringLiteral("SELECT USERNAME,APPID FROM LOCKUSER WHERE APPID=") + QString::number(AppId())
        + QStringLiteral(" AND USERID<>") + QString::number(fDatabase->LockUserId());
    if (OtherApp != -1)
        sql += QStringLiteral("\nOR APPID=") + QString::number(OtherApp);
    TqzSQL q(nullptr, fDatabase, sql);
    q.Open();
    QString parts;
    // The result is decided before the loop. The loop only builds the text listing each user and
    // application, one per CR-separated line.
    const bool result = !q.Eof();
    while (!q.Eof()) {
        parts += QStringLiteral("Felhasználó: ") + TrimRight(GetFieldAsString(q.Fields().Field(0)))
            + QStringLiteral("  Alkalmazás: ") + GetApp(static_cast<qint16>(GetFieldAsInteger(q.Fields().Field(1))))
            + QLatin1Char('\r');
        q.Next();
    }
    q.Close();
    if (result && !Silent)
        ShowGuiMessage(QStringLiteral("A funkció futtatásakor csak egy felhasználó használhatja az alkalmazást. "
                                      "\r\rAz adatokat másik felhasználó zárolta, ismételje meg később!\r\r")
                       + parts,
                       mtError);
    return result;
}

bool TqzFbServerUtils::readLockEvent(const QString &label, qint16 &eventCounter, qint16 &eventType, int &userId)
{
    // Up to five tries, 20 ms apart. A try fails when the locked select throws, for example while
    // another transaction holds the row. On success the transaction stays open with the row
    // locked, and the caller must commit or roll it back.
    for (int attempt = 0; attempt < 5; ++attempt) {
        try {
            fDatabase->startTransaction(label);
            try {
                TqzSQL q(nullptr, fDatabase,
                         QStringLiteral("SELECT APPID,EVENTCOUNTER,EVENTTYPE,USERID FROM LOCKEVENT WHERE APPID=")
                             + QString::number(AppId()) + QStringLiteral(" For Update With Lock"));
                q.Open();
                if (q.Eof())
                    throw Exception(QStringLiteral("No LOCKEVENT row"));
                eventCounter = static_cast<qint16>(GetFieldAsInteger(q.FieldByName(QStringLiteral("EVENTCOUNTER"))));
                eventType = static_cast<qint16>(GetFieldAsInteger(q.FieldByName(QStringLiteral("EVENTTYPE"))));
                userId = GetFieldAsInteger(q.FieldByName(QStringLiteral("USERID")));
                q.Close();
                return true;
            } catch (...) {
                // The rollback runs before the retry so the next try starts a fresh transaction.
                fDatabase->rollback();
                throw;
            }
        } catch (const std::exception &) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    return false;
}

bool TqzFbServerUtils::LockAppEvent(qint16 EventID, qint16 Counter)
{
    qint16 eventCounter = 0, eventType = 0;
    int userId = 0;
    if (!readLockEvent(Label.arg(446), eventCounter, eventType, userId)) {
        ShowGuiMessage(QStringLiteral("Sikertelen Select For Update With Lock"), mtError);
        return false;
    }
    bool result = false;
    QString message;
    // Refused while an exclusive event holds the row (EventType not 0), or when the caller's
    // Counter differs from the stored counter for an exclusive request, or for any negative
    // EventID.
    const bool refused = eventType != 0 || (EventID > 0 && eventCounter != Counter) || EventID < 0;
    if (!refused) {
        try {
            // An exclusive request (EventID > 0) records its type and this user and keeps the
            // counter. A shared request (EventID 0) adds one to the counter and keeps the stored
            // user. For example, counter 2 becomes 3. An exclusive request with Counter 0 succeeds
            // only while no shared holders are counted.
            if (EventID > 0)
                WriteLockEvent(fDatabase, eventCounter, EventID, fDatabase->LockUserId());
            else
                WriteLockEvent(fDatabase, static_cast<qint16>(eventCounter + 1), 0, userId);
            result = true;
        } catch (const std::exception &) {
            message = QStringLiteral("Sikertelen LOCKEVENT update!");
        }
    } else {
        try {
            // For a refused exclusive request the message names the user stored in the row. For a
            // refused shared request it names the other users of this application.
            const QString sql = EventID != 0
                ? QStringLiteral("SELECT USERNAME FROM LOCKUSER WHERE USERID=") + QString::number(userId)
                : QStringLiteral("SELECT USERNAME FROM LOCKUSER WHERE APPID=") + QString::number(AppId())
                    + QStringLiteral(" AND USERID<>") + QString::number(fDatabase->LockUserId());
            TqzSQL q(nullptr, fDatabase, sql);
            q.Open();
            QStringList names;
            while (!q.Eof()) {
                names << TrimRight(GetFieldAsString(q.Fields().Field(0)));
                q.Next();
            }
            q.Close();
            const QString joined = names.join(QLatin1Char(','));
            // Event types other than 0 to 3 leave the message empty. The call then returns false
            // without showing anything.
            switch (eventType) {
            case 0:
                message = QStringLiteral("Adat zárolva. Felhasználó(k): ") + joined + QStringLiteral(". Próbálja meg később!");
                break;
            case 1:
                message = QStringLiteral("Adat zárolva. Jelenleg ellenőrzést futtat ") + joined
                    + QStringLiteral(" felhasználó. Próbálja meg később!");
                break;
            case 2:
                message = QStringLiteral("Adat zárolva. Jelenleg nyitást futtat ") + joined
                    + QStringLiteral(" felhasználó. Próbálja meg később!");
                break;
            case 3:
                message = QStringLiteral("Adat zárolva. Jelenleg feladást futtat ") + joined
                    + QStringLiteral(" felhasználó . Próbálja meg később!");
                break;
            default:
                break;
            }
        } catch (const std::exception &) {
            message = QStringLiteral("Sikertelen LOCKUSER select!");
        }
    }
    // The commit runs on every path, including refusal and failure, because it ends the
    // transaction readLockEvent left open and so releases the row lock.
    try {
        fDatabase->commit();
    } catch (const std::exception &) {
        result = false;
        message = QStringLiteral("Sikertelen Commit!");
        try {
            fDatabase->rollback();
        } catch (...) {
        }
    }
    if (!result && !message.isEmpty())
        ShowGuiMessage(message, mtError);
    return result;
}

void TqzFbServerUtils::UnLockAppEvent(qint16 EventID)
{
    qint16 eventCounter = 0, eventType = 0;
    int userId = 0;
    if (!readLockEvent(Label.arg(97), eventCounter, eventType, userId))
        throw Exception(QStringLiteral("Sikertelen Select For Update With Lock"));
    QString error;
    // Only the event type that currently holds the row can be released. Any mismatch is reported
    // after the commit.
    if (eventType == EventID) {
        qint16 newCounter = eventCounter;
        qint16 newType = eventType;
        int newUser = userId;
        // An exclusive release clears the type and user and keeps the counter. A shared release
        // takes one off the counter. At zero the row is rewritten unchanged and the underflow is
        // reported.
        if (EventID > 0) {
            newType = 0;
            newUser = 0;
        } else if (eventCounter > 0) {
            newCounter = static_cast<qint16>(eventCounter - 1);
        } else {
            error = QStringLiteral("EventCounter alulcsordult!");
        }
        try {
            WriteLockEvent(fDatabase, newCounter, newType, newUser);
        } catch (const std::exception &) {
            error = QStringLiteral("Sikertelen LOCKEVENT update!");
        }
    } else {
        error = QStringLiteral("Eltérő EventType!");
    }
    // Each later failure overwrites the earlier message, so the exception carries the last
    // problem: a commit failure beats an update failure, which beats an underflow.
    try {
        fDatabase->commit();
    } catch (const std::exception &) {
        error = QStringLiteral("Sikertelen Commit!");
        try {
            fDatabase->rollback();
        } catch (...) {
        }
    }
    if (!error.isEmpty())
        throw Exception(error);
}

int TqzFbServerUtils::UserCount()
{
    // Deletes the rows of every other connection, live or not; kept for the
    // programs that share the framework, not called here.
    int count = 0;
    TqzSQL q(nullptr, fDatabase, QStringLiteral("SELECT * FROM LOCKUSER"));
    TqzSQL del(nullptr, fDatabase, QStringLiteral("DELETE FROM LOCKUSER WHERE USERID=:USERID"));
    q.Open();
    while (!q.Eof()) {
        const int id = GetFieldAsInteger(q.FieldByName(QStringLiteral("USERID")));
        if (id != fDatabase->LockUserId()) {
            try {
                del.ParamByName(QStringLiteral("USERID"))->SetAsInteger(id);
                del.ExecSQL();
            } catch (...) {
            }
        }
        // Every row is counted, including this connection's own row and rows whose delete failed.
        ++count;
        q.Next();
    }
    q.Close();
    return count;
}

QString TqzFbServerUtils::getServerVersionStr()
{
    // The text comes only from whether MON$ATTACHMENTS exists, with no server query for the
    // version. A missing table gives the lower range without raising.
    return hasMonitoringTables(false) ? QStringLiteral("2.1 or above") : QStringLiteral("2.0 or lower");
}

void TqzFbServerUtils::setGeneratorToValue(const QString &generatorName, int newValue)
{
    QStringList generators;
    // Without structure information the list stays empty, so CheckKnownName throws for every name.
    if (fDatabase->DbStructureInfo())
        fDatabase->DbStructureInfo()->getGeneratorNames(true, generators);
    CheckKnownName(generators, generatorName, "generator");
    TqzSQL q(nullptr, fDatabase,
             QStringLiteral("SET GENERATOR %1 TO %2").arg(Trim(generatorName), QString::number(newValue)));
    q.ExecSQL();
}

void TqzFbServerUtils::setGeneratorToFieldMaxValue(const QString &tableName, const QString &fieldName,
                                                   const QString &generatorName)
{
    QStringList tables, fields, generators;
    if (fDatabase->DbStructureInfo()) {
        fDatabase->DbStructureInfo()->getTableNames(true, tables);
        fDatabase->DbStructureInfo()->getTableFieldNames(tableName, fields, true);
        fDatabase->DbStructureInfo()->getGeneratorNames(true, generators);
    }
    CheckKnownName(tables, tableName, "table");
    CheckKnownName(fields, fieldName, "field");
    CheckKnownName(generators, generatorName, "generator");
    // Each name is checked against the database's own lists first, because all three are spliced
    // into the statements.
    TqzSQL q(nullptr, fDatabase, QStringLiteral("select max(%1) from %2").arg(Trim(fieldName), Trim(tableName)));
    q.Open();
    if (!q.Eof()) {
        const QString maximum = GetFieldAsString(q.Fields().Field(0));
        q.Close();
        // The maximum is spliced in as text. GetFieldAsString's result is inserted exactly as
        // returned.
        TqzSQL s(nullptr, fDatabase, QStringLiteral("SET GENERATOR %1 TO %2").arg(Trim(generatorName), maximum));
        s.ExecSQL();
    }
}

TDateTime TqzFbServerUtils::GetServerNow()
{
    // 'now' is evaluated by the server, so the value follows the server clock rather than the
    // client's.
    TqzSQL q(nullptr, fDatabase, QStringLiteral("select cast('now' as timestamp) from rdb$database"));
    q.Open();
    const TDateTime value = q.Fields().Field(0)->AsDateTime();
    q.Close();
    return value;
}
