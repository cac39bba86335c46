/*
 * Shows a string table in a QTableView, since the grid is both at once. A private model hands the
 * table's cells to the view, and a private delegate paints each cell. The table calls back
 * tableChanged, cellChanged and currentRowChanged. These reset the model, signal one changed cell,
 * or move the view's current index. Each cell is painted by the platform style first, then by the
 * user's draw handler. When regiquenlorosalapgrid() is true, the legacy look is painted over both.
 * The static helpers paint cells and button faces for other forms' draw handlers.
 */
#include "foundation/ui/qzStringGrid.h"

#include "foundation/qzNoDbGlobals.h"
#include "foundation/ui/qzForm.h"

#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <qdrawutil.h>

#include <cmath>


namespace {
// The background of even-numbered rows in LegacyRowColor.
const QColor AlternateRowColor(238, 237, 239);
// The selection background of a data cell while the grid lacks focus; the text is then white.
const QColor UnfocusedHighlightColor(160, 160, 164);
} // namespace

// ---- the view's model: the grid's own table -------------------------------------------

class TqzStringGrid::TModel : public QAbstractTableModel
{
public:
    explicit TModel(TqzStringGrid &grid) : QAbstractTableModel(&grid), fGrid(grid) {}

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        // A flat table: a valid parent has no children, so only the root has rows and columns.
        return parent.isValid() ? 0 : fGrid.RowCount();
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : fGrid.ColCount();
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Indexes beyond the table's current size yield an empty variant.
        if (!index.isValid() || index.row() >= fGrid.RowCount() || index.column() >= fGrid.ColCount())
            return QVariant();
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return fGrid.Cells(index.column(), index.row());
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(
                (fGrid.IsRightAligned(index.column()) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        return QVariant();
    }
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        // Only the edit role writes, through the table's setCells.
        if (role != Qt::EditRole || !index.isValid())
            return false;
        fGrid.setCells(index.column(), index.row(), value.toString());
        return true;
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        // Without ItemIsEditable the view opens no editors; cells are only enabled and selectable.
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    // An empty begin/end pair makes the view drop everything and re-read the row and column counts
    // from the table.
    void reset()
    {
        beginResetModel();
        endResetModel();
    }
    void cellChanged(int col, int row)
    {
        const QModelIndex i = index(row, col);
        emit dataChanged(i, i);
    }

private:
    TqzStringGrid &fGrid;
};

// ---- painting: the framework look -------------------------------------------------------------

class TqzStringGrid::TDelegate : public QStyledItemDelegate
{
public:
    explicit TDelegate(TqzStringGrid &grid) : QStyledItemDelegate(&grid), fGrid(grid) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int col = index.column();
        const int row = index.row();
        // A cell is fixed when it lies in the first FixedRows rows or the first FixedCols columns.
        const bool fixed = row < fGrid.FixedRows() || col < fGrid.FixedCols();
        const bool focused = fGrid.hasFocus();
        TGridDrawState state = 0;
        if (option.state & QStyle::State_Selected)
            state |= gdSelected | (fGrid.rowSelect() ? gdRowSelected : 0);
        if (option.state & QStyle::State_HasFocus)
            state |= gdFocused;
        if (fixed)
            state |= gdFixed;

        // The platform's painting and the users' handler; the legacy look then paints over it.
        QStyledItemDelegate::paint(painter, option, index);
        // The handler draws over the style's painting. The legacy look, when enabled, then paints
        // over the handler's output.
        if (fGrid.FUserOnDrawCell)
            fGrid.FUserOnDrawCell(&fGrid, col, row, option.rect, state, painter);
        if (!fGrid.regiquenlorosalapgrid())
            return;

        // Saved and restored so the font, pen and clip set below do not carry into the next cell.
        painter->save();
        const QPalette &palette = option.palette;
        QColor brush = palette.color(QPalette::Base);
        QColor text = palette.color(QPalette::Text);
        // A selected data cell gets the active highlight when the grid has focus, else the grey
        // unfocused colour with white text.
        if ((state & gdSelected) && !fixed) {
            brush = focused ? palette.color(QPalette::Active, QPalette::Highlight) : UnfocusedHighlightColor;
            text = focused ? palette.color(QPalette::Active, QPalette::HighlightedText) : QColor(Qt::white);
        }
        QFont font = option.font;
        // Fixed cells are always bold on the button colour, whatever their selection state.
        if (fixed) {
            font.setBold(true);
            brush = palette.color(QPalette::Button);
        } else {
            font.setBold(false);
            font.setItalic(false);
            font.setUnderline(false);
            // In row-select mode the current row takes the active or inactive highlight, and its
            // text changes only while focused. Without row select it keeps the brush chosen above.
            // It is never striped.
            if (row == fGrid.currentIndex().row()) {
                if (fGrid.rowSelect()) {
                    brush = focused ? palette.color(QPalette::Active, QPalette::Highlight)
                                    : palette.color(QPalette::Inactive, QPalette::Highlight);
                    if (focused)
                        text = palette.color(QPalette::Active, QPalette::HighlightedText);
                }
            } else if (fGrid.MindenMasodikSorSzinezese()) {
                // Striping replaces any selection brush set above, but the text colour chosen
                // above stays.
                brush = fGrid.LegacyRowColor(row);
            }
        }
        painter->fillRect(option.rect, brush);
        if (fixed)
            qDrawShadePanel(painter, option.rect, palette, false, 1);
        painter->setFont(font);
        painter->setPen(text);
        const QString caption = fGrid.Cells(col, row);
        const QFontMetrics metrics(font);
        const QRect textRect = LegacyTextRect(option.rect, metrics.horizontalAdvance(caption), fGrid.IsRightAligned(col));
        // The clip cuts long text at the text rectangle's edges.
        painter->setClipRect(textRect);
        // For a right-aligned column with cell x 100 and width 80, text 30 wide: the rectangle
        // starts at 145, and the text runs from 147 to 177.
        painter->drawText(textRect.left() + 2, textRect.top() + 2 + metrics.ascent(), caption);
        painter->restore();
    }

private:
    TqzStringGrid &fGrid;
};

// ---- the grid --------------------------------------------------------------------------------

TqzStringGrid::TqzStringGrid(QWidget *parent) : QTableView(parent)
{
    horizontalHeader()->hide();  // row 0 and the fixed cells are cells of the grid
    verticalHeader()->hide();
    // Rows default to 24 pixels high.
    verticalHeader()->setDefaultSectionSize(24);
    setItemDelegate(new TDelegate(*this));
    fModel = new TModel(*this);
    setModel(fModel);
    // Applies the table's column widths now that the model is in place.
    tableChanged();
    // Enter belongs to the grid, not to the form's Enter-as-Tab. The form's list
    // forgets the grid by itself when the grid is destroyed.
    if (TqzForm *form = FindOwnerQzForm(parent))
        form->AddWantVK_Return(this);
}

TqzStringGrid::~TqzStringGrid()
{
    // The view lets go of the model before the table it shows goes.
    setModel(nullptr);
    delete fModel;
    fModel = nullptr;
}

void TqzStringGrid::tableChanged()
{
    // Callbacks arriving before the model exists or after the destructor released it do nothing.
    if (!fModel)
        return;
    fModel->reset();
    // The widths are re-applied after every reset, since the column count may have changed.
    for (int c = 0; c < ColCount(); ++c)
        setColumnWidth(c, ColWidths(c));
}

void TqzStringGrid::cellChanged(int col, int row)
{
    if (fModel)
        fModel->cellChanged(col, row);
}

void TqzStringGrid::currentRowChanged(int row)
{
    if (fModel)
        setCurrentIndex(fModel->index(row, std::max(currentIndex().column(), 0)));
}

void TqzStringGrid::ChangeScale(int m, int d)
{
    if (d == 0)
        return;
    QFont f = font();
    // Only when the settings exist and ask for it are family and size replaced. Bold is only ever
    // added here.
    if (GuiSettings && GuiSettings->QuenlorFont) {
        f.setFamily(GuiSettings->FormFontNev);
        f.setPointSize(GuiSettings->FormFontMeret);
        if (GuiSettings->FormFontFelkover)
            f.setBold(true);
    }
    // Point-sized fonts scale their point size, pixel-sized ones their pixel size. Size 10 with m
    // 5 and d 4 gives 12.5, which rounds to 12.
    const double size = f.pointSizeF() > 0 ? f.pointSizeF() : f.pixelSize();
    const int scaled = static_cast<int>(std::nearbyint(double(m) * size / d));  // halves to even
    if (f.pointSizeF() > 0)
        f.setPointSize(std::max(scaled, 1));
    else
        f.setPixelSize(std::max(scaled, 1));
    setFont(f);
}

void TqzStringGrid::GetMouseCells(int mouseX, int mouseY, int &col, int &row) const
{
    // Counting starts at the first visible column or row, never inside the fixed ones, so
    // coordinates are taken from the scrollable area's start. With a first visible column 50 wide
    // and the next 60 wide, x 70 gives the next column, while x 50 stays in the first. Each loop
    // stops at the last column or row.
    col = std::max(FixedCols(), columnAt(0));
    row = std::max(FixedRows(), rowAt(0));
    int sum = 0;
    while (col + 1 < ColCount() && sum + columnWidth(col) < mouseX) {
        sum += columnWidth(col);
        ++col;
    }
    sum = 0;
    while (row + 1 < RowCount() && sum + rowHeight(row) < mouseY) {
        sum += rowHeight(row);
        ++row;
    }
}

QRect TqzStringGrid::LegacyTextRect(const QRect &cell, int textWidth, bool rightAligned)
{
    QRect text = cell;
    if (rightAligned)
        text.setLeft(cell.x() + cell.width() - textWidth - 5);
    return text;
}

QColor TqzStringGrid::LegacyRowColor(int row) const
{
    // Odd rows take the base colour; even rows, row 0 included, take the alternate colour.
    return row % 2 == 1 ? palette().color(QPalette::Base) : AlternateRowColor;
}

int TqzStringGrid::getFuggolegesKozep(const QFontMetrics &metrics, const QRect &rect, const QString &)
{
    // The string is not used. For a rect with top 10 and height 24 and a font 16 high, this gives
    // 14; callers add the ascent for the baseline.
    return rect.top() + (rect.height() - metrics.height()) / 2;
}

int TqzStringGrid::getVizszintesKozep(const QFontMetrics &metrics, const QRect &rect, const QString &s)
{
    const int width = metrics.horizontalAdvance(s);
    // Text wider than the rectangle starts 4 pixels in, so its beginning stays visible.
    return width > rect.width() ? rect.left() + 4 : rect.left() + (rect.width() - width) / 2;
}

int TqzStringGrid::DrawBitmapTransparent(QPainter &painter, const QImage *bitmap, const QColor &transparent, int top,
                                         int left)
{
    if (!bitmap)
        return 0;
    // Pixels are drawn one by one; the comparison uses rgb(), so alpha is ignored.
    for (int y = 0; y < bitmap->height(); ++y)
        for (int x = 0; x < bitmap->width(); ++x) {
            const QColor pixel = bitmap->pixelColor(x, y);
            if (pixel.rgb() != transparent.rgb()) {
                painter.setPen(pixel);
                painter.drawPoint(left + x, top + y);
            }
        }
    return bitmap->width() + 2;
}

void TqzStringGrid::InternalDrawCell(QPainter &painter, const QRect &rect, const QString &caption, bool needBold,
                                     const QColor &Hatterszin, const QColor &betuszin, const QImage *bitmap)
{
    painter.save();
    painter.fillRect(rect, Hatterszin);
    QFont font = painter.font();
    font.setBold(needBold);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    int left = 4;
    if (bitmap) {
        // The absolute value keeps a bitmap taller than the rectangle from going above its top.
        const int top = rect.top() + std::abs(rect.height() / 2 - bitmap->height() / 2);
        // White pixels are skipped. The returned width + 2 becomes the text's offset from the
        // rectangle's left side, or 4 without a bitmap.
        left = DrawBitmapTransparent(painter, bitmap, Qt::white, top, 4);
    }
    painter.setPen(betuszin);
    painter.drawText(rect.left() + left, getFuggolegesKozep(metrics, rect, caption) + metrics.ascent(), caption);
    painter.restore();
}

void TqzStringGrid::drawButton(QPainter &painter, const QRect &rect, int ACol, int ARow, const QString &caption,
                               bool needBold, TqzStringGrid *sender)
{
    painter.save();
    // Without a sender the face is light grey and no cell objects are looked up.
    painter.fillRect(rect, sender ? sender->palette().color(QPalette::Button) : QColor(Qt::lightGray));
    QFont font = painter.font();
    font.setBold(needBold);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    TqzCellObjectList *controls = nullptr;
    // Looked up only for a cell inside the sender's table. The cast gives null when the cell's
    // object is not an object list.
    if (sender && ACol >= 0 && ACol < sender->ColCount() && ARow >= 0 && ARow < sender->RowCount())
        controls = dynamic_cast<TqzCellObjectList *>(sender->Objects(ACol, ARow));
    // With controls the caption sits 4 pixels from the top, leaving room below; otherwise it is
    // centred vertically.
    const int textTop = controls ? rect.top() + 4 : getFuggolegesKozep(metrics, rect, caption);
    painter.setPen(Qt::black);
    painter.drawText(getVizszintesKozep(metrics, rect, caption), textTop + metrics.ascent(), caption);

    // QRect's right() and bottom() are the last pixels inside the rectangle.
    const int l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
    painter.setPen(QPen(Qt::black, 1));
    // Black on the bottom and right, white on the top and left, and a grey inner line on the
    // bottom and right give a raised edge.
    painter.drawPolyline(QPolygon({QPoint(l, b), QPoint(r, b), QPoint(r, t)}));
    painter.setPen(QPen(Qt::white, 1));
    painter.drawPolyline(QPolygon({QPoint(l, b), QPoint(l, t), QPoint(r, t)}));
    painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
    painter.drawPolyline(QPolygon({QPoint(l + 1, b - 1), QPoint(r - 1, b - 1), QPoint(r - 1, t + 1)}));
    painter.restore();

    if (!controls)
        return;
    // Controls stack 6 pixels apart, each indented 8 pixels and 16 pixels narrower than the cell,
    // keeping its own height. With textTop 14 and a font 16 high, the first control starts at 36;
    // if it is 20 high, the next starts at 62.
    int top = textTop + metrics.height() + 6;
    for (const auto &item : controls->Items)
        if (auto *control = dynamic_cast<TqzCellWidget *>(item.get()); control && control->Widget) {
            control->Widget->setGeometry(rect.left() + 8, top, rect.width() - 16, control->Widget->height());
            top = control->Widget->geometry().bottom() + 1 + 6;
        }
}
