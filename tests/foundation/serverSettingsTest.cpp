/*
 * Tests TqzDbServerSettings, which keeps two TFbConnectionCore records, one per server generation
 * (nfb25 and nfb40), and chooses one by FBPrior. The ServerSettingsTest fixture installs
 * TTableResolver through THostResolverGuard, so host lookups made by NewFBReplacePath come from a
 * fixed table and are counted. The tests cover defaults, setters writing both records, connection
 * string rewriting, helpers for local and Linux names, version keys, the derived 4.0 password, and
 * saving and loading the settings as coded text lines.
 */
#include "foundation/qzNoDBServerSettings.h"

#include "foundation/AesDcpCryptWrapper.h"
#include "platform/net/netHostResolver.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFolders.h"
#include "platform/rtl/rtlProgram.h"

#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Resolves from a table and counts the lookups.
class TTableResolver : public THostResolver
{
public:
    // The two keys differ only in case and map to different addresses, so a test can tell whether
    // lookups keep case.
    QHash<QString, QString> table{{"srv", "192.168.1.10"}, {"SRV", "192.168.1.11"}};
    int lookups = 0;

    // An unknown host throws EResolverError with the name in quotes, which the unresolvable-host
    // test looks for.
    QString ResolveHostIPv4(const QString &host) override
    {
        ++lookups;
        if (!table.contains(host))
            throw EResolverError(QStringLiteral("Could not resolve host \"%1\"").arg(host));
        return table.value(host);
    }
};

class ServerSettingsTest : public ::testing::Test
{
protected:
    TTableResolver resolver;
    // Members are destroyed in reverse order, so settings goes first, then the guard, then the
    // resolver the guard points to.
    THostResolverGuard guard{&resolver};
    TqzDbServerSettings settings;
};

TEST_F(ServerSettingsTest, Defaults)
{
    EXPECT_EQ(settings.fb25port(), QStringLiteral("3050"));
    EXPECT_EQ(settings.fb40Port(), QStringLiteral("6648"));
    EXPECT_EQ(settings.FBPrior(), nfb25);
    EXPECT_EQ(settings.Protocol(), 0);
    EXPECT_EQ(settings.TimeOut, 10);
    EXPECT_EQ(settings.CONF_DBVERKOZOS, 1);
    EXPECT_FALSE(settings.FBClassicServer);
    const TFbConnectionCore &fb25 = settings.GetSettingsByPrior(nfb25);
    const TFbConnectionCore &fb40 = settings.GetSettingsByPrior(nfb40);
    EXPECT_EQ(fb25.fbType(), nfb25);
    EXPECT_EQ(fb40.fbType(), nfb40);
    EXPECT_EQ(fb25.Port(), QStringLiteral("3050"));
    EXPECT_EQ(fb40.Port(), QStringLiteral("6648"));
    EXPECT_EQ(QString("%1.%2.%3").arg(fb40.MajorSupported()).arg(fb40.MinorSupported()).arg(fb40.ReleaseSupported()),
              QStringLiteral("4.0.4"));
    // The 2.5 record's version parts 2, 5 and 4 give 200 + 50 + 4 = 254.
    EXPECT_EQ(fb25.MajorSupported() * 100 + fb25.MinorSupported() * 10 + fb25.ReleaseSupported(), 254);
    // Without an argument, GetSettingsByPrior returns the record of the current FBPrior, which is
    // the 2.5 record by default.
    EXPECT_EQ(&settings.GetSettingsByPrior(), &fb25);
}

TEST_F(ServerSettingsTest, WritersKeepBothRecordsInStep)
{
    // Server name, paths and protocol are set once and apply to both records; port, user name and
    // password go to one generation each.
    settings.SetServerName("srv");
    settings.SetDatabasePath("D:\\DATA");
    settings.SetSharedPath("\\\\srv\\share");
    settings.SetProtocol(3);
    settings.SetFb25port("3051");
    settings.SetUsername("sysdba");
    settings.SetPassWord("pw25");
    settings.SetFb40Port("6649");
    settings.SetUsernamefb40("quen40");
    settings.SetPasswordfb40("pw40");
    settings.SetFBPrior(nfb40);
    const TFbConnectionCore &fb25 = settings.GetSettingsByPrior(nfb25);
    const TFbConnectionCore &fb40 = settings.GetSettingsByPrior(nfb40);
    for (const TFbConnectionCore *r : {&fb25, &fb40}) {
        EXPECT_EQ(r->ServerName(), QStringLiteral("srv"));
        EXPECT_EQ(r->Path(), QStringLiteral("D:\\DATA"));
        EXPECT_EQ(r->SharedFolder(), QStringLiteral("\\\\srv\\share"));
        EXPECT_EQ(r->Protocol(), 3);
    }
    EXPECT_EQ(fb25.Port(), QStringLiteral("3051"));
    EXPECT_EQ(fb25.UserName(), QStringLiteral("sysdba"));
    EXPECT_EQ(fb25.password(), QStringLiteral("pw25"));
    EXPECT_EQ(fb40.Port(), QStringLiteral("6649"));
    EXPECT_EQ(fb40.UserName(), QStringLiteral("quen40"));
    EXPECT_EQ(fb40.password(), QStringLiteral("pw40"));
    EXPECT_EQ(&settings.GetSettingsByPrior(), &fb40);

    // Clone returns an owning pointer to a copy that carries both records, the shared path and the
    // priority.
    const auto copy = TqzDbServerSettings::Clone(settings);
    EXPECT_EQ(copy->GetSettingsByPrior(nfb40).password(), QStringLiteral("pw40"));
    EXPECT_EQ(copy->GetSettingsByPrior(nfb25).Port(), QStringLiteral("3051"));
    EXPECT_EQ(copy->SharedPath(), settings.SharedPath());
    EXPECT_EQ(copy->FBPrior(), nfb40);
}

TEST_F(ServerSettingsTest, NewFBReplacePath)
{
    struct
    {
        const char *name;
        TQuenlorFirebirdVersions generation;
        const char *expected;
    } cases[] = {
        {"srv:C:\\DATA\\2025\\DB.FDB", nfb40, "192.168.1.10/6648:C:\\DATA\\2025\\DB.FDB"},
        {"srv:C:\\DATA\\2025\\DB.FDB", nfb25, "192.168.1.10/3050:C:\\DATA\\2025\\DB.FDB"},
        {"SRV:C:\\DB.FDB", nfb25, "192.168.1.11/3050:C:\\DB.FDB"},             // cache keys keep their case
        {"C:\\DATA\\DB.FDB", nfb25, "127.0.0.1/3050:C:\\DATA\\DB.FDB"},         // drive letter: local
        {"D:\\X.FDB", nfb40, "127.0.0.1/6648:D:\\X.FDB"},
        {":D:\\Ceg\\DB.FDB", nfb25, "127.0.0.1/3050:D:\\Ceg\\DB.FDB"},         // empty server part
        {"DB.FDB", nfb25, "127.0.0.1/3050:DB.FDB"},                             // no server part at all
        {"127.0.0.1:C:\\X.FDB", nfb40, "127.0.0.1/6648:C:\\X.FDB"},
        {"10.0.0.5/3051:D:\\X.FDB", nfb25, "10.0.0.5/3051:D:\\X.FDB"},          // explicit 2.5 port kept
        {"10.0.0.5/3051:D:\\X.FDB", nfb40, "10.0.0.5/6648:D:\\X.FDB"},          // 4.0 ignores it
        {"10.0.0.5/6648:D:\\X.FDB", nfb25, "10.0.0.5/3050:D:\\X.FDB"},          // a generation's port: default
        {"srv/3052:D:\\X.FDB", nfb25, "192.168.1.10/3052:D:\\X.FDB"},
        {"srv/:D:\\X.FDB", nfb25, "192.168.1.10/3050:D:\\X.FDB"},               // "srv/" keeps the port
        {"10.0.0.5:/srv/QUENLOR.WIN/Ceg/DB.FDB", nfb25, "10.0.0.5/3050:/srv/QUENLOR.WIN/ceg/db.fdb"},
        {"srv:/opt/quenlor.win/CEG/2025/DB.FDB", nfb40, "192.168.1.10/6648:/opt/quenlor.win/ceg/2025/db.fdb"},
        {"srv:/data/2025/DB.FDB", nfb40, "192.168.1.10/6648:/data/2025/DB.FDB"},  // no marker: unchanged
        {"srv:C:/QUENLOR.WIN\\Ceg\\DB.FDB", nfb25, "192.168.1.10/3050:C:/QUENLOR.WIN\\Ceg\\DB.FDB"},  // has "\"
    };
    // Every rewrite is applied a second time: a result of the form "address/port:path" must map to
    // itself.
    for (const auto &c : cases) {
        const QString once = settings.NewFBReplacePath(QString::fromUtf8(c.name), c.generation);
        EXPECT_EQ(once, QString::fromUtf8(c.expected)) << c.name;
        EXPECT_EQ(settings.NewFBReplacePath(once, c.generation), once) << "again: " << c.name;
    }
    EXPECT_EQ(resolver.lookups, 2);  // srv and SRV, each once
}

TEST_F(ServerSettingsTest, UnresolvableHostRaisesNamingIt)
{
    try {
        settings.NewFBReplacePath("nosuch:C:\\X.FDB", nfb25);
        FAIL() << "no exception";
    } catch (const EResolverError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("\"nosuch\""))) << e.Message().toStdString();
    }
}

// Uses the real system resolver, with no fixture.
TEST(HostResolver, SystemResolver)
{
    EXPECT_EQ(ResolveHostIPv4(QStringLiteral("localhost")), QStringLiteral("127.0.0.1"));
    TqzDbServerSettings settings;
    EXPECT_EQ(settings.NewFBReplacePath("localhost:/db/x.fdb", nfb25), QStringLiteral("127.0.0.1/3050:/db/x.fdb"));
    try {
        ResolveHostIPv4(QString());
        FAIL() << "no exception";
    } catch (const EResolverError &e) {
        // The message starts with the quoted empty name and ": ", followed by the reason.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Could not resolve host \"\": "))) << e.Message().toStdString();
    }
}

TEST(ServerSettings, LocalAndLinuxNames)
{
    struct
    {
        const char *name;
        bool local;
    } locals[] = {{" LocalHost ", true}, {"127.0.0.10", true}, {"", true},          {"localhost.example", true},
                  {"127.0.0.2", false},  {"srv", false},       {"10.0.0.1", false}};
    for (const auto &c : locals)
        EXPECT_EQ(TqzDbServerSettings::IsServerLocalByParam(QString::fromLatin1(c.name)), c.local) << c.name;

    struct
    {
        const char *connection;
        const char *server;
    } servers[] = {
        {"srv:C:\\X.FDB", "srv"},   {" srv :C:\\X.FDB", "srv"},   {"C:\\X.FDB", ""},     {"localhost:C:\\X.FDB", ""},
        {"srv:/data/x.fdb", "srv"}, {"/data/x.fdb", ""},          {"srv:X.FDB", ""},
    };
    for (const auto &c : servers)
        EXPECT_EQ(TqzDbServerSettings::getDbServerNameByConnectionString(QString::fromLatin1(c.connection)),
                  QString::fromLatin1(c.server))
            << c.connection;

    // Only a path that starts with "/" and contains no backslash counts as Linux.
    EXPECT_TRUE(TqzDbServerSettings::isLinuxServerByParam("/a/b"));
    EXPECT_FALSE(TqzDbServerSettings::isLinuxServerByParam("/a\\b/c"));
    EXPECT_FALSE(TqzDbServerSettings::isLinuxServerByParam("a/b"));
    // The text up to and including the marker stays as written, and only what follows is
    // lowercased.
    EXPECT_EQ(TqzDbServerSettings::convertDatabaseNameToLinuxLowercase("x:/A/Quenlor.Win/ÁB/C.FDB"),
              QStringLiteral("x:/A/Quenlor.Win/Áb/c.fdb"));  // ASCII letters only

    // The separator that comes last in the text is returned; an empty text gives a backslash,
    // while text without any separator gives the default.
    EXPECT_EQ(GetPathDelimiterOf("C:\\a/b\\c", '?'), QChar('\\'));
    EXPECT_EQ(GetPathDelimiterOf("C:\\a\\b/c", '?'), QChar('/'));
    EXPECT_EQ(GetPathDelimiterOf("", '?'), QChar('\\'));
    EXPECT_EQ(GetPathDelimiterOf("abc", '?'), QChar('?'));
}

TEST(ServerSettings, VersionKeysAreCaseSensitive)
{
    EXPECT_EQ(GetQuenlorFirebirdVersionByStr("fb25"), nfb25);
    EXPECT_EQ(GetQuenlorFirebirdVersionByStr("fb40"), nfb40);
    try {
        // Keys are compared exactly, so "FB40" is unknown, and the message names the function and
        // the quoted string.
        GetQuenlorFirebirdVersionByStr("FB40");
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("GetQuenlorFirebirdVersionByStr > Specified str not found in collection: \"FB40\""));
    }
}

class Fb40PasswordTest : public ::testing::Test
{
protected:
    // The folder is made under PrivateTempDir with a random suffix.
    QTemporaryDir dir{PrivateTempDir() + QStringLiteral("fb40Test-XXXXXX")};
    // Points the program path into the temporary folder for the test; TearDown clears it again.
    void SetUp() override { SetProgramFilePath(dir.filePath(QStringLiteral("zorvant"))); }
    void TearDown() override { SetProgramFilePath(QString()); }
};

TEST_F(Fb40PasswordTest, Derivation)
{
    // printf %s "$(printf %s PW | sha256sum | cut -c1-64)QevoMurk_" | sha256sum
    struct
    {
        const char *password;
        const char *derived;
    } cases[] = {
        {"", "6d1dad6b0cb65c348d161e9be5e49857e6b86fcbc25eaebb97abdda490fd4651"},
        {"masterkey", "f8a8d7aa7d40d581c77996dc7b44610ded61436831ab9e36dd917aebf2eae598"},
        {"Jelszó1", "8db219010ace86fbc66258822d7b5e0780a43867718ff88544ae5dafbf5e6ffd"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DeriveFb40Password(QString::fromUtf8(c.password)), QString::fromLatin1(c.derived)) << c.password;

    TFbConnectionCore fb40(nfb40), fb25(nfb25);
    fb40.SetPassword("");
    fb25.SetPassword("masterkey");
    // The 4.0 record always connects with the derived form, even for an empty password, while 2.5
    // passes its password unchanged.
    EXPECT_EQ(fb40.PasswordForConnect(), QString::fromLatin1(cases[0].derived));  // empty is derived too
    EXPECT_EQ(fb25.PasswordForConnect(), QStringLiteral("masterkey"));
}

TEST_F(Fb40PasswordTest, TextFormRoundTrip)
{
    TqzDbServerSettings settings;
    settings.SetServerName("srv");
    settings.SetDatabasePath("D:\\DATA");
    settings.SetProtocol(2);
    settings.SetUsername("sysdba");
    settings.SetPassWord("Titok");
    settings.SetUsernamefb40("quen40");
    settings.SetPasswordfb40("Árvíztűrő40");
    settings.SetFBPrior(nfb40);
    const QStringList lines = settings.SaveSettingsAsStringListCoded();
    // The settings are saved as 11 name=value lines in a fixed order, and the priority is written
    // as its key text.
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines[0], QStringLiteral("ServerName=srv"));
    EXPECT_EQ(lines[3], QStringLiteral("Protocol=2"));
    // Comparing with a fresh encryption holds only if the same key and text always encrypt to the
    // same value.
    EXPECT_EQ(lines[7], QStringLiteral("PassWord=") + EncryptWithSaltedKey(GetSettingsCryptKey(), "Titok"));
    EXPECT_FALSE(lines.join('\n').contains(QStringLiteral("Titok")));
    EXPECT_EQ(lines[10], QStringLiteral("FBPrior=fb40"));

    TqzDbServerSettings loaded;
    // Loading decrypts both passwords, including the non-ASCII 4.0 one.
    loaded.LoadSettingsFromList(lines);
    EXPECT_EQ(loaded.ServerName(), QStringLiteral("srv"));
    EXPECT_EQ(loaded.Protocol(), 2);
    EXPECT_EQ(loaded.PassWord(), QStringLiteral("Titok"));
    EXPECT_EQ(loaded.GetSettingsByPrior(nfb40).password(), QStringLiteral("Árvíztűrő40"));
    EXPECT_EQ(loaded.FBPrior(), nfb40);

    TqzDbServerSettings sparse;
    // A bad number becomes 0, an empty FBPrior becomes nfb25, and absent names leave empty values,
    // even where the default had a port.
    sparse.LoadSettingsFromList({"Protocol=x", "FBPrior="});
    EXPECT_EQ(sparse.Protocol(), 0);
    EXPECT_EQ(sparse.fb25port(), QString());  // missing names give empty values
    EXPECT_EQ(sparse.FBPrior(), nfb25);
    // "FB25" is not a key, so loading throws.
    EXPECT_THROW(sparse.LoadSettingsFromList({"FBPrior=FB25"}), Exception);
}

} // namespace
