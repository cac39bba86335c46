#include "wizard/ZorvantStartup.h"

#include "database/qzSql.h"
#include "database/vrelsettingsCore.h"
#include "foundation/qzFBQuenlorServerSpecificConnectSettings.h"
#include "foundation/qzFirebirdServerType.h"
#include "foundation/qzFoundationInit.h"
#include "foundation/ui/qzForm.h"
#include "foundation/ui/qzResStringHun.h"
#include "foundation/ui/qzScreenScale.h"
#include "foundation/qzNoDBServerSettings.h"
#include "foundation/qzNoDbGlobals.h"
#include "foundation/w32Utils.h"
#include "platform/rtl/rtlExceptions.h"
#include "wizard/ZorvantParams.h"
#include "wizard/ZorvantSources.h"

#include <memory>

namespace {
bool gSwitchesRead = false; // the start-up found "/d" and read the switches
} // namespace

void InitZorvantUnits()
{
    InitFoundation();
    InitZorvantFormatSettings();
}

void DoneZorvantUnits()
{
    ClearStartupParams();
    gSwitchesRead = false;
    DoneZorvantFormatSettings();
    DoneFoundation();
}

QString VrelIniFileName()
{
    return ExeDir + QStringLiteral("vrel") + AppVersion->Progyear() + QStringLiteral(".ini");
}

void ApplyZorvantFrameworkSwitches()
{
    // Statement parameters are not checked against the parsed SQL.
    ParamsCheckEnabled = false;
    // Hungarian platform texts; a failure keeps the platform's own.
    try {
        ChangeResourceStringsHun();
    } catch (...) {
    }
    // The wizard is fixed-size, centred and never rescaled.
    SkipMainFormBoundsRestore = true;
    FormPositionMode = 0;
    NeedScaleEnabled = false;
}

void ZorvantStartup()
{
    ApplyZorvantFrameworkSwitches();
    const TStartupParams params = ReadStartupParams();
    if (!params.DatabaseSwitch)
        return;
    ApplyStartupParams(params);
    gSwitchesRead = true;
    std::unique_ptr<TqzDbServerSettings> settings;
    GetQuenlorDefaultFirebirdServerSpecificConnectionSettingsByVrelIniFn(VrelIniFileName(), ParamServer,
                                                                         AppVersion->CoProgYear(), settings, true);
    ReplaceDbServerSettings(settings.release());
    if (DbServerSettings->FBPrior() > MaxFirebirdVersion)
        MaxFirebirdVersion = DbServerSettings->FBPrior();
}

int RunZorvantStartup(QString &message)
{
    message.clear();
    try {
        InitZorvantUnits();
        ZorvantStartup();
        return ZorvantExitFinished;
    } catch (const std::exception &e) {
        message = ExceptionMessage(e);
    } catch (...) {
        message = QStringLiteral("Unknown error during start-up");
    }
    return ZorvantExitCouldNotStart;
}

QStringList ZorvantStartupSummary()
{
    const auto yesNo = [](bool value) { return value ? QStringLiteral("yes") : QStringLiteral("no"); };
    QStringList lines;
    lines << QStringLiteral("program folder: ") + ExeDir;
    if (!gSwitchesRead) {
        lines << QStringLiteral("no /d switch: the wizard starts with empty database values");
        return lines;
    }
    lines << QStringLiteral("settings file: ") + VrelIniFileName();
    lines << QStringLiteral("server (/server): ") + (ParamServer.isEmpty() ? QStringLiteral("(local)") : ParamServer);
    lines << QStringLiteral("database (/d): ") + ParamDatabase;
    lines << QStringLiteral("user (/u): ") + ParamUser;
    if (DbServerSettings) {
        lines << QStringLiteral("server of the settings file: ")
                     + (DbServerSettings->ServerName().isEmpty() ? QStringLiteral("(this computer)")
                                                                   : DbServerSettings->ServerName());
        lines << QStringLiteral("Firebird generation: ")
                     + QLatin1String(FirebirdVersionNames[DbServerSettings->FBPrior()]);
    }
    lines << QStringLiteral("silent run: ") + yesNo(ParamSilent);
    if (ParamSilent) {
        lines << QStringLiteral("source: ") + ZorvantSource(ParamBank).Code;
        lines << QStringLiteral("rate type: ") + QString::number(ParamRateType);
        lines << QStringLiteral("middle rates only: ") + yesNo(ParamMiddle);
        lines << QStringLiteral("history: ") + yesNo(ParamHistory);
        lines << QStringLiteral("create missing currencies: ") + yesNo(ParamCreateCurrency);
        lines << QStringLiteral("reversed rates: ") + yesNo(ParamReversed);
    }
    lines << QStringLiteral("cross rates: ") + yesNo(ParamCross)
                 + QStringLiteral(", box enabled: ") + yesNo(ParamCrossEnabled);
    return lines;
}
