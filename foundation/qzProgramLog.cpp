#include "foundation/qzProgramLog.h"

#include "foundation/qzFirmPaths.h"
#include "platform/rtl/rtlCodePage1250.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qzProgramLog {

namespace {
void ForceFileFolder(const QString &fileName)
{
    const QString folder = QFileInfo(fileName).path();
    if (!QFileInfo(folder).isDir())
        QDir().mkpath(folder);
}
} // namespace

QString GetProgramLogFileName(const QString &prog, const QString &name)
{
    try {
        if (prog.isEmpty())
            return QString();
        QString folder;
        GetProgramLogFolder(folder);
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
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
        ForceFileFolder(fileName);
        const QFileInfo info(fileName);
        if (info.isFile() && info.size() > MaxLogFileSize) {
            const QString old = fileName + QStringLiteral("_old");
            QFile::remove(old);
            QFile::rename(fileName, old);
        }
        AppendLineToFile(FormatDateTime(QStringLiteral("yyyy.mm.dd hh:nn:ss.zzz"), Now()) + QStringLiteral(" - ") + msg,
                         fileName);
    } catch (...) {
    }
}

void AppendLineToFile(const QString &text, const QString &fileName)
{
    try {
        if (Trim(fileName).isEmpty())
            return;
        ForceFileFolder(fileName);
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            return;
        QByteArray bytes = StringToCp1250(text);
        bytes.append("\r\n", 2);
        file.write(bytes);
    } catch (...) {
    }
}

} // namespace qzProgramLog
