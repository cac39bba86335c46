/*
 * Implements the header's text helpers: character tests, filters that build a new string one
 * character at a time, searches that return 1-based positions, list splitting, joining and
 * name=value lookup, and command-line NAME=value arguments. Every comparison that ignores case
 * upper-cases only ASCII letters, so accented letters must match exactly. The word search pairs a
 * forward Pos or a backward LastPosUpTo with PassesBoundary and retries past each rejected
 * occurrence. Regular expressions go through a per-thread cache of compiled case-insensitive
 * patterns, the only state kept between calls.
 */
#include "foundation/qzBaseNoDbStringFuncs.h"

#include "platform/rtl/rtlCodePage1250.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlProgram.h"
#include "platform/rtl/rtlStrings.h"

#include <QHash>
#include <QRegularExpression>

// ---- published constants -------------------------------------------------------

const QString HungarianCollationOrder =
    QStringLiteral("0123456789A\u00C1BCDE\u00C9FGHI\u00CDJKLMNO\u00D3\u00D6\u0150PQRSTU\u00DA\u00DC\u0170XYVWZ");

const QStringList SeparatorTable = {
    QString(),          QStringLiteral("-"),  QStringLiteral("_"),  QStringLiteral(" "),    QStringLiteral("/"),
    QStringLiteral("\\"), QStringLiteral("\t"), QStringLiteral("\r"), QStringLiteral("\r\n"),
};

// á Á é É í Í ó Ó ö Ö ô Ô ő Ő ú Ú ü Ü ű Ű ä ß
const QString AccentedLetters = QStringLiteral(
    "\u00E1\u00C1\u00E9\u00C9\u00ED\u00CD\u00F3\u00D3\u00F6\u00D6\u00F4\u00D4\u0151\u0150\u00FA\u00DA\u00FC\u00DC"
    "\u0171\u0170\u00E4\u00DF");

// The same letters' bytes in DOS code page 852 (ô/Ô take those of ő/Ő), read as code page 1250.
const QString AccentedLettersCp852 = Cp1250ToString(QByteArray(
    "\xA0\xB5\x82\x90\xA1\xD6\xA2\xE0\x94\x99\x8B\x8A\x8B\x8A\xA3\xE9\x81\x9A\xFB\xEB\x84\xE1", 22));

const QByteArray HexDigits = QByteArrayLiteral("0123456789ABCDEF");

const QStringList VatNumberPatterns = {
    QStringLiteral("(HU)(\\s?\\-?)[0-9]{8}"),
    QStringLiteral("(AT)(\\s?\\-?)U[0-9]{8}"),
    QStringLiteral("(BG)(\\s?\\-?)[0-9]{9,10}"),
    QStringLiteral("(CY)(\\s?\\-?)[0-9]{8}L"),
    QStringLiteral("(CZ)(\\s?\\-?)[0-9]{8,10}"),
    QStringLiteral("(DE)(\\s?\\-?)[0-9]{9}"),
    QStringLiteral("(DK)(\\s?\\-?)[0-9]{8}"),
    QStringLiteral("(EE)(\\s?\\-?)[0-9]{9}"),
    QStringLiteral("(EL|GR)(\\s?\\-?)[0-9]{9}"),
    QStringLiteral("(ES)(\\s?\\-?)[0-9A-Z][0-9]{7}[0-9A-Z]"),
    QStringLiteral("(FI)(\\s?\\-?)[0-9]{8}"),
    QStringLiteral("(FR)(\\s?\\-?)[0-9A-Z]{2}[0-9]{9}"),
    QStringLiteral("(GB)([0-9]{9}([0-9]{3})?|[A-Z]{2}[0-9]{3})"),
    QStringLiteral("(IE)(\\s?\\-?)[0-9]S[0-9]{5}L"),
    QStringLiteral("(IT)(\\s?\\-?)[0-9]{11}"),
    QStringLiteral("(BE)(\\s?\\-?)0[0-9]{9}"),
    QStringLiteral("(LT)(\\s?\\-?)([0-9]{9}|[0-9]{12})"),
    QStringLiteral("(LU)(\\s?\\-?)[0-9]{8}"),
    QStringLiteral("(LV)(\\s?\\-?)[0-9]{11}"),
    QStringLiteral("(MT)(\\s?\\-?)[0-9]{8}"),
    QStringLiteral("(NL)(\\s?\\-?)[0-9]{9}B[0-9]{2}"),
    QStringLiteral("(PL)(\\s?\\-?)[0-9]{10}"),
    QStringLiteral("(PT)(\\s?\\-?)[0-9]{9}"),
    QStringLiteral("(RO)(\\s?\\-?)[0-9]{2,10}"),
    QStringLiteral("(SE)(\\s?\\-?)[0-9]{12}"),
    QStringLiteral("(SI)(\\s?\\-?)[0-9]{8}"),
    QStringLiteral("(SK)(\\s?\\-?)[0-9]{10}"),
};

namespace {

bool IsOperatorBoundary(QChar c)
{
    return QStringView(u"+-*/()[]=><").contains(c);
}

bool IsPunctuationBoundary(QChar c)
{
    return QStringView(u",;[](){}'\"").contains(c);
}

// Upper-cased (ASCII) comparison of `sub` with `text` at 0-based index `at`.
bool SameTextAt(const QString &sub, const QString &text, qsizetype at)
{
    // The bound check also rejects a sub that would run past the end; an empty sub matches at any
    // index from 0 to text.size().
    if (at < 0 || at + sub.size() > text.size())
        return false;
    for (qsizetype i = 0; i < sub.size(); ++i)
        if (UpCaseAscii(sub[i]) != UpCaseAscii(text[at + i]))
            return false;
    return true;
}

// Compiled patterns are kept: callers search with the same few patterns over and over.
QRegularExpression CompilePattern(const QString &pattern)
{
    // thread_local gives each thread its own cache, so no lock is needed; at 64 patterns the whole
    // cache is emptied rather than one entry dropped, and an invalid pattern raises before it is
    // stored, so it raises again on every call.
    thread_local QHash<QString, QRegularExpression> cache;
    const auto it = cache.constFind(pattern);
    if (it != cache.constEnd())
        return it.value();
    QRegularExpression re(pattern, QRegularExpression::CaseInsensitiveOption);
    if (!re.isValid())
        throw Exception(QStringLiteral("%1 at offset %2").arg(re.errorString()).arg(re.patternErrorOffset()));
    if (cache.size() >= 64)
        cache.clear();
    cache.insert(pattern, re);
    return re;
}

} // namespace

// ---- character tests -------------------------------------------------------

bool IsAlphaNumChar(QChar c)
{
    // Only ASCII digits and letters count; an accented letter such as U+00E1 does not.
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

bool IsWhitespaceChar(QChar c)
{
    // Space plus U+0009..U+000D (tab, line feed, vertical tab, form feed, carriage return); the
    // word-boundary tests use this set.
    const char16_t u = c.unicode();
    return u == u' ' || (u >= 0x09 && u <= 0x0D);
}

bool IsNumericText(const QString &text)
{
    // Only the character set is checked, not its arrangement: "1.5", "-," and "+" all count as
    // numeric, an empty text does not.
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || u == u'+' || u == u',' || u == u'-' || u == u'.'))
            return false;
    }
    return true;
}

// ---- filters and transforms ----------------------------------------------------

QString TrimUpper(const QString &text)
{
    // The normalised key used by the list and command-line lookups below.
    return UpperCaseAscii(Trim(text));
}

QString RemoveChars(const QString &chars, const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text)
        if (!chars.contains(c))
            result += c;
    return result;
}

QString KeepChars(const QString &chars, const QString &text)
{
    QString result;
    for (const QChar c : text)
        if (chars.contains(c))
            result += c;
    return result;
}

QString DigitsOnly(const QString &text)
{
    QString result;
    for (const QChar c : text)
        if (c.unicode() >= u'0' && c.unicode() <= u'9')
            result += c;
    return result;
}

QString RemoveControlChars(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text)
        if (c.unicode() < 0x01 || c.unicode() > 0x1F)
            result += c;
    return result;
}

QString WhitespaceToBlank(const QString &text, bool collapseBlanks)
{
    QString result = text;
    for (QChar &c : result)
        if (c.unicode() >= 0x09 && c.unicode() <= 0x0D)
            c = QLatin1Char(' ');
    return collapseBlanks ? CollapseBlanks(result) : result;
}

QString CollapseBlanks(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text)
        if (c != QLatin1Char(' ') || !result.endsWith(QLatin1Char(' ')))
            result += c;
    return result;
}

QString RemoveQuoteChars(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text)
        if (c != QLatin1Char('"') && c != QLatin1Char('\'') && c.unicode() != 0x201D)
            result += c;
    return result;
}

QString EnsureSuffix(const QString &suffix, const QString &text)
{
    if (text.isEmpty())
        return suffix;
    // Compared ignoring ASCII case, so EnsureSuffix(".txt", "A.TXT") keeps "A.TXT"; a text shorter
    // than the suffix gives a negative index, SameTextAt fails and the suffix is appended.
    if (SameTextAt(suffix, text, text.size() - suffix.size()))
        return text;
    return text + suffix;
}

QString RemoveSuffixRepeatedly(const QString &suffix, const QString &text)
{
    // An empty suffix would match for ever.
    if (suffix.isEmpty())
        return text;
    qsizetype end = text.size();
    // Whole copies are peeled from the end while they match ignoring ASCII case: ("ab", "xABab")
    // gives "x".
    while (end >= suffix.size() && SameTextAt(suffix, text, end - suffix.size()))
        end -= suffix.size();
    return text.left(end);
}

QString StripAffix(const QString &affix, const QString &text)
{
    if (affix.isEmpty())
        return text;
    const QString rest = RemoveSuffixRepeatedly(affix, text);
    qsizetype begin = 0;
    // Trailing copies went through RemoveSuffixRepeatedly (ASCII case ignored) while leading ones
    // are compared exactly; StripAffix("-", "--a-") gives "a".
    while (QStringView(rest).mid(begin).startsWith(affix, Qt::CaseSensitive))
        begin += affix.size();
    return rest.mid(begin);
}

QString PadText(QChar ch, const QString &text, int width, bool padLeft)
{
    const qsizetype count = width - text.size();
    // A width at or below the text's length returns the text whole, never cut; PadText('0', "42",
    // 5, true) gives "00042".
    if (count <= 0)
        return text;
    const QString pad(count, ch);
    return padLeft ? pad + text : text + pad;
}

QString BlankRange(const QString &text, qsizetype start, qsizetype end, bool keepWhitespace)
{
    // start and end are 1-based and inclusive, clamped to the text; BlankRange("a\tbc", 1, 3,
    // true) blanks positions 1 and 3 and keeps the tab, giving " \t c".
    if (start < 1)
        start = 1;
    if (end > text.size())
        end = text.size();
    if (end < start)
        return text;
    QString result = text;
    for (qsizetype i = start - 1; i < end; ++i)
        if (!keepWhitespace || !IsWhitespaceChar(result[i]))
            result[i] = QLatin1Char(' ');
    return result;
}

QString CopyFromTo(const QString &text, qsizetype fromPos, qsizetype toPos)
{
    // The count is taken before the start is clamped, as the platform's substring does.
    return Copy(text, fromPos, toPos - fromPos + 1);
}

// ---- search ----------------------------------------------------------------------

qsizetype CountChar(QChar ch, const QString &text)
{
    return text.count(ch);
}

qsizetype LastPos(const QString &sub, const QString &text)
{
    // 1-based start of the last occurrence, compared with case; LastPos("ab", "abab") is 3.
    if (sub.isEmpty() || sub.size() > text.size())
        return 0;
    return text.lastIndexOf(sub, -1, Qt::CaseSensitive) + 1;
}

qsizetype LastPosUpTo(const QString &sub, const QString &text, qsizetype n)
{
    // The last start from which sub ends at or before position n; searched in place,
    // the backward word search calls this once per rejected occurrence.
    const qsizetype lastStart = qMin(n, text.size()) - sub.size();
    // LastPosUpTo("ab", "abab", 3) gives lastStart 1 (0-based), so the occurrence at 3, which ends
    // at 4, is passed over and 1 is returned; a negative lastStart means nothing can end by n.
    if (sub.isEmpty() || lastStart < 0)
        return 0;
    return text.lastIndexOf(sub, lastStart, Qt::CaseSensitive) + 1;
}

qsizetype FindWhitespace(const QString &text, qsizetype offset, bool last)
{
    // Backwards the scan starts at offset clamped to the length and returns the nearest whitespace
    // at or before it; forwards it starts at offset, at least 1. Both return a 1-based position or
    // 0.
    if (last) {
        for (qsizetype i = qMin(offset, text.size()); i >= 1; --i)
            if (IsWhitespaceChar(text[i - 1]))
                return i;
        return 0;
    }
    for (qsizetype i = qMax<qsizetype>(offset, 1); i <= text.size(); ++i)
        if (IsWhitespaceChar(text[i - 1]))
            return i;
    return 0;
}

qsizetype SkipWhitespace(const QString &text, qsizetype index, bool backwards)
{
    // The first non-whitespace position at or before index (backwards) or at or after it, 0 when
    // only whitespace remains.
    if (backwards) {
        for (qsizetype i = qMin(index, text.size()); i >= 1; --i)
            if (!IsWhitespaceChar(text[i - 1]))
                return i;
        return 0;
    }
    for (qsizetype i = qMax<qsizetype>(index, 1); i <= text.size(); ++i)
        if (!IsWhitespaceChar(text[i - 1]))
            return i;
    return 0;
}

qsizetype FindClosingBracket(const QString &text, qsizetype openPos, QChar openChar, QChar closeChar)
{
    // The bracket at openPos counts as already open, so the scan starts after it:
    // FindClosingBracket("f(a(b)c)", 2, '(', ')') reaches depth 2 at 4, falls to 1 at 6 and
    // returns 8; an unbalanced text returns 0.
    int depth = 1;
    for (qsizetype i = qMax<qsizetype>(openPos + 1, 1); i <= text.size(); ++i) {
        const QChar c = text[i - 1];
        if (c == openChar)
            ++depth;
        else if (c == closeChar && --depth == 0)
            return i;
    }
    return 0;
}

bool FindFirstOf(const QString &text, const QStringList &subs, qsizetype offset, QString &found, qsizetype &pos)
{
    // Only the part from offset on is searched; positions are mapped back.
    const qsizetype from = qMax<qsizetype>(offset, 1);
    // Both sides are upper-cased in ASCII; a position found in the tail is mapped back by adding
    // from - 1.
    const QString upperTail = UpperCaseAscii(text.mid(from - 1));
    qsizetype best = 0;
    qsizetype bestIndex = -1;
    for (qsizetype i = 0; i < subs.size(); ++i) {
        qsizetype p = Pos(UpperCaseAscii(subs[i]), upperTail);
        if (p > 0)
            p += from - 1;
        // The strict < keeps the earliest-listed sub when two start at the same position.
        if (p > 0 && (best == 0 || p < best)) {
            best = p;
            bestIndex = i;
        }
    }
    if (bestIndex < 0) {
        // With no match pos is set one past the end and found keeps its old value.
        pos = text.size() + 1;
        return false;
    }
    pos = best;
    found = subs[bestIndex];
    return true;
}

namespace {

// An occurrence of length n at p is bounded when its neighbours are accepted
// characters; beyond either end of the text there is nothing to test.
bool PassesBoundary(const QString &text, qsizetype p, qsizetype n, int flags)
{
    // Each branch takes a captureless lambda, which converts to a plain function pointer; the
    // largest boundary flag wins, and with none every occurrence passes.
    bool (*accepted)(QChar);
    if (flags & fwPunctuationBound)
        accepted = [](QChar c) { return IsWhitespaceChar(c) || IsOperatorBoundary(c) || IsPunctuationBoundary(c); };
    else if (flags & fwOperatorBound)
        accepted = [](QChar c) { return IsWhitespaceChar(c) || IsOperatorBoundary(c); };
    else if (flags & fwWhitespaceBound)
        accepted = [](QChar c) { return IsWhitespaceChar(c); };
    else
        return true;
    // before and after are the 1-based neighbours; one outside 1..size is not tested, so the
    // text's start and end count as boundaries.
    const qsizetype before = p - 1;
    const qsizetype after = p + n;
    if (before >= 1 && !accepted(text[before - 1]))
        return false;
    if (after <= text.size() && !accepted(text[after - 1]))
        return false;
    return true;
}

} // namespace

qsizetype FindFirstWord(const QStringList &words, const QString &text, qsizetype start, int flags,
                        QString &foundWord)
{
    const bool ignoreCase = flags & fwIgnoreCase;
    const bool backwards = flags & fwBackwards;
    // With fwIgnoreCase the text and each word are upper-cased; boundary characters are ASCII
    // non-letters, so testing them in the upper-cased copy gives the same answer.
    const QString searched = ignoreCase ? UpperCaseAscii(text) : text;
    qsizetype best = 0;
    qsizetype bestIndex = -1;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString word = ignoreCase ? UpperCaseAscii(words[i]) : words[i];
        const qsizetype n = word.size();
        qsizetype p;
        if (backwards) {
            p = LastPosUpTo(word, searched, start);
            // After a rejected backward occurrence at p, only occurrences ending at or before p -
            // 1 are sought, so an earlier one overlapping the rejected one is not tried.
            while (p > 0 && !PassesBoundary(searched, p, n, flags))
                p = LastPosUpTo(word, searched, p - 1);
        } else {
            p = Pos(word, searched, qMax<qsizetype>(start, 1));
            // Forward retries start at p + 1, so overlapping occurrences are tried: "aa" in "xaaa"
            // with fwWhitespaceBound is rejected at 2, then at 3, then not found.
            while (p > 0 && !PassesBoundary(searched, p, n, flags))
                p = Pos(word, searched, p + 1);
        }
        // bestIndex < 0 marks the first hit, since best == 0 cannot be told from a real result
        // here.
        if (p > 0 && (bestIndex < 0 || (backwards ? p > best : p < best))) {
            best = p;
            bestIndex = i;
        }
    }
    if (bestIndex < 0)
        return 0;
    foundWord = words[bestIndex];
    return best;
}

qsizetype FindFirstWordOf(const QStringList &words, const QString &text, qsizetype start, int flags,
                          QString &foundWord)
{
    return FindFirstWord(words, text, start, flags, foundWord);
}

qsizetype RegExPosFrom(const QString &pattern, const QString &text, qsizetype start)
{
    const QRegularExpression re = CompilePattern(pattern);
    // Matches run from the text's beginning; the first one at or after start wins.
    QRegularExpressionMatchIterator it = re.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // capturedStart is 0-based, hence + 1; a start of 0 or 1 accepts the first match.
        if (m.capturedStart() + 1 >= start)
            return m.capturedStart() + 1;
    }
    return 0;
}

qsizetype RegExPos(const QString &pattern, const QString &text)
{
    return RegExPosFrom(pattern, text, 1);
}

qsizetype PosAfterRegExMatch(const QString &pattern, const QString &sub, const QString &text, qsizetype start)
{
    const qsizetype p = RegExPosFrom(pattern, text, start);
    if (p == 0)
        return 0;
    // The sub is searched, ignoring ASCII case, from the match's start rather than its end; 0 when
    // the pattern has no match at or after start.
    return Pos(UpperCaseAscii(sub), UpperCaseAscii(text), p);
}

// ---- split, join and string lists ------------------------------------------------

void SplitAtSeparator(const QString &text, const QString &separator, QString &afterPart, QString &beforePart)
{
    // afterPart precedes beforePart in the parameters; SplitAtSeparator("a=b=c", "=", after,
    // before) gives before "a" and after "b=c", and without the separator the whole text goes to
    // beforePart.
    const qsizetype p = Pos(separator, text);
    if (p == 0) {
        beforePart = text;
        afterPart.clear();
        return;
    }
    beforePart = text.left(p - 1);
    afterPart = text.mid(p - 1 + separator.size());
}

void SplitToList(const QString &text, QStringList &list, const QString &separator, bool trimItems,
                 bool upperItems, bool dropEmpty)
{
    list.clear();
    QString lines = text;
    // Each separator becomes CR LF so SplitListText splits by lines; an empty separator leaves
    // only the text's own line breaks as split points.
    if (!separator.isEmpty())
        lines.replace(separator, QStringLiteral("\r\n"), Qt::CaseSensitive);
    list = SplitListText(lines);
    qsizetype kept = 0;
    for (qsizetype i = 0; i < list.size(); ++i) {
        QString item = list[i];
        if (trimItems)
            item = Trim(item);
        if (upperItems)
            item = UpperCaseAscii(item);
        // Emptiness is tested on the trimmed item even without trimItems, so an item of blanks is
        // dropped while a kept item keeps its blanks.
        if (dropEmpty && Trim(item).isEmpty())
            continue;
        // Kept items move down in place, in order, and resize cuts off the rest.
        list[kept++] = item;
    }
    list.resize(kept);
}

QString JoinList(const QStringList &list, const QString &separator, bool quoteItems)
{
    QString result;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i > 0)
            result += separator;
        if (quoteItems) {
            QString item = list[i];
            // Each apostrophe is doubled and the item wrapped: {"O'Brien", "x"} with ", " gives
            // 'O''Brien', 'x'; an empty list gives ''.
            item.replace(QLatin1Char('\''), QStringLiteral("''"));
            result += QLatin1Char('\'') + item + QLatin1Char('\'');
        } else {
            result += list[i];
        }
    }
    if (quoteItems && result.isEmpty())
        result = QStringLiteral("''");
    return result;
}

void TrimAllLines(QStringList &list)
{
    for (QString &item : list)
        item = Trim(item);
}

int IndexOfTrimUpperEx(const QStringList &list, const QString &text, QString &item)
{
    const QString key = TrimUpper(text);
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString candidate = TrimUpper(list[i]);
        if (candidate == key) {
            // item receives the trimmed upper-cased form, not the list's text; the first match
            // wins.
            item = candidate;
            return static_cast<int>(i);
        }
    }
    return -1;
}

int IndexOfTrimUpper(const QStringList &list, const QString &text)
{
    QString item;
    return IndexOfTrimUpperEx(list, text, item);
}

int FindNameValue(const QStringList &list, const QString &name, QString &value)
{
    const QString key = TrimUpper(name);
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString &item = list[i];
        // Only the first '=' splits, so a value may contain '='; items without one are skipped,
        // and the value comes back untrimmed.
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        if (TrimUpper(item.left(eq)) == key) {
            value = item.mid(eq + 1);
            return static_cast<int>(i);
        }
    }
    return -1;
}

void SetNameValue(QStringList &list, const QString &name, const QString &value)
{
    // The stored item uses name as given, so a match found through TrimUpper takes the new
    // spelling; only the first match is replaced, otherwise the item is appended.
    const QString item = name + QLatin1Char('=') + value;
    QString old;
    const int index = FindNameValue(list, name, old);
    if (index >= 0)
        list[index] = item;
    else
        list.append(item);
}

// ---- command line ------------------------------------------------------------------

bool GetCmdLineNameValue(const QString &name, QString &value)
{
    const QString key = TrimUpper(name) + QLatin1Char('=');
    // The first argument whose TrimUpper form starts with NAME= wins; the value is cut from the
    // raw argument after its first '=' and loses every quote character.
    for (int i = 1; i <= ParamCount(); ++i) {
        const QString argument = ParamStr(i);
        if (TrimUpper(argument).startsWith(key, Qt::CaseSensitive)) {
            value = RemoveQuoteChars(argument.mid(argument.indexOf(QLatin1Char('=')) + 1));
            return true;
        }
    }
    return false;
}

QString GetCmdLineNameValueDef(const QString &name, const QString &def)
{
    QString value;
    // def is returned only when no argument matches; "NAME=" with nothing after it gives an empty
    // value.
    return GetCmdLineNameValue(name, value) ? value : def;
}
