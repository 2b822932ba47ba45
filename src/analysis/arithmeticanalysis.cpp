/*
 * Finds bill rows whose 合价 disagrees with 单价 × 工程量, and unit projects whose items do not add up to
 * their 分部分项清单合计. check() tests one row at a time and merges mismatching rows that share a bid,
 * unit project and code into one finding. addItem also sums each unit project's item totals and
 * counts its items. finish() compares those sums with the totals, sorts the findings by bid and
 * unit project, and clears the state.
 */
#include "arithmeticanalysis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace {

// Extra tolerance, so that a difference equal to the allowance is not flagged through
// floating-point error.
constexpr double Slack = 1e-9;

double halfUnit(int decimals) {
    // Half a unit of the last kept decimal: 2 decimals give 0.005.
    return 0.5 * std::pow(10.0, -decimals);
}

} // namespace

void ArithmeticCheck::check(const BidRow& row) {
    // The first 专业工程列表 row of a unit project counts (BidData keeps only that one); 2
    // decimals where it has none.
    const std::uint64_t unit = unitKey(row.bid, row.unit);
    // The decimals are looked up only when the unit project changes between consecutive rows. A
    // project missing from 专业工程列表 uses 2 and 2.
    if (unit != m_lastUnit) {
        m_lastUnit = unit;
        const UnitProjectRow* project = m_data.unitProject(row.bid, row.unit);
        m_decimals =
            project ? std::pair(project->totalDecimals, project->priceDecimals) : std::pair(2, 2);
    }
    const auto [dt, dp] = m_decimals;
    const double computed = row.price * row.quantity;
    const double difference = row.total - computed;
    // For example, with dt = dp = 2 and quantity 10, the allowance is 0.005 + 0.005·10 = 0.055.
    // Price 1.23 and total 12.35 give a difference of 0.05, which passes; a total of 12.40 gives
    // 0.1, which is flagged.
    const double allowance = halfUnit(dt) + halfUnit(dp) * std::fabs(row.quantity);
    // Written as a negated comparison, so a NaN difference returns without a finding.
    if (!(std::fabs(difference) > allowance + Slack))
        return;
    const std::uint64_t key =
        (std::uint64_t(row.bid) << 48) ^ (std::uint64_t(row.unit) << 32) ^ std::uint32_t(row.code);
    // The value stored is the index the new finding is about to take. An existing key yields the
    // earlier finding instead.
    const auto [at, added] = m_byKey.try_emplace(key, m_findings.size());
    if (added) {
        ArithmeticFinding f;
        f.bid = row.bid;
        f.unit = row.unit;
        f.code = row.code;
        f.kind = FindingKind::Arithmetic;
        f.name = m_data.texts.qtext(row.name);
        f.measureUnit = m_data.texts.qtext(row.measureUnit);
        // The quantity starts at 0 because every matching row, the first included, is added below.
        // Name, unit and price come from the first row only.
        f.quantity = 0;
        f.price = row.price;
        m_findings.push_back(f);
    }
    ArithmeticFinding& f = m_findings[at->second];
    *f.quantity += row.quantity;
    f.total += row.total;
    f.computed += computed;
    f.difference += difference;
    f.allowance += allowance;
}

void ArithmeticCheck::addItem(const BidRow& row) {
    check(row);
    // Only items feed the sums; measures never count toward the subtotal.
    auto& [sum, n] = m_sums[unitKey(row.bid, row.unit)];
    sum += row.total;
    ++n;
}

std::vector<ArithmeticFinding> ArithmeticCheck::finish() {
    std::vector<ArithmeticFinding> findings = std::move(m_findings);
    std::unordered_map<std::uint64_t, char> done;
    for (const TotalRow& total : m_data.totals) {
        const UnitProjectRow* unit = m_data.unitProject(total.bid, total.unit);
        // Totals rows whose unit project is not in 专业工程列表 are skipped, and so are repeated rows of
        // one bid's unit project.
        if (!unit || !done.try_emplace(unitKey(total.bid, total.unit), 1).second)
            continue;
        const auto found = m_sums.find(unitKey(total.bid, total.unit));
        const auto [sum, n] =
            found == m_sums.end() ? std::pair<double, qint64>(0, 0) : found->second;
        // For example, 3 items at 2 decimals allow 4·0.005 = 0.02. A unit project without items
        // compares against a sum of 0 with n = 0.
        const double allowance = double(n + 1) * halfUnit(unit->totalDecimals);
        if (!(std::fabs(total.itemsTotal - sum) > allowance + Slack))
            continue;
        ArithmeticFinding f;
        f.bid = total.bid;
        f.unit = total.unit;
        f.kind = FindingKind::Subtotal;
        f.name = QStringLiteral("分部分项清单合计");
        f.total = total.itemsTotal;
        f.computed = sum;
        f.difference = total.itemsTotal - sum;
        f.allowance = allowance;
        findings.push_back(f);
    }

    // The stable sort keeps row findings in first-seen order within each bid and unit project,
    // with the subtotal finding after them.
    std::stable_sort(findings.begin(), findings.end(),
                     [](const ArithmeticFinding& a, const ArithmeticFinding& b) {
                         return std::pair(a.bid, a.unit) < std::pair(b.bid, b.unit);
                     });
    m_byKey.clear();
    m_sums.clear();
    // Resetting to all ones forces the next check() to look up the decimals again.
    m_lastUnit = ~std::uint64_t(0);
    return findings;
}

std::vector<ArithmeticFinding> ArithmeticAnalysis(const BidData& data) {
    ArithmeticCheck check(data);
    for (const BidRow& row : data.items)
        check.addItem(row);
    // Measures go through check() only, after all the items.
    for (const BidRow& row : data.measures)
        check.addMeasure(row);
    return check.finish();
}
