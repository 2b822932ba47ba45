#pragma once

#include <QString>

class ReportGrid;

// The grid's clipboard text: the cells of one row joined by TAB, rows joined by CR LF. The
// fixed rows and the row-number column are never part of it.
namespace ReportClipboard {

// The cells of rows top..bottom and columns left..right (grid coordinates, clipped to the data
// rows and columns 1..18). Numeric cells give their full value, so a copy loses no digits.
QString copy(const ReportGrid& grid, int top, int left, int bottom, int right);

// Writes clipboard text into the grid with its first cell at (row, column); cells that would
// fall outside the data rows or columns 1..18 are dropped, a non-number for a numeric column
// leaves that cell as it was. A trailing line break (and a NUL) ends the text. Returns the
// number of cells that changed.
int paste(ReportGrid& grid, int row, int column, const QString& text);

} // namespace ReportClipboard
