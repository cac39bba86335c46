#pragma once
// Text log writer: plain, time-stamped, delayed and state-indented lines, one
// append per line. Writing never raises: a log must not change the outcome of
// what it reports.

#include "platform/rtl/rtlDateTime.h"

#include <QString>

class TqzLogger
{
public:
    // Folder trimmed, or the program's folder when empty; created when missing.
    explicit TqzLogger(const QString &logFolder = QString());
    virtual ~TqzLogger();
    TqzLogger(const TqzLogger &) = delete;
    TqzLogger &operator=(const TqzLogger &) = delete;

    // ---- properties ----
    QString logFolder() const { return fLogFolder; }
    void SetlogFolder(const QString &value);
    // The stored name, or "Diary" + yyyymm + ".txt" of the current month when blank.
    QString GetlogOnlyFileName() const;
    void SetlogOnlyFileName(const QString &value);
    QString GetlogFullFileName() const;
    void SetLogFullFileName(const QString &value);
    bool EnableTimeStampsInLogWithState() const { return fEnableTimeStampsInLogWithState; }
    void SetEnableTimeStampsInLogWithState(bool value) { fEnableTimeStampsInLogWithState = value; }
    int stateIdent() const { return fStateIdent; }
    TDateTime lastLogTimeStamp() const { return fLastLogTimeStamp; }

    // ---- writing ----
    void log(const QString &str);
    void logTime(const QString &s);
    void logTimeAndDelay(const QString &s);
    void logError(const QString &s, bool showForm);
    void showError(const QString &s);
    void logWithState(const QString &stateStr, const QString &logStr);
    void logWithStateToFile(const QString &stateStr, const QString &logStr, const QString &fn);

private:
    QString StateLine(const QString &stateStr, const QString &logStr);
    void AfterStateLine(const QString &stateStr);

    QString fLogFolder;
    QString fLogOnlyFileName;
    TDateTime fLastLogTimeStamp = 0;
    int fStateIdent = 1;
    bool fEnableTimeStampsInLogWithState = true;
};

// The text shown by logError, lines separated by CR.
extern const QString LoggerErrorDialogText;

// Appends `text` and CR LF (code page 1250) to the file, creating its folder and
// the file when missing. A blank name means the dump file (DumpFileName()).
// True on success; never raises.
bool AppendLineToFile(const QString &text, const QString &fileName);
// Appends now + TAB + text to the file `fileName` of the program's folder, only
// when that file exists. False when it is missing or on any error.
bool AppendStampedLineIfFileExists(const QString &text, const QString &fileName);

// The dump file used for a blank file name: a setting of the program's own ini
//   [Logging]
//   DumpFile=<full file name>
// empty or missing meaning "qzDump.txt" in the program's log folder.
inline constexpr const char *LoggingSettingsSection = "Logging";
inline constexpr const char *LoggingSettingsDumpFile = "DumpFile";
QString DumpFileName();
// Overrides the setting for this process; the empty text ends the override.
void SetDumpFileName(const QString &fileName);

// The computer's short host name, ASCII upper-cased, at most 15 characters;
// '' when the system cannot tell.
QString GetComputerNameStr();
// The computer name made of a host name: the part before the first dot, ASCII
// upper-cased, cut to 15 characters.
QString ComputerNameOfHostName(const QString &hostName);
// The program's temporary folder, ending with the path delimiter.
QString GetTempPathStr();
