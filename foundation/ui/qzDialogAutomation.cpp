/*
 * Answers message dialogs for the user while automation is active. The dialog's buttons become
 * names, and the rules of the automation object for the dialog's type pick an answer word from the
 * message text. That word selects a button, and its modal result is returned. Two pseudo-answers
 * are offered after the real buttons: TERMINATE ends the process with a non-zero exit code, and
 * ENTER presses the first real button. Every step is logged through the object's OnLog callback,
 * and a throwing callback is ignored.
 */
#include "foundation/ui/qzDialogAutomation.h"

#include "foundation/qzBaseNoDbStringFuncs.h"
#include "platform/gui/guiApplication.h"
#include "platform/rtl/rtlStrings.h"

#include <cstdlib>

TDialogAutomation *AutomationObject = nullptr;

namespace {

// Compares the word with each button name after dropping its first two characters and upper-casing
// it in ASCII, so "mbYes" is compared as "YES". When no button matches it returns 0.
int ResultOfAnswerWord(const QString &word)
{
    for (int b = 0; b < MsgDlgBtnCount; ++b)
        if (UpperCaseAscii(MsgDlgBtnName(TMsgDlgBtn(b)).mid(2)) == word)
            return ModalResultOfButton(TMsgDlgBtn(b));
    return 0;
}

// With no callback nothing is logged. An exception from the callback is swallowed, so logging can
// never stop the answer being chosen.
void Log(TDialogAutomation *automation, const QString &line)
{
    if (!automation->OnLog)
        return;
    try {
        automation->OnLog(line);
    } catch (...) {
    }
}

// A leading "MB" in any case is cut off and the rest is trimmed and upper-cased: "mbYes" becomes
// "YES". A name without the prefix, such as "TERMINATE", comes back unchanged.
QString WithoutMbPrefix(const QString &answer)
{
    if (StartsText(QStringLiteral("MB"), answer))
        return TrimUpper(answer.mid(2));
    return answer;
}

} // namespace

bool IsAutomationActive(const TDialogAutomation *automation)
{
    // Only state 2 counts as answering; a null object is never active.
    return automation && automation->state == 2;
}

void GetButtonNames(const TDialogAutomation *, TMsgDlgButtons buttons, QStringList &list)
{
    list.clear();
    for (int b = 0; b < MsgDlgBtnCount; ++b)
        if (HasButton(buttons, TMsgDlgBtn(b)))
            list.append(MsgDlgBtnName(TMsgDlgBtn(b)));
}

// Rules are tried in list order, and only a positive match position counts as found. The first
// rule whose pattern occurs anywhere in the message wins.
QString FindAnswerPattern(const QString &message, const TDialogAutomation::TRuleMap &map)
{
    for (const auto &rule : map)
        if (RegExPos(rule.second, message) > 0)
            return rule.first;
    return QString();
}

void ChooseDialogAnswer(const TDialogAutomation *automation, const QStringList &names, const QString &message,
                        TMsgDlgType dialogType, QString &answer)
{
    // Cleared first, so every early return leaves the answer empty.
    answer.clear();
    if (!automation || dialogType < mtWarning || dialogType > mtCustom)
        return;
    // The rule's answer word, trimmed and upper-cased, is searched for inside each offered name.
    const QString pattern = TrimUpper(FindAnswerPattern(message, automation->Maps[dialogType]));
    if (pattern.isEmpty())
        return;
    // The first name containing the word wins, so the word "YES" selects "mbYes". Real buttons
    // come before the pseudo-answers, so a real button containing the word takes precedence.
    for (const QString &name : names)
        if (TrimUpper(name).contains(pattern)) {
            answer = name;
            return;
        }
}

int AnswerMessageDialog(TDialogAutomation *automation, const QString &message, TMsgDlgType dialogType,
                        TMsgDlgButtons buttons)
{
    int result = 0;
    QStringList names;
    GetButtonNames(automation, buttons, names);
    const QString logText = QStringLiteral("MessageDlg [ ") + MsgDlgTypeName(dialogType) + QStringLiteral(" - [buttons: ")
                            + names.join(QStringLiteral(", ")) + QStringLiteral("]] >>> ") + message;
    Log(automation, logText);
    try {
        const QString first = names.isEmpty() ? QString() : names.first();
        // Appended after the real buttons, so a rule word only reaches these when no real button
        // name contains it.
        names << QStringLiteral("TERMINATE") << QStringLiteral("ENTER");
        // The chosen name is logged as offered ("mbYes"); its word decides.
        QString chosen;
        ChooseDialogAnswer(automation, names, message, dialogType, chosen);
        QString answer = WithoutMbPrefix(chosen);
        // With no matching rule or no matching name, the dialog ends the process.
        if (answer.isEmpty())
            answer = QStringLiteral("TERMINATE");
        if (answer == QLatin1String("TERMINATE")) {
            Log(automation, QString::fromUtf8("MessageDlg >>> TERMINATE >>> a messageDlg miatt a program bezáródik."));
            Log(automation, QString::fromUtf8("\tAbnormalProgramTermination\t >>> Az alábbi felugró ablak miatt a "
                                              "program bezáródik: >>> \t")
                                + logText);
            // A run ended by an unexpected dialog must not look like a success.
            if (ProcessExitCode() == 0)
                ProcessExitCode() = ExitCodeDialogTerminated;
            std::exit(ProcessExitCode());
        }
        if (answer == QLatin1String("ENTER")) {
            // ENTER presses the first real button. With no buttons at all, the pseudo-name stays
            // and its word is matched against the buttons as any other word is.
            if (!first.isEmpty())
                chosen = first;
            Log(automation, QString::fromUtf8("MessageDlg >>> ENTER >>> az alapértelmezett gomb került megnyomásra >>> ")
                                + chosen);
            answer = WithoutMbPrefix(chosen);
        } else {
            Log(automation, QString::fromUtf8("MessageDlg >>> a következő gombot kell megnyomni >>> ") + chosen);
        }
        // The answer word is turned into the modal result of the button whose name carries it; 0
        // when none does.
        result = ResultOfAnswerWord(answer);
    } catch (...) {
    }
    // An exception inside, such as one from an invalid rule pattern, leaves the result at 0.
    return result;
}
