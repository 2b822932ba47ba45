/*
 * Computes screens of a whole tender from the bids' totals and renders them as summary text.
 * LoadBidTotals reads the totals from the database. TenderScreens drops zero and non-finite
 * totals, sorts the rest ascending, and derives four statistics plus an evenly-spaced-run check.
 * TenderScreenSummary turns that list into the lines of the result summary.
 */
#include "tenderscreens.h"

#include "sqlstatement.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

std::optional<double> rounded(double value) {
    // A division by a zero spread yields an infinity or NaN, which becomes an absent value instead
    // of a number. For example, all losers being equal makes the relative distance undefined.
    if (!std::isfinite(value))
        return std::nullopt;
    return std::round(value * 1e4) / 1e4;
}

double meanOf(const std::vector<double>& values) {
    return std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
}

// The sample standard deviation (n − 1).
double sampleSd(const std::vector<double>& values) {
    const double mean = meanOf(values);
    double sum = 0;
    for (double v : values)
        sum += (v - mean) * (v - mean);
    // The callers pass at least 3 values, so the n − 1 divisor is never zero.
    return std::sqrt(sum / double(values.size() - 1));
}

bool agree(double x, double y, double percent) {
    // The tolerance is relative to the larger magnitude. With percent 2, 100 and 102 agree,
    // because 2 ≤ 0.02 × 102 = 2.04. Two zero steps always agree, which is why equal totals form a
    // run.
    return std::fabs(x - y) <= percent / 100 * std::max(std::fabs(x), std::fabs(y));
}

// The longest run of sorted totals (first index, length) whose steps agree one after another.
std::pair<std::size_t, std::size_t> longestRun(const std::vector<double>& steps, double percent) {
    std::pair<std::size_t, std::size_t> best{0, 0};
    std::size_t start = 0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // A disagreeing step starts a new run at itself, not after it, since that step still joins
        // two totals.
        if (i > start && !agree(steps[i - 1], steps[i], percent))
            start = i;
        // Steps start..i join the totals start..i + 1.
        const std::size_t length = i - start + 2;
        // The comparison is strict, so among runs of equal length the earliest one is kept.
        if (length > best.second)
            best = {start, length};
    }
    return best;
}

} // namespace

std::vector<TenderScreen> TenderScreens(const std::vector<BidTotal>& totals,
                                        const CollusionThresholds& thresholds) {
    std::vector<BidTotal> sorted;
    // A zero total counts as unpriced and is left out of every screen.
    for (const BidTotal& t : totals)
        if (t.total != 0 && std::isfinite(t.total))
            sorted.push_back(t);
    std::vector<TenderScreen> screens;
    // Fewer than 4 bids leave the losers' sample too small to judge, so no screen is produced at
    // all.
    if (sorted.size() < 4)
        return screens;
    // A stable sort keeps equal totals in their input order, which fixes the order of the names
    // listed for a run.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const BidTotal& x, const BidTotal& y) { return x.total < y.total; });
    std::vector<double> b;
    for (const BidTotal& t : sorted)
        b.push_back(t.total);
    const auto n = double(b.size());
    const double mean = meanOf(b);
    // These are population central moments (divided by n), unlike the sample deviation used for CV
    // and RD. All-equal totals give m2 = 0, so skewness and kurtosis come out absent.
    double m2 = 0, m3 = 0, m4 = 0;
    for (double v : b) {
        const double d = v - mean;
        m2 += d * d / n;
        m3 += d * d * d / n;
        m4 += d * d * d * d / n;
    }
    // This is the deviation of all totals except the lowest, the divisor of the relative distance.
    const double losersSd = sampleSd(std::vector<double>(b.begin() + 1, b.end()));
    const auto screen = [](const QString& name, double value, const QString& meaning) {
        // Each statistic's meaning is followed by "。" and the common caveat.
        return TenderScreen{name, rounded(value), false, {}, meaning + u'。' + ScreenCaveat};
    };
    screens.push_back(screen(QStringLiteral("变异系数"), sampleSd(b) / mean,
                             QStringLiteral("总价的标准差与平均值之比，很小说明报价异常集中")));
    screens.push_back(screen(
        QStringLiteral("相对距离"), (b[1] - b[0]) / losersSd,
        QStringLiteral("最低与次低总价之差除以其余总价的标准差，很大说明最低价远离其余报价")));
    screens.push_back(screen(QStringLiteral("偏度"), m3 / std::pow(m2, 1.5),
                             QStringLiteral("总价分布的不对称程度，绝对值大说明个别报价远离多数")));
    screens.push_back(screen(
        QStringLiteral("峰度"), m4 / (m2 * m2) - 3,
        QStringLiteral("总价分布比正态分布尖峭的程度（正态为0），很大说明多数报价挤在一处")));

    std::vector<double> differences, ratios;
    for (std::size_t i = 1; i < b.size(); ++i) {
        differences.push_back(b[i] - b[i - 1]);
        ratios.push_back(b[i] / b[i - 1]);
    }
    auto run = longestRun(differences, thresholds.evenPercent);
    // Ratios replace differences only when their run is strictly longer. For example, totals 100,
    // 110, 120, 130, 200 give differences 10, 10, 10, 70, so the run starts at 0 with length 4.
    const auto byRatio = longestRun(ratios, thresholds.evenPercent);
    if (byRatio.second > run.second)
        run = byRatio;
    TenderScreen even;
    even.name = CheckNames::LabelEvenTotals;
    // The run length is stored even when it stays below the threshold.
    even.value = double(run.second);
    even.flagged = qsizetype(run.second) >= thresholds.evenRun;
    if (even.flagged) {
        QStringList names;
        // Step i joins totals i and i + 1, so the run's first step index is also its first sorted
        // total.
        for (std::size_t i = run.first; i < run.first + run.second; ++i)
            names << sorted[i].bid;
        even.bids = names.join(QStringLiteral("、"));
        even.note = QStringLiteral("按总价排序后连续%1家的相邻差额或相邻比值相同（相差%2%以内）")
                        .arg(run.second)
                        .arg(thresholds.evenPercent);
    } else {
        even.note = QStringLiteral("没有连续%1家总价的相邻差额或相邻比值相同（相差%2%以内）")
                        .arg(thresholds.evenRun)
                        .arg(thresholds.evenPercent);
    }
    screens.push_back(even);
    return screens;
}

bool LoadBidTotals(Connection& db, std::vector<BidTotal>& totals, QString& error) {
    totals.clear();
    SqlStatement query(db, QStringLiteral("SELECT 投标文件, 含税总计 FROM 总价表查询"));
    if (!query.isValid()) {
        error = query.lastError();
        return false;
    }
    // Reading ends either at the last row or on an error, and failed() tells these apart. After a
    // failure, totals keeps the rows read before it.
    while (query.next())
        totals.push_back(BidTotal{query.columnText(0), query.columnDouble(1)});
    if (query.failed()) {
        error = query.lastError();
        return false;
    }
    return true;
}

QString TenderScreenSummary(const std::vector<TenderScreen>& screens) {
    if (screens.empty())
        return {};
    QString summary = QStringLiteral("\r\n\r\n总价筛查：");
    for (const TenderScreen& s : screens) {
        summary += QStringLiteral("\r\n    ") + s.name + QStringLiteral("：");
        // In the code shown, only the evenly-spaced screen can be flagged. It lists its bids
        // instead of a number.
        if (s.flagged)
            summary +=
                CheckNames::LabelEvenTotals + QStringLiteral("（") + s.bids + QStringLiteral("）");
        else if (s.name == CheckNames::LabelEvenTotals)
            summary += QStringLiteral("无");
        else
            summary += s.value ? QString::number(*s.value, 'f', 4) : QStringLiteral("—");
        if (s.name != CheckNames::LabelEvenTotals)
            summary += QStringLiteral("  ") + ScreenCaveat;
    }
    return summary;
}
