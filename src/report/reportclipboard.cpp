/*
 * Turns a rectangle of data cells into text, with cells joined by TAB and rows by CR LF, and
 * writes such text back into the grid. Both directions clip to the data rows and to columns
 * 1..ColumnCount-1. paste goes through ReportGrid::setText, so a numeric column's parsing decides
 * whether each cell is taken.
 */
#include "reportclipboard.h"

#include "reportgrid.h"

#include <QStringList>

#include <algorithm>

namespace ReportClipboard {

QString copy(const ReportGrid& grid, int top, int left, int bottom, int right) {
    // Clipping comes first, so a range wholly outside the data, such as bottom above FirstDataRow,
    // runs no loop and gives an empty text.
    top = std::max(top, ReportGrid::FirstDataRow);
    bottom = std::min(bottom, ReportGrid::FirstDataRow + grid.dataRowCount() - 1);
    left = std::max(left, 1);
    right = std::min(right, ReportGrid::ColumnCount - 1);
    QString text;
    for (int row = top; row <= bottom; ++row) {
        if (row > top)
            text += QStringLiteral("\r\n");
        for (int c = left; c <= right; ++c) {
            if (c > left)
                text += u'\t';
            text += grid.text(row, c);
        }
    }
    return text;
}

int paste(ReportGrid& grid, int row, int column, const QString& text) {
    QString body = text;
    if (const qsizetype nul = body.indexOf(QChar(u'\0')); nul >= 0)
        body.truncate(nul);
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (body.endsWith(u'\n'))
        body.chop(1);
    // Only an empty input returns early. A text that trimming reduced to nothing still splits into
    // one empty cell, which clears the cell at (row, column).
    if (body.isEmpty() && text.isEmpty())
        return 0;
    const int lastRow = ReportGrid::FirstDataRow + grid.dataRowCount() - 1;
    int changed = 0;
    const QStringList lines = body.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int r = row + static_cast<int>(i);
        if (r < ReportGrid::FirstDataRow || r > lastRow)
            continue;
        const QStringList cells = lines.at(i).split(u'\t');
        for (qsizetype j = 0; j < cells.size(); ++j) {
            const int c = column + static_cast<int>(j);
            if (c < 1 || c >= ReportGrid::ColumnCount)
                continue;
            const QString before = grid.text(r, c);
            // A cell counts as changed only when setText accepts it and text() then differs, so
            // pasting "1.50" into a numeric cell holding 1.5 (text "1.5") counts nothing.
            if (grid.setText(r, c, cells.at(j)) && grid.text(r, c) != before)
                ++changed;
        }
    }
    return changed;
}

} // namespace ReportClipboard
