#pragma once

#include "billkeys.h"
#include "findings.h"

#include <vector>

// Analysis 3, 单价偏离均价, when there are at least 3 bids: for each key that at least 3 bids
// list with a non-zero unit price (KeyEntry::price()), each of those bids' price p against the
// mean m of the others': deviation = (p − m) / m × 100 rounded to 2 decimals; a deviation
// beyond thresholdPercent either way is a finding (exactly the threshold is not).
std::vector<ComparisonFinding>
UnbalancedPrices(const BidData& data, const std::vector<BillKey>& keys, double thresholdPercent);

// (p − mean) / mean × 100 rounded to 2 decimals, half away from zero.
double DeviationPercent(double price, double mean);
