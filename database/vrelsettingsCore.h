#pragma once
// The business system's connection settings file vrel<year>.ini: the local and
// remote connection sections, the listed servers, the configuration section.
// Credentials are stored enciphered and held deciphered; they are never logged
// or shown, and files written with them are owner-only.
//
// Defaults of missing credential keys are settings in the program's own ini,
// in the cipher's section:
//   [CredentialCipher]
//   VrelDefaultUserName=Tq8RzLek        (enciphered, for both generations)
//   VrelDefaultPassWord=Wm4KdoQaVe7c    (enciphered, Firebird 2.5)
//   VrelDefaultPassWord40=Dremolk2968!  (plain, enciphered at run time, Firebird 4.0)

#include "foundation/qzFirebirdServerType.h"
#include "platform/rtl/rtlDateTime.h"

#include <QString>

#include <memory>
#include <vector>

class TqzDbServerSettings;
class TqzQuenlorDefaultFBServerSpecificConnectSettings;

inline constexpr const char *VrelDefaultUserNameKey = "VrelDefaultUserName";
inline constexpr const char *VrelDefaultPassWordKey = "VrelDefaultPassWord";
inline constexpr const char *VrelDefaultPassWord40Key = "VrelDefaultPassWord40";

// The enciphered default user name, the enciphered 2.5 password and the plain
// 4.0 password (settings; a missing or empty value gives the built-in one).
QString VrelDefaultUserName();
QString VrelDefaultPassWord();
QString VrelDefaultPassWord40();

// With it the user-data keys carry the logged-in user's name in front; nothing sets it.
extern bool UserSpecificIniKeys;

class TuserDatas
{
public:
    QString _LastFirm;
    int _Elotars = 0;
    int _Telephely = 0;
};

class TConnectionSettings
{
public:
    TConnectionSettings();
    ~TConnectionSettings();
    TConnectionSettings(const TConnectionSettings &) = delete;
    TConnectionSettings &operator=(const TConnectionSettings &) = delete;

    bool local() const { return Flocal; }
    void Setlocal(bool v) { Flocal = v; }
    bool use() const { return Fuse; }
    void Setuse(bool v) { Fuse = v; }
    const QString &Path() const { return FPath; }
    void SetPath(const QString &v) { FPath = v; }
    const QString &DefPath() const { return FDefPath; }
    void SetDefPath(const QString &v) { FDefPath = v; }
    const QString &UserName() const { return FUserName; }
    void SetUserName(const QString &v) { FUserName = v; }
    const QString &password() const { return Fpassword; }
    void Setpassword(const QString &v) { Fpassword = v; }
    const QString &UserNamefb40() const { return fUsername40; }
    void SetUserNamefb40(const QString &v) { fUsername40 = v; }
    const QString &passwordfb40() const { return fPassword40; }
    void Setpasswordfb40(const QString &v) { fPassword40 = v; }
    const QString &Portfb40() const { return FPortfb40; }
    void SetPortfb40(const QString &v) { FPortfb40 = v; }
    TQuenlorFirebirdVersions fbprior() const { return Ffbprior; }
    void Setfbprior(TQuenlorFirebirdVersions v) { Ffbprior = v; }
    bool ClassicServer() const { return FClassicServer; }
    void SetClassicServer(bool v) { FClassicServer = v; }
    bool TerminalServer() const { return FTerminalServer; }
    void SetTerminalServer(bool v) { FTerminalServer = v; }
    const QString &Server() const { return FServer; }
    void SetServer(const QString &v) { FServer = v; }
    const QString &SharedFolder() const { return FSharedFolder; }
    void SetSharedFolder(const QString &v) { FSharedFolder = v; }
    int Protocol() const { return FProtocol; }
    void SetProtocol(int v) { FProtocol = v; }
    bool FromSection() const { return FFromSection; }
    void SetFromSection(bool v) { FFromSection = v; }
    TuserDatas &userDatas() const { return *FuserDatas; }
    TDateTime lastIn() const { return FlastIn; }
    void SetlastIn(TDateTime v) { FlastIn = v; }
    TDateTime lastOut() const { return FlastOut; }
    void SetlastOut(TDateTime v) { FlastOut = v; }

    // "Local InterBase", the server name for a listed server, else "Remote InterBase".
    QString GetSectionbyLOcal() const;
    void readFromIni(const QString &iini);
    void ReadUserData(const QString &iini);
    void WriteToIni(const QString &iini, const QString &custom = QString());
    void WriteUserData(const QString &iini);
    void writeOnlyLastInLastOut(const QString &iini, TDateTime lastIn, TDateTime lastOut);

    // The year of the settings file: the last numeric folder of its path, 9999 when none.
    static int SettingsYearOfIniPath(const QString &iini);

private:
    bool Flocal = false;
    QString FPath;
    bool Fuse = false;
    int FProtocol = 0;
    bool FClassicServer = false;
    QString Fpassword;
    bool FTerminalServer = false;
    QString FSharedFolder;
    QString FUserName;
    QString FServer;
    bool FFromSection = false;
    std::unique_ptr<TuserDatas> FuserDatas;
    TDateTime FlastOut = 0;
    TDateTime FlastIn = 0;
    bool Ffbteszt = false;
    QString fUsername40;
    QString fPassword40;
    TQuenlorFirebirdVersions Ffbprior = nfb40;
    QString FPortfb40;
    QString FDefPath;
};

class TConfiguration
{
public:
    const QString &LastServer() const { return FLastServer; }
    void SetLastServer(const QString &v) { FLastServer = v; }
    int LastSelected() const { return FLastSelected; }
    void SetLastSelected(int v) { FLastSelected = v; }

    void readConfiguration(const QString &iini);
    void writeConfiguration(const QString &iini);

private:
    QString FLastServer;
    int FLastSelected = 0;
};

class TQuenlorIniSettings
{
public:
    TQuenlorIniSettings();
    ~TQuenlorIniSettings();
    TQuenlorIniSettings(const TQuenlorIniSettings &) = delete;
    TQuenlorIniSettings &operator=(const TQuenlorIniSettings &) = delete;

    TConnectionSettings Local;
    TConnectionSettings Remote;
    std::vector<std::unique_ptr<TConnectionSettings>> RemoteConnections;
    TConfiguration configurationSection;

    void Load(const QString &iini);
    void LoadAllRemoteConnection(const QString &iini);
    // The first listed server whose Server equals the name exactly, else Remote.
    TConnectionSettings &GetRemoteConnectionInfosByServername(const QString &name);
    bool getIsLocal() const;
    static bool IsSettingsEmpty(const QString &iini);
    void SaveAll(const QString &iini);
    void WriteAllRemoteConnection(const QString &iini);
    void WriteRemoteToRemoteConnections(const QString &iini);
};

void CopyConnectionSettingsToDbServerSettings(TqzDbServerSettings &settings, const TConnectionSettings &connection);
// "localhost" or "127.0.0.1" exactly, after cutting at ":" and "/" (the empty name is not local).
bool IsLocalServerName(const QString &name);

// Reads the settings file into new server settings (`settings`, owned by the
// caller) and returns a connect-settings object over them. A missing file raises
// when `raiseIfMissing`, otherwise gives nullptr and leaves `settings` alone.
std::unique_ptr<TqzQuenlorDefaultFBServerSpecificConnectSettings>
GetQuenlorDefaultFirebirdServerSpecificConnectionSettingsByVrelIniFn(const QString &iniFn, const QString &serverName,
                                                                     int coProgYear,
                                                                     std::unique_ptr<TqzDbServerSettings> &settings,
                                                                     bool raiseIfMissing);
