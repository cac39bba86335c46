#pragma once
// A request to stop the program: the signals that ask a process to end
// (SIGTERM, SIGINT, SIGHUP), or RequestStop. Only the first request counts.
//
// The signal handler only records the signal and writes a byte to a pipe. A
// watcher thread then runs the stop hooks (work that another thread can break
// off, such as a database call in progress), arms the last resort (the process
// ends with StopExitCode() when its clean end takes longer than StopGraceMs)
// and tells the main thread through StopNotifier(). Work on the main thread
// checks StopRequested() between its units, so what it does is either done or
// not begun.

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

// While it lives, its function runs on the watcher thread when a stop is requested
// (not for a request made before it was created). The destructor waits for a call
// in progress. The function must not create or free stop hooks.
class TStopHook
{
public:
    explicit TStopHook(std::function<void()> onStop);
    ~TStopHook();
    TStopHook(const TStopHook &) = delete;
    TStopHook &operator=(const TStopHook &) = delete;

private:
    int fId;
};
