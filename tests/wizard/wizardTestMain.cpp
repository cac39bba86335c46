// The wizard tests run on a real application object; without a platform chosen
// they use the offscreen one, so no display is needed. Tests that need the
// foundation's units start and end them themselves.

#include "platform/gui/guiApplication.h"

#include <gtest/gtest.h>

namespace {
QtMessageHandler gDefaultHandler = nullptr;

// The offscreen platform warns about window hints it ignores; nothing else is hidden.
void QuietHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QLatin1String("This plugin does not support")))
        return;
    gDefaultHandler(type, context, message);
}
} // namespace

int main(int argc, char **argv)
{
    gDefaultHandler = qInstallMessageHandler(QuietHandler);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    TGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
