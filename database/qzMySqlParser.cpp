/*
 * Gives fixed MySQL dialect answers: empty word lists and field look-ups, no function adapters,
 * the driver name MYSQL, and an EDatabaseError whenever a query is run. Only the platform SQL text
 * is taken from the generic parser, and a parser of the same dialect is made through create with
 * the same connection pointer.
 */
#include "database/qzMySqlParser.h"

std::unique_ptr<TMySqlParser> TMySqlParser::create(IqzSqlParserQuery *sqlConnection)
{
    return createParser<TMySqlParser>(sqlConnection);
}

QString TMySqlParser::getSqlForDbPlatform()
{
    // Calls the base class rule directly and adds nothing for MySQL.
    return TsqlParser::getSqlForDbPlatform();
}

void TMySqlParser::addParsedFieldsFromTable(const QString &) {}

QString TMySqlParser::getConnectionDriverName()
{
    return QStringLiteral("MYSQL");
}

void TMySqlParser::fillDialectLists() {}

QString TMySqlParser::getTableFieldList(const QString &)
{
    return QString();
}

void TMySqlParser::collectDialectSigns(QStringList &, int) {}

std::unique_ptr<TSqlFunctionAdapter> TMySqlParser::createSqlAdapterByFunction(TintegratedSqlFunction,
                                                                              IqzSqlParserQuery *)
{
    return nullptr;
}

// The new parser gets the same raw connection pointer, so both parsers refer to one connection.
std::unique_ptr<TsqlParser> TMySqlParser::createSameDialectParser()
{
    return create(_connection);
}

int TMySqlParser::openSql(const QString &)
{
    throw EDatabaseError(QStringLiteral("MySQL driver not available: this program has no MySQL client"));
}
