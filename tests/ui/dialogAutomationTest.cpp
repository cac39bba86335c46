// Automatic answering of message dialogs.

#include "foundation/ui/qzDialogAutomation.h"
#include "platform/gui/guiApplication.h"

#include <gtest/gtest.h>

#include <cstdio>

// Each row sets automation state 2 and the row's rules for its dialog type. It then checks the
// answer, a first log line describing type, buttons and message, and either a second line naming
// the pressed button or no second line at all.
TEST(DialogAutomation, AnswerTable)
{
    const TMsgDlgButtons yesNo = MsgDlgButtons({mbYes, mbNo});
    struct TCase
    {
        TMsgDlgType type;
        TDialogAutomation::TRuleMap rules;
        TMsgDlgButtons buttons;
        int result;
        const char *secondLog;
    };
    // A rule's key names the button to press, or ENTER for the default one; its value is a pattern
    // matched against the message, and "menti" and "MENTI" both match.
    const TCase cases[] = {
        {mtConfirmation, {{"YES", "menti"}}, yesNo, mrYes, "MessageDlg >>> a következő gombot kell megnyomni >>> mbYes"},
        {mtConfirmation, {{"ENTER", "MENTI"}}, yesNo, mrYes,
         "MessageDlg >>> ENTER >>> az alapértelmezett gomb került megnyomásra >>> mbYes"},
        // First matching rule in fill order wins; a key only has to be contained.
        {mtConfirmation, {{"CANCEL", "nincs"}, {"no", "ment"}, {"YES", "ment"}}, MsgDlgButtons({mbNoToAll, mbYes}),
         mrNoToAll, "MessageDlg >>> a következő gombot kell megnyomni >>> mbNoToAll"},
        {mtWarning, {{"OK", "."}}, MsgDlgButtons({mbOK}), mrOk,
         "MessageDlg >>> a következő gombot kell megnyomni >>> mbOK"},
        // An invalid pattern answers 0 and shows nothing.
        {mtConfirmation, {{"YES", "(["}}, yesNo, 0, nullptr},
    };
    for (const TCase &c : cases) {
        TDialogAutomation a;
        // State 2 makes the automation answer; state 1 and a null pointer count as inactive.
        a.state = 2;
        a.Map(c.type) = c.rules;
        QStringList log;
        a.OnLog = [&](const QString &l) { log << l; };
        EXPECT_EQ(AnswerMessageDialog(&a, QStringLiteral("Elmenti a változást?"), c.type, c.buttons), c.result);
        ASSERT_GE(log.size(), 1);
        EXPECT_TRUE(log[0].startsWith(QStringLiteral("MessageDlg [ ") + MsgDlgTypeName(c.type)
                                      + QStringLiteral(" - [buttons: ")));
        EXPECT_TRUE(log[0].endsWith(QString::fromUtf8("]] >>> Elmenti a változást?")));
        if (c.secondLog)
            EXPECT_EQ(log.value(1), QString::fromUtf8(c.secondLog));
        else
            EXPECT_EQ(log.size(), 1);
    }
    TDialogAutomation idle;
    idle.state = 1;
    EXPECT_FALSE(IsAutomationActive(&idle));
    EXPECT_FALSE(IsAutomationActive(nullptr));
    QStringList names;
    // The names come out as Yes, OK, Close, not in the order the buttons were listed.
    GetButtonNames(&idle, MsgDlgButtons({mbClose, mbYes, mbOK}), names);
    EXPECT_EQ(names, (QStringList{QStringLiteral("mbYes"), QStringLiteral("mbOK"), QStringLiteral("mbClose")}));
}

TEST(DialogAutomationDeathTest, UnmatchedOrMissingButtonTerminatesWithNonZeroExit)
{
    // The threadsafe style runs the child by re-executing the test binary rather than only
    // forking.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A rule naming a button the dialog lacks, and no rule at all, must both end the process with
    // ExitCodeDialogTerminated.
    for (const TDialogAutomation::TRuleMap &rules :
         {TDialogAutomation::TRuleMap{{"NO", "."}}, TDialogAutomation::TRuleMap{}}) {
        EXPECT_EXIT(
            {
                TDialogAutomation a;
                a.state = 2;
                a.Map(mtError) = rules;
                a.OnLog = [](const QString &l) { std::fprintf(stderr, "%s\n", l.toUtf8().constData()); };
                AnswerMessageDialog(&a, QStringLiteral("Hiba van"), mtError, MsgDlgButtons({mbOK}));
            },
            ::testing::ExitedWithCode(ExitCodeDialogTerminated),
            "MessageDlg >>> TERMINATE >>> a messageDlg miatt a program bezáródik\\.\n"
            "\tAbnormalProgramTermination\t >>> Az alábbi felugró ablak miatt a program bezáródik: >>> \t"
            "MessageDlg \\[ mtError - \\[buttons: mbOK\\]\\] >>> Hiba van");
    }
}
