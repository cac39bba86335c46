#include "platform/rtl/rtlStopRequest.h"

#include "platform/rtl/rtlExceptions.h"
#include "tests/support/testCoreApp.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>
#include <unistd.h>

namespace {

TEST(StopRequest, TheSignalsThatEndAProcessBecomeOneRequest)
{
    EnsureCoreApplication();
    InstallStopSignals();
    // A library that puts its own handler in place, as the Firebird client does at its first attach.
    std::signal(SIGTERM, SIG_IGN);
    ReinstallStopSignalHandlers();

    std::atomic<int> hookCalls{0};
    std::atomic<bool> hookOnMainThread{false};
    QThread *const mainThread = QThread::currentThread();
    TStopHook hook([&] {
        ++hookCalls;
        hookOnMainThread = QThread::currentThread() == mainThread;
    });
    QList<int> notified;
    bool notifiedOnMainThread = false;
    QObject::connect(StopNotifier(), &TStopNotifier::Requested, [&](int signal) {
        notified << signal;
        notifiedOnMainThread = QThread::currentThread() == mainThread;
    });

    EXPECT_NO_THROW(CheckStopRequest());
    ::kill(::getpid(), SIGTERM);
    ::kill(::getpid(), SIGINT);  // a second request changes nothing
    const QDeadlineTimer deadline(5000);
    while (notified.isEmpty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::processEvents();

    EXPECT_TRUE(StopRequested());
    EXPECT_EQ(StopSignal(), SIGTERM);
    EXPECT_EQ(StopExitCode(), 143);
    EXPECT_THROW(CheckStopRequest(), Exception);
    EXPECT_EQ(notified, QList<int>{SIGTERM});
    EXPECT_TRUE(notifiedOnMainThread);
    // The hooks run on the watcher thread, again and again while the stop is in effect.
    while (hookCalls.load() < 3 && !deadline.hasExpired())
        QThread::msleep(5);
    EXPECT_GE(hookCalls.load(), 3);
    EXPECT_FALSE(hookOnMainThread.load());

    // A new run in the same process counts a new request.
    ResetStopRequest();
    EXPECT_FALSE(StopRequested());
    RequestStop(SIGHUP);
    EXPECT_EQ(StopExitCode(), 129);
    ResetStopRequest();
    DoneStopSignals();
    struct sigaction action;
    sigaction(SIGTERM, nullptr, &action);
    EXPECT_EQ(action.sa_handler, SIG_DFL);
    EXPECT_EQ(StopNotifier(), nullptr);
}

// A stopped process whose clean end does not come is ended by the last resort with
// the signal's exit code, after its hooks have run; a hook that hangs keeps neither
// the others from running nor the process alive.
TEST(StopRequestDeathTest, TheLastResortRunsItsHooksAndEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The dying process is a child of this one, started anew: it names the file by its parent.
    const auto markerOf = [](qint64 pid) { return QDir::tempPath() + QStringLiteral("/zv-last-resort-%1").arg(pid); };
    const QString marker = markerOf(::getpid());
    QFile::remove(marker);
    EXPECT_EXIT(
        {
            EnsureCoreApplication();
            InstallStopSignals(QStringLiteral("the last resort ends the process"));
            const TLastResortHook hangs([] { std::this_thread::sleep_for(std::chrono::hours(1)); });
            const TLastResortHook writes([marker = markerOf(::getppid())] {
                QFile file(marker);
                file.open(QIODevice::WriteOnly);
            });
            ::kill(::getpid(), SIGTERM);
            // The clean end that never comes.
            std::this_thread::sleep_for(std::chrono::hours(1));
        },
        ::testing::ExitedWithCode(143), "the last resort ends the process");
    EXPECT_TRUE(QFile::remove(marker));
}

} // namespace
