/*
 * Implements the TSqlFieldProps record that TsqlParser fills while it takes a statement apart. The
 * constructor stores the fragment type, the raw text and its start position, and puts itemPrefix
 * into _command. getText turns the fields into one "name = value" line each, using
 * getFragmentTypeStr for the enum, and joins them with CRLF.
 * CheckAndSetTableNameAndFieldNameByCompoundFieldStr splits a possibly qualified name at its first
 * dot and stores both halves upper-cased.
 */
#include "database/qzSqlFieldProps.h"

#include "platform/rtl/rtlStrings.h"

// itemPrefix is kept as _command; splitTableList passes the join words that precede a joined table
// here.
TSqlFieldProps::TSqlFieldProps(tSqlFragmentType fragmentType, const QString &sqlFragment,
                               int sqlFragmentStartPos, const QString &itemPrefix)
    : _sqlFragment(sqlFragment), _fragmentType(fragmentType), _sqlFragmentStartPos(sqlFragmentStartPos),
      _command(itemPrefix)
{
}

QString TSqlFieldProps::getFragmentTypeStr() const
{
    switch (_fragmentType) {
    case sftUnknown: return QStringLiteral("sftUnknown");
    case sftFieldName: return QStringLiteral("sftFieldName");
    case sftTableName: return QStringLiteral("sftTableName");
    case sftJoin: return QStringLiteral("sftJoin");
    }
    // Fallback for a value outside the four named enumerators.
    return QStringLiteral("?");
}

QString TSqlFieldProps::getText() const
{
    const QStringList lines{
        QStringLiteral("dbFieldName          = ") + _dbFieldName,
        QStringLiteral("sqlFragment          = ") + _sqlFragment,
        QStringLiteral("firstFunctionName    = ") + _firstFunctionName,
        _hasAritmeticOperator ? QStringLiteral("hasAritmeticOperator = true")
                              : QStringLiteral("hasAritmeticOperator = false"),
        QStringLiteral("fragmentType         = ") + getFragmentTypeStr(),
        QStringLiteral("alias                = ") + _alias,
        QStringLiteral("tableAlias           = ") + _tableAlias,
        QStringLiteral("sqlFragmentStartPos  = ") + QString::number(_sqlFragmentStartPos),
        QStringLiteral("command              = ") + _command,
        QStringLiteral("commandParam         = ") + _commandParam,
    };
    return lines.join(QStringLiteral("\r\n"));
}

QString TSqlFieldProps::CheckAndSetTableNameAndFieldNameByCompoundFieldStr(const QString &mayCompondFieldStr)
{
    // Only the first dot splits, so "S.T.F" gives tableAlias "S" and field "T.F".
    const qsizetype dot = mayCompondFieldStr.indexOf(QLatin1Char('.'));
    if (dot < 0) {
        // Without a dot, _tableAlias keeps whatever value it already had.
        _dbFieldName = UpperCaseAscii(Trim(mayCompondFieldStr));
    } else {
        _tableAlias = UpperCaseAscii(Trim(mayCompondFieldStr.left(dot)));
        _dbFieldName = UpperCaseAscii(Trim(mayCompondFieldStr.mid(dot + 1)));
    }
    return UpperCaseAscii(Trim(_dbFieldName));
}
