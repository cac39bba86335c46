// The user-interface tests run on a real application object. Without a
// platform chosen they use the offscreen one, so no display is needed.

#include "foundation/activationListenerToList.h"
#include "platform/gui/guiApplication.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    TGuiApplication app(argc, argv);
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Zorvant"));
    InitActivationListener();
    // Tests count the entries they add.
    static_cast<TActivationListenerToList *>(ActivationListener)->SetmaxListItemCount(1000000);
    const int result = RUN_ALL_TESTS();
    DoneActivationListener();
    return result;
}
