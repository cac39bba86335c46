// The framework's start-up in the program's order.

#include "tests/ui/uiTestSupport.h"

#include "foundation/ui/qzFoundationUiInit.h"
#include "foundation/ui/qzForm.h"
#include "foundation/ui/qzInternationalize.h"
#include "platform/gui/guiMessages.h"
#include "platform/rtl/rtlResStrings.h"

#include <gtest/gtest.h>

TEST(FoundationUi, StartUpMakesTheLanguageFolderHungarianTextsAndTheMessageBoxSink)
{
    QTemporaryDir dir;
    SetProgramFilePath(dir.path() + QStringLiteral("/zorvant"));
    DoneTranslator();
    InitFoundationUi();
    EXPECT_TRUE(QDir(dir.path() + QStringLiteral("/Language")).exists());
    EXPECT_NE(Translator, nullptr);
    EXPECT_EQ(ResString(rsMsgDlgError), QStringLiteral("Hiba"));
    {
        TStderrCapture capture; // unattended: the box prints with its Hungarian caption
        ShowGuiMessage(QStringLiteral("Sikertelen LOCKEVENT update!"), mtError);
        EXPECT_EQ(capture.Text(), QStringLiteral("Hiba: Sikertelen LOCKEVENT update!\n"));
    }
    DoneFoundationUi();
    EXPECT_EQ(Translator, nullptr);
    {
        TStderrCapture capture; // the default sink: the text alone
        ShowGuiMessage(QStringLiteral("x"), mtError);
        EXPECT_EQ(capture.Text(), QStringLiteral("x\n"));
    }
    InitQzForm(); // the other tests' keyboard router
    ResetResourceStrings();
    SetProgramFilePath(QString());
}
