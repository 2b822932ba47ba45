#pragma once

#include "checknames.h"

#include <QString>

#include <optional>
#include <vector>

// What the analyses across bids find, before it is written. Bids, unit projects and codes are
// the numbers of BidData's pools; a code of -1 stands for none (written as '').

// The kind of a finding of analyses 1, 2, 3 and 5. The analyses and the pairs of analysis 4
// work with the kind; its label (检查结果) is written only when the finding is stored.
enum class FindingKind : quint8 {
    Arithmetic,  // 计算错误 (analysis 1)
    Subtotal,    // 分部分项合计不符 (analysis 1)
    MissingItem, // 缺项 (analysis 2)
    ExtraItem,   // 增项 (analysis 2)
    Quantity,    // 工程量与多数不同 (analysis 2)
    NameOrUnit,  // 名称或单位与多数不同 (analysis 2)
    Deviation,   // 单价偏离均价 (analysis 3)
    FeeRate,     // 规费费率与多数不同 (analysis 5)
};

// The label a finding of this kind is stored and shown with.
inline const QString& FindingLabel(FindingKind kind) {
    switch (kind) {
    case FindingKind::Arithmetic:
        return CheckNames::LabelArithmetic;
    case FindingKind::Subtotal:
        return CheckNames::LabelSubtotal;
    case FindingKind::MissingItem:
        return CheckNames::LabelMissingItem;
    case FindingKind::ExtraItem:
        return CheckNames::LabelExtraItem;
    case FindingKind::Quantity:
        return CheckNames::LabelQuantity;
    case FindingKind::NameOrUnit:
        return CheckNames::LabelNameOrUnit;
    case FindingKind::Deviation:
        return CheckNames::LabelDeviation;
    case FindingKind::FeeRate:
        break;
    }
    return CheckNames::LabelFeeRate;
}

// The analysis (1 to 5, the column 分析 of 横向对比结果) that finds this kind.
constexpr int AnalysisOf(FindingKind kind) {
    switch (kind) {
    case FindingKind::Arithmetic:
    case FindingKind::Subtotal:
        return 1;
    case FindingKind::Deviation:
        return 3;
    case FindingKind::FeeRate:
        return 5;
    default:
        return 2;
    }
}

// A row of 计算检查结果: an item or measure code of a unit project whose 合价 is not 单价 ×
// 工程量 within its rounding (Arithmetic; the numbers summed over the rows that are off, the
// unit price of the first), or a unit project whose items do not add up to its 分部分项清单合计
// (Subtotal: total is that 合计, computed the items' sum).
struct ArithmeticFinding {
    int bid = 0;
    int unit = 0;
    int code = -1;
    FindingKind kind = FindingKind::Arithmetic;
    QString name;
    QString measureUnit;
    std::optional<double> quantity;
    std::optional<double> price;
    double total = 0;
    double computed = 0;
    double difference = 0; // total - computed
    double allowance = 0;
};

// A row of 横向对比结果 (analyses 2, 3 and 5; its 分析 is AnalysisOf(kind)).
struct ComparisonFinding {
    int unit = 0;
    int code = -1;
    QString name;        // the bid's 项目名称 (several joined by "、")
    QString measureUnit; // the bid's 计量单位 (likewise)
    int bid = 0;
    std::optional<double> quantity;
    std::optional<double> majorityQuantity;
    std::optional<double> price;
    std::optional<double> meanPrice;
    std::optional<double> deviation;
    FindingKind kind = FindingKind::MissingItem;
    QString note;
};

// A shared anomaly of a pair as 相同错误 names it: a key where both bids carry the same finding
// of analysis 1 or 2 (or against the tender bill) or which both price at zero, its unit
// project, code and label; or a main material both price the same at a rare price ("主材", the
// material's name and unit, "单价相同").
struct SharedMistake {
    QString unit;
    QString code;
    QString label;
};

// A row of 雷同分析结果: one pair of bids, first < second in import order. The evidence
// columns, in the order the table holds them:
//   共同项数       common: the keys both price (non-zero);
//   相同单价项数   identical: of them, the keys priced the same to the cent;
//   相同单价比例   share: identical ÷ common in percent;
//   相同错误数     mistakes: keys where both carry the same finding of analysis 1 or 2 (with a
//                  reference: of analysis 1 or against the tender bill, when rare);
//   检查结果       '报价雷同' when any rule flags the pair;
//   相同错误       the first NamedMistakes shared anomalies, "unit project, code, label";
//   罕见相同项数   rare: identical prices that at most max(2, ⌊n/2⌋) of the n bids pricing
//                  the key share;
//   罕见相同比例   rareShare: rare ÷ common in percent (the share rule, 罕见相同单价);
//   比例报价       ratio: the median of first's price ÷ second's over the keys (比例报价);
//   比例离散       ratioSpread: the median absolute deviation of the ratios, % of their median;
//   偏差同步       correlation: Pearson of the log-deviations from the key medians (of a key
//                  with three prices, their geometric mean);
//   偏差同步项数   correlationKeys: the keys it is taken over (priced by at least 3 bids);
//   相同异常数     anomalies: keys with the same finding or both priced at zero, and main
//                  materials both price the same at a rare price (相同异常; materials of them);
//   说明           the rules that flagged the pair and their figures.
// Keys whose price most bidders share (a fixed or provisional price) are left out of the
// ratio and the correlation: they say nothing about a pair.
struct PairFinding {
    // The shared anomalies the row names (相同错误); more are only counted.
    static constexpr int NamedMistakes = 10;

    int first = 0;
    int second = 0;
    qint64 common = 0;
    qint64 identical = 0;
    std::optional<double> share; // percent, 2 decimals; none without common codes
    qint64 mistakes = 0;
    std::vector<SharedMistake> namedMistakes; // the first NamedMistakes, in key order
    bool finding = false;                     // stored with the label 报价雷同

    qint64 rare = 0;
    std::optional<double> rareShare;   // percent, 2 decimals; none without common codes
    std::optional<double> ratio;       // 6 decimals; none with too few keys
    std::optional<double> ratioSpread; // percent, 4 decimals
    std::optional<double> correlation; // 4 decimals; none with too few keys
    qint64 correlationKeys = 0;
    qint64 anomalies = 0;
    qint64 materials = 0; // of the anomalies, the main materials
    unsigned rules = 0;   // PairRule bits of the rules that flag the pair
};
