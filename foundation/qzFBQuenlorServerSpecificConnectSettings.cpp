#include "foundation/qzFBQuenlorServerSpecificConnectSettings.h"

#include "foundation/qzBaseNoDbStringFuncs.h"
#include "foundation/qzNoDBServerSettings.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"

TqzQuenlorDefaultFBServerSpecificConnectSettings::TqzQuenlorDefaultFBServerSpecificConnectSettings(
    TqzDbServerSettings *iQuenlorDbServerSettings, int icoprogyear)
    : fQuenlorDbServerSettings(iQuenlorDbServerSettings), fcoprogyear(icoprogyear)
{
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

void TqzQuenlorDefaultFBServerSpecificConnectSettings::AdjustParamsBeforeConnect(QStringList &iconnectionParams)
{
    const TFbConnectionCore &record = Settings().GetSettingsByPrior(ffbprior);
    SetNameValue(iconnectionParams, QStringLiteral("User_Name"), UpperCaseAscii(record.UserName()));
    SetNameValue(iconnectionParams, QStringLiteral("Password"), record.PasswordForConnect());
    try {
        QString database;
        if (FindNameValue(iconnectionParams, QStringLiteral("Database"), database) >= 0
            && Settings().isLinuxServer(database))
            SetNameValue(iconnectionParams, QStringLiteral("Database"),
                         TqzDbServerSettings::convertDatabaseNameToLinuxLowercase(database));
    } catch (const std::exception &) {
        // The name stays as it was.
    }
    if (ffbprior == nfb40)
        SetNameValue(iconnectionParams, QStringLiteral("IBAdvanced"), QStringLiteral("Config=WireCompression=false"));
}

bool TqzQuenlorDefaultFBServerSpecificConnectSettings::ServerErrorHandling(const QString &)
{
    return false;
}

std::unique_ptr<TqzDbServerSpecificConnectSettings> TqzQuenlorDefaultFBServerSpecificConnectSettings::clone() const
{
    return std::make_unique<TqzQuenlorDefaultFBServerSpecificConnectSettings>(fQuenlorDbServerSettings, fcoprogyear);
}
