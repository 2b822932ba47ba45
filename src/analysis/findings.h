#pragma once

#include <QString>

#include <optional>
#include <vector>

// What the analyses across bids find, before it is written. Bids, unit projects and codes are
// the numbers of BidData's pools; a code of -1 stands for none (written as '').

// A row of 计算检查结果: an item or measure code of a unit project whose 合价 is not 单价 ×
// 工程量 within its rounding (LabelArithmetic; the numbers summed over the rows that are off,
// the unit price of the first), or a unit project whose items do not add up to its
// 分部分项清单合计 (LabelSubtotal: total is that 合计, computed the items' sum).
struct ArithmeticFinding {
    int bid = 0;
    int unit = 0;
    int code = -1;
    QString label;
    QString name;
    QString measureUnit;
    std::optional<double> quantity;
    std::optional<double> price;
    double total = 0;
    double computed = 0;
    double difference = 0; // total - computed
    double allowance = 0;
};

// A row of 横向对比结果 (analyses 2, 3 and 5).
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
    QString label;
    QString note;
    int analysis = 2;
};

// A row of 雷同分析结果: one pair of bids, first < second in import order.
struct PairFinding {
    int first = 0;
    int second = 0;
    qint64 common = 0;
    qint64 identical = 0;
    std::optional<double> share; // percent, 2 decimals; none without common codes
    qint64 mistakes = 0;
    QString mistakesText;
    bool finding = false;
};
