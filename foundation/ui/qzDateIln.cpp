/*
 * Implements the date edit: a masked line edit with a "..." button that opens a popup calendar.
 * The button's clicks and leave events and the calendar's picks and key events all route through
 * one shared TDTP object, which finds the edit again from the sender. While the calendar is open,
 * the edit's OnEnter and OnExit handlers are parked in TDTP, so focus moving between the edit and
 * the calendar does not fire them. They are handed back when the calendar closes, either by a pick
 * or by Escape.
 */
#include "foundation/ui/qzDateIln.h"

#include "platform/gui/guiApplication.h"
#include "platform/rtl/rtlFormat.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

TDTP *DateEditHandlers()
{
    // One handler object serves every date edit.
    static TDTP handlers;
    return &handlers;
}

// ---- the edit --------------------------------------------------------------------------

TqzDateEdit::TqzDateEdit(QWidget *parent) : QLineEdit(parent), fButton(new QPushButton(QStringLiteral("..."), this))
{
    // The mask takes four, two and two digits separated by dots, with blanks filling the empty
    // positions.
    setInputMask(QStringLiteral("9999.99.99; "));
    fButton->setProperty("Tag", DateEditButtonTag);
    fButton->setFocusPolicy(Qt::NoFocus);
    fButton->setCursor(Qt::ArrowCursor);
    // The right margin of 22 leaves room for the button that resizeEvent places there.
    setTextMargins(0, 0, 22, 0);
    connect(fButton, &QPushButton::clicked, this, [this] {
        GuardEvent([this] { DateEditHandlers()->ButtonClick(fButton); }, this);
    });
    fButton->installEventFilter(this);
}

void TqzDateEdit::SetEditDate(TDateTime date)
{
    fDate = date;
    // A date of 0 means no date and shows as empty text.
    setText(date == 0 ? QString() : FormatDateTime(QStringLiteral("yyyy.mm.dd"), date));
}

void TqzDateEdit::OpenCalendar()
{
    if (!fCalendar) {
        fCalendar = new QCalendarWidget(this);
        fCalendar->setWindowFlags(Qt::Popup);
        connect(fCalendar, &QCalendarWidget::activated, this, [this] {
            GuardEvent([this] { DateEditHandlers()->OnCloseUp(fCalendar); }, this);
        });
        connect(fCalendar, &QCalendarWidget::clicked, this, [this] {
            GuardEvent([this] { DateEditHandlers()->OnCloseUp(fCalendar); }, this);
        });
        fCalendar->installEventFilter(this);
        // The filter also sits on the calendar's inner widgets, so keys reaching any of them go to
        // OnKeyDown.
        for (QWidget *w : fCalendar->findChildren<QWidget *>())
            w->installEventFilter(this);
    }
    TDTP *dtp = DateEditHandlers();
    // The edit's handlers move to the shared object and are cleared here, so focus leaving for the
    // calendar fires no OnExit.
    dtp->OnExit = std::move(OnExit);
    dtp->OnEnter = std::move(OnEnter);
    OnExit = nullptr;
    OnEnter = nullptr;
    // The calendar opens on the edit's date, or on today when it has none, just below the edit.
    fCalendar->setSelectedDate(fDate != 0 ? DateTimeToQDate(fDate) : DateTimeToQDate(Date()));
    fCalendar->move(mapToGlobal(QPoint(0, height())));
    fCalendar->show();
    fCalendar->setFocus();
}

void TqzDateEdit::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_F2) {
        GuardEvent([this] { OpenCalendar(); }, this);
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void TqzDateEdit::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    if (OnEnter)
        GuardEvent([this] { OnEnter(); }, this);
}

void TqzDateEdit::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    if (OnExit)
        GuardEvent([this] { OnExit(); }, this);
}

void TqzDateEdit::resizeEvent(QResizeEvent *e)
{
    QLineEdit::resizeEvent(e);
    fButton->setGeometry(width() - 22, 1, 21, height() - 2);
}

bool TqzDateEdit::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == fButton && e->type() == QEvent::Leave)
        GuardEvent([this] { DateEditHandlers()->ButtonMouseLeave(fButton); }, this);
    if (fCalendar && e->type() == QEvent::KeyPress
        && (watched == fCalendar || fCalendar->isAncestorOf(qobject_cast<QWidget *>(watched)))) {
        auto *k = static_cast<QKeyEvent *>(e);
        quint16 key = VkFromQtKey(k->key());
        GuardEvent([&] { DateEditHandlers()->OnKeyDown(fCalendar, key, ShiftStateOf(k->modifiers())); }, this);
        // OnKeyDown sets key to 0 for Escape, and the event is then swallowed.
        if (key == 0)
            return true;
    }
    return QLineEdit::eventFilter(watched, e);
}

// ---- the handlers ------------------------------------------------------------------------

TqzDateEdit *TDTP::EditOfCalendar(QObject *sender)
{
    // The calendar's parent is the edit, as OpenCalendar creates it.
    return qobject_cast<QCalendarWidget *>(sender) ? qobject_cast<TqzDateEdit *>(sender->parent()) : nullptr;
}

TqzDateEdit *TDTP::EditOfButton(QObject *sender)
{
    auto *button = qobject_cast<QPushButton *>(sender);
    // The Tag tells a date edit's button apart from other push buttons.
    if (!button || button->property("Tag").toUInt() != DateEditButtonTag)
        return nullptr;
    return qobject_cast<TqzDateEdit *>(button->parent());
}

void TDTP::RestoreHandlers(TqzDateEdit *edit)
{
    edit->OnExit = std::move(OnExit);
    edit->OnEnter = std::move(OnEnter);
    OnExit = nullptr;
    OnEnter = nullptr;
}

void TDTP::OnChange(QObject *) {}

void TDTP::OnCloseUp(QObject *sender)
{
    TqzDateEdit *edit = EditOfCalendar(sender);
    if (!edit)
        return;
    auto *calendar = static_cast<QCalendarWidget *>(sender);
    const TDateTime picked = QDateToDateTime(calendar->selectedDate());
    // Only the date part of the edit's value is compared.
    const bool changed = DateOf(edit->EditDate()) != picked;
    if (changed)
        edit->SetEditDate(picked);
    calendar->hide();
    edit->setFocus(Qt::PopupFocusReason);
    RestoreHandlers(edit);
    // A new date moves on to the next field.
    if (changed)
        QTimer::singleShot(0, edit, [edit] {
            // A synthetic Tab, sent after the current event is done, moves focus to the next
            // field.
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QCoreApplication::sendEvent(edit, &tab);
        });
}

void TDTP::OnKeyDown(QObject *sender, quint16 &key, TShiftState)
{
    if (key != VK_ESCAPE)
        return;
    TqzDateEdit *edit = EditOfCalendar(sender);
    if (!edit)
        return;
    static_cast<QWidget *>(sender)->hide();
    edit->setFocus(Qt::PopupFocusReason);
    RestoreHandlers(edit);
    // Key 0 tells eventFilter to swallow the Escape.
    key = 0;
}

void TDTP::ButtonMouseLeave(QObject *sender)
{
    if (TqzDateEdit *edit = EditOfButton(sender)) {
        QEvent leave(QEvent::Leave);
        // The button's leave is forwarded to the edit as its own leave.
        QCoreApplication::sendEvent(edit, &leave);
    }
}

void TDTP::ButtonClick(QObject *sender)
{
    if (TqzDateEdit *edit = EditOfButton(sender)) {
        QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
        // A button click acts like F2 on the edit, which opens the calendar.
        QCoreApplication::sendEvent(edit, &f2);
    }
}
