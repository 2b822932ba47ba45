#pragma once

#include "biddata.h"
#include "findings.h"

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

// Analysis 1, 计算错误, for every bid: items and measures whose 合价 differs from 单价 × 工程量
// by more than 0.5·10^−dt + 0.5·10^−dp·|工程量| (+1e−9), dt and dp the unit project's decimals
// (one finding per bid, unit project and code); and "分部分项合计不符": a 总价汇总表 row whose
// 专业工程 is a unit project of the bid's 专业工程列表 (so never a 合计 row) when its items' 合价
// add up to more than (n + 1)·0.5·10^−dt away from its 分部分项清单合计. Ordered by bid, unit
// project, then as the rows were imported (items, measures, the unit project's total).
std::vector<ArithmeticFinding> ArithmeticAnalysis(const BidData& data);

// ArithmeticAnalysis fed one row at a time, so that the items need not be kept: every item,
// then every measure, in import order; the unit projects (with their decimals) and the totals
// are taken from data as they are when a row comes and at finish().
class ArithmeticCheck {
public:
    explicit ArithmeticCheck(const BidData& data) : m_data(data) {}
    void addItem(const BidRow& row);
    void addMeasure(const BidRow& row) { check(row); }
    // The findings as ArithmeticAnalysis gives them.
    std::vector<ArithmeticFinding> finish();

private:
    void check(const BidRow& row);
    static std::uint64_t unitKey(int bid, int unit) {
        return (std::uint64_t(std::uint32_t(bid)) << 32) | std::uint32_t(unit);
    }

    const BidData& m_data;
    std::vector<ArithmeticFinding> m_findings;
    std::unordered_map<std::uint64_t, std::size_t> m_byKey; // (bid, unit, code) -> finding
    // The items' totals and rows of each bid's unit projects.
    std::unordered_map<std::uint64_t, std::pair<double, qint64>> m_sums;
    // The decimals of the unit project of the last row.
    std::uint64_t m_lastUnit = ~std::uint64_t(0);
    std::pair<int, int> m_decimals{2, 2};
};
