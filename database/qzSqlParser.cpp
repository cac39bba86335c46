/*
 * Takes SQL statements apart with text scans rather than a grammar: clauses, result columns,
 * tables and ':' parameters. Parse resets state, loads the stored lines into workSql, strips
 * comments and dispatches on the first keyword to a handler. The handlers cut the fSqlFragment_*
 * clause texts, build TSqlFieldProps lists for columns and tables, then tableNames ("alias=name"
 * lines) and parsedFields. Most scans collect sorted 1-based token positions (quotes, brackets,
 * commas, keywords) and track bracket depth and quoting. getParamDatasBySql runs Parse, then links
 * each parameter to a table column or function argument; the blanking helpers keep lengths so
 * positions stay comparable across copies.
 */
#include "database/qzSqlParser.h"

#include "foundation/qzBaseNoDbStringFuncs.h"
#include "platform/rtl/rtlStrings.h"

#include <algorithm>

namespace {

// Line ending that getParsedFieldsStr appends after each row.
const QString kCrLf = QStringLiteral("\r\n");

// True for empty text and for text that trims to nothing.
bool isBlank(const QString &s)
{
    return Trim(s).isEmpty();
}

// Upper-cases every UTF-16 unit on its own, so the length never changes.
QString upperUnits(const QString &s)
{
    QString result = s;
    // Upper-casing unit by unit means an index found in the upper copy points at the same
    // character in the original, which addKeywordPositions depends on.
    for (QChar &c : result)
        c = c.toUpper();
    return result;
}

// Reverses the UTF-16 units; splitTrailingJoinWords uses it to peel words off a text's end by
// matching reversed words at its start.
QString reversed(const QString &s)
{
    QString result = s;
    std::reverse(result.begin(), result.end());
    return result;
}

// SkipWhitespace gives the 1-based first non-whitespace position, 0 when there is none, so "  ab"
// gives 3 and returns "ab" while an all-blank text returns empty.
QString withoutLeadingWhitespace(const QString &s)
{
    const qsizetype i = SkipWhitespace(s, 1, false);
    return i == 0 ? QString() : s.mid(i - 1);
}

// Searching backwards from the last character yields the last non-whitespace position, so left()
// keeps everything up to it; an all-blank text yields 0 and an empty result.
QString withoutTrailingWhitespace(const QString &s)
{
    const qsizetype i = SkipWhitespace(s, s.size(), true);
    return s.left(i);
}

// Membership is tested through SameText, and the first hit ends the scan.
bool containsText(const QStringList &list, const QString &s)
{
    for (const QString &item : list)
        if (SameText(item, s))
            return true;
    return false;
}

// Every top-level bracketed part, both brackets included, becomes blanks; an
// unclosed bracket blanks the rest of the text.
QString blankBracketedParts(const QString &s)
{
    QString result = s;
    for (qsizetype i = 1; i <= result.size(); ++i) {
        if (result[i - 1] != QLatin1Char('('))
            continue;
        // The closing bracket is looked up in the untouched s; blanking keeps lengths, so its
        // position also holds in result. Setting i to close resumes the loop after the blanked
        // part: "f(a,(b)),c" becomes "f", seven blanks, then ",c".
        qsizetype close = FindClosingBracket(s, i, QLatin1Char('('), QLatin1Char(')'));
        if (close == 0)
            close = s.size();
        result = BlankRange(result, i, close, false);
        i = close;
    }
    return result;
}

// pos is the 1-based neighbour of a match; a neighbour before the start or past the end counts as
// a boundary, so a word at either end of the text still qualifies.
bool wordNeighbourOk(const QString &text, qsizetype pos)
{
    return pos < 1 || pos > text.size() || IsWhitespaceChar(text[pos - 1]);
}

// Nearest whole word (whitespace or the text's ends around it) of `words`,
// compared with ASCII upper-casing. Forwards: the smallest position at or
// after `from`; backwards: the largest occurrence that ends before `from`.
qsizetype findWholeWordOf(const QStringList &words, const QString &text, qsizetype from, bool backwards,
                          QString *found = nullptr)
{
    const QString upper = UpperCaseAscii(text);
    qsizetype best = 0;
    for (const QString &word : words) {
        const QString w = UpperCaseAscii(word);
        if (w.isEmpty())
            continue;
        if (!backwards) {
            // Forwards, each word's first whole-word hit at or after from is kept and the loop
            // breaks; across words the smallest position wins and found receives that word.
            for (qsizetype p = Pos(w, upper, qMax<qsizetype>(from, 1)); p > 0; p = Pos(w, upper, p + 1)) {
                if (wordNeighbourOk(upper, p - 1) && wordNeighbourOk(upper, p + w.size())) {
                    if (best == 0 || p < best) {
                        best = p;
                        if (found)
                            *found = word;
                    }
                    break;
                }
            }
        } else {
            // occurrences that end before `from`
            for (qsizetype idx = from - w.size() - 1; idx >= 0; --idx) {
                // idx is 0-based, so an occurrence at idx ends at 1-based idx + w.size(); starting
                // at from - w.size() - 1 admits only matches that end before from. A hit that is
                // not a whole word falls through to --idx and the search resumes just before it.
                // Example: "A AND B", from 7, word AND gives idx 2 and p 3. Across words the
                // largest p wins.
                idx = upper.lastIndexOf(w, idx);
                if (idx < 0)
                    break;
                const qsizetype p = idx + 1;
                if (wordNeighbourOk(upper, p - 1) && wordNeighbourOk(upper, p + w.size())) {
                    if (p > best) {
                        best = p;
                        if (found)
                            *found = word;
                    }
                    break;
                }
            }
        }
    }
    return best;
}

// First whole-word occurrence of word at or after from, 0 when there is none.
qsizetype findWholeWord(const QString &text, const QString &word, qsizetype from)
{
    return findWholeWordOf(QStringList{word}, text, from, false);
}

// True only for a non-empty text made entirely of letters, so "AND" qualifies while "<>" and "" do
// not.
bool isAlphaWord(const QString &s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (!c.isLetter())
            return false;
    return true;
}

} // namespace

// Three-way comparison on pos1 alone; entries at the same position compare equal.
int tpositionComparerByPos1(const tposition &left, const tposition &right)
{
    return left.pos1 < right.pos1 ? -1 : (left.pos1 > right.pos1 ? 1 : 0);
}

// Same ordering for tpositionCategory, used by sortPositions.
int tpositionCategoryComparerByPos1(const tpositionCategory &left, const tpositionCategory &right)
{
    return left.pos1 < right.pos1 ? -1 : (left.pos1 > right.pos1 ? 1 : 0);
}

TsqlParser::TsqlParser() = default;
TsqlParser::~TsqlParser() = default;

// ===========================================================================
// Scanning primitives
// ===========================================================================

bool TsqlParser::isKeywordSeparator(const QString &ch) const
{
    for (QChar c : ch)
        if (c != QLatin1Char(' ') && !keywordSeparatorCharacters.contains(c))
            return false;
    return true;
}

bool TsqlParser::startsWithKeyword(const QString &word, const QString &text, qsizetype &pos) const
{
    // pos receives the 1-based start of the first word even when the match fails, and Parse reuses
    // it as the keyword position.
    pos = SkipWhitespace(text, 1, false);
    // A blank text starts with no word (and has no character to test after it).
    if (pos == 0)
        return false;
    const qsizetype n = word.size();
    if (UpperCaseAscii(word) != UpperCaseAscii(Copy(text, pos, n)))
        return false;
    // The word reaches the last character, so nothing follows that could join it to a longer word.
    if (text.size() < n + pos)
        return true;
    // text[pos + n - 1] is the character right after the word: "  select *" gives pos 3 and n 6,
    // and the blank at position 9 is tested.
    return isKeywordSeparator(QString(text[pos + n - 1]));
}

void TsqlParser::addSignPositions(const QString &text, const QString &category, const QStringList &signs,
                                  TpositionCategoryList &list) const
{
    for (const QString &sign : signs) {
        // An empty sign is skipped because indexOf would match it at every position.
        if (sign.isEmpty())
            continue;
        // Searching again from p + 1 also records overlapping occurrences; positions are stored
        // 1-based and matching is case-sensitive.
        for (qsizetype p = text.indexOf(sign); p >= 0; p = text.indexOf(sign, p + 1))
            list.push_back({p + 1, category});
    }
}

void TsqlParser::addKeywordPositions(const QString &text, const QString &keyword, TpositionCategoryList &list,
                                     const QString &category) const
{
    // Matching runs on an upper-cased copy against the trimmed, upper-cased keyword, so "From" and
    // "FROM" both count. A hit is kept only when the characters on both sides are separators or
    // the text's ends.
    const QString upper = upperUnits(text);
    const QString key = UppercaseTrim(keyword);
    if (key.isEmpty())
        return;
    const qsizetype n = key.size();
    for (qsizetype p = upper.indexOf(key); p >= 0; p = upper.indexOf(key, p + 1)) {
        const QString before = p > 0 ? QString(upper[p - 1]) : QString();
        const QString after = p + n < upper.size() ? QString(upper[p + n]) : QString();
        if (isKeywordSeparator(before) && isKeywordSeparator(after))
            list.push_back({p + 1, category});
    }
}

void TsqlParser::sortPositions(TpositionCategoryList &list)
{
    // A stable sort keeps entries at the same position in the order they were added.
    std::stable_sort(list.begin(), list.end(), [](const tpositionCategory &a, const tpositionCategory &b) {
        return tpositionCategoryComparerByPos1(a, b) < 0;
    });
}

void TsqlParser::dropQuotedPositions(TpositionCategoryList &list)
{
    // Each pair of quote entries is deleted together with everything between them.
    TpositionCategoryList kept;
    kept.reserve(list.size());
    size_t i = 0;
    while (i < list.size()) {
        if (list[i].Category != QLatin1String("Q")) {
            kept.push_back(list[i++]);
            continue;
        }
        size_t j = i + 1;
        while (j < list.size() && list[j].Category != QLatin1String("Q"))
            ++j;
        // An opening quote with no partner keeps itself and every later entry, so an unterminated
        // string hides nothing after it. Example: Q@3, F@5, Q@9, W@12 leaves only W@12.
        if (j >= list.size()) {
            kept.insert(kept.end(), list.begin() + i, list.end());
            break;
        }
        i = j + 1;
    }
    list.swap(kept);
}

// ===========================================================================
// Comments, constants and statement tests
// ===========================================================================

QString TsqlParser::removeComments(const QString &str)
{
    // The text goes through SplitListText and JoinListText first, so the token positions below
    // refer to T, which is also what builds the result.
    const QString T = JoinListText(SplitListText(str));
    TpositionCategoryList tokens;
    addSignPositions(T, QStringLiteral("Q"), stringDelimiters, tokens);
    addSignPositions(T, QStringLiteral("L"), lineCommentSigns, tokens);
    addSignPositions(T, QStringLiteral("B"), blockCommentBeginSigns, tokens);
    addSignPositions(T, QStringLiteral("E"), blockCommentEndSigns, tokens);
    if (tokens.empty())
        return T;
    sortPositions(tokens);

    // k is the 1-based start of the text still to copy; lineFrom..lineTo spans the current line
    // comment, and inBlock and inQuote track an open block comment and an open string.
    qsizetype k = 1;
    qsizetype lineFrom = 0, lineTo = 0;
    bool inBlock = false;
    bool inQuote = false;
    QString result;
    // A position counts as commented when it lies in the last line comment's span or a block
    // comment is open.
    auto insideComment = [&](qsizetype p) { return (p >= lineFrom && p <= lineTo) || inBlock; };

    for (const tpositionCategory &t : tokens) {
        const qsizetype p = t.pos1;
        const QChar cat = t.Category[0];
        if (cat == QLatin1Char('Q')) {
            // Quote signs inside comments neither open nor close strings.
            if (!insideComment(p))
                inQuote = !inQuote;
        } else if (cat == QLatin1Char('B')) {
            if (!insideComment(p) && !inQuote) {
                result += CopyFromTo(T, k, p - 1);
                inBlock = true;
            }
        } else if (cat == QLatin1Char('L')) {
            if (!insideComment(p) && !inQuote) {
                // The comment ends at the nearer of the next LF and CR when both follow p; if
                // either is missing, end equals p and the comment runs to the end of T.
                qsizetype lf = Pos(QStringLiteral("\n"), T, p);
                qsizetype cr = Pos(QStringLiteral("\r"), T, p);
                if (lf == 0)
                    lf = p;
                if (cr == 0)
                    cr = p;
                qsizetype end = qMin(lf, cr);
                if (end == p)
                    end = T.size() + 1;
                lineFrom = p;
                lineTo = end;
                // Text before the sign is kept and k moves to the line break, so the break itself
                // stays. Example: "a -- x\r\nb" with "--" as a line sign yields "a \r\nb".
                result += CopyFromTo(T, k, p - 1);
                k = end;
            }
        } else if (cat == QLatin1Char('E')) {
            if (inBlock && !inQuote) {
                // Copying resumes two characters after the end sign's first character. An end sign
                // outside a block, or inside a string, is ignored.
                k = p + 2;
                inBlock = false;
            }
        }
    }
    // The tail after k is appended unless it starts inside a comment, so an unclosed block comment
    // drops everything from its start.
    if (!insideComment(k + 1))
        result += T.mid(k - 1);
    return result;
}

QString TsqlParser::removeStringConstants(const QString &inStr)
{
    QString result = inStr;
    bool inConstant = false;
    QChar closing;
    // Each single-character delimiter opens a constant that the same character closes. The
    // delimiters and everything between them become blanks, so the length never changes. A doubled
    // quote closes and reopens, so its content is blanked as well, and an unclosed constant blanks
    // the rest. Multi-character delimiters are not handled here.
    for (QChar &c : result) {
        if (!inConstant) {
            bool opens = false;
            for (const QString &d : stringDelimiters)
                if (d.size() == 1 && d[0] == c) {
                    opens = true;
                    closing = d[0];
                }
            if (opens) {
                inConstant = true;
                c = QLatin1Char(' ');
            }
        } else {
            if (c == closing)
                inConstant = false;
            c = QLatin1Char(' ');
        }
    }
    return result;
}

QString TsqlParser::removeConstantsAndComments(const QString &s)
{
    // Comments go first, then string constants; the result then has its standalone numbers blanked
    // below.
    QString result = removeStringConstants(removeComments(s));

    QStringList signs;
    collectDialectSigns(signs, 1536);
    signs << QStringLiteral("(") << QStringLiteral(")") << QStringLiteral(";") << QStringLiteral(",")
          << QStringLiteral(".");

    // work is a scratch copy in which whitespace, the dialect signs chosen by flags 1536 and the
    // punctuation ( ) ; , . become blanks. Every replacement keeps the length, so positions in
    // work and in result coincide.
    QString work = result;
    for (QChar &c : work)
        if (IsWhitespaceChar(c))
            c = QLatin1Char(' ');
    for (const QString &sign : signs) {
        if (sign.isEmpty())
            continue;
        const QString blanks(sign.size(), QLatin1Char(' '));
        for (qsizetype p = work.indexOf(sign, 0, Qt::CaseInsensitive); p >= 0;
             p = work.indexOf(sign, p + sign.size(), Qt::CaseInsensitive))
            work.replace(p, sign.size(), blanks);
    }

    // A number is a run after a blank whose text up to the next blank holds only digits; that
    // blank through the next one is cleared in result. Because '.' was blanked in work, "x = 12.5"
    // loses "12.5" as two runs. "A1" stays because no blank precedes the digit, and a number at
    // position 1 stays for the same reason.
    for (char d = '0'; d <= '9'; ++d) {
        const QString needle = QStringLiteral(" ") + QLatin1Char(d);
        for (qsizetype p = Pos(needle, work); p > 0; p = Pos(needle, work, p + 1)) {
            qsizetype e = Pos(QStringLiteral(" "), work, p + 1);
            // No later blank means the run reaches the last character.
            if (e == 0)
                e = work.size();
            if (Trim(RemoveChars(QStringLiteral("0123456789"), CopyFromTo(work, p + 1, e))).isEmpty())
                result = BlankRange(result, p, e, false);
        }
    }
    return result;
}

bool TsqlParser::isSelectSql(const QString &sqlStr)
{
    if (sqlStr.isEmpty())
        return false;
    // A leading CR is taken as a CRLF pair, and both characters are skipped before the first six
    // characters are read.
    const qsizetype from = sqlStr[0] == QLatin1Char('\r') ? 2 : 0;
    const QString head = UpperCaseAscii(Trim(sqlStr.mid(from, 6)));
    if (head == QLatin1String("SELECT"))
        return true;
    // These keywords settle the answer at once; any other start falls through to the slower check
    // that removes comments first.
    if (head == QLatin1String("INSERT") || head == QLatin1String("UPDATE") || head == QLatin1String("DELETE"))
        return false;
    // Leading characters up to code 0x20 (blanks and control characters) are skipped, so a comment
    // before SELECT no longer hides it.
    const QString text = removeComments(sqlStr);
    qsizetype i = 0;
    while (i < text.size() && text[i].unicode() <= 0x20)
        ++i;
    return StartsText(QStringLiteral("SELECT"), text.mid(i, 6));
}

bool TsqlParser::isDDLSql(const QString &sqlStr)
{
    return isDDLSqlWithoutComments(Trim(WhitespaceToBlank(removeComments(sqlStr), true)));
}

bool TsqlParser::isDDLSqlWithoutComments(const QString &isqlStrWithoutComments)
{
    // A statement without a blank is never DDL; otherwise the first word is everything before the
    // first blank.
    const qsizetype p = Pos(QStringLiteral(" "), isqlStrWithoutComments);
    if (p == 0)
        return false;
    const QString w = UppercaseTrim(isqlStrWithoutComments.left(p));
    // Wrapping the word in asterisks matches whole list entries only, so "SET" hits while "SE" or
    // an empty word does not.
    return QStringLiteral("*DROP*DECLARE*CREATE*ALTER*GRANT*REVOKE*SET*").contains(QLatin1Char('*') + w +
                                                                                     QLatin1Char('*'));
}

bool TsqlParser::getLineCommentText(const QString &line, QString &text)
{
    // Only lines whose first non-blank text is a line-comment sign count; text receives what
    // follows the sign, up to any CR.
    const QString s = TrimLeft(line);
    for (const QString &sign : lineCommentSigns) {
        if (!sign.isEmpty() && s.startsWith(sign)) {
            text = s.mid(sign.size());
            const qsizetype cr = text.indexOf(QLatin1Char('\r'));
            if (cr >= 0)
                text.truncate(cr);
            return true;
        }
    }
    return false;
}

void TsqlParser::fillParamParserCommandsBySqlStr(const QString &sqlStr, QStringList &paramParserCommands)
{
    // Commands are kept upper-cased and trimmed; each matching comment line adds one entry,
    // repeats included.
    paramParserCommands.clear();
    for (const QString &line : SplitListText(sqlStr)) {
        QString text;
        if (!getLineCommentText(line, text))
            continue;
        const QString command = UppercaseTrim(text);
        if (command.startsWith(QLatin1String("SKIP_PARAMVALIDATION_BYNAME")))
            paramParserCommands << command;
    }
}

QString TsqlParser::getSqlForDbPlatform()
{
    // Returns the statement as stored, with no dialect rewriting.
    return sqlText();
}

void TsqlParser::setSqlText(const QString &text)
{
    // The statement is kept as a list of lines, which sqlText joins back with JoinListText.
    sql = SplitListText(text);
}

QString TsqlParser::sqlText() const
{
    return JoinListText(sql);
}

// ===========================================================================
// Small helpers
// ===========================================================================

QString TsqlParser::UppercaseTrim(const QString &str)
{
    // Trims first, then upper-cases unit by unit, so the result has the trimmed length.
    return upperUnits(Trim(str));
}

QString TsqlParser::fixSzelesre(QChar kitolto, const QString &str, int karakterszam, bool elejere)
{
    // A string already at or above karakterszam comes back unchanged. Otherwise kitolto fills the
    // gap, at the front when elejere is set: ('0', "7", 3, true) gives "007".
    if (str.size() >= karakterszam)
        return str;
    const QString fill(karakterszam - str.size(), kitolto);
    return elejere ? fill + str : str + fill;
}

QString TsqlParser::separate(const QString &teljes, const QString &separator, QString &vege)
{
    // Splits at the first separator only: ("a=b=c", "=") returns "a" and sets vege to "b=c".
    // Without a separator the whole text is returned and vege is emptied.
    const qsizetype p = Pos(separator, teljes);
    if (p == 0) {
        vege.clear();
        return teljes;
    }
    vege = teljes.mid(p - 1 + separator.size());
    return teljes.left(p - 1);
}

void TsqlParser::mergeDistinctLists(const QStringList &forras, QStringList &cel, bool availableWhiteSpace)
{
    // Appends the items of forras that cel lacks, compared through containsText. Because cel grows
    // as the loop runs, repeats within forras are added once. Blank items are skipped unless
    // availableWhiteSpace is set.
    for (const QString &item : forras) {
        if (!availableWhiteSpace && isBlank(item))
            continue;
        if (!containsText(cel, item))
            cel << item;
    }
}

QString TsqlParser::getStrWithoutLineBrakes(const QStringList &L)
{
    QString result;
    // Items are trimmed and concatenated with nothing between them, so "a " and " b" give "ab".
    for (const QString &item : L)
        result += Trim(item);
    return result;
}

QString TsqlParser::extractBrackets(const QString &s, qsizetype &firstBracketPos, qsizetype &lastBracketPos)
{
    // firstBracketPos is the 1-based first '('. lastBracketPos is one before the last ')', the
    // last character inside. For "ON (a=b) x" they are 4 and 7 and the result is "a=b". Without
    // either bracket the whole text is returned.
    firstBracketPos = Pos(QStringLiteral("("), s);
    const qsizetype close = s.lastIndexOf(QLatin1Char(')')) + 1;
    lastBracketPos = close - 1;
    if (firstBracketPos == 0 || close == 0)
        return s;
    return CopyFromTo(s, firstBracketPos + 1, lastBracketPos);
}

// ===========================================================================
// Statement kinds and clause fragments
// ===========================================================================

void TsqlParser::setWorkSql(const QString &text)
{
    // Stores the text after a SplitListText/JoinListText round trip, the same normalisation
    // removeComments applies.
    workSql = JoinListText(SplitListText(text));
}

void TsqlParser::resetParse()
{
    // Every per-parse result is cleared so one parser can be reused. Keyword positions restart at
    // -1 and the stripped-character counters at 0.
    _sqlKind = skUnknown;
    fSqlFragment_ModifyTable.clear();
    fSqlFragment_ModifyFields.clear();
    fSqlFragment_ModifyValues.clear();
    fSqlFragment_selectFields.clear();
    fSqlFragment_FromAndJoin.clear();
    fSqlFragment_where.clear();
    fSqlFragment_orderBy.clear();
    fSqlFragment_groupBy.clear();
    fCommandModifiersBeforeFields.clear();
    fMainFromKeywordPosition = -1;
    fMainWhereKeywordPosition = -1;
    fMainGroupKeywordPosition = -1;
    fMainOrderByKeywordPosition = -1;
    fSpanMainFromKeywordPosition = 0;
    fSpanMainWhereKeywordPosition = 0;
    fSpanMainGroupKeywordPosition = 0;
    fSpanMainOrderByKeywordPosition = 0;
    fSqlFragment_ModifyValuesStartPosition = 0;
    fieldsSql.clear();
    tablesSql.clear();
    tableSqlOffset = 0;
    tableNames.clear();
    sqlFieldPropList.clear();
    sqlTablePropList.clear();
    parsedFields.clear();
    workSql.clear();
    fInsertIntoValues.clear();
}

void TsqlParser::addRemovedCount(int flags, qsizetype count)
{
    // Bit 1 adds to the FROM counter, 2 to WHERE, 4 to GROUP and 8 to ORDER BY. Callers pass 15
    // for all four, 14 to leave FROM out and 2 for WHERE alone.
    if (flags & 1)
        fSpanMainFromKeywordPosition += count;
    if (flags & 2)
        fSpanMainWhereKeywordPosition += count;
    if (flags & 4)
        fSpanMainGroupKeywordPosition += count;
    if (flags & 8)
        fSpanMainOrderByKeywordPosition += count;
}

QString TsqlParser::stripLeadingWords(const QStringList &words, int flags, const QString &text)
{
    // Each word is tried once, in list order, against the start of what remains. A match removes
    // the leading blanks and the word, which lets "update or insert into" be peeled in one call.
    QString s = text;
    qsizetype removed = 0;
    for (const QString &word : words) {
        const qsizetype p = SkipWhitespace(s, 1, false);
        // Example: for " select x" and "select", p is 2 and n is 7, so " x" remains and 7
        // characters are counted.
        if (p > 0 && SameText(CopyFromTo(s, p, p + word.size() - 1), word)) {
            const qsizetype n = p + word.size() - 1;
            s = s.mid(n);
            removed += n;
        }
    }
    addRemovedCount(flags, removed);
    return s;
}

void TsqlParser::takeTableName(const QString &text, int flags, QString &table, QString &rest)
{
    qsizetype i = SkipWhitespace(text, 1, false);
    if (i == 0)
        i = text.size() + 1;
    // The name runs from the first non-blank character up to a blank, CR, LF, tab or '('. For
    // "T(a,b) values" table is "T", rest is "(a,b) values" and p, the count added to the spans, is
    // 2. A blank text gives an empty table.
    qsizetype p = i;
    while (p <= text.size()) {
        const QChar c = text[p - 1];
        if (c == QLatin1Char(' ') || c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t') ||
            c == QLatin1Char('('))
            break;
        ++p;
    }
    table = Trim(CopyFromTo(text, i, p - 1));
    rest = Trim(text.mid(p - 1));
    addRemovedCount(flags, p);
}

QString TsqlParser::stripWordsBeforeFields(const QString &text)
{
    QString s = Trim(text);
    const QString original = s;
    // Words are tried in list order, each only at the current start, so a word goes only once
    // those before it in the text are gone. Removal blanks the word instead of cutting it.
    for (const QString &word : reservedWordsBeforeFields) {
        qsizetype w = 0;
        if (!word.isEmpty() && startsWithKeyword(word, s, w))
            s = BlankRange(s, 1, w + word.size() - 1, false);
    }
    // The removed prefix is the difference between the original and the blank-stripped remainder.
    // For "DISTINCT a, b" with DISTINCT listed, fCommandModifiersBeforeFields becomes "DISTINCT"
    // and "a, b" is returned.
    const qsizetype stripped = TrimLeft(s).size();
    if (stripped < original.size())
        fCommandModifiersBeforeFields = Trim(original.left(original.size() - stripped));
    return Trim(s);
}

void TsqlParser::Parse()
{
    // fillDialectLists must run before removeComments, which reads the comment and string signs it
    // provides.
    resetParse();
    setWorkSql(sqlText());
    fillDialectLists();
    setWorkSql(removeComments(workSql));
    const QString T = workSql;

    qsizetype w = 0;
    if (startsWithKeyword(QStringLiteral("select"), T, w)) {
        _sqlKind = skSelect;
        selectHandler(T);
    } else if (startsWithKeyword(QStringLiteral("update"), T, w)) {
        bool orInsert = false;
        // w is the position of UPDATE, so w + 6 lies just past it. UPDATE OR INSERT is routed to
        // insertHandler, which strips all three words.
        const qsizetype i = SkipWhitespace(T, w + 6, false);
        if (i > 0 && UpperCaseAscii(CopyFromTo(T, i, i + 2)) == QLatin1String("OR ")) {
            const qsizetype j = SkipWhitespace(T, i + 3, false);
            orInsert = j > 0 && UpperCaseAscii(CopyFromTo(T, j, j + 5)) == QLatin1String("INSERT");
        }
        if (orInsert) {
            _sqlKind = skInsert;
            insertHandler(T);
        } else {
            _sqlKind = skUpdate;
            updateHandler(T);
        }
    } else if (startsWithKeyword(QStringLiteral("insert"), T, w)) {
        _sqlKind = skInsert;
        insertHandler(T);
    } else if (startsWithKeyword(QStringLiteral("delete"), T, w)) {
        _sqlKind = skDelete;
        deleteHandler(T);
    } else if (startsWithKeyword(QStringLiteral("execute"), T, w)) {
        // EXECUTE only sets the kind; any other start leaves skUnknown and no fragments.
        _sqlKind = skExecProc;
    }
}

void TsqlParser::selectHandler(const QString &text)
{
    // The order matters: cutMainClauses fills the column and table lists that buildTableNames
    // reads, and buildParsedFields resolves columns through tableNames.
    const QString s = stripLeadingWords({QStringLiteral("select")}, 15, text);
    setWorkSql(Trim(stripWordsBeforeFields(s)));
    cutMainClauses();
    buildTableNames();
    buildParsedFields();
}

void TsqlParser::cutMainClauses()
{
    const QString S = workSql;
    const qsizetype len = S.size();
    TpositionCategoryList tokens;
    // All three kinds of quote share category Q, so dropQuotedPositions removes keywords, brackets
    // and commas inside any quoted span.
    addSignPositions(S, QStringLiteral("Q"), stringDelimiters, tokens);
    addSignPositions(S, QStringLiteral("Q"), acceptedFieldNameQuotes, tokens);
    addSignPositions(S, QStringLiteral("Q"), acceptedTableNameQuotes, tokens);
    addSignPositions(S, QStringLiteral("("), {QStringLiteral("(")}, tokens);
    addSignPositions(S, QStringLiteral(")"), {QStringLiteral(")")}, tokens);
    addSignPositions(S, QStringLiteral(","), {QStringLiteral(",")}, tokens);
    addKeywordPositions(S, QStringLiteral("from"), tokens, QStringLiteral("F"));
    addKeywordPositions(S, QStringLiteral("join"), tokens, QStringLiteral("J"));
    addKeywordPositions(S, QStringLiteral("where"), tokens, QStringLiteral("W"));
    addKeywordPositions(S, QStringLiteral("order"), tokens, QStringLiteral("O"));
    addKeywordPositions(S, QStringLiteral("group"), tokens, QStringLiteral("G"));
    sortPositions(tokens);
    dropQuotedPositions(tokens);

    qsizetype F = 0, W = 0, G = 0, O = 0;
    int depth = 0;
    for (const tpositionCategory &t : tokens) {
        const QChar c = t.Category[0];
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (depth == 0) {
            // Only the first FROM, WHERE, GROUP and ORDER at bracket depth 0 count, so keywords
            // inside subqueries are ignored.
            if (c == QLatin1Char('F') && F == 0)
                F = t.pos1;
            else if (c == QLatin1Char('W') && W == 0)
                W = t.pos1;
            else if (c == QLatin1Char('G') && G == 0)
                G = t.pos1;
            else if (c == QLatin1Char('O') && O == 0)
                O = t.pos1;
        }
    }
    // A missing clause is placed at len + 1, past the text, so its fragment is empty and it never
    // limits another clause.
    if (F == 0)
        F = len + 1;
    if (W == 0)
        W = len + 1;
    if (G == 0)
        G = len + 1;
    if (O == 0)
        O = len + 1;
    fMainFromKeywordPosition = F;
    fMainWhereKeywordPosition = W;
    fMainGroupKeywordPosition = G;
    fMainOrderByKeywordPosition = O;

    // Fragments include their keyword and are padded with one blank on each side.
    auto fragment = [&](qsizetype from, qsizetype to) {
        return QStringLiteral(" ") + Trim(CopyFromTo(S, from, to)) + QStringLiteral(" ");
    };
    auto nextAfter = [&](qsizetype p) {
        qsizetype next = len + 1;
        for (qsizetype q : {W, G, O})
            if (q > p && q < next)
                next = q;
        return next;
    };
    // Example: "a from T where x=1" gives F 3 and W 10, so selectFields is " a ", FromAndJoin is "
    // from T " and where is " where x=1 ".
    fSqlFragment_selectFields = fragment(1, F - 1);
    fSqlFragment_FromAndJoin = fragment(F, qMin(W, qMin(O, G)) - 1);
    fSqlFragment_where = fragment(W, qMin(G, O) - 1);
    // ORDER BY and GROUP BY end before the next WHERE, GROUP or ORDER that lies after them, or at
    // the text's end.
    fSqlFragment_orderBy = fragment(O, nextAfter(O) - 1);
    fSqlFragment_groupBy = fragment(G, nextAfter(G) - 1);

    // F + 4 skips the four letters of FROM. tableSqlOffset is where the trimmed table text is
    // first found after that point; in the example above tablesSql is "T" at offset 8.
    if (F <= len) {
        fieldsSql = CopyFromTo(S, 1, F - 1);
        splitFieldList();
        tablesSql = Trim(CopyFromTo(S, F + 4, qMin(W, qMin(G, O)) - 1));
        tableSqlOffset = tablesSql.isEmpty() ? 0 : Pos(tablesSql, S, F + 4);
        splitTableList();
    }
    // Runs even without a FROM, over whatever lists were filled.
    analyseFragments();
}

void TsqlParser::insertHandler(const QString &text)
{
    // Up to four leading words are removed; for plain INSERT INTO only the last two match.
    const QString s = stripLeadingWords(
        {QStringLiteral("update"), QStringLiteral("or"), QStringLiteral("insert"), QStringLiteral("into")}, 15, text);
    fSqlFragment_ModifyFields.clear();
    QString table, rest;
    takeTableName(s, 15, table, rest);
    fSqlFragment_ModifyTable = table;
    setWorkSql(rest);

    // valuesStep reads the bracketed list after VALUES: its inner text becomes
    // fSqlFragment_ModifyValues and is cut into fInsertIntoValues. An unclosed bracket runs to the
    // text's end.
    auto valuesStep = [this](const QString &current) {
        const qsizetype open = Pos(QStringLiteral("("), current);
        if (open == 0)
            return;
        qsizetype close = FindClosingBracket(current, open, QLatin1Char('('), QLatin1Char(')'));
        if (close == 0)
            close = current.size() + 1;
        fSqlFragment_ModifyValues = Trim(CopyFromTo(current, open + 1, close - 1));
        // The start position adds the characters counted in fSpanMainFromKeywordPosition to the
        // bracket position.
        fSqlFragment_ModifyValuesStartPosition = open + fSpanMainFromKeywordPosition + 1;

        // Commas outside brackets cut the values, also those inside string constants.
        const QString values = fSqlFragment_ModifyValues;
        const QString copy = blankBracketedParts(values);
        qsizetype start = 1;
        for (qsizetype p = Pos(QStringLiteral(","), copy); p > 0; p = Pos(QStringLiteral(","), copy, p + 1)) {
            fInsertIntoValues << CopyFromTo(values, start, p - 1);
            start = p + 1;
        }
        // Only the final piece is trimmed and dropped when blank; earlier pieces keep their blanks
        // and are kept even when empty.
        const QString last = Trim(values.mid(start - 1));
        if (!last.isEmpty())
            fInsertIntoValues << last;
    };

    const QString R = workSql;
    qsizetype w = 0;
    if (startsWithKeyword(QStringLiteral("select"), R, w)) {
        // INSERT ... SELECT without a column list targets every column of the table, in the order
        // getTableFieldList gives.
        fSqlFragment_ModifyFields = getTableAllFieldsAsSqlFragment(fSqlFragment_ModifyTable);
        selectHandler(R);
    } else if (startsWithKeyword(QStringLiteral("values"), R, w)) {
        valuesStep(R);
    } else if (Trim(R).startsWith(QLatin1Char('('))) {
        // With a column list, the bracket contents become fSqlFragment_ModifyFields. The text
        // after the closing bracket is then tested for VALUES or SELECT; anything else adds
        // nothing.
        const qsizetype open = Pos(QStringLiteral("("), R);
        qsizetype close = FindClosingBracket(R, open, QLatin1Char('('), QLatin1Char(')'));
        if (close == 0)
            close = R.size() + 1;
        fSqlFragment_ModifyFields = Trim(CopyFromTo(R, open + 1, close - 1));
        setWorkSql(R.mid(close));
        const QString R2 = workSql;
        if (startsWithKeyword(QStringLiteral("values"), R2, w))
            valuesStep(R2);
        else if (startsWithKeyword(QStringLiteral("select"), R2, w))
            selectHandler(R2);
    }
}

void TsqlParser::updateHandler(const QString &text)
{
    // Flags 15 record the stripped characters in all four counters, which offsets the table start
    // positions below.
    const QString s = stripLeadingWords({QStringLiteral("update")}, 15, text);
    QString table, rest;
    takeTableName(s, 15, table, rest);
    fSqlFragment_ModifyTable = table;
    setWorkSql(rest);

    std::vector<qsizetype> starts;
    // Each top-level comma piece of the table text becomes a table entry, and a leading "AS "
    // before the alias is dropped. These entries are never passed to analyseFragment, so their
    // dbFieldName stays empty and buildTableNames falls back to their raw text.
    const QStringList pieces = splitAtTopLevelCommas(table, &starts);
    for (int i = 0; i < pieces.size(); ++i) {
        const QString piece = Trim(pieces[i]);
        if (piece.isEmpty())
            continue;
        const qsizetype blank = piece.indexOf(QLatin1Char(' '));
        const QString name = blank < 0 ? piece : piece.left(blank);
        QString aliasText = blank < 0 ? QString() : Trim(WhitespaceToBlank(piece.mid(blank), true));
        if (aliasText.startsWith(QLatin1String("AS ")))
            aliasText = aliasText.mid(3);
        sqlTablePropList.push_back(std::make_unique<TSqlFieldProps>(
            sftTableName, name, int(starts[i] + fSpanMainFromKeywordPosition), aliasText));
    }
    buildTableNames();

    // Flag 2 counts the stripped SET against the WHERE counter only.
    setWorkSql(stripLeadingWords({QStringLiteral("set")}, 2, workSql));
    // Comments, quoted parts and bracketed parts are blanked and whitespace is unified before the
    // search, so a WHERE inside a subquery or string is not taken as the clause.
    QString copy = blankBracketedParts(blankQuotedParts(removeComments(workSql)));
    copy = UpperCaseAscii(WhitespaceToBlank(copy, false));
    const qsizetype p = Pos(QStringLiteral(" WHERE "), copy);
    if (p > 0) {
        // " WHERE " starts at p. The assignments are everything before its leading blank, and
        // mid(p + 6) starts after the blank that follows WHERE. The assignments are kept in
        // fSqlFragment_selectFields, which getParamDatasBySql reads for skUpdate.
        fSqlFragment_selectFields = workSql.left(p - 1);
        fSqlFragment_where = workSql.mid(p + 6);
    } else {
        fSqlFragment_selectFields = workSql;
    }
}

void TsqlParser::deleteHandler(const QString &text)
{
    // For "DELETE FROM T WHERE ..." the remainder starts with FROM, so cutMainClauses finds an
    // empty column list; parsedFields is not built here.
    setWorkSql(stripLeadingWords({QStringLiteral("delete")}, 15, text));
    if (!isBlank(workSql)) {
        cutMainClauses();
        buildTableNames();
    }
}

// ===========================================================================
// Result columns and tables
// ===========================================================================

void TsqlParser::splitTrailingJoinWords(const QString &text, QString &joinWords, QString &rest)
{
    joinWords.clear();
    // The reversed text is scanned: each reserved word, reversed, is matched at the reversed
    // start, which is the original end. Words are tried once in list order, so "T1 LEFT OUTER"
    // loses both words only if OUTER precedes LEFT in the list; joinWords collects them in text
    // order.
    QString rev = withoutLeadingWhitespace(reversed(text));
    for (const QString &word : reservedWordsAfterFields) {
        const QString rw = reversed(word);
        qsizetype p = 0;
        if (!rw.isEmpty() && startsWithKeyword(rw, rev, p)) {
            joinWords = word + QLatin1Char(' ') + joinWords;
            // p - 1 + rw.size() skips the blanks and the word, and the blanks beyond it are
            // dropped as well.
            rev = withoutLeadingWhitespace(rev.mid(p - 1 + rw.size()));
        }
    }
    // rest loses its trailing blanks but keeps its leading ones, so positions measured from its
    // start still match the input.
    rest = reversed(rev);
}

void TsqlParser::splitFieldList()
{
    QString joinWords, text;
    // Only the end of fieldsSql is cut, so positions in text equal positions in fieldsSql, whose
    // first character is position 1 of the work text.
    splitTrailingJoinWords(fieldsSql, joinWords, text);

    TpositionCategoryList tokens;
    addSignPositions(text, QStringLiteral("Q"), stringDelimiters, tokens);
    addSignPositions(text, QStringLiteral("("), {QStringLiteral("(")}, tokens);
    addSignPositions(text, QStringLiteral(")"), {QStringLiteral(")")}, tokens);
    addSignPositions(text, QStringLiteral(","), {QStringLiteral(",")}, tokens);
    sortPositions(tokens);

    // Each non-blank piece becomes an sftFieldName entry holding its raw text and its 1-based
    // start.
    auto addPiece = [&](qsizetype from, qsizetype to) {
        const QString piece = CopyFromTo(text, from, to);
        if (!isBlank(piece))
            sqlFieldPropList.push_back(std::make_unique<TSqlFieldProps>(sftFieldName, piece, int(from), QString()));
    };
    int depth = 0;
    bool inQuote = false;
    qsizetype start = 1;
    // Commas split only at depth 0 outside quotes, so "a, f(b,c), 'x,y'" gives three entries.
    for (const tpositionCategory &t : tokens) {
        const QChar c = t.Category[0];
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (c == QLatin1Char('Q'))
            inQuote = !inQuote;
        else if (c == QLatin1Char(',') && depth == 0 && !inQuote) {
            addPiece(start, t.pos1 - 1);
            start = t.pos1 + 1;
        }
    }
    addPiece(start, text.size());
}

void TsqlParser::addTableFragment(tSqlFragmentType type, const QString &piece, qsizetype start,
                                  const QString &prefix)
{
    // start is 1-based within tablesSql; adding tableSqlOffset - 1 makes it a position in the work
    // text. prefix is stored as the entry's command.
    sqlTablePropList.push_back(
        std::make_unique<TSqlFieldProps>(type, piece, int(tableSqlOffset + start - 1), prefix));
}

void TsqlParser::splitTableList()
{
    const QString text = tablesSql;
    TpositionCategoryList tokens;
    addSignPositions(text, QStringLiteral("Q"), stringDelimiters, tokens);
    addSignPositions(text, QStringLiteral("("), {QStringLiteral("(")}, tokens);
    addSignPositions(text, QStringLiteral(")"), {QStringLiteral(")")}, tokens);
    addSignPositions(text, QStringLiteral(","), {QStringLiteral(",")}, tokens);
    addKeywordPositions(text, QStringLiteral("join"), tokens, QStringLiteral("J"));
    sortPositions(tokens);
    dropQuotedPositions(tokens);

    // W holds the trailing join words just read and P those that precede the entry being added.
    // type switches to sftJoin at the first JOIN and stays so for every later piece.
    qsizetype start = 1;
    QString W, P, rest;
    tSqlFragmentType type = sftTableName;
    bool joinSeen = false;
    int depth = 0;

    // The joined table up to its ON condition.
    auto addJoinedTable = [&](tSqlFragmentType fragmentType) {
        // A joined table runs from start to the next whole word ON, or to the end; its trailing
        // join words go to W and become its prefix.
        qsizetype on = findWholeWord(text, QStringLiteral("ON"), start);
        if (on == 0)
            on = text.size() + 1;
        splitTrailingJoinWords(Trim(CopyFromTo(text, start, on - 1)), W, rest);
        if (!isBlank(rest))
            addTableFragment(fragmentType, rest, start, W);
    };

    for (const tpositionCategory &t : tokens) {
        const QChar c = t.Category[0];
        if (c == QLatin1Char('(')) {
            ++depth;
            continue;
        }
        if (c == QLatin1Char(')')) {
            --depth;
            continue;
        }
        if (depth != 0)
            continue;
        // A top-level comma closes the current piece as an entry of the current type, with no
        // prefix.
        if (c == QLatin1Char(',')) {
            const QString piece = CopyFromTo(text, start, t.pos1 - 1);
            if (!isBlank(piece))
                addTableFragment(type, piece, start, QString());
            start = t.pos1 + 1;
        } else if (c == QLatin1Char('J')) {
            // At the first JOIN, the text before it minus its trailing join words becomes an
            // entry, and start moves past the four letters of JOIN.
            if (!joinSeen) {
                joinSeen = true;
                P = W;
                splitTrailingJoinWords(CopyFromTo(text, start, t.pos1 - 1), W, rest);
                if (!isBlank(rest))
                    addTableFragment(type, rest, start, P);
                start = t.pos1 + 4;
                type = sftJoin;
                addJoinedTable(sftJoin);
            } else {
                start = t.pos1 + 4;
                addJoinedTable(type);
            }
        }
    }
    // The text after the last comma or JOIN becomes the final entry, prefixed with the last join
    // words read.
    P = W;
    QString lastJoinWords;
    splitTrailingJoinWords(text.mid(start - 1), lastJoinWords, rest);
    if (!isBlank(rest))
        addTableFragment(type, rest, start, P);
}

QString TsqlParser::blankQuotedParts(const QString &text) const
{
    // Every distinct non-blank quote from the three lists is used, by its first character only.
    QStringList quotes;
    for (const QStringList *list : {&stringDelimiters, &acceptedFieldNameQuotes, &acceptedTableNameQuotes})
        for (const QString &q : *list)
            if (!isBlank(q) && !quotes.contains(q))
                quotes << q;
    QString result = text;
    for (const QString &q : quotes) {
        const QChar sign = q[0];
        bool inside = false;
        // Each quote character, and everything between a pair, becomes a blank, so the length is
        // kept. Kinds are handled one after another, so a quote of a later kind inside an earlier
        // kind's span is already blank and is ignored.
        for (QChar &c : result) {
            if (c == sign) {
                c = QLatin1Char(' ');
                inside = !inside;
            } else if (inside) {
                c = QLatin1Char(' ');
            }
        }
    }
    return result;
}

bool TsqlParser::extractAliasFromSqlFragment(const QString &sqlFragment, qsizetype asOperator, QString &tableName,
                                             QString &alias, QString &joinParameter)
{
    // When no alias is found, false is returned and tableName holds the whole fragment;
    // joinParameter is only ever cleared.
    tableName = sqlFragment;
    alias.clear();
    joinParameter.clear();
    // With a known AS position, the name is the text before it and the alias is the trimmed text
    // after its two letters.
    if (asOperator > 0) {
        tableName = sqlFragment.left(asOperator - 1);
        alias = Trim(sqlFragment.mid(asOperator + 1));
        return true;
    }

    QString identifierQuotes, stringQuotes, operatorChars;
    for (const QStringList *list : {&acceptedFieldNameQuotes, &acceptedTableNameQuotes})
        for (const QString &q : *list)
            identifierQuotes += q;
    for (const QString &q : stringDelimiters)
        stringQuotes += q;
    for (const QString &op : FieldAritmeticOperators)
        operatorChars += op;

    const qsizetype len = sqlFragment.size();
    qsizetype split = len + 1;
    qsizetype wordEnd = 0;
    bool inQuote = false;
    bool stopped = false;
    // Scanning runs backwards. Identifier quotes become '"', string quotes '\'', operator
    // characters '+' and whitespace ' ', so one set of rules serves every dialect. split marks the
    // start of the trailing word, and text inside identifier quotes never splits.
    for (qsizetype i = len; i >= 1 && !stopped; --i) {
        QChar c = sqlFragment[i - 1];
        if (identifierQuotes.contains(c))
            c = QLatin1Char('"');
        else if (stringQuotes.contains(c))
            c = QLatin1Char('\'');
        else if (operatorChars.contains(c))
            c = QLatin1Char('+');
        else if (IsWhitespaceChar(c))
            c = QLatin1Char(' ');

        if (c == QLatin1Char('"')) {
            inQuote = !inQuote;
        } else if (!inQuote && c == QLatin1Char(' ')) {
            // A blank ends the scan once a word has been passed, and wordEnd marks the end of the
            // text before it. For "price p", split is 6 and the result is "price" with alias "p".
            if (!isBlank(sqlFragment.mid(split - 1))) {
                wordEnd = i - 1;
                split = i;
                stopped = true;
            }
        } else if (!inQuote && (c == QLatin1Char('\'') || c == QLatin1Char(')'))) {
            split = i + 1;
            stopped = true;
        } else if (!inQuote && c == QLatin1Char('+')) {
            if (!isBlank(sqlFragment.mid(split - 1))) {
                split = len;
                stopped = true;
            }
        } else {
            split = i;
        }
    }
    // A single word with nothing before it has no alias.
    if (!stopped || isBlank(sqlFragment.left(split - 1)))
        return false;
    // If the text before the candidate alias ends in an operator, the last word is an operand, as
    // in "a + b", and no alias is taken.
    if (wordEnd > 0) {
        const QString head = Trim(sqlFragment.left(wordEnd));
        if (!head.isEmpty() && operatorChars.contains(head.back()))
            return false;
    }
    tableName = sqlFragment.left(split - 1);
    alias = Trim(sqlFragment.mid(split - 1));
    return true;
}

void TsqlParser::analyseFragment(TSqlFieldProps &props, bool isTable)
{
    // Token positions are in the fragment's own text. AS and ON count only at depth 0 outside
    // quotes, and the last such token wins.
    const QString text = props._sqlFragment;
    TpositionCategoryList tokens;
    addSignPositions(text, QStringLiteral("Q"), stringDelimiters, tokens);
    addSignPositions(text, QStringLiteral("("), {QStringLiteral("(")}, tokens);
    addSignPositions(text, QStringLiteral(")"), {QStringLiteral(")")}, tokens);
    addKeywordPositions(text, QStringLiteral("AS"), tokens, QStringLiteral("A"));
    addKeywordPositions(text, QStringLiteral("ON"), tokens, QStringLiteral("O"));
    for (const QString &op : FieldAritmeticOperators)
        addKeywordPositions(text, op, tokens, QStringLiteral("B"));
    sortPositions(tokens);

    int depth = 0;
    bool inQuote = false;
    qsizetype asPos = 0, onPos = 0;
    // An arithmetic operator outside quotes sets _hasAritmeticOperator at any bracket depth.
    for (const tpositionCategory &t : tokens) {
        const QChar c = t.Category[0];
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (c == QLatin1Char('Q'))
            inQuote = !inQuote;
        else if (c == QLatin1Char('A') && depth == 0 && !inQuote)
            asPos = t.pos1;
        else if (c == QLatin1Char('O') && depth == 0 && !inQuote)
            onPos = t.pos1;
        else if (c == QLatin1Char('B') && !inQuote)
            props._hasAritmeticOperator = true;
    }

    QString name = text;
    // For a joined table "T2 x ON (x.id = T1.id)", the bracketed condition goes to _commandParam,
    // the name becomes "T2 x " and the alias step then yields T2 and x.
    if (onPos > 0) {
        const QString afterOn = text.mid(onPos + 1);
        if (Trim(afterOn).startsWith(QLatin1Char('('))) {
            qsizetype first = 0, last = 0;
            props._commandParam = extractBrackets(afterOn, first, last);
        }
        // The text before ON is kept: tables drop its leading blanks, columns its trailing ones.
        const QString head = text.left(onPos - 1);
        if (isTable) {
            name = withoutLeadingWhitespace(head);
            // keep the AS position pointing into the shortened text
            if (asPos > 0)
                asPos -= head.size() - name.size();
        } else {
            name = withoutTrailingWhitespace(head);
        }
    }

    QString namePart, alias, joinParameter;
    if (extractAliasFromSqlFragment(name, asPos, namePart, alias, joinParameter)) {
        props._alias = alias;
        props._sqlFragment = namePart;
        name = namePart;
    }
    // Qualifier splitting is skipped for expressions with operators. Quoted parts are blanked
    // first, so a dot inside quotes is not taken as the separator; the text before the first
    // remaining dot becomes _tableAlias.
    if (!props._hasAritmeticOperator) {
        name = blankQuotedParts(name);
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        if (dot >= 0) {
            props._tableAlias = name.left(dot);
            name = name.mid(dot + 1);
        }
    }
    props._dbFieldName = Trim(name);
    props._alias = Trim(props._alias);
    props._tableAlias = Trim(props._tableAlias);
}

void TsqlParser::analyseFragments()
{
    // Columns are analysed as fields and tables with isTable set, which changes how the text
    // around ON is trimmed.
    for (auto &props : sqlFieldPropList)
        if (props->fragmentType() == sftFieldName)
            analyseFragment(*props, false);
    for (auto &props : sqlTablePropList)
        analyseFragment(*props, true);
}

void TsqlParser::buildTableNames()
{
    // Each analysed table adds "alias=name", the alias defaulting to the name: "T1 a" gives "a=T1"
    // and "T2" gives "T2=T2". Repeats are dropped through containsText.
    tableNames.clear();
    for (const auto &t : sqlTablePropList) {
        if (t->dbFieldName().isEmpty())
            continue;
        const QString line = (t->alias().isEmpty() ? t->dbFieldName() : t->alias()) + QLatin1Char('=') +
                             t->dbFieldName();
        if (!containsText(tableNames, line))
            tableNames << line;
    }
    // If no entry had a dbFieldName, as with the unanalysed entries of updateHandler, the raw
    // table text with '"' passed through StripAffix is used instead.
    if (!tableNames.isEmpty())
        return;
    for (const auto &t : sqlTablePropList) {
        if ((t->fragmentType() != sftTableName && t->fragmentType() != sftJoin) || t->sql().isEmpty())
            continue;
        const QString name = StripAffix(QStringLiteral("\""), t->sql());
        const QString line = (t->alias().isEmpty() ? name : t->alias()) + QLatin1Char('=') + name;
        if (!containsText(tableNames, line))
            tableNames << line;
    }
}

void TsqlParser::addParsedField(const QString &field, const QString &table, const QString &alias)
{
    // ID is the index of the first table entry whose dbFieldName matches table after trimming and
    // upper-casing, or 0 when none matches, which is also the first table's index.
    int id = 0;
    const QString key = UppercaseTrim(table);
    for (size_t i = 0; i < sqlTablePropList.size(); ++i)
        if (UppercaseTrim(sqlTablePropList[i]->dbFieldName()) == key) {
            id = int(i);
            break;
        }
    auto s = std::make_unique<Tstruct>();
    s->setID(QString::number(id));
    s->setfieldname(field);
    s->setTablename(table);
    s->setaliasname(alias);
    parsedFields.push_back(std::move(s));
}

void TsqlParser::buildParsedFields()
{
    parsedFields.clear();
    // A plain column is added only when its table resolves. "q.*" adds every column of the table
    // aliased q, and a bare "*" adds every column of every table entry.
    for (const auto &c : sqlFieldPropList) {
        if (c->dbFieldName().isEmpty())
            continue;
        if (c->dbFieldName() != QLatin1String("*")) {
            const QString table = getTableNameBySqlFieldProps(*c);
            if (!table.isEmpty())
                addParsedField(c->dbFieldName(), table, c->alias());
        } else if (!c->tableAlias().isEmpty()) {
            QString table;
            FindNameValue(tableNames, c->tableAlias(), table);
            if (!table.isEmpty())
                addParsedFieldsFromTable(table);
        } else {
            QStringList tables;
            for (const auto &t : sqlTablePropList)
                tables << t->dbFieldName();
            for (const QString &t : tables)
                if (!t.isEmpty())
                    addParsedFieldsFromTable(t);
        }
    }
}

QString TsqlParser::getTableNameBySqlFieldProps(TSqlFieldProps &props)
{
    // The qualifier is looked up in tableNames first. Only unqualified or unresolved columns
    // without arithmetic are then searched table by table.
    QString result;
    if (!props.tableAlias().isEmpty())
        FindNameValue(tableNames, props.tableAlias(), result);
    if (result.isEmpty() && !props.hasAritmeticOperator()) {
        const QString needle = QLatin1Char(';') + UppercaseTrim(props.dbFieldName()) + QLatin1Char(';');
        const QStringList lines = tableNames;
        // The needle ";FIELD;" is looked for in the semicolon-separated list from
        // getTableFieldList. A derived table answers through a parse of its inner SELECT and does
        // not stop the loop, so a later match can replace it; a plain table match ends the search.
        for (const QString &line : lines) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            const QString table = UppercaseTrim(eq < 0 ? QString() : line.mid(eq + 1));
            QString inner;
            if (isDerivedTable(table, inner)) {
                QString derived;
                if (getDerivedFieldTable(props.dbFieldName(), inner, derived))
                    result = derived;
            } else if (getTableFieldList(table).contains(needle)) {
                result = table;
                break;
            }
        }
    }
    return result;
}

bool TsqlParser::isDerivedTable(const QString &tableText, QString &innerSql)
{
    QString s = Trim(tableText);
    int removed = 0;
    // Any number of leading brackets is removed before testing for "SELECT " as the first word.
    while (s.startsWith(QLatin1Char('('))) {
        s = Trim(s.mid(1));
        ++removed;
    }
    const QString head = Trim(upperUnits(WhitespaceToBlank(s, false)));
    if (!head.startsWith(QLatin1String("SELECT ")))
        return false;
    // One bracket is put back and its partner is found, so "(SELECT a FROM T) d" gives "SELECT a
    // FROM T" without the trailing alias. An unclosed bracket keeps everything after it.
    if (removed > 0) {
        const QString bracketed = QLatin1Char('(') + s;
        const qsizetype close = FindClosingBracket(bracketed, 1, QLatin1Char('('), QLatin1Char(')'));
        innerSql = Trim(close > 0 ? CopyFromTo(bracketed, 2, close - 1) : bracketed.mid(1));
    } else {
        innerSql = s;
    }
    return true;
}

bool TsqlParser::getDerivedFieldTable(const QString &fieldName, const QString &innerSql, QString &tableName)
{
    QStringList names, tables;
    getDerivedColumns(innerSql, names, tables);
    const QString key = UppercaseTrim(fieldName);
    // The first column whose name matches decides. Its table is trimmed and upper-cased, or empty
    // if the two lists differ in length.
    for (int i = 0; i < names.size(); ++i) {
        if (UppercaseTrim(names[i]) == key) {
            tableName = i < tables.size() ? UppercaseTrim(tables[i]) : QString();
            return true;
        }
    }
    return false;
}

void TsqlParser::getDerivedColumns(const QString &sqlText, QStringList &names, QStringList &tables)
{
    names.clear();
    tables.clear();
    // A fresh parser of the same dialect parses the inner statement, and its parsedFields supply
    // each column's name and table, so nested derived tables resolve through the same path.
    std::unique_ptr<TsqlParser> second = createSameDialectParser();
    second->setSqlText(sqlText);
    second->Parse();
    for (const auto &f : second->parsedFields) {
        names << Trim(f->fieldname());
        tables << Trim(f->Tablename());
    }
}

bool TsqlParser::canBeTableName(const QString &possibleTablename)
{
    // Quoted parts are blanked and whitespace unified first. One-character words match anywhere;
    // longer ones need a blank on both sides, so a word at the very start or end of the trimmed
    // text is not matched.
    const QString s = WhitespaceToBlank(upperUnits(Trim(blankQuotedParts(possibleTablename))), false);
    for (const QStringList *list : {&reservedWordsAfterTables, &reservedWordsAfterFields, &reservedWordsBeforeFields})
        for (const QString &word : *list) {
            if (isBlank(word))
                continue;
            const QString w = word.size() == 1 ? word : QLatin1Char(' ') + UppercaseTrim(word) + QLatin1Char(' ');
            if (s.contains(w))
                return false;
        }
    return true;
}

int TsqlParser::getCountOfTables(const QString &sqlStr, QStringList *distinctTableNames)
{
    // This replaces the stored statement and reruns Parse. The counted entries are the upper-cased
    // "alias=name" lines, so "T1 a, T1 b" counts 2.
    setSqlText(sqlStr);
    Parse();
    QStringList distinct;
    for (const QString &line : tableNames) {
        const QString u = UppercaseTrim(line);
        if (!u.isEmpty() && !distinct.contains(u))
            distinct << u;
    }
    if (distinctTableNames)
        *distinctTableNames = distinct;
    return int(distinct.size());
}

QString TsqlParser::getTableAllFieldsAsSqlFragment(const QString &tableName)
{
    QStringList fields;
    // The semicolon-separated field list becomes a column list separated by ", ".
    SplitToList(getTableFieldList(tableName), fields, QStringLiteral(";"), true, true, true);
    return JoinList(fields, QStringLiteral(", "), false);
}

void TsqlParser::copyParsedFieldsTo(TstructList &destination) const
{
    // Each Tstruct is copied into a new object, so destination owns its entries apart from
    // parsedFields.
    destination.clear();
    for (const auto &f : parsedFields) {
        auto copy = std::make_unique<Tstruct>();
        copy->setID(f->ID());
        copy->setTablename(f->Tablename());
        copy->setfieldname(f->fieldname());
        copy->setaliasname(f->aliasname());
        destination.push_back(std::move(copy));
    }
}

QString TsqlParser::getParsedFieldsStr(bool allowCaptions, bool needId, bool needTableName, bool needFieldName,
                                       bool needFieldAlias) const
{
    QString result;
    const QString tab = QStringLiteral("\t");
    for (const auto &f : parsedFields) {
        QString line;
        if (needId)
            line += (allowCaptions ? QStringLiteral("id = ") : QString()) + f->ID() + tab;
        if (needTableName)
            line += (allowCaptions ? QStringLiteral("tableName = ") : QString()) + f->Tablename() + tab;
        if (needFieldName)
            line += (allowCaptions ? QStringLiteral("fieldName = ") : QString()) + f->fieldname() + tab;
        if (needFieldAlias)
            line += (allowCaptions ? QStringLiteral("fieldAlias = ") : QString()) + f->aliasname() + tab;
        // Every selected column ends with a tab, and each row ends with CRLF.
        result += line + kCrLf;
    }
    return result;
}

// ===========================================================================
// Parameters
// ===========================================================================

bool TsqlParser::containParam(const QString &s)
{
    // Any ':' left after string constants and comments are removed counts as a parameter.
    return removeComments(removeStringConstants(s)).contains(QLatin1Char(':'));
}

int TsqlParser::getParamDataByParamName(const TParamDataList &params, const QString &paramName)
{
    // Names are compared upper-cased, trimmed and with surrounding single and double quotes
    // stripped, so a quoted "Id" matches ID. -1 means no entry matched.
    auto normal = [](const QString &name) {
        return StripAffix(QStringLiteral("\""), StripAffix(QStringLiteral("'"), UppercaseTrim(name)));
    };
    const QString key = normal(paramName);
    for (size_t i = 0; i < params.size(); ++i)
        if (normal(params[i]->paramname) == key)
            return int(i);
    return -1;
}

TintegratedSqlFunction TsqlParser::getIntegratedFunction(const QString &name)
{
    // Names are compared trimmed and case-insensitively; anything not listed gives isfUnknown.
    const QString n = UppercaseTrim(name);
    if (n == QLatin1String("UPPER"))
        return isfUpper;
    if (n == QLatin1String("LOWER"))
        return isfLower;
    if (n == QLatin1String("STRLEN"))
        return isfStrLen;
    if (n == QLatin1String("SUBSTRING"))
        return isfSubString;
    if (n == QLatin1String("CAST"))
        return isfCast;
    if (n == QLatin1String("EXTRACT"))
        return isfExtract;
    return isfUnknown;
}

std::vector<qsizetype> TsqlParser::getTopLevelPositions(const QString &text, QChar ch)
{
    // Positions are 1-based in the text after comments are removed and quoted parts blanked. A '('
    // raises depth before the test and a ')' lowers it after, so brackets themselves sit at the
    // outer depth.
    const QString s = blankQuotedParts(removeComments(text));
    std::vector<qsizetype> result;
    int depth = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('('))
            ++depth;
        if (depth == 0 && c == ch)
            result.push_back(i + 1);
        if (c == QLatin1Char(')'))
            --depth;
    }
    return result;
}

QStringList TsqlParser::splitAtTopLevelCommas(const QString &text, std::vector<qsizetype> *pieceStarts)
{
    QStringList pieces;
    qsizetype start = 1;
    // "a, f(b,c), d" gives "a", " f(b,c)" and " d", starting at 1, 3 and 11. Pieces keep their
    // blanks, and the last piece is always added, even when empty.
    for (qsizetype p : getTopLevelPositions(text, QLatin1Char(','))) {
        if (p > text.size())
            break;
        pieces << CopyFromTo(text, start, p - 1);
        if (pieceStarts)
            pieceStarts->push_back(start);
        start = p + 1;
    }
    pieces << text.mid(start - 1);
    if (pieceStarts)
        pieceStarts->push_back(start);
    return pieces;
}

QStringList TsqlParser::paramStopSigns(int flags)
{
    QStringList dialect;
    collectDialectSigns(dialect, flags);
    QStringList signs;
    // Operator words end a parameter only as separate words, which the
    // whitespace signs already catch; inside a name (":NOTE") they do not.
    for (const QString &s : dialect)
        if (!isAlphaWord(Trim(s)))
            signs << s;
    // Whitespace, brackets and the comma always end a parameter name.
    signs << QStringLiteral("\t") << QStringLiteral("\n") << QStringLiteral("\v") << QStringLiteral("\f")
          << QStringLiteral("\r") << QStringLiteral(" ") << QStringLiteral("(") << QStringLiteral(")")
          << QStringLiteral(",");
    return signs;
}

bool TsqlParser::findParamBounds(const QString &text, qsizetype from, qsizetype &start, qsizetype &end)
{
    const QString s = blankQuotedParts(text);
    // The search runs on a copy with quoted parts blanked, so a ':' inside quotes is skipped. For
    // "a = :id)" start is 5 and end is 7, the last character before ')'; with no stop sign, end is
    // the last character.
    start = Pos(QStringLiteral(":"), s, from);
    if (start == 0)
        return false;
    QString found;
    qsizetype p = 0;
    FindFirstOf(s, paramStopSigns(1536), start + 1, found, p);
    if (p == 0)
        p = s.size() + 1;
    end = p - 1;
    return true;
}

bool TsqlParser::findEnclosingBrackets(const QString &text, qsizetype pos, qsizetype &closePos, qsizetype &openPos,
                                       QChar closeChar, QChar openChar)
{
    QString work = text;
    for (;;) {
        int count = 0;
        qsizetype candidate = 0;
        // Scanning back from pos, an opening bracket not balanced by a closing one between it and
        // pos is the candidate. If its partner lies at or after pos it encloses pos; otherwise
        // both are blanked and the scan repeats. In "f(a) + g(:p)" with pos at ':', the result is
        // open 9 and close 12.
        for (qsizetype i = qMin(pos, work.size()); i >= 1; --i) {
            const QChar c = work[i - 1];
            if (c == openChar) {
                if (++count > 0) {
                    candidate = i;
                    break;
                }
            } else if (c == closeChar) {
                --count;
            }
        }
        // No unbalanced opening bracket before pos means pos is not enclosed.
        if (candidate == 0)
            return false;
        openPos = candidate;
        closePos = FindClosingBracket(work, candidate, openChar, closeChar);
        if (closePos >= pos)
            return true;
        work[candidate - 1] = QLatin1Char(' ');
        if (closePos > 0)
            work[closePos - 1] = QLatin1Char(' ');
    }
}

bool TsqlParser::getFunctionNameBefore(const QString &text, qsizetype bracketPos, QString &name)
{
    name.clear();
    // The name runs from just after the nearest stop sign, searched backwards, to the last
    // non-blank before the bracket. In "WHERE UPPER(:p)" with the bracket at 12, this gives
    // "UPPER".
    const qsizetype i = SkipWhitespace(text, bracketPos - 1, true);
    if (i == 0)
        return false;
    QString found;
    const qsizetype stop = FindFirstWord(paramStopSigns(1536), text, i, fwBackwards | fwIgnoreCase, found);
    name = Trim(stop > 0 ? CopyFromTo(text, stop + found.size(), i) : CopyFromTo(text, 1, i));
    QStringList operators;
    collectDialectSigns(operators, 3584);
    // A name equal to one of the dialect operators picked by flags 3584 is rejected, so a bracket
    // after an operator word is not read as a call.
    for (const QString &op : operators)
        if (UppercaseTrim(op) == UppercaseTrim(name)) {
            name.clear();
            break;
        }
    return !name.isEmpty();
}

bool TsqlParser::findComparedField(const QString &text, qsizetype start, qsizetype end, QString &related)
{
    related.clear();
    const QStringList &C = FieldCompareOperators;
    const QStringList &B = FieldBooleanOperators;
    QString found;
    // b is the comparison operator found searching backwards from start, and a the one found
    // searching forwards from end. With neither, the parameter is not compared and false is
    // returned.
    const qsizetype b = FindFirstWord(C, text, start, fwBackwards | fwIgnoreCase, found);
    const qsizetype a = FindFirstWord(C, text, end, fwIgnoreCase, found);
    if (b == 0 && a == 0)
        return false;

    QString work = text;
    qsizetype q = 0;
    if (b > 0 && FindFirstOf(CopyFromTo(text, b, start - 1), B, 1, found, q) && q > 0)
        work = BlankRange(work, 1, q + found.size() - 1, false);
    if (a > 0 && FindFirstOf(CopyFromTo(text, end + 1, a - 1), B, 1, found, q) && q > 0)
        work = BlankRange(work, end + q, work.size(), false);
    // Everything up to the nearest boolean word before the parameter, and everything from the
    // first one after it, is blanked, isolating the current condition.
    const qsizetype before = findWholeWordOf(B, work, start, true, &found);
    if (before > 0)
        work = BlankRange(work, 1, before + found.size() - 1, false);
    const qsizetype after = findWholeWordOf(B, work, end, false);
    if (after > 0)
        work = BlankRange(work, after, work.size(), false);

    // With no operator before the parameter, the related text follows the operator after it.
    // Otherwise it is the text before the first operator in the isolated head. For "A = 1 AND B =
    // :p", AND and what precedes it are blanked and the result is "B".
    if (b == 0) {
        qsizetype c = 0;
        if (FindFirstOf(work, C, end + 1, found, c) && c > 0 && c <= work.size())
            related = Trim(work.mid(c - 1 + found.size()));
    } else {
        const QString head = CopyFromTo(work, 1, start - 1);
        qsizetype c = 0;
        FindFirstOf(head, C, 1, found, c);
        if (c == 0)
            c = head.size() + 1;
        related = Trim(CopyFromTo(head, 1, c - 1));
    }
    return true;
}

void TsqlParser::unwrapSingleArgFunction(QString &fieldName)
{
    const qsizetype open = Pos(QStringLiteral("("), fieldName);
    if (open == 0)
        return;
    // Only built-in functions whose adapter reports exactly one argument are unwrapped, e.g.
    // "UPPER(name)" becomes "name" when UPPER's adapter lists one argument. Anything else is left
    // as it is.
    const TintegratedSqlFunction kind = getIntegratedFunction(fieldName.left(open - 1));
    if (kind == isfUnknown)
        return;
    std::unique_ptr<TSqlFunctionAdapter> adapter = createSqlAdapterByFunction(kind, nullptr);
    if (!adapter || adapter->getInputParamDataTypes().size() != 1)
        return;
    qsizetype close = FindClosingBracket(fieldName, open, QLatin1Char('('), QLatin1Char(')'));
    if (close == 0)
        close = fieldName.size() + 1;
    fieldName = Trim(CopyFromTo(fieldName, open + 1, close - 1));
}

void TsqlParser::resolveParamField(TParamData &data, const QString &related)
{
    // Surrounding '"' is stripped before relatedFieldStr is recorded. A temporary TSqlFieldProps
    // splits "Q.F" and reuses getTableNameBySqlFieldProps. TableNameAndFieldName is set only when
    // the table, the field and the related text are all non-blank.
    const QString r = StripAffix(QStringLiteral("\""), Trim(related));
    data.relatedFieldStr = r;
    QString field = r;
    if (field.contains(QLatin1Char('(')))
        unwrapSingleArgFunction(field);
    TSqlFieldProps props(sftFieldName, field, 0, QString());
    data.fieldName = props.CheckAndSetTableNameAndFieldNameByCompoundFieldStr(field);
    data.tableName = getTableNameBySqlFieldProps(props);
    if (!isBlank(data.tableName) && !isBlank(r) && !isBlank(data.fieldName))
        data.TableNameAndFieldName = UppercaseTrim(data.tableName) + QLatin1Char('.') + UppercaseTrim(data.fieldName);
}

void TsqlParser::analyseWhereParams(const QString &text, qsizetype base, TParamDataList &paramDatas,
                                    const QString &functionName)
{
    QString t = text;
    auto replaceWord = [&t](qsizetype p, qsizetype n) {
        t.replace(p - 1, n, QLatin1Char('=') + QString(n - 1, QLatin1Char(' ')));
    };
    // BETWEEN becomes '=' plus blanks, and the first whole-word AND after it (searched with
    // brackets blanked) becomes blanks. So "X BETWEEN :a AND :b" reads as X = :a :b with blanks in
    // place of the words, and both parameters relate to X. Lengths never change, so positions
    // still refer to text.
    for (qsizetype p = findWholeWord(t, QStringLiteral("BETWEEN"), 1); p > 0;
         p = findWholeWord(t, QStringLiteral("BETWEEN"), p + 1)) {
        replaceWord(p, 7);
        const qsizetype a = findWholeWord(blankBracketedParts(t), QStringLiteral("AND"), p);
        if (a > 0)
            t.replace(a - 1, 3, QStringLiteral("   "));
    }
    // LIKE and CONTAINING are turned into '=' in the same way, so findComparedField sees a
    // comparison.
    for (const QString &word : {QStringLiteral("LIKE"), QStringLiteral("CONTAINING")})
        for (qsizetype p = findWholeWord(t, word, 1); p > 0; p = findWholeWord(t, word, p + 1))
            replaceWord(p, word.size());

    const QStringList stops = paramStopSigns(3584);
    qsizetype from = 1;
    // Each ':' is handled once: from then moves past the parameter, or past the bracket that was
    // handled by recursion.
    for (qsizetype c = Pos(QStringLiteral(":"), t, from); c > 0; c = Pos(QStringLiteral(":"), t, from)) {
        QString found;
        qsizetype e = 0;
        FindFirstOf(t, stops, c + 1, found, e);
        if (e == 0)
            e = t.size() + 1;
        const qsizetype end = e - 1;

        qsizetype close = 0, open = 0;
        // A parameter inside brackets is handled by recursing into the bracket contents with the
        // function name before them, empty when there is none. base + open + 1 is passed as the
        // base for positions found there.
        if (findEnclosingBrackets(blankQuotedParts(t), c, close, open, QLatin1Char(')'), QLatin1Char('('))) {
            QString name;
            getFunctionNameBefore(t, open, name);
            analyseWhereParams(CopyFromTo(t, open + 1, close - 1), base + open + 1, paramDatas, name);
            from = close + 1;
            continue;
        }

        // Positions are base plus the 1-based place in t; paramname drops the ':' and any
        // surrounding '"'.
        auto data = std::make_unique<TParamData>();
        data->paramStartPos = int(base + c);
        data->paramEndPos = int(base + end);
        data->paramname = StripAffix(QStringLiteral("\""), CopyFromTo(t, c + 1, end));
        QString related;
        findComparedField(t, c, end, related);
        resolveParamField(*data, related);
        data->FunctionName = functionName;
        paramDatas.push_back(std::move(data));
        from = qMax(end, c) + 1;
    }
}

void TsqlParser::analyseSetItem(const QString &piece, TParamDataList &paramDatas)
{
    // For "Q.F = value", the qualifier and field come from the text before the first '='. The
    // whole piece goes to analyseValueParams with F's index in its table's field list.
    const qsizetype eq = piece.indexOf(QLatin1Char('='));
    const QString ref = eq < 0 ? piece : piece.left(eq);
    const qsizetype dot = ref.indexOf(QLatin1Char('.'));
    const QString qualifier = dot < 0 ? QString() : Trim(ref.left(dot));
    const QString field = dot < 0 ? Trim(ref) : Trim(ref.mid(dot + 1));
    analyseValueParams(piece, getFieldIndexInTable(field, qualifier), paramDatas);
}

int TsqlParser::getFieldIndexInTable(const QString &field, const QString &qualifier)
{
    if (sqlTablePropList.empty())
        return -1;
    // The first table entry is the default; a qualifier picks the entry whose raw sql text
    // matches, because update entries have no dbFieldName. -1 is returned with no tables, an empty
    // table name or a field missing from the list.
    TSqlFieldProps *fragment = sqlTablePropList.front().get();
    if (!Trim(qualifier).isEmpty())
        for (const auto &t : sqlTablePropList)
            if (UppercaseTrim(t->sql()) == UppercaseTrim(qualifier)) {
                fragment = t.get();
                break;
            }
    const QString table = UppercaseTrim(fragment->sql());
    if (table.isEmpty())
        return -1;
    QStringList fields;
    SplitToList(getTableFieldList(table), fields, QStringLiteral(";"), true, true, true);
    return int(fields.indexOf(UppercaseTrim(field)));
}

QString TsqlParser::getModifyFieldByIndex(int i)
{
    if (i < 0)
        return QString();
    QStringList fields;
    // An explicit column list is split at commas outside brackets and string constants; otherwise
    // the table's field list is used. For "A, B, C", index 1 gives "B"; negative or out-of-range
    // indexes give empty text.
    if (!isBlank(fSqlFragment_ModifyFields)) {
        const QString text = fSqlFragment_ModifyFields;
        const QString copy = blankBracketedParts(removeStringConstants(text));
        qsizetype start = 1;
        for (qsizetype p = Pos(QStringLiteral(","), copy); p > 0; p = Pos(QStringLiteral(","), copy, p + 1)) {
            fields << CopyFromTo(text, start, p - 1);
            start = p + 1;
        }
        fields << text.mid(start - 1);
    } else {
        SplitToList(getTableFieldList(fSqlFragment_ModifyTable), fields, QStringLiteral(";"), true, true, true);
    }
    return i < fields.size() ? Trim(fields[i]) : QString();
}

int TsqlParser::getFunctionArgIndex(const QString &text, qsizetype openPos, qsizetype paramStart,
                                    const TSqlFunctionInputParams *arguments)
{
    // t is the text between the function's '(' and the parameter, with quotes and nested brackets
    // blanked. Without an argument list, the index is simply the comma count.
    const QString t = blankBracketedParts(blankQuotedParts(CopyFromTo(text, openPos + 1, paramStart - 1)));
    if (!arguments)
        return int(t.count(QLatin1Char(',')));
    // Each argument's terminator is searched after the previous hit, a comma as plain text and a
    // word as a whole word. The index is the number of terminators passed, capped at the last
    // argument. With FROM ending the first argument, "SUBSTRING(x FROM :p" gives 1; an empty list
    // gives -1.
    int result = -1;
    qsizetype from = 1;
    for (const TSqlFunctionInputParam &arg : *arguments) {
        const QString terminator = arg.paramTerminator.isEmpty() ? QStringLiteral(",") : arg.paramTerminator;
        const qsizetype hit = terminator == QLatin1String(",") ? Pos(terminator, t, from)
                                                                : findWholeWord(t, terminator, from);
        ++result;
        if (hit == 0)
            break;
        from = hit + 1;
    }
    return result;
}

void TsqlParser::analyseValueParams(const QString &value, int index, TParamDataList &paramDatas)
{
    if (!value.contains(QLatin1Char(':')))
        return;

    // Cut the value at its operators outside brackets: signs anywhere, words
    // only where they stand apart.
    QStringList operators;
    collectDialectSigns(operators, 3584);
    // Operators come from the dialect set picked by flags 3584 and are matched on an upper-cased
    // copy with brackets blanked, whose positions equal those of value.
    const QString copy = UpperCaseAscii(blankBracketedParts(value));
    QStringList pieces;
    qsizetype start = 1;
    for (qsizetype i = 1; i <= copy.size();) {
        qsizetype matched = 0;
        for (const QString &op : operators) {
            const QString o = UpperCaseAscii(Trim(op));
            // At each position the longest matching operator wins; alphabetic operators also need
            // word boundaries on both sides.
            if (o.isEmpty() || o.size() <= matched || CopyFromTo(copy, i, i + o.size() - 1) != o)
                continue;
            if (isAlphaWord(o) && (!wordNeighbourOk(copy, i - 1) || !wordNeighbourOk(copy, i + o.size())))
                continue;
            matched = o.size();
        }
        if (matched > 0) {
            pieces << CopyFromTo(value, start, i - 1);
            start = i + matched;
            i += matched;
        } else {
            ++i;
        }
    }
    pieces << value.mid(start - 1);

    for (QString piece : pieces) {
        const qsizetype first = SkipWhitespace(piece, 1, false);
        const qsizetype last = SkipWhitespace(piece, piece.size(), true);
        // One pair of brackets around the whole piece is removed.
        if (first > 0 && first < last && piece[first - 1] == QLatin1Char('(') && piece[last - 1] == QLatin1Char(')'))
            piece = CopyFromTo(piece, first + 1, last - 1);

        qsizetype from = 1, ps = 0, pe = 0;
        while (findParamBounds(piece, from, ps, pe)) {
            const QString name = StripAffix(QStringLiteral("\""), CopyFromTo(piece, ps + 1, pe));
            // others is the piece with this parameter blanked; a ':' left in it means the piece
            // holds more parameters.
            const QString others = blankQuotedParts(removeComments(BlankRange(piece, ps, pe, false)));
            auto fieldEntry = [&]() {
                auto data = std::make_unique<TParamData>();
                data->paramname = name;
                data->paramStartPos = int(ps);
                data->paramEndPos = int(ps);
                data->fieldName = getModifyFieldByIndex(index);
                data->relatedFieldStr = data->fieldName;
                data->tableName = fSqlFragment_ModifyTable;
                if (!data->tableName.isEmpty() && !data->fieldName.isEmpty())
                    data->TableNameAndFieldName =
                        UppercaseTrim(data->tableName) + QLatin1Char('.') + UppercaseTrim(data->fieldName);
                paramDatas.push_back(std::move(data));
            };
            // A lone parameter maps to the target column at index, e.g. the second VALUES item to
            // the second listed column.
            if (!others.contains(QLatin1Char(':'))) {
                fieldEntry();
                from = pe + 1;
                continue;
            }
            // Among several parameters, one inside a call's brackets is recorded only when a
            // function name precedes the bracket. A built-in function yields a function-argument
            // entry with that argument's index and category; any other named function yields a
            // column entry.
            qsizetype close = 0, open = 0;
            if (findEnclosingBrackets(blankQuotedParts(piece), ps, close, open, QLatin1Char(')'),
                                      QLatin1Char('('))) {
                QString functionName;
                if (getFunctionNameBefore(piece, open, functionName)) {
                    const TintegratedSqlFunction kind = getIntegratedFunction(functionName);
                    std::unique_ptr<TSqlFunctionAdapter> adapter =
                        kind == isfUnknown ? nullptr : createSqlAdapterByFunction(kind, nullptr);
                    if (adapter) {
                        const TSqlFunctionInputParams arguments = adapter->getInputParamDataTypes();
                        const int argIndex = getFunctionArgIndex(piece, open, ps, &arguments);
                        if (argIndex >= 0 && argIndex < int(arguments.size())) {
                            auto data = std::make_unique<TParamData>();
                            data->paramname = name;
                            data->paramStartPos = int(ps);
                            data->paramEndPos = int(ps);
                            data->FunctionName = functionName;
                            data->functionParamIndex = argIndex;
                            data->functionParamDataType = arguments[argIndex].dataKind;
                            paramDatas.push_back(std::move(data));
                        }
                    } else {
                        fieldEntry();
                    }
                }
                // The handled parameter is blanked in this local copy of the piece, so the next
                // others test no longer sees it.
                piece = BlankRange(piece, ps, pe, false);
                from = pe + 1;
                continue;
            }
            // Several parameters outside brackets: the piece is analysed as a statement of its own.
            std::unique_ptr<TsqlParser> second = createSameDialectParser();
            TParamDataList found;
            QString pieceSql = piece;
            second->getParamDatasBySql(found, pieceSql);
            for (auto &data : found) {
                data->paramStartPos += int(fSqlFragment_ModifyValuesStartPosition);
                data->paramEndPos += int(fSqlFragment_ModifyValuesStartPosition);
                paramDatas.push_back(std::move(data));
            }
            break;
        }
    }
}

void TsqlParser::analyseSelectItem(const QString &piece, qsizetype offset, TParamDataList &paramDatas)
{
    const QString signs = QStringLiteral(",()=><+*-/");
    const QString wordEnds = QStringLiteral(",()=><+*-/ \t\n\r");
    const QString compare = QStringLiteral("=<>");
    // wordEnd returns the last character before the next sign or whitespace, scanning from from.
    auto wordEnd = [&](qsizetype from) {
        qsizetype e = from;
        while (e <= piece.size() && !wordEnds.contains(piece[e - 1]))
            ++e;
        return e - 1;
    };
    qsizetype c = Pos(QStringLiteral(":"), piece);
    while (c > 0) {
        const qsizetype nameEnd = wordEnd(c + 1);
        const QString name = CopyFromTo(piece, c + 1, nameEnd);
        // The immediately invoked lambda lets each test bail out with return while the loop still
        // moves on to the next ':'.
        [&]() {
            qsizetype before = c - 1;
            while (before >= 1 && !signs.contains(piece[before - 1]))
                --before;
            // A parameter whose nearest sign before it, or the character right after its name, is
            // a comparison is skipped; only ":p BETWEEN FIELD" is recorded here.
            if (before >= 1 && compare.contains(piece[before - 1]))
                return;
            if (nameEnd + 1 <= piece.size() && compare.contains(piece[nameEnd]))
                return;
            const qsizetype ws = SkipWhitespace(piece, nameEnd + 1, false);
            if (ws == 0)
                return;
            const qsizetype we = wordEnd(ws);
            // For ":d BETWEEN D1 AND D2" the field is D1, the alphanumeric run after BETWEEN. The
            // recorded positions are D1's, shifted by offset, and paramname is upper-cased.
            if (UpperCaseAscii(CopyFromTo(piece, ws, we)) != QLatin1String("BETWEEN"))
                return;
            const qsizetype fs = SkipWhitespace(piece, we + 1, false);
            if (fs == 0)
                return;
            qsizetype fe = fs;
            while (fe <= piece.size() && IsAlphaNumChar(piece[fe - 1]))
                ++fe;
            const QString field = CopyFromTo(piece, fs, fe - 1);
            if (field.isEmpty())
                return;
            auto data = std::make_unique<TParamData>();
            data->paramname = UppercaseTrim(name);
            data->paramStartPos = int(fs + offset);
            data->paramEndPos = int(fe - 1 + offset);
            resolveParamField(*data, field);
            paramDatas.push_back(std::move(data));
        }();
        c = Pos(QStringLiteral(":"), piece, qMax(nameEnd, c) + 1);
    }
}

bool TsqlParser::getParamDatasBySql(TParamDataList &paramDatas, QString &sqlStr)
{
    // Replaces the stored statement and reparses it, so the fragments and lists read below belong
    // to sqlStr.
    setSqlText(sqlStr);
    Parse();
    switch (_sqlKind) {
    case skSelect:
        if (!isBlank(fSqlFragment_selectFields) && fSqlFragment_selectFields.contains(QLatin1Char(':'))) {
            const QString fragment = fSqlFragment_selectFields;
            const QString list = stripWordsBeforeFields(fragment);
            // removed is where the stripped list starts inside the fragment, 0 when it is not
            // found; piece offsets add it to the top-level comma positions.
            const qsizetype removed = list.isEmpty() ? 0 : qMax<qsizetype>(fragment.indexOf(list), 0);
            const std::vector<qsizetype> commas = getTopLevelPositions(list, QLatin1Char(','));
            std::vector<qsizetype> starts;
            const QStringList pieces = splitAtTopLevelCommas(list, &starts);
            for (int i = 0; i < pieces.size(); ++i) {
                if (!pieces[i].contains(QLatin1Char(':')))
                    continue;
                const qsizetype offset = size_t(i) < commas.size() && commas[i] <= list.size() ? commas[i] + removed
                                                                                                : removed;
                analyseSelectItem(pieces[i], offset, paramDatas);
            }
        }
        break;
    case skInsert: {
        // Select items that start with ':' and VALUES items are both matched by their index to the
        // target columns.
        for (size_t i = 0; i < sqlFieldPropList.size(); ++i)
            if (Trim(sqlFieldPropList[i]->sql()).startsWith(QLatin1Char(':')))
                analyseValueParams(sqlFieldPropList[i]->sql(), int(i), paramDatas);
        const QStringList values = fInsertIntoValues;
        for (int i = 0; i < values.size(); ++i)
            analyseValueParams(values[i], i, paramDatas);
        break;
    }
    case skUpdate:
        // For UPDATE, each top-level SET assignment is analysed against its own column.
        if (!isBlank(fSqlFragment_selectFields))
            for (const QString &piece : splitAtTopLevelCommas(fSqlFragment_selectFields))
                analyseSetItem(piece, paramDatas);
        break;
    default:
        break;
    }
    // The WHERE clause of every kind comes last, with string constants blanked and the leading
    // keyword stripped; flags 14 leave the FROM counter alone. Its base is
    // fMainWhereKeywordPosition, which stays -1 for UPDATE because cutMainClauses does not run
    // there.
    const QString where = stripLeadingWords({QStringLiteral("Where")}, 14, removeStringConstants(fSqlFragment_where));
    if (where.contains(QLatin1Char(':')))
        analyseWhereParams(where, fMainWhereKeywordPosition, paramDatas, QString());
    // Always false; the results arrive in paramDatas.
    return false;
}
