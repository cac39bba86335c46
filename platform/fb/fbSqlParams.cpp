/*
 * Rewrites SQL text with named parameters into positional "?" markers for the server. ScanLimit
 * first uses the first two words from Words to decide how far replacement may go.
 * PrepareNamedParams then walks the text once. It copies literals, quoted identifiers and comments
 * unchanged through SkipQuotedOrComment and turns each ":name" before the limit into "?", copying
 * everything after the limit verbatim. The result lists the name of every marker in order, and
 * each distinct name once, compared case-insensitively.
 */
#include "platform/fb/fbSqlParams.h"

#include "platform/rtl/rtlStrings.h"

namespace {

// Only ASCII letters and underscore count, so other Unicode letters never start a parameter name
// or a word.
bool IsIdentStart(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
           || c == QLatin1Char('_');
}

bool IsIdentChar(QChar c)
{
    return IsIdentStart(c) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('$');
}

// Skips a literal, quoted identifier or comment starting at i; returns the index
// after it, or i when nothing of the kind starts there.
qsizetype SkipQuotedOrComment(const QString &s, qsizetype i)
{
    const qsizetype n = s.size();
    const QChar c = s[i];
    // Q'<d>...<d>' literals: the text ends at the closing delimiter followed by a quote.
    if ((c == QLatin1Char('q') || c == QLatin1Char('Q')) && i + 2 < n && s[i + 1] == QLatin1Char('\'')
        && (i == 0 || !IsIdentChar(s[i - 1]))) {
        // The character after the opening quote is the delimiter; brackets close with their
        // partner and any other character closes with itself, so in q'{it's}' the inner quote does
        // not end the literal.
        const QChar open = s[i + 2];
        const QChar close = open == QLatin1Char('(')   ? QLatin1Char(')')
                            : open == QLatin1Char('{') ? QLatin1Char('}')
                            : open == QLatin1Char('[') ? QLatin1Char(']')
                            : open == QLatin1Char('<') ? QLatin1Char('>')
                                                       : open;
        for (qsizetype j = i + 3; j + 1 < n; ++j)
            if (s[j] == close && s[j + 1] == QLatin1Char('\''))
                return j + 2;
        // An unterminated literal runs to the end of the text, so nothing after it is scanned for
        // parameters.
        return n;
    }
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
        qsizetype j = i + 1;
        while (j < n) {
            if (s[j] == c) {
                if (j + 1 < n && s[j + 1] == c) {  // doubled quote inside
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        return n;
    }
    if (c == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-')) {
        qsizetype j = i + 2;
        while (j < n && s[j] != QLatin1Char('\n') && s[j] != QLatin1Char('\r'))
            ++j;
        return j;
    }
    if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
        const qsizetype end = s.indexOf(QLatin1String("*/"), i + 2);
        return end < 0 ? n : end + 2;
    }
    return i;
}

// The words of the text outside literals and comments, with their start positions,
// up to `limit` words (all when limit < 0).
struct Word { QString text; qsizetype pos; };
QList<Word> Words(const QString &s, int limit)
{
    QList<Word> words;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n && (limit < 0 || words.size() < limit)) {
        const qsizetype skipped = SkipQuotedOrComment(s, i);
        if (skipped != i) {
            i = skipped;
            continue;
        }
        // A word starts only after a non-identifier character, so the letters in "12ABC" form no
        // word; words are upper-cased for comparison with keywords.
        if (IsIdentStart(s[i]) && (i == 0 || !IsIdentChar(s[i - 1]))) {
            qsizetype j = i;
            while (j < n && IsIdentChar(s[j]))
                ++j;
            words.append({UpperCaseAscii(s.mid(i, j - i)), i});
            i = j;
            continue;
        }
        ++i;
    }
    return words;
}

// The part of the text in which parameters are looked for.
qsizetype ScanLimit(const QString &s)
{
    // Only the first two words are needed to recognise the statement kind.
    const QList<Word> first = Words(s, 2);
    if (first.isEmpty())
        return s.size();
    const QString &w0 = first[0].text;
    // A limit of 0 scans nothing, and the final append in PrepareNamedParams copies the whole DDL
    // text unchanged.
    if (w0 == QLatin1String("CREATE") || w0 == QLatin1String("ALTER") || w0 == QLatin1String("RECREATE"))
        return 0;
    if (w0 == QLatin1String("EXECUTE") && first.size() > 1 && first[1].text == QLatin1String("BLOCK")) {
        // The input declarations come before the block's AS; the body after it is
        // procedural code whose ":variables" belong to the server.
        int depth = 0;
        qsizetype i = first[1].pos + 5;
        const qsizetype n = s.size();
        while (i < n) {
            const qsizetype skipped = SkipQuotedOrComment(s, i);
            if (skipped != i) {
                i = skipped;
                continue;
            }
            const QChar c = s[i];
            // Parentheses are counted so that an AS inside the input declarations, as in CAST(:X
            // AS INTEGER), is not taken as the block's AS; only a standalone AS at depth 0 ends
            // the scan, and its index becomes the limit.
            if (c == QLatin1Char('('))
                ++depth;
            else if (c == QLatin1Char(')'))
                --depth;
            else if (depth == 0 && (c == QLatin1Char('A') || c == QLatin1Char('a')) && i + 1 < n
                     && (s[i + 1] == QLatin1Char('S') || s[i + 1] == QLatin1Char('s'))
                     && !IsIdentChar(s[i - 1]) && (i + 2 >= n || !IsIdentChar(s[i + 2])))
                return i;
            ++i;
        }
        return n;
    }
    return s.size();
}

} // namespace

TFbSqlParamText PrepareNamedParams(const QString &sql)
{
    TFbSqlParamText result;
    const qsizetype n = sql.size();
    const qsizetype limit = ScanLimit(sql);
    result.Sql.reserve(n);
    qsizetype i = 0;
    while (i < limit) {
        const qsizetype skipped = SkipQuotedOrComment(sql, i);
        if (skipped != i) {
            result.Sql += QStringView(sql).mid(i, skipped - i);
            i = skipped;
            continue;
        }
        const QChar c = sql[i];
        // A colon right after another colon is copied as text, so in "a::b" neither colon begins a
        // parameter.
        if (c == QLatin1Char(':') && i + 1 < n && (i == 0 || sql[i - 1] != QLatin1Char(':'))) {
            QString name;
            qsizetype end = i + 1;
            if (IsIdentStart(sql[i + 1])) {
                while (end < n && IsIdentChar(sql[end]))
                    ++end;
                name = sql.mid(i + 1, end - i - 1);
            } else if (sql[i + 1] == QLatin1Char('"')) {
                const qsizetype close = sql.indexOf(QLatin1Char('"'), i + 2);
                // An empty quoted name or one with no closing quote leaves name empty, so the
                // colon is copied as ordinary text.
                if (close > i + 2) {
                    name = sql.mid(i + 2, close - i - 2);
                    end = close + 1;
                }
            }
            if (!name.isEmpty()) {
                // For example, "A = :ID OR B = :id" gives "A = ? OR B = ?", Markers [ID, id] and
                // Names [ID], because SameText finds the second name already known.
                result.Sql += QLatin1Char('?');
                result.Markers.append(name);
                bool known = false;
                for (const QString &k : std::as_const(result.Names))
                    if (SameText(k, name)) {
                        known = true;
                        break;
                    }
                if (!known)
                    result.Names.append(name);
                i = end;
                continue;
            }
        }
        result.Sql += c;
        ++i;
    }
    // The loop stops at the limit or after a literal that crosses it; whatever remains is appended
    // unchanged.
    result.Sql += QStringView(sql).mid(i);
    return result;
}
