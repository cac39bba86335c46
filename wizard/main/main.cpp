// zorvant: downloads exchange rates into the business system's database.
//
//   zorvant /d<database path> [/server<name>] [/u<user>] [/p<password>] [/silent ...]
//
// Without a display the program runs on Qt's offscreen platform. Exit codes:
// 0 finished, 1 ended on the error page, 2 could not start.

#include "platform/rtl/rtlProgram.h"
#include "wizard/ZorvantParams.h"
#include "wizard/ZorvantStartup.h"

#include <QApplication>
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
