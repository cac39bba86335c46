#pragma once
// The date edit with a pop-up calendar and the handler object TDTP that the
// calendar and the edit's drop-down button are wired to. While the calendar is
// open the edit's own exit and enter handlers are parked in TDTP, so that the
// focus moving to the calendar and back does not fire them.

#include "platform/gui/guiKeys.h"
#include "platform/rtl/rtlDateTime.h"

#include <QLineEdit>

#include <functional>

class QCalendarWidget;
class QPushButton;

// The Tag of a date edit's drop-down button.
constexpr quint32 DateEditButtonTag = 0xFED22A02u;

// A masked date edit ("YYYY.MM.DD"); F2 opens its calendar.
class TqzDateEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TqzDateEdit(QWidget *parent = nullptr);

    TDateTime EditDate() const { return fDate; }
    // Stores the date and shows it as "YYYY.MM.DD", or the empty mask for 0.
    void SetEditDate(TDateTime date);

    std::function<void()> OnExit;
    std::function<void()> OnEnter;

    QPushButton *dropDownButton() const { return fButton; }
    QCalendarWidget *calendar() const { return fCalendar; }
    void OpenCalendar();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    TDateTime fDate = 0;
    QPushButton *fButton;
    QCalendarWidget *fCalendar = nullptr;
};

class TDTP : public QObject
{
    Q_OBJECT
public:
    // The edit's handlers while its calendar is open.
    std::function<void()> OnExit;
    std::function<void()> OnEnter;

    void OnChange(QObject *sender);
    void OnCloseUp(QObject *sender);
    void OnKeyDown(QObject *sender, quint16 &key, TShiftState shift);
    void ButtonMouseLeave(QObject *sender);
    void ButtonClick(QObject *sender);

private:
    static TqzDateEdit *EditOfCalendar(QObject *sender);
    static TqzDateEdit *EditOfButton(QObject *sender);
    void RestoreHandlers(TqzDateEdit *edit);
};

// The unit's handler object.
TDTP *DateEditHandlers();
