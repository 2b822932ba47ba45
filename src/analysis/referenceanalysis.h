#pragma once

#include "billkeys.h"
#include "referencedata.h"
#include "referencefindings.h"

#include <vector>

// The analyses against the reference (the tenderer's control price). A bid's unit project is
// the reference's unit project of the same 工程名称 (compared trimmed, full-width forms folded);
// within it bill items are matched by 项目编码 (keys as GroupBillItems makes them: no
// coefficient items, no unpriced materials, quantities summed, the price weighted by quantity).
// Bids in bid order, within a bid its unit projects in the order first met, then the
// reference's unit projects it lacks, then its totals.
//
// Against the tender bill, per bid and key:
//   漏项        the reference lists the key, the bid's unit project does not; a reference unit
//               project the bid lacks altogether is one 漏项 without a code;
//   增项        the bid lists a key the reference's unit project does not;
//   工程量不符  the summed quantities differ beyond 1e-6 relative (SameQuantity);
//   名称不符, 特征不符 (说明), 单位不符
//               the sets of texts differ (trimmed, full-width forms folded);
//   单位工程不在招标清单
//               a unit project of the bid that the reference does not have.
// Against the control price:
//   单价超控制价        the bid's unit price is above the reference's by more than half a cent
//                       (超出比例: (bid ÷ reference − 1) × 100, 2 decimals);
//   单位工程总价超控制价 the 含税总计 of a unit project is above the reference's by more than
//                       half a cent;
//   总价超控制价        the bid's 含税总计 summed over 总价汇总表 is above the reference's
//   likewise; 规费费率与控制价不同 the 规费费率 of a unit project differs (numbers to 0.01, other
//   texts
//                       compared trimmed; a unit project without a rate row is passed over);
//   税率与控制价不同    税金总计 ÷ (含税总计 − 税金总计) × 100 of a unit project differs to 0.01
//                       (passed over when either denominator is 0).
// 报价浮动率 (1 − bid ÷ reference) × 100 to 2 decimals for every bid and every unit project of a
// bid that the reference has.
// has[bid][unit] is BidData::unitsOfBids().
ReferenceFindings ReferenceAnalysis(const BidData& data, const std::vector<BillKey>& keys,
                                    const std::vector<std::vector<char>>& has,
                                    const ReferenceData& reference);

// True when the bid's amount is above the reference's by more than half a cent.
bool AboveControlPrice(double bid, double reference);

// True when two rates in percent differ to 0.01 (each rounded to 2 decimals).
bool RatesDiffer(double a, double b);
