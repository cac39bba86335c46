#pragma once
// A request to stop the program: the signals that ask a process to end
// (SIGTERM, SIGINT, SIGHUP), or RequestStop. Only the first request counts.
//
// The signal handler only records the signal and writes a byte to a pipe. A
// watcher thread then arms the last resort (the process ends with StopExitCode()
// when its clean end takes longer than StopGraceMs), tells the main thread through
// StopNotifier(), and from then on runs the stop hooks every StopTickMs (work that
// another thread can break off, such as a database call in progress, decides on
// each tick what to do). Work on the main thread checks StopRequested() before
// each of its units, so what it does is either done or not begun.

#include <QObject>
#include <QString>

#include <functional>

class TStopNotifier : public QObject
{
    Q_OBJECT
signals:
    // Emitted on the main thread, once per request.
    void Requested(int signal);
};

// The text of work broken off by a stop request.
inline constexpr const char *StopRequestedText = "A művelet megszakadt, mert a program leállítását kérték.";

// How long a stopped process may take to end cleanly.
inline constexpr int StopGraceMs = 5000;
// How often the stop hooks run while a stop is in effect.
inline constexpr int StopTickMs = 25;
// How long the last resort waits for its hooks before the process ends.
inline constexpr int LastResortHookMs = 2000;

// Installs the handlers of SIGTERM, SIGINT and SIGHUP and starts the watcher; on the
// main thread, with the application object in place. The last resort prints
// `lastResortMessage` (when not empty) to standard error before it ends the process.
void InstallStopSignals(const QString &lastResortMessage = QString());
// Installs the handlers again where a library has replaced them (the Firebird client
// library puts its own for SIGINT and SIGTERM in place at its first attach, to shut
// the client down, which leaves the process running). Nothing before InstallStopSignals.
void ReinstallStopSignalHandlers();
// The signals' earlier handling again; the watcher ends and the last resort is disarmed.
void DoneStopSignals();

bool StopRequested() noexcept;
// The signal of the request (RequestStop's argument), 0 without one.
int StopSignal() noexcept;
// The conventional exit code of a process ended by that signal: 128 + its number.
int StopExitCode() noexcept;
// Requests a stop as the signal does; safe in a signal handler.
void RequestStop(int signal) noexcept;
// Forgets the request and disarms the last resort, so that a new request counts
// (a new run in the same process).
void ResetStopRequest();
// Raises an Exception with StopRequestedText when a stop was requested.
void CheckStopRequest();
// Emits Requested on the main thread; null before InstallStopSignals.
TStopNotifier *StopNotifier();

// While it lives, its function runs on the watcher thread every StopTickMs from the
// moment a stop is requested until the request is forgotten or the handling ends.
// The destructor waits for a call in progress. The function must not create or free
// hooks.
class TStopHook
{
public:
    explicit TStopHook(std::function<void()> onTick);
    ~TStopHook();
    TStopHook(const TStopHook &) = delete;
    TStopHook &operator=(const TStopHook &) = delete;

private:
    int fId;
};

// While it lives, its function runs when the last resort ends the process, on a
// thread of its own and for at most LastResortHookMs: a clean-up that must happen
// even then (a registration that would otherwise outlive the process). The function
// is copied when it runs, so it must hold what it needs by value.
class TLastResortHook
{
public:
    explicit TLastResortHook(std::function<void()> onLastResort);
    ~TLastResortHook();
    TLastResortHook(const TLastResortHook &) = delete;
    TLastResortHook &operator=(const TLastResortHook &) = delete;

private:
    int fId;
};
