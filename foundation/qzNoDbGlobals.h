#pragma once
// The process-wide objects every program of the framework has before any window
// or database exists: the program's identity and year, the form defaults, the
// number format and the first global server settings.

#include "foundation/qzQuenlorProgramConsts.h"
#include "platform/rtl/rtlDateTime.h"

#include <QString>
#include <QStringList>

#include <memory>

class TqzDbServerSettings;
class TqzQuenlorDefaultFBServerSpecificConnectSettings;

class TqzAppVersion
{
public:
    TqzAppVersion(const QString &progName, int actualProgYear, double prgVersion, int confKozosVersion,
                  int userKozosVersion);
    virtual ~TqzAppVersion();

    const QString &progpath() const { return fprogpath; }
    const QString &progpathRe() const { return fprogpathRe; }
    const QString &Progpathshort() const { return fProgpathshort; }
    const QString &ProgyearShort() const { return fProgyearShort; }
    void SetProgyearShort(const QString &value) { fProgyearShort = value; }
    const QString &ProgyearreShort() const { return fProgyearreShort; }
    void SetProgyearreShort(const QString &value) { fProgyearreShort = value; }
    const QString &Progname() const { return fProgname; }
    const QString &Progyearre() const { return fProgyearre; }
    const QString &Progyear() const { return fProgyear; }
    int CoProgYear() const { return fCoProgYear; }
    const QString &Coversion() const { return fCoversion; }
    double CoPrgVersion() const { return fCoPrgVersion; }
    virtual void SetCoPrgVersion(double value);
    int Conf_kozos_version() const { return fConf_kozos_version; }
    int User_kozos_version() const { return fUser_kozos_version; }
    double version() const { return fversion; }
    // The catalogue's product of Progname (qpNincs when not listed), and the module (never set).
    TQuenlorProgramokType prgId() const { return fprgId; }
    TQuenlorProgramModulsType prgModul() const { return fprgModul; }

    // The first and last day of the program year, 1 January of the year before
    // and the day count, into the process-wide values.
    void CalcProgramYearDates();

private:
    QString fprogpath;
    QString fprogpathRe;
    QString fProgpathshort;
    QString fProgyearShort;
    QString fProgyearreShort;
    QString fProgname;
    QString fProgyearre;
    QString fProgyear;
    int fCoProgYear = 0;
    QString fCoversion;
    double fCoPrgVersion = 0;
    int fConf_kozos_version = 0;
    int fUser_kozos_version = 0;
    double fversion = 0;
    TQuenlorProgramokType fprgId = qpNincs;
    TQuenlorProgramModulsType fprgModul = qmNincs;
};

// A colour of the desktop's palette, by role; the base form applies it.
enum class TqzPaletteColor {
    WindowText, // text of an edit field
    Window,     // background of an edit field
};

class TqzGuiSettings
{
public:
    TqzGuiSettings();
    ~TqzGuiSettings();

    bool QuenlorFont = true;
    QString FormFontNev = QStringLiteral("Tahoma");
    quint16 FormFontMeret = 8;
    bool FormFontFelkover = false;
    TqzPaletteColor AktivMezoBetuSzin = TqzPaletteColor::WindowText;
    TqzPaletteColor AktivMezoHatterSzin = TqzPaletteColor::Window;

    // The test-marker file: the program's folder + "teszt." + the ASCII letters of
    // the program name before its first "_" (exact case).
    static QString TestMarkerFileName();
};

extern TqzGuiSettings *GuiSettings;
extern TqzAppVersion *AppVersion;
// The global server settings: defaults from InitNoDbGlobals, replaced at
// start-up by the settings of the business system's ini file.
extern TqzDbServerSettings *DbServerSettings;
// Makes `settings` the global server settings (taking it over) and frees the
// previous ones. Connect-settings objects made before point to freed settings,
// so this runs before the first connection.
void ReplaceDbServerSettings(TqzDbServerSettings *settings);
// A new connect-settings object over the global server settings (not owned by
// it) and the program year; the caller owns it.
std::unique_ptr<TqzQuenlorDefaultFBServerSpecificConnectSettings>
GetQuenlorDefaultFirebirdServerSpecificConnectionSettings();

// Values set at start-up that nothing in this program reads.
extern TDateTime ProgramYearFirstDay;
extern TDateTime ProgramYearLastDay;
extern TDateTime PreviousYearFirstDay;
extern quint16 ProgramYearDayCount;
extern TDateTime ProgramStartDate;
extern bool gDeveloperMode;
extern bool gDebugMode;
extern QStringList *NoDbGlobalsList;
// The default database path of a connection section; nothing assigns it.
extern QString GlobalDefPath;
// Texts of the report preview; nothing assigns them.
extern QString ReportFirmName;
extern QString ReportProgramName;
// The report shown and its firm, for the archive copies of the report preview
// (folder with its trailing delimiter, title, firm name, 11-digit tax number);
// set by a host program, nothing here assigns them.
extern QString ReportArchiveFolder;
extern QString ArchiveReportTitle;
extern QString FirmName;
extern QString FirmTaxNumber;

// The program identity built in: product code, year 2026, version 27.0.
extern const QString BuiltInProgName;
void EnsureAppVersion();

// The per-user settings file standing in for the current user's registry key
// "Software\Quenlor": section "Software\Quenlor", Boolean values "Developer"
// and "Debug".
QString RegistryFlagsFileName();
bool IsDeveloperMode();
bool IsDebugMode();

// Builds the globals once (nothing when they exist); a failure raises
// "initialization error in uniti qzNoDbGlobals:" + its message.
void InitNoDbGlobals();
// Frees what InitNoDbGlobals made.
void DoneNoDbGlobals();
