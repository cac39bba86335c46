#pragma once
// Driving a program from outside: export settings and output files from the
// command line, further settings from a name=value file, and a script of
// "[name]" sections whose bodies are JSON commands, walked one section per
// call. The unit parses commands; the program acts on them.

#include <QString>
#include <QStringList>

#include <memory>

struct TScriptCommand
{
    QString guiItem;
    QString operation;
    void clear();
};

struct TExternalCommandsRecord
{
    QString extExportSettingsFn;
    QString exportParam1;
    QString exportFn;
    QString commonOutputFn;
    QString scriptFn;
    QString scriptOutputFn;
    QString actScriptItemName;
    bool scriptTerminated = false;
    int bevIdoszakStartHo = -1;  // first and last month of a declaration period
    int bevIdoszakEndHo = -1;

    void prepareObject();
    void clear();
    void load();
    void addTaskName(const QString &taskName);
    bool isTaskName(const QString &taskName);
    bool getSettingBool(const QString &name, bool def) const;
    int getSettingInt(const QString &name, int def) const;
    QString getSettingStr(const QString &name, const QString &def) const;
    bool needScriptRun() const;
    // Moves to the next script section; its command, or an empty one when the
    // script ended or the section holds no command.
    TScriptCommand runNextScript();
};

class TExternalCommandsObj
{
public:
    QStringList autoTaskNames;  // trimmed, upper-cased
    QStringList settings;       // name=value lines
    QStringList allScriptLines;

    static QString getTaskName_eAfaBekuldes() { return QStringLiteral("eAfaBekuldes"); }
    static QString getTaskName_eAfaLekerdezes() { return QStringLiteral("eAfaLekerdezes"); }

    TScriptCommand runNextScript();

    // The header names of the script lines, in order.
    QStringList CollectTaskNames() const;
    // The trimmed body of the section with that header index (CR LF between lines).
    QString GetSectionBody(qsizetype sectionIndex) const;
    // Whether the trimmed body is a JSON object; fills the command from it.
    static bool IsScriptCommand(const QString &body, TScriptCommand &command);

private:
    // Index of the section last chosen, so that repeated section names still
    // move forward.
    qsizetype fActScriptItemIndex = -1;
};

extern TExternalCommandsRecord ExternalCommands;
// Made on first use by prepareObject; freed by FreeExternalCommandsObject.
extern std::unique_ptr<TExternalCommandsObj> ExternalCommandsObject;
void FreeExternalCommandsObject();
