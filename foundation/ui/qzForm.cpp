/*
 * A top-level window that adds a keyboard convention, colouring of the focused edit, a polled
 * modal loop, menu replay, text replacement and screen scaling to QWidget. InitQzForm installs
 * TqzKeyRouter::Route as the platform's key dispatch hook. The router hands each key press of a
 * control in a form to that form's HandleChildKey, which runs the control's key-down stack, then
 * the Enter, arrow, page and F9 rules and the apostrophe swap. DoCreate runs once the children
 * exist and applies fonts, OnCreate, scaling and translation. The first activation places the form
 * relative to the main form and may wrap its contents in a scroll area.
 */
#include "foundation/ui/qzForm.h"

#include "foundation/activationListenerToList.h"
#include "foundation/qzLoggedUser.h"
#include "foundation/qzNoDbGlobals.h"
#include "foundation/ui/qzDialogAutomation.h"
#include "foundation/ui/qzInternationalize.h"
#include "foundation/ui/qzScreenScale.h"
#include "foundation/ui/qzmenuitemhint.h"
#include "platform/gui/guiApplication.h"
#include "platform/gui/guiDialogs.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlProgram.h"
#include "platform/rtl/rtlStrings.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

#include <cmath>

// Pairs of search text and replacement that ChangeText applies in order without regard to case.
// InitQzForm creates the list and DoneQzForm frees it.
QList<std::pair<QString, QString>> *ReplaceTextList = nullptr;
// A process-wide switch: while it is false, NeedScale reports false for every form, whatever the
// form's own flag says.
bool NeedScaleEnabled = true;

// Sets every character code from `from` to `to` inclusive, counted as unsigned bytes so that codes
// above 127 order correctly. If `from` is greater than `to` the set is empty; '0'..'7' sets eight
// bits.
TCharSet CharRange(char from, char to)
{
    TCharSet set;
    for (int c = quint8(from); c <= quint8(to); ++c)
        set.set(c);
    return set;
}

namespace {

// Dynamic property compared by findControlByTag.
const char *const TagProperty = "Tag";
// Dynamic property that holds the command id setMainMenu gives each action.
const char *const CommandIdProperty = "zvCommandId";

// A function-local static, so the registry exists before its first use. Keys are upper-cased in
// ASCII, so lookups ignore case.
QHash<QString, const QMetaObject *> &ClassRegistry()
{
    static QHash<QString, const QMetaObject *> registry;
    return registry;
}

// Spin boxes count as edits too, so they get the focus colouring and Enter moves on from them.
bool IsEdit(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QPlainTextEdit *>(w)
           || qobject_cast<const QTextEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w);
}

// The multi-line edits, where Ctrl+Enter inserts a line break.
bool IsMemo(const QWidget *w)
{
    return qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QTextEdit *>(w);
}

bool IsPageControl(const QWidget *w)
{
    return qobject_cast<const QTabWidget *>(w) || qobject_cast<const QTabBar *>(w);
}

// A combo box counts as dropped while its list view is visible; any other widget never does.
bool IsComboDropped(const QWidget *w)
{
    const auto *combo = qobject_cast<const QComboBox *>(w);
    return combo && combo->view() && combo->view()->isVisible();
}

// Kinds whose Enter moves on like Tab.
bool IsEnterAsTabKind(const QWidget *w)
{
    if (qobject_cast<const QTreeWidget *>(w))
        return false; // list views keep Enter
    return qobject_cast<const QComboBox *>(w) || IsEdit(w) || qobject_cast<const QCheckBox *>(w)
           || qobject_cast<const QRadioButton *>(w) || qobject_cast<const QListWidget *>(w)
           || qobject_cast<const QGroupBox *>(w) || IsPageControl(w);
}

// Kinds whose Up and Down move the focus.
bool IsArrowMoveKind(const QWidget *w)
{
    // A combo box moves the focus only while its list is closed.
    if (qobject_cast<const QComboBox *>(w))
        return !IsComboDropped(w);
    return qobject_cast<const QLineEdit *>(w) || IsPageControl(w) || qobject_cast<const QPushButton *>(w);
}

// WindowText maps to the application's text colour; every other value maps to its base colour.
QColor SettingsColor(TqzPaletteColor c)
{
    const QPalette p = QApplication::palette();
    return c == TqzPaletteColor::WindowText ? p.color(QPalette::Text) : p.color(QPalette::Base);
}

// The tab widget whose page holds the control directly (page -> stack -> tab widget).
QWidget *PageControlOf(const QWidget *control)
{
    // Null for a control that is not directly on a tab page, so the page and Home/End rules that
    // test korkerdeslist then do not apply.
    const QWidget *page = control->parentWidget();
    const QWidget *stack = page ? page->parentWidget() : nullptr;
    return stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr;
}

bool CanTakeFocus(const QWidget *w)
{
    // Null-safe; a hidden, disabled or no-focus widget is refused.
    return w && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus;
}

} // namespace

namespace {
// Set while the form hands a control a key of its own making.
bool gSendingOwnKey = false;

// The flag makes Route pass this synthetic event straight through, so the replacement key is not
// converted again. The guard's destructor resets the flag even if sendEvent throws.
void SendOwnKey(QWidget *control, QKeyEvent *e)
{
    gSendingOwnKey = true;
    struct TReset
    {
        ~TReset() { gSendingOwnKey = false; }
    } reset;
    QCoreApplication::sendEvent(control, e);
}
} // namespace

// Offered every keyboard event at its first delivery.
class TqzKeyRouter
{
    // The form whose convention a control follows: the window it sits in, or
    // for a combo box's drop-down list the window of its combo box. Controls of
    // another window (a message box, a dialog, a menu over the form) follow none.
    static TqzForm *KeyFormOf(QWidget *control)
    {
        QWidget *window = control->window();
        // A popup window whose parent widget is a combo box is treated as that combo's list and
        // follows the combo's form.
        if (window->windowType() == Qt::Popup && qobject_cast<QComboBox *>(window->parentWidget()))
            window = window->parentWidget()->window();
        return qobject_cast<TqzForm *>(window);
    }

public:
    // Returns true to consume the event and false to let normal delivery go on. Events aimed at
    // non-widgets, at a form itself, or at controls whose window is not a TqzForm are left alone.
    // The work runs inside GuardEvent with the form as context.
    static bool Route(QObject *receiver, QEvent *e)
    {
        if (gSendingOwnKey || !receiver->isWidgetType())
            return false;
        auto *control = static_cast<QWidget *>(receiver);
        if (qobject_cast<TqzForm *>(control))
            return false;
        TqzForm *form = KeyFormOf(control);
        if (!form)
            return false;
        bool consumed = false;
        GuardEvent(
            [&] {
                // An input-method commit cannot be swapped for another key press, so its text is
                // rewritten in place with the replacement range kept. The event itself is never
                // consumed.
                if (e->type() == QEvent::InputMethod) {
                    auto *im = static_cast<QInputMethodEvent *>(e);
                    if (im->commitString().contains(QLatin1Char('\'')) && !form->IsInWantApostrophe(control))
                        im->setCommitString(QString(im->commitString()).replace(QLatin1Char('\''), QLatin1Char('`')),
                                            im->replacementStart(), im->replacementLength());
                    return;
                }
                // Only key presses go to the form; key releases pass untouched.
                if (e->type() == QEvent::KeyPress)
                    consumed = form->HandleChildKey(control, static_cast<QKeyEvent *>(e));
            },
            form);
        return consumed;
    }
};

// ---- construction ----------------------------------------------------------------

TqzForm::TqzForm(QWidget *owner) : QWidget(owner, Qt::Window)
{
    // Access levels '0' through '7' are allowed by default. CheckRequiredAccessLevel tests the
    // logged-in user's level character against this set.
    RequiredAccessLevel = CharRange('0', '7');
    // The constants are taken from the size at construction; DoCreate takes them again once the
    // children are built.
    SetNeedScaleOncreateScaleConstants();
    connect(qApp, &QApplication::focusChanged, this, &TqzForm::FocusChanged);
    // Creates ReplaceTextList only when it is missing and sets the key hook, so each constructed
    // form leaves both in place.
    InitQzForm();
}

TqzForm::~TqzForm()
{
    // Children die after this body; their signals must not reach the form's
    // members any more.
    disconnect(qApp, nullptr, this, nullptr);
    for (QWidget *control : findChildren<QWidget *>())
        disconnect(control, &QObject::destroyed, this, nullptr);
    // The global position references are cleared, so FirstActivation of a later form never reads a
    // destroyed form.
    if (PositionMainForm == this)
        PositionMainForm = nullptr;
    if (PositionSubstituteOwner == this)
        PositionSubstituteOwner = nullptr;
}

void TqzForm::FormCreate()
{
    if (OnCreate)
        OnCreate();
}

void TqzForm::DoCreate()
{
    // Set before anything else, even when GuiSettings is missing. From here on secureSetFocus,
    // AutoScrollInView and setNeedScale act for this form.
    docreatestarted = true;
    if (!GuiSettings)
        return;
    // Forgets any edit coloured during construction.
    fLastFocusedEdit = nullptr;
    if (GuiSettings->QuenlorFont) {
        QFont f(GuiSettings->FormFontNev, GuiSettings->FormFontMeret);
        if (GuiSettings->FormFontFelkover)
            f.setBold(true);
        setFont(f);
    }
    SetNeedScaleOncreateScaleConstants();
    // The platform's create-exception handling: shown, then creation goes on.
    GuardEvent([this] { FormCreate(); }, this);
    // Because docreatestarted is now set, setNeedScale rescales at this point unless
    // lastNeedscaleState already holds true.
    if (NeedScale())
        setNeedScale(true);
    AfterCreateCorrections();
    // The form's texts are rewritten only when replacement pairs exist.
    if (ReplaceTextList && !ReplaceTextList->isEmpty())
        TranslateForm();
    // In position mode 2 a form at its designed position remembers its top; FirstActivation later
    // places it that far below its owner. -999999 marks "no remembered top". Screen-centred forms
    // become main-form-centred.
    if (FormPositionMode == 2) {
        ForiginaltopBeforeCenter = Position == poDesigned ? y() : -999999;
        if (Position == poScreenCenter)
            Position = poMainFormCenter;
    }
}

void TqzForm::AfterCreateCorrections()
{
    // findChildren is recursive, so controls inside nested containers are corrected as well.
    for (QWidget *w : findChildren<QWidget *>()) {
        if (w->testAttribute(Qt::WA_SetFont)) {
            const QString family = w->font().family();
            // Only fonts set explicitly on the control are checked. The two listed families are
            // replaced by the third family name, keeping size and style.
            if (family == QLatin1String("MS Sans Serif") || family == QLatin1String("MS Serif")) {
                QFont f = w->font();
                f.setFamily(QStringLiteral("Tahoma"));
                w->setFont(f);
            }
        }
        if (auto *push = qobject_cast<QPushButton *>(w))
            push->setAutoDefault(true); // Enter on a focused button presses it
        auto *button = qobject_cast<TqzBitBtn *>(w);
        if (!button)
            continue;
        // Accented captions compare by the full Unicode upper case.
        const QString caption = button->text().trimmed().toUpper();
        static const QStringList OkCaptions = {QStringLiteral("OK"), QStringLiteral("RENDBEN"),
                                               QString::fromUtf8("TOVÁBB"), QString::fromUtf8("VÁLASZT"),
                                               QStringLiteral("&OK")};
        // The ampersand form of the second caption counts only on a custom-kind button whose modal
        // result is 0; the other captions count on any button.
        const bool ok = OkCaptions.contains(caption)
                        || (caption == QLatin1String("&RENDBEN") && button->kind() == bkCustom
                            && button->ModalResult() == 0);
        if (!ok)
            continue;
        const QString text = button->text();
        const bool isDefault = button->isDefault();
        const int result = button->ModalResult();
        button->setIcon(QIcon());
        // Text, default flag and modal result were saved before and are set again after setKind,
        // so only the kind and the icon change.
        button->setKind(bkOK);
        button->setText(text);
        button->setDefault(isDefault);
        button->setModalResult(result);
    }
}

void TqzForm::setBorderIcons(TBorderIcons icons)
{
    // The stored set is read again by the Escape rule in HandleChildKey.
    fBorderIcons = icons;
    // The flags are rebuilt from scratch: a customised frame with a title bar plus the buttons the
    // set names; biSystemMenu also brings the close button. Per Qt, changing the flags of a
    // visible window hides it.
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (icons & biSystemMenu)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (icons & biMinimize)
        flags |= Qt::WindowMinimizeButtonHint;
    if (icons & biMaximize)
        flags |= Qt::WindowMaximizeButtonHint;
    if (icons & biHelp)
        flags |= Qt::WindowContextHelpButtonHint;
    setWindowFlags(flags);
}

int TqzForm::allControlCount() const
{
    // Counts descendant widgets that are not windows. The count goes inside plain QWidget
    // instances, inside frames that are neither scroll areas nor labels, and inside group boxes. A
    // frame holding two edits next to a tab widget counts 1 + 2 + 1 = 4, because the tab widget's
    // pages are not counted.
    std::function<int(const QWidget *)> count = [&](const QWidget *parent) {
        int n = 0;
        for (QObject *o : parent->children()) {
            auto *w = qobject_cast<QWidget *>(o);
            if (!w || w->isWindow())
                continue;
            ++n;
            // Panels and group boxes are counted into; other containers are not.
            if (w->metaObject() == &QWidget::staticMetaObject
                || (qobject_cast<QFrame *>(w) && !qobject_cast<QAbstractScrollArea *>(w) && !qobject_cast<QLabel *>(w))
                || qobject_cast<QGroupBox *>(w))
                n += count(w);
        }
        return n;
    };
    return count(this);
}

// ---- focus -------------------------------------------------------------------------

void TqzForm::secureSetFocus(QWidget *control)
{
    try {
        // Refuses a null, hidden, disabled or no-focus control, and any control of a form whose
        // DoCreate has not begun. Exceptions from setFocus are swallowed.
        if (!control || !control->window() || !CanTakeFocus(control))
            return;
        TqzForm *form = FindParentQzForm(control);
        if (form && !form->docreatestarted)
            return;
        control->setFocus();
    } catch (...) {
    }
}

void TqzForm::SetFocus()
{
    // Only activates the window; which control inside gets focus is left to Qt.
    if (!isActiveWindow() && isVisible() && isEnabled())
        activateWindow();
}

QWidget *TqzForm::ActiveControl() const
{
    return focusWidget();
}

void TqzForm::setActiveControl(QWidget *control)
{
    // A control that cannot take focus is silently ignored.
    if (CanTakeFocus(control))
        control->setFocus();
}

void TqzForm::AutoScrollInView(QWidget *control)
{
    // Works only once FitToWorkArea has created the scroll box and DoCreate has begun.
    if (!control || !scrollbox || !docreatestarted)
        return;
    // Three control heights of vertical margin keep the neighbouring rows visible; the horizontal
    // margin is one scroll step.
    const int margin = control->height() * 3;
    scrollbox->ensureWidgetVisible(control, scrollbox->horizontalScrollBar()->singleStep(), margin);
}

void TqzForm::FocusChanged(QWidget *old, QWidget *now)
{
    if (!GuiSettings)
        return;
    // The application signal fires for focus moves in every window; only moves into, out of or
    // within this form are handled.
    const bool mine = (now && now->window() == this) || (old && old->window() == this);
    if (!mine)
        return;
    try {
        const QColor activeText = SettingsColor(GuiSettings->AktivMezoBetuSzin);
        if (fLastFocusedEdit && fLastFocusedEdit->window() == this) {
            QPalette p = fLastFocusedEdit->palette();
            // The previous edit gets the application colours back only while its text still has
            // the active colour, so a palette set elsewhere in the meantime is kept.
            if (p.color(QPalette::Text) == activeText) {
                p.setColor(QPalette::Text, QApplication::palette().color(QPalette::Text));
                p.setColor(QPalette::Base, QApplication::palette().color(QPalette::Base));
                fLastFocusedEdit->setPalette(p);
                fLastFocusedEdit->update();
            }
            // Forgotten even when its colours were not restored, so no later focus move touches
            // it.
            fLastFocusedEdit = nullptr;
        }
        if (now && now->window() == this && IsEdit(now)) {
            fLastFocusedEdit = now;
            QPalette p = now->palette();
            // Only an enabled edit whose background still equals the application base colour is
            // coloured, so a control with its own background keeps it.
            if (now->isEnabled() && p.color(QPalette::Base) == QApplication::palette().color(QPalette::Base)) {
                p.setColor(QPalette::Text, activeText);
                p.setColor(QPalette::Base, SettingsColor(GuiSettings->AktivMezoHatterSzin));
                now->setPalette(p);
                now->update();
            }
        }
    } catch (...) {
    }
}

// ---- modal display -----------------------------------------------------------------

void TqzForm::setModalResult(int value)
{
    fModalResult = value;
}

int TqzForm::ShowModal()
{
    // Throws for a form that is visible, disabled or already modal.
    if (isVisible() || !isEnabled() || fModal)
        throw Exception(QStringLiteral("Cannot make a visible window modal"));
    // A QPointer turns null if that window is destroyed during the modal run, so it is then not
    // reactivated.
    QPointer<QWidget> previous = QApplication::activeWindow();
    fModalResult = 0;
    fModal = true;
    setWindowModality(Qt::ApplicationModal);
    // While dialog automation is answering, the form is never shown, but the loop still runs until
    // a result is set.
    if (!IsAutomationActive(AutomationObject))
        show();
    QEventLoop loop;
    QTimer poll;
    // The result may be set from anywhere; the loop ends at the next turn.
    connect(&poll, &QTimer::timeout, &loop, [&] {
        if (fModalResult != 0)
            loop.quit();
    });
    poll.start(10);
    // A result already set before this point skips the loop entirely.
    if (fModalResult == 0)
        loop.exec();
    fModal = false;
    hide();
    setWindowModality(Qt::NonModal);
    // Activation returns to the previously active window, or else to the first visible enabled
    // top-level window that getTopMostWindowHandle finds.
    if (previous)
        previous->activateWindow();
    else if (QWidget *top = getTopMostWindowHandle(nullptr))
        top->activateWindow();
    return fModalResult;
}

void TqzForm::closeEvent(QCloseEvent *e)
{
    // Closing a modal form without a result counts as Cancel, which ends the loop; a result
    // already set is kept.
    if (fModal && fModalResult == 0)
        fModalResult = mrCancel;
    QWidget::closeEvent(e);
}

QWidget *TqzForm::getTopMostWindowHandle(QWidget *activeWindow)
{
    // Returns the first visible, enabled top-level widget other than activeWindow that does not
    // stay on top. Only when every such widget stays on top does the first of them come back; null
    // when none qualifies.
    QWidget *firstTopmost = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w == activeWindow || !w->isVisible() || !w->isEnabled())
            continue;
        if (!(w->windowFlags() & Qt::WindowStaysOnTopHint))
            return w;
        if (!firstTopmost)
            firstTopmost = w;
    }
    return firstTopmost;
}

bool TqzForm::isTopMostWindow() const
{
    return getTopMostWindowHandle(nullptr) == this;
}

// ---- small utilities ------------------------------------------------------------------

QFrame *TqzForm::createTitlePanel(const QString &caption, const QString &description, const QString &imageFileName)
{
    // Builds a white strip across the top of the form: an optional image at (16,16), a bold
    // 14-point caption and a wrapped description beneath it, all sized from the form's width at
    // call time.
    auto *panel = new QFrame(this);
    panel->setAutoFillBackground(true);
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, Qt::white);
    panel->setPalette(p);
    panel->setFrameShape(QFrame::NoFrame);
    int x = 16;
    int h = 75;
    if (QFileInfo::exists(imageFileName)) {
        auto *image = new QLabel(panel);
        image->setPixmap(QPixmap(imageFileName));
        image->adjustSize();
        image->move(16, 16);
        // Without an image the text starts at x = 16 and the panel is 75 px high. A 48×48 image
        // puts the text at 16 + 48 + 32 = 96 and makes the panel 16 + 48 + 16 = 80 high.
        x = image->geometry().right() + 1 + 32;
        h = image->geometry().bottom() + 1 + 16;
    }
    QFont titleFont = font();
    titleFont.setPointSize(14);
    titleFont.setBold(true);
    // The grey copy, offset by 2 px, is created before the black caption, so the caption is
    // stacked above it and the copy shows as a shadow.
    auto *shadow = new QLabel(caption, panel);
    shadow->setFont(titleFont);
    shadow->setStyleSheet(QStringLiteral("color: #C0C0C0"));
    shadow->adjustSize();
    shadow->move(x + 2, 18);
    auto *title = new QLabel(caption, panel);
    title->setFont(titleFont);
    title->setStyleSheet(QStringLiteral("color: black"));
    title->adjustSize();
    title->move(x, 16);
    auto *desc = new QLabel(description, panel);
    desc->setWordWrap(true);
    const int top = title->geometry().bottom() + 1 + 16;
    desc->setGeometry(x, top, width() - x - 8, h - top);
    panel->setGeometry(0, 0, width(), h);
    return panel;
}

QWidget *TqzForm::findControlByTag(QWidget *parentControl, const QMetaObject *searchClass, int searchTag)
{
    if (!parentControl)
        return nullptr;
    // Only direct children are searched; a null searchClass accepts any class.
    for (QObject *o : parentControl->children()) {
        auto *w = qobject_cast<QWidget *>(o);
        // The isValid test keeps a control without a Tag property from matching a searchTag of 0,
        // since a missing property converts to 0.
        if (w && (!searchClass || w->metaObject()->inherits(searchClass)) && w->property(TagProperty).toInt() == searchTag
            && w->property(TagProperty).isValid())
            return w;
    }
    return nullptr;
}

void TqzForm::SetButtonsHeight(int iheight)
{
    // Every push button among all descendants gets the new height and keeps its width.
    for (QPushButton *b : findChildren<QPushButton *>())
        b->resize(b->width(), iheight);
}

void TqzForm::freeControls(QWidget *parentControl)
{
    if (!parentControl)
        return;
    // The search runs again after each delete, because deleting a child removes it from the
    // parent's children. Non-widget children stay.
    while (true) {
        QWidget *child = parentControl->findChild<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        if (!child)
            break;
        delete child;
    }
}

QString TqzForm::appPath()
{
    return ProgramDir();
}

void TqzForm::Process()
{
    QCoreApplication::processEvents();
}

void TqzForm::LOg(const QString &text)
{
    // The same list receives the event trace that event() writes when logenable is set.
    memoList.append(text);
}

void TqzForm::RegisterClass(const QString &qualifiedName, const QMetaObject *meta)
{
    // The name is upper-cased in ASCII; registering a name again replaces its entry.
    ClassRegistry().insert(UpperCaseAscii(qualifiedName), meta);
}

bool TqzForm::rttiObjectInhertisFromTypeStr(const QObject *obj, const QString &typeStr)
{
    const QMetaObject *meta = ClassRegistry().value(UpperCaseAscii(typeStr));
    // False for a null object or an unregistered name; otherwise true when the object's class is
    // the registered class or derives from it.
    return obj && meta && obj->metaObject()->inherits(meta);
}

QString TqzForm::rttiObjectGetPropertyStr(const QObject *obj, const QString &propertyStr)
{
    if (!obj)
        return QString();
    // Only objects whose exact class is registered are read; a subclass of a registered class
    // returns empty.
    bool known = false;
    for (const QMetaObject *meta : ClassRegistry())
        if (meta == obj->metaObject())
            known = true;
    if (!known)
        return QString();
    const QString name = Trim(propertyStr);
    const QMetaObject *meta = obj->metaObject();
    // The property name is trimmed and compared without regard to case; the first match is read
    // and converted to a string.
    for (int i = 0; i < meta->propertyCount(); ++i)
        if (SameText(QString::fromLatin1(meta->property(i).name()), name))
            return meta->property(i).read(obj).toString();
    return QString();
}

int TqzForm::rttiObjectGetPropertyInt(const QObject *obj, const QString &propertyStr)
{
    bool ok = false;
    const int v = rttiObjectGetPropertyStr(obj, propertyStr).toInt(&ok);
    // A missing or non-numeric property gives 0.
    return ok ? v : 0;
}

void TqzForm::rttiObjectInvokeMethod(const QObject *, const QString &) {}

// ---- events -------------------------------------------------------------------------

bool TqzForm::event(QEvent *e)
{
    bool result = false;
    // All event work runs inside GuardEvent with the form as context.
    GuardEvent(
        [&] {
            switch (e->type()) {
            case QEvent::WindowActivate:
                // FirstActivation clears lfirstactivate, so it runs only once; the Show branch may
                // already have run it.
                if (lfirstactivate)
                    FirstActivation();
                Activate();
                break;
            case QEvent::WindowDeactivate:
                Deactivate();
                break;
            case QEvent::Show:
                // Placed before the window is mapped: without a window manager
                // nothing else would move it from the corner.
                if (!fPlaced && isWindow()) {
                    // fPlaced limits the centring to the first show; later shows keep wherever the
                    // window was moved.
                    fPlaced = true;
                    if (Position == poScreenCenter)
                        CenterOnScreen();
                }
                // A window manager may never activate the form: the first
                // activation's work also runs after the first show.
                if (lfirstactivate)
                    QTimer::singleShot(0, this, [this] {
                        // Checked again here, because an activation between the show and this
                        // timer may already have done the work.
                        if (lfirstactivate)
                            FirstActivation();
                    });
                break;
            default:
                break;
            }
            result = QWidget::event(e);
            // With logenable, every event's type number is appended to memoList.
            if (logenable)
                memoList.append(QStringLiteral("MSG:") + QString::number(int(e->type())) + QStringLiteral(" , W:0,L:0"));
        },
        this);
    return result;
}

void TqzForm::Activate()
{
    try {
        // Listener exceptions are swallowed, so the activated signal is still emitted.
        if (ActivationListenerEnabled && ActivationListener)
            ActivationListener->callActivate(this);
    } catch (...) {
    }
    emit activated();
}

void TqzForm::Deactivate()
{
    try {
        if (ActivationListenerEnabled && ActivationListener)
            ActivationListener->callDeactivate(this);
    } catch (...) {
    }
}

// ---- key lists and stacks ---------------------------------------------------------------

void TqzForm::AddTo(QList<QPointer<QWidget>> &list, QWidget *c)
{
    list.removeAll(nullptr); // controls destroyed since
    // A control already in the list is not added again, so one RemoveFrom always takes it out
    // completely.
    if (c && !IsIn(list, c))
        list.append(c);
}

void TqzForm::RemoveFrom(QList<QPointer<QWidget>> &list, QWidget *c)
{
    list.removeAll(nullptr);
    if (c)
        list.removeAll(c);
}

bool TqzForm::IsIn(const QList<QPointer<QWidget>> &list, QWidget *c)
{
    // A null control is never in a list.
    if (!c)
        return false;
    for (const QPointer<QWidget> &p : list)
        if (p && p.data() == c)
            return true;
    return false;
}

// HandleChildKey and Route read these four lists. The Return list keeps Enter in the control, the
// Up/Down list catches those arrows, and the apostrophe list keeps the apostrophe unchanged. The
// korkerdes list names tab widgets whose page controls get the Page Up/Down, Home and End
// handling.
void TqzForm::AddWantVK_Return(QWidget *c) { AddTo(wantvkReturnList, c); }
void TqzForm::RemoveWantVK_Return(QWidget *c) { RemoveFrom(wantvkReturnList, c); }
bool TqzForm::IsInWantVK_Return(QWidget *c) const { return IsIn(wantvkReturnList, c); }
void TqzForm::AddWantUDArrows(QWidget *c) { AddTo(wantUDArrowsList, c); }
void TqzForm::RemoveWantUDArrows(QWidget *c) { RemoveFrom(wantUDArrowsList, c); }
bool TqzForm::IsInWantUDArrows(QWidget *c) const { return IsIn(wantUDArrowsList, c); }
void TqzForm::addWantApostrophe(QWidget *c) { AddTo(wantApostropheList, c); }
void TqzForm::removeWantApostrophe(QWidget *c) { RemoveFrom(wantApostropheList, c); }
bool TqzForm::IsInWantApostrophe(QWidget *c) const { return IsIn(wantApostropheList, c); }
void TqzForm::AddKorkerdes(QWidget *c) { AddTo(korkerdeslist, c); }
void TqzForm::RemoveKorkerdes(QWidget *c) { RemoveFrom(korkerdeslist, c); }
bool TqzForm::IsInKorkerdes(QWidget *c) const { return IsIn(korkerdeslist, c); }

void TqzForm::AddOnAllkeydown(QWidget *iComponent, const QString &className, TKeyDownHandler handler, bool base)
{
    if (!iComponent)
        return;
    // The destroyed connection is made only when a control's first entry arrives, so each control
    // gets just one.
    if (!Finallkeydownevents.contains(iComponent))
        // A destroyed control takes its stack and any pending replay with it.
        connect(iComponent, &QObject::destroyed, this, [this, iComponent] {
            Finallkeydownevents.remove(iComponent);
            replacekeystack.remove(iComponent);
        });
    TqzInAllKeyDownStack &stack = Finallkeydownevents[iComponent];
    // A non-base entry on top is replaced rather than stacked. So a stack holds at most one
    // non-base entry, and only as its top element.
    if (!stack.Stack.isEmpty() && !stack.Stack.last().base)
        stack.Stack.removeLast();
    stack.Stack.append(TqzInAllKeyDown{base, className, std::move(handler)});
}

void TqzForm::AddAllkeydown(QWidget *iComponent, TKeyDownHandler handler)
{
    AddOnAllkeydown(iComponent, QString(), std::move(handler), false);
}

void TqzForm::removeAllKeyDown(QWidget *iComponent)
{
    // Removes the whole stack together with the destroyed connection; nothing happens for a
    // control without a stack.
    if (Finallkeydownevents.remove(iComponent))
        disconnect(iComponent, &QObject::destroyed, this, nullptr);
}

bool TqzForm::isInAllKeyDown(QWidget *iComponent) const
{
    return iComponent && Finallkeydownevents.contains(iComponent);
}

void TqzForm::CallNextAllKeyDown(QWidget *iComponent, const QString &iClassName, quint16 &key, TShiftState shift)
{
    if (!iComponent)
        return;
    const auto it = Finallkeydownevents.constFind(iComponent);
    if (it == Finallkeydownevents.constEnd())
        return;
    // A copy: a handler may change the stack.
    const QList<TqzInAllKeyDown> stack = it->Stack;
    auto call = [&](const TqzInAllKeyDown &entry) {
        try {
            if (entry.AllKeyDown)
                entry.AllKeyDown(iComponent, key, shift);
        } catch (...) {
        }
    };
    // With a class name, the topmost entry of that name is found and only the entry just below it
    // is called, so a handler can chain to its predecessor. Nothing is called when that entry is
    // at the bottom or the name is absent.
    if (!iClassName.isEmpty()) {
        for (qsizetype i = stack.size() - 1; i >= 0; --i)
            if (SameText(stack[i].lclassname, iClassName)) {
                if (i > 0 && stack[i - 1].AllKeyDown)
                    call(stack[i - 1]);
                return;
            }
        return;
    }
    // Without a class name, the stack is walked down from the top to the first base entry with a
    // handler. That entry is called, then the non-base entry passed on the way. For [base A, base
    // B, non-base C] that means B then C; a stack with only a non-base C calls C alone. Each call
    // sees the key as the previous call left it.
    const TqzInAllKeyDown *remembered = nullptr;
    for (qsizetype i = stack.size() - 1; i >= 0; --i) {
        const TqzInAllKeyDown &entry = stack[i];
        if (!entry.AllKeyDown)
            continue;
        if (!entry.base) {
            remembered = &entry;
            continue;
        }
        call(entry);
        if (remembered)
            call(*remembered);
        return;
    }
    if (remembered)
        call(*remembered);
}

void TqzForm::CallOnKeyDown(QWidget *iComponent, quint16 &key, TShiftState shift)
{
    const auto it = Finallkeydownevents.constFind(iComponent);
    // The lookup ends with no call for a null control or a missing or empty stack.
    if (!iComponent || it == Finallkeydownevents.constEnd() || it->Stack.isEmpty())
        return;
    const TqzInAllKeyDown top = it->Stack.last();
    // Only the top entry is called, and only when it is non-base; a base entry on top means
    // nothing runs.
    if (!top.base && top.AllKeyDown)
        top.AllKeyDown(iComponent, key, shift);
}

// ---- the keyboard convention ---------------------------------------------------------------

bool TqzForm::HandleChildKey(QWidget *control, QKeyEvent *e)
{
    // Returns true when the form consumed the key. A key without a virtual-key code skips every
    // rule except the apostrophe swap.
    const quint16 vk = VkFromQtKey(e->key());
    const TShiftState shift = ShiftStateOf(e->modifiers());
    if (vk != 0) {
        // Key-down stacks; a key they changed comes back once unchanged.
        const auto pending = replacekeystack.find(control);
        // A key posted by the replacement below arrives here again. Matching newkey lets it
        // through once, without running the stack again, and removes the pending entry.
        if (pending != replacekeystack.end() && pending->newkey == vk) {
            replacekeystack.erase(pending);
        } else if (Finallkeydownevents.contains(control)) {
            quint16 key = vk;
            CallNextAllKeyDown(control, QString(), key, shift);
            // A handler that set the key to 0 swallows it.
            if (key == 0)
                return true;
            // A changed key is posted again as a new press of the replacement key with the same
            // modifiers, and the original press is consumed; a handler turning Down into Tab makes
            // a Tab arrive. Only one replacement can be pending per control; a further change
            // meanwhile is consumed without being posted.
            if (key != vk) {
                if (!replacekeystack.contains(control)) {
                    replacekeystack.insert(control, TlastKeyReplace{vk, key, control});
                    QCoreApplication::postEvent(control,
                                                new QKeyEvent(QEvent::KeyPress, QtKeyFromVk(key), e->modifiers()));
                }
                return true;
            }
        }
        // Enter as Tab; in a memo Ctrl+Enter stays a line break.
        if (vk == VK_RETURN && !IsIn(wantvkReturnList, control) && IsMemo(control) && (shift & ssCtrl)) {
            // Ctrl is dropped from the key that is sent on. SendOwnKey keeps Route from handling
            // the synthetic key again.
            QKeyEvent lineBreak(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            SendOwnKey(control, &lineBreak);
            return true;
        }
        if (vk == VK_RETURN && !IsIn(wantvkReturnList, control) && IsEnterAsTabKind(control)) {
            bool needStepNextControl = true;
            // A non-blank FocusChangeOrder is tried first and clears needStepNextControl when it
            // moves the focus; OnFocusChange may clear it too. Otherwise focus steps forward, or
            // back with Shift.
            if (!Trim(FocusChangeOrder.join(QStringLiteral("\r\n"))).isEmpty())
                FocusChangeByOrder(control, needStepNextControl);
            if (OnFocusChange)
                OnFocusChange(control, needStepNextControl);
            if (needStepNextControl) {
                const bool forward = !(shift & ssShift);
                // Queued, so the focus step happens after this key event has been fully delivered.
                QMetaObject::invokeMethod(
                    this, [this, forward] { focusNextPrevChild(forward); }, Qt::QueuedConnection);
            }
            return true;
        }
        switch (vk) {
        case VK_ESCAPE:
            // Escape acts only on combo boxes. An open list is closed. A closed combo closes the
            // form when FEscCanCloseTheForm is set and the form has a system menu. Other controls
            // get Escape unchanged.
            if (auto *combo = qobject_cast<QComboBox *>(control)) {
                if (IsComboDropped(combo)) {
                    combo->hidePopup();
                    return true;
                }
                if (FEscCanCloseTheForm && (fBorderIcons & biSystemMenu)) {
                    // Queued, so the form closes only after this key event has finished.
                    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
                    return true;
                }
            }
            break;
        case VK_PRIOR:
        case VK_NEXT:
            // The page keys act only when the control sits directly on a page of a tab widget
            // listed in korkerdeslist.
            if (IsIn(korkerdeslist, PageControlOf(control))) {
                PageMove(control, vk == VK_NEXT);
                return true;
            }
            break;
        case VK_END:
        case VK_HOME:
            if (IsIn(korkerdeslist, PageControlOf(control))) {
                FocusEdgeControl(vk == VK_END);
                return true;
            }
            break;
        case VK_UP:
        case VK_DOWN:
            if (IsIn(wantUDArrowsList, control))
                return true;
            // With KeysOverride, Down steps forward and Up steps back from line edits, tab
            // controls, push buttons and closed combo boxes.
            if (KeysOverride && IsArrowMoveKind(control)) {
                focusNextPrevChild(vk == VK_DOWN);
                return true;
            }
            break;
        case VK_F9:
            if (KeysOverride) {
                // F9 first emits editingFinished for a focused line edit, so its end-of-edit
                // handlers run before validation. A failed access check still consumes the key.
                ExitActiveControl();
                if (!CheckRequiredAccessLevel())
                    return true;
                if (OnF9()) {
                    // mrOk ends ShowModal's loop for a modal form; a non-modal form is closed
                    // instead, after the key event.
                    fModalResult = mrOk;
                    if (!fModal)
                        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
                }
                return true;
            }
            break;
        default:
            break;
        }
    }
    // The apostrophe is typed as a grave accent.
    if (e->text() == QLatin1String("'") && !IsIn(wantApostropheList, control)) {
        QKeyEvent grave(QEvent::KeyPress, Qt::Key_QuoteLeft, e->modifiers(), QStringLiteral("`"), e->isAutoRepeat());
        SendOwnKey(control, &grave);
        return true;
    }
    return false;
}

void TqzForm::PageMove(QWidget *control, bool down)
{
    // Nothing happens without a visible vertical scroll bar, or when the control is the tab widget
    // named PageControl1 itself.
    if (!VertScrollBarVisible || control->objectName() == QLatin1String("PageControl1"))
        return;
    // The block moved is the control, or its parent when that parent sits
    // directly in a scroll box (the control then is inside a panel of it).
    const auto inScrollBox = [](QWidget *w) {
        QWidget *content = w ? w->parentWidget() : nullptr;
        QWidget *viewport = content ? content->parentWidget() : nullptr;
        auto *area = viewport ? qobject_cast<QScrollArea *>(viewport->parentWidget()) : nullptr;
        return area && area->widget() == content;
    };
    QWidget *block = control;
    if (!inScrollBox(control) && inScrollBox(control->parentWidget()))
        block = control->parentWidget();
    QWidget *container = block->parentWidget();
    if (!container)
        return;
    // h is the height of the container's parent, which is the scroll area's viewport when the
    // container is its content; otherwise it is the container's own height.
    const int h = container->parentWidget() ? container->parentWidget()->height() : container->height();
    QWidget *best = block;
    // Down picks the lowest focusable sibling within one h below the block. Up picks the highest
    // sibling above it whose top lies within h minus twice the block's height. With h = 400 and a
    // block at y = 500 of height 20, Down picks the largest y in 501..899 and Up picks the
    // smallest y in 141..499.
    for (QObject *o : container->children()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (!w || w == block || !CanTakeFocus(w))
            continue;
        if (down) {
            if (w->y() > block->y() && w->y() < block->y() + h && w->y() > best->y())
                best = w;
        } else if (w->y() < block->y() && w->y() + h > block->y() + 2 * block->height()
                   && (best == block || w->y() < best->y())) {
            best = w;
        }
    }
    if (best != block) {
        best->setFocus(Qt::OtherFocusReason);
        return;
    }
    // With no sibling to go to, PageControl1 switches to the next or previous visible tab,
    // wrapping round. Page Up then focuses the last control of the form.
    if (auto *pages = findChild<QTabWidget *>(QStringLiteral("PageControl1"))) {
        const int n = pages->count();
        for (int step = 1; step < n; ++step) {
            // Adding n - step instead of subtracting keeps the index non-negative: with 4 tabs and
            // tab 0 current, Page Up tries (0 + 3) % 4 = 3 first.
            const int i = (pages->currentIndex() + (down ? step : n - step)) % n;
            if (pages->isTabVisible(i)) {
                pages->setCurrentIndex(i);
                break;
            }
        }
        if (!down)
            FocusEdgeControl(true);
    }
}

void TqzForm::FocusEdgeControl(bool last)
{
    QList<QWidget *> chain;
    // Follows Qt's focus chain from the form round to itself and keeps the tab-focusable controls
    // of this window that can take focus. End focuses the last of them and Home the first.
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
        if (w->window() == this && (w->focusPolicy() & Qt::TabFocus) && CanTakeFocus(w))
            chain.append(w);
    if (!chain.isEmpty())
        (last ? chain.last() : chain.first())->setFocus(Qt::OtherFocusReason);
}

bool TqzForm::OnF9()
{
    // The result is reset so that any later mrOk comes from this press. Without OnIsValid, F9
    // always accepts.
    fModalResult = 0;
    return OnIsValid ? OnIsValid() : true;
}

void TqzForm::ExitActiveControl()
{
    // Only line edits are finished this way; for other controls nothing happens.
    if (auto *edit = qobject_cast<QLineEdit *>(focusWidget()))
        emit edit->editingFinished();
}

// ---- access level, focus order, texts ------------------------------------------------------

bool TqzForm::CheckRequiredAccessLevel()
{
    // An empty set means no restriction.
    if (RequiredAccessLevel.none())
        return true;
    // Without a logged-in user the level is character 0, which the default '0'..'7' set lacks, so
    // the check then fails with a beep and an error dialog.
    const char level = LoggedUser ? LoggedUser->LoggedUserAccessLevel() : 0;
    if (RequiredAccessLevel.test(quint8(level)))
        return true;
    QApplication::beep();
    MessageDlg(QString::fromUtf8("Nincs joga ehhez a művelethez!"), mtError, MsgDlgButtons({mbOK}));
    return false;
}

bool TqzForm::allowToSetFocus(QWidget *control) const
{
    // Every ancestor up to this form must be enabled. A hidden ancestor fails unless it is a tab
    // page whose tab is visible, since pages that are not current are hidden by their stack. A
    // control outside this form gets false.
    if (!control || control->isHidden() || !control->isEnabled())
        return false;
    for (QWidget *p = control->parentWidget(); p; p = p->parentWidget()) {
        if (!p->isEnabled())
            return false;
        // A page of a tab widget counts as shown when its tab is visible.
        QWidget *stack = p->parentWidget();
        auto *tabs = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr;
        if (tabs && tabs->indexOf(p) >= 0) {
            if (!tabs->isTabVisible(tabs->indexOf(p)))
                return false;
        } else if (p->isHidden() && p != this) {
            return false;
        }
        if (p == this)
            return true;
    }
    return false;
}

QTabWidget *TqzForm::ActivatePageControlSheet(QWidget *o)
{
    if (!o)
        return nullptr;
    // Only the innermost tab widget page that holds o is made current, and that tab widget is
    // returned; outer tab widgets stay as they were. Null when o is on no page.
    for (QWidget *p = o->parentWidget(); p; p = p->parentWidget()) {
        QWidget *stack = p->parentWidget();
        auto *tabs = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr;
        if (tabs && tabs->indexOf(p) >= 0) {
            tabs->setCurrentWidget(p);
            return tabs;
        }
    }
    return nullptr;
}

namespace {
// Name=index lines of the tab containers from the control up to its form, innermost first.
QStringList FocusPath(QWidget *control, QWidget *form)
{
    QStringList path;
    for (QWidget *p = control; p && p != form; p = p->parentWidget()) {
        QWidget *stack = p->parentWidget();
        auto *tabs = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr;
        if (tabs && tabs->indexOf(p) >= 0)
            path << tabs->objectName() + QLatin1Char('=') + QString::number(tabs->indexOf(p));
        if (auto *bar = qobject_cast<QTabBar *>(p->parentWidget()); bar && p->parentWidget() != form)
            path << bar->objectName() + QLatin1Char('=') + QString::number(bar->currentIndex());
    }
    return path;
}

QWidget *FindNamed(QWidget *form, const QString &name)
{
    // The first descendant in findChildren order whose name matches without regard to case.
    for (QWidget *w : form->findChildren<QWidget *>())
        if (SameText(w->objectName(), name))
            return w;
    return nullptr;
}
} // namespace

void TqzForm::FocusChangeByOrder(QWidget *iSender, bool &needStepNextControl)
{
    if (!iSender)
        return;
    // FocusChangeOrder is a ring of control names. Focus goes to the first name after the sender's
    // entry whose control allowToSetFocus accepts, wrapping round and skipping blanks. With [A, B,
    // C] and B hidden, Enter in A goes to C and Enter in C goes to A.
    const QString senderName = Trim(iSender->objectName());
    qsizetype start = -1;
    for (qsizetype i = 0; i < FocusChangeOrder.size(); ++i)
        if (SameText(Trim(FocusChangeOrder[i]), senderName)) {
            start = i;
            break;
        }
    // An unnamed or unlisted sender leaves the default focus step in place.
    if (start < 0 || senderName.isEmpty())
        return;
    QWidget *target = nullptr;
    for (qsizetype step = 1; step < FocusChangeOrder.size() && !target; ++step) {
        const QString name = Trim(FocusChangeOrder[(start + step) % FocusChangeOrder.size()]);
        if (name.isEmpty())
            continue;
        QWidget *w = FindNamed(this, name);
        if (w && allowToSetFocus(w))
            target = w;
    }
    if (!target)
        return;
    const QStringList senderPath = FocusPath(iSender, this);
    const QStringList targetPath = FocusPath(target, this);
    // When sender and target sit on different pages, the target's path is replayed from its end,
    // outermost container first, so each enclosing page is current before the focus moves. A name
    // that cannot be found stops the replay.
    if (senderPath != targetPath)
        for (qsizetype i = targetPath.size() - 1; i >= 0; --i) {
            const QString name = targetPath[i].section(QLatin1Char('='), 0, 0);
            bool ok = false;
            const int index = targetPath[i].section(QLatin1Char('='), 1).toInt(&ok);
            QWidget *c = FindNamed(this, name);
            if (!c || !ok)
                break;
            if (auto *tabs = qobject_cast<QTabWidget *>(c))
                tabs->setCurrentIndex(index);
            else if (auto *bar = qobject_cast<QTabBar *>(c))
                bar->setCurrentIndex(index);
        }
    try {
        target->setFocus(Qt::TabFocusReason);
        // Cleared only once setFocus has returned, so a throwing setFocus leaves the default step
        // to happen.
        needStepNextControl = false;
    } catch (...) {
    }
}

QString TqzForm::ChangeText(const QString &mit)
{
    // Every pair is applied in list order to the result of the previous one, so pairs (a→b) and
    // (b→c) turn "a" into "c". The translator, when set, runs last.
    QString text = mit;
    if (ReplaceTextList)
        for (const auto &entry : *ReplaceTextList)
            if (!entry.first.isEmpty())
                text.replace(entry.first, entry.second, Qt::CaseInsensitive);
    return Translator ? Translator->getText(text, QString()) : text;
}

QString TqzForm::TranslateText(const QString &mit, const QString &defaultStr)
{
    // The translator alone, with no replacement pairs; without a translator the text is returned
    // as given.
    return Translator ? Translator->getText(mit, defaultStr) : mit;
}

void TqzForm::TranslateForm()
{
    setWindowTitle(ChangeText(windowTitle()));
    // Each object is handled by its first matching kind: title, labels, buttons, group boxes, tab
    // texts, actions and combo items. The combo's current index is set back after its items are
    // rewritten.
    for (QObject *o : findChildren<QObject *>()) {
        if (auto *label = qobject_cast<QLabel *>(o))
            label->setText(ChangeText(label->text()));
        else if (auto *button = qobject_cast<QAbstractButton *>(o))
            button->setText(ChangeText(button->text()));
        else if (auto *group = qobject_cast<QGroupBox *>(o))
            group->setTitle(ChangeText(group->title()));
        else if (auto *tabs = qobject_cast<QTabWidget *>(o)) {
            for (int i = 0; i < tabs->count(); ++i)
                tabs->setTabText(i, ChangeText(tabs->tabText(i)));
        } else if (auto *action = qobject_cast<QAction *>(o))
            action->setText(ChangeText(action->text()));
        else if (auto *combo = qobject_cast<QComboBox *>(o)) {
            const int index = combo->currentIndex();
            for (int i = 0; i < combo->count(); ++i)
                combo->setItemText(i, ChangeText(combo->itemText(i)));
            if (index != -1)
                combo->setCurrentIndex(index);
        }
    }
}

// ---- menus ---------------------------------------------------------------------------------

namespace {
QList<QAction *> VisibleItems(const QList<QAction *> &actions)
{
    // Positions are counted over visible, non-separator items only; BuildPath and ReplayMenuCm
    // both count this way, so their indices agree.
    QList<QAction *> items;
    for (QAction *a : actions)
        if (a->isVisible() && !a->isSeparator())
            items.append(a);
    return items;
}

bool BuildPath(const QList<QAction *> &actions, int id, const char *idProperty, QString &path)
{
    const QList<QAction *> items = VisibleItems(actions);
    for (qsizetype i = 0; i < items.size(); ++i) {
        // Each level adds two decimal digits of the item's position, so the third top item
        // followed by the second item of its menu gives "0201".
        const QString group = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
        if (items[i]->property(idProperty).toInt() == id) {
            path = group;
            return true;
        }
        if (QMenu *sub = items[i]->menu()) {
            QString rest;
            if (BuildPath(sub->actions(), id, idProperty, rest)) {
                path = group + rest;
                return true;
            }
        }
    }
    return false;
}

QString StripAmpersands(QString caption)
{
    return caption.remove(QLatin1Char('&'));
}

bool CaptionPath(const QList<QAction *> &actions, int id, const char *idProperty, QString &path)
{
    // Unlike BuildPath, hidden items and separators are walked too. Captions lose their ampersands
    // and are quoted and joined with " / ".
    for (QAction *a : actions) {
        const QString quoted = QLatin1Char('"') + StripAmpersands(a->text()) + QLatin1Char('"');
        if (a->property(idProperty).toInt() == id) {
            path = quoted;
            return true;
        }
        if (QMenu *sub = a->menu()) {
            QString rest;
            if (CaptionPath(sub->actions(), id, idProperty, rest)) {
                path = quoted + QStringLiteral(" / ") + rest;
                return true;
            }
        }
    }
    return false;
}

QAction *FindByName(const QList<QAction *> &actions, const QString &name)
{
    // Depth-first through submenus; names compare with case.
    for (QAction *a : actions) {
        if (a->objectName() == name)
            return a;
        if (a->menu())
            if (QAction *found = FindByName(a->menu()->actions(), name))
                return found;
    }
    return nullptr;
}
} // namespace

void TqzForm::setMainMenu(QMenuBar *menu)
{
    fMainMenu = menu;
    if (!menu)
        return;
    menu->setParent(this);
    if (layout())
        layout()->setMenuBar(menu);
    // Every action, separators and hidden items included, is numbered depth-first from 1. With
    // File holding Open and Save, followed by Edit, the ids are File=1, Open=2, Save=3, Edit=4.
    int nextId = 1;
    std::function<void(QMenu *)> wire = [&](QMenu *m) {
        connect(m, &QMenu::hovered, this, &TqzForm::MenuHovered);
        for (QAction *a : m->actions()) {
            a->setProperty(CommandIdProperty, nextId++);
            if (a->menu())
                wire(a->menu());
        }
    };
    for (QAction *a : menu->actions()) {
        a->setProperty(CommandIdProperty, nextId++);
        if (a->menu())
            wire(a->menu());
    }
    // The bar's triggered signal also covers actions of its menus, so every click reaches
    // MenuTriggered.
    connect(menu, &QMenuBar::hovered, this, &TqzForm::MenuHovered);
    connect(menu, &QMenuBar::triggered, this, &TqzForm::MenuTriggered);
}

int TqzForm::CommandIdOf(QAction *action) const
{
    // 0 for a null action or one setMainMenu did not number.
    return action ? action->property(CommandIdProperty).toInt() : 0;
}

QString TqzForm::GetLastMenuClicked() const
{
    QString path;
    if (!fMainMenu || FLastSelectedMenuCm == 0)
        return path;
    CaptionPath(fMainMenu->actions(), FLastSelectedMenuCm, CommandIdProperty, path);
    return path;
}

QString TqzForm::MenuPath(int commandId) const
{
    QString path;
    if (fMainMenu)
        BuildPath(fMainMenu->actions(), commandId, CommandIdProperty, path);
    // Cut to 255 characters, which allows at most 127 levels.
    return path.left(255);
}

void TqzForm::MenuHovered(QAction *action)
{
    GuardEvent(
        [&] {
            // A null action clears the status tip.
            if (!action) {
                setStatusTip(QString());
                return;
            }
            FLastSelectedMenuCm = CommandIdOf(action);
            fLastSelectedMenu = GetLastMenuClicked();
            const QString hint = action->statusTip();
            // Only the text after the first '|' is used, so "Open|Opens a file" shows "Opens a
            // file".
            setStatusTip(hint.contains(QLatin1Char('|')) ? hint.section(QLatin1Char('|'), 1) : hint);
            if (FuseMenuitemhint && FmenuitemHintObj)
                FmenuitemHintObj->DoActivateHint(action);
        },
        this);
}

void TqzForm::MenuTriggered(QAction *action)
{
    GuardEvent(
        [&] {
            FLastSelectedMenuCm = CommandIdOf(action);
            // Exceptions from the listener and from OnAfterMenuClick are swallowed, so the replay
            // is still queued.
            try {
                if (ActivationListenerEnabled && ActivationListener)
                    ActivationListener->callMenureplay(action);
            } catch (...) {
            }
            try {
                if (OnAfterMenuClick)
                    OnAfterMenuClick(action);
            } catch (...) {
            }
            if (OnBeforeMenureplay)
                OnBeforeMenureplay(this);
            // The menu closes first; the replay opens it again.
            QMetaObject::invokeMethod(this, [this] { RePlayMenu(); }, Qt::QueuedConnection);
        },
        this);
}

void TqzForm::ReplayMenuCm(int mnCm)
{
    // The destructor runs OnAfterMenureplay on every way out, including the early returns.
    struct TAfter
    {
        TqzForm *form;
        ~TAfter()
        {
            if (form->OnAfterMenureplay)
                form->OnAfterMenureplay(form);
        }
    } after{this};
    if (!AllowMenuReplay || !fMainMenu)
        return;
    const QString path = MenuPath(mnCm);
    if (path.isEmpty())
        return;
    QList<QAction *> items = VisibleItems(fMainMenu->actions());
    // The first two digits select the bar item; each next pair selects an item in the menu opened
    // so far. A submenu pops up beside its item until the last pair or a missing item is reached.
    QAction *top = items.value(path.left(2).toInt());
    if (!top)
        return;
    fMainMenu->setActiveAction(top);
    QMenu *menu = top->menu();
    for (qsizetype i = 2; menu && i + 1 < path.size() + 1; i += 2) {
        QAction *item = VisibleItems(menu->actions()).value(path.mid(i, 2).toInt());
        if (!item)
            break;
        menu->setActiveAction(item);
        if (i + 2 < path.size() && item->menu()) {
            item->menu()->popup(menu->mapToGlobal(menu->actionGeometry(item).topRight()));
            menu = item->menu();
        } else {
            break;
        }
    }
}

QAction *TqzForm::FindMenuItemByName(QMenu *searchInsideMenu, const QString &name)
{
    return searchInsideMenu ? FindByName(searchInsideMenu->actions(), name) : nullptr;
}

QAction *TqzForm::FindMenuItemByName(QMenuBar *searchInsideMenu, const QString &name)
{
    return searchInsideMenu ? FindByName(searchInsideMenu->actions(), name) : nullptr;
}

void TqzForm::setUseMenuitemhint(bool value)
{
    FuseMenuitemhint = value;
    // The hint object is made once, on the first enable, with the form as parent; it is kept when
    // hints are turned off.
    if (value && !FmenuitemHintObj)
        FmenuitemHintObj = new TMenuItemHint(this);
}

// ---- scaling and positioning ---------------------------------------------------------------

void TqzForm::SetNeedScaleOncreateScaleConstants()
{
    // Records unscaled and scaled sizes from the current screen ratios. With a ratio of 1.25, and
    // ratios 1 and 2 of 5 and 4, a 400×300 form gets a scaled size of 500×375 and an item height
    // of MulDiv(16, 5, 4) = 20.
    FnonScaledScreenRatio = GetScreenRatio();
    FnonScaledScreenRatio1 = GetScreenRatio1();
    FnonScaledScreenRatio2 = GetScreenRatio2();
    FnonScaledFormWidth = width();
    FnonScaledFormHeight = height();
    FscaledFormWidth = RoundHalfEven(FnonScaledScreenRatio * width());
    FscaledFormHeight = RoundHalfEven(FnonScaledScreenRatio * height());
    FchangeScale_WidthRatio = double(FnonScaledScreenRatio1) / FnonScaledScreenRatio2;
    FnonScaledItemHeight = 16;
    FscaledItemHeight = MulDiv(16, FnonScaledScreenRatio1, FnonScaledScreenRatio2);
    FchangeScale_ItemHeight = FscaledItemHeight;
    FchangeScale_ScreenRatio1 = FnonScaledScreenRatio1;
    FchangeScale_ScreenRatio2 = FnonScaledScreenRatio2;
}

void TqzForm::SetScreenRatioToMonitor(int monitor)
{
    // Recomputes the scaled values for one monitor while keeping the recorded unscaled sizes; no
    // rescale happens here.
    FnonScaledScreenRatio = GetMonitorScreenRatio(monitor);
    FnonScaledScreenRatio1 = GetMonitorScreenRatio1(monitor);
    FnonScaledScreenRatio2 = GetMonitorScreenRatio2(monitor);
    FscaledFormWidth = RoundHalfEven(width() * FnonScaledScreenRatio);
    FscaledFormHeight = RoundHalfEven(height() * FnonScaledScreenRatio);
    FchangeScale_WidthRatio = double(FnonScaledScreenRatio1) / FnonScaledScreenRatio2;
    FscaledItemHeight = MulDiv(FnonScaledItemHeight, FnonScaledScreenRatio1, FnonScaledScreenRatio2);
}

bool TqzForm::NeedScale() const
{
    return FNeedScale && NeedScaleEnabled;
}

void TqzForm::setNeedScale(bool value)
{
    // The flag is always stored. A rescale happens only after DoCreate has begun and when the
    // value differs from the one last applied.
    FNeedScale = value;
    if (!docreatestarted || value == lastNeedscaleState)
        return;
    lastNeedscaleState = value;
    // True scales up by ratio1/ratio2 to the scaled sizes. False swaps the current ratios to scale
    // back down to the unscaled sizes.
    if (value)
        Rescale(FnonScaledScreenRatio1, FnonScaledScreenRatio2, FscaledItemHeight, FnonScaledScreenRatio,
                FscaledFormWidth, FscaledFormHeight);
    else
        Rescale(GetScreenRatio2(), GetScreenRatio1(), FnonScaledItemHeight, GetScreenRatio(), FnonScaledFormWidth,
                FnonScaledFormHeight);
}

int TqzForm::RealLength(int ol) const
{
    // Reads FNeedScale directly, so NeedScaleEnabled is not consulted: with a ratio of 1.5 a
    // length of 10 becomes 15.
    return FNeedScale ? RoundHalfEven(GetScreenRatio() * ol) : ol;
}

namespace {
// Scales geometry where no layout manages it, fonts and fixed sizes.
void ScaleBy(QWidget *w, int m, int d, bool isWindow)
{
    auto scale = [m, d](int v) { return MulDiv(v, m, d); };
    QFont f = w->font();
    // Only fonts set explicitly, and the window's own font, are scaled, because other widgets
    // inherit a scaled font. Point sizes scale by the fraction and pixel sizes through MulDiv.
    if (w->testAttribute(Qt::WA_SetFont) || isWindow) {
        if (f.pointSizeF() > 0)
            f.setPointSizeF(f.pointSizeF() * m / d);
        else if (f.pixelSize() > 0)
            f.setPixelSize(scale(f.pixelSize()));
        w->setFont(f);
    }
    const bool managed = w->parentWidget() && w->parentWidget()->layout();
    // Only widgets whose parent has no layout are moved and resized; the window itself is only
    // resized.
    if (!isWindow && !managed)
        w->setGeometry(scale(w->x()), scale(w->y()), scale(w->width()), scale(w->height()));
    if (isWindow)
        w->resize(scale(w->width()), scale(w->height()));
    for (QObject *o : w->children())
        if (auto *child = qobject_cast<QWidget *>(o); child && !child->isWindow())
            ScaleBy(child, m, d, false);
}
} // namespace

void TqzForm::Rescale(int m, int d, int itemHeight, double screenRatio, int formWidth, int formHeight)
{
    if (OnBeforeChangeScale)
        OnBeforeChangeScale(this);
    // Column widths of tree headers are recorded before scaling and set again afterwards.
    QList<std::pair<QHeaderView *, QList<int>>> columns;
    for (QTreeWidget *view : findChildren<QTreeWidget *>()) {
        QList<int> widths;
        for (int i = 0; i < view->header()->count(); ++i)
            widths << view->header()->sectionSize(i);
        columns.append({view->header(), widths});
    }
    FchangeScale_ItemHeight = itemHeight;
    FchangeScale_ScreenRatio1 = m;
    FchangeScale_ScreenRatio2 = d;
    // Widgets and fonts are scaled only when the ratio is above 1.
    if (screenRatio > 1.0)
        ScaleBy(this, m, d, true);
    if (AutoScroll)
        resize(formWidth, formHeight);
    for (QListWidget *list : findChildren<QListWidget *>())
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setSizeHint(QSize(std::max(0, list->item(i)->sizeHint().width()), FchangeScale_ItemHeight));
    // Widths are multiplied by the width ratio when scaling is on and divided when it is off: with
    // a ratio of 1.25 a 100 px column becomes 125 and later goes back to 100.
    for (const auto &[header, widths] : columns)
        for (int i = 0; i < widths.size(); ++i)
            header->resizeSection(i, FNeedScale ? RoundHalfEven(widths[i] * FchangeScale_WidthRatio)
                                                : RoundHalfEven(widths[i] / FchangeScale_WidthRatio));
    if (OnAfterChangeScale)
        OnAfterChangeScale(this);
}

void TqzForm::FirstActivation()
{
    // Cleared first, so every later activation or delayed show call skips this.
    lfirstactivate = false;
    if (FormPositionMode == 2) {
        // In position mode 2 the main form restores its saved bounds unless
        // SkipMainFormBoundsRestore is set. It records its width and left edge as the limits for
        // other forms.
        if (PositionMainForm == this) {
            MainFormWidthLimit = width();
            if (!SkipMainFormBoundsRestore) {
                // Left and Top are the window's outer position, as move() takes them.
                move(SavedMainFormLeft, SavedMainFormTop);
                resize(SavedMainFormWidth, SavedMainFormHeight);
                MainFormWidthLimit = width();
                MainFormLeftLimit = x();
            }
        } else {
            // Other forms go to their remembered offset below their owner, with the main form
            // standing in for the substitute owner. They are pushed right of the main form's left
            // edge and narrowed to its width.
            TqzForm *owner = FindOwnerQzForm(parent());
            if (owner && owner == PositionSubstituteOwner)
                owner = PositionMainForm;
            if (owner && ForiginaltopBeforeCenter > -999999)
                move(x(), owner->y() + ForiginaltopBeforeCenter);
            if (MainFormLeftLimit > -999999 && x() < MainFormLeftLimit)
                move(MainFormLeftLimit, y());
            if (width() > MainFormWidthLimit)
                resize(MainFormWidthLimit, height());
        }
    }
    FitToWorkArea();
}

void TqzForm::CenterOnScreen()
{
    const QScreen *where = screen();
    if (!where)
        return;
    const QRect area = where->availableGeometry();
    // Frame geometry is used, so the title bar counts in the centring. A frame 1000 px high on an
    // 800 px work area starting at 0 gets top max(-100, 0) = 0.
    QRect frame = frameGeometry();
    frame.moveCenter(area.center());
    // A form larger than the work area keeps its title bar on the screen.
    move(std::max(frame.left(), area.left()), std::max(frame.top(), area.top()));
}

void TqzForm::FitToWorkArea()
{
    // Acts only in position mode 1 or 2 with scaling needed and a zoom factor other than 1, and
    // only when the form is larger than the work area.
    if (!((FormPositionMode == 1 || FormPositionMode == 2) && NeedScale() && ScreenZoomFactor != 1.0))
        return;
    const QRect area = ScreenMetrics().workArea;
    if (area.width() >= width() && area.height() >= height())
        return;
    // The main form, whose name is built from the program year, is never wrapped.
    if (AppVersion && objectName() == QStringLiteral("quenlor") + QString::number(AppVersion->CoProgYear()) + QStringLiteral("mainform"))
        return;
    QWidget *remembered = focusWidget();
    scrollbox = new QScrollArea(this);
    auto *content = new QWidget;
    // The content keeps the form's full size, so the children keep their positions and the scroll
    // area scrolls over them.
    content->resize(size());
    for (QObject *o : children()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (w && w != scrollbox && !w->isWindow())
        {
            w->setParent(content);
            // Per Qt, a reparented widget is hidden, so it is shown again.
            w->show();
        }
    }
    scrollbox->setWidget(content);
    scrollbox->setGeometry(rect());
    scrollbox->show();
    move(0, 0);
    // The move into the scroll area can shift the focus, so the control focused before gets it
    // back.
    if (remembered && remembered != focusWidget())
        secureSetFocus(remembered);
    // The form shrinks to fit the work area, and the scroll area is then refitted to the new size.
    resize(std::min(width(), area.width()), std::min(height(), area.height()));
    scrollbox->setGeometry(rect());
}

// ---- unit -----------------------------------------------------------------------------------

TqzForm *FindOwnerQzForm(QObject *component)
{
    // Walks the QObject parent chain starting with the component itself, so a form finds itself.
    for (QObject *o = component; o; o = o->parent())
        if (auto *form = qobject_cast<TqzForm *>(o))
            return form;
    return nullptr;
}

TqzForm *FindParentQzForm(QWidget *control)
{
    // The same as FindOwnerQzForm, but along widget parents.
    for (QWidget *w = control; w; w = w->parentWidget())
        if (auto *form = qobject_cast<TqzForm *>(w))
            return form;
    return nullptr;
}

void InitQzForm()
{
    if (!ReplaceTextList)
        ReplaceTextList = new QList<std::pair<QString, QString>>;
    SetKeyDispatchHook(&TqzKeyRouter::Route);
}

void DoneQzForm()
{
    // Removes the key hook and frees the replacement list. Forms still alive afterwards get no key
    // routing and no replacements.
    SetKeyDispatchHook(nullptr);
    delete ReplaceTextList;
    ReplaceTextList = nullptr;
}
