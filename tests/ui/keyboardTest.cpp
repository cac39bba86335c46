// The keyboard convention of the base form, driven by real key events through
// the application on the offscreen platform.

#include "tests/ui/uiTestSupport.h"

#include "foundation/qzLoggedUser.h"
#include "foundation/ui/QzDialogs.h"
#include "platform/gui/guiApplication.h"
#include "foundation/ui/qzForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A form with one control of each kind the keyboard tests drive. Each control is named so that a
// case can find it with findChild, FocusChangeOrder can list it and Focused() can report it.
class TFixtureForm : public TqzForm
{
public:
    TFixtureForm()
    {
        setWindowTitle(QStringLiteral("Billentyűk"));
        // The layout takes the form as its parent, so it becomes the form's layout;
        // FocusOrderFollowsNamesAndSkipsDisabled later reaches it through form->layout().
        auto *layout = new QVBoxLayout(this);
        edit1 = Add<QLineEdit>("Edit1");
        edit2 = Add<QLineEdit>("Edit2");
        masked = Add<QLineEdit>("Masked");
        masked->setInputMask(QStringLiteral("9999.99.99"));
        memo = Add<QPlainTextEdit>("Memo1");
        combo = Add<QComboBox>("Combo1");
        combo->addItems({QStringLiteral("01 OTP"), QStringLiteral("02 K&H")});
        check = Add<QCheckBox>("Check1");
        list = Add<QTreeWidget>("List1");
        ok = Add<QPushButton>("OkButton");
        ok->setText(QStringLiteral("OK"));
        // Puts the created controls into the vertical layout so that they get sizes and places on
        // the shown form.
        for (QWidget *w : findChildren<QWidget *>())
            layout->addWidget(w);
    }
    // Makes a W owned by the form, so the form deletes it, and sets the object name the tests look
    // it up by.
    template <typename W>
    W *Add(const char *name)
    {
        auto *w = new W(this);
        w->setObjectName(QString::fromLatin1(name));
        return w;
    }
    // Non-owning pointers to the form's own children, valid only while the form lives.
    QLineEdit *edit1, *edit2, *masked;
    QPlainTextEdit *memo;
    QComboBox *combo;
    QCheckBox *check;
    QTreeWidget *list;
    QPushButton *ok;
};

// Each test gets a fresh form that is shown and active, and TearDown deletes it.
class KeyboardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form = TqzForm::create<TFixtureForm>();
        form->show();
        QApplication::setActiveWindow(form);
        // Keys sent through the window handle reach the form only while its window is active, so
        // the test stops here if activation never happens.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    }
    // The QPointer is null once the form is gone, so deleting it in TearDown does nothing if a
    // test already destroyed the form.
    void TearDown() override { delete form.data(); }

    // A key pressed on the focused control, then the queued moves.
    void Press(QWidget *focus, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString &text = QString())
    {
        // The focus is set and its events are processed before the key is sent; the assert makes
        // sure the key really lands on the intended control.
        focus->setFocus();
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), focus);
        // Through the window, as typed: the focused control gets it from there.
        if (text.isEmpty())
            QTest::keyClick(form->windowHandle(), Qt::Key(key), mods);
        else
            QTest::sendKeyEvent(QTest::Click, form->windowHandle(), Qt::Key(key), text, mods);
        // Two passes: events posted while the first pass runs, such as a queued focus move, are
        // delivered by the second.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    QString Focused() const
    {
        // Gives an empty name when no widget has the focus, so a wrong focus shows up as a failed
        // comparison instead of a crash.
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    }

    QPointer<TFixtureForm> form;
};

} // namespace

TEST_F(KeyboardTest, EnterMovesInTheFormsOrderAndNeverReachesTheControl)
{
    // Counts the Enters that reach Edit1 itself; it must stay 0 while Enter is turned into a focus
    // move.
    QSignalSpy returns(form->edit1, &QLineEdit::returnPressed);
    // Each case gives the control that has the focus, the modifiers held with Enter and the
    // control expected to have the focus afterwards. Shift moves backwards, and neither the input
    // mask nor the memo keeps Enter.
    const struct
    {
        const char *from;
        Qt::KeyboardModifiers mods;
        const char *to;
    } cases[] = {
        {"Edit1", Qt::NoModifier, "Edit2"},
        {"Edit2", Qt::ShiftModifier, "Edit1"},
        {"Masked", Qt::NoModifier, "Memo1"},
        {"Memo1", Qt::NoModifier, "Combo1"},
        {"Combo1", Qt::NoModifier, "Check1"},
        {"Check1", Qt::NoModifier, "List1"},
        {"List1", Qt::NoModifier, "List1"}, // a list view keeps Enter
    };
    for (const auto &c : cases) {
        Press(form->findChild<QWidget *>(QString::fromLatin1(c.from)), Qt::Key_Return, c.mods);
        EXPECT_EQ(Focused(), QString::fromLatin1(c.to)) << c.from;
    }
    // The keys were swallowed: Edit1 never saw returnPressed and the memo got no line break.
    EXPECT_EQ(returns.count(), 0);
    EXPECT_TRUE(form->memo->toPlainText().isEmpty());
    // Ctrl+Enter in a memo stays a line break.
    Press(form->memo, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(Focused(), QStringLiteral("Memo1"));
    EXPECT_EQ(form->memo->toPlainText(), QStringLiteral("\n"));
    // A registered control gets its Enter.
    form->AddWantVK_Return(form->edit1);
    Press(form->edit1, Qt::Key_Return);
    EXPECT_EQ(Focused(), QStringLiteral("Edit1"));
    EXPECT_EQ(returns.count(), 1);
    // OnFocusChange may keep the focus; the Enter is swallowed all the same.
    form->RemoveWantVK_Return(form->edit1);
    QWidget *asked = nullptr;
    // The handler gets the control and a step flag; clearing the flag keeps the focus where it is.
    form->OnFocusChange = [&](QWidget *sender, bool &step) {
        asked = sender;
        step = false;
    };
    Press(form->edit1, Qt::Key_Return);
    EXPECT_EQ(asked, form->edit1);
    EXPECT_EQ(Focused(), QStringLiteral("Edit1"));
    // Still 1: the Enter was swallowed even though no move happened.
    EXPECT_EQ(returns.count(), 1);
}

TEST_F(KeyboardTest, ArrowsMoveBetweenFieldsUnlessTheControlWantsThem)
{
    Press(form->edit2, Qt::Key_Up);
    EXPECT_EQ(Focused(), QStringLiteral("Edit1"));
    Press(form->edit1, Qt::Key_Down);
    EXPECT_EQ(Focused(), QStringLiteral("Edit2"));
    // The combo box is closed, so Down moves the focus on to Check1 and the selected item stays at
    // index 0.
    Press(form->combo, Qt::Key_Down); // a closed combo box moves on, its item stays
    EXPECT_EQ(Focused(), QStringLiteral("Check1"));
    EXPECT_EQ(form->combo->currentIndex(), 0);
    form->memo->setPlainText(QStringLiteral("a\nb"));
    // The cursor is on the second line (block 1). Up puts it on block 0 and the focus stays, so
    // the memo handled the arrow itself.
    form->memo->moveCursor(QTextCursor::End);
    Press(form->memo, Qt::Key_Up); // a memo keeps its arrows
    EXPECT_EQ(Focused(), QStringLiteral("Memo1"));
    EXPECT_EQ(form->memo->textCursor().blockNumber(), 0);
    // Registered for arrows, Edit2 keeps Down.
    form->AddWantUDArrows(form->edit2);
    Press(form->edit2, Qt::Key_Down);
    EXPECT_EQ(Focused(), QStringLiteral("Edit2"));
    // With KeysOverride false, Down stays in Edit2 even after its registration is removed.
    form->KeysOverride = false;
    form->RemoveWantUDArrows(form->edit2);
    Press(form->edit2, Qt::Key_Down);
    EXPECT_EQ(Focused(), QStringLiteral("Edit2"));
}

TEST_F(KeyboardTest, ApostropheIsTypedAsGraveAccentUnlessWanted)
{
    // Characters are sent with their text, so the line edit types what the key carries.
    Press(form->edit1, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    Press(form->edit1, Qt::Key_Apostrophe, Qt::NoModifier, QStringLiteral("'"));
    Press(form->edit1, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
    // The apostrophe between a and b was typed as a grave accent.
    EXPECT_EQ(form->edit1->text(), QStringLiteral("a`b"));
    // Edit2 is registered for apostrophes, so it receives them unchanged.
    form->addWantApostrophe(form->edit2);
    Press(form->edit2, Qt::Key_Apostrophe, Qt::NoModifier, QStringLiteral("'"));
    EXPECT_EQ(form->edit2->text(), QStringLiteral("'"));
    // An input method's commit is treated the same way.
    form->edit1->setFocus();
    // The commit string "O'B" is appended after the existing "a`b" and arrives as "O`B".
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("O'B"));
    QApplication::sendEvent(form->edit1, &commit);
    EXPECT_EQ(form->edit1->text(), QStringLiteral("a`bO`B"));
}

TEST_F(KeyboardTest, EscClosesOnlyFromAClosedComboBoxOfAFormWithSystemMenu)
{
    // Esc in a line edit never closes the form.
    Press(form->edit1, Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible());
    // With EscCanCloseTheForm off, Esc from the combo box leaves the form open.
    form->setEscCanCloseTheForm(false);
    Press(form->combo, Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible());
    form->setEscCanCloseTheForm(true);
    // After the border icons change, the form is shown and activated again so that Press can reach
    // an active window.
    form->setBorderIcons(biMinimize);
    form->show();
    QApplication::setActiveWindow(form);
    Press(form->combo, Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible());
    form->setBorderIcons(biSystemMenu);
    form->show();
    QApplication::setActiveWindow(form);
    // Only this combination closes the form: Esc is allowed, the form has a system menu and the
    // key comes from a closed combo box.
    Press(form->combo, Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(KeyboardTest, F9ChecksAccessLevelAndValidityThenCloses)
{
    // Counts the exit of the control that is active when F9 is pressed.
    QSignalSpy exits(form->edit1, &QLineEdit::editingFinished);
    // The range '0'..'5' leaves out the default user's '7', so F9 is refused with a printed error.
    form->RequiredAccessLevel = CharRange('0', '5');
    {
        TStderrCapture capture;
        Press(form->edit1, Qt::Key_F9);
        EXPECT_EQ(capture.Text(), QString::fromUtf8("Error: Nincs joga ehhez a művelethez!\n"));
    }
    EXPECT_TRUE(form->isVisible());
    // The exit of the active control ran before the access check refused F9.
    EXPECT_EQ(exits.count(), 1); // the active control's exit ran first
    form->RequiredAccessLevel.reset(); // empty: everybody
    // Validity is checked after access: a false answer keeps the form open and leaves ModalResult
    // at 0.
    form->OnIsValid = [] { return false; };
    Press(form->edit1, Qt::Key_F9);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->ModalResult(), 0);
    form->OnIsValid = nullptr;
    // '0'..'7' includes the default user's level, so F9 sets ModalResult to 1 and hides the form.
    form->RequiredAccessLevel = CharRange('0', '7'); // the default user has '7'
    Press(form->edit1, Qt::Key_F9);
    EXPECT_EQ(form->ModalResult(), 1);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(KeyboardTest, KeysOfAMessageBoxOverTheFormFollowNoneOfItsRules)
{
    // The box is a window of its own: F9 there must not confirm and close the
    // form behind it, nor Down move the form's focus.
    QSignalSpy exits(form->edit1, &QLineEdit::editingFinished);
    form->edit1->setFocus();
    // Attended, so the box is really shown instead of printed; the nullopt at the end restores the
    // default.
    SetGuiUnattended(false);
    bool pressed = false;
    // Runs once the modal box appears. It types F9 and Down into the box's own window, lets them
    // be handled, and then presses No so that the blocking call returns.
    WhenModalShown([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (!box)
            return;
        for (int key : {Qt::Key_F9, Qt::Key_Down})
            QTest::keyClick(box->windowHandle(), Qt::Key(key)); // through the window, as typed
        ProcessEventsFor(20);
        pressed = true;
        box->button(QMessageBox::No)->click();
    });
    // Blocks in the box until the callback presses No.
    const int answer = MessageDlgQz(QStringLiteral("Folytatja?"), mtConfirmation, MsgDlgButtons({mbYes, mbNo}), 0);
    SetGuiUnattended(std::nullopt);
    ProcessEventsFor(20);
    ASSERT_TRUE(pressed);
    EXPECT_EQ(answer, mrNo);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->ModalResult(), 0);
    // The form neither ran Edit1's exit, nor closed, nor moved its focus because of the box's
    // keys.
    EXPECT_EQ(exits.count(), 0);
    EXPECT_EQ(form->focusWidget(), form->edit1);
    // Nor does F9 in a menu opened over the form.
    QMenu menu(form);
    menu.addAction(QStringLiteral("Frissít"));
    menu.popup(form->mapToGlobal(QPoint(10, 10)));
    // F9 is sent only after the menu is exposed, so it arrives at the menu's window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    QTest::keyClick(menu.windowHandle(), Qt::Key_F9);
    ProcessEventsFor(20);
    menu.close();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(exits.count(), 0);
}

TEST_F(KeyboardTest, KeyDownStacksRunBaseThenNonBaseAndReplayAChangedKeyOnce)
{
    QStringList calls;
    // A base entry, registered with the class name "Grid", which the later entries do not replace.
    form->AddOnAllkeydown(form->edit1, QStringLiteral("Grid"), [&](QWidget *, quint16 &, TShiftState) { calls << "base1"; }, true);
    // A non-base entry; the non-base registration below replaces it, so it is never called.
    form->AddAllkeydown(form->edit1, [&](QWidget *, quint16 &, TShiftState) { calls << "replaced"; });
    // The next non-base entry replaces the previous one; base entries accumulate.
    form->AddOnAllkeydown(form->edit1, QStringLiteral("Top"), [&](QWidget *, quint16 &key, TShiftState) {
        calls << "top";
        if (key == VK_RETURN)
            key = VK_DOWN;
    }, false);
    Press(form->edit1, Qt::Key_Return);
    // Base entry, then the remembered non-base one; the Enter came back as Down, which moved on.
    EXPECT_EQ(calls, (QStringList{"base1", "top"}));
    ProcessEventsFor(20);
    EXPECT_EQ(Focused(), QStringLiteral("Edit2"));
    // A handler setting the key to 0 consumes it.
    form->AddAllkeydown(form->edit2, [](QWidget *, quint16 &key, TShiftState) { key = 0; });
    Press(form->edit2, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    EXPECT_TRUE(form->edit2->text().isEmpty());
    // Passing on to the one registered before: with a class name.
    calls.clear();
    // Starting from the lower-case name "top", only the entry registered before "Top" runs.
    quint16 key = VK_F2;
    form->CallNextAllKeyDown(form->edit1, QStringLiteral("top"), key, 0);
    EXPECT_EQ(calls, QStringList{"base1"});
    form->removeAllKeyDown(form->edit1);
    EXPECT_FALSE(form->isInAllKeyDown(form->edit1));
}

TEST_F(KeyboardTest, DestroyedControlsLeaveNoRegistration)
{
    auto *grid = new QLineEdit(form);
    form->AddWantVK_Return(grid);
    form->AddAllkeydown(grid, [](QWidget *, quint16 &, TShiftState) {});
    ASSERT_TRUE(form->IsInWantVK_Return(grid));
    // The address is kept only to compare against and is never dereferenced.
    QWidget *const oldAddress = grid;
    delete grid;
    EXPECT_FALSE(form->IsInWantVK_Return(oldAddress));
    EXPECT_FALSE(form->isInAllKeyDown(oldAddress));
    // A new control, even at the same address, is not taken for the old one.
    auto *next = new QLineEdit(form);
    EXPECT_FALSE(form->IsInWantVK_Return(next));
    EXPECT_FALSE(form->isInAllKeyDown(next));
}

TEST_F(KeyboardTest, EnterOnAButtonPressesIt)
{
    QSignalSpy clicks(form->ok, &QPushButton::clicked);
    // Enter on a button clicks it once instead of moving the focus.
    Press(form->ok, Qt::Key_Return);
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(KeyboardTest, FocusOrderFollowsNamesAndSkipsDisabled)
{
    // The names match after trimming and regardless of case, so " edit3 " finds Edit3, and the
    // empty entry is skipped. Enter moves from Edit3 to Edit2, from Edit2 round to Edit1, and with
    // Edit1 disabled from Edit2 to Edit3.
    form->FocusChangeOrder = QStringList{QStringLiteral("Edit1"), QStringLiteral(" edit3 "), QStringLiteral(""),
                                         QStringLiteral("Edit2")};
    auto *edit3 = new QLineEdit(form);
    edit3->setObjectName(QStringLiteral("Edit3"));
    // Added to the layout and shown, so the new edit can take the focus.
    form->layout()->addWidget(edit3);
    edit3->show();
    Press(edit3, Qt::Key_Return);
    EXPECT_EQ(Focused(), QStringLiteral("Edit2"));
    Press(form->edit2, Qt::Key_Return);
    EXPECT_EQ(Focused(), QStringLiteral("Edit1"));
    form->edit1->setEnabled(false);
    Press(form->edit2, Qt::Key_Return);
    EXPECT_EQ(Focused(), QStringLiteral("Edit3"));
}

TEST(KeyboardPages, PageKeysMoveWithinARegisteredPageControl)
{
    // The plain base form is used here, without the fixture, and is deleted at the end of the
    // test.
    auto *form = TqzForm::create<TqzForm>();
    form->resize(400, 300);
    auto *pages = new QTabWidget(form);
    pages->setObjectName(QStringLiteral("PageControl1"));
    pages->setGeometry(0, 0, 400, 200);
    auto *page0 = new QWidget;
    auto *page1 = new QWidget;
    pages->addTab(page0, QStringLiteral("Első"));
    pages->addTab(page1, QStringLiteral("Második"));
    QLineEdit *edits[3];
    // The three edits on the first page sit at the tops 0, 40 and 180.
    const int tops[3] = {0, 40, 180};
    for (int i = 0; i < 3; ++i) {
        edits[i] = new QLineEdit(page0);
        edits[i]->setGeometry(10, tops[i], 100, 22);
    }
    auto *other = new QLineEdit(page1);
    other->setGeometry(10, 0, 100, 22);
    auto *last = new QLineEdit(form);
    last->setObjectName(QStringLiteral("Last"));
    last->setGeometry(10, 250, 100, 22);
    // Registers the page control, so its pages take the page keys.
    form->AddKorkerdes(pages);
    form->show();
    QApplication::setActiveWindow(form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    // The page area height h must satisfy 40 < h <= 180, so the edit at 40 lies within one page
    // height and the one at 180 beyond it.
    const int h = page0->parentWidget()->height();
    ASSERT_LT(40, h);
    ASSERT_GE(180, h);
    edits[0]->setFocus();
    QTest::keyClick(edits[0], Qt::Key_PageDown);
    EXPECT_TRUE(edits[1]->hasFocus()); // the lowest one within a page's height
    QTest::keyClick(edits[1], Qt::Key_PageUp);
    EXPECT_TRUE(edits[0]->hasFocus());
    // Nothing is above Edit 0, so PageUp goes to the previous page (with two pages that is the
    // second) and then to the form's last control.
    QTest::keyClick(edits[0], Qt::Key_PageUp); // none above: the previous page, then the last control
    EXPECT_EQ(pages->currentIndex(), 1);
    EXPECT_TRUE(last->hasFocus());
    pages->setCurrentIndex(0);
    edits[2]->setFocus();
    QTest::keyClick(edits[2], Qt::Key_PageDown);
    EXPECT_EQ(pages->currentIndex(), 1); // none further down: the next page
    pages->setCurrentIndex(0);
    edits[0]->setFocus();
    // End jumps to the last control of the form.
    QTest::keyClick(edits[0], Qt::Key_End);
    EXPECT_TRUE(last->hasFocus());
    // Not registered: the keys are the control's own.
    form->RemoveKorkerdes(pages);
    edits[0]->setFocus();
    QTest::keyClick(edits[0], Qt::Key_End);
    EXPECT_TRUE(edits[0]->hasFocus());
    delete form;
}
