#pragma once
// Automatic answering of message dialogs: while the process-wide automation
// object is answering (state 2), the message box asks it which button to press
// instead of showing itself. Rules per dialog type map an answer word (a part
// of a button name, "TERMINATE" or "ENTER") to a regular expression matched
// against the message without regard to case; the first matching rule in fill
// order wins.

#include "platform/gui/guiDialogs.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

class TDialogAutomation
{
public:
    using TRuleMap = QList<QPair<QString, QString>>; // answer word, pattern; in fill order

    quint8 state = 0;
    std::function<void(const QString &)> OnLog;
    // One map per dialog type, in the order of TMsgDlgType.
    TRuleMap Maps[mtCustom + 1];

    TRuleMap &Map(TMsgDlgType type) { return Maps[type]; }
};

// The process-wide object; empty unless a caller assigns one (not owned here).
extern TDialogAutomation *AutomationObject;

bool IsAutomationActive(const TDialogAutomation *automation);
void GetButtonNames(const TDialogAutomation *automation, TMsgDlgButtons buttons, QStringList &list);
// The answer word of the first rule whose pattern matches; empty when none.
// An invalid pattern raises.
QString FindAnswerPattern(const QString &message, const TDialogAutomation::TRuleMap &map);
void ChooseDialogAnswer(const TDialogAutomation *automation, const QStringList &names, const QString &message,
                        TMsgDlgType dialogType, QString &answer);
// The modal result to answer with; on "TERMINATE" the process ends with
// ProcessExitCode() (set to ExitCodeDialogTerminated when still 0).
int AnswerMessageDialog(TDialogAutomation *automation, const QString &message, TMsgDlgType dialogType,
                        TMsgDlgButtons buttons);
