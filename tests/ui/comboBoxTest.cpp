// The combo box: type-ahead by code and text, number shortcuts, moving on
// after a complete code, opening the list, the key buffer's limits and delay,
// the drop-down width, ids.

#include "tests/ui/uiTestSupport.h"

#include "foundation/ui/qzComboBox.h"
#include "foundation/ui/qzForm.h"
#include "foundation/ui/qzScreenScale.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Puts the combo box and a line edit named next on one form, so moving on after a complete code
// shows up as next having focus. TickCount is tied to the fixture's now counter, so the key
// buffer's delay depends only on how far a test advances now.
class ComboBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form = new TqzForm;
        auto *layout = new QVBoxLayout(form);
        combo = new TqzComboBox(form);
        combo->setObjectName(QStringLiteral("banks"));
        next = new QLineEdit(form);
        next->setObjectName(QStringLiteral("next"));
        layout->addWidget(combo);
        layout->addWidget(next);
        combo->TickCount = [this] { return now; };
        form->DoCreate();
        form->show();
        QApplication::setActiveWindow(form);
        // A fatal failure here skips the test body, which needs an active window for its key
        // events to reach the focused combo.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        combo->setFocus();
    }
    void TearDown() override
    {
        delete form;
        // Clears the screen metrics that DropDownWidth installs from a TScreenMetrics on that
        // test's stack.
        SetScreenMetrics(nullptr);
    }
    // Refills the list, sets the id length and leaves nothing selected, so each case starts from
    // the same state.
    void Items(const QStringList &items, qint16 idLength)
    {
        combo->clear();
        for (const QString &item : items)
            combo->qzItems().Add(item);
        combo->setIdLength(idLength);
        combo->setCurrentIndex(-1);
    }
    void Type(const QString &keys)
    {
        for (QChar c : keys) {
            // The key code is the upper-case character and the text is the character as typed; now
            // advances 100 ticks per key, so the keys of one call stay within the buffer's delay.
            QTest::sendKeyEvent(QTest::Click, KeyWindow(), Qt::Key(c.toUpper().unicode()), c, Qt::NoModifier);
            now += 100;
        }
        // The second pass handles events posted while the first was running.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // Where a typed key goes: the open list's window, else the form's.
    QWindow *KeyWindow() const
    {
        // An open list is its own top-level window, so keys sent to the form would not reach it.
        return combo->view()->isVisible() ? combo->view()->window()->windowHandle() : form->windowHandle();
    }
    void Press(Qt::Key key)
    {
        QTest::keyClick(KeyWindow(), key);
        ProcessEventsFor(20);
    }
    // Items with a two-digit, zero-padded code: Codes(12) gives "01 bank 01" to "12 bank 12", so
    // code i sits at index i - 1.
    QStringList Codes(int n)
    {
        QStringList items;
        for (int i = 1; i <= n; ++i)
            items << QStringLiteral("%1 bank %1").arg(i, 2, 10, QLatin1Char('0'));
        return items;
    }

    TqzForm *form = nullptr;
    TqzComboBox *combo = nullptr;
    QLineEdit *next = nullptr;
    quint64 now = 5000;
};

} // namespace

TEST_F(ComboBoxTest, TypedSequences)
{
    const QStringList oneChar = {QStringLiteral("1 MNB"), QStringLiteral("2 OTP"), QStringLiteral("3 ECB")};
    const QStringList names = {QStringLiteral("BUDAPEST"), QStringLiteral("CIB"), QStringLiteral("K&H"),
                               QStringLiteral("OTP"), QString::fromUtf8("ÓBUDA")};
    // Each row gives the items, the id length and the keys, then the expected index, buffer,
    // whether focus moved on and whether the list is open. With Codes(12), "12" selects index 11,
    // empties the buffer and moves on; "7" selects index 6, the item 07, and moves on. With
    // Codes(80), "7" selects index 69, the item 70, and waits.
    const struct
    {
        QStringList items;
        qint16 idLength;
        const char *typed;
        int index;
        const char *buffer;
        bool movedOn;
        bool listOpen;
    } cases[] = {
        {oneChar, 1, "2", 1, "", true, false},
        {Codes(12), 2, "1", 9, "1", false, false},    // the first whose code begins with 1: 10
        {Codes(12), 2, "12", 11, "", true, false},
        {Codes(12), 2, "7", 6, "7", true, false},     // 12 items: no second digit can follow
        {Codes(80), 2, "7", 69, "7", false, false},   // 70 begins with 7; a second digit may follow
        {names, 0, "ot", 3, "OT", false, false},      // not less than "OT"
        {names, 0, "c", 1, "C", false, false},
        {names, 0, "ó", 4, "Ó", false, false},
        {oneChar, 1, "z", -1, "Z", false, true},      // matches nothing: the list opens
    };
    for (const auto &c : cases) {
        Items(c.items, c.idLength);
        // Rows that move on leave focus in next, so it is put back on the combo first.
        combo->setFocus();
        QCoreApplication::processEvents();
        // A 5000-tick gap keeps the previous row's keys out of the new buffer.
        now += 5000;
        Type(QString::fromUtf8(c.typed));
        EXPECT_EQ(combo->currentIndex(), c.index) << c.typed;
        EXPECT_EQ(combo->keyBuffer(), QString::fromUtf8(c.buffer)) << c.typed;
        EXPECT_EQ(next->hasFocus(), c.movedOn) << c.typed;
        EXPECT_EQ(combo->view()->isVisible(), c.listOpen) << c.typed;
        // Closes the list opened by the last row, so KeyWindow points at the form again.
        combo->hidePopup();
    }
}

// "b" selects BETA, and exactly one activated signal reports index 1.
TEST_F(ComboBoxTest, SelectionIsReportedAndTypedTextNeverReachesTheBox)
{
    Items({QStringLiteral("ALFA"), QStringLiteral("BETA")}, 0);
    QSignalSpy activated(combo, &QComboBox::activated);
    Type(QStringLiteral("b"));
    EXPECT_EQ(combo->currentIndex(), 1);
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.first().first().toInt(), 1);
    // A non-search character empties the buffer.
    Type(QStringLiteral("*"));
    EXPECT_TRUE(combo->keyBuffer().isEmpty());
}

TEST_F(ComboBoxTest, BufferHoldsTenCharactersAndEmptiesAfterASecond)
{
    Items({QStringLiteral("AAAAAAAAAAAAAAA")}, 0);
    // Eleven keys 50 ticks apart: the eleventh finds ten characters already in the buffer and is
    // not kept.
    for (int i = 0; i < 11; ++i) {
        QTest::sendKeyEvent(QTest::Click, combo, Qt::Key_A, QStringLiteral("a"), Qt::NoModifier);
        now += 50;
    }
    EXPECT_EQ(combo->keyBuffer(), QStringLiteral("AAAAAAAAAA"));
    // With the earlier 50-tick step this leaves 1050 ticks after the last key, so the next "a"
    // starts a new buffer holding only "A".
    now += 1000;
    Type(QStringLiteral("a"));
    EXPECT_EQ(combo->keyBuffer(), QStringLiteral("A"));
    // Navigation keys empty it too.
    QTest::keyClick(combo, Qt::Key_Home);
    EXPECT_TRUE(combo->keyBuffer().isEmpty());
}

// F2 opens the list; a key typed into it moves both the current index and the highlighted row to
// GAMMA, and Return closes the list, keeps index 2 and moves focus to next.
TEST_F(ComboBoxTest, F2OpensAndTypingInTheOpenListSearchesAndEnterMovesOn)
{
    Items({QStringLiteral("ALFA"), QStringLiteral("BETA"), QStringLiteral("GAMMA")}, 0);
    QTest::keyClick(combo, Qt::Key_F2);
    ASSERT_TRUE(combo->view()->isVisible());
    Type(QStringLiteral("g"));
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_EQ(combo->view()->currentIndex().row(), 2);
    QTest::keyClick(combo->view(), Qt::Key_Return);
    ProcessEventsFor(20);
    EXPECT_FALSE(combo->view()->isVisible());
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_TRUE(next->hasFocus());
}

TEST_F(ComboBoxTest, DropDownWidth)
{
    TScreenMetrics m;
    m.workArea = QRect(0, 0, 1920, 1040);
    m.screenWidth = 1920;
    m.screenHeight = 1080;
    SetScreenMetrics(&m);
    Items({QStringLiteral("1"), QStringLiteral("Országos Takarékpénztár és Kereskedelmi Bank Nyrt. árfolyamai")}, 0);
    combo->showPopup();
    // With a multiplier of 0 the width is the widest item's text plus 20 pixels.
    const int widest = combo->fontMetrics().horizontalAdvance(combo->itemText(1)) + 20;
    EXPECT_EQ(combo->lastDroppedWidth(), widest);
    combo->hidePopup();
    combo->dropDownWidthMultiplier = 30;
    combo->showPopup();
    EXPECT_EQ(combo->lastDroppedWidth(), 61); // Trunc(1920 / 800) * 30 + 1
    combo->hidePopup();
    combo->dropDownWidthMultiplier = 0;
    // A box near the right edge: no wider than from the screen's left edge to its right edge.
    const int x = combo->mapToGlobal(QPoint(0, 0)).x();
    // The work area now ends 10 pixels right of the box, so the width is capped at x plus the
    // box's width when the widest item is wider.
    m.workArea = QRect(0, 0, x + combo->width() + 10, 1040);
    SetScreenMetrics(&m);
    combo->showPopup();
    EXPECT_EQ(combo->lastDroppedWidth(), std::min(widest, x + combo->width()));
    combo->hidePopup();
}

TEST_F(ComboBoxTest, IdsAndLookUps)
{
    Items({QStringLiteral("01 OTP"), QStringLiteral("05 MKB"), QStringLiteral("KOD=Kódszám")}, 2);
    // With id length 2, lookups compare the first two characters: "05" finds index 1, "5" finds
    // nothing, and "kodok" and "ko" both match "KOD=Kódszám" regardless of case.
    EXPECT_EQ(combo->qzItems().IndexOf(QStringLiteral("05")), 1);
    EXPECT_EQ(combo->qzItems().IndexOf(QStringLiteral("5")), -1);
    EXPECT_EQ(combo->qzItems().IndexOf(QStringLiteral("kodok")), 2); // both cut to the id length
    EXPECT_EQ(combo->qzItems().IndexOf(QStringLiteral("ko")), 2);
    combo->setCurrentIndex(1);
    // For an item holding '=', the id is the text before it, "KOD", three characters though the id
    // length is 2.
    EXPECT_EQ(combo->getIdStr(), QStringLiteral("05"));
    combo->setCurrentIndex(2);
    EXPECT_EQ(combo->getIdStr(), QStringLiteral("KOD"));
    // With nothing selected, the id is empty and AsChar is a space; setAsChar with a space clears
    // the selection again.
    combo->setCurrentIndex(-1);
    EXPECT_EQ(combo->getIdStr(), QString());
    EXPECT_EQ(combo->AsChar(), QLatin1Char(' '));
    combo->setAsString(QStringLiteral("01"));
    EXPECT_EQ(combo->currentIndex(), 0);
    combo->setAsChar(QLatin1Char(' '));
    EXPECT_EQ(combo->currentIndex(), -1);
    Items({QStringLiteral("c"), QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("D")}, 0);
    // Sorting items 0 to 3 gives "AbcD", so letter case does not decide the order.
    combo->qzItems().gyorsanrendez(0, 3);
    EXPECT_EQ(combo->itemText(0) + combo->itemText(1) + combo->itemText(2) + combo->itemText(3), QStringLiteral("AbcD"));
    TqzComboBox::SetAllQzComboboxIdLengthToZero(form);
    EXPECT_EQ(combo->IdLength(), 0);
}

// The wizard's flow: a miss opens the list, typing searches it, arrows move the highlight, Esc
// closes only the list, F2 reopens it, Return picks and moves on, and F9 confirms the form.
TEST_F(ComboBoxTest, TheBankListByKeyAsTheWizardUsesIt)
{
    Items({QStringLiteral("10100 MNB"), QStringLiteral("11773 OTP"), QStringLiteral("10900 Citibank")}, 0);
    form->setBorderIcons(0); // no system menu: Esc never closes the form
    form->show();
    QApplication::setActiveWindow(form);
    combo->setFocus();
    QSignalSpy activated(combo, &QComboBox::activated);
    Type(QStringLiteral("x")); // after every item: nothing found, the list opens
    ASSERT_TRUE(combo->view()->isVisible());
    // A 5000-tick gap, so "11" starts a new buffer instead of following "X".
    now += 5000;
    Type(QStringLiteral("11"));
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(combo->view()->currentIndex().row(), 1);
    Press(Qt::Key_Down); // the open list keeps its arrows
    EXPECT_TRUE(combo->view()->isVisible());
    EXPECT_EQ(combo->view()->currentIndex().row(), 2);
    Press(Qt::Key_Escape); // closes the list only
    EXPECT_FALSE(combo->view()->isVisible());
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(combo->hasFocus());
    // Down only moved the highlight, and Esc did not commit it, so index 1 stays.
    EXPECT_EQ(combo->currentIndex(), 1);
    Press(Qt::Key_F2);
    ASSERT_TRUE(combo->view()->isVisible());
    Press(Qt::Key_Down);
    Press(Qt::Key_Return); // picks the highlighted item and moves on
    EXPECT_FALSE(combo->view()->isVisible());
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_TRUE(next->hasFocus());
    EXPECT_GE(activated.count(), 2);
    // Enter on the closed list moves on as well; F9 in the open list confirms the form.
    combo->setFocus();
    Press(Qt::Key_Return);
    EXPECT_TRUE(next->hasFocus());
    combo->setFocus();
    Press(Qt::Key_F2);
    ASSERT_TRUE(combo->view()->isVisible());
    Press(Qt::Key_F9);
    // F9 sets the form's modal result to 1 and hides the form.
    EXPECT_EQ(form->ModalResult(), 1);
    EXPECT_FALSE(form->isVisible());
}
