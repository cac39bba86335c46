/*
 * Cuts HTML into tokens by plain string search: CutNextTokenAt splits off one tag or text run,
 * NormalizeTag reduces a tag to its name, and RemoveTagPairs strips the listed tags, all chained
 * by PageTokens over the joined lines. Names are matched on an upper-cased copy, so any letter
 * case matches while the tokens keep their own.
 */
#include "rates/HTMLFuncs.h"

#include "foundation/w32Utils.h"
#include "platform/rtl/rtlStrings.h"

void RemoveNbsp(QStringList &lines)
{
    QString text = JoinListText(lines);
    // Positions found in the upper-cased copy cut the original text, so both must have the same
    // length. Example: "a&NbSp;b" matches at 1, "a" is copied, the search resumes after the six
    // entity characters and "b" is appended, giving "ab".
    const QString upper = UpperCaseAscii(text);
    const QString entity = QStringLiteral("&NBSP;");
    QString result;
    result.reserve(text.size());
    qsizetype from = 0;
    for (qsizetype p = upper.indexOf(entity); p >= 0; p = upper.indexOf(entity, from)) {
        result += QStringView(text).mid(from, p - from);
        from = p + entity.size();
    }
    result += QStringView(text).mid(from);
    lines = SplitListText(result);
}

int FindLineStartingWith(const QStringList &lines, const QString &prefix)
{
    return IndexOfPrefixed(lines, prefix);
}

void CopyLines(const QStringList &source, QStringList &destination, int firstIndex, int count)
{
    destination.clear();
    for (qsizetype i = firstIndex; i < qsizetype(firstIndex) + count; ++i)
        if (i >= 0 && i < source.size())
            destination.append(source[i]);
}

void CutNextTokenAt(const QString &text, qsizetype &pos, QString &token)
{
    const qsizetype p = text.indexOf(QLatin1Char('<'), pos);
    if (p < 0) {
        token.clear();
    } else if (p == pos) {
        const qsizetype close = text.indexOf(QLatin1Char('>'), pos + 1);
        if (close >= 0) {
            token = text.mid(pos, close - pos + 1);
            pos = close + 1;
        } else {
            pos += 1;
        }
    } else {
        token = text.mid(pos, p - pos);
        pos = p;
    }
}

void CutNextToken(QString &text, QString &token)
{
    qsizetype pos = 0;
    CutNextTokenAt(text, pos, token);
    text.remove(0, pos);
}

QString NormalizeTag(const QString &token)
{
    if (!token.startsWith(QLatin1Char('<')) && !token.endsWith(QLatin1Char('>')))
        return Trim(token);
    // A token with either bracket counts as a tag: its first and last characters go, then the name
    // is cut at the first blank or control character, so "<td class=x>" becomes "<td>".
    QString name = Trim(token.mid(1, token.size() - 2));
    for (qsizetype i = 0; i < name.size(); ++i)
        if (name[i].unicode() <= 0x20) {
            name.truncate(i);
            break;
        }
    return QLatin1Char('<') + name + QLatin1Char('>');
}

namespace {

// The opening and closing tags of each listed name, upper-cased.
struct TTagPairs
{
    QStringList Openings, Closings;
};

TTagPairs TagPairs(const QString &tagNames)
{
    TTagPairs pairs;
    QString names = tagNames;
    while (!names.isEmpty()) {
        // Each pass takes one name off the front of the list; the loop ends when the list is used
        // up.
        const QString name = UpperCaseAscii(CutTokenByChar(names, QLatin1Char(';')));
        pairs.Openings.append(QLatin1Char('<') + name + QLatin1Char('>'));
        pairs.Closings.append(QStringLiteral("</") + name + QLatin1Char('>'));
    }
    return pairs;
}

QString RemoveTagPairs(const QString &token, const TTagPairs &pairs)
{
    // Text without a "<" holds no tag to remove.
    if (!token.contains(QLatin1Char('<')))
        return token;
    QString result = token;
    for (qsizetype i = 0; i < pairs.Openings.size(); ++i) {
        // Both positions are taken before either removal.
        const QString upper = UpperCaseAscii(result);
        const qsizetype openPos = upper.indexOf(pairs.Openings[i]);
        const qsizetype closePos = upper.indexOf(pairs.Closings[i]);
        if (openPos >= 0)
            result.remove(openPos, pairs.Openings[i].size());
        if (closePos >= 0)
            result.remove(closePos, pairs.Closings[i].size());
    }
    return result;
}

} // namespace

QString RemoveTags(const QString &token, const QString &tagNames)
{
    return RemoveTagPairs(token, TagPairs(tagNames));
}

QStringList PageTokens(const QStringList &lines, const QString &tagNames, bool dropNbspTokens)
{
    const QString text = JoinListText(lines);
    const TTagPairs pairs = TagPairs(tagNames);
    QStringList tokens;
    qsizetype pos = 0;
    // The loop stops once no "<" remains after pos, which is why text after the last tag is never
    // emitted.
    while (text.indexOf(QLatin1Char('<'), pos) >= 0) {
        // A "<" without a ">" leaves the token as set: the whole rest of the text.
        QString token;
        if (text[pos] == QLatin1Char('<') && text.indexOf(QLatin1Char('>'), pos + 1) < 0)
            token = text.mid(pos);
        CutNextTokenAt(text, pos, token);
        token = RemoveTagPairs(NormalizeTag(token), pairs);
        if (token.isEmpty() || (dropNbspTokens && token.contains(QStringLiteral("&nbsp;"))))
            continue;
        tokens.append(token);
    }
    return tokens;
}

void HtmlToTokenLines(QStringList &lines, const QString &tagNames)
{
    // Tokens holding "&nbsp;" are kept here; joining and splitting again gives one line per token.
    lines = SplitListText(JoinListText(PageTokens(lines, tagNames, false)));
}
