/*
 * Checks the process-wide globals that InitNoDbGlobals and InitFoundation set up. It covers the
 * strings TqzAppVersion derives from a year, the program-year dates and the year-patched firm type
 * names. It also covers Browser2Options switched by a test marker file, developer and debug flags
 * from a per-user ini, and a full start-up and tear-down run twice. TAppVersionScope and
 * TConfigHomeScope swap the AppVersion pointer and the XDG_CONFIG_HOME variable for one scope and
 * put the old values back on exit, so one test's changes do not reach the next. TThrowingClock
 * makes initialisation fail on purpose.
 */
#include "foundation/qzNoDbGlobals.h"

#include "foundation/QProfiler.h"
#include "foundation/activationListenerToList.h"
#include "foundation/qzDbBrowser2Defaults.h"
#include "foundation/qzFBQuenlorServerSpecificConnectSettings.h"
#include "foundation/qzNoDBServerSettings.h"
#include "foundation/qzFirmPaths.h"
#include "foundation/qzFoundationInit.h"
#include "foundation/qzLoggedUser.h"
#include "foundation/qzProfiler.h"
#include "foundation/w32Utils.h"
#include "platform/rtl/rtlClock.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "tests/foundation/zvTestFiles.h"
#include "tests/support/zvQtPrinters.h"

namespace {
// Builds a QString from UTF-8 so the accented expected texts compare correctly.
QString S(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Replaces AppVersion for one test.
class TAppVersionScope
{
public:
    // The scope owns only the object it creates. The destructor deletes it and puts the saved
    // pointer back without deleting that one, so nested scopes must end in reverse order of their
    // start.
    explicit TAppVersionScope(int year) : fSaved(AppVersion)
    {
        AppVersion = new TqzAppVersion(QStringLiteral("QKON"), year, 27.0, 0, 0);
    }
    ~TAppVersionScope()
    {
        delete AppVersion;
        AppVersion = fSaved;
    }

private:
    TqzAppVersion *fSaved;
};

// Points the per-user configuration folder into a temporary folder.
class TConfigHomeScope
{
public:
    // Saves the variable's bytes first; the destructor writes them back.
    explicit TConfigHomeScope(const QString &path) : fSaved(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(path));
    }
    ~TConfigHomeScope() { qputenv("XDG_CONFIG_HOME", fSaved); }

private:
    QByteArray fSaved;
};

// Every Now call throws, so any step of initialisation that reads the clock fails with the message
// clock stopped.
class TThrowingClock : public TClock
{
public:
    TDateTime Now() const override { throw Exception(QStringLiteral("clock stopped")); }
};
} // namespace

TEST(AppVersion, BuiltInIdentity)
{
    TFormatSettingsGuard guard;
    // A decimal comma is set so the Coversion check shows that it ignores FormatSettings.
    FormatSettings.DecimalSeparator = QLatin1Char(',');
    const TqzAppVersion v(QStringLiteral("QKON"), 2026, 27.0, 3, 4);
    // Year 2026 gives the year before (2025) for the Re and re variants, and the last two digits
    // (26 and 25) for the short ones.
    EXPECT_EQ(v.progpath(), QStringLiteral("2026"));
    EXPECT_EQ(v.progpathRe(), QStringLiteral("2025"));
    EXPECT_EQ(v.Progpathshort(), QStringLiteral("26"));
    EXPECT_EQ(v.ProgyearShort(), QStringLiteral("26"));
    EXPECT_EQ(v.ProgyearreShort(), QStringLiteral("25"));
    EXPECT_EQ(v.Progname(), QStringLiteral("QKON"));
    EXPECT_EQ(v.Progyearre(), QStringLiteral("2025"));
    EXPECT_EQ(v.Progyear(), QStringLiteral("2026"));
    EXPECT_EQ(v.CoProgYear(), 2026);
    EXPECT_EQ(v.Coversion(), QStringLiteral("27.00")); // "." also under a decimal comma
    EXPECT_EQ(v.CoPrgVersion(), 27.0);
    EXPECT_EQ(v.version(), 27.0);
    EXPECT_EQ(v.Conf_kozos_version(), 3);
    EXPECT_EQ(v.User_kozos_version(), 4);
    // A name missing from the catalogue gives qpNincs and qmNincs, while kony is found and gives
    // qpKonyveles.
    EXPECT_EQ(v.prgId(), qpNincs); // not in the catalogue
    EXPECT_EQ(v.prgModul(), qmNincs);
    EXPECT_EQ(TqzAppVersion(QStringLiteral("kony"), 2026, 27.0, 0, 0).prgId(), qpKonyveles);
}

TEST(AppVersion, ProgramYearDates)
{
    // Leap years: 2024 and 2000 have 366 days, while 2100 is divisible by 100 but not 400 and has
    // 365.
    struct { int year; int days; } cases[] = {{2024, 366}, {2026, 365}, {2000, 366}, {2100, 365}};
    for (const auto &c : cases) {
        TqzAppVersion v(QStringLiteral("QKON"), c.year, 27.0, 0, 0);
        // CalcProgramYearDates writes its results into globals rather than into the object.
        v.CalcProgramYearDates();
        EXPECT_EQ(ProgramYearDayCount, c.days) << c.year;
        EXPECT_EQ(ProgramYearFirstDay, EncodeDate(c.year, 1, 1));
        EXPECT_EQ(ProgramYearLastDay, EncodeDate(c.year, 12, 31));
        EXPECT_EQ(PreviousYearFirstDay, EncodeDate(c.year - 1, 1, 1));
    }
}

TEST(FirmPaths, YearsPatchedByParity)
{
    struct { int year; const char *seventh; const char *eighth; } cases[] = {
        {2026, "(2025)Eltérő üzleti év", "(2026)Eltérő üzleti év"},
        {2027, "(2027)Eltérő üzleti év", "(2026)Eltérő üzleti év"},
    };
    // Of the pair year-1 and year, the odd one goes into entry 6 and the even one into entry 7. So
    // 2026 gives 2025 and 2026, and 2027 gives 2027 and 2026; entry 4 is left alone.
    for (const auto &c : cases) {
        TAppVersionScope scope(c.year);
        PatchFirmTypeYears();
        ASSERT_EQ(FirmTypeNames.size(), 16);
        EXPECT_EQ(FirmTypeNames[6], S(c.seventh)) << c.year;
        EXPECT_EQ(FirmTypeNames[7], S(c.eighth)) << c.year;
        EXPECT_EQ(FirmTypeNames[4], QStringLiteral("\"EVA\""));
    }
}

class GuiSettingsTest : public TProgramFolderTest
{
};

TEST_F(GuiSettingsTest, TestMarkerSwitches)
{
    // For program file Zorvant_2026 the marker is teszt.Zorvant in the same folder, without the
    // year part.
    SetProgramFilePath(Path(QStringLiteral("Zorvant_2026")));
    EXPECT_EQ(TqzGuiSettings::TestMarkerFileName(), Path(QStringLiteral("teszt.Zorvant")));
    struct { const char *file; bool on; } cases[] = {
        {"teszt.Zorvant2026", false},
        {"teszt.zorvant", false}, // file names keep their case
        {"teszt.Zorvant", true},
    };
    // The marker files are never removed, so the last round has all three. The first two rounds
    // show that a near-match of name or case does not switch the options on.
    for (const auto &c : cases) {
        WriteFileBytes(Path(QString::fromLatin1(c.file)), "");
        // Cleared before each construction to show that TqzGuiSettings sets it again.
        ActivationListenerEnabled = false;
        TqzGuiSettings settings;
        ASSERT_NE(Browser2Options, nullptr);
        const TBrowser2Options &o = *Browser2Options;
        EXPECT_EQ(o.allowDataModificationInSqlEditor, c.on) << c.file;
        EXPECT_EQ(o.enablePopupMenuItems.showLastLoadedColumSettingName, c.on) << c.file;
        EXPECT_EQ(o.enablePopupMenuItems.SqlToClipboard, c.on) << c.file;
        EXPECT_EQ(o.enablePopupMenuItems.SqlEditor, c.on) << c.file;
        EXPECT_EQ(o.enablePopupMenuItems.enableLocateAfterOrder, c.on) << c.file;
        EXPECT_TRUE(o.enablePopupMenuItems.ColumnsAutoWidth);
        EXPECT_TRUE(o.EnableOrderChangeOnTitleClick);
        EXPECT_FALSE(o.GridDrawFocusedWhenUnfocused);
        EXPECT_TRUE(ActivationListenerEnabled);
        EXPECT_EQ(settings.FormFontNev, QStringLiteral("Tahoma"));
        EXPECT_EQ(settings.FormFontMeret, 8);
        EXPECT_EQ(settings.AktivMezoHatterSzin, TqzPaletteColor::Window);
    }
    // Browser2Options is made by the settings and left as a global, so the test frees it.
    delete Browser2Options;
    Browser2Options = nullptr;
}

TEST_F(GuiSettingsTest, RegistryFlagsFromUserSettingsFile)
{
    TConfigHomeScope home(Path(QStringLiteral("config")));
    // The flags file lies under XDG_CONFIG_HOME in Quenlor/Quenlor.ini.
    EXPECT_EQ(RegistryFlagsFileName(), Path(QStringLiteral("config/Quenlor/Quenlor.ini")));
    EXPECT_FALSE(IsDeveloperMode()); // no file
    EXPECT_FALSE(IsDebugMode());
    // Section and key names match in any case, and the file is read again at each call.
    WriteFileBytes(RegistryFlagsFileName(), "[software\\quenlor]\r\ndeveloper=1\r\n");
    EXPECT_TRUE(IsDeveloperMode());
    EXPECT_FALSE(IsDebugMode()); // no value
    // Only the value 1 turns a flag on; 0 and x both read as off.
    WriteFileBytes(RegistryFlagsFileName(), "[Software\\Quenlor]\r\nDeveloper=0\r\nDebug=x\r\n");
    EXPECT_FALSE(IsDeveloperMode());
    EXPECT_FALSE(IsDebugMode());
}

TEST_F(GuiSettingsTest, InitFailureStopsWithUnitPrefix)
{
    TFormatSettingsGuard guard;
    TThrowingClock clock;
    TClockGuard clockGuard(clock);
    try {
        // The clock error is rethrown with a prefix naming the unit, and GuiSettings is left null.
        InitNoDbGlobals();
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("initialization error in uniti qzNoDbGlobals:clock stopped"));
    }
    EXPECT_EQ(GuiSettings, nullptr); // nothing half-built is left
}

TEST_F(GuiSettingsTest, StartUpAndTearDownTwice)
{
    TFormatSettingsGuard guard;
    TConfigHomeScope home(Path(QStringLiteral("config")));
    WriteFileBytes(Path(QStringLiteral("config/Quenlor/Quenlor.ini")), "[Software\\Quenlor]\r\nDebug=1\r\n");
    TFixedClock clock(EncodeDateTime(2026, 5, 6, 7, 8, 9, 0));
    TClockGuard clockGuard(clock);
    // InitFoundation then builds its own AppVersion, here for KONY and year 2026.
    delete AppVersion; // left by routines of other tests
    AppVersion = nullptr;
    for (int round = 1; round <= 2; ++round) {
        // Set on purpose, so the checks below show that InitFoundation replaces it with a point
        // and uses a comma as thousands separator.
        FormatSettings.DecimalSeparator = QLatin1Char(';');
        InitFoundation();
        InitFoundation(); // a second call changes nothing
        ASSERT_NE(GuiSettings, nullptr) << round;
        ASSERT_NE(AppVersion, nullptr);
        EXPECT_EQ(AppVersion->Progyear(), QStringLiteral("2026"));
        EXPECT_EQ(AppVersion->Progname(), QStringLiteral("KONY"));
        EXPECT_EQ(AppVersion->prgId(), qpKonyveles);
        EXPECT_EQ(ProgramYearDayCount, 365);
        // The start date is the date part of the fixed clock, 2026.05.06. Debug=1 in the ini turns
        // gDebugMode on, while the absent Developer key leaves gDeveloperMode off.
        EXPECT_EQ(ProgramStartDate, EncodeDate(2026, 5, 6));
        EXPECT_TRUE(gDebugMode);
        EXPECT_FALSE(gDeveloperMode);
        EXPECT_EQ(FormatSettings.DecimalSeparator, QLatin1Char('.'));
        EXPECT_EQ(FormatSettings.ThousandSeparator, QLatin1Char(','));
        EXPECT_NE(ActivationListener, nullptr);
        EXPECT_NE(DbActivationListener, nullptr);
        EXPECT_NE(LoggedUser, nullptr);
        EXPECT_NE(Browser2Options, nullptr);
        EXPECT_NE(NoDbGlobalsList, nullptr);
        EXPECT_NE(QProfiler::Profiler, nullptr);
        EXPECT_NE(qzProfiler::Profiler, nullptr);
        EXPECT_EQ(FirmTypeNames[7], S("(2026)Eltérő üzleti év"));
        EXPECT_FALSE(TempDir.isEmpty());
        ActivationListener->callCustom(QStringLiteral("round"));
        ASSERT_NE(DbServerSettings, nullptr);
        EXPECT_EQ(DbServerSettings->fb25port(), QStringLiteral("3050"));
        // The default connection settings hand back the very same DbServerSettings object.
        auto connectSettings = GetQuenlorDefaultFirebirdServerSpecificConnectionSettings();
        EXPECT_EQ(connectSettings->GetQuenlorDbserverSettings(), DbServerSettings);
        if (round == 2) {
            auto *replacement = new TqzDbServerSettings();
            replacement->SetServerName(QStringLiteral("srv"));
            // After the replacement, the later DoneFoundation clears DbServerSettings just as it
            // does the original.
            ReplaceDbServerSettings(replacement); // the first one is freed
            EXPECT_EQ(DbServerSettings, replacement);
        }

        // Tearing down twice is harmless: all globals go back to null and TempDir is cleared.
        // Round 2 shows that a full start-up works again after that.
        DoneFoundation();
        DoneFoundation();
        EXPECT_EQ(GuiSettings, nullptr);
        EXPECT_EQ(AppVersion, nullptr);
        EXPECT_EQ(DbServerSettings, nullptr);
        EXPECT_EQ(ActivationListener, nullptr);
        EXPECT_EQ(DbActivationListener, nullptr);
        EXPECT_EQ(LoggedUser, nullptr);
        EXPECT_EQ(Browser2Options, nullptr);
        EXPECT_EQ(NoDbGlobalsList, nullptr);
        EXPECT_EQ(QProfiler::Profiler, nullptr);
        EXPECT_EQ(qzProfiler::Profiler, nullptr);
        EXPECT_TRUE(TempDir.isEmpty());
    }
}
