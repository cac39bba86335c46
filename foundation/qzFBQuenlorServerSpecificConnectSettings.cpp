/*
 * Connect rules for the business system's Firebird databases. GetdatabaseNameBeforeConnect must
 * run first: it picks the generation and stores it in ffbprior. AdjustParamsBeforeConnect then
 * uses that generation to choose the stored credentials and generation-specific parameters.
 * Settings are borrowed, and every use of them goes through Settings(), which raises when none
 * were given.
 */
#include "foundation/qzFBQuenlorServerSpecificConnectSettings.h"

#include "foundation/qzBaseNoDbStringFuncs.h"
#include "foundation/qzNoDBServerSettings.h"
#include "foundation/qzSecretSettings.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"

TqzQuenlorDefaultFBServerSpecificConnectSettings::TqzQuenlorDefaultFBServerSpecificConnectSettings(
    TqzDbServerSettings *iQuenlorDbServerSettings, int icoprogyear)
    : fQuenlorDbServerSettings(iQuenlorDbServerSettings), fcoprogyear(icoprogyear)
{
    // Without settings the generation stays at the inherited nfb25 default.
    if (fQuenlorDbServerSettings)
        ffbprior = fQuenlorDbServerSettings->FBPrior();
}

TqzDbServerSettings &TqzQuenlorDefaultFBServerSpecificConnectSettings::Settings() const
{
    if (!fQuenlorDbServerSettings)
        throw Exception(QStringLiteral("No database server settings for the connection"));
    return *fQuenlorDbServerSettings;
}

int TqzQuenlorDefaultFBServerSpecificConnectSettings::YearOfDatabaseName(const QString &idatabasename)
{
    const QChar delimiter = GetPathDelimiterOf(idatabasename, QLatin1Char('\\'));
    QString text = idatabasename;
    // The path delimiter becomes a newline so the name splits into one part per folder level. The
    // parts are then read from the last one backwards.
    text.replace(delimiter, QLatin1Char('\n'));
    const QStringList parts = SplitListText(text);
    for (qsizetype i = parts.size() - 1; i >= 0; --i) {
        int value;
        if (TryStrToInt(parts[i], value) && value != -9999)
            return value == 0 ? 9999 : value;
    }
    return 9999;
}

QString TqzQuenlorDefaultFBServerSpecificConnectSettings::GetdatabaseNameBeforeConnect(const QString &idatabasename)
{
    const int year = YearOfDatabaseName(idatabasename);
    // Cases in order: a forced maximum of 2.5 wins; a year after 2023, including the 9999 of a
    // path without a year, gives 4.0; a year before 2023 gives 2.5. For 2023 the file names
    // decide: a name containing any of the listed files gives 2.5, and QUENLOR.FDB with a program
    // year after 2023 gives 4.0. Example: 2023 and ...\QUENLOR.FDB with program year 2024 gives
    // nfb40.
    if (MaxFirebirdVersion == nfb25) {
        ffbprior = nfb25;
    } else if (year > 2023) {
        ffbprior = nfb40;
    } else {
        if (year < 2023)
            ffbprior = nfb25;
        const QString upper = UpperCaseAscii(idatabasename);
        for (const char *file : {"USER.FDB", "CONF.FDB", "KULSO.FDB", "SM.FDB", "SLAVE_WIN.FDB"})
            if (upper.contains(QLatin1String(file)))
                ffbprior = nfb25;
        if (fcoprogyear > 2023 && year == 2023 && upper.contains(QLatin1String("QUENLOR.FDB")))
            ffbprior = nfb40;
        // Otherwise a 2023 database keeps the earlier choice.
    }
    return Settings().NewFBReplacePath(idatabasename, ffbprior);
}

bool IsCredentialText(const QString &value)
{
    // Empty text passes, because no character is checked.
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0xFFFD)
            return false;
    }
    return true;
}

namespace {
// A deciphered credential that is not text (stored under another key, or a
// built-in default that does not fit this program's key) must not reach the
// server. The message names where to fill it in, never the value.
void CheckCredentialText(const TFbConnectionCore &record, int coProgYear)
{
    const bool fb40 = record.fbType() == nfb40;
    struct
    {
        const QString &value;
        const char *what;
        const char *key;
        const char *defaultKey;
    } items[] = {
        {record.UserName(), "user name", fb40 ? "UserName40" : "UserName", "VrelDefaultUserName"},
        {record.password(), "password", fb40 ? "PassWord40" : "PassWord", fb40 ? "VrelDefaultPassWord40" : "VrelDefaultPassWord"},
    };
    for (const auto &item : items) {
        // The user name is checked before the password, so the error names the first credential
        // that is not text.
        if (IsCredentialText(item.value))
            continue;
        throw Exception(QStringLiteral("The Firebird %1 %2 of the connection settings does not decipher to text. "
                                       "Fill in \"%3\" in the connection's section of vrel%4.ini, or \"%5\" in "
                                       "section [%6] of %7.")
                            .arg(fb40 ? QStringLiteral("4.0") : QStringLiteral("2.5"), QLatin1String(item.what),
                                 QLatin1String(item.key), QString::number(coProgYear), QLatin1String(item.defaultKey),
                                 QLatin1String(SecretSettingsSection), ProgramIniFileName()));
    }
}
} // namespace

void TqzQuenlorDefaultFBServerSpecificConnectSettings::AdjustParamsBeforeConnect(QStringList &iconnectionParams)
{
    const TFbConnectionCore &record = Settings().GetSettingsByPrior(ffbprior);
    // Credentials are checked before any parameter is written; a raise leaves the parameter list
    // exactly as it came in.
    CheckCredentialText(record, fcoprogyear);
    SetNameValue(iconnectionParams, QStringLiteral("User_Name"), UpperCaseAscii(record.UserName()));
    SetNameValue(iconnectionParams, QStringLiteral("Password"), record.PasswordForConnect());
    try {
        QString database;
        // Only an existing Database parameter is rewritten. If the Linux check or the conversion
        // raises a std::exception, the connect goes on with the name unchanged.
        if (FindNameValue(iconnectionParams, QStringLiteral("Database"), database) >= 0
            && Settings().isLinuxServer(database))
            SetNameValue(iconnectionParams, QStringLiteral("Database"),
                         TqzDbServerSettings::convertDatabaseNameToLinuxLowercase(database));
    } catch (const std::exception &) {
        // The name stays as it was.
    }
    if (ffbprior == nfb40)
        SetNameValue(iconnectionParams, QStringLiteral("IBAdvanced"), QStringLiteral("Config=WireCompression=false"));
    // A server that takes the connection and never answers holds a run TimeOut seconds, not minutes.
    if (Settings().TimeOut > 0)
        SetNameValue(iconnectionParams, QStringLiteral("ConnectTimeout"), QString::number(Settings().TimeOut));
}

bool TqzQuenlorDefaultFBServerSpecificConnectSettings::ServerErrorHandling(const QString &)
{
    return false;
}

std::unique_ptr<TqzDbServerSpecificConnectSettings> TqzQuenlorDefaultFBServerSpecificConnectSettings::clone() const
{
    // The clone shares the same borrowed settings. Its generation is read again from them rather
    // than copied, so a choice already made in ffbprior does not carry over.
    return std::make_unique<TqzQuenlorDefaultFBServerSpecificConnectSettings>(fQuenlorDbServerSettings, fcoprogyear);
}
