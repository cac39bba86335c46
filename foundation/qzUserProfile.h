#pragma once
// The reading side of the user profile: per-user settings of the maker's programs,
// kept in an XML document by firm and setting group, with a flat name=value list
// in front of it. Loading and writing the profile belong to the host program.
//
// Document layout:
//   <root>
//     <Firm FirmID="">                 default firm (FirmID empty or missing)
//       <Group GroupName="">           default group
//         <ProxyServerPort>8080</ProxyServerPort>
//       </Group>
//     </Firm>
//     <Firm FirmID="12345678"> ... firm-specific values ... </Firm>
//   </root>

#include <QDomElement>
#include <QString>
#include <QStringList>

#include <memory>

class TUserProfileStore
{
public:
    TUserProfileStore() = default;

    bool Active() const { return fActive; }
    void SetActive(bool value) { fActive = value; }

    // An eight-digit number from 10000000 up (longer texts are cut to their first
    // eight characters) or empty; anything else raises "Wrong FirmID".
    const QString &FirmID() const { return fFirmID; }
    void SetFirmID(const QString &text);
    const QString &GroupName() const { return fGroupName; }
    void SetGroupName(const QString &text);

    // The profile document's root element.
    const QDomElement &Root() const { return fRoot; }
    void SetRoot(const QDomElement &root) { fRoot = root; }
    // "key=value" or "group\key=value" items; names compare ignoring case.
    QStringList &Values() { return fValues; }
    const QStringList &Values() const { return fValues; }

    // Raises "Not in active state" when the store is not active.
    void CheckActive() const;

    QDomElement FirmNode(const QString &firmId) const;
    QDomElement GroupNode(const QDomElement &firmNode, const QString &groupName) const;
    QDomElement KeyNode(const QDomElement &groupNode, const QString &key) const;
    // The node's text, or `def` when there is no node.
    static QString NodeValue(const QDomElement &node, const QString &def);

    // The list's value of the key, under the current group when the key names none.
    QString DirectValue(const QString &key) const;
    // "firm\group\key", "group\key" or "key": the firm's value over the default
    // firm's over the list's. FirmID and GroupName are as before afterwards.
    QString FullValue(const QString &path);

private:
    bool fActive = false;
    QString fFirmID;
    QString fGroupName;
    QDomElement fRoot;
    QStringList fValues;
};

enum class TUserProfileValueMode { Direct, Full };

// One typed read of a setting.
class TUserProfileValue
{
public:
    TUserProfileValue(TUserProfileStore *store, TUserProfileValueMode mode) : fStore(store), fMode(mode) {}

    const QString &Key() const { return fKey; }
    void SetKey(const QString &key) { fKey = key; }
    TUserProfileValueMode Mode() const { return fMode; }

    QString ValueAsString() const;
    // 0 for an empty text, else the lenient integer of the text.
    int ValueAsInteger() const;
    // False for an empty text, else the platform's text-to-Boolean (raises on an unknown text).
    bool ValueAsBoolean() const;

private:
    TUserProfileStore *fStore;
    TUserProfileValueMode fMode;
    QString fKey;
};

// Hands out one shared accessor, set to the key asked for.
class TUserProfile
{
public:
    // The store is not owned.
    explicit TUserProfile(TUserProfileStore *store, TUserProfileValueMode mode = TUserProfileValueMode::Full)
        : fStore(store), fValue(store, mode) {}

    TUserProfileStore *Store() const { return fStore; }
    TUserProfileValue &Value(const QString &key);

private:
    TUserProfileStore *fStore;
    TUserProfileValue fValue;
};

class TUserSettings
{
public:
    explicit TUserSettings(std::unique_ptr<TUserProfile> profile) : fProfile(std::move(profile)) {}

    TUserProfile &Profile() const { return *fProfile; }

    bool ProxyServerEnable() const;
    bool ProxyServerBasicAuthentication() const;
    int ProxyServerPort() const;
    QString ProxyServerAddress() const;
    QString ProxyServerUsername() const;
    QString ProxyServerPassword() const;
    QString DefaultPrinterName() const;

private:
    std::unique_ptr<TUserProfile> fProfile;
};

// The process-wide settings; nothing in this program creates them.
extern TUserSettings *UserSettings;

// The eleven return kinds ("1 - éves" ... "11 - önellenőrzés").
extern const QStringList ReturnKindNames;
