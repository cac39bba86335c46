#pragma once
// The MySQL dialect of the SQL parser: a stub with no word lists, no field
// look-up and no function adapters. The program has no MySQL client, so
// running a query raises.

#include "database/qzSqlParser.h"
#include "database/qzSqlParserQuery.h"

class TMySqlParser : public TsqlParser
{
public:
    static std::unique_ptr<TMySqlParser> create(IqzSqlParserQuery *sqlConnection);

    IqzSqlParserQuery *connection() const { return _connection; }
    void setConnection(IqzSqlParserQuery *value) { _connection = value; }

    QString getSqlForDbPlatform() override;
    void addParsedFieldsFromTable(const QString &tableName) override;
    QString getConnectionDriverName() override;
    void fillDialectLists() override;
    QString getTableFieldList(const QString &tableName) override;
    void collectDialectSigns(QStringList &list, int flags) override;
    std::unique_ptr<TSqlFunctionAdapter> createSqlAdapterByFunction(TintegratedSqlFunction functionKind,
                                                                    IqzSqlParserQuery *connection) override;
    std::unique_ptr<TsqlParser> createSameDialectParser() override;

    // Always raises: no MySQL driver is available.
    int openSql(const QString &sql);

protected:
    friend class TsqlParser;
    explicit TMySqlParser(IqzSqlParserQuery *sqlConnection) : _connection(sqlConnection) {}

private:
    IqzSqlParserQuery *_connection;
};
