/*
 * Tests the shared field, parameter and temporary-table helpers against an in-memory data set and,
 * when a Firebird server is available, against a real statement. TMemoryDataSet supplies fields,
 * rows and a null set, so the helpers can be tried without a server. Each test builds its own
 * fields, sets their values and checks what the helpers return. The server test opens a read-only
 * transaction on its own attachment, closes the statement before committing, and detaches last.
 */
#include "database/qzDatasetObjs.h"
#include "database/qztemporarytablelist.h"
#include "platform/fb/fbClient.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "tests/support/fbTestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

// A data set over rows held in memory.
class TMemoryDataSet : public TDataSet
{
public:
    // The data set owns the field, and the returned pointer stays valid while the data set lives.
    TField *AddField(const QString &name, TFieldType type, int size = 0)
    {
        return fFields.Add(std::make_unique<TField>(name, type, size));
    }
    // Values are matched to fields by position; a short row gives later fields a
    // default-constructed TVariant through QList::value.
    void AddRow(const QList<TVariant> &row) { fRows.append(row); }
    // Starts one row before the first and lets Next load row 0; with no rows Next moves fRow from
    // -1 to 0, so Eof is already true.
    void Open()
    {
        fActive = true;
        fRow = -1;
        Next();
    }
    bool Active() const override { return fActive; }
    bool Eof() const override { return fRow >= fRows.size(); }
    // fRow stops at one past the last row, so Next at the end keeps Eof true. Fields are loaded
    // only while a row exists, so they keep the last row's values after the end. With 3 rows, fRow
    // goes 2 to 3 and then stays at 3.
    void Next() override
    {
        if (fRow < fRows.size())
            ++fRow;
        if (fRow < fRows.size())
            for (int i = 0; i < fFields.Count(); ++i)
                fFields[i]->SetValue(fRows[fRow].value(i));
    }
    // Lets a test make a field read as null whatever value it holds; fNullSet is public so tests
    // can insert into it directly.
    bool FieldMarkedNull(const TField *field) const override { return fNullSet.count(field) > 0; }
    std::set<const TField *> fNullSet;

private:
    QList<QList<TVariant>> fRows;
    qsizetype fRow = -1;
    bool fActive = false;
};

// One typed value and what each getter should return for it; asFloat is not checked for memo
// cases.
struct ValueCase
{
    const char *what;
    TFieldType type;
    TVariant value;
    const char *asString;
    int asInteger;
    double asFloat;
};

TEST(FieldRoutines, ValuesTable)
{
    // The guard restores the format settings after the test; the comma separator is why expected
    // floats read "2,5" and why the text "1,5" parses as 1.5.
    TFormatSettingsGuard guard(TFormatSettings::Hungarian());
    FormatSettings.DecimalSeparator = QLatin1Char(',');
    // Float-to-integer rounds halves to even (2.5 to 2, 3.5 to 4, -2.5 to -2). The text "12x"
    // gives 12 as an integer but 0 as a float, with no exception either way.
    const ValueCase cases[] = {
        {"CHAR(10) with two letters", ftFixedChar, TVariant::FromString(QStringLiteral("ab        ")), "ab", 0, 0},
        {"VARCHAR keeps no trailing blanks", ftString, TVariant::FromString(QStringLiteral(" x \t ")), " x", 0, 0},
        {"null VARCHAR", ftString, TVariant::Null(), "", 0, 0},
        {"float 2.5 rounds to even", ftFloat, TVariant::FromDouble(2.5), "2,5", 2, 2.5},
        {"float 3.5 rounds to even", ftFloat, TVariant::FromDouble(3.5), "3,5", 4, 3.5},
        {"float -2.5 rounds to even", ftFloat, TVariant::FromDouble(-2.5), "-2,5", -2, -2.5},
        {"currency 0.5", ftCurrency, TVariant::FromCurrency(0.5), "0,5", 0, 0.5},
        {"text 12x never raises", ftString, TVariant::FromString(QStringLiteral("12x")), "12x", 12, 0},
        {"text number with the decimal comma", ftString, TVariant::FromString(QStringLiteral("1,5")), "1,5", 1, 1.5},
        {"integer", ftInteger, TVariant::FromInteger(-42), "-42", -42, -42},
        {"null integer", ftInteger, TVariant::Null(), "", 0, 0},
        {"memo keeps its blanks", ftMemo, TVariant::FromString(QStringLiteral("a \r\n")), "a \r\n", 0, 0},
    };
    // A fresh data set for each case keeps fields and null marks from carrying over.
    for (const ValueCase &c : cases) {
        TMemoryDataSet ds;
        TField *f = ds.AddField(QStringLiteral("F"), c.type, 10);
        f->SetValue(c.value);
        EXPECT_EQ(GetFieldAsString(f), QString::fromUtf8(c.asString)) << c.what;
        EXPECT_EQ(GetFieldAsInteger(f), c.asInteger) << c.what;
        if (c.type != ftMemo) {
            EXPECT_DOUBLE_EQ(GetFieldAsFloat(f), c.asFloat) << c.what;
        }
        // Both null checks must agree with whether the source variant was null.
        EXPECT_EQ(GetFieldIsNull(f), c.value.IsNull()) << c.what;
        EXPECT_EQ(GetFieldAsVariant(f).IsNull(), c.value.IsNull()) << c.what;
    }
}

// 3e9 is above the 32-bit maximum of 2147483647, so both integer reads raise while AsLargeInt
// returns 3000000000. 1e300 is beyond 64 bits and raises as well.
TEST(FieldRoutines, FloatsBeyondTheIntegerRangeRaise)
{
    TMemoryDataSet ds;
    TField *f = ds.AddField(QStringLiteral("F"), ftFloat);
    f->SetValue(TVariant::FromDouble(3e9));
    EXPECT_THROW(GetFieldAsInteger(f), EConvertError);
    EXPECT_THROW(f->AsInteger(), EConvertError);
    EXPECT_EQ(f->AsLargeInt(), 3000000000LL);
    f->SetValue(TVariant::FromDouble(1e300));
    EXPECT_THROW(f->AsLargeInt(), EConvertError);

    TField *bcd = ds.AddField(QStringLiteral("N"), ftBCD, 4);
    // The BCD field rejects the value when it is assigned, not when it is read.
    EXPECT_THROW(bcd->SetValue(TVariant::FromDouble(1e20)), EConvertError);
}

TEST(FieldRoutines, NullSetOfTheRowCountsAsNull)
{
    TMemoryDataSet ds;
    TField *f = ds.AddField(QStringLiteral("F"), ftInteger);
    f->SetValue(TVariant::FromInteger(1));
    EXPECT_FALSE(GetFieldIsNull(f));
    // After this mark the field reads as null even though it still holds 1.
    ds.fNullSet.insert(f);
    EXPECT_TRUE(GetFieldIsNull(f));
    EXPECT_THROW(GetFieldAsString(nullptr), EDatabaseError);
}

TEST(FieldRoutines, FindingFields)
{
    TMemoryDataSet ds;
    ds.AddField(QStringLiteral("KOD"), ftString, 5);
    ds.AddField(QStringLiteral("NEV_2"), ftString, 5);
    ds.AddField(QStringLiteral("A_-"), ftString, 5);
    ds.AggFields().Add(std::make_unique<TField>(QStringLiteral("OSSZES"), ftInteger));

    // The lookup ignores case and also searches aggregate fields. FindFieldByName needs the exact
    // name, so "NEV2" fails there.
    EXPECT_EQ(FindFieldByName(&ds, QStringLiteral("kod")), ds.Fields()[0]);
    EXPECT_EQ(FindFieldByName(&ds, QStringLiteral("osszes")), ds.AggFields()[0]);
    EXPECT_EQ(FindFieldByName(&ds, QStringLiteral("NEV2")), nullptr);
    // GetFieldByName also matches with underscores left out ("NEV2" finds NEV_2, "a-" finds A_-).
    // A blank or empty name returns nullptr without raising.
    EXPECT_EQ(GetFieldByName(&ds, QStringLiteral("NEV2")), ds.Fields()[1]);
    EXPECT_EQ(GetFieldByName(&ds, QStringLiteral("a-")), ds.Fields()[2]);
    EXPECT_EQ(GetFieldByName(&ds, QStringLiteral("   ")), nullptr);
    EXPECT_EQ(GetFieldByName(&ds, QString()), nullptr);
    try {
        GetFieldByName(&ds, QStringLiteral("KODX"));
        FAIL() << "no error";
    } catch (const EDatabaseError &e) {
        // An unknown name raises, and the message is prefixed with the data set's name once it has
        // one.
        EXPECT_EQ(e.Message(), QStringLiteral("Field 'KODX' not found"));
    }
    ds.SetName(QStringLiteral("qDeviza"));
    try {
        GetFieldByName(&ds, QStringLiteral("NEV3"));
        FAIL() << "no error";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("qDeviza: Field 'NEV3' not found"));
    }

    // Surrounding blanks are trimmed, but a partial name such as "NEV" gives -1.
    EXPECT_EQ(IndexOfFieldName(&ds, QStringLiteral(" nev_2 ")), 1);
    EXPECT_EQ(IndexOfFieldName(&ds, QStringLiteral("NEV")), -1);
    // FieldIndexIfActive returns -1 while the data set is closed, even for an existing field.
    EXPECT_EQ(FieldIndexIfActive(&ds, QStringLiteral("KOD")), -1);  // closed
    ds.Open();
    EXPECT_EQ(FieldIndexIfActive(&ds, QStringLiteral("KOD")), 0);
}

TEST(FieldRoutines, AddColumnValuesToListReadsToTheEnd)
{
    TMemoryDataSet ds;
    ds.AddField(QStringLiteral("KOD"), ftFixedChar, 5);
    ds.AddRow({TVariant::FromString(QStringLiteral("EUR  "))});
    ds.AddRow({TVariant::Null()});
    ds.AddRow({TVariant::FromString(QStringLiteral("USD"))});
    ds.Open();
    QStringList list{QStringLiteral("old")};
    // Appends the trimmed values after the existing items, with null as an empty QString, and
    // leaves the data set at Eof.
    AddColumnValuesToList(&ds, QStringLiteral("kod"), list, false);
    EXPECT_EQ(list, (QStringList{QStringLiteral("old"), QStringLiteral("EUR"), QString(), QStringLiteral("USD")}));
    EXPECT_TRUE(ds.Eof());
    // With true the list is cleared first; the data set is already at its end, so nothing is added
    // back.
    AddColumnValuesToList(&ds, QStringLiteral("kod"), list, true);
    EXPECT_TRUE(list.isEmpty());
}

TEST(ParamRoutines, NamesAndValues)
{
    TParams params;
    TParam *kod = params.Add(QStringLiteral("KOD"));
    TParam *tiz = params.Add(QStringLiteral("TIZ"));
    tiz->SetDataType(ftSmallint);

    struct NameCase { const char *name; int index; };
    // Names are matched ignoring case, surrounding blanks and double or single quotes; unknown or
    // empty names give -1.
    const NameCase names[] = {{"\"kod\"", 0}, {" 'Kod' ", 0}, {"'\"tiz\"'", 1}, {"KODX", -1}, {"", -1}};
    for (const NameCase &c : names)
        EXPECT_EQ(IndexOfParamName(params, QString::fromLatin1(c.name)), c.index) << c.name;
    EXPECT_EQ(NormalizeParamName(QStringLiteral(" \"\"nev'' ")), QStringLiteral("NEV"));

    // The stored variant follows the parameter's data type: SmallInt for an ftSmallint parameter,
    // Integer otherwise.
    SetParamAsInteger(tiz, 2);
    EXPECT_EQ(tiz->Value().VarType(), TVarType::SmallInt);
    SetParamAsInteger(kod, 7);
    EXPECT_EQ(kod->Value().VarType(), TVarType::Integer);
    // A nonzero integer reads as true; after Clear the null reads as 0 and false.
    EXPECT_TRUE(GetParamAsBoolean(kod));
    SetParamAsString(kod, QStringLiteral("HUF"));
    EXPECT_EQ(GetParamAsString(kod), QStringLiteral("HUF"));
    kod->Clear();
    EXPECT_EQ(GetParamAsInteger(kod), 0);  // a null reads as 0
    EXPECT_FALSE(GetParamAsBoolean(kod));
}

TEST(FieldRoutines, CategoriesAndDefaults)
{
    struct CategoryCase { TFieldType type; TDataFieldCategory category; };
    // Memo falls into dfcUnknown while wide memo counts as a string.
    const CategoryCase cases[] = {
        {ftFixedChar, dfcString}, {ftWideMemo, dfcString}, {ftMemo, dfcUnknown}, {ftBCD, dfcNumeric},
        {ftLargeint, dfcNumeric}, {ftSingle, dfcNumeric},  {ftBoolean, dfcBoolean}, {ftDateTime, dfcDate},
        {ftTimeStampOffset, dfcDate}, {ftTime, dfcTime},   {ftBlob, dfcUnknown},
    };
    for (const CategoryCase &c : cases)
        EXPECT_EQ(FieldTypeToDataFieldCategory(c.type), c.category) << FieldTypeName(c.type).toStdString();
    EXPECT_EQ(DataFieldCategoryName(dfcNumeric), QStringLiteral("dfcNumeric"));
    // Values outside the category range, both 6 and -1, give an empty name instead of raising.
    EXPECT_EQ(DataFieldCategoryName(6), QString());
    EXPECT_EQ(DataFieldCategoryName(-1), QString());

    TMemoryDataSet ds;
    ClearNonDataFieldDefaults(&ds);  // no fields: nothing happens
    TField *data = ds.AddField(QStringLiteral("D"), ftInteger);
    TField *calc = ds.AddField(QStringLiteral("C"), ftInteger);
    TField *look = ds.AddField(QStringLiteral("L"), ftInteger);
    for (TField *f : {data, calc, look})
        f->SetDefaultExpression(QStringLiteral("0"));
    calc->SetFieldKind(fkCalculated);
    look->SetFieldKind(fkLookup);
    // Only calculated and lookup fields lose their default expression; the lookup field does not
    // become Calculated.
    ClearNonDataFieldDefaults(&ds);
    EXPECT_EQ(data->DefaultExpression(), QStringLiteral("0"));
    EXPECT_TRUE(calc->DefaultExpression().isEmpty());
    EXPECT_TRUE(calc->Calculated());
    EXPECT_TRUE(look->DefaultExpression().isEmpty());
    EXPECT_FALSE(look->Calculated());
}

TEST(TemporaryTableList, Contain)
{
    // Contain compares trimmed names without regard to case and needs the whole name; an empty
    // list contains nothing.
    Ttemptablelist list;
    EXPECT_FALSE(list.Contain(QString()));
    list.Add(QStringLiteral("tmp_arfolyam "), QStringLiteral("GLOBAL TEMPORARY"));
    EXPECT_TRUE(list.Contain(QStringLiteral("TMP_ARFOLYAM")));
    EXPECT_TRUE(list.Contain(QStringLiteral(" tmp_Arfolyam")));
    EXPECT_FALSE(list.Contain(QStringLiteral("TMP")));
    EXPECT_EQ(list.Items(0)->typename_, QStringLiteral("GLOBAL TEMPORARY"));
    // An index past the last item raises EListError.
    EXPECT_THROW(list.Items(1), EListError);
}

// Fields of a real statement: CHAR padding comes from the server.
TEST(FieldRoutinesOnServer, CharAndVarcharFromTheServer)
{
    // Skips the test when no Firebird server is available.
    ZV_REQUIRE_FIREBIRD();
    TFbTestDatabase db(QStringLiteral("fieldroutines"));
    // The DEVIZA table used below comes from the business tables loaded here.
    db.LoadBusinessTables();
    TFbAttachment att;
    att.Attach(db.ConnectionParams());
    {
        TFbTransaction tr(att);
        tr.Options().ReadOnly = true;
        tr.Start();
        TFbStatement q(att);
        q.SetSql(QStringLiteral("SELECT CAST('ab' AS CHAR(10)) AS C, CAST('Euró  ' AS VARCHAR(10)) AS V, "
                                "CAST(NULL AS VARCHAR(10)) AS N, D.KOD, D.TIZ, D.NINCSLEKERDEZES "
                                "FROM DEVIZA D WHERE D.KOD = :kod"));
        // The quoted name "kod" resolves to the :kod parameter of the parsed statement.
        SetParamAsString(q.Params()[IndexOfParamName(q.Params(), QStringLiteral("\"kod\""))], QStringLiteral("USD"));
        q.Open(tr);
        ASSERT_FALSE(q.Eof());
        // The server pads CHAR(10) and the VARCHAR holds trailing blanks; the getter returns both
        // without them, and a null VARCHAR as an empty string.
        EXPECT_EQ(GetFieldAsString(GetFieldByName(&q, QStringLiteral("c"))), QStringLiteral("ab"));
        EXPECT_EQ(GetFieldAsString(GetFieldByName(&q, QStringLiteral("V"))), QStringLiteral("Euró"));
        EXPECT_EQ(GetFieldAsString(GetFieldByName(&q, QStringLiteral("N"))), QString());
        EXPECT_EQ(GetFieldAsInteger(GetFieldByName(&q, QStringLiteral("TIZ"))), 2);
        EXPECT_TRUE(GetFieldIsNull(GetFieldByName(&q, QStringLiteral("NINCSLEKERDEZES"))));
        // The null column still reads as 0 through the integer getter.
        EXPECT_EQ(GetFieldAsInteger(GetFieldByName(&q, QStringLiteral("NINCSLEKERDEZES"))), 0);
        q.Close();
        tr.Commit();
    }
    // The transaction goes out of scope in the block above, so the attachment outlives it.
    att.Detach();
}

} // namespace
