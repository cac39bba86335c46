#pragma once
// The platform's standard message dialog: a QMessageBox with the caption, icon
// and buttons of a dialog type and button set, captions and button texts from
// the message table (Hungarian after start-up), the pressed button mapped to
// the modal-result numbers. Unattended (see GuiUnattended) the box is never
// shown: its caption and text go to standard error and the default answer is
// taken.
//
// Default button: OK, else Yes, else the first button in bit order. Escape
// button: Cancel, else No, else OK. Closing the box without a button gives
// Cancel (2).

#include "platform/gui/guiMessages.h"

#include <QString>

#include <initializer_list>

class QMessageBox;
class QWidget;

enum TMsgDlgBtn {
    mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp, mbClose
};
constexpr int MsgDlgBtnCount = mbClose + 1;
// A set of buttons: bit n is TMsgDlgBtn n.
using TMsgDlgButtons = unsigned;
constexpr TMsgDlgButtons MsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons)
{
    TMsgDlgButtons set = 0;
    for (TMsgDlgBtn b : buttons)
        set |= 1u << b;
    return set;
}
constexpr bool HasButton(TMsgDlgButtons set, TMsgDlgBtn b) { return (set >> b) & 1u; }

// Modal results.
enum TModalResultValue {
    mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7,
    mrClose = 8, mrHelp = 9, mrAll = 12, mrNoToAll = 13, mrYesToAll = 14
};
int ModalResultOfButton(TMsgDlgBtn b);
// The platform's names: "mbYes" ... "mbClose", "mtWarning" ... "mtCustom".
QString MsgDlgBtnName(TMsgDlgBtn b);
QString MsgDlgTypeName(TMsgDlgType type);
// The caption of a dialog type (table rows "Warning", "Error", "Information",
// "Confirm"); the application's title for mtCustom.
QString MsgDlgCaption(TMsgDlgType type);
// The text of a button (OK stays "OK").
QString MsgDlgButtonText(TMsgDlgBtn b);

// The default button of a set (-1 for an empty set) and its result.
int DefaultMsgDlgButton(TMsgDlgButtons buttons);
int DefaultMsgDlgResult(TMsgDlgButtons buttons);

// Builds the box (not shown; the caller owns it). Every button carries its
// modal result.
QMessageBox *CreateMessageDialog(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons,
                                 QWidget *parent = nullptr);
// Shows the box modally and returns the modal result; unattended it prints and
// returns the default result at once.
int ExecMessageDialog(QMessageBox *box, TMsgDlgButtons buttons);
// The modal result a button of a box built above stands for (mrCancel for none).
int MessageDialogButtonResult(const QMessageBox *box, const class QAbstractButton *button);
// The whole standard dialog: build, show, free.
int MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext = 0);

// Message sink that shows the standard dialog with an OK button.
class TStandardDialogSink : public TGuiMessageSink
{
public:
    void ShowMessage(const QString &text, TMsgDlgType type) override;
};
