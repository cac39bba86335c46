// Screen scaling with injected screen metrics: ratios, scale constants,
// rescaling of a form and its controls, and the switches.

#include "foundation/ui/qzForm.h"
#include "foundation/ui/qzScreenScale.h"

#include <QListWidget>
#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Installs injected screen metrics for one scope; the destructor removes them and turns
// NeedScaleEnabled back on, because some tests switch it off.
struct TMetricsGuard
{
    TMetricsGuard(int w, int h, int ppi)
    {
        TScreenMetrics m;
        m.workArea = QRect(0, 0, w, h);
        m.pixelsPerInch = ppi;
        m.screenWidth = w;
        m.screenHeight = h;
        SetScreenMetrics(&m);
    }
    ~TMetricsGuard()
    {
        SetScreenMetrics(nullptr);
        NeedScaleEnabled = true;
    }
};

} // namespace

TEST(ScreenScale, RatiosAndScaleConstants)
{
    // The expected numbers fit a ratio equal to the smaller of width/800 and height/600, given as
    // ratio1/ratio2; for example, 1280×984 gives 1280/800 = 1.6 against 984/600 = 1.64, so 1.6 is
    // taken.
    const struct
    {
        int w, h, ppi;
        double ratio;
        int ratio1, ratio2, scaledW, scaledH, itemHeight;
        bool scaled; // controls grow
    } cases[] = {
        {1280, 984, 96, 1.6, 1280, 800, 640, 480, 26, true},
        {1024, 600, 96, 1.0, 600, 600, 400, 300, 16, false},
        {1920, 1476, 144, 1.6, 1280, 800, 640, 480, 26, true}, // 144 dpi: 1920 px are 1280 units
        {640, 480, 96, 0.8, 480, 600, 320, 240, 13, false}, // equal ratios take the height
    };
    for (const auto &c : cases) {
        TMetricsGuard metrics(c.w, c.h, c.ppi);
        EXPECT_DOUBLE_EQ(GetScreenRatio(), c.ratio) << c.w;
        EXPECT_EQ(GetScreenRatio1(), c.ratio1) << c.w;
        EXPECT_EQ(GetScreenRatio2(), c.ratio2) << c.w;
        auto *form = new TqzForm;
        form->resize(400, 300);
        form->AutoScroll = true;
        auto *button = new QPushButton(QStringLiteral("OK"), form);
        button->setGeometry(10, 10, 75, 25);
        auto *list = new QListWidget(form);
        list->addItem(QStringLiteral("sor"));
        int before = 0, after = 0;
        form->OnBeforeChangeScale = [&](TqzForm *) { ++before; };
        form->OnAfterChangeScale = [&](TqzForm *) { ++after; };
        // The wish is only stored until DoCreate, which then runs the rescale once, with each hook
        // firing once.
        form->setNeedScale(true); // before DoCreate: only stored
        EXPECT_EQ(before, 0);
        form->DoCreate();
        EXPECT_EQ(before, 1) << c.w;
        EXPECT_EQ(after, 1);
        EXPECT_EQ(form->scaledFormWidth(), c.scaledW) << c.w;
        EXPECT_EQ(form->scaledFormHeight(), c.scaledH);
        EXPECT_EQ(form->listItemHeight(), c.itemHeight) << c.w;
        EXPECT_EQ(list->item(0)->sizeHint().height(), c.itemHeight);
        // The form takes the scaled size (AutoScroll); controls grow only above 1.
        EXPECT_EQ(form->size(), QSize(c.scaledW, c.scaledH)) << c.w;
        // With a ratio of 1.6 the 75-pixel button becomes MulDiv(75, 1280, 800) = 120; when the
        // ratio is 1 or below, it keeps 75.
        EXPECT_EQ(button->width(), c.scaled ? MulDiv(75, c.ratio1, c.ratio2) : 75) << c.w;
        form->setNeedScale(true); // the same value again: no rescale
        EXPECT_EQ(before, 1);
        // RealLength(100) gives 160 at a ratio of 1.6 and 80 at 0.8.
        EXPECT_EQ(form->RealLength(100), RoundHalfEven(c.ratio * 100));
        delete form;
    }
}

// With scaling switched off, DoCreate leaves the form at 400×300 and never fires the hooks, yet
// listItemHeight and RealLength still use the 1.6 ratio.
TEST(ScreenScale, DisabledScalingStoresTheWishOnly)
{
    TMetricsGuard metrics(1280, 984, 96);
    NeedScaleEnabled = false;
    auto *form = new TqzForm;
    form->resize(400, 300);
    int rescales = 0;
    form->OnBeforeChangeScale = [&](TqzForm *) { ++rescales; };
    form->DoCreate();
    EXPECT_FALSE(form->NeedScale());
    EXPECT_EQ(rescales, 0);
    EXPECT_EQ(form->size(), QSize(400, 300));
    EXPECT_EQ(form->listItemHeight(), 26); // follows the field, which stays set
    EXPECT_EQ(form->RealLength(100), 160);
    delete form;
}

// RoundHalfEven sends ties to the even neighbour, while MulDiv sends ties away from zero; a zero
// divisor makes MulDiv return -1.
TEST(ScreenScale, RoundingRules)
{
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(3.5), 4);
    EXPECT_EQ(MulDiv(16, 1280, 800), 26); // 25.6
    EXPECT_EQ(MulDiv(5, 1, 2), 3);        // halves away from zero
    EXPECT_EQ(MulDiv(-5, 1, 2), -3);
    EXPECT_EQ(MulDiv(1, 1, 0), -1);
}

TEST(ScreenScale, PositionModeTwoPlacesFormsByTheMainForm)
{
    TMetricsGuard metrics(1024, 768, 96);
    NeedScaleEnabled = false;
    FormPositionMode = 2;
    // Restoring is allowed here, so showing the main form applies the saved bounds set below.
    SkipMainFormBoundsRestore = false;
    SavedMainFormLeft = 100;
    SavedMainFormTop = 50;
    SavedMainFormWidth = 600;
    SavedMainFormHeight = 400;
    auto *mainForm = TqzForm::create<TqzForm>();
    // Forms placed in position mode 2 are measured against this main form.
    PositionMainForm = mainForm;
    mainForm->show();
    QApplication::setActiveWindow(mainForm);
    ASSERT_TRUE(QTest::qWaitForWindowActive(mainForm));
    QCoreApplication::processEvents();
    EXPECT_EQ(mainForm->pos(), QPoint(100, 50)); // restored bounds
    EXPECT_EQ(mainForm->size(), QSize(600, 400));
    // Showing the main form records its width and left edge as limits for the forms placed after
    // it.
    EXPECT_EQ(MainFormWidthLimit, 600);
    EXPECT_EQ(MainFormLeftLimit, 100);

    // The child is designed at (20, 30) and is 800 wide; DoCreate keeps the design top of 30.
    auto *child = new TqzForm(mainForm); // owned by the main form
    child->move(20, 30);
    child->resize(800, 200);
    child->DoCreate();
    EXPECT_EQ(child->ForiginaltopBeforeCenter, 30);
    child->show();
    QApplication::setActiveWindow(child);
    ASSERT_TRUE(QTest::qWaitForWindowActive(child));
    QCoreApplication::processEvents();
    // When shown, the child is moved right to the main form's left edge of 100, placed 30 below
    // the main form's top, and cut to the main form's width of 600.
    EXPECT_EQ(child->x(), 100);                    // not left of the main form
    EXPECT_EQ(child->y(), mainForm->y() + 30);     // its design top below the main form's top
    EXPECT_EQ(child->width(), 600);                // no wider than the main form
    delete mainForm;
    // Deleting the main form clears PositionMainForm.
    EXPECT_EQ(PositionMainForm, nullptr);
    // TMetricsGuard does not cover these globals, so they are set back by hand here.
    FormPositionMode = 0;
    MainFormWidthLimit = 9999999;
    MainFormLeftLimit = -9999999;
}

// A 700×500 form on a 640×480 work area is cut to the work area, and its controls move into a
// scroll box; at a ratio of 0.8 the controls keep their size, so the button stays at (600, 450).
TEST(ScreenScale, OversizedFormFitsTheWorkAreaInAScrollBox)
{
    TMetricsGuard metrics(640, 480, 96);
    FormPositionMode = 1;
    ScreenZoomFactor = 1.25;
    auto *form = new TqzForm;
    form->resize(700, 500);
    auto *button = new QPushButton(QStringLiteral("Lent"), form);
    button->setGeometry(600, 450, 80, 25);
    form->DoCreate();
    form->show();
    QApplication::setActiveWindow(form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    QCoreApplication::processEvents();
    ASSERT_NE(form->scrollbox, nullptr);
    EXPECT_TRUE(form->scrollbox->isAncestorOf(button));
    EXPECT_EQ(form->size(), QSize(640, 480));
    EXPECT_EQ(button->pos(), QPoint(600, 450)); // in the scrolled area, where it was
    delete form;
    // Sets back the switches that TMetricsGuard leaves alone.
    FormPositionMode = 0;
    ScreenZoomFactor = 1.0;
}
