// zorvant: downloads exchange rates into the business system's database.
//
//   zorvant /d<database path> [/server<name>] [/u<user>] [/p<password>] [/silent ...]
//
// Without a display the program runs on Qt's offscreen platform. Exit codes:
// 0 finished, 1 ended on the error page, 2 could not start.

#include "platform/rtl/rtlFolders.h"
#include "platform/rtl/rtlProgram.h"
#include "wizard/ZorvantParams.h"
#include "wizard/ZorvantStartup.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>

namespace {
// A process without a display runs offscreen instead of failing to start.
void ChooseOffscreenWithoutDisplay()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Qt wants a runtime folder of this user; without one it warns on standard error,
// which an unattended run keeps for its own messages.
void ChooseRuntimeFolder()
{
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    try {
        QString folder = PrivateTempDir();
        folder.chop(1);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
    } catch (...) {
        // Qt then picks a folder of its own.
    }
}

bool HasScreen()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

void PrintLine(const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

// An error before the wizard exists: standard error always, a box when someone can see it.
void ReportStartError(const QString &message)
{
    PrintLine(QStringLiteral("zorvant: ") + message);
    if (HasScreen() && !ParamSilent)
        QMessageBox::critical(nullptr, QString::fromLatin1(ZorvantApplicationTitle), message);
}

// The wizard form is created here and the event loop runs until it closes.
int RunWizard(QApplication &)
{
    PrintLine(QStringLiteral("zorvant: start-up finished; the wizard window is not part of this build yet."));
    for (const QString &line : ZorvantStartupSummary())
        PrintLine(QStringLiteral("  ") + line);
    return ZorvantExitCouldNotStart;
}
} // namespace

int main(int argc, char **argv)
{
    CaptureCommandLine(argc, argv);
    ChooseOffscreenWithoutDisplay();
    ChooseRuntimeFolder();
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QString::fromLatin1(ZorvantApplicationTitle));

    QString message;
    int code = RunZorvantStartup(message);
    if (code == ZorvantExitFinished)
        code = RunWizard(app);
    else
        ReportStartError(message);
    DoneZorvantUnits();
    return code;
}
