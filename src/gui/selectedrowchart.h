#pragma once

#include "reportcharts.h"

#include <QString>

#include <optional>

class ReportBook;
class ReportGrid;

// The chart of a row selected in a tab of prices (综合单价检查, 横向对比, 控制价对比): the
// row's bill item priced in every bid of the check database, as dots with the mean, and the
// control price when the row or the check database has one.
namespace SelectedRowChart {

// True for the tabs whose rows name a bill item priced in every bid.
bool fits(const QString& tabCaption);

// The chart of the grid row, read from the check database; none when the row names no item,
// the database cannot be read or no bid prices the item.
std::optional<Chart> forRow(const ReportGrid& grid, const QString& tabCaption, int gridRow,
                            const QString& database);

// The charts of the 图表 tab (ReportCharts::overview) with the control price of the check
// database when it was checked against a reference.
std::vector<Chart> overview(const ReportBook& book, const QString& database);

} // namespace SelectedRowChart
