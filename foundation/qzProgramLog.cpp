/*
 * Writes time-stamped lines to a per-program log file and never lets an error escape. The file
 * name is built from the program log folder, the program code and a name; when the file has grown
 * past the size limit it is moved aside to a single "_old" copy before the next line is appended.
 */
#include "foundation/qzProgramLog.h"

#include "foundation/qzFirmPaths.h"
#include "foundation/qzLogger.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"

#include <QFile>
#include <QFileInfo>

namespace qzProgramLog {

QString GetProgramLogFileName(const QString &prog, const QString &name)
{
    // Any exception while finding the folder gives the empty name, which callers treat as "do not
    // log".
    try {
        if (prog.isEmpty())
            return QString();
        QString folder;
        GetProgramLogFolder(folder);
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        // Folder "/logs", prog "KONY", name "Import": "/logs/KONYImport.log".
        return folder + prog + name + QStringLiteral(".log");
    } catch (...) {
        return QString();
    }
}

void WriteProgramLog(const QString &msg, const QString &prog, const QString &name)
{
    try {
        const QString fileName = GetProgramLogFileName(prog, name);
        if (fileName.isEmpty())
            return;
        const QFileInfo info(fileName);
        // Only one old copy is kept: the previous one is removed first, because QFile::rename does
        // not overwrite an existing file.
        if (info.isFile() && info.size() > MaxLogFileSize) {
            const QString old = fileName + QStringLiteral("_old");
            QFile::remove(old);
            QFile::rename(fileName, old);
        }
        const QString stamp = FormatDateTime(QStringLiteral("yyyy.mm.dd hh:nn:ss.zzz"), Now());
        // Called with its namespace so the blank-name check below applies and the logger's
        // dump-file fallback is never reached.
        qzProgramLog::AppendLineToFile(stamp + QStringLiteral(" - ") + msg, fileName);
    } catch (...) {
    }
}

void AppendLineToFile(const QString &text, const QString &fileName)
{
    // The logger's routine writes to its dump file when given no name; this one writes nothing.
    if (!Trim(fileName).isEmpty())
        ::AppendLineToFile(text, fileName);
}

} // namespace qzProgramLog
