/*
 * Holds the external-automation state. The ExternalCommands record keeps command-line file names
 * and the script position. The lazily made ExternalCommandsObject keeps task names, name=value
 * settings and the script lines. load() reads the command line and the settings file; the setting
 * getters return their defaults until an object with settings exists. Each runNextScript call
 * advances to the section after the one named in actScriptItemName and parses that body as a JSON
 * command. It sets scriptTerminated at the end or on an unparsable body.
 */
#include "foundation/quenAppAutomationTypes.h"

#include "foundation/qzBaseNoDbFileFuncs.h"
#include "foundation/qzBaseNoDbStringFuncs.h"
#include "platform/gui/guiMessages.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

TExternalCommandsRecord ExternalCommands;
std::unique_ptr<TExternalCommandsObj> ExternalCommandsObject;

void FreeExternalCommandsObject()
{
    ExternalCommandsObject.reset();
}

namespace {

bool FileExists(const QString &fileName)
{
    return !fileName.isEmpty() && QFileInfo(fileName).isFile();
}

// A header line: after trimming "[" + name + "]" with a non-empty trimmed name.
bool IsHeader(const QString &line, QString *name = nullptr)
{
    // Example: "  [ Step1 ] " passes and returns the untrimmed name " Step1 "; "[]" and "[  ]"
    // fail.
    const QString t = Trim(line);
    if (t.size() < 3 || !t.startsWith(QLatin1Char('[')) || !t.endsWith(QLatin1Char(']')))
        return false;
    const QString inner = t.mid(1, t.size() - 2);
    if (Trim(inner).isEmpty())
        return false;
    if (name)
        *name = inner;
    return true;
}

} // namespace

void TScriptCommand::clear()
{
    guiItem.clear();
    operation.clear();
}

void TExternalCommandsRecord::prepareObject()
{
    if (!ExternalCommandsObject)
        ExternalCommandsObject = std::make_unique<TExternalCommandsObj>();
}

void TExternalCommandsRecord::clear()
{
    bevIdoszakStartHo = -1;
    bevIdoszakEndHo = -1;
    // Every string field is emptied and both months are reset to -1.
    for (QString *text : {&extExportSettingsFn, &exportParam1, &exportFn, &commonOutputFn, &scriptFn, &scriptOutputFn,
                          &actScriptItemName})
        text->clear();
    scriptTerminated = false;
    prepareObject();
    // Only task names are emptied; settings, script lines and the section index stay in the
    // object.
    ExternalCommandsObject->autoTaskNames.clear();
}

void TExternalCommandsRecord::load()
{
    // The settings are replaced only when the file exists, so a missing file leaves earlier
    // settings in place.
    clear();
    extExportSettingsFn = GetCmdLineNameValueDef(QStringLiteral("exportSettingsFn"), QString());
    exportParam1 = GetCmdLineNameValueDef(QStringLiteral("exportParam1"), QString());
    commonOutputFn = GetCmdLineNameValueDef(QStringLiteral("commonOutputFn"), QString());
    const QString settingsFn = GetCmdLineNameValueDef(QStringLiteral("automationSettingsFn"), QString());
    if (FileExists(settingsFn)) {
        prepareObject();
        ExternalCommandsObject->settings = LoadTextFile(settingsFn);
    }
}

void TExternalCommandsRecord::addTaskName(const QString &taskName)
{
    prepareObject();
    // Names are stored trimmed and upper-cased, so isTaskName matches regardless of case and
    // blanks; duplicates are kept.
    ExternalCommandsObject->autoTaskNames.append(TrimUpper(taskName));
}

bool TExternalCommandsRecord::isTaskName(const QString &taskName)
{
    prepareObject();
    return ExternalCommandsObject->autoTaskNames.contains(TrimUpper(taskName));
}

bool TExternalCommandsRecord::getSettingBool(const QString &name, bool def) const
{
    QString value;
    // No object or a negative result from FindNameValue gives def.
    if (!ExternalCommandsObject || FindNameValue(ExternalCommandsObject->settings, name, value) < 0)
        return def;
    const QString v = TrimUpper(value);
    return !v.isEmpty() && QStringLiteral("YTI1").contains(v[0]);
}

int TExternalCommandsRecord::getSettingInt(const QString &name, int def) const
{
    QString value;
    if (!ExternalCommandsObject || FindNameValue(ExternalCommandsObject->settings, name, value) < 0)
        return def;
    return StrToIntDef(Trim(value), def);
}

QString TExternalCommandsRecord::getSettingStr(const QString &name, const QString &def) const
{
    QString value;
    if (!ExternalCommandsObject || FindNameValue(ExternalCommandsObject->settings, name, value) < 0)
        return def;
    // The raw value is returned untrimmed, unlike the bool and int getters.
    return value;
}

bool TExternalCommandsRecord::needScriptRun() const
{
    return FileExists(scriptFn);
}

TScriptCommand TExternalCommandsRecord::runNextScript()
{
    prepareObject();
    return ExternalCommandsObject->runNextScript();
}

QStringList TExternalCommandsObj::CollectTaskNames() const
{
    QStringList names;
    QString name;
    for (const QString &line : allScriptLines)
        if (IsHeader(line, &name))
            names.append(name);
    return names;
}

// Lines before the first header belong to index -1 and so to no section. With lines "[A]", "x",
// "[B]", "y", index 1 gives "y".
QString TExternalCommandsObj::GetSectionBody(qsizetype sectionIndex) const
{
    QStringList body;
    qsizetype header = -1;
    for (const QString &line : allScriptLines) {
        if (IsHeader(line)) {
            ++header;
            // The next header after the wanted section ends the scan.
            if (header > sectionIndex)
                break;
            continue;
        }
        if (header == sectionIndex)
            body.append(line);
    }
    return Trim(body.join(QStringLiteral("\r\n")));
}

bool TExternalCommandsObj::IsScriptCommand(const QString &body, TScriptCommand &command)
{
    command.clear();
    const QString t = Trim(body);
    // Any body whose trimmed text doesn't start with "{", fails to parse or isn't a JSON object
    // returns false with the command left cleared; missing keys become empty strings.
    if (!t.startsWith(QLatin1Char('{')))
        return false;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(t.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject object = document.object();
    command.operation = object.value(QLatin1String("operation")).toString();
    command.guiItem = object.value(QLatin1String("guiItem")).toString();
    return true;
}

TScriptCommand TExternalCommandsObj::runNextScript()
{
    TScriptCommand command;
    // The script is read once; an empty or missing file means it is tried again on each call.
    if (allScriptLines.isEmpty() && FileExists(ExternalCommands.scriptFn))
        allScriptLines = LoadTextFile(ExternalCommands.scriptFn);
    const QStringList names = CollectTaskNames();
    if (names.isEmpty())
        return command;

    qsizetype next = -1;
    const QString act = ExternalCommands.actScriptItemName;
    // No current name means the script starts at the first section.
    if (act.isEmpty()) {
        next = 0;
    } else {
        // The section chosen last time, when the name still matches; otherwise the first of that name.
        const qsizetype current = fActScriptItemIndex >= 0 && fActScriptItemIndex < names.size()
                                          && TrimUpper(names[fActScriptItemIndex]) == TrimUpper(act)
                                      ? fActScriptItemIndex
                                      : IndexOfTrimUpper(names, act);
        // Example: with sections A, B, C and current "B" (index 1), next is 2 ("C"). With current
        // "C" or an unknown name, the script is marked terminated and an empty command is
        // returned.
        if (current >= 0 && current + 1 < names.size())
            next = current + 1;
        else
            ExternalCommands.scriptTerminated = true;
    }
    fActScriptItemIndex = next;
    ExternalCommands.actScriptItemName = next >= 0 ? names[next] : QString();
    if (next < 0)
        return command;

    const QString body = GetSectionBody(next);
    // A body that is not a command also ends the script, after its text is shown in a message.
    if (!IsScriptCommand(body, command)) {
        ExternalCommands.scriptTerminated = true;
        ShowGuiMessage(QStringLiteral("Ismeretlen parancsok: \r\n") + body, mtCustom);
    }
    return command;
}
