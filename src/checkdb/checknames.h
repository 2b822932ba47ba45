#pragma once

#include <QString>

#include <array>

// Names of the catalogue, the stored queries and the saved-report tables of a CheckDatabase,
// and the check labels its reports carry.
namespace CheckNames {

inline const QString CatalogueTable = QStringLiteral("目录表");
inline const QString CatalogueQuery = QStringLiteral("目录表查询");

// The seven checks in catalogue order: check k counts into the catalogue row with ID k.
inline const std::array<QString, 7> CheckQueries = {
    QStringLiteral("综合单价为0查询"),      QStringLiteral("综合单价不一致一查询"),
    QStringLiteral("综合单价不一致二查询"), QStringLiteral("主材表单位为空查询"),
    QStringLiteral("主材表单价为0查询"),    QStringLiteral("主材表单价不一致查询"),
    QStringLiteral("措施费为0查询"),
};

// Every stored query of a report, in load order, and the report tab (from 1) it fills. The
// first query of a tab names its columns; a later one (总价表查询合计查询, 总价筛查查询) adds
// rows below, and a database without it still shows the tab.
inline const std::array<QString, 17> ReportQueries = {
    QStringLiteral("目录表查询"),           QStringLiteral("综合单价为0查询"),
    QStringLiteral("综合单价不一致一查询"), QStringLiteral("综合单价不一致二查询"),
    QStringLiteral("主材表单位为空查询"),   QStringLiteral("主材表单价为0查询"),
    QStringLiteral("主材表单价不一致查询"), QStringLiteral("措施费为0查询"),
    QStringLiteral("工料机表查询"),         QStringLiteral("主材设备表查询"),
    QStringLiteral("总价明细表查询"),       QStringLiteral("总价表查询"),
    QStringLiteral("总价表查询合计查询"),   QStringLiteral("计算检查查询"),
    QStringLiteral("横向对比查询"),         QStringLiteral("雷同分析查询"),
    QStringLiteral("总价筛查查询"),
};
inline constexpr std::array<int, 17> ReportQueryTabs = {1, 2, 2, 2, 3, 3,  3,  4, 5,
                                                        6, 7, 8, 8, 9, 10, 11, 11};

// Captions of the twelve report tabs and the tables a saved report keeps them in. Tabs 9 to
// 11 show the analyses across bids; a CheckDatabase made before them has no views for them.
// Tab 12 shows the findings against the control price (ReferenceNames::ComparisonQuery, not
// among ReportQueries); only a run given one has its view.
inline const std::array<QString, 12> ReportTabCaptions = {
    QStringLiteral("目录"),       QStringLiteral("综合单价检查"), QStringLiteral("主材设备检查"),
    QStringLiteral("措施费检查"), QStringLiteral("工料机表"),     QStringLiteral("主材设备表"),
    QStringLiteral("总价明细表"), QStringLiteral("总价表"),       QStringLiteral("计算检查"),
    QStringLiteral("横向对比"),   QStringLiteral("雷同分析"),     QStringLiteral("控制价对比"),
};
inline const std::array<QString, 12> SavedTables = {
    QStringLiteral("目录表"),         QStringLiteral("综合单价检查表"),
    QStringLiteral("主材设备检查表"), QStringLiteral("措施费检查表"),
    QStringLiteral("工料机表"),       QStringLiteral("主材设备表"),
    QStringLiteral("总价明细表"),     QStringLiteral("总价表"),
    QStringLiteral("计算检查表"),     QStringLiteral("横向对比表"),
    QStringLiteral("雷同分析表"),     QStringLiteral("控制价对比表"),
};

// A table that only a saved report holds: a file that has it was written by the save command.
inline const QString SavedReportProbeTable = QStringLiteral("综合单价检查表");

// The check labels of the unit-price report (column 8), one per check query of that tab.
inline const QString LabelZeroUnitPrice = QStringLiteral("单价为0");
inline const QString LabelByNameUnitDescription =
    QStringLiteral("单价不一致/按项目名称、单位、说明分组");
inline const QString LabelByNameUnit = QStringLiteral("单价不一致/按项目名称、单位分组");

// The check labels of the material report (column 9).
inline const QString LabelEmptyUnit = QStringLiteral("单位为空");
inline const QString LabelZeroMaterialPrice = QStringLiteral("单价为0");
inline const QString LabelMaterialPrices = QStringLiteral("单价不一致/按材料名称、单位分组");

// The label of the measures report (column 8).
inline const QString LabelZeroMeasure = QStringLiteral("措施费为0");

// The catalogue's note with this ID names the price tolerance of the unit-price report, in
// yuan: the head, the amount and the tail.
inline constexpr int ToleranceNoteId = 11;
inline const QString ToleranceNoteHead = QStringLiteral("1、综合单价检查，忽略了");
inline const QString ToleranceNoteTail = QStringLiteral("元内的差别，在设置中可以更改忽略值大小。");
inline QString ToleranceNote(const QString& amount) {
    return ToleranceNoteHead + amount + ToleranceNoteTail;
}
// What the note adds when the catalogue's unit-price counts are lower than the run's summary
// because groups within the tolerance were left out: the head, the rows left out, the tail.
inline const QString LoweredCountsHead = QStringLiteral("目录中综合单价不一致的条数比检查结果少 ");
inline const QString LoweredCountsTail = QStringLiteral(" 条，是允许偏差内没有列出的。");
inline QString LoweredCountsNote(qint64 rows) {
    return LoweredCountsHead + QString::number(rows) + LoweredCountsTail;
}

// The five analyses across bids in catalogue order: analysis k counts into the catalogue row
// with ID FirstAnalysisId + k - 1.
inline constexpr int FirstAnalysisId = 14;
inline const std::array<QString, 5> AnalysisNames = {
    QStringLiteral("计算错误"),           QStringLiteral("与多数投标人不同"),
    QStringLiteral("单价偏离均价"),       QStringLiteral("报价雷同"),
    QStringLiteral("规费费率与多数不同"),
};

// The tables the analyses write their findings into.
inline const QString ArithmeticTable = QStringLiteral("计算检查结果");
inline const QString ComparisonTable = QStringLiteral("横向对比结果");
inline const QString IdenticalPricesTable = QStringLiteral("雷同分析结果");

// The labels (检查结果) of the analyses' findings.
inline const QString LabelArithmetic = QStringLiteral("计算错误");
inline const QString LabelSubtotal = QStringLiteral("分部分项合计不符");
inline const QString LabelMissingItem = QStringLiteral("缺项");
inline const QString LabelExtraItem = QStringLiteral("增项");
inline const QString LabelQuantity = QStringLiteral("工程量与多数不同");
inline const QString LabelNameOrUnit = QStringLiteral("名称或单位与多数不同");
inline const QString LabelDeviation = QStringLiteral("单价偏离均价");
inline const QString LabelIdenticalPrices = QStringLiteral("报价雷同");
inline const QString LabelFeeRate = QStringLiteral("规费费率与多数不同");
// The label of the screen of the totals that flags evenly spaced totals (shown with 雷同分析).
inline const QString LabelEvenTotals = QStringLiteral("等差报价");

} // namespace CheckNames
