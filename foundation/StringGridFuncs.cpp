/*
 * Thin wrappers that fill a string table from delimited lines and find a column by title. A title
 * is normalized before comparing. For example, "Tax-ID " and "taxid" both become "TAXID" and so
 * match.
 */
#include "foundation/StringGridFuncs.h"

#include "foundation/qzBaseNoDbStringFuncs.h"

namespace {

const QString TitleChars = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");

QString NormalizedTitle(const QString &title)
{
    return TrimUpper(KeepChars(TitleChars, title));
}

} // namespace

void StringGridLoadFromCsvLines(TqzStringTable &grid, const QStringList &lines)
{
    StringGridLoadFromLines(grid, lines, QLatin1Char(';'));
}

void StringGridLoadFromLines(TqzStringTable &grid, const QStringList &lines, QChar delimiter)
{
    grid.loadFromDelimitedLines(lines, QString(delimiter), true);
}

int StringGridFindColumn(const TqzStringTable &grid, const QString &title)
{
    const QString wanted = NormalizedTitle(title);
    for (int c = 0; c < grid.ColCount(); ++c)
        if (NormalizedTitle(grid.Cells(c, 0)) == wanted)
            return c;
    return -1;
}

void StringGridClear(TqzStringTable &grid, int firstRow)
{
    grid.clear(firstRow);
}

int StringGridAddRow(TqzStringTable &grid)
{
    return grid.addNewRow();
}

void StringGridClearRow(TqzStringTable &grid, int row)
{
    grid.clearRow(row);
}
