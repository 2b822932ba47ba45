#pragma once

#include "reportgrid.h"

#include <QByteArrayView>
#include <QString>

// Groups of adjacent rows in the two check reports that compare prices: the unit-price
// report (tab "综合单价检查") and the material report (tab "主材设备检查"). Two adjacent rows
// belong to one group when both carry a check label, the same label, the same bid (the
// 文件名称 text before "\"), and the same key: item name, description and unit for the
// name/unit/description check, item name and unit for the other unit-price labels, and the
// half-width forms of material name and unit in the material report. One bidder's prices are
// thus never compared with another's, and a change of check label always ends a group.
namespace ReportGroups {

// The bid of a 文件名称 text: the part before the first "\" (all of it without one).
QByteArrayView bid(QByteArrayView fileName);

// Columns of the unit-price report.
constexpr int UnitPriceFile = 1, UnitPriceName = 4, UnitPriceDescription = 5, UnitPriceUnit = 6,
              UnitPricePrice = 7, UnitPriceLabel = 8;
// Columns of the material report.
constexpr int MaterialFile = 1, MaterialName = 5, MaterialUnit = 6, MaterialLabel = 9;

// Columns of the comparison report (tab "横向对比"): its rows of one unit project and item
// code form a group, whatever their labels. Columns 13 and 14 hold the fee rates of the
// fee-rate rows.
constexpr int ComparisonUnitProject = 1, ComparisonCode = 2, ComparisonLastColumn = 14;
// The report of the findings against the control price (tab "控制价对比") groups its rows as
// the comparison report does, over its twelve columns.
constexpr int ReferenceLastColumn = 12;
// Columns of the price mirrors (tabs "工料机表" and "主材设备表"): the rows of one resource,
// one row per bid, follow one another.
constexpr int MirrorCategory = 2, MirrorName = 3, MirrorUnit = 4, MirrorLastColumn = 9;
// Columns of the identical-prices report (tab "雷同分析").
constexpr int IdenticalPricesLabel = 7, IdenticalPricesLastColumn = 8;

// True when data row `row` continues the group of data row `previous` (the row above it
// that carries a label).
bool sameUnitPriceGroup(const ReportGrid& grid, int previous, int row);

// True when data row `row` of the comparison report has the unit project and item code of
// data row `previous`.
bool sameComparisonKey(const ReportGrid& grid, int previous, int row);

// True when data row `row` of a price mirror lists the resource of data row `previous`: the
// same 类别属性, 材料名称 and 单位, as the mirror's lowest, highest and mean prices take them.
bool sameMirrorResource(const ReportGrid& grid, int previous, int row);

// The key of a material row, compared between adjacent rows with a label.
struct MaterialKey {
    QByteArray bid;
    QByteArray label;
    QString name; // half-width
    QString unit; // half-width
    bool operator==(const MaterialKey&) const = default;
};
MaterialKey materialKey(const ReportGrid& grid, int row);

} // namespace ReportGroups
