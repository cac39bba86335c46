// The maker's own message form: buttons from descriptions, translated
// captions, the layout from font metrics, the scroll bar, the last pressed
// button and the clipboard.

#include "tests/ui/uiTestSupport.h"

#include "foundation/ui/QzDialogs.h"
#include "foundation/ui/qzInternationalize.h"
#include "foundation/ui/qzScreenScale.h"
#include "platform/rtl/rtlProgram.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Replaces the screen metrics with a w by h screen whose work area is the whole screen, for one
// scope; the destructor clears them again.
struct TScreen
{
    TScreen(int w, int h)
    {
        TScreenMetrics m;
        m.workArea = QRect(0, 0, w, h);
        m.screenWidth = w;
        m.screenHeight = h;
        SetScreenMetrics(&m);
    }
    ~TScreen() { SetScreenMetrics(nullptr); }
};

} // namespace

TEST(QzDialog, ButtonsFromDescriptionsWithTranslatedCaptions)
{
    // Tab-separated pairs translate Ok to Rendben and Cancel to Mégsem.
    TDictionaryFolder dictionary(QString::fromUtf8("Ok\tRendben\r\nCancel\tMégsem\r\n"));
    TScreen screen(800, 600);
    // The descriptions have the form name=caption, and the spaces around the name are trimmed.
    // "broken" has no '=' and "mbBogus" is not a known name, so neither makes a button, yet each
    // keeps its index: BUTTON1 and BUTTON3 are missing.
    std::unique_ptr<TqzDialog> d(CreateQzDialog(QStringLiteral("Egy sor"), mtWarning,
                                                {QStringLiteral("mbOk=Ok"), QStringLiteral("broken"),
                                                 QStringLiteral(" mbCancel =Cancel"), QStringLiteral("mbBogus=x")}));
    auto *b0 = d->findChild<QPushButton *>(QStringLiteral("BUTTON0"));
    auto *b2 = d->findChild<QPushButton *>(QStringLiteral("BUTTON2"));
    ASSERT_TRUE(b0 && b2);
    EXPECT_EQ(d->findChild<QPushButton *>(QStringLiteral("BUTTON1")), nullptr);
    EXPECT_EQ(d->findChild<QPushButton *>(QStringLiteral("BUTTON3")), nullptr);
    EXPECT_EQ(b0->property("Tag").toInt(), int(qzOk));
    EXPECT_EQ(b2->property("Tag").toInt(), int(qzCancel));
    EXPECT_EQ(b0->text(), QStringLiteral("Rendben"));
    EXPECT_EQ(b2->text(), QString::fromUtf8("Mégsem"));
    // Layout from the same font metrics.
    const QSize ave = d->GetAveCharSize();
    const int buttonWidth = MulDiv(50, ave.width(), 4);
    const int spacing = MulDiv(4, ave.width(), 4);
    // All four descriptions count toward the width of the centred group, even the two that made no
    // button.
    const int groupWidth = 4 * buttonWidth + 3 * spacing; // every description counts
    EXPECT_EQ(b0->width(), buttonWidth);
    EXPECT_EQ(b0->height(), MulDiv(14, ave.height(), 8));
    EXPECT_EQ(b0->x(), (d->width() - groupWidth) / 2);
    EXPECT_EQ(b2->x(), b0->x() + buttonWidth + spacing); // side by side
    // The buttons' top is 112 plus two vertical margins of 8 and 10 units.
    EXPECT_EQ(b0->y(), 112 + MulDiv(8, ave.height(), 8) + MulDiv(10, ave.height(), 8));
    EXPECT_EQ(d->windowTitle(), QString::fromUtf8("Figyelmeztetés"));
    EXPECT_EQ(d->lFront->text(), QString::fromUtf8("Figyelmeztetés"));
    EXPECT_FALSE(d->imgWarn->isHidden());
    EXPECT_TRUE(d->imgError->isHidden());
    // A one-line text needs no scroll bar.
    EXPECT_EQ(d->mMessage->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST(QzDialog, LongTextsGetAScrollBarAndNarrowScreensCutTheWidth)
{
    TScreen screen(800, 600);
    QStringList lines;
    for (int i = 0; i < 30; ++i)
        lines << QStringLiteral("sor %1").arg(i);
    // Thirty lines do not fit on a 600 px screen, so the memo shows a scroll bar and the button
    // sits 10 height units below it.
    std::unique_ptr<TqzDialog> tall(CreateQzDialog(lines.join(QStringLiteral("\r\n")), mtError, {QStringLiteral("mbOk=Ok")}));
    EXPECT_EQ(tall->mMessage->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    auto *ok = tall->findChild<QPushButton *>(QStringLiteral("BUTTON0"));
    EXPECT_EQ(ok->y(), tall->mMessage->y() + tall->mMessage->height() + MulDiv(10, tall->GetAveCharSize().height(), 8));

    const QString wide(400, QLatin1Char('W'));
    std::unique_ptr<TqzDialog> broad(CreateQzDialog(wide, mtInformation, {}));
    const int horzMargin = MulDiv(8, broad->GetAveCharSize().width(), 4);
    // The 400 W's are too wide for an 800 px screen, so the message width is cut to 800 minus four
    // horizontal margins, and the form adds two margins to that.
    EXPECT_EQ(broad->width(), broad->mMessage->x() + (800 - 4 * horzMargin) + 2 * horzMargin);
}

TEST(QzDialog, LastPressedButtonAndClipboard)
{
    TScreen screen(800, 600);
    std::unique_ptr<TqzDialog> d(CreateQzDialog(QStringLiteral("Másolandó szöveg"), mtConfirmation,
                                                {QStringLiteral("mbYes=Igen"), QStringLiteral("mbNo=Nem")}));
    // A known clipboard text shows whether the dialog copied anything.
    QGuiApplication::clipboard()->setText(QStringLiteral("előtte"));
    WhenModalShown([&](QWidget *) { d->findChild<QPushButton *>(QStringLiteral("BUTTON1"))->click(); });
    // The form was closed, so ShowModal answers Cancel, while QzDialogLastPressed holds No.
    // Pressing a button also copied the message.
    EXPECT_EQ(d->ShowModal(), mrCancel); // a closed form answers Cancel; the unit value tells the button
    EXPECT_EQ(QzDialogLastPressed, mrNo);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("Másolandó szöveg"));
    // A new dialog starts with nothing pressed: closing it copies nothing.
    QGuiApplication::clipboard()->setText(QStringLiteral("előtte"));
    std::unique_ptr<TqzDialog> next(CreateQzDialog(QStringLiteral("Második"), mtInformation, {QStringLiteral("mbOk=Ok")}));
    // Creating a dialog resets the last pressed button to 0.
    EXPECT_EQ(QzDialogLastPressed, 0);
    WhenModalShown([&](QWidget *w) { w->close(); });
    next->ShowModal();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("előtte"));
    // Ctrl+C copies.
    next->show();
    // Ctrl+C on the shown dialog copies its message.
    QTest::keyClick(next.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Második"));
}
