#pragma once

#include "biddata.h"
#include "findings.h"

#include <vector>

// Analysis 1, 计算错误, for every bid: items and measures whose 合价 differs from 单价 × 工程量
// by more than 0.5·10^−dt + 0.5·10^−dp·|工程量| (+1e−9), dt and dp the unit project's decimals
// (one finding per bid, unit project and code); and "分部分项合计不符": a 总价汇总表 row whose
// 专业工程 is a unit project of the bid's 专业工程列表 (so never a 合计 row) when its items' 合价
// add up to more than (n + 1)·0.5·10^−dt away from its 分部分项清单合计. Ordered by bid, unit
// project, then as the rows were imported (items, measures, the unit project's total).
std::vector<ArithmeticFinding> ArithmeticAnalysis(const BidData& data);
