/*
 * Implements the Firebird dialect of the SQL parser. fillDialectLists supplies default comment
 * signs, quotes, operators and reserved words wherever a list is still blank. getTableFieldList
 * reads a table's columns from rdb$relation_fields through the query interface and caches them in
 * tablesAllFiledList. The parser also builds Firebird adapters for integrated SQL functions, and
 * each adapter declares the argument shapes it accepts.
 */
#include "database/qzFbParser.h"

#include "foundation/qzBaseNoDbStringFuncs.h"
#include "platform/rtl/rtlStrings.h"

namespace {

// Binds P1 to the upper-cased table name, and orders rows by field position so the cached list
// follows column order.
const QString kFieldListSql = QStringLiteral(
    "select rdb$field_name from rdb$relation_fields where rdb$relation_name = :P1 order by rdb$field_position");

// Judges the joined, trimmed text rather than the item count.
bool isListTextEmpty(const QStringList &list)
{
    return Trim(JoinListText(list)).isEmpty();
}

// Adds defaults only when the list has no text, so values set beforehand are kept.
void fillWhenEmpty(QStringList &list, const QStringList &items)
{
    if (isListTextEmpty(list))
        list << items;
}

// Round-trips the list through its joined text, so the whole text is trimmed before it is split
// back into entries.
void trimListText(QStringList &list)
{
    list = SplitListText(Trim(JoinListText(list)));
}

// The terminator is the keyword that ends this argument, as FROM and FOR do in SUBSTRING(x FROM 1
// FOR 2); the name is left empty.
TSqlFunctionInputParam argument(TDataFieldCategory kind, const QString &terminator = QString())
{
    TSqlFunctionInputParam p;
    p.init(kind, QString(), terminator);
    return p;
}

} // namespace

std::unique_ptr<TfbParser> TfbParser::create(IqzSqlParserQuery *sqlConnection)
{
    return createParser<TfbParser>(sqlConnection);
}

// The same pointer is stored twice: _Query is used to run SQL, _connection is handed to adapters
// and new parsers.
TfbParser::TfbParser(IqzSqlParserQuery *sqlConnection) : _Query(sqlConnection), _connection(sqlConnection) {}

QString TfbParser::getSqlForDbPlatform()
{
    return TsqlParser::getSqlForDbPlatform();
}

QString TfbParser::getConnectionDriverName()
{
    return QStringLiteral("FB");
}

void TfbParser::fillDialectLists()
{
    if (Trim(keywordSeparatorCharacters).isEmpty())
        keywordSeparatorCharacters = QStringLiteral("()");
    // Carriage return, line feed and tab are always added as separators, each at most once, even
    // when separators were already configured.
    for (QChar c : {QChar(u'\r'), QChar(u'\n'), QChar(u'\t')})
        if (!keywordSeparatorCharacters.contains(c))
            keywordSeparatorCharacters += c;

    fillWhenEmpty(lineCommentSigns, {QStringLiteral("--")});
    fillWhenEmpty(blockCommentBeginSigns, {QStringLiteral("/*")});
    fillWhenEmpty(blockCommentEndSigns, {QStringLiteral("*/")});
    fillWhenEmpty(stringDelimiters, {QStringLiteral("'")});
    fillWhenEmpty(acceptedFieldNameQuotes, {QStringLiteral("\"")});
    fillWhenEmpty(acceptedTableNameQuotes, {QStringLiteral("\"")});
    fillWhenEmpty(FieldCompareOperators, {QStringLiteral(">"), QStringLiteral("<"), QStringLiteral("=")});
    fillWhenEmpty(FieldAritmeticOperators, {QStringLiteral("+"), QStringLiteral("*"), QStringLiteral("-"),
                                            QStringLiteral("/"), QStringLiteral("||")});
    fillWhenEmpty(FieldBooleanOperators,
                  {QStringLiteral("and"), QStringLiteral("or"), QStringLiteral("not"), QStringLiteral("xor")});
    fillWhenEmpty(reservedWordsBeforeFields, {QStringLiteral("first")});
    // Both lists are filled together, but only the tables list decides whether they are filled.
    if (isListTextEmpty(reservedWordsAfterTables)) {
        reservedWordsAfterFields << QStringLiteral("left") << QStringLiteral("right") << QStringLiteral("inner")
                                 << QStringLiteral("outer") << QStringLiteral("full");
        reservedWordsAfterTables << QStringLiteral("where") << QStringLiteral("order") << QStringLiteral("(")
                                 << QStringLiteral("on");
    }
    // Trimming runs after the defaults, so it also applies to comment signs set by the caller.
    trimListText(lineCommentSigns);
    trimListText(blockCommentBeginSigns);
    trimListText(blockCommentEndSigns);
}

// Bit i of flags selects lists[i]. For example, flags 5 (bits 0 and 2) appends stringDelimiters,
// then blockCommentBeginSigns. The loop's 12 bits match the 12 array entries.
void TfbParser::collectDialectSigns(QStringList &list, int flags)
{
    list.clear();
    const QStringList *lists[] = {&stringDelimiters,          &lineCommentSigns,        &blockCommentBeginSigns,
                                  &blockCommentEndSigns,      &reservedWordsBeforeFields, &reservedWordsAfterFields,
                                  &reservedWordsAfterTables,  &acceptedFieldNameQuotes, &acceptedTableNameQuotes,
                                  &FieldAritmeticOperators,   &FieldCompareOperators,   &FieldBooleanOperators};
    for (int bit = 0; bit < 12; ++bit)
        if (flags & (1 << bit))
            list << *lists[bit];
}

// Returns each column wrapped in semicolons. For columns ID and NAME the result is ";ID;;NAME;",
// so a lookup of ";NAME;" cannot match part of a longer name.
QString TfbParser::getTableFieldList(const QString &tableName)
{
    if (!canBeTableName(tableName))
        return QString();
    const QString name = UppercaseTrim(tableName);
    QString cached;
    // A cache hit returns before the connection check, so tables read earlier still resolve
    // without a query.
    if (FindNameValue(tablesAllFiledList, name, cached) >= 0)
        return cached;
    if (!_Query)
        throw EDatabaseError(QStringLiteral("TfbParser: no database connection to read the fields of ") + name);

    QString result;
    const QStringList rows = _Query->openFirstColumn(kFieldListSql, {{QStringLiteral("P1"), name}});
    for (const QString &field : rows)
        result += QLatin1Char(';') + UppercaseTrim(field) + QLatin1Char(';');
    // The result is cached as "NAME=;ID;;NAME;"; an empty result is cached too, so a table with no
    // columns is not queried again.
    tablesAllFiledList << name + QLatin1Char('=') + result;
    return result;
}

void TfbParser::addParsedFieldsFromTable(const QString &tableName)
{
    QStringList fields;
    // Splitting ";ID;;NAME;" on ";" yields empty pieces between and around the names; the loop
    // below skips them.
    SplitToList(getTableFieldList(tableName), fields, QStringLiteral(";"), false, false, false);
    for (const QString &field : fields)
        if (!Trim(field).isEmpty())
            addParsedField(field, tableName, QString());
}

std::unique_ptr<TSqlFunctionAdapter> TfbParser::createSqlAdapterByFunction(TintegratedSqlFunction functionKind,
                                                                           IqzSqlParserQuery *connection)
{
    // An explicitly passed connection wins over the parser's own.
    IqzSqlParserQuery *c = connection ? connection : _connection;
    switch (functionKind) {
    case isfUpper: return std::make_unique<TUpperAdapter>(c);
    case isfLower: return std::make_unique<TLowerAdapter>(c);
    case isfStrLen: return std::make_unique<TStrLenAdapter>(c);
    case isfSubString: return std::make_unique<TSubStringAdapter>(c);
    case isfCast: return std::make_unique<TCastAdapter>(c);
    case isfExtract: return std::make_unique<TExtractAdapter>(c);
    case isfRound: return std::make_unique<TRoundAdapter>(c);
    case isfUnknown: break;
    }
    // isfUnknown, and any kind not listed above, yields nullptr.
    return nullptr;
}

std::unique_ptr<TsqlParser> TfbParser::createSameDialectParser()
{
    return create(_connection);
}

int TfbParser::openSql(const QString &sql)
{
    if (!_Query)
        throw EDatabaseError(QStringLiteral("TfbParser: no database connection"));
    // Returns the number of records the statement opens.
    return _Query->openRecordCount(sql);
}

TSqlFunctionInputParams TUpperAdapter::getInputParamDataTypes() const
{
    return {argument(dfcString)};
}

TSqlFunctionInputParams TLowerAdapter::getInputParamDataTypes() const
{
    return {argument(dfcString)};
}

TSqlFunctionInputParams TStrLenAdapter::getInputParamDataTypes() const
{
    return {argument(dfcString)};
}

TSqlFunctionInputParams TSubStringAdapter::getInputParamDataTypes() const
{
    // SUBSTRING takes a string ended by FROM, a number ended by FOR, and a final number.
    return {argument(dfcString, QStringLiteral("FROM")), argument(dfcNumeric, QStringLiteral("FOR")),
            argument(dfcNumeric)};
}

TSqlFunctionInputParams TCastAdapter::getInputParamDataTypes() const
{
    // CAST takes a value of any category ended by AS, then the target, also of unknown category.
    return {argument(dfcUnknown, QStringLiteral("AS")), argument(dfcUnknown)};
}

TSqlFunctionInputParams TExtractAdapter::getInputParamDataTypes() const
{
    return {argument(dfcString, QStringLiteral("FROM")), argument(dfcDate)};
}

TSqlFunctionInputParams TRoundAdapter::getInputParamDataTypes() const
{
    // An empty list declares no typed arguments for ROUND.
    return {};
}
