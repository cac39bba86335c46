/*
 * Checks how PrepareNamedParams turns named parameters in SQL text into positional ? markers. The
 * table-driven suite feeds each ParamCase through the function and compares the rewritten text and
 * the per-occurrence Markers list. A separate test checks Names, the de-duplicated list. Text
 * inside strings, quoted identifiers, comments and procedural bodies must come back unchanged.
 */
#include "platform/fb/fbSqlParams.h"

#include <gtest/gtest.h>

namespace {

// One row of the table: what labels a failure, expectedSql is the rewritten text, and markers
// holds one name per ? produced, in order of appearance.
struct ParamCase
{
    const char *what;
    const char *sql;
    const char *expectedSql;
    QStringList markers;
};

class NamedParams : public ::testing::TestWithParam<ParamCase>
{
};

// The rewrite and the markers are checked together, so a case fails both when a real parameter is
// missed and when text that only looks like one is rewritten.
TEST_P(NamedParams, RewritesOnlyRealParameters)
{
    const ParamCase &c = GetParam();
    const TFbSqlParamText r = PrepareNamedParams(QString::fromUtf8(c.sql));
    EXPECT_EQ(r.Sql, QString::fromUtf8(c.expectedSql)) << c.what;
    // Markers keeps every occurrence with its own spelling, so ":v ... :V ... :v" gives v, V, v.
    EXPECT_EQ(r.Markers, c.markers) << c.what;
}

// In "no name after the colon", A[1:2] has a digit after the colon, so it is not a name. In
// "identifier ending in q", the q belongs to Aq, so the quote opens a plain string. An
// unterminated string keeps everything after it as text.
const ParamCase kCases[] = {
    {"plain", "SELECT * FROM T WHERE A = :A AND B=:b_2", "SELECT * FROM T WHERE A = ? AND B=?", {"A", "b_2"}},
    {"one name twice", "UPDATE T SET X = :v WHERE Y = :V OR Z = :v", "UPDATE T SET X = ? WHERE Y = ? OR Z = ?",
     {"v", "V", "v"}},
    {"inside a string", "SELECT ':x', 'it''s :y' FROM T WHERE A = :z", "SELECT ':x', 'it''s :y' FROM T WHERE A = ?",
     {"z"}},
    {"inside a quoted identifier", "SELECT \"A:B\" FROM T WHERE \"C\" = :c", "SELECT \"A:B\" FROM T WHERE \"C\" = ?",
     {"c"}},
    {"inside comments", "SELECT 1 -- :no\nFROM T /* :no2 */ WHERE A = :yes", "SELECT 1 -- :no\nFROM T /* :no2 */ WHERE A = ?",
     {"yes"}},
    {"quoted parameter name", "INSERT INTO T VALUES (:\"Low er\")", "INSERT INTO T VALUES (?)", {"Low er"}},
    {"accented text around", "UPDATE T SET NEV = 'őű:x' WHERE KOD = :kod", "UPDATE T SET NEV = 'őű:x' WHERE KOD = ?",
     {"kod"}},
    {"no name after the colon", "SELECT A[1:2], ':' FROM T", "SELECT A[1:2], ':' FROM T", {}},
    {"macros and escapes stay", "SELECT !M, &N, {fn X} FROM T WHERE A=:a", "SELECT !M, &N, {fn X} FROM T WHERE A=?",
     {"a"}},
    {"execute block: header yes, body no",
     "EXECUTE BLOCK (X INTEGER = :X, S VARCHAR(10) = :s) RETURNS (Y INTEGER) AS DECLARE Z INTEGER; "
     "BEGIN Z = :X * 2; Y = :Z; SUSPEND; END",
     "EXECUTE BLOCK (X INTEGER = ?, S VARCHAR(10) = ?) RETURNS (Y INTEGER) AS DECLARE Z INTEGER; "
     "BEGIN Z = :X * 2; Y = :Z; SUSPEND; END",
     {"X", "s"}},
    {"execute block without parameters", "execute block as declare n integer; begin select 1 from rdb$database into :n; end",
     "execute block as declare n integer; begin select 1 from rdb$database into :n; end", {}},
    {"procedure DDL untouched", "CREATE OR ALTER PROCEDURE P (A INTEGER) AS BEGIN A = :A; END",
     "CREATE OR ALTER PROCEDURE P (A INTEGER) AS BEGIN A = :A; END", {}},
    {"trigger DDL after a comment", "/* t */ RECREATE TRIGGER TR FOR T BEFORE INSERT AS BEGIN NEW.A = :x; END",
     "/* t */ RECREATE TRIGGER TR FOR T BEFORE INSERT AS BEGIN NEW.A = :x; END", {}},
    {"alternative quoting", "SELECT q'{it's :x}', Q'#:y#' FROM T WHERE A = :a", "SELECT q'{it's :x}', Q'#:y#' FROM T WHERE A = ?",
     {"a"}},
    {"identifier ending in q", "SELECT Aq':b' FROM T", "SELECT Aq':b' FROM T", {}},
    {"unterminated string", "SELECT 'abc :x", "SELECT 'abc :x", {}},
};

// Each row becomes its own test instance.
INSTANTIATE_TEST_SUITE_P(Table, NamedParams, ::testing::ValuesIn(kCases));

TEST(NamedParamsNames, EachNameOnceInOrderOfFirstUse)
{
    const TFbSqlParamText r = PrepareNamedParams(QStringLiteral("SELECT :b, :a, :B, :c FROM T"));
    // Names lists each name once, matched without case: :b, :a, :B, :c gives b, a, c, because :B
    // repeats b and keeps its first spelling.
    EXPECT_EQ(r.Names, (QStringList{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c")}));
}

} // namespace
