/*
 * Tests the structure-information layer in two groups: cases that need no server, and Firebird
 * catalogue queries run against a prepared test database. The first group sends type clauses and
 * base/sub/length/precision tuples both ways through qzFbTypes. It also drives a canned
 * TqzDbStructureInfo subclass that answers from fixed lists, which checks name generation, type
 * categories and TField creation. The server fixture creates domains, a table, indexes, a view, a
 * temporary table, a sequence, triggers and a procedure once in PrepareDatabase. Each test reads
 * them back through the TqzFbStructureInfo held by the connection, and query counters check that
 * type data and parser field lists are cached after the first query.
 */
#include "database/qzDbStructureInfo.h"
#include "database/qzFbParser.h"
#include "database/qzFbStructureInfo.h"
#include "database/qzMySqlStructureInfo.h"
#include "database/qzSqlObjects.h"
#include "database/qztemporarytablelist.h"
#include "tests/database/dbConnectionTestSupport.h"

#include <gtest/gtest.h>

namespace {

// ---- pure -----------------------------------------------------------------------------------

TEST(TypeConversions, ClauseToTypeData)
{
    // Each row gives a clause, whether parsing must succeed, and the expected base type, subtype,
    // length and precision. Bare NUMERIC reports precision 18, while NUMERIC(15, 2) reports 15 and
    // the scale is not returned. BLOB SUB_TYPE TEXT and bare BLOB both come back as subtype "0".
    struct Case
    {
        const char *clause;
        bool ok;
        const char *base;
        const char *sub;
        int length;
        int precision;
    } cases[] = {
        {"VARCHAR(100) CHARACTER SET WIN1250", true, "VARYING", "", 100, 0},
        {"CHAR", true, "TEXT", "", 1, 0},
        {"  smallint ", true, "SHORT", "", 2, 0},
        {"INTEGER", true, "LONG", "", 4, 0},
        {"BIGINT", true, "INT64", "", 8, 0},
        {"NUMERIC", true, "INT64", "", 8, 18},
        {"NUMERIC(15, 2)", true, "INT64", "", 8, 15},
        {"DOUBLE PRECISION", true, "DOUBLE", "", 8, 0},
        {"DATE", true, "DATE", "", 8, 0},
        {"TIMESTAMP", true, "TIMESTAMP", "", 8, 0},
        {"BLOB SUB_TYPE 1", true, "BLOB", "1", 0, 0},
        {"BLOB SUB_TYPE TEXT", true, "BLOB", "0", 0, 0},
        {"BLOB", true, "BLOB", "0", 0, 0},
        {"BOOLEAN", false, "", "", 0, 0},
    };
    for (const Case &c : cases) {
        QString domain = QStringLiteral("d"), base, sub;
        // The outputs start at -1 and the domain starts non-empty, so the checks prove that every
        // output is overwritten. This holds even for the failing BOOLEAN row, where everything
        // comes back empty or zero.
        int length = -1, precision = -1;
        EXPECT_EQ(qzFbTypes::convertSqlFieldDmlDataTypeToFieldTypeStr(QString::fromLatin1(c.clause), domain, base, sub,
                                                                      length, precision),
                  c.ok)
            << c.clause;
        // The domain is cleared in every row, because a plain clause names no domain.
        EXPECT_EQ(domain, QString()) << c.clause;
        EXPECT_EQ(base, QString::fromLatin1(c.base)) << c.clause;
        EXPECT_EQ(sub, QString::fromLatin1(c.sub)) << c.clause;
        EXPECT_EQ(length, c.length) << c.clause;
        EXPECT_EQ(precision, c.precision) << c.clause;
    }
}

TEST(TypeConversions, TypeDataToClause)
{
    // Each row gives the expected Firebird clause and, with the trailing true argument, the MySQL
    // clause. They differ only for INT64. For Firebird, subtype 0 gives BIGINT and subtype 1 gives
    // Numeric(precision, length), for example Numeric(15, 8). MySQL always uses Numeric(precision,
    // 2), so a precision of 0 gives Numeric(0, 2). The lower-case "text" row shows that base names
    // match regardless of case, and BOOLEAN yields an empty clause for both servers.
    struct Case
    {
        const char *base;
        const char *sub;
        int length;
        int precision;
        const char *firebird;
        const char *mysql;
    } cases[] = {
        {"VARYING", "", 30, 0, "Varchar(30)", "Varchar(30)"},
        {"text", "", 3, 0, "char(3)", "char(3)"},
        {"SHORT", "", 2, 0, "smallInt", "smallInt"},
        {"LONG", "", 4, 0, "Integer", "Integer"},
        {"INT64", "0", 8, 0, "BIGINT", "Numeric(0, 2)"},
        {"INT64", "1", 8, 15, "Numeric(15, 8)", "Numeric(15, 2)"},
        {"DOUBLE", "", 8, 0, "Double", "Double"},
        {"TIMESTAMP", "", 8, 0, "TimeStamp", "TimeStamp"},
        {"BLOB", "1", 8, 0, "BLOB SUB_TYPE 1", "BLOB SUB_TYPE 1"},
        {"BOOLEAN", "", 1, 0, "", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(qzFbTypes::convertFieldDataTypeStrToSqlFieldDml(QString::fromLatin1(c.base), QString::fromLatin1(c.sub),
                                                                 c.length, c.precision),
                  QString::fromLatin1(c.firebird));
        EXPECT_EQ(qzFbTypes::convertFieldDataTypeStrToSqlFieldDml(QString::fromLatin1(c.base), QString::fromLatin1(c.sub),
                                                                 c.length, c.precision, true),
                  QString::fromLatin1(c.mysql));
    }
}

TEST(TypeConversions, WiderTypesTouchOnlyTheDifferingParts)
{
    // The outputs are preset to markers so the test can see which of them the comparison rewrites.
    QString base = QStringLiteral("keep"), sub = QStringLiteral("keep");
    int length = -1, precision = -1;
    // LONG 4 against INT64 8 differ in base and length only. Those two outputs take the second
    // type's values, while subtype and precision keep their markers.
    EXPECT_FALSE(qzFbTypes::IsEqualFieldTypes(QStringLiteral("LONG"), QStringLiteral("0"), 4, 0, QStringLiteral("INT64"),
                                              QStringLiteral("0"), 8, 0, base, sub, length, precision));
    EXPECT_EQ(base, QStringLiteral("INT64"));
    EXPECT_EQ(length, 8);
    EXPECT_EQ(sub, QStringLiteral("keep"));
    EXPECT_EQ(precision, -1);
    // The leading space and the lower case in " long" do not stop the match.
    EXPECT_TRUE(qzFbTypes::IsEqualFieldTypes(QStringLiteral(" long"), QStringLiteral("0"), 4, 0, QStringLiteral("LONG"),
                                             QStringLiteral("0"), 4, 0, base, sub, length, precision));
    // The range list holds the base type names in this fixed order.
    QStringList range;
    qzFbTypes::fillTypeValueRangeList(range);
    EXPECT_EQ(range.join(QLatin1Char(',')), QStringLiteral("SHORT,LONG,FLOAT,DOUBLE,DATE,TIME,TIMESTAMP,INT64,TEXT,VARYING,BLOB"));
}

// A structure object answering from canned names.
class TCannedStructureInfo : public TqzDbStructureInfo
{
public:
    // Null connection and field-structure pointers are passed. The tests only reach the overridden
    // members, which answer from the lists below.
    TCannedStructureInfo() : TqzDbStructureInfo(nullptr, nullptr) {}
    // Because GEN and GEN1 exist, a generated generator name must skip both.
    QStringList generators{QStringLiteral("GEN"), QStringLiteral("GEN1")};
    QStringList fields{QStringLiteral("ID")};
    void getGeneratorNames(bool, QStringList &results) override { results = generators; }
    void getTableFieldNames(const QString &, QStringList &results, bool) override { results = fields; }
    void getIndexNames(bool, QStringList &results) override { results = {QStringLiteral("IDX")}; }
    // Splits the field name at '_' to fake a column type, so "BLOB_1" reads as base BLOB with
    // subtype 1, and a name without '_' gets an empty subtype. Every column reports length 12.
    // "MISSING" returns false before any output is set.
    bool getFieldTypeStr(const QString &, const QString &fieldName, QString &, QString &baseType, QString &subType,
                         int &length, int &) override
    {
        if (fieldName == QLatin1String("MISSING"))
            return false;
        const QStringList parts = fieldName.split(QLatin1Char('_'));
        baseType = parts.value(0);
        subType = parts.value(1);
        length = 12;
        return true;
    }
};

TEST(StructureInfoBase, NamesFieldsAndAbstractSlots)
{
    TCannedStructureInfo info;
    // A blank request gives the lower-case prefix with the first number not taken. "gen" and
    // "gen1" collide with GEN and GEN1 regardless of case, so the result is "gen2".
    EXPECT_EQ(info.getNewGeneratorName(QStringLiteral("   ")), QStringLiteral("gen2"));
    EXPECT_EQ(info.getNewGeneratorName(QStringLiteral("other")), QStringLiteral("other"));
    // The only index is IDX, so the bare "idx" is taken and numbering starts at 1.
    EXPECT_EQ(info.getNewIndexName(QString()), QStringLiteral("idx1"));
    EXPECT_EQ(info.getNewFieldNameForTable(QStringLiteral("T"), QString()), QStringLiteral("QZAUTOID"));
    // Once QZAUTOID exists, the same request gains the suffix 1.
    info.fields << QStringLiteral("QZAUTOID");
    EXPECT_EQ(info.getNewFieldNameForTable(QStringLiteral("T"), QString()), QStringLiteral("QZAUTOID1"));
    // The requested name is trimmed before use.
    EXPECT_EQ(info.getNonExistFielName(QStringLiteral("T"), QStringLiteral("  F ")), QStringLiteral("F"));
    EXPECT_TRUE(info.isTableFieldExists(QStringLiteral("t"), QStringLiteral("id")));
    // Each quoted literal, quotes included, becomes the same number of spaces, so every offset
    // stays valid. 'a"b' is 5 characters and becomes 5 spaces, the doubled quote keeps 'x''y' one
    // 6-character literal, and the unterminated 'open is blanked to the end of the text.
    EXPECT_EQ(info.getSQlStrWithoutStringConstants(QStringLiteral("where a = 'a\"b' and b = 'x''y' and c = 'open")),
              QStringLiteral("where a =       and b =        and c =      "));
    // The base class gives no table list and raises instead.
    EXPECT_THROW(info.getTableNames(false, info.fields), Exception);
    EXPECT_EQ(info.getTemporaryTableList(), nullptr);

    // Each row gives the category, whether only numbers are accepted, and the expected field
    // class. DATE counts as a number. BOOLEAN is a number category but not numbers-only, and INT64
    // subtype 2 has no field class.
    struct Case
    {
        const char *field;
        TqzDbFieldDataTypeCategory category;
        bool numbers;
        const char *fieldClass;  // empty: raises
    } cases[] = {
        {"DATE", dtcNumber, true, "TDateField"},        {"VARYING", dtcText, false, "TStringField"},
        {"BLOB_1", dtcText, false, "TMemoField"},       {"BLOB_0", dtcBlob, false, "TBlobField"},
        {"INT64_1", dtcNumber, true, "TFMTBCDField"},    {"INT64_2", dtcNumber, true, ""},
        {"BOOLEAN", dtcNumber, false, ""},              {"MISSING", dtcUnknown, false, ""},
    };
    for (const Case &c : cases) {
        const QString field = QString::fromLatin1(c.field);
        EXPECT_EQ(qzFbTypes::convertFieldTypeToDbFieldDataTypeCategory(info, QStringLiteral("T"), field, true), c.category)
            << c.field;
        EXPECT_EQ(qzFbTypes::onlyNumbersAccepted(info, QStringLiteral("T"), field), c.numbers) << c.field;
        TFields fields;
        // For rows that can be created, the field class is looked up again from the same base and
        // subtype, and the created field keeps the requested name.
        if (*c.fieldClass) {
            TField *f = qzFbTypes::createTField(info, fields, QStringLiteral("T"), field);
            QString domain, base, sub;
            int l = 0, p = 0;
            info.getFieldTypeStr(QStringLiteral("T"), field, domain, base, sub, l, p);
            TqzFieldClass kind;
            ASSERT_TRUE(TqzDbStructureInfo::FieldClassForType(base, sub, kind));
            EXPECT_EQ(FieldClassName(kind), QString::fromLatin1(c.fieldClass));
            EXPECT_EQ(f->FieldName(), field);
        } else {
            try {
                qzFbTypes::createTField(info, fields, QStringLiteral("T"), field);
                ADD_FAILURE() << c.field;
            } catch (const Exception &e) {
                // The message is a fixed prefix followed by the base type. For MISSING the base
                // type stays empty, because the canned lookup fails before it sets anything.
                EXPECT_EQ(e.Message(), QStringLiteral("TIpus nemtalálható:") + (field == QLatin1String("MISSING")
                                                                                      ? QString()
                                                                                      : field.split(QLatin1Char('_'))[0]));
            }
        }
    }
}

TEST(StructureInfoBase, CreatedFieldsCarryTheColumnsDataType)
{
    TCannedStructureInfo info;  // every column is 12 long
    // Only TEXT and VARYING take their size from the column length of 12; every other type has
    // size 0. Subtype picks blob against memo, and largeint against FMTBcd. DOUBLE and FLOAT both
    // map to ftFloat.
    struct
    {
        const char *field;
        TFieldType type;
        int size;
    } cases[] = {
        {"BLOB_0", ftBlob, 0},      {"BLOB_1", ftMemo, 0},        {"DATE", ftDate, 0},
        {"DOUBLE", ftFloat, 0},     {"FLOAT", ftFloat, 0},        {"INT64_0", ftLargeint, 0},
        {"INT64_1", ftFMTBcd, 0},   {"LONG", ftInteger, 0},       {"SHORT", ftSmallint, 0},
        {"TEXT", ftString, 12},     {"VARYING", ftString, 12},    {"TIME", ftTime, 0},
        {"TIMESTAMP", ftDateTime, 0},
    };
    for (const auto &c : cases) {
        TFields fields;
        const TField *f = qzFbTypes::createTField(info, fields, QStringLiteral("T"), QString::fromLatin1(c.field));
        ASSERT_NE(f, nullptr) << c.field;
        EXPECT_EQ(FieldTypeName(f->DataType()), FieldTypeName(c.type)) << c.field;
        EXPECT_EQ(f->Size(), c.size) << c.field;
        // Each call adds exactly one field to the TFields passed in.
        EXPECT_EQ(fields.Count(), 1) << c.field;
    }
}

TEST(StructureInfoMySql, PlaceholderAnswers)
{
    // Null pointers are enough here because every call below answers without a connection.
    TqzMySqlStructureInfo info(nullptr, nullptr);
    EXPECT_EQ(info.getConnectionDriverName(), QStringLiteral("MYSQL"));
    auto temp = info.getTemporaryTableList();
    ASSERT_NE(temp, nullptr);
    // The list exists but holds nothing.
    EXPECT_EQ(temp->Count(), 0);
    QStringList kept{QStringLiteral("stays")};
    // The list passed in is left untouched, not cleared.
    info.getTableNames(true, kept);
    EXPECT_EQ(kept, QStringList{QStringLiteral("stays")});
    // The MySQL class always uses the MySQL form of the clause, without being asked.
    EXPECT_EQ(info.convertFieldDataTypeStrToSqlFieldDml(QStringLiteral("INT64"), QString(), 8, 15),
              QStringLiteral("Numeric(15, 2)"));
    QString a, b;
    int c = 0, d = 0;
    EXPECT_THROW(info.IsEqualFieldTypes(QString(), QString(), 0, 0, QString(), QString(), 0, 0, a, b, c, d), Exception);
    EXPECT_THROW(info.getCharacterSetName(QString(), QString(), a, b), Exception);
    TFields fields;
    try {
        info.createTField(fields, QStringLiteral("T"), QStringLiteral("F"));
        FAIL();
    } catch (const Exception &e) {
        // With no type lookup, the message carries only the prefix and no type name.
        EXPECT_EQ(e.Message(), QStringLiteral("TIpus nemtalálható:"));
    }
}

TEST(StructureInfoPure, InternalVariablesAndClosedConnection)
{
    TqzConnection closed;
    // The connection is never opened, so only the code paths that need no server are exercised.
    TqzFbStructureInfo info(&closed, &closed.fieldstructures());
    QStringList names;
    // Only declarations outside string literals count: X and Y are found, and the Z inside the
    // quoted text is not.
    EXPECT_EQ(info.getSqlInternalVariables(
                  QStringLiteral("EXECUTE BLOCK AS\n DECLARE VARIABLE X INTEGER;\n DECLARE VARIABLE Y VARCHAR(5);\n"
                                 " BEGIN Y = ' DECLARE VARIABLE Z '; END"),
                  names),
              2);
    EXPECT_EQ(names, (QStringList{QStringLiteral("X"), QStringLiteral("Y")}));
    // This text has no EXECUTE BLOCK ... AS header and yields 0.
    EXPECT_EQ(info.getSqlInternalVariables(QStringLiteral("DECLARE VARIABLE A INTEGER; x DECLARE VARIABLE B"), names), 0);
    // On a closed connection the caller's default value comes back.
    EXPECT_EQ(info.getGeneratorValue(QStringLiteral("G"), 42), 42);
    EXPECT_THROW(info.getStoredProcedureDDL(QStringLiteral("P"), names), Exception);
}

// ---- against the server ------------------------------------------------------------------------------

class StructureInfoTest : public TConnectedDatabaseTest<>
{
protected:
    // Names the test database this fixture prepares.
    QString DatabaseName() const override { return QStringLiteral("structure"); }
    void PrepareDatabase(TFbTestDatabase &d) override
    {
        d.LoadBusinessTables(false);
        // The primary key lists B before A, CALC is computed, DN and DC take their rules from
        // domains, and TR_OFF is inactive. The later tests depend on each of these.
        d.Execute(
            {QStringLiteral("CREATE DOMAIN DNN INTEGER NOT NULL"),
             QStringLiteral("CREATE DOMAIN DCHK INTEGER CHECK (VALUE > 0)"),
             QStringLiteral("CREATE TABLE S (A INTEGER NOT NULL, B INTEGER NOT NULL, V VARCHAR(100), C CHAR(3), "
                            "BT BLOB SUB_TYPE 1, BB BLOB SUB_TYPE 0, N18 NUMERIC(18,2), D18 DECIMAL(18,2), "
                            "N9 NUMERIC(9,2), DN DNN, DC DCHK, DT DATE, CALC COMPUTED BY (A + B), "
                            "CONSTRAINT PK_S PRIMARY KEY (B, A))"),
             QStringLiteral("CREATE UNIQUE INDEX UX_S_V ON S (V)"), QStringLiteral("CREATE INDEX IX_S_C ON S (C)"),
             QStringLiteral("CREATE VIEW VS AS SELECT A FROM S"),
             QStringLiteral("CREATE GLOBAL TEMPORARY TABLE GT (X INTEGER)"), QStringLiteral("CREATE SEQUENCE GEN_S"),
             QStringLiteral("CREATE TRIGGER TR_ON FOR S ACTIVE BEFORE INSERT AS BEGIN END"),
             QStringLiteral("CREATE TRIGGER TR_OFF FOR S INACTIVE BEFORE INSERT AS BEGIN END"),
             QStringLiteral("CREATE PROCEDURE P (I INTEGER) RETURNS (O INTEGER) AS BEGIN O = I; SUSPEND; END")});
    }
    // When the base setup skips the test because no server is available, it returns before the
    // cast and info stays null.
    void SetUp() override
    {
        TConnectedDatabaseTest::SetUp();
        if (IsSkipped())
            return;
        info = dynamic_cast<TqzFbStructureInfo *>(db.DbStructureInfo());
        ASSERT_NE(info, nullptr);
    }

    // Taken from the connection in SetUp; null for a skipped test.
    TqzFbStructureInfo *info = nullptr;
};

TEST_F(StructureInfoTest, TablesFieldsAndTemporaryTables)
{
    QStringList names;
    // Without system tables RDB$DATABASE is absent; the call with true includes it.
    info->getTableNames(false, names);
    EXPECT_TRUE(names.contains(QStringLiteral("S")));
    EXPECT_TRUE(names.contains(QStringLiteral("LOCKUSER")));
    EXPECT_FALSE(names.contains(QStringLiteral("RDB$DATABASE")));
    info->getTableNames(true, names);
    EXPECT_TRUE(names.contains(QStringLiteral("RDB$DATABASE")));
    // Table lookup ignores case but does not trim, so " S" is not found.
    EXPECT_TRUE(info->isTableExists(QStringLiteral("s")));
    EXPECT_FALSE(info->isTableExists(QStringLiteral(" S")));

    // Field names come in column order; the computed CALC is listed only when the last argument is
    // true.
    info->getTableFieldNames(QStringLiteral("s"), names, true);
    EXPECT_EQ(names.join(QLatin1Char(',')), QStringLiteral("A,B,V,C,BT,BB,N18,D18,N9,DN,DC,DT,CALC"));
    info->getTableFieldNames(QStringLiteral("S"), names, false);
    EXPECT_FALSE(names.contains(QStringLiteral("CALC")));

    // Both the view and the global temporary table appear in the list, told apart by their type
    // name.
    auto temp = info->getTemporaryTableList();
    bool view = false, gtt = false;
    for (int i = 0; i < temp->Count(); ++i) {
        if (temp->Items(i)->nev == QLatin1String("VS"))
            view = temp->Items(i)->typename_ == QLatin1String("VIEW");
        if (temp->Items(i)->nev == QLatin1String("GT"))
            gtt = temp->Items(i)->typename_.startsWith(QLatin1String("GLOBAL_TEMPORARY"));
    }
    EXPECT_TRUE(view);
    EXPECT_TRUE(gtt);

    // With true only active triggers are listed, so TR_OFF is dropped.
    info->getTriggerNamesForTable(QStringLiteral("S"), names, true);
    EXPECT_EQ(names, QStringList{QStringLiteral("TR_ON")});
    info->getTriggerNamesForTable(QStringLiteral("S"), names, false);
    EXPECT_EQ(names.size(), 2);
    // Procedure lookup trims and ignores case.
    EXPECT_TRUE(info->isProcedureExists(QStringLiteral(" p ")));
    EXPECT_FALSE(info->isProcedureExists(QStringLiteral("Q")));
}

TEST_F(StructureInfoTest, IndexesAndGenerators)
{
    QStringList list, fields, flags;
    EXPECT_TRUE(info->getUniqueIndexFields(QStringLiteral("S"), list));
    // The name=fields form lists A,B although the key was declared (B, A).
    EXPECT_TRUE(list.contains(QStringLiteral("PK_S=A,B")));
    EXPECT_TRUE(list.contains(QStringLiteral("UX_S_V=V")));
    EXPECT_TRUE(info->getUniqueIndexPreferPrimaryFields(QStringLiteral("S"), list));
    EXPECT_TRUE(list.contains(QStringLiteral("PK_S=A,B")));
    EXPECT_TRUE(info->getIndexDetailedDatas(QStringLiteral("S"), list, fields, flags));
    const int pk = static_cast<int>(list.indexOf(QStringLiteral("PK_S")));
    ASSERT_GE(pk, 0);
    // The detailed lists run in parallel by position. Fields keep key order joined by ';', and the
    // flags mark the primary key and stay empty for a plain index.
    EXPECT_EQ(fields[pk], QStringLiteral("B;A"));
    EXPECT_EQ(flags[pk], QStringLiteral("UNIQUE_PRIMARYKEY"));
    EXPECT_EQ(flags[list.indexOf(QStringLiteral("IX_S_C"))], QString());
    auto detailed = info->getIndexDetailedDataset(QStringLiteral("S"), true);
    ASSERT_NE(detailed, nullptr);
    // With the flag true, two of the table's three indexes come back.
    EXPECT_EQ(detailed->size(), 2u);
    EXPECT_TRUE(info->getIndexFields(QStringLiteral("pk_s"), fields));
    // Index names match regardless of case, and fields come back in key order.
    EXPECT_EQ(fields, (QStringList{QStringLiteral("B"), QStringLiteral("A")}));
    info->getIndexNames(false, list);
    EXPECT_TRUE(list.contains(QStringLiteral("IX_S_C")));
    EXPECT_TRUE(info->isIndexExists(QStringLiteral("ix_s_c")));

    info->getGeneratorNames(false, list);
    EXPECT_TRUE(list.contains(QStringLiteral("GEN_S")));
    // A fresh sequence reads 0, not the default of -1.
    EXPECT_EQ(info->getGeneratorValue(QStringLiteral("GEN_S"), -1), 0);
    // A name that carries further SQL text raises an exception instead of returning a value.
    EXPECT_THROW(info->getGeneratorValue(QStringLiteral("GEN_S, 0) from rdb$database union select 1"), -1), Exception);
}

TEST_F(StructureInfoTest, FieldTypesAndTheFieldStructureCache)
{
    // Firebird stores NUMERIC(18,2) as INT64 subtype 1 and DECIMAL(18,2) as subtype 2.
    // NUMERIC(9,2) fits LONG, with length 4, while the blob reports length 8 and the date has an
    // empty subtype.
    struct Case
    {
        const char *field;
        const char *base;
        const char *sub;
        int length;
    } cases[] = {{"V", "VARYING", "0", 100}, {"C", "TEXT", "0", 3},     {"BT", "BLOB", "1", 8},
                 {"N18", "INT64", "1", 8},    {"D18", "INT64", "2", 8}, {"N9", "LONG", "1", 4},
                 {"DT", "DATE", "", 4}};
    for (const Case &c : cases) {
        QString domain, base, sub;
        int length = 0, precision = 0;
        ASSERT_TRUE(info->getFieldTypeStr(QStringLiteral("s"), QString::fromLatin1(c.field), domain, base, sub, length,
                                          precision))
            << c.field;
        EXPECT_EQ(base, QString::fromLatin1(c.base)) << c.field;
        EXPECT_EQ(sub, QString::fromLatin1(c.sub)) << c.field;
        EXPECT_EQ(length, c.length) << c.field;
    }
    QString id, name;
    EXPECT_TRUE(info->getCharacterSetName(QStringLiteral("S"), QStringLiteral("V"), id, name));
    EXPECT_EQ(name, QStringLiteral("WIN1250"));
    EXPECT_TRUE(info->isCalculatedField(QStringLiteral("S"), QStringLiteral("CALC")));
    EXPECT_FALSE(info->isCalculatedField(QStringLiteral("S"), QStringLiteral("A")));
    EXPECT_TRUE(info->isValidatedField(QStringLiteral("S"), QStringLiteral("DC")));
    EXPECT_TRUE(info->isFieldRequired(QStringLiteral("S"), QStringLiteral("A")));
    int sub = -1;
    EXPECT_TRUE(info->isBlobField(QStringLiteral("S"), QStringLiteral("BT"), sub));
    EXPECT_EQ(sub, 1);
    EXPECT_FALSE(info->isBlobField(QStringLiteral("S"), QStringLiteral("V"), sub));
    TFields fields;
    // INT64 subtype 1 has a field class; subtype 2 raises with INT64 named in the message.
    EXPECT_EQ(info->createTField(fields, QStringLiteral("S"), QStringLiteral("N18"))->DataType(), ftFMTBcd);
    try {
        info->createTField(fields, QStringLiteral("S"), QStringLiteral("D18"));
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("TIpus nemtalálható:INT64"));
    }

    TqzParamDataList params;
    // V appears twice and C once, all for a table given in lower case.
    for (const char *field : {"V", "V", "C"}) {
        auto p = std::make_unique<TParamData>();
        p->tableName = QStringLiteral("s");
        p->fieldName = QString::fromLatin1(field);
        params.push_back(std::move(p));
    }
    const int before = info->QueryCount();
    // One query fills the cache with every field of S, which is why all 13 come back despite the
    // duplicates. The keys take the form TABLE.FIELD in upper case.
    auto map = info->getFieldsTypeStructureByParams(params);
    EXPECT_EQ(info->QueryCount(), before + 1);
    EXPECT_EQ(map->size(), 13u);  // every field of the table
    EXPECT_EQ(map->at(QStringLiteral("S.V"))->baseType, QStringLiteral("VARYING"));
    // DT was loaded by the earlier query, so the count does not grow.
    auto again = info->getFieldsTypeStructure({QStringLiteral("S=DT")});
    EXPECT_EQ(info->QueryCount(), before + 1);
    EXPECT_EQ(again->at(QStringLiteral("S.DT"))->fieldLength, 4);
}

TEST_F(StructureInfoTest, ParserFieldListQueryAndCache)
{
    auto *parser = dynamic_cast<TfbParser *>(db.parser());
    ASSERT_NE(parser, nullptr);
    const int before = db.DictionaryQueryCount();
    // Each field name is wrapped in its own pair of semicolons.
    EXPECT_EQ(parser->getTableFieldList(QStringLiteral("DEVIZA")), QStringLiteral(";KOD;;NEV;;TIZ;;NINCSLEKERDEZES;"));
    EXPECT_EQ(db.DictionaryQueryCount(), before + 1);
    // A padded lower-case name hits the cache without a second query.
    EXPECT_EQ(parser->getTableFieldList(QStringLiteral("  deviza ")), QStringLiteral(";KOD;;NEV;;TIZ;;NINCSLEKERDEZES;"));
    // Text that is not a bare table name gives an empty result and runs no dictionary query.
    EXPECT_EQ(parser->getTableFieldList(QStringLiteral("T1 WHERE X")), QString());
    EXPECT_EQ(db.DictionaryQueryCount(), before + 1);
    EXPECT_EQ(parser->getTableFieldList(QStringLiteral("NOSUCH")), QString());
    // Not in a transaction of the connection.
    EXPECT_FALSE(db.InTransaction());
}

} // namespace
