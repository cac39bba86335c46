/*
 * Shows message dialogs in two ways. MessageDlgQz and its variants build a QMessageBox, report it
 * to the activation listener and hand it to ShowMessageDialogForm, which lets the automation
 * answer it or runs it modally; a message sink routes GUI messages into that path. TqzDialog is a
 * separate error-style dialog whose buttons come from "mbName=Caption" descriptions. A click
 * stores the button's result in the global QzDialogLastPressed and closes the dialog.
 * CreateQzDialog sizes the dialog and its buttons from the font's average character size and the
 * number of message lines.
 */
#include "foundation/ui/QzDialogs.h"

#include "foundation/activationListenerToList.h"
#include "foundation/ui/qzDialogAutomation.h"

#include "foundation/ui/qzInternationalize.h"
#include "foundation/ui/qzScreenScale.h"
#include "platform/gui/guiApplication.h"
#include "platform/rtl/rtlStrings.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

#include <memory>

int MessageDlgQz(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext)
{
    // Zero options, so an OK answer is never turned into Yes.
    return MessageDlgQzEx(text, type, buttons, helpContext, 0);
}

int MessageDlgQzEx(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext,
                   TMessageDlgQzOptions options)
{
    // The dialog's parent is whichever window is active at the time, possibly none.
    QMessageBox *form = CreateMessageDialog(text, type, buttons, QApplication::activeWindow());
    // The report comes before the automation check, so the listener hears of automated dialogs
    // too.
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
        // Both the flag and the listener must be set. Any exception from the listener is
        // swallowed, so reporting never stops the dialog.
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
            // An automated answer is returned without the form ever being shown, and owned still
            // frees the form.
            return AnswerMessageDialog(AutomationObject, text, type, buttons);
        } catch (...) {
            // falls back to showing the dialog
        }
    }
    Q_UNUSED(helpContext);
    form->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    int result = ExecMessageDialog(form, buttons);
    // Only when the caller asks for it: a Confirmation dialog offering Yes that returns mrOk
    // reports mrYes instead.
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
    // A second install keeps the first sink, so the GUI never points at a destroyed one.
    if (gSink)
        return;
    gSink = std::make_unique<TQzDialogsMessageSink>();
    SetGuiMessageSink(gSink.get());
}

void RemoveQzDialogsMessageSink()
{
    if (!gSink)
        return;
    // The sink is detached before it is destroyed, so no message reaches a freed object.
    SetGuiMessageSink(nullptr);
    gSink.reset();
}

// ---- TqzDialog ----------------------------------------------------------------------------

const QStringList QzDialogButtonCaptions = {
    QStringLiteral("Igen"), QStringLiteral("Nem"), QStringLiteral("Ok"), QString::fromUtf8("Mégsem"),
    QString::fromUtf8("Újra"), QString::fromUtf8("Tovább"), QString::fromUtf8("Megszakít"), QStringLiteral("Folytat"),
    QStringLiteral("Mindet"), QStringLiteral("Egyiket sem"), QStringLiteral("Mindegyiket"), QString::fromUtf8("Súgó"),
    QString::fromUtf8("Bezár"), QStringLiteral("Nem"), QStringLiteral("Igen")};

// Holds the result of the last TqzDialog button pressed; 0 means none has been pressed since the
// last CreateQzDialog.
int QzDialogLastPressed = 0;

namespace {
// Fifteen names indexed by kind, paired by position with KindResults and QzDialogButtonCaptions:
// kind 0, "QZYES", gives result 6.
const char *const KindNames[] = {"QZYES",     "QZNO",       "QZOK",   "QZCANCEL", "QZRETRY",
                                 "QZNEXT",    "QZABORT",    "QZIGNORE", "QZALL",  "QZNOTOALL",
                                 "QZYESTOALL", "QZHELP",    "QZCLOSE", "QZNODEFAULT", "QZYESNONDEFAULT"};
const int KindResults[] = {6, 7, 1, 2, 4, 210, 3, 5, 12, 13, 14, 9, 8, 211, 212};

// A picture of the type's icon on a canvas of the given size.
QLabel *Picture(QWidget *parent, QStyle::StandardPixmap icon, const QRect &geometry)
{
    auto *label = new QLabel(parent);
    // The glyph is drawn centred on a transparent canvas with at least 4 pixels of margin: for
    // 139x145 the side is 131, drawn at (4,7).
    QPixmap canvas(geometry.size());
    canvas.fill(Qt::transparent);
    {
        QPainter p(&canvas);
        const int side = std::min(geometry.width(), geometry.height()) - 8;
        const QPixmap glyph = parent->style()->standardIcon(icon).pixmap(side, side).scaled(
            side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        p.drawPixmap((geometry.width() - glyph.width()) / 2, (geometry.height() - glyph.height()) / 2, glyph);
    }
    label->setPixmap(canvas);
    label->setGeometry(geometry); // auto-sized: the picture's size
    return label;
}

QLabel *TitleLabel(QWidget *parent, const QRect &geometry, const QColor &color)
{
    // The colour parameter lets the same bold title text serve as a grey shadow and as the front
    // text.
    auto *label = new QLabel(parent);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(19);
    f.setBold(true);
    label->setFont(f);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
    label->setGeometry(geometry);
    return label;
}

void CopyToClipboard(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
}
} // namespace

QString QzDialogTypeCaption(TMsgDlgType type)
{
    switch (type) {
    case mtWarning: return QString::fromUtf8("Figyelmeztetés");
    case mtError: return QStringLiteral("Hiba");
    case mtInformation: return QString::fromUtf8("Információ");
    case mtConfirmation: return QString::fromUtf8("Jóváhagyás");
    // A custom type has no caption, which leaves the title labels empty.
    case mtCustom: break;
    }
    return QString();
}

int QzDialogKindOfName(const QString &kindName)
{
    // Names must match exactly, upper case included; -1 means no such kind.
    for (int i = 0; i < int(std::size(KindNames)); ++i)
        if (kindName == QLatin1String(KindNames[i]))
            return i;
    return -1;
}

int QzDialogKindResult(int kind)
{
    // A kind outside the table gives 0, the same value as no button pressed.
    return kind >= 0 && kind < int(std::size(KindResults)) ? KindResults[kind] : 0;
}

TqzDialog::TqzDialog(QWidget *owner) : TqzForm(owner)
{
    setBorderIcons(biSystemMenu);
    setWindowTitle(QString::fromUtf8("A művelet nem hajtható végre"));
    resize(642, 221);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    setFont(f);
    // In creation order: later ones lie above earlier ones.
    lBack = TitleLabel(this, QRect(174, 15, 289, 23), QColor(0xC0, 0xC0, 0xC0));
    imgError = Picture(this, QStyle::SP_MessageBoxCritical, QRect(0, 0, 168, 168));
    lFront = TitleLabel(this, QRect(174, 13, 289, 23), palette().color(QPalette::WindowText));
    imgQUestion = Picture(this, QStyle::SP_MessageBoxQuestion, QRect(8, 23, 139, 145));
    imgInfo = Picture(this, QStyle::SP_MessageBoxInformation, QRect(24, 56, 123, 137));
    imgMeasure = new QLabel(this);
    imgMeasure->setGeometry(493, 8, 44, 28);
    imgMeasure->hide();
    imgWarn = Picture(this, QStyle::SP_MessageBoxWarning, QRect(24, 88, 104, 137));
    mMessage = new QPlainTextEdit(this);
    mMessage->setGeometry(174, 56, 441, 112);
    mMessage->setFrameShape(QFrame::NoFrame);
    mMessage->setReadOnly(true);
    // Disabled so the text cannot take focus or be selected. The disabled background is set white
    // so the text area still blends with the white form.
    mMessage->setEnabled(false);
    mMessage->setFocusPolicy(Qt::NoFocus);
    mMessage->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette memo = mMessage->palette();
    memo.setColor(QPalette::Disabled, QPalette::Base, Qt::white);
    mMessage->setPalette(memo);
    // The system's message font.
    setFont(QApplication::font("QMessageBox"));
}

QSize TqzDialog::GetAveCharSize() const
{
    QString letters;
    for (char c = 'A'; c <= 'Z'; ++c)
        letters += QLatin1Char(c);
    for (char c = 'a'; c <= 'z'; ++c)
        letters += QLatin1Char(c);
    const QFontMetrics fm(font());
    // The width of all 52 letters divided by 52 gives the average character width; the height is
    // the full line height.
    return QSize(fm.horizontalAdvance(letters) / 52, fm.height());
}

void TqzDialog::setImage(TMsgDlgType actImg)
{
    // All four pictures are hidden first, so only the type's picture shows. A custom type shows
    // none.
    for (QLabel *img : {imgWarn, imgError, imgInfo, imgQUestion})
        img->hide();
    switch (actImg) {
    case mtWarning: imgWarn->show(); break;
    case mtError: imgError->show(); break;
    case mtInformation: imgInfo->show(); break;
    case mtConfirmation: imgQUestion->show(); break;
    case mtCustom: break;
    }
}

QPushButton *TqzDialog::AddDialogButton(int kind, int index, const QString &caption)
{
    auto *button = new TqzBitBtn(this);
    button->setObjectName(QStringLiteral("BUTTON") + QString::number(index));
    button->setText(Translator ? Translator->getText(caption, QString()) : caption);
    // The kind is stored on the button and read back in commonButtonClick to look up the result.
    button->setProperty("Tag", kind);
    connect(button, &QPushButton::clicked, this, [this, button] { GuardEvent([&] { commonButtonClick(button); }, this); });
    return button;
}

void TqzDialog::commonButtonClick(QObject *sender)
{
    // For example, a button of kind 1 ("QZNO") sets the result to 7.
    QzDialogLastPressed = QzDialogKindResult(sender->property("Tag").toInt());
    close();
}

void TqzDialog::FormCreate()
{
    TqzForm::FormCreate();
    // Three pictures are moved to y 16 after creation, overriding their constructor tops; the
    // warning picture keeps its own.
    for (QLabel *img : {imgError, imgInfo, imgQUestion})
        img->move(img->x(), 16);
}

void TqzDialog::keyPressEvent(QKeyEvent *e)
{
    // Ctrl+C copies the whole message, since the disabled text cannot be selected.
    if (e->key() == Qt::Key_C && (e->modifiers() & Qt::ControlModifier)) {
        CopyToClipboard(mMessage->toPlainText());
        return;
    }
    TqzForm::keyPressEvent(e);
}

void TqzDialog::closeEvent(QCloseEvent *e)
{
    // When the last button pressed gave mrNo, the message is copied to the clipboard as the dialog
    // closes.
    if (QzDialogLastPressed == mrNo)
        CopyToClipboard(mMessage->toPlainText());
    TqzForm::closeEvent(e);
}

int GetMaxLineWidth(const QFontMetrics &canvas, const QStringList &lines)
{
    int widest = 0;
    for (const QString &line : lines)
        widest = std::max(widest, canvas.horizontalAdvance(line));
    return widest;
}

TqzDialog *CreateQzDialog(const QString &text, TMsgDlgType type, const QStringList &descriptions)
{
    // A new dialog starts with no button pressed, so closing it never acts on
    // an earlier dialog's answer.
    QzDialogLastPressed = 0;
    auto *dialog = TqzForm::create<TqzDialog>();
    const QSize ave = dialog->GetAveCharSize();
    // Sizes scale with the average character size: a width of 6 gives horzMargin 12, buttonWidth
    // 75 and buttonSpacing 6, and a height of 16 gives vertMargin 16, vertSpacing 20 and
    // buttonHeight 28.
    const int horzMargin = MulDiv(8, ave.width(), 4);
    const int vertMargin = MulDiv(8, ave.height(), 8);
    const int vertSpacing = MulDiv(10, ave.height(), 8);
    const int buttonWidth = MulDiv(50, ave.width(), 4);
    const int buttonHeight = MulDiv(14, ave.height(), 8);
    const int buttonSpacing = MulDiv(4, ave.width(), 4);

    const QStringList lines = SplitListText(text);
    dialog->mMessage->setPlainText(lines.join(QLatin1Char('\n')));
    dialog->setImage(type);
    dialog->lFront->setText(QzDialogTypeCaption(type));
    dialog->lBack->setText(QzDialogTypeCaption(type));
    const int designedHeight = dialog->mMessage->height();
    const int n = int(descriptions.size());
    // For two descriptions and those widths: 2*75 + 6 = 156.
    const int groupWidth = n > 0 ? n * buttonWidth + (n - 1) * buttonSpacing : 0;
    dialog->setWindowTitle(type == mtCustom ? ApplicationTitle() : QzDialogTypeCaption(type));

    const TScreenMetrics screen = ScreenMetrics();
    int textWidth = GetMaxLineWidth(QFontMetrics(dialog->mMessage->font()), lines);
    // Text too wide for the screen is capped at the screen width minus four margins.
    if (screen.screenWidth < textWidth + dialog->mMessage->x() + 2 * vertMargin)
        textWidth = screen.screenWidth - 4 * horzMargin;
    const int h = QFontMetrics(dialog->font()).boundingRect(QString::fromUtf8("Á")).height();
    // Each line needs 1.15 letter heights, plus 0.1 once: with h 14 and 3 lines, 16*3 + 1 = 49,
    // which fits the designed 112. Seven lines need 113, which turns on the scroll bar.
    const int needed = RoundHalfEven(h + 0.15 * h) * int(lines.size()) + RoundHalfEven(0.1 * h);
    const bool fits = designedHeight >= needed;
    if (!fits)
        dialog->mMessage->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The dialog is at least as wide as the title text and the title label.
    const int contentWidth = std::max({textWidth, QFontMetrics(dialog->font()).horizontalAdvance(dialog->windowTitle()),
                                       dialog->lFront->width()});
    const int clientWidth = dialog->mMessage->x() + contentWidth + 2 * horzMargin;
    const int clientHeight = fits ? designedHeight + buttonHeight + vertSpacing + 2 * vertMargin
                                  : dialog->mMessage->y() + dialog->mMessage->height() + buttonHeight + vertSpacing
                                        + 2 * vertMargin;
    dialog->resize(clientWidth, clientHeight);
    dialog->move(screen.screenWidth / 2 - dialog->width() / 2, screen.screenHeight / 2 - dialog->height() / 2);
    dialog->Position = TqzForm::poMainFormCenter;

    int x = (clientWidth - groupWidth) / 2;
    // Buttons go one spacing below the message, or below the designed height plus a margin when
    // the text fits.
    const int top = fits ? designedHeight + vertMargin + vertSpacing
                         : dialog->mMessage->y() + dialog->mMessage->height() + vertSpacing;
    for (int i = 0; i < n; ++i) {
        const QString &description = descriptions[i];
        // A description without "=" makes no button. "mbOk=Ok" becomes the name "QZOK", kind 2,
        // with caption "Ok". An unknown name is skipped and does not move x.
        const qsizetype eq = description.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString name = description.left(eq).trimmed();
        const int kind = QzDialogKindOfName(QStringLiteral("QZ") + name.mid(2).toUpper());
        if (kind < 0)
            continue;
        // The description's index names the button, so the first one is "BUTTON0".
        QPushButton *button = dialog->AddDialogButton(kind, i, description.mid(eq + 1));
        button->setGeometry(x, top, buttonWidth, buttonHeight);
        x += buttonWidth + buttonSpacing;
    }
    return dialog;
}

void ShowQzDialogMessage(const QString &text)
{
    const QString translated = Translator ? Translator->getText(text, QString()) : text;
    // A single Ok button on an error dialog; the unique_ptr deletes the dialog once ShowModal
    // returns.
    std::unique_ptr<TqzDialog> dialog(CreateQzDialog(translated, mtError, {QStringLiteral("mbOk=Ok")}));
    dialog->ShowModal();
}
