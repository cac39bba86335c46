// The cached query against the test server: packets, changes applied by key,
// rows changed meanwhile, master parameters, SQL changes and the CSV export.
#include "database/qzQuery.h"

#include "tests/database/dbConnectionTestSupport.h"
#include "platform/rtl/rtlCodePage1250.h"
#include "platform/rtl/rtlFormat.h"
#include "tests/support/zvQtPrinters.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Every column type the Firebird layer reads.
QString TypesDdl(const QString &table)
{
    // TIPUSOK and TIPUSOK2 are both made from this text, so the batch round trip can compare their
    // rows column by column.
    return QStringLiteral("CREATE TABLE %1 (ID INTEGER NOT NULL PRIMARY KEY, S VARCHAR(40), C CHAR(5), SI SMALLINT, "
                          "I INTEGER, BI BIGINT, N NUMERIC(15,4), F DOUBLE PRECISION, FL FLOAT, D DATE, TM TIME, "
                          "TS TIMESTAMP, BO BOOLEAN, M BLOB SUB_TYPE 1, B BLOB SUB_TYPE 0)")
        .arg(table);
}

// Writes each row as TAB-separated code page 1250 text; blobs go to files of
// their own whose names stand in the column.
class TTsvBatchWriter : public TQZBatchOutput
{
public:
    // The folder is joined directly to the blob file names, so it must end with a separator; the
    // round-trip test passes it with a trailing slash.
    explicit TTsvBatchWriter(const QString &blobFolder) : fBlobFolder(blobFolder) {}
    void SetFilename(const QString &value) override { FFilename = value; }
    void ReadyFile() override
    {
        fFile.setFileName(FFilename);
        fFile.open(QIODevice::WriteOnly);
    }
    // Called for each row: writes the cells TAB-separated and CRLF-terminated in code page 1250,
    // then counts the row for the blob file names.
    bool WriteColumns() override
    {
        QStringList cells;
        for (int i = 0; i < Columns->Count(); ++i)
            cells << Cell(Columns->Field(i));
        fFile.write(StringToCp1250(cells.join(QLatin1Char('\t')) + QStringLiteral("\r\n")));
        ++fRow;
        return true;
    }
    // Closes the text file so its contents are complete before the reader opens it.
    void Finish() { fFile.close(); }

private:
    // A null becomes an empty cell, which the round-trip reader turns back into null through
    // ReadBlanksAsNull.
    QString Cell(const TField *f)
    {
        if (f->IsNull())
            return QString();
        switch (f->DataType()) {
        case ftMemo:
        case ftBlob: {
            // The row counter and the column name keep each blob file name apart, e.g. r0_M.bin
            // for the memo of the first row.
            const QString name = QStringLiteral("r%1_%2.bin").arg(fRow).arg(f->FieldName());
            QFile blob(fBlobFolder + name);
            blob.open(QIODevice::WriteOnly);
            // Memo text is stored in code page 1250 like the rest of the file; binary blobs go out
            // byte for byte.
            blob.write(f->DataType() == ftMemo ? StringToCp1250(f->AsString()) : f->AsBytes());
            return name;
        }
        case ftBCD:
            // NUMERIC values print with Size decimals, so a size of 4 writes 12.3456 as it is
            // stored.
            return QString::number(f->AsFloat(), 'f', f->Size());
        case ftFloat:
            // Seventeen significant digits are enough to read back the same double, e.g.
            // 3.14159265358979.
            return QString::number(f->AsFloat(), 'g', 17);
        case ftDate:
            // The formats use nn for minutes and zzz for milliseconds, so a time such as
            // 13:45:10.123 keeps its milliseconds.
            return FormatDateTime(QStringLiteral("yyyy-mm-dd"), f->AsDateTime());
        case ftTime:
            return FormatDateTime(QStringLiteral("hh:nn:ss.zzz"), f->AsDateTime());
        case ftDateTime:
            return FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz"), f->AsDateTime());
        case ftBoolean:
            return f->AsBoolean() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        case ftSmallint:
        case ftInteger:
        case ftLargeint:
            // Integers go through AsLargeInt so the BIGINT 9007199254740993 is written exactly.
            return QString::number(f->AsLargeInt());
        default:
            return f->AsString();
        }
    }
    QString fBlobFolder;
    QFile fFile;
    int fRow = 0;
};

class QzQueryTest : public TConnectedDatabaseTest<>
{
protected:
    QString DatabaseName() const override { return QStringLiteral("qzquery"); }
    void PrepareDatabase(TFbTestDatabase &d) override
    {
        // NOPK has no primary key and two identical A = 2 rows, so a key of A and B is ambiguous
        // there; ALAP holds only defaults; IDOK holds times with digits below the millisecond.
        d.Execute({QStringLiteral("CREATE TABLE CIKK (ID INTEGER NOT NULL PRIMARY KEY, KOD VARCHAR(10) NOT NULL, "
                                  "NEV VARCHAR(40), AR NUMERIC(15,2), DAT DATE)"),
                   QStringLiteral("CREATE TABLE NOPK (A INTEGER, B VARCHAR(10), C VARCHAR(10))"),
                   QStringLiteral("CREATE TABLE SOK (ID INTEGER NOT NULL PRIMARY KEY, V VARCHAR(20))"),
                   QStringLiteral("CREATE TABLE FEJ (ID INTEGER NOT NULL PRIMARY KEY, NEV VARCHAR(20))"),
                   QStringLiteral("CREATE TABLE TETEL (FEJ_ID INTEGER, NEV VARCHAR(20))"),
                   QStringLiteral("CREATE TABLE ALAP (ID INTEGER DEFAULT 7, NEV VARCHAR(10) DEFAULT 'x')"),
                   QStringLiteral("CREATE TABLE IDOK (ID INTEGER NOT NULL PRIMARY KEY, NEV VARCHAR(10), TM TIME, "
                                  "TS TIMESTAMP)"),
                   TypesDdl(QStringLiteral("TIPUSOK")), TypesDdl(QStringLiteral("TIPUSOK2"))});
        // CIKK has a null AR and a null DAT to carry nulls through edits; TIPUSOK row 2 holds only
        // its ID, so every other type also goes through as null; SOK gets 10000 rows in one
        // EXECUTE BLOCK.
        d.Execute({QStringLiteral("INSERT INTO CIKK VALUES (1, 'A1', 'alma', 10.5, '2026-01-02')"),
                   QStringLiteral("INSERT INTO CIKK VALUES (2, 'B2', 'körte', 20, NULL)"),
                   QStringLiteral("INSERT INTO CIKK VALUES (3, 'C3', 'szilva', NULL, '2026-03-04')"),
                   QStringLiteral("INSERT INTO NOPK VALUES (1, 'x', 'egy')"),
                   QStringLiteral("INSERT INTO NOPK VALUES (1, 'y', 'kettő')"),
                   QStringLiteral("INSERT INTO NOPK VALUES (2, 'z', 'iker')"),
                   QStringLiteral("INSERT INTO NOPK VALUES (2, 'z', 'iker')"),
                   QStringLiteral("INSERT INTO FEJ VALUES (1, 'első')"), QStringLiteral("INSERT INTO FEJ VALUES (2, 'második')"),
                   QStringLiteral("INSERT INTO TETEL VALUES (1, 'a')"), QStringLiteral("INSERT INTO TETEL VALUES (1, 'b')"),
                   QStringLiteral("INSERT INTO TETEL VALUES (2, 'c')"),
                   QStringLiteral("INSERT INTO TIPUSOK VALUES (1, 'Árvíztűrő tükörfúrógép őŐűŰ', 'ab', -5, 70000, "
                                  "9007199254740993, 12.3456, 3.14159265358979, 1.5, '2026-08-05', '13:45:10.123', "
                                  "'2026-08-05 13:45:10.123', TRUE, 'hosszú szöveg: ő és ű', x'00FF100D0A09')"),
                   QStringLiteral("INSERT INTO TIPUSOK (ID) VALUES (2)"),
                   QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 10000) DO BEGIN "
                                  "INSERT INTO SOK VALUES (:I, 'sor ' || :I); I = I + 1; END END")});
    }
    // Reads through the fixture's database, not db, so only committed data shows: the transaction
    // tests see a change made through db only after commit. Each row comes back as its columns
    // joined by |, with <null> for null.
    QStringList Rows(const QString &sql) { return ReadRows(*database, sql); }
    // Runs a statement on a connection of its own, committed.
    void Meanwhile(const QString &sql) { database->Execute({sql}); }
};

TEST_F(QzQueryTest, ReadsTenThousandRowsPacketByPacket)
{
    auto q = db.createQzQueryAndOpen(nullptr, QStringLiteral("SELECT ID, V FROM SOK ORDER BY ID"));
    ASSERT_TRUE(q->Active());
    // The open fetched one packet of five rows.
    EXPECT_EQ(q->FetchedRecordCount(), 5);
    for (int i = 0; i < 12; ++i)
        q->Next();
    EXPECT_EQ(q->FieldByName(QStringLiteral("V"))->AsString(), QStringLiteral("sor 12"));
    // Row 13 needs a third packet: 15 rows are fetched out of 10000.
    EXPECT_EQ(q->FetchedRecordCount(), 15);  // three packets, not the table
    EXPECT_TRUE(q->Locate(QStringLiteral("ID"), {TVariant::FromInteger(5000)}, 0));
    // ID 5000 is the 5001st row, inside the packet ending at row 5005, so Locate fetched no
    // further.
    EXPECT_EQ(q->FetchedRecordCount(), 5005);
    // Field names match without case: "v" finds V.
    EXPECT_EQ(GetFieldAsString(q->FieldByName(QStringLiteral("v"))), QStringLiteral("sor 5000"));
    q->fetchAll();
    EXPECT_EQ(q->RecordCount(), 10000);
    // fetchAll fetches the remaining rows without changing the packet size.
    EXPECT_EQ(q->PacketRecords(), 5);
    q->Close();
    EXPECT_EQ(q->RecordCount(), 0);
    EXPECT_EQ(db.internalReadTransactionDependencyCount(), 0);  // the read layer went back
}

TEST_F(QzQueryTest, EditInsertAndDeleteAreAppliedByPrimaryKey)
{
    TqzQuery q(nullptr, &db, QStringLiteral("SELECT ID, KOD, NEV, AR, DAT FROM CIKK ORDER BY ID"));
    q.open();
    ASSERT_TRUE(q.Locate(QStringLiteral("KOD"), {TVariant::FromString(QStringLiteral("B2"))}, 0));
    q.Edit();
    q.FieldByName(QStringLiteral("NEV"))->SetAsString(QStringLiteral("árvíztűrő tükörfúrógép"));
    q.FieldByName(QStringLiteral("AR"))->SetValue(TVariant::FromDouble(21.25));
    q.Post();
    EXPECT_EQ(q.State(), dsBrowse);
    // The row was found by KOD, but the update reaches it by ID, the primary key.
    EXPECT_EQ(Rows(QStringLiteral("SELECT NEV, CAST(AR AS VARCHAR(20)) FROM CIKK WHERE ID = 2")),
              QStringList{QStringLiteral("árvíztűrő tükörfúrógép|21.25")});

    // NEV is left unset so the stored row shows it as null.
    q.Append();
    q.FieldByName(QStringLiteral("ID"))->SetValue(TVariant::FromInteger(4));
    q.FieldByName(QStringLiteral("KOD"))->SetAsString(QStringLiteral("D4"));
    q.FieldByName(QStringLiteral("DAT"))->SetValue(TVariant::FromDate(EncodeDate(2026, 12, 24)));
    q.Post();
    EXPECT_EQ(Rows(QStringLiteral("SELECT ID, KOD, NEV, CAST(DAT AS VARCHAR(10)) FROM CIKK WHERE ID = 4")),
              QStringList{QStringLiteral("4|D4|<null>|2026-12-24")});

    ASSERT_TRUE(q.Locate(QStringLiteral("ID"), {TVariant::FromInteger(1)}, 0));
    // Delete removes ID 1 and leaves the query on the next row, ID 2.
    q.Delete();
    EXPECT_EQ(Rows(QStringLiteral("SELECT ID FROM CIKK ORDER BY ID")),
              (QStringList{QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}));
    EXPECT_EQ(q.FieldByName(QStringLiteral("ID"))->AsInteger(), 2);
    // A row inserted without a value is written all the same, with the defaults.
    TqzQuery empty(nullptr, &db, QStringLiteral("SELECT ID, NEV FROM ALAP"));
    empty.open();
    empty.Insert();
    empty.Post();
    EXPECT_EQ(Rows(QStringLiteral("SELECT ID, NEV FROM ALAP")), QStringList{QStringLiteral("7|x")});

    // A value the table has no column for is refused, never dropped.
    TqzQuery joined(nullptr, &db, QStringLiteral("SELECT ID, KOD, NEV || '!' AS JEL FROM CIKK WHERE ID = 3"));
    // JEL is an expression with no column of CIKK behind it.
    joined.open();
    joined.Edit();
    joined.FieldByName(QStringLiteral("JEL"))->SetAsString(QStringLiteral("más"));
    EXPECT_THROW(joined.Post(), EDatabaseError);
    joined.Cancel();
    // The refusal holds for an insert as for an edit.
    joined.Insert();
    joined.FieldByName(QStringLiteral("ID"))->SetValue(TVariant::FromInteger(5));
    joined.FieldByName(QStringLiteral("KOD"))->SetAsString(QStringLiteral("E5"));
    joined.FieldByName(QStringLiteral("JEL"))->SetAsString(QStringLiteral("más"));
    EXPECT_THROW(joined.Post(), EDatabaseError);
    // With JEL cleared the insert carries only ID and KOD and is written.
    joined.FieldByName(QStringLiteral("JEL"))->Clear();
    joined.Post();
    EXPECT_EQ(Rows(QStringLiteral("SELECT KOD FROM CIKK WHERE ID = 5")), QStringList{QStringLiteral("E5")});

    // A row posted once is changed again from what is now stored.
    q.Edit();
    // After the delete q stands on ID 2, the row renamed at the start, so this edit has to match
    // the values its first post stored.
    q.FieldByName(QStringLiteral("NEV"))->SetAsString(QStringLiteral("körte"));
    q.Post();
    EXPECT_EQ(Rows(QStringLiteral("SELECT NEV FROM CIKK WHERE ID = 2")), QStringList{QStringLiteral("körte")});
}

TEST_F(QzQueryTest, GivenKeyFieldsAndOtherConnectionsChangesAreReported)
{
    // NOPK has no primary key, so the query has no key of its own for updates.
    TqzQuery q(nullptr, &db, QStringLiteral("SELECT A, B, C FROM NOPK WHERE A = 1 ORDER BY B"));
    q.open();
    q.Edit();
    q.FieldByName(QStringLiteral("C"))->SetAsString(QStringLiteral("új"));
    EXPECT_THROW(q.Post(), EDatabaseError);  // no key: never a guess
    q.Cancel();
    // A;B is unique among the A = 1 rows, so an update by it reaches one row.
    q.qzSQL()->SetPSGetKeyFieldsValue(QStringLiteral("A;B"));
    q.Edit();
    q.FieldByName(QStringLiteral("C"))->SetAsString(QStringLiteral("új"));
    q.Post();
    EXPECT_EQ(Rows(QStringLiteral("SELECT B, C FROM NOPK WHERE A = 1 ORDER BY B")),
              (QStringList{QStringLiteral("x|új"), QStringLiteral("y|kettő")}));

    // Another connection changes the second row: our change of it is refused.
    q.Next();
    // Only C changes on the server while A and B stay, yet the post below is refused, so the check
    // on the row goes beyond the key values.
    Meanwhile(QStringLiteral("UPDATE NOPK SET C = 'másik' WHERE B = 'y'"));
    q.Edit();
    q.FieldByName(QStringLiteral("C"))->SetAsString(QStringLiteral("mienk"));
    try {
        q.Post();
        FAIL() << "the other connection's change was overwritten";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Record not found or changed by another user"));
    }
    // A refused post keeps the edit open and the error in Posterror, so the caller can inspect it
    // before Cancel.
    EXPECT_EQ(q.State(), dsEdit);
    ASSERT_TRUE(q.Posterror.has_value());
    q.Cancel();
    EXPECT_EQ(Rows(QStringLiteral("SELECT C FROM NOPK WHERE B = 'y'")), QStringList{QStringLiteral("másik")});

    // A row deleted meanwhile is reported too, and stays in the query.
    Meanwhile(QStringLiteral("DELETE FROM NOPK WHERE B = 'y'"));
    // Deleting a row gone from the server fails, and the cached row is not removed: the query
    // still holds two rows.
    EXPECT_THROW(q.Delete(), EDatabaseError);
    EXPECT_EQ(q.RecordCount(), 2);
}

// Times are stored to a tenth of a millisecond and read to the millisecond.
TEST_F(QzQueryTest, TimesFinerThanAMillisecondDoNotBlockChanges)
{
    // The fractions go below the millisecond, 23:59:59.9999 lies just before the end of a day, and
    // the timestamps reach far into the past.
    database->Execute({QStringLiteral("INSERT INTO IDOK VALUES (1, 'a', '10:00:00.5678', '2026-01-01 10:00:00.1234')"),
                       QStringLiteral("INSERT INTO IDOK VALUES (2, 'b', '23:59:59.9999', '2026-12-31 23:59:59.9995')"),
                       QStringLiteral("INSERT INTO IDOK VALUES (3, 'c', '00:00:00.0001', '1899-12-29 23:59:59.9991')"),
                       QStringLiteral("INSERT INTO IDOK VALUES (4, 'd', '12:00:00', '1800-06-01 12:00:00.0007')")});
    TqzQuery q(nullptr, &db, QStringLiteral("SELECT ID, NEV, TM, TS FROM IDOK ORDER BY ID"));
    q.open();
    // A failing row is recorded with its number and cancelled, so the loop goes on to the next
    // row.
    for (; !q.Eof(); q.Next()) {
        q.Edit();
        q.FieldByName(QStringLiteral("NEV"))->SetAsString(QStringLiteral("új"));
        try {
            q.Post();
        } catch (const std::exception &e) {
            ADD_FAILURE() << q.RecNo() << ": " << ExceptionMessage(e).toStdString();
            q.Cancel();
        }
    }
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM IDOK WHERE NEV = 'új'")), QStringList{QStringLiteral("4")});

    // A time changed meanwhile by a millisecond is still reported.
    q.First();
    // One millisecond is within what the query reads, so this change on the server must be
    // detected.
    Meanwhile(QStringLiteral("UPDATE IDOK SET TS = DATEADD(1 MILLISECOND TO TS) WHERE ID = 1"));
    q.Edit();
    q.FieldByName(QStringLiteral("NEV"))->SetAsString(QStringLiteral("mienk"));
    EXPECT_THROW(q.Post(), EDatabaseError);
    q.Cancel();
    // Deleting rows 2 to 4 checks the same matching of stored times in a delete.
    for (int id : {2, 3, 4}) {
        ASSERT_TRUE(q.Locate(QStringLiteral("ID"), {TVariant::FromInteger(id)}, 0));
        EXPECT_NO_THROW(q.Delete()) << id;
    }
    EXPECT_EQ(Rows(QStringLiteral("SELECT ID, NEV FROM IDOK")), QStringList{QStringLiteral("1|új")});
}

TEST_F(QzQueryTest, AChangeThatWouldTouchSeveralRowsIsUndone)
{
    // Runs once on its own and once inside a transaction of the connection started before open.
    for (bool inTransaction : {false, true}) {
        TqzQuery q(nullptr, &db, QStringLiteral("SELECT A, B, C FROM NOPK WHERE A = 2"));
        // A;B does not tell the two identical A = 2 rows apart, so the update matches both.
        q.qzSQL()->SetPSGetKeyFieldsValue(QStringLiteral("A;B"));
        if (inTransaction)
            db.startTransactionQz(QStringLiteral("QzQueryTest ---> 3. sor"));
        q.open();
        q.Edit();
        q.FieldByName(QStringLiteral("C"))->SetAsString(QStringLiteral("más"));
        try {
            q.Post();
            FAIL() << "two rows changed";
        } catch (const EDatabaseError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Update affected more than 1 record."));
        }
        q.Cancel();
        if (inTransaction) {
            // The failed post leaves the connection's transaction open; the commit brings no
            // change in, as the check below shows.
            EXPECT_TRUE(db.InTransaction());
            db.commit();
        }
        EXPECT_EQ(Rows(QStringLiteral("SELECT C FROM NOPK WHERE A = 2")),
                  (QStringList{QStringLiteral("iker"), QStringLiteral("iker")}))
            << inTransaction;
    }
}

TEST_F(QzQueryTest, FailedPostRaisesUnlessTheHandlerTakesIt)
{
    TqzQuery q(nullptr, &db, QStringLiteral("SELECT ID, KOD FROM CIKK"));
    q.open();
    q.Insert();
    // ID 1 exists, so the insert breaks the primary key.
    q.FieldByName(QStringLiteral("ID"))->SetValue(TVariant::FromInteger(1));  // taken
    q.FieldByName(QStringLiteral("KOD"))->SetAsString(QStringLiteral("X"));
    EXPECT_THROW(q.Post(), EDatabaseError);
    // The insert stays open and the cached count stays at 3, so the row can be corrected and
    // posted again.
    EXPECT_EQ(q.State(), dsInsert);
    EXPECT_EQ(q.RecordCount(), 3);
    ASSERT_TRUE(q.Posterror.has_value());
    EXPECT_EQ(q.Posterror->SqlCode(), -803);  // the server's own code reaches the caller

    QString told;
    // With daAbort set by the handler, the next Post returns without an exception and only the
    // handler sees the message.
    q.OnPostError = [&](TDataSet *, const EDatabaseError &e, TDataAction &action) {
        told = e.Message();
        action = daAbort;
    };
    q.Post();  // the handler took it
    EXPECT_FALSE(told.isEmpty());
    EXPECT_EQ(q.State(), dsInsert);
    // With a free ID the same insert goes through.
    q.FieldByName(QStringLiteral("ID"))->SetValue(TVariant::FromInteger(9));
    q.Post();
    EXPECT_EQ(Rows(QStringLiteral("SELECT KOD FROM CIKK WHERE ID = 9")), QStringList{QStringLiteral("X")});

    // A required column set to an empty string stops the post before the database.
    q.Edit();
    q.FieldByName(QStringLiteral("KOD"))->SetAsString(QString());
    EXPECT_THROW(q.Post(), EDatabaseError);
    q.Cancel();
}

TEST_F(QzQueryTest, DetailTakesItsParametersFromTheMasterAtEveryOpen)
{
    TqzQuery master(nullptr, &db, QStringLiteral("SELECT ID FROM FEJ ORDER BY ID"));
    master.open();
    TDataSource source;
    source.DataSet = &master;
    // :ID takes its value from the master's ID field through source.
    TqzQuery detail(nullptr, &db, QStringLiteral("SELECT NEV FROM TETEL WHERE FEJ_ID = :ID ORDER BY NEV"));
    detail.DataSource = &source;
    // Opens, reads every NEV and closes again, so each call opens afresh with the master's current
    // row.
    auto names = [&] {
        QStringList list;
        detail.open();
        while (!detail.Eof()) {
            list << GetFieldAsString(detail.FieldByName(QStringLiteral("NEV")));
            detail.Next();
        }
        detail.Close();
        return list;
    };
    EXPECT_EQ(names(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // The master moves to FEJ 2, so the next open gets its one item.
    master.Next();
    EXPECT_EQ(names(), QStringList{QStringLiteral("c")});
    // Opened on use: with a master only, when so enabled.
    detail.EnableAutoOpenWhenUse = true;
    // With the enable flag set, SetAutoOpenWhenUse(true) opens the detail at once for the master's
    // current row.
    detail.SetAutoOpenWhenUse(true);
    EXPECT_TRUE(detail.Active());
    EXPECT_EQ(detail.RecordCount(), 1);
    // Turning it off closes the detail.
    detail.SetAutoOpenWhenUse(false);
    EXPECT_FALSE(detail.Active());

    TqzQuery orphan(nullptr, &db, QStringLiteral("SELECT NEV FROM TETEL WHERE FEJ_ID = :NINCS"));
    orphan.DataSource = &source;
    // The master has no NINCS column for :NINCS, and open raises instead of running with it unset.
    EXPECT_THROW(orphan.open(), EDatabaseError);
}

TEST_F(QzQueryTest, NewTextClosesAndClearsParametersAndNonSelectsRunDirectly)
{
    TqzQuery q(nullptr, &db, QStringLiteral("SELECT ID FROM CIKK WHERE ID = :ID"));
    q.ParamByName(QStringLiteral("ID"))->SetAsInteger(2);
    q.open();
    EXPECT_EQ(q.RecordCount(), 1);
    // New text closes the query and builds its parameters from the text; the ID value set before
    // is not kept.
    q.SetSQLText(QStringLiteral("SELECT ID FROM CIKK WHERE KOD = :KOD OR ID = :ID"));
    EXPECT_FALSE(q.Active());
    ASSERT_EQ(q.Params().Count(), 2);
    EXPECT_TRUE(q.ParamByName(QStringLiteral("ID"))->IsNull());
    EXPECT_TRUE(q.ParamByName(QStringLiteral("KOD"))->IsNull());

    // A statement returning no rows runs on open, and the query stays closed.
    q.SetSQLText(QStringLiteral("DELETE FROM CIKK WHERE ID > 1"));
    q.open();
    EXPECT_FALSE(q.Active());
    // Rows with ID 2 and 3 go; ID 1 stays.
    EXPECT_EQ(q.RowsAffected(), 2);
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM CIKK")), QStringList{QStringLiteral("1")});

    // openSql reports whether the result has a row: the whole table has, ID < 0 has none.
    EXPECT_TRUE(q.openSql(QStringLiteral("SELECT ID FROM CIKK")));
    EXPECT_FALSE(q.openSql(QStringLiteral("SELECT ID FROM CIKK WHERE ID < 0")));

    // A query with no connection raises on open.
    TqzQuery noDb;
    noDb.SetSQLText(QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
    EXPECT_THROW(noDb.open(), Exception);
    // db is disconnected; the next query's error message names the dataset object.
    db.SetConnected(false);
    TqzQuery closedDb(nullptr, &db, QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
    closedDb.setObjectName(QStringLiteral("qDeviza"));
    try {
        closedDb.SetActive(true);
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Nincs kapcsolat az adatbázissal!\r\nAdatkészlet objektum neve: qDeviza"));
    }
}

TEST_F(QzQueryTest, ChangesInsideTheConnectionsTransactionWaitForItsEnd)
{
    TqzQuery q(nullptr, &db, QStringLiteral("SELECT ID, NEV FROM CIKK WHERE ID = 3"));
    // A closed query takes moves without the closed-dataset error.
    q.First();
    q.Next();
    q.SetRecNo(2);
    EXPECT_TRUE(q.Eof());
    EXPECT_EQ(q.RecNo(), 0);

    db.startTransactionQz(QStringLiteral("QzQueryTest ---> 1. sor"));
    q.open();
    q.Edit();
    q.FieldByName(QStringLiteral("NEV"))->SetAsString(QStringLiteral("ringló"));
    q.Post();
    // The post went into db's open transaction, so Rows does not see it yet.
    EXPECT_EQ(Rows(QStringLiteral("SELECT NEV FROM CIKK WHERE ID = 3")), QStringList{QStringLiteral("szilva")});
    db.rollback();
    EXPECT_EQ(Rows(QStringLiteral("SELECT NEV FROM CIKK WHERE ID = 3")), QStringList{QStringLiteral("szilva")});
    q.Close();

    db.startTransactionQz(QStringLiteral("QzQueryTest ---> 2. sor"));
    q.open();
    q.Edit();
    q.FieldByName(QStringLiteral("NEV"))->SetAsString(QStringLiteral("ringló"));
    q.Post();
    db.commit();
    EXPECT_EQ(Rows(QStringLiteral("SELECT NEV FROM CIKK WHERE ID = 3")), QStringList{QStringLiteral("ringló")});
}

TEST_F(QzQueryTest, RunsInTheTransactionConnectionWhenOneIsGiven)
{
    // Clone gives a second connected connection, whose transaction holds the change below.
    TqzConnection *other = db.Clone();
    ASSERT_TRUE(other->Connected());
    other->startTransactionQz(QStringLiteral("QzQueryTest ---> 4. sor"));
    TqzQuery q(nullptr, &db, QStringLiteral("SELECT ID, NEV FROM CIKK WHERE ID = 1"));
    // The query runs in other; Database reports other and oldTransactionalDatabase the original
    // db.
    q.SetTransaction(other);
    q.open();
    EXPECT_EQ(q.Database(), other);
    EXPECT_EQ(q.oldTransactionalDatabase(), &db);
    q.Edit();
    q.FieldByName(QStringLiteral("NEV"))->SetAsString(QStringLiteral("birs"));
    q.Post();
    // Not committed yet, so the stored name stays alma.
    EXPECT_EQ(Rows(QStringLiteral("SELECT NEV FROM CIKK WHERE ID = 1")), QStringList{QStringLiteral("alma")});
    other->commit();
    EXPECT_EQ(Rows(QStringLiteral("SELECT NEV FROM CIKK WHERE ID = 1")), QStringList{QStringLiteral("birs")});
}

TEST_F(QzQueryTest, CsvExportWritesEveryRowAndStaysOnTheFirst)
{
    QTemporaryDir dir;
    // The sub folder does not exist in the fresh temporary folder, so the export has to create it.
    const QString file = dir.filePath(QStringLiteral("sub/cikk.csv"));
    TqzQuery q(nullptr, &db, QStringLiteral("SELECT ID, NEV FROM CIKK ORDER BY ID"));
    q.open();
    q.Next();
    // The blanks around the file name are trimmed by the export.
    q.saveDataSetAsCSV(QStringLiteral("  ") + file + QStringLiteral(" "), QStringLiteral(";"));
    // The export goes through every row yet ends on the first, not on row 2 where it began.
    EXPECT_EQ(q.RecNo(), 1);
    q.Close();
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    // UTF-8 with a byte order mark, a header of column names, semicolons and CRLF line ends.
    EXPECT_EQ(in.readAll(), QByteArray("\xEF\xBB\xBF") + QStringLiteral("ID;NEV\r\n1;alma\r\n2;körte\r\n3;szilva\r\n").toUtf8());
}

TEST_F(QzQueryTest, BatchOutputAndInputRoundTripEveryColumnType)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    TTsvBatchWriter writer(folder);
    writer.SetFilename(folder + QStringLiteral("tipusok.txt"));
    TqzQuery out(nullptr, &db, QStringLiteral("SELECT * FROM TIPUSOK ORDER BY ID"));
    out.open();
    // Moving first checks that rows fetched before the export are written too.
    out.Next();  // rows fetched already are written too
    out.BatchOutput(&writer);
    writer.Finish();
    EXPECT_FALSE(out.Active());

    TqzQuery in(nullptr, &db,
                QStringLiteral("INSERT INTO TIPUSOK2 VALUES (:ID, :S, :C, :SI, :I, :BI, :N, :F, :FL, :D, :TM, :TS, "
                               ":BO, :M, :B)"));
    // M and B get their types before the input so the file contents go in as memo and binary
    // blobs.
    in.ParamByName(QStringLiteral("M"))->SetDataType(ftMemo);
    in.ParamByName(QStringLiteral("B"))->SetDataType(ftBlob);
    TQZInputDelimitedFile reader;
    reader.SetFilename(writer.Filename());
    // Empty cells become null, and the cells of M and B name files in BlobFolder, as
    // TTsvBatchWriter wrote them.
    reader.ReadBlanksAsNull = true;
    reader.ReadBlobFromFolder = true;
    reader.BlobFolder = folder;
    // BatchInput returns the count of rows inserted, both rows of TIPUSOK.
    EXPECT_EQ(in.BatchInput(&reader), 2);

    const QString select = QStringLiteral("SELECT * FROM %1 ORDER BY ID");
    const QStringList original = Rows(select.arg(QStringLiteral("TIPUSOK")));
    ASSERT_EQ(original.size(), 2);
    EXPECT_TRUE(original.first().contains(QStringLiteral("Árvíztűrő tükörfúrógép őŐűŰ")));
    // Both tables compare row by row as text, the all-null second row included.
    EXPECT_EQ(Rows(select.arg(QStringLiteral("TIPUSOK2"))), original);
    // The binary blob, the BIGINT, the millisecond timestamp and the four-decimal NUMERIC are
    // compared again as typed SQL values rather than as text.
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM TIPUSOK2 WHERE B = x'00FF100D0A09' AND BI = 9007199254740993 "
                                  "AND TS = '2026-08-05 13:45:10.123' AND N = 12.3456")),
              QStringList{QStringLiteral("1")});
}

} // namespace
