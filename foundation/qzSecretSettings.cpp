/*
 * Reads the credential-cipher values from the CredentialCipher section of the ini file named after
 * the program file, one lookup per call, and returns the caller's built-in value whenever the
 * stored one is missing or empty. The three accessors differ only in their key and built-in value.
 */
#include "foundation/qzSecretSettings.h"

#include "platform/ini/iniFile.h"
#include "platform/rtl/rtlProgram.h"

QString ReadSecretSetting(const char *key, const QString &builtIn)
{
    const TIniFile ini(ProgramIniFileName());
    const QString value = ini.ReadString(QLatin1String(SecretSettingsSection), QLatin1String(key), QString());
    return value.isEmpty() ? builtIn : value;
}

QString ProgramIniFileName()
{
    return ProgramFilePath() + QStringLiteral(".ini");
}

QString SettingsKeyConstant()
{
    return ReadSecretSetting(SecretSettingsKeyConstant, QStringLiteral("b10c5e5b32657366574aa50a1fdd0964"));
}

QString SettingsKeySalt()
{
    return ReadSecretSetting(SecretSettingsKeySalt, QStringLiteral("KpVeno"));
}

QString Fb40PasswordSalt()
{
    return ReadSecretSetting(SecretSettingsFb40PasswordSalt, QStringLiteral("QevoMurk_"));
}
