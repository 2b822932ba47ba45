#include "reportlayout.h"

#include "reportbook.h"

namespace ReportLayout {

namespace {

using K = ReportGrid::Kind;
using A = ReportGrid::Align;
constexpr K T = K::Text;
constexpr K N = K::Number;
constexpr A L = A::Left;
constexpr A C = A::Centre;
constexpr A R = A::Right;

constexpr ColumnLayout Layout[TabCount][LaidOutColumns] = {
    {{39, N, C},
     {160, T, L},
     {95, T, L},
     {96, N, R},
     {228, T, L},
     {64, N, R},
     {64, N, R},
     {64, N, R},
     {64, N, R}},
    {{212, T, L},
     {62, T, C},
     {34, T, C},
     {180, T, L},
     {120, T, L},
     {34, T, C},
     {70, N, R},
     {250, T, C},
     {64, N, R}},
    {{158, T, L},
     {60, T, C},
     {34, T, C},
     {34, T, C},
     {322, T, L},
     {45, T, C},
     {67, N, R},
     {64, N, R},
     {80, T, C}},
    {{155, T, L},
     {63, T, C},
     {35, T, C},
     {174, T, L},
     {58, T, C},
     {72, T, C},
     {64, N, R},
     {64, T, C},
     {64, N, R}},
    {{39, T, C},
     {37, T, C},
     {184, T, L},
     {47, T, C},
     {98, N, R},
     {95, N, R},
     {110, N, R},
     {64, N, R},
     {64, N, R}},
    {{35, T, C},
     {46, T, C},
     {331, T, L},
     {38, T, C},
     {75, N, R},
     {70, N, R},
     {83, N, R},
     {64, N, R},
     {64, N, R}},
    {{80, T, L},
     {32, T, C},
     {141, T, L},
     {80, N, R},
     {80, N, R},
     {64, N, R},
     {64, N, R},
     {64, N, R},
     {64, N, R}},
    {{97, T, L},
     {80, N, R},
     {80, N, R},
     {64, N, R},
     {64, N, R},
     {64, N, R},
     {64, N, R},
     {64, N, R},
     {64, N, R}},
};

} // namespace

ColumnLayout column(int tab, int c) {
    return Layout[tab - 1][c - 1];
}

} // namespace ReportLayout

void BuildReportTabs(ReportBook& book) {
    while (book.tabCount() > 1)
        book.removeTab(book.tabCount() - 1);
    book.grid(0).reset();
    book.setCaption(0, ReportLayout::catalogueCaption());
    for (int t = 2; t <= ReportLayout::TabCount; ++t) {
        ReportGrid& grid = book.addTab(ReportLayout::caption(t));
        // Columns 10 and beyond of the report tabs are numeric and right-aligned.
        for (int c = 10; c < ReportGrid::ColumnCount; ++c) {
            grid.column(c).kind = ReportGrid::Kind::Number;
            grid.column(c).align = ReportGrid::Align::Right;
        }
    }
    PrepareReportGrids(book);

    // Two decimals for the numeric columns of every tab between the catalogue and the last
    // two, none for the amounts of the material mirror (the second to last but one tab).
    const int entries = book.tabCount();
    for (int t = 1; t <= ReportLayout::TabCount; ++t) {
        ReportGrid& grid = book.grid(t - 1);
        for (int c = 1; c <= ReportLayout::LaidOutColumns; ++c) {
            const ReportLayout::ColumnLayout layout = ReportLayout::column(t, c);
            ReportGrid::Column& column = grid.column(c);
            column.width = layout.width;
            column.kind = layout.kind;
            column.align = layout.align;
            if (layout.kind == ReportGrid::Kind::Number && t > 1 && t < entries - 1) {
                column.decimals = 2;
                if (t == entries - 2 && c == 7)
                    column.decimals = 0;
            }
        }
    }
}

void PrepareReportGrids(ReportBook& book) {
    for (int t = 0; t < book.tabCount(); ++t) {
        ReportGrid& grid = book.grid(t);
        grid.clearRows();
        grid.column(0).width = 30;
        grid.column(0).align = ReportGrid::Align::Centre;
    }
}
