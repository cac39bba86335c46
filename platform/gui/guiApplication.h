#pragma once
// The application object and its one exception display. No exception crosses
// the event loop: every event handler body runs inside GuardEvent, which hands
// an escaping exception to HandleException and carries on; the application's
// notify() is the last net for anything a handler let through.

#include "platform/gui/guiMessages.h"

#include <QApplication>

#include <exception>
#include <functional>
#include <optional>

class QObject;

// The program runs on this application object, not a plain QApplication: the
// forms' keyboard router (SetKeyDispatchHook) and the last exception net live
// in its notify().
class TGuiApplication : public QApplication
{
    Q_OBJECT
public:
    TGuiApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

// Keyboard events (key press and release, input-method commits) are offered
// to this hook once, at their first delivery, before any widget or filter sees
// them; returning true consumes the event.
using TKeyDispatchHook = bool (*)(QObject *receiver, QEvent *event);
void SetKeyDispatchHook(TKeyDispatchHook hook);

// Font families the forms ask for that Linux lacks, mapped to an installed
// font with every Hungarian letter (the application object does this).
void InstallFontSubstitutes();

// The title of the application's own boxes: the application's display name.
QString ApplicationTitle();

// The exception display: the application's OnException hook when one is set,
// otherwise an error box titled with the application's title (standard error
// when unattended). Never raises.
void HandleException(const std::exception &e, QObject *sender = nullptr);
void HandleUnknownException(QObject *sender = nullptr);
using TExceptionHook = std::function<void(const std::exception &, QObject *)>;
// Replaces the display (the empty function restores the box); returns the previous one.
TExceptionHook SetOnException(TExceptionHook hook);

// Runs an event handler body; an exception goes to HandleException.
template <typename F>
void GuardEvent(F &&body, QObject *sender = nullptr) noexcept
{
    try {
        body();
    } catch (const std::exception &e) {
        HandleException(e, sender);
    } catch (...) {
        HandleUnknownException(sender);
    }
}

// A run without a person: true on the offscreen platform (or with no GUI
// application) unless overridden. Message boxes then print their text to
// standard error and take their default answer without waiting.
bool GuiUnattended();
// Overrides the rule above; std::nullopt restores it.
void SetGuiUnattended(std::optional<bool> value);

// The exit code the process ends with when something ends it early (the
// automatic dialog answering's TERMINATE); 0 until set.
int &ProcessExitCode();
// The exit code of a run that an unexpected dialog ended.
constexpr int ExitCodeDialogTerminated = 3;
