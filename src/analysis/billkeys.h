#pragma once

#include "biddata.h"

#include <vector>

// A set of texts (by number), compared as a set. One text, the common case, needs no memory
// of its own.
class TextSet {
public:
    void add(int text);
    bool operator==(const TextSet& other) const = default;
    // The texts in ascending order.
    std::vector<int> texts() const;

private:
    int m_least = -1;        // the least text, -1 when empty
    std::vector<int> m_more; // the others, ascending
};

// One bid's rows of one key (unit project, 项目编码).
struct KeyEntry {
    int bid = 0;
    double quantity = 0; // the rows' 工程量 summed
    double weighted = 0; // 工程量 × 单价 summed
    double priceSum = 0; // 单价 summed
    double lowest = 0;   // the least and the greatest 单价 of the rows
    double highest = 0;
    int rows = 0;
    TextSet names; // the texts of 项目名称
    TextSet units; // the texts of 计量单位

    // The bid's unit price for the key: weighted by quantity, the plain mean when the
    // quantities add up to 0. Rows of one price give that price exactly (p × q / q need not).
    double price() const {
        if (lowest == highest)
            return lowest;
        return quantity != 0 ? weighted / quantity : priceSum / rows;
    }
};

// A key of the bills and the bids that list it, in bid order.
struct BillKey {
    int unit = 0;
    int code = 0;
    std::vector<KeyEntry> entries;

    const KeyEntry* entry(int bid) const;
};

// The bill items grouped by key, the keys in the order first met.
std::vector<BillKey> GroupBillItems(const BidData& data);

// Equal within 1e-6 relative (both 0 are equal).
bool SameQuantity(double a, double b);

// The texts joined by "、".
QString JoinTexts(const BidData& data, const TextSet& texts);

// A number for the notes: two decimals, or more when it has them ("120.00", "12.345").
QString AmountText(double value);
