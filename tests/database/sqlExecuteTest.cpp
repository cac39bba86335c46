/*
 * Tests the free functions SQLExecute and FieldExists against a test database holding business
 * tables and a table T keyed by ID. The SQLExecute arguments used here are: connection, SQL, own
 * transaction, hard commit, show error, a pointer left null, silent and a last flag left false. An
 * overload takes named parameter values right after the SQL. After nearly every call the tests
 * check that no transaction and no transaction log entry are left behind. Messages shown to the
 * user are captured by TRecordingSink, installed for the fixture's lifetime by
 * TGuiMessageSinkGuard.
 */
#include "database/SQLFuncs.h"
#include "tests/database/dbConnectionTestSupport.h"
#include "tests/support/roundTripRelay.h"

#include <gtest/gtest.h>

namespace {

class SqlExecuteTest : public TConnectedDatabaseTest<>
{
protected:
    QString DatabaseName() const override { return QStringLiteral("sqlexec"); }
    void PrepareDatabase(TFbTestDatabase &d) override
    {
        // Supplies the DEVIZA and ARFOLYAM tables that the later tests read.
        d.LoadBusinessTables(true);
        d.Execute({QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40))")});
    }
    // IDs as text in ascending order; its size is the row count.
    QStringList Ids() { return ReadRows(*database, QStringLiteral("SELECT ID FROM T ORDER BY ID")); }

    TRecordingSink sink;
    TGuiMessageSinkGuard sinkGuard{&sink};
};

// All four combinations of own transaction and hard commit must leave the insert committed and no
// transaction open. id doubles as the expected row count: after the third case there are 3 rows.
TEST_F(SqlExecuteTest, SuccessfulStatementsAreCommittedWhateverTheFlags)
{
    struct Case
    {
        bool ownTransaction;
        bool hardCommit;
    } cases[] = {{true, false}, {true, true}, {false, false}, {false, true}};
    int id = 1;
    for (const Case &c : cases) {
        EXPECT_TRUE(SQLExecute(&db, QStringLiteral("INSERT INTO T VALUES (%1, 'x')").arg(id), c.ownTransaction,
                               c.hardCommit, false, nullptr, false, false));
        EXPECT_FALSE(db.InTransaction());
        EXPECT_TRUE(db.TransactionLogStack().isEmpty());
        EXPECT_EQ(Ids().size(), id) << "case " << id;
        ++id;
    }
}

// A NULL ID breaks NOT NULL. With neither flag the error is raised. showError alone gives one
// message ending in CR, LF, LF and the SQL text. silent suppresses both the exception and the
// message, even together with showError. Nothing is ever inserted.
TEST_F(SqlExecuteTest, FailuresRollBackAndAreReportedAsAsked)
{
    const QString failing = QStringLiteral("INSERT INTO T VALUES (NULL, 'nope')");
    struct Case
    {
        bool showError;
        bool silent;
        bool raises;
        int messages;
    } cases[] = {{false, false, true, 0}, {true, false, false, 1}, {true, true, false, 0}, {false, true, false, 0}};
    for (const Case &c : cases) {
        sink.Messages.clear();
        bool raised = false;
        QString text;
        try {
            // Evaluated only when the call returns instead of throwing.
            EXPECT_FALSE(SQLExecute(&db, failing, true, false, c.showError, nullptr, c.silent, false));
        } catch (const std::exception &e) {
            raised = true;
            text = ExceptionMessage(e);
        }
        EXPECT_EQ(raised, c.raises);
        if (raised) {
            EXPECT_TRUE(text.contains(QStringLiteral("validation error for column"))) << text.toStdString();
        }
        ASSERT_EQ(sink.Messages.size(), c.messages);
        if (c.messages) {
            EXPECT_TRUE(sink.Messages[0].endsWith(QStringLiteral("\r\n\n") + failing));
        }
        EXPECT_FALSE(db.InTransaction());
        EXPECT_TRUE(db.TransactionLogStack().isEmpty());
    }
    EXPECT_TRUE(Ids().isEmpty());
}

// A commit trigger refuses any transaction that wrote the row, so the insert itself succeeds and
// only the commit fails.
TEST_F(SqlExecuteTest, AFailingCommitRollsBackAndIsReported)
{
    // The server refuses to commit a transaction that wrote this name.
    database->Execute({QStringLiteral("CREATE EXCEPTION E_NOCOMMIT 'commit refused'"),
                       QStringLiteral("CREATE TRIGGER TR_NOCOMMIT ON TRANSACTION COMMIT AS BEGIN "
                                      "IF (EXISTS (SELECT 1 FROM T WHERE NAME = 'nocommit')) THEN EXCEPTION E_NOCOMMIT; END")});
    // Database triggers are read when a connection attaches.
    db.SetConnected(false);
    db.SetConnected(true);
    const QString sql = QStringLiteral("INSERT INTO T VALUES (1, 'nocommit')");
    struct Case
    {
        bool ownTransaction;
        bool hardCommit;
        bool showError;
        bool silent;
    } cases[] = {{true, false, false, false}, {true, true, false, false}, {true, false, true, false},
                 {true, false, false, true},  {false, false, false, false}, {false, false, false, true}};
    for (const Case &c : cases) {
        sink.Messages.clear();
        bool raised = false;
        try {
            EXPECT_FALSE(SQLExecute(&db, sql, c.ownTransaction, c.hardCommit, c.showError, nullptr, c.silent, false));
        } catch (const EDatabaseError &e) {
            raised = true;
            EXPECT_TRUE(e.Message().contains(QStringLiteral("commit refused"))) << e.Message().toStdString();
        }
        // Raised only without showError and silent, and shown once only with showError and without
        // silent. In every case the refused commit is rolled back, so T stays empty and no
        // transaction remains.
        EXPECT_EQ(raised, !c.showError && !c.silent);
        EXPECT_EQ(sink.Messages.size(), c.showError && !c.silent ? 1 : 0);
        EXPECT_FALSE(db.InTransaction());
        EXPECT_TRUE(db.TransactionLogStack().isEmpty());
        EXPECT_TRUE(Ids().isEmpty());
    }
}

// A null connection gives false when silent, and otherwise the database-missing exception with the
// SQL text after a carriage return.
TEST_F(SqlExecuteTest, NoConnectionIsAReportedFailure)
{
    EXPECT_FALSE(SQLExecute(nullptr, QStringLiteral("INSERT INTO T VALUES (1, 'x')"), true, false, false, nullptr, true,
                            false));
    try {
        SQLExecute(nullptr, QStringLiteral("INSERT INTO T VALUES (1, 'x')"), true, false, false, nullptr, false, false);
        FAIL();
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("TqzSql : database missing! \r")));
    }
}

// Inside the caller's transaction, the first insert succeeds and the duplicate key raises. The
// caller's level stays open with exactly one log entry, and its insert is kept by db.commit.
TEST_F(SqlExecuteTest, AFailureInsideTheCallersTransactionLeavesNothingOfItsOwn)
{
    db.startTransactionQz(QStringLiteral("caller ---> 1. sor"));
    EXPECT_TRUE(SQLExecute(&db, QStringLiteral("INSERT INTO T VALUES (1, 'a')"), true, true, false, nullptr, false, false));
    // A duplicate key fails inside the nested level; the caller's insert stays.
    EXPECT_THROW(SQLExecute(&db, QStringLiteral("INSERT INTO T VALUES (1, 'b')"), true, true, false, nullptr, false, false),
                 EDatabaseError);
    EXPECT_TRUE(db.InTransaction());
    EXPECT_EQ(db.TransactionLogStack().size(), 1);
    db.commit();
    EXPECT_EQ(Ids(), QStringList{QStringLiteral("1")});
}

// Text that would close the string constant and add a DELETE is passed as a named value. It is
// stored verbatim, and ARFOLYAM still reports a non-zero count.
TEST_F(SqlExecuteTest, NamedParametersKeepOutsideTextOutOfTheStatement)
{
    const QString code = QStringLiteral("X'); DELETE FROM ARFOLYAM; --");
    EXPECT_TRUE(SQLExecute(&db, QStringLiteral("INSERT INTO T (ID, NAME) VALUES (:id, :name)"),
                           TqzSqlParamValues{{QStringLiteral("id"), TVariant::FromInteger(5)},
                                             {QStringLiteral("name"), TVariant::FromString(code)}},
                           true, false, false, nullptr, false, false));
    EXPECT_EQ(ReadRows(*database, QStringLiteral("SELECT NAME FROM T WHERE ID = 5")), QStringList{code});
    EXPECT_FALSE(ReadRows(*database, QStringLiteral("SELECT COUNT(*) FROM ARFOLYAM")).value(0) == QStringLiteral("0"));
}

// Table and column names match regardless of letter case; an unknown column or table gives false.
TEST_F(SqlExecuteTest, FieldExistsIgnoresCase)
{
    EXPECT_TRUE(FieldExists(&db, QStringLiteral("deviza"), QStringLiteral("nincslekerdezes")));
    EXPECT_TRUE(FieldExists(&db, QStringLiteral("DEVIZA"), QStringLiteral("NINCSLEKERDEZES")));
    EXPECT_FALSE(FieldExists(&db, QStringLiteral("deviza"), QStringLiteral("nosuchcolumn")));
    EXPECT_FALSE(FieldExists(&db, QStringLiteral("nosuchtable"), QStringLiteral("kod")));
}

// The wizard's call (own transaction, commit retaining) is a transaction start, the
// statement's preparation and execution and the commit: four exchanges with the
// server, counted on the wire through a relay; named parameters cost nothing more.
TEST_F(SqlExecuteTest, EachCallCostsOnlyTheRoundTripsItAsksFor)
{
    // The relay forwards to the test server's port and counts the exchanges. A copy of the server
    // settings points at the relay instead.
    TRoundTripRelay relay(static_cast<quint16>(database->Server().Port.toUInt()));
    TFbTestServer viaRelay = database->Server();
    viaRelay.Port = QString::number(relay.Port());
    auto relaySettings = TestServerSettings(viaRelay);
    // A second connection reaching the server only through the relay, so the fixture's own traffic
    // is not counted.
    TTestDatabase counted;
    InitThroughHooks(counted, *database, *relaySettings);
    counted.SetConnected(true);
    constexpr int kCalls = 10;
    struct Case
    {
        const char *name;
        bool ownTransaction;
        bool named;
        qint64 perCall;
    } cases[] = {{"own transaction", true, false, 4},
                 {"own transaction, named parameters", true, true, 4},
                 {"statement's own layer", false, false, 4}};
    int id = 100;
    for (const Case &c : cases) {
        // Reset per case, so each count covers just its ten calls: 4 per call times 10 calls gives
        // 40.
        relay.Reset();
        for (int i = 0; i < kCalls; ++i, ++id) {
            if (c.named)
                SQLExecute(&counted, QStringLiteral("INSERT INTO T (ID, NAME) VALUES (:id, :name)"),
                           TqzSqlParamValues{{QStringLiteral("id"), TVariant::FromInteger(id)},
                                             {QStringLiteral("name"), TVariant::FromString(QStringLiteral("n"))}},
                           c.ownTransaction, false, false, nullptr, false, false);
            else
                SQLExecute(&counted, QStringLiteral("INSERT INTO T VALUES (%1, 'x')").arg(id), c.ownTransaction, false,
                           false, nullptr, false, false);
        }
        EXPECT_EQ(relay.RoundTrips(), c.perCall * kCalls) << c.name;
    }
    // Three cases of ten inserts with distinct IDs from 100 upwards give 30 rows.
    EXPECT_EQ(Ids().size(), 3 * kCalls);
    counted.SetConnected(false);
}

} // namespace
