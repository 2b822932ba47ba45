#include "reportlayout.h"

#include "reportbook.h"

namespace ReportLayout {

namespace {

using K = ReportGrid::Kind;
using A = ReportGrid::Align;
constexpr K T = K::Text;
constexpr K N = K::Number;
constexpr A L = A::Left;
constexpr A C = A::Centre;
constexpr A R = A::Right;

constexpr ColumnLayout Layout[TabCount][LaidOutColumns] = {
    // 1 目录
    {{39, N, C, 0},
     {160, T, L, 0},
     {95, T, L, 0},
     {96, N, R, 0},
     {228, T, L, 0},
     {64, N, R, 0},
     {64, N, R, 0},
     {64, N, R, 0},
     {64, N, R, 0},
     {64, T, L, 0},
     {64, T, L, 0},
     {64, T, L, 0}},
    // 2 综合单价检查
    {{212, T, L, 0},
     {62, T, C, 0},
     {34, T, C, 0},
     {180, T, L, 0},
     {120, T, L, 0},
     {34, T, C, 0},
     {70, N, R, 2},
     {250, T, C, 0},
     {64, N, R, 2},
     {64, N, R, 0},
     {64, N, R, 0},
     {64, N, R, 0}},
    // 3 主材设备检查
    {{158, T, L, 0},
     {60, T, C, 0},
     {34, T, C, 0},
     {34, T, C, 0},
     {322, T, L, 0},
     {45, T, C, 0},
     {67, N, R, 2},
     {64, N, R, 2},
     {80, T, C, 0},
     {64, N, R, 0},
     {64, N, R, 0},
     {64, N, R, 0}},
    // 4 措施费检查
    {{155, T, L, 0},
     {63, T, C, 0},
     {35, T, C, 0},
     {174, T, L, 0},
     {58, T, C, 0},
     {72, T, C, 0},
     {64, N, R, 2},
     {64, T, C, 0},
     {64, N, R, 2},
     {64, N, R, 0},
     {64, N, R, 0},
     {64, N, R, 0}},
    // 5 工料机表
    {{39, T, C, 0},
     {37, T, C, 0},
     {184, T, L, 0},
     {47, T, C, 0},
     {98, N, R, 2},
     {95, N, R, 2},
     {110, N, R, 2},
     {64, N, R, 2},
     {64, N, R, 2},
     {64, N, R, 0},
     {64, N, R, 0},
     {64, N, R, 0}},
    // 6 主材设备表
    {{35, T, C, 0},
     {46, T, C, 0},
     {331, T, L, 0},
     {38, T, C, 0},
     {75, N, R, 2},
     {70, N, R, 2},
     {83, N, R, 0},
     {64, N, R, 2},
     {64, N, R, 2},
     {64, N, R, 0},
     {64, N, R, 0},
     {64, N, R, 0}},
    // 7 总价明细表
    {{80, T, L, 0},
     {32, T, C, 0},
     {141, T, L, 0},
     {80, N, R, 0},
     {80, N, R, 0},
     {64, N, R, 0},
     {64, N, R, 0},
     {64, N, R, 0},
     {64, N, R, 0},
     {64, N, R, 0},
     {64, N, R, 0},
     {64, N, R, 0}},
    // 8 总价表
    {{97, T, L, 0},
     {80, N, R, 0},
     {80, N, R, 0},
     {64, N, R, 0},
     {64, N, R, 0},
     {64, N, R, 0},
     {64, N, R, 0},
     {64, N, R, 0},
     {64, N, R, 0},
     {64, N, R, 0},
     {64, N, R, 0},
     {64, N, R, 0}},
    // 9 计算检查: 文件名称, 项目编码, 项目名称, 计量单位, 工程量, 单价, 合价, 检查结果, 计算合价,
    // 差额, 允许误差
    {{212, T, L, 0},
     {90, T, C, 0},
     {180, T, L, 0},
     {58, T, C, 0},
     {80, N, R, 3},
     {80, N, R, 2},
     {90, N, R, 2},
     {110, T, C, 0},
     {90, N, R, 2},
     {72, N, R, 4},
     {72, N, R, 4},
     {64, N, R, 0}},
    // 10 横向对比: 单位工程, 项目编码, 项目名称, 计量单位, 投标文件, 工程量, 多数工程量, 单价,
    // 平均单价, 偏差百分比, 检查结果, 说明
    {{150, T, L, 0},
     {90, T, C, 0},
     {180, T, L, 0},
     {58, T, C, 0},
     {200, T, L, 0},
     {80, N, R, 3},
     {80, N, R, 3},
     {72, N, R, 2},
     {72, N, R, 2},
     {72, N, R, 2},
     {130, T, C, 0},
     {360, T, L, 0}},
    // 11 雷同分析: 投标文件一, 投标文件二, 共同项数, 相同单价项数, 相同单价比例, 相同错误数,
    // 检查结果, 相同错误
    {{200, T, L, 0},
     {200, T, L, 0},
     {64, N, R, 0},
     {84, N, R, 0},
     {84, N, R, 2},
     {72, N, R, 0},
     {72, T, C, 0},
     {420, T, L, 0},
     {64, N, R, 0},
     {64, N, R, 0},
     {64, N, R, 0},
     {64, N, R, 0}},
};

} // namespace

ColumnLayout column(int tab, int c) {
    return Layout[tab - 1][c - 1];
}

} // namespace ReportLayout

void BuildReportTabs(ReportBook& book) {
    while (book.tabCount() > 1)
        book.removeTab(book.tabCount() - 1);
    book.grid(0).reset();
    book.setCaption(0, ReportLayout::catalogueCaption());
    for (int t = 2; t <= ReportLayout::TabCount; ++t) {
        ReportGrid& grid = book.addTab(ReportLayout::caption(t));
        // Columns beyond the laid-out ones are numeric and right-aligned.
        for (int c = ReportLayout::LaidOutColumns + 1; c < ReportGrid::ColumnCount; ++c) {
            grid.column(c).kind = ReportGrid::Kind::Number;
            grid.column(c).align = ReportGrid::Align::Right;
        }
    }
    PrepareReportGrids(book);

    for (int t = 1; t <= ReportLayout::TabCount; ++t) {
        ReportGrid& grid = book.grid(t - 1);
        for (int c = 1; c <= ReportLayout::LaidOutColumns; ++c) {
            const ReportLayout::ColumnLayout layout = ReportLayout::column(t, c);
            ReportGrid::Column& column = grid.column(c);
            column.width = layout.width;
            column.kind = layout.kind;
            column.align = layout.align;
            column.decimals = layout.decimals;
        }
    }
}

void PrepareReportGrids(ReportBook& book) {
    for (int t = 0; t < book.tabCount(); ++t) {
        ReportGrid& grid = book.grid(t);
        grid.clearRows();
        grid.column(0).width = 30;
        grid.column(0).align = ReportGrid::Align::Centre;
    }
}
