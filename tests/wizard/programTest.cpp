// The zorvant program, copied into a folder of its own with its ini files, as
// the business system starts it.

#include "tests/foundation/zvTestFiles.h"
#include "tests/support/testCoreApp.h"
#include "tests/support/zvQtPrinters.h"
#include "tests/wizard/zorvantProgramSupport.h"
#include "wizard/ZorvantStartup.h"

#include <QStandardPaths>

namespace {
class ProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureCoreApplication();
        ASSERT_TRUE(fDir.isValid());
        ASSERT_TRUE(CopyZorvantProgram(fDir.path()));
    }
    QString Path(const QString &name) const { return fDir.path() + QLatin1Char('/') + name; }

    // Runs the copy without a display; exit code, and standard error.
    int Run(const QStringList &arguments, QString &errors) { return RunZorvant(fDir.path(), arguments, errors); }

    QTemporaryDir fDir;
};
} // namespace

TEST_F(ProgramTest, WithoutTheSettingsFileItCannotStart)
{
    for (const QStringList &arguments : {QStringList{QStringLiteral("/dC:\\DATA\\FIRM.FDB"), QStringLiteral("/silent")},
                                         QStringList{QStringLiteral("/dC:\\DATA\\FIRM.FDB")}}) {
        QString errors;
        EXPECT_EQ(Run(arguments, errors), 2);
        EXPECT_EQ(errors, QStringLiteral("zorvant: GetQuenlorDefaultFirebirdServerSpecificConnectionSettingsByVrelIniFn "
                                         "> NOT fileExists( vrelIniFn ) > ")
                              + Path(QStringLiteral("vrel2026.ini")) + QLatin1Char('\n'));
    }
}

TEST_F(ProgramTest, StartsWithTheSettingsFileAndNeverPrintsThePassword)
{
    WriteFileBytes(Path(QStringLiteral("vrel2026.ini")),
                   "[Local InterBase]\r\nUse=0\r\nPath=C:\\DATA\\FIRM.FDB\r\nfbprior=fb40\r\n");
    QString errors;
    const int code = Run({QStringLiteral("/dC:\\DATA\\FIRM.FDB"), QStringLiteral("/psecret-pw"),
                          QStringLiteral("/silent"), QStringLiteral("/botp")},
                         errors);
    // Without the real steps every step reports itself missing: the run ends on the error page.
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(errors.startsWith(QStringLiteral("[Hibaüzenet sorszáma: 1]\n"))) << errors.toStdString();
    EXPECT_FALSE(errors.contains(QStringLiteral("secret-pw"))) << errors.toStdString();
}

TEST_F(ProgramTest, WithoutADisplayTheInteractiveWizardDoesNotStart)
{
    WriteFileBytes(Path(QStringLiteral("vrel2026.ini")),
                   "[Local InterBase]\r\nUse=0\r\nPath=C:\\DATA\\FIRM.FDB\r\nfbprior=fb40\r\n");
    QString errors;
    EXPECT_EQ(Run({QStringLiteral("/dC:\\DATA\\FIRM.FDB")}, errors), 2);
    EXPECT_TRUE(errors.contains(QStringLiteral("/silent"))) << errors.toStdString();
}

TEST_F(ProgramTest, SilentRunWithoutTheDatabaseCannotStart)
{
    // With a display as well: a wizard that waits for a person would hold a nightly job.
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    const QString expected = QStringLiteral("zorvant: ") + QString::fromLatin1(ZorvantMissingDatabaseText) + QLatin1Char('\n');
    for (const bool display : {false, true}) {
        SCOPED_TRACE(display);
        if (display && xvfbRun.isEmpty()) {
            std::puts("xvfb-run is not installed: the run on a display is not tried");
            continue;
        }
        QProcess process;
        process.setProcessEnvironment(ZorvantRunEnvironment());
        const QString program = Path(QStringLiteral("zorvant"));
        // A program that waits is ended after 10 s, and the virtual display with it.
        if (display)
            process.start(xvfbRun, {QStringLiteral("-a"), QStringLiteral("timeout"), QStringLiteral("-s"),
                                    QStringLiteral("KILL"), QStringLiteral("10"), program, QStringLiteral("/silent"),
                                    QStringLiteral("/bMNB")});
        else
            process.start(program, {QStringLiteral("/silent"), QStringLiteral("/bMNB")});
        QString errors;
        EXPECT_EQ(FinishZorvant(process, errors, 15000), 2) << errors.toStdString();
        EXPECT_TRUE(errors.endsWith(expected)) << errors.toStdString();
    }
}
