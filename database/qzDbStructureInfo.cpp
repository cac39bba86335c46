/*
 * Holds the shared bodies behind database structure queries. Most virtual look-ups here only raise
 * an abstract error, and a subclass must override them. The base routines build on those look-ups:
 * they list names through the virtual getters, fold case under the three case-sensitivity flags,
 * and probe with a counter suffix until a free name turns up. A field-name probe asks the virtual
 * getter again each time, while generator and index names are fetched once per call. The qzFbTypes
 * routines convert between SQL type clauses and base type, sub type, length and precision values,
 * and take the structure object explicitly to read a field's type through getFieldTypeStr.
 */
#include "database/qzDbStructureInfo.h"

#include "database/qztemporarytablelist.h"
#include "foundation/qzBaseNoDbStringFuncs.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"

// Default base name for getNewFieldNameForTable when the caller's default is blank. A counter is
// appended when the table already has it.
const QString QzAutoIdFieldName = QStringLiteral("QZAUTOID");

// Indexes the table directly by kind with no range check, so kind must be one of the eleven
// classes. The order here must match the kinds FieldClassForType assigns and the type table in
// createTField.
QString FieldClassName(TqzFieldClass kind)
{
    static const char *const names[] = {"TBlobField",    "TMemoField",     "TDateField",     "TFloatField",
                                        "TLargeintField", "TFMTBCDField",  "TIntegerField",  "TSmallintField",
                                        "TStringField",  "TTimeField",     "TDateTimeField"};
    return QString::fromLatin1(names[kind]);
}

namespace {

// Linear scan with SameText, so case is ignored whatever the folding flags say. An empty list
// gives false.
bool ContainsIgnoringCase(const QStringList &list, const QString &name)
{
    for (const QString &item : list)
        if (SameText(item, name))
            return true;
    return false;
}

} // namespace

// Quote and double quote are the characters that open string constants for
// getSQlStrWithoutStringConstants.
TqzDbStructureInfo::TqzDbStructureInfo(TqzConnection *db, TqzFieldStructureMap *ifieldstructures)
    : fDbConnection(db), fStringDelimiterCharacters(QStringLiteral("'\"")), fdatabasefieldstructures(ifieldstructures)
{
}

TqzDbStructureInfo::~TqzDbStructureInfo() = default;

// Every overridable look-up that a subclass leaves alone ends here, raising an Exception that
// names the class and the operation. Because it is noreturn, the non-void slots below compile
// without a return statement.
void TqzDbStructureInfo::RaiseAbstract(const char *operation)
{
    throw Exception(QStringLiteral("Abstract Error: TqzDbStructureInfo.") + QString::fromLatin1(operation));
}

// Upper-cases ASCII letters only, and only when table names are not case-sensitive. The next two
// functions do the same under their own flags.
QString TqzDbStructureInfo::FoldTableName(const QString &name) const
{
    return fCaseSensitiveTableNames ? name : UpperCaseAscii(name);
}

QString TqzDbStructureInfo::FoldFieldName(const QString &name) const
{
    return fCaseSensitiveFieldNames ? name : UpperCaseAscii(name);
}

QString TqzDbStructureInfo::FoldGeneratorName(const QString &name) const
{
    return fCaseSensitiveGeneratorNames ? name : UpperCaseAscii(name);
}

// ---- abstract slots ----------------------------------------------------------------------

QString TqzDbStructureInfo::getConnectionDriverName() { RaiseAbstract("getConnectionDriverName"); }
// Unlike the other slots this one does not raise: by default every table counts as missing, which
// makes getNonExistFielName return the bare prefix.
bool TqzDbStructureInfo::isTableExists(const QString &) { return false; }
void TqzDbStructureInfo::getTableNames(bool, QStringList &) { RaiseAbstract("getTableNames"); }
void TqzDbStructureInfo::getWritableTableNames(QStringList &) { RaiseAbstract("getWritableTableNames"); }
void TqzDbStructureInfo::getTableFieldNames(const QString &, QStringList &, bool) { RaiseAbstract("getTableFieldNames"); }
bool TqzDbStructureInfo::isProcedureExists(const QString &) { RaiseAbstract("isProcedureExists"); }
bool TqzDbStructureInfo::getStoredProcedureDDL(const QString &, QStringList &) { RaiseAbstract("getStoredProcedureDDL"); }
void TqzDbStructureInfo::getGeneratorNames(bool, QStringList &) { RaiseAbstract("getGeneratorNames"); }
qint64 TqzDbStructureInfo::getGeneratorValue(const QString &, qint64) { RaiseAbstract("getGeneratorValue"); }
void TqzDbStructureInfo::getIndexNames(bool, QStringList &) { RaiseAbstract("getIndexNames"); }
bool TqzDbStructureInfo::getIndexFields(const QString &, QStringList &) { RaiseAbstract("getIndexFields"); }
void TqzDbStructureInfo::getIndexnamesForTable(const QString &, QStringList &) { RaiseAbstract("getIndexnamesForTable"); }
bool TqzDbStructureInfo::getFieldTypeStr(const QString &, const QString &, QString &, QString &, QString &, int &,
                                         int &)
{
    RaiseAbstract("getFieldTypeStr");
}
bool TqzDbStructureInfo::isStringField(const QString &, const QString &, int &) { RaiseAbstract("isStringField"); }
bool TqzDbStructureInfo::getCharacterSetName(const QString &, const QString &, QString &, QString &)
{
    RaiseAbstract("getCharacterSetName");
}
bool TqzDbStructureInfo::getDomainData(const QString &, QString &, QString &, int &, int &)
{
    RaiseAbstract("getDomainData");
}
std::unique_ptr<TqzFieldStructureRefs> TqzDbStructureInfo::getFieldsTypeStructure(const QStringList &)
{
    RaiseAbstract("getFieldsTypeStructure");
}
std::unique_ptr<TqzFieldStructureRefs> TqzDbStructureInfo::getFieldsTypeStructureByParams(const TqzParamDataList &)
{
    RaiseAbstract("getFieldsTypeStructureByParams");
}
TqzDbFieldDataTypeCategory TqzDbStructureInfo::convertFieldTypeToDbFieldDataTypeCategory(const QString &,
                                                                                       const QString &, bool)
{
    RaiseAbstract("convertFieldTypeToDbFieldDataTypeCategory");
}
bool TqzDbStructureInfo::isFieldRequired(const QString &, const QString &) { RaiseAbstract("isFieldRequired"); }
bool TqzDbStructureInfo::isCalculatedField(const QString &, const QString &) { RaiseAbstract("isCalculatedField"); }
QString TqzDbStructureInfo::getCalculatedFieldDDL(const QString &, const QString &)
{
    RaiseAbstract("getCalculatedFieldDDL");
}
bool TqzDbStructureInfo::isValidatedField(const QString &, const QString &) { RaiseAbstract("isValidatedField"); }
bool TqzDbStructureInfo::isBlobField(const QString &, const QString &, int &) { RaiseAbstract("isBlobField"); }
QString TqzDbStructureInfo::convertFieldDataTypeStrToSqlFieldDml(const QString &, const QString &, int, int)
{
    RaiseAbstract("convertFieldDataTypeStrToSqlFieldDml");
}
bool TqzDbStructureInfo::convertSqlFieldDmlDataTypeToFieldTypeStr(const QString &, QString &, QString &, QString &,
                                                                  int &, int &)
{
    RaiseAbstract("convertSqlFieldDmlDataTypeToFieldTypeStr");
}
bool TqzDbStructureInfo::IsEqualFieldTypes(const QString &, const QString &, int, int, const QString &,
                                           const QString &, int, int, QString &, QString &, int &, int &)
{
    RaiseAbstract("IsEqualFieldTypes");
}
bool TqzDbStructureInfo::getUniqueIndexFields(const QString &, QStringList &) { RaiseAbstract("getUniqueIndexFields"); }
bool TqzDbStructureInfo::getUniqueIndexPreferPrimaryFields(const QString &, QStringList &)
{
    RaiseAbstract("getUniqueIndexPreferPrimaryFields");
}
bool TqzDbStructureInfo::onlyNumbersAccepted(const QString &, const QString &) { RaiseAbstract("onlyNumbersAccepted"); }
bool TqzDbStructureInfo::getIndexDetailedDatas(const QString &, QStringList &, QStringList &, QStringList &)
{
    RaiseAbstract("getIndexDetailedDatas");
}
std::unique_ptr<TqzIndexInfoList> TqzDbStructureInfo::getIndexDetailedDataset(const QString &, bool)
{
    RaiseAbstract("getIndexDetailedDataset");
}
TField *TqzDbStructureInfo::createTField(TFields &, const QString &, const QString &) { RaiseAbstract("createTField"); }
void TqzDbStructureInfo::fillTypeValueRangeList(QStringList &) { RaiseAbstract("fillTypeValueRangeList"); }
// This slot does not raise either: by default there is no temporary table list, so it returns
// nullptr.
std::unique_ptr<Ttemptablelist> TqzDbStructureInfo::getTemporaryTableList() { return nullptr; }
void TqzDbStructureInfo::getTriggerNamesForTable(const QString &, QStringList &, bool)
{
    RaiseAbstract("getTriggerNamesForTable");
}
int TqzDbStructureInfo::getSqlInternalVariables(const QString &, QStringList &)
{
    RaiseAbstract("getSqlInternalVariables");
}

// ---- base bodies -----------------------------------------------------------------------------

bool TqzDbStructureInfo::isTableFieldExists(const QString &tableName, const QString &fieldName)
{
    // Field names are fetched afresh on every call, so a caller that probes in a loop queries the
    // structure each time. The final match ignores case.
    QStringList names;
    getTableFieldNames(FoldTableName(tableName), names, true);
    for (QString &name : names)
        name = FoldTableName(name);
    return ContainsIgnoringCase(names, FoldFieldName(fieldName));
}

bool TqzDbStructureInfo::isGeneratorExists(const QString &generatorName)
{
    QStringList names;
    getGeneratorNames(true, names);
    for (QString &name : names)
        name = FoldTableName(name);
    return isGeneratorExistsinList(names, generatorName);
}

bool TqzDbStructureInfo::isGeneratorExistsinList(const QStringList &l, const QString &generatorName)
{
    return ContainsIgnoringCase(l, FoldGeneratorName(generatorName));
}

bool TqzDbStructureInfo::isIndexExists(const QString &IndexName)
{
    QStringList names;
    getIndexNames(true, names);
    for (QString &name : names)
        name = FoldTableName(name);
    return isIndexExistsinList(names, IndexName);
}

bool TqzDbStructureInfo::isIndexExistsinList(const QStringList &l, const QString &indexName)
{
    return ContainsIgnoringCase(l, FoldGeneratorName(indexName));
}

bool TqzDbStructureInfo::isIndexedField(const QString &indexName)
{
    QStringList fields;
    getIndexFields(indexName, fields);
    return ContainsIgnoringCase(fields, FoldTableName(indexName));
}

QString TqzDbStructureInfo::getNewFieldNameForTable(const QString &tableName, const QString &defaultValue)
{
    // A non-blank default is used as given, without trimming. Example: with a blank default on a
    // table that already holds QZAUTOID and QZAUTOID1, the loop probes both and returns QZAUTOID2.
    // Each probe is a fresh getTableFieldNames call.
    const QString base = Trim(defaultValue).isEmpty() ? QzAutoIdFieldName : defaultValue;
    QString candidate = base;
    int counter = 0;
    while (isTableFieldExists(tableName, candidate))
        candidate = base + QString::number(++counter);
    return candidate;
}

QString TqzDbStructureInfo::getNewGeneratorName(const QString &defaultValue)
{
    // Same counter scheme as for fields, with base gen when the default is blank. Here the names
    // are read once and every candidate is checked against that one list.
    const QString base = Trim(defaultValue).isEmpty() ? QStringLiteral("gen") : defaultValue;
    QStringList names;
    getGeneratorNames(true, names);
    for (QString &name : names)
        name = FoldTableName(name);
    QString candidate = base;
    int counter = 0;
    while (isGeneratorExistsinList(names, candidate))
        candidate = base + QString::number(++counter);
    return candidate;
}

QString TqzDbStructureInfo::getNewIndexName(const QString &defaultValue)
{
    // Same scheme with base idx: idx, idx1, idx2 and so on, checked against a single listing of
    // index names.
    const QString base = Trim(defaultValue).isEmpty() ? QStringLiteral("idx") : defaultValue;
    QStringList names;
    getIndexNames(true, names);
    for (QString &name : names)
        name = FoldTableName(name);
    QString candidate = base;
    int counter = 0;
    while (isIndexExistsinList(names, candidate))
        candidate = base + QString::number(++counter);
    return candidate;
}

QString TqzDbStructureInfo::getNonExistFielName(const QString &TableName, const QString &fieldPrefix)
{
    // Unlike the defaults above, the prefix is trimmed here and may end up empty. When
    // isTableExists reports no table, the trimmed prefix comes back without any field check.
    const QString prefix = Trim(fieldPrefix);
    if (!isTableExists(TableName))
        return prefix;
    QString candidate = prefix;
    int counter = 0;
    while (isTableFieldExists(TableName, candidate))
        candidate = prefix + QString::number(++counter);
    return candidate;
}

QString TqzDbStructureInfo::getSQlStrWithoutStringConstants(const QString &sqlStr) const
{
    // Keeps the text's length so positions in the result match the input: every character of a
    // quoted constant, both delimiters included, becomes a blank. A constant closes only on its
    // own delimiter, so a double quote inside single quotes stays hidden. Example: a='x"y' or b=1
    // becomes a= followed by five blanks and then or b=1. An unclosed constant blanks everything
    // to the end. A doubled quote closes and reopens the constant, so it is blanked too.
    QString result = sqlStr;
    QChar delimiter;
    bool inside = false;
    for (qsizetype i = 0; i < result.size(); ++i) {
        const QChar c = result[i];
        if (!inside) {
            if (fStringDelimiterCharacters.contains(c)) {
                inside = true;
                delimiter = c;
                result[i] = QLatin1Char(' ');
            }
        } else {
            result[i] = QLatin1Char(' ');
            if (c == delimiter)
                inside = false;
        }
    }
    return result;
}

QString TqzDbStructureInfo::getSimpleTableStructure(const QString &tableName)
{
    const QString sep = QStringLiteral("     ");
    const QString crlf = QStringLiteral("\r\n");
    // Builds a plain text report: a title, a 25-character rule and a header row, then one row per
    // field. Columns are joined by five blanks and lines end with CR LF.
    QString text = QStringLiteral("Structure of table: ") + tableName + crlf + QString(25, QLatin1Char('=')) + crlf
        + QStringList{QStringLiteral("FieldName"), QStringLiteral("uniqueIndex"), QStringLiteral("domain"),
                      QStringLiteral("baseType"), QStringLiteral("subType"), QStringLiteral("fieldLength"),
                      QStringLiteral("fieldPrecision")}
              .join(sep)
        + crlf;
    QStringList uniqueLines;
    getUniqueIndexFields(tableName, uniqueLines);
    QStringList uniqueFields;
    // Each unique-index line is read as a name, an equals sign and a comma list of fields. Only
    // the part after the first = is used, or the whole line when there is none. Each field is
    // trimmed and upper-cased so the match below ignores case. Example: PK_X=ID, CODE gives ID and
    // CODE.
    for (const QString &line : uniqueLines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        for (const QString &f : line.mid(eq + 1).split(QLatin1Char(',')))
            uniqueFields << UpperCaseAscii(Trim(f));
    }
    QStringList fields;
    getTableFieldNames(tableName, fields, true);
    for (const QString &field : fields) {
        QString domain, baseType, subType;
        int length = 0, precision = 0;
        // The success flag is ignored. The type values are declared fresh for each field, so one
        // field's values never carry over into the next row.
        getFieldTypeStr(tableName, field, domain, baseType, subType, length, precision);
        text += QStringList{field,
                            uniqueFields.contains(UpperCaseAscii(field)) ? QStringLiteral("*") : QStringLiteral(" "),
                            domain,
                            baseType,
                            subType,
                            QString::number(length),
                            QString::number(precision)}
                    .join(sep)
            + crlf;
    }
    return text;
}

// Compares exactly, with no trimming or case folding, unlike the qzFbTypes routines. BLOB and
// INT64 are split by sub type 0 or 1. Any other sub type, or an unknown base, returns false and
// leaves kind unchanged.
bool TqzDbStructureInfo::FieldClassForType(const QString &baseType, const QString &subType, TqzFieldClass &kind)
{
    const QString b = baseType;
    const QString s = subType;
    if (b == QLatin1String("BLOB") && s == QLatin1String("0"))
        kind = qfcBlob;
    else if (b == QLatin1String("BLOB") && s == QLatin1String("1"))
        kind = qfcMemo;
    else if (b == QLatin1String("DATE"))
        kind = qfcDate;
    else if (b == QLatin1String("DOUBLE") || b == QLatin1String("FLOAT"))
        kind = qfcFloat;
    else if (b == QLatin1String("INT64") && s == QLatin1String("0"))
        kind = qfcLargeInt;
    else if (b == QLatin1String("INT64") && s == QLatin1String("1"))
        kind = qfcFMTBcd;
    else if (b == QLatin1String("LONG"))
        kind = qfcInteger;
    else if (b == QLatin1String("SHORT"))
        kind = qfcSmallInt;
    else if (b == QLatin1String("TEXT") || b == QLatin1String("VARYING"))
        kind = qfcString;
    else if (b == QLatin1String("TIME"))
        kind = qfcTime;
    else if (b == QLatin1String("TIMESTAMP"))
        kind = qfcDateTime;
    else
        return false;
    return true;
}

// ---- Firebird type conversions ------------------------------------------------------------------

namespace qzFbTypes {

// The order is a widening rank for IsEqualFieldTypes: a type later in the list counts as wider.
// The list is replaced, not appended to.
void fillTypeValueRangeList(QStringList &list)
{
    list = QStringList{QStringLiteral("SHORT"), QStringLiteral("LONG"),  QStringLiteral("FLOAT"),
                       QStringLiteral("DOUBLE"), QStringLiteral("DATE"), QStringLiteral("TIME"),
                       QStringLiteral("TIMESTAMP"), QStringLiteral("INT64"), QStringLiteral("TEXT"),
                       QStringLiteral("VARYING"), QStringLiteral("BLOB")};
}

bool convertSqlFieldDmlDataTypeToFieldTypeStr(const QString &SqlFieldDmlDataType, QString &dmlDomain,
                                              QString &dmlBaseType, QString &dmlSubType, int &dmlFieldLength,
                                              int &dmlFieldPrecision)
{
    // Outputs are cleared first, so an unrecognised clause returns false with all of them empty or
    // 0.
    dmlDomain.clear();
    dmlBaseType.clear();
    dmlSubType.clear();
    dmlFieldLength = 0;
    dmlFieldPrecision = 0;
    // Whitespace becomes blanks. The first word then holds the type name with its arguments, and
    // rest holds the words after it. Example: VARCHAR(40) CHARACTER SET X gives the word
    // VARCHAR(40), the name VARCHAR and the argument text 40).
    const QString clause = Trim(WhitespaceToBlank(SqlFieldDmlDataType, true));
    QString typePart, rest;
    SplitAtSeparator(clause, QStringLiteral(" "), rest, typePart);
    QString argText, name;
    SplitAtSeparator(TrimUpper(typePart), QStringLiteral("("), argText, name);
    name = TrimUpper(name);
    QString afterComma, firstArg;
    SplitAtSeparator(argText, QStringLiteral(","), afterComma, firstArg);
    firstArg = TrimUpper(firstArg);
    // Pulls the digits out of a text and falls back when there are none or they do not parse: 40)
    // gives 40, and an empty text gives the fallback.
    auto digitsOr = [](const QString &text, int fallback) {
        int value = 0;
        const QString digits = DigitsOnly(text);
        if (digits.isEmpty() || !TryStrToInt(digits, value))
            return fallback;
        return value;
    };
    struct Row
    {
        const char *name;
        const char *base;
        int length;  // -1: digits of the argument text
        bool precisionFromArg;
    };
    // Exact name matches map a SQL type to its base type. VARCHAR and CHAR take their length from
    // the argument digits, or 1 when there are none; the other types have fixed lengths. NUMERIC
    // keeps length 8 and reads only the first argument as precision, 18 when absent, so
    // NUMERIC(15,2) gives INT64 with length 8 and precision 15.
    static const Row rows[] = {{"VARCHAR", "VARYING", -1, false}, {"CHAR", "TEXT", -1, false},
                               {"SMALLINT", "SHORT", 2, false},  {"INTEGER", "LONG", 4, false},
                               {"LONG", "LONG", 4, false},       {"BIGINT", "INT64", 8, false},
                               {"NUMERIC", "INT64", 8, true},    {"FLOAT", "FLOAT", 8, false},
                               {"DOUBLE", "DOUBLE", 8, false},   {"DATE", "DATE", 8, false},
                               {"TIME", "TIME", 8, false},       {"TIMESTAMP", "TIMESTAMP", 8, false}};
    for (const Row &row : rows) {
        if (name != QLatin1String(row.name))
            continue;
        dmlBaseType = QString::fromLatin1(row.base);
        dmlFieldLength = row.length < 0 ? digitsOr(argText, 1) : row.length;
        if (row.precisionFromArg)
            dmlFieldPrecision = digitsOr(firstArg, 18);
        return true;
    }
    // BLOB defaults to sub type 0 and takes the first word after SUB_TYPE when that word is an
    // integer. The search runs on an upper-cased copy of the same length, so the position fits the
    // original text, and the 8 skips the keyword. Example: BLOB SUB_TYPE 1 SEGMENT SIZE 80 gives
    // sub type 1, while a named sub type such as TEXT leaves 0.
    if (name == QLatin1String("BLOB")) {
        dmlBaseType = QStringLiteral("BLOB");
        dmlSubType = QStringLiteral("0");
        const QString upperRest = UpperCaseAscii(rest);
        const qsizetype at = upperRest.indexOf(QLatin1String("SUB_TYPE"));
        if (at >= 0) {
            const QString after = Trim(rest.mid(at + 8));
            const qsizetype blank = after.indexOf(QLatin1Char(' '));
            const QString word = Trim(blank < 0 ? after : after.left(blank));
            int value = 0;
            if (TryStrToInt(word, value))
                dmlSubType = QString::number(value);
        }
        return true;
    }
    // Any other type name, including an empty one, is not recognised.
    return false;
}

QString convertFieldDataTypeStrToSqlFieldDml(const QString &BaseType, const QString &SubType, int FieldLength,
                                             int FieldPrecision, bool mysqlNumeric)
{
    // Works the other way round for the listed base types. The base is compared trimmed and
    // upper-cased, and an unknown base gives an empty string.
    const QString b = TrimUpper(BaseType);
    if (b == QLatin1String("VARYING"))
        return QStringLiteral("Varchar(%1)").arg(FieldLength);
    if (b == QLatin1String("TEXT"))
        return QStringLiteral("char(%1)").arg(FieldLength);
    if (b == QLatin1String("SHORT"))
        return QStringLiteral("smallInt");
    if (b == QLatin1String("LONG"))
        return QStringLiteral("Integer");
    // INT64 with precision 0 becomes a plain BIGINT. Otherwise precision and the length slot form
    // the Numeric arguments: precision 15 and length 2 give Numeric(15, 2). With mysqlNumeric the
    // second argument is always 2.
    if (b == QLatin1String("INT64")) {
        if (mysqlNumeric)
            return QStringLiteral("Numeric(%1, 2)").arg(FieldPrecision);
        if (FieldPrecision == 0)
            return QStringLiteral("BIGINT");
        return QStringLiteral("Numeric(%1, %2)").arg(FieldPrecision).arg(FieldLength);
    }
    if (b == QLatin1String("FLOAT"))
        return QStringLiteral("Float");
    if (b == QLatin1String("DOUBLE"))
        return QStringLiteral("Double");
    if (b == QLatin1String("DATE"))
        return QStringLiteral("Date");
    if (b == QLatin1String("TIME"))
        return QStringLiteral("Time");
    if (b == QLatin1String("TIMESTAMP"))
        return QStringLiteral("TimeStamp");
    // The sub type text is inserted unchanged, so sub type 1 gives BLOB SUB_TYPE 1.
    if (b == QLatin1String("BLOB"))
        return QStringLiteral("BLOB %1 %2").arg(QStringLiteral("SUB_TYPE"), SubType);
    return QString();
}

bool IsEqualFieldTypes(const QString &baseType1, const QString &subType1, int fieldLength1, int fieldPrecision1,
                       const QString &BaseType2, const QString &SubType2, int FieldLength2, int FieldPrecision2,
                       QString &WiderBaseType, QString &WiderSubType, int &WiderFieldLength,
                       int &WiderFieldPrecision)
{
    // Type names are compared trimmed and upper-cased, sizes exactly. When all four match it
    // returns true and writes no output.
    const bool sameBase = TrimUpper(baseType1) == TrimUpper(BaseType2);
    const bool sameSub = TrimUpper(subType1) == TrimUpper(SubType2);
    const bool sameLength = fieldLength1 == FieldLength2;
    const bool samePrecision = fieldPrecision1 == FieldPrecision2;
    if (sameBase && sameSub && sameLength && samePrecision)
        return true;
    // Only the parts that differ are written; a Wider output for an equal part keeps whatever the
    // caller passed in. The wider base is the one later in the rank list, so SHORT against LONG
    // gives LONG. The sub type is the larger by plain string order.
    if (!sameBase) {
        QStringList range;
        fillTypeValueRangeList(range);
        const int i1 = IndexOfTrimUpper(range, baseType1);
        const int i2 = IndexOfTrimUpper(range, BaseType2);
        WiderBaseType = i2 < i1 ? baseType1 : BaseType2;
    }
    if (!sameSub)
        WiderSubType = QString::compare(subType1, SubType2) > 0 ? subType1 : SubType2;
    if (!sameLength)
        WiderFieldLength = std::max(fieldLength1, FieldLength2);
    if (!samePrecision)
        WiderFieldPrecision = std::max(fieldPrecision1, FieldPrecision2);
    return false;
}

TqzDbFieldDataTypeCategory convertFieldTypeToDbFieldDataTypeCategory(TqzDbStructureInfo &info,
                                                                   const QString &tableName,
                                                                   const QString &fieldName, bool MemoBlobIsText)
{
    QString domain, baseType, subType;
    int length = 0, precision = 0;
    // A failed look-up gives dtcUnknown. TEXT and VARYING count as text, and a BLOB counts as text
    // only when MemoBlobIsText is set and its sub type is 1. Every other base, dates included,
    // counts as a number.
    if (!info.getFieldTypeStr(tableName, fieldName, domain, baseType, subType, length, precision))
        return dtcUnknown;
    const QString b = TrimUpper(baseType);
    if (b == QLatin1String("TEXT") || b == QLatin1String("VARYING"))
        return dtcText;
    if (b == QLatin1String("BLOB"))
        return MemoBlobIsText && TrimUpper(subType) == QLatin1String("1") ? dtcText : dtcBlob;
    return dtcNumber;
}

bool onlyNumbersAccepted(TqzDbStructureInfo &info, const QString &tableName, const QString &fieldName)
{
    QString domain, baseType, subType;
    int length = 0, precision = 0;
    if (!info.getFieldTypeStr(tableName, fieldName, domain, baseType, subType, length, precision))
        return false;
    // The star-delimited list makes this a whole-word test: TIME matches *TIME*, while a base such
    // as INT would not be found inside *INT64*. A failed look-up returns false.
    return QStringLiteral("*DOUBLE*FLOAT*INT64*LONG*SHORT*DATE*TIMESTAMP*TIME*")
        .contains(QLatin1Char('*') + TrimUpper(baseType) + QLatin1Char('*'));
}

TField *createTField(TqzDbStructureInfo &info, TFields &fields, const QString &tableName, const QString &fieldName)
{
    QString domain, baseType, subType;
    int length = 0, precision = 0;
    TqzFieldClass kind = qfcString;
    // Raises when the type cannot be read or has no field class; the message carries the base
    // type.
    if (!info.getFieldTypeStr(tableName, fieldName, domain, baseType, subType, length, precision)
        || !TqzDbStructureInfo::FieldClassForType(baseType, subType, kind))
        throw Exception(QStringLiteral("TIpus nemtalálható:") + baseType);
    // Same order as the class-name table, and indexed by kind in the same way.
    static const TFieldType types[] = {ftBlob,    ftMemo,    ftDate,     ftFloat, ftLargeint, ftFMTBcd,
                                       ftInteger, ftSmallint, ftString, ftTime,  ftDateTime};
    // Only string fields get a size, their defined length; other kinds get 0. FMTBcd fields also
    // get the precision.
    auto field = std::make_unique<TField>(fieldName, types[kind], kind == qfcString ? length : 0);
    if (kind == qfcFMTBcd)
        field->SetPrecision(precision);
    // Ownership passes to the field list, so the returned pointer is taken back from the list by
    // name. If the name cannot be found there, an Exception names the table and the field.
    fields.Add(std::move(field));
    TField *found = fields.FindField(fieldName);
    if (!found)
        throw Exception(QStringLiteral("Mezőt nem vette fel qzdbstructureinfo.createTField:") + tableName
                        + QLatin1Char('.') + fieldName);
    return found;
}

} // namespace qzFbTypes
