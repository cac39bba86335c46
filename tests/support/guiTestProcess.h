#pragma once
// Start of a test program that runs on a real application object: without a
// platform chosen it uses the offscreen one, so no display is needed, and the
// offscreen platform's warnings about window hints it ignores are dropped.

#include <QString>
#include <QtGlobal>

namespace zvtest {

inline QtMessageHandler &DefaultMessageHandler()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

inline void QuietMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QLatin1String("This plugin does not support")))
        return;
    DefaultMessageHandler()(type, context, message);
}

// Call first in main(), before the application object exists.
inline void PrepareGuiTestProcess()
{
    DefaultMessageHandler() = qInstallMessageHandler(QuietMessageHandler);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace zvtest

#include <QApplication>

namespace zvtest {

// A widget application for tests whose program has none of its own; it lives
// for the rest of the test run.
inline void EnsureWidgetApplication()
{
    if (QCoreApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "zorvant-test";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

} // namespace zvtest
