/*
 * Reads and writes the connection settings ini file, which holds a local section, a remote
 * section, a list of recent servers kept in sections named after each server, and a configuration
 * section. Credentials are deciphered with the salted-key cipher as they are read and enciphered
 * again as they are written. TQuenlorIniSettings owns Local, Remote and the listed connections.
 * Load fills Local first, then Remote, then the list. The last routine loads a file and copies the
 * matching connection into database server settings. Each read or write opens its own owner-only
 * ini object on the file.
 */
#include "database/vrelsettingsCore.h"

#include "foundation/AesDcpCryptWrapper.h"
#include "foundation/qzBaseNoDbFileFuncs.h"
#include "foundation/qzFBQuenlorServerSpecificConnectSettings.h"
#include "foundation/qzLoggedUser.h"
#include "foundation/qzNoDBServerSettings.h"
#include "foundation/qzNoDbGlobals.h"
#include "foundation/qzSecretSettings.h"
#include "platform/ini/iniFile.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"

#include <QFile>
#include <QFileInfo>

// When true, UserKeyPrefix puts the logged user's name and an underscore in front of the LastFirm,
// Elotars and Telephely keys. ReadUserData then reads them only if the prefixed LastFirm key
// exists.
bool UserSpecificIniKeys = false;

namespace {
const QString LocalSection = QStringLiteral("Local InterBase");
const QString RemoteSection = QStringLiteral("Remote InterBase");
// Holds "Count" and the keys Item0 to Item<Count-1>, each naming a server whose settings sit in a
// section of that name.
const QString RecentSection = QStringLiteral("Recent IBServers");
const QString ConfigurationSection = QStringLiteral("Configuration");
// WriteToIni writes Pass=1 here on every save, whatever section the connection uses.
const QString InformationSection = QStringLiteral("Information");

QString ProgramSetting(const char *key, const QString &builtIn)
{
    // Reads the program's own ini, not the settings file. A key that is missing or empty falls
    // back to builtIn, so an empty value can never override the built-in default.
    const TIniFile ini(ProgramIniFileName());
    const QString value = ini.ReadString(QLatin1String(SecretSettingsSection), QLatin1String(key), QString());
    return value.isEmpty() ? builtIn : value;
}

// A settings-file object that writes owner-only: the file holds credentials.
std::unique_ptr<TIniFile> CreateIniFile(const QString &name)
{
    auto ini = std::make_unique<TIniFile>(name);
    ini->SetOwnerOnly(true);
    return ini;
}

TDateTime ReadDateTime(const TIniFile &ini, const QString &section, const QString &key, TDateTime def)
{
    // The text is parsed with the shared FormatSettings. Missing or unparsable text gives def,
    // which is 0 for LastIn and LastOut.
    const QString text = ini.ReadString(section, key, QString());
    TDateTime value = 0;
    if (text.isEmpty() || !TryStrToDateTime(text, value, FormatSettings))
        return def;
    return value;
}

QString UserKeyPrefix()
{
    // With the flag off, the keys stay unprefixed. With it on, a user named u1 gives
    // "u1_LastFirm", and having no logged user gives just "_LastFirm".
    if (!UserSpecificIniKeys)
        return QString();
    return (LoggedUser ? LoggedUser->LoggedUserName() : QString()) + QLatin1Char('_');
}

void ReadUserNameAndPassword(QString &userName, QString &password, const TIniFile &ini, const QString &section,
                             TQuenlorFirebirdVersions generation)
{
    const QString key = GetSettingsCryptKey();
    QString storedUser;
    QString storedPassword;
    // Firebird 2.5 uses the UserName and PassWord keys, and every other generation uses UserName40
    // and PassWord40. Both fall back to the enciphered default user name.
    if (generation == nfb25) {
        storedUser = ini.ReadString(section, QStringLiteral("UserName"), VrelDefaultUserName());
        storedPassword = ini.ReadString(section, QStringLiteral("PassWord"), VrelDefaultPassWord());
    } else {
        storedUser = ini.ReadString(section, QStringLiteral("UserName40"), VrelDefaultUserName());
        // A PassWord40 key that is present but empty deciphers to an empty password, not to the
        // default.
        if (ini.ValueExists(section, QStringLiteral("PassWord40")))
            storedPassword = ini.ReadString(section, QStringLiteral("PassWord40"), QString());
        else
            storedPassword = EncryptWithSaltedKey(key, VrelDefaultPassWord40());
    }
    userName = DecryptWithSaltedKey(key, storedUser);
    password = DecryptWithSaltedKey(key, storedPassword);
}
} // namespace

QString VrelDefaultUserName()
{
    return ProgramSetting(VrelDefaultUserNameKey, QStringLiteral("Tq8RzLek"));
}

QString VrelDefaultPassWord()
{
    return ProgramSetting(VrelDefaultPassWordKey, QStringLiteral("Wm4KdoQaVe7c"));
}

QString VrelDefaultPassWord40()
{
    return ProgramSetting(VrelDefaultPassWord40Key, QStringLiteral("Dremolk2968!"));
}

// ---- TConnectionSettings -----------------------------------------------------------

TConnectionSettings::TConnectionSettings() : FuserDatas(std::make_unique<TuserDatas>()), FDefPath(GlobalDefPath)
{
    (void)Ffbteszt;
}

TConnectionSettings::~TConnectionSettings() = default;

QString TConnectionSettings::GetSectionbyLOcal() const
{
    // Local takes precedence over FromSection, so a local object never reads a section named after
    // a server.
    if (Flocal)
        return LocalSection;
    if (FFromSection)
        return FServer;
    return RemoteSection;
}

int TConnectionSettings::SettingsYearOfIniPath(const QString &iini)
{
    // The path is split on the delimiter that GetPathDelimiterOf picks, with backslash as the
    // fallback argument. Parts are then tried from the last one backwards.
    const QStringList parts = iini.split(GetPathDelimiterOf(iini, QLatin1Char('\\')));
    for (qsizetype i = parts.size() - 1; i >= 0; --i) {
        int value = 0;
        // The first numeric part wins. For example, "C:\Prog\2024\vrel.ini" skips "vrel.ini" and
        // gives 2024, while a part of "0" gives 9999.
        if (TryStrToInt(parts[i], value))
            return value == 0 ? 9999 : value;
    }
    return 9999;
}

void TConnectionSettings::readFromIni(const QString &iini)
{
    const auto ini = CreateIniFile(iini);
    // This year only chooses the default fbprior: a year after 2023, including the 9999 of a path
    // with no number, defaults to 4.0, and older years default to 2.5.
    const int year = SettingsYearOfIniPath(iini);

    // GetSectionbyLOcal is evaluated again for each read. For Remote (FromSection false) it stays
    // "Remote InterBase" throughout.
    Fuse = ini->ReadBool(GetSectionbyLOcal(), QStringLiteral("Use"), false);
    ReadUserNameAndPassword(FUserName, Fpassword, *ini, GetSectionbyLOcal(), nfb25);
    ReadUserNameAndPassword(fUsername40, fPassword40, *ini, GetSectionbyLOcal(), nfb40);
    // The port is kept as text, with 6648 as the default when the key is missing.
    FPortfb40 = ini->ReadString(GetSectionbyLOcal(), QStringLiteral("Portfb40"), QStringLiteral("6648"));

    const QString priorDefault = QLatin1String(FirebirdVersionKeys[year > 2023 ? nfb40 : nfb25]);
    Ffbprior = GetQuenlorFirebirdVersionByStr(ini->ReadString(GetSectionbyLOcal(), QStringLiteral("fbprior"), priorDefault));

    // FDefPath starts as GlobalDefPath (see the constructor), so a missing Path key gives the
    // global default.
    FPath = ini->ReadString(GetSectionbyLOcal(), QStringLiteral("Path"), FDefPath);
    // Only the exact value 1 counts as true; 2 or -1 give false.
    FClassicServer = ini->ReadInteger(GetSectionbyLOcal(), QStringLiteral("ClassicServer"), 0) == 1;
    FTerminalServer = ini->ReadInteger(GetSectionbyLOcal(), QStringLiteral("TerminalServer"), 0) == 1;

    // The local connection reads no Server or SharedFolder.
    if (!Flocal) {
        // For a listed server this moves every later read to the section it names.
        FServer = ini->ReadString(GetSectionbyLOcal(), QStringLiteral("Server"), QStringLiteral("interbase"));
        FSharedFolder = ini->ReadString(GetSectionbyLOcal(), QStringLiteral("SharedFolder"),
                                        QStringLiteral("\\\\") + FServer + Copy(GlobalDefPath, 3, GlobalDefPath.size()));
    }
    // User data is read through a second ini object on the same file, after all the connection
    // keys.
    ReadUserData(iini);
}

void TConnectionSettings::ReadUserData(const QString &iini)
{
    const auto ini = CreateIniFile(iini);
    const QString section = GetSectionbyLOcal();
    const QString prefix = UserKeyPrefix();
    // With the flag off, the keys are always read, using defaults 0 and empty. With it on and no
    // prefixed LastFirm key, the previous values in FuserDatas are kept.
    if (!UserSpecificIniKeys || ini->ValueExists(section, prefix + QStringLiteral("LastFirm"))) {
        FuserDatas->_LastFirm = ini->ReadString(section, prefix + QStringLiteral("LastFirm"), QString());
        FuserDatas->_Elotars = ini->ReadInteger(section, prefix + QStringLiteral("Elotars"), 0);
        FuserDatas->_Telephely = ini->ReadInteger(section, prefix + QStringLiteral("Telephely"), 0);
    }
    // LastIn and LastOut are never prefixed, even when the user keys are.
    FlastIn = ReadDateTime(*ini, section, QStringLiteral("LastIn"), 0);
    FlastOut = ReadDateTime(*ini, section, QStringLiteral("LastOut"), 0);
}

void TConnectionSettings::WriteToIni(const QString &iini, const QString &custom)
{
    const auto ini = CreateIniFile(iini);
    // A non-empty custom name redirects every write to that section, while "Pass" still goes to
    // Information.
    const QString section = custom.isEmpty() ? GetSectionbyLOcal() : custom;
    const QString key = GetSettingsCryptKey();
    ini->WriteBool(section, QStringLiteral("Use"), Fuse);
    ini->WriteInteger(section, QStringLiteral("ClassicServer"), FClassicServer ? 1 : 0);
    ini->WriteInteger(section, QStringLiteral("TerminalServer"), FTerminalServer ? 1 : 0);
    ini->WriteString(section, QStringLiteral("UserName"), EncryptWithSaltedKey(key, FUserName));
    ini->WriteString(section, QStringLiteral("PassWord"), EncryptWithSaltedKey(key, Fpassword));
    // The 4.0 credentials, port and fbprior are written only when the highest supported version is
    // not 2.5, so a 2.5-only build leaves any existing values untouched.
    if (MaxFirebirdVersion != nfb25) {
        ini->WriteString(section, QStringLiteral("UserNamefb40"), EncryptWithSaltedKey(key, fUsername40));
        ini->WriteString(section, QStringLiteral("Passwordfb40"), EncryptWithSaltedKey(key, fPassword40));
        ini->WriteString(section, QStringLiteral("Portfb40"), FPortfb40);
        ini->WriteString(section, QStringLiteral("fbprior"), QLatin1String(FirebirdVersionKeys[Ffbprior]));
    }
    ini->WriteString(InformationSection, QStringLiteral("Pass"), QStringLiteral("1"));
    ini->WriteString(section, QStringLiteral("Path"), FPath);
    if (!Flocal) {
        ini->WriteString(section, QStringLiteral("Server"), FServer);
        ini->WriteString(section, QStringLiteral("SharedFolder"), FSharedFolder);
    }
    ini->WriteString(section, QStringLiteral("LastIn"), DateTimeToStr(FlastIn));
    ini->WriteString(section, QStringLiteral("LastOut"), DateTimeToStr(FlastOut));
    // UpdateFile is called once, after every key has been set.
    ini->UpdateFile();
}

void TConnectionSettings::WriteUserData(const QString &iini)
{
    // A missing file is first created empty with owner read and write permission, before the ini
    // object writes to it.
    if (!QFileInfo::exists(iini)) {
        QFile file(iini);
        if (file.open(QIODevice::WriteOnly))
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    const auto ini = CreateIniFile(iini);
    const QString section = GetSectionbyLOcal();
    const QString prefix = UserKeyPrefix();
    // Unlike ReadUserData, the prefix is applied here whatever keys the file already holds.
    ini->WriteString(section, prefix + QStringLiteral("LastFirm"), FuserDatas->_LastFirm);
    ini->WriteInteger(section, prefix + QStringLiteral("Elotars"), FuserDatas->_Elotars);
    ini->WriteInteger(section, prefix + QStringLiteral("Telephely"), FuserDatas->_Telephely);
}

void TConnectionSettings::writeOnlyLastInLastOut(const QString &iini, TDateTime lastIn, TDateTime lastOut)
{
    // Only the two fields and their two keys change; every other key in the section is left as it
    // is.
    FlastIn = lastIn;
    FlastOut = lastOut;
    const auto ini = CreateIniFile(iini);
    ini->WriteString(GetSectionbyLOcal(), QStringLiteral("LastIn"), DateTimeToStr(lastIn));
    ini->WriteString(GetSectionbyLOcal(), QStringLiteral("LastOut"), DateTimeToStr(lastOut));
}

// ---- TConfiguration -------------------------------------------------------------------

void TConfiguration::readConfiguration(const QString &iini)
{
    const auto ini = CreateIniFile(iini);
    // A missing section gives 0 and an empty server name.
    FLastSelected = ini->ReadInteger(ConfigurationSection, QStringLiteral("LastSelected"), 0);
    FLastServer = ini->ReadString(ConfigurationSection, QStringLiteral("LastServer"), QString());
}

void TConfiguration::writeConfiguration(const QString &iini)
{
    const auto ini = CreateIniFile(iini);
    ini->WriteInteger(ConfigurationSection, QStringLiteral("LastSelected"), FLastSelected);
    ini->WriteString(ConfigurationSection, QStringLiteral("LastServer"), FLastServer);
}

// ---- TQuenlorIniSettings ---------------------------------------------------------------

TQuenlorIniSettings::TQuenlorIniSettings()
{
    // Both keep FromSection false, so they use the fixed "Local InterBase" and "Remote InterBase"
    // sections.
    Local.Setlocal(true);
    Remote.Setlocal(false);
}

TQuenlorIniSettings::~TQuenlorIniSettings() = default;

void TQuenlorIniSettings::Load(const QString &iini)
{
    // Local and Remote must be read before the list. LoadAllRemoteConnection appends without
    // clearing, so a second Load would duplicate the list entries.
    Local.readFromIni(iini);
    Remote.readFromIni(iini);
    LoadAllRemoteConnection(iini);
}

void TQuenlorIniSettings::LoadAllRemoteConnection(const QString &iini)
{
    const auto ini = CreateIniFile(iini);
    // A missing Count gives 0 and adds no entries.
    const int count = ini->ReadInteger(RecentSection, QStringLiteral("Count"), 0);
    for (int i = 0; i < count; ++i) {
        auto connection = std::make_unique<TConnectionSettings>();
        connection->Setlocal(false);
        connection->SetFromSection(true);
        // The server name has to be set before readFromIni, because with FromSection true it
        // becomes the section that readFromIni reads.
        connection->SetServer(ini->ReadString(RecentSection, QStringLiteral("Item") + QString::number(i), QString()));
        connection->readFromIni(iini);
        RemoteConnections.push_back(std::move(connection));
    }
}

TConnectionSettings &TQuenlorIniSettings::GetRemoteConnectionInfosByServername(const QString &name)
{
    // The comparison is exact and case-sensitive. The reference returned points into
    // RemoteConnections or to Remote, so it stays valid only while this object and its list do.
    for (const auto &connection : RemoteConnections) {
        if (connection->Server() == name)
            return *connection;
    }
    return Remote;
}

bool TQuenlorIniSettings::getIsLocal() const
{
    // Whether Local's own Use flag is set plays no part in the result.
    return !Remote.use();
}

bool TQuenlorIniSettings::IsSettingsEmpty(const QString &iini)
{
    const auto ini = CreateIniFile(iini);
    // For example, a file whose Local has a Path but whose Local and Remote both have Use=0 still
    // counts as empty.
    const bool noPath = ini->ReadString(LocalSection, QStringLiteral("Path"), QString()).isEmpty()
                        && ini->ReadString(RemoteSection, QStringLiteral("Path"), QString()).isEmpty();
    if (noPath)
        return true;
    return !ini->ReadBool(LocalSection, QStringLiteral("Use"), false)
           && !ini->ReadBool(RemoteSection, QStringLiteral("Use"), false);
}

void TQuenlorIniSettings::SaveAll(const QString &iini)
{
    // Only the two fixed sections are written; the recent-server list and the configuration are
    // left alone.
    Local.WriteToIni(iini);
    Remote.WriteToIni(iini);
}

void TQuenlorIniSettings::WriteAllRemoteConnection(const QString &iini)
{
    const auto ini = CreateIniFile(iini);
    // Count is written first, then each connection writes its own server-named section and its
    // Item<i> key.
    ini->WriteInteger(RecentSection, QStringLiteral("Count"), static_cast<int>(RemoteConnections.size()));
    for (size_t i = 0; i < RemoteConnections.size(); ++i) {
        TConnectionSettings &connection = *RemoteConnections[i];
        connection.WriteToIni(iini);
        ini->WriteString(RecentSection, QStringLiteral("Item") + QString::number(i), connection.Server());
        ini->UpdateFile();
    }
}

void TQuenlorIniSettings::WriteRemoteToRemoteConnections(const QString &iini)
{
    // The list is rebuilt from the file, so entries only in memory are dropped before the match is
    // searched.
    RemoteConnections.clear();
    LoadAllRemoteConnection(iini);
    TConnectionSettings *target = nullptr;
    for (const auto &connection : RemoteConnections) {
        // The loop does not stop at a hit, so if a server is listed twice, the last entry is the
        // one updated.
        if (connection->Server() == Remote.Server())
            target = connection.get();
    }
    std::unique_ptr<TConnectionSettings> created;
    if (!target) {
        created = std::make_unique<TConnectionSettings>();
        target = created.get();
    }
    // Use, ClassicServer, LastIn, LastOut and the user data are not copied from Remote.
    target->SetServer(Remote.Server());
    target->SetPath(Remote.Path());
    target->SetProtocol(Remote.Protocol());
    target->SetSharedFolder(Remote.SharedFolder());
    target->SetUserName(Remote.UserName());
    target->Setpassword(Remote.password());
    target->SetUserNamefb40(Remote.UserNamefb40());
    target->Setpasswordfb40(Remote.passwordfb40());
    target->SetPortfb40(Remote.Portfb40());
    target->Setfbprior(Remote.fbprior());
    target->SetTerminalServer(Remote.TerminalServer());
    // With FromSection set, WriteToIni writes to the section named after the server, not to
    // "Remote InterBase".
    target->SetFromSection(true);
    target->Setlocal(false);
    target->WriteToIni(iini);
    if (created) {
        // The target pointer stays valid after the move, because only ownership moves and the
        // object itself does not.
        RemoteConnections.push_back(std::move(created));
        const int count = static_cast<int>(RemoteConnections.size());
        const auto ini = CreateIniFile(iini);
        ini->WriteInteger(RecentSection, QStringLiteral("Count"), count);
        // A new entry becomes the last item: with two servers already listed it is written as
        // Item2, with Count=3.
        ini->WriteString(RecentSection, QStringLiteral("Item") + QString::number(count - 1), target->Server());
    }
}

// ---- routines -----------------------------------------------------------------------------

void CopyConnectionSettingsToDbServerSettings(TqzDbServerSettings &settings, const TConnectionSettings &connection)
{
    settings.SetDatabasePath(connection.Path());
    settings.SetUsername(connection.UserName());
    settings.SetPassWord(connection.password());
    settings.SetFb40Port(connection.Portfb40());
    settings.SetFBPrior(connection.fbprior());
    settings.SetUsernamefb40(connection.UserNamefb40());
    settings.SetPasswordfb40(connection.passwordfb40());
    // A local connection clears the server name and share, so the database path is used without a
    // host.
    if (connection.local()) {
        settings.SetServerName(QString());
        settings.SetSharedPath(QString());
    } else {
        settings.SetServerName(connection.Server());
        // The share always ends in a backslash, e.g. \\srv1\data becomes \\srv1\data\.
        settings.SetSharedPath(WithTrailingDelimiter(connection.SharedFolder(), QLatin1Char('\\')));
    }
    settings.SetProtocol(connection.Protocol());
    settings.FBTerminalServer = connection.TerminalServer();
}

bool IsLocalServerName(const QString &name)
{
    QString host = name.section(QLatin1Char(':'), 0, 0);
    host = host.section(QLatin1Char('/'), 0, 0);
    host = LowerCaseAscii(Trim(host));
    return host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1");
}

std::unique_ptr<TqzQuenlorDefaultFBServerSpecificConnectSettings>
GetQuenlorDefaultFirebirdServerSpecificConnectionSettingsByVrelIniFn(const QString &iniFn, const QString &serverName,
                                                                     int coProgYear,
                                                                     std::unique_ptr<TqzDbServerSettings> &settings,
                                                                     bool raiseIfMissing)
{
    // A directory, or a path that does not exist, counts as a missing file.
    if (!QFileInfo(iniFn).isFile()) {
        if (raiseIfMissing)
            throw Exception(QStringLiteral(
                                "GetQuenlorDefaultFirebirdServerSpecificConnectionSettingsByVrelIniFn > NOT fileExists( vrelIniFn ) > ")
                            + iniFn);
        return nullptr;
    }
    TQuenlorIniSettings ini;
    ini.Load(iniFn);
    // Any previous settings object is released only here, after the file is found.
    settings = std::make_unique<TqzDbServerSettings>();
    if (!Trim(serverName).isEmpty()) {
        // An unlisted name falls back to Remote's values.
        CopyConnectionSettingsToDbServerSettings(*settings, ini.GetRemoteConnectionInfosByServername(serverName));
        // A local name whose found entry has a non-local server (for example a fallback to Remote
        // with server srv1) is replaced by the Local settings.
        if (IsLocalServerName(serverName) && !IsLocalServerName(settings->ServerName()))
            CopyConnectionSettingsToDbServerSettings(*settings, ini.Local);
    } else {
        CopyConnectionSettingsToDbServerSettings(*settings, ini.Local);
    }
    // The returned object gets a raw pointer, so the caller's settings must outlive it.
    return std::make_unique<TqzQuenlorDefaultFBServerSpecificConnectSettings>(settings.get(), coProgYear);
}
