#include "selectedrowchart.h"

#include "reportgrid.h"
#include "reviewreport.h"

#include <QFileInfo>

namespace {

QString cell(const ReportGrid& grid, int row, const QString& field) {
    const int c = ReportCharts::fieldColumn(grid, field);
    return c ? grid.text(row, c).trimmed() : QString();
}

} // namespace

namespace SelectedRowChart {

bool fits(const QString& tabCaption) {
    return tabCaption == QStringLiteral("综合单价检查") ||
           tabCaption == QStringLiteral("横向对比") || tabCaption == QStringLiteral("控制价对比");
}

std::optional<Chart> forRow(const ReportGrid& grid, const QString& tabCaption, int gridRow,
                            const QString& database) {
    if (!fits(tabCaption) || gridRow < ReportGrid::FirstDataRow ||
        gridRow >= ReportGrid::FirstDataRow + grid.dataRowCount() || database.isEmpty() ||
        !QFileInfo::exists(database))
        return std::nullopt;
    // 综合单价检查 names the unit project after the bid's file name ("bid\unit"); the tabs
    // across bids name it in a field of its own.
    QString unit = cell(grid, gridRow, QStringLiteral("单位工程"));
    if (unit.isEmpty())
        unit = cell(grid, gridRow, QStringLiteral("文件名称")).section(u'\\', 1);
    const QString code = cell(grid, gridRow, QStringLiteral("项目编码"));
    if (code.isEmpty())
        return std::nullopt;
    const ReviewReport::Facts facts = ReviewReport::readFacts(database);
    if (!facts.itemPrices)
        return std::nullopt;
    const auto prices = facts.itemPrices(unit, code);
    if (prices.empty())
        return std::nullopt;
    // A control price of the row: the first field named after it that holds a number, else
    // the reference's price of the item when the check was made against one.
    std::optional<double> control;
    for (int c = 1; c < ReportGrid::ColumnCount && !control; ++c)
        if (grid.fieldName(c).contains(QStringLiteral("控制")) &&
            grid.column(c).kind == ReportGrid::Kind::Number && !grid.isEmpty(gridRow, c))
            control = grid.number(gridRow, c);
    if (!control && facts.controlPrice)
        control = facts.controlPrice(unit, code);
    return ReportCharts::itemPrices(unit + u' ' + code + u' ' +
                                        cell(grid, gridRow, QStringLiteral("项目名称")) +
                                        QStringLiteral(" 各投标人单价（元）"),
                                    prices, control);
}

std::vector<Chart> overview(const ReportBook& book, const QString& database) {
    std::optional<ReportCharts::Reference> reference;
    if (!database.isEmpty() && QFileInfo::exists(database))
        reference = ReviewReport::readFacts(database).reference;
    return ReportCharts::overview(book, reference);
}

} // namespace SelectedRowChart
