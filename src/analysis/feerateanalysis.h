#pragma once

#include "biddata.h"
#include "findings.h"

#include <vector>

// Analysis 5, 规费费率与多数不同, when there are at least 3 bids: for each unit project, the
// 规费费率 that more than half of the bids having the unit project hold (numbers equal within
// 1e-9, other texts compared trimmed); a bid whose 专业工程列表 row gives another rate is a
// finding. A bid that has the unit project only through its items holds no rate: it counts
// among the bids but is no finding. Unit projects in the order first met, bids in bid order.
std::vector<ComparisonFinding> FeeRateAnalysis(const BidData& data,
                                               const std::vector<std::vector<char>>& has);

// True when two rates are the same: both numbers within 1e-9, or both the same trimmed text.
bool SameRate(const std::string& a, const std::string& b);
