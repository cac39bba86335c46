/*
 * Runs one statement on a temporary TqzSQL bound to a connection, and checks a table column
 * against the system catalogue. The SQLExecute without parameters passes an empty parameter list
 * to the full version. The full version logs the text if asked, may open its own transaction,
 * binds named values, executes, then commits with either a hard or a retaining commit. On failure
 * it rolls back only what it opened and clears the statement. It then returns false (silent or
 * showError) or rethrows. FieldExists queries RDB$RELATION_FIELDS with both names upper-cased and
 * rethrows any query error.
 */
#include "database/SQLFuncs.h"

#include "database/qzDatasetObjs.h"
#include "database/qzSql.h"
#include "foundation/qzProgramLog.h"
#include "platform/gui/guiMessages.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlStrings.h"

bool SQLExecute(TqzConnection *database, const QString &sql, bool ownTransaction, bool hardCommit, bool showError,
                TqzConnection *transaction, bool silent, bool log)
{
    return SQLExecute(database, sql, TqzSqlParamValues(), ownTransaction, hardCommit, showError, transaction, silent,
                      log);
}

bool SQLExecute(TqzConnection *database, const QString &sql, const TqzSqlParamValues &params, bool ownTransaction,
                bool hardCommit, bool showError, TqzConnection *transaction, bool silent, bool log)
{
    if (log)
        qzProgramLog::WriteProgramLog(QStringLiteral(">> SQLFuncs.SQLExecute(") + sql + QStringLiteral(");"), QString(), QString());
    TqzSQL q(nullptr);
    q.SetDatabase(database);
    // With no separate transaction given, the database connection itself carries the statement.
    q.SetTransaction(transaction ? transaction : database);
    TqzConnection *tr = q.Transaction();
    bool result = false;
    bool started = false;
    try {
        // Without a connection nothing starts; the statement reports the missing database.
        if (ownTransaction && tr) {
            tr->startTransactionQz(true, QStringLiteral("SQLFuncs ---> 2611. sor"));
            // started marks that this call opened the transaction, so the commit and the rollback
            // below touch only a transaction it began itself.
            started = true;
        }
        q.SetSQLText(sql);
        for (const auto &param : params)
            q.ParamByName(param.first)->SetValue(param.second);
        q.ExecSQL(false);
        if (started) {
            // hardCommit chooses commit(); otherwise the retaining commit of the connection is
            // used.
            if (hardCommit)
                tr->commit();
            else
                tr->commitRetainingQz();
        }
        result = true;
    } catch (const std::exception &e) {
        const QString message = ExceptionMessage(e);
        if (ownTransaction && started) {
            // A failed commit may already have ended the transaction.
            try {
                // A hard rollback is attempted unconditionally. Errors from the rollback are
                // swallowed so that the statement's own error is the one reported.
                if (hardCommit)
                    tr->rollback();
                else if (tr->InTransaction())
                    tr->rollbackRetainingQz();
            } catch (...) {
            }
        }
        q.ClearSQL();
        // silent is tested before showError. Only when both are false does the exception reach the
        // caller.
        if (silent)
            return false;
        if (showError) {
            // The dialog shows the error text, a blank line, then the statement text.
            ShowGuiMessage(message + QStringLiteral("\r\n\n") + sql, mtError);
            return false;
        }
        throw;
    }
    q.ClearSQL();
    return result;
}

bool FieldExists(TqzConnection *database, const QString &tableName, const QString &fieldName)
{
    TqzSQL q(nullptr);
    q.SetDatabase(database);
    q.SetTransaction(database);
    bool result = false;
    try {
        q.SetSQLText(QStringLiteral("SELECT RDB$FIELD_NAME FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = "
                                    ":tablename AND RDB$FIELD_NAME = :fieldname"));
        q.ParamByName(QStringLiteral("tablename"))->SetAsString(UpperCaseAscii(tableName));
        q.ParamByName(QStringLiteral("fieldname"))->SetAsString(UpperCaseAscii(fieldName));
        q.Open();
        // With no row the value is empty, so the result is false. Trim strips the padding around
        // the stored catalogue name before it is compared.
        const QString value = q.Eof() ? QString() : GetFieldAsString(q.FieldByName(QStringLiteral("RDB$FIELD_NAME")));
        result = Trim(value) == UpperCaseAscii(fieldName);
    } catch (...) {
        q.Close();
        q.ClearSQL();
        throw;
    }
    q.Close();
    q.ClearSQL();
    return result;
}
