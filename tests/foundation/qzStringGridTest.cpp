/*
 * Checks TqzStringGrid as a model-backed view, so it needs a widget application; the fixture skips
 * when another test already created a non-widget one. The tests show that sizes and cells set on
 * the grid appear in its model, and that the right-align set follows a moved column. They also
 * cover alternate-row shading, the legacy text rectangle, mouse-to-cell mapping and transparent
 * bitmap drawing. Finally, a grid registers for Enter with its form until it is deleted, and
 * ChangeScale takes its font from the global GUI settings.
 */
#include "foundation/ui/qzStringGrid.h"
#include "foundation/ui/qzForm.h"

#include "foundation/qzNoDbGlobals.h"
#include "tests/support/zvQtPrinters.h"
#include "tests/support/guiTestProcess.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

class StringGridViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        zvtest::EnsureWidgetApplication();
        if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
            GTEST_SKIP() << "another test made a non-widget application first";
    }
};

// Stands in for the form's Enter-key list.

} // namespace

TEST_F(StringGridViewTest, TheViewShowsTheTable)
{
    TqzStringGrid grid;
    // Both flags start true, and a new grid has one row and one column.
    EXPECT_TRUE(grid.regiquenlorosalapgrid());
    EXPECT_TRUE(grid.MindenMasodikSorSzinezese());
    EXPECT_EQ(grid.model()->rowCount(), 1);
    EXPECT_EQ(grid.model()->columnCount(), 1);

    grid.setColCount(3);
    grid.setRowCount(4);
    // setCells takes the column first, as model index (row 3, column 2) shows.
    grid.setCells(2, 3, QStringLiteral("x"));
    grid.setColWidths(1, 120);
    EXPECT_EQ(grid.model()->rowCount(), 4);
    EXPECT_EQ(grid.model()->index(3, 2).data().toString(), QStringLiteral("x"));
    EXPECT_EQ(grid.columnWidth(1), 120);

    grid.UseAlignSet = true;
    grid.RightAlignSet.set(2);
    // After column 2 moves to 0, both its right alignment and its content are found at column 0,
    // and column 2 is left-aligned.
    grid.ColumnMoved(2, 0);
    const auto alignment = [&](int col) {
        return grid.model()->index(0, col).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask;
    };
    EXPECT_EQ(alignment(0), Qt::AlignRight);
    EXPECT_EQ(alignment(2), Qt::AlignLeft);
    EXPECT_EQ(grid.model()->index(3, 0).data().toString(), QStringLiteral("x"));
}

TEST_F(StringGridViewTest, LegacyLook)
{
    TqzStringGrid grid;
    grid.resize(300, 200);
    grid.setColCount(2);
    grid.setRowCount(4);
    grid.setFixedRows(1);
    // Clearing the current index keeps a selection highlight off the sampled cells.
    grid.setCurrentIndex(QModelIndex());
    const QImage image = grid.viewport()->grab().toImage();
    const QRect odd = grid.visualRect(grid.model()->index(1, 1));
    const QRect even = grid.visualRect(grid.model()->index(2, 1));
    // With one fixed row, model row 2 gets the shading colour and row 1 the palette's base colour.
    EXPECT_EQ(image.pixelColor(even.center()), QColor(238, 237, 239));
    EXPECT_EQ(image.pixelColor(odd.center()), grid.palette().color(QPalette::Base));

    // A right-aligned text ends 3 pixels left of the cell's right edge.
    const QRect cell(10, 0, 100, 20);
    // The right edge is 10+100-3 = 107, so with the 2-pixel margin and 30 pixels of text the left
    // is 75. Left alignment returns the cell unchanged.
    const QRect text = TqzStringGrid::LegacyTextRect(cell, 30, true);
    EXPECT_EQ(text.left() + 2 + 30, cell.x() + cell.width() - 3);
    EXPECT_EQ(TqzStringGrid::LegacyTextRect(cell, 30, false), cell);
}

TEST_F(StringGridViewTest, RowMouseCellsAndPaintingHelpers)
{
    TqzStringGrid grid;
    grid.resize(400, 300);
    grid.setColCount(4);
    grid.setRowCount(5);
    grid.setRow(3);
    EXPECT_EQ(grid.currentIndex().row(), 3);
    int col = -1, row = -1;
    // With columns of 64 and rows of 24, 100/64 gives column 1 and 30/24 gives row 1, both
    // 0-based.
    grid.GetMouseCells(100, 30, col, row);  // columns of 64, rows of 24
    EXPECT_EQ(col, 1);
    EXPECT_EQ(row, 1);

    const QFontMetrics metrics(grid.font());
    const QRect rect(10, 20, 200, 40);
    EXPECT_EQ(TqzStringGrid::getFuggolegesKozep(metrics, rect, QStringLiteral("x")), 20 + (40 - metrics.height()) / 2);
    EXPECT_EQ(TqzStringGrid::getVizszintesKozep(metrics, QRect(10, 0, 2, 10), QStringLiteral("wide text")), 14);

    QImage bitmap(3, 2, QImage::Format_RGB32);
    bitmap.fill(Qt::white);
    bitmap.setPixelColor(1, 1, Qt::red);
    QImage canvas(10, 10, QImage::Format_RGB32);
    canvas.fill(Qt::blue);
    QPainter painter(&canvas);
    // Bitmap pixels in the transparent colour are skipped. A null bitmap draws nothing and returns
    // 0.
    EXPECT_EQ(TqzStringGrid::DrawBitmapTransparent(painter, &bitmap, Qt::white, 4, 5), 5);
    EXPECT_EQ(TqzStringGrid::DrawBitmapTransparent(painter, nullptr, Qt::white, 0, 0), 0);
    painter.end();
    EXPECT_EQ(canvas.pixelColor(6, 5), QColor(Qt::red));
    EXPECT_EQ(canvas.pixelColor(5, 4), QColor(Qt::blue));  // the transparent colour is not copied
}

TEST_F(StringGridViewTest, AGridTakesEnterFromItsFormUntilItIsFreed)
{
    TqzForm form;
    auto *panel = new QWidget(&form);
    auto *grid = new TqzStringGrid(panel);
    // The grid is found even though its parent is a panel inside the form, not the form itself.
    EXPECT_TRUE(form.IsInWantVK_Return(grid));
    delete grid;
    // A control made later at the same address must not inherit the grid's registration.
    auto *later = new TqzStringGrid(nullptr);
    EXPECT_FALSE(form.IsInWantVK_Return(later));
    delete later;
}

TEST_F(StringGridViewTest, ChangeScaleUsesTheFrameworkFont)
{
    TqzGuiSettings settings;
    settings.FormFontNev = QStringLiteral("DejaVu Sans");
    settings.FormFontMeret = 9;
    settings.FormFontFelkover = true;
    // The global pointer is put back at the end. A failed EXPECT does not stop the test, so the
    // restore still runs.
    TqzGuiSettings *saved = GuiSettings;
    GuiSettings = &settings;
    TqzStringGrid grid;
    grid.ChangeScale(5, 2);  // 22.5 rounds to the even 22
    EXPECT_EQ(grid.font().pointSize(), 22);
    EXPECT_TRUE(grid.font().bold());
    // The family and the bold flag come from the settings, not from the grid's own font.
    EXPECT_EQ(grid.font().family(), QStringLiteral("DejaVu Sans"));
    GuiSettings = saved;
}
