#pragma once
// The Firebird dialect of the SQL parser: Firebird's word and sign lists, the
// field lists of tables read from the system tables (cached per parser) and
// the argument categories of Firebird's built-in functions.

#include "database/qzSqlParser.h"
#include "database/qzSqlParserQuery.h"

class TfbParser : public TsqlParser
{
public:
    // A parser whose dictionary look-ups run on `sqlConnection` (not owned).
    static std::unique_ptr<TfbParser> create(IqzSqlParserQuery *sqlConnection);

    IqzSqlParserQuery *connection() const { return _connection; }
    // Stores the value only: the look-ups keep the connection of creation.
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

    // Opens `sql` and returns its number of rows.
    int openSql(const QString &sql);

protected:
    friend class TsqlParser;
    explicit TfbParser(IqzSqlParserQuery *sqlConnection);

private:
    IqzSqlParserQuery *_Query;  // the look-ups' connection, fixed at creation
    IqzSqlParserQuery *_connection;
};

class TUpperAdapter : public TSqlFunctionAdapter
{
public:
    using TSqlFunctionAdapter::TSqlFunctionAdapter;
    TSqlFunctionInputParams getInputParamDataTypes() const override;
};

class TLowerAdapter : public TSqlFunctionAdapter
{
public:
    using TSqlFunctionAdapter::TSqlFunctionAdapter;
    TSqlFunctionInputParams getInputParamDataTypes() const override;
};

class TStrLenAdapter : public TSqlFunctionAdapter
{
public:
    using TSqlFunctionAdapter::TSqlFunctionAdapter;
    TSqlFunctionInputParams getInputParamDataTypes() const override;
};

class TSubStringAdapter : public TSqlFunctionAdapter
{
public:
    using TSqlFunctionAdapter::TSqlFunctionAdapter;
    TSqlFunctionInputParams getInputParamDataTypes() const override;
};

class TCastAdapter : public TSqlFunctionAdapter
{
public:
    using TSqlFunctionAdapter::TSqlFunctionAdapter;
    TSqlFunctionInputParams getInputParamDataTypes() const override;
};

class TExtractAdapter : public TSqlFunctionAdapter
{
public:
    using TSqlFunctionAdapter::TSqlFunctionAdapter;
    TSqlFunctionInputParams getInputParamDataTypes() const override;
};

class TRoundAdapter : public TSqlFunctionAdapter
{
public:
    using TSqlFunctionAdapter::TSqlFunctionAdapter;
    TSqlFunctionInputParams getInputParamDataTypes() const override;
};
