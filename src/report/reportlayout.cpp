#include "reportlayout.h"

#include "reportbook.h"
#include "reportgroups.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ReportLayout {

namespace {

using K = ReportGrid::Kind;
using A = ReportGrid::Align;
constexpr K T = K::Text;
constexpr K N = K::Number;
constexpr A L = A::Left;
constexpr A C = A::Centre;
constexpr A R = A::Right;

constexpr ColumnLayout Layout[AllTabCount][LaidOutColumns] = {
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
    // 检查结果, 相同错误, 比例报价, 偏差同步, 罕见相同比例, 说明 (then, numbers as the columns
    // beyond these: 罕见相同项数, 相同异常数, 偏差同步项数, 比例离散)
    {{200, T, L, 0},
     {200, T, L, 0},
     {64, N, R, 0},
     {84, N, R, 0},
     {84, N, R, 2},
     {72, N, R, 0},
     {72, T, C, 0},
     {420, T, L, 0},
     {72, N, R, 4},
     {72, N, R, 4},
     {84, N, R, 2},
     {360, T, L, 0}},
    // 12 控制价对比: 单位工程, 项目编码, 项目名称, 计量单位, 投标文件, 工程量, 招标工程量, 单价,
    // 控制价单价, 超出比例, 检查结果, 说明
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
     {150, T, C, 0},
     {360, T, L, 0}},
};

// The number kinds of columns 1..18, one letter a column: '.' as laid out, 'm' money, 'p'
// percentage or rate, 'q' quantity, 'c' count.
constexpr const char* NumberKinds[AllTabCount] = {
    // 1 目录: ID, 检查项目, 报表位置, 错误数量, 说明
    "c..c..............",
    // 2 综合单价检查: 单价 (7), 工程量 (9), 合价 (10), the parts of the unit price (11..17)
    "......m.qmmmmmmmm.",
    // 3 主材设备检查: 单价, 数量, 合价, 采保费, 损耗系数
    "......mq.mmp......",
    // 4 措施费检查: 单价 (7), 合价 (9), 工程量 (10), the parts of the total (11..16)
    "......m.mqmmmmmm..",
    // 5 工料机表: 定额单价, 单价, 数量, 合价, 与均价偏差百分比
    "....mmqmp.........",
    // 6 主材设备表: 单价, 数量, 合价, 最低价, 最高价
    "....mqmmm.........",
    // 7 总价明细表: the fourteen amounts (4..17)
    "...mmmmmmmmmmmmmm.",
    // 8 总价表: the amounts, 报价排名 (8), 与均价偏差百分比 (9), the cost parts, 报价浮动率 (18,
    // with a control price)
    ".mmmmmmcpmmmmmmmmp",
    // 9 计算检查: 工程量, 单价, 合价, 计算合价; 差额 and 允许误差 keep their 4 decimals
    "....qmm.m.........",
    // 10 横向对比: 工程量, 多数工程量, 单价, 平均单价, 偏差百分比, 规费费率, 多数费率
    ".....qqmmp..pp....",
    // 11 雷同分析: 共同项数, 相同单价项数, 相同单价比例, 相同错误数, 比例报价 and 偏差同步 (as
    // laid out), 罕见相同比例, 罕见相同项数, 相同异常数, 偏差同步项数, 比例离散
    "..ccpc....p.cccp..",
    // 12 控制价对比: 工程量, 招标工程量, 单价, 控制价单价, 超出比例
    ".....qqmmp........",
};

const QString FileNameField = QStringLiteral("文件名称");

// How many of the longest texts of a column are measured.
constexpr size_t Candidates = 8;

// A text's width in half-em units, roughly: a byte below 0x80 one, a character of several bytes
// two (the CJK characters, twice as wide as digits and Latin letters).
int roughWidth(QByteArrayView utf8) {
    int units = 0;
    for (const char ch : utf8) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80)
            ++units;
        else if (b >= 0xC0)
            units += 2;
    }
    return units;
}

// The characters of a number as formatNumber() writes it.
int roughWidth(double value, const ReportGrid::Column& column) {
    if (!std::isfinite(value))
        return 4;
    const double magnitude = std::fabs(value);
    const int digits = magnitude < 10 ? 1 : static_cast<int>(std::floor(std::log10(magnitude))) + 1;
    int units = digits + (column.decimals > 0 ? column.decimals + 1 : 0) + (value < 0 ? 1 : 0);
    if (column.grouped)
        units += (digits - 1) / 3;
    return units;
}

// The cells of one column that are longest by their rough width, longest first; a text equal
// to one already kept is not kept again.
class Longest {
public:
    struct Item {
        int units = 0;
        int row = 0;
        QByteArrayView text; // empty for a number
    };

    void offer(int units, int row, QByteArrayView text = {}) {
        if (m_count == Candidates && units <= m_items[m_count - 1].units)
            return;
        if (!text.isEmpty())
            for (size_t k = 0; k < m_count; ++k)
                if (m_items[k].units == units && m_items[k].text == text)
                    return;
        size_t i = m_count < Candidates ? m_count++ : Candidates - 1;
        for (; i > 0 && m_items[i - 1].units < units; --i)
            m_items[i] = m_items[i - 1];
        m_items[i] = {units, row, text};
    }

    // The widest of the kept cells as measured (0 without cells).
    template <typename Measure> int widest(Measure measure) const {
        int widest = 0;
        for (size_t k = 0; k < m_count; ++k)
            widest = std::max(widest, measure(m_items[k]));
        return widest;
    }

private:
    std::array<Item, Candidates> m_items{};
    size_t m_count = 0;
};

// The width a field name needs on one line, or on two lines split where the wider line is
// narrowest; break is the characters on the first line (0 for one line).
FittedColumn fitHeader(const QString& name, int width, const TextMeasure& measure) {
    if (name.isEmpty())
        return {width, 0};
    const int oneLine = measure.header(name) + measure.headerPadding;
    if (oneLine <= width || name.size() < 2)
        return {std::max(width, oneLine), 0};
    int best = oneLine;
    int split = 0;
    for (qsizetype k = 1; k < name.size(); ++k) {
        const int wider = std::max(measure.header(name.left(k)), measure.header(name.mid(k))) +
                          measure.headerPadding;
        if (wider <= best) { // on a tie the first line takes the extra character
            best = wider;
            split = static_cast<int>(k);
        }
    }
    return {std::max(width, best), split};
}

} // namespace

std::array<FittedColumn, ReportGrid::ColumnCount> fitColumns(const ReportGrid& grid,
                                                             const TextMeasure& measure) {
    std::array<FittedColumn, ReportGrid::ColumnCount> fitted{};
    fitted[0].width = grid.column(0).width;
    const int end = ReportGrid::FirstDataRow + grid.dataRowCount();
    for (int c = 1; c < ReportGrid::ColumnCount; ++c) {
        const ReportGrid::Column& column = grid.column(c);
        const bool fileColumn = grid.fieldName(c) == FileNameField;
        Longest texts;
        Longest numbers;
        Longest bids;
        // A text merged over several columns (the catalogue's notes) does not widen its first.
        std::vector<int> merged;
        for (const ReportGrid::Merge& merge : grid.merges())
            if (merge.first == c && merge.last > merge.first)
                merged.push_back(merge.row);
        std::sort(merged.begin(), merged.end());
        for (int row = ReportGrid::FirstDataRow; row < end; ++row) {
            if (!merged.empty() && std::binary_search(merged.begin(), merged.end(), row))
                continue;
            if (grid.isNumber(row, c)) {
                numbers.offer(roughWidth(grid.number(row, c), column), row);
                continue;
            }
            const QByteArrayView text = grid.utf8(row, c);
            if (text.isEmpty())
                continue;
            texts.offer(roughWidth(text), row, text);
            if (fileColumn) {
                const QByteArrayView bid = ReportGroups::bid(text);
                bids.offer(roughWidth(bid), row, bid);
            }
        }
        const auto measureText = [&measure](const Longest::Item& item) {
            return measure.cell(QString::fromUtf8(item.text)) + measure.cellPadding;
        };
        int width = column.width;
        width = std::max(width, std::min(texts.widest(measureText), WidestText));
        if (fileColumn)
            width = std::max(width, bids.widest(measureText));
        width = std::max(width, numbers.widest([&](const Longest::Item& item) {
            return measure.cell(grid.displayText(item.row, c)) + measure.cellPadding;
        }));
        fitted[c] = fitHeader(grid.fieldName(c), width, measure);
    }
    return fitted;
}

ColumnLayout column(int tab, int c) {
    return Layout[tab - 1][c - 1];
}

NumberKind numberKind(int tab, int c) {
    switch (NumberKinds[tab - 1][c - 1]) {
    case 'm':
        return NumberKind::Money;
    case 'p':
        return NumberKind::Percent;
    case 'q':
        return NumberKind::Quantity;
    case 'c':
        return NumberKind::Count;
    default:
        return NumberKind::AsLaidOut;
    }
}

} // namespace ReportLayout

namespace {

// Columns beyond the laid-out ones are numeric and right-aligned.
void numericBeyondLayout(ReportGrid& grid) {
    for (int c = ReportLayout::LaidOutColumns + 1; c < ReportGrid::ColumnCount; ++c) {
        grid.column(c).kind = ReportGrid::Kind::Number;
        grid.column(c).align = ReportGrid::Align::Right;
    }
}

// The column layout of tab t, its decimals and separators as numberKind() says.
void layOut(ReportGrid& grid, int t) {
    for (int c = 1; c <= ReportLayout::LaidOutColumns; ++c) {
        const ReportLayout::ColumnLayout layout = ReportLayout::column(t, c);
        ReportGrid::Column& column = grid.column(c);
        column.width = layout.width;
        column.kind = layout.kind;
        column.align = layout.align;
        column.decimals = layout.decimals;
    }
    for (int c = 1; c < ReportGrid::ColumnCount; ++c) {
        ReportGrid::Column& column = grid.column(c);
        if (column.kind != ReportGrid::Kind::Number)
            continue;
        switch (ReportLayout::numberKind(t, c)) {
        case ReportLayout::NumberKind::Money:
            column.decimals = 2;
            column.grouped = true;
            break;
        case ReportLayout::NumberKind::Percent:
            column.decimals = 2;
            break;
        case ReportLayout::NumberKind::Quantity:
            column.decimals = std::max(column.decimals, 2);
            break;
        case ReportLayout::NumberKind::Count:
            column.decimals = 0;
            break;
        case ReportLayout::NumberKind::AsLaidOut:
            break;
        }
    }
}

} // namespace

void BuildReportTabs(ReportBook& book) {
    while (book.tabCount() > 1)
        book.removeTab(book.tabCount() - 1);
    book.grid(0).reset();
    book.setCaption(0, ReportLayout::catalogueCaption());
    for (int t = 2; t <= ReportLayout::TabCount; ++t)
        numericBeyondLayout(book.addTab(ReportLayout::caption(t)));
    PrepareReportGrids(book);
    for (int t = 1; t <= ReportLayout::TabCount; ++t)
        layOut(book.grid(t - 1), t);
}

ReportGrid& AddReferenceTab(ReportBook& book) {
    ReportGrid& grid = book.addTab(ReportLayout::caption(ReportLayout::ReferenceTab));
    numericBeyondLayout(grid);
    grid.clearRows();
    grid.column(0).width = 30;
    grid.column(0).align = ReportGrid::Align::Centre;
    layOut(grid, ReportLayout::ReferenceTab);
    return grid;
}

void PrepareReportGrids(ReportBook& book) {
    for (int t = 0; t < book.tabCount(); ++t) {
        ReportGrid& grid = book.grid(t);
        grid.clearRows();
        grid.column(0).width = 30;
        grid.column(0).align = ReportGrid::Align::Centre;
    }
}
