/*
 * Checks the string helpers that need no database, mostly through tables of cases. Positions are
 * 1-based and 0 means "not found", as the expected values show. Most table rows carry their
 * 0-based index in the failure message. Several tests start an output argument at "untouched" to
 * show which calls leave it alone when nothing matches. The command-line test replaces the process
 * argument list and empties it again at its end.
 */
#include "foundation/qzBaseNoDbStringFuncs.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlProgram.h"
#include "tests/support/zvQtPrinters.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {
// Builds a QString from UTF-8 bytes, so non-ASCII cases can be written as byte escapes.
const QString S(const char *utf8) { return QString::fromUtf8(utf8); }
} // namespace

TEST(StringFuncs, CharacterTests)
{
    EXPECT_TRUE(IsAlphaNumChar(QLatin1Char('z')));
    EXPECT_TRUE(IsAlphaNumChar(QLatin1Char('7')));
    // Only ASCII letters and digits count; an accented letter and the underscore do not.
    EXPECT_FALSE(IsAlphaNumChar(QChar(0x00E1)));
    EXPECT_FALSE(IsAlphaNumChar(QLatin1Char('_')));
    // Exactly the six ASCII whitespace characters pass; the no-break space and NUL do not.
    for (char16_t c : {u'\t', u'\n', u'\v', u'\f', u'\r', u' '})
        EXPECT_TRUE(IsWhitespaceChar(QChar(c))) << int(c);
    EXPECT_FALSE(IsWhitespaceChar(QChar(0x00A0)));
    EXPECT_FALSE(IsWhitespaceChar(QChar(0)));

    // Empty text is not numeric. A sign and either '.' or ',' as the decimal mark are accepted,
    // but an exponent or an inner blank is not.
    struct { const char *text; bool numeric; } cases[] = {
        {"", false}, {"12", true}, {"-1.5", true}, {"+1,5", true}, {"1e3", false}, {"1 2", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsNumericText(S(c.text)), c.numeric) << c.text;
}

TEST(StringFuncs, Transforms)
{
    // Each got value is computed as the array is built, with the table read as (characters or
    // suffix, text). RemoveControlChars drops 0x01 to 0x1F but keeps NUL and DEL. With false,
    // WhitespaceToBlank turns each whitespace character into one blank; with true, it turns each
    // run into one. CollapseBlanks keeps a single blank at each end. EnsureSuffix compares
    // case-insensitively and adds the suffix even to empty text. RemoveSuffixRepeatedly also
    // ignores case. StripAffix removes repeated copies from both ends but still strips a
    // differently cased end. PadText leaves text longer than the width as it is.
    struct { QString got, want; } cases[] = {
        {TrimUpper(S("  \t\x01\xC3\xA1rv\xC3\xADz ")), S("\xC3\xA1RV\xC3\xADZ")},  // only ASCII letters change
        {RemoveChars(S("ab"), S("abcab-d")), S("c-d")},
        {KeepChars(S("0123456789"), S("x1y2z3")), S("123")},
        {DigitsOnly(S("2026-01-05 10:20 \xD9\xA1")), S("202601051020")},
        {RemoveControlChars(S("a\x01\x1F") + QChar(0) + S("b\x7F")), S("a") + QChar(0) + S("b\x7F")},
        {WhitespaceToBlank(S("a\t\r\nb\v\fc"), false), S("a   b  c")},
        {WhitespaceToBlank(S("a\t\r\nb  \tc"), true), S("a b c")},
        {CollapseBlanks(S("  a   b c  ")), S(" a b c ")},
        {RemoveQuoteChars(S("\"a'b\xE2\x80\x9D" "c\xE2\x80\x9C")), S("abc\xE2\x80\x9C")},
        {EnsureSuffix(S("/"), S("")), S("/")},
        {EnsureSuffix(S(""), S("x")), S("x")},
        {EnsureSuffix(S(".TXT"), S("a.txt")), S("a.txt")},
        {EnsureSuffix(S("/"), S("a")), S("a/")},
        {RemoveSuffixRepeatedly(S("\""), S("x\"\"\"")), S("x")},
        {RemoveSuffixRepeatedly(S("ab"), S("xABab")), S("x")},
        {RemoveSuffixRepeatedly(S("ab"), S("abab")), S("")},
        {RemoveSuffixRepeatedly(S(""), S("x\"")), S("x\"")},  // an empty suffix ends at once
        {StripAffix(S("\""), S("\"\"x\"y\"\"")), S("x\"y")},
        {StripAffix(S("a"), S("AxA")), S("Ax")},  // the start is compared case-sensitively
        {StripAffix(S(""), S("'x'")), S("'x'")},
        {PadText(QLatin1Char('0'), S("7"), 3, true), S("007")},
        {PadText(QLatin1Char('.'), S("7"), 3, false), S("7..")},
        {PadText(QLatin1Char('0'), S("1234"), 3, true), S("1234")},
        {BlankRange(S("abcdef"), 0, 3, false), S("   def")},
        {BlankRange(S("abcdef"), 4, 99, false), S("abc   ")},
        {BlankRange(S("abcdef"), 3, 2, false), S("abcdef")},
        {BlankRange(S("abcdef"), 3, 0, false), S("abcdef")},
        {BlankRange(S("abcdef"), 9, 12, false), S("abcdef")},
        {BlankRange(S("a\tb\nc"), 1, 5, true), S(" \t \n ")},
        {CopyFromTo(S("abcdef"), 2, 4), S("bcd")},
        {CopyFromTo(S("abcdef"), 0, 3), S("abcd")},  // count taken before the start is clamped
        {CopyFromTo(S("abcdef"), 5, 99), S("ef")},
        {CopyFromTo(S("abcdef"), 4, 3), S("")},
        {CopyFromTo(S("abcdef"), 7, 9), S("")},
    };
    // Rows count from 0, so rows 23 to 28 are BlankRange, which blanks a 1-based inclusive range
    // with both ends clamped. (0,3) becomes 1..3, a reversed or empty range or one past the end
    // changes nothing, and true keeps whitespace characters. Rows 29 to 33 are CopyFromTo, which
    // is also inclusive. For (0,3) the count 3-0+1=4 is taken first, so four characters come from
    // position 1.
    int row = 0;
    for (const auto &c : cases) {
        EXPECT_EQ(c.got, c.want) << "row " << row;
        ++row;
    }
}

TEST(StringFuncs, Searches)
{
    // The LastPos rows show that overlapping matches count ("aa" in "aaa" is 2), and that an empty
    // or too long pattern gives 0. LastPosUpTo needs the whole match to end at or before the
    // limit: the "ab" at 4 ends at 5, so limit 4 finds 1. FindWhitespace and SkipWhitespace search
    // backwards when their flag is true, and clamp a start past the end to the last character.
    // FindClosingBracket starts at the opening bracket, skips nested pairs, and gives 0 when the
    // text ends unbalanced.
    struct { qsizetype got, want; } cases[] = {
        {CountChar(QLatin1Char(';'), S("a;b;;c")), 3},
        {LastPos(S("ab"), S("abxab")), 4},
        {LastPos(S("aa"), S("aaa")), 2},
        {LastPos(S(""), S("abc")), 0},
        {LastPos(S("abcd"), S("abc")), 0},
        {LastPosUpTo(S("ab"), S("abxab"), 4), 1},
        {LastPosUpTo(S("ab"), S("abxab"), 5), 4},
        {LastPosUpTo(S("ab"), S("abxab"), 0), 0},
        {FindWhitespace(S("ab cd\tef"), 1, false), 3},
        {FindWhitespace(S("ab cd\tef"), 4, false), 6},
        {FindWhitespace(S("ab cd\tef"), 5, true), 3},
        {FindWhitespace(S("ab cd\tef"), 99, true), 6},
        {FindWhitespace(S("abc"), 1, false), 0},
        {SkipWhitespace(S("  x"), 1, false), 3},
        {SkipWhitespace(S("   "), 1, false), 0},
        {SkipWhitespace(S("x  "), 3, true), 1},
        {SkipWhitespace(S("x  "), 9, true), 1},
        {SkipWhitespace(S("   "), 3, true), 0},
        {FindClosingBracket(S("f(a(b)c)d"), 2, QLatin1Char('('), QLatin1Char(')')), 8},
        {FindClosingBracket(S("f(a(b)c"), 2, QLatin1Char('('), QLatin1Char(')')), 0},
        {FindClosingBracket(S("f("), 2, QLatin1Char('('), QLatin1Char(')')), 0},
    };
    int row = 0;
    for (const auto &c : cases) {
        EXPECT_EQ(c.got, c.want) << "row " << row;
        ++row;
    }
}

TEST(StringFuncs, FindFirstOf)
{
    QString found = S("untouched");
    qsizetype pos = -5;
    // The words match without regard to case. "from" and "fro" both start at 10, and the one
    // earlier in the array wins.
    EXPECT_TRUE(FindFirstOf(S("select a FROM t where x"), {S("where"), S("from"), S("fro")}, 1, found, pos));
    EXPECT_EQ(pos, 10);
    EXPECT_EQ(found, S("from"));  // first in array order at the smallest position, as given
    EXPECT_TRUE(FindFirstOf(S("select a FROM t where x"), {S("where"), S("from")}, 11, found, pos));
    EXPECT_EQ(pos, 17);
    EXPECT_EQ(found, S("where"));
    found = S("untouched");
    // On failure it returns false, sets pos to one past the end (length 3 gives 4), and leaves
    // found alone. An empty word never matches.
    EXPECT_FALSE(FindFirstOf(S("abc"), {S("x"), S("")}, 1, found, pos));
    EXPECT_EQ(pos, 4);
    EXPECT_EQ(found, S("untouched"));
}

TEST(StringFuncs, FindFirstWordFlagMatrix)
{
    struct Case {
        QStringList words;
        const char *text;
        qsizetype start;
        int flags;
        qsizetype pos;
        const char *word;
    } cases[] = {
        {{S("FROM"), S("WHERE")}, "select a from t where x", 1, fwIgnoreCase | fwWhitespaceBound, 10, "FROM"},
        {{S("from")}, "xfrom y from z", 1, fwWhitespaceBound, 9, "from"},
        {{S("from")}, "SELECT FROM", 1, 0, 0, nullptr},
        {{S("from")}, "SELECT FROM", 1, fwIgnoreCase, 8, "from"},
        {{S("from")}, "from x", 1, fwWhitespaceBound, 1, "from"},  // the text's start is a boundary
        {{S("a")}, "a b a", 5, fwBackwards, 5, "a"},
        {{S("a")}, "a b a", 4, fwBackwards, 1, "a"},
        {{S("ab")}, "ab xab", 6, fwBackwards | fwWhitespaceBound, 1, "ab"},
        {{S("x")}, "a+x-b", 1, fwWhitespaceBound, 0, nullptr},
        {{S("x")}, "a+x-b", 1, fwOperatorBound, 3, "x"},
        {{S("x")}, "a+x-b", 1, fwWhitespaceBound | fwOperatorBound, 3, "x"},
        {{S("x")}, "f(x,y) x", 1, fwOperatorBound, 8, "x"},
        {{S("x")}, "f(x,y) x", 1, fwPunctuationBound, 3, "x"},
        {{S("x")}, "f(x,y) x", 1, fwPunctuationBound | fwWhitespaceBound, 3, "x"},  // highest flag decides
        {{S("x")}, "{x}", 1, fwOperatorBound, 0, nullptr},
        {{S("ab"), S("abc")}, "x abc", 1, 0, 3, "ab"},  // same position: list order
        {{S("abc"), S("ab")}, "x abc", 1, 0, 3, "abc"},
        {{S("zz"), S("a"), S("b")}, "cba", 1, 0, 2, "b"},  // a word not found takes no part
        {{S("zz"), S("b"), S("a")}, "cba", 3, fwBackwards, 3, "a"},
        {{S("b"), S("a")}, "ab ab", 4, 0, 4, "a"},
        {{S("")}, "abc", 1, 0, 0, nullptr},
    };
    int row = 0;
    for (const Case &c : cases) {
        QString found = S("untouched");
        EXPECT_EQ(FindFirstWord(c.words, S(c.text), c.start, c.flags, found), c.pos) << "row " << row;
        EXPECT_EQ(found, c.word ? S(c.word) : S("untouched")) << "row " << row;
        QString foundOf;
        FindFirstWordOf(c.words, S(c.text), c.start, c.flags, foundOf);
        EXPECT_EQ(foundOf, c.word ? S(c.word) : QString()) << "row " << row;
        ++row;
    }
}

TEST(StringFuncs, RegularExpressions)
{
    EXPECT_EQ(RegExPos(S("B+"), S("aabbb")), 3);  // case-insensitive
    // The search begins at position 3, so the first "b" at 2 is passed over and the one at 4 is
    // found.
    EXPECT_EQ(RegExPosFrom(S("b"), S("abab"), 3), 4);
    EXPECT_EQ(RegExPosFrom(S("aa"), S("aaa"), 2), 0);  // matches run from the text's beginning
    EXPECT_EQ(RegExPosFrom(S("x"), S("abc"), 1), 0);
    // The first match at or after the start is found, then the second text after it, also without
    // regard to case. From 1 the match is "12" and "x" is at 7; from 8 it is "34" and "X" is at
    // 12.
    EXPECT_EQ(PosAfterRegExMatch(S("[0-9]+"), S("x"), S("ab 12 x 34 X"), 1), 7);
    EXPECT_EQ(PosAfterRegExMatch(S("[0-9]+"), S("x"), S("ab 12 x 34 X"), 8), 12);
    EXPECT_EQ(PosAfterRegExMatch(S("q"), S("x"), S("ab x"), 1), 0);
    EXPECT_THROW(RegExPos(S("(ab"), S("ab")), Exception);
    EXPECT_THROW(RegExPos(S("(ab"), S("ab")), Exception);  // an invalid pattern is never kept
    EXPECT_THROW(PosAfterRegExMatch(S("[a"), S("a"), S("a"), 1), Exception);
}

TEST(StringFuncs, SplitAndJoin)
{
    struct Case {
        const char *text;
        const char *separator;
        bool trim, upper, dropEmpty;
        QStringList want;
    } cases[] = {
        {"a, b,,c", ",", true, false, true, {S("a"), S("b"), S("c")}},
        {"a, b,,c", ",", true, false, false, {S("a"), S("b"), S(""), S("c")}},
        {"a, b,,c", ",", false, true, false, {S("A"), S(" B"), S(""), S("C")}},
        {"a, ,c", ",", false, false, true, {S("a"), S("c")}},  // empty after trimming, even untrimmed
        {"a,b,", ",", false, false, false, {S("a"), S("b")}},  // a final break adds no item
        {"a;b\r\nc\rd\ne", ";", false, false, false, {S("a"), S("b"), S("c"), S("d"), S("e")}},
        {"aXXbxxc", "XX", false, false, false, {S("a"), S("bxxc")}},  // case-sensitive separator
        {"", ",", false, false, false, {}},
        {"a,b", "", false, false, false, {S("a,b")}},
    };
    int row = 0;
    for (const Case &c : cases) {
        QStringList list = {S("old")};
        SplitToList(S(c.text), list, S(c.separator), c.trim, c.upper, c.dropEmpty);
        EXPECT_EQ(list, c.want) << "row " << row;
        ++row;
    }

    // With quoting on, each item is put in single quotes with inner quotes doubled, and an empty
    // list gives a lone pair of quotes.
    EXPECT_EQ(JoinList({}, S(","), true), S("''"));
    EXPECT_EQ(JoinList({}, S(","), false), S(""));
    EXPECT_EQ(JoinList({S("a"), S("it's")}, S(", "), true), S("'a', 'it''s'"));
    EXPECT_EQ(JoinList({S("a"), S("b"), S("")}, S(";"), false), S("a;b;"));

    QString after = S("x"), before = S("x");
    // The split is at the first separator only. When no separator is found, before gets the whole
    // text and after is cleared.
    SplitAtSeparator(S("a==b==c"), S("=="), after, before);
    EXPECT_EQ(before, S("a"));
    EXPECT_EQ(after, S("b==c"));
    SplitAtSeparator(S("abc"), S("="), after, before);
    EXPECT_EQ(before, S("abc"));
    EXPECT_EQ(after, S(""));

    QStringList lines = {S(" a "), S("\tb")};
    TrimAllLines(lines);
    EXPECT_EQ(lines, QStringList({S("a"), S("b")}));
}

TEST(StringFuncs, NameValueLists)
{
    // FindNameValue returns the 0-based index of the first item whose trimmed name matches without
    // regard to case. The value is everything after the first '=', untrimmed, so " user = x=y"
    // gives " x=y".
    QStringList list = {S("x"), S("other=1"), S(" user = x=y"), S("USER=second")};
    QString value = S("untouched");
    EXPECT_EQ(FindNameValue(list, S("USER"), value), 2);
    EXPECT_EQ(value, S(" x=y"));
    value = S("untouched");
    EXPECT_EQ(FindNameValue(list, S("x"), value), -1);  // an item without "=" has no name
    EXPECT_EQ(value, S("untouched"));

    // The matched item is rewritten whole with the new spelling of the name, so " user = x=y"
    // becomes "User=new". A name that is not there is appended.
    SetNameValue(list, S("User"), S("new"));
    EXPECT_EQ(list.at(2), S("User=new"));
    EXPECT_EQ(list.size(), 4);
    SetNameValue(list, S("Port"), S("3050"));
    EXPECT_EQ(list.size(), 5);
    EXPECT_EQ(list.last(), S("Port=3050"));

    QString item = S("untouched");
    // Both sides are trimmed and upper-cased before comparing. item receives that normalized form
    // of the match, not the original " abc ".
    EXPECT_EQ(IndexOfTrimUpperEx({S(" x "), S(" abc "), S("ABC")}, S("Abc "), item), 1);
    EXPECT_EQ(item, S("ABC"));
    item = S("untouched");
    EXPECT_EQ(IndexOfTrimUpperEx({S("\xC3\xA9")}, S("\xC3\x89"), item), -1);  // é and É differ
    EXPECT_EQ(item, S("untouched"));
    EXPECT_EQ(IndexOfTrimUpper({S("a"), S(" b")}, S("B")), 1);
}

TEST(StringFuncs, CommandLineNameValue)
{
    // Names match without regard to case, the first matching argument wins, and surrounding double
    // quotes are removed from the value.
    SetCommandLine({S("prog"), S("PATH=\"c:\\x y\""), S("path=second"), S(" mode = a=b")});
    QString value = S("untouched");
    EXPECT_TRUE(GetCmdLineNameValue(S("path"), value));
    EXPECT_EQ(value, S("c:\\x y"));
    EXPECT_FALSE(GetCmdLineNameValue(S("mode"), value));  // "MODE =" is not "MODE="
    EXPECT_EQ(value, S("c:\\x y"));
    EXPECT_FALSE(GetCmdLineNameValue(S("prog"), value));  // argument 0 is never searched
    EXPECT_EQ(GetCmdLineNameValueDef(S("missing"), S("def")), S("def"));
    // A blank before the name is allowed, and the value is everything after the first '='.
    SetCommandLine({S("prog"), S(" Mode=a=b")});
    EXPECT_EQ(GetCmdLineNameValueDef(S("mode"), S("def")), S("a=b"));
    SetCommandLine({});
}

TEST(StringFuncs, PublishedConstants)
{
    // Checks the table sizes and a few entries. Every VAT pattern must compile, and the first one
    // matches without regard to case at position 8 of the sample text.
    EXPECT_EQ(AccentedLetters.size(), 22);
    ASSERT_EQ(AccentedLettersCp852.size(), 22);
    EXPECT_EQ(AccentedLettersCp852.at(1), QChar(0x00B5));   // Á = 0xB5
    EXPECT_EQ(AccentedLettersCp852.at(10), QChar(0x2039));  // ô takes ő's 0x8B
    EXPECT_EQ(AccentedLettersCp852.at(16), QChar(0x0081));  // ü = 0x81, undefined in 1250
    EXPECT_EQ(SeparatorTable.size(), 9);
    EXPECT_EQ(HungarianCollationOrder.indexOf(QLatin1Char('X')) + 1, HungarianCollationOrder.indexOf(QLatin1Char('Y')));
    ASSERT_EQ(VatNumberPatterns.size(), 27);
    for (const QString &pattern : VatNumberPatterns)
        EXPECT_TRUE(QRegularExpression(pattern).isValid()) << pattern.toStdString();
    EXPECT_EQ(RegExPos(VatNumberPatterns.first(), S("adosz: hu 12345678")), 8);
}
