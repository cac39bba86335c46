#pragma once
// Text routines shared by the parser, the structure inspection, the dataset
// routines, the connection and the settings code. Positions are 1-based and 0
// means "not found"; list indexes are 0-based and -1 means "none". Trimming
// removes every character up to U+0020; upper-casing changes only a..z.

#include <QString>
#include <QStringList>

// ---- published constants (no routine of the program reads them) -------------
extern const QString HungarianCollationOrder;
extern const QStringList SeparatorTable;
extern const QString AccentedLetters;
extern const QString AccentedLettersCp852;
extern const QByteArray HexDigits;
extern const QStringList VatNumberPatterns;

// ---- character tests -------------------------------------------------------
bool IsAlphaNumChar(QChar c);
bool IsWhitespaceChar(QChar c);
bool IsNumericText(const QString &text);

// ---- filters and transforms ----------------------------------------------------
QString TrimUpper(const QString &text);
QString RemoveChars(const QString &chars, const QString &text);
QString KeepChars(const QString &chars, const QString &text);
QString DigitsOnly(const QString &text);
QString RemoveControlChars(const QString &text);
QString WhitespaceToBlank(const QString &text, bool collapseBlanks);
QString CollapseBlanks(const QString &text);
QString RemoveQuoteChars(const QString &text);
QString EnsureSuffix(const QString &suffix, const QString &text);
QString RemoveSuffixRepeatedly(const QString &suffix, const QString &text);
// An empty suffix or affix leaves the text as it is.
QString StripAffix(const QString &affix, const QString &text);
QString PadText(QChar ch, const QString &text, int width, bool padLeft);
QString BlankRange(const QString &text, qsizetype start, qsizetype end, bool keepWhitespace);
// Characters fromPos..toPos; the count is taken before a start below 1 is raised
// to 1, so CopyFromTo("abcdef", 0, 3) gives "abcd".
QString CopyFromTo(const QString &text, qsizetype fromPos, qsizetype toPos);

// ---- search ----------------------------------------------------------------------
qsizetype CountChar(QChar ch, const QString &text);
qsizetype LastPos(const QString &sub, const QString &text);
qsizetype LastPosUpTo(const QString &sub, const QString &text, qsizetype n);
qsizetype FindWhitespace(const QString &text, qsizetype offset, bool last);
qsizetype SkipWhitespace(const QString &text, qsizetype index, bool backwards);
qsizetype FindClosingBracket(const QString &text, qsizetype openPos, QChar openChar, QChar closeChar);
bool FindFirstOf(const QString &text, const QStringList &subs, qsizetype offset, QString &found, qsizetype &pos);

// Flags of FindFirstWord.
enum : int {
    fwBackwards = 1,          // search backwards from start
    fwIgnoreCase = 2,         // compare upper-cased texts
    fwWhitespaceBound = 4,    // neighbours must be whitespace
    fwOperatorBound = 8,      // ... or operator characters
    fwPunctuationBound = 16,  // ... or operator and punctuation characters
};
// The smallest position (fwBackwards: the largest, found up to start) of any of
// the words; ties go to the earlier word, foundWord gets it as listed; 0 and
// foundWord untouched when none. With a boundary flag (the highest one decides)
// both neighbours must be accepted characters; the text's start and end count as
// boundaries.
qsizetype FindFirstWord(const QStringList &words, const QString &text, qsizetype start, int flags,
                        QString &foundWord);
qsizetype FindFirstWordOf(const QStringList &words, const QString &text, qsizetype start, int flags,
                          QString &foundWord);

// Case-insensitive regular-expression positions; an invalid pattern raises.
qsizetype RegExPosFrom(const QString &pattern, const QString &text, qsizetype start);
qsizetype RegExPos(const QString &pattern, const QString &text);
qsizetype PosAfterRegExMatch(const QString &pattern, const QString &sub, const QString &text, qsizetype start);

// ---- split, join and string lists ------------------------------------------------
void SplitAtSeparator(const QString &text, const QString &separator, QString &afterPart, QString &beforePart);
void SplitToList(const QString &text, QStringList &list, const QString &separator, bool trimItems,
                 bool upperItems, bool dropEmpty);
QString JoinList(const QStringList &list, const QString &separator, bool quoteItems);
void TrimAllLines(QStringList &list);
int IndexOfTrimUpperEx(const QStringList &list, const QString &text, QString &item);
int IndexOfTrimUpper(const QStringList &list, const QString &text);
int FindNameValue(const QStringList &list, const QString &name, QString &value);
void SetNameValue(QStringList &list, const QString &name, const QString &value);

// ---- command line ("NAME=value" arguments) ------------------------------------
bool GetCmdLineNameValue(const QString &name, QString &value);
QString GetCmdLineNameValueDef(const QString &name, const QString &def);
