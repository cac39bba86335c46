#pragma once
// Filling a string table from delimited text lines and finding a column by its
// title in a forgiving way. The OTP reader loads the downloaded CSV with these.

#include "foundation/qzStringTable.h"

#include <QChar>
#include <QString>
#include <QStringList>

// StringGridLoadFromLines with the delimiter ";".
void StringGridLoadFromCsvLines(TqzStringTable &grid, const QStringList &lines);
// Replaces the content by the lines: line i in row i, every delimiter splitting
// (quotes mean nothing, one trailing empty field dropped), "<#13>" and "<#10>"
// turned into CR and LF, columns only growing; with two lines or more row 0 is
// the fixed title row, one line gives one row and no fixed row, no lines one
// empty row. Errors end the loading silently.
void StringGridLoadFromLines(TqzStringTable &grid, const QStringList &lines, QChar delimiter);
// The first column whose title equals `title` when both keep only 0-9, A-Z and
// a-z and are upper-cased; -1 when none.
int StringGridFindColumn(const TqzStringTable &grid, const QString &title);
// Empties the rows from firstRow on and sets the row count to firstRow (column
// count 0 too when firstRow is 0; at least one of each stays). Errors are ignored.
void StringGridClear(TqzStringTable &grid, int firstRow);
// Row count + 1, the new row emptied; returns its index.
int StringGridAddRow(TqzStringTable &grid);
void StringGridClearRow(TqzStringTable &grid, int row);
