// The base form: two-phase creation, corrections, focusing, colours, the
// modal display, owner and parent walks, logging, activity reports, text
// replacement and menus.

#include "tests/ui/uiTestSupport.h"

#include "foundation/activationListenerToList.h"
#include "foundation/qzNoDbGlobals.h"
#include "foundation/ui/qzForm.h"
#include "foundation/ui/qzDialogAutomation.h"
#include "foundation/ui/qzInternationalize.h"
#include "platform/gui/guiApplication.h"
#include "platform/gui/guiDialogs.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlProgram.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTest>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A form with one line edit whose FormCreate records that it ran and throws when throwOnCreate is
// set; the flag is static, so a test that sets it must clear it again.
class TButtonsForm : public TqzForm
{
public:
    TButtonsForm()
    {
        auto *layout = new QVBoxLayout(this);
        edit = new QLineEdit(this);
        layout->addWidget(edit);
    }
    void FormCreate() override
    {
        createRan = true;
        if (throwOnCreate)
            throw Exception(QStringLiteral("hibás létrehozás"));
    }
    QLineEdit *edit;
    bool createRan = false;
    static inline bool throwOnCreate = false;
};

} // namespace

TEST(QzForm, BitmapButtonsBecomeOkKindKeepingCaptionDefaultAndResult)
{
    // Each row's button gets a caption, a result and a default flag, and is checked after
    // DoCreate. Custom buttons with the first five captions become bkOK and keep caption, result
    // and default, while a bkCancel button, a button with result 2 and the caption "Mégsem" keep
    // their kind.
    const struct
    {
        const char *caption;
        TBitBtnKind kind;
        int result;
        bool isDefault;
        TBitBtnKind expectedKind;
    } cases[] = {
        {"OK", bkCustom, 0, false, bkOK},
        {"Tovább", bkCustom, 7, true, bkOK},
        {" választ ", bkCustom, 0, false, bkOK},
        {"&Ok", bkCustom, 0, false, bkOK},
        {"&Rendben", bkCustom, 0, false, bkOK},
        {"&Rendben", bkCancel, 0, false, bkCancel},
        {"&Rendben", bkCustom, 2, false, bkCustom},
        {"Mégsem", bkCustom, 0, false, bkCustom},
    };
    for (const auto &c : cases) {
        auto *form = new TqzForm;
        auto *b = new TqzBitBtn(form);
        if (c.kind != bkCustom)
            b->setKind(c.kind);
        b->setText(QString::fromUtf8(c.caption));
        b->setModalResult(c.result);
        b->setDefault(c.isDefault);
        form->DoCreate();
        EXPECT_EQ(b->kind(), c.expectedKind) << c.caption;
        EXPECT_EQ(b->text(), QString::fromUtf8(c.caption));
        if (c.expectedKind == bkOK) {
            EXPECT_EQ(b->ModalResult(), c.result) << c.caption;
            EXPECT_EQ(b->isDefault(), c.isDefault) << c.caption;
        }
        delete form;
    }
}

// With FormFontFelkover on, DoCreate gives the form Tahoma 8 bold and moves a child from MS Sans
// Serif to Tahoma, while an Arial child keeps its font; the exception from FormCreate reaches the
// hook instead of stopping creation.
TEST(QzForm, CreationTakesSettingsFontFixesOldFontsAndSurvivesAFailingOnCreate)
{
    GuiSettings->FormFontFelkover = true;
    auto *arial = new QLabel;
    QStringList shown;
    // The hook collects messages, and the previous hook is put back after DoCreate.
    const TExceptionHook previous = SetOnException([&](const std::exception &e, QObject *) {
        shown << ExceptionMessage(e);
    });
    TButtonsForm::throwOnCreate = true;
    auto *form = new TButtonsForm;
    arial->setParent(form);
    arial->setFont(QFont(QStringLiteral("Arial"), 9));
    auto *old = new QLabel(form);
    old->setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    auto *ok = new TqzBitBtn(QStringLiteral("OK"), form);
    form->DoCreate();
    TButtonsForm::throwOnCreate = false;
    SetOnException(previous);
    GuiSettings->FormFontFelkover = false;
    EXPECT_TRUE(form->createRan);
    EXPECT_EQ(shown, QStringList{QString::fromUtf8("hibás létrehozás")});
    EXPECT_EQ(ok->kind(), bkOK); // corrections ran after the failure
    EXPECT_EQ(form->font().family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(form->font().pointSize(), 8);
    EXPECT_TRUE(form->font().bold());
    EXPECT_EQ(arial->font().family(), QStringLiteral("Arial"));
    EXPECT_EQ(old->font().family(), QStringLiteral("Tahoma"));
    // Tahoma resolves to an installed font with every Hungarian letter.
    EXPECT_EQ(QFontInfo(form->font()).family(), QStringLiteral("Liberation Sans"));
    EXPECT_TRUE(QFontMetrics(form->font()).inFont(QChar(0x0151)) && QFontMetrics(form->font()).inFont(QChar(0x0170)));
    delete form;
}

// setActiveControl and secureSetFocus leave the active control on edit when given a hidden edit or
// a null pointer.
TEST(QzForm, FocusingIsGuardedAndEditsGetTheActiveColours)
{
    auto *form = TqzForm::create<TButtonsForm>();
    auto *hidden = new QLineEdit(form);
    hidden->hide();
    form->show();
    QApplication::setActiveWindow(form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    form->setActiveControl(form->edit);
    EXPECT_EQ(form->ActiveControl(), form->edit);
    form->setActiveControl(hidden);
    form->secureSetFocus(hidden);
    form->secureSetFocus(nullptr);
    EXPECT_EQ(form->ActiveControl(), form->edit);
    // Non-default colours of the settings: set on focus, put back on leave.
    const QColor base = form->edit->palette().color(QPalette::Base);
    GuiSettings->AktivMezoHatterSzin = TqzPaletteColor::WindowText;
    GuiSettings->AktivMezoBetuSzin = TqzPaletteColor::Window;
    auto *other = new QLineEdit(form);
    form->layout()->addWidget(other);
    other->show();
    other->setFocus();
    QCoreApplication::processEvents();
    // With WindowText as the active background, the focused edit's base colour becomes the
    // application palette's Text colour; on leaving, the edit gets its old base back.
    EXPECT_EQ(other->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Text));
    form->edit->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(other->palette().color(QPalette::Base), base);
    EXPECT_EQ(form->edit->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Text));
    GuiSettings->AktivMezoHatterSzin = TqzPaletteColor::Window;
    GuiSettings->AktivMezoBetuSzin = TqzPaletteColor::WindowText;
    delete form;
}

TEST(QzForm, ShowModalEndsOnModalResultAndRefusesAVisibleForm)
{
    auto *form = TqzForm::create<TButtonsForm>();
    QTimer::singleShot(30, form, [form] { form->setModalResult(mrYes); });
    // The timer sets mrYes 30 ms into the modal loop; ShowModal returns it and hides the form.
    EXPECT_EQ(form->ShowModal(), mrYes);
    EXPECT_FALSE(form->isVisible());
    // Closing the window from WhenModalShown ends the display with mrCancel, and a form that is
    // already visible makes ShowModal throw.
    WhenModalShown([](QWidget *w) { w->close(); });
    EXPECT_EQ(form->ShowModal(), mrCancel);
    form->show();
    EXPECT_THROW(form->ShowModal(), Exception);
    delete form;
}

TEST(QzForm, AButtonsModalResultEndsTheModalDisplay)
{
    auto *form = TqzForm::create<TButtonsForm>();
    auto *ok = new TqzBitBtn(form);
    ok->setKind(bkOK);
    auto *plain = new TqzBitBtn(QStringLiteral("Frissít"), form); // no modal result of its own
    bool plainClicked = false;
    WhenModalShown([&](QWidget *) {
        plain->click();
        // Read between the clicks: the plain button, having no modal result, must leave the form
        // shown.
        plainClicked = form->isVisible();
        ok->click();
    });
    // Ends the loop with 99 if the OK click did not, so a failure cannot hang the test.
    QTimer::singleShot(2000, form, [form] { form->setModalResult(99); }); // never waits for ever
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_TRUE(plainClicked);
    delete form;
}

TEST(QzForm, OwnerParentWalksLoggingAndActivityReports)
{
    auto *form = TqzForm::create<TButtonsForm>();
    form->setWindowTitle(QStringLiteral("Árfolyam"));
    auto *panel = new QWidget(form);
    auto *inner = new QLineEdit(panel);
    auto *owned = new QObject(form);
    // FindParentQzForm walks widget parents through the panel up to the form, and FindOwnerQzForm
    // walks QObject owners; a null pointer or a widget outside any form gives nullptr.
    EXPECT_EQ(FindParentQzForm(inner), form);
    EXPECT_EQ(FindOwnerQzForm(owned), form);
    EXPECT_EQ(FindParentQzForm(nullptr), nullptr);
    QWidget loose;
    EXPECT_EQ(FindParentQzForm(&loose), nullptr);
    // With logenable set, each event the form receives goes into memoList; a QEvent::User, type
    // 1000, is recorded as "MSG:1000 , W:0,L:0".
    form->logenable = true;
    QEvent e(QEvent::User);
    QApplication::sendEvent(form, &e);
    QApplication::sendEvent(form, &e);
    EXPECT_EQ(form->memoList.size(), 2);
    EXPECT_EQ(form->memoList.first(), QStringLiteral("MSG:1000 , W:0,L:0"));
    form->logenable = false;
    // The activation listener is read as a list; activating the form adds an entry starting with
    // FormActivate.
    auto *l = static_cast<TActivationListenerToList *>(ActivationListener);
    const qsizetype before = l->Count();
    form->show();
    QApplication::setActiveWindow(form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    ASSERT_GT(l->Count(), before);
    EXPECT_TRUE(l->Entry(before).payload.startsWith(QStringLiteral("FormActivate")));
    EXPECT_EQ(form->allControlCount(), 3); // edit, panel with its edit
    EXPECT_EQ(TqzForm::appPath(), ProgramDir());
    delete form;
}

TEST(QzForm, TextReplacementAndTranslationWalkTheForm)
{
    // The dictionary holds tab-separated pairs, and ReplaceTextList first turns KURZ into Rate.
    // DoCreate carries the title "Kurz" through both to "Árfolyam" regardless of case, translates
    // "Bank:" with its colon kept, and translates a combo item without changing the selection.
    TDictionaryFolder dictionary(QString::fromUtf8("Bank\tBank neve\r\nRate\tÁrfolyam\r\n"));
    ReplaceTextList->append({QStringLiteral("KURZ"), QStringLiteral("Rate")});
    auto *form = new TqzForm;
    form->setWindowTitle(QStringLiteral("Kurz"));
    auto *label = new QLabel(QStringLiteral("Bank:"), form);
    auto *combo = new QComboBox(form);
    combo->addItems({QStringLiteral("x"), QStringLiteral("kurz")});
    combo->setCurrentIndex(1);
    form->DoCreate();
    EXPECT_EQ(form->windowTitle(), QString::fromUtf8("Árfolyam"));
    EXPECT_EQ(label->text(), QStringLiteral("Bank neve:"));
    EXPECT_EQ(combo->itemText(1), QString::fromUtf8("Árfolyam"));
    EXPECT_EQ(combo->currentIndex(), 1);
    // ReplaceTextList is shared, so the entry is removed before the next test.
    ReplaceTextList->clear();
    delete form;
}

TEST(QzForm, MenuPathsCaptionPathsAndReplay)
{
    auto *form = TqzForm::create<TButtonsForm>();
    auto *bar = new QMenuBar;
    QMenu *file = bar->addMenu(QStringLiteral("&Fájl"));
    QAction *hidden = file->addAction(QStringLiteral("Rejtett"));
    hidden->setVisible(false);
    file->addAction(QStringLiteral("Új"));
    file->addSeparator();
    QAction *open = file->addAction(QStringLiteral("&Megnyitás"));
    open->setObjectName(QStringLiteral("OpenItem"));
    QMenu *sub = file->addMenu(QStringLiteral("Export"));
    QAction *csv = sub->addAction(QStringLiteral("CSV && &XML"));
    bar->addMenu(QStringLiteral("Súgó"));
    form->setMainMenu(bar);
    // A menu path has two digits per level and counts only visible items that are not separators.
    // In Fájl, Új is 00 and Megnyitás is 01, so open is "0001"; Export is 02 and csv is its item
    // 00, giving "000200".
    EXPECT_EQ(form->MenuPath(form->CommandIdOf(open)), QStringLiteral("0001"));
    EXPECT_EQ(form->MenuPath(form->CommandIdOf(csv)), QStringLiteral("000200"));
    EXPECT_EQ(TqzForm::FindMenuItemByName(bar, QStringLiteral("OpenItem")), open);
    EXPECT_EQ(TqzForm::FindMenuItemByName(bar, QStringLiteral("openitem")), nullptr);
    int afterReplay = 0;
    QStringList clicked;
    form->OnAfterMenureplay = [&](TqzForm *) { ++afterReplay; };
    form->OnAfterMenuClick = [&](QAction *a) { clicked << a->text(); };
    form->show();
    QApplication::setActiveWindow(form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    // After the click the form records csv's command id and a caption path with every ampersand
    // removed, "&&" included. It calls OnAfterMenuClick once, then replays the path, so the bar
    // and the Fájl menu highlight the route to csv.
    emit bar->triggered(csv);
    ProcessEventsFor(30);
    EXPECT_EQ(form->LastSelectedMenuCm(), form->CommandIdOf(csv));
    EXPECT_EQ(form->GetLastMenuClicked(), QString::fromUtf8("\"Fájl\" / \"Export\" / \"CSV  XML\""));
    EXPECT_EQ(clicked, QStringList{csv->text()});
    EXPECT_EQ(afterReplay, 1);
    EXPECT_EQ(bar->activeAction(), file->menuAction());
    EXPECT_EQ(file->activeAction(), sub->menuAction());
    // RePlayMenu still calls OnAfterMenureplay with AllowMenuReplay off.
    form->AllowMenuReplay = false;
    form->RePlayMenu();
    EXPECT_EQ(afterReplay, 2);
    delete form;
}

TEST(QzForm, ModalDisplayUnderAutomaticAnsweringStaysHidden)
{
    // AutomationObject is global: with automation active, ShowModal runs without ever showing the
    // form, and the pointer is reset before the local object goes out of scope.
    TDialogAutomation automation;
    automation.state = 2;
    AutomationObject = &automation;
    auto *form = TqzForm::create<TButtonsForm>();
    bool seenVisible = false;
    QTimer::singleShot(30, form, [&] {
        seenVisible = form->isVisible();
        form->setModalResult(mrOk);
    });
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_FALSE(seenVisible);
    AutomationObject = nullptr;
    delete form;
}

TEST(QzForm, ClassRegistryPropertiesAndTags)
{
    // Registered unit-qualified names let rttiObjectInhertisFromTypeStr match regardless of case;
    // the unregistered QLabel does not match, and neither does the form against an unregistered
    // name.
    TqzForm::RegisterClass(QStringLiteral("qzForm.TqzForm"), &TqzForm::staticMetaObject);
    TqzForm::RegisterClass(QStringLiteral("qzBitBtn.TqzBitBtn"), &TqzBitBtn::staticMetaObject);
    auto *form = new TqzForm;
    form->setObjectName(QStringLiteral("wizard"));
    auto *button = new TqzBitBtn(QStringLiteral("OK"), form);
    button->setProperty("Tag", 7);
    auto *plain = new QLabel(form);
    plain->setProperty("Tag", 7);
    EXPECT_TRUE(TqzForm::rttiObjectInhertisFromTypeStr(form, QStringLiteral("QZFORM.tqzform")));
    EXPECT_FALSE(TqzForm::rttiObjectInhertisFromTypeStr(plain, QStringLiteral("qzForm.TqzForm")));
    EXPECT_FALSE(TqzForm::rttiObjectInhertisFromTypeStr(form, QStringLiteral("DBGrids.TCustomDBGrid")));
    // Property names are trimmed and matched regardless of case; an unregistered class yields an
    // empty string, and a non-integer property yields 0.
    EXPECT_EQ(TqzForm::rttiObjectGetPropertyStr(button, QStringLiteral(" TEXT ")), QStringLiteral("OK"));
    EXPECT_EQ(TqzForm::rttiObjectGetPropertyStr(plain, QStringLiteral("text")), QString()); // class not known
    EXPECT_EQ(TqzForm::rttiObjectGetPropertyInt(form, QStringLiteral("objectName")), 0);
    // findControlByTag needs both the meta object and the Tag to match.
    EXPECT_EQ(TqzForm::findControlByTag(form, &QLabel::staticMetaObject, 7), plain);
    EXPECT_EQ(TqzForm::findControlByTag(form, &TqzBitBtn::staticMetaObject, 7), button);
    EXPECT_EQ(TqzForm::findControlByTag(form, &QLabel::staticMetaObject, 8), nullptr);
    // freeControls removes the form's controls, leaving the count at 0.
    TqzForm::freeControls(form);
    EXPECT_EQ(form->allControlCount(), 0);
    delete form;
}

TEST(QzForm, FocusOrderSwitchesTheTargetsTabPage)
{
    auto *form = TqzForm::create<TButtonsForm>();
    auto *pages = new QTabWidget(form);
    pages->setObjectName(QStringLiteral("Pages"));
    form->layout()->addWidget(pages);
    auto *page0 = new QWidget;
    auto *page1 = new QWidget;
    pages->addTab(page0, QStringLiteral("Egy"));
    pages->addTab(page1, QStringLiteral("Kettő"));
    auto *first = new QLineEdit(page0);
    first->setObjectName(QStringLiteral("First"));
    auto *second = new QLineEdit(page1);
    second->setObjectName(QStringLiteral("Second"));
    // FocusChangeOrder names controls by object name: Return in First moves focus to Second and
    // switches the tab widget to Second's page.
    form->FocusChangeOrder = {QStringLiteral("First"), QStringLiteral("Second")};
    form->show();
    QApplication::setActiveWindow(form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(pages->currentIndex(), 1);
    EXPECT_TRUE(second->hasFocus());
    // A control on a page that is not shown can take focus while its tab is visible, but not once
    // the tab is hidden; ActivatePageControlSheet still brings First's page forward and returns
    // the tab widget.
    EXPECT_TRUE(form->allowToSetFocus(first)); // a hidden page still counts while its tab is visible
    pages->setTabVisible(0, false);
    EXPECT_FALSE(form->allowToSetFocus(first));
    EXPECT_EQ(TqzForm::ActivatePageControlSheet(first), pages);
    EXPECT_EQ(pages->currentIndex(), 0);
    delete form;
}
