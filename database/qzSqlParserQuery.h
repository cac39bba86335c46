#pragma once
// What the SQL parser needs of its database: the dictionary look-ups of a
// dialect run through this interface, so the connection supplies them and
// tests can supply a fake.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class IqzSqlParserQuery
{
public:
    virtual ~IqzSqlParserQuery() = default;

    // Opens a select whose named parameters (":NAME") are bound to the given
    // texts and returns the first column of every row as text, in row order
    // (string values trimmed at the right).
    virtual QStringList openFirstColumn(const QString &sqlText, const QList<QPair<QString, QString>> &params) = 0;
    // Opens a select and returns its number of rows.
    virtual int openRecordCount(const QString &sqlText) = 0;
};
