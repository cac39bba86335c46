/*
 * Tests the routines that turn rate pages into tokens and read rows from them. Page lines are cut
 * into tag and text tokens, tags are reduced to their name, and chosen tags are dropped. A sample
 * of tokens with "{Field}" placeholders is then matched against windows of page tokens. Each
 * placeholder's text is checked and converted by its entry in a property list, and a matched
 * window becomes a row of code and prices. The MNB page error reader and property list are checked
 * at the end.
 */
#include "rates/HTMLFuncs.h"
#include "rates/MagyarNemzetiBank.h"
#include "rates/SampleFuncs.h"

#include "platform/rtl/rtlExceptions.h"
#include "tests/rates/ratesTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Builds a property list with one field whose type, decimals, separator and length range are the
// given ones. The name defaults to "{V}", and the tests look it up as "{v}", so the lookup ignores
// case.
TCurrencySamplePropertyList Properties(TCurrencySampleFieldType type, quint8 precision, QChar separator,
                                       quint16 minLength, quint16 maxLength, const QString &name = QStringLiteral("{V}"))
{
    TCurrencySamplePropertyList list;
    AddSampleProperty(list, name, type, precision, separator, minLength, maxLength);
    return list;
}

} // namespace

// A token starting at "<" runs up to and including ">", and text runs up to the next "<". With no
// ">", the token keeps its old value and only the leading "<" is cut from the text. With no "<"
// ahead, the token becomes empty and the text is left whole.
TEST(PageTokenTest, CutNextToken)
{
    struct Case
    {
        const char *text, *tokenIn, *token, *rest;
    } cases[] = {
        {"<td class=x>EUR</td>", "", "<td class=x>", "EUR</td>"},
        {"EUR</td>", "", "EUR", "</td>"},
        {"<td no end", "whole", "whole", "td no end"},  // no ">": the token keeps its value
        {"plain", "x", "", "plain"},
    };
    for (const Case &c : cases) {
        QString text = QString::fromUtf8(c.text);
        QString token = QString::fromUtf8(c.tokenIn);
        CutNextToken(text, token);
        EXPECT_EQ(token, QString::fromUtf8(c.token)) << c.text;
        EXPECT_EQ(text, QString::fromUtf8(c.rest)) << c.text;
    }
}

// Anything after the first blank or tab inside a tag is dropped, and so is a blank before ">".
// Case and a "/" are kept. Text that is not a tag is trimmed, line breaks included. Any token
// ending in ">" counts as a tag: "abc>" has its first character replaced by "<".
TEST(PageTokenTest, NormalizeAndRemoveTags)
{
    struct Case
    {
        const char *token, *normalized;
    } cases[] = {
        {"<td class=\"r\" id=5>", "<td>"},
        {"</TD >", "</TD>"},
        {"<br/>", "<br/>"},
        {"  EUR \r\n", "EUR"},
        {"abc>", "<bc>"},  // ends with ">": treated as a tag
        {"<tr\tstyle=x>", "<tr>"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NormalizeTag(QString::fromUtf8(c.token)), QString::fromUtf8(c.normalized)) << c.token;

    // Tag names are compared against the ";" list ignoring case, for opening and closing tags
    // alike. A tag that is not listed comes back unchanged.
    EXPECT_EQ(RemoveTags(QStringLiteral("<SPAN>"), QStringLiteral("span;div")), QString());
    EXPECT_EQ(RemoveTags(QStringLiteral("</Div>"), QStringLiteral("span;div")), QString());
    EXPECT_EQ(RemoveTags(QStringLiteral("<td>"), QStringLiteral("span;div")), QStringLiteral("<td>"));
}

// Each line is cut into tokens, one per line, and the span tags are dropped. "&nbsp;" stays a
// token of its own. "tail" is not kept because no "<" follows it, as in the "plain" case of
// CutNextToken.
TEST(PageTokenTest, HtmlToTokenLinesAndLineRoutines)
{
    QStringList lines = {QStringLiteral("<tr><td class=\"c\">EUR</td>"), QStringLiteral("<td>&nbsp;</td></tr>"),
                         QStringLiteral("<span>x</span>tail")};
    HtmlToTokenLines(lines, PageDropTags);
    EXPECT_EQ(lines, QStringList({"<tr>", "<td>", "EUR", "</td>", "<td>", "&nbsp;", "</td>", "</tr>", "x"}));

    // "&nbsp;" is removed in any case, and the line count stays the same.
    QStringList page = {QStringLiteral("a&NBSP;b&nbsp;"), QStringLiteral("c")};
    RemoveNbsp(page);
    EXPECT_EQ(page, QStringList({"ab", "c"}));

    // The prefix is compared with case. The result is the first matching index, or -1.
    const QStringList source = {QStringLiteral("x"), QStringLiteral("data[1]='a'"), QStringLiteral("y")};
    EXPECT_EQ(FindLineStartingWith(source, QStringLiteral("data[1]=")), 1);
    EXPECT_EQ(FindLineStartingWith(source, QStringLiteral("Data")), -1);
    // The old content of the target is replaced. Copying starts at index 1, and the count of 30
    // stops at the end of the source, so two lines are copied.
    QStringList copy = {QStringLiteral("old")};
    CopyLines(source, copy, 1, 30);
    EXPECT_EQ(copy, QStringList({"data[1]='a'", "y"}));
}

// Each case is checked against the format's separator, the field's decimals and its length range.
// MinLength 0 lets text that does not convert pass, as long as it fits MaxLength.
TEST(SampleTest, ValidateSampleValue)
{
    TFormatSettingsGuard format(WizardFormat());
    const auto price = Properties(cftDouble, 2, QLatin1Char(','), 1, 7);
    const auto loose = Properties(cftDouble, 2, QLatin1Char(','), 0, 6);
    const auto integer = Properties(cftInteger, 0, QChar(), 1, 4);
    const auto code = Properties(cftString, 0, QChar(), 3, 3);
    const auto date = Properties(cftDate, 0, QLatin1Char('-'), 10, 10);
    const auto time = Properties(cftTime, 0, QLatin1Char(':'), 4, 8);
    struct Case
    {
        const TCurrencySamplePropertyList *properties;
        const char *value;
        bool valid;
    } cases[] = {
        {&price, "385,12", true},
        {&price, "385,123", false},  // three decimals though 7 characters are allowed
        {&price, "385.12", false},
        {&price, "", false},
        {&loose, "", true},          // MinLength 0 lets text that does not convert pass
        {&loose, "n/a", true},
        {&loose, "1234567", false},  // too long
        {&integer, "100", true},
        {&integer, "12345", false},
        {&integer, "1,5", false},
        {&code, "EUR", true},
        {&code, " EUR", false},
        {&date, "2026-01-05", true},
        {&date, "2026.01.05", false},
        {&time, "9:05", true},
        {&time, "9.05", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ValidateSampleValue(QStringLiteral("{v}"), QString::fromUtf8(c.value), *c.properties), c.valid)
            << c.value;
    // A name with no property in the list never validates.
    EXPECT_FALSE(ValidateSampleValue(QStringLiteral("{Other}"), QStringLiteral("EUR"), code));
    EXPECT_EQ(FormatSettings.DecimalSeparator, QLatin1Char('.'));  // the process-wide settings stay
}

// The kind of variant depends on the field type and on whether the text converts. A double field
// with MinLength 0 turns "n/a" into Currency 0, and "2,5" into Double 2.5. An integer that does
// not convert, or an unknown field name, leaves the variant empty. A date that does not convert
// leaves a Byte.
TEST(SampleTest, SampleValueToVariantKinds)
{
    TFormatSettingsGuard format(WizardFormat());
    TVariant v;
    SampleValueToVariant(QStringLiteral("{V}"), QStringLiteral("n/a"), Properties(cftDouble, 2, QLatin1Char(','), 0, 6), v);
    EXPECT_EQ(v.VarType(), TVarType::Currency);
    EXPECT_EQ(v.AsDouble(), 0);
    SampleValueToVariant(QStringLiteral("{V}"), QStringLiteral("2,5"), Properties(cftDouble, 2, QLatin1Char(','), 0, 6), v);
    EXPECT_EQ(v.VarType(), TVarType::Double);
    EXPECT_EQ(v.AsDouble(), 2.5);
    SampleValueToVariant(QStringLiteral("{V}"), QStringLiteral("x"), Properties(cftInteger, 0, QChar(), 1, 4), v);
    EXPECT_TRUE(v.IsEmpty());
    SampleValueToVariant(QStringLiteral("{V}"), QStringLiteral("x"), Properties(cftDate, 0, QLatin1Char('.'), 10, 10), v);
    EXPECT_EQ(v.VarType(), TVarType::Byte);
    SampleValueToVariant(QStringLiteral("{V}"), QStringLiteral("2026.01.05"), Properties(cftDate, 0, QLatin1Char('.'), 10, 10), v);
    EXPECT_EQ(v.AsDate(), EncodeDate(2026, 1, 5));
    SampleValueToVariant(QStringLiteral("{W}"), QStringLiteral("1"), Properties(cftInteger, 0, QChar(), 1, 4), v);
    EXPECT_TRUE(v.IsEmpty());
}

// The sample's tags must match the page's tags with case, and the value must pass its property. A
// page token "<td" without its ">" still matches "<td>". A page shorter than the sample, an empty
// property list or a null page never match.
TEST(SampleTest, MatchSample)
{
    const auto code = Properties(cftString, 0, QChar(), 3, 3, QStringLiteral("{CurrencyCode}"));
    const QStringList sample = {QStringLiteral("<td>"), QStringLiteral("{CurrencyCode}"), QStringLiteral("</td>")};
    const QStringList page = {QStringLiteral("<td>"), QStringLiteral("eur"), QStringLiteral("</td>")};
    EXPECT_TRUE(MatchSample(&page, &sample, &code));
    const QStringList upperTag = {QStringLiteral("<TD>"), QStringLiteral("eur"), QStringLiteral("</td>")};
    EXPECT_FALSE(MatchSample(&upperTag, &sample, &code));
    const QStringList shorter = {QStringLiteral("<td>"), QStringLiteral("eur")};
    EXPECT_FALSE(MatchSample(&shorter, &sample, &code));
    const QStringList halfTag = {QStringLiteral("<td"), QStringLiteral("eur"), QStringLiteral("</td>")};
    EXPECT_TRUE(MatchSample(&halfTag, &sample, &code));
    const QStringList longCode = {QStringLiteral("<td>"), QStringLiteral("euro"), QStringLiteral("</td>")};
    EXPECT_FALSE(MatchSample(&longCode, &sample, &code));
    const TCurrencySamplePropertyList none;
    EXPECT_FALSE(MatchSample(&page, &sample, &none));
    EXPECT_FALSE(MatchSample(nullptr, &sample, &code));
}

// Windows as long as the sample are slid over the page tokens, and the callback runs once for each
// window that matches.
TEST(SampleTest, SampleWindowsReadTheFirstRowAndNeverTheLastToken)
{
    TCurrencySamplePropertyList properties;
    AddSampleProperty(properties, QStringLiteral("{CurrencyCode}"), cftString, 0, QChar(), 3, 3);
    AddSampleProperty(properties, QStringLiteral("{CurrencyPrice}"), cftDouble, 2, QLatin1Char(','), 0, 6);
    const QStringList sample = SampleTokens(QStringLiteral("<td>{CurrencyCode}</td><td>{CurrencyPrice}</td>"));
    EXPECT_EQ(sample, QStringList({"<td>", "{CurrencyCode}", "</td>", "<td>", "{CurrencyPrice}", "</td>"}));

    // The second row of the page has no closing "</tr>", so its last "</td>" is the last token of
    // the whole page.
    const QStringList tokens = PageTokens({QStringLiteral("<TR><td>EUR</td><td>1,5</td></tr>"),
                                           QStringLiteral("<tr><td>USD</td><td>2</td>")},
                                          PageDropTags, true);
    QStringList codes;
    ScanSampleWindows(tokens, sample, properties, [&](const QStringList &window) {
        codes.append(ReadSampleRow(sample, window, properties).Code);
    });
    // The first row is read; the second ends with the page's last token and is not.
    EXPECT_EQ(codes, QStringList({"EUR"}));

    // "1x" passes the price property because MinLength is 0 and it fits six characters. Only
    // CheckSampleRowPrices refuses it. The code "eur" is read as "EUR".
    const QStringList garbage = {QStringLiteral("<td>"), QStringLiteral("eur"), QStringLiteral("</td>"),
                                 QStringLiteral("<td>"), QStringLiteral("1x"), QStringLiteral("</td>")};
    const TSampleRowValues row = ReadSampleRow(sample, garbage, properties);
    EXPECT_EQ(row.Code, QStringLiteral("EUR"));
    EXPECT_THROW(CheckSampleRowPrices(row), EConvertError);
}

// The text is cleared first, so a stale value never survives. With the error marker div present,
// the text of the first span after it is taken, and span tags match in any case. Without the
// marker, the result is empty.
TEST(MNBPageTest, GetMNBPageError)
{
    QString text = QStringLiteral("stale");
    GetMNBPageError({}, text);
    EXPECT_EQ(text, QString());
    GetMNBPageError({QStringLiteral("<div id=\"MNBRatesTable_Error_Main\">"),
                     QStringLiteral("<Span class=\"e\">Nincs adat</sPaN><span>other</span>")},
                    text);
    EXPECT_EQ(text, QStringLiteral("Nincs adat"));
    GetMNBPageError({QStringLiteral("<span>no marker</span>")}, text);
    EXPECT_EQ(text, QString());

    // The MNB list has four fields, and the price field is the last one. Its MinLength of 1 means
    // an empty price does not validate.
    TCurrencySamplePropertyList list;
    FillMNBSampleProperties(list);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[3]->FieldName, QStringLiteral("{CurrencyPrice}"));
    EXPECT_EQ(list[3]->MinLength, 1);
}
