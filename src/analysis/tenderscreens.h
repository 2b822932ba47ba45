#pragma once

#include "checknames.h"
#include "collusionthresholds.h"

#include <QString>

#include <optional>
#include <vector>

class Connection;

// A bid's total (含税总计 summed over its 总价汇总表 rows), as the tab 总价表 shows it.
struct BidTotal {
    QString bid;
    double total = 0;
};

// A row of 总价筛查结果: one screen of the whole tender on the bids' totals.
struct TenderScreen {
    QString name;                // 筛查项目
    std::optional<double> value; // 数值, 4 decimals; none when it cannot be taken
    bool flagged = false;        // 检查结果 CheckNames::LabelEvenTotals, the only flag
    QString bids;                // 相关投标: the bids of an 等差报价 run, joined by "、"
    QString note;                // 说明: what the figure means
};

// The words every screen but 等差报价 carries.
inline const QString ScreenCaveat = QStringLiteral("统计信号，需结合其他证据判断");

// The screens when at least 4 bids have a non-zero total (none otherwise), in this order:
//   变异系数 CV = sd ÷ mean (sample standard deviation);
//   相对距离 RD = (b₂ − b₁) ÷ sd(b₂ … b_B), the totals sorted ascending;
//   偏度 g₁ = m₃ ÷ m₂^1.5 and 峰度 g₂ = m₄ ÷ m₂² − 3 (central moments of the totals);
//   等差报价: the longest run of at least thresholds.evenRun sorted totals whose consecutive
//   differences, or consecutive ratios, agree within thresholds.evenPercent percent (two
//   differences d, e agree when |d − e| ≤ evenPercent% × max(|d|, |e|); two ratios r, s when
//   |r − s| ≤ evenPercent% × max(r, s)). Equal totals make such a run too.
std::vector<TenderScreen> TenderScreens(const std::vector<BidTotal>& totals,
                                        const CollusionThresholds& thresholds);

// Reads the bids' totals from the view 总价表查询 of an open CheckDatabase; false with error
// set on a failure.
bool LoadBidTotals(Connection& db, std::vector<BidTotal>& totals, QString& error);

// The lines the result summary gives the screens: a blank line, "总价筛查：" and one line per
// screen, each line starting with "\r\n"; empty without screens.
QString TenderScreenSummary(const std::vector<TenderScreen>& screens);
