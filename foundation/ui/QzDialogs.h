#pragma once
// The message box of the program: the platform's standard message dialog,
// reported to the form-side activity recorder, answered by the dialog
// automation when that is active, otherwise shown modally above every window
// (unattended: printed to standard error and answered with its default).
// Also the maker's own message form TqzDialog.

#include "foundation/ui/qzForm.h"
#include "platform/gui/guiDialogs.h"

#include <QString>
#include <QStringList>

class QLabel;
class QMessageBox;
class QPlainTextEdit;
class QFontMetrics;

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

// ---- the maker's own message form ------------------------------------------------

// Captions of the form by dialog type ("Figyelmeztetés", "Hiba", ...; empty for Custom).
QString QzDialogTypeCaption(TMsgDlgType type);
// The Hungarian captions of the fifteen button kinds, in kind order.
extern const QStringList QzDialogButtonCaptions;
// The result of the TqzDialog button pressed last, in any TqzDialog.
extern int QzDialogLastPressed;

enum TqzDialogButtonKind {
    qzYes, qzNo, qzOk, qzCancel, qzRetry, qzNext, qzAbort, qzIgnore, qzAll, qzNoToAll, qzYesToAll, qzHelp, qzClose,
    qzNoDefault, qzYesNonDefault
};
// Kind by its name ("QZOK"); -1 when unknown.
int QzDialogKindOfName(const QString &kindName);
int QzDialogKindResult(int kind);

class TqzDialog : public TqzForm
{
    Q_OBJECT
public:
    explicit TqzDialog(QWidget *owner = nullptr);

    QLabel *imgError, *lBack, *lFront, *imgQUestion, *imgInfo, *imgMeasure, *imgWarn;
    QPlainTextEdit *mMessage;

    // Average character size of the form's font: the width of "A".."Z" and
    // "a".."z" divided by 52, and its height.
    QSize GetAveCharSize() const;
    void setImage(TMsgDlgType actImg);
    QPushButton *AddDialogButton(int kind, int index, const QString &caption);
    void commonButtonClick(QObject *sender);
    void FormCreate() override;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
};

int GetMaxLineWidth(const QFontMetrics &canvas, const QStringList &lines);
// Builds and lays out a TqzDialog (not shown); descriptions are "mbOk=Ok" texts.
TqzDialog *CreateQzDialog(const QString &text, TMsgDlgType type, const QStringList &descriptions);
// A translated text in an error TqzDialog with one OK button, shown modally.
void ShowQzDialogMessage(const QString &text);
