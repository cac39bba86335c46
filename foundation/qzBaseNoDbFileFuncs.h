#pragma once
// File names, sizes, deleting, saving and loading text files.

#include <QString>
#include <QStringList>

// Deletes the characters " -.,;'+&$@%=/\*?\":" and CR, then turns the accented
// letters (also as DOS code page bytes read as code page 1250) into plain ones.
void SanitizeFileName(QString &name);

// Appends the delimiter ("/" when the path holds one) to a non-empty path that
// does not end with it; an empty path stays empty.
void AppendTrailingDelimiter(QString &path, QChar delimiter);
QString WithTrailingDelimiter(const QString &path, QChar delimiter);

// The 64-bit size of the file (links followed); a folder counts 0; -1 on any failure.
qint64 FileSizeOrMinusOne(const QString &fileName);
// The size of an existing regular file; -1 for a folder, a missing file or an error.
qint64 GetFileSizeBySearch(const QString &fileName);

// Deletes the file when it exists; true when nothing is left under the name.
bool ForceDeleteFile(const QString &fileName);
// ForceDeleteFile, then creates the file's folder with its missing parents
// (failures of the latter are ignored).
void PrepareFileForWrite(const QString &fileName);

// UTF-8 with a byte-order mark, every line ended by CR LF. Writing errors raise.
bool SaveListToFileUTF8(const QStringList &lines, const QString &fileName);
// The text's lines (the string-list rule) as UTF-8, each ended by CR LF, with a
// byte-order mark only when writeBOM. Writing errors raise.
bool SaveTextToFileUTF8(const QString &text, const QString &fileName, bool writeBOM);

// The lines of a text file: strict UTF-8 (a byte-order mark is skipped); when that
// fails, code page 1250, and notUtf8 stays true. An empty or unreadable-size file
// gives no lines; a file that cannot be opened raises.
QStringList LoadTextFileEx(const QString &fileName, bool &notUtf8);
QStringList LoadTextFile(const QString &fileName);
