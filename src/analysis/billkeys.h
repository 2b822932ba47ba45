#pragma once

#include "biddata.h"

#include <cstdint>
#include <unordered_map>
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

// GroupBillItems fed one bill item at a time, in import order, so that the items need not be
// kept: an entry of one row holds all its sums; only a bid's rows of a key beyond the first
// keep running sums aside, until finish().
class BillKeysBuilder {
public:
    explicit BillKeysBuilder(const BidData& data) : m_data(data) {}
    void add(const BidRow& row);
    // The keys as GroupBillItems gives them; the builder is empty afterwards.
    std::vector<BillKey> finish();

private:
    struct Sums {
        double weighted = 0; // 工程量 × 单价 summed
        double priceSum = 0; // 单价 summed
        double lowest = 0;   // the least and the greatest 单价
        double highest = 0;
        int rows = 0;
        std::vector<int> names;
        std::vector<int> units;
    };
    KeyEntry* entryOf(std::vector<KeyEntry>& entries, int bid) const;

    const BidData& m_data;
    std::vector<BillKey> m_keys;
    std::unordered_map<std::uint64_t, std::uint32_t> m_index; // (unit, code) -> key
    std::unordered_map<std::uint64_t, Sums> m_sums;           // (key, bid) -> several rows
    std::vector<char> m_seen;                                 // bids whose rows came
    int m_lastBid = -1;
    bool m_returned = false; // the rows now are of a bid whose rows came before another's
};

// Equal within 1e-6 relative (both 0 are equal).
bool SameQuantity(double a, double b);

// The texts joined by "、".
QString JoinTexts(const BidData& data, const TextSet& texts);

// A number for the notes: two decimals, or more when it has them ("120.00", "12.345").
QString AmountText(double value);
