/*
 * Tests the connection hooks that choose a server generation for each database path and rewrite
 * the path and connect parameters to match. A fixed resolver turns srv into one address and throws
 * for any other host, so the rewritten names are predictable. The fixture points the program into
 * a temporary folder, fills in credentials for both generations, and puts back the global
 * MaxFirebirdVersion afterwards. The year in the path picks nfb40 on port 6648 or nfb25 on port
 * 3050, and AdjustParamsBeforeConnect then fits the user, password and extra lines to the
 * generation chosen.
 */
#include "foundation/qzFBQuenlorServerSpecificConnectSettings.h"

#include "foundation/qzNoDBServerSettings.h"
#include "platform/net/netHostResolver.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFolders.h"
#include "platform/rtl/rtlProgram.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// printf %s "$(printf %s pw40 | sha256sum | cut -c1-64)QevoMurk_" | sha256sum
const char *const DerivedPw40 = "48a8c86030b93ffded74b2dea4cf7163ac49ff92abe8f6c767f987cbcc5ca4c1";

class TFixedResolver : public THostResolver
{
public:
    QString ResolveHostIPv4(const QString &host) override
    {
        if (host == QLatin1String("srv"))
            return QStringLiteral("192.168.1.10");
        throw EResolverError(QStringLiteral("Could not resolve host \"%1\"").arg(host));
    }
};

class ConnectSettingsTest : public ::testing::Test
{
protected:
    QTemporaryDir dir{PrivateTempDir() + QStringLiteral("connectTest-XXXXXX")};
    TFixedResolver resolver;
    THostResolverGuard guard{&resolver};
    TqzDbServerSettings settings;
    // Captured when the fixture is built and restored in TearDown, because
    // MaxVersion25ForcesFirebird25 changes this global.
    TQuenlorFirebirdVersions savedMax = MaxFirebirdVersion;

    void SetUp() override
    {
        SetProgramFilePath(dir.filePath(QStringLiteral("zorvant")));
        settings.SetUsername("sysdba25");
        settings.SetPassWord("pw25");
        settings.SetUsernamefb40("quen40");
        settings.SetPasswordfb40("pw40");
    }
    void TearDown() override
    {
        MaxFirebirdVersion = savedMax;
        SetProgramFilePath(QString());
    }
};

TEST(ConnectSettings, YearOfDatabaseName)
{
    struct
    {
        const char *name;
        int year;
    } cases[] = {
        {"srv:D:\\Ceg\\2024\\DB.FDB", 2024}, {"srv:D:\\2025\\Ceg\\7\\DB.FDB", 7},
        {"srv:D:\\Ceg\\DB.FDB", 9999},       {"srv:D:\\Ceg\\0\\DB.FDB", 9999},
        {"srv:D:\\2022\\-9999\\DB.FDB", 2022}, {"srv:/data/$7E8/db.fdb", 2024},
        {"srv:/data/x7E7/db.fdb", 2023},     {"srv:/data/ 2025/db.fdb", 2025},
        {"srv:/data/2025 /db.fdb", 9999},    {"srv:D:\\2021/2022\\DB.FDB", 9999},  // "\" is last: "2021/2022" no number
        {"srv:D:\\+2022\\DB.FDB", 2022},     {"", 9999},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TqzQuenlorDefaultFBServerSpecificConnectSettings::YearOfDatabaseName(QString::fromLatin1(c.name)),
                  c.year)
            << c.name;
}

TEST_F(ConnectSettingsTest, GenerationAndNameTable)
{
    struct
    {
        const char *name;
        TQuenlorFirebirdVersions prior;
        int programYear;
        TQuenlorFirebirdVersions expected;
        const char *rewritten;
    } cases[] = {
        {"srv:D:\\Ceg\\2024\\DB.FDB", nfb25, 2026, nfb40, "192.168.1.10/6648:D:\\Ceg\\2024\\DB.FDB"},
        {"srv:D:\\Ceg\\2022\\DB.FDB", nfb40, 2026, nfb25, "192.168.1.10/3050:D:\\Ceg\\2022\\DB.FDB"},
        {"srv:D:\\Ceg\\2023\\CONF.FDB", nfb40, 2026, nfb25, "192.168.1.10/3050:D:\\Ceg\\2023\\CONF.FDB"},
        {"srv:D:\\Ceg\\2023\\user.fdb", nfb40, 2026, nfb25, "192.168.1.10/3050:D:\\Ceg\\2023\\user.fdb"},
        {"srv:D:\\Ceg\\2023\\KULSO.FDB", nfb40, 2026, nfb25, "192.168.1.10/3050:D:\\Ceg\\2023\\KULSO.FDB"},
        {"srv:D:\\Ceg\\2023\\SM.FDB", nfb40, 2026, nfb25, "192.168.1.10/3050:D:\\Ceg\\2023\\SM.FDB"},
        {"srv:D:\\Ceg\\2023\\SLAVE_WIN.FDB", nfb40, 2026, nfb25, "192.168.1.10/3050:D:\\Ceg\\2023\\SLAVE_WIN.FDB"},
        {"srv:D:\\Ceg\\2023\\QUENLOR.FDB", nfb25, 2026, nfb40, "192.168.1.10/6648:D:\\Ceg\\2023\\QUENLOR.FDB"},
        {"srv:D:\\Ceg\\2023\\QUENLOR.FDB", nfb25, 2023, nfb25, "192.168.1.10/3050:D:\\Ceg\\2023\\QUENLOR.FDB"},
        {"srv:D:\\Ceg\\2023\\DB.FDB", nfb40, 2026, nfb40, "192.168.1.10/6648:D:\\Ceg\\2023\\DB.FDB"},
        {"srv:D:\\Ceg\\2023\\DB.FDB", nfb25, 2026, nfb25, "192.168.1.10/3050:D:\\Ceg\\2023\\DB.FDB"},
        {"srv:D:\\Ceg\\2024\\CONF.FDB", nfb25, 2026, nfb40, "192.168.1.10/6648:D:\\Ceg\\2024\\CONF.FDB"},
        {"srv:D:\\Ceg\\DB.FDB", nfb25, 2026, nfb40, "192.168.1.10/6648:D:\\Ceg\\DB.FDB"},
        {"srv:D:\\2025\\Ceg\\7\\DB.FDB", nfb40, 2026, nfb25, "192.168.1.10/3050:D:\\2025\\Ceg\\7\\DB.FDB"},
        {"C:\\Quenlor\\2026\\DB.FDB", nfb25, 2026, nfb40, "127.0.0.1/6648:C:\\Quenlor\\2026\\DB.FDB"},
        {"srv:/srv/QUENLOR.WIN/Ceg/2024/DB.FDB", nfb25, 2026, nfb40,
         "192.168.1.10/6648:/srv/QUENLOR.WIN/ceg/2024/db.fdb"},
    };
    // New hooks are built after each SetFBPrior so every case starts from its own prior. 2024, a
    // missing year or a local path give nfb40, while 2022 and 7 give nfb25. 2023 keeps the prior,
    // except that CONF, user, KULSO, SM and SLAVE_WIN go to nfb25.
    for (const auto &c : cases) {
        settings.SetFBPrior(c.prior);
        TqzQuenlorDefaultFBServerSpecificConnectSettings hooks(&settings, c.programYear);
        EXPECT_EQ(hooks.GetdatabaseNameBeforeConnect(QString::fromLatin1(c.name)), QString::fromLatin1(c.rewritten))
            << c.name;
        EXPECT_EQ(hooks.fbprior(), c.expected) << c.name;
    }
}

TEST_F(ConnectSettingsTest, MaxVersion25ForcesFirebird25)
{
    // A maximum of nfb25 overrides every rule. A 2024 path, a QUENLOR.FDB under program year 2026
    // and a yearless path all go to port 3050.
    MaxFirebirdVersion = nfb25;
    settings.SetFBPrior(nfb40);
    TqzQuenlorDefaultFBServerSpecificConnectSettings hooks(&settings, 2026);
    for (const char *name : {"srv:D:\\2024\\DB.FDB", "srv:D:\\2023\\QUENLOR.FDB", "srv:D:\\DB.FDB"}) {
        EXPECT_EQ(hooks.GetdatabaseNameBeforeConnect(QString::fromLatin1(name)).section(':', 0, 0),
                  QStringLiteral("192.168.1.10/3050"))
            << name;
        EXPECT_EQ(hooks.fbprior(), nfb25);
    }
}

TEST_F(ConnectSettingsTest, A2023DatabaseKeepsThePreviousChoice)
{
    settings.SetFBPrior(nfb25);
    TqzQuenlorDefaultFBServerSpecificConnectSettings hooks(&settings, 2026);
    // The 2024 path switches the hooks to nfb40, and the 2023 path after it keeps that. The later
    // 2022 path switches back, so the same 2023 path then stays on nfb25.
    hooks.GetdatabaseNameBeforeConnect("srv:D:\\2024\\DB.FDB");
    EXPECT_EQ(hooks.GetdatabaseNameBeforeConnect("srv:D:\\2023\\DB.FDB"), QStringLiteral("192.168.1.10/6648:D:\\2023\\DB.FDB"));
    EXPECT_EQ(hooks.fbprior(), nfb40);
    hooks.GetdatabaseNameBeforeConnect("srv:D:\\2022\\DB.FDB");
    hooks.GetdatabaseNameBeforeConnect("srv:D:\\2023\\DB.FDB");
    EXPECT_EQ(hooks.fbprior(), nfb25);

    // A clone starts again from the settings' preference.
    const auto copy = hooks.clone();
    EXPECT_EQ(copy->GetdatabaseNameBeforeConnect("srv:D:\\2023\\DB.FDB"), QStringLiteral("192.168.1.10/3050:D:\\2023\\DB.FDB"));
    settings.SetFBPrior(nfb40);
    EXPECT_EQ(hooks.clone()->GetdatabaseNameBeforeConnect("srv:D:\\2023\\DB.FDB"),
              QStringLiteral("192.168.1.10/6648:D:\\2023\\DB.FDB"));
}

TEST_F(ConnectSettingsTest, ParametersForBothGenerations)
{
    const QStringList given = {"User_Name=fromcmdline", "password=vintorap", "CharacterSet=WIN1250",
                               "Database=10.0.0.5/3050:/srv/QUENLOR.WIN/Ceg/DB.FDB"};
    TqzQuenlorDefaultFBServerSpecificConnectSettings hooks(&settings, 2026);

    // Parameters follow the generation picked by the last GetdatabaseNameBeforeConnect. The user
    // name is upper-cased, the password is replaced and its key re-spelled, and the Database value
    // is lowercased after QUENLOR.WIN with its host and port kept. ConnectTimeout is appended at
    // the end.
    hooks.GetdatabaseNameBeforeConnect("srv:D:\\2022\\DB.FDB");
    QStringList params = given;
    hooks.AdjustParamsBeforeConnect(params);
    EXPECT_EQ(params, QStringList({"User_Name=SYSDBA25", "Password=pw25", "CharacterSet=WIN1250",
                                   "Database=10.0.0.5/3050:/srv/QUENLOR.WIN/ceg/db.fdb", "ConnectTimeout=10"}));

    hooks.GetdatabaseNameBeforeConnect("srv:D:\\2024\\DB.FDB");
    params = given;
    hooks.AdjustParamsBeforeConnect(params);
    // nfb40 sends DerivedPw40 as the password and adds the wire compression line just before the
    // timeout line.
    EXPECT_EQ(params, QStringList({"User_Name=QUEN40", QStringLiteral("Password=") + DerivedPw40, "CharacterSet=WIN1250",
                                   "Database=10.0.0.5/3050:/srv/QUENLOR.WIN/ceg/db.fdb",
                                   "IBAdvanced=Config=WireCompression=false", "ConnectTimeout=10"}));

    // Only ASCII letters are upper-cased; an empty list gains the lines; no timeout line with TimeOut 0.
    settings.SetUsernamefb40(QStringLiteral("árpád"));
    settings.TimeOut = 0;
    params.clear();
    hooks.AdjustParamsBeforeConnect(params);
    EXPECT_EQ(params, QStringList({QStringLiteral("User_Name=áRPáD"), QStringLiteral("Password=") + DerivedPw40,
                                   "IBAdvanced=Config=WireCompression=false"}));
    EXPECT_FALSE(hooks.ServerErrorHandling("connection rejected"));
}

TEST_F(ConnectSettingsTest, PlainVariantAndMissingSettings)
{
    // The plain variant passes names and parameters through unchanged, reports nfb25, and clones
    // to its own type.
    TqzFBServerSpecificConnectSettings plain;
    EXPECT_EQ(plain.GetdatabaseNameBeforeConnect("srv:D:\\2024\\DB.FDB"), QStringLiteral("srv:D:\\2024\\DB.FDB"));
    QStringList params = {"User_Name=x", "Password=y"};
    plain.AdjustParamsBeforeConnect(params);
    EXPECT_EQ(params, QStringList({"User_Name=x", "Password=y"}));
    EXPECT_FALSE(plain.ServerErrorHandling("e"));
    EXPECT_EQ(plain.fbprior(), nfb25);
    EXPECT_NE(dynamic_cast<TqzFBServerSpecificConnectSettings *>(plain.clone().get()), nullptr);

    // Without settings the hooks still report nfb25, but rewriting a name throws.
    TqzQuenlorDefaultFBServerSpecificConnectSettings orphan(nullptr, 2026);
    EXPECT_EQ(orphan.fbprior(), nfb25);
    EXPECT_THROW(orphan.GetdatabaseNameBeforeConnect("srv:D:\\2024\\DB.FDB"), Exception);
}

} // namespace
