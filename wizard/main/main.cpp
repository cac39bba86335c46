// zorvant: downloads exchange rates into the business system's database.
//
//   zorvant /d<database path> [/server<name>] [/u<user>] [/p<password>] [/silent ...]
//
// Without a display the program runs on Qt's offscreen platform. Exit codes:
// 0 finished, 1 ended on the error page or a step failed with an error, 2 could
// not start, 128 + the signal's number when SIGTERM, SIGINT or SIGHUP stopped it
// (143, 130, 129).

#include "platform/rtl/rtlFolders.h"
#include "platform/rtl/rtlProgram.h"
#include "platform/rtl/rtlStopRequest.h"
#include "foundation/qzSecretSettings.h"
#include "foundation/w32Utils.h"
#include "foundation/ui/qzFoundationUiInit.h"
#include "platform/gui/guiApplication.h"
#include "wizard/ZorvantMainForm.h"
#include "wizard/ZorvantParams.h"
#include "wizard/ZorvantSteps.h"
#include "wizard/ZorvantStartup.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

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
    // /silent without the database is not read into ParamSilent: no box waits there either.
    if (HasScreen() && !ParamSilent && !ParamExists(QStringLiteral("/silent")))
        QMessageBox::critical(nullptr, QString::fromLatin1(ZorvantApplicationTitle), message);
}

QString SignalName(int signal)
{
    switch (signal) {
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGINT:
        return QStringLiteral("SIGINT");
    case SIGHUP:
        return QStringLiteral("SIGHUP");
    default:
        return QString::number(signal);
    }
}

// The signals that ask the program to end stop the run: the step in progress breaks
// off (a download, a database call, storing between two rows), no further step
// starts, every connection ends normally, and main() returns StopExitCode().
void InstallStopHandling()
{
    try {
        InstallStopSignals(QStringLiteral("zorvant: a leállítás nem fejeződött be %1 másodperc alatt, "
                                          "a program most kilép.")
                               .arg(StopGraceMs / 1000));
    } catch (const std::exception &e) {
        PrintLine(QStringLiteral("zorvant: ") + QString::fromUtf8(e.what()));
    }
}

// The wizard form: created, shown, and the event loop runs until it closes.
int RunWizard()
{
    if (!HasScreen() && !ParamSilent) {
        PrintLine(QStringLiteral("zorvant: there is no display for the wizard window. Start it on a display "
                                 "(for example under xvfb-run) or unattended with /silent."));
        return ZorvantExitCouldNotStart;
    }
    InitFoundationUi();
    int code = ZorvantExitCouldNotStart;
    {
        std::unique_ptr<IZorvantSteps> steps = CreateZorvantSteps();
        std::unique_ptr<TZorvantMainForm> form(
            TqzForm::create<TZorvantMainForm>(*steps, ProgramIniFileName()));
        // A stop closes the window and ends every event loop, message boxes' included;
        // the step in progress breaks off on its own.
        if (TStopNotifier *stop = StopNotifier())
            QObject::connect(stop, &TStopNotifier::Requested, form.get(), [&form] {
                form->close();
                QCoreApplication::exit(StopExitCode());
            });
        if (!StopRequested()) {
            form->show();
            form->SetEndOnErrorPage(GuiUnattended());
            QApplication::exec();
        }
        code = form->ExitCode();
    }
    DoneFoundationUi();
    return code;
}
} // namespace

int main(int argc, char **argv)
{
    CaptureCommandLine(argc, argv);
    InstallStopHandling();
    ChooseOffscreenWithoutDisplay();
    ChooseRuntimeFolder();
    TGuiApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QString::fromLatin1(ZorvantApplicationTitle));

    QString message;
    int code = RunZorvantStartup(message);
    if (code == ZorvantExitFinished && !StopRequested()) {
        try {
            code = RunWizard();
        } catch (const std::exception &e) {
            // The window could not be made (the event loop catches everything later).
            ReportStartError(QString::fromUtf8(e.what()));
            code = ZorvantExitCouldNotStart;
        }
    } else if (code != ZorvantExitFinished) {
        ReportStartError(message);
    }
    if (StopRequested()) {
        code = StopExitCode();
        PrintLine(QStringLiteral("zorvant: a futás a %1 jelzésre leállt (kilépési kód: %2). A már tárolt árfolyamok "
                                 "megmaradtak, félig tárolt árfolyam nincs.")
                      .arg(SignalName(StopSignal()))
                      .arg(code));
    }
    DoneZorvantUnits();
    DoneStopSignals();
    return code;
}
