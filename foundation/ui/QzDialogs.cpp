#include "foundation/ui/QzDialogs.h"

#include "foundation/activationListenerToList.h"
#include "foundation/ui/qzDialogAutomation.h"

#include <QApplication>
#include <QMessageBox>

#include <memory>

int MessageDlgQz(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext)
{
    return MessageDlgQzEx(text, type, buttons, helpContext, 0);
}

int MessageDlgQzEx(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext,
                   TMessageDlgQzOptions options)
{
    QMessageBox *form = CreateMessageDialog(text, type, buttons, QApplication::activeWindow());
    ReportMessageDialog(text, type);
    return ShowMessageDialogForm(text, form, type, buttons, helpContext, options);
}

int MessageDlgQzOk(const QString &text, TMsgDlgType type, TMessageDlgQzOptions options)
{
    return MessageDlgQzEx(text, type, MsgDlgButtons({mbOK}), 0, options);
}

int ShowMessageQz(const QString &text)
{
    return MessageDlgQzOk(text, mtInformation, 0);
}

QString MessageDialogReportName(int type)
{
    switch (type) {
    case mtWarning: return QStringLiteral("Warning");
    case mtError: return QStringLiteral("Error");
    case mtInformation: return QStringLiteral("Information ");
    case mtConfirmation: return QStringLiteral("Confirmation");
    case mtCustom: return QStringLiteral("Custom");
    default: return QStringLiteral("Unknown");
    }
}

void ReportMessageDialog(const QString &text, int type)
{
    try {
        if (ActivationListenerEnabled && ActivationListener)
            ActivationListener->callMessageDialog(MessageDialogReportName(type), text);
    } catch (...) {
    }
}

int ShowMessageDialogForm(const QString &text, QMessageBox *form, TMsgDlgType type, TMsgDlgButtons buttons,
                          int helpContext, TMessageDlgQzOptions options)
{
    // Freed in every case, also when the automation answered.
    std::unique_ptr<QMessageBox> owned(form);
    if (IsAutomationActive(AutomationObject)) {
        try {
            return AnswerMessageDialog(AutomationObject, text, type, buttons);
        } catch (...) {
            // falls back to showing the dialog
        }
    }
    Q_UNUSED(helpContext);
    form->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    int result = ExecMessageDialog(form, buttons);
    if ((options & mdoOkIsYes) && type == mtConfirmation && HasButton(buttons, mbYes) && result == mrOk)
        result = mrYes;
    return result;
}

void TQzDialogsMessageSink::ShowMessage(const QString &text, TMsgDlgType type)
{
    MessageDlgQz(text, type, MsgDlgButtons({mbOK}), 0);
}

namespace {
std::unique_ptr<TQzDialogsMessageSink> gSink;
}

void InstallQzDialogsMessageSink()
{
    if (gSink)
        return;
    gSink = std::make_unique<TQzDialogsMessageSink>();
    SetGuiMessageSink(gSink.get());
}

void RemoveQzDialogsMessageSink()
{
    if (!gSink)
        return;
    SetGuiMessageSink(nullptr);
    gSink.reset();
}
