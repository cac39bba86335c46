#pragma once
// The framework's string grid: a table view over a TqzStringTable (the grid is
// both), painted in the framework look: bold raised fixed cells, every second
// data row tinted, right-aligned columns, its own highlight colours.

#include "foundation/qzStringTable.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>

class QImage;
class TqzStringGrid;

// A control placed in a cell (an item of a cell's object list, laid out by
// drawButton). Freeing the cell object frees the control, unless its parent did so
// already.
class TqzCellWidget : public TqzCellObject
{
public:
    explicit TqzCellWidget(QWidget *widget) : Widget(widget) {}
    ~TqzCellWidget() override { delete Widget.data(); }
    QPointer<QWidget> Widget;
};

// The platform's draw state of a cell.
enum TGridDrawStateFlag { gdSelected = 1, gdFocused = 2, gdFixed = 4, gdRowSelected = 8 };
using TGridDrawState = int;

// A draw handler of the grid's users: grid, column, row, cell rectangle, draw state.
using TqzDrawCellEvent = std::function<void(TqzStringGrid *grid, int col, int row, const QRect &rect,
                                            TGridDrawState state, QPainter *painter)>;


class TqzStringGrid : public QTableView, public TqzStringTable
{
    Q_OBJECT

public:
    explicit TqzStringGrid(QWidget *parent = nullptr);
    ~TqzStringGrid() override;

    // The handler called for every painted cell; an empty one means none.
    void setOnDrawCell(TqzDrawCellEvent handler) { FUserOnDrawCell = std::move(handler); }
    const TqzDrawCellEvent &userOnDrawCell() const { return FUserOnDrawCell; }
    // Whether the whole current row is highlighted (the platform's goRowSelect).
    bool rowSelect() const { return selectionBehavior() == QAbstractItemView::SelectRows; }

    // The framework font of the GUI settings, then the size scaled by m / d
    // (rounded to the nearest, halves to even).
    void ChangeScale(int m, int d);

    // The column and row under a point of the cells' area, counted from the first
    // visible scrollable column and row.
    void GetMouseCells(int mouseX, int mouseY, int &col, int &row) const;

    // The rectangle the legacy look writes a cell's text into (the text starts 2
    // to the right of its left side): the cell, or for a right-aligned column the
    // part from right - text width - 5, so the text ends 3 pixels from the edge.
    static QRect LegacyTextRect(const QRect &cell, int textWidth, bool rightAligned);
    // The cell's legacy background for a data cell (not in the current row).
    QColor LegacyRowColor(int row) const;

    // ---- painting helpers for draw handlers of other forms --------------------------
    static int getFuggolegesKozep(const QFontMetrics &metrics, const QRect &rect, const QString &s);
    static int getVizszintesKozep(const QFontMetrics &metrics, const QRect &rect, const QString &s);
    // Copies the pixels that differ from `transparent`; returns the width + 2, 0 without a picture.
    static int DrawBitmapTransparent(QPainter &painter, const QImage *bitmap, const QColor &transparent, int top,
                                     int left);
    static void InternalDrawCell(QPainter &painter, const QRect &rect, const QString &caption, bool needBold,
                                 const QColor &Hatterszin, const QColor &betuszin, const QImage *bitmap);
    // A raised button face with the caption; controls of a cell's object list are
    // laid out below the caption.
    static void drawButton(QPainter &painter, const QRect &rect, int ACol, int ARow, const QString &caption,
                           bool needBold, TqzStringGrid *sender);

protected:
    void tableChanged() override;
    void cellChanged(int col, int row) override;
    void currentRowChanged(int row) override;

private:
    class TModel;
    class TDelegate;
    friend class TDelegate;

    TModel *fModel = nullptr;
    TqzDrawCellEvent FUserOnDrawCell;
};
