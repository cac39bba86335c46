/*
 * Declares the per-fragment record as plain getter and setter pairs over private fields.
 * TsqlParser is a friend, so during analysis it writes _sqlFragment, _alias, _tableAlias,
 * _dbFieldName and the other fields directly instead of going through the setters. Every value is
 * a QString except the arithmetic flag, the fragment type and the start position. Defaults are
 * empty strings, false, sftUnknown and 0.
 */
#pragma once
// One fragment of a statement (a result column or a table) with what the
// parser learnt about it.

#include <QString>

// sftJoin marks table entries read after the first JOIN of a FROM clause.
enum tSqlFragmentType { sftUnknown, sftFieldName, sftTableName, sftJoin };

class TsqlParser;

class TSqlFieldProps
{
public:
    TSqlFieldProps(tSqlFragmentType fragmentType, const QString &sqlFragment, int sqlFragmentStartPos,
                   const QString &itemPrefix);
    virtual ~TSqlFieldProps() = default;

    const QString &dbFieldName() const { return _dbFieldName; }
    void setDbFieldName(const QString &v) { _dbFieldName = v; }
    const QString &sql() const { return _sqlFragment; }
    void setSql(const QString &v) { _sqlFragment = v; }
    const QString &firstFunctionName() const { return _firstFunctionName; }
    void setFirstFunctionName(const QString &v) { _firstFunctionName = v; }
    bool hasAritmeticOperator() const { return _hasAritmeticOperator; }
    void setHasAritmeticOperator(bool v) { _hasAritmeticOperator = v; }
    tSqlFragmentType fragmentType() const { return _fragmentType; }
    void setFragmentType(tSqlFragmentType v) { _fragmentType = v; }
    const QString &alias() const { return _alias; }
    void setAlias(const QString &v) { _alias = v; }
    const QString &tableAlias() const { return _tableAlias; }
    void setTableAlias(const QString &v) { _tableAlias = v; }
    // The accessor names differ from the field: both read and write _sqlFragmentStartPos, a
    // 1-based position in the parser's work text.
    int sqlStartPositionOnOriginalSql() const { return _sqlFragmentStartPos; }
    void setSqlStartPositionOnOriginalSql(int v) { _sqlFragmentStartPos = v; }
    const QString &command() const { return _command; }
    void setCommand(const QString &v) { _command = v; }
    const QString &commandParam() const { return _commandParam; }
    void setCommandParam(const QString &v) { _commandParam = v; }

    QString getFragmentTypeStr() const;
    // A dump of the fields, one per line.
    QString getText() const;
    // Splits "QUALIFIER.FIELD" (or "FIELD") into tableAlias and dbFieldName;
    // returns the field name trimmed and upper-cased.
    QString CheckAndSetTableNameAndFieldNameByCompoundFieldStr(const QString &mayCompondFieldStr);

private:
    // Lets the parser's analysis steps assign the private fields directly.
    friend class TsqlParser;

    // The bare name left after the alias, any ON condition and any qualifier are cut off.
    QString _dbFieldName;
    QString _sqlFragment;
    QString _firstFunctionName;
    // Set when an arithmetic operator appears outside quotes; the parser then skips qualifier
    // splitting and the table-by-table column lookup.
    bool _hasAritmeticOperator = false;
    tSqlFragmentType _fragmentType = sftUnknown;
    QString _alias;
    QString _tableAlias;
    int _sqlFragmentStartPos = 0;
    // Holds the constructor's itemPrefix, which is the join words for joined tables.
    QString _command;
    // Text inside the brackets that follow ON in a joined table.
    QString _commandParam;
};
