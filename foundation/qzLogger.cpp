/*
 * Implements the text logger and the file helpers it writes through. Each TqzLogger write ends in
 * AppendLineToFile, which encodes the line in code page 1250, adds CR LF and appends it, so each
 * line is one open, append and close. The logger keeps its folder, an optional file name (a
 * monthly Diary file otherwise), the time of the last write for delay reports, and an indent depth
 * that _START and _END states move. Failures are caught at each step, so a failed write does not
 * raise to the caller.
 */
#include "foundation/qzLogger.h"

#include "foundation/qzFirmPaths.h"
#include "foundation/qzSecretSettings.h"
#include "foundation/w32Utils.h"
#include "platform/gui/guiMessages.h"
#include "platform/ini/iniFile.h"
#include "platform/rtl/rtlCodePage1250.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlProgram.h"
#include "platform/rtl/rtlStrings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <unistd.h>

const QString LoggerErrorDialogText = QStringLiteral(
    "Hiba történt a művelet végrehajtása során.\rA hiba bekerült a program naplójába.\rA hiba leírása:\r");

namespace {
const QChar Tab = QLatin1Char('\t');
QString gDumpFileName;

QString WithSlash(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString StampNow(const QString &picture)
{
    return FormatDateTime(picture, Now());
}

QString DefaultLogFileName()
{
    return QStringLiteral("Diary") + StampNow(QStringLiteral("YYYYMM")) + QStringLiteral(".txt");
}

void ForceFolder(const QString &folder)
{
    if (!folder.isEmpty() && !QFileInfo(folder).isDir())
        QDir().mkpath(folder);
}
} // namespace

// ---- TqzLogger -------------------------------------------------------------

TqzLogger::TqzLogger(const QString &logFolder)
{
    try {
        // A blank folder falls back to the program's folder, and the trailing "/" lets file names
        // be appended directly.
        fLogFolder = Trim(logFolder);
        if (fLogFolder.isEmpty())
            fLogFolder = ProgramDir();
        fLogFolder = WithSlash(fLogFolder);
        ForceFolder(fLogFolder);
    } catch (...) {
    }
    // Starts the delay clock, so the first logTimeAndDelay reports the time since construction.
    fLastLogTimeStamp = Now();
}

TqzLogger::~TqzLogger() = default;

void TqzLogger::SetlogFolder(const QString &value)
{
    // A blank value is ignored. Any other value is stored untrimmed and without a slash; the
    // writers add the slash through WithSlash.
    if (!Trim(value).isEmpty())
        fLogFolder = value;
}

QString TqzLogger::GetlogOnlyFileName() const
{
    const QString name = Trim(fLogOnlyFileName);
    return name.isEmpty() ? DefaultLogFileName() : fLogOnlyFileName;
}

void TqzLogger::SetlogOnlyFileName(const QString &value)
{
    fLogOnlyFileName = Trim(value);
}

QString TqzLogger::GetlogFullFileName() const
{
    try {
        return WithSlash(fLogFolder) + GetlogOnlyFileName();
    } catch (...) {
        return QString();
    }
}

void TqzLogger::SetLogFullFileName(const QString &value)
{
    // Example: "/var/log/a.txt" has its last slash at 8, so the folder becomes "/var/log/" and the
    // name "a.txt".
    const qsizetype slash = value.lastIndexOf(QLatin1Char('/'));
    // A bare file name keeps the log folder: an empty folder would mean the root.
    if (slash >= 0)
        fLogFolder = Trim(value.left(slash + 1));
    fLogOnlyFileName = Trim(value.mid(slash + 1));
}

void TqzLogger::log(const QString &str)
{
    try {
        // AppendLineToFile creates the folder when it is missing.
        AppendLineToFile(str, WithSlash(fLogFolder) + GetlogOnlyFileName());
    } catch (...) {
    }
    try {
        // Set even when the write failed, so the next delay is measured from this call.
        fLastLogTimeStamp = Now();
    } catch (...) {
    }
}

void TqzLogger::logTime(const QString &s)
{
    QString stamp;
    try {
        stamp = StampNow(QStringLiteral("YYYY.MM.DD HH:NN:SS"));
    } catch (...) {
    }
    log(stamp + Tab + QStringLiteral(" -> ") + Tab + s);
}

void TqzLogger::logTimeAndDelay(const QString &s)
{
    QString line;
    try {
        const TDateTime now = Now();
        // The TDateTime difference is in days, so multiplying by MSecsPerDay gives milliseconds:
        // 0.00001 day is 864 ms.
        const qint64 ms = std::llround((now - fLastLogTimeStamp) * MSecsPerDay);
        line = FormatDateTime(QStringLiteral("YYYY.MM.DD HH:NN:SS"), now) + QStringLiteral("   (")
               + QString::number(ms) + QStringLiteral(" ms)") + Tab + QStringLiteral(" -> ") + Tab + s;
    } catch (...) {
        line = s;
    }
    log(line);
}

void TqzLogger::logError(const QString &s, bool showForm)
{
    // The entry is logged before any dialog, so it exists even when showing the dialog fails.
    logTime(QStringLiteral("error.") + s);
    if (showForm) {
        try {
            // Lone CR breaks the lines of the logged text; on screen it is LF.
            QString shown = LoggerErrorDialogText + s;
            // Example: "a\r\nb\rc" becomes "a\nb\nc". CR LF is folded first so that it does not
            // turn into two line breaks.
            shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
            ShowGuiMessage(shown, mtError);
        } catch (...) {
        }
    }
}

void TqzLogger::showError(const QString &s)
{
    logError(s, true);
}

QString TqzLogger::StateLine(const QString &stateStr, const QString &logStr)
{
    const QString state = UpperCaseAscii(Trim(stateStr));
    // An _END line is written at the reduced depth, so it lines up with its _START line; the depth
    // never falls below 1.
    if (state.endsWith(QLatin1String("_END"))) {
        --fStateIdent;
        if (fStateIdent <= 0)
            fStateIdent = 1;
    }
    // Example: depth 2 and state "load_start" give TAB TAB "LOAD_START" TAB text, and the lines
    // after it get three tabs.
    QString line = QString(fStateIdent, Tab) + state + Tab + logStr;
    if (fEnableTimeStampsInLogWithState)
        line = StampNow(QStringLiteral("yyyy.mm.dd hh:nn:ss.zzz")) + Tab + line;
    return line;
}

void TqzLogger::AfterStateLine(const QString &stateStr)
{
    // Raised only after the _START line is written, so only the lines inside the block are
    // indented deeper.
    if (UpperCaseAscii(Trim(stateStr)).endsWith(QLatin1String("_START"))) {
        ++fStateIdent;
        if (fStateIdent <= 0)
            fStateIdent = 1;
    }
}

void TqzLogger::logWithState(const QString &stateStr, const QString &logStr)
{
    QString line;
    try {
        line = StateLine(stateStr, logStr);
    } catch (...) {
        line = logStr;
    }
    log(line);
    AfterStateLine(stateStr);
}

void TqzLogger::logWithStateToFile(const QString &stateStr, const QString &logStr, const QString &fn)
{
    // A blank name writes nothing and leaves the depth alone; AppendLineToFile would otherwise
    // take a blank name as the dump file.
    const QString fileName = Trim(fn);
    if (fileName.isEmpty())
        return;
    try {
        AppendLineToFile(StateLine(stateStr, logStr), fileName);
    } catch (...) {
    }
    AfterStateLine(stateStr);
}

// ---- unit routines ---------------------------------------------------------

QString DumpFileName()
{
    // A name set by SetDumpFileName takes precedence; otherwise the ini is read again on each
    // call.
    if (!gDumpFileName.isEmpty())
        return gDumpFileName;
    const QString configured = Trim(TIniFile(ProgramIniFileName())
                                        .ReadString(QLatin1String(LoggingSettingsSection),
                                                    QLatin1String(LoggingSettingsDumpFile), QString()));
    if (!configured.isEmpty())
        return configured;
    QString folder;
    GetProgramLogFolder(folder);
    return WithSlash(folder) + QStringLiteral("qzDump.txt");
}

void SetDumpFileName(const QString &fileName)
{
    gDumpFileName = Trim(fileName);
}

bool AppendLineToFile(const QString &text, const QString &fileName)
{
    try {
        QString name = Trim(fileName).isEmpty() ? DumpFileName() : fileName;
        const QString folder = QFileInfo(name).path();
        // mkpath creates every missing parent. A folder that cannot be made gives false before any
        // file is opened.
        if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
            return false;
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            return false;
        QByteArray bytes = StringToCp1250(text);
        bytes.append("\r\n", 2);
        // A short write counts as a failure. The error state is checked after close, so a failure
        // while flushing is reported as well.
        const bool written = file.write(bytes) == bytes.size();
        file.close();
        return written && file.error() == QFileDevice::NoError;
    } catch (...) {
        return false;
    }
}

bool AppendStampedLineIfFileExists(const QString &text, const QString &fileName)
{
    try {
        const QString name = ProgramDir() + Trim(fileName);
        // The existence test keeps this helper from creating the file, so these lines are written
        // only once someone has created the file in the program's folder.
        if (!QFileInfo(name).isFile())
            return false;
        return AppendLineToFile(StampNow(QStringLiteral("yyyy.mm.dd hh:nn:ss.zzz")) + QLatin1Char('\t') + text,
                                name);
    } catch (...) {
        return false;
    }
}

QString GetComputerNameStr()
{
    char buffer[256] = {};
    // One byte is held back, so the zero-filled buffer stays terminated even when the name fills
    // it.
    if (gethostname(buffer, sizeof buffer - 1) != 0)
        return QString();
    return ComputerNameOfHostName(QString::fromLocal8Bit(buffer));
}

QString ComputerNameOfHostName(const QString &hostName)
{
    QString name = hostName;
    // Example: "build01.lan" gives "BUILD01". A name of 20 characters without a dot keeps its
    // first 15.
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    return UpperCaseAscii(name).left(15);
}

QString GetTempPathStr()
{
    return GetTempDir();
}
