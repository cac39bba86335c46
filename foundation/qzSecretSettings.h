#pragma once
// The built-in key material of the credential cipher and of the Firebird 4.0
// password derivation. Each value has a built-in default and can be overridden
// in one section of the program's own ini file (program file + ".ini"):
//
//   [CredentialCipher]
//   KeyConstant=<32 lower-case hexadecimal characters>
//   KeySalt=KpVeno
//   Fb40PasswordSalt=QevoMurk_
//
// A missing or empty value means the built-in default. The values are read
// when needed and never logged, shown or written by the program.

#include <QString>

inline constexpr const char *SecretSettingsSection = "CredentialCipher";
inline constexpr const char *SecretSettingsKeyConstant = "KeyConstant";
inline constexpr const char *SecretSettingsKeySalt = "KeySalt";
inline constexpr const char *SecretSettingsFb40PasswordSalt = "Fb40PasswordSalt";

// The program's own ini file: the program file's path followed by ".ini".
QString ProgramIniFileName();

// A value of the section above, or `builtIn` when it is missing or empty.
QString ReadSecretSetting(const char *key, const QString &builtIn);

// The key constant from which the settings key text is made.
QString SettingsKeyConstant();
// The salt of the settings key derivation.
QString SettingsKeySalt();
// The salt of the Firebird 4.0 password derivation.
QString Fb40PasswordSalt();
