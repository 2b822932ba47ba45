#include "arithmeticanalysis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace {

constexpr double Slack = 1e-9;

double halfUnit(int decimals) {
    return 0.5 * std::pow(10.0, -decimals);
}

// The decimals of each bid's unit projects, [bid][unit], 2 where 专业工程列表 has no row.
struct Decimals {
    std::vector<std::vector<std::pair<int, int>>> of;

    explicit Decimals(const BidData& data)
        : of(static_cast<std::size_t>(data.bidCount()),
             std::vector<std::pair<int, int>>(static_cast<std::size_t>(data.units.size()),
                                              {2, 2})) {
        // The first row of a unit project counts (BidData keeps only that one).
        for (const UnitProjectRow& row : data.unitProjects)
            of[row.bid][row.unit] = {row.totalDecimals, row.priceDecimals};
    }
};

} // namespace

std::vector<ArithmeticFinding> ArithmeticAnalysis(const BidData& data) {
    const Decimals decimals(data);
    std::vector<ArithmeticFinding> findings;
    std::unordered_map<std::uint64_t, std::size_t> byKey; // (bid, unit, code) -> finding

    auto check = [&](const BidRow& row) {
        const auto [dt, dp] = decimals.of[row.bid][row.unit];
        const double computed = row.price * row.quantity;
        const double difference = row.total - computed;
        const double allowance = halfUnit(dt) + halfUnit(dp) * std::fabs(row.quantity);
        if (!(std::fabs(difference) > allowance + Slack))
            return;
        const std::uint64_t key = (std::uint64_t(row.bid) << 48) ^ (std::uint64_t(row.unit) << 32) ^
                                  std::uint32_t(row.code);
        const auto [at, added] = byKey.try_emplace(key, findings.size());
        if (added) {
            ArithmeticFinding f;
            f.bid = row.bid;
            f.unit = row.unit;
            f.code = row.code;
            f.kind = FindingKind::Arithmetic;
            f.name = data.texts.qtext(row.name);
            f.measureUnit = data.texts.qtext(row.measureUnit);
            f.quantity = 0;
            f.price = row.price;
            findings.push_back(f);
        }
        ArithmeticFinding& f = findings[at->second];
        *f.quantity += row.quantity;
        f.total += row.total;
        f.computed += computed;
        f.difference += difference;
        f.allowance += allowance;
    };
    for (const BidRow& row : data.items)
        check(row);
    for (const BidRow& row : data.measures)
        check(row);

    // The items' totals of each bid's unit projects.
    std::vector<std::vector<std::pair<double, qint64>>> sums(
        static_cast<std::size_t>(data.bidCount()),
        std::vector<std::pair<double, qint64>>(static_cast<std::size_t>(data.units.size())));
    for (const BidRow& row : data.items) {
        auto& [sum, n] = sums[row.bid][row.unit];
        sum += row.total;
        ++n;
    }
    std::vector<std::vector<char>> done(
        static_cast<std::size_t>(data.bidCount()),
        std::vector<char>(static_cast<std::size_t>(data.units.size()), 0));
    for (const TotalRow& total : data.totals) {
        const UnitProjectRow* unit = data.unitProject(total.bid, total.unit);
        if (!unit || done[total.bid][total.unit])
            continue;
        done[total.bid][total.unit] = 1;
        const auto [sum, n] = sums[total.bid][total.unit];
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

    std::stable_sort(findings.begin(), findings.end(),
                     [](const ArithmeticFinding& a, const ArithmeticFinding& b) {
                         return std::pair(a.bid, a.unit) < std::pair(b.bid, b.unit);
                     });
    return findings;
}
