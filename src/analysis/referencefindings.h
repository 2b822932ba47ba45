#pragma once

#include <QString>

#include <array>
#include <optional>
#include <vector>

// What the analyses against the reference (the tenderer's control price) find, before it is
// written into 控制价对比结果 and 报价浮动率.

// The kinds in catalogue order (rows 19 on); ReferenceNames::AnalysisNames holds their labels.
enum class ReferenceKind : int {
    Missing,     // 漏项
    Extra,       // 增项
    Quantity,    // 工程量不符
    Name,        // 名称不符
    Description, // 特征不符
    Unit,        // 单位不符
    UnitProject, // 单位工程不在招标清单
    Price,       // 单价超控制价
    UnitTotal,   // 单位工程总价超控制价
    Total,       // 总价超控制价
    FeeRate,     // 规费费率与控制价不同
    TaxRate,     // 税率与控制价不同
};

// A row of 控制价对比结果. Texts as shown: the unit project as the bid names it (the reference's
// name for 漏项), '' for the whole bid.
struct ReferenceFinding {
    ReferenceKind kind = ReferenceKind::Missing;
    QString unit;
    QString code;
    QString name;
    QString measureUnit;
    int bid = 0; // BidData::bids
    std::optional<double> quantity;
    std::optional<double> tenderQuantity;
    std::optional<double> price;
    std::optional<double> referencePrice;
    std::optional<double> excess; // percent, 2 decimals
    QString note;
};

// A row of 报价浮动率: a bid (unit '') or one of its unit projects that the reference has.
struct FloatRate {
    int bid = 0;
    QString unit;
    double bidTotal = 0;
    double referenceTotal = 0;
    std::optional<double> rate; // (1 − bid ÷ control price) × 100, 2 decimals; none for a 0 price
};

struct ReferenceFindings {
    std::vector<ReferenceFinding> findings;
    std::vector<FloatRate> rates;
    std::array<qint64, 12> counts{};
};
