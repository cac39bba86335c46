/*
 * Tests reading and writing the per-year connection ini, vrel2026.ini, which picks a Firebird
 * server, a database path and credentials, and the connect hooks built from it. The fixture writes
 * the program's own zorvant.ini with a test cipher key. It then writes vrel files in code page
 * 1250, where each {E:...} placeholder is replaced by text enciphered under that key.
 * GetQuenlorDefaultFirebirdServerSpecificConnectionSettingsByVrelIniFn reads a file into a
 * TqzDbServerSettings and returns a connect object that holds it. The tests call
 * GetdatabaseNameBeforeConnect first, because the database's year folder picks Firebird 2.5 or 4.0
 * credentials for AdjustParamsBeforeConnect. Further tests cover the writer, built-in defaults and
 * helper routines.
 */
#include "database/vrelsettingsCore.h"

#include "database/QzConnection.h"

#include "foundation/AesDcpCryptWrapper.h"
#include "foundation/qzFBQuenlorServerSpecificConnectSettings.h"
#include "foundation/qzNoDBServerSettings.h"
#include "platform/rtl/rtlCodePage1250.h"
#include "platform/rtl/rtlExceptions.h"
#include "tests/foundation/zvTestFiles.h"
#include "tests/support/zvQtPrinters.h"


namespace {
// Written into [CredentialCipher] so that E() and the code under test encipher with the same key.
const char *const TestKeyConstant = "0123456789abcdef0123456789abcdef";

class VrelIniTest : public TProgramFolderTest
{
protected:
    void SetUp() override
    {
        TProgramFolderTest::SetUp();
        // The cases expect no numeric folder above the test folder.
        ASSERT_EQ(TConnectionSettings::SettingsYearOfIniPath(Path(QStringLiteral("v.ini"))), 9999) << Path(QString()).toStdString();
        // Every test starts with the test key and no default credentials.
        WriteProgramIni(QString());
    }

    // The program's own ini with the test key and optional further lines.
    void WriteProgramIni(const QString &extraLines)
    {
        // Lines end in CRLF, and extraLines follows the key line directly.
        WriteFileBytes(Path(QStringLiteral("zorvant.ini")),
                       QStringLiteral("[CredentialCipher]\r\nKeyConstant=%1\r\n%2")
                           .arg(QLatin1String(TestKeyConstant), extraLines)
                           .toUtf8());
    }

    // The key is read from the settings on each call, so the result depends on the zorvant.ini
    // current at that moment.
    static QString E(const QString &plain) { return EncryptWithSaltedKey(GetSettingsCryptKey(), plain); }

    // "{E:text}" becomes the text enciphered under the test key.
    static QString Encipher(QString text)
    {
        qsizetype start;
        // Each pass replaces the first remaining placeholder, and the search restarts from the
        // front. In "UserName={E:SYSDBA}" start is 9 and end is 18, so mid(12, 6) is SYSDBA and 10
        // characters are replaced.
        while ((start = text.indexOf(QStringLiteral("{E:"))) >= 0) {
            const qsizetype end = text.indexOf(QLatin1Char('}'), start);
            text.replace(start, end - start + 1, E(text.mid(start + 3, end - start - 3)));
        }
        return text;
    }

    QString WriteVrel(const QString &folder, const QString &content)
    {
        // The folder is prefixed unchanged, so it must end in '/' or be empty. The file name is
        // always vrel2026.ini.
        const QString fileName = Path(folder + QStringLiteral("vrel2026.ini"));
        // Enciphered first, then stored as code page 1250 bytes.
        WriteFileBytes(fileName, StringToCp1250(Encipher(content)));
        return fileName;
    }
};

// The remote section is switched on and has 2.5 credentials only.
const char *const Remote = "[Remote InterBase]\r\nUse=1\r\nServer=srvA\r\nPath=D:\\Remote\\2026\\R.FDB\r\n"
                           "UserName={E:SYSDBA}\r\nPassWord={E:remote-password-of-2.5}\r\n";
// The local section is switched off but carries both the 2.5 and the 4.0 credentials, with its own
// 4.0 port.
const char *const Local = "[Local InterBase]\r\nUse=0\r\nPath=C:\\QUENLOR.WIN\\2026\\L.FDB\r\n"
                          "UserName={E:LOCALUSR}\r\nPassWord={E:localpw}\r\n"
                          "UserName40={E:USER40}\r\nPassWord40={E:pass-forty-long-enough}\r\nPortfb40=3055\r\n";
// One listed server with no password and no 4.0 keys, so those values must come from defaults.
const char *const Listed = "[Recent IBServers]\r\nCount=1\r\nItem0=srv1\r\n"
                           "[srv1]\r\nServer=srv1\r\nPath=E:\\S1\\F.FDB\r\nSharedFolder=\\\\srv\\data\r\n"
                           "UserName={E:S1USER}\r\nfbprior=fb25\r\nTerminalServer=1\r\nClassicServer=1\r\n";

// One reading case: the file folder, the content and the server name asked for, then every
// expected value, in the same order as the checks in the loop.
struct TVrelCase
{
    const char *name;
    const char *folder;  // below the test folder
    QString content;     // UTF-8 here, written in code page 1250
    const char *serverName;
    const char *path;
    const char *server;
    const char *shared;
    const char *user, *password, *user40, *password40, *port40;
    TQuenlorFirebirdVersions prior;
    bool terminal;
};

// The expectations hold accented text, so the literals are read as UTF-8.
QString U(const char *utf8)
{
    return QString::fromUtf8(utf8);
}
} // namespace

TEST_F(VrelIniTest, ReadsTheChosenSection)
{
    const QString all = U(Remote) + U(Local) + U(Listed);
    // Two paths recur across the rows: the local database path, and the built-in 4.0 password
    // expected when no file gives one.
    const char *const L = "C:\\QUENLOR.WIN\\2026\\L.FDB";
    const char *const D40 = "Dremolk2968!";
    // A blank name takes the local section even though the remote one is in use. The year folder
    // picks the generation: 2023 gives 2.5, while 2024 or no year folder gives 4.0. Server names
    // match case-sensitively, so SRV1 falls to the remote section, whose shared path is derived
    // from its server name. A listed server's shared folder gains a trailing backslash. In the
    // mixed-case row the path is trimmed but keeps its comma.
    const TVrelCase cases[] = {
        {"blank name: local section, no year folder gives fb40", "cfg/", all, "  ", L, "", "", "LOCALUSR", "localpw",
         "USER40", "pass-forty-long-enough", "3055", nfb40, false},
        {"year folder 2023 gives fb25", "Ceg/2023/", all, "", L, "", "", "LOCALUSR", "localpw", "USER40",
         "pass-forty-long-enough", "3055", nfb25, false},
        {"year folder 2024 gives fb40", "Ceg/2024/x/", all, "", L, "", "", "LOCALUSR", "localpw", "USER40",
         "pass-forty-long-enough", "3055", nfb40, false},
        {"listed server by exact name, missing keys give defaults", "2023/", all, "srv1", "E:\\S1\\F.FDB", "srv1",
         "\\\\srv\\data\\", "S1USER", "defpass", "defuser", D40, "6648", nfb25, true},
        {"SRV1 is not srv1: the remote section", "2023/", all, "SRV1", "D:\\Remote\\2026\\R.FDB", "srvA",
         "\\\\srvA\\", "SYSDBA", "remote-password-of-2.5", "defuser", D40, "6648", nfb25, false},
        {"localhost: remote copied, then local", "", all, "localhost:3050", L, "", "", "LOCALUSR", "localpw", "USER40",
         "pass-forty-long-enough", "3055", nfb40, false},
        {"keys and sections in any case, first match, values verbatim", "",
         U("[LOCAL INTERBASE]\r\nuse=1\r\nPATH= C:\\Data\\2025\\DB,1.FDB \r\nusername={E:U}\r\n"
           "PASSWORD={E:p}\r\nFBPRIOR=fb25\r\n[local interbase]\r\nPath=second\r\n"),
         "", "C:\\Data\\2025\\DB,1.FDB", "", "", "U", "p", "defuser", D40, "6648", nfb25, false},
        {"accented path in code page 1250", "", U("[Local InterBase]\r\nPath=C:\\Cégek\\Őrség\\2026\\könyv.fdb\r\n"),
         "", "C:\\Cégek\\Őrség\\2026\\könyv.fdb", "", "", "defuser", "defpass", "defuser", D40, "6648", nfb40, false},
    };
    // Defaults of missing credentials come from the program's settings.
    WriteProgramIni(QStringLiteral("VrelDefaultUserName=%1\r\nVrelDefaultPassWord=%2\r\n")
                        .arg(E(QStringLiteral("defuser")), E(QStringLiteral("defpass"))));
    for (const TVrelCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString fileName = WriteVrel(QString::fromLatin1(c.folder), c.content);
        std::unique_ptr<TqzDbServerSettings> settings;
        // 2026 names the year of the file, and true makes a missing file raise instead of
        // returning null.
        auto connect = GetQuenlorDefaultFirebirdServerSpecificConnectionSettingsByVrelIniFn(
            fileName, U(c.serverName), 2026, settings, true);
        ASSERT_NE(connect, nullptr);
        ASSERT_NE(settings, nullptr);
        // The connect object holds the same settings object that was handed out.
        EXPECT_EQ(connect->GetQuenlorDbserverSettings(), settings.get());
        EXPECT_EQ(settings->DatabasePath(), U(c.path));
        EXPECT_EQ(settings->ServerName(), U(c.server));
        EXPECT_EQ(settings->SharedPath(), U(c.shared));
        EXPECT_EQ(settings->username(), U(c.user));
        EXPECT_EQ(settings->PassWord(), U(c.password));
        EXPECT_EQ(settings->usernamefb40(), U(c.user40));
        EXPECT_EQ(settings->passwordfb40(), U(c.password40));
        EXPECT_EQ(settings->fb40Port(), U(c.port40));
        // The 2.5 port is always 3050 here, since no file sets one.
        EXPECT_EQ(settings->fb25port(), QStringLiteral("3050"));
        EXPECT_EQ(settings->FBPrior(), c.prior);
        EXPECT_EQ(settings->FBTerminalServer, c.terminal);
    }
}

TEST_F(VrelIniTest, EachGenerationGetsItsOwnCredentials)
{
    // From the file through the connect hooks: the year folder of the database
    // picks the generation, and with it the port, user and password sent.
    const QString fileName = WriteVrel(QString(), U(Remote) + U(Local));
    std::unique_ptr<TqzDbServerSettings> settings;
    // A blank name picks the local section, so the local credentials and 4.0 port apply.
    auto connect = GetQuenlorDefaultFirebirdServerSpecificConnectionSettingsByVrelIniFn(fileName, QString(), 2026,
                                                                                        settings, true);
    ASSERT_NE(connect, nullptr);
    struct
    {
        const char *database, *rewritten;
        QStringList params;
    } cases[] = {
        {"C:\\Ceg\\2022\\DB.FDB", "127.0.0.1/3050:C:\\Ceg\\2022\\DB.FDB",
         {"User_Name=LOCALUSR", "Password=localpw", "ConnectTimeout=10"}},
        // printf %s "$(printf %s pass-forty-long-enough | sha256sum | cut -c1-64)QevoMurk_" | sha256sum
        {":C:\\Ceg\\2024\\DB.FDB", "127.0.0.1/3055:C:\\Ceg\\2024\\DB.FDB",
         {"User_Name=USER40", "Paszxrdz=0l3n4rv9vee05er72c42j52g663j9q9e3olr12pc5x20896x2411ug0d7k26lm27",
          "IBAdvanced=Config=WireCompression=false", "ConnectTimeout=10"}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(connect->GetdatabaseNameBeforeConnect(QString::fromLatin1(c.database)), QString::fromLatin1(c.rewritten));
        // The command-line user and password are replaced, not kept, and ConnectTimeout=10 is
        // appended.
        QStringList params = {"User_Name=fromcmdline", "Password=vintorap"};
        connect->AdjustParamsBeforeConnect(params);
        EXPECT_EQ(params, c.params) << c.database;
    }
}

TEST_F(VrelIniTest, BuiltInDefaultsAreSettings)
{
    const QString fileName = WriteVrel(QStringLiteral("2026/"), QStringLiteral("[Local InterBase]\r\nPath=x\r\n"));
    // The program's built-in key: no key constant in the program's ini.
    WriteFileBytes(Path(QStringLiteral("zorvant.ini")), QByteArray());
    // With an empty zorvant.ini the built-in defaults apply.
    EXPECT_EQ(VrelDefaultUserName(), QStringLiteral("Tq8RzLek"));
    EXPECT_EQ(VrelDefaultPassWord(), QStringLiteral("Wm4KdoQaVe7c"));
    EXPECT_EQ(VrelDefaultPassWord40(), QStringLiteral("Dremolk2968!"));
    TConnectionSettings local;
    local.Setlocal(true);
    local.readFromIni(fileName);
    // The enciphered 2.5 defaults were made under another program's key: they do
    // not decipher to text here. The 4.0 password is a plain default.
    EXPECT_FALSE(IsCredentialText(local.UserName()));
    EXPECT_FALSE(IsCredentialText(local.password()));
    EXPECT_EQ(local.UserName().size(), 6);
    EXPECT_EQ(local.password().size(), 9);
    // With no 4.0 user, the 2.5 user is reused.
    EXPECT_EQ(local.UserNamefb40(), local.UserName());
    EXPECT_EQ(local.passwordfb40(), QStringLiteral("Dremolk2968!"));

    WriteProgramIni(QString());  // the test key again, for E()
    // The 4.0 default is given in plain text, while the 2.5 defaults are enciphered.
    WriteProgramIni(QStringLiteral("VrelDefaultUserName=%1\r\nVrelDefaultPassWord=%2\r\nVrelDefaultPassWord40=Other-40!\r\n")
                        .arg(E(QStringLiteral("defuser")), E(QStringLiteral("default-password-25"))));
    local.readFromIni(fileName);
    EXPECT_EQ(local.UserName(), QStringLiteral("defuser"));
    EXPECT_EQ(local.password(), QStringLiteral("default-password-25"));
    EXPECT_EQ(local.UserNamefb40(), QStringLiteral("defuser"));
    EXPECT_EQ(local.passwordfb40(), QStringLiteral("Other-40!"));
}

TEST_F(VrelIniTest, ACredentialThatIsNotTextStopsTheConnectNamingTheSetting)
{
    // Built-in key, no credentials in the file: the built-in 2.5 defaults apply.
    WriteFileBytes(Path(QStringLiteral("zorvant.ini")), QByteArray());
    // Each row leaves one credential that does not decipher. The message must name that key in the
    // vrel file and the default key in zorvant.ini, together with that file's path. The year
    // folder of the database picks 2.5 (2022) or 4.0 (2026).
    struct
    {
        const char *name;
        const char *content;
        const char *database;  // its year folder picks the generation
        const char *key, *defaultKey;
    } cases[] = {
        {"2.5 user from the built-in default", "[Local InterBase]\r\nPath=C:\\Q\\2022\\DB.FDB\r\n",
         ":C:\\Q\\2022\\DB.FDB", "\"UserName\"", "\"VrelDefaultUserName\""},
        {"2.5 password from the built-in default", "[Local InterBase]\r\nUserName={E:SYSDBA}\r\n",
         ":C:\\Q\\2022\\DB.FDB", "\"PassWord\"", "\"VrelDefaultPassWord\""},
        {"4.0 user from the built-in default", "[Local InterBase]\r\nUserName={E:A}\r\nPassWord={E:B}\r\n",
         ":C:\\Q\\2026\\DB.FDB", "\"UserName40\"", "\"VrelDefaultUserName\""},
        {"4.0 password stored under another key", "[Local InterBase]\r\nUserName40={E:A}\r\nPassWord40=Wm4KdoQaVe7c\r\n",
         ":C:\\Q\\2026\\DB.FDB", "\"PassWord40\"", "\"VrelDefaultPassWord40\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Enciphered under the built-in key, as the program would store them.
        const QString fileName = WriteVrel(QString(), U(c.content));
        std::unique_ptr<TqzDbServerSettings> settings;
        auto connect =
            GetQuenlorDefaultFirebirdServerSpecificConnectionSettingsByVrelIniFn(fileName, QString(), 2026, settings, true);
        ASSERT_NE(connect, nullptr);
        connect->GetdatabaseNameBeforeConnect(U(c.database));
        QStringList params{QStringLiteral("User_Name=x"), QStringLiteral("Password=y")};
        try {
            connect->AdjustParamsBeforeConnect(params);
            ADD_FAILURE() << "no error";
        } catch (const Exception &e) {
            const QString m = e.Message();
            EXPECT_TRUE(m.contains(QStringLiteral("does not decipher to text"))) << m.toStdString();
            EXPECT_TRUE(m.contains(U(c.key) + QStringLiteral(" in the connection's section of vrel2026.ini")))
                << m.toStdString();
            EXPECT_TRUE(m.contains(U(c.defaultKey) + QStringLiteral(" in section [CredentialCipher] of ")
                                   + Path(QStringLiteral("zorvant.ini"))))
                << m.toStdString();
            // Stored values that are not text must not be echoed into the message.
            for (const QString &secret : {settings->username(), settings->PassWord(), settings->usernamefb40(),
                                          settings->passwordfb40()})
                if (!IsCredentialText(secret)) {
                    EXPECT_FALSE(m.contains(secret));
                }
        }
        // Nothing was put into the parameters.
        EXPECT_EQ(params, (QStringList{QStringLiteral("User_Name=x"), QStringLiteral("Password=y")}));
    }

    // Through a connection: the error comes before any attachment is tried.
    {
        const QString fileName = WriteVrel(QString(), U(cases[0].content));
        std::unique_ptr<TqzDbServerSettings> settings;
        auto connect = GetQuenlorDefaultFirebirdServerSpecificConnectionSettingsByVrelIniFn(fileName, QString(), 2026,
                                                                                            settings, true);
        // The connect object is moved into the connection, which then runs the same hooks when
        // connecting.
        TqzConnection db;
        db.initConnection(QzDbFirebird, U(cases[0].database), QStringLiteral("u"), QStringLiteral("p"),
                          QStringLiteral("WIN1250"), QzTrReadCommitted, std::move(connect));
        try {
            db.SetConnected(true);
            ADD_FAILURE() << "no error";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("The Firebird 2.5 user name of the connection settings "
                                                              "does not decipher to text.")))
                << e.Message().toStdString();
        }
        EXPECT_FALSE(db.Connected());
    }

    // Credentials that are text pass.
    const QString fileName = WriteVrel(QString(), QStringLiteral("[Local InterBase]\r\nUserName={E:SYSDBA}\r\n"
                                                                 "PassWord={E:pw}\r\nUserName40={E:U40}\r\n"));
    std::unique_ptr<TqzDbServerSettings> settings;
    auto connect =
        GetQuenlorDefaultFirebirdServerSpecificConnectionSettingsByVrelIniFn(fileName, QString(), 2026, settings, true);
    // With readable credentials both generations pass. The 4.0 password falls back to the plain
    // built-in default, which is text.
    for (const char *database : {":C:\\Q\\2022\\DB.FDB", ":C:\\Q\\2026\\DB.FDB"}) {
        connect->GetdatabaseNameBeforeConnect(U(database));
        QStringList params;
        EXPECT_NO_THROW(connect->AdjustParamsBeforeConnect(params)) << database;
    }
}

TEST(CredentialText, ControlAndReplacementCharactersAreNotText)
{
    // An empty string counts as text.
    EXPECT_TRUE(IsCredentialText(QString()));
    EXPECT_TRUE(IsCredentialText(QStringLiteral("SYSDBA")));
    EXPECT_TRUE(IsCredentialText(QStringLiteral("Jelszó-ŐŰ €!~ ")));
    // C0 controls, DEL, the C1 range and U+FFFD each make the string not text.
    for (char16_t c : {u'\0', u'\t', u'\x1F', u'\x7F', u'\x81', u'\x9F', u'\xFFFD'})
        EXPECT_FALSE(IsCredentialText(QStringLiteral("ab") + QChar(c) + QStringLiteral("cd"))) << int(c);
}

TEST_F(VrelIniTest, MissingFile)
{
    std::unique_ptr<TqzDbServerSettings> settings;
    const QString fileName = Path(QStringLiteral("vrel2026.ini"));
    try {
        // With true, a missing file raises and the message ends with the file name.
        GetQuenlorDefaultFirebirdServerSpecificConnectionSettingsByVrelIniFn(fileName, QString(), 2026, settings, true);
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("GetQuenlorDefaultFirebirdServerSpecificConnectionSettingsByVrelIniFn > NOT "
                                 "fileExists( vrelIniFn ) > ")
                      + fileName);
    }
    // With false, the result is null and the settings stay empty.
    EXPECT_EQ(GetQuenlorDefaultFirebirdServerSpecificConnectionSettingsByVrelIniFn(fileName, QString(), 2026,
                                                                                   settings, false),
              nullptr);
    EXPECT_EQ(settings, nullptr);
}

TEST_F(VrelIniTest, InvalidGenerationRaises)
{
    // An fbprior value that is not recognized, here FB40, raises while the file is read.
    const QString fileName = WriteVrel(QString(), QStringLiteral("[Local InterBase]\r\nfbprior=FB40\r\n"));
    std::unique_ptr<TqzDbServerSettings> settings;
    EXPECT_THROW(GetQuenlorDefaultFirebirdServerSpecificConnectionSettingsByVrelIniFn(fileName, QString(), 2026,
                                                                                      settings, true),
                 Exception);
}

TEST_F(VrelIniTest, ListedServerReadsSwitchSection)
{
    // A listed server whose section has no "Server" key continues in section "interbase".
    const QString fileName = WriteVrel(
        QString(), QStringLiteral("[Recent IBServers]\r\nCount=2\r\nItem0=srv2\r\nItem1=srv3\r\n"
                                  "[srv2]\r\nPath=P2\r\nSharedFolder=\\\\two\r\n"
                                  "[interbase]\r\nSharedFolder=\\\\ib\\share\r\n"
                                  "[srv3]\r\nServer=srv4\r\nPath=P3\r\n[srv4]\r\nSharedFolder=S4\r\n"));
    // srv2 has no Server key, so its server becomes "interbase", and its shared folder is read
    // from [interbase], overriding "\\two", while its Path P2 is kept. srv3 names srv4, whose
    // section supplies the shared folder S4.
    TQuenlorIniSettings ini;
    ini.Load(fileName);
    ASSERT_EQ(ini.RemoteConnections.size(), 2u);
    EXPECT_EQ(ini.RemoteConnections[0]->Server(), QStringLiteral("interbase"));
    EXPECT_EQ(ini.RemoteConnections[0]->Path(), QStringLiteral("P2"));
    EXPECT_EQ(ini.RemoteConnections[0]->SharedFolder(), QStringLiteral("\\\\ib\\share"));
    EXPECT_EQ(ini.RemoteConnections[1]->Server(), QStringLiteral("srv4"));
    EXPECT_EQ(ini.RemoteConnections[1]->SharedFolder(), QStringLiteral("S4"));
    // srv2 no longer matches its listed entry, so the lookup falls back to the Remote section.
    EXPECT_EQ(&ini.GetRemoteConnectionInfosByServername(QStringLiteral("srv2")), &ini.Remote);
    EXPECT_EQ(&ini.GetRemoteConnectionInfosByServername(QStringLiteral("srv4")), ini.RemoteConnections[1].get());
    // No section switches remote use on, so the settings count as local.
    EXPECT_TRUE(ini.getIsLocal());
}

TEST_F(VrelIniTest, WriterRoundTripAndOwnerOnly)
{
    const QString fileName = Path(QStringLiteral("out/2026/vrel2026.ini"));
    QDir().mkpath(Path(QStringLiteral("out/2026")));
    TQuenlorIniSettings ini;
    ini.Remote.Setuse(true);
    ini.Remote.SetServer(QStringLiteral("srvB"));
    ini.Remote.SetPath(QStringLiteral("F:\\Cég\\2026\\B.FDB"));
    ini.Remote.SetUserName(QStringLiteral("SYSDBA"));
    ini.Remote.Setpassword(QStringLiteral("a password longer than sixteen"));
    ini.Remote.SetSharedFolder(QStringLiteral("\\\\srvB\\q"));
    ini.Remote.SetTerminalServer(true);
    ini.Remote.Setfbprior(nfb25);
    ini.Local.SetPath(QStringLiteral("C:\\L.FDB"));
    ini.SaveAll(fileName);
    // Group and other bits must all be clear, leaving the file to its owner.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(QFile::permissions(fileName) & others, QFileDevice::Permissions());
    EXPECT_TRUE(QFile::permissions(fileName) & QFileDevice::WriteOwner);
    const QByteArray bytes = FileBytes(fileName);
    EXPECT_FALSE(bytes.contains("a password")); // stored enciphered
    EXPECT_TRUE(bytes.contains("\r\n"));
    EXPECT_TRUE(bytes.contains("[Information]\r\nPass=1\r\n"));
    // The accented path is stored in code page 1250, where é is byte E9.
    EXPECT_TRUE(bytes.contains("Path=F:\\C\xE9g\\2026\\B.FDB\r\n"));
    EXPECT_TRUE(bytes.contains("UserNamefb40="));
    EXPECT_FALSE(TQuenlorIniSettings::IsSettingsEmpty(fileName));

    TQuenlorIniSettings back;
    back.Load(fileName);
    EXPECT_TRUE(back.Remote.use());
    EXPECT_EQ(back.Remote.Server(), QStringLiteral("srvB"));
    EXPECT_EQ(back.Remote.Path(), QStringLiteral("F:\\Cég\\2026\\B.FDB"));
    EXPECT_EQ(back.Remote.UserName(), QStringLiteral("SYSDBA"));
    EXPECT_EQ(back.Remote.password(), QStringLiteral("a password longer than sixteen"));
    EXPECT_EQ(back.Remote.SharedFolder(), QStringLiteral("\\\\srvB\\q"));
    EXPECT_TRUE(back.Remote.TerminalServer());
    EXPECT_EQ(back.Remote.fbprior(), nfb25);
    EXPECT_EQ(back.Local.Path(), QStringLiteral("C:\\L.FDB"));
    // Remote use was saved as on, so the loaded settings are not local.
    EXPECT_FALSE(back.getIsLocal());

    ini.WriteRemoteToRemoteConnections(fileName);
    ini.WriteRemoteToRemoteConnections(fileName); // the second time updates the same entry
    TQuenlorIniSettings listed;
    listed.LoadAllRemoteConnection(fileName);
    ASSERT_EQ(listed.RemoteConnections.size(), 1u);
    EXPECT_EQ(listed.RemoteConnections[0]->Server(), QStringLiteral("srvB"));
    // The listed entry keeps the password readable after its enciphered round trip.
    EXPECT_EQ(listed.RemoteConnections[0]->password(), QStringLiteral("a password longer than sixteen"));
}

TEST(VrelIniRoutines, LocalServerNames)
{
    struct { const char *name; bool local; } cases[] = {
        {"localhost", true}, {" LocalHost ", true}, {"127.0.0.1:3050", true}, {"localhost/3050:x", true},
        {"", false}, {"localhost2", false}, {"127.0.0.10", false}, {"srv", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsLocalServerName(QString::fromLatin1(c.name)), c.local) << c.name;
}

TEST(VrelIniRoutines, SettingsYearOfPath)
{
    // The last numeric folder in the path gives the year, so 2024 wins over 2019. Digits in the
    // file name are ignored, and a path without a year folder, or with folder "0", gives 9999.
    struct { const char *path; int year; } cases[] = {
        {"/tmp/x/vrel2026.ini", 9999}, {"C:\\Ceg\\2023\\vrel2026.ini", 2023}, {"/a/2019/b/2024/vrel.ini", 2024},
        {"/a/0/vrel.ini", 9999},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TConnectionSettings::SettingsYearOfIniPath(QString::fromLatin1(c.path)), c.year) << c.path;
}
