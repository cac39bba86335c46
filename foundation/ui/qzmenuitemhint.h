#pragma once
// The hint of a highlighted menu item in a small tool-tip window next to the
// mouse: shown once after the hint pause, hidden after the hide pause, both
// counted from the moment the item was highlighted.

#include <QLabel>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class QAction;

// The application's hint pauses (milliseconds).
extern int HintPause;
extern int HintHidePause;

class TMenuItemHint : public QLabel
{
    Q_OBJECT
public:
    explicit TMenuItemHint(QWidget *owner = nullptr);
    ~TMenuItemHint() override;

    void DoActivateHint(QAction *menuItem);
    void ShowMenuHint();
    void HideMenuHint();

    QTimer *showTimer;
    QTimer *hideTimer;
    QPointer<QAction> activeMenuItem;

    // CR LF, CR and LF become "|", runs of "|" collapse to one, then the text
    // splits at "|" (empty parts kept).
    static QStringList HintLines(const QString &hint);
    // The rectangle of the shown window for those lines at a mouse position.
    QRect HintRect(const QStringList &lines, const QPoint &mouse) const;
};
