/*
 * Keeps the application's process-wide state in file-level globals: the exception hook, the
 * unattended override, the exit code and the key hook. Exceptions reach HandleException either
 * from GuardEvent or from notify(), which catches whatever an event delivery throws and reports
 * that event as unhandled.
 */
#include "platform/gui/guiApplication.h"

#include "platform/gui/guiDialogs.h"
#include "platform/rtl/rtlExceptions.h"

#include <QFont>
#include <QGuiApplication>
#include <QMessageBox>

#include <cstdio>
#include <memory>

namespace {
TExceptionHook gOnException;
std::optional<bool> gUnattended;
int gExitCode = 0;
TKeyDispatchHook gKeyHook = nullptr;
// Guards against re-entry, since the error box's own event loop can deliver events whose handlers
// fail while it is open.
bool gInDisplay = false;
} // namespace

TGuiApplication::TGuiApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    InstallFontSubstitutes();
}

void InstallFontSubstitutes()
{
    // The forms ask for Tahoma, which Linux lacks; Liberation Sans (Arial's
    // widths) has every Hungarian letter and keeps fixed-size forms unclipped.
    for (const char *family : {"Tahoma", "MS Sans Serif", "MS Shell Dlg 2"})
        QFont::insertSubstitution(QString::fromLatin1(family), QStringLiteral("Liberation Sans"));
}

bool TGuiApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        // QApplication::notify passes an ignored key on to the parents itself,
        // so the hook sees each key once, at the widget it was meant for.
        if (gKeyHook) {
            // A true result from the hook returns without QApplication::notify, so no filter or
            // widget receives the event.
            const QEvent::Type t = event->type();
            if ((t == QEvent::KeyPress || t == QEvent::KeyRelease || t == QEvent::InputMethod) && gKeyHook(receiver, event))
                return true;
        }
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        HandleException(e, receiver);
    } catch (...) {
        HandleUnknownException(receiver);
    }
    // Reached only after an exception was handled; false tells Qt the event was not processed.
    return false;
}

void SetKeyDispatchHook(TKeyDispatchHook hook)
{
    gKeyHook = hook;
}

QString ApplicationTitle()
{
    QString title = QGuiApplication::applicationDisplayName();
    if (title.isEmpty())
        title = QCoreApplication::applicationName();
    return title;
}

TExceptionHook SetOnException(TExceptionHook hook)
{
    // The old hook is handed back so a caller can restore it after a temporary replacement.
    TExceptionHook previous = std::move(gOnException);
    gOnException = std::move(hook);
    return previous;
}

void HandleException(const std::exception &e, QObject *sender)
{
    try {
        if (gOnException) {
            // A set hook replaces the box entirely; if it throws, the catch below prints the
            // original exception.
            gOnException(e, sender);
            return;
        }
        const QString message = ExceptionMessage(e);
        // A failure inside the display itself is printed, never shown again.
        if (gInDisplay || !QApplication::instance()) {
            std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
            return;
        }
        gInDisplay = true;
        // The destructor clears the flag on every exit path, including an exception from the
        // dialog code, so later errors can open boxes again.
        struct TReset { ~TReset() { gInDisplay = false; } } reset;
        std::unique_ptr<QMessageBox> box(CreateMessageDialog(message, mtError, MsgDlgButtons({mbOK})));
        box->setWindowTitle(ApplicationTitle());
        ExecMessageDialog(box.get(), MsgDlgButtons({mbOK}));
    } catch (...) {
        // Last resort when the hook or the box fails: the original exception's raw text goes to
        // standard error.
        std::fprintf(stderr, "%s\n", e.what());
    }
}

void HandleUnknownException(QObject *sender)
{
    HandleException(Exception(QStringLiteral("Unknown exception")), sender);
}

bool GuiUnattended()
{
    if (gUnattended)
        return *gUnattended;
    // A console-only core application, or none at all, cannot show boxes and counts as unattended.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return true;
    return QGuiApplication::platformName() == QLatin1String("offscreen");
}

void SetGuiUnattended(std::optional<bool> value)
{
    gUnattended = value;
}

int &ProcessExitCode()
{
    return gExitCode;
}
