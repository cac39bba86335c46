/*
 * Brings the process up: the foundation and format units, the framework switches, the command
 * line, and the database server settings read from the business system's ini file.
 * RunZorvantStartup wraps the unit start-up and ZorvantStartup, turning any exception into exit
 * code 2 and a message. DoneZorvantUnits undoes the units in reverse order. The global server
 * settings are replaced only after the ini file has been read.
 */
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

void InitZorvantUnits()
{
    InitFoundation();
    // The wizard's format settings are laid over whatever FormatSettings holds after the
    // foundation has started.
    InitZorvantFormatSettings();
}

void DoneZorvantUnits()
{
    ClearStartupParams();
    DoneZorvantFormatSettings();
    DoneFoundation();
}

QString VrelIniFileName()
{
    // ExeDir is joined with no separator added, so the result is its text directly followed by
    // vrel, the year and .ini.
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
    // The switches apply even without the database argument, so a wizard opened without it runs
    // with them as well.
    ApplyZorvantFrameworkSwitches();
    const TStartupParams params = ReadStartupParams();
    if (!params.DatabaseSwitch) {
        // Nobody would answer the wizard that opens without the database.
        if (ParamExists(QStringLiteral("/silent")))
            throw Exception(QString::fromLatin1(ZorvantMissingDatabaseText));
        // Without /d and without /silent, start-up ends here, and no server settings are read.
        return;
    }
    ApplyStartupParams(params);
    std::unique_ptr<TqzDbServerSettings> settings;
    // A raise here leaves DbServerSettings as it was, because ReplaceDbServerSettings is not
    // reached; on success the new object is handed over by release.
    GetQuenlorDefaultFirebirdServerSpecificConnectionSettingsByVrelIniFn(VrelIniFileName(), ParamServer,
                                                                         AppVersion->CoProgYear(), settings, true);
    ReplaceDbServerSettings(settings.release());
    // The cap only grows: a higher preferred server version raises it, and a lower one leaves it
    // as it is.
    if (DbServerSettings->FBPrior() > MaxFirebirdVersion)
        MaxFirebirdVersion = DbServerSettings->FBPrior();
}

int RunZorvantStartup(QString &message)
{
    message.clear();
    // Any exception from either call gives exit code 2; one that is not a std::exception gets a
    // fixed English message.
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
