#pragma once
// A page cut into tokens without an HTML parser: every tag (normalised to its
// name) and every text between tags is one token. Line routines for the readers.

#include <QString>
#include <QStringList>

// Removes every "&nbsp;" (ASCII letters in any case) from the lines' text; the
// lines are rebuilt from the result.
void RemoveNbsp(QStringList &lines);
// The index of the first line starting with the prefix (case-sensitive); -1 when none.
int FindLineStartingWith(const QStringList &lines, const QString &prefix);
// Empties `destination` and appends the lines firstIndex .. firstIndex + count - 1
// of `source` that exist.
void CopyLines(const QStringList &source, QStringList &destination, int firstIndex, int count);

// Cuts the next token off the front of `text`: a "<" at the start gives the tag up
// to the next ">" (without one, `token` keeps its value and only the "<" goes);
// a "<" later gives the text before it; no "<" gives an empty token.
void CutNextToken(QString &text, QString &token);
// The same on the text from index `pos` (0-based) on, moving `pos` instead of
// copying the rest of the text.
void CutNextTokenAt(const QString &text, qsizetype &pos, QString &token);
// A tag becomes "<" + its name (up to the first blank or control character) + ">",
// its case kept; any other text is trimmed.
QString NormalizeTag(const QString &token);
// Removes the opening and closing tags of every ";"-separated name (ASCII letters
// in any case); a listed tag name thus removes a whole single-tag token.
QString RemoveTags(const QString &token, const QString &tagNames);
// The page's tokens, normalised, listed tags removed, empty ones dropped; text
// after the last tag is not kept. With dropNbspTokens a token holding "&nbsp;"
// is dropped as well.
QStringList PageTokens(const QStringList &lines, const QString &tagNames, bool dropNbspTokens);
// Replaces the lines by the page's tokens, one per line (a token holding line
// breaks becomes several lines).
void HtmlToTokenLines(QStringList &lines, const QString &tagNames);
