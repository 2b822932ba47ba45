#pragma once

#include "billkeys.h"
#include "findings.h"

#include <vector>

// Analysis 2, 与多数投标人不同, when there are at least 3 bids (B): for each key, the k bids that
// list it. When 2k > B: every other bid that has the unit project → "缺项"; a listing bid
// whose quantity differs from the one more than half of the k hold (equal within 1e-6
// relative) → "工程量与多数不同"; one whose set of 项目名称 or of 计量单位 differs from the set
// more than half hold → "名称或单位与多数不同". When 2k < B: every listing bid → "增项". When
// 2k = B: nothing. Keys in the order first met, the bids of a key in bid order.
// has[bid][unit] is BidData::unitsOfBids().
std::vector<ComparisonFinding> MajorityAnalysis(const BidData& data,
                                                const std::vector<BillKey>& keys,
                                                const std::vector<std::vector<char>>& has);
