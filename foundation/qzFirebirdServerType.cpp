/*
 * Tables for each Firebird generation, looked up by key, and the derivation of the 4.0 password.
 * The password is hashed with SHA-256 twice: first alone, then together with the salt, as
 * lowercase hex text.
 */
#include "foundation/qzFirebirdServerType.h"

#include "foundation/qzSecretSettings.h"
#include "platform/rtl/rtlExceptions.h"

#include <QCryptographicHash>

const char *const FirebirdVersionKeys[QuenlorFirebirdVersionCount] = {"fb25", "fb40"};
const char *const FirebirdVersionNames[QuenlorFirebirdVersionCount] = {"Firebird 2.5", "Firebird 4.0"};
const char *const FirebirdTestDatabaseFiles[QuenlorFirebirdVersionCount] = {"tesztfb25.fdb", "tesztfb40.fdb"};
const TFirebirdSupportedVersion FirebirdSupportedVersions[QuenlorFirebirdVersionCount] = {{2, 5, 4}, {4, 0, 4}};

TQuenlorFirebirdVersions MaxFirebirdVersion = nfb40;

TQuenlorFirebirdVersions GetQuenlorFirebirdVersionByStr(const QString &key)
{
    for (int i = 0; i < QuenlorFirebirdVersionCount; ++i)
        if (key == QLatin1String(FirebirdVersionKeys[i]))
            return TQuenlorFirebirdVersions(i);
    throw Exception(QStringLiteral("GetQuenlorFirebirdVersionByStr > Specified str not found in collection: \"%1\"")
                        .arg(key));
}

namespace {

QString Sha256Hex(const QString &text)
{
    // The hash covers the UTF-8 bytes; toHex produces lowercase hex digits.
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

} // namespace

QString DeriveFb40Password(const QString &password)
{
    // The inner hash's 64-character hex text is joined to the salt before the second hash.
    return Sha256Hex(Sha256Hex(password) + Fb40PasswordSalt());
}

QString TFbConnectionCore::PasswordForConnect() const
{
    return FfbType == nfb40 ? DeriveFb40Password(Fpassword) : Fpassword;
}
