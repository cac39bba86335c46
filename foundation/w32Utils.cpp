/*
 * Fills the program's folder texts under a reference count, and offers helpers for command-line
 * arguments, token cutting and trailing characters. InitW32Utils and FinalizeW32Utils must come in
 * matched pairs: only the first Init fills the folders, and only the last Finalize clears them.
 * The argument helpers read the arguments through ParamCount and ParamStr, numbered from 1.
 */
#include "foundation/w32Utils.h"

#include "platform/rtl/rtlFolders.h"
#include "platform/rtl/rtlProgram.h"
#include "platform/rtl/rtlStrings.h"

QString WindowsDir;
QString SystemDir;
QString ExeDir;
QString TempDir;

namespace {
int initCount = 0;
} // namespace

void InitW32Utils()
{
    // Every call counts, but only the first one fills the texts.
    if (initCount++ > 0)
        return;
    try {
        WindowsDir = GetWindowsDir();
        SystemDir = GetSystemDir();
        ExeDir = ProgramDir();
        TempDir = GetTempDir();
    } catch (...) {
        // On failure the count is undone and the texts are cleared before the exception goes on,
        // so a later call starts over.
        --initCount;
        WindowsDir.clear();
        SystemDir.clear();
        ExeDir.clear();
        TempDir.clear();
        throw;
    }
}

void FinalizeW32Utils()
{
    // A Finalize without a matching Init does nothing. The texts are cleared only when the count
    // returns to 0.
    if (initCount == 0 || --initCount > 0)
        return;
    WindowsDir.clear();
    SystemDir.clear();
    ExeDir.clear();
    TempDir.clear();
}

int IndexOfPrefixed(const QStringList &items, const QString &prefix)
{
    if (prefix.isEmpty())
        return -1;
    for (qsizetype i = 0; i < items.size(); ++i)
        if (items[i].startsWith(prefix, Qt::CaseSensitive))
            return static_cast<int>(i);
    return -1;
}

int FindParamByPrefix(const QString &prefix)
{
    const int count = ParamCount();
    for (int i = 1; i <= count; ++i)
        if (StartsText(prefix, ParamStr(i)))
            return i;
    return 0;
}

QString GetParamValueByPrefix(const QString &prefix)
{
    const int index = FindParamByPrefix(prefix);
    if (index == 0)
        return QString();
    return ParamStr(index).mid(prefix.size());
}

bool ParamExists(const QString &aSwitch)
{
    const int count = ParamCount();
    for (int i = 1; i <= count; ++i)
        if (SameText(ParamStr(i), aSwitch))
            return true;
    return false;
}

QString CutToken(QString &text, const QString &delimiter)
{
    // The position counts from 1 here, 0 meaning not found. For "ab;cd" with ";", p is 3, the
    // token is "ab" and the text becomes "cd".
    const qsizetype p = Pos(delimiter, text);
    QString token;
    if (p > 0) {
        token = text.left(p - 1);
        text.remove(0, p - 1 + delimiter.size());
    } else {
        token = text;
        text.clear();
    }
    return token;
}

QString CutTokenByChar(QString &text, QChar ch)
{
    return CutToken(text, QString(ch));
}

QString AddTrailingChar(const QString &text, QChar ch)
{
    // An empty text stays empty; no lone character is added.
    if (text.isEmpty() || text.back() == ch)
        return text;
    return text + ch;
}

void AddTrailingCharInPlace(QString &text, QChar ch)
{
    text = AddTrailingChar(text, ch);
}

QString RemoveTrailingChar(const QString &text, QChar ch)
{
    if (!text.isEmpty() && text.back() == ch)
        return text.left(text.size() - 1);
    return text;
}

QString GetWindowsDir()
{
    return QString();
}

QString GetSystemDir()
{
    return QString();
}

QString GetTempDir()
{
    return PrivateTempDir();
}
