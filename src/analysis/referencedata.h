#pragma once

#include "biddata.h"

#include <QString>

#include <vector>

class Connection;
class Progress;

// A row of 总价汇总表 as the analyses against the reference read it: the 含税总计 and 税金总计 of
// one 专业工程 (NULL read as 0).
struct SummaryRow {
    int bid = 0;
    int unit = 0;
    double taxedTotal = 0;
    double tax = 0;
};

// What the analyses against the reference read beyond BidData: the reference itself (the
// control price, in pools of its own, its only bid numbered 0), the totals of the bids and of the
// reference, and the 说明 of every bill item (FoldedText, in a pool shared by the bids and the
// reference; the bids' are read with their items, see bidDescriptionsSink()).
struct ReferenceData {
    QString name;                               // the reference's 文件名称
    BidData reference;                          // bill items, unit projects of the reference
    std::vector<SummaryRow> referenceSummaries; // units in reference.units
    std::vector<SummaryRow> bidSummaries;       // bids and units of the bids' BidData
    TextPool descriptions;
    std::vector<int> bidDescriptions;       // one per BidData::items row, in its order
    std::vector<int> referenceDescriptions; // one per reference.items row

    // Where LoadBidData puts the bids' descriptions.
    ItemDescriptions bidDescriptionsSink() { return {descriptions, bidDescriptions}; }
};

// Reads the reference's copies of the import tables (控制价_…) and the bids' totals; bids is
// BidData loaded from the same database, with bidDescriptionsSink(). False on a stop (error
// empty) or a failure (error set).
bool LoadReferenceData(Connection& db, const BidData& bids, ReferenceData& data, Progress& progress,
                       QString& error);
