#pragma once

#include "billkeys.h"
#include "collusionthresholds.h"
#include "findings.h"
#include "materialprices.h"
#include "referencefindings.h"

#include <vector>

// What the pairs compare besides the bills and the findings of analyses 1 and 2: the findings
// against the tender bill (with a reference, where analysis 2 finds nothing) and the main
// materials' prices.
struct PairSources {
    const std::vector<ReferenceFinding>* reference = nullptr;
    const MaterialPrices* materials = nullptr;
};

// Analysis 4, 报价雷同, when there are at least 2 bids: every pair of bids over the keys both
// list with a non-zero unit price (KeyEntry::price()), with the evidence columns of
// PairFinding. Shared mistakes are the keys where both carry the same finding of analyses 1
// and 2 with the same values (计算错误: the same 合价 − 单价 × 工程量 to the cent;
// 工程量与多数不同: the same quantity; 名称或单位与多数不同: the same texts; 增项: the same
// quantity and price to the cent; 缺项; against the tender bill likewise: 漏项, 增项, 工程量不符,
// 名称不符, 单位不符); shared anomalies are those, the keys both price at zero and the main
// materials both price the same at a rare price (SharedRareMaterialPrices). A pair is a finding
// when any rule flags it: 罕见相同单价 (rare × 100 ≥ thresholdPercent × common, common > 0),
// 比例报价, 偏差同步 or 相同异常 (see PairRule and CollusionThresholds). Every pair, the highest
// share of rare identical prices first (then the most shared anomalies, then bid order).
std::vector<PairFinding> IdenticalPrices(const BidData& data, const std::vector<BillKey>& keys,
                                         const std::vector<ArithmeticFinding>& arithmetic,
                                         const std::vector<ComparisonFinding>& majority,
                                         int thresholdPercent,
                                         const CollusionThresholds& thresholds = {},
                                         const PairSources& sources = {});
