// The SQL parser as pure text processing: comments and constants, statement
// tests, clause fragments, result columns, parameters and the dialects. The
// dictionary look-ups come from a fake database.

#include "database/qzFbParser.h"
#include "database/qzMySqlParser.h"
#include "platform/rtl/rtlStrings.h"
#include "tests/support/zvQtPrinters.h"

#include <gtest/gtest.h>

#include <QMap>
#include <random>

namespace {

// The line end that the parser appends to some fragments and output lines.
const QString CRLF = QStringLiteral("\r\n");

// Answers the field-list query from a fixed dictionary and counts the queries.
class FakeDictionary : public IqzSqlParserQuery
{
public:
    // Field lists by table name. T holds A, B, ID and NAME, so unqualified columns in these tests
    // resolve against it. Any other name gets an empty list.
    QMap<QString, QStringList> tables{
        {QStringLiteral("T"), {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("ID"), QStringLiteral("NAME")}},
        {QStringLiteral("T1"), {QStringLiteral("ID"), QStringLiteral("NAME")}},
        {QStringLiteral("T2"), {QStringLiteral("ID"), QStringLiteral("CODE")}},
    };
    // Every call is counted, failing ones too. lastSql and lastParams keep the latest call, and
    // fail makes calls throw after they are recorded.
    int queries = 0;
    QString lastSql;
    QList<QPair<QString, QString>> lastParams;
    bool fail = false;

    // The table name is taken from the value of the first parameter. With no parameters the name
    // is empty, so no rows come back. The padding makes the parser trim each name.
    QStringList openFirstColumn(const QString &sqlText, const QList<QPair<QString, QString>> &params) override
    {
        ++queries;
        lastSql = sqlText;
        lastParams = params;
        if (fail)
            throw EDatabaseError(QStringLiteral("connection lost"));
        QStringList rows;
        for (const QString &f : tables.value(params.value(0).second))
            rows << f + QStringLiteral("   ");  // CHAR columns come blank-padded
        return rows;
    }
    // Every count query answers 3, which openSql passes through.
    int openRecordCount(const QString &) override { return 3; }
};

class SqlParserTest : public ::testing::Test
{
protected:
    FakeDictionary db;
    // Each test gets a fresh fake dictionary and a Firebird parser created over it.
    std::unique_ptr<TfbParser> parser = TfbParser::create(&db);

    // The fragment and position getters read the result of the latest call.
    void parse(const QString &sql)
    {
        parser->setSqlText(sql);
        parser->Parse();
    }
};

// Converts a UTF-8 literal so accented cases keep their characters.
QString q(const char *s)
{
    return QString::fromUtf8(s);
}

} // namespace

// ---------------------------------------------------------------------------
// Statement tests

TEST_F(SqlParserTest, IsSelectSqlOnTheProgramsStatementsAndEdgeCases)
{
    // Leading blanks, CR or LF and comments before the keyword are skipped, and a keyword inside a
    // comment does not count. Only a text whose first word is SELECT is a select. A bracket in
    // front, INSERT ... SELECT, WITH, a comment-only text and the empty text all give false.
    const struct {
        const char *sql;
        bool select;
    } cases[] = {
        {"SELECT KOD, NEV FROM VHELY ORDER BY KOD", true},
        {"SELECT KOD FROM DEVIZA WHERE COALESCE(NINCSLEKERDEZES, 0) = 0 ORDER BY KOD", true},
        {"select cast('now' as timestamp) from rdb$database", true},
        {"DELETE FROM ARFOLYAM WHERE DAT = '2026.01.05' AND BANK = 'MNB' AND DKOD = 'EUR' AND DKKOD = 'HUF'", false},
        {"INSERT INTO ARFOLYAM (DAT, BANK, DKOD, DKKOD, ELAD, VESZ, KOZEP) VALUES ('2026.01.05', 'MNB', 'EUR', "
         "'HUF', 390.5, 390.5, 390.5)",
         false},
        {"INSERT INTO LOCKUSER (USERID, USERNAME, APPID, PELKORUSERNAME) VALUES (:userid, :username, :appid, "
         ":PELKORUSERNAME );",
         false},
        {"DELETE FROM LOCKUSER WHERE USERID=:userid;", false},
        {"UPDATE OR INSERT INTO ARFOLYAM (DAT,BANK) VALUES ('2026.01.05','MNB') MATCHING (DAT,BANK)", false},
        {"EXECUTE block as BEGIN  if (not exists(  select 1 from RDB$RELATION_FIELDS rf  where 1=1) then "
         "execute statement 'x'; END ",
         false},
        {"CREATE TABLE LOCKUSER (USERID INTEGER NOT NULL, USERNAME VARCHAR (25))", false},
        {"CREATE TABLE LOCK (TABLEID INTEGER NOT NULL, ROWID BIGINT NOT NULL, USERID INTEGER NOT NULL, PRIMARY KEY "
         "(TABLEID, ROWID));",
         false},
        {"SELECT KONYVDEV FROM CNFKOZOS", true},
        {"SELECT KOD FROM VHELY WHERE KOD = 'MNB'", true},
        {"INSERT INTO VHELY (KOD, NEV) VALUES('MNB', 'Magyar Nemzeti Bank -- /* ''x''')", false},
        {"INSERT INTO DEVIZA (KOD,NEV,TIZ) VALUES ('HUF', 'Magyar forint', 2)", false},
        {"SELECT DAT FROM ARFOLYAM WHERE CAST(DAT AS DATE) = '2026.01.05' AND BANK = 'MNB' AND DKOD = 'EUR' AND "
         "DKKOD = 'HUF' AND ELAD = 390.5 AND VESZ = 390.5 AND KOZEP = 390.5",
         true},
        {"DELETE FROM ARFOLYAM WHERE DAT = '1899.12.30'", false},
        {"select RDB$RELATION_NAME\r\nfrom RDB$RELATIONS\r\nwhere RDB$RELATION_NAME=:name\r\n", true},
        {"SELECT APPID,EVENTCOUNTER,EVENTTYPE,USERID FROM LOCKEVENT WHERE APPID=3 For Update With Lock", true},
        {"UPDATE LOCKEVENT SET EVENTCOUNTER=:eventcounter,EVENTTYPE=:eventtype,USERID=:userid WHERE APPID=3", false},
        {"UPDATE LOCKUSER SET PELKORUSERNAME=:PELKORUSERNAME where USERID=:USERID", false},
        {"Select MON$ODS_MAJOR,MON$ODS_MINOR from MON$DATABASE", true},
        {"SELECT MON$STATE,MON$REMOTE_PROCESS FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
         "\r\n AND (MON$SYSTEM_FLAG = 0) ",
         true},
        {"select t.rdb$type_name,r.rdb$relation_name tname\r\n  from rdb$relations r                     \r\n"
         "  join rdb$types t on r.rdb$relation_type = t.rdb$type \r\n",
         true},
        {"SET GENERATOR G TO 10", false},
        {"\rselect 1 from RDB$DATABASE", true},
        {"\r\n-- x\r\nselect 1 from RDB$DATABASE", true},
        {"\r\nupdate T set A = 1", false},
        {"/* it's */ select 1 from RDB$DATABASE", true},
        {"-- don't\r\nselect 1 from RDB$DATABASE", true},
        {"/* select */ delete from T", false},
        {"-- only a comment", false},
        {"(select 1 from RDB$DATABASE)", false},
        {"select 1 from RDB$DATABASE", true},
        {"\r\nselect 1 from RDB$DATABASE", true},
        {"\nselect 1 from RDB$DATABASE", true},
        {"   select 1 from RDB$DATABASE", true},
        {"/* x */ select 1 from RDB$DATABASE", true},
        {"-- note\r\nSELECT 1 from RDB$DATABASE", true},
        {"-- select\r\ndelete from T", false},
        {"insert into T select * from U", false},
        {"with q as (select 1 a from RDB$DATABASE) select a from q", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parser->isSelectSql(q(c.sql)), c.select) << c.sql;
}

TEST_F(SqlParserTest, IsDDLSql)
{
    // Decided by the first whole word after blanks and comments. A bare DROP with nothing after it
    // is not DDL, nor is a word that only starts with create.
    const struct {
        const char *sql;
        bool ddl;
    } cases[] = {
        {"create table T (A integer)", true},
        {"set generator G to 0", true},
        {"  ALTER\r\n  table T add B integer", true},
        {"/* c */ drop table T", true},
        {"DROP", false},
        {"-- drop\r\nselect 1", false},
        {"select * from T", false},
        {"created x", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parser->isDDLSql(q(c.sql)), c.ddl) << c.sql;
}

// ---------------------------------------------------------------------------
// Comments and constants

TEST_F(SqlParserTest, RemoveComments)
{
    const struct {
        const char *in;
        const char *out;
    } cases[] = {
        {"a -- x\r\nb", "a \r\nb\r\n"},
        {"a -- x\nb", "a \r\nb\r\n"},
        {"a /*x*/ b /*y*/ c", "a  b  c\r\n"},
        {"a /* x\r\n y */b", "a b\r\n"},
        {"x = '--not a comment' -- but this", "x = '--not a comment' \r\n"},
        {"x = '/*' /* c */", "x = '/*' \r\n"},
        {"a /* open to the end\r\nb", "a "},
        {"a /*/ b", "a  b\r\n"},
        {"select 1\r\n", "select 1\r\n"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parser->removeComments(q(c.in)), q(c.out)) << c.in;
}

TEST_F(SqlParserTest, RemoveConstantsAndComments)
{
    // Each string constant and number becomes blanks of the same length, so 'x' turns into three
    // blanks and -1.5 into four. Digits inside names such as T1.F2 stay, and so does a number at
    // the very start of the text. When the text ends in a number, the CR of the added line end is
    // blanked with it.
    const struct {
        const char *in;
        const char *out;
    } cases[] = {
        {"where A = 'x' and B = 12", "where A =     and B =    \n"},  // the CR ends the number
        {"where B = -1.5", "where B =      \n"},
        {"where T1.F2 = 7 -- c", "where T1.F2 =   \r\n"},
        {"12 = X", "12 = X\r\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parser->removeConstantsAndComments(q(c.in)), q(c.out)) << c.in;
}

TEST_F(SqlParserTest, DirectiveComments)
{
    // The list is cleared first and then filled in upper case from directive comments; an ordinary
    // comment adds nothing.
    QStringList commands{QStringLiteral("stale")};
    parser->fillParamParserCommandsBySqlStr(
        QStringLiteral("select * from T where A = :A\r\n--skip_paramvalidation_byname\r\n  -- other"), commands);
    EXPECT_EQ(commands, QStringList{QStringLiteral("SKIP_PARAMVALIDATION_BYNAME")});

    // Of the two directives only the second one's entry is in the result.
    parser->fillParamParserCommandsBySqlStr(
        QStringLiteral("select 1 from T -- skip_paramvalidation_byname=A\r\n-- Skip_ParamValidation_ByName=pB"),
        commands);
    EXPECT_EQ(commands, QStringList{QStringLiteral("SKIP_PARAMVALIDATION_BYNAME=PB")});
}

TEST_F(SqlParserTest, UppercaseTrimKeepsTheLength)
{
    // Upper-cases and trims, but ß and the ﬁ ligature are left as they are, so each character maps
    // to one and the trimmed length is kept.
    EXPECT_EQ(TsqlParser::UppercaseTrim(q("  straße ﬁx árvíz\t")), q("STRAßE ﬁX ÁRVÍZ"));
}

// ---------------------------------------------------------------------------
// Scanning

TEST_F(SqlParserTest, StartWordTest)
{
    // pos is the 1-based position of the first character after blanks, CR, LF and tab, or 0 when
    // nothing else is there. The word must be followed by the end of the text, a blank, a bracket
    // or a line break, and case is ignored. Four leading whitespace characters put SeLeCt at 5,
    // and a failed "sel" still reports 1.
    const struct {
        const char *word, *text;
        bool starts;
        qsizetype pos;
    } cases[] = {
        {"select", "select a", true, 1},
        {"select", " \r\n\tSeLeCt a", true, 5},
        {"select", "select", true, 1},
        {"select", "select(1)", true, 1},
        {"select", "select\r\na", true, 1},
        {"select", "selected a", false, 1},
        {"select", "select*", false, 1},
        {"select", "sel", false, 1},
        {"select", "", false, 0},
        {"select", " \r\n ", false, 0},
        // a blank text has no character after the word to test
        {"", "  ", false, 0},
        {"", "", false, 0},
    };
    for (const auto &c : cases) {
        // Starts at -1, so every case must set pos.
        qsizetype pos = -1;
        EXPECT_EQ(parser->startsWithKeyword(q(c.word), q(c.text), pos), c.starts) << c.word << " in " << c.text;
        EXPECT_EQ(pos, c.pos) << c.word << " in " << c.text;
    }
}

TEST_F(SqlParserTest, QuotedRegionsHideTokensOnlyInsideStringConstants)
{
    // Inside double quotes the keyword stays (the quote is both a field and a
    // table quote); inside a string constant it is dropped.
    parse(QStringLiteral("select \"a from b\" from T"));
    // The first from, inside the quotes, already ends the field list. Fragments come framed by one
    // blank on each side.
    EXPECT_EQ(parser->SqlFragment_selectFields(), QStringLiteral(" \"a "));
    EXPECT_EQ(parser->SqlFragment_FromAndJoin(), QStringLiteral(" from b\" from T "));

    parse(QStringLiteral("select 'a from b' x from T"));
    EXPECT_EQ(parser->SqlFragment_selectFields(), QStringLiteral(" 'a from b' x "));
    EXPECT_EQ(parser->SqlFragment_FromAndJoin(), QStringLiteral(" from T "));
}

// ---------------------------------------------------------------------------
// Statement kinds and clause fragments

TEST_F(SqlParserTest, ClauseFragmentsByStatementKind)
{
    // Each fragment keeps its keyword and is framed by one blank on each side, except the select
    // fields, which lose the select keyword. An absent clause gives two blanks, and kinds without
    // clauses give empty strings. Sub-selects in brackets stay inside their fragment. The first
    // word after select, here first, is taken off the field list, while its argument 10 stays.
    const struct {
        const char *sql;
        TsqlKind kind;
        const char *fields, *from, *where, *group, *order;
    } cases[] = {
        {"select a, b from T where x = 1 group by a order by b", skSelect, " a, b ", " from T ", " where x = 1 ",
         " group by a ", " order by b "},
        {"select a from T order by a", skSelect, " a ", " from T ", "  ", "  ", " order by a "},
        {"select (select max(x) from U) m from T where (y in (select y from V))", skSelect,
         " (select max(x) from U) m ", " from T ", " where (y in (select y from V)) ", "  ", "  "},
        {"/* head */ select first 10 a from T", skSelect, " 10 a ", " from T ", "  ", "  ", "  "},
        {"select\r\na\r\nfrom\r\nT\r\nwhere\r\nb=1", skSelect, " a ", " from\r\nT ", " where\r\nb=1 ", "  ", "  "},
        {"delete from T where X = 1", skDelete, "  ", " from T ", " where X = 1 ", "  ", "  "},
        {"execute procedure P", skExecProc, "", "", "", "", ""},
        {"with q as (select 1 from T) select * from q", skUnknown, "", "", "", "", ""},
    };
    for (const auto &c : cases) {
        parse(q(c.sql));
        EXPECT_EQ(parser->sqlKind(), c.kind) << c.sql;
        EXPECT_EQ(parser->SqlFragment_selectFields(), q(c.fields)) << c.sql;
        EXPECT_EQ(parser->SqlFragment_FromAndJoin(), q(c.from)) << c.sql;
        EXPECT_EQ(parser->SqlFragment_where(), q(c.where)) << c.sql;
        EXPECT_EQ(parser->SqlFragment_groupBy(), q(c.group)) << c.sql;
        EXPECT_EQ(parser->SqlFragment_orderBy(), q(c.order)) << c.sql;
    }
}

TEST_F(SqlParserTest, SelectKeepsTheFirstWordAsModifierAndCountsRemovedCharacters)
{
    parse(QStringLiteral("/* c */ select first 10 a, b from t where x = 1"));
    EXPECT_EQ(parser->sqlKind(), skSelect);
    EXPECT_EQ(parser->CommandModifiersBeforeFields(), QStringLiteral("first"));
    // the comment leaves a blank in front: seven characters go with "select"
    EXPECT_EQ(parser->SpanMainFromKeywordPosition(), 7);
    EXPECT_EQ(parser->SpanMainWhereKeywordPosition(), 7);
    EXPECT_EQ(parser->SpanMainOrderByKeywordPosition(), 7);
    // In the work text after select and the modifier, from is at 9 and where at 16, both 1-based.
    // With no group by, the position is one past the end. The span is the same 7 for every
    // keyword, because only text in front of the fields was removed.
    EXPECT_EQ(parser->MainFromKeywordPosition(), 9);  // in "10 a, b from t where x = 1"
    EXPECT_EQ(parser->MainWhereKeywordPosition(), 16);
    EXPECT_EQ(parser->MainGroupKeywordPosition(), parser->getWorkSql().size() + 1);
}

TEST_F(SqlParserTest, InsertAndUpdateFragments)
{
    // UPDATE OR INSERT counts as an insert. Values are split at every comma outside brackets,
    // inside the string constant too, so 'x,y' becomes " 'x" and "y'" with the blank kept.
    parse(QStringLiteral("UPDATE OR INSERT INTO T (A, B) VALUES (:A, 'x,y')"));
    EXPECT_EQ(parser->sqlKind(), skInsert);
    EXPECT_EQ(parser->SqlFragment_ModifyTable(), QStringLiteral("T"));
    EXPECT_EQ(parser->SqlFragment_ModifyFields(), QStringLiteral("A, B"));
    EXPECT_EQ(parser->SqlFragment_ModifyValues(), QStringLiteral(":A, 'x,y'"));
    EXPECT_EQ(parser->InsertIntoValues(),
              (QStringList{QStringLiteral(":A"), QStringLiteral(" 'x"), QStringLiteral("y'")}));

    parse(QStringLiteral("insert into T(A, B) values (1, f(2, 3))"));
    EXPECT_EQ(parser->SqlFragment_ModifyTable(), QStringLiteral("T"));
    // The comma inside the brackets of f(2, 3) does not split.
    EXPECT_EQ(parser->InsertIntoValues(), (QStringList{QStringLiteral("1"), QStringLiteral("f(2, 3)")}));

    parse(QStringLiteral("insert into T select * from T1"));
    EXPECT_EQ(parser->sqlKind(), skInsert);
    // Without a column list, the fields come from the dictionary entry of the target table, joined
    // by comma and blank. The select part supplies the from fragment.
    EXPECT_EQ(parser->SqlFragment_ModifyFields(), QStringLiteral("A, B, ID, NAME"));
    EXPECT_EQ(parser->SqlFragment_FromAndJoin(), QStringLiteral(" from T1 "));

    parse(QStringLiteral("insert into T (A, B values (1, 2)"));  // missing bracket runs to the end
    EXPECT_EQ(parser->SqlFragment_ModifyFields(), QStringLiteral("A, B values (1, 2)"));

    // For update, the SET list is reported as the select fields, and the where text loses its
    // keyword but gains CRLF. tableNames pairs alias and table, here the table as its own alias.
    parse(QStringLiteral("update T set A = :A where B = :B"));
    EXPECT_EQ(parser->sqlKind(), skUpdate);
    ASSERT_EQ(parser->SqlTablePropList().size(), 1u);
    EXPECT_EQ(parser->SqlTablePropList()[0]->sql(), QStringLiteral("T"));
    EXPECT_EQ(parser->tableNames, QStringList{QStringLiteral("T=T")});
    EXPECT_EQ(parser->SqlFragment_selectFields(), QStringLiteral(" A = :A"));
    EXPECT_EQ(parser->SqlFragment_where(), QStringLiteral("B = :B") + CRLF);

    // The only where sits inside brackets, so the whole SET list is the fields and the where
    // fragment stays empty.
    parse(QStringLiteral("update T set A = (select x from U where y = 1)"));
    EXPECT_EQ(parser->SqlFragment_selectFields(), QStringLiteral(" A = (select x from U where y = 1)") + CRLF);
    EXPECT_EQ(parser->SqlFragment_where(), QString());
}

// ---------------------------------------------------------------------------
// Result columns and tables

TEST_F(SqlParserTest, ColumnFragments)
{
    // The field name loses its table alias. The alias follows AS or a blank, and the table alias
    // comes before the dot. An expression with an operator or function keeps its whole text as the
    // name and is flagged arithmetic. A double-quoted name gives empty names.
    const struct {
        const char *sql;
        const char *field, *alias, *tableAlias;
        bool arithmetic;
    } cases[] = {
        {"select NAME as N from T", "NAME", "N", "", false},
        {"select A.NAME N from T1 A", "NAME", "N", "A", false},
        {"select X + 1 from T", "X + 1", "", "", true},
        {"select COUNT(*) from T", "COUNT(*)", "", "", true},
        {"select \"Name\" from T", "", "", "", false},
        {"select A from T", "A", "", "", false},
    };
    for (const auto &c : cases) {
        parse(q(c.sql));
        ASSERT_EQ(parser->SqlFieldPropList().size(), 1u) << c.sql;
        const TSqlFieldProps &f = *parser->SqlFieldPropList()[0];
        EXPECT_EQ(f.dbFieldName(), q(c.field)) << c.sql;
        EXPECT_EQ(f.alias(), q(c.alias)) << c.sql;
        EXPECT_EQ(f.tableAlias(), q(c.tableAlias)) << c.sql;
        EXPECT_EQ(f.hasAritmeticOperator(), c.arithmetic) << c.sql;
    }
    parse(QStringLiteral("select X + 1 from T"));
    // An expression column gives no parsed field entry.
    EXPECT_TRUE(parser->parsedFields.empty());
}

TEST_F(SqlParserTest, ResultColumnsWithTablesAndAliases)
{
    parse(QStringLiteral("select A.NAME N, B.* from T1 A left join T2 B on A.ID = B.ID"));
    // Alias and table pairs in order of appearance.
    EXPECT_EQ(parser->tableNames, (QStringList{QStringLiteral("A=T1"), QStringLiteral("B=T2")}));
    // B.* expands to T2's dictionary fields, each with table index 1 and no alias. Each line is
    // table index, table, field and alias, every value followed by a tab.
    EXPECT_EQ(parser->getParsedFieldsStr(false, true, true, true, true),
              QStringLiteral("0\tT1\tNAME\tN\t\r\n"
                             "1\tT2\tID\t\t\r\n"
                             "1\tT2\tCODE\t\t\r\n"));

    parse(QStringLiteral("select NAME as N from T"));
    // Only the first flag differs from the call above, and it labels every value by name.
    EXPECT_EQ(parser->getParsedFieldsStr(true, true, true, true, true),
              QStringLiteral("id = 0\ttableName = T\tfieldName = NAME\tfieldAlias = N\t\r\n"));

    parse(QStringLiteral("select a, b, c from T1, T2, T3"));
    ASSERT_EQ(parser->SqlTablePropList().size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(parser->SqlTablePropList()[i]->dbFieldName(), QStringLiteral("T%1").arg(i + 1));

    // an unqualified column goes to the first table whose field list holds it
    parse(QStringLiteral("select CODE, NAME, MISSING from T1, T2"));
    // With the last flag off there is no alias column. CODE exists only in T2, and NAME is found
    // first in T1. MISSING is in neither list and is left out.
    EXPECT_EQ(parser->getParsedFieldsStr(false, true, true, true, false),
              QStringLiteral("1\tT2\tCODE\t\r\n0\tT1\tNAME\t\r\n"));

    // "*" alone: every table fragment, the last joined one twice (it also carries its ON)
    parse(QStringLiteral("select * from T1 a join T2 b on a.ID = b.ID"));
    // Two fields each from T1, T2 and the join fragment: 2 + 2 + 2 gives six.
    EXPECT_EQ(parser->parsedFields.size(), 6u);

    TstructList copy;
    parser->copyParsedFieldsTo(copy);
    ASSERT_EQ(copy.size(), 6u);
    EXPECT_EQ(copy[0]->fieldname(), QStringLiteral("ID"));
    // The copy holds new objects, not the parser's own.
    EXPECT_NE(copy[0].get(), parser->parsedFields[0].get());
}

TEST_F(SqlParserTest, TableFragmentsOfJoins)
{
    parse(QStringLiteral("select * from T a right join U b on a.x = b.x"));
    const auto &tables = parser->SqlTablePropList();
    ASSERT_GE(tables.size(), 2u);
    // The first table is a table-name fragment and the joined one a join fragment, each with its
    // own alias.
    EXPECT_EQ(tables[0]->fragmentType(), sftTableName);
    EXPECT_EQ(tables[0]->dbFieldName(), QStringLiteral("T"));
    EXPECT_EQ(tables[0]->alias(), QStringLiteral("a"));
    EXPECT_EQ(tables[1]->fragmentType(), sftJoin);
    EXPECT_EQ(tables[1]->dbFieldName(), QStringLiteral("U"));
    EXPECT_EQ(tables[1]->alias(), QStringLiteral("b"));
    EXPECT_EQ(parser->tableNames, (QStringList{QStringLiteral("a=T"), QStringLiteral("b=U")}));

    parse(QStringLiteral("select * from T1 join T2 as B on (A.ID = B.ID)"));
    const auto &t2 = parser->SqlTablePropList();
    // The third fragment carries the joined table, its AS alias and the ON condition without
    // brackets. A table without an alias is listed as its own alias.
    ASSERT_EQ(t2.size(), 3u);
    EXPECT_EQ(t2[2]->dbFieldName(), QStringLiteral("T2"));
    EXPECT_EQ(t2[2]->alias(), QStringLiteral("B"));
    EXPECT_EQ(t2[2]->commandParam(), QStringLiteral("A.ID = B.ID"));
    EXPECT_EQ(parser->tableNames, (QStringList{QStringLiteral("T1=T1"), QStringLiteral("B=T2")}));
}

TEST_F(SqlParserTest, DerivedTableColumns)
{
    // A column of a derived table is traced to the table of the inner select.
    parse(QStringLiteral("select A from (select A from T) d"));
    ASSERT_EQ(parser->parsedFields.size(), 1u);
    EXPECT_EQ(parser->parsedFields[0]->fieldname(), QStringLiteral("A"));
    EXPECT_EQ(parser->parsedFields[0]->Tablename(), QStringLiteral("T"));

    QString inner;
    // Surrounding blanks and nested brackets are stripped down to the inner select. A bracketed
    // name with no select is not a derived table.
    EXPECT_TRUE(parser->isDerivedTable(QStringLiteral(" ( (select X from U) )"), inner));
    EXPECT_EQ(inner, QStringLiteral("select X from U"));
    EXPECT_FALSE(parser->isDerivedTable(QStringLiteral("(T1)"), inner));
}

TEST_F(SqlParserTest, CanBeTableNameAndCountOfTables)
{
    // A name followed by one more word can still be a table name, but not one followed by two
    // words or starting with a bracket. Inside double quotes the whole text is one name.
    EXPECT_FALSE(parser->canBeTableName(QStringLiteral("T1 WHERE X")));
    EXPECT_FALSE(parser->canBeTableName(QStringLiteral("(SELECT")));
    EXPECT_TRUE(parser->canBeTableName(QStringLiteral("T1")));
    EXPECT_TRUE(parser->canBeTableName(QStringLiteral("T1 WHERE")));
    EXPECT_TRUE(parser->canBeTableName(QStringLiteral("\"T1 WHERE X\"")));

    QStringList distinct;
    // Distinct pairs are upper-cased, so the repeated "T1 a" counts once: 2 tables.
    EXPECT_EQ(parser->getCountOfTables(QStringLiteral("select * from T1 a, T1 a, T2 b"), &distinct), 2);
    EXPECT_EQ(distinct, (QStringList{QStringLiteral("A=T1"), QStringLiteral("B=T2")}));
}

TEST_F(SqlParserTest, FieldPropsText)
{
    TSqlFieldProps p(sftJoin, QStringLiteral("T2 B"), 7, QStringLiteral("left "));
    // One padded line per property, CRLF between lines and none after the last. The fields left
    // unset print empty or false.
    EXPECT_EQ(p.getText(), QStringLiteral("dbFieldName          = \r\n"
                                          "sqlFragment          = T2 B\r\n"
                                          "firstFunctionName    = \r\n"
                                          "hasAritmeticOperator = false\r\n"
                                          "fragmentType         = sftJoin\r\n"
                                          "alias                = \r\n"
                                          "tableAlias           = \r\n"
                                          "sqlFragmentStartPos  = 7\r\n"
                                          "command              = left \r\n"
                                          "commandParam         = "));
    // Blanks around the dot are trimmed and both parts upper-cased. The field name is returned and
    // the table alias is stored.
    EXPECT_EQ(p.CheckAndSetTableNameAndFieldNameByCompoundFieldStr(QStringLiteral(" a . name ")), QStringLiteral("NAME"));
    EXPECT_EQ(p.tableAlias(), QStringLiteral("A"));
}

// ---------------------------------------------------------------------------
// Parameters

TEST_F(SqlParserTest, ParametersRelatedToFieldsAndFunctionArguments)
{
    struct Expected {
        const char *name, *field, *tableAndField, *function;
        int argIndex;
        TDataFieldCategory category;
    };
    // For each parameter the cases give the field it is compared with and, where the table is
    // known, table.field. For an argument of a known function they give the function, the argument
    // index and its expected kind. NOTE and COLOR are not in T's dictionary, so they get a field
    // but no table.field. Inside INSERT values, the last SUBSTRING argument is tied to the insert
    // column. In a select, arguments keep index -1. A colon inside a string or comment is not a
    // parameter.
    const struct {
        const char *sql;
        std::vector<Expected> params;
    } cases[] = {
        {"select * from T where A = :A and B between :B1 and :B2",
         {{"A", "A", "T.A", "", -1, dfcUnknown},
          {"B1", "B", "T.B", "", -1, dfcUnknown},
          {"B2", "B", "T.B", "", -1, dfcUnknown}}},
        {"select * from T where UPPER(NAME) like :N", {{"N", "NAME", "T.NAME", "", -1, dfcUnknown}}},
        {"select * from T x where x.NAME containing :N", {{"N", "NAME", "T.NAME", "", -1, dfcUnknown}}},
        {"select * from T where :P = A and B = 1", {{"P", "A", "T.A", "", -1, dfcUnknown}}},
        {"select * from T where A = 1 and :P = B", {{"P", "", "", "", -1, dfcUnknown}}},
        {"select * from T where SUBSTRING(NAME from :F for :L) = 'x'",
         {{"F", "", "", "SUBSTRING", -1, dfcUnknown}, {"L", "", "", "SUBSTRING", -1, dfcUnknown}}},
        {"select * from T where NOTE = :NOTE or COLOR = :COLOR",
         {{"NOTE", "NOTE", "", "", -1, dfcUnknown}, {"COLOR", "COLOR", "", "", -1, dfcUnknown}}},
        {"insert into T (A, B) values (:A, UPPER(:B))",
         {{"A", "A", "T.A", "", -1, dfcUnknown}, {"B", "B", "T.B", "", -1, dfcUnknown}}},
        {"insert into T (A) values (SUBSTRING(:S from :F))",
         {{"S", "", "", "SUBSTRING", 0, dfcString}, {"F", "A", "T.A", "", -1, dfcUnknown}}},
        {"insert into T values (:A, :B)", {{"A", "A", "T.A", "", -1, dfcUnknown}, {"B", "B", "T.B", "", -1, dfcUnknown}}},
        {"insert into T (A) values (SUBSTRING(:S from :F for :L))",
         {{"S", "", "", "SUBSTRING", 0, dfcString},
          {"F", "", "", "SUBSTRING", 1, dfcNumeric},
          {"L", "A", "T.A", "", -1, dfcUnknown}}},
        {"insert into T (A) values (EXTRACT(YEAR from :D) + :X)",  // each parameter alone in its operand
         {{"D", "A", "T.A", "", -1, dfcUnknown}, {"X", "A", "T.A", "", -1, dfcUnknown}}},
        {"update T set A = :A where ID = :ID",
         {{"A", "A", "T.A", "", -1, dfcUnknown}, {"ID", "ID", "T.ID", "", -1, dfcUnknown}}},
        {"update T set NAME = :N, B = :B", {{"N", "NAME", "T.NAME", "", -1, dfcUnknown}, {"B", "B", "T.B", "", -1, dfcUnknown}}},
        {"select CASE WHEN :P between A and B THEN 1 END from T", {{"P", "A", "T.A", "", -1, dfcUnknown}}},
        {"select * from T where A = 'x:y' -- :C", {}},
        {"select * from T", {}},
    };
    for (const auto &c : cases) {
        TParamDataList params;
        QString sql = q(c.sql);
        // getParamDatasBySql returns false in every case here.
        EXPECT_FALSE(parser->getParamDatasBySql(params, sql));
        ASSERT_EQ(params.size(), c.params.size()) << c.sql;
        for (size_t i = 0; i < params.size(); ++i) {
            const TParamData &p = *params[i];
            const Expected &e = c.params[i];
            EXPECT_EQ(p.paramname, q(e.name)) << c.sql;
            EXPECT_EQ(p.fieldName, q(e.field)) << c.sql << " " << e.name;
            EXPECT_EQ(p.TableNameAndFieldName, q(e.tableAndField)) << c.sql << " " << e.name;
            EXPECT_EQ(p.FunctionName, q(e.function)) << c.sql << " " << e.name;
            EXPECT_EQ(p.functionParamIndex, e.argIndex) << c.sql << " " << e.name;
            EXPECT_EQ(p.functionParamDataType, e.category) << c.sql << " " << e.name;
        }
    }
}

TEST_F(SqlParserTest, ParameterLookUpAndDisplay)
{
    TParamDataList params;
    QString sql = QStringLiteral("select * from T where A = :A and \"B\" = :\"b\"");
    parser->getParamDatasBySql(params, sql);
    ASSERT_EQ(params.size(), 2u);
    // Look-up drops blanks and quotes and ignores case. 'a' finds A, and " B " finds the parameter
    // written with quotes. An unknown name gives -1.
    EXPECT_EQ(TsqlParser::getParamDataByParamName(params, QStringLiteral("'a'")), 0);
    EXPECT_EQ(TsqlParser::getParamDataByParamName(params, QStringLiteral(" B ")), 1);
    EXPECT_EQ(TsqlParser::getParamDataByParamName(params, QStringLiteral("C")), -1);

    EXPECT_TRUE(parser->containParam(QStringLiteral("select * from T where A = :A")));
    // Colons inside a string constant or a comment do not count as parameters.
    EXPECT_FALSE(parser->containParam(QStringLiteral("select '12:00' from T -- :x")));

    TParamData d;
    d.paramname = QStringLiteral("S");
    d.FunctionName = QStringLiteral("SUBSTRING");
    d.functionParamIndex = 0;
    d.functionParamDataType = dfcString;
    d.TableNameAndFieldName = QStringLiteral("T.A");
    // Function details are indented by three blanks, and a --- line closes the entry.
    EXPECT_EQ(d.getForDisplay(), QStringLiteral("paramname = S\r\n"
                                                "functionName = SUBSTRING\r\n"
                                                "   functionParamIndex     = 0\r\n"
                                                "   functionParamDataType  = dfcString\r\n"
                                                "tableNameAndFieldName = T.A\r\n"
                                                "---\r\n"));
}

// ---------------------------------------------------------------------------
// Firebird dialect

TEST_F(SqlParserTest, FirebirdListsAndAdapters)
{
    EXPECT_EQ(parser->getConnectionDriverName(), QStringLiteral("FB"));
    // The blank is not listed, yet it separates keywords even with the MySQL parser's empty list.
    EXPECT_EQ(parser->keywordSeparatorCharacters, QStringLiteral("()\r\n\t"));
    const struct {
        const QStringList &list;
        QStringList items;
    } lists[] = {
        {parser->lineCommentSigns, {"--"}},
        {parser->blockCommentBeginSigns, {"/*"}},
        {parser->blockCommentEndSigns, {"*/"}},
        {parser->stringDelimiters, {"'"}},
        {parser->acceptedFieldNameQuotes, {"\""}},
        {parser->acceptedTableNameQuotes, {"\""}},
        {parser->FieldCompareOperators, {">", "<", "="}},
        {parser->FieldAritmeticOperators, {"+", "*", "-", "/", "||"}},
        {parser->FieldBooleanOperators, {"and", "or", "not", "xor"}},
        {parser->reservedWordsBeforeFields, {"first"}},
        {parser->reservedWordsAfterFields, {"left", "right", "inner", "outer", "full"}},
        {parser->reservedWordsAfterTables, {"where", "order", "(", "on"}},
    };
    for (const auto &l : lists)
        EXPECT_EQ(l.list, l.items);

    parse(QStringLiteral("select 1 from T"));  // filling again adds nothing
    EXPECT_EQ(parser->keywordSeparatorCharacters.size(), 5);
    EXPECT_EQ(parser->reservedWordsAfterFields.size(), 5);
    EXPECT_EQ(parser->lineCommentSigns, QStringList{QStringLiteral("--")});

    // The list passed in is replaced, so "old" is gone and the chosen groups of signs follow one
    // another.
    QStringList signs{QStringLiteral("old")};
    parser->collectDialectSigns(signs, 1 | 1536);
    EXPECT_EQ(signs, (QStringList{QStringLiteral("'"), QStringLiteral("+"), QStringLiteral("*"), QStringLiteral("-"),
                                  QStringLiteral("/"), QStringLiteral("||"), QStringLiteral(">"), QStringLiteral("<"),
                                  QStringLiteral("=")}));

    // isfUnknown has no adapter.
    EXPECT_EQ(parser->createSqlAdapterByFunction(isfUnknown, nullptr), nullptr);
    // Each adapter lists its arguments with the word that ends each one, empty for the last, and
    // the kind expected. No adapter fills a type text. The ROUND adapter has no arguments.
    const struct {
        TintegratedSqlFunction kind;
        std::vector<QString> terminators;
        std::vector<TDataFieldCategory> categories;
    } adapters[] = {
        {isfUpper, {""}, {dfcString}},
        {isfLower, {""}, {dfcString}},
        {isfStrLen, {""}, {dfcString}},
        {isfSubString, {"FROM", "FOR", ""}, {dfcString, dfcNumeric, dfcNumeric}},
        {isfCast, {"AS", ""}, {dfcUnknown, dfcUnknown}},
        {isfExtract, {"FROM", ""}, {dfcString, dfcDate}},
        {isfRound, {}, {}},
    };
    for (const auto &a : adapters) {
        auto adapter = parser->createSqlAdapterByFunction(a.kind, nullptr);
        ASSERT_NE(adapter, nullptr);
        const TSqlFunctionInputParams args = adapter->getInputParamDataTypes();
        ASSERT_EQ(args.size(), a.terminators.size()) << a.kind;
        for (size_t i = 0; i < args.size(); ++i) {
            EXPECT_EQ(args[i].paramTerminator, a.terminators[i]) << a.kind;
            EXPECT_EQ(args[i].dataKind, a.categories[i]) << a.kind;
            EXPECT_EQ(args[i].dataTypeSqlStr, QString()) << a.kind;
        }
    }
    EXPECT_NE(dynamic_cast<TUpperAdapter *>(parser->createSqlAdapterByFunction(isfUpper, nullptr).get()), nullptr);
    EXPECT_NE(dynamic_cast<TLowerAdapter *>(parser->createSqlAdapterByFunction(isfLower, nullptr).get()), nullptr);
    EXPECT_NE(dynamic_cast<TStrLenAdapter *>(parser->createSqlAdapterByFunction(isfStrLen, nullptr).get()), nullptr);
    // Names are trimmed and matched regardless of case, but ROUND is not mapped to its kind.
    EXPECT_EQ(TsqlParser::getIntegratedFunction(QStringLiteral(" substring ")), isfSubString);
    EXPECT_EQ(TsqlParser::getIntegratedFunction(QStringLiteral("ROUND")), isfUnknown);
}

TEST_F(SqlParserTest, FirebirdFieldListIsQueriedOnceAndCached)
{
    // A text that cannot be a table name is answered without a query.
    EXPECT_EQ(parser->getTableFieldList(QStringLiteral("T1 WHERE X")), QString());
    EXPECT_EQ(db.queries, 0);

    // Each name is trimmed of its padding and framed by semicolons, giving ";ID;;NAME;". The table
    // name goes as parameter P1.
    EXPECT_EQ(parser->getTableFieldList(QStringLiteral("T1")), QStringLiteral(";ID;;NAME;"));
    EXPECT_EQ(db.queries, 1);
    EXPECT_EQ(db.lastSql, QStringLiteral("select rdb$field_name from rdb$relation_fields where rdb$relation_name = "
                                         ":P1 order by rdb$field_position"));
    EXPECT_EQ(db.lastParams, (QList<QPair<QString, QString>>{{QStringLiteral("P1"), QStringLiteral("T1")}}));

    db.tables[QStringLiteral("T1")] << QStringLiteral("ADDED");  // not seen: the cache lives with the parser
    // Trimmed and upper-cased before the cache look-up, so "  t1 " hits the T1 entry.
    EXPECT_EQ(parser->getTableFieldList(QStringLiteral("  t1 ")), QStringLiteral(";ID;;NAME;"));
    EXPECT_EQ(parser->getTableAllFieldsAsSqlFragment(QStringLiteral("T1")), QStringLiteral("ID, NAME"));
    EXPECT_EQ(db.queries, 1);

    // An unknown table is cached with an empty list, so the second spelling makes no query: 2
    // queries in all.
    EXPECT_EQ(parser->getTableFieldList(QStringLiteral("NOPE")), QString());
    EXPECT_EQ(parser->getTableFieldList(QStringLiteral("nope")), QString());
    EXPECT_EQ(db.queries, 2);
    // The cache entries are stored as upper-cased name=list.
    EXPECT_EQ(parser->tablesAllFiledList, (QStringList{QStringLiteral("T1=;ID;;NAME;"), QStringLiteral("NOPE=")}));

    db.fail = true;
    // A failing query is raised, and nothing is cached for T2.
    EXPECT_THROW(parser->getTableFieldList(QStringLiteral("T2")), EDatabaseError);
    EXPECT_EQ(parser->tablesAllFiledList.size(), 2);

    // Returns the fake's record count.
    EXPECT_EQ(parser->openSql(QStringLiteral("select * from T")), 3);
}

TEST_F(SqlParserTest, SameDialectParserAndConstructionFailure)
{
    // A new parser of the same dialect, its lists already filled.
    std::unique_ptr<TsqlParser> second = parser->createSameDialectParser();
    EXPECT_EQ(second->getConnectionDriverName(), QStringLiteral("FB"));
    EXPECT_EQ(second->stringDelimiters, QStringList{QStringLiteral("'")});

    // Any exception from fillDialectLists during createParser comes back with a prefix naming the
    // construction.
    class Failing : public TfbParser
    {
    public:
        explicit Failing(IqzSqlParserQuery *c) : TfbParser(c) {}
        void fillDialectLists() override { throw Exception(QStringLiteral("no lists")); }
    };
    try {
        TsqlParser::createParser<Failing>(&db);
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("error during Construction of TSqlParser: no lists"));
    }
}

// ---------------------------------------------------------------------------
// MySQL dialect

TEST(MySqlParserTest, StubWithEmptyLists)
{
    // Empty dialect lists and no dictionary, yet the kind and the from fragment still come out,
    // with no parsed fields.
    auto parser = TMySqlParser::create(nullptr);
    EXPECT_EQ(parser->getConnectionDriverName(), QStringLiteral("MYSQL"));

    parser->setSqlText(QStringLiteral("select a from T where b = 1"));
    parser->Parse();
    EXPECT_EQ(parser->sqlKind(), skSelect);
    EXPECT_TRUE(parser->keywordSeparatorCharacters.isEmpty());
    EXPECT_TRUE(parser->stringDelimiters.isEmpty());
    EXPECT_TRUE(parser->reservedWordsAfterTables.isEmpty());
    EXPECT_TRUE(parser->parsedFields.empty());
    EXPECT_EQ(parser->SqlFragment_FromAndJoin(), QStringLiteral(" from T "));

    parser->setSqlText(QStringLiteral("select\r\na from T"));  // only the blank separates keywords
    parser->Parse();
    EXPECT_EQ(parser->sqlKind(), skUnknown);

    // With no signs the list passed in is left unchanged, while the Firebird parser replaces it.
    QStringList signs{QStringLiteral("kept")};
    parser->collectDialectSigns(signs, 4095);
    EXPECT_EQ(signs, QStringList{QStringLiteral("kept")});
    EXPECT_EQ(parser->createSqlAdapterByFunction(isfUpper, nullptr), nullptr);
    EXPECT_EQ(parser->createSameDialectParser()->getConnectionDriverName(), QStringLiteral("MYSQL"));
    // Created with a null query interface, openSql raises EDatabaseError.
    EXPECT_THROW(parser->openSql(QStringLiteral("select 1")), EDatabaseError);
}

// ---------------------------------------------------------------------------
// Odd statements never raise

TEST_F(SqlParserTest, MalformedStatementsAreAnalysedWithoutErrors)
{
    // Truncated statements, unclosed quotes, brackets and comments, and lone signs. Each must pass
    // every analysis without an exception.
    const char *cases[] = {
        "select", "select ", "select from", "select a from", "select 'open from T", "select \"open from T",
        "select (a from T", "select a) from T)", "select a from T where", "select * from (", "select * from T join",
        "select * from T join U on", "select * from T a left", "update", "update T", "update T set",
        "update or insert", "insert", "insert into", "insert into T (", "insert into T values", "insert into T values (",
        "insert into T (A) values (:", "delete", "delete from", "select * from T where A = :", "select :",
        "select * from T where :A", "select * from T where (:A", "select * from T where A = :A)",
        "select * from T where A between :A", "update T set = :A", "select * from T where SUBSTRING(:A from",
        "insert into T (A) values (SUBSTRING(:A from :B for", "/*", "--", "'", "\"", ":", "(", ")", ",", "*/ select",
        "select \r\n\r\n from \r\n", "select a as from T", "select a as", "select * from T as", "select a.b. from T",
        "\r", "\r\n", "select * from T where a = :a and b = :b or not c = :c xor d <> :d",
    };
    for (const char *c : cases) {
        TParamDataList params;
        QString sql = q(c);
        EXPECT_NO_THROW({
            parser->getParamDatasBySql(params, sql);
            parser->isSelectSql(sql);
            parser->isDDLSql(sql);
            parser->removeConstantsAndComments(sql);
            parser->containParam(sql);
            QStringList tables;
            parser->getCountOfTables(sql, &tables);
        }) << c;
    }
}

TEST_F(SqlParserTest, RandomTokenSoupIsAnalysedWithoutErrors)
{
    const char *tokens[] = {"select ", "insert ", "update ", "delete ", "or ", "into ", "values", "set ", "from ",
                            "where ", "join ", "left ", "on ", "as ", "group ", "order ", "by ", "first ", "between ",
                            "and ", "like ", "(", ")", ",", "'", "\"", "--", "/*", "*/", "\r\n", "\n", ":", ":P ",
                            "=", "<", "+", "*", "||", "T ", "A.B ", "1.5 ", " ", "SUBSTRING(", "UPPER(", "CAST("};
    // Fixed seed, so every run builds the same 400 statements of 1 to 25 tokens.
    std::mt19937 random(20261212);
    std::uniform_int_distribution<size_t> pick(0, std::size(tokens) - 1);
    std::uniform_int_distribution<int> length(1, 25);
    for (int i = 0; i < 400; ++i) {
        QString sql;
        for (int n = length(random); n > 0; --n)
            sql += q(tokens[pick(random)]);
        TParamDataList params;
        EXPECT_NO_THROW({
            parser->getParamDatasBySql(params, sql);
            parser->removeConstantsAndComments(sql);
            parser->isDDLSql(sql);
        }) << sql.toStdString();

        // What holds for any text: no parameter without a colon, every name taken
        // from the text, string constants blanked in place, and the same answers
        // for the same text whatever the parser saw before.
        const std::string where = sql.toStdString();
        // Every parameter needs its own colon, so there can be no more parameters than colons.
        const qsizetype colons = sql.count(QLatin1Char(':'));
        EXPECT_LE(static_cast<qsizetype>(params.size()), colons) << where;
        for (const auto &p : params)
            EXPECT_TRUE(sql.contains(p->paramname, Qt::CaseInsensitive)) << where << " / " << p->paramname.toStdString();
        // Length is kept and no quote mark remains.
        const QString blanked = parser->removeStringConstants(sql);
        EXPECT_EQ(blanked.size(), sql.size()) << where;
        EXPECT_FALSE(blanked.contains(QLatin1Char('\''))) << where;
        const bool select = parser->isSelectSql(sql);
        // A copy, to check that a second run leaves the text as it was and gives the same names in
        // the same order.
        QString again = sql;
        TParamDataList second;
        EXPECT_FALSE(parser->getParamDatasBySql(second, again)) << where;
        EXPECT_EQ(again, sql) << where;
        ASSERT_EQ(second.size(), params.size()) << where;
        for (size_t k = 0; k < params.size(); ++k)
            EXPECT_EQ(second[k]->paramname, params[k]->paramname) << where;
        EXPECT_EQ(parser->isSelectSql(sql), select) << where;
    }
}
