#pragma once
// The platform's own message texts (field errors, Boolean texts, conversion
// errors, navigator hints, dialog captions and buttons, the file filter), one
// entry per message in a table that start-up can redirect to other texts.
// Two messages with the same English text are different entries. The web
// client's messages follow in a group of their own.

#include <QString>
#include <QStringList>

enum TResStringId : int {
    rsOperationAborted = 1,
    rsFieldNotFound,
    rsInvalidFieldValue,
    rsFieldRangeFloat,
    rsFieldRangeText,
    rsInvalidIntegerValue,
    rsInvalidBoolValue,
    rsInvalidFloatValue,
    rsFieldTypeMismatch,
    rsFieldOutOfRange,
    rsFieldRequired,
    rsFieldReadOnly,
    rsNotIndexField,
    rsFieldNotBoolean,
    rsFalseText,
    rsTrueText,
    rsRecordNotFound,
    rsDeleteRecordQuestion,
    rsInvalidDate,
    rsInvalidTimeEncode,
    rsInvalidDateEncode,
    rsInvalidBcdValue,
    rsInvalidBcdFormat,
    rsNavFirstRecord,
    rsNavPriorRecord,
    rsNavNextRecord,
    rsNavLastRecord,
    rsNavInsertRecord,
    rsNavDeleteRecord,
    rsNavEditRecord,
    rsNavPostEdit,
    rsNavCancelEdit,
    rsNavRefreshData,
    rsInvalidPrinter,
    rsBtnCancel,      // bitmap-button kind captions
    rsBtnYes,
    rsBtnNo,
    rsBtnHelp,
    rsBtnClose,
    rsBtnIgnore,
    rsBtnRetry,
    rsBtnAbort,
    rsBtnAll,
    rsInvalidNumericValue,
    rsInvalidCurrentItem,
    rsInvalidInputValue,
    rsInvalidInputValueEsc,
    rsMsgDlgWarning,  // message-dialog captions
    rsMsgDlgError,
    rsMsgDlgInformation,
    rsMsgDlgConfirm,
    rsMsgDlgYes,      // message-dialog buttons
    rsMsgDlgNo,
    rsMsgDlgCancel,
    rsMsgDlgHelp,
    rsMsgDlgHelpNone,
    rsMsgDlgAbort,
    rsMsgDlgRetry,
    rsMsgDlgIgnore,
    rsMsgDlgAll,
    rsMsgDlgYesToAll,
    rsMsgDlgNoToAll,
    rsUnknownText,
    rsNoneText,
    rsValueBetween,
    rsAllFilesFilter,
    rsLastResString = rsAllFilesFilter,

    // The web client's messages, numbered apart from the rows above.
    rsFirstWebResString = 101,
    rsWebReadTimedOut = rsFirstWebResString,  // no answer in time
    rsWebAnswerTooLarge,                      // %d: the limit in bytes
    rsWebProxyNotFound,                       // %s, %d: the proxy's host and port
    rsWebProxyFailed,                         // %s, %d, then %s: the socket's error text
    rsLastWebResString = rsWebProxyFailed
};

// The current text of a message (the English default until redirected); the
// empty text for an id outside the table.
QString ResString(int id);
// The English default of a message.
QString DefaultResString(int id);
// Redirects one message to newValue; false, changing nothing, for an id outside
// the table.
bool ChangeResourceString(int id, const QString &newValue);
// Puts every message back to its English default.
void ResetResourceStrings();

// The platform's Format for message texts: "%s", "%d", "%g" and "%%" in order,
// each placeholder taking the next argument as text; surplus arguments are
// ignored, a missing one gives the empty text.
QString FormatMessageText(const QString &format, const QStringList &args);
// ResString(id) formatted with args.
QString ResStringFmt(int id, const QStringList &args);
