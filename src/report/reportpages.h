#pragma once

#include "reportgrid.h"

#include <QList>
#include <QString>

#include <array>

// How a report grid is cut into printed pages. Every page shows the tab's title and the heading
// row (the field names, grid row 1) over its data rows; the column letters (row 0) and the row
// numbers (column 0) are not printed. A tab up to two pages wide is drawn smaller so that it
// fits one page wide; a wider tab continues its columns on further pages (all rows of the first
// band of columns first, then the next band), and every continuation page repeats, at its left,
// the tab's identifying columns (file or bid, code, name) that lie before its band. Rows are
// cut into bands that fit the page height.
struct ReportPages {
    struct Band {
        int first; // grid row or column
        int last;
    };
    using Widths = std::array<int, ReportGrid::ColumnCount>;

    // The space of the table on a page, in pixels at 96 per inch.
    struct Paper {
        int width;        // the printable width
        int height;       // the printable height less the title and the footer
        int rowHeight;    // of a data row
        int headerHeight; // of the heading row
    };

    Widths widths{};         // the printed width of grid columns 0..18; 0: not printed
    QList<int> identifying;  // the columns repeated on continuation pages, in column order
    QList<Band> columnBands; // printed columns 1..18, each in one band
    QList<Band> rowBands;    // grid rows 2 .. last data row
    double scale = 1;        // the size the table is drawn at (<= 1)

    // Pages in printing order: page p shows rowBands[p % rows] of columnBands[p / rows].
    int pageCount() const { return static_cast<int>(columnBands.size() * rowBands.size()); }
    Band columnsOf(int page) const { return columnBands.at(page / rowBands.size()); }
    Band rowsOf(int page) const { return rowBands.at(page % rowBands.size()); }
    // The grid columns printed on a page, left to right: the identifying columns before its
    // band, then the band's printed columns.
    QList<int> columnsOn(int page) const;
    // The width of those columns, at full size.
    int tableWidth(int page) const;

    // Pages for the data rows first..last with these printed column widths. A report without
    // data rows still prints one page of headings. Every page holds at least one column and
    // one row. Identifying columns that would take more than half the page width are not
    // repeated (the last ones first).
    static ReportPages layout(const Widths& widths, const QList<int>& identifying, int firstRow,
                              int lastRow, const Paper& paper);

    // The on-screen widths of the columns worth printing: columns 1..18 of a positive width that
    // have a field name or a cell in rows first..last.
    static Widths printedWidths(const ReportGrid& grid, int firstRow, int lastRow);

    // The columns that tell a row of report tab `tab` (1..11) from another: its file or bid,
    // code and name (tab 2: 文件名称, 项目编码, 项目名称; tab 8: 投标文件). Column 1 for
    // another tab.
    static QList<int> identifyingColumns(int tab);
    // The same for the tab with this caption.
    static QList<int> identifyingColumns(const QString& caption);
};
