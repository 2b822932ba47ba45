#pragma once

#include "biddata.h"

#include <vector>

// One bid's rows of one key (unit project, 项目编码), as the analyses compare them.
struct KeyEntry {
    int bid = 0;
    TextSet names;       // the texts of 项目名称
    TextSet units;       // the texts of 计量单位
    double quantity = 0; // the rows' 工程量 summed
    double unitPrice = 0;

    // The bid's unit price for the key: of one row, or of rows of one price, that price;
    // otherwise weighted by quantity, the plain mean when the quantities add up to 0.
    double price() const { return unitPrice; }
};

// A key of the bills and the bids that list it, in bid order.
struct BillKey {
    int unit = 0;
    int code = 0;
    std::vector<KeyEntry> entries;

    const KeyEntry* entry(int bid) const;
};

// The bill items grouped by key, the keys in the order first met. The sets of several texts the
// entries carry are kept in data.textSets.
std::vector<BillKey> GroupBillItems(const BidData& data);

// Equal within 1e-6 relative (both 0 are equal).
bool SameQuantity(double a, double b);

// The texts joined by "、".
QString JoinTexts(const BidData& data, const TextSet& texts);

// A number for the notes: two decimals, or more when it has them ("120.00", "12.345").
QString AmountText(double value);
