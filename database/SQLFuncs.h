#pragma once
// Running one changing statement with its transaction and failure reporting,
// and the column-existence test of the system catalogue.

#include "platform/rtl/rtlVariant.h"

#include <QList>
#include <QPair>
#include <QString>

class TqzConnection;

// Named parameter values (":NAME" in the text).
using TqzSqlParamValues = QList<QPair<QString, TVariant>>;

// Runs `sql` on a fresh statement. ownTransaction: inside a labelled
// transaction of the connection, committed (or rolled back on failure). A
// failure is re-raised, shown (showError) or silenced (silent); True on success.
bool SQLExecute(TqzConnection *database, const QString &sql, bool ownTransaction, bool hardCommit, bool showError,
                TqzConnection *transaction, bool silent, bool log);
// The same with the values bound to the statement's named parameters.
bool SQLExecute(TqzConnection *database, const QString &sql, const TqzSqlParamValues &params, bool ownTransaction,
                bool hardCommit, bool showError, TqzConnection *transaction, bool silent, bool log);

// Whether the table has the column (names compared upper-cased).
bool FieldExists(TqzConnection *database, const QString &tableName, const QString &fieldName);
