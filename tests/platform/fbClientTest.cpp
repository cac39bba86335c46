// The Firebird layer against the real test server.
#include "platform/fb/fbClient.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "tests/support/fbTestDatabase.h"
#include "tests/support/roundTripRelay.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <memory>

namespace {

// The database is created once per suite and shared by every test, while each test gets a fresh
// attachment. Rows written by one test stay visible to the others, so tests delete their own
// marker rows before and after they use them.
class FbClient : public ::testing::Test
{
protected:
    // Builds the shared database with the business tables plus ALLTYPES, which has one column per
    // type the client maps. When no server is reachable it returns with db still null.
    static void SetUpTestSuite()
    {
        if (!TFbTestServer::FromEnvironment().Available())
            return;
        db = new TFbTestDatabase(QStringLiteral("fbclient"));
        db->LoadBusinessTables();
        db->Execute({QStringLiteral(
            "CREATE TABLE ALLTYPES (ID INTEGER NOT NULL PRIMARY KEY, S SMALLINT, I INTEGER, B BIGINT, "
            "N NUMERIC(15,4), N6 NUMERIC(18,6), F FLOAT, D DOUBLE PRECISION, DT DATE, TM TIME, TS TIMESTAMP, "
            "C CHAR(10), V VARCHAR(20), U VARCHAR(10) CHARACTER SET UTF8, MEMO BLOB SUB_TYPE 1, "
            "MEMOU BLOB SUB_TYPE 1 CHARACTER SET UTF8, "
            "BIN BLOB SUB_TYPE 0, BOOL BOOLEAN)")});
    }
    // Deleting null is harmless, so this also holds when setup found no server.
    static void TearDownTestSuite()
    {
        delete db;
        db = nullptr;
    }
    void SetUp() override
    {
        // The check comes before db is used, because db is null when the suite setup found no
        // server.
        ZV_REQUIRE_FIREBIRD();
        att = std::make_unique<TFbAttachment>();
        att->Attach(db->ConnectionParams());
    }
    void TearDown() override
    {
        // att stays empty when SetUp stopped before creating it, hence the test before Detach.
        if (att)
            att->Detach();
    }

    // Runs one statement in its own committed transaction.
    void Exec(const QString &sql)
    {
        // Used for DDL and cleanup: committing at once makes the effect visible to every
        // transaction a test starts afterwards, whatever happens to the test's own transactions.
        TFbTransaction tr(*att);
        tr.Start();
        tr.ExecuteImmediate(sql);
        tr.Commit();
    }

    static TFbTestDatabase *db;
    std::unique_ptr<TFbAttachment> att;
};

// Out-of-class definition of the shared static; it stays null until SetUpTestSuite succeeds.
TFbTestDatabase *FbClient::db = nullptr;

TEST_F(FbClient, EveryTypeRoundTripsThroughParameters)
{
    // ID is the primary key, so rows 1 and 2 left from an earlier run would make the inserts below
    // fail.
    Exec(QStringLiteral("DELETE FROM ALLTYPES"));
    TFbTransaction tr(*att);
    tr.Start();
    TFbStatement ins(*att);
    ins.SetSql(QStringLiteral(
        "INSERT INTO ALLTYPES (ID, S, I, B, N, N6, F, D, DT, TM, TS, C, V, U, MEMO, MEMOU, BIN, BOOL) "
        "VALUES (:ID, :S, :I, :B, :N, :N6, :F, :D, :DT, :TM, :TS, :C, :V, :U, :MEMO, :MEMOU, :BIN, :BOOL)"));
    // The byte at position i is i*7 truncated to char. Since 7 and 256 share no factor, every
    // value 0 to 255 appears in each 256 bytes; for example i = 37 gives 259, stored as 3. Any
    // truncation or reordering of the blob therefore shows in the comparison.
    QByteArray binary(100000, '\0');
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = static_cast<char>(i * 7);
    // CRLF and accented letters must come back unchanged, and the 40000 extra characters make the
    // memo a long blob.
    const QString memo = QStringLiteral("Első sor őű\r\nMásodik ŐŰ sor ") + QString(40000, QLatin1Char('x'));
    const TDateTime ts = EncodeDateTime(2026, 8, 5, 10, 30, 15, 250);
    ins.ParamByName(QStringLiteral("ID"))->SetAsInteger(1);
    ins.ParamByName(QStringLiteral("S"))->SetAsSmallInt(-12);
    ins.ParamByName(QStringLiteral("I"))->SetAsInteger(2000000000);
    ins.ParamByName(QStringLiteral("B"))->SetAsLargeInt(9000000000000000001LL);
    // NUMERIC(15,4) stores 391.2575 as the unscaled integer 3912575 (391.2575 × 10^4), which
    // BcdUnscaled reads back.
    ins.ParamByName(QStringLiteral("N"))->SetAsCurrency(391.2575);
    // Given as text, so all twelve digits reach the scale-6 column without passing through a
    // double; the unscaled result is 123456123456.
    ins.ParamByName(QStringLiteral("N6"))->SetAsString(QStringLiteral("123456.123456"));
    ins.ParamByName(QStringLiteral("F"))->SetAsFloat(1.5);
    // 0.1 + 0.2 is not exactly 0.3 in binary, so the exact comparison on read-back shows the
    // double passes through DOUBLE PRECISION bit for bit.
    ins.ParamByName(QStringLiteral("D"))->SetAsFloat(0.1 + 0.2);
    ins.ParamByName(QStringLiteral("DT"))->SetAsDate(EncodeDate(2026, 8, 5));
    ins.ParamByName(QStringLiteral("TM"))->SetAsTime(EncodeTime(23, 59, 58, 123));
    ins.ParamByName(QStringLiteral("TS"))->SetAsDateTime(ts);
    ins.ParamByName(QStringLiteral("C"))->SetAsString(QStringLiteral("ab"));
    // The VARCHAR keeps its two trailing spaces. The CHAR(10) column C, by contrast, is padded by
    // the server and read back as plain "ab".
    ins.ParamByName(QStringLiteral("V"))->SetAsString(QStringLiteral("trailing  "));
    ins.ParamByName(QStringLiteral("U"))->SetAsString(QStringLiteral("őŰ"));
    ins.ParamByName(QStringLiteral("MEMO"))->SetAsMemo(memo);
    ins.ParamByName(QStringLiteral("MEMOU"))->SetAsMemo(QStringLiteral("Árvíztűrő tükörfúrógép"));
    ins.ParamByName(QStringLiteral("BIN"))->SetAsBlob(binary);
    ins.ParamByName(QStringLiteral("BOOL"))->SetAsBoolean(true);
    ins.Execute(tr);
    EXPECT_EQ(ins.RowsAffected(), 1);
    // A row of nulls through the same prepared statement.
    for (int i = 0; i < ins.Params().Count(); ++i)
        ins.Params()[i]->Clear();
    // ID is NOT NULL, so it is the only parameter given a value.
    ins.ParamByName(QStringLiteral("ID"))->SetAsInteger(2);
    ins.Execute(tr);
    EXPECT_EQ(ins.RowsAffected(), 1);
    tr.Commit();

    tr.Start();
    TFbStatement q(*att);
    q.SetSql(QStringLiteral("SELECT * FROM ALLTYPES ORDER BY ID"));
    q.Open(tr);
    ASSERT_FALSE(q.Eof());
    // Types are compared through FieldTypeName, so a failure prints readable names. Both NUMERIC
    // columns map to ftBCD, FLOAT and DOUBLE PRECISION both to ftFloat, and CHAR to ftFixedChar
    // while VARCHAR gives ftString.
    struct Expect { const char *name; TFieldType type; };
    const Expect types[] = {{"ID", ftInteger}, {"S", ftSmallint}, {"I", ftInteger}, {"B", ftLargeint},
                            {"N", ftBCD}, {"N6", ftBCD}, {"F", ftFloat}, {"D", ftFloat}, {"DT", ftDate},
                            {"TM", ftTime}, {"TS", ftDateTime}, {"C", ftFixedChar}, {"V", ftString},
                            {"U", ftString}, {"MEMO", ftMemo}, {"MEMOU", ftMemo}, {"BIN", ftBlob}, {"BOOL", ftBoolean}};
    for (const Expect &e : types)
        EXPECT_EQ(FieldTypeName(q.FieldByName(QString::fromLatin1(e.name))->DataType()),
                  FieldTypeName(e.type)) << e.name;
    // For C, Size is the declared length 10; for N it is the scale 4, not the precision.
    EXPECT_EQ(q.FieldByName(QStringLiteral("C"))->Size(), 10);
    EXPECT_EQ(q.FieldByName(QStringLiteral("N"))->Size(), 4);
    EXPECT_EQ(q.FieldByName(QStringLiteral("V"))->OriginTable(), QStringLiteral("ALLTYPES"));
    EXPECT_TRUE(q.FieldByName(QStringLiteral("ID"))->Required());

    EXPECT_EQ(q.FieldByName(QStringLiteral("S"))->AsInteger(), -12);
    // The variant type follows the column: SMALLINT surfaces as SmallInt, NUMERIC(15,4) as
    // Currency.
    EXPECT_EQ(q.FieldByName(QStringLiteral("S"))->AsVariant().VarType(), TVarType::SmallInt);
    EXPECT_EQ(q.FieldByName(QStringLiteral("I"))->AsInteger(), 2000000000);
    EXPECT_EQ(q.FieldByName(QStringLiteral("B"))->AsLargeInt(), 9000000000000000001LL);
    EXPECT_EQ(q.FieldByName(QStringLiteral("N"))->BcdUnscaled(), 3912575);
    EXPECT_EQ(q.FieldByName(QStringLiteral("N"))->AsVariant().VarType(), TVarType::Currency);
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("N"))->AsFloat(), 391.2575);
    EXPECT_EQ(q.FieldByName(QStringLiteral("N6"))->BcdUnscaled(), 123456123456LL);
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("F"))->AsFloat(), 1.5);
    EXPECT_EQ(q.FieldByName(QStringLiteral("D"))->AsFloat(), 0.1 + 0.2);
    EXPECT_EQ(q.FieldByName(QStringLiteral("DT"))->AsDateTime(), EncodeDate(2026, 8, 5));
    // TIME and TIMESTAMP are compared within a tolerance, while DATE is compared exactly.
    EXPECT_NEAR(q.FieldByName(QStringLiteral("TM"))->AsDateTime(), EncodeTime(23, 59, 58, 123), 1e-9);
    EXPECT_NEAR(q.FieldByName(QStringLiteral("TS"))->AsDateTime(), ts, 1e-9);
    EXPECT_EQ(q.FieldByName(QStringLiteral("C"))->AsString(), QStringLiteral("ab"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("V"))->AsString(), QStringLiteral("trailing  "));
    EXPECT_EQ(q.FieldByName(QStringLiteral("U"))->AsString(), QStringLiteral("őŰ"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("MEMO"))->AsString(), memo);
    EXPECT_EQ(q.FieldByName(QStringLiteral("MEMOU"))->AsString(), QStringLiteral("Árvíztűrő tükörfúrógép"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("BIN"))->AsBytes(), binary);
    EXPECT_TRUE(q.FieldByName(QStringLiteral("BOOL"))->AsBoolean());

    // The server converted the UTF8 columns' text, it did not store WIN1250 bytes.
    TFbStatement octets(*att);
    // A second cursor opens in the same transaction while q is still positioned on row 1.
    octets.SetSql(QStringLiteral("SELECT OCTET_LENGTH(U), OCTET_LENGTH(MEMOU) FROM ALLTYPES WHERE ID = 1"));
    octets.Open(tr);
    // "őŰ" is two letters of two UTF-8 bytes each, giving 4. The MEMOU text has 22 letters, 9 of
    // them accented, giving 22 + 9 = 31 bytes.
    EXPECT_EQ(octets.Fields()[0]->AsInteger(), 4);
    EXPECT_EQ(octets.Fields()[1]->AsInteger(), 31);
    octets.Close();

    q.Next();
    ASSERT_FALSE(q.Eof());
    // Starts at 1 to skip ID, the only column given a value in row 2. Every other column must
    // report null and read as an empty string.
    for (int i = 1; i < q.Fields().Count(); ++i) {
        EXPECT_TRUE(q.Fields()[i]->IsNull()) << q.Fields()[i]->FieldName().toStdString();
        EXPECT_EQ(q.Fields()[i]->AsString(), QString());
    }
    q.Next();
    // Exactly two rows were inserted, so a third Next reaches Eof.
    EXPECT_TRUE(q.Eof());
    q.Close();
    tr.Commit();
}

// Separators and the date pattern are set explicitly after the guard, so AsString must follow
// these settings: dots in dates and a comma as decimal separator.
TEST_F(FbClient, TextFormsFollowTheFormatSettings)
{
    TFormatSettingsGuard guard(TFormatSettings::Hungarian());
    FormatSettings.ShortDateFormat = QStringLiteral("yyyy.MM.dd");
    FormatSettings.DateSeparator = QLatin1Char('.');
    FormatSettings.DecimalSeparator = QLatin1Char(',');
    TFbTransaction tr(*att);
    // A SELECT from RDB$DATABASE needs no write access.
    tr.Options().ReadOnly = true;
    tr.Start();
    TFbStatement q(*att);
    q.SetSql(QStringLiteral("SELECT CAST('2026.08.05' AS DATE) AS D, CAST('2026.08.05' AS TIMESTAMP) AS TS0, "
                            "CAST('2026.08.05 10:30:00' AS TIMESTAMP) AS TS, CAST(2.5 AS DOUBLE PRECISION) AS F, "
                            "CAST(1.25 AS NUMERIC(15,4)) AS N, TRUE AS B FROM RDB$DATABASE"));
    q.Open(tr);
    EXPECT_EQ(q.FieldByName(QStringLiteral("D"))->AsString(), QStringLiteral("2026.08.05"));
    // A timestamp at midnight prints as the date alone. For TS only the first 16 characters are
    // compared, so how seconds are shown does not matter.
    EXPECT_EQ(q.FieldByName(QStringLiteral("TS0"))->AsString(), QStringLiteral("2026.08.05"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("TS"))->AsString().left(16), QStringLiteral("2026.08.05 10:30"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("F"))->AsString(), QStringLiteral("2,5"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("F"))->AsInteger(), 2);  // halves to even
    EXPECT_EQ(q.FieldByName(QStringLiteral("N"))->AsString(), QStringLiteral("1,25"));
    // A boolean's text form is "True", not the SQL TRUE.
    EXPECT_EQ(q.FieldByName(QStringLiteral("B"))->AsString(), QStringLiteral("True"));
    q.Close();
    tr.Commit();
}

TEST_F(FbClient, Win1250AccentsBothWays)
{
    const QString accents = QStringLiteral("őűŐŰáé");
    TFbTransaction tr(*att);
    tr.Start();
    TFbStatement ins(*att);
    // UPDATE OR INSERT keyed on KOD lets the test run again: a later run updates the 'HUN' row
    // instead of failing on a duplicate.
    ins.SetSql(QStringLiteral("UPDATE OR INSERT INTO DEVIZA (KOD, NEV, TIZ) VALUES ('HUN', :nev, 2) MATCHING (KOD)"));
    ins.ParamByName(QStringLiteral("nev"))->SetAsString(accents);
    ins.Execute(tr);
    tr.Commit();

    tr.Start();
    TFbStatement q(*att);
    // The literal in the statement text travels in WIN1250 as well.
    q.SetSql(QStringLiteral("SELECT NEV, OCTET_LENGTH(NEV) AS BYTES, NEV = 'őűŐŰáé' AS SAME FROM DEVIZA WHERE KOD = :k"));
    q.ParamByName(QStringLiteral("k"))->SetAsString(QStringLiteral("HUN"));
    q.Open(tr);
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldByName(QStringLiteral("NEV"))->AsString(), accents);
    EXPECT_EQ(q.FieldByName(QStringLiteral("BYTES"))->AsInteger(), 6);  // one byte a letter in WIN1250
    // SAME is true only if the literal in the statement text and the stored parameter value went
    // through the same conversion.
    EXPECT_TRUE(q.FieldByName(QStringLiteral("SAME"))->AsBoolean());
    q.Close();
    tr.Commit();
}

TEST_F(FbClient, TextTooLongForTheMessageIsRefusedNotCut)
{
    // A plain CREATE, so only this test may create LONGTEXT in the shared database.
    Exec(QStringLiteral("CREATE TABLE LONGTEXT (ID INTEGER, T VARCHAR(8000), M BLOB SUB_TYPE 1)"));
    TFbTransaction tr(*att);
    tr.Start();
    TFbStatement ins(*att);
    ins.SetSql(QStringLiteral("INSERT INTO LONGTEXT (ID, T) VALUES (:id, :t)"));
    // Both lengths exceed 65536 characters, far past VARCHAR(8000). Each must raise EDatabaseError
    // instead of storing a shortened value, and id carries the length so the failing case can be
    // identified.
    for (int length : {65537, 70000}) {
        ins.ParamByName(QStringLiteral("id"))->SetAsInteger(length);
        ins.ParamByName(QStringLiteral("t"))->SetAsString(QString(length, QLatin1Char('x')));
        EXPECT_THROW(ins.Execute(tr), EDatabaseError) << length;
    }
    // A blob column takes any length.
    TFbStatement memo(*att);
    memo.SetSql(QStringLiteral("INSERT INTO LONGTEXT (ID, M) VALUES (1, :m)"));
    // The same length of text goes into the blob column through SetAsString and is accepted.
    memo.ParamByName(QStringLiteral("m"))->SetAsString(QString(70000, QLatin1Char('y')));
    memo.Execute(tr);
    EXPECT_EQ(memo.RowsAffected(), 1);
    TFbStatement q(*att);
    q.SetSql(QStringLiteral("SELECT COUNT(*), MAX(CHAR_LENGTH(M)) FROM LONGTEXT"));
    q.Open(tr);
    EXPECT_EQ(q.Fields()[0]->AsInteger(), 1);
    // CHAR_LENGTH of 70000 shows the blob was stored whole.
    EXPECT_EQ(q.Fields()[1]->AsInteger(), 70000);
    q.Close();
    // Rollback discards the inserted row, but the table stays because Exec committed its creation.
    tr.Rollback();
}

TEST_F(FbClient, OnePreparedStatementRunsManyTimesInChosenTransactions)
{
    Exec(QStringLiteral("DELETE FROM ARFOLYAM WHERE BANK = 'TST'"));
    TFbStatement ins(*att);
    ins.SetSql(QStringLiteral("INSERT INTO ARFOLYAM (DAT, BANK, DKOD, DKKOD, ELAD, VESZ, KOZEP) "
                              "VALUES (:DAT, 'TST', :DKOD, 'HUF', :R, :R, :R)"));
    // :DAT, :DKOD and the thrice-used :R each count once, giving 3.
    EXPECT_EQ(ins.Params().Count(), 3);
    TFbTransaction first(*att), second(*att);
    first.Start();
    second.Start();
    const char *codes[] = {"EUR", "USD", "GBP", "CHF"};
    for (int i = 0; i < 4; ++i) {
        ins.ParamByName(QStringLiteral("DAT"))->SetAsDateTime(EncodeDate(2026, 8, 5));
        ins.ParamByName(QStringLiteral("DKOD"))->SetAsString(QString::fromLatin1(codes[i]));
        ins.ParamByName(QStringLiteral("R"))->SetAsFloat(100.5 + i);
        // Even i run in first (EUR, GBP) and odd i in second (USD, CHF). Rolling second back
        // leaves EUR = 100.5 + 0 and GBP = 100.5 + 2, as checked below.
        ins.Execute(i % 2 ? second : first);
        EXPECT_EQ(ins.RowsAffected(), 1);
        // The statement stays prepared while moving between transactions.
        EXPECT_TRUE(ins.Prepared());
    }
    first.Commit();
    second.Rollback();

    TFbTransaction tr(*att);
    tr.Start();
    TFbStatement q(*att);
    q.SetSql(QStringLiteral("SELECT DKOD, KOZEP FROM ARFOLYAM WHERE BANK = 'TST' ORDER BY DKOD"));
    q.Open(tr);
    QStringList seen;
    for (; !q.Eof(); q.Next())
        seen << q.FieldByName(QStringLiteral("DKOD"))->AsString() + QLatin1Char('=') +
                    QString::number(q.FieldByName(QStringLiteral("KOZEP"))->AsFloat());
    EXPECT_EQ(seen, (QStringList{QStringLiteral("EUR=100.5"), QStringLiteral("GBP=102.5")}));
    q.Close();

    TFbStatement del(*att);
    del.SetSql(QStringLiteral("DELETE FROM ARFOLYAM WHERE BANK = 'TST'"));
    del.Execute(tr);
    // Only the two rows committed through first exist to delete.
    EXPECT_EQ(del.RowsAffected(), 2);
    tr.Commit();
}

TEST_F(FbClient, NamedParameterTwiceAndExecuteBlock)
{
    TFbTransaction tr(*att);
    tr.Start();
    TFbStatement q(*att);
    // :c and :C name the same parameter, and :ignored lies in a line comment that the trailing
    // newline ends, so the count is 1.
    q.SetSql(QStringLiteral("SELECT COUNT(*) AS N FROM ARFOLYAM WHERE DKOD = :c OR DKKOD = :C -- :ignored\n"));
    ASSERT_EQ(q.Params().Count(), 1);
    q.ParamByName(QStringLiteral("C"))->SetAsString(QStringLiteral("HUF"));
    q.Open(tr);
    // Relies on the loaded data holding one matching row, and on other tests removing the HUF rows
    // they add.
    EXPECT_EQ(q.FieldByName(QStringLiteral("N"))->AsInteger(), 1);
    q.Close();

    TFbStatement block(*att);
    block.SetSql(QStringLiteral("EXECUTE BLOCK (X INTEGER = :X) RETURNS (Y INTEGER) AS DECLARE Z INTEGER; "
                                "BEGIN Z = :X * 2; Y = :Z; SUSPEND; END"));
    // Only :X in the header is a parameter; :X and :Z in the body are the block's own variables.
    // With X = 21, Y is 21 × 2 = 42.
    ASSERT_EQ(block.Params().Count(), 1);
    block.ParamByName(QStringLiteral("X"))->SetAsInteger(21);
    block.Open(tr);
    ASSERT_FALSE(block.Eof());
    EXPECT_EQ(block.FieldByName(QStringLiteral("Y"))->AsInteger(), 42);
    block.Close();
    tr.Commit();
}

TEST_F(FbClient, TwoTransactionsAtOnceWithReadCommittedVisibility)
{
    Exec(QStringLiteral("DELETE FROM VHELY WHERE KOD = 'VIS'"));
    TFbTransaction writer(*att), reader(*att);
    // The reader is read-only, which the second half relies on.
    reader.Options().ReadOnly = true;
    writer.Start();
    reader.Start();
    TFbStatement ins(*att), count(*att);
    ins.SetSql(QStringLiteral("INSERT INTO VHELY (KOD, NEV) VALUES ('VIS', 'x')"));
    count.SetSql(QStringLiteral("SELECT COUNT(*) FROM VHELY WHERE KOD = 'VIS'"));
    ins.Execute(writer);
    // Each call opens and closes the cursor, so every count is a fresh read in reader.
    auto seen = [&] {
        count.Open(reader);
        const int n = count.Fields()[0]->AsInteger();
        count.Close();
        return n;
    };
    // The insert is not yet committed, so reader sees nothing.
    EXPECT_EQ(seen(), 0);
    writer.Commit();
    EXPECT_TRUE(reader.Active());
    // After writer commits, the still-active reader sees the row at once: read-committed
    // visibility.
    EXPECT_EQ(seen(), 1);
    reader.Commit();

    // A read-only transaction refuses to write.
    reader.Start();
    TFbStatement del(*att);
    del.SetSql(QStringLiteral("DELETE FROM VHELY WHERE KOD = 'VIS'"));
    EXPECT_THROW(del.Execute(reader), EDatabaseError);
    reader.Rollback();
    // Cleanup goes through Exec because reader cannot write.
    Exec(QStringLiteral("DELETE FROM VHELY WHERE KOD = 'VIS'"));
}

TEST_F(FbClient, NestedStartsAreSavePoints)
{
    // Clears rows a failed earlier run may have left, since KOD values must be new for the
    // inserts.
    Exec(QStringLiteral("DELETE FROM VHELY WHERE KOD IN ('SP1', 'SP2', 'SP3')"));
    TFbTransaction tr(*att);
    TFbStatement ins(*att);
    ins.SetSql(QStringLiteral("INSERT INTO VHELY (KOD, NEV) VALUES (:k, 'sp')"));
    auto insert = [&](const char *k) {
        ins.ParamByName(QStringLiteral("k"))->SetAsString(QString::fromLatin1(k));
        ins.Execute(tr);
    };
    tr.Start();
    insert("SP1");
    // A Start on an active transaction opens a save point instead of a second transaction, and
    // NestingLevel counts it.
    tr.Start();
    EXPECT_EQ(tr.NestingLevel(), 1);
    insert("SP2");
    tr.Rollback();  // back to the save point: SP2 goes
    EXPECT_TRUE(tr.Active());
    tr.Start();
    insert("SP3");
    tr.Commit();  // releases the save point: SP3 stays
    EXPECT_EQ(tr.NestingLevel(), 0);
    // This Commit, back at level 0, ends the transaction itself.
    tr.Commit();
    EXPECT_FALSE(tr.Active());

    tr.Start();
    TFbStatement q(*att);
    q.SetSql(QStringLiteral("SELECT LIST(KOD, ',') FROM (SELECT KOD FROM VHELY WHERE NEV = 'sp' ORDER BY KOD)"));
    q.Open(tr);
    // LIST over the ordered subquery gives the surviving codes in order: SP1 from the outer level
    // and SP3 from the released save point.
    EXPECT_EQ(q.Fields()[0]->AsString(), QStringLiteral("SP1,SP3"));
    q.Close();
    tr.Rollback();
    Exec(QStringLiteral("DELETE FROM VHELY WHERE NEV = 'sp'"));
}

// Without Wait set, b's update of rows that a has changed fails at once instead of blocking; the
// elapsed bound of 2000 ms checks that.
TEST_F(FbClient, NoWaitLockConflictRaisesAtOnce)
{
    TFbTransaction a(*att), b(*att);
    a.Start();
    b.Start();
    TFbStatement upd(*att);
    // With no WHERE, every LOCKEVENT row is updated, so the second execution is sure to collide
    // with the first.
    upd.SetSql(QStringLiteral("UPDATE LOCKEVENT SET EVENTCOUNTER = EVENTCOUNTER + 1"));
    upd.Execute(a);
    QElapsedTimer timer;
    timer.start();
    try {
        upd.Execute(b);
        FAIL() << "no lock conflict";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("update conflicts with concurrent update"))) << e.Message().toStdString();
        EXPECT_EQ(e.SqlCode(), -913);
    }
    EXPECT_LT(timer.elapsed(), 2000);
    b.Rollback();
    a.Rollback();
}

TEST_F(FbClient, ErrorsCarryTheServersTextAndCodes)
{
    TFbTransaction tr(*att);
    tr.Start();
    struct Case { const char *sql; const char *param; const char *value; const char *text; int sqlCode; };
    // Each case names the server text expected inside the message and its SQL code. An empty
    // string cast to INTEGER fails conversion, TOOLONG overflows KOD, SELEKT fails to parse, and
    // the last names an unknown table.
    const Case cases[] = {
        {"SELECT * FROM VHELY WHERE KOD = CAST(:v AS INTEGER)", "v", "", "conversion error from string \"\"", -303},
        {"UPDATE LOCKEVENT SET APPID = :v WHERE 1 = 0", "v", "", "conversion error from string \"\"", -303},
        {"INSERT INTO VHELY (KOD, NEV) VALUES (:v, 'x')", "v", "TOOLONG",
         "arithmetic exception, numeric overflow, or string truncation\n-string right truncation", -303},
        {"SELEKT 1 FROM RDB$DATABASE", nullptr, nullptr, "Token unknown", -104},
        {"SELECT * FROM NO_SUCH_TABLE", nullptr, nullptr, "Table unknown\n-NO_SUCH_TABLE", -204},
    };
    for (const Case &c : cases) {
        // A new statement per case, so one failure leaves nothing prepared for the next.
        TFbStatement st(*att);
        st.SetSql(QString::fromLatin1(c.sql));
        try {
            if (c.param)
                st.ParamByName(QString::fromLatin1(c.param))->SetAsString(QString::fromLatin1(c.value));
            // Statements beginning "SEL" are opened, so the misspelt SELEKT reaches the server
            // through Open as well.
            if (QString::fromLatin1(c.sql).startsWith(QLatin1String("SEL")))
                st.Open(tr);
            else
                st.Execute(tr);
            // ADD_FAILURE instead of FAIL, so the remaining cases still run.
            ADD_FAILURE() << "no error for " << c.sql;
        } catch (const EDatabaseError &e) {
            EXPECT_TRUE(e.Message().contains(QString::fromLatin1(c.text))) << c.sql << "\n" << e.Message().toStdString();
            EXPECT_EQ(e.SqlCode(), c.sqlCode) << c.sql;
            // Besides the SQL code, the error must carry a nonzero error code.
            EXPECT_NE(e.ErrorCode(), 0) << c.sql;
        }
    }
    tr.Rollback();
}

TEST_F(FbClient, ColumnsOfUnsupportedTypesAreRefusedWhenDescribed)
{
    // RECREATE so the test can run again against an existing table.
    Exec(QStringLiteral("RECREATE TABLE WITHARRAY (ID INTEGER, A INTEGER[3])"));
    TFbTransaction tr(*att);
    tr.Start();
    TFbStatement q(*att);
    q.SetSql(QStringLiteral("SELECT ID, A FROM WITHARRAY"));
    try {
        q.Open(tr);
        FAIL() << "an array column was described";
    } catch (const EDatabaseError &e) {
        // Opening must fail while the columns are described, with the exact message naming the
        // column and its type.
        EXPECT_EQ(e.Message(), QStringLiteral("Unsupported type: column A is of ARRAY"));
    }
    // The refused statement must not be left prepared.
    EXPECT_FALSE(q.Prepared());
    tr.Rollback();
}

TEST_F(FbClient, DisconnectClosesCursorsAndCommitsOpenTransactions)
{
    Exec(QStringLiteral("DELETE FROM VHELY WHERE KOD = 'DISC'"));
    {
        // Objects live in this block, so their destructors run after Detach has already ended
        // them.
        TFbTransaction tr(*att), reader(*att);
        tr.Start();
        reader.Start();
        TFbStatement ins(*att), q(*att);
        ins.SetSql(QStringLiteral("INSERT INTO VHELY (KOD, NEV) VALUES ('DISC', 'kept')"));
        ins.Execute(tr);
        q.SetSql(QStringLiteral("SELECT KOD FROM VHELY"));
        q.Open(reader);
        EXPECT_TRUE(q.Active());
        // Detach ends the open transactions, the cursor and the preparations together, as the
        // checks below show.
        att->Detach();
        EXPECT_FALSE(att->Connected());
        EXPECT_FALSE(tr.Active());
        EXPECT_FALSE(reader.Active());
        EXPECT_FALSE(q.Active());
        EXPECT_FALSE(ins.Prepared());
    }
    // The same att is attached again, so TearDown's Detach still applies.
    att->Attach(db->ConnectionParams());
    TFbTransaction tr(*att);
    tr.Start();
    TFbStatement q(*att);
    q.SetSql(QStringLiteral("SELECT NEV FROM VHELY WHERE KOD = 'DISC'"));
    q.Open(tr);
    ASSERT_FALSE(q.Eof());
    // Reading 'kept' after re-attaching shows that Detach committed tr's insert instead of rolling
    // it back.
    EXPECT_EQ(q.Fields()[0]->AsString(), QStringLiteral("kept"));
    q.Close();
    tr.Commit();
    Exec(QStringLiteral("DELETE FROM VHELY WHERE KOD = 'DISC'"));
}

// Waiting for another attachment's lock (one attachment's own would be a deadlock at once).
TEST_F(FbClient, AWaitingLockEndsAfterItsTimeout)
{
    TFbAttachment other;
    other.Attach(db->ConnectionParams());
    TFbTransaction a(*att), b(other);
    // b waits for locks, bounded by LockTimeout. The elapsed-time checks require a real wait of at
    // least 900 ms that still ends well before 5000 ms.
    b.Options().Wait = true;
    b.Options().LockTimeout = 2;
    a.Start();
    b.Start();
    TFbStatement upd(*att), waiting(other);
    upd.SetSql(QStringLiteral("UPDATE LOCKEVENT SET EVENTCOUNTER = EVENTCOUNTER + 1"));
    // Copies the text, so both attachments run the same statement.
    waiting.SetSql(upd.Sql());
    upd.Execute(a);
    QElapsedTimer timer;
    timer.start();
    try {
        waiting.Execute(b);
        FAIL() << "no lock time-out";
    } catch (const EDatabaseError &e) {
        // A record's lock wait that times out is reported as a deadlock.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("deadlock"))) << e.Message().toStdString();
        EXPECT_EQ(e.SqlCode(), -913);
    }
    EXPECT_GE(timer.elapsed(), 900);
    EXPECT_LT(timer.elapsed(), 5000);
    b.Rollback();
    a.Rollback();
}

TEST_F(FbClient, AttachParameters)
{
    // A user of the fixture, attaching with a Server and Port given apart from the path.
    db->CreateUser(QStringLiteral("ZV_CLERK"), QStringLiteral("it's s3cret"));
    {
        TFbAttachment clerk;
        // Server, Port and Database are given as separate items instead of one connection string.
        clerk.Attach({QStringLiteral("Server=") + db->Server().Host, QStringLiteral("Port=") + db->Server().Port,
                      QStringLiteral("Database=") + db->FilePath(), QStringLiteral("User_Name=ZV_CLERK"),
                      QStringLiteral("Password=it's s3cret"), QStringLiteral("CharacterSet=WIN1250")});
        TFbTransaction tr(clerk);
        tr.Start();
        TFbStatement q(clerk);
        q.SetSql(QStringLiteral("SELECT CURRENT_USER, (SELECT COUNT(*) FROM VHELY) FROM RDB$DATABASE"));
        q.Open(tr);
        EXPECT_EQ(q.Fields()[0]->AsString(), QStringLiteral("ZV_CLERK"));
        EXPECT_GT(q.Fields()[1]->AsInteger(), 0);
        q.Close();
        tr.Commit();
        // Detached inside the block, before clerk is destroyed.
        clerk.Detach();
    }

    // The configuration item of the 4.0 connections is accepted by the client.
    TFbAttachment other;
    QStringList params = db->ConnectionParams();
    // The extra items are only required to be accepted by Attach.
    params << QStringLiteral("IBAdvanced=Config=WireCompression=false") << QStringLiteral("OpenMode=Open");
    other.Attach(params);
    EXPECT_EQ(other.CharacterSet(), QStringLiteral("WIN1250"));
    EXPECT_TRUE(other.ServerVersion().startsWith(QLatin1String("3.")));
    other.Detach();

    TFbAttachment bad;
    QStringList wrong = db->ConnectionParams();
    // The anchored pattern replaces only the Password item.
    wrong.replaceInStrings(QRegularExpression(QStringLiteral("^Password=.*")), QStringLiteral("Password=wrong"));
    try {
        bad.Attach(wrong);
        FAIL() << "attached with a wrong password";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("password"))) << e.Message().toStdString();
        // The refusal must name the password problem without echoing the real password.
        EXPECT_FALSE(e.Message().contains(db->Server().Password));
    }
    QStringList create = db->ConnectionParams();
    create << QStringLiteral("OpenMode=Create");
    // Create mode on a database file that already exists must fail.
    EXPECT_THROW(bad.Attach(create), EDatabaseError);
    QStringList missing = db->ConnectionParams();
    // Points to a file that does not exist; the check after it ensures the failed attach created
    // no file there.
    missing.replaceInStrings(QStringLiteral("fbclient.fdb"), QStringLiteral("missing.fdb"));
    EXPECT_THROW(bad.Attach(missing), EDatabaseError);
    EXPECT_FALSE(QFile::exists(QString(db->FilePath()).replace(QStringLiteral("fbclient.fdb"), QStringLiteral("missing.fdb"))));
}

// A server that takes the connection and never answers is given up after the
// connect timeout, not after the client's default of minutes.
TEST_F(FbClient, ConnectTimeoutBoundsASilentServer)
{
    // Accepts connections but never answers, so only the timeout can end Attach.
    TNeverAnsweringServer silent;
    QStringList params = db->ConnectionParams();
    // Database is rewritten to host/port:path form so the client dials the silent port.
    params.replaceInStrings(QRegularExpression(QStringLiteral("^Database=.*")),
                            QStringLiteral("Database=127.0.0.1/%1:%2").arg(silent.Port()).arg(db->FilePath()));
    params << QStringLiteral("ConnectTimeout=1");
    QElapsedTimer timer;
    timer.start();
    TFbAttachment never;
    EXPECT_THROW(never.Attach(params), EDatabaseError);
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_FALSE(never.Connected());
    // last() is the ConnectTimeout item appended above; a value that is not a number must be
    // refused.
    params.last() = QStringLiteral("ConnectTimeout=soon");
    EXPECT_THROW(never.Attach(params), EDatabaseError);
}

// Folder names in any letters: the file name reaches the server in UTF-8 whatever
// the attachment's character set (Hungarian letters, and one outside code page 1250).
TEST(FbClientPaths, DatabaseUnderAFolderWithAccentedLetters)
{
    // A plain TEST without the fixture, so it checks for the server itself and builds its own
    // database.
    ZV_REQUIRE_FIREBIRD();
    const QString folder = QStringLiteral("árvíztűrő tükörfúrógép ñ");
    TFbTestDatabase accented(QStringLiteral("zorvant"), 2022, folder);  // created, and dropped at the end
    ASSERT_TRUE(accented.FilePath().contains(folder));
    TFbAttachment cp1250;
    // Attaching with WIN1250 must reach the file even though its path holds a letter outside that
    // code page.
    cp1250.Attach(accented.ConnectionParams(QStringLiteral("WIN1250")));
    cp1250.Detach();
    TFbAttachment utf8;
    utf8.Attach(accented.ConnectionParams(QStringLiteral("UTF8")));
    TFbTransaction tr(utf8);
    tr.Options().ReadOnly = true;
    tr.Start();
    TFbStatement q(utf8);
    q.SetSql(QStringLiteral("SELECT MON$DATABASE_NAME FROM MON$DATABASE"));
    q.Open(tr);
    // Through the UTF8 attachment, the server's own record of the file name must equal FilePath
    // exactly.
    EXPECT_EQ(q.Fields()[0]->AsString(), accented.FilePath());
    q.Close();
    tr.Commit();
    utf8.Detach();
}

// Each request the caller makes is one exchange with the server and nothing more:
// counted on the wire through a relay.
TEST_F(FbClient, RoundTripsAreTheOnesAskedFor)
{
    // The relay forwards to the server's port and counts request-and-answer exchanges.
    TRoundTripRelay relay(static_cast<quint16>(db->Server().Port.toUInt()));
    QStringList params = db->ConnectionParams();
    params.replaceInStrings(QRegularExpression(QStringLiteral("^Database=.*")),
                            QStringLiteral("Database=") + relay.DatabaseName(db->FilePath()));
    TFbAttachment viaRelay;
    viaRelay.Attach(params);
    // Cleanup runs on the fixture's attachment, outside the relay, so it adds no round trips.
    Exec(QStringLiteral("DELETE FROM ARFOLYAM WHERE BANK = 'RTT'"));
    constexpr int kRows = 20;
    auto bind = [](TFbStatement &ins, int i) {
        ins.ParamByName(QStringLiteral("DAT"))->SetAsDateTime(EncodeDate(2001, 1, 1) + i);
        ins.ParamByName(QStringLiteral("R"))->SetAsFloat(300.25 + i);
    };
    TFbTransaction tr(viaRelay);
    TFbStatement ins(viaRelay);
    ins.SetSql(QStringLiteral("INSERT INTO ARFOLYAM (DAT, BANK, DKOD, DKKOD, KOZEP) VALUES (:DAT, 'RTT', 'EUR', 'HUF', :R)"));

    // Prepared inserts in one transaction: one round trip per row.
    tr.Start();
    // Prepared before Reset, so the prepare's own exchange is not counted.
    ins.Prepare(&tr);
    relay.Reset();
    for (int i = 0; i < kRows; ++i) {
        bind(ins, i);
        ins.Execute(tr);
    }
    // 20 executions, one round trip each: 20.
    EXPECT_EQ(relay.RoundTrips(), kRows);
    // The count of changed rows costs one more, only when it is read.
    relay.Reset();
    EXPECT_EQ(ins.RowsAffected(), 1);
    EXPECT_EQ(ins.RowsAffected(), 1);
    // The second read of RowsAffected is served without asking the server again.
    EXPECT_EQ(relay.RoundTrips(), 1);
    tr.Commit();

    // One commit per row: start, insert, commit.
    relay.Reset();
    for (int i = kRows; i < 2 * kRows; ++i) {
        tr.Start();
        bind(ins, i);
        ins.Execute(tr);
        tr.Commit();
    }
    // Start, Execute and Commit each cost one round trip: 3 × 20 = 60.
    EXPECT_EQ(relay.RoundTrips(), 3 * kRows);

    // A count read after its transaction ended is still the execution's own.
    TFbStatement del(viaRelay);
    del.SetSql(QStringLiteral("DELETE FROM ARFOLYAM WHERE BANK = 'RTT'"));
    tr.Start();
    del.Execute(tr);
    tr.Commit();
    // Both loops inserted 20 rows each, so the count is 2 × 20 = 40.
    EXPECT_EQ(del.RowsAffected(), 2 * kRows);
    viaRelay.Detach();
}

} // namespace
