#pragma once

#include "reportlayout.h"

#include <QList>

// The report tabs whose rows are findings, in tab order: the tab, the grid columns that with the
// label column (检查结果) tell one finding's row from another's. Whatever is kept per finding (a
// reviewer's verdict, a note) takes its tabs from here, so a tab of a later analysis joins it by
// one line.
namespace FindingTabs {

struct FindingTab {
    int tab;
    QList<int> keyColumns;
    int labelColumn;
};

inline const QList<FindingTab>& all() {
    static const QList<FindingTab> tabs = {
        {2, {1, 2, 4, 5, 6}, 8}, // 综合单价检查: 文件名称, 项目编码, 项目名称, 说明, 计量单位
        {3, {1, 4, 5, 6}, 9}, // 主材设备检查: 文件名称, 来源, 材料名称, 单位
        {4, {1, 2, 4}, 8},    // 措施费检查: 文件名称, 项目编码, 项目名称
        {9, {1, 2, 3}, 8},    // 计算检查: 文件名称, 项目编码, 项目名称
        {10, {1, 2, 3, 5}, 11}, // 横向对比: 单位工程, 项目编码, 项目名称, 投标文件
        {11, {1, 2}, 7},        // 雷同分析: 投标文件一, 投标文件二
        {ReportLayout::ReferenceTab, {1, 2, 3, 5}, 11}, // 控制价对比: as 横向对比
    };
    return tabs;
}

} // namespace FindingTabs
