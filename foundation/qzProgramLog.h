#pragma once
// Time-stamped trace lines in a per-program log file of the program's log
// folder, rotated past 12 MiB. Every failure is swallowed.

#include <QString>

namespace qzProgramLog {

// Rotation starts when a log file is larger than this.
inline constexpr qint64 MaxLogFileSize = 12LL * 1048576;

// Appends "yyyy.mm.dd hh:nn:ss.zzz - " + msg to the log file of prog and name;
// nothing when prog is empty.
void WriteProgramLog(const QString &msg, const QString &prog, const QString &name);
// The program log folder + "/" + prog + name + ".log"; empty when prog is empty.
QString GetProgramLogFileName(const QString &prog, const QString &name);
// Appends text + CR LF (code page 1250); nothing for a blank file name.
void AppendLineToFile(const QString &text, const QString &fileName);

} // namespace qzProgramLog
