#pragma once
// The Firebird server generations of the business system, their constants and
// one generation's connection data.

#include <QString>

#include <cstdint>

enum TQuenlorFirebirdVersions : uint8_t { nfb25, nfb40 };

inline constexpr int QuenlorFirebirdVersionCount = 2;

// Indexed by the generation.
extern const char *const FirebirdVersionKeys[QuenlorFirebirdVersionCount];        // "fb25", "fb40"
extern const char *const FirebirdVersionNames[QuenlorFirebirdVersionCount];       // "Firebird 2.5", ...
extern const char *const FirebirdTestDatabaseFiles[QuenlorFirebirdVersionCount];  // "tesztfb25.fdb", ...
struct TFirebirdSupportedVersion
{
    int Major, Minor, Release;
};
extern const TFirebirdSupportedVersion FirebirdSupportedVersions[QuenlorFirebirdVersionCount];

// The highest generation in use; nfb25 forces Firebird 2.5 everywhere.
extern TQuenlorFirebirdVersions MaxFirebirdVersion;

// The generation whose key equals `key` exactly (case-sensitive); raises for any other text.
TQuenlorFirebirdVersions GetQuenlorFirebirdVersionByStr(const QString &key);

// What a Firebird 4.0 server receives instead of the stored password:
// sha256hex(sha256hex(password) + salt), the salt being the setting
// Fb40PasswordSalt (built-in "QevoMurk_").
QString DeriveFb40Password(const QString &password);

// One generation's connection data. Accessors carry the property names; a
// setter is "Set" + the property name.
class TFbConnectionCore
{
public:
    explicit TFbConnectionCore(TQuenlorFirebirdVersions ifbver) : FfbType(ifbver) {}

    const QString &Path() const { return FPath; }
    void SetPath(const QString &v) { FPath = v; }
    int Protocol() const { return FProtocol; }
    void SetProtocol(int v) { FProtocol = v; }
    bool ClassicServer() const { return FClassicServer; }
    void SetClassicServer(bool v) { FClassicServer = v; }
    const QString &Port() const { return FPort; }
    void SetPort(const QString &v) { FPort = v; }
    const QString &password() const { return Fpassword; }
    void SetPassword(const QString &v) { Fpassword = v; }
    bool TerminalServer() const { return FTerminalServer; }
    void SetTerminalServer(bool v) { FTerminalServer = v; }
    const QString &SharedFolder() const { return FSharedFolder; }
    void SetSharedFolder(const QString &v) { FSharedFolder = v; }
    const QString &UserName() const { return FUserName; }
    void SetUserName(const QString &v) { FUserName = v; }
    const QString &ServerName() const { return FServer; }
    void SetServerName(const QString &v) { FServer = v; }
    TQuenlorFirebirdVersions fbType() const { return FfbType; }
    void SetFbType(TQuenlorFirebirdVersions v) { FfbType = v; }
    int MinorSupported() const { return FMinorSupported; }
    void SetMinorSupported(int v) { FMinorSupported = v; }
    int ReleaseSupported() const { return FReleaseSupported; }
    void SetReleaseSupported(int v) { FReleaseSupported = v; }
    int MajorSupported() const { return FMajorSupported; }
    void SetMajorSupported(int v) { FMajorSupported = v; }

    // The password as sent: plain for 2.5, DeriveFb40Password of it for 4.0.
    QString PasswordForConnect() const;

private:
    QString FPath;
    int FProtocol = 0;
    bool FClassicServer = false;
    QString FPort;
    QString Fpassword;
    bool FTerminalServer = false;
    QString FSharedFolder;
    QString FUserName;
    QString FServer;
    TQuenlorFirebirdVersions FfbType;
    int FMinorSupported = 0;
    int FReleaseSupported = 0;
    int FMajorSupported = 0;
};
