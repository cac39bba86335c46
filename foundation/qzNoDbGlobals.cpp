/*
 * Builds and tears down the process-wide program objects. InitNoDbGlobals runs once: it makes the
 * form settings (which also rebuild the grid defaults) and fixes the number format to ","
 * thousands and "." decimals. It then makes the built-in program identity when none exists and
 * derives the program-year dates from it. After that come the default server settings, the globals
 * list, the two per-user flags and the start date. DoneNoDbGlobals frees the settings, the list
 * and the grid defaults and clears the text globals; it also runs on any failure inside
 * InitNoDbGlobals before the error is raised again.
 */
#include "foundation/qzNoDbGlobals.h"

#include "foundation/activationListenerUnit.h"
#include "foundation/qzBaseNoDbStringFuncs.h"
#include "foundation/qzDbBrowser2Defaults.h"
#include "foundation/qzFBQuenlorServerSpecificConnectSettings.h"
#include "foundation/qzNoDBServerSettings.h"
#include "foundation/qzNoDbDateFuncs.h"
#include "foundation/qzNoDbNumberFuncs.h"
#include "platform/ini/iniFile.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlProgram.h"

#include <QFileInfo>
#include <QStandardPaths>

#include <cmath>

TqzGuiSettings *GuiSettings = nullptr;
TqzAppVersion *AppVersion = nullptr;
TqzDbServerSettings *DbServerSettings = nullptr;
TDateTime ProgramYearFirstDay = 0;
TDateTime ProgramYearLastDay = 0;
TDateTime PreviousYearFirstDay = 0;
quint16 ProgramYearDayCount = 0;
TDateTime ProgramStartDate = 0;
bool gDeveloperMode = false;
bool gDebugMode = false;
QStringList *NoDbGlobalsList = nullptr;
QString GlobalDefPath;
QString ReportFirmName;
QString ReportProgramName;
QString ReportArchiveFolder;
QString ArchiveReportTitle;
QString FirmName;
QString FirmTaxNumber;

const QString BuiltInProgName = QStringLiteral("KONY");

namespace {
// The last two characters of the decimal year, so 2026 gives "26"; a one-digit year stays one
// character.
QString TwoDigits(int year)
{
    return QString::number(year).right(2);
}
} // namespace

// ---- TqzAppVersion -------------------------------------------------------------

TqzAppVersion::TqzAppVersion(const QString &progName, int actualProgYear, double prgVersion,
                             int confKozosVersion, int userKozosVersion)
{
    // With actualProgYear 2026, the full-year fields get "2026", the previous-year ones "2025" and
    // the short ones "26" and "25".
    const QString year = QString::number(actualProgYear);
    const QString previous = QString::number(actualProgYear - 1);
    fprogpath = year;
    fprogpathRe = previous;
    fProgpathshort = TwoDigits(actualProgYear);
    fProgyearShort = TwoDigits(actualProgYear);
    fProgyearreShort = TwoDigits(actualProgYear - 1);
    fProgname = progName;
    fProgyearre = previous;
    fProgyear = year;
    fCoProgYear = actualProgYear;
    // FormatFloat may write a decimal comma under the current format settings; the replace makes
    // 27.0 read "27.00" either way.
    fCoversion = FormatFloat(QStringLiteral("0.00"), prgVersion).replace(QLatin1Char(','), QLatin1Char('.'));
    fCoPrgVersion = prgVersion;
    fConf_kozos_version = confKozosVersion;
    fUser_kozos_version = userKozosVersion;
    fversion = prgVersion;
    // An unknown name gives the catalogue's first entry, so prgId is never outside the table.
    fprgId = ProgramIndexByName(progName);
    fprgModul = qmNincs;
}

TqzAppVersion::~TqzAppVersion() = default;

void TqzAppVersion::SetCoPrgVersion(double value)
{
    fCoPrgVersion = value;
}

void TqzAppVersion::CalcProgramYearDates()
{
    // EncodeDateOrZero yields 0 for an impossible date, so a year outside the calendar's range
    // leaves these values at 0.
    ProgramYearFirstDay = EncodeDateOrZero(fCoProgYear, 1, 1);
    ProgramYearLastDay = EncodeDateOrZero(fCoProgYear, 12, 31);
    // The previous year is read back from its text, which the constructor built from
    // actualProgYear - 1.
    PreviousYearFirstDay = EncodeDateOrZero(TrimStrToInt(fProgyearre), 1, 1);
    // Whole days between 31 December and 1 January plus one: 365 for 2026, 366 for a leap year
    // such as 2024.
    ProgramYearDayCount = static_cast<quint16>(std::trunc(ProgramYearLastDay) - std::trunc(ProgramYearFirstDay) + 1);
}

void EnsureAppVersion()
{
    // The identity is made at most once; a host program that set AppVersion earlier keeps its own.
    if (!AppVersion)
        AppVersion = new TqzAppVersion(BuiltInProgName, 2026, 27.0, 0, 0);
}

// ---- TqzGuiSettings ----------------------------------------------------------------

QString TqzGuiSettings::TestMarkerFileName()
{
    // For a program file "kony_2.exe" the base name "kony_2" is cut to "kony", giving the folder +
    // "teszt.kony".
    QString name = QFileInfo(ProgramFilePath()).completeBaseName();
    const qsizetype underscore = name.indexOf(QLatin1Char('_'));
    if (underscore >= 0)
        name.truncate(underscore);
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    return ProgramDir() + QStringLiteral("teszt.") + KeepChars(letters, name);
}

TqzGuiSettings::TqzGuiSettings()
{
    // The marker file's presence is checked once, here; creating or removing it later changes
    // nothing until new settings are built.
    const bool marker = QFileInfo(TestMarkerFileName()).isFile();
    // Any grid defaults made before are replaced, so these settings overwrite whatever a caller
    // set on the old object.
    delete Browser2Options;
    Browser2Options = new TBrowser2Options();
    TBrowser2Options &o = *Browser2Options;
    o.EnableOrderChangeOnTitleClick = true;
    o.EnableSetColumnWidthsByHotKey = true;
    o.EnableColumnSettingsUseJson = true;
    o.GridDrawFocusedWhenUnfocused = false;
    o.enablePopupMenuItems.CellToClipboard = true;
    o.enablePopupMenuItems.DataRowToClipboard = true;
    o.enablePopupMenuItems.ExportToFile = true;
    o.enablePopupMenuItems.CustomFilters = true;
    o.enablePopupMenuItems.ColumnsEditor = true;
    o.enablePopupMenuItems.ColumnsAutoWidth = true;
    // Editing data in the SQL editor and the SQL-related menu items are enabled only when the
    // test-marker file exists.
    o.allowDataModificationInSqlEditor = marker;
    o.enablePopupMenuItems.showLastLoadedColumSettingName = marker;
    o.enablePopupMenuItems.SqlToClipboard = marker;
    o.enablePopupMenuItems.SqlEditor = marker;
    o.enablePopupMenuItems.enableLocateAfterOrder = marker;
    ActivationListenerEnabled = true;
    ActivationListenerEnabled2 = true;
}

TqzGuiSettings::~TqzGuiSettings() = default;

// ---- server settings ---------------------------------------------------------------

void ReplaceDbServerSettings(TqzDbServerSettings *settings)
{
    // Passing the current object again must not delete it, because it would then be kept as a
    // freed pointer.
    if (settings == DbServerSettings)
        return;
    delete DbServerSettings;
    DbServerSettings = settings;
}

std::unique_ptr<TqzQuenlorDefaultFBServerSpecificConnectSettings>
GetQuenlorDefaultFirebirdServerSpecificConnectionSettings()
{
    // The program year comes from the identity, so one is made here when start-up has not run yet.
    EnsureAppVersion();
    return std::make_unique<TqzQuenlorDefaultFBServerSpecificConnectSettings>(DbServerSettings,
                                                                              AppVersion->CoProgYear());
}

// ---- registry flags ------------------------------------------------------------------

QString RegistryFlagsFileName()
{
    // Qt's per-user configuration folder; the file need not exist.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/Quenlor/Quenlor.ini");
}

namespace {
// A missing file, a missing value or any exception while reading all give false, so start-up never
// fails on these flags.
bool ReadRegistryFlag(const QString &value)
{
    try {
        const QString fileName = RegistryFlagsFileName();
        if (!QFileInfo(fileName).isFile())
            return false;
        const TIniFile ini(fileName);
        return ini.ReadBool(QStringLiteral("Software\\Quenlor"), value, false);
    } catch (...) {
        return false;
    }
}
} // namespace

bool IsDeveloperMode()
{
    return ReadRegistryFlag(QStringLiteral("Developer"));
}

bool IsDebugMode()
{
    return ReadRegistryFlag(QStringLiteral("Debug"));
}

// ---- start-up ------------------------------------------------------------------------

void InitNoDbGlobals()
{
    // The form settings act as the "already built" mark: a second call does nothing, even when
    // other globals were replaced meanwhile.
    if (GuiSettings)
        return;
    try {
        GuiSettings = new TqzGuiSettings();
        // Set for the whole process, so number text written later uses "," for thousands and "."
        // for decimals whatever the locale.
        FormatSettings.ThousandSeparator = QLatin1Char(',');
        FormatSettings.DecimalSeparator = QLatin1Char('.');
        EnsureAppVersion();
        AppVersion->CalcProgramYearDates();
        if (!DbServerSettings)
            DbServerSettings = new TqzDbServerSettings();
        if (!NoDbGlobalsList)
            NoDbGlobalsList = new QStringList();
        gDeveloperMode = IsDeveloperMode();
        gDebugMode = IsDebugMode();
        // Date() is the current day, read once at start-up.
        ProgramStartDate = Date();
    } catch (const Exception &e) {
        // Partly built globals are freed first, so a later InitNoDbGlobals call can start again
        // from nothing.
        DoneNoDbGlobals();
        throw Exception(QStringLiteral("initialization error in uniti qzNoDbGlobals:") + e.Message());
    } catch (...) {
        // Other exception types are passed on unchanged after the same cleanup.
        DoneNoDbGlobals();
        throw;
    }
}

void DoneNoDbGlobals()
{
    // Each pointer is reset after its delete, so repeated calls and a later InitNoDbGlobals are
    // possible.
    delete NoDbGlobalsList;
    NoDbGlobalsList = nullptr;
    delete DbServerSettings;
    DbServerSettings = nullptr;
    delete GuiSettings;
    GuiSettings = nullptr;
    // The grid defaults made by the form settings' constructor are freed here, not by the form
    // settings themselves.
    delete Browser2Options;
    Browser2Options = nullptr;
    GlobalDefPath.clear();
    ReportFirmName.clear();
    ReportProgramName.clear();
    ReportArchiveFolder.clear();
    ArchiveReportTitle.clear();
    FirmName.clear();
    FirmTaxNumber.clear();
}
