#pragma once

#include <QString>

#include <array>

// Names of what a CheckDatabase holds when the run was given a reference (the tenderer's
// control price): the table of file roles, the reference's own copies of the import tables, the
// findings against it and the catalogue rows that count them. A run without a reference makes
// none of these, so its database is as it always was.
namespace ReferenceNames {

// 文件角色 (文件名称, 角色): one row per BidFile of the run, the reference among them.
inline const QString RolesTable = QStringLiteral("文件角色");
inline const QString RoleBid = QStringLiteral("投标文件");
inline const QString RoleReference = QStringLiteral("招标控制价");

// The reference's rows live in tables named like the import tables with this prefix, so that
// the checks, the listings and the analyses between bids never see them.
inline const QString TablePrefix = QStringLiteral("控制价_");
inline const std::array<QString, 7> ImportTables = {
    QStringLiteral("工程项目简介表"), QStringLiteral("专业工程列表"), QStringLiteral("总价汇总表"),
    QStringLiteral("清单计价表"),     QStringLiteral("措施费表"),     QStringLiteral("主材表"),
    QStringLiteral("工料机表"),
};

// The findings against the reference and the view of the tab that shows them.
inline const QString ComparisonTable = QStringLiteral("控制价对比结果");
inline const QString ComparisonQuery = QStringLiteral("控制价对比查询");
// 报价浮动率 of every bid (单位工程 '') and of every unit project it shares with the reference.
inline const QString FloatRateTable = QStringLiteral("报价浮动率");

// The analyses against the reference in catalogue order: analysis k counts into the catalogue
// row with ID FirstAnalysisId + k; its findings carry the same text as their 检查结果.
inline constexpr int FirstAnalysisId = 19;
inline constexpr int AnalysisCount = 12;
inline const std::array<QString, AnalysisCount> AnalysisNames = {
    QStringLiteral("漏项"),
    QStringLiteral("增项"),
    QStringLiteral("工程量不符"),
    QStringLiteral("名称不符"),
    QStringLiteral("特征不符"),
    QStringLiteral("单位不符"),
    QStringLiteral("单位工程不在招标清单"),
    QStringLiteral("单价超控制价"),
    QStringLiteral("单位工程总价超控制价"),
    QStringLiteral("总价超控制价"),
    QStringLiteral("规费费率与控制价不同"),
    QStringLiteral("税率与控制价不同"),
};

// The tab caption of the findings against the reference.
inline const QString TabCaption = QStringLiteral("控制价对比");
// The row of the control price in 总价表.
inline const QString TotalsRowLabel = QStringLiteral("招标控制价");

} // namespace ReferenceNames
