/*
 * Keeps a grid's texts and owned cell objects as rows of cells, where a row may hold fewer cells
 * than the column count: reads through cellAt treat a missing cell as empty with no object, writes
 * through cellRef widen the row, and setColCount trims rows when shrinking, so no row ever holds
 * more cells than ColCount. Count, width and bulk changes call tableChanged, a single stored text
 * write calls cellChanged and setRow calls currentRowChanged, so a view subclass can repaint.
 * Title-based operations resolve columns through findColumn on row 0, and text exchange builds on
 * getTSVrow and loadFromDelimitedLines.
 */
#include "foundation/qzStringTable.h"

#include "foundation/qzBaseNoDbFileFuncs.h"
#include "foundation/qzBaseNoDbStringFuncs.h"
#include "foundation/qzXmlFuncs.h"
#include "foundation/w32Utils.h"
#include "platform/rtl/rtlCodePage1250.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>

TqzCellObject::~TqzCellObject() = default;

// Starts with one empty row and one column of DefaultColWidth (fColCount defaults to 1), so the
// at-least-one rule holds from construction.
TqzStringTable::TqzStringTable() : fRows(1), fColWidths(1, DefaultColWidth) {}

TqzStringTable::~TqzStringTable() = default;

// ---- the grid's own rules ---------------------------------------------------------

void TqzStringTable::setRowCount(int count)
{
    // Rows cut off by the resize free their objects. Example: with 5 rows, 3 fixed and row 4
    // current, setRowCount(2) leaves 1 fixed row and row 1 current.
    count = std::max(count, 1);
    if (count == RowCount())
        return;
    fRows.resize(static_cast<size_t>(count));
    if (fFixedRows >= count)
        fFixedRows = count - 1;
    if (fRow >= count)
        fRow = count - 1;
    tableChanged();
}

void TqzStringTable::setColCount(int count)
{
    count = std::max(count, 1);
    if (count == fColCount)
        return;
    // Growing needs no row change because short rows read as empty; shrinking trims the stored
    // cells beyond the new count, freeing their objects and keeping every row within ColCount. New
    // columns get DefaultColWidth.
    if (count < fColCount)
        for (TRow &row : fRows)
            if (row.size() > static_cast<size_t>(count))
                row.resize(static_cast<size_t>(count));
    fColCount = count;
    fColWidths.resize(static_cast<size_t>(count), DefaultColWidth);
    if (fFixedCols >= count)
        fFixedCols = count - 1;
    tableChanged();
}

void TqzStringTable::setFixedRows(int count)
{
    // A count equal to the row count is refused, so at least one row always stays outside the
    // fixed ones.
    if (count < 0 || count >= RowCount())
        throw Exception(QStringLiteral("Fixed row count must be less than row count"));
    fFixedRows = count;
    tableChanged();
}

void TqzStringTable::setFixedCols(int count)
{
    if (count < 0 || count >= fColCount)
        throw Exception(QStringLiteral("Fixed column count must be less than column count"));
    fFixedCols = count;
    tableChanged();
}

void TqzStringTable::checkCell(int col, int row) const
{
    if (col < 0 || col >= fColCount)
        RaiseListIndexError(col);
    if (row < 0 || row >= RowCount())
        RaiseListIndexError(row);
}

const TqzStringTable::TCell *TqzStringTable::cellAt(int col, int row) const
{
    checkCell(col, row);
    const TRow &cells = fRows[static_cast<size_t>(row)];
    // A column inside the count but past the row's stored cells is valid and yields null, meaning
    // empty text and no object.
    return static_cast<size_t>(col) < cells.size() ? &cells[static_cast<size_t>(col)] : nullptr;
}

TqzStringTable::TCell &TqzStringTable::cellRef(int col, int row)
{
    checkCell(col, row);
    TRow &cells = fRows[static_cast<size_t>(row)];
    // Widening adds default cells (empty text, no object) up to col; writing column 3 of a row
    // holding one cell grows it to four.
    if (static_cast<size_t>(col) >= cells.size())
        cells.resize(static_cast<size_t>(col) + 1);
    return cells[static_cast<size_t>(col)];
}

QString TqzStringTable::Cells(int col, int row) const
{
    const TCell *cell = cellAt(col, row);
    return cell ? cell->Text : QString();
}

void TqzStringTable::setCells(int col, int row, const QString &text)
{
    checkCell(col, row);
    // An empty text in a cell that was never written needs no storage.
    if (text.isEmpty() && static_cast<size_t>(col) >= fRows[static_cast<size_t>(row)].size())
        return;
    // cellChanged fires only when the cell is actually stored; the skipped case above raises no
    // hook.
    cellRef(col, row).Text = text;
    cellChanged(col, row);
}

TqzCellObject *TqzStringTable::Objects(int col, int row) const
{
    const TCell *cell = cellAt(col, row);
    return cell ? cell->Object.get() : nullptr;
}

void TqzStringTable::setObjects(int col, int row, std::unique_ptr<TqzCellObject> object)
{
    // Assigning the unique_ptr frees any previous object; no view hook is called for an object
    // change.
    cellRef(col, row).Object = std::move(object);
}

std::unique_ptr<TqzCellObject> TqzStringTable::takeObjects(int col, int row)
{
    checkCell(col, row);
    // Checking the stored length first keeps a take from a never-written cell from widening the
    // row; after the move the cell holds no object.
    if (static_cast<size_t>(col) >= fRows[static_cast<size_t>(row)].size())
        return nullptr;
    return std::move(cellRef(col, row).Object);
}

int TqzStringTable::ColWidths(int col) const
{
    return ListItem(fColWidths, col);
}

void TqzStringTable::setColWidths(int col, int width)
{
    ListItem(fColWidths, col) = width;
    tableChanged();
}

int TqzStringTable::ColWidth() const
{
    int sum = 0;
    for (const int w : fColWidths)
        sum += w;
    return sum;
}

// currentRowChanged fires even when the row is already current.
void TqzStringTable::setRow(int row)
{
    if (row < 0 || row >= RowCount())
        RaiseListIndexError(row);
    fRow = row;
    currentRowChanged(row);
}

bool TqzStringTable::IsRightAligned(int col) const
{
    // Columns 256 and above are never right-aligned, and without UseAlignSet no column is.
    return UseAlignSet && col >= 0 && col < AlignSetSize && RightAlignSet.test(static_cast<size_t>(col));
}

// ---- moves --------------------------------------------------------------------------

namespace {
// Moves the item at `from` to `to`, the items in between shifting towards the gap.
template <typename Vector>
void MoveItem(Vector &items, int from, int to)
{
    // Example: [a,b,c,d] from 1 to 3 rotates b past c and d, giving [a,c,d,b]; from 3 to 1 gives
    // [a,d,b,c]; equal indices change nothing.
    auto first = items.begin();
    if (from < to)
        std::rotate(first + from, first + from + 1, first + to + 1);
    else if (to < from)
        std::rotate(first + to, first + from, first + from + 1);
}
} // namespace

void TqzStringTable::ColumnMoved(int fromIndex, int toIndex)
{
    if (fromIndex < 0 || fromIndex >= fColCount)
        RaiseListIndexError(fromIndex);
    if (toIndex < 0 || toIndex >= fColCount)
        RaiseListIndexError(toIndex);
    if (UseAlignSet) {
        // The flags go through a vector so MoveItem can rotate them; columns at or beyond
        // AlignSetSize read as false and are not written back, so a flag moved past column 255 is
        // dropped.
        std::vector<bool> flags(static_cast<size_t>(fColCount));
        for (int c = 0; c < fColCount && c < AlignSetSize; ++c)
            flags[static_cast<size_t>(c)] = RightAlignSet.test(static_cast<size_t>(c));
        MoveItem(flags, fromIndex, toIndex);
        for (int c = 0; c < fColCount && c < AlignSetSize; ++c)
            RightAlignSet.set(static_cast<size_t>(c), flags[static_cast<size_t>(c)]);
    }
    // Rows shorter than the larger index are widened so the rotation stays inside each row (moving
    // 0 to 4 needs five cells); the widening never exceeds ColCount.
    const size_t needed = static_cast<size_t>(std::max(fromIndex, toIndex)) + 1;
    for (TRow &row : fRows) {
        if (row.size() < needed)
            row.resize(needed);
        MoveItem(row, fromIndex, toIndex);
    }
    MoveItem(fColWidths, fromIndex, toIndex);
    tableChanged();
}

void TqzStringTable::MoveRowFromTo(int fromIndex, int toIndex)
{
    if (fromIndex < 0 || fromIndex >= RowCount())
        RaiseListIndexError(fromIndex);
    if (toIndex < 0 || toIndex >= RowCount())
        RaiseListIndexError(toIndex);
    // Row 0 moves like any other row, and fRow and the fixed count are left unchanged.
    MoveItem(fRows, fromIndex, toIndex);
    tableChanged();
}

// ---- table operations -----------------------------------------------------------------

int TqzStringTable::addNewRow()
{
    // setRowCount appends an empty row; clearRow then writes empty texts, which store nothing, so
    // the returned row holds no cells.
    setRowCount(RowCount() + 1);
    const int row = RowCount() - 1;
    clearRow(row);
    return row;
}

int TqzStringTable::addNewCol()
{
    setColCount(fColCount + 1);
    const int col = fColCount - 1;
    // Since no row holds cells beyond ColCount, the new column is unstored everywhere and clearCol
    // only range-checks it.
    clearCol(col);
    return col;
}

int TqzStringTable::addNewCol(const QString &title, int width)
{
    const int col = addNewCol();
    // The title goes to row 0; setColWidths fires tableChanged once more after setColCount's.
    setCells(col, 0, title);
    setColWidths(col, width);
    return col;
}

void TqzStringTable::moveCellContents(int col, int fromRow, int toRow)
{
    // Each row is its own vector, so widening toRow's row in the second cellRef leaves the first
    // reference valid.
    TCell &from = cellRef(col, fromRow);
    TCell &to = cellRef(col, toRow);
    to.Text = std::move(from.Text);
    from.Text.clear();
    to.Object = std::move(from.Object);
}

int TqzStringTable::insertRow(int ujSor)
{
    // Example: rows [T,A,B], insert at 1: an empty row is appended, giving [T,A,B,_], then swapped
    // down to [T,_,A,B]. An index beyond the count appends and a negative one inserts before the
    // title row. The current row and fixed count are not shifted.
    ujSor = std::clamp(ujSor, 0, RowCount());
    setRowCount(RowCount() + 1);
    // Whole rows move, objects with their texts, so no object gets two cells.
    for (int r = RowCount() - 1; r > ujSor; --r)
        std::swap(fRows[static_cast<size_t>(r)], fRows[static_cast<size_t>(r - 1)]);
    fRows[static_cast<size_t>(ujSor)].clear();
    tableChanged();
    return ujSor;
}

void TqzStringTable::eraseRow(int torlendoSor)
{
    if (torlendoSor >= RowCount())
        return;
    // Data rows shift up: for [T,A,B,C] erasing 1 gives [T,B,C,empty], and the emptied last row is
    // then dropped; a single remaining row is cleared but kept.
    if (torlendoSor >= 1)
        for (int r = torlendoSor; r < RowCount() - 1; ++r)
            fRows[static_cast<size_t>(r)] = std::move(fRows[static_cast<size_t>(r + 1)]);
    const int last = RowCount() - 1;
    fRows[static_cast<size_t>(last)].clear();
    if (RowCount() > 1)
        setRowCount(RowCount() - 1);
    tableChanged();
}

void TqzStringTable::clearRow(int sor)
{
    // Only texts are cleared and objects stay; setCells range-checks each cell, so a bad row
    // raises the list-index error.
    for (int c = 0; c < fColCount; ++c)
        setCells(c, sor, QString());
}

void TqzStringTable::clearCol(int column)
{
    for (int r = 0; r < RowCount(); ++r)
        setCells(column, r, QString());
}

void TqzStringTable::clear(int firstClearRow)
{
    // Texts from firstClearRow on are cleared, then the row count drops to firstClearRow (at least
    // 1) and, for 0, the columns to 1; cut rows and columns free their objects, kept cells keep
    // theirs. Any std::exception ends the clearing silently.
    try {
        for (int r = std::max(firstClearRow, 0); r < RowCount(); ++r)
            clearRow(r);
        setRowCount(firstClearRow);
        if (firstClearRow == 0)
            setColCount(0);
    } catch (const std::exception &) {
    }
}

void TqzStringTable::clearRowWithObjects(int sor)
{
    if (sor < 0 || sor >= RowCount())
        return;
    // The cells own their objects: an object list frees each of its items once.
    fRows[static_cast<size_t>(sor)].clear();
    tableChanged();
}

void TqzStringTable::clearWIthObjects()
{
    // Leaves one row and one column with no cells stored.
    for (int r = 0; r < RowCount(); ++r)
        clearRowWithObjects(r);
    setRowCount(0);
    setColCount(0);
}

void TqzStringTable::clearDataCells()
{
    // Keeps the title row and ends with exactly one empty data row; a table with only a title row
    // gains one.
    for (int r = 1; r < RowCount(); ++r)
        clearRowWithObjects(r);
    setRowCount(2);
}

bool TqzStringTable::setTitle(int colNum, const QString &title, int width)
{
    try {
        // Missing columns are added up to colNum, so colNum 4 in a two-column table makes five; a
        // negative colNum raises in setCells and is reported as false.
        if (colNum + 1 > fColCount)
            setColCount(colNum + 1);
        setCells(colNum, 0, title);
        setColWidths(colNum, width);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool TqzStringTable::renameColumn(const QString &oldTitle, const QString &newTitle)
{
    const int col = findColumn(oldTitle);
    if (col < 0)
        return false;
    setCells(col, 0, newTitle);
    return true;
}

int TqzStringTable::findColumn(const QString &colName) const
{
    // Titles match trimmed and upper-cased, so " name" finds "NAME"; the first match wins and -1
    // means none. An empty name matches a blank title.
    const QString wanted = TrimUpper(colName);
    for (int c = 0; c < fColCount; ++c)
        if (TrimUpper(Cells(c, 0)) == wanted)
            return c;
    return -1;
}

int TqzStringTable::findColumnOrCreate(const QString &colName, const QString &defaultValueWhenCreate)
{
    int col = findColumn(colName);
    if (col >= 0)
        return col;
    // Data rows of the new column receive the default; an empty default stores nothing.
    col = addNewCol();
    setCells(col, 0, colName);
    for (int r = 1; r < RowCount(); ++r)
        setCells(col, r, defaultValueWhenCreate);
    return col;
}

QString TqzStringTable::getValue(const QString &colName, int rowIndex) const
{
    const int col = findColumn(colName);
    // Row 0 is accepted and gives the title; a missing column or row yields an empty text instead
    // of an error.
    if (col < 0 || rowIndex < 0 || rowIndex >= RowCount())
        return QString();
    return Cells(col, rowIndex);
}

bool TqzStringTable::setValue(const QString &colName, int rowIndex, const QString &newValue)
{
    const int col = findColumn(colName);
    if (col < 0 || rowIndex < 0 || rowIndex >= RowCount())
        return false;
    setCells(col, rowIndex, newValue);
    return true;
}

int TqzStringTable::FindValueInColumn(int colIndex, const QString &value) const
{
    if (colIndex < 0 || colIndex >= fColCount)
        return -1;
    // Exact, case-sensitive comparison over data rows only; the first match is returned.
    for (int r = 1; r < RowCount(); ++r)
        if (Cells(colIndex, r) == value)
            return r;
    return -1;
}

int TqzStringTable::findNextEmptyCellInColumn(int colIndex, int startRow) const
{
    // Unlike the other searches this one may start at row 0, the title row; a cell of only spaces
    // counts as empty.
    startRow = std::max(startRow, 0);
    if (colIndex < 0 || colIndex >= fColCount || startRow >= RowCount())
        return -1;
    for (int r = startRow; r < RowCount(); ++r)
        if (Trim(Cells(colIndex, r)).isEmpty())
            return r;
    return -1;
}

int TqzStringTable::GetRowIndexInColumnByValue(int findColumnIndex, const QString &findColumnValue,
                                               int valueColumnIndex, const QString &valueColumnValue) const
{
    // Only -1 is screened here; any other index outside the columns raises in Cells, which the
    // catch turns into -1. Both values compare trimmed and upper-cased, and the first matching row
    // wins.
    if (findColumnIndex == -1 || valueColumnIndex == -1)
        return -1;
    try {
        const QString findValue = TrimUpper(findColumnValue);
        const QString valueValue = TrimUpper(valueColumnValue);
        for (int r = 1; r < RowCount(); ++r)
            if (TrimUpper(Cells(findColumnIndex, r)) == findValue && TrimUpper(Cells(valueColumnIndex, r)) == valueValue)
                return r;
    } catch (const std::exception &) {
    }
    return -1;
}

int TqzStringTable::GetRowIndexInColumnByValue(const QString &findColumnName, const QString &findColumnValue,
                                               const QString &valueColumnName, const QString &valueColumnValue) const
{
    // An unknown column name gives -1 from findColumn and therefore -1 overall.
    return GetRowIndexInColumnByValue(findColumn(findColumnName), findColumnValue, findColumn(valueColumnName),
                                      valueColumnValue);
}

int TqzStringTable::GetDifferentValues(int colIndex, QStringList &list) const
{
    list.clear();
    if (colIndex == -1)
        return 0;
    // The values are ASCII upper-cased already, so plain equality is the list's
    // case-insensitive duplicate test.
    QSet<QString> seen;
    for (int r = 1; r < RowCount(); ++r) {
        const QString value = TrimUpper(Cells(colIndex, r));
        if (!value.isEmpty() && !seen.contains(value)) {
            seen.insert(value);
            list.append(value);
        }
    }
    // Example: data cells "a ", " A", "" and "b" give the list A, B and the result 2, in order of
    // first appearance.
    return static_cast<int>(list.size());
}

int TqzStringTable::getNumberOfNonEmptyCells() const
{
    // Counts stored cells of every row, the title row included; a text of only spaces counts as
    // non-empty.
    int count = 0;
    for (const TRow &row : fRows)
        for (const TCell &cell : row)
            if (!cell.Text.isEmpty())
                ++count;
    return count;
}

bool TqzStringTable::isDataRowExists(int row) const
{
    // Row 0 is the title row, so it is never a data row.
    return row > 0 && row < RowCount();
}

bool TqzStringTable::isEmptyDataRow(int row) const
{
    if (!isDataRowExists(row))
        return false;
    // Only texts count: a cell with an object but a blank text is empty.
    for (const TCell &cell : fRows[static_cast<size_t>(row)])
        if (!Trim(cell.Text).isEmpty())
            return false;
    return true;
}

void TqzStringTable::copyGrid(TqzStringTable &destination) const
{
    // clear(0) first resets the destination to one row and one column.
    destination.clear(0);
    destination.setColCount(fColCount);
    destination.setRowCount(RowCount());
    for (int r = 0; r < RowCount(); ++r) {
        const TRow &cells = fRows[static_cast<size_t>(r)];
        // Only stored cells are copied; the rest are already empty in the destination.
        for (size_t c = 0; c < cells.size(); ++c)
            destination.setCells(static_cast<int>(c), r, cells[c].Text);
    }
    if (RowCount() >= 2)
        destination.setFixedRows(1);
}

void TqzStringTable::copyGridByColumnTitle(const TqzStringTable &forras)
{
    // Own columns and titles stay; the row count follows the source but keeps at least one data
    // row. Data texts are cleared (objects stay), then each own column whose title the source has
    // is filled from it; the others stay empty and source-only columns are ignored.
    setRowCount(std::max(forras.RowCount(), 2));
    for (int r = 1; r < RowCount(); ++r)
        clearRow(r);
    for (int c = 0; c < fColCount; ++c) {
        const int source = forras.findColumn(Cells(c, 0));
        if (source < 0)
            continue;
        for (int r = 1; r < forras.RowCount(); ++r)
            setCells(c, r, forras.Cells(source, r));
    }
}

TqzStringTable::TRow &TqzStringTable::EnsureDataRowSajat(int ARow)
{
    // Widening to ColCount lets a caller index any column of the row directly; the reference holds
    // until the row store changes.
    TRow &row = ListItem(fRows, ARow);
    if (row.size() < static_cast<size_t>(fColCount))
        row.resize(static_cast<size_t>(fColCount));
    return row;
}

// ---- text exchange -----------------------------------------------------------------------

QString TqzStringTable::getTSVrow(int row) const
{
    if (row < 0 || row >= RowCount())
        return QString();
    QString line;
    // Every cell, the last one included, is followed by a tab: "a", "", "c" give a, tab, tab, c,
    // tab.
    for (int c = 0; c < fColCount; ++c)
        line += Cells(c, row) + QLatin1Char('\t');
    return line;
}

QString TqzStringTable::getTSVcontent(int startRowDefault, int endRowDefault) const
{
    const int last = RowCount() - 1;
    // Example with 5 rows: (-1, -1) gives rows 0 to 4 and (2, 10) gives rows 2 to 4; an end below
    // the start gives an empty text.
    const int start = std::min(std::max(startRowDefault, 0), last);
    const int end = std::min(endRowDefault < 0 ? last : endRowDefault, last);
    QString text;
    for (int r = start; r <= end; ++r)
        text += getTSVrow(r) + QStringLiteral("\r\n");
    return text;
}

void TqzStringTable::saveToTSV(const QString &fn) const
{
    PrepareFileForWrite(fn);
    SaveTextToFileUTF8(getTSVcontent(-1, -1), fn, true);
}

void TqzStringTable::saveToTSV_Interval(const QString &fn, int startRow, int endRow) const
{
    PrepareFileForWrite(fn);
    QString text;
    // A start above 0 would leave out the title row, so it is written first: start 3 gives row 0
    // and then rows 3 onwards.
    if (startRow > 0)
        text = getTSVrow(0) + QStringLiteral("\r\n");
    SaveTextToFileUTF8(text + getTSVcontent(startRow, endRow), fn, true);
}

void TqzStringTable::loadFromDelimitedLines(const QStringList &lines, const QString &delimiter,
                                            bool decodeLineBreakMarks)
{
    // clear(0) leaves one row and one column; each line's addNewRow keeps a spare row below row i,
    // line i is written into row i, and the spare is removed at the end.
    clear(0);
    try {
        QStringList fields;
        for (int i = 0; i < lines.size(); ++i) {
            SplitToList(lines[i], fields, delimiter, false, false, false);
            addNewRow();
            if (fields.size() > fColCount)
                setColCount(static_cast<int>(fields.size()));
            for (int j = 0; j < fields.size(); ++j) {
                QString field = fields[j];
                if (decodeLineBreakMarks) {
                    field.replace(QStringLiteral("<#13>"), QStringLiteral("\r"));
                    field.replace(QStringLiteral("<#10>"), QStringLiteral("\n"));
                }
                setCells(j, i, field);
            }
        }
        // With no lines this raises and is caught; with one line row 0 becomes fixed, and the
        // final shrink to one row lowers the fixed count back to 0.
        setFixedRows(1);
    } catch (const std::exception &) {
    }
    // The spare row below the filled ones goes.
    setRowCount(RowCount() - 1);
}

void TqzStringTable::buildfromTSV(const QStringList &tsvContent)
{
    loadFromDelimitedLines(tsvContent, QStringLiteral("\t"), false);
}

void TqzStringTable::loadFromTSVfile(const QString &fn)
{
    QFile file(fn);
    // A missing or unopenable file leaves the content unchanged.
    if (!QFileInfo(fn).isFile() || !file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    QString text;
    // When Qt recognises the encoding from the data itself it decodes with that; otherwise the
    // bytes are taken as code page 1250.
    if (const auto encoding = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*encoding);
        text = decoder(bytes);
    } else {
        text = Cp1250ToString(bytes);
    }
    buildfromTSV(SplitListText(text));
}

QString TqzStringTable::getINIcontent() const
{
    QString text;
    const QString lineBreak = QStringLiteral("\r\n");
    for (int r = 1; r < RowCount(); ++r) {
        // Each data row becomes a section named ROW_ with its row number padded with '0' to four
        // places; row 0 appears only as the keys.
        text += QStringLiteral("[ROW_") + PadText(QLatin1Char('0'), IntToStr(r), 4, true) + QLatin1Char(']') + lineBreak;
        for (int c = 0; c < fColCount; ++c)
            text += RemoveSuffixRepeatedly(QStringLiteral("\\"), Cells(c, 0)) + QLatin1Char('=') + Cells(c, r)
                    + lineBreak;
        text += lineBreak;
    }
    return text;
}

void TqzStringTable::saveToINI(const QString &fn) const
{
    const QFileInfo info(fn);
    QString name = fn;
    // Only the file name is checked for a dot, so a dot in a directory does not count; the text
    // after the last dot is replaced, so data.tsv and data both become data.ini and a.b.tsv
    // becomes a.b.ini. Any old file is deleted and its directory created first.
    if (info.fileName().contains(QLatin1Char('.')))
        name.chop(info.suffix().size() + 1);
    name += QStringLiteral(".ini");
    ForceDeleteFile(name);
    QDir().mkpath(QFileInfo(name).absolutePath());
    SaveTextToFileUTF8(getINIcontent(), name, true);
}

void TqzStringTable::MergeGrids(const TqzStringTable &sgSource, const QString &keyColumnName1,
                                const QString &keyColumnName2)
{
    try {
        const int ownKey1 = findColumn(keyColumnName1);
        const int ownKey2 = findColumn(keyColumnName2);
        const int sourceKey1 = sgSource.findColumn(keyColumnName1);
        const int sourceKey2 = sgSource.findColumn(keyColumnName2);
        // Keyed merging needs both key columns in both tables; otherwise every source row is
        // appended.
        const bool keyed = sourceKey1 >= 0 && sourceKey2 >= 0 && ownKey1 >= 0 && ownKey2 >= 0;
        for (int r = 1; r < sgSource.RowCount(); ++r) {
            int target = -1;
            if (keyed && RowCount() > 1) {
                const QString key1 = sgSource.Cells(sourceKey1, r);
                const QString key2 = sgSource.Cells(sourceKey2, r);
                // Keys compare exactly, and rows added earlier in this merge are searched too.
                // Example: own rows (1,A) and (2,B); a source row (2,B) overwrites row 2 in the
                // source's columns, while (3,C) is appended.
                for (int t = 1; t < RowCount(); ++t)
                    if (Cells(ownKey1, t) == key1 && Cells(ownKey2, t) == key2)
                        target = t;  // the last match wins
            }
            if (target < 0)
                target = addNewRow();
            for (int c = 0; c < sgSource.ColCount(); ++c) {
                const QString title = sgSource.Cells(c, 0);
                // Source columns are matched by title and created with width 100 when missing;
                // appended columns leave the key indices found above valid. Any std::exception
                // ends the merge, keeping what was merged so far.
                int own = findColumn(title);
                if (own < 0)
                    own = addNewCol(title, 100);
                setCells(own, target, sgSource.Cells(c, r));
            }
        }
    } catch (const std::exception &) {
    }
}

void TqzStringTable::mergeFromFile(const QString &fn)
{
    if (!QFileInfo(fn).isFile())
        return;
    TqzStringTable source;
    source.loadFromTSVfile(fn);
    // Two empty key names find a column with a blank title in both tables, if any.
    MergeGrids(source, QString(), QString());
}

int TqzStringTable::AddFromXmlNodes(const QDomNodeList &nodes, const QString &startElement,
                                    TxmlNodeToGridColumn xmlNodeToGridColumnMode)
{
    // The same walk with no starting node given.
    return AddFromXmlNodesFromNode(nodes, QString(), startElement, xmlNodeToGridColumnMode);
}

int TqzStringTable::AddFromXmlNodesFromNode(const QDomNodeList &nodes, const QString &fromNode,
                                            const QString &targetElement, TxmlNodeToGridColumn xmlNodeToGridColumnMode)
{
    // The last row index before the walk is returned, so the caller's new rows start right after
    // it; any mode other than xngByAttributum_createColumns uses the node-text visitor.
    const int lastRowBefore = RowCount() - 1;
    const TXmlNodeVisitor visitor = xmlNodeToGridColumnMode == xngByAttributum_createColumns
                                        ? XmlAttributesToGridColumns
                                        : XmlNodeTextToGridColumn;
    WalkXmlNodes(nodes, visitor, this, lastRowBefore, fromNode, AddTrailingChar(targetElement, QLatin1Char('\\')));
    return lastRowBefore;
}
