#pragma once

#include "checknames.h"
#include "reportgrid.h"

#include <QString>

class ReportBook;

// The eight report tabs, their captions and the layout of grid columns 1..9 in each.
namespace ReportLayout {

constexpr int TabCount = 8;
constexpr int LaidOutColumns = 9;

struct ColumnLayout {
    int width;
    ReportGrid::Kind kind;
    ReportGrid::Align align;
};

// Tab t from 1 to 8, column c from 1 to 9.
ColumnLayout column(int tab, int c);
// The captions of tabs 1..8: "目录", "综合单价检查", … "总价表".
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
// back to its designed state, the eight report tabs are made with their column layouts and
// decimals, and every grid is prepared (100 rows, row numbers, letters).
void BuildReportTabs(ReportBook& book);

// Gives every grid 100 rows again, with column 0 30 pixels wide and centred.
void PrepareReportGrids(ReportBook& book);
