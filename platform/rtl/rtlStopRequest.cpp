/*
 * Turns the stop signals and RequestStop into one recorded request that a watcher thread acts on.
 * The handler only keeps the first signal in gSignal and writes its number as one byte to a
 * non-blocking pipe. Watch reads that pipe and, once per request, arms the last resort, queues
 * Requested onto the notifier's thread and then runs the stop hooks every StopTickMs. The last
 * resort is a sleeping detached thread that ends the process unless a newer ticket has disarmed
 * it. InstallStopSignals must run before the rest; DoneStopSignals sends byte 0, which ends the
 * watcher, and then undoes the setup.
 */
#include "platform/rtl/rtlStopRequest.h"

#include "platform/rtl/rtlExceptions.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QMetaObject>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// gPrevious is indexed in the same order, so each saved handler goes back to its own signal.
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int kSignalCount = int(sizeof kSignals / sizeof kSignals[0]);

std::atomic<int> gSignal{0};        // the first request's signal
std::atomic<bool> gHandled{false};  // the watcher has acted on it
int gPipe[2] = {-1, -1};            // the handler writes, the watcher reads
bool gInstalled = false;
struct sigaction gPrevious[kSignalCount];
std::unique_ptr<std::thread> gWatcher;
TStopNotifier *gNotifier = nullptr;
QByteArray gLastResortLine;
// ArmLastResort, ResetStopRequest and DoneStopSignals each increment it. A sleeping last resort
// goes ahead only if the value still equals the ticket it took.
std::atomic<int> gLastResortTicket{0}; // a new ticket disarms the one armed before

// Functions other threads run for the program; a call in progress holds the list.
class THookList
{
public:
    // Ids start at 1 and are never reused, so removing one hook never hits a later hook that has
    // the same function.
    int Add(std::function<void()> hook)
    {
        const std::lock_guard<std::mutex> lock(fMutex);
        fHooks.emplace(++fNext, std::move(hook));
        return fNext;
    }
    void Remove(int id)
    {
        const std::lock_guard<std::mutex> lock(fMutex);
        fHooks.erase(id);
    }
    // Returns copies taken under the lock, so the last resort can run them without holding the
    // mutex while another thread adds or removes hooks.
    std::vector<std::function<void()>> Copies()
    {
        const std::lock_guard<std::mutex> lock(fMutex);
        std::vector<std::function<void()>> copies;
        for (const auto &hook : fHooks)
            copies.push_back(hook.second);
        return copies;
    }
    // The mutex stays locked while the hooks run, so Remove, and with it a hook's destructor,
    // waits for a call in progress. A hook that throws is skipped and the rest still run.
    void RunAll()
    {
        const std::lock_guard<std::mutex> lock(fMutex);
        for (auto &hook : fHooks) {
            try {
                hook.second();
            } catch (...) {
            }
        }
    }

private:
    std::mutex fMutex;
    std::map<int, std::function<void()>> fHooks;
    int fNext = 0;
};

THookList gStopHooks;
THookList gLastResortHooks;

void Record(int signal) noexcept
{
    // Zero and negative values are ignored, so a stored 0 always means no request.
    if (signal <= 0)
        return;
    int none = 0;
    // The exchange only succeeds while the value is still 0, so a second signal never replaces the
    // first; it still writes a byte, which Watch reads and ignores.
    gSignal.compare_exchange_strong(none, signal);
    // After DoneStopSignals the write end is -1, so a late request only records the signal.
    if (gPipe[1] >= 0) {
        const unsigned char byte = static_cast<unsigned char>(signal);
        [[maybe_unused]] const ssize_t n = ::write(gPipe[1], &byte, 1);
    }
}

void OnSignal(int signal)
{
    // write can change errno, so the value is restored for the code the signal interrupted.
    const int savedErrno = errno;
    Record(signal);
    errno = savedErrno;
}

void InstallHandlers()
{
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    // SA_RESTART lets system calls that the signal interrupts resume. The mask blocks all three
    // signals while the handler runs, so handlers never nest.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int s : kSignals)
        sigaddset(&action.sa_mask, s);
    for (int s : kSignals)
        sigaction(s, &action, nullptr);
}

// Ends the process when the clean end after the stop takes too long; the last
// resort's hooks get their bounded time first.
void ArmLastResort(int exitCode)
{
    const QByteArray line = gLastResortLine;
    // Taking a new ticket disarms any last resort that is already sleeping.
    const int ticket = ++gLastResortTicket;
    std::thread([exitCode, line, ticket] {
        std::this_thread::sleep_for(std::chrono::milliseconds(StopGraceMs));
        if (gLastResortTicket.load() != ticket)
            return;
        if (!line.isEmpty()) {
            [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, line.constData(), size_t(line.size()));
        }
        // Each hook on a thread of its own, so that one that hangs keeps no other from running.
        const std::vector<std::function<void()>> hooks = gLastResortHooks.Copies();
        // A shared pointer, because hook threads that outlive the wait still decrement the counter
        // after this thread has gone.
        auto running = std::make_shared<std::atomic<int>>(int(hooks.size()));
        for (const std::function<void()> &hook : hooks)
            std::thread([hook, running] {
                try {
                    hook();
                } catch (...) {
                }
                --*running;
            }).detach();
        // Checks every 10 ms, so with LastResortHookMs 2000 it checks up to 200 times and stops as
        // soon as every hook has returned.
        for (int waited = 0; *running > 0 && waited < LastResortHookMs; waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ::_exit(exitCode);
    }).detach();
}

// Reads one byte of the pipe, waiting at most timeoutMs (-1: without a limit).
// 1 a request, 0 the end of the handling (or the pipe), -1 nothing came.
int ReadPipe(int timeoutMs)
{
    pollfd fd{gPipe[0], POLLIN, 0};
    const int ready = ::poll(&fd, 1, timeoutMs);
    // A timeout or an interrupted poll counts as nothing read, so the loop only ticks.
    if (ready == 0 || (ready < 0 && errno == EINTR))
        return -1;
    unsigned char byte = 0;
    ssize_t n;
    do {
        n = ::read(gPipe[0], &byte, 1);
    } while (n < 0 && errno == EINTR);
    // A signal byte is never 0 for these signals, so 0 here means DoneStopSignals, or end of file
    // or a read error on the pipe.
    return n == 1 && byte != 0 ? 1 : 0;
}

void Watch()
{
    for (;;) {
        // While a request is in effect the hooks run on every tick.
        const bool ticking = gHandled.load() && StopRequested();
        // Blocks with no time limit until a request has been handled. After that it waits at most
        // StopTickMs, so the hooks run at that interval.
        const int read = ReadPipe(ticking ? StopTickMs : -1);
        if (read == 0)
            return;  // DoneStopSignals
        // The exchange lets only the first byte of a request act. Repeated signals just feed the
        // tick until ResetStopRequest clears gHandled.
        if (read == 1 && StopRequested() && !gHandled.exchange(true)) {
            const int signal = StopSignal();
            ArmLastResort(StopExitCode());
            // The lambda is queued to the notifier's thread, which is the application's thread, so
            // Requested is emitted there and not on the watcher.
            if (TStopNotifier *notifier = gNotifier)
                QMetaObject::invokeMethod(
                    notifier, [notifier, signal] { emit notifier->Requested(signal); }, Qt::QueuedConnection);
        }
        if (gHandled.load() && StopRequested())
            gStopHooks.RunAll();
    }
}

} // namespace

void InstallStopSignals(const QString &lastResortMessage)
{
    if (!gInstalled) {
        // O_CLOEXEC keeps the pipe out of child processes that are started with exec.
        if (::pipe2(gPipe, O_CLOEXEC) != 0)
            throw Exception(QStringLiteral("Cannot create the stop request pipe"));
        // The handler never blocks on a full pipe.
        ::fcntl(gPipe[1], F_SETFL, ::fcntl(gPipe[1], F_GETFL) | O_NONBLOCK);
        gNotifier = new TStopNotifier;
        // Without an application object the notifier stays on this thread, and queued emits then
        // go to this thread's event loop.
        if (QCoreApplication *app = QCoreApplication::instance())
            gNotifier->moveToThread(app->thread());
        // The handlers in place before the first install are saved before ours replace them, so
        // DoneStopSignals can restore them.
        for (int i = 0; i < kSignalCount; ++i)
            sigaction(kSignals[i], nullptr, &gPrevious[i]);
        gWatcher = std::make_unique<std::thread>(Watch);
        gInstalled = true;
    }
    // Later calls only replace the message and put the handlers back in place.
    gLastResortLine = lastResortMessage.isEmpty() ? QByteArray() : lastResortMessage.toLocal8Bit() + '\n';
    InstallHandlers();
}

void ReinstallStopSignalHandlers()
{
    if (gInstalled)
        InstallHandlers();
}

void DoneStopSignals()
{
    if (!gInstalled)
        return;
    // The previous handlers come back first, so no handler of ours writes to the pipe while it is
    // being closed.
    for (int i = 0; i < kSignalCount; ++i)
        sigaction(kSignals[i], &gPrevious[i], nullptr);
    const unsigned char quit = 0;
    // Byte 0 tells Watch to return, and join then waits for that.
    while (::write(gPipe[1], &quit, 1) < 0 && errno == EINTR) {
    }
    gWatcher->join();
    gWatcher.reset();
    // Disarms a pending last resort, so nothing ends the process after the handling has been taken
    // down.
    ++gLastResortTicket;
    ::close(gPipe[0]);
    ::close(gPipe[1]);
    gPipe[0] = gPipe[1] = -1;
    delete gNotifier;
    gNotifier = nullptr;
    gInstalled = false;
}

bool StopRequested() noexcept
{
    return gSignal.load() != 0;
}

int StopSignal() noexcept
{
    return gSignal.load();
}

int StopExitCode() noexcept
{
    // For example, SIGTERM (15) gives 143 and SIGINT (2) gives 130; with no request it gives 128.
    return 128 + gSignal.load();
}

void RequestStop(int signal) noexcept
{
    Record(signal);
}

void ResetStopRequest()
{
    // Clearing gHandled stops the ticking and lets the watcher act on the next request as if it
    // were the first.
    gSignal = 0;
    gHandled = false;
    ++gLastResortTicket;
}

void CheckStopRequest()
{
    if (StopRequested())
        throw Exception(QString::fromUtf8(StopRequestedText));
}

TStopNotifier *StopNotifier()
{
    return gNotifier;
}

TStopHook::TStopHook(std::function<void()> onTick) : fId(gStopHooks.Add(std::move(onTick))) {}

TStopHook::~TStopHook()
{
    // Waits on the list's mutex, so the destructor never returns while this hook is running.
    gStopHooks.Remove(fId);
}

TLastResortHook::TLastResortHook(std::function<void()> onLastResort)
    : fId(gLastResortHooks.Add(std::move(onLastResort)))
{
}

TLastResortHook::~TLastResortHook()
{
    gLastResortHooks.Remove(fId);
}
