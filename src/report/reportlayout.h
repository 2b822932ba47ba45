#pragma once

#include "checknames.h"
#include "reportgrid.h"

#include <QString>

class ReportBook;

// The eleven report tabs, their captions and the layout of grid columns 1..12 in each. Tabs 1
// to 8 are the reports of the checks and listings, tabs 9 to 11 those of the analyses across
// bids (a CheckDatabase made before them opens without them).
namespace ReportLayout {

constexpr int TabCount = 11;
constexpr int FirstAnalysisTab = 9;
constexpr int ComparisonTab = 10;
constexpr int IdenticalPricesTab = 11;
constexpr int LaidOutColumns = 12;

struct ColumnLayout {
    int width;
    ReportGrid::Kind kind;
    ReportGrid::Align align;
    int decimals; // numeric columns only
};

// Tab t from 1 to 11, column c from 1 to 12.
ColumnLayout column(int tab, int c);
// The captions of tabs 1..11: "目录", "综合单价检查", … "总价表", "计算检查", "横向对比",
// "雷同分析".
inline const QString& caption(int tab) {
    return CheckNames::ReportTabCaptions[static_cast<size_t>(tab - 1)];
}
inline const QString& catalogueCaption() {
    return caption(1);
}
inline const QString& unitPriceCaption() {
    return caption(2);
}

} // namespace ReportLayout

// Rebuilds the tabs: every tab but the first is removed with its grid, the first grid goes
// back to its designed state, the eleven report tabs are made with their column layouts and
// decimals (columns 13 and beyond of tabs 2..11 numeric, right-aligned, no decimals), and
// every grid is prepared (100 rows, row numbers, letters).
void BuildReportTabs(ReportBook& book);

// Gives every grid 100 rows again, with column 0 30 pixels wide and centred.
void PrepareReportGrids(ReportBook& book);
