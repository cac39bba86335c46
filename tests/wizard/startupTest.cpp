/*
 * Tests program start-up: turning the command line into TStartupParams, the default password read
 * from the program's ini, reading the settings file beside the program, the global parameters that
 * start-up fills and finalization clears, the wizard's format settings, the source table and a
 * test marker file. StartupTest gives each test its own program folder and resets the command line
 * afterwards. Cases that call RunZorvantStartup call DoneZorvantUnits after each run, so the
 * globals start empty for the next case. SetArguments must come before ReadStartupParams or
 * RunZorvantStartup, which read the command line it sets.
 */
#include "wizard/ZorvantParams.h"
#include "wizard/ZorvantSources.h"
#include "wizard/ZorvantStartup.h"

#include "foundation/qzDbBrowser2Defaults.h"
#include "foundation/qzFirebirdServerType.h"
#include "foundation/qzNoDBServerSettings.h"
#include "foundation/qzNoDbGlobals.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlProgram.h"
#include "tests/foundation/zvTestFiles.h"
#include "tests/support/zvQtPrinters.h"

namespace {
// Converts UTF-8 literals to QString for comparisons with accented text.
const QString S(const char *utf8) { return QString::fromUtf8(utf8); }

// A program folder of the test's own, with the command line restored afterwards.
class StartupTest : public TProgramFolderTest
{
protected:
    // Units are finalized before the command line and folder are reset, so no global state reaches
    // the next test.
    void TearDown() override
    {
        DoneZorvantUnits();
        SetCommandLine({});
        TProgramFolderTest::TearDown();
    }
    void SetArguments(const QStringList &arguments)
    {
        // Puts a program path inside the test folder first, so the switches begin at the second
        // argument.
        SetCommandLine(QStringList{Path(QStringLiteral("zorvant"))} + arguments);
    }
    QString VrelFile() const { return Path(QStringLiteral("vrel2026.ini")); }
};

// The fields follow TStartupParams, so each expectation can be written as one braced list.
struct TExpected
{
    bool read;
    const char *server, *database, *user, *password;
    bool silent, createCurrency, middle;
    int bank, rateType;
    bool cross, crossEnabled, reversed, history;
};

void ExpectParams(const TStartupParams &p, const TExpected &e, const QString &label)
{
    // Every mismatch is labelled with the joined arguments of the failing case.
    const std::string l = label.toStdString();
    EXPECT_EQ(p.DatabaseSwitch, e.read) << l;
    EXPECT_EQ(p.Server, S(e.server)) << l;
    EXPECT_EQ(p.Database, S(e.database)) << l;
    EXPECT_EQ(p.User, S(e.user)) << l;
    EXPECT_EQ(p.Password, S(e.password)) << l;
    EXPECT_EQ(p.Silent, e.silent) << l;
    EXPECT_EQ(p.CreateCurrency, e.createCurrency) << l;
    EXPECT_EQ(p.Middle, e.middle) << l;
    EXPECT_EQ(p.Bank, e.bank) << l;
    EXPECT_EQ(p.RateType, e.rateType) << l;
    EXPECT_EQ(p.Cross, e.cross) << l;
    EXPECT_EQ(p.CrossEnabled, e.crossEnabled) << l;
    EXPECT_EQ(p.Reversed, e.reversed) << l;
    EXPECT_EQ(p.History, e.history) << l;
}
} // namespace

TEST_F(StartupTest, CommandLineTable)
{
    // Interactive and silent runs with the database switch; the rest as given.
    const TExpected none{false, "", "", "", "", false, false, false, 0, 0, false, false, false, false};
    // A lone /d fills in the default user and password, and marks bank and rate type -1.
    const TExpected interactive{true, "", "X.FDB", "SYSDBA", "vintorap", false, false, false, -1, -1,
                                false, false, false, false};
    // Adding /silent leaves bank and rate type at 0 instead of -1.
    const TExpected silent{true, "", "X.FDB", "SYSDBA", "vintorap", true, false, false, 0, 0,
                           false, false, false, false};
    struct Case {
        QStringList arguments;
        TExpected expected;
    };
    // Copies a base expectation and applies one change, so each case only names what differs.
    auto with = [](TExpected e, auto change) {
        change(e);
        return e;
    };
    // For example, "/bOTP " with its trailing space matches no code, and because only the first /b
    // switch counts, the /bMKB after it is ignored, leaving bank 0. /ct12 and a value given as a
    // separate argument are rejected the same way.
    const QList<Case> cases = {
        {{}, none},
        // Nothing is read without an argument beginning with "/d".
        {{S("/silent")}, none},
        {{S("/silent"), S("/server=x"), S("/botp"), S("/uA"), S("/pB")}, none},
        {{S("/dX.FDB")}, interactive},
        {{S("/DC:\\x.fdb")}, with(interactive, [](TExpected &e) { e.database = "C:\\x.fdb"; })},
        {{S("/d/srv/data/firm.fdb")}, with(interactive, [](TExpected &e) { e.database = "/srv/data/firm.fdb"; })},
        // A prefix matches longer switches, and only the first match counts.
        {{S("/debug"), S("/dX.FDB")}, with(interactive, [](TExpected &e) { e.database = "ebug"; })},
        {{S("/dX.FDB"), S("/dY.FDB")}, interactive},
        {{S("/serverSRV1:3050"), S("/dX.FDB"), S("/uANNA"), S("/ptitok")},
         with(interactive, [](TExpected &e) { e.server = "SRV1:3050"; e.user = "ANNA"; e.password = "titok"; })},
        {{S("/SERVERsrv"), S("/DX.FDB"), S("/U"), S("/P")}, with(interactive, [](TExpected &e) { e.server = "srv"; })},
        {{S("/dX.FDB"), S("/u"), S("/p")}, interactive},
        // Interactive: the silent switches do nothing, /crossenabled enables the box only.
        {{S("/dX.FDB"), S("/crossenabled"), S("/cross"), S("/botp"), S("/ct2"), S("/middle"), S("/history"),
          S("/createcurrency"), S("/reversed")},
         with(interactive, [](TExpected &e) { e.crossEnabled = true; })},
        {{S("/dX.FDB"), S("/cross")}, interactive},
        // Flags equal the whole argument, ignoring case.
        {{S("/dX.FDB"), S("/silentx")}, interactive},
        {{S("/dX.FDB"), S("/SILENT")}, silent},
        {{S("/dX.FDB"), S("/silent"), S("/createcurrency"), S("/middle"), S("/Reversed"), S("/history")},
         with(silent, [](TExpected &e) { e.createCurrency = e.middle = e.reversed = e.history = true; })},
        {{S("/dX.FDB"), S("/silent"), S("/cross")}, with(silent, [](TExpected &e) { e.cross = e.crossEnabled = true; })},
        {{S("/dX.FDB"), S("/silent"), S("/crossenabled")}, silent},
        {{S("/dX.FDB"), S("/silent"), S("/crossx"), S("/historyx")}, silent},
        // Source codes.
        {{S("/dX.FDB"), S("/silent"), S("/botp")}, with(silent, [](TExpected &e) { e.bank = 1; })},
        {{S("/dX.FDB"), S("/silent"), S("/bMNB")}, silent},
        {{S("/dX.FDB"), S("/silent"), S("/bEKB")}, silent},
        {{S("/dX.FDB"), S("/silent"), S("/b")}, silent},
        {{S("/dX.FDB"), S("/silent"), S("/bBB")}, with(silent, [](TExpected &e) { e.bank = 2; })},
        {{S("/dX.FDB"), S("/silent"), S("/bciti")}, with(silent, [](TExpected &e) { e.bank = 3; })},
        {{S("/dX.FDB"), S("/silent"), S("/bKHB")}, with(silent, [](TExpected &e) { e.bank = 4; })},
        {{S("/dX.FDB"), S("/silent"), S("/BMkb")}, with(silent, [](TExpected &e) { e.bank = 5; })},
        {{S("/dX.FDB"), S("/silent"), S("/bOTP "), S("/bMKB")}, silent},
        // Rate types: one of the four digits, the value glued on.
        {{S("/dX.FDB"), S("/silent"), S("/ct2")}, with(silent, [](TExpected &e) { e.rateType = 2; })},
        {{S("/dX.FDB"), S("/silent"), S("/CT3")}, with(silent, [](TExpected &e) { e.rateType = 3; })},
        {{S("/dX.FDB"), S("/silent"), S("/ct9")}, silent},
        {{S("/dX.FDB"), S("/silent"), S("/ct12")}, silent},
        {{S("/dX.FDB"), S("/silent"), S("/ct-1")}, silent},
        {{S("/dX.FDB"), S("/silent"), S("/ct"), S("2")}, silent},
    };
    // Each case replaces the whole command line, so no switch carries over from the case before.
    for (const Case &c : cases) {
        SetArguments(c.arguments);
        ExpectParams(ReadStartupParams(), c.expected, c.arguments.join(QLatin1Char(' ')));
    }
}

TEST_F(StartupTest, DefaultPasswordIsASettingOfTheProgramsIni)
{
    SetArguments({S("/dX.FDB")});
    // With no ini in the folder, the built-in default is used.
    EXPECT_EQ(StartupDefaultPassword(), S("vintorap"));
    // An empty setting falls back to the built-in default.
    WriteFileBytes(Path(QStringLiteral("zorvant.ini")), "[CredentialCipher]\r\nStartupDefaultPassword=\r\n");
    EXPECT_EQ(ReadStartupParams().Password, S("vintorap"));
    WriteFileBytes(Path(QStringLiteral("zorvant.ini")), "[CredentialCipher]\r\nStartupDefaultPassword=masik-jelszo\r\n");
    EXPECT_EQ(ReadStartupParams().Password, S("masik-jelszo"));
    // An explicit /p switch takes precedence over the ini's default.
    SetArguments({S("/dX.FDB"), S("/pgiven")});
    EXPECT_EQ(ReadStartupParams().Password, S("given"));
}

TEST_F(StartupTest, MissingOrUnreadableSettingsFileCannotStart)
{
    struct Case {
        const char *label;
        QByteArray content; // empty: no file
        const char *message; // the start of the message
    } cases[] = {
        {"missing", QByteArray(),
         "GetQuenlorDefaultFirebirdServerSpecificConnectionSettingsByVrelIniFn > NOT fileExists( vrelIniFn ) > "},
        {"not text", QByteArray("\xEF\xBB\xBF[Local InterBase]\r\nPath=\xFF\xFE\r\n"), "Cannot read ini file \""},
        {"unknown generation", QByteArray("[Local InterBase]\r\nfbprior=fb30\r\n"),
         "GetQuenlorFirebirdVersionByStr > Specified str not found in collection: \"fb30\""},
    };
    for (const Case &c : cases) {
        // The file is removed first, so the missing case does not see the file written by an
        // earlier case.
        QFile::remove(VrelFile());
        if (!c.content.isEmpty())
            WriteFileBytes(VrelFile(), c.content);
        SetArguments({S("/dX.FDB"), S("/silent")});
        QString message;
        EXPECT_EQ(RunZorvantStartup(message), ZorvantExitCouldNotStart) << c.label;
        EXPECT_TRUE(message.startsWith(S(c.message))) << c.label << ": " << message.toStdString();
        if (c.content.isEmpty()) {
            // For a missing file, the message is exactly the fixed text followed by the file's
            // path.
            EXPECT_EQ(message, S(c.message) + VrelFile());
        } else if (QByteArray(c.label) != "unknown generation") {
            EXPECT_TRUE(message.contains(VrelFile())) << message.toStdString();
        }
        // Finalization is needed before the next case starts a new run.
        DoneZorvantUnits();
    }
}

TEST_F(StartupTest, WithoutDatabaseSwitchTheSettingsFileIsNotRead)
{
    // An interactive start opens the wizard with empty database values; a silent run,
    // which nobody answers, does not start.
    struct Case {
        QStringList arguments;
        int code;
    } cases[] = {
        {{S("/botp"), S("/crossenabled")}, ZorvantExitFinished},
        {{S("/silent"), S("/botp")}, ZorvantExitCouldNotStart},
        {{S("/SILENT")}, ZorvantExitCouldNotStart},
    };
    for (const Case &c : cases) {
        const std::string label = c.arguments.join(QLatin1Char(' ')).toStdString();
        SetArguments(c.arguments);
        QString message;
        EXPECT_EQ(RunZorvantStartup(message), c.code) << label;
        // An interactive start without a database ends normally with no message; silent runs fail
        // with the missing-database text.
        EXPECT_EQ(message, c.code == ZorvantExitFinished ? QString() : QString::fromLatin1(ZorvantMissingDatabaseText))
            << label;
        // The switches given are not applied, and the server settings exist but hold no database
        // path.
        EXPECT_FALSE(ParamSilent) << label;
        EXPECT_EQ(ParamBank, 0) << label;
        EXPECT_EQ(ParamUser, QString()) << label;
        ASSERT_NE(DbServerSettings, nullptr);
        EXPECT_EQ(DbServerSettings->DatabasePath(), QString()) << label;
        DoneZorvantUnits();
    }
}

TEST_F(StartupTest, SettingsFileReplacesServerSettingsAndRaisesTheGeneration)
{
    struct Case {
        const char *fbprior;
        TQuenlorFirebirdVersions before, after;
    } cases[] = {
        {"fb40", nfb25, nfb40},
        {"fb25", nfb25, nfb25},
        {"fb25", nfb40, nfb40},
    };
    // The global is restored after the cases, because each case sets it.
    const TQuenlorFirebirdVersions saved = MaxFirebirdVersion;
    for (const Case &c : cases) {
        WriteFileBytes(VrelFile(), QByteArray("[Local InterBase]\r\nUse=0\r\nPath=C:\\DATA\\FIRM.FDB\r\nfbprior=")
                                       + c.fbprior + "\r\n");
        // The /d path equals the settings file's Path value.
        SetArguments({S("/dC:\\DATA\\FIRM.FDB"), S("/silent"), S("/botp"), S("/ct1"), S("/psecret-pw")});
        MaxFirebirdVersion = c.before;
        QString message;
        ASSERT_EQ(RunZorvantStartup(message), ZorvantExitFinished) << message.toStdString();
        ASSERT_NE(DbServerSettings, nullptr);
        EXPECT_EQ(DbServerSettings->DatabasePath(), S("C:\\DATA\\FIRM.FDB"));
        EXPECT_EQ(DbServerSettings->ServerName(), QString());
        // The generation is only raised: fb25 leaves nfb40 in place, while fb40 lifts nfb25.
        EXPECT_EQ(MaxFirebirdVersion, c.after) << c.fbprior;
        EXPECT_TRUE(ParamSilent);
        EXPECT_EQ(ParamBank, 1);
        EXPECT_EQ(ParamRateType, 1);
        EXPECT_EQ(ParamPassword, S("secret-pw"));
        DoneZorvantUnits();
        // The finalization clears the start-up values.
        EXPECT_EQ(ParamPassword, QString());
        EXPECT_EQ(ParamDatabase, QString());
        EXPECT_FALSE(ParamSilent);
    }
    MaxFirebirdVersion = saved;
}

TEST_F(StartupTest, WizardFormatSettings)
{
    // Held for the whole test, around the format changes made below.
    const TFormatSettingsGuard guard;
    SetArguments({});
    QString message;
    ASSERT_EQ(RunZorvantStartup(message), ZorvantExitFinished) << message.toStdString();
    // A Monday afternoon; monday + 6 below is the following Sunday.
    const TDateTime monday = EncodeDate(2026, 1, 5) + EncodeTime(14, 3, 9, 0);
    EXPECT_EQ(DateToStr(monday), S("2026.01.05"));
    EXPECT_EQ(FormatDateTime(S("yyyy. mmmm dd., dddd  -  hh:nn:ss"), monday),
              S("2026. január 05., Hétfô  -  14:03:09"));
    EXPECT_EQ(FormatDateTime(S("ddd mmm"), monday + 6), S("Vas jan."));
    // FloatToStr prints without thousands separators, while ffNumber adds them and fixes two
    // decimals.
    EXPECT_EQ(FloatToStr(1234.5), S("1234.5"));
    EXPECT_EQ(FloatToStrF(1234.5, ffNumber, 8, 2), S("1,234.50"));
    EXPECT_EQ(FormatDateTime(S("ampm"), monday), S("du"));
    // Only the first initialisation installs them.
    FormatSettings.DecimalSeparator = QLatin1Char(',');
    InitZorvantUnits();
    EXPECT_EQ(FormatSettings.DecimalSeparator, QLatin1Char(','));
}

TEST(ZorvantSources, ListItemsAndSections)
{
    // List items 0, 1 and 2 map to sources 0, 1 and 8; items -1 and 3 give -1.
    const int expected[] = {-1, 0, 1, 8, -1};
    for (int item = -1; item <= 3; ++item)
        EXPECT_EQ(ZorvantSourceOfListItem(item), expected[item + 1]) << item;
    EXPECT_EQ(ZorvantSource(1).ReviewSection, S("Országos TakarékPénztár"));
    EXPECT_EQ(ZorvantSource(8).Code, S("EKB"));
    EXPECT_EQ(ZorvantSource(4).ReviewSection, S("Kereskedelmi és HitelBank"));
    // Indexes outside the table throw EListError rather than returning an empty source.
    EXPECT_THROW(ZorvantSource(9), EListError);
    EXPECT_THROW(ZorvantSource(-1), EListError);
}

TEST_F(StartupTest, TestMarkerBesideTheProgram)
{
    struct Case {
        const char *file;
        bool on;
    } cases[] = {{"teszt.zorvant", true}, {"teszt.zorvant2026", false}, {nullptr, false}};
    for (const Case &c : cases) {
        if (c.file)
            WriteFileBytes(Path(QString::fromLatin1(c.file)), "");
        SetArguments({});
        QString message;
        ASSERT_EQ(RunZorvantStartup(message), ZorvantExitFinished) << message.toStdString();
        ASSERT_NE(Browser2Options, nullptr);
        EXPECT_EQ(Browser2Options->allowDataModificationInSqlEditor, c.on) << (c.file ? c.file : "none");
        EXPECT_EQ(Browser2Options->enablePopupMenuItems.SqlEditor, c.on) << (c.file ? c.file : "none");
        DoneZorvantUnits();
        // The marker is removed, so the next case starts without it.
        if (c.file)
            QFile::remove(Path(QString::fromLatin1(c.file)));
    }
}
