#pragma once

#include "collusionthresholds.h"

#include <QString>

#include <optional>
#include <vector>

struct PairFinding;

// The rules of 雷同分析 that can flag a pair of bids, as bits of PairFinding::rules.
enum PairRule : unsigned {
    RareIdenticalRule = 1, // 罕见相同单价: the share of rare identical prices
    ConstantRatioRule = 2, // 比例报价: one price a constant multiple of the other
    CorrelationRule = 4,   // 偏差同步: deviations from the key medians that move together
    AnomaliesRule = 8,     // 相同异常: the same anomaly on several keys
};

// 比例报价 over the ratios of a pair's prices (first ÷ second), one per key: their median and
// the median absolute deviation from it in percent of the median. Flagged when there are at
// least thresholds.ratioKeys ratios and the deviation is below thresholds.ratioSpreadPercent.
// The ratios are reordered.
struct RatioFigures {
    std::optional<double> median;
    std::optional<double> spreadPercent;
    bool flagged = false;
};
RatioFigures ConstantRatio(std::vector<double>& ratios, const CollusionThresholds& thresholds);

// A value to the cent, a half cent away from zero, or nothing for a value that has none (not
// finite, or too large to count in cents exactly): such values are never the same as another.
std::optional<long long> CentsOf(double value);

// The median of values (reordered); 0 for none.
double MedianOf(std::vector<double>& values);

// 偏差同步: the Pearson correlation of two series fed one pair of values at a time (a running
// co-moment, stable for values of any size).
class Correlation {
public:
    void add(double x, double y);
    long long count() const { return m_count; }
    // None with fewer than two values or when either series does not vary.
    std::optional<double> coefficient() const;

private:
    long long m_count = 0;
    double m_meanX = 0, m_meanY = 0;
    double m_sumXX = 0, m_sumYY = 0, m_sumXY = 0;
};

// 说明 of a pair: the rules that flagged it and their figures, joined by "；" (empty when none
// did).
QString PairNote(const PairFinding& pair);
