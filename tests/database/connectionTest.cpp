/*
 * Tests connection objects both without a server and against a Firebird test server. The
 * server-free tests cover driver and isolation name lookup, recognition and masking of secret
 * parameter names, the parameter list initConnection builds, application names, log item text
 * under a fixed clock, and the ownership rules of createby. The server tests connect TTestDatabase
 * objects through the settings hooks and follow the LOCKUSER row each connection registers and
 * removes, including retries after clashing ids and failed steps. They also cover labelled nested
 * transactions, clones, statements that move to a transaction database, bookmarks, query
 * short-cuts, scripts and server utilities. ConnectionTest installs a loopback resolver and a
 * recording sink, so every message shown to the user lands in sink.Messages.
 */
#include "database/SQLFuncs.h"
#include "database/qzDatasetObjs.h"
#include "database/qzDbStructureInfo.h"
#include "database/qzDefaultDbServerUtils.h"
#include "database/qzFbServerUtils.h"
#include "database/qztemporarytablelist.h"
#include "foundation/qzBaseNoDbStringFuncs.h"
#include "foundation/qzLogger.h"
#include "platform/rtl/rtlClock.h"
#include "platform/rtl/rtlStrings.h"
#include "tests/database/dbConnectionTestSupport.h"

#include <QPointer>

#include <gtest/gtest.h>

namespace {

class ConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override { ZV_REQUIRE_FIREBIRD(); }

    TLoopbackResolver resolver;
    THostResolverGuard resolverGuard{&resolver};
    TRecordingSink sink;
    TGuiMessageSinkGuard sinkGuard{&sink};
};

// Each row comes back as "USERID|USERNAME|APPID|PELKORUSERNAME", with a null column as an empty
// field, ordered by USERID.
QStringList LockUserRows(const TFbTestDatabase &database)
{
    return ReadRows(database, QStringLiteral("SELECT USERID, USERNAME, APPID, PELKORUSERNAME FROM LOCKUSER ORDER BY USERID"));
}

TEST(ConnectionPure, DriverAndIsolationNames)
{
    struct Case
    {
        const char *name;
        TqzDbDriver driver;
    } drivers[] = {{"FB", QzDbFirebird}, {" mysql ", qzDbMySQl}, {"MySQL", qzDbMySQl}, {"", QzDbFirebird}, {"IB", QzDbFirebird}};
    // Driver names are trimmed and matched without case for MySQL. FB, IB and an empty name all
    // give Firebird.
    for (const Case &c : drivers)
        EXPECT_EQ(TqzConnection::getDbDriverByName(QString::fromLatin1(c.name)), c.driver) << c.name;
    struct Iso
    {
        const char *name;
        TqzTransactionIsolationLevel level;
    } levels[] = {{"RepeatableRead", QzTrRepeatableRead}, {"Serializable", QzTrSerializable},
                  {"serializable", QzTrReadCommitted}, {"", QzTrReadCommitted}};
    // Isolation names match with case, so "serializable" falls back to read committed, just as an
    // empty name does.
    for (const Iso &c : levels)
        EXPECT_EQ(TqzConnection::getIsolationLevelByName(QString::fromLatin1(c.name)), c.level) << c.name;
}

TEST(ConnectionPure, SecretParamNames)
{
    const struct
    {
        const char16_t *name;
        bool secret;
    } cases[] = {
        {u"Password", true}, {u" passwd ", true}, {u"PWD", true}, {u"Jelszo", true},
        {u"jelszó", true},   {u"UJJELSZÓ", true}, {u"User_Name", false}, {u"PWDX", false},
    };
    // Trimming, case and the accent do not matter. PWDX is not secret although it begins with PWD,
    // while UJJELSZÓ is.
    for (const auto &c : cases)
        EXPECT_EQ(TqzConnection::IsSecretParamName(QString::fromUtf16(c.name)), c.secret)
            << QString::fromUtf16(c.name).toStdString();
    // Masking replaces only the value of a secret Name=Value item with ***, and leaves the other
    // items as they are.
    EXPECT_EQ(TqzConnection::MaskSecretParams({QStringLiteral("Jelszó=titok"), QStringLiteral("Database=x")}),
              (QStringList{QStringLiteral("Jelszó=***"), QStringLiteral("Database=x")}));
}

TEST(ConnectionPure, InitConnectionParamsAndMaskedPassword)
{
    TqzConnection db;
    db.initConnection(QzDbFirebird, QStringLiteral("srv:/data/2026/quenlor.fdb"), QStringLiteral("sysdba"),
                      QStringLiteral("secret"), QStringLiteral("WIN1250"), QzTrReadCommitted, nullptr);
    // For Firebird the database text goes in whole, and OpenMode=Open and SQLDialect=3 follow the
    // character set.
    EXPECT_EQ(db.Params(), (QStringList{QStringLiteral("Database=srv:/data/2026/quenlor.fdb"),
                                        QStringLiteral("User_Name=sysdba"), QStringLiteral("Password=secret"),
                                        QStringLiteral("CharacterSet=WIN1250"), QStringLiteral("OpenMode=Open"),
                                        QStringLiteral("SQLDialect=3")}));
    EXPECT_EQ(db.DriverName(), QStringLiteral("FB"));
    EXPECT_NE(db.ConnectSettings(), nullptr);  // the default Firebird hooks
    const QString datas = db.getConnectionDatas();
    // getConnectionDatas starts with aligned Name and DriverName lines, the name empty here, and
    // shows the password only as ***.
    EXPECT_TRUE(datas.startsWith(QStringLiteral("Name         = \r\nDriverName   = FB\r\n")));
    EXPECT_TRUE(datas.contains(QStringLiteral("Password=***\r\n")));
    EXPECT_FALSE(datas.contains(QStringLiteral("secret")));
    db.SetdatabaseName(QStringLiteral("x:/y.fdb"));
    EXPECT_EQ(db.databaseName(), QStringLiteral("x:/y.fdb"));

    // For MySQL the database text is split into host, port and database, each trimmed of blanks
    // and the tab, and these are the first three items.
    db.initConnection(qzDbMySQl, QStringLiteral(" host : 3306 \t shop "), QStringLiteral("u"), QStringLiteral("p"),
                      QStringLiteral("utf8"), QzTrReadCommitted, nullptr);
    EXPECT_EQ(db.Params().mid(0, 3), (QStringList{QStringLiteral("Server=host"), QStringLiteral("Port=3306"),
                                                  QStringLiteral("Database=shop")}));
    try {
        // Connecting raises because no MySQL driver is available, and the connection stays closed.
        db.SetConnected(true);
        FAIL() << "a MySQL connect must fail";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("MySQL driver not available")));
    }
    EXPECT_FALSE(db.Connected());
}

TEST(ConnectionPure, ApplicationNamesAndShortKeys)
{
    // Ids 1 to 8 each have a name and a four-character short key. 0, 9 and -1 give the same
    // fallback text for both.
    TqzDefaultDbServerUtils utils;
    for (qint16 id = 1; id <= 8; ++id) {
        EXPECT_EQ(utils.GetAppShort(id).size(), 4) << id;
        EXPECT_NE(utils.GetApp(id), QStringLiteral("Ismeretlen")) << id;
    }
    for (qint16 id : {qint16(0), qint16(9), qint16(-1)}) {
        EXPECT_EQ(utils.GetApp(id), QStringLiteral("Ismeretlen"));
        EXPECT_EQ(utils.GetAppShort(id), QStringLiteral("Ismeretlen"));
    }
}

TEST(ConnectionPure, LogItemFormat)
{
    // The clock is pinned so the date and time attributes are fixed: date as yyyymmdd, time as
    // hhmmss followed by milliseconds.
    TFixedClock clock(EncodeDate(2026, 1, 5) + EncodeTime(14, 3, 5, 123));
    TClockGuard guard(clock);
    EXPECT_EQ(TqzConnection::FormatLogItem(QStringLiteral("select 1"), false, 0, 0),
              QStringLiteral("<logItem date=\"20260105\" time=\"140305123\" >\r\nselect 1\r\n</logItem>\r\n"));
    // With timing on, deltaMs and deltaPerfCounter follow the time attribute. The expected text
    // fixes the exact spacing, including two blanks before deltaPerfCounter.
    EXPECT_EQ(TqzConnection::FormatLogItem(QStringLiteral("x"), true, 12, 345),
              QStringLiteral("<logItem date=\"20260105\" time=\"140305123\" deltaMs=\"12\"  deltaPerfCounter=\"345\">"
                             "\r\nx\r\n</logItem>\r\n"));
}

TEST(DatabaseObject, CreatebyHasOneOwnerWhicheverGoesFirst)
{
    {
        auto *owner = new TqzDatabase;
        TqzDatabase *made = TqzDatabase::createby(owner);
        QPointer<TqzDatabase> watch(made);
        // createby makes the new object a QObject child of its owner.
        EXPECT_EQ(made->parent(), owner);
        delete owner; // frees what it owns
        EXPECT_TRUE(watch.isNull());
    }
    {
        TqzDatabase owner;
        TqzDatabase *made = TqzDatabase::createby(&owner);
        // Deleting a child first takes it out of its parent's children, so the owner does not free
        // it a second time when it goes out of scope.
        delete made; // leaves the owner's children
        EXPECT_TRUE(owner.children().isEmpty());
    }
    {
        // An owned object with a clone of its own, freed with the owner.
        TqzDatabase owner;
        TqzDatabase *made = TqzDatabase::createby(&owner);
        // The clone of an owned object gets that object as parent. When owner is destroyed it
        // frees made, and made frees the clone.
        QPointer<TqzDatabase> clone(made->CloneWithoutConnect(static_cast<TqzDatabase *>(nullptr)));
        EXPECT_EQ(clone->parent(), made);
    }
    // With no owner the object has no parent, so the unique_ptr is its only owner.
    std::unique_ptr<TqzDatabase> alone(TqzDatabase::createby(nullptr));
    EXPECT_EQ(alone->parent(), nullptr);
}

TEST_F(ConnectionTest, AFailingStepAfterTheAttachmentDetachesAndARetryWorks)
{
    // No LOCKUSER yet, and a user without the right to create it.
    TFbTestDatabase database(QStringLiteral("noright"), 2022);
    // The user can attach but lacks the right to create the missing LOCKUSER table.
    TTestServerUser user(database, QStringLiteral("userpw"));
    auto settings = TestServerSettings(database.Server());
    settings->SetUsername(user.Name);
    settings->SetPassWord(user.Password);
    TTestDatabase db;
    InitThroughHooks(db, database, *settings);
    // Counts this user's attachments in MON$ATTACHMENTS, to see whether the failed connect left
    // one open.
    const QString attachments =
        QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$USER = '%1'").arg(user.Name);
    try {
        db.SetConnected(true);
        FAIL() << "the connect must fail";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("There is no privilege for this operation")))
            << e.Message().toStdString();
    }
    // Nothing of the half-made connection remains: no transaction or labels, no parser or
    // structure info, server utils without a driver name, and no attachment. The error came as an
    // exception and not as a message.
    EXPECT_FALSE(db.Connected());
    EXPECT_FALSE(db.InTransaction());
    EXPECT_TRUE(db.TransactionLogStack().isEmpty());
    EXPECT_EQ(db.parser(), nullptr);
    EXPECT_EQ(db.DbStructureInfo(), nullptr);
    EXPECT_EQ(db.ServerUtils()->getConnectionDriverName(), QString());
    EXPECT_EQ(ReadRows(database, attachments), QStringList{QStringLiteral("0")});
    EXPECT_TRUE(sink.Messages.isEmpty());

    // Once the right is granted, the same object connects, creates LOCKUSER and registers one row.
    // Its disconnect removes the row and detaches.
    database.Execute({QStringLiteral("GRANT CREATE TABLE TO USER %1").arg(user.Name)});
    db.SetConnected(true);
    ASSERT_TRUE(db.Connected());
    EXPECT_TRUE(db.LockUserRegistered());
    EXPECT_EQ(LockUserRows(database).size(), 1);
    db.SetConnected(false);
    EXPECT_TRUE(LockUserRows(database).isEmpty());
    EXPECT_EQ(ReadRows(database, attachments), QStringList{QStringLiteral("0")});
}

TEST_F(ConnectionTest, RegistrationTakesAFreshIdAfterAClashWithAnotherConnection)
{
    TFbTestDatabase database(QStringLiteral("clash"), 2022);
    auto settings = TestServerSettings(database.Server());
    const QString ids = QStringLiteral("SELECT USERID FROM LOCKUSER ORDER BY USERID");
    TTestDatabase other, db, third;
    for (TTestDatabase *c : {&other, &db, &third})
        InitThroughHooks(*c, database, *settings);
    // Each registration try draws the next id from PinnedLockUserIds, in order.
    other.PinnedLockUserIds = {30000001};
    other.SetConnected(true);
    ASSERT_EQ(other.LockUserId(), 30000001);

    // db first draws the id other already holds, clashes on the key, and takes 30000002 on the
    // second try without any message.
    db.PinnedLockUserIds = {30000001, 30000002};
    db.SetConnected(true);
    EXPECT_TRUE(sink.Messages.isEmpty()) << sink.Messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(db.LockUserId(), 30000002);
    EXPECT_TRUE(db.LockUserRegistered());
    EXPECT_EQ(ReadRows(database, ids), (QStringList{QStringLiteral("30000001"), QStringLiteral("30000002")}));

    // Eleven clashes: the message, and the connection stays open unregistered.
    third.PinnedLockUserIds = std::deque<int>(11, 30000001);
    third.PinnedLockUserIds.push_back(30000003);
    third.SetConnected(true);
    EXPECT_TRUE(third.Connected());
    ASSERT_EQ(sink.Messages.size(), 1);
    EXPECT_TRUE(sink.Messages[0].startsWith(
        QStringLiteral("Váratlan hiba történt adatbázis csatlakozásakor! Hiba szövege: ")));
    EXPECT_TRUE(sink.Messages[0].contains(QStringLiteral("PRIMARY or UNIQUE KEY"))) << sink.Messages[0].toStdString();
    EXPECT_FALSE(third.LockUserRegistered());
    // Eleven tries used up the eleven clashing ids and left 30000003 unused, so registration gives
    // up after eleven tries.
    EXPECT_EQ(third.PinnedLockUserIds.size(), 1u);
    third.SetConnected(false);

    // Each disconnect removes only its own row.
    db.SetConnected(false);
    EXPECT_EQ(ReadRows(database, ids), QStringList{QStringLiteral("30000001")});
    other.SetConnected(false);
    EXPECT_TRUE(ReadRows(database, ids).isEmpty());
}

TEST_F(ConnectionTest, Generation25ConnectRegistersAndDisconnectRemoves)
{
    TFbTestDatabase database(QStringLiteral("conn25"), 2022);
    auto settings = TestServerSettings(database.Server());
    TTestDatabase db;
    InitThroughHooks(db, database, *settings);
    db.SetConnected(true);
    ASSERT_TRUE(db.Connected());
    // The hooks chose 2.5: the address/port form and the 2.5 credentials; no advanced item.
    EXPECT_EQ(db.databaseName(), QStringLiteral("127.0.0.1/") + database.Server().Port + QLatin1Char(':')
                                     + database.FilePath());
    QString value;
    // FindNameValue returns a negative index when the item is absent.
    EXPECT_LT(FindNameValue(db.Params(), QStringLiteral("IBAdvanced"), value), 0);
    EXPECT_NE(db.parser(), nullptr);
    EXPECT_EQ(db.ServerUtils()->getConnectionDriverName(), QStringLiteral("FB"));
    EXPECT_EQ(db.DbStructureInfo()->getConnectionDriverName(), QStringLiteral("FB"));
    ASSERT_NE(db.gtemporarytables(), nullptr);
    EXPECT_TRUE(db.gtemporarytables()->Contain(QStringLiteral("MON$ATTACHMENTS")));

    const QStringList rows = LockUserRows(database);
    ASSERT_EQ(rows.size(), 1);
    // The row holds the id, the computer name cut to 25 characters, APPID 0 and an empty
    // PELKORUSERNAME.
    EXPECT_EQ(rows[0], QStringLiteral("%1|%2|0|").arg(db.LockUserId()).arg(GetComputerNameStr().left(25)));
    // Ids drawn without pins are at least 20000000.
    EXPECT_GE(db.LockUserId(), 20000000);
    EXPECT_TRUE(db.TransactionLogStack().isEmpty());
    EXPECT_TRUE(sink.Messages.isEmpty());

    // Disconnecting resets the id to 0, removes the row, and drops the parser and structure info.
    db.SetConnected(false);
    EXPECT_FALSE(db.Connected());
    EXPECT_EQ(db.LockUserId(), 0);
    EXPECT_TRUE(LockUserRows(database).isEmpty());
    EXPECT_EQ(db.parser(), nullptr);
    EXPECT_EQ(db.DbStructureInfo(), nullptr);
    EXPECT_EQ(db.ServerUtils()->getConnectionDriverName(), QString());

    // A second connect registers again under a new id.
    db.SetConnected(true);
    EXPECT_EQ(LockUserRows(database).size(), 1);
    db.SetConnected(false);
}

TEST_F(ConnectionTest, Generation40ConnectUsesDerivedPasswordAndAdvancedItem)
{
    TFbTestDatabase database(QStringLiteral("conn40"), 2026);
    // LOCKUSER and LOCK exist beforehand, so a user with ALL rights on just these two tables can
    // register without creating anything.
    database.Execute({QStringLiteral("CREATE TABLE LOCKUSER (USERID INTEGER NOT NULL, USERNAME VARCHAR (25), APPID "
                                     "SMALLINT, REMOTEADDR VARCHAR(255), PELKORUSERNAME VARCHAR(25), MONATTID INTEGER, "
                                     "CONSTRAINT PK_LOCKUSER PRIMARY KEY (USERID))"),
                      QStringLiteral("CREATE TABLE LOCK (TABLEID INTEGER NOT NULL, ROWID BIGINT NOT NULL, USERID "
                                     "INTEGER NOT NULL, PRIMARY KEY (TABLEID, ROWID))")});
    const QString stored = QStringLiteral("pw40");
    // The server account's password is derived from the stored one. The settings hold the stored
    // value, and the connect must derive the same password to attach.
    TTestServerUser user(database, DeriveFb40Password(stored));
    user.Grant(QStringLiteral("ALL"), QStringLiteral("LOCKUSER"));
    user.Grant(QStringLiteral("ALL"), QStringLiteral("LOCK"));
    auto settings = TestServerSettings(database.Server(), user.Name, stored);
    TTestDatabase db;
    InitThroughHooks(db, database, *settings);
    db.SetConnected(true);
    ASSERT_TRUE(db.Connected());
    QString value;
    // This route adds an IBAdvanced item that turns wire compression off.
    ASSERT_GE(FindNameValue(db.Params(), QStringLiteral("IBAdvanced"), value), 0);
    EXPECT_EQ(value, QStringLiteral("Config=WireCompression=false"));
    FindNameValue(db.Params(), QStringLiteral("User_Name"), value);
    EXPECT_EQ(value, user.Name);
    // current_user shows that the attachment runs as the test user and not as the default account.
    EXPECT_EQ(db.getString(QStringLiteral("select current_user from rdb$database"), QString()), user.Name);
    EXPECT_EQ(LockUserRows(database).size(), 1);
    // The derived password does not appear anywhere in the connection data text.
    EXPECT_FALSE(db.getConnectionDatas().contains(user.Password));
    db.SetConnected(false);
    EXPECT_TRUE(LockUserRows(database).isEmpty());
}

TEST_F(ConnectionTest, TwoConnectionsRegisterApartAndAFailedRegistrationIsReported)
{
    TFbTestDatabase database(QStringLiteral("conn3"), 2022);
    auto settings = TestServerSettings(database.Server());
    TTestDatabase first, second;
    InitThroughHooks(first, database, *settings);
    InitThroughHooks(second, database, *settings);
    first.SetConnected(true);
    second.SetConnected(true);
    // Each connection draws its own id, and both rows stay in the table together.
    EXPECT_NE(first.LockUserId(), second.LockUserId());
    EXPECT_EQ(LockUserRows(database).size(), 2);

    // A user that may read LOCKUSER but not write it: eleven tries, then the message.
    TTestServerUser reader(database, QStringLiteral("readerpw"));
    reader.Grant(QStringLiteral("SELECT"), QStringLiteral("LOCKUSER"));
    auto readerSettings = TestServerSettings(database.Server(), reader.Name, reader.Password);
    TTestDatabase third;
    InitThroughHooks(third, database, *readerSettings);
    // The 2022 route uses the 2.5 credentials; point them at the reader.
    readerSettings->SetUsername(reader.Name);
    readerSettings->SetPassWord(reader.Password);
    third.SetConnected(true);
    EXPECT_TRUE(third.Connected());
    ASSERT_EQ(sink.Messages.size(), 1);
    EXPECT_TRUE(sink.Messages[0].startsWith(
        QStringLiteral("Váratlan hiba történt adatbázis csatlakozásakor! Hiba szövege: ")));
    // The message carries the server's permission error text.
    EXPECT_TRUE(sink.Messages[0].contains(QStringLiteral("no permission")));
    EXPECT_FALSE(third.LockUserRegistered());
    // The drawn id stays set although no row was written; the disconnect clears it.
    const int staleId = third.LockUserId();
    EXPECT_NE(staleId, 0);
    third.SetConnected(false);
    EXPECT_EQ(third.LockUserId(), 0);

    // The failed registration removed neither of the other two rows.
    EXPECT_EQ(LockUserRows(database).size(), 2);
    first.SetConnected(false);
    second.SetConnected(false);
    EXPECT_TRUE(LockUserRows(database).isEmpty());
}

TEST_F(ConnectionTest, DoNtLockDatabaseInsertsNothing)
{
    TFbTestDatabase database(QStringLiteral("nolock"), 2022);
    auto settings = TestServerSettings(database.Server());
    TTestDatabase db;
    InitThroughHooks(db, database, *settings);
    // With DoNtLockDatabase an id is still drawn, but no row is inserted.
    db.SetDoNtLockDatabase(true);
    db.SetConnected(true);
    EXPECT_NE(db.LockUserId(), 0);
    EXPECT_TRUE(LockUserRows(database).isEmpty());
    // The drawn id was never inserted by this connection: a row that another
    // connection holds under it stays at the disconnect.
    database.Execute({QStringLiteral("INSERT INTO LOCKUSER (USERID, USERNAME) VALUES (%1, 'OTHER')").arg(db.LockUserId())});
    db.SetConnected(false);
    EXPECT_EQ(db.LockUserId(), 0);
    EXPECT_EQ(LockUserRows(database).size(), 1);
}

TEST_F(ConnectionTest, OldLockTablesAreCompletedAndTheShortNameRetrySucceeds)
{
    TFbTestDatabase database(QStringLiteral("oldlock"), 2022);
    // An older LOCKUSER with only two columns and an eight-character USERNAME, and no LOCK table
    // at all.
    database.Execute({QStringLiteral("CREATE TABLE LOCKUSER (USERID INTEGER NOT NULL PRIMARY KEY, USERNAME VARCHAR(8))")});
    auto settings = TestServerSettings(database.Server());
    TTestDatabase db;
    // The pinned name is longer than the eight characters USERNAME can hold.
    db.PinnedComputerName = QStringLiteral("WORKSTATION-ACCOUNTING-01-X");
    InitThroughHooks(db, database, *settings);
    db.SetConnected(true);
    EXPECT_TRUE(sink.Messages.isEmpty()) << sink.Messages.join(QLatin1Char('\n')).toStdString();
    // Connecting adds the four missing columns in this order.
    EXPECT_EQ(ReadRows(database, QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE "
                                                "RDB$RELATION_NAME = 'LOCKUSER' ORDER BY RDB$FIELD_POSITION")),
              (QStringList{QStringLiteral("USERID"), QStringLiteral("USERNAME"), QStringLiteral("APPID"),
                           QStringLiteral("REMOTEADDR"), QStringLiteral("PELKORUSERNAME"), QStringLiteral("MONATTID")}));
    // The stored name is cut to the eight characters of the old column, and no message was shown.
    EXPECT_EQ(ReadRows(database, QStringLiteral("SELECT USERNAME FROM LOCKUSER")),
              QStringList{QStringLiteral("WORKSTAT")});
    // The missing LOCK table is created as well.
    EXPECT_EQ(ReadRows(database, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'LOCK'")),
              QStringList{QStringLiteral("1")});
    db.SetConnected(false);
}

TEST_F(ConnectionTest, TransactionsWithLabels)
{
    TFbTestDatabase database(QStringLiteral("trans"), 2022);
    database.Execute({QStringLiteral("CREATE TABLE T (ID INTEGER)")});
    auto settings = TestServerSettings(database.Server());
    TTestDatabase db;
    InitThroughHooks(db, database, *settings);
    db.SetConnected(true);
    int changes = 0;
    // The callback fires on each change of the label stack, and the count is checked at the end.
    db.OnTransactionLogStackChange = [&](const QStringList &) { ++changes; };

    db.commit();  // nothing open: nothing happens
    EXPECT_EQ(changes, 0);
    // startTransaction with false starts nothing and returns 0. commitRetainingQz with no open
    // transaction raises and leaves the stack empty.
    EXPECT_EQ(db.startTransaction(false, QStringLiteral("none")), 0);
    EXPECT_FALSE(db.InTransaction());
    EXPECT_THROW(db.commitRetainingQz(), EDatabaseError);
    EXPECT_TRUE(db.TransactionLogStack().isEmpty());

    // Each startTransactionQz pushes a label, and a second call nests inside the open transaction.
    db.startTransactionQz(QStringLiteral("outer ---> 1. sor"));
    db.sqlExecute(QStringLiteral("INSERT INTO T VALUES (1)"));
    db.startTransactionQz(QStringLiteral("inner ---> 2. sor"));
    // Inside a transaction, the IfNotInTransaction form starts nothing, returns 0 and pushes no
    // label.
    EXPECT_EQ(db.startTransactionQzIfNotInTransaction(QStringLiteral("never")), 0);
    db.sqlExecute(QStringLiteral("INSERT INTO T VALUES (2)"));
    ASSERT_EQ(db.TransactionLogStack().size(), 2);
    // The newest label is first in the stack. getTransactionLogStackAsString lists the oldest
    // label last, each line ending with CR LF.
    EXPECT_TRUE(db.TransactionLogStack()[0].endsWith(QStringLiteral(" (1) = inner ---> 2. sor")));
    EXPECT_EQ(db.TransactionLogStack()[0].indexOf(QStringLiteral(" (1) = ")), 12);  // hh:nn:ss.zzz
    EXPECT_TRUE(db.getTransactionLogStackAsString().endsWith(QStringLiteral("outer ---> 1. sor\r\n")));
    EXPECT_TRUE(db.active());
    // Nothing is visible outside yet.
    EXPECT_TRUE(ReadRows(database, QStringLiteral("SELECT ID FROM T")).isEmpty());
    db.rollback();  // the inner level only
    EXPECT_EQ(db.TransactionLogStack().size(), 1);
    db.commitRetainingQz();  // a hard commit
    EXPECT_FALSE(db.InTransaction());
    EXPECT_FALSE(db.active());
    // Only the outer insert reached the database; the inner one was rolled back with its level.
    EXPECT_EQ(ReadRows(database, QStringLiteral("SELECT ID FROM T")), QStringList{QStringLiteral("1")});

    db.startTransaction(QStringLiteral("a"));
    db.startTransaction(QStringLiteral("b"));
    // commitAllTransactions commits every open level and empties the stack.
    db.commitAllTransactions();
    EXPECT_FALSE(db.InTransaction());
    EXPECT_TRUE(db.TransactionLogStack().isEmpty());
    // Four labels pushed (outer, inner, a, b) and four removed (the rollback, the hard commit and
    // two by commitAllTransactions) make the eight changes.
    EXPECT_EQ(changes, 8);
    db.SetConnected(false);
}

TEST_F(ConnectionTest, CloneKeepsCharacterSetAndLockUserRow)
{
    TFbTestDatabase database(QStringLiteral("clone"), 2022);
    auto settings = TestServerSettings(database.Server());
    TTestDatabase db;
    InitThroughHooks(db, database, *settings);
    db.SetConnected(true);
    // Clone returns a connected copy that shares the lock user id; the caller owns it and deletes
    // it.
    TqzConnection *clone = db.Clone();
    ASSERT_TRUE(clone->Connected());
    EXPECT_TRUE(clone->databaseisCloned());
    EXPECT_EQ(clone->LockUserId(), db.LockUserId());
    QString value;
    FindNameValue(clone->Params(), QStringLiteral("CharacterSet"), value);
    EXPECT_EQ(value, QStringLiteral("WIN1250"));
    EXPECT_EQ(clone->Attachment().CharacterSet(), QStringLiteral("WIN1250"));
    EXPECT_EQ(LockUserRows(database).size(), 1);
    // Disconnecting the clone leaves the shared row in place; only the original's disconnect
    // removes it.
    clone->SetConnected(false);
    EXPECT_EQ(LockUserRows(database).size(), 1);
    delete clone;
    db.SetConnected(false);
    EXPECT_TRUE(LockUserRows(database).isEmpty());
}

TEST_F(ConnectionTest, StatementMovesToItsTransactionDatabase)
{
    TFbTestDatabase database(QStringLiteral("trdb"), 2022);
    database.Execute({QStringLiteral("CREATE TABLE T (ID INTEGER)"), QStringLiteral("INSERT INTO T VALUES (1)")});
    auto settings = TestServerSettings(database.Server());
    TTestDatabase db;
    InitThroughHooks(db, database, *settings);
    db.SetConnected(true);
    // transactionDb starts unconnected. Opening the query with it as the transaction connects it
    // as a copy of db, moves the query onto it, and keeps db in oldTransactionalDatabase.
    auto *transactionDb = new TqzConnection;
    {
        TqzSQL q(nullptr, &db, QStringLiteral("SELECT ID FROM T"));
        q.SetTransaction(transactionDb);
        q.Open();
        EXPECT_EQ(q.Database(), transactionDb);
        EXPECT_EQ(q.oldTransactionalDatabase, &db);
        EXPECT_TRUE(transactionDb->Connected());
        EXPECT_TRUE(db.ThisDatabaseCopiedFromSelf(transactionDb));
        EXPECT_TRUE(transactionDb->SelfCopiedFromThisDatabase(&db));
        EXPECT_EQ(transactionDb->LockUserId(), db.LockUserId());
        EXPECT_EQ(GetFieldAsInteger(q.Fields().Field(0)), 1);
        q.Close();
        // Deleting the transaction database sends the query back to db and clears the copy link,
        // and the query can open again.
        delete transactionDb;
        EXPECT_EQ(q.Database(), &db);
        EXPECT_FALSE(db.ThisDatabaseCopiedFromSelf(transactionDb));
        q.Open();
        EXPECT_FALSE(q.Eof());
    }
    // The copy added no LOCKUSER row of its own.
    EXPECT_EQ(LockUserRows(database).size(), 1);
    db.SetConnected(false);
    EXPECT_TRUE(LockUserRows(database).isEmpty());
}

TEST_F(ConnectionTest, BookmarksFindTheirRecordAgain)
{
    TFbTestDatabase database(QStringLiteral("bookmarks"), 2022);
    database.Execute({QStringLiteral("CREATE TABLE T (ID INTEGER)"), QStringLiteral("INSERT INTO T VALUES (1)"),
                      QStringLiteral("INSERT INTO T VALUES (2)"), QStringLiteral("INSERT INTO T VALUES (3)")});
    auto settings = TestServerSettings(database.Server());
    TTestDatabase db;
    InitThroughHooks(db, database, *settings);
    db.SetConnected(true);
    TqzSQL q(nullptr, &db, QStringLiteral("SELECT ID FROM T ORDER BY ID"));
    q.Open();
    q.Next();
    std::vector<std::unique_ptr<TqzBookmark>> marks;
    // saveBookmarks collects a mark for the open query, which stands on ID 2, and restoreBookmarks
    // returns it there.
    db.saveBookmarks(marks);
    ASSERT_FALSE(marks.empty());
    db.restoreBookmarks(marks);
    EXPECT_EQ(GetFieldAsInteger(q.Fields().Field(0)), 2);
    // After the marked row is deleted, restoring leaves the query at Eof rather than on another
    // row.
    SQLExecute(&db, QStringLiteral("DELETE FROM T WHERE ID = 2"), true, true, false, nullptr, false, false);
    db.restoreBookmarks(marks);
    EXPECT_TRUE(q.Eof());
    q.Close();
    db.SetConnected(false);
}

// The database short-cuts and scripts on a table T holding (1, 'egy') and (2, 'kettő').
class DatabaseShortCutsTest : public TConnectedDatabaseTest<>
{
protected:
    QString DatabaseName() const override { return QStringLiteral("shortcuts"); }
    void PrepareDatabase(TFbTestDatabase &database) override
    {
        database.Execute({QStringLiteral("CREATE TABLE T (ID INTEGER, NAME VARCHAR(10))"),
                          QStringLiteral("INSERT INTO T VALUES (1, 'egy')"),
                          QStringLiteral("INSERT INTO T VALUES (2, 'kettő')")});
    }
};

TEST_F(DatabaseShortCutsTest, FirstValueOrTheDefault)
{
    // getInteger returns the default both when no row comes back and when the statement fails,
    // while getString lets the error through.
    EXPECT_EQ(db.getInteger(QStringLiteral("SELECT ID FROM T WHERE ID = 2"), -1), 2);
    EXPECT_EQ(db.getInteger(QStringLiteral("SELECT ID FROM T WHERE ID = 9"), -1), -1);
    EXPECT_EQ(db.getInteger(QStringLiteral("SELECT NOPE FROM T"), -7), -7);
    EXPECT_THROW(db.getString(QStringLiteral("SELECT NOPE FROM T"), QString()), std::exception);
    // getValue gives a null variant for no row and an empty variant for a failing statement.
    EXPECT_TRUE(db.getValue(QStringLiteral("SELECT ID FROM T WHERE ID = 9")).IsNull());
    EXPECT_TRUE(db.getValue(QStringLiteral("SELECT NOPE FROM T")).IsEmpty());
    EXPECT_TRUE(db.openSql(QStringLiteral("SELECT ID FROM T")));
}

TEST_F(DatabaseShortCutsTest, ListTextEndsEveryValueWithCrLf)
{
    EXPECT_EQ(db.getStringListText(QStringLiteral("SELECT NAME FROM T ORDER BY ID")),
              QStringLiteral("egy\r\nkettő\r\n"));
}

TEST_F(DatabaseShortCutsTest, DatabaseVersionsAndTheirFallback)
{
    EXPECT_NEAR(db.GetDatabaseVersions(), 12.0, 0.001);
    // Values that do not read as integers give 2.1.
    db.PinnedDatabaseVersionsSql = QStringLiteral("SELECT 'x', 'y' FROM RDB$DATABASE");
    int major = 0, minor = 0;
    // The two-integer form fills in the same fallback, 2 and 1.
    db.GetDatabaseVersions(major, minor);
    EXPECT_EQ(major, 2);
    EXPECT_EQ(minor, 1);
    EXPECT_NEAR(db.GetDatabaseVersions(), 2.1, 0.001);
    // Major 11 and minor 2 combine as 11.2.
    db.PinnedDatabaseVersionsSql = QStringLiteral("SELECT 11, 2 FROM RDB$DATABASE");
    EXPECT_NEAR(db.GetDatabaseVersions(), 11.2, 0.001);
    // A failing query is no fallback.
    db.PinnedDatabaseVersionsSql = QStringLiteral("SELECT NOPE FROM RDB$DATABASE");
    EXPECT_THROW(db.GetDatabaseVersions(), std::exception);
}

TEST_F(DatabaseShortCutsTest, MaxRecordCountOfSql)
{
    // With "first n" the count is n capped at the two rows of T; a statement that is not a select
    // gives 0.
    EXPECT_EQ(db.getMaxRecordCountOfSql(QStringLiteral("select first 1 ID from T")), 1);
    EXPECT_EQ(db.getMaxRecordCountOfSql(QStringLiteral("select first 10 ID from T")), 2);
    EXPECT_EQ(db.getMaxRecordCountOfSql(QStringLiteral("update T set ID = 1")), 0);
}

TEST_F(DatabaseShortCutsTest, ScriptRunsEachCommandAndContinuesOnError)
{
    // The script is split at ';' and each command runs despite the line break between them.
    EXPECT_TRUE(db.executeScript(QStringLiteral("INSERT INTO T VALUES (3, 'a');\n INSERT INTO T VALUES (4, 'b')"),
                                 QLatin1Char(';'), false, true));
    // The failing middle command makes the result false, yet both 5 and 6 are inserted.
    EXPECT_FALSE(db.executeScript(QStringLiteral("INSERT INTO T VALUES (5, 'a'); INSERT INTO NOPE VALUES (1); "
                                                 "INSERT INTO T VALUES (6, 'c');"),
                                  QLatin1Char(';'), true, true));
    EXPECT_EQ(db.getStringListText(QStringLiteral("SELECT ID FROM T ORDER BY ID")),
              QStringLiteral("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n"));
}

TEST_F(DatabaseShortCutsTest, FailingScriptInsideTheCallersTransactionCommitsNothingOfTheCallers)
{
    // The caller's transaction stays open with its one label after the failed script, and the
    // caller's insert is still invisible outside. The rollback then discards it.
    db.startTransactionQz(QStringLiteral("caller ---> 1. sor"));
    db.sqlExecute(QStringLiteral("INSERT INTO T VALUES (7, 'caller')"));
    EXPECT_FALSE(db.executeScript(QStringLiteral("INSERT INTO NOPE VALUES (1);"), QLatin1Char(';'), true, true));
    EXPECT_TRUE(db.InTransaction());
    EXPECT_EQ(db.TransactionLogStack().size(), 1);
    EXPECT_TRUE(ReadRows(*database, QStringLiteral("SELECT ID FROM T WHERE ID = 7")).isEmpty());
    db.rollback();
    EXPECT_TRUE(ReadRows(*database, QStringLiteral("SELECT ID FROM T WHERE ID = 7")).isEmpty());
}

TEST_F(DatabaseShortCutsTest, ScriptErrorNamesTheSenderAndTheStatement)
{
    try {
        // With the last two arguments false the failure raises. The message adds the sender and
        // the failing statement after a blank line.
        db.executeScript(QStringLiteral("INSERT INTO NOPE VALUES (1)"), QLatin1Char(';'), false, false);
        FAIL();
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("\r\n\r\nSender: TqzConnection.executeScript\r\nSqlStr:\r\n"
                                                        "INSERT INTO NOPE VALUES (1)")));
    }
}

TEST_F(ConnectionTest, ServerUtilitiesOnTheTestServer)
{
    TFbTestDatabase database(QStringLiteral("utils"), 2022);
    database.LoadBusinessTables(false);
    // LOCKEVENT starts with a single row: counter 0, type 0, user 0.
    database.Execute({QStringLiteral("INSERT INTO LOCKEVENT (APPID, EVENTCOUNTER, EVENTTYPE, USERID) VALUES (0, 0, 0, 0)")});
    auto settings = TestServerSettings(database.Server());
    TTestDatabase db, other;
    InitThroughHooks(db, database, *settings);
    InitThroughHooks(other, database, *settings);
    db.SetConnected(true);
    auto *utils = db.ServerUtils();
    EXPECT_EQ(utils->getServerVersionStr(), QStringLiteral("2.1 or above"));
    // Other attachments are seen only once other has connected.
    EXPECT_FALSE(utils->IsThereAnyOtherAttachments());
    other.SetConnected(true);
    EXPECT_TRUE(utils->IsThereAnyOtherAttachments());
    // The text describing other attachments is a single line. Fields it cannot resolve show the
    // same fallback text that GetApp gives for unknown ids.
    const QString others = utils->GetOtherAttachmentsString(true);
    // Firebird 3 reports the address with the client's port.
    EXPECT_TRUE(others.startsWith(QStringLiteral("Pelkor név: Ismeretlen, Gépnév: Ismeretlen, Távoli cím: 127.0.0.1/")))
        << others.toStdString();
    EXPECT_TRUE(others.contains(QStringLiteral(" (Távoli alkalmazás PID:")));
    EXPECT_FALSE(others.contains(QStringLiteral("\r\n")));
    // With -1 the other attachment makes the program non-exclusive. Passing other's own attachment
    // id leaves that attachment out, so db counts as alone.
    EXPECT_FALSE(utils->IsProgramAttachmentExclusive(QStringLiteral("2026"), -1));
    const int otherId = other.getInteger(QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE"), -1);
    EXPECT_TRUE(utils->IsProgramAttachmentExclusive(QStringLiteral("2026"), otherId));
    // The other connection is registered under the same application id.
    EXPECT_TRUE(utils->IsAppLocked(-1, true));
    EXPECT_TRUE(sink.Messages.isEmpty());
    EXPECT_TRUE(utils->IsAppLocked(-1, false));
    ASSERT_EQ(sink.Messages.size(), 1);
    EXPECT_TRUE(sink.Messages[0].startsWith(QStringLiteral("A funkció futtatásakor csak egy felhasználó")));
    sink.Messages.clear();

    EXPECT_TRUE(utils->LockAppEvent(0, 5));  // shared use: counter + 1 whatever n is
    EXPECT_EQ(ReadRows(database, QStringLiteral("SELECT EVENTCOUNTER, EVENTTYPE FROM LOCKEVENT")),
              QStringList{QStringLiteral("1|0")});
    EXPECT_FALSE(utils->LockAppEvent(3, 0));  // counter is 1: refused, with the other users
    ASSERT_EQ(sink.Messages.size(), 1);
    EXPECT_TRUE(sink.Messages[0].startsWith(QStringLiteral("Adat zárolva. Felhasználó(k): ")));
    // UnLockAppEvent(0) takes the shared counter back to 0, so the type-3 lock then succeeds and
    // records db's lock user id.
    utils->UnLockAppEvent(0);
    EXPECT_TRUE(utils->LockAppEvent(3, 0));
    EXPECT_EQ(ReadRows(database, QStringLiteral("SELECT EVENTCOUNTER, EVENTTYPE, USERID FROM LOCKEVENT")),
              QStringList{QStringLiteral("0|3|%1").arg(db.LockUserId())});
    // Unlocking with a type other than the held one raises.
    try {
        utils->UnLockAppEvent(2);
        FAIL() << "a different event type must raise";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Eltérő EventType!"));
    }
    // The matching unlock resets counter, type and user to 0.
    utils->UnLockAppEvent(3);
    EXPECT_EQ(ReadRows(database, QStringLiteral("SELECT EVENTCOUNTER, EVENTTYPE, USERID FROM LOCKEVENT")),
              QStringList{QStringLiteral("0|0|0")});
    // None of the lock calls leaves a transaction open.
    EXPECT_FALSE(db.InTransaction());
    // Below version 12 the system flag filter text is dropped; from 12 on it is returned
    // unchanged.
    EXPECT_EQ(TqzFbServerUtils::SystemFlagFilter(11.2, QStringLiteral(" x ")), QString());
    EXPECT_EQ(TqzFbServerUtils::SystemFlagFilter(12.0, QStringLiteral(" x ")), QStringLiteral(" x "));
    // A generator name holding a semicolon and blanks raises.
    EXPECT_THROW(utils->setGeneratorToValue(QStringLiteral("G; DROP TABLE T"), 1), Exception);
    other.SetConnected(false);
    db.SetConnected(false);
}

} // namespace
