// The user-interface tests run on a real application object. Without a
// platform chosen they use the offscreen one, so no display is needed.

#include "foundation/activationListenerToList.h"
#include "foundation/qzLoggedUser.h"
#include "foundation/qzNoDbGlobals.h"
#include "foundation/ui/qzForm.h"
#include "platform/gui/guiApplication.h"
#include "tests/support/guiTestProcess.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    zvtest::PrepareGuiTestProcess();
    ::testing::InitGoogleTest(&argc, argv);
    TGuiApplication app(argc, argv);
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Zorvant"));
    InitActivationListener();
    // Tests count the entries they add.
    static_cast<TActivationListenerToList *>(ActivationListener)->SetmaxListItemCount(1000000);
    InitLoggedUser();
    GuiSettings = new TqzGuiSettings();
    InitQzForm();
    const int result = RUN_ALL_TESTS();
    DoneQzForm();
    delete GuiSettings;
    GuiSettings = nullptr;
    FinalizeLoggedUser();
    DoneActivationListener();
    return result;
}
