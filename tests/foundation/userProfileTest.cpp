/*
 * Checks how a user profile store answers lookups from an XML document and from a fallback list of
 * "key=value" lines. The fixture loads the document and the list, then activates the store. The
 * tests follow a lookup through the firm's own group, then the default firm, then the list. They
 * also cover the firm id rule, that lookups leave the current firm and group untouched, that an
 * inactive store refuses lookups, and the typed reads of TUserSettings and TUserProfile.
 */
#include "foundation/qzUserProfile.h"

#include "platform/rtl/rtlExceptions.h"
#include "tests/support/zvQtPrinters.h"

#include <QDomDocument>

#include <gtest/gtest.h>

namespace {

// Default firm: default group and group "Print"; firm 12345678 overrides two values.
const char *const ProfileXml = R"(<Profile>
  <Other FirmID=""><Group GroupName=""><ProxyServerPort>1</ProxyServerPort></Group></Other>
  <FIRM>
    <Group GroupName=""><ProxyServerPort>8080</ProxyServerPort><ProxyServerEnable>true</ProxyServerEnable>
      <ProxyServerAddress>proxy.local</ProxyServerAddress></Group>
    <Group GroupName="Print"><Copies>2</Copies><Tray>upper</Tray></Group>
  </FIRM>
  <Firm FirmID="12345678">
    <Group GroupName="print"><Copies>5</Copies></Group>
    <Group GroupName=""><ProxyServerAddress>firm.proxy</ProxyServerAddress></Group>
  </Firm>
</Profile>)";

class UserProfileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A document that does not parse stops the fixture here, so the test body never runs
        // against a half-filled store.
        ASSERT_TRUE(static_cast<bool>(fDocument.setContent(QByteArray(ProfileXml))));
        fStore.SetRoot(fDocument.documentElement());
        // The list's group names match ignoring case: with group "Print" current,
        // DirectValue("Copies") finds "print\Copies=1" and returns "1".
        fStore.Values() = QStringList{QStringLiteral("ProxyServerPort=3128"), QStringLiteral("print\\Copies=1"),
                                      QStringLiteral("Print\\Margin=10"), QStringLiteral("ListOnly=yes")};
        // Activation comes last; without it every lookup throws "Not in active state", as
        // InactiveStoreRefusesLookUps shows.
        fStore.SetActive(true);
    }

    QDomDocument fDocument;
    TUserProfileStore fStore;
};

} // namespace

// Paths are "firm\group\key", and two backslashes name the empty group. For example,
// "12345678\Print\Margin" finds no Margin in the firm's "print" group or in FIRM's "Print" group,
// so it falls to the list's "Print\Margin=10".
TEST_F(UserProfileTest, FirmOverDefaultFirmOverTheList)
{
    const struct
    {
        const char *path;
        const char *value;
    } cases[] = {
        {"\\\\ProxyServerPort", "8080"},              // default firm's default group over the list
        {"ProxyServerPort", "8080"},                  // a bare key reads the same nodes
        {"ListOnly", "yes"},                          // only in the list
        {"Print\\Copies", "2"},                       // default firm's group
        {"Print\\Margin", "10"},                      // the list under the group's name
        {"12345678\\Print\\Copies", "5"},             // the firm's own group (names ignoring case)
        {"12345678\\Print\\Tray", "upper"},           // missing at the firm: the default firm's
        {"12345678\\Print\\Margin", "10"},            // missing in both documents: the list's
        {"12345678\\\\ProxyServerAddress", "firm.proxy"},
        {"12345678\\\\ProxyServerPort", "8080"},
        {"NoSuchGroup\\Copies", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fStore.FullValue(QString::fromUtf8(c.path)), QString::fromUtf8(c.value)) << c.path;
}

TEST_F(UserProfileTest, LookUpsLeaveFirmAndGroupAsTheyWere)
{
    fStore.SetFirmID(QStringLiteral("87654321"));
    fStore.SetGroupName(QStringLiteral("Print"));
    EXPECT_EQ(fStore.FullValue(QStringLiteral("12345678\\Print\\Copies")), QStringLiteral("5"));
    EXPECT_EQ(fStore.FirmID(), QStringLiteral("87654321"));
    EXPECT_EQ(fStore.GroupName(), QStringLiteral("Print"));

    // The group is set before the firm id fails: both are back afterwards.
    EXPECT_THROW(fStore.FullValue(QStringLiteral("bad\\Other\\Copies")), Exception);
    EXPECT_EQ(fStore.FirmID(), QStringLiteral("87654321"));
    EXPECT_EQ(fStore.GroupName(), QStringLiteral("Print"));

    // Direct values use the current group.
    EXPECT_EQ(fStore.DirectValue(QStringLiteral("Copies")), QStringLiteral("1"));
    // A leading backslash names the empty group, and the list has no ungrouped Copies, so the
    // result is an empty string.
    EXPECT_EQ(fStore.DirectValue(QStringLiteral("\\Copies")), QString());
}

// Eleven digits are cut to the first eight ("12345678901" gives "12345678"), and an empty text is
// stored. Seven digits, letters or a leading zero ("09999999") are refused with "Wrong FirmID".
TEST(UserProfileStoreTest, FirmIdRule)
{
    const struct
    {
        const char *text;
        const char *stored;  // nullptr: "Wrong FirmID"
    } cases[] = {
        {"12345678901", "12345678"}, {"10000000", "10000000"}, {"", ""},
        {"1234567", nullptr},        {"abcdefgh", nullptr},    {"09999999", nullptr},
    };
    for (const auto &c : cases) {
        TUserProfileStore store;
        // A valid id is stored first so the test can see that a refused text leaves it unchanged.
        store.SetFirmID(QStringLiteral("20000000"));
        try {
            store.SetFirmID(QString::fromUtf8(c.text));
            ASSERT_NE(c.stored, nullptr) << c.text;
            EXPECT_EQ(store.FirmID(), QString::fromUtf8(c.stored)) << c.text;
        } catch (const Exception &e) {
            EXPECT_EQ(c.stored, nullptr) << c.text;
            EXPECT_EQ(e.Message(), QStringLiteral("Wrong FirmID"));
            EXPECT_EQ(store.FirmID(), QStringLiteral("20000000"));
        }
    }
}

TEST_F(UserProfileTest, InactiveStoreRefusesLookUps)
{
    fStore.SetActive(false);
    try {
        fStore.FullValue(QStringLiteral("ProxyServerPort"));
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Not in active state"));
    }
}

TEST_F(UserProfileTest, TypedReadsAndSettings)
{
    // The port reads 8080 from the default firm's empty group, not 3128 from the list, because the
    // document wins over the list.
    TUserSettings settings(std::make_unique<TUserProfile>(&fStore));
    EXPECT_TRUE(settings.ProxyServerEnable());
    EXPECT_FALSE(settings.ProxyServerBasicAuthentication());  // empty: False
    EXPECT_EQ(settings.ProxyServerPort(), 8080);
    EXPECT_EQ(settings.ProxyServerAddress(), QStringLiteral("proxy.local"));
    EXPECT_EQ(settings.DefaultPrinterName(), QString());

    // An unknown key reads as 0 and as false instead of throwing.
    TUserProfileValue &value = settings.Profile().Value(QStringLiteral("NoSuchKey"));
    EXPECT_EQ(value.ValueAsInteger(), 0);
    EXPECT_FALSE(value.ValueAsBoolean());
    // SetKey points the same value object at another key; "yes" is not Boolean text, so the read
    // throws EConvertError.
    value.SetKey(QStringLiteral("ListOnly"));  // "yes" is no Boolean text
    EXPECT_THROW(value.ValueAsBoolean(), EConvertError);

    // The direct mode reads the list only.
    TUserProfile direct(&fStore, TUserProfileValueMode::Direct);
    EXPECT_EQ(direct.Value(QStringLiteral("ProxyServerPort")).ValueAsInteger(), 3128);
    // Both calls return the same object, so a reference kept from one Value call now reads the key
    // of the next.
    EXPECT_EQ(&direct.Value(QStringLiteral("a")), &direct.Value(QStringLiteral("b")));
    EXPECT_EQ(ReturnKindNames.size(), 11);
}
