#pragma once

// The thresholds of the collusion signals of 雷同分析 beyond the share of identical prices, kept
// in the settings file's section 横向分析. The defaults were measured by the benchmark's
// simulation of honest and planted tenders.
struct CollusionThresholds {
    // 比例报价: a pair whose price ratios have a median absolute deviation below this percent of
    // their median is flagged, over at least ratioKeys keys.
    double ratioSpreadPercent = 0.5;
    int ratioKeys = 10;
    // 偏差同步: a pair whose log-deviations from the key medians correlate at least this much
    // (Pearson) is flagged, over at least correlationKeys keys priced by at least 3 bids.
    double correlation = 0.9;
    int correlationKeys = 20;
    // 相同异常: a pair with at least this many keys carrying the same anomaly is flagged. A main
    // material's shared price counts only with at least materialDigits significant digits:
    // bidders meet on round or short prices (128, 3.30) by chance.
    int sharedAnomalies = 2;
    int materialDigits = 4;
    // 等差报价: a run of at least evenRun sorted totals whose consecutive differences or
    // ratios agree within evenPercent percent.
    double evenPercent = 0.01;
    int evenRun = 4;
};
