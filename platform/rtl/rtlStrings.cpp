/*
 * Implements the platform's text helpers on QString: 1-based positions, trimming of control
 * characters and space, comparison after folding only ASCII letters, and the string list's line
 * rules. The case functions map each UTF-16 unit to exactly one unit.
 */
#include "platform/rtl/rtlStrings.h"

QString Trim(const QString &text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && text[b].unicode() <= 0x20)
        ++b;
    while (e > b && text[e - 1].unicode() <= 0x20)
        --e;
    // When nothing is trimmed, the text itself is returned.
    return (b == 0 && e == text.size()) ? text : text.mid(b, e - b);
}

QString TrimLeft(const QString &text)
{
    qsizetype b = 0;
    while (b < text.size() && text[b].unicode() <= 0x20)
        ++b;
    return text.mid(b);
}

QString TrimRight(const QString &text)
{
    qsizetype e = text.size();
    while (e > 0 && text[e - 1].unicode() <= 0x20)
        --e;
    return text.left(e);
}

QChar UpCaseAscii(QChar c)
{
    const char16_t u = c.unicode();
    // For example, 'a' (0x61) minus 32 is 'A' (0x41). Other characters, accented letters included,
    // are returned unchanged.
    return (u >= u'a' && u <= u'z') ? QChar(char16_t(u - 32)) : c;
}

QString UpperCaseAscii(const QString &text)
{
    QString result = text;
    for (QChar &c : result) {
        const char16_t u = c.unicode();
        if (u >= u'a' && u <= u'z')
            c = QChar(char16_t(u - 32));
    }
    return result;
}

QString LowerCaseAscii(const QString &text)
{
    QString result = text;
    for (QChar &c : result) {
        const char16_t u = c.unicode();
        if (u >= u'A' && u <= u'Z')
            c = QChar(char16_t(u + 32));
    }
    return result;
}

int CompareText(const QString &a, const QString &b)
{
    const qsizetype n = qMin(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = UpCaseAscii(a[i]).unicode();
        const char16_t y = UpCaseAscii(b[i]).unicode();
        // Compares the units after folding. For example, "abc" against "ABCD" matches for three
        // units and then the shorter one sorts first (-1). '_' (0x5F) sorts after every letter
        // because letters fold to 0x41 to 0x5A.
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool SameText(const QString &a, const QString &b)
{
    // The length check decides unequal lengths without comparing any units.
    return a.size() == b.size() && CompareText(a, b) == 0;
}

bool StartsText(const QString &prefix, const QString &text)
{
    return prefix.size() <= text.size() && SameText(prefix, text.left(prefix.size()));
}

qsizetype Pos(const QString &sub, const QString &text, qsizetype offset)
{
    if (sub.isEmpty() || offset < 1 || offset > text.size())
        return 0;
    // indexOf gives -1 when it finds nothing, so adding 1 gives 0. For example, Pos("b", "abc") is
    // 1 + 1 = 2.
    return text.indexOf(sub, offset - 1, Qt::CaseSensitive) + 1;
}

QString Copy(const QString &text, qsizetype index, qsizetype count)
{
    if (index < 1)
        index = 1;
    if (count <= 0 || index > text.size())
        return QString();
    // For example, Copy("hello", 0, 2) starts at 1 and gives "he"; mid cuts a count that runs past
    // the end.
    return text.mid(index - 1, count);
}

QStringList SplitListText(const QString &text)
{
    QStringList lines;
    const qsizetype n = text.size();
    qsizetype start = 0, i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines << text.mid(start, i - start);
            // The LF of a CR LF pair is skipped, so the pair ends just one line. For example,
            // "a\r\n\nb" gives "a", "" and "b".
            if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
                ++i;
            start = ++i;
        } else {
            ++i;
        }
    }
    // A final line without a break is kept, but a trailing break adds no empty item.
    if (start < n)
        lines << text.mid(start);
    return lines;
}

QString JoinListText(const QStringList &lines, const QString &lineBreak)
{
    QString text;
    for (const QString &line : lines) {
        text += line;
        text += lineBreak;
    }
    return text;
}

QString UpperCaseUnits(const QString &text)
{
    QString result = text;
    for (QChar &c : result)
        c = c.toUpper();
    return result;
}
