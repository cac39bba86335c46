/*
 * Builds and runs the platform's message boxes on QMessageBox. CreateMessageDialog maps each
 * requested TMsgDlgBtn to a Qt button and tags the button with its modal result in a dynamic
 * property. ExecMessageDialog shows the box and reads the result back from the clicked button. In
 * an unattended run it instead prints the box and returns the default answer. The caller owns the
 * returned box; MessageDlg and the sink wrap both steps.
 */
#include "platform/gui/guiDialogs.h"

#include "platform/gui/guiApplication.h"
#include "platform/rtl/rtlResStrings.h"

#include <QAbstractButton>
#include <QEvent>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>
#include <memory>

namespace {

const char *const ResultProperty = "zvModalResult";

// Both tables are indexed by the TMsgDlgBtn value, so their order must follow the enum's;
// ModalResultOfButton and MsgDlgBtnName index them with no range check.
const int ButtonResults[MsgDlgBtnCount] = {mrYes, mrNo, mrOk, mrCancel, mrAbort, mrRetry,
                                           mrIgnore, mrAll, mrNoToAll, mrYesToAll, mrHelp, mrClose};

const char *const ButtonNames[MsgDlgBtnCount] = {"mbYes", "mbNo", "mbOK", "mbCancel", "mbAbort", "mbRetry",
                                                  "mbIgnore", "mbAll", "mbNoToAll", "mbYesToAll", "mbHelp", "mbClose"};

QMessageBox::StandardButton StandardButtonOf(TMsgDlgBtn b)
{
    switch (b) {
    case mbYes: return QMessageBox::Yes;
    case mbNo: return QMessageBox::No;
    case mbOK: return QMessageBox::Ok;
    case mbCancel: return QMessageBox::Cancel;
    case mbAbort: return QMessageBox::Abort;
    case mbRetry: return QMessageBox::Retry;
    case mbIgnore: return QMessageBox::Ignore;
    case mbAll: return QMessageBox::NoButton; // Qt has no All button
    case mbNoToAll: return QMessageBox::NoToAll;
    case mbYesToAll: return QMessageBox::YesToAll;
    case mbHelp: return QMessageBox::Help;
    case mbClose: return QMessageBox::Close;
    }
    return QMessageBox::NoButton;
}

// Notes a box closed by its window (close box, window manager) before any
// button answered it; Qt would answer with the escape button.
class TCloseWithoutButton : public QObject
{
public:
    explicit TCloseWithoutButton(QMessageBox *box) : fBox(box)
    {
        // A filter on the box sees its Close event before QMessageBox turns it into an
        // escape-button answer.
        box->installEventFilter(this);
        // A close the box refused (no escape button) is forgotten at the next click.
        connect(box, &QMessageBox::buttonClicked, this, [this] { closed = false; });
    }
    bool closed = false;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (watched == fBox && e->type() == QEvent::Close && !fBox->clickedButton())
            closed = true;
        // Returning false lets the close proceed; the filter only observes.
        return false;
    }

private:
    QMessageBox *fBox;
};

QString DisplayText(QString text)
{
    // CRLF is replaced before a lone CR, otherwise each CRLF would become two line breaks.
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

} // namespace

int ModalResultOfButton(TMsgDlgBtn b)
{
    return ButtonResults[b];
}

QString MsgDlgBtnName(TMsgDlgBtn b)
{
    return QString::fromLatin1(ButtonNames[b]);
}

QString MsgDlgTypeName(TMsgDlgType type)
{
    switch (type) {
    case mtWarning: return QStringLiteral("mtWarning");
    case mtError: return QStringLiteral("mtError");
    case mtInformation: return QStringLiteral("mtInformation");
    case mtConfirmation: return QStringLiteral("mtConfirmation");
    case mtCustom: return QStringLiteral("mtCustom");
    }
    return QString();
}

QString MsgDlgCaption(TMsgDlgType type)
{
    switch (type) {
    case mtWarning: return ResString(rsMsgDlgWarning);
    case mtError: return ResString(rsMsgDlgError);
    case mtInformation: return ResString(rsMsgDlgInformation);
    case mtConfirmation: return ResString(rsMsgDlgConfirm);
    case mtCustom: break;
    }
    // mtCustom has no caption of its own and uses the application title.
    return ApplicationTitle();
}

QString MsgDlgButtonText(TMsgDlgBtn b)
{
    switch (b) {
    case mbYes: return ResString(rsMsgDlgYes);
    case mbNo: return ResString(rsMsgDlgNo);
    case mbOK: return QStringLiteral("OK");
    case mbCancel: return ResString(rsMsgDlgCancel);
    case mbAbort: return ResString(rsMsgDlgAbort);
    case mbRetry: return ResString(rsMsgDlgRetry);
    case mbIgnore: return ResString(rsMsgDlgIgnore);
    case mbAll: return ResString(rsMsgDlgAll);
    case mbNoToAll: return ResString(rsMsgDlgNoToAll);
    case mbYesToAll: return ResString(rsMsgDlgYesToAll);
    case mbHelp: return ResString(rsMsgDlgHelp);
    case mbClose: return ResString(rsBtnClose);
    }
    return QString();
}

int DefaultMsgDlgButton(TMsgDlgButtons buttons)
{
    // OK is preferred, then Yes, then the lowest-valued button present; -1 means the set is empty,
    // which DefaultMsgDlgResult turns into mrCancel.
    if (HasButton(buttons, mbOK))
        return mbOK;
    if (HasButton(buttons, mbYes))
        return mbYes;
    for (int b = 0; b < MsgDlgBtnCount; ++b)
        if (HasButton(buttons, TMsgDlgBtn(b)))
            return b;
    return -1;
}

int DefaultMsgDlgResult(TMsgDlgButtons buttons)
{
    const int b = DefaultMsgDlgButton(buttons);
    return b < 0 ? mrCancel : ButtonResults[b];
}

QMessageBox *CreateMessageDialog(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons, QWidget *parent)
{
    auto *box = new QMessageBox(parent);
    // Plain text keeps markup-like characters in a message from being read as rich text.
    box->setTextFormat(Qt::PlainText);
    box->setText(DisplayText(text));
    box->setWindowTitle(MsgDlgCaption(type));
    switch (type) {
    case mtWarning: box->setIcon(QMessageBox::Warning); break;
    case mtError: box->setIcon(QMessageBox::Critical); break;
    case mtInformation: box->setIcon(QMessageBox::Information); break;
    case mtConfirmation: box->setIcon(QMessageBox::Question); break;
    case mtCustom: box->setIcon(QMessageBox::NoIcon); break;
    }
    QAbstractButton *made[MsgDlgBtnCount] = {};
    for (int i = 0; i < MsgDlgBtnCount; ++i) {
        const auto b = TMsgDlgBtn(i);
        if (!HasButton(buttons, b))
            continue;
        QAbstractButton *button = nullptr;
        // mbAll has no Qt standard button, so it becomes a custom button with the accept role.
        if (b == mbAll)
            button = box->addButton(MsgDlgButtonText(b), QMessageBox::AcceptRole);
        else {
            button = box->addButton(StandardButtonOf(b));
            button->setText(MsgDlgButtonText(b));
        }
        // The property carries the modal result back to MessageDialogButtonResult, independent of
        // Qt's standard-button codes.
        button->setProperty(ResultProperty, ButtonResults[i]);
        made[i] = button;
    }
    const int def = DefaultMsgDlgButton(buttons);
    // Only a push button can be the default, so a button of another kind is left without default
    // status.
    if (def >= 0)
        if (auto *push = qobject_cast<QPushButton *>(made[def]))
            box->setDefaultButton(push);
    // Escape prefers Cancel, then No, then OK; with none of them the box has no escape button and
    // a window close is refused.
    for (TMsgDlgBtn esc : {mbCancel, mbNo, mbOK})
        if (made[esc]) {
            box->setEscapeButton(made[esc]);
            break;
        }
    return box;
}

int MessageDialogButtonResult(const QMessageBox *, const QAbstractButton *button)
{
    // A null button, or a button without the result property, answers mrCancel.
    if (!button)
        return mrCancel;
    bool ok = false;
    const int result = button->property(ResultProperty).toInt(&ok);
    return ok ? result : mrCancel;
}

int ExecMessageDialog(QMessageBox *box, TMsgDlgButtons buttons)
{
    if (GuiUnattended()) {
        // The line is flushed at once so it appears even if the process ends soon after.
        const QByteArray bytes = (box->windowTitle() + QStringLiteral(": ") + box->text()).toLocal8Bit();
        std::fprintf(stderr, "%s\n", bytes.constData());
        std::fflush(stderr);
        return DefaultMsgDlgResult(buttons);
    }
    TCloseWithoutButton closeWatch(box);
    box->exec();
    // A close from the window counts as Cancel even though Qt answered with the escape button,
    // whose result might be No or OK.
    if (closeWatch.closed)
        return mrCancel;
    return MessageDialogButtonResult(box, box->clickedButton());
}

int MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons, int)
{
    // The unique_ptr deletes the parentless box once the dialog returns.
    std::unique_ptr<QMessageBox> box(CreateMessageDialog(text, type, buttons));
    return ExecMessageDialog(box.get(), buttons);
}

void TStandardDialogSink::ShowMessage(const QString &text, TMsgDlgType type)
{
    // Only OK is offered and its answer is discarded.
    MessageDlg(text, type, MsgDlgButtons({mbOK}));
}
