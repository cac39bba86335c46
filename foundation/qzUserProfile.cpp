/*
 * Reads per-user settings from two sources: a flat name=value list, and an XML tree of Firm
 * elements that hold Group elements, which hold one element per key. TUserProfileStore keeps the
 * current firm ID and group name, the root element and the list. DirectValue reads only the list.
 * FullValue parses a backslash path, switches firm and group for that one look-up, and lays the
 * XML values over the list's value. TUserProfileValue turns the text into a string, integer or
 * Boolean. TUserProfile hands out its single accessor, re-keyed on each call, and TUserSettings
 * reads fixed keys through it; the store must be active for full reads.
 */
#include "foundation/qzUserProfile.h"

#include "foundation/qzBaseNoDbStringFuncs.h"
#include "foundation/qzNoDbNumberFuncs.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"

TUserSettings *UserSettings = nullptr;

// Each text starts with its kind number, and index i holds kind i+1, so index 0 is kind 1 and
// index 10 is kind 11.
const QStringList ReturnKindNames = {
    QStringLiteral("1 - éves"),
    QStringLiteral("2 - záró"),
    QStringLiteral("3 - előtársasági"),
    QStringLiteral("4 - eltérő üzleti éves"),
    QStringLiteral("5 - év közben kezdő"),
    QStringLiteral("6 - első eltérő üzleti éves"),
    QStringLiteral("7 - őstermelői"),
    QStringLiteral("8 - állandóvá váló"),
    QStringLiteral("9 - kata alany"),
    QStringLiteral("10 - 39./E és 39./F. mentes adóalany"),
    QStringLiteral("11 - önellenőrzés"),
};

namespace {

// The same backslash separates firm, group and key in FullValue paths and group and key in the
// list's names.
const QChar PathDelimiter = QLatin1Char('\\');

// Splits at the last delimiter; false when there is none.
bool SplitAtLast(const QString &text, QString &before, QString &after)
{
    // Only the last delimiter splits, so "a\b\c" gives before "a\b" and after "c", and "\x" gives
    // an empty before and "x".
    const qsizetype p = text.lastIndexOf(PathDelimiter);
    if (p < 0)
        return false;
    before = text.left(p);
    after = text.mid(p + 1);
    return true;
}

} // namespace

void TUserProfileStore::SetFirmID(const QString &text)
{
    // An unchanged text returns before the check, so re-setting the current ID never throws.
    if (text == fFirmID)
        return;
    // Empty means the default firm, the Firm element whose FirmID is empty or missing.
    if (text.isEmpty()) {
        fFirmID = text;
        return;
    }
    // Only the first eight characters count: "123456789" is stored as "12345678", while "1234567"
    // gives 1234567, which throws and leaves fFirmID as it was.
    const QString id = text.left(8);
    if (TrimStrToInt(id) < 10000000)
        throw Exception(QStringLiteral("Wrong FirmID"));
    fFirmID = id;
}

void TUserProfileStore::SetGroupName(const QString &text)
{
    if (text != fGroupName)
        fGroupName = text;
}

void TUserProfileStore::CheckActive() const
{
    if (!fActive)
        throw Exception(QStringLiteral("Not in active state"));
}

QDomElement TUserProfileStore::FirmNode(const QString &firmId) const
{
    // A missing FirmID attribute reads as an empty text, so FirmNode(QString()) finds the default
    // firm; the first matching Firm child wins.
    for (QDomElement e = fRoot.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (SameText(e.tagName(), QStringLiteral("Firm")) && SameText(e.attribute(QStringLiteral("FirmID")), firmId))
            return e;
    return QDomElement();
}

QDomElement TUserProfileStore::GroupNode(const QDomElement &firmNode, const QString &groupName) const
{
    // A null firm node has no children, so a missing firm gives a null group, and the chain ends
    // in NodeValue's default.
    for (QDomElement e = firmNode.firstChildElement(QStringLiteral("Group")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("Group")))
        if (SameText(e.attribute(QStringLiteral("GroupName")), groupName))
            return e;
    return QDomElement();
}

QDomElement TUserProfileStore::KeyNode(const QDomElement &groupNode, const QString &key) const
{
    // Without the empty-key guard, firstChildElement with an empty name would return the group's
    // first child of any tag.
    if (groupNode.isNull() || key.isEmpty())
        return QDomElement();
    return groupNode.firstChildElement(key);
}

QString TUserProfileStore::NodeValue(const QDomElement &node, const QString &def)
{
    return node.isNull() ? def : node.text();
}

QString TUserProfileStore::DirectValue(const QString &key) const
{
    // A key that already contains a backslash is taken as naming its group. Otherwise the current
    // group is put in front: group "Net" and key "Port" look up "Net\Port". With no group, the
    // bare key is used.
    const QString name = (!key.contains(PathDelimiter) && !fGroupName.isEmpty())
                             ? fGroupName + PathDelimiter + key
                             : key;
    QString value;
    // A negative index means the name is not in the list, which gives an empty text.
    if (FindNameValue(fValues, name, value) < 0)
        return QString();
    return value;
}

QString TUserProfileStore::FullValue(const QString &path)
{
    // The check runs before anything is saved or changed, so an inactive store is left exactly as
    // it was.
    CheckActive();
    const QString savedFirmID = fFirmID;
    const QString savedGroupName = fGroupName;
    // The current firm and group are this look-up's only; put back also after a failure.
    struct TRestore
    {
        // The saved copies are declared before restore, so they are still alive when its
        // destructor runs. The destructor also runs if SetFirmID throws on a bad firm in the path.
        TUserProfileStore &store;
        const QString &firm;
        const QString &group;
        ~TRestore()
        {
            store.fGroupName = group;
            store.fFirmID = firm;
        }
    } restore{*this, savedFirmID, savedGroupName};

    QString key = path;
    QString prefix;
    QString last;
    // Worked example: "\\ProxyServerPort" splits into prefix "\" and key "ProxyServerPort". The
    // prefix splits again into an empty firm and an empty group, which selects the default firm's
    // default group. A path with no backslash keeps the current firm and group.
    if (SplitAtLast(path, prefix, last)) {
        key = last;
        QString firm;
        QString group;
        if (SplitAtLast(prefix, firm, group)) {
            SetGroupName(group);
            SetFirmID(firm);
        } else {
            SetGroupName(prefix);
        }
    }

    // Each layer overrides the one before only when its node exists: first the list, then the
    // default firm's XML, then the current firm's XML.
    QString value = DirectValue(key);
    // With no firm selected, the look-up below already reads the default firm, so this one would
    // only repeat it.
    if (!fFirmID.isEmpty())
        value = NodeValue(KeyNode(GroupNode(FirmNode(QString()), fGroupName), key), value);
    value = NodeValue(KeyNode(GroupNode(FirmNode(fFirmID), fGroupName), key), value);
    return value;
}

QString TUserProfileValue::ValueAsString() const
{
    // Direct reads never check the active state. Full reads throw on an inactive store and use the
    // key as a path.
    return fMode == TUserProfileValueMode::Direct ? fStore->DirectValue(fKey) : fStore->FullValue(fKey);
}

int TUserProfileValue::ValueAsInteger() const
{
    const QString text = ValueAsString();
    return text.isEmpty() ? 0 : TrimStrToInt(text);
}

bool TUserProfileValue::ValueAsBoolean() const
{
    const QString text = ValueAsString();
    return text.isEmpty() ? false : StrToBool(text);
}

TUserProfileValue &TUserProfile::Value(const QString &key)
{
    // The same object is returned for every key, so a reference held from an earlier call now
    // reads the new key.
    fValue.SetKey(key);
    return fValue;
}

bool TUserSettings::ProxyServerEnable() const
{
    // The C++ literal holds two backslashes, which select the default firm and default group
    // whatever firm or group is current.
    return fProfile->Value(QStringLiteral("\\\\ProxyServerEnable")).ValueAsBoolean();
}

bool TUserSettings::ProxyServerBasicAuthentication() const
{
    return fProfile->Value(QStringLiteral("\\\\ProxyServerBasicAuthentication")).ValueAsBoolean();
}

int TUserSettings::ProxyServerPort() const
{
    return fProfile->Value(QStringLiteral("\\\\ProxyServerPort")).ValueAsInteger();
}

QString TUserSettings::ProxyServerAddress() const
{
    return fProfile->Value(QStringLiteral("\\\\ProxyServerAddress")).ValueAsString();
}

QString TUserSettings::ProxyServerUsername() const
{
    return fProfile->Value(QStringLiteral("\\\\ProxyServerUsername")).ValueAsString();
}

QString TUserSettings::ProxyServerPassword() const
{
    return fProfile->Value(QStringLiteral("\\\\ProxyServerPassword")).ValueAsString();
}

QString TUserSettings::DefaultPrinterName() const
{
    return fProfile->Value(QStringLiteral("\\\\DefaultPrinterName")).ValueAsString();
}
