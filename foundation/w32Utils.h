#pragma once
// Command-line switches, token cutting, trailing characters and the program's
// folders. Arguments are numbered from 1 (0, the program path, is never searched);
// case-insensitive comparisons fold the ASCII letters only.

#include <QString>
#include <QStringList>

// Folder texts, each ending with "/", set by InitW32Utils. WindowsDir and
// SystemDir have no meaning on Linux and stay empty.
extern QString WindowsDir;
extern QString SystemDir;
extern QString ExeDir;
extern QString TempDir;

// Sets the four folder texts on the first call; the matching last
// FinalizeW32Utils clears them. Raises when the private work folder cannot be
// used (it is never replaced by a shared one).
void InitW32Utils();
void FinalizeW32Utils();

// Index of the first item starting with the prefix (case-sensitive); -1 for an
// empty prefix or no match.
int IndexOfPrefixed(const QStringList &items, const QString &prefix);
// Number of the first argument starting with the prefix, ignoring case; 0 when
// none. An empty prefix matches the first argument.
int FindParamByPrefix(const QString &prefix);
// The rest of the argument found by FindParamByPrefix ("/dC:\f.fdb" gives
// "C:\f.fdb" for "/d"); empty when none.
QString GetParamValueByPrefix(const QString &prefix);
// True when an argument equals the switch in full, ignoring case.
bool ParamExists(const QString &aSwitch);

// Cuts the text before the first delimiter off `text` (the delimiter goes too)
// and returns it; without a delimiter the whole text is the token and `text`
// becomes empty. An empty delimiter is never found.
QString CutToken(QString &text, const QString &delimiter);
QString CutTokenByChar(QString &text, QChar ch);

// Text + ch unless the text is empty or ends with ch already.
QString AddTrailingChar(const QString &text, QChar ch);
void AddTrailingCharInPlace(QString &text, QChar ch);
// The text without its last character when that is ch (one character at most).
QString RemoveTrailingChar(const QString &text, QChar ch);

// The Windows and system folders: empty on Linux.
QString GetWindowsDir();
QString GetSystemDir();
// The private per-user work folder (mode 0700, owner checked, never a symbolic
// link), ending with "/". Raises when it cannot be used.
QString GetTempDir();
