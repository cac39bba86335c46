// The menu item hint window: line splitting, size, arming and the two pauses.

#include "tests/ui/uiTestSupport.h"

#include "foundation/ui/qzmenuitemhint.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QTest>

#include <gtest/gtest.h>

TEST(MenuItemHint, HintLines)
{
    const struct
    {
        const char *hint;
        QStringList lines;
    } cases[] = {
        {"first\r\n\r\nsecond", {"first", "second"}}, // a blank line collapses
        {"a\rb\nc", {"a", "b", "c"}},
        {"short|long", {"short", "long"}},
        {"ends\r\n", {"ends", ""}}, // the empty last line counts
    };
    for (const auto &c : cases)
        EXPECT_EQ(TMenuItemHint::HintLines(QString::fromLatin1(c.hint)), c.lines) << c.hint;
    TMenuItemHint hint;
    const QFontMetrics fm(hint.font());
    const QRect r = hint.HintRect({QStringLiteral("ends"), QString()}, QPoint(100, 50));
    EXPECT_EQ(r, QRect(100, 70, fm.horizontalAdvance(QStringLiteral("ends")) + 8, fm.height() * 2 + 2));
}

TEST(MenuItemHint, ShownOnceAfterThePauseAndHiddenAfterTheHidePause)
{
    TMenuItemHint hint;
    hint.showTimer->setInterval(10);
    hint.hideTimer->setInterval(400);
    QAction item(QStringLiteral("Megnyitás"));
    item.setStatusTip(QString::fromUtf8("Megnyit|Egy fájl megnyitása\r\nőrzött adatokkal"));
    QElapsedTimer armed;
    armed.start();
    hint.DoActivateHint(&item);
    EXPECT_FALSE(hint.isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return hint.isVisible(); }, 2000));
    EXPECT_EQ(hint.text(), QString::fromUtf8("Megnyit\nEgy fájl megnyitása\nőrzött adatokkal"));
    // Hidden after the hide pause, counted from the arming; never shown again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !hint.isVisible(); }, 5000));
    EXPECT_GE(armed.elapsed(), 300); // the hide pause (coarse timers may fire a little early), not the show pause
    ProcessEventsFor(50);
    EXPECT_FALSE(hint.isVisible());
    // An item without a hint hides at once and arms nothing.
    hint.DoActivateHint(&item);
    ASSERT_TRUE(QTest::qWaitFor([&] { return hint.isVisible(); }, 2000));
    QAction plain(QStringLiteral("Kilépés"));
    hint.DoActivateHint(&plain);
    EXPECT_FALSE(hint.isVisible());
    EXPECT_EQ(hint.activeMenuItem, nullptr);
    ProcessEventsFor(60);
    EXPECT_FALSE(hint.isVisible());
}
