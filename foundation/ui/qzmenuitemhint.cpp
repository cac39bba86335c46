/*
 * Shows the status tip of a highlighted menu item in a tool-tip label near the mouse.
 * DoActivateHint hides any shown hint, remembers the item and starts both single-shot timers
 * together. The show timer calls ShowMenuHint, which splits the tip into lines, sizes the label
 * and shows it. The hide timer calls HideMenuHint.
 */
#include "foundation/ui/qzmenuitemhint.h"

#include <QAction>
#include <QCursor>
#include <QFontMetrics>

// Each hint object reads the pauses once, when it is constructed.
int HintPause = 500;
int HintHidePause = 2500;

TMenuItemHint::TMenuItemHint(QWidget *owner)
    : QLabel(owner, Qt::ToolTip), showTimer(new QTimer(this)), hideTimer(new QTimer(this))
{
    showTimer->setSingleShot(true);
    hideTimer->setSingleShot(true);
    showTimer->setInterval(HintPause);
    hideTimer->setInterval(HintHidePause);
    connect(showTimer, &QTimer::timeout, this, &TMenuItemHint::ShowMenuHint);
    connect(hideTimer, &QTimer::timeout, this, &TMenuItemHint::HideMenuHint);
}

TMenuItemHint::~TMenuItemHint()
{
    showTimer->stop();
    hideTimer->stop();
}

void TMenuItemHint::DoActivateHint(QAction *menuItem)
{
    HideMenuHint();
    // An item without a status tip clears the remembered item, so a show timer still running does
    // nothing.
    if (menuItem && !menuItem->statusTip().isEmpty()) {
        // The QPointer becomes null if the action is destroyed, and ShowMenuHint then returns
        // early.
        activeMenuItem = menuItem;
        showTimer->start();
        hideTimer->start();
    } else {
        activeMenuItem = nullptr;
    }
}

QStringList TMenuItemHint::HintLines(const QString &hint)
{
    QString text = hint;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("|"));
    text.replace(QLatin1Char('\r'), QLatin1Char('|'));
    text.replace(QLatin1Char('\n'), QLatin1Char('|'));
    // "a\r\n\r\nb" becomes "a||b", then "a|b", then the lines "a" and "b"; a leading line break
    // still leaves an empty first line.
    while (text.contains(QStringLiteral("||")))
        text.replace(text.indexOf(QStringLiteral("||")), 2, QStringLiteral("|"));
    return text.split(QLatin1Char('|'));
}

QRect TMenuItemHint::HintRect(const QStringList &lines, const QPoint &mouse) const
{
    const QFontMetrics fm(font());
    int width = 0;
    for (const QString &line : lines)
        width = std::max(width, fm.horizontalAdvance(line));
    // One font height per line. The window is 8 pixels wider and 2 taller than the text, and sits
    // 20 pixels below the mouse.
    const int height = fm.height() * int(lines.size());
    const QPoint topLeft(mouse.x(), mouse.y() + 20);
    return QRect(topLeft, QSize(width + 8, height + 2));
}

void TMenuItemHint::ShowMenuHint()
{
    if (!activeMenuItem)
        return;
    const QStringList lines = HintLines(activeMenuItem->statusTip());
    // Joined with line feeds so the label shows one tip line per row.
    setText(lines.join(QLatin1Char('\n')));
    setGeometry(HintRect(lines, QCursor::pos()));
    show();
}

void TMenuItemHint::HideMenuHint()
{
    hide();
    hideTimer->stop();
}
