#pragma once

#include "collusionthresholds.h"
#include "outcome.h"
#include "tenderscreens.h"

#include <QString>

#include <array>
#include <optional>

class Progress;

// The thresholds of the analyses across bids.
struct AnalysisThresholds {
    // A unit price whose deviation from the mean of the other bids' prices, in percent and
    // rounded to two decimals, is beyond this is a finding (a deviation of exactly this is not).
    double deviationPercent = 30.0;
    // A pair of bids is a finding when identical × 100 ≥ identicalPercent × common.
    int identicalPricePercent = 30;
    // The other rules of 雷同分析 and the screens of the tender's totals.
    CollusionThresholds collusion;
};

// How the analyses ended, as a value. outcome is Finished when the result tables and the
// catalogue hold the findings and counts holds the five counts; Stopped when a stop was
// requested (the database is as it was before the call); Failed when the database could not be
// read or written, the reason's text being the database's own error.
struct CrossAnalysisResult {
    Outcome outcome;
    // In catalogue order (计算错误, 与多数投标人不同, 单价偏离均价, 报价雷同, 规费费率与多数不同):
    // the findings of each analysis; for 报价雷同 the pairs that are findings. Zero unless
    // finished.
    std::array<qint64, 5> counts{};
    // The screens of the bids' totals (none with fewer than 4 bids); empty unless finished.
    std::vector<TenderScreen> screens;
    // Finished on a database with a reference (the control price): the findings of the twelve
    // analyses against it, in catalogue order (rows 19 on). Without a reference: none.
    std::optional<std::array<qint64, 12>> referenceCounts;
};

// The five analyses across the bids of a CheckDatabase whose BidFiles are imported: reads the
// bill items, measures, unit projects and totals, writes the findings into 计算检查结果,
// 横向对比结果, 雷同分析结果 and 总价筛查结果 (emptied first) and the five counts into the
// catalogue rows with IDs 14 to 18, all in one transaction. Opens a connection of its own and
// closes it before returning. progress is polled for a stop on the calling thread; a stop or a
// failure rolls back.
CrossAnalysisResult RunCrossAnalyses(const QString& checkDatabase,
                                     const AnalysisThresholds& thresholds, Progress& progress);
