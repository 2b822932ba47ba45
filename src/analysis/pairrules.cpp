/*
 * Turns prices into whole cents for comparison and computes the figures that flag a pair of bids:
 * a median, a constant-ratio test built on that median, and a running correlation. PairNote then
 * writes out whichever of the four rule bits are set on a pair.
 */
#include "pairrules.h"

#include "findings.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

std::optional<long long> CentsOf(double value) {
    // A weighted price of 372.245 may come out as 372.24499999999995, so the value is first
    // taken to a millionth of a cent.
    if (!std::isfinite(value) || std::fabs(value) > 9e13)
        return std::nullopt;
    // Example: 372.245 × 1e8 rounds to 37224500000, ÷ 1e6 gives 37224.5, and llround takes the
    // half cent away from zero, giving 37225.
    return std::llround(std::round(value * 1e8) / 1e6);
}

double MedianOf(std::vector<double>& values) {
    if (values.empty())
        return 0;
    const std::size_t half = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(half), values.end());
    const double upper = values[half];
    if (values.size() % 2)
        return upper;
    // For an even count, nth_element leaves only smaller or equal values before index half, so
    // their largest is the lower middle: {4,1,3,2} gives 3 and 2, and a median of 2.5.
    const double lower = *std::max_element(values.begin(), values.begin() + std::ptrdiff_t(half));
    return (lower + upper) / 2;
}

RatioFigures ConstantRatio(std::vector<double>& ratios, const CollusionThresholds& thresholds) {
    RatioFigures figures;
    if (ratios.empty() || qsizetype(ratios.size()) < thresholds.ratioKeys)
        return figures;
    const double median = MedianOf(ratios);
    // The caller's ratios are overwritten with their distances from the median. For example, 0.90,
    // 0.91 and 0.92 give 0.01, 0 and 0.01, a spread of 0.01, which is about 1.1% of 0.91.
    for (double& r : ratios)
        r = std::fabs(r - median);
    const double spread = MedianOf(ratios);
    figures.median = median;
    // With a zero median, spreadPercent stays empty and the pair is not flagged.
    if (median != 0) {
        figures.spreadPercent = spread / std::fabs(median) * 100;
        figures.flagged = *figures.spreadPercent < thresholds.ratioSpreadPercent;
    }
    return figures;
}

void Correlation::add(double x, double y) {
    ++m_count;
    const double dx = x - m_meanX;
    const double dy = y - m_meanY;
    m_meanX += dx / double(m_count);
    m_meanY += dy / double(m_count);
    // dx uses the mean before the update and the second factor uses the mean after it, so each sum
    // grows by a product of deviations rather than by raw squares.
    m_sumXX += dx * (x - m_meanX);
    m_sumYY += dy * (y - m_meanY);
    m_sumXY += dx * (y - m_meanY);
}

std::optional<double> Correlation::coefficient() const {
    if (m_count < 2 || m_sumXX <= 0 || m_sumYY <= 0)
        return std::nullopt;
    // Clamped because rounding can carry the quotient just past ±1.
    return std::clamp(m_sumXY / std::sqrt(m_sumXX * m_sumYY), -1.0, 1.0);
}

QString PairNote(const PairFinding& pair) {
    QStringList parts;
    if (pair.rules & RareIdenticalRule)
        parts << QStringLiteral("罕见相同单价%1项，占共同项目%2%")
                     .arg(pair.rare)
                     .arg(pair.rareShare.value_or(0), 0, 'f', 2);
    if (pair.rules & ConstantRatioRule)
        parts << QStringLiteral("比例报价：单价比中位数%1，离散%2%")
                     .arg(pair.ratio.value_or(0), 0, 'f', 4)
                     .arg(pair.ratioSpread.value_or(0), 0, 'f', 4);
    if (pair.rules & CorrelationRule)
        parts << QStringLiteral("偏差同步：相关系数%1（%2项）")
                     .arg(pair.correlation.value_or(0), 0, 'f', 4)
                     .arg(pair.correlationKeys);
    if (pair.rules & AnomaliesRule)
        parts << QStringLiteral("相同异常%1处").arg(pair.anomalies) +
                     (pair.materials > 0 ? QStringLiteral("（含主材同价%1种）").arg(pair.materials)
                                         : QString());
    return parts.join(QStringLiteral("；"));
}
