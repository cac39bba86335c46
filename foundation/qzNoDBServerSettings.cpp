/*
 * Keeps the database server settings and mirrors them into two connection records, one for nfb25
 * and one for nfb40. Each setter stores its field and pushes the value into both records, or only
 * into its own generation's record for a port or credential, so GetSettingsByPrior can hand out a
 * filled record for FBPrior. The rewriting methods turn "server:path" names into
 * "address/port:path", resolving bare host names once per object through ipContainer. The settings
 * are saved and loaded as name=value lines, with the four credentials enciphered by the settings
 * key.
 */
#include "foundation/qzNoDBServerSettings.h"

#include "foundation/AesDcpCryptWrapper.h"
#include "foundation/qzBaseNoDbStringFuncs.h"
#include "platform/net/netHostResolver.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"

TqzDbServerSettings::TqzDbServerSettings()
    : ConnectionInfoFb25(std::make_unique<TFbConnectionCore>(nfb25)),
      ConnectionInfofb40(std::make_unique<TFbConnectionCore>(nfb40))
{
    // Each record takes the supported version of its own generation from
    // FirebirdSupportedVersions, indexed by the type it was built with.
    for (TFbConnectionCore *record : {ConnectionInfoFb25.get(), ConnectionInfofb40.get()}) {
        const TFirebirdSupportedVersion &v = FirebirdSupportedVersions[record->fbType()];
        record->SetMajorSupported(v.Major);
        record->SetMinorSupported(v.Minor);
        record->SetReleaseSupported(v.Release);
    }
    // The port fields already hold their defaults here, 3050 and 6648, so both records have a port
    // before any setter runs.
    ConnectionInfoFb25->SetPort(Ffb25port);
    ConnectionInfofb40->SetPort(Ffb40Port);
}

TqzDbServerSettings::~TqzDbServerSettings() = default;

std::unique_ptr<TqzDbServerSettings> TqzDbServerSettings::Clone(const TqzDbServerSettings &p)
{
    // Copies through the setters so that the clone's generation records are filled too. TimeOut,
    // CONF_DBVERKOZOS, the two server flags and the address cache keep their defaults.
    auto s = std::make_unique<TqzDbServerSettings>();
    s->SetServerName(p.ServerName());
    s->SetDatabasePath(p.DatabasePath());
    s->SetSharedPath(p.SharedPath());
    s->SetProtocol(p.Protocol());
    s->SetFb40Port(p.fb40Port());
    s->SetFb25port(p.fb25port());
    s->SetUsername(p.username());
    s->SetPassWord(p.PassWord());
    s->SetUsernamefb40(p.usernamefb40());
    s->SetPasswordfb40(p.passwordfb40());
    s->SetFBPrior(p.FBPrior());
    return s;
}

void TqzDbServerSettings::SetServerName(const QString &v)
{
    FServerName = v;
    ConnectionInfoFb25->SetServerName(v);
    ConnectionInfofb40->SetServerName(v);
}

void TqzDbServerSettings::SetDatabasePath(const QString &v)
{
    FDatabasePath = v;
    ConnectionInfoFb25->SetPath(v);
    ConnectionInfofb40->SetPath(v);
}

void TqzDbServerSettings::SetSharedPath(const QString &v)
{
    FSharedPath = v;
    ConnectionInfoFb25->SetSharedFolder(v);
    ConnectionInfofb40->SetSharedFolder(v);
}

void TqzDbServerSettings::SetProtocol(int v)
{
    FProtocol = v;
    ConnectionInfoFb25->SetProtocol(v);
    ConnectionInfofb40->SetProtocol(v);
}

// Ports and credentials belong to one generation: the 2.5 setters touch only ConnectionInfoFb25,
// and the 4.0 setters only ConnectionInfofb40.
void TqzDbServerSettings::SetFb25port(const QString &v)
{
    Ffb25port = v;
    ConnectionInfoFb25->SetPort(v);
}

void TqzDbServerSettings::SetUsername(const QString &v)
{
    Fusername = v;
    ConnectionInfoFb25->SetUserName(v);
}

void TqzDbServerSettings::SetPassWord(const QString &v)
{
    FPassWord = v;
    ConnectionInfoFb25->SetPassword(v);
}

void TqzDbServerSettings::SetFb40Port(const QString &v)
{
    Ffb40Port = v;
    ConnectionInfofb40->SetPort(v);
}

void TqzDbServerSettings::SetUsernamefb40(const QString &v)
{
    Fusernamefb40 = v;
    ConnectionInfofb40->SetUserName(v);
}

void TqzDbServerSettings::SetPasswordfb40(const QString &v)
{
    Fpasswordfb40 = v;
    ConnectionInfofb40->SetPassword(v);
}

const TFbConnectionCore &TqzDbServerSettings::GetSettingsByPrior() const
{
    return GetSettingsByPrior(FFBPrior);
}

const TFbConnectionCore &TqzDbServerSettings::GetSettingsByPrior(TQuenlorFirebirdVersions iFbPrior) const
{
    // Any value other than nfb40 selects the 2.5 record.
    return iFbPrior == nfb40 ? *ConnectionInfofb40 : *ConnectionInfoFb25;
}

bool TqzDbServerSettings::IsServerLocalByParam(const QString &serverName)
{
    const QString name = LowerCaseAscii(Trim(serverName));
    return name.isEmpty() || name.startsWith(QLatin1String("127.0.0.1")) || name.startsWith(QLatin1String("localhost"));
}

bool TqzDbServerSettings::IsServerLocalBySettings() const
{
    return IsServerLocalByParam(FServerName);
}

QString TqzDbServerSettings::getDbServerNameByConnectionString(const QString &ConnectionString)
{
    const qsizetype colons = ConnectionString.count(QLatin1Char(':'));
    // A Windows-style name needs two colons, for the server and the drive, as in "srv:C:\db.fdb".
    // A name that isLinuxServerByParam accepts needs one, as in "srv:/data/db.fdb". With fewer
    // colons there is no server part.
    if (colons < (isLinuxServerByParam(ConnectionString) ? 1 : 2))
        return QString();
    // The server is whatever comes before the first colon, for example "srv/3050" from
    // "srv/3050:C:\db.fdb"; a local name gives "".
    const QString server = Trim(ConnectionString.left(ConnectionString.indexOf(QLatin1Char(':'))));
    return IsServerLocalByParam(server) ? QString() : server;
}

QString TqzDbServerSettings::GetServerIpIfServername(const QString &iLocalservername)
{
    // Any name with a dot is returned as given, whether it is an address or a dotted host name.
    if (iLocalservername.contains(QLatin1Char('.')))
        return iLocalservername;
    const auto cached = ipContainer.constFind(iLocalservername);
    if (cached != ipContainer.constEnd())
        return cached.value();
    const QString address = ResolveHostIPv4(iLocalservername);
    // Cached under the name exactly as given. If resolving raises, nothing is cached and the next
    // call tries again.
    ipContainer.insert(iLocalservername, address);
    return address;
}

QString TqzDbServerSettings::NewFBGetServerWithNewPort(const QString &iservername, TQuenlorFirebirdVersions ifbVPrior)
{
    QString server = iservername;
    QString port = ifbVPrior == nfb40 ? Ffb40Port : Ffb25port;
    if (server.isEmpty())
        server = QStringLiteral("127.0.0.1");
    const qsizetype slash = server.indexOf(QLatin1Char('/'));
    if (slash >= 0) {
        // 4.0 always uses its own port; 2.5 takes a port written after the server,
        // unless it is one of the two generations' ports or empty ("srv/").
        const QString givenPort = server.mid(slash + 1);
        server = server.left(slash);
        // Example with the default ports: "srv/3051" with nfb25 gives port 3051, while "srv/6648",
        // "srv/3050" and "srv/" keep 3050. With nfb40 the result is 6648 whatever follows the
        // slash.
        if (ifbVPrior == nfb25 && !Trim(givenPort).isEmpty() && givenPort != Ffb25port && givenPort != Ffb40Port)
            port = givenPort;
    }
    // The port part is always rebuilt, so any port written in the input is replaced in the result.
    return GetServerIpIfServername(server) + QLatin1Char('/') + port;
}

QString TqzDbServerSettings::NewFBReplacePath(const QString &Databasenamewithservername,
                                              TQuenlorFirebirdVersions ifbVPrior)
{
    const QString &name = Databasenamewithservername;
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    QString server = colon < 0 ? QString() : name.left(colon);
    QString path;
    if (server.size() == 1) {
        // A drive letter: a local path.
        path = name;
        server = QStringLiteral("127.0.0.1");
    } else {
        // With no colon, the whole name is the path and the server stays empty, which
        // NewFBGetServerWithNewPort turns into 127.0.0.1.
        path = colon < 0 ? name : name.mid(colon + 1);
    }
    const QString result = NewFBGetServerWithNewPort(server, ifbVPrior) + QLatin1Char(':') + path;
    // Example: "db.lan:/x/QUENLOR.WIN/Firm.FDB" with nfb40 becomes
    // "db.lan/6648:/x/QUENLOR.WIN/Firm.FDB". That name has four "/" and no "\", so it ends as
    // ".../QUENLOR.WIN/firm.fdb".
    return isLinuxServer(result) ? convertDatabaseNameToLinuxLowercase(result) : result;
}

bool TqzDbServerSettings::isLinuxServerByParam(const QString &databaseName)
{
    // The slashes are counted over the whole text, so the "/" of an address/port prefix counts as
    // well.
    return databaseName.count(QLatin1Char('/')) >= 2 && !databaseName.contains(QLatin1Char('\\'));
}

QString TqzDbServerSettings::convertDatabaseNameToLinuxLowercase(const QString &databaseName)
{
    static const QString marker = QStringLiteral("/QUENLOR.WIN/");
    const qsizetype at = UpperCaseAscii(databaseName).indexOf(marker);
    if (at < 0)
        return databaseName;
    // Positions found in the upper-cased copy fit the original text, because ASCII upper-casing
    // keeps the length.
    const qsizetype end = at + marker.size();
    return databaseName.left(end) + LowerCaseAscii(databaseName.mid(end));
}

QStringList TqzDbServerSettings::SaveSettingsAsStringListCoded() const
{
    const QString key = GetSettingsCryptKey();
    auto coded = [&](const QString &value) { return EncryptWithSaltedKey(key, value); };
    // Server, paths, protocol, ports and FBPrior are written in plain text. FBPrior is stored as
    // its key text from FirebirdVersionKeys, which GetQuenlorFirebirdVersionByStr maps back on
    // load.
    return {
        QStringLiteral("ServerName=") + FServerName,
        QStringLiteral("DatabasePath=") + FDatabasePath,
        QStringLiteral("SharedPath=") + FSharedPath,
        QStringLiteral("Protocol=") + IntToStr(FProtocol),
        QStringLiteral("fb40Port=") + Ffb40Port,
        QStringLiteral("fb25port=") + Ffb25port,
        QStringLiteral("username=") + coded(Fusername),
        QStringLiteral("PassWord=") + coded(FPassWord),
        QStringLiteral("usernamefb40=") + coded(Fusernamefb40),
        QStringLiteral("passwordfb40=") + coded(Fpasswordfb40),
        QStringLiteral("FBPrior=") + QLatin1String(FirebirdVersionKeys[FFBPrior]),
    };
}

void TqzDbServerSettings::LoadSettingsFromList(const QStringList &list)
{
    auto value = [&](const char *name) {
        QString v;
        FindNameValue(list, QLatin1String(name), v);
        return v;
    };
    const QString key = GetSettingsCryptKey();
    auto decoded = [&](const char *name) { return DecryptWithSaltedKey(key, value(name)); };
    // Each value goes through its setter, so both generation records follow the loaded settings.
    SetServerName(value("ServerName"));
    SetDatabasePath(value("DatabasePath"));
    SetSharedPath(value("SharedPath"));
    SetProtocol(StrToIntDef(value("Protocol"), 0));
    SetFb40Port(value("fb40Port"));
    SetFb25port(value("fb25port"));
    SetUsername(decoded("username"));
    SetPassWord(decoded("PassWord"));
    SetUsernamefb40(decoded("usernamefb40"));
    SetPasswordfb40(decoded("passwordfb40"));
    const QString prior = value("FBPrior");
    // An empty FBPrior keeps the current generation instead of mapping an empty key.
    if (!prior.isEmpty())
        SetFBPrior(GetQuenlorFirebirdVersionByStr(prior));
}

QChar GetPathDelimiterOf(const QString &path, QChar delimiter)
{
    // Example: "C:\a/b" gives "/" because it comes later, while "db.fdb" gives the delimiter
    // passed in.
    if (path.isEmpty())
        return QLatin1Char('\\');
    const qsizetype back = path.lastIndexOf(QLatin1Char('\\'));
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (back < 0 && slash < 0)
        return delimiter;
    return back > slash ? QLatin1Char('\\') : QLatin1Char('/');
}
