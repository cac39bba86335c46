#include "rates/RateSourceAddresses.h"
#include "rates/XMLTools.h"

#include "platform/rtl/rtlClock.h"

#include "tests/rates/ratesTestSupport.h"

#include <gtest/gtest.h>

namespace {

TVariant S(const char *text) { return TVariant::FromString(QString::fromUtf8(text)); }

TEST(XMLToolsTest, ConvertersGiveZeroForWhatDoesNotParse)
{
    EXPECT_EQ(XmlValueToDate(S("2026-01-05"), QStringLiteral("yyyy-mm-dd")), EncodeDate(2026, 1, 5));
    EXPECT_EQ(XmlValueToDate(S("2026.01.05"), QStringLiteral("yyyy-mm-dd")), 0.0);
    EXPECT_EQ(XmlValueToDate(S("2026-02-30"), QStringLiteral("yyyy-mm-dd")), 0.0);
    EXPECT_EQ(XmlValueToDate(TVariant::Null(), QStringLiteral("yyyy-mm-dd")), 0.0);
    {
        // Month and day alone fall in the current year.
        TFixedClock clock(EncodeDate(2026, 9, 18) + 0.5);
        TClockGuard pinned(clock);
        EXPECT_EQ(XmlValueToDate(S("01-05"), QStringLiteral("yyyy-mm-dd")), EncodeDate(2026, 1, 5));
    }

    EXPECT_EQ(XmlValueToInteger(S("100")), 100);
    EXPECT_EQ(XmlValueToInteger(S("1x")), 0);
    EXPECT_EQ(XmlValueToInteger(TVariant::Null()), 0);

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
    EXPECT_EQ(XmlNodeValue(root.firstChildElement("a")).AsString(), QStringLiteral("7,5"));
    EXPECT_TRUE(XmlNodeValue(root.firstChildElement("b")).IsNull());
    EXPECT_TRUE(XmlNodeValue(root.firstChildElement("c")).IsNull());
    EXPECT_EQ(XmlAttributeValue(root.firstChildElement("a"), "unit").AsString(), QStringLiteral("1"));
    EXPECT_TRUE(XmlAttributeValue(root.firstChildElement("a"), "curr").IsNull());
    EXPECT_THROW(LoadXmlDocument(QStringLiteral("<r>")), EDOMParseError);
}

TEST(RateSourceAddressesTest, BuiltInOverriddenAndRefused)
{
    ResetRateSourceAddresses();
    EXPECT_EQ(MNBServiceBase(), QStringLiteral("http://www.mnb.hu"));
    EXPECT_EQ(ECBRatesBase(), QStringLiteral("https://www.ecb.europa.eu"));
    EXPECT_EQ(ECBDataServiceBase(), QStringLiteral("https://data-api.ecb.europa.eu"));

    EXPECT_TRUE(SetECBRatesBase(QStringLiteral(" http://127.0.0.1:8080/ ")));
    EXPECT_EQ(ECBRatesBase(), QStringLiteral("http://127.0.0.1:8080"));
    for (const char *bad : {"file:///tmp", "ftp://host", "https://host/path", "https://host?x=1", "https://user:pw@host", "host"}) {
        EXPECT_FALSE(SetECBRatesBase(QString::fromLatin1(bad))) << bad;
        EXPECT_EQ(ECBRatesBase(), QStringLiteral("http://127.0.0.1:8080"));
    }
    EXPECT_TRUE(SetECBRatesBase(QString()));
    EXPECT_EQ(ECBRatesBase(), QStringLiteral("https://www.ecb.europa.eu"));
    ResetRateSourceAddresses();
}

} // namespace
