// The wizard tests run on a real application object; without a platform chosen
// they use the offscreen one, so no display is needed. Tests that need the
// foundation's units start and end them themselves.

#include "platform/gui/guiApplication.h"
#include "tests/support/guiTestProcess.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    zvtest::PrepareGuiTestProcess();
    ::testing::InitGoogleTest(&argc, argv);
    TGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
