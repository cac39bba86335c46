// The date edit's calendar keys and the handlers wired to the calendar and the
// drop-down button.

#include "tests/ui/uiTestSupport.h"

#include "foundation/ui/qzDateIln.h"
#include "foundation/ui/qzForm.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A date edit followed by a line edit named next. OnExit and OnEnter count their calls, and the
// counters are zeroed after the initial focus, so only the test body's events count.
class DateEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form = new TqzForm;
        auto *layout = new QVBoxLayout(form);
        edit = new TqzDateEdit(form);
        next = new QLineEdit(form);
        next->setObjectName(QStringLiteral("next"));
        layout->addWidget(edit);
        layout->addWidget(next);
        form->DoCreate();
        form->show();
        QApplication::setActiveWindow(form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        edit->SetEditDate(EncodeDate(2026, 3, 14));
        edit->OnExit = [this] { ++exits; };
        edit->OnEnter = [this] { ++enters; };
        edit->setFocus();
        QCoreApplication::processEvents();
        exits = enters = 0;
    }
    void TearDown() override { delete form; }
    void Key(int key)
    {
        // Keys go to whatever has focus, which is the calendar while it is open.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    TqzForm *form = nullptr;
    TqzDateEdit *edit = nullptr;
    QLineEdit *next = nullptr;
    int exits = 0, enters = 0;
};

} // namespace

TEST_F(DateEditTest, EscInTheCalendarKeepsTheValueAndRestoresTheHandlers)
{
    Key(Qt::Key_F2);
    ASSERT_TRUE(edit->calendar() && edit->calendar()->isVisible());
    // OnExit is empty while the calendar is open, so focus leaving the edit for the calendar fires
    // nothing.
    EXPECT_FALSE(edit->OnExit); // parked while the calendar is open
    Key(Qt::Key_Right);
    // Right moves the calendar one day on; Esc discards it, so the text keeps the 14th.
    Key(Qt::Key_Escape);
    EXPECT_FALSE(edit->calendar()->isVisible());
    EXPECT_EQ(edit->text(), QStringLiteral("2026.03.14"));
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(exits + enters, 0); // the trip to the calendar fired nothing
    // Once the calendar closes, OnExit is back, and leaving for next fires it exactly once.
    ASSERT_TRUE(edit->OnExit);
    next->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(exits, 1);
}

TEST_F(DateEditTest, PickingADateSetsItAndMovesOnTheSameDateStays)
{
    // Return on an unchanged date closes the calendar and keeps focus in the edit; a changed date
    // is written to the edit and focus moves on to next.
    Key(Qt::Key_F2);
    Key(Qt::Key_Return); // the same date
    EXPECT_FALSE(edit->calendar()->isVisible());
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->text(), QStringLiteral("2026.03.14"));
    EXPECT_TRUE(edit->OnExit);
    Key(Qt::Key_F2);
    Key(Qt::Key_Right);
    Key(Qt::Key_Return);
    ProcessEventsFor(20);
    EXPECT_EQ(edit->text(), QStringLiteral("2026.03.15"));
    EXPECT_EQ(edit->EditDate(), EncodeDate(2026, 3, 15));
    EXPECT_TRUE(next->hasFocus());
    EXPECT_EQ(exits, 1); // the edit's own exit, on moving on
}

TEST_F(DateEditTest, ButtonsAndTheEmptyDate)
{
    edit->dropDownButton()->click();
    ASSERT_TRUE(edit->calendar()->isVisible());
    Key(Qt::Key_Escape);
    // A button with another Tag is ignored by both handlers.
    QPushButton other(edit);
    other.setProperty("Tag", 1);
    DateEditHandlers()->ButtonClick(&other);
    DateEditHandlers()->ButtonMouseLeave(&other);
    // The click handler did not reopen the calendar that Esc had closed.
    EXPECT_FALSE(edit->calendar()->isVisible());
    // Date 0 is the empty date: the mask shows only its dots, and EditDate reads back 0.
    edit->SetEditDate(0);
    EXPECT_EQ(edit->displayText(), QStringLiteral("    .  .  "));
    EXPECT_EQ(edit->EditDate(), 0);
}
