#pragma once
// The message box of the program: the platform's standard message dialog,
// reported to the form-side activity recorder, answered by the dialog
// automation when that is active, otherwise shown modally above every window
// (unattended: printed to standard error and answered with its default).
// Also the maker's own message form TqzDialog (see qzDialog.h).

#include "platform/gui/guiDialogs.h"

#include <QString>

class QMessageBox;

// Options of MessageDlgQzEx: bit 0 turns an OK answer to a confirmation that
// offers Yes into Yes.
using TMessageDlgQzOptions = quint8;
constexpr TMessageDlgQzOptions mdoOkIsYes = 1;

int MessageDlgQz(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext);
int MessageDlgQzEx(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext,
                   TMessageDlgQzOptions options);
int MessageDlgQzOk(const QString &text, TMsgDlgType type, TMessageDlgQzOptions options);
int ShowMessageQz(const QString &text);

// The recorder's name of a dialog type ("Information " keeps its trailing
// blank; "Unknown" for a value outside the types).
QString MessageDialogReportName(int type);
// Hands the message to the form-side recorder; never raises.
void ReportMessageDialog(const QString &text, int type);
// The automatic answer, or the modal display of `form`; the form is freed in
// every case.
int ShowMessageDialogForm(const QString &text, QMessageBox *form, TMsgDlgType type, TMsgDlgButtons buttons,
                          int helpContext, TMessageDlgQzOptions options);

// The message sink of the lower units: MessageDlgQz with an OK button.
class TQzDialogsMessageSink : public TGuiMessageSink
{
public:
    void ShowMessage(const QString &text, TMsgDlgType type) override;
};
// Installs the sink above for the whole run (nothing when installed already).
void InstallQzDialogsMessageSink();
void RemoveQzDialogsMessageSink();
