#pragma once

#include <QList>

class ReportGrid;

// How a report grid is cut into printed pages at its on-screen size: every page repeats the
// row-number column and the two header rows; columns that do not fit the page width continue
// on further pages (all rows of the first band of columns first, then the next band), and the
// rows are cut into bands that fit the page height.
struct ReportPages {
    struct Band {
        int first; // grid row or column
        int last;
    };

    QList<Band> columnBands; // data columns 1..18 (columns of width 0 are left out)
    QList<Band> rowBands;    // grid rows 2 .. last data row

    // Pages in printing order: page p shows rowBands[p % rows] of columnBands[p / rows].
    int pageCount() const { return static_cast<int>(columnBands.size() * rowBands.size()); }
    Band columnsOf(int page) const { return columnBands.at(page / rowBands.size()); }
    Band rowsOf(int page) const { return rowBands.at(page % rowBands.size()); }

    // Pages of width × height pixels (96 per inch) for the data rows first..last; the body
    // below the title and above the footer is bodyHeight high. A report without data rows
    // still prints one page of headers. Every page holds at least one column and one row.
    static ReportPages layout(const ReportGrid& grid, int firstRow, int lastRow, int width,
                              int bodyHeight, int rowHeight);
};
