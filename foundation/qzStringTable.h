#pragma once
// The string grid's table without a display: texts by column and row (row 0 is
// the title row), an optional owned object per cell, the grid's row and column
// rules and every table operation addressed by column title. TqzStringGrid
// (foundation/ui) shows one; the OTP reader uses one on its own.

#include <QDomNodeList>
#include <QString>
#include <QStringList>

#include <bitset>
#include <memory>
#include <vector>

// An object attached to a cell; the cell owns it.
class TqzCellObject
{
public:
    virtual ~TqzCellObject();
};

// A cell object holding further objects (controls painted into a cell, for
// instance); freeing the list frees each item once.
class TqzCellObjectList : public TqzCellObject
{
public:
    std::vector<std::unique_ptr<TqzCellObject>> Items;
};

// How AddFromXmlNodes turns nodes into rows.
enum TxmlNodeToGridColumn {
    xngByAttributum_createColumns,  // each matching element a row, its attributes the columns
    xngByNodeText_createColumns,    // each matching text element a row, one column named by its path
};

class TqzStringTable
{
public:
    struct TCell
    {
        QString Text;
        std::unique_ptr<TqzCellObject> Object;
    };
    // One row's cells; a row may hold fewer cells than the column count (the
    // missing ones are empty), so memory follows the input, not rows x columns.
    using TRow = std::vector<TCell>;

    static constexpr int DefaultColWidth = 64;
    static constexpr int AlignSetSize = 256;

    TqzStringTable();
    virtual ~TqzStringTable();
    TqzStringTable(const TqzStringTable &) = delete;
    TqzStringTable &operator=(const TqzStringTable &) = delete;

    // ---- the grid's own rules ------------------------------------------------
    // At least one row and one column: a count below 1 becomes 1. Lowering a count
    // to or below the fixed count lowers the fixed count to count - 1.
    int RowCount() const { return static_cast<int>(fRows.size()); }
    void setRowCount(int count);
    int ColCount() const { return fColCount; }
    void setColCount(int count);
    // Raises an Exception unless the fixed count is below the row (column) count.
    int FixedRows() const { return fFixedRows; }
    void setFixedRows(int count);
    int FixedCols() const { return fFixedCols; }
    void setFixedCols(int count);

    // Cell access; a column or row outside the counts raises the list-index error.
    QString Cells(int col, int row) const;
    void setCells(int col, int row, const QString &text);
    TqzCellObject *Objects(int col, int row) const;
    // Attaches `object` to the cell (the cell owns it); a previous object is freed.
    void setObjects(int col, int row, std::unique_ptr<TqzCellObject> object);
    // Detaches the cell's object and hands it over.
    std::unique_ptr<TqzCellObject> takeObjects(int col, int row);

    int ColWidths(int col) const;
    void setColWidths(int col, int width);
    // The sum of the widths of all columns.
    int ColWidth() const;

    // The current row; setting moves the current cell to that row.
    int Row() const { return fRow; }
    void setRow(int row);

    // ---- look (read by the view; the column flags travel with column moves) -----
    bool regiquenlorosalapgrid() const { return fRegiquenlorosalapgrid; }
    void setRegiquenlorosalapgrid(bool on) { fRegiquenlorosalapgrid = on; }
    bool MindenMasodikSorSzinezese() const { return fMindenMasodikSorSzinezese; }
    void setMindenMasodikSorSzinezese(bool on) { fMindenMasodikSorSzinezese = on; }
    bool AllCellLeftAlign = false;
    bool UseAlignSet = false;
    // The right-aligned columns 0 to 255; later columns cannot be right-aligned.
    std::bitset<AlignSetSize> RightAlignSet;
    bool IsRightAligned(int col) const;

    // ---- moves ---------------------------------------------------------------------
    // Moves a column's texts, objects and width to `toIndex`, the columns in
    // between shifting by one towards the gap; with UseAlignSet the right-alignment
    // flags move the same way.
    void ColumnMoved(int fromIndex, int toIndex);
    void MoveRowFromTo(int fromIndex, int toIndex);

    // ---- table operations (0-based; a column's title is its row-0 text) -----------
    int addNewRow();
    int addNewCol();
    int addNewCol(const QString &title, int width);
    int insertRow(int ujSor);
    void eraseRow(int torlendoSor);
    void clearRow(int sor);
    void clearCol(int column);
    void clear(int firstClearRow);
    void clearRowWithObjects(int sor);
    void clearWIthObjects();
    void clearDataCells();
    bool setTitle(int colNum, const QString &title, int width);
    bool renameColumn(const QString &oldTitle, const QString &newTitle);
    int findColumn(const QString &colName) const;
    int findColumnOrCreate(const QString &colName, const QString &defaultValueWhenCreate);
    QString getValue(const QString &colName, int rowIndex) const;
    bool setValue(const QString &colName, int rowIndex, const QString &newValue);
    int FindValueInColumn(int colIndex, const QString &value) const;
    int findNextEmptyCellInColumn(int colIndex, int startRow) const;
    int GetRowIndexInColumnByValue(int findColumnIndex, const QString &findColumnValue, int valueColumnIndex,
                                   const QString &valueColumnValue) const;
    int GetRowIndexInColumnByValue(const QString &findColumnName, const QString &findColumnValue,
                                   const QString &valueColumnName, const QString &valueColumnValue) const;
    int GetDifferentValues(int colIndex, QStringList &list) const;
    int getNumberOfNonEmptyCells() const;
    bool isDataRowExists(int row) const;
    bool isEmptyDataRow(int row) const;
    // Rebuilds `destination` as its tab-separated text would (same rows and
    // columns, row 0 fixed from two rows on), but cell by cell, so a tab or line
    // break inside a cell stays in its cell. Objects are not copied: a cell's
    // object has one owner.
    void copyGrid(TqzStringTable &destination) const;
    void copyGridByColumnTitle(const TqzStringTable &forras);

    // The row store, and one row's store widened to the column count.
    const std::vector<TRow> &GetPirvateFData() const { return fRows; }
    TRow &EnsureDataRowSajat(int ARow);

    // ---- text exchange -------------------------------------------------------------
    // Tab-separated text: every cell followed by a tab, lines ended by CR LF, no
    // quoting or escaping (the file format readers rely on).
    QString getTSVrow(int row) const;
    QString getTSVcontent(int startRowDefault, int endRowDefault) const;
    void saveToTSV(const QString &fn) const;
    void saveToTSV_Interval(const QString &fn, int startRow, int endRow) const;
    void buildfromTSV(const QStringList &tsvContent);
    // A byte-order mark decides the encoding, otherwise code page 1250; a missing
    // file changes nothing.
    void loadFromTSVfile(const QString &fn);
    QString getINIcontent() const;
    void saveToINI(const QString &fn) const;
    void MergeGrids(const TqzStringTable &sgSource, const QString &keyColumnName1, const QString &keyColumnName2);
    void mergeFromFile(const QString &fn);
    int AddFromXmlNodes(const QDomNodeList &nodes, const QString &startElement,
                        TxmlNodeToGridColumn xmlNodeToGridColumnMode);
    int AddFromXmlNodesFromNode(const QDomNodeList &nodes, const QString &fromNode, const QString &targetElement,
                                TxmlNodeToGridColumn xmlNodeToGridColumnMode);

    // Replaces the content by the lines split at `delimiter` the way a string list
    // takes a text (one trailing empty field dropped, quotes meaning nothing): line
    // i in row i, columns only growing, row 0 fixed when there are two rows or more.
    // With decodeLineBreakMarks "<#13>" and "<#10>" become CR and LF. Errors end the
    // loading silently.
    void loadFromDelimitedLines(const QStringList &lines, const QString &delimiter, bool decodeLineBreakMarks);

protected:
    // Hooks for a view: the counts or many cells changed, or one cell's text.
    virtual void tableChanged() {}
    virtual void cellChanged(int /*col*/, int /*row*/) {}
    virtual void currentRowChanged(int /*row*/) {}

private:
    void checkCell(int col, int row) const;
    const TCell *cellAt(int col, int row) const;
    TCell &cellRef(int col, int row);
    void moveCellContents(int col, int fromRow, int toRow);

    std::vector<TRow> fRows;
    int fColCount = 1;
    int fFixedRows = 0;
    int fFixedCols = 0;
    std::vector<int> fColWidths;
    int fRow = 0;
    bool fRegiquenlorosalapgrid = true;
    bool fMindenMasodikSorSzinezese = true;
};
