#pragma once
// Text rules shared by every unit: trimming, ASCII-only case folding and the
// string list's text form.

#include <QString>
#include <QStringList>

// Removes every character up to U+0020 from both ends (or one end).
QString Trim(const QString &text);
QString TrimLeft(const QString &text);
QString TrimRight(const QString &text);

// Upper/lower-cases the ASCII letters only; the length never changes.
QString UpperCaseAscii(const QString &text);
QString LowerCaseAscii(const QString &text);
// Every letter upper-cased, accented ones too, one UTF-16 unit at a time, so the
// length never changes.
QString UpperCaseUnits(const QString &text);
QChar UpCaseAscii(QChar c);
// Comparison after ASCII upper-casing; CompareText gives <0, 0, >0.
bool SameText(const QString &a, const QString &b);
int CompareText(const QString &a, const QString &b);
bool StartsText(const QString &prefix, const QString &text);

// 1-based position of `sub` in `text` at or after `offset`; 0 when not found or
// when `sub` is empty.
qsizetype Pos(const QString &sub, const QString &text, qsizetype offset = 1);
// The platform's substring: start below 1 counts as 1, a count past the end is cut.
QString Copy(const QString &text, qsizetype index, qsizetype count);

// The string list's text rule: CR, LF and CR LF each end a line; a final line
// break adds no item; an empty text gives no items.
QStringList SplitListText(const QString &text);
// Every item followed by `lineBreak` (CR LF), the last one included.
QString JoinListText(const QStringList &lines, const QString &lineBreak = QStringLiteral("\r\n"));
