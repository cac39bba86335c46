#include "platform/rtl/rtlStopRequest.h"

#include "platform/rtl/rtlExceptions.h"
#include "tests/support/testCoreApp.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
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
    EXPECT_EQ(hookCalls.load(), 1);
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

} // namespace
