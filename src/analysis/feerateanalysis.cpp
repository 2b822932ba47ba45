/*
 * Finds, for each unit project, a fee rate held by more than half of the bids that have it, and
 * reports each bid whose row gives another rate. Rates are compared as decimal numbers when both
 * parse, otherwise as exact texts. Bids that have the unit project but no row count toward that
 * half but yield no finding.
 */
#include "feerateanalysis.h"

#include "numbertext.h"

#include <cmath>

namespace {

bool rateNumber(const std::string& rate, double& value) {
    return NumberText::parseDecimalLiteral(QString::fromStdString(rate), value);
}

QString rateText(const std::string& rate) {
    return rate.empty() ? QStringLiteral("（空）") : QString::fromStdString(rate);
}

} // namespace

bool SameRate(const std::string& a, const std::string& b) {
    double x = 0;
    double y = 0;
    const bool numberA = rateNumber(a, x);
    const bool numberB = rateNumber(b, y);
    // A rate that parses as a number never matches one that does not, so "3.5" equals "3.50" but
    // not any text form.
    if (numberA != numberB)
        return false;
    return numberA ? std::fabs(x - y) <= 1e-9 : a == b;
}

std::vector<ComparisonFinding> FeeRateAnalysis(const BidData& data,
                                               const std::vector<std::vector<char>>& has) {
    std::vector<ComparisonFinding> findings;
    const int bids = data.bidCount();
    // With fewer than 3 bids no majority is sought.
    if (bids < 3)
        return findings;
    for (int unit = 0; unit < data.units.size(); ++unit) {
        int holders = 0;
        std::vector<const UnitProjectRow*> rows;
        for (int bid = 0; bid < bids; ++bid) {
            if (!has[bid][unit])
                continue;
            ++holders;
            if (const UnitProjectRow* row = data.unitProject(bid, unit))
                rows.push_back(row);
        }
        const UnitProjectRow* majority = nullptr;
        for (const UnitProjectRow* candidate : rows) {
            int same = 0;
            for (const UnitProjectRow* other : rows)
                if (SameRate(candidate->feeRate, other->feeRate))
                    ++same;
            // holders includes bids without a row, so with 4 holders and 3 rows a rate needs 3
            // matching rows (2 × 3 > 4). Only one rate can exceed half, so the first candidate
            // found is that rate.
            if (2 * same > holders) {
                majority = candidate;
                break;
            }
        }
        if (!majority)
            continue;
        double majorityNumber = 0;
        const bool majorityIsNumber = rateNumber(majority->feeRate, majorityNumber);
        for (const UnitProjectRow* row : rows) {
            if (SameRate(row->feeRate, majority->feeRate))
                continue;
            ComparisonFinding& f = findings.emplace_back();
            f.unit = unit;
            // A code of -1 marks the finding as one of the unit project, not of a bill item.
            f.code = -1;
            f.name = QStringLiteral("规费费率");
            f.bid = row->bid;
            double number = 0;
            // The quantity columns carry the rates only when they parse as numbers; otherwise they
            // stay empty.
            if (rateNumber(row->feeRate, number))
                f.quantity = number;
            if (majorityIsNumber)
                f.majorityQuantity = majorityNumber;
            f.kind = FindingKind::FeeRate;
            f.note = QStringLiteral("规费费率 %1，多数投标人为 %2")
                         .arg(rateText(row->feeRate), rateText(majority->feeRate));
        }
    }
    return findings;
}
