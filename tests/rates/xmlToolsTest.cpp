/*
 * Checks the XML value converters, element and attribute reading, the guarded reader that parses
 * in slices, and the rate source address settings. The converters return zero for anything that
 * does not parse instead of throwing, and they leave the process-wide format settings as they
 * found them. The address setters accept only a bare http or https scheme with a host and an
 * optional port. They trim blanks and a trailing slash, keep the old value on refusal, and go back
 * to the built-in address when given an empty text.
 */
#include "rates/RateSourceAddresses.h"
#include "rates/XMLTools.h"

#include "platform/net/netXmlGuard.h"
#include "platform/rtl/rtlClock.h"

#include "tests/rates/ratesTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Wraps UTF-8 source text in a string variant, so each case below states its input in one short
// call.
TVariant S(const char *text) { return TVariant::FromString(QString::fromUtf8(text)); }

TEST(XMLToolsTest, ConvertersGiveZeroForWhatDoesNotParse)
{
    EXPECT_EQ(XmlValueToDate(S("2026-01-05"), QStringLiteral("yyyy-mm-dd")), EncodeDate(2026, 1, 5));
    // A wrong separator, an impossible day such as 30 February, and a null value all give 0.0, the
    // same as the date zero, so callers must treat 0.0 as "no date".
    EXPECT_EQ(XmlValueToDate(S("2026.01.05"), QStringLiteral("yyyy-mm-dd")), 0.0);
    EXPECT_EQ(XmlValueToDate(S("2026-02-30"), QStringLiteral("yyyy-mm-dd")), 0.0);
    EXPECT_EQ(XmlValueToDate(TVariant::Null(), QStringLiteral("yyyy-mm-dd")), 0.0);
    {
        // Month and day alone fall in the current year.
        TFixedClock clock(EncodeDate(2026, 9, 18) + 0.5);
        // The guard installs the fixed clock for this block only, so a bare month and day takes
        // its year from 2026-09-18 rather than from today.
        TClockGuard pinned(clock);
        EXPECT_EQ(XmlValueToDate(S("01-05"), QStringLiteral("yyyy-mm-dd")), EncodeDate(2026, 1, 5));
    }

    EXPECT_EQ(XmlValueToInteger(S("100")), 100);
    // The whole text must be an integer: "1x" gives 0, not the leading 1.
    EXPECT_EQ(XmlValueToInteger(S("1x")), 0);
    EXPECT_EQ(XmlValueToInteger(TVariant::Null()), 0);

    // Here the decimal separator is a comma and there is no thousand separator. "245,50" gives
    // 245.5, and trailing zeros as in "363,47000" still parse. A point, a blank group separator or
    // NaN makes the whole value 0.0.
    EXPECT_EQ(XmlValueToFloatSep(S("245,50"), QChar(), QLatin1Char(',')), 245.5);
    EXPECT_EQ(XmlValueToFloatSep(S("363,47000"), QChar(u'\0'), QLatin1Char(',')), 363.47);
    EXPECT_EQ(XmlValueToFloatSep(S("245.50"), QChar(), QLatin1Char(',')), 0.0);
    EXPECT_EQ(XmlValueToFloatSep(S("1 245,50"), QChar(), QLatin1Char(',')), 0.0);
    EXPECT_EQ(XmlValueToFloatSep(S("NaN"), QChar(), QLatin1Char(',')), 0.0);
    EXPECT_EQ(XmlValueToFloatSep(TVariant::Null(), QChar(), QLatin1Char(',')), 0.0);

    TFormatSettingsGuard guard(WizardFormat());
    EXPECT_EQ(XmlValueToFloat(S("1.0856")), 1.0856);
    EXPECT_EQ(XmlValueToFloat(S("1,0856")), 0.0);
    EXPECT_EQ(XmlValueToFloat(S("inf")), 0.0);
}

TEST(XMLToolsTest, ProcessWideSettingsStayAsTheyWere)
{
    TFormatSettingsGuard guard(WizardFormat());
    XmlValueToDate(S("2026-01-05"), QStringLiteral("yyyy-mm-dd"));
    XmlValueToDate(S("bad"), QStringLiteral("yyyy-mm-dd"));
    XmlValueToFloatSep(S("245,50"), QLatin1Char(' '), QLatin1Char(','));
    EXPECT_EQ(FormatSettings.ShortDateFormat, QStringLiteral("yyyy.MM.dd"));
    EXPECT_EQ(FormatSettings.DateSeparator, QLatin1Char('.'));
    EXPECT_EQ(FormatSettings.DecimalSeparator, QLatin1Char('.'));
    EXPECT_EQ(FormatSettings.ThousandSeparator, QLatin1Char(','));
}

TEST(XMLToolsTest, NodeValues)
{
    const QDomDocument doc = LoadXmlDocument(QStringLiteral("<r><a unit=\"1\">7,5</a><b/><c><d/></c></r>"));
    const QDomElement root = doc.documentElement();
    // Element text comes back unconverted, with "7,5" kept as a string for the caller to parse.
    EXPECT_EQ(XmlNodeValue(root.firstChildElement("a")).AsString(), QStringLiteral("7,5"));
    // An empty element and an element holding only child elements both give null rather than an
    // empty string. A missing attribute is null as well.
    EXPECT_TRUE(XmlNodeValue(root.firstChildElement("b")).IsNull());
    EXPECT_TRUE(XmlNodeValue(root.firstChildElement("c")).IsNull());
    EXPECT_EQ(XmlAttributeValue(root.firstChildElement("a"), "unit").AsString(), QStringLiteral("1"));
    EXPECT_TRUE(XmlAttributeValue(root.firstChildElement("a"), "curr").IsNull());
    // An unclosed document throws EDOMParseError instead of returning an empty document.
    EXPECT_THROW(LoadXmlDocument(QStringLiteral("<r>")), EDOMParseError);
}

// The guarded reader hands a long document to the parser in slices: a character
// cut at a slice's end, in bytes or in a text, still reads whole.
TEST(XMLToolsTest, LongDocumentsReadWholeAcrossSlices)
{
    const QString wide = QString::fromUtf8("é\U0001F600");  // two UTF-8 bytes; a surrogate pair
    for (int shift = 0; shift < 8; ++shift) {
        SCOPED_TRACE(shift);
        // The text of b starts at character 65529 + shift (6 for "<r><a>", the filler, then 7 for
        // "</a><b>"). Over the eight rounds, offset 65536 therefore falls on each of its first
        // eight characters and, since everything before is ASCII, on the same byte offsets.
        const QString filler = QString(64 * 1024 - 20 + shift, QLatin1Char('x'));
        const QString document = QStringLiteral("<r><a>%1</a><b>%2</b><c v=\"%2\"/></r>").arg(filler, wide.repeated(3));
        for (bool asText : {true, false}) {
            std::unique_ptr<TXmlGuardedReader> r = asText ? std::make_unique<TXmlGuardedReader>(document, false)
                                                          : std::make_unique<TXmlGuardedReader>(document.toUtf8(), false);
            // The first NextChild lands on the root and the second on a. Each later call moves to
            // the next sibling.
            ASSERT_TRUE(r->NextChild());
            ASSERT_TRUE(r->NextChild());
            EXPECT_EQ(r->ReadElementText(false), filler);
            ASSERT_TRUE(r->NextChild());
            EXPECT_EQ(r->ReadElementText(false), wide.repeated(3)) << asText;
            ASSERT_TRUE(r->NextChild());
            EXPECT_EQ(r->Attribute(u"v"), wide.repeated(3)) << asText;
            // Reading to the end must find no error, which proves that no slice boundary broke a
            // character or a tag.
            r->ReadToEnd();
            EXPECT_FALSE(r->HasError()) << r->ErrorText().toStdString();
        }
    }
    // A text is read as it is, whatever encoding its declaration names.
    TXmlGuardedReader declared(QString::fromUtf8("<?xml version=\"1.0\" encoding=\"utf-16\"?><r>é</r>"), false);
    ASSERT_TRUE(declared.NextChild());
    EXPECT_EQ(declared.ReadElementText(false), QString::fromUtf8("é"));
    // The end of the document is still the end: a cut-off document is an error.
    TXmlGuardedReader cut(QByteArray("<r><a>").append(QByteArray(200 * 1024, 'x')), false);
    cut.ReadToEnd();
    EXPECT_TRUE(cut.HasError());
    EXPECT_TRUE(cut.ErrorText().startsWith(QStringLiteral("Premature end of document."))) << cut.ErrorText().toStdString();
}

TEST(RateSourceAddressesTest, BuiltInOverriddenAndRefused)
{
    // Reset first so that an override left by another test cannot change the built-in values
    // checked here.
    ResetRateSourceAddresses();
    EXPECT_EQ(MNBServiceBase(), QStringLiteral("http://www.mnb.hu"));
    EXPECT_EQ(ECBRatesBase(), QStringLiteral("https://www.ecb.europa.eu"));
    EXPECT_EQ(ECBDataServiceBase(), QStringLiteral("https://data-api.ecb.europa.eu"));

    // Surrounding blanks and a trailing slash are stripped before the address is stored.
    EXPECT_TRUE(SetECBRatesBase(QStringLiteral(" http://127.0.0.1:8080/ ")));
    EXPECT_EQ(ECBRatesBase(), QStringLiteral("http://127.0.0.1:8080"));
    // A non-web scheme, a path, a query, user information or a missing scheme is refused, and each
    // refusal keeps the address set before it.
    for (const char *bad : {"file:///tmp", "ftp://host", "https://host/path", "https://host?x=1", "https://user:pw@host", "host"}) {
        EXPECT_FALSE(SetECBRatesBase(QString::fromLatin1(bad))) << bad;
        EXPECT_EQ(ECBRatesBase(), QStringLiteral("http://127.0.0.1:8080"));
    }
    // An empty address counts as accepted and restores the built-in one.
    EXPECT_TRUE(SetECBRatesBase(QString()));
    EXPECT_EQ(ECBRatesBase(), QStringLiteral("https://www.ecb.europa.eu"));
    // Leaves the addresses built-in for the tests that run after this one.
    ResetRateSourceAddresses();
}

} // namespace
