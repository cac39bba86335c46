/*
 * Exercises the TqzSQL statement object against a live test database whose table T holds three
 * rows. The tests cover how it chooses between open and execute, what it logs, how result columns
 * are described and which transaction layer each statement runs in. They also cover prepared
 * reuse, the retry of a parameter conversion, row-change events and tab-separated export. Each
 * fixture test gets a freshly prepared database through TConnectedDatabaseTest, and the `db`
 * connection is a TLoggingDatabase so the logged operation kinds can be inspected. CountOutside
 * reads through the separate `database` handle; the tests rely on it not seeing work of `db` that
 * is not yet committed.
 */
#include "database/qzDatasetObjs.h"
#include "platform/rtl/rtlFolders.h"
#include "tests/database/dbConnectionTestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Records what the statements hand to the debug log.
class TLoggingDatabase : public TTestDatabase
{
public:
    using TTestDatabase::TTestDatabase;
    // Records the kind and text before handing them on, so the base class still logs. Tests
    // compare Kinds in call order and clear it themselves between phases.
    void debugLog(const QString &logStr, const QString &senderName, TDebugDbOperationKind kind) override
    {
        Kinds << kind;
        Texts << logStr;
        TTestDatabase::debugLog(logStr, senderName, kind);
    }
    QList<TDebugDbOperationKind> Kinds;
    QStringList Texts;
};

class QzSqlTest : public TConnectedDatabaseTest<TLoggingDatabase>
{
protected:
    QString DatabaseName() const override { return QStringLiteral("qzsql"); }
    // Rows with ID 0, 1 and 2. ID is NOT NULL while NAME is nullable, which later tests use to
    // make an insert with a NULL ID fail.
    void PrepareDatabase(TFbTestDatabase &d) override
    {
        d.Execute({QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL, NAME VARCHAR(40))"),
                   QStringLiteral("INSERT INTO T VALUES (0, 'nulla')"), QStringLiteral("INSERT INTO T VALUES (1, 'egy')"),
                   QStringLiteral("INSERT INTO T VALUES (2, 'kettő')")});
    }
    // Reads through `database`, not `db`. The condition is appended after a trailing blank, so it
    // must start with its keyword. value(0) of an empty result converts to 0.
    int CountOutside(const QString &where = QString())
    {
        return ReadRows(*database, QStringLiteral("SELECT COUNT(*) FROM T ") + where).value(0).toInt();
    }
};

// With no database, ExecSQL throws a message made of the class prefix, a carriage return and the
// SQL text. MaxBlobSize stays 0 even after it is set, and exporting to a blank file name returns
// 0.
TEST(QzSqlPure, DatabaseMissing)
{
    TqzSQL q(nullptr);
    q.SetSQLText(QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
    try {
        q.ExecSQL();
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("TqzSql : database missing! \rSELECT 1 FROM RDB$DATABASE"));
    }
    EXPECT_EQ(q.MaxBlobSize(), 0);
    q.SetMaxBlobSize(100);
    EXPECT_EQ(q.MaxBlobSize(), 0);
    EXPECT_EQ(q.saveToTsvFile(QStringLiteral("   ")), 0);
}

// Leading blanks and a line comment do not hide the SELECT. ExecSQL on a select logs an execute
// and then an open and leaves the statement active. recordCount grows only as rows are fetched: it
// is 1 after opening and 3 once Next has passed the last row.
TEST_F(QzSqlTest, ParserDecidesSelectOrExecuteAndLogsSelectTwice)
{
    db.SetLogOperations(qzDlmManual);
    TqzSQL q(nullptr, &db, QStringLiteral("  -- a comment\nSELECT ID, NAME FROM T ORDER BY ID"));
    q.ExecSQL();
    EXPECT_TRUE(q.isSelect());
    EXPECT_TRUE(q.Active());
    EXPECT_EQ(db.Kinds, (QList<TDebugDbOperationKind>{dbopExecSql, dbopOpenSql}));
    EXPECT_EQ(q.recordCount(), 1);
    q.Next();
    q.Next();
    q.Next();
    EXPECT_TRUE(q.Eof());
    EXPECT_EQ(q.recordCount(), 3);
    q.Close();

    db.Kinds.clear();
    // A non-select run through ExecSQL is not left active, reports one affected row and logs a
    // single execute.
    TqzSQL u(nullptr, &db, QStringLiteral("UPDATE T SET NAME = 'x' WHERE ID = 1"));
    u.ExecSQL();
    EXPECT_FALSE(u.isSelect());
    EXPECT_FALSE(u.Active());
    EXPECT_EQ(u.RowsAffected(), 1);
    EXPECT_EQ(db.Kinds, QList<TDebugDbOperationKind>{dbopExecSql});
    // Executed outside a connection transaction: committed at once by its own layer.
    EXPECT_EQ(CountOutside(QStringLiteral("WHERE NAME = 'x'")), 1);
    // The owner still says the statement's own layer was used, although no layer object is held
    // after the run.
    EXPECT_EQ(u.transactionLayerOwner(), qztrl_own);
    EXPECT_EQ(u.TransactionLayer(), nullptr);
}

TEST_F(QzSqlTest, ResultColumnsKeepTheirDescription)
{
    // An empty literal is a string column of size 0: it gets size 1 and keeps the rest.
    TqzSQL q(nullptr, &db, QStringLiteral("SELECT ID, '' AS E FROM T WHERE ID = 1"));
    q.Open();
    ASSERT_EQ(q.Fields().Count(), 2);
    const TField *id = q.Fields().Field(0);
    // ID is declared NOT NULL, hence Required, and its origin table comes back as T.
    EXPECT_TRUE(id->Required());
    EXPECT_FALSE(id->ReadOnly());
    EXPECT_EQ(id->OriginTable(), QStringLiteral("T"));
    const TField *empty = q.Fields().Field(1);
    EXPECT_EQ(empty->Size(), 1);
    EXPECT_TRUE(empty->ReadOnly());
    // fieldIndex trims the name and ignores case. A column not in the result gives -1, and after
    // Close every name gives -1.
    EXPECT_EQ(q.fieldIndex(QStringLiteral(" e ")), 1);
    EXPECT_EQ(q.fieldIndex(QStringLiteral("NAME")), -1);
    q.Close();
    EXPECT_EQ(q.fieldIndex(QStringLiteral("ID")), -1);
}

// Values are listed by position, but the parameter named Password shows asterisks instead of its
// value. Lines are CRLF-separated and the SQL text comes last.
TEST_F(QzSqlTest, StatementLogNeverShowsPasswordValues)
{
    TqzSQL q(nullptr, &db, QStringLiteral("SELECT ID FROM T WHERE NAME = :Password OR NAME = :name"));
    q.ParamByName(QStringLiteral("Password"))->SetAsString(QStringLiteral("s3cret"));
    q.ParamByName(QStringLiteral("name"))->SetAsString(QStringLiteral("egy"));
    // Two parameters, so two value lines; the header line gives their count.
    EXPECT_EQ(q.getSqlAndParams(), QStringLiteral("Params.count = 2\r\nParams[0] = ***\r\nParams[1] = egy\r\nsql.text:\r\n"
                                                  "SELECT ID FROM T WHERE NAME = :Password OR NAME = :name"));
}

// After startTransactionQz the statement takes the connection's layer, so its update stays
// invisible from outside until db.commit.
TEST_F(QzSqlTest, InsideAConnectionTransactionNothingIsCommittedByTheStatement)
{
    db.startTransactionQz(QStringLiteral("test ---> 1. sor"));
    TqzSQL u(nullptr, &db, QStringLiteral("UPDATE T SET NAME = 'y' WHERE ID = 2"));
    u.ExecSQL();
    EXPECT_EQ(u.transactionLayerOwner(), qztrl_con);
    EXPECT_EQ(CountOutside(QStringLiteral("WHERE NAME = 'y'")), 0);
    db.commit();
    EXPECT_EQ(CountOutside(QStringLiteral("WHERE NAME = 'y'")), 1);
}

// Open readers share one internal read transaction, counted by dependencies. Closing the first
// leaves it active, and closing the last releases it and drops the count to 0.
TEST_F(QzSqlTest, ReadersShareOneReadTransaction)
{
    TqzSQL a(nullptr, &db, QStringLiteral("SELECT ID FROM T"));
    TqzSQL b(nullptr, &db, QStringLiteral("SELECT NAME FROM T"));
    a.Open();
    TFbTransaction *shared = db.internalReadTransaction();
    ASSERT_NE(shared, nullptr);
    b.Open();
    EXPECT_EQ(db.internalReadTransaction(), shared);
    EXPECT_EQ(db.internalReadTransactionDependencyCount(), 2);
    EXPECT_EQ(a.transactionLayerOwner(), qztrl_internalRead);
    a.Close();
    EXPECT_EQ(db.internalReadTransaction(), shared);
    EXPECT_TRUE(shared->Active());
    b.Close();
    EXPECT_EQ(db.internalReadTransaction(), nullptr);
    EXPECT_EQ(db.internalReadTransactionDependencyCount(), 0);
}

TEST_F(QzSqlTest, LayerRulesForStoredProceduresReturningAndOuterTransactions)
{
    // A stored procedure that asks for a read-write transaction runs on its own layer instead of
    // the shared read transaction.
    TqzSQL sp(nullptr, &db, QStringLiteral("SELECT ID FROM T"));
    sp.IsStoredProc = true;
    sp.StoredProcReadOnlyTrans = false;
    sp.Open();
    EXPECT_EQ(sp.transactionLayerOwner(), qztrl_own);
    sp.Close();

    // Opening a RETURNING statement yields its row and commits on its own layer, so the change is
    // seen outside after Close.
    TqzSQL ret(nullptr, &db, QStringLiteral("UPDATE T SET NAME = 'r' WHERE ID = 0 RETURNING ID"));
    ret.Open();
    EXPECT_EQ(ret.transactionLayerOwner(), qztrl_own);
    EXPECT_EQ(ret.Fields().Field(0)->AsInteger(), 0);
    ret.Close();
    EXPECT_EQ(CountOutside(QStringLiteral("WHERE NAME = 'r'")), 1);

    // Opening an open RETURNING statement again runs it again.
    TqzSQL add(nullptr, &db, QStringLiteral("INSERT INTO T (ID, NAME) VALUES (20, 'ret') RETURNING ID"));
    add.Open();
    add.Open();
    add.Close();
    EXPECT_EQ(CountOutside(QStringLiteral("WHERE NAME = 'ret'")), 2);

    // A transaction made by the caller and set through SetEnginetransaction becomes the outer
    // layer. The statement leaves it active for the caller to commit, and FreeTransaction at the
    // end releases it.
    TFbTransaction *outer = db.CreateAndGetTransaction(false);
    outer->Start();
    TqzSQL u(nullptr, &db, QStringLiteral("UPDATE T SET NAME = 'o' WHERE ID = 1"));
    u.SetEnginetransaction(outer);
    u.ExecSQL();
    EXPECT_EQ(u.transactionLayerOwner(), qztrl_outer);
    EXPECT_TRUE(outer->Active());
    EXPECT_EQ(CountOutside(QStringLiteral("WHERE NAME = 'o'")), 0);
    outer->Commit();
    EXPECT_EQ(CountOutside(QStringLiteral("WHERE NAME = 'o'")), 1);
    // Clearing the outer transaction resets the owner to none, until the next run takes its own
    // layer.
    u.SetEnginetransaction(nullptr);
    EXPECT_EQ(u.transactionLayerOwner(), qztrl_none);
    u.ExecSQL();
    EXPECT_EQ(u.transactionLayerOwner(), qztrl_own);
    db.FreeTransaction(outer);
}

TEST_F(QzSqlTest, AFailedExecutionGivesItsLayerBack)
{
    // The internal statement of the database is run again and again: after a
    // failure outside a transaction, the next run belongs to the caller's
    // transaction and goes with its rollback.
    EXPECT_THROW(db.sqlExecute(QStringLiteral("INSERT INTO T VALUES (NULL, 'fails')")), EDatabaseError);
    // After the failure the internal statement holds no layer at all.
    EXPECT_EQ(db.qzSQL()->TransactionLayer(), nullptr);
    db.startTransactionQz(QStringLiteral("caller ---> 1. sor"));
    db.sqlExecute(QStringLiteral("INSERT INTO T VALUES (10, 'rolled back')"));
    EXPECT_EQ(db.qzSQL()->transactionLayerOwner(), qztrl_con);
    db.rollback();
    EXPECT_EQ(CountOutside(QStringLiteral("WHERE ID = 10")), 0);

    // After a failure inside a transaction, the next run outside it takes its own layer.
    db.startTransactionQz(QStringLiteral("caller ---> 2. sor"));
    EXPECT_THROW(db.sqlExecute(QStringLiteral("INSERT INTO T VALUES (NULL, 'fails')")), EDatabaseError);
    db.rollback();
    // Counted from outside, so this run after the rollback committed on its own layer rather than
    // staying in a finished one.
    db.sqlExecute(QStringLiteral("INSERT INTO T VALUES (11, 'committed')"));
    EXPECT_EQ(CountOutside(QStringLiteral("WHERE ID = 11")), 1);
}

// SetPrepared(true) prepares once, and fifty runs with new values keep it prepared. IDs 100 to 149
// give the count of 50.
TEST_F(QzSqlTest, PreparedOnceRunManyTimes)
{
    TqzSQL ins(nullptr, &db, QStringLiteral("INSERT INTO T (ID, NAME) VALUES (:id, :name)"));
    ins.SetPrepared(true);
    ASSERT_TRUE(ins.Prepared());
    for (int i = 100; i < 150; ++i) {
        ins.ParamByName(QStringLiteral("id"))->SetAsInteger(i);
        ins.ParamByName(QStringLiteral("name"))->SetAsString(QStringLiteral("n%1").arg(i));
        ins.ExecSQL();
        EXPECT_TRUE(ins.Prepared());
    }
    EXPECT_EQ(CountOutside(QStringLiteral("WHERE ID >= 100")), 50);
    ins.SetPrepared(false);
    EXPECT_FALSE(ins.Prepared());
}

TEST_F(QzSqlTest, ConversionErrorRetryAndAccentedText)
{
    TqzSQL q(nullptr, &db, QStringLiteral("SELECT NAME FROM T WHERE ID = :p"));
    // An empty string compared with an integer column. The retry with 0 finds the row with ID 0.
    q.ParamByName(QStringLiteral("p"))->SetAsString(QString());
    q.Open();  // the server says "conversion error from string": '' becomes 0
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(GetFieldAsString(q.Fields().Field(0)), QStringLiteral("nulla"));
    q.Close();

    // Accented text must come back unchanged through a parameter and db.getString.
    const QString text = QStringLiteral("árvíztűrő tükörfúrógép ŐŰ");
    TqzSQL ins(nullptr, &db, QStringLiteral("INSERT INTO T (ID, NAME) VALUES (7, :name)"));
    ins.ParamByName(QStringLiteral("name"))->SetAsString(text);
    ins.ExecSQL();
    EXPECT_EQ(db.getString(QStringLiteral("SELECT NAME FROM T WHERE ID = 7"), QString()), text);
}

// A before-change handler that sets cancel stops Next. The row number, count and current ID stay
// at the first row, and the after-change handler does not run. With that handler removed, Next
// moves to row 1 and fires the after-change handler once.
TEST_F(QzSqlTest, RowChangeEventsAndExport)
{
    TqzSQL q(nullptr, &db, QStringLiteral("SELECT ID, NAME FROM T ORDER BY ID"));
    q.Open();
    int after = 0;
    q.OnBeforeDataRowChange = [](TqzSQL *, TDataSet *, bool &cancel) { cancel = true; };
    q.OnAfterDataRowChange = [&](TqzSQL *, TDataSet *) { ++after; };
    q.Next();
    EXPECT_EQ(q.RecNo(), 0);
    EXPECT_EQ(q.recordCount(), 1);
    EXPECT_EQ(GetFieldAsInteger(q.Fields().Field(0)), 0);
    EXPECT_EQ(after, 0);
    q.OnBeforeDataRowChange = nullptr;
    q.Next();
    EXPECT_EQ(q.RecNo(), 1);
    EXPECT_EQ(after, 1);

    // The sub directory does not exist in the new temporary folder, so the export has to create
    // it. All three rows are written although the cursor stands on row 1, and the returned count
    // is the number of data rows.
    QTemporaryDir dir(PrivateTempDir() + QStringLiteral("tsv-XXXXXX"));
    const QString file = dir.path() + QStringLiteral("/sub/out.tsv");
    EXPECT_EQ(q.saveToTsvFile(file), 3);
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    // Every field, header included, is followed by a tab and every line by CRLF. The bytes in
    // front of the header and those of the accented name are checked exactly.
    EXPECT_EQ(in.readAll(), QByteArray("\xEF\xBB\xBFID\tNAME\t\r\n0\tnulla\t\r\n1\tegy\t\r\n2\tkett\xC5\x91\t\r\n"));

    // The statement is not opened beforehand. Export still writes the header line over the earlier
    // file and returns 0 for no rows.
    TqzSQL empty(nullptr, &db, QStringLiteral("SELECT ID, NAME FROM T WHERE ID < 0"));
    EXPECT_EQ(empty.saveToTsvFile(file), 0);
    QFile in2(file);
    ASSERT_TRUE(in2.open(QIODevice::ReadOnly));
    EXPECT_EQ(in2.readAll(), QByteArray("\xEF\xBB\xBFID\tNAME\t\r\n"));
}

} // namespace
