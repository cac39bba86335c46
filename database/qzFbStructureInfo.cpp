/*
 * Answers schema questions about a Firebird database by querying its RDB$ system tables: tables,
 * fields and their types, domains, triggers, procedures, generators and indexes. Most methods
 * first make sure the connection is open, add one to fQueryCount for each statement they run,
 * build the SQL from lines, then open, read and close a TqzSQL. Names taken from the system tables
 * are trimmed of their padding and usually passed through FoldTableName. Field type lookups go
 * through the field-structure cache shared with the base class, so repeated requests need no
 * further queries. Type lists and conversions are handed on to qzFbTypes.
 */
#include "database/qzFbStructureInfo.h"

#include "database/qzDatasetObjs.h"
#include "database/qzSql.h"
#include "database/qzSqlObjects.h"
#include "database/qztemporarytablelist.h"
#include "foundation/qzBaseNoDbStringFuncs.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"

#include <set>

namespace {

// Starts with " where", so it must be the first condition of a query. Later conditions are
// appended with " and". It drops RDB$ and MON$ relations, which are the database's system and
// monitoring tables.
const QString NoSystemTables = QStringLiteral(
    " where  ( rdb$relation_name not like 'RDB$%' AND  rdb$relation_name not like 'MON$%' ) ");
// Joins each column to its domain in RDB$FIELDS, then to the type name in RDB$TYPES. The
// RDB$FIELD_NAME filter keeps one name per type code; without it a code would match entries from
// other enumerations as well.
const QString FieldTypeJoins = QStringLiteral(
    " inner join RDB$FIELDS on (rdb$relation_fields.rdb$field_source = RDB$FIELDS.rdb$field_name)\n"
    " inner join rdb$types  on (RDB$FIELDS.rdb$field_type = rdb$types.rdb$type AND  rdb$types.RDB$FIELD_NAME = "
    "'RDB$FIELD_TYPE')");

int IntOrZero(const QString &text)
{
    // Gives 0 for empty or non-numeric text, for example a null precision read as an empty string.
    // Leading and trailing blanks are ignored.
    int value = 0;
    return TryStrToInt(Trim(text), value) ? value : 0;
}

QString Lines(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n'));
}

} // namespace

TqzFbStructureInfo::TqzFbStructureInfo(TqzConnection *db, TqzFieldStructureMap *ifieldstructures)
    : TqzDbStructureInfo(db, ifieldstructures)
{
    // Names are treated as case-insensitive. Both single and double quotes count as string
    // delimiters.
    fCaseSensitiveTableNames = false;
    fCaseSensitiveFieldNames = false;
    fCaseSensitiveGeneratorNames = false;
    fStringDelimiterCharacters = QStringLiteral("'\"");
}

bool TqzFbStructureInfo::IsPlainIdentifier(const QString &name)
{
    // Accepts 1 to 63 characters: an ASCII letter first, then letters, digits, '_' or '$'. For
    // example, "GEN_ORDER$1" passes, while "1GEN", "MY GEN" and any non-ASCII letter fail.
    if (name.isEmpty() || name.size() > 63)
        return false;
    const QChar first = name[0];
    if (!((first >= QLatin1Char('A') && first <= QLatin1Char('Z')) || (first >= QLatin1Char('a') && first <= QLatin1Char('z'))))
        return false;
    for (QChar c : name) {
        const bool ok = (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_') || c == QLatin1Char('$');
        if (!ok)
            return false;
    }
    return true;
}

QString TqzFbStructureInfo::QuotedStr(const QString &text)
{
    QString inner = text;
    // Doubling quotes keeps the text inside one string literal. For example, O'Hara becomes
    // 'O''Hara'.
    inner.replace(QLatin1String("'"), QLatin1String("''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

void TqzFbStructureInfo::connectFirst()
{
    // Called at the start of most queries so they work on a connection that is not yet open.
    if (!fDbConnection->Connected())
        fDbConnection->SetConnected(true);
}

QStringList TqzFbStructureInfo::columnValues(const QStringList &lines, const QString &column)
{
    // A helper for single-column lookups. It counts the statement, gathers the named column's
    // values through AddColumnValuesToList, and closes the query before returning.
    ++fQueryCount;
    TqzSQL q(nullptr, fDbConnection, Lines(lines));
    q.Open();
    QStringList values;
    AddColumnValuesToList(&q, column, values, true);
    q.Close();
    return values;
}

// ---- tables ----------------------------------------------------------------------------------

bool TqzFbStructureInfo::isTableExists(const QString &itablename)
{
    connectFirst();
    ++fQueryCount;
    TqzSQL q(nullptr, fDbConnection,
             Lines({QStringLiteral("select rdb$relation_name from rdb$relations"), NoSystemTables,
                    QStringLiteral(" and  rdb$relation_name=:relation_name "),
                    QStringLiteral(" order by rdb$relation_name")}));
    // RDB$RELATION_NAME holds unquoted names in upper case, so the parameter is upper-cased to
    // match. Because system tables are filtered out, RDB$ and MON$ names always report false.
    q.ParamByName(QStringLiteral("relation_name"))->SetAsString(UpperCaseAscii(itablename));
    q.Open();
    const bool found = !q.Eof();
    q.Close();
    return found;
}

void TqzFbStructureInfo::getTableNames(bool includeSystemTables, QStringList &results)
{
    connectFirst();
    QStringList lines{QStringLiteral("select rdb$relation_name from rdb$relations")};
    if (!includeSystemTables)
        lines << NoSystemTables;
    lines << QStringLiteral(" order by rdb$relation_name");
    results = columnValues(lines, QStringLiteral("rdb$relation_name"));
    // System-table values are padded with blanks, so each name is trimmed before folding.
    for (QString &name : results)
        name = FoldTableName(Trim(name));
}

void TqzFbStructureInfo::getWritableTableNames(QStringList &results)
{
    connectFirst();
    // Keeps only user relations (system flag 0 or null) of relation type 0. Views, external and
    // temporary tables, whose type codes differ, are left out.
    results = columnValues({QStringLiteral("select rdb$relation_name from rdb$relations"),
                            QStringLiteral(" where COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$RELATION_TYPE = 0 "),
                            QStringLiteral(" order by rdb$relation_name")},
                           QStringLiteral("rdb$relation_name"));
    for (QString &name : results)
        name = FoldTableName(Trim(name));
}

void TqzFbStructureInfo::getTableFieldNames(const QString &tableName, QStringList &results,
                                            bool includeComputedFields)
{
    connectFirst();
    QStringList lines{QStringLiteral("select R.rdb$field_name from rdb$relation_fields R")};
    // When computed fields are excluded, each column is joined to its domain. Columns whose domain
    // has a COMPUTED_SOURCE are dropped. Results follow the table's column order.
    if (!includeComputedFields)
        lines << QStringLiteral(", RDB$FIELDS F");
    lines << QStringLiteral("   where  rdb$relation_name = ") + QuotedStr(FoldTableName(tableName));
    if (!includeComputedFields)
        lines << QStringLiteral(
            " AND R.RDB$FIELD_SOURCE = F.RDB$FIELD_NAME AND F.RDB$COMPUTED_SOURCE IS NULL");
    lines << QStringLiteral(" order by RDB$FIELD_POSITION");
    results = columnValues(lines, QStringLiteral("rdb$field_name"));
    for (QString &name : results)
        name = FoldTableName(Trim(name));
}

std::unique_ptr<Ttemptablelist> TqzFbStructureInfo::getTemporaryTableList()
{
    ++fQueryCount;
    auto list = std::make_unique<Ttemptablelist>();
    // Lists every relation whose type name is not PERSISTENT, not only temporary tables. Each
    // entry is added as upper-cased relation name with upper-cased type name.
    TqzSQL q(nullptr, fDbConnection,
             Lines({QStringLiteral("select t.rdb$type_name,r.rdb$relation_name tname"),
                    QStringLiteral("  from rdb$relations r                     "),
                    QStringLiteral("  join rdb$types t on r.rdb$relation_type = t.rdb$type "),
                    QStringLiteral("  where t.rdb$field_name = 'RDB$RELATION_TYPE' "),
                    QStringLiteral("  and t.rdb$type_name  <> 'PERSISTENT' ")}));
    q.Open();
    while (!q.Eof()) {
        list->Add(TrimUpper(GetFieldAsString(q.Fields().Field(1))), TrimUpper(GetFieldAsString(q.Fields().Field(0))));
        q.Next();
    }
    q.Close();
    return list;
}

void TqzFbStructureInfo::getTriggerNamesForTable(const QString &tableName, QStringList &results,
                                                 bool onlyActiveTriggers)
{
    results.clear();
    connectFirst();
    QStringList lines{QStringLiteral("select RDB$TRIGGER_NAME from RDB$TRIGGERS   where RDB$RELATION_NAME = ")
                      + QuotedStr(FoldTableName(tableName))};
    // An inactive flag of 0 marks an active trigger. Without this filter, inactive triggers are
    // listed too.
    if (onlyActiveTriggers)
        lines << QStringLiteral("AND rdb$trigger_inactive = 0");
    lines << QStringLiteral("ORDER BY 1");
    ++fQueryCount;
    TqzSQL q(nullptr, fDbConnection, Lines(lines));
    q.Open();
    while (!q.Eof()) {
        results << Trim(GetFieldAsString(q.Fields().Field(0)));
        q.Next();
    }
    q.Close();
}

// ---- procedures -----------------------------------------------------------------------------------

bool TqzFbStructureInfo::isProcedureExists(const QString &procname)
{
    // True when at least one row comes back. The name is trimmed and upper-cased before being
    // quoted into the statement.
    return !columnValues({QStringLiteral("select RDB$PROCEDURE_NAME from RDB$PROCEDURES where RDB$PROCEDURE_NAME = ")
                          + QuotedStr(TrimUpper(procname))},
                         QStringLiteral("RDB$PROCEDURE_NAME"))
                .isEmpty();
}

bool TqzFbStructureInfo::getStoredProcedureDDL(const QString &, QStringList &)
{
    throw Exception(QStringLiteral("Ez az eljárás nem teljes getStoredProcedureDDL"));
}

void TqzFbStructureInfo::OpenProcedureParameters(const QString &procName, bool inputParams, TqzSQL &query)
{
    // Parameter type 0 selects input parameters and 1 selects output parameters. Rows follow
    // parameter order. The query is left open for the caller to read and close.
    query.SetSQLText(Lines(
        {QStringLiteral("select RDB$PARAMETER_NAME, RDB$FIELD_SOURCE, RDB$TYPES.rdb$type_name,  "
                        "RDB$FIELDS.RDB$FIELD_TYPE, RDB$FIELDS.RDB$FIELD_SUB_TYPE, RDB$FIELDS.RDB$FIELD_LENGTH, "
                        "RDB$FIELDS.rdb$field_precision,"),
         QStringLiteral("RDB$FIELDS.RDB$CHARACTER_LENGTH, RDB$FIELDS.RDB$COLLATION_ID, "
                        "RDB$FIELDS.RDB$CHARACTER_SET_ID, RDB$FIELDS.RDB$NULL_FLAG"),
         QStringLiteral("from RDB$PROCEDURE_PARAMETERS"),
         QStringLiteral("inner join RDB$FIELDS on (RDB$PROCEDURE_PARAMETERS.RDB$FIELD_SOURCE = "
                        "RDB$FIELDS.RDB$FIELD_NAME)"),
         QStringLiteral("inner join RDB$TYPES on ( RDB$TYPES.RDB$TYPE = RDB$FIELDS.RDB$FIELD_TYPE AND "
                        "RDB$TYPES.RDB$FIELD_NAME = 'RDB$FIELD_TYPE')"),
         QStringLiteral("where RDB$PROCEDURE_NAME = ") + QuotedStr(TrimUpper(procName))
             + QStringLiteral(" AND RDB$PARAMETER_TYPE = ") + (inputParams ? QStringLiteral("0") : QStringLiteral("1")),
         QStringLiteral("order by RDB$PARAMETER_NUMBER")}));
    query.Open();
}

// ---- generators --------------------------------------------------------------------------------------

void TqzFbStructureInfo::getGeneratorNames(bool includeSystemGenerators, QStringList &results)
{
    connectFirst();
    QStringList lines{QStringLiteral("select rdb$generator_name from rdb$generators")};
    // Generators whose names start with RDB$ are filtered out unless system generators are asked
    // for. Results are ordered by generator id, not by name.
    if (!includeSystemGenerators)
        lines << QStringLiteral(" where rdb$generator_name not like 'RDB$%' ");
    lines << QStringLiteral(" order by rdb$generator_id");
    results = columnValues(lines, QStringLiteral("rdb$generator_name"));
    for (QString &name : results)
        name = FoldTableName(Trim(name));
}

qint64 TqzFbStructureInfo::getGeneratorValue(const QString &generatorName, qint64 defaultValue)
{
    // With no open connection the default comes back at once, without connecting. Most other
    // look-ups connect instead.
    if (!fDbConnection->Connected())
        return defaultValue;
    // The name is spliced into the statement, so it must be one of the database's generators.
    QStringList names;
    getGeneratorNames(true, names);
    if (!IsPlainIdentifier(generatorName) || !isGeneratorExistsinList(names, generatorName))
        throw Exception(QStringLiteral("Unknown generator name: ") + generatorName);
    ++fQueryCount;
    TqzSQL q(nullptr, fDbConnection,
             QStringLiteral("select gen_id(") + generatorName + QStringLiteral(", 0) from RDB$DATABASE"));
    q.Open();
    const qint64 value = q.Fields().Field(0)->AsLargeInt();
    q.Close();
    return value;
}

// ---- indexes --------------------------------------------------------------------------------------------

void TqzFbStructureInfo::getIndexNames(bool includeSystemIndices, QStringList &indexNames)
{
    indexNames.clear();
    connectFirst();
    // Non-system indexes are those not named RDB$%. The names are folded, then trimmed, and
    // ordered by name.
    QStringList lines{QStringLiteral("SELECT Cast(RC.RDB$index_NAME as varchar(120)) FROM rdb$indices RC")};
    if (!includeSystemIndices)
        lines << QStringLiteral("where RC.RDB$INDEX_NAME not like 'RDB$%'");
    lines << QStringLiteral("ORDER BY 1");
    ++fQueryCount;
    TqzSQL q(nullptr, fDbConnection, Lines(lines));
    q.Open();
    while (!q.Eof()) {
        indexNames << Trim(FoldTableName(GetFieldAsString(q.Fields().Field(0))));
        q.Next();
    }
    q.Close();
}

bool TqzFbStructureInfo::getIndexFields(const QString &indexName, QStringList &fieldList)
{
    connectFirst();
    fieldList = columnValues({QStringLiteral("SELECT  RDB$FIELD_NAME FROM RDB$INDEX_SEGMENTS"),
                              QStringLiteral(" WHERE  RDB$INDEX_NAME  = ") + QuotedStr(FoldTableName(indexName)),
                              QStringLiteral(" order by RDB$FIELD_POSITION")},
                             QStringLiteral("RDB$FIELD_NAME"));
    // False when the index has no segments, which includes an index name that does not exist.
    return !fieldList.isEmpty();
}

void TqzFbStructureInfo::getIndexnamesForTable(const QString &tableName, QStringList &indexNames)
{
    connectFirst();
    indexNames = columnValues({QStringLiteral("select RDB$INDEX_NAME from RDB$INDICES where RDB$RELATION_NAME = ")
                               + QuotedStr(FoldTableName(tableName))},
                              QStringLiteral("RDB$INDEX_NAME"));
}

namespace {
void AddIndexField(QStringList &fieldList, const QString &indexName, const QString &fieldName)
{
    // Builds "INDEX=FIELD1,FIELD2" lines keyed by the trimmed, upper-cased index name. For
    // example, rows (PK_T, A) then (PK_T, B) give the single line "PK_T=A,B". A new index appends
    // a new line.
    const QString key = TrimUpper(indexName);
    for (QString &line : fieldList) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && line.left(eq) == key) {
            line += QLatin1Char(',') + Trim(fieldName);
            return;
        }
    }
    fieldList << key + QLatin1Char('=') + Trim(fieldName);
}
} // namespace

bool TqzFbStructureInfo::getUniqueIndexFields(const QString &tablename, QStringList &fieldList)
{
    fieldList.clear();
    connectFirst();
    ++fQueryCount;
    // Only indexes with unique flag 1 are read. ORDER BY 1, 2 sorts by index name and then field
    // name, so fields within a line are alphabetical rather than in segment order.
    TqzSQL q(nullptr, fDbConnection,
             Lines({QStringLiteral("SELECT RC.RDB$index_NAME AS CONSTRAINT_NAME, S.RDB$FIELD_NAME AS FIELD_NAME FROM "
                                   "rdb$indices RC"),
                    QStringLiteral("LEFT JOIN RDB$INDICES I ON  (I.RDB$INDEX_NAME = RC.RDB$INDEX_NAME)"),
                    QStringLiteral("  LEFT JOIN RDB$INDEX_SEGMENTS S ON (S.RDB$INDEX_NAME = I.RDB$INDEX_NAME)"),
                    QStringLiteral("WHERE  (I.RDB$RELATION_NAME = ") + QuotedStr(FoldTableName(tablename))
                        + QStringLiteral(") and rc.rdb$unique_flag = 1"),
                    QStringLiteral("ORDER BY 1, 2")}));
    q.Open();
    while (!q.Eof()) {
        AddIndexField(fieldList, GetFieldAsString(q.Fields().Field(0)), GetFieldAsString(q.Fields().Field(1)));
        q.Next();
    }
    q.Close();
    return !fieldList.isEmpty();
}

bool TqzFbStructureInfo::getUniqueIndexPreferPrimaryFields(const QString &tablename, QStringList &fieldList)
{
    fieldList.clear();
    connectFirst();
    ++fQueryCount;
    TqzSQL q(nullptr, fDbConnection,
             Lines({QStringLiteral(" SELECT RC.RDB$index_NAME AS CONSTRAINT_NAME, S.RDB$FIELD_NAME AS FIELD_NAME, "
                                   "Coalesce(constr.rdb$constraint_type,  '') as CSTR FROM rdb$indices RC  "),
                    QStringLiteral(" LEFT JOIN RDB$INDICES I ON  (I.RDB$INDEX_NAME = RC.RDB$INDEX_NAME)     "),
                    QStringLiteral(" LEFT JOIN RDB$INDEX_SEGMENTS S ON (S.RDB$INDEX_NAME = I.RDB$INDEX_NAME) "),
                    QStringLiteral(" left join rdb$relation_constraints constr on constr.rdb$index_name = "
                                   "i.rdb$index_name "),
                    QStringLiteral(" WHERE (I.RDB$RELATION_NAME = :RE) and rc.rdb$unique_flag = 1 "),
                    QStringLiteral(" ORDER BY 1, 2 ")}));
    // Unlike most look-ups here, the table name is bound as a parameter instead of spliced in.
    q.ParamByName(QStringLiteral("RE"))->SetAsString(FoldTableName(tablename));
    q.Open();
    bool constraintSeen = false;
    while (!q.Eof()) {
        const QString constraint = Trim(GetFieldAsString(q.Fields().Field(2)));
        // Rows of plain unique indexes are kept only until the first constraint-backed row
        // appears. For example, ALPHA_UQ (plain), PK_T (primary key) and ZETA_UQ (plain), read in
        // name order, keep ALPHA_UQ and PK_T and drop ZETA_UQ.
        if (!constraint.isEmpty() || !constraintSeen)
            AddIndexField(fieldList, GetFieldAsString(q.Fields().Field(0)), GetFieldAsString(q.Fields().Field(1)));
        if (!constraint.isEmpty())
            constraintSeen = true;
        q.Next();
    }
    q.Close();
    return !fieldList.isEmpty();
}

namespace {
QStringList IndexDetailLines(const QString &quotedTable, bool onlyUnique)
{
    // An inner join to the segments yields one row per indexed column. The left join adds the
    // constraint type when a constraint owns the index, such as PRIMARY KEY. Ordering by index
    // name and then position keeps each index's rows together, which the grouping in the callers
    // relies on.
    QStringList lines{
        QStringLiteral("SELECT RDB$INDICES.RDB$INDEX_NAME, RDB$INDEX_SEGMENTS.RDB$FIELD_NAME, "
                       "RDB$INDICES.RDB$UNIQUE_FLAG, RDB$RELATION_CONSTRAINTS.rdb$constraint_type FROM  RDB$INDICES"),
        QStringLiteral(" inner join RDB$INDEX_SEGMENTS on (RDB$INDEX_SEGMENTS.RDB$INDEX_NAME = "
                       "RDB$INDICES.rdb$index_name)"),
        QStringLiteral(" left join  RDB$RELATION_CONSTRAINTS on ( RDB$RELATION_CONSTRAINTS.RDB$INDEX_NAME = "
                       "RDB$INDEX_SEGMENTS.RDB$INDEX_NAME AND RDB$RELATION_CONSTRAINTS.rdb$relation_name = "
                       "RDB$INDICES.RDB$RELATION_NAME)"),
        QStringLiteral(" WHERE  RDB$INDICES.RDB$RELATION_NAME  = ") + quotedTable};
    if (onlyUnique)
        lines << QStringLiteral(" AND coalesce(RDB$INDICES.RDB$UNIQUE_FLAG, 0)  = 1");
    lines << QStringLiteral(" order by RDB$INDICES.rdb$index_name,  RDB$INDEX_SEGMENTS.rdb$field_position");
    return lines;
}
} // namespace

bool TqzFbStructureInfo::getIndexDetailedDatas(const QString &tableName, QStringList &indexName,
                                               QStringList &fields, QStringList &flags)
{
    indexName.clear();
    fields.clear();
    flags.clear();
    connectFirst();
    ++fQueryCount;
    try {
        TqzSQL q(nullptr, fDbConnection, Lines(IndexDetailLines(QuotedStr(FoldTableName(tableName)), false)));
        q.Open();
        QString previous;
        while (!q.Eof()) {
            const QString index = FoldTableName(GetFieldAsString(q.Fields().Field(0)));
            const QString field = FoldTableName(GetFieldAsString(q.Fields().Field(1)));
            if (!Trim(index).isEmpty()) {
                // A new index name starts new entries in all three lists together, so they stay
                // parallel. Later rows of the same index append their field with ';'. For example,
                // a primary key on A and B gives fields "A;B" and flags "UNIQUE_PRIMARYKEY".
                if (index != previous) {
                    QStringList parts;
                    if (Trim(GetFieldAsString(q.Fields().Field(2))) == QLatin1String("1"))
                        parts << QStringLiteral("UNIQUE");
                    if (Trim(GetFieldAsString(q.Fields().Field(3))) == QLatin1String("PRIMARY KEY"))
                        parts << QStringLiteral("PRIMARYKEY");
                    indexName << index;
                    fields << field;
                    flags << parts.join(QLatin1Char('_'));
                    previous = index;
                } else {
                    fields.last() += QLatin1Char(';') + field;
                }
            }
            q.Next();
        }
        q.Close();
    } catch (const std::exception &) {
        // The result flag tells the caller that the lists are incomplete.
        return false;
    }
    return true;
}

std::unique_ptr<TqzIndexInfoList> TqzFbStructureInfo::getIndexDetailedDataset(const QString &tableName,
                                                                             bool onlyPrimaryKeyOrUniqueIndicesAccepted)
{
    connectFirst();
    auto list = std::make_unique<TqzIndexInfoList>();
    ++fQueryCount;
    TqzSQL q(nullptr, fDbConnection,
             Lines(IndexDetailLines(QuotedStr(FoldTableName(tableName)), onlyPrimaryKeyOrUniqueIndicesAccepted)));
    q.Open();
    QString previous;
    while (!q.Eof()) {
        const QString index = Trim(FoldTableName(GetFieldAsString(q.Fields().Field(0))));
        const QString field = Trim(FoldTableName(GetFieldAsString(q.Fields().Field(1))));
        if (!index.isEmpty()) {
            // Each index becomes one TqzIndexInfo. Its FIELDS holds the columns in position order,
            // joined by ';'. Index and field names are folded and trimmed before they are compared
            // and stored.
            if (index != previous || list->empty()) {
                auto info = std::make_unique<TqzIndexInfo>();
                info->INDEXNAME = index;
                info->FIELDS = field;
                info->UNIQUE = Trim(GetFieldAsString(q.Fields().Field(2))) == QLatin1String("1");
                info->PRIMARYKEY = Trim(GetFieldAsString(q.Fields().Field(3))) == QLatin1String("PRIMARY KEY");
                list->push_back(std::move(info));
                previous = index;
            } else {
                list->back()->FIELDS += QLatin1Char(';') + field;
            }
        }
        q.Next();
    }
    q.Close();
    return list;
}

// ---- fields -------------------------------------------------------------------------------------------------

namespace {
// Base type, sub-type, length and precision: columns 2 to 5 of the type queries.
void ReadTypeColumns(TqzSQL &q, QString &baseType, QString &subType, int &fieldLength, int &fieldPrecision)
{
    baseType = Trim(GetFieldAsString(q.Fields().Field(1)));
    subType = Trim(GetFieldAsString(q.Fields().Field(2)));
    fieldLength = IntOrZero(GetFieldAsString(q.Fields().Field(3)));
    fieldPrecision = IntOrZero(GetFieldAsString(q.Fields().Field(4)));
}
} // namespace

// The table name is folded as a table and the field name as a field. The output arguments are left
// untouched when no row matches.
bool TqzFbStructureInfo::getFieldTypeStr(const QString &tableName, const QString &fieldName, QString &domain,
                                         QString &baseType, QString &subType, int &fieldLength, int &fieldPrecision)
{
    connectFirst();
    ++fQueryCount;
    TqzSQL q(nullptr, fDbConnection,
             Lines({QStringLiteral("select rdb$relation_fields.rdb$field_source, rdb$types.rdb$type_name, "
                                   "RDB$FIELDS.rdb$field_sub_type, RDB$FIELDS.rdb$field_length, "
                                   "RDB$FIELDS.rdb$field_precision from rdb$relation_fields"),
                    FieldTypeJoins,
                    QStringLiteral(" where  rdb$relation_fields.rdb$relation_name = ")
                        + QuotedStr(FoldTableName(tableName))
                        + QStringLiteral(" AND  rdb$relation_fields.rdb$field_name = ")
                        + QuotedStr(FoldFieldName(fieldName))}));
    q.Open();
    const bool found = !q.Eof();
    if (found) {
        domain = Trim(GetFieldAsString(q.Fields().Field(0)));
        ReadTypeColumns(q, baseType, subType, fieldLength, fieldPrecision);
    }
    q.Close();
    return found;
}

bool TqzFbStructureInfo::isStringField(const QString &tableName, const QString &fieldName, int &fieldLength)
{
    QString domain, baseType, subType;
    int precision = 0;
    if (!getFieldTypeStr(tableName, fieldName, domain, baseType, subType, fieldLength, precision))
        return false;
    const QString b = TrimUpper(baseType);
    // Only the type names VARYING and TEXT count as string types. fieldLength is still filled in
    // for other types whenever the field exists.
    return b == QLatin1String("VARYING") || b == QLatin1String("TEXT");
}

bool TqzFbStructureInfo::getCharacterSetName(const QString &tableName, const QString &fieldName, QString &charsetId,
                                             QString &charsetName)
{
    connectFirst();
    ++fQueryCount;
    // The rows are joined with CR LF rather than a plain newline. Both output values are read by
    // column name, so they do not depend on column order.
    TqzSQL q(nullptr, fDbConnection,
             QStringList{QStringLiteral("select RDB$CHARACTER_SETS.RDB$CHARACTER_SET_NAME, "
                                        "RDB$FIELDS.RDB$CHARACTER_SET_ID from rdb$relation_fields"),
                         QStringLiteral("inner join RDB$FIELDS on (rdb$relation_fields.rdb$field_source = "
                                        "RDB$FIELDS.rdb$field_name)"),
                         QStringLiteral("inner join rdb$types  on (RDB$FIELDS.rdb$field_type = rdb$types.rdb$type AND "
                                        " rdb$types.RDB$FIELD_NAME = 'RDB$FIELD_TYPE')"),
                         QStringLiteral("inner join RDB$CHARACTER_SETS on (RDB$FIELDS.RDB$CHARACTER_SET_ID = "
                                        "RDB$CHARACTER_SETS.RDB$CHARACTER_SET_ID )"),
                         QStringLiteral("where  rdb$relation_fields.rdb$relation_name = ")
                             + QuotedStr(FoldTableName(tableName))
                             + QStringLiteral(" AND  rdb$relation_fields.rdb$field_name = ")
                             + QuotedStr(FoldTableName(fieldName))}
                 .join(QStringLiteral("\r\n")));
    q.Open();
    const bool found = !q.Eof();
    if (found) {
        charsetId = GetFieldAsString(q.FieldByName(QStringLiteral("RDB$CHARACTER_SET_ID")));
        charsetName = GetFieldAsString(q.FieldByName(QStringLiteral("RDB$CHARACTER_SET_NAME")));
    }
    q.Close();
    return found;
}

bool TqzFbStructureInfo::getDomainData(const QString &domainName, QString &baseType, QString &subType,
                                       int &fieldLength, int &fieldPrecision)
{
    connectFirst();
    ++fQueryCount;
    // A domain is found only through the columns that use it. A domain no table column uses
    // returns false, and DISTINCT collapses the rows of the columns that share it.
    TqzSQL q(nullptr, fDbConnection,
             Lines({QStringLiteral("select DISTINCT rdb$relation_fields.rdb$field_source, rdb$types.rdb$type_name, "
                                   "RDB$FIELDS.rdb$field_sub_type, RDB$FIELDS.rdb$field_length, "
                                   "RDB$FIELDS.rdb$field_precision from rdb$relation_fields"),
                    FieldTypeJoins,
                    QStringLiteral(" where  rdb$field_source = ") + QuotedStr(FoldTableName(domainName))}));
    q.Open();
    const bool found = !q.Eof();
    if (found)
        ReadTypeColumns(q, baseType, subType, fieldLength, fieldPrecision);
    q.Close();
    return found;
}

bool TqzFbStructureInfo::isFieldRequired(const QString &tablename, const QString &FieldName)
{
    const QStringList values =
        columnValues({QStringLiteral("select RDB$NULL_FLAG from rdb$relation_fields where rdb$relation_name = ")
                      + QuotedStr(TrimUpper(tablename)) + QStringLiteral(" AND rdb$field_name = ")
                      + QuotedStr(TrimUpper(FieldName))},
                     QStringLiteral("RDB$NULL_FLAG"));
    // Any non-empty RDB$NULL_FLAG value counts as required. A null flag, read as an empty string,
    // means the field accepts nulls.
    return !values.isEmpty() && !Trim(values.first()).isEmpty();
}

namespace {
// %1 is the select list, %2 and %3 the quoted table and field names, and %4 the domain column that
// must be non-null. The domain is found through the field's RDB$FIELD_SOURCE.
const char *const FieldSourceQuery =
    "select %1 from RDB$FIELDS where RDB$FIELD_NAME in ( select RDB$FIELD_SOURCE  from rdb$relation_fields where "
    "RDB$RELATION_NAME = %2 AND RDB$FIELD_NAME = %3 ) AND %4 is not null";
}

// True when the field's domain has a value in `sourceColumn`.
bool TqzFbStructureInfo::fieldSourceIsSet(const QString &tablename, const QString &FieldName,
                                          const QString &sourceColumn)
{
    ++fQueryCount;
    // The source column is spliced in unquoted. The callers here pass fixed system column names.
    TqzSQL q(nullptr, fDbConnection,
             QString::fromLatin1(FieldSourceQuery)
                 .arg(QStringLiteral("count(*)"), QuotedStr(TrimUpper(tablename)), QuotedStr(TrimUpper(FieldName)),
                      sourceColumn));
    q.Open();
    const bool result = GetFieldAsInteger(q.Fields().Field(0)) > 0;
    q.Close();
    return result;
}

bool TqzFbStructureInfo::isCalculatedField(const QString &tablename, const QString &FieldName)
{
    return fieldSourceIsSet(tablename, FieldName, QStringLiteral("RDB$COMPUTED_SOURCE"));
}

bool TqzFbStructureInfo::isValidatedField(const QString &tablename, const QString &FieldName)
{
    return fieldSourceIsSet(tablename, FieldName, QStringLiteral("RDB$VALIDATION_SOURCE"));
}

QString TqzFbStructureInfo::getCalculatedFieldDDL(const QString &tablename, const QString &FieldName)
{
    ++fQueryCount;
    // The computed expression is cast to VARCHAR(32000) so it can be read as a string. A field
    // that is not computed returns no row, so the result is empty.
    TqzSQL q(nullptr, fDbConnection,
             QString::fromLatin1(FieldSourceQuery)
                 .arg(QStringLiteral("cast( RDB$COMPUTED_SOURCE AS VARCHAR(32000))"), QuotedStr(TrimUpper(tablename)),
                      QuotedStr(TrimUpper(FieldName)), QStringLiteral("RDB$COMPUTED_SOURCE")));
    q.Open();
    const QString result = q.Eof() ? QString() : GetFieldAsString(q.Fields().Field(0));
    q.Close();
    return result;
}

bool TqzFbStructureInfo::isBlobField(const QString &tablename, const QString &FieldName, int &mayBlobSubType)
{
    ++fQueryCount;
    // A row comes back only when the field's domain has the type code the query names.
    // mayBlobSubType is written only in that case.
    TqzSQL q(nullptr, fDbConnection,
             Lines({QStringLiteral("select rdb$field_sub_type from RDB$RELATION_FIELDS INNER JOIN RDB$FIELDS ON ( "
                                   "RDB$RELATION_FIELDS.RDB$FIELD_SOURCE = RDB$FIELDS.RDB$FIELD_NAME )"),
                    QStringLiteral(" where RDB$RELATION_FIELDS.RDB$RELATION_NAME = ") + QuotedStr(TrimUpper(tablename))
                        + QStringLiteral(" AND RDB$RELATION_FIELDS.RDB$FIELD_NAME = ")
                        + QuotedStr(TrimUpper(FieldName)),
                    QStringLiteral(" AND RDB$FIELDS.RDB$FIELD_TYPE = 261;")}));
    q.Open();
    const bool found = !q.Eof();
    if (found)
        mayBlobSubType = GetFieldAsInteger(q.Fields().Field(0));
    q.Close();
    return found;
}

// ---- field structures through the cache --------------------------------------------------------------

std::unique_ptr<TqzFieldStructureRefs> TqzFbStructureInfo::fieldStructures(const QList<QPair<QString, QString>> &keys)
{
    connectFirst();
    auto result = std::make_unique<TqzFieldStructureRefs>();
    std::set<QString> seen;
    QStringList tables;
    QString condition;
    for (const auto &pair : keys) {
        const QString key = pair.first + QLatin1Char('.') + pair.second;
        // Duplicate keys are handled once. A key found in the cache goes straight into the result
        // without a query.
        if (!seen.insert(key).second)
            continue;
        auto cached = fdatabasefieldstructures->find(key);
        if (cached != fdatabasefieldstructures->end()) {
            (*result)[key] = cached->second.get();
            continue;
        }
        // Each uncached table gets one OR condition, so a single statement reads every field of
        // all those tables.
        if (tables.contains(pair.first))
            continue;
        tables << pair.first;
        if (!condition.isEmpty())
            condition += QStringLiteral(" OR ");
        condition += QStringLiteral("(rdb$relation_fields.rdb$relation_name = ") + QuotedStr(pair.first)
            + QStringLiteral(" )");
    }
    if (tables.isEmpty())
        return result;
    ++fQueryCount;
    TqzSQL q(nullptr, fDbConnection,
             Lines({QStringLiteral("select rdb$relation_fields.rdb$field_source, rdb$types.rdb$type_name, "
                                   "RDB$FIELDS.rdb$field_sub_type, RDB$FIELDS.rdb$field_length, "
                                   "RDB$FIELDS.rdb$field_precision,rdb$relation_fields.rdb$relation_name,"
                                   "rdb$relation_fields.rdb$field_name from rdb$relation_fields "),
                    FieldTypeJoins, QStringLiteral(" where ") + condition}));
    q.Open();
    while (!q.Eof()) {
        const QString key = Trim(GetFieldAsString(q.Fields().Field(5))) + QLatin1Char('.')
            + Trim(GetFieldAsString(q.Fields().Field(6)));
        // The statement returns every field of the queried tables, not only the requested ones,
        // and all of them are cached and returned. For example, asking for T.A and U.C returns
        // each field of T and U.
        if (!result->count(key)) {
            auto cached = fdatabasefieldstructures->find(key);
            if (cached != fdatabasefieldstructures->end()) {
                (*result)[key] = cached->second.get();
            } else {
                auto fs = std::make_unique<Tqzfieldstructure>();
                fs->domain = Trim(GetFieldAsString(q.Fields().Field(0)));
                fs->baseType = Trim(GetFieldAsString(q.Fields().Field(1)));
                fs->subType = Trim(GetFieldAsString(q.Fields().Field(2)));
                fs->fieldLength = IntOrZero(GetFieldAsString(q.Fields().Field(3)));
                fs->fieldPrecision = IntOrZero(GetFieldAsString(q.Fields().Field(4)));
                (*result)[key] = fs.get();
                (*fdatabasefieldstructures)[key] = std::move(fs);
            }
        }
        q.Next();
    }
    q.Close();
    return result;
}

std::unique_ptr<TqzFieldStructureRefs> TqzFbStructureInfo::getFieldsTypeStructureByParams(const TqzParamDataList &iparams)
{
    QList<QPair<QString, QString>> keys;
    for (const auto &p : iparams)
        keys << qMakePair(FoldTableName(p->tableName), FoldFieldName(p->fieldName));
    return fieldStructures(keys);
}

std::unique_ptr<TqzFieldStructureRefs> TqzFbStructureInfo::getFieldsTypeStructure(const QStringList &iFieldAndTableNames)
{
    QList<QPair<QString, QString>> keys;
    for (const QString &line : iFieldAndTableNames) {
        // Each entry is expected as "TABLE=FIELD". For example, "ORDERS=ID" becomes the key for
        // ORDERS and ID after folding. Entries without '=' are skipped.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        keys << qMakePair(FoldTableName(line.left(eq)), FoldFieldName(line.mid(eq + 1)));
    }
    return fieldStructures(keys);
}

// ---- type conversions and field creation ------------------------------------------------------------------

void TqzFbStructureInfo::fillTypeValueRangeList(QStringList &lTypeValueRangeList)
{
    // The type lists and conversions come from qzFbTypes. The ones that need field look-ups get
    // this object so they can query through it.
    qzFbTypes::fillTypeValueRangeList(lTypeValueRangeList);
}

bool TqzFbStructureInfo::convertSqlFieldDmlDataTypeToFieldTypeStr(const QString &SqlFieldDmlDataType,
                                                                  QString &dmlDomain, QString &dmlBaseType,
                                                                  QString &dmlSubType, int &dmlFieldLength,
                                                                  int &dmlFieldPrecision)
{
    return qzFbTypes::convertSqlFieldDmlDataTypeToFieldTypeStr(SqlFieldDmlDataType, dmlDomain, dmlBaseType,
                                                               dmlSubType, dmlFieldLength, dmlFieldPrecision);
}

QString TqzFbStructureInfo::convertFieldDataTypeStrToSqlFieldDml(const QString &BaseType, const QString &SubType,
                                                                 int FieldLength, int FieldPrecision)
{
    return qzFbTypes::convertFieldDataTypeStrToSqlFieldDml(BaseType, SubType, FieldLength, FieldPrecision);
}

bool TqzFbStructureInfo::IsEqualFieldTypes(const QString &baseType1, const QString &subType1, int fieldLength1,
                                           int fieldPrecision1, const QString &BaseType2, const QString &SubType2,
                                           int FieldLength2, int FieldPrecision2, QString &WiderBaseType,
                                           QString &WiderSubType, int &WiderFieldLength, int &WiderFieldPrecision)
{
    return qzFbTypes::IsEqualFieldTypes(baseType1, subType1, fieldLength1, fieldPrecision1, BaseType2, SubType2,
                                        FieldLength2, FieldPrecision2, WiderBaseType, WiderSubType, WiderFieldLength,
                                        WiderFieldPrecision);
}

TqzDbFieldDataTypeCategory TqzFbStructureInfo::convertFieldTypeToDbFieldDataTypeCategory(const QString &tableName,
                                                                                       const QString &fieldName,
                                                                                       bool MemoBlobIsText)
{
    return qzFbTypes::convertFieldTypeToDbFieldDataTypeCategory(*this, tableName, fieldName, MemoBlobIsText);
}

bool TqzFbStructureInfo::onlyNumbersAccepted(const QString &tableName, const QString &fieldName)
{
    return qzFbTypes::onlyNumbersAccepted(*this, tableName, fieldName);
}

TField *TqzFbStructureInfo::createTField(TFields &fields, const QString &tableName, const QString &fieldName)
{
    return qzFbTypes::createTField(*this, fields, tableName, fieldName);
}

// ---- local variables ---------------------------------------------------------------------------------------

int TqzFbStructureInfo::getSqlInternalVariables(const QString &sqlStr, QStringList &internalVariableList)
{
    internalVariableList.clear();
    // String constants are removed first, so "DECLARE VARIABLE" inside a literal is not counted.
    // The text is upper-cased, so the names come back in upper case.
    const QString s = TrimUpper(getSQlStrWithoutStringConstants(sqlStr));
    const QString pattern = QStringLiteral("[\\x0D\\x0A\\x09 ]DECLARE VARIABLE[\\x0D\\x0A\\x09 ]");
    const QString words = QStringLiteral("DECLARE VARIABLE");
    qsizetype p = PosAfterRegExMatch(pattern, words, s, 1);
    while (p > 0) {
        // 16 is the length of "DECLARE VARIABLE". The name is the run of non-whitespace after the
        // blanks that follow those words. For example, "DECLARE VARIABLE x INTEGER;" yields "X".
        const qsizetype a = SkipWhitespace(s, p + 16, false);
        const qsizetype c = FindWhitespace(s, a, false);
        const QString name = Trim(CopyFromTo(s, a, c - 1));
        if (!name.isEmpty())
            internalVariableList << name;
        // The loop ends when no further match is found or when the scan position comes back as 0.
        if (a == 0)
            break;
        p = PosAfterRegExMatch(pattern, words, s, a);
    }
    return static_cast<int>(internalVariableList.size());
}
