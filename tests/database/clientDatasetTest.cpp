// The cached dataset without a server: packets, editing, the required check that
// takes an empty string for a missing value, and the small routines.
#include "tests/database/memoryDataSet.h"

#include "platform/rtl/rtlResStrings.h"

#include <gtest/gtest.h>

namespace {

class ClientDatasetTest : public ::testing::Test
{
protected:
    // A and B are created with the fourth argument true and are the fields the required check
    // applies to; C is created without it. Twelve rows hold A from 1 to 12, B with three trailing
    // blanks, and C null.
    void SetUp() override
    {
        ds.Source.AddColumn(QStringLiteral("A"), ftInteger, 0, true);
        ds.Source.AddColumn(QStringLiteral("B"), ftString, 10, true);
        ds.Source.AddColumn(QStringLiteral("C"), ftString, 10);
        for (int i = 1; i <= 12; ++i)
            ds.Source.AddRow({TVariant::FromInteger(i), TVariant::FromString(QStringLiteral("b%1   ").arg(i)),
                              TVariant::Null()});
    }
    TMemoryClientDataset ds;
};

TEST_F(ClientDatasetTest, FetchesFivePerPacketAndCountsFetchedRows)
{
    // Rows arrive five per packet. After Open only the first packet is counted, and walking to Eof
    // pulls in the remaining packets until the count reaches twelve.
    EXPECT_EQ(ds.PacketRecords(), 5);
    // Before Open there is no current record, so RecNo is 0.
    EXPECT_EQ(ds.GetRecNo(), 0);
    EXPECT_EQ(ds.getStateStr(), QStringLiteral("dsInactive"));
    ds.Open();
    EXPECT_EQ(ds.getStateStr(), QStringLiteral("dsBrowse"));
    EXPECT_EQ(ds.GetRecordCount(), 5);
    int rows = 0;
    while (!ds.Eof()) {
        ++rows;
        ds.Next();
    }
    EXPECT_EQ(rows, 12);
    EXPECT_EQ(ds.GetRecordCount(), 12);
    // Record numbers are one-based, so after the walk the cursor is on record 12 of 12.
    EXPECT_EQ(ds.GetRecNo(), 12);
    ds.SetRecNo(3);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("A"))->AsInteger(), 3);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("B"))->AsString(), QStringLiteral("b3"));  // trailing blanks trimmed
    ds.SetRecNo(99);  // past the end: ignored
    EXPECT_EQ(ds.GetRecNo(), 3);
    ds.Prior();
    EXPECT_EQ(ds.GetRecNo(), 2);
}

TEST_F(ClientDatasetTest, FetchAllKeepsThePacketSize)
{
    ds.Open();
    // fetchAll loads the remaining seven rows without changing PacketRecords, after which
    // HasMoreRows is false.
    ds.fetchAll();
    EXPECT_EQ(ds.PacketRecords(), 5);
    EXPECT_EQ(ds.GetRecordCount(), 12);
    EXPECT_FALSE(ds.HasMoreRows());
}

TEST_F(ClientDatasetTest, EmptyStringOfRequiredFieldFailsUnlessOptedOut)
{
    ds.Open();
    ds.Edit();
    // An empty string makes B count as null, so Post fails the required check, raises
    // EDatabaseError, and leaves the dataset in dsEdit.
    ds.FieldByName(QStringLiteral("B"))->SetAsString(QString());
    EXPECT_TRUE(GetFieldIsNull(ds.FieldByName(QStringLiteral("B"))));
    try {
        ds.Post();
        FAIL() << "post went through";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Field 'B' must have a value"));
    }
    EXPECT_EQ(ds.State(), dsEdit);
    {
        // The platform's messages follow its table, which start-up turns Hungarian.
        struct TReset
        {
            // The destructor restores the default messages even when FAIL returns from the test
            // early, so later tests see the original texts.
            ~TReset() { ResetResourceStrings(); }
        } reset;
        // The %s in each replacement text receives the field name when the message is built.
        ChangeResourceString(rsFieldRequired, QString::fromUtf8("A(z) '%s' mezőt ki kell tölteni !"));
        ChangeResourceString(rsFieldNotFound, QString::fromUtf8(" A '%s' mező nem létezik"));
        try {
            ds.Post();
            FAIL() << "post went through";
        } catch (const EDatabaseError &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8("A(z) 'B' mezőt ki kell tölteni !"));
        }
        try {
            ds.FieldByName(QStringLiteral("NINCS"));
            FAIL() << "no such field";
        } catch (const EDatabaseError &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(" A 'NINCS' mező nem létezik"));
        }
    }
    // Cancel drops the edit, and reading B again gives the stored value with its trailing blanks
    // trimmed.
    ds.Cancel();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("B"))->AsString(), QStringLiteral("b1"));  // the store kept the row

    // Names in the opt-out list match without regard to case. Registering "b" lets B post an empty
    // string, which then stays empty and not null.
    ds.addfieldEmptyIsNotNull(QStringLiteral("b"));
    ds.Edit();
    ds.FieldByName(QStringLiteral("B"))->SetAsString(QString());
    ds.Post();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("B"))->AsString(), QString());
    EXPECT_FALSE(ds.FieldByName(QStringLiteral("B"))->IsNull());

    // After B is removed from the list, an empty string followed by a real value before Post takes
    // B off the null list again, so the required check passes.
    ds.RemovefieldEmptyIsNotNull(QStringLiteral("B"));
    ds.Edit();
    ds.FieldByName(QStringLiteral("B"))->SetAsString(QString());
    ds.FieldByName(QStringLiteral("B"))->SetAsString(QStringLiteral("x"));
    EXPECT_FALSE(ds.IsfieldInNullList(QStringLiteral("B")));
    ds.Post();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("B"))->AsString(), QStringLiteral("x"));
    // Not required: an empty string may stay.
    ds.Edit();
    ds.FieldByName(QStringLiteral("C"))->SetAsString(QString());
    ds.Post();
    // Posting an empty string in the optional C leaves the active record's null set empty.
    EXPECT_TRUE(ds.ActiveRecordNullSet.isEmpty());
}

TEST_F(ClientDatasetTest, WritesOutsideEditingAreRefused)
{
    ds.Open();
    // A field write outside Edit or Insert raises.
    EXPECT_THROW(ds.FieldByName(QStringLiteral("C"))->SetAsString(QStringLiteral("x")), EDatabaseError);
    // Insert places the new row at the current position, the first. After Post, RecNo is 1 and the
    // count grows from the fetched five to six. Delete removes the row, and the cursor lands on
    // the old first row, A = 1.
    ds.Insert();
    ds.FieldByName(QStringLiteral("A"))->SetValue(TVariant::FromInteger(100));
    ds.FieldByName(QStringLiteral("B"))->SetAsString(QStringLiteral("új"));
    ds.Post();
    EXPECT_EQ(ds.GetRecNo(), 1);
    EXPECT_EQ(ds.GetRecordCount(), 6);
    ds.Delete();
    EXPECT_EQ(ds.GetRecordCount(), 5);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("A"))->AsInteger(), 1);
}

TEST_F(ClientDatasetTest, BookmarksAndEmptyDataset)
{
    TMemoryClientDataset empty;
    empty.Source.AddColumn(QStringLiteral("A"), ftInteger);
    empty.Open();
    EXPECT_TRUE(empty.Eof());
    // On an empty dataset neither the current bookmark nor an arbitrary value such as 1 is valid.
    EXPECT_FALSE(empty.BookmarkValid(empty.GetBookmark()));
    EXPECT_FALSE(empty.BookmarkValid(1));

    ds.Open();
    ds.Next();
    const TBookmark b = ds.GetBookmark();
    ds.Last();
    EXPECT_TRUE(ds.BookmarkValid(b));
    // The mark taken on the second row survives the move to the last row and brings the cursor
    // back to RecNo 2.
    ds.GotoBookmark(b);
    EXPECT_EQ(ds.GetRecNo(), 2);

    // A row being inserted before the marked one is posted first: the mark still
    // finds its own row.
    ds.First();
    ds.Insert();
    ds.FieldByName(QStringLiteral("A"))->SetValue(TVariant::FromInteger(100));
    ds.FieldByName(QStringLiteral("B"))->SetAsString(QStringLiteral("új"));
    // GotoBookmark posts the pending insert first. The new row sits before the marked one, so the
    // marked row (A = 2) moves from RecNo 2 to RecNo 3.
    ds.GotoBookmark(b);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("A"))->AsInteger(), 2);
    EXPECT_EQ(ds.GetRecNo(), 3);
}

TEST_F(ClientDatasetTest, SmallRoutines)
{
    // hasAllFields checks the opened field list, so before Open it is false even for an existing
    // column.
    EXPECT_FALSE(ds.hasAllFields(QStringLiteral("A")));  // no fields yet
    ds.Open();
    // Names split on semicolons and commas, are trimmed, skip empty items and ignore case. An
    // empty list, or any unknown name such as D, gives false.
    EXPECT_TRUE(ds.hasAllFields(QStringLiteral("A; b ,,C")));
    EXPECT_FALSE(ds.hasAllFields(QString()));
    EXPECT_FALSE(ds.hasAllFields(QStringLiteral("A;D")));
    // fieldIndex is zero-based, trims its argument and ignores case, so " c " is index 2.
    EXPECT_EQ(ds.fieldIndex(QStringLiteral(" c ")), 2);
    // Each value ends with CR LF, in the order listed. Unknown names are skipped, and an empty
    // list takes every field, so the null C appears as an empty line.
    EXPECT_EQ(ds.getActiveRecordDataStr(QStringLiteral("B,A")), QStringLiteral("b1\r\n1\r\n"));
    EXPECT_EQ(ds.getActiveRecordDataStr(QStringLiteral("A,NINCS,B")), QStringLiteral("1\r\n"));
    EXPECT_EQ(ds.getActiveRecordDataStr(QString()), QStringLiteral("1\r\nb1\r\n\r\n"));

    // With 3 the name is wrapped in double quotes and its inner quote is doubled. With 1 it is
    // trimmed and upper-cased, accented letters included.
    EXPECT_EQ(TqzClientDataset::quoteidentifier(3, QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
    EXPECT_EQ(TqzClientDataset::quoteidentifier(1, QStringLiteral("  árvíztűrő ")), QStringLiteral("ÁRVÍZTŰRŐ"));
}

} // namespace
