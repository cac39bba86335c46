#pragma once
// What the parser learns about one statement parameter, and the adapters that
// tell the argument categories of the built-in SQL functions.

#include <QString>
#include <vector>

class IqzSqlParserQuery;

// Data category of a field or function argument.
enum TDataFieldCategory { dfcUnknown, dfcString, dfcNumeric, dfcDate, dfcTime, dfcBoolean };

enum TintegratedSqlFunction { isfUnknown, isfUpper, isfLower, isfStrLen, isfSubString, isfCast, isfExtract, isfRound };

class TParamData
{
public:
    TParamData() { reset(); }
    virtual ~TParamData() = default;

    void reset();
    // The entry as text lines for diagnostics.
    QString getForDisplay() const;

    int paramStartPos;
    int paramEndPos;
    QString paramname;
    QString relatedFieldStr;
    QString tableName;
    QString fieldName;
    QString TableNameAndFieldName;
    QString FunctionName;
    int functionParamIndex;
    TDataFieldCategory functionParamDataType;
    bool DbFieldExists;
    QString DbFieldDomain;
    QString DbFieldBaseType;
    QString DbFieldSubType;
    int DbFieldFieldLength;
    int DbFieldFieldPrecision;
};

struct TSqlFunctionInputParam
{
    TDataFieldCategory dataKind = dfcUnknown;
    QString dataTypeSqlStr;
    // The word that ends this argument inside the brackets; empty means ",".
    QString paramTerminator;

    void init(TDataFieldCategory defDataKind, const QString &defDataTypeSqlStr, const QString &defParamTerminator)
    {
        dataKind = defDataKind;
        dataTypeSqlStr = defDataTypeSqlStr;
        paramTerminator = defParamTerminator;
    }
};

using TSqlFunctionInputParams = std::vector<TSqlFunctionInputParam>;

class TSqlFunctionAdapter
{
public:
    explicit TSqlFunctionAdapter(IqzSqlParserQuery *connection) : _connection(connection) {}
    virtual ~TSqlFunctionAdapter() = default;

    // The function's arguments in order.
    virtual TSqlFunctionInputParams getInputParamDataTypes() const = 0;

protected:
    IqzSqlParserQuery *_connection;
};
