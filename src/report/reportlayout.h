#pragma once

#include "checknames.h"
#include "reportgrid.h"

#include <QString>

#include <array>
#include <functional>

class ReportBook;

// The eleven report tabs, their captions and the layout of grid columns 1..12 in each. Tabs 1
// to 8 are the reports of the checks and listings, tabs 9 to 11 those of the analyses across
// bids (a CheckDatabase made before them opens without them).
namespace ReportLayout {

constexpr int TabCount = 11;
constexpr int FirstAnalysisTab = 9;
constexpr int ComparisonTab = 10;
constexpr int IdenticalPricesTab = 11;
// The findings against the control price: a tab beyond the eleven, which only a database of a
// run given a control price has; the load adds it (AddReferenceTab) when the database has its
// view. AllTabCount counts it.
constexpr int ReferenceTab = 12;
constexpr int AllTabCount = 12;
constexpr int LaidOutColumns = 12;

struct ColumnLayout {
    int width;
    ReportGrid::Kind kind;
    ReportGrid::Align align;
    int decimals; // numeric columns only
};

// Tab t from 1 to 12, column c from 1 to 12.
ColumnLayout column(int tab, int c);

// What the numbers of a column stand for, which decides how they are shown: money (unit prices,
// their parts, 合价, totals) with 2 decimals and thousands separators, percentages and rates with
// 2 decimals, quantities with the decimals laid out but at least 2, counts whole. Columns of
// other kinds (texts, the tolerances of 计算检查) keep the decimals laid out.
enum class NumberKind { AsLaidOut, Money, Percent, Quantity, Count };
// Tab t from 1 to 12, column c from 1 to 18.
NumberKind numberKind(int tab, int c);
// The captions of tabs 1..12: "目录", "综合单价检查", … "总价表", "计算检查", "横向对比",
// "雷同分析", "控制价对比".
inline const QString& caption(int tab) {
    return CheckNames::ReportTabCaptions[static_cast<size_t>(tab - 1)];
}
inline const QString& catalogueCaption() {
    return caption(1);
}
inline const QString& unitPriceCaption() {
    return caption(2);
}

// Widths on screen. The widths laid out are minimums: a column widens to show its longest text
// (a text column up to WidestText pixels: a longer text shows its start), a 文件名称 column to
// show at least the longest bid (the text before "\"), and every column to show its field name
// on one line or, when that is narrower, on two (headerBreak characters on the first line). A
// text merged over several columns (the catalogue's notes) does not widen its first column.
constexpr int WidestText = 360;

struct FittedColumn {
    int width = 0;
    int headerBreak = 0; // 0: the field name on one line
};

// Pixel widths of texts as drawn, and the space a cell and a header section add around them.
struct TextMeasure {
    std::function<int(const QString&)> cell;
    std::function<int(const QString&)> header;
    int cellPadding = 0;
    int headerPadding = 0;
};

// The widths of columns 1..18 of a grid (index 0 unused) with its widths as minimums. Only the
// few texts of each column that are longest by a count of their characters (wide characters
// counting twice) are measured, so a large grid costs one pass over its cells.
std::array<FittedColumn, ReportGrid::ColumnCount> fitColumns(const ReportGrid& grid,
                                                             const TextMeasure& measure);

} // namespace ReportLayout

// Rebuilds the tabs: every tab but the first is removed with its grid, the first grid goes
// back to its designed state, the eleven report tabs are made with their column layouts
// (columns 13 and beyond of tabs 2..11 numeric and right-aligned), decimals and thousands
// separators as numberKind() says, and every grid is prepared (100 rows, row numbers, letters).
void BuildReportTabs(ReportBook& book);

// Adds the tab 控制价对比 (ReportLayout::ReferenceTab) after the others, laid out as
// BuildReportTabs lays out its tabs, and returns its grid.
ReportGrid& AddReferenceTab(ReportBook& book);

// Gives every grid 100 rows again, with column 0 30 pixels wide and centred.
void PrepareReportGrids(ReportBook& book);
