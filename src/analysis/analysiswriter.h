#pragma once

#include "biddata.h"
#include "findings.h"
#include "tenderscreens.h"

#include <QString>

#include <array>
#include <vector>

class Connection;
class Progress;

// Everything the five analyses found, in the order the tables get it.
struct AnalysisFindings {
    std::vector<ArithmeticFinding> arithmetic;  // analysis 1
    std::vector<ComparisonFinding> comparisons; // analyses 2, 3 and 5, in the order to write
    std::vector<PairFinding> pairs;             // analysis 4, every pair
    std::array<qint64, 5> counts{};             // the catalogue counts of rows 14 to 18
    std::vector<TenderScreen> screens;          // the screens of the totals, shown with 4
};

// Empties 计算检查结果, 横向对比结果, 雷同分析结果 and 总价筛查结果, writes the findings into
// them (次序 from 1 in the order given) and the counts into the catalogue rows 14 to 18, in one
// transaction. Bound values, one prepared statement per table. Rolls back on a failure (false,
// error set) or when progress says stop (false, error empty).
bool WriteAnalysisFindings(Connection& db, const BidData& data, const AnalysisFindings& findings,
                           Progress& progress, QString& error);
