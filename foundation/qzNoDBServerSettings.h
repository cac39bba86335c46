#pragma once
// Where the business system's database server is, both Firebird generations'
// credentials, and the rewriting of a database name into the
// "address/port:path" form that a connection uses.

#include "foundation/qzFirebirdServerType.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

class TqzDbServerSettings
{
public:
    TqzDbServerSettings();
    ~TqzDbServerSettings();
    TqzDbServerSettings(const TqzDbServerSettings &) = delete;
    TqzDbServerSettings &operator=(const TqzDbServerSettings &) = delete;

    // A new object with the eleven public properties of the prototype; the other
    // fields keep their defaults.
    static std::unique_ptr<TqzDbServerSettings> Clone(const TqzDbServerSettings &iPrototype);

    // Properties; each writer keeps the generation records in step.
    const QString &ServerName() const { return FServerName; }
    void SetServerName(const QString &v);
    const QString &DatabasePath() const { return FDatabasePath; }
    void SetDatabasePath(const QString &v);
    const QString &SharedPath() const { return FSharedPath; }
    void SetSharedPath(const QString &v);
    int Protocol() const { return FProtocol; }
    void SetProtocol(int v);
    const QString &fb40Port() const { return Ffb40Port; }
    void SetFb40Port(const QString &v);
    const QString &fb25port() const { return Ffb25port; }
    void SetFb25port(const QString &v);
    const QString &username() const { return Fusername; }
    void SetUsername(const QString &v);
    const QString &PassWord() const { return FPassWord; }
    void SetPassWord(const QString &v);
    const QString &usernamefb40() const { return Fusernamefb40; }
    void SetUsernamefb40(const QString &v);
    const QString &passwordfb40() const { return Fpasswordfb40; }
    void SetPasswordfb40(const QString &v);
    TQuenlorFirebirdVersions FBPrior() const { return FFBPrior; }
    void SetFBPrior(TQuenlorFirebirdVersions v) { FFBPrior = v; }

    int TimeOut = 10;  // seconds a server may take to answer a connection (0: the client's default)
    int CONF_DBVERKOZOS = 1;
    bool FBClassicServer = false;  // read by the connection's user count
    bool FBTerminalServer = false;

    // The record of FBPrior, or of the given generation.
    const TFbConnectionCore &GetSettingsByPrior() const;
    const TFbConnectionCore &GetSettingsByPrior(TQuenlorFirebirdVersions iFbPrior) const;

    // Prefix test: the trimmed, lower-cased name is empty or starts with
    // "127.0.0.1" or "localhost".
    static bool IsServerLocalByParam(const QString &serverName);
    bool IsServerLocalBySettings() const;
    // The server part of a connection string ("" when it has none or it is local).
    static QString getDbServerNameByConnectionString(const QString &ConnectionString);

    // A name holding "." unchanged; otherwise its IPv4 address, resolved once
    // per object (EResolverError naming the host when it does not resolve).
    QString GetServerIpIfServername(const QString &iLocalservername);
    // Address + "/" + the generation's port (see the rules in the source).
    QString NewFBGetServerWithNewPort(const QString &iservername, TQuenlorFirebirdVersions ifbVPrior);
    // "server:path" (or a local path) → "address/port:path".
    QString NewFBReplacePath(const QString &Databasenamewithservername, TQuenlorFirebirdVersions ifbVPrior);

    // At least two "/" and no "\".
    static bool isLinuxServerByParam(const QString &databaseName);
    bool isLinuxServer(const QString &databaseName) const { return isLinuxServerByParam(databaseName); }
    // Everything after "/QUENLOR.WIN/" (found case-insensitively) in lower case.
    static QString convertDatabaseNameToLinuxLowercase(const QString &databaseName);

    // name=value lines; the four credentials enciphered with the settings key.
    QStringList SaveSettingsAsStringListCoded() const;
    void LoadSettingsFromList(const QStringList &list);

private:
    int FProtocol = 0;
    QString Ffb40Port = QStringLiteral("6648");
    QString FSharedPath;
    QString FDatabasePath;
    QString FPassWord;
    QString Ffb25port = QStringLiteral("3050");
    QString Fpasswordfb40;
    QString Fusername;
    QString FServerName;
    TQuenlorFirebirdVersions FFBPrior = nfb25;
    QString Fusernamefb40;
    QHash<QString, QString> ipContainer;
    std::unique_ptr<TFbConnectionCore> ConnectionInfoFb25;
    std::unique_ptr<TFbConnectionCore> ConnectionInfofb40;
};

// Whichever of "\" and "/" occurs last in the path; "\" for an empty path;
// `delimiter` when the path holds neither.
QChar GetPathDelimiterOf(const QString &path, QChar delimiter);
