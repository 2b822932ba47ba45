#include "reportpages.h"

#include "reportlayout.h"

#include <algorithm>
#include <cmath>

namespace {

// The identifying columns of tabs 1..12, as the tabs' views give their fields.
const QList<int> Identifying[ReportLayout::AllTabCount] = {
    {1, 2},       // 目录: ID, 检查项目
    {1, 2, 4},    // 综合单价检查: 文件名称, 项目编码, 项目名称
    {1, 5},       // 主材设备检查: 文件名称, 材料名称
    {1, 2, 4},    // 措施费检查: 文件名称, 项目编码, 项目名称
    {1, 3},       // 工料机表: 文件名称, 材料名称
    {1, 3},       // 主材设备表: 文件名称, 材料名称
    {1, 3},       // 总价明细表: 文件名称, 专业工程
    {1},          // 总价表: 投标文件
    {1, 2, 3},    // 计算检查: 文件名称, 项目编码, 项目名称
    {1, 2, 3, 5}, // 横向对比: 单位工程, 项目编码, 项目名称, 投标文件
    {1, 2},       // 雷同分析: 投标文件一, 投标文件二
    {1, 2, 3, 5}, // 控制价对比: 单位工程, 项目编码, 项目名称, 投标文件
};

} // namespace

QList<int> ReportPages::identifyingColumns(int tab) {
    if (tab < 1 || tab > ReportLayout::AllTabCount)
        return {1};
    return Identifying[tab - 1];
}

QList<int> ReportPages::identifyingColumns(const QString& caption) {
    for (int t = 1; t <= ReportLayout::AllTabCount; ++t)
        if (ReportLayout::caption(t) == caption)
            return identifyingColumns(t);
    return {1};
}

ReportPages::Widths ReportPages::printedWidths(const ReportGrid& grid, int firstRow, int lastRow) {
    Widths widths{};
    for (int c = 1; c < ReportGrid::ColumnCount; ++c) {
        const int width = grid.column(c).width;
        if (width <= 0)
            continue;
        bool used = !grid.fieldName(c).isEmpty();
        for (int row = firstRow; !used && row <= lastRow; ++row)
            used = !grid.isEmpty(row, c);
        if (used)
            widths[c] = width;
    }
    return widths;
}

QList<int> ReportPages::columnsOn(int page) const {
    const Band band = columnsOf(page);
    QList<int> columns;
    for (const int c : identifying)
        if (c < band.first)
            columns << c;
    for (int c = band.first; c <= band.last; ++c)
        if (widths[c] > 0)
            columns << c;
    return columns;
}

int ReportPages::tableWidth(int page) const {
    int width = 0;
    for (const int c : columnsOn(page))
        width += widths[c];
    return width;
}

ReportPages ReportPages::layout(const Widths& widths, const QList<int>& identifying, int firstRow,
                                int lastRow, const Paper& paper) {
    ReportPages pages;
    pages.widths = widths;
    pages.widths[0] = 0;
    int total = 0;
    for (int c = 1; c < ReportGrid::ColumnCount; ++c)
        total += std::max(0, pages.widths[c]);
    const int pageWidth = std::max(1, paper.width);

    // Up to two pages wide: one page, drawn smaller.
    if (total > pageWidth && total <= 2 * pageWidth)
        pages.scale = static_cast<double>(pageWidth) / total;
    const double width = pageWidth / pages.scale;

    // The identifying columns that are printed, as many as fit half a page.
    int repeated = 0;
    for (const int c : identifying) {
        if (c <= 0 || c >= ReportGrid::ColumnCount || pages.widths[c] <= 0)
            continue;
        if (repeated + pages.widths[c] > pageWidth / 2)
            break;
        repeated += pages.widths[c];
        pages.identifying << c;
    }

    int first = -1;
    double used = 0;
    const auto repeatedBefore = [&](int column) {
        int sum = 0;
        for (const int c : pages.identifying)
            if (c < column)
                sum += pages.widths[c];
        return sum;
    };
    int last = -1;
    for (int c = 1; c < ReportGrid::ColumnCount; ++c) {
        const int w = pages.widths[c];
        if (w <= 0)
            continue;
        if (first >= 0 && used + w > width + 1e-6) {
            pages.columnBands.append({first, last});
            first = -1;
        }
        if (first < 0) {
            first = c;
            used = repeatedBefore(c);
        }
        used += w;
        last = c;
    }
    if (first >= 0)
        pages.columnBands.append({first, last});
    if (pages.columnBands.isEmpty())
        pages.columnBands.append({1, ReportGrid::ColumnCount - 1});

    // The heading row on every page, then as many data rows as fit.
    const double height = paper.height / pages.scale - paper.headerHeight;
    const int perPage =
        std::max(1, static_cast<int>(std::floor(height / std::max(1, paper.rowHeight) + 1e-9)));
    if (lastRow < firstRow) {
        pages.rowBands.append({firstRow, firstRow - 1});
    } else {
        for (int row = firstRow; row <= lastRow; row += perPage)
            pages.rowBands.append({row, std::min(lastRow, row + perPage - 1)});
    }
    return pages;
}
