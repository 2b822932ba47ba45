#include "reportpages.h"

#include "reportgrid.h"

#include <algorithm>

ReportPages ReportPages::layout(const ReportGrid& grid, int firstRow, int lastRow, int width,
                                int bodyHeight, int rowHeight) {
    ReportPages pages;
    const int rowNumbers = grid.column(0).width;
    int used = rowNumbers;
    int first = -1;
    for (int c = 1; c < ReportGrid::ColumnCount; ++c) {
        const int w = grid.column(c).width;
        if (w <= 0)
            continue;
        if (first >= 0 && used + w > width) {
            pages.columnBands.append({first, c - 1});
            first = -1;
            used = rowNumbers;
        }
        if (first < 0)
            first = c;
        used += w;
    }
    if (first >= 0) {
        int last = ReportGrid::ColumnCount - 1;
        while (last > first && grid.column(last).width <= 0)
            --last;
        pages.columnBands.append({first, last});
    }

    // Two header rows on every page, then as many data rows as fit.
    const int perPage = std::max(1, bodyHeight / std::max(1, rowHeight) - 2);
    if (lastRow < firstRow) {
        pages.rowBands.append({firstRow, firstRow - 1});
    } else {
        for (int row = firstRow; row <= lastRow; row += perPage)
            pages.rowBands.append({row, std::min(lastRow, row + perPage - 1)});
    }
    return pages;
}
