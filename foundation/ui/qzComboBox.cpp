/*
 * Implements the combo box's type-ahead. Keys from the box or its open list go through TypeChar
 * into the key buffer, Search turns the buffer into decisions (index, move on, open list), and
 * SearchInItems carries those decisions out. TqzComboBoxStrings works directly on the combo box's
 * own items, matching and sorting them by case-insensitive comparison over a fixed-width id. The
 * key buffer, the last key time and FNeedBufferClear are the state shared between key events.
 * Moving on and opening the list are deferred with zero-delay timers, so they run after the
 * current key is done.
 */
#include "foundation/ui/qzComboBox.h"

#include "foundation/ui/qzScreenScale.h"
#include "platform/gui/guiApplication.h"

#include <QAbstractItemView>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QKeyEvent>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>

namespace {

// These accented letters are accepted as search keys besides space, hyphen, digits and ASCII
// letters.
const QString AccentedSearchKeys = QString::fromUtf8("äÄßáÁéÉíÍóÓöÖőŐúÚüÜűŰ");

bool IsSearchKey(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('-') || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
           || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
           || AccentedSearchKeys.contains(c);
}

// Accented letters fold too: a typed "á" finds an item beginning with "Á".
int CompareFolded(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive);
}

quint64 MonotonicMs()
{
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    // FqzLastTime starts at 0, so with this offset the first typed key always lies over a second
    // after it and starts with an empty buffer.
    return quint64(timer.elapsed()) + 1000000; // never near 0
}

} // namespace

// ---- item list ---------------------------------------------------------------------

int TqzComboBoxStrings::Add(const QString &s)
{
    fComboBox->addItem(s);
    // The new item is appended, so its index is the last one.
    return fComboBox->count() - 1;
}

void TqzComboBoxStrings::Insert(int index, const QString &s)
{
    fComboBox->insertItem(index, s);
}

int TqzComboBoxStrings::IndexOf(const QString &s) const
{
    if (FIdLength <= 0)
        return fComboBox->findText(s, Qt::MatchFixedString);
    // The id is the text cut or padded with blanks to FIdLength characters: with an id length of
    // 2, "A" becomes "A " and "ABC" becomes "AB".
    const auto id = [this](const QString &text) {
        return text.leftJustified(FIdLength, QLatin1Char(' '), true);
    };
    const QString wanted = id(s);
    for (int i = 0; i < fComboBox->count(); ++i)
        if (CompareFolded(id(fComboBox->itemText(i)), wanted) == 0)
            return fComboBox->findText(fComboBox->itemText(i), Qt::MatchFixedString);
    // When no id matches, the search falls back to an item with empty text, giving -1 when there
    // is none.
    return fComboBox->findText(QString(), Qt::MatchFixedString);
}

// A quicksort on the item texts around the middle item, swapping texts in place with setItemText.
void TqzComboBoxStrings::gyorsanrendez(int l, int r)
{
    if (l >= r)
        return;
    int i = l, j = r;
    const QString pivot = fComboBox->itemText((l + r) / 2);
    do {
        while (CompareFolded(fComboBox->itemText(i), pivot) < 0)
            ++i;
        while (CompareFolded(fComboBox->itemText(j), pivot) > 0)
            --j;
        if (i <= j) {
            const QString a = fComboBox->itemText(i);
            fComboBox->setItemText(i, fComboBox->itemText(j));
            fComboBox->setItemText(j, a);
            ++i;
            --j;
        }
    } while (i <= j);
    // After the partition, items l..j sort no later than the pivot and items i..r no earlier, so
    // both parts are sorted separately.
    gyorsanrendez(l, j);
    gyorsanrendez(i, r);
}

// ---- the combo box -------------------------------------------------------------------

TqzComboBox::TqzComboBox(QWidget *parent) : QComboBox(parent), TickCount(MonotonicMs)
{
    setEditable(false);
    setPlaceholderText(QString());
    view()->installEventFilter(this);
}

void TqzComboBox::SetComboText(const QString &value)
{
    if (value == currentText())
        return;
    setUpdatesEnabled(false);
    // An empty value clears the selection; otherwise IndexOf finds the item by id or text, and
    // when nothing matches the -1 it returns also clears the selection.
    setCurrentIndex(value.isEmpty() ? -1 : fItems.IndexOf(value));
    setUpdatesEnabled(true);
    update();
}

QChar TqzComboBox::AsChar() const
{
    const QString text = currentText();
    // An empty text reads as a blank.
    return text.isEmpty() ? QLatin1Char(' ') : text[0];
}

void TqzComboBox::setAsChar(QChar c)
{
    if (c != QChar(0) && c != QLatin1Char(' '))
        SetComboText(QString(c));
    else
        setCurrentIndex(-1);
}

void TqzComboBox::setAsString(const QString &value)
{
    if (!value.isEmpty())
        SetComboText(value);
    else
        setCurrentIndex(-1);
}

QString TqzComboBox::getIdStr() const
{
    if (!IsListStyle())
        return currentText();
    if (currentIndex() < 0)
        return QString();
    const QString item = itemText(currentIndex());
    const qsizetype eq = item.indexOf(QLatin1Char('='));
    if (eq >= 0)
        return item.left(eq);
    // Without '=', the id is the first IdLength characters, trimmed: with an id length of 2, "AB
    // Example" gives "AB". A negative id length gives an empty id.
    return item.left(std::max<int>(0, IdLength())).trimmed();
}

TqzComboBox::TSearch TqzComboBox::Search(const QString &whatIn) const
{
    TSearch s;
    QString what = whatIn;
    // For two-character ids, an exact id match wins first; then a number from 10 to 99 picks an
    // item by position ("12" selects index 11); any other text drops its first character and
    // searches the rest.
    if (IdLength() == 2 && what.size() == 2) {
        const int i = fItems.IndexOf(what);
        if (i >= 0) {
            s.index = i;
            s.assigned = s.selected = true;
            return s;
        }
        const bool number = what[0] >= QLatin1Char('1') && what[0] <= QLatin1Char('9') && what[1].isDigit()
                            && what[1] <= QLatin1Char('9');
        const int n = number ? what.toInt() : 0;
        // Even after a number is assigned, the text search below still runs and takes over when it
        // finds a match. "12" with 11 items assigns no selection; with 5 items the number is too
        // large, and the search continues with "2".
        if (number && n - 1 <= count()) {
            // An index equal to the count selects nothing.
            s.index = n - 1 < count() ? n - 1 : -1;
            s.assigned = true;
            s.selected = s.index >= 0;
        } else {
            what = what.mid(1);
        }
    }
    int found = -1;
    for (int i = 0; i < count() && found < 0; ++i) {
        const QString item = itemText(i);
        // Without an id length, the first item that does not sort before what is chosen.
        if (IdLength() <= 0) {
            if (CompareFolded(item, what) >= 0)
                found = i;
        } else if (CompareFolded(item.left(what.size()), what.left(IdLength())) == 0) {
            found = i;
        }
    }
    if (found >= 0) {
        s.index = found;
        s.assigned = s.selected = true;
        return s;
    }
    if (what.size() == 1 && what[0] >= QLatin1Char('1') && what[0] <= QLatin1Char('9')) {
        const int d = what[0].digitValue();
        // A single digit d from 1 to 9 selects item d-1 by position, or nothing when there are too
        // few items.
        s.index = d - 1 < count() ? d - 1 : -1;
        s.assigned = true;
        s.selected = s.index >= 0;
        // For example, d = 3 with 15 items: 15 < 20, so the box moves on.
        if (IdLength() == 2 && count() < (d - 1) * 10)
            s.moveOn = true; // no second digit can follow
    }
    // When nothing is selected, including a position beyond the items, the list is opened.
    if (!s.selected)
        s.openList = true;
    return s;
}

bool TqzComboBox::SearchInItems(const QString &what)
{
    const TSearch s = Search(what);
    if (s.assigned)
        setCurrentIndex(s.index);
    if (s.moveOn)
        MoveOn();
    if (s.openList)
        QTimer::singleShot(0, this, [this] { showPopup(); });
    return s.selected;
}

bool TqzComboBox::SearchInItemsWithoutChanging(const QString &what) const
{
    return Search(what).selected;
}

void TqzComboBox::MoveOn()
{
    // After the current key is done, like a posted Tab.
    QTimer::singleShot(0, this, [this] {
        if (hasFocus())
            focusNextChild();
    });
}

void TqzComboBox::SetAllQzComboboxIdLengthToZero(QWidget *parent)
{
    if (!parent)
        return;
    for (QObject *o : parent->children()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (!w)
            continue;
        if (auto *combo = qobject_cast<TqzComboBox *>(w)) {
            // A combo box gets id length 0, and its own children are not searched.
            combo->setIdLength(0);
            continue;
        }
        // Panels, group boxes and tab pages are searched; other containers are not.
        const bool container = w->metaObject() == &QWidget::staticMetaObject || qobject_cast<QGroupBox *>(w)
                               || qobject_cast<QTabWidget *>(w) || qobject_cast<QTabWidget *>(w->parentWidget())
                               || (qobject_cast<QFrame *>(w) && !qobject_cast<QAbstractScrollArea *>(w));
        if (container)
            SetAllQzComboboxIdLengthToZero(w);
    }
}

bool TqzComboBox::needKeyPressEventHandling(QChar &key) const
{
    // Space and a full buffer are not handled. Otherwise the answer is whether the buffer plus the
    // upper-cased key would select an item, without changing the selection.
    if (key == QLatin1Char(' ') || FKeyBuffer.size() >= 10)
        return false;
    return SearchInItemsWithoutChanging(FKeyBuffer + key.toUpper());
}

bool TqzComboBox::doKeyPressEventHandling(QChar key)
{
    TypeChar(key);
    return true;
}

void TqzComboBox::showPopup()
{
    GuardEvent(
        [this] {
            if (!autoSetDropdownWidth)
                return;
            int w = width();
            const TScreenMetrics metrics = ScreenMetrics();
            if (dropDownWidthMultiplier != 0) {
                // The width grows in steps of 800 screen pixels: a 1600-pixel screen and a
                // multiplier of 100 give 201.
                w = (metrics.screenWidth / 800) * dropDownWidthMultiplier + 1;
            } else if (count() > 0) {
                int widest = 0;
                for (int i = 0; i < count(); ++i)
                    widest = std::max(widest, fontMetrics().horizontalAdvance(itemText(i)));
                w = widest + 20;
            }
            const int x = mapToGlobal(QPoint(0, 0)).x();
            const int b = width();
            const int area = metrics.workArea.width();
            // On a box nearer the left side, the list is limited to the room right of the box's
            // left edge; otherwise to the room left of its right edge. With a work area of 1000, x
            // of 100 and a box width of 200: 300 < 900, so the width is at most 900.
            if (x + b < area - x)
                w = std::min(w, area - x);
            else
                w = std::min(w, x + b);
            fLastDroppedWidth = w;
            view()->setMinimumWidth(w);
        },
        this);
    QComboBox::showPopup();
}

void TqzComboBox::keyPressEvent(QKeyEvent *e)
{
    GuardEvent(
        [&] {
            const QString text = e->text();
            const bool character = text.size() == 1 && text[0].isPrint();
            const int key = e->key();
            // Key stage: the platform's keys first (not its own type-ahead).
            if (key == Qt::Key_F2) {
                showPopup();
                return;
            }
            // Printable characters bypass QComboBox's handling, so its own type-ahead does not
            // compete with the key buffer.
            if (!character)
                QComboBox::keyPressEvent(e);
            // Navigation and editing keys empty the buffer while FNeedBufferClear is set.
            if (FNeedBufferClear
                && (key == Qt::Key_Backspace || key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return
                    || key == Qt::Key_Enter || key == Qt::Key_Escape || key == Qt::Key_Space || key == Qt::Key_PageUp
                    || key == Qt::Key_PageDown || key == Qt::Key_End || key == Qt::Key_Home || key == Qt::Key_Left
                    || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down || key == Qt::Key_Insert
                    || key == Qt::Key_Delete))
                FKeyBuffer.clear();
            // Text stage.
            if (character) {
                TypeChar(text[0]);
                e->accept();
            }
        },
        this);
}

void TqzComboBox::TypeChar(QChar c)
{
    if (IsListStyle()) {
        const quint64 now = TickCount();
        // In list style, a gap of 1000 ms or more since the last key starts a new search.
        if (now - FqzLastTime >= 1000)
            FKeyBuffer.clear();
        FqzLastTime = now;
    }
    // A key that is not a search key empties the buffer and does nothing else.
    if (!IsSearchKey(c)) {
        FKeyBuffer.clear();
        return;
    }
    // At 10 characters, further keys are ignored until the buffer empties.
    if (FKeyBuffer.size() >= 10)
        return;
    FKeyBuffer += c.toUpper();
    // An unmatched buffer keeps the typed key.
    if (!SearchInItems(FKeyBuffer))
        return;
    if (view()->isVisible()) {
        // FNeedBufferClear is off while the open list's highlight is moved to the selected item.
        FNeedBufferClear = false;
        view()->setCurrentIndex(model()->index(currentIndex(), modelColumn(), rootModelIndex()));
        FNeedBufferClear = true;
    }
    // The activation signals are emitted as if the user had picked the item.
    emit activated(currentIndex());
    emit textActivated(currentText());
    // A buffer as long as the id is a complete code, so it is emptied and focus moves on; with an
    // id length of 2, that happens after the second matching key.
    if (FKeyBuffer.size() == IdLength()) {
        FKeyBuffer.clear();
        MoveOn();
    }
}

bool TqzComboBox::eventFilter(QObject *watched, QEvent *e)
{
    // Enter in the open list picks the item (the list's own handling) and moves on.
    if (watched == view() && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        // Enter is not consumed, so the list still picks the item itself.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
            MoveOn();
        // Typing into the open list searches like typing into the box.
        const QString text = k->text();
        if (text.size() == 1 && text[0].isPrint()) {
            GuardEvent([&] { TypeChar(text[0]); }, this);
            // The character is consumed, so the open list does not also search on it.
            return true;
        }
    }
    return QComboBox::eventFilter(watched, e);
}
