/*
 * Exercises TqzStringTable, a grid of string cells with row and column counts, fixed title rows,
 * owned per-cell objects and per-column right alignment, along with the free StringGrid helpers.
 * Fill and Dump turn "|"-separated row texts into a table through buildfromTSV and back again, so
 * each test can state its expectations as short string lists. The tests cover count clamping, row
 * erase and insert, object ownership counted through TCountedObject, lookup by column title, TSV
 * and INI export with file round trips, merging by key columns, XML import and CSV loading.
 */
#include "foundation/StringGridFuncs.h"
#include "foundation/qzStringTable.h"

#include "platform/rtl/rtlCodePage1250.h"
#include "platform/rtl/rtlExceptions.h"
#include "tests/foundation/zvTestFiles.h"
#include "tests/support/zvQtPrinters.h"

#include <QDomDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Turns a UTF-8 literal into a QString; every text with accented letters goes through it so that
// titles compare as proper Unicode.
const QString S(const char *utf8) { return QString::fromUtf8(utf8); }

// A table from rows of cells ("|" separates cells); row 0 fixed when there are two rows or more.
void Fill(TqzStringTable &t, const QStringList &rows)
{
    // Each "|" becomes a tab, so a cell given to Fill can never itself contain "|".
    QStringList tsv;
    for (const QString &row : rows)
        tsv.append(QString(row).replace(QLatin1Char('|'), QLatin1Char('\t')));
    t.buildfromTSV(tsv);
}

// The table's cells as rows of "|"-separated texts.
QStringList Dump(const TqzStringTable &t)
{
    QStringList rows;
    // Cells takes the column before the row; rows form the outer loop, so each list entry is one
    // row, and a 1x1 empty table dumps as a single empty string.
    for (int r = 0; r < t.RowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < t.ColCount(); ++c)
            cells.append(t.Cells(c, r));
        rows.append(cells.join(QLatin1Char('|')));
    }
    return rows;
}

// Raises the shared counter when built and lowers it when destroyed, so the counter equals the
// number of live instances and any object the table never frees leaves it above zero.
class TCountedObject : public TqzCellObject
{
public:
    explicit TCountedObject(int &alive) : fAlive(alive) { ++fAlive; }
    ~TCountedObject() override { --fAlive; }

private:
    // Refers to the caller's int, so the counter must outlive every object; the ownership test
    // declares it outside the scope that holds the table.
    int &fAlive;
};

} // namespace

TEST(StringTableTest, ANewTableAndTheCountRules)
{
    TqzStringTable t;
    EXPECT_TRUE(t.regiquenlorosalapgrid());
    EXPECT_TRUE(t.MindenMasodikSorSzinezese());
    EXPECT_FALSE(t.UseAlignSet);
    EXPECT_TRUE(t.RightAlignSet.none());
    EXPECT_EQ(t.RowCount(), 1);
    EXPECT_EQ(t.ColCount(), 1);
    EXPECT_EQ(t.FixedRows(), 0);

    // Counts below one are raised to one, so a table never has zero rows or columns.
    t.setRowCount(0);
    t.setColCount(-3);
    EXPECT_EQ(t.RowCount(), 1);
    EXPECT_EQ(t.ColCount(), 1);
    // With one row, one fixed row is already too many, so setFixedRows throws.
    EXPECT_THROW(t.setFixedRows(1), Exception);  // not below the row count

    t.setRowCount(4);
    t.setFixedRows(3);
    // Three of four rows are fixed; at two rows the fixed count drops to one, again one below the
    // row count.
    t.setRowCount(2);  // lowering the rows lowers the fixed rows
    EXPECT_EQ(t.FixedRows(), 1);
    // Cells outside the counts throw EListError instead of growing the table: column 1 with one
    // column, and row 2 with two rows.
    EXPECT_THROW(t.Cells(1, 0), EListError);
    EXPECT_THROW(t.setCells(0, 2, QStringLiteral("x")), EListError);
}

TEST(StringTableTest, EraseAndInsertRows)
{
    TqzStringTable t;
    Fill(t, {QStringLiteral("T"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    t.eraseRow(0);  // removes the last row, keeps the title
    EXPECT_EQ(Dump(t), QStringList({"T", "a", "b"}));
    t.eraseRow(1);
    EXPECT_EQ(Dump(t), QStringList({"T", "b"}));
    t.eraseRow(2);  // at or beyond the row count: nothing
    EXPECT_EQ(Dump(t), QStringList({"T", "b"}));
    // insertRow returns the index at which the empty row was placed.
    EXPECT_EQ(t.insertRow(1), 1);
    EXPECT_EQ(Dump(t), QStringList({"T", "", "b"}));
    // 99 is cut to the row count before the call (3), so the row is appended and the count becomes
    // 4.
    EXPECT_EQ(t.insertRow(99), 3);  // clamped to the row count: appended
    EXPECT_EQ(t.RowCount(), 4);

    TqzStringTable one;
    one.setCells(0, 0, QStringLiteral("only"));
    // A table cannot go below one row, so erasing its only row clears that row's text instead.
    one.eraseRow(0);
    EXPECT_EQ(one.RowCount(), 1);
    EXPECT_EQ(one.Cells(0, 0), QString());
}

TEST(StringTableTest, CellObjectsHaveOneOwnerThroughMovesAndClears)
{
    int alive = 0;
    {
        TqzStringTable t;
        t.setColCount(2);
        t.setRowCount(4);
        // setObjects takes a unique_ptr, so the table becomes the only owner of the object.
        t.setObjects(0, 1, std::make_unique<TCountedObject>(alive));
        auto list = std::make_unique<TqzCellObjectList>();
        list->Items.push_back(std::make_unique<TCountedObject>(alive));
        list->Items.push_back(std::make_unique<TCountedObject>(alive));
        // The list is itself a cell object holding two more, which brings the live count to 3: one
        // single object, one list and two items.
        t.setObjects(1, 2, std::move(list));
        EXPECT_EQ(alive, 3);

        // Inserting at 1 shifts rows 1..3 down one: the object at (0,1) moves to (0,2) and the
        // list at (1,2) moves to (1,3).
        t.insertRow(1);  // objects move with their rows
        EXPECT_EQ(t.Objects(0, 1), nullptr);
        EXPECT_NE(t.Objects(0, 2), nullptr);
        EXPECT_NE(t.Objects(1, 3), nullptr);
        t.eraseRow(1);
        EXPECT_NE(t.Objects(0, 1), nullptr);

        // After the erase the list is back at (1,2); clearing row 2 frees the list and its two
        // items, leaving only the object at (0,1).
        t.clearRowWithObjects(2);  // the list and each of its items freed once
        EXPECT_EQ(alive, 1);
        // clearDataCells frees the remaining object and leaves the table at two rows.
        t.clearDataCells();
        EXPECT_EQ(alive, 0);
        EXPECT_EQ(t.RowCount(), 2);
        // Set after the clear, so the table's destructor is what has to free it.
        t.setObjects(0, 0, std::make_unique<TCountedObject>(alive));
    }
    EXPECT_EQ(alive, 0);  // freed with the table
}

TEST(StringTableTest, FindColumnAndValues)
{
    TqzStringTable t;
    // The titles " kód ", "KÓD" and "kÓd" differ only in spaces and case; column 4 holds "a", " A
    // " and "".
    Fill(t, {S(" kód |Név|KÓD|kÓd|x"), S("eur|Euro|1|2|a"), S("usd|Dollár|3|4| A "), S("huf|Forint|5|6|")});
    EXPECT_EQ(t.findColumn(S("kód")), 0);  // trimmed, ASCII upper-cased: "KóD"
    EXPECT_EQ(t.findColumn(S("kÓd ")), 2);  // "KÓD": the first of two; ó and Ó differ
    EXPECT_EQ(t.findColumn(QStringLiteral("none")), -1);

    QStringList values;
    // The values are trimmed and upper-cased and empties are dropped, so the three cells give one
    // value; -1 is not a column and gives none.
    EXPECT_EQ(t.GetDifferentValues(4, values), 1);  // "a", "A ", "" give one value
    EXPECT_EQ(values, QStringList({"A"}));
    EXPECT_EQ(t.GetDifferentValues(-1, values), 0);

    // getValue finds the column by title, then reads the row; unlike Cells, a row beyond the count
    // (9) gives an empty string rather than throwing.
    EXPECT_EQ(t.getValue(S("név"), 2), S("Dollár"));
    EXPECT_EQ(t.getValue(S("név"), 9), QString());
    EXPECT_FALSE(t.setValue(QStringLiteral("missing"), 1, QStringLiteral("x")));
    // FindValueInColumn compares exactly, so "euro" does not match "Euro".
    EXPECT_EQ(t.FindValueInColumn(1, QStringLiteral("Euro")), 1);
    EXPECT_EQ(t.FindValueInColumn(1, QStringLiteral("euro")), -1);
    // Both columns must match, and the values are compared trimmed with only ASCII case folded: "
    // USD" matches "usd", "dOLLáR " matches "Dollár", but "DOLLÁR" fails because Á and á stay
    // different.
    EXPECT_EQ(t.GetRowIndexInColumnByValue(S("kód"), QStringLiteral(" USD"), S("Név"), S("DOLLÁR")), -1);
    EXPECT_EQ(t.GetRowIndexInColumnByValue(S("kód"), QStringLiteral(" USD"), S("Név"), S("dOLLáR ")), 2);
    EXPECT_EQ(t.GetRowIndexInColumnByValue(-1, QString(), 1, QString()), -1);
    // The negative start is raised, and the first empty cell of column 4 is in row 3.
    EXPECT_EQ(t.findNextEmptyCellInColumn(4, -5), 3);
    // Row 0 holds the titles, so it is not an empty data row.
    EXPECT_FALSE(t.isEmptyDataRow(0));

    // A missing title is appended as column 5, and data rows get the default "d", as row 3 shows.
    EXPECT_EQ(t.findColumnOrCreate(QStringLiteral("new"), QStringLiteral("d")), 5);
    EXPECT_EQ(t.Cells(5, 3), QStringLiteral("d"));
    // renameColumn finds "new" through "NEW", so title lookup here ignores case.
    EXPECT_TRUE(t.renameColumn(QStringLiteral("NEW"), QStringLiteral("newer")));
    // Setting a title past the last column grows the table to 8 columns and sets that column's
    // width to 30.
    EXPECT_TRUE(t.setTitle(7, QStringLiteral("late"), 30));
    EXPECT_EQ(t.ColCount(), 8);
    EXPECT_EQ(t.ColWidths(7), 30);

    // clear(0) shrinks the table back to one empty cell.
    t.clear(0);
    EXPECT_EQ(t.RowCount(), 1);
    EXPECT_EQ(t.ColCount(), 1);
    EXPECT_EQ(t.getNumberOfNonEmptyCells(), 0);
}

TEST(StringTableTest, ColumnMovesCarryTheirRightAlignment)
{
    TqzStringTable t;
    Fill(t, {QStringLiteral("a|b|c|d")});
    t.UseAlignSet = true;
    // Right alignment is a bit per column index in RightAlignSet and is consulted only while
    // UseAlignSet is on.
    t.RightAlignSet.set(2);
    t.setColWidths(2, 99);
    // Column 2 moves to the front together with its cells, alignment bit and width; columns 0 and
    // 1 shift to 1 and 2.
    t.ColumnMoved(2, 0);
    EXPECT_EQ(Dump(t), QStringList({"c|a|b|d"}));
    EXPECT_TRUE(t.IsRightAligned(0));
    EXPECT_FALSE(t.IsRightAligned(1));
    EXPECT_FALSE(t.IsRightAligned(2));
    EXPECT_EQ(t.ColWidths(0), 99);

    Fill(t, {QStringLiteral("T"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    // Row 1 is taken out and put in at 3, so "2" and "3" move up one and "1" ends last.
    t.MoveRowFromTo(1, 3);
    EXPECT_EQ(Dump(t), QStringList({"T", "2", "3", "1"}));
}

TEST(StringTableTest, CopiesKeepCellsWithTabsAndLineBreaks)
{
    TqzStringTable source;
    Fill(source, {QStringLiteral("Code|Name|Note"), QStringLiteral("EUR|Euro|x")});
    source.setCells(2, 1, QStringLiteral("a\tb\r\nc"));
    TqzStringTable copy;
    // The target starts with four columns and three rows; copyGrid replaces its counts and fixed
    // rows entirely instead of keeping the larger size.
    Fill(copy, {QStringLiteral("stale|stale|stale|stale"), QStringLiteral("1"), QStringLiteral("2")});
    source.copyGrid(copy);
    EXPECT_EQ(copy.RowCount(), 2);
    EXPECT_EQ(copy.ColCount(), 3);
    EXPECT_EQ(copy.FixedRows(), 1);
    // The embedded tab and CR LF come through copyGrid unchanged.
    EXPECT_EQ(copy.Cells(2, 1), QStringLiteral("a\tb\r\nc"));

    TqzStringTable byTitle;
    Fill(byTitle, {QStringLiteral("NAME|Other|code")});
    // Titles are matched ignoring case ("NAME" to "Name", "code" to "Code"); the target keeps its
    // own titles and order, "Other" stays empty and the source's "Note" is dropped.
    byTitle.copyGridByColumnTitle(source);
    EXPECT_EQ(Dump(byTitle), QStringList({"NAME|Other|code", "Euro||EUR"}));
}

TEST(StringTableTest, TabSeparatedTextAndFiles)
{
    TqzStringTable t;
    // The third title and both cells of row 1 after "EUR" are empty, yet the table still has three
    // columns.
    Fill(t, {S("Kód|Név|"), QStringLiteral("EUR||"), QStringLiteral("USD|Dollar|x")});
    EXPECT_EQ(t.ColCount(), 3);
    // Each cell is followed by a tab, so three cells give three tabs after "EUR".
    EXPECT_EQ(t.getTSVrow(1), QStringLiteral("EUR\t\t\t"));
    EXPECT_EQ(t.getTSVrow(3), QString());
    EXPECT_EQ(t.getTSVcontent(2, 1), QString());  // start after end
    EXPECT_EQ(t.getTSVcontent(5, 2), t.getTSVrow(2) + QStringLiteral("\r\n"));  // both lowered to the last row
    // -1 is raised to the first row and 99 is lowered to the last row, covering the whole table.
    EXPECT_EQ(t.getTSVcontent(-1, 99), t.getTSVcontent(0, 2));
    // With an end of -1 the result is row 2 alone, closed by CR LF.
    EXPECT_EQ(t.getTSVcontent(2, -1), QStringLiteral("USD\tDollar\tx\t\r\n"));

    QTemporaryDir dir;
    // The "sub" folder does not exist yet, so saveToTSV has to create it.
    const QString fn = dir.filePath(QStringLiteral("sub/grid.tsv"));
    t.saveToTSV(fn);
    // saveToTSV writes a leading byte-order mark, which lets a later load tell the file apart from
    // code page 1250 text.
    EXPECT_TRUE(FileBytes(fn).startsWith("\xEF\xBB\xBF"));
    TqzStringTable back;
    back.loadFromTSVfile(fn);
    EXPECT_EQ(Dump(back), Dump(t));  // empty trailing cells come back
    // Loading from a file makes row 0 fixed again.
    EXPECT_EQ(back.FixedRows(), 1);

    // Only row 2 is asked for, yet the saved file also holds the title row.
    t.saveToTSV_Interval(fn, 2, 2);
    back.loadFromTSVfile(fn);
    EXPECT_EQ(Dump(back), QStringList({S("Kód|Név|"), QStringLiteral("USD|Dollar|x")}));

    // Without a byte-order mark the file is code page 1250.
    WriteFileBytes(fn, StringToCp1250(S("Név\tŐr\t\r\nárvíztűrő\t\t\r\n")));
    // The trailing tab ends each line, so "Név\tŐr\t" gives two columns, not three.
    back.loadFromTSVfile(fn);
    EXPECT_EQ(Dump(back), QStringList({S("Név|Őr"), S("árvíztűrő|")}));
    back.loadFromTSVfile(dir.filePath(QStringLiteral("missing.tsv")));  // changes nothing
    EXPECT_EQ(back.Cells(0, 1), S("árvíztűrő"));
}

TEST(StringTableTest, IniExport)
{
    TqzStringTable t;
    // In this C++ literal the first title ends in two backslashes, and they do not appear in the
    // INI keys.
    Fill(t, {S("Kód\\\\|Név"), S("EUR|Euro"), S("USD|Dollár")});
    // Each data row becomes a section named ROW_ plus its 1-based number in four digits, with one
    // key=value line per column and a blank line after it.
    EXPECT_EQ(t.getINIcontent(), S("[ROW_0001]\r\nKód=EUR\r\nNév=Euro\r\n\r\n"
                                   "[ROW_0002]\r\nKód=USD\r\nNév=Dollár\r\n\r\n"));

    QTemporaryDir dir;
    // Whether the name has the extension ".txt" or none, the result is written as export.ini.
    for (const char *name : {"export.txt", "export"}) {
        const QString expected = dir.filePath(QStringLiteral("export.ini"));
        QFile::remove(expected);
        t.saveToINI(dir.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(QFile::exists(expected)) << name;
    }
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("export.txt"))));
}

TEST(StringTableTest, MergeByKeyColumns)
{
    TqzStringTable target;
    // K1 and K2 form the key, and rows 1 and 2 share the key a|1.
    Fill(target, {QStringLiteral("K1|K2|Keep"), QStringLiteral("a|1|x"), QStringLiteral("a|1|y"), QStringLiteral("b|2|z")});
    TqzStringTable source;
    Fill(source, {QStringLiteral("K2|K1|New"), QStringLiteral("1|a|n1"), QStringLiteral("9|c|n2")});
    // Source rows are matched on key values, not column positions: only the second a|1 row
    // receives n1; the unmatched c|9 is appended with Keep empty; and the source column New is
    // added to the target with width 100.
    target.MergeGrids(source, QStringLiteral("K1"), QStringLiteral("K2"));
    EXPECT_EQ(Dump(target), QStringList({"K1|K2|Keep|New", "a|1|x|", "a|1|y|n1", "b|2|z|", "c|9||n2"}));
    EXPECT_EQ(target.ColWidths(3), 100);

    // Keys the target lacks: every source row is appended.
    TqzStringTable plain;
    Fill(plain, {QStringLiteral("K1|Other"), QStringLiteral("a|o")});
    // plain has no K2 column, so no row matches and both source rows are appended to its two rows,
    // giving 4.
    plain.MergeGrids(source, QStringLiteral("K1"), QStringLiteral("K2"));
    EXPECT_EQ(plain.RowCount(), 4);
}

TEST(StringTableTest, XmlImport)
{
    QDomDocument doc;
    // The second argument turns on namespace processing.
    ASSERT_TRUE(doc.setContent(QStringLiteral("<items><item id='1' name='a'/><item id='2' name='b'/>"
                                              "<item id='3' name='c&#9;'/><other id='9'/></items>"),
                               true));
    TqzStringTable t;
    // The path names elements separated by backslashes; only item elements under items become
    // rows, so the other element is skipped.
    EXPECT_EQ(t.AddFromXmlNodes(doc.childNodes(), QStringLiteral("items\\item"), xngByAttributum_createColumns), 0);
    // Column 0 reused; the columns come in the order the DOM lists the attributes.
    EXPECT_EQ(t.RowCount(), 4);
    EXPECT_EQ(t.ColCount(), 2);
    EXPECT_EQ(t.FixedRows(), 1);
    for (int r = 1; r <= 3; ++r) {
        EXPECT_EQ(t.getValue(QStringLiteral("id"), r), QString::number(r));
        // The name attribute ends in a tab character reference, which is removed on import.
        EXPECT_EQ(t.getValue(QStringLiteral("name"), r), QString(QLatin1Char('a' + r - 1)));  // the tab removed
    }

    QDomDocument texts;
    ASSERT_TRUE(texts.setContent(QStringLiteral("<r><row><v>x</v></row><row><v>y</v><w>z</w></row></r>")));
    TqzStringTable u;
    // In node-text mode the path itself becomes the only title, and each v element text becomes
    // one row; the w element is ignored.
    u.AddFromXmlNodes(texts.childNodes(), QStringLiteral("r\\row\\v\\"), xngByNodeText_createColumns);
    EXPECT_EQ(Dump(u), QStringList({"r\\row\\v\\", "x", "y"}));
}

TEST(StringGridFuncsTest, LoadFromCsvLines)
{
    // lines is the CSV input, rows the expected Dump output, and fixedRows the expected FixedRows;
    // shorter rows are padded to the widest row, and the first line is fixed only when there are
    // two or more.
    struct Case
    {
        QStringList lines;
        QStringList rows;
        int fixedRows;
    } cases[] = {
        {{"A;B;C", "1;2"}, {"A|B|C", "1|2|"}, 1},
        {{"1;2;"}, {"1|2"}, 0},        // one trailing empty field dropped
        {{"1;2;;"}, {"1|2|"}, 0},      // ... only one
        {{"\"a;b\";c"}, {"\"a|b\"|c"}, 0},  // quotes mean nothing
        {{"x<#13><#10>y"}, {"x\r\ny"}, 0},
        {{}, {""}, 0},
    };
    // Each case starts from a new table so that no counts carry over.
    for (const Case &c : cases) {
        TqzStringTable t;
        StringGridLoadFromCsvLines(t, c.lines);
        EXPECT_EQ(Dump(t), c.rows) << c.lines.join(QLatin1Char('/')).toStdString();
        EXPECT_EQ(t.FixedRows(), c.fixedRows) << c.lines.join(QLatin1Char('/')).toStdString();
    }

    // The loader starts from a cleared table: earlier columns do not stay.
    TqzStringTable wide;
    StringGridLoadFromCsvLines(wide, {QStringLiteral("1;2;3;4;5")});
    StringGridLoadFromCsvLines(wide, {QStringLiteral("a;b")});
    EXPECT_EQ(wide.ColCount(), 2);
}

TEST(StringGridFuncsTest, FindColumnComparesAsciiLettersAndDigitsOnly)
{
    TqzStringTable t;
    // A single line, so this table has no fixed row, only titles in row 0.
    StringGridLoadFromCsvLines(t, {S("Név;Érvényesség;Valuta vételi;éá ő;Deviza2")});
    // Accented letters, spaces and punctuation are dropped and case is ignored, so "Valuta vételi"
    // and "VALUTA VTELI" reduce to the same text.
    EXPECT_EQ(StringGridFindColumn(t, S("VALUTA VTELI")), 2);
    EXPECT_EQ(StringGridFindColumn(t, S("valuta-vêteli")), 2);  // another accented letter
    EXPECT_EQ(StringGridFindColumn(t, S("Valuta veteli")), -1);  // a plain e is a letter more
    EXPECT_EQ(StringGridFindColumn(t, S("ÁÉ")), 3);               // empty after normalising
    EXPECT_EQ(StringGridFindColumn(t, S("deviza 2")), 4);
}
