/*
 * Drives the global ExternalCommands object through files written into a temporary folder. A
 * script file is a run of bracketed section names, each followed by a JSON command body, and it is
 * walked one runNextScript call at a time. A settings file named on the command line is read by
 * load and queried through typed getters. Each test starts by freeing and clearing the global and
 * ends by restoring a one-argument command line and freeing it again, so no state passes between
 * tests. Messages meant for the user land in a recording sink instead of a dialog.
 */
#include "foundation/quenAppAutomationTypes.h"

#include "platform/gui/guiMessages.h"
#include "platform/rtl/rtlFolders.h"
#include "platform/rtl/rtlProgram.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Keeps every text passed to ShowMessage and drops the dialog type, so a test can compare exactly
// what the user would have been shown.
class TRecordingSink : public TGuiMessageSink
{
public:
    QStringList shown;
    void ShowMessage(const QString &text, TMsgDlgType) override { shown.append(text); }
};

class AutomationTest : public ::testing::Test
{
protected:
    // QTemporaryDir fills in the XXXXXX part with a unique name and removes the folder when the
    // fixture is destroyed.
    QTemporaryDir dir{PrivateTempDir() + QStringLiteral("autoTest-XXXXXX")};
    TRecordingSink sink;
    // Declared after sink, so the guard is destroyed first and stops pointing at the sink before
    // the sink itself goes away.
    TGuiMessageSinkGuard guard{&sink};

    // Writes the bytes exactly as given, so a test can mix CR LF and LF line ends and control the
    // spacing.
    QString Write(const char *name, const QByteArray &text)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return path;
    }

    void SetUp() override
    {
        // Freeing first gives each test a freshly built global rather than the one left over from
        // the previous test.
        FreeExternalCommandsObject();
        ExternalCommands.clear();
    }
    void TearDown() override
    {
        // Puts the command line back to the program name alone, which undoes the
        // automationSettingsFn argument that SettingsAndTaskNames sets.
        SetCommandLine({QStringLiteral("zorvant")});
        FreeExternalCommandsObject();
    }

    // The names chosen by successive calls until the script ends (at most 10).
    QStringList Walk(QStringList *operations = nullptr)
    {
        QStringList names;
        // The cap of 10 stops a script that never sets scriptTerminated from looping forever. The
        // call that ends the script still appends an empty name and an empty operation, which is
        // why the expected lists end with "".
        for (int i = 0; i < 10 && !ExternalCommands.scriptTerminated; ++i) {
            const TScriptCommand command = ExternalCommands.runNextScript();
            names.append(ExternalCommands.actScriptItemName);
            if (operations)
                operations->append(command.operation);
        }
        return names;
    }
};

TEST_F(AutomationTest, WalksTheSectionsInOrder)
{
    ExternalCommands.scriptFn = Write("script.txt", "[A]\r\n{\"operation\":\"click\",\"guiItem\":\"btnOk\"}\r\n"
                                                    "  [ B ]  \r\n{\r\n \"operation\": \"select\"\r\n}\r\n");
    // Setting scriptFn is all it takes for needScriptRun to report a script to run.
    EXPECT_TRUE(ExternalCommands.needScriptRun());
    QStringList operations;
    // Spaces inside the brackets are kept (" B ") but those around the brackets are not, and the
    // body spread over several CR LF lines is still read as one command.
    EXPECT_EQ(Walk(&operations), QStringList({"A", " B ", ""}));
    EXPECT_EQ(operations, QStringList({"click", "select", ""}));
    EXPECT_TRUE(sink.shown.isEmpty());
}

TEST_F(AutomationTest, RepeatedSectionNamesStillEnd)
{
    // Section a differs from A only in case. The walk still visits it, goes on to C, and then
    // ends.
    ExternalCommands.scriptFn = Write("script.txt", "[A]\n{\"operation\":\"1\"}\n[B]\n{\"operation\":\"2\"}\n"
                                                    "[a]\n{\"operation\":\"3\"}\n[C]\n{\"operation\":\"4\"}\n");
    QStringList operations;
    EXPECT_EQ(Walk(&operations), QStringList({"A", "B", "a", "C", ""}));
    EXPECT_EQ(operations, QStringList({"1", "2", "3", "4", ""}));
}

TEST_F(AutomationTest, UnknownBodyStopsAndTellsTheUser)
{
    ExternalCommands.scriptFn = Write("script.txt", "[A]\nnot json\n[B]\n{\"operation\":\"x\"}\n");
    // A body that is not JSON ends the script on the first call. The section name is still
    // recorded, the returned command is empty, and the body is shown after a fixed prefix and CR
    // LF.
    const TScriptCommand command = ExternalCommands.runNextScript();
    EXPECT_TRUE(ExternalCommands.scriptTerminated);
    EXPECT_EQ(ExternalCommands.actScriptItemName, QStringLiteral("A"));
    EXPECT_TRUE(command.operation.isEmpty());
    EXPECT_EQ(sink.shown, QStringList({QStringLiteral("Ismeretlen parancsok: \r\nnot json")}));

    TScriptCommand parsed;
    // Only a JSON object is accepted: broken JSON and an array both fail, while spaces around the
    // object are allowed and guiItem is filled in from it.
    EXPECT_FALSE(TExternalCommandsObj::IsScriptCommand("{broken", parsed));
    EXPECT_FALSE(TExternalCommandsObj::IsScriptCommand("[1, 2]", parsed));
    EXPECT_TRUE(TExternalCommandsObj::IsScriptCommand(" {\"guiItem\":\"g\"} ", parsed));
    EXPECT_EQ(parsed.guiItem, QStringLiteral("g"));
}

TEST_F(AutomationTest, SettingsAndTaskNames)
{
    EXPECT_TRUE(ExternalCommands.getSettingBool("export", true));  // no settings yet
    const QString settings = Write("settings.txt", "export=igen\nimport = nem\ncount= 12 \nbad=x\nname= a b\n");
    SetCommandLine({QStringLiteral("zorvant"), QStringLiteral("exportParam1=P1"),
                    QStringLiteral("automationSettingsFn=") + settings});
    // load takes key=value arguments into fields such as exportParam1 and reads the settings file
    // named by automationSettingsFn. A field that was not given, like bevIdoszakStartHo, stays at
    // -1.
    ExternalCommands.load();
    EXPECT_EQ(ExternalCommands.exportParam1, QStringLiteral("P1"));
    EXPECT_EQ(ExternalCommands.bevIdoszakStartHo, -1);
    // Keys match without regard to case, and keys and values are trimmed for booleans and integers
    // ("import = nem", "count= 12 "). "igen" reads as true and "nem" as false.
    EXPECT_TRUE(ExternalCommands.getSettingBool("EXPORT", false));
    EXPECT_FALSE(ExternalCommands.getSettingBool("import", true));
    EXPECT_TRUE(ExternalCommands.getSettingBool("missing", true));
    EXPECT_EQ(ExternalCommands.getSettingInt("count", 0), 12);
    // A value that does not parse as the asked type gives back the default, and getSettingStr
    // keeps the leading space of " a b".
    EXPECT_EQ(ExternalCommands.getSettingInt("bad", -1), -1);
    EXPECT_EQ(ExternalCommands.getSettingStr("name", ""), QStringLiteral(" a b"));

    ExternalCommands.addTaskName(QStringLiteral("ABC"));
    // Task names are trimmed and compared without case. The predefined name from
    // getTaskName_eAfaBekuldes does not count until someone adds it.
    EXPECT_TRUE(ExternalCommands.isTaskName(QStringLiteral(" abc ")));
    EXPECT_FALSE(ExternalCommands.isTaskName(TExternalCommandsObj::getTaskName_eAfaBekuldes()));
    // clear removes the task names, but the settings loaded earlier survive it.
    ExternalCommands.clear();
    EXPECT_FALSE(ExternalCommands.isTaskName(QStringLiteral("ABC")));
    EXPECT_TRUE(ExternalCommands.getSettingBool("export", false));  // settings stay
}

} // namespace
