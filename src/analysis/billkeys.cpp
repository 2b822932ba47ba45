#include "billkeys.h"

#include "numbertext.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>

const KeyEntry* BillKey::entry(int bid) const {
    const auto at = std::lower_bound(entries.begin(), entries.end(), bid,
                                     [](const KeyEntry& e, int b) { return e.bid < b; });
    return at != entries.end() && at->bid == bid ? &*at : nullptr;
}

namespace {

// The texts of a bid's rows of a key as a set (texts reordered).
TextSet textSetOf(const BidData& data, std::vector<int>& texts) {
    std::sort(texts.begin(), texts.end());
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
    return data.textSets.of(texts);
}

} // namespace

KeyEntry* BillKeysBuilder::entryOf(std::vector<KeyEntry>& entries, int bid) const {
    // A bid's rows come one after another (the key's last entry is the bid's, when it has one),
    // unless its rows come back after another bid's (two BidFiles of one name): only then is
    // the key searched.
    if (!entries.empty() && entries.back().bid == bid)
        return &entries.back();
    if (m_returned)
        for (KeyEntry& e : entries)
            if (e.bid == bid)
                return &e;
    return nullptr;
}

void BillKeysBuilder::add(const BidRow& row) {
    const std::uint64_t id =
        (std::uint64_t(std::uint32_t(row.unit)) << 32) | std::uint32_t(row.code);
    const auto [at, added] = m_index.try_emplace(id, std::uint32_t(m_keys.size()));
    if (added)
        m_keys.push_back(BillKey{row.unit, row.code, {}});
    if (row.bid != m_lastBid) {
        m_lastBid = row.bid;
        if (m_seen.size() <= std::size_t(row.bid))
            m_seen.resize(std::size_t(row.bid) + 1, 0);
        m_returned = m_seen[std::size_t(row.bid)] != 0;
        m_seen[std::size_t(row.bid)] = 1;
    }
    std::vector<KeyEntry>& entries = m_keys[at->second].entries;
    KeyEntry* entry = entryOf(entries, row.bid);
    if (!entry) {
        // One row: its sums start from 0 as those of several do.
        KeyEntry& e = entries.emplace_back();
        e.bid = row.bid;
        e.names = TextSet(row.name);
        e.units = TextSet(row.measureUnit);
        e.quantity = 0.0 + row.quantity;
        e.unitPrice = row.price;
        return;
    }
    const std::uint64_t sumsId = (std::uint64_t(at->second) << 32) | std::uint32_t(row.bid);
    const auto [found, first] = m_sums.try_emplace(sumsId);
    Sums& sums = found->second;
    if (first) {
        // The entry's one row so far, as running sums (its quantity is its 工程量, its unit
        // price its 单价).
        sums.weighted = 0.0 + entry->quantity * entry->unitPrice;
        sums.priceSum = 0.0 + entry->unitPrice;
        sums.lowest = sums.highest = entry->unitPrice;
        sums.rows = 1;
        sums.names = m_data.textSets.texts(entry->names);
        sums.units = m_data.textSets.texts(entry->units);
    }
    entry->quantity += row.quantity;
    sums.weighted += row.quantity * row.price;
    sums.priceSum += row.price;
    sums.lowest = std::min(sums.lowest, row.price);
    sums.highest = std::max(sums.highest, row.price);
    ++sums.rows;
    sums.names.push_back(row.name);
    sums.units.push_back(row.measureUnit);
}

std::vector<BillKey> BillKeysBuilder::finish() {
    m_returned = true; // the entries of the sums are searched for
    for (auto& [id, sums] : m_sums) {
        KeyEntry* entry = entryOf(m_keys[std::size_t(id >> 32)].entries, int(std::uint32_t(id)));
        // Rows of one price give that price exactly (p × q / q need not).
        entry->unitPrice = sums.lowest == sums.highest ? sums.lowest
                           : entry->quantity != 0      ? sums.weighted / entry->quantity
                                                       : sums.priceSum / double(sums.rows);
        entry->names = textSetOf(m_data, sums.names);
        entry->units = textSetOf(m_data, sums.units);
    }
    // Entries in bid order (bids come in the order first imported, mostly that order), each
    // key's entries without the room left by their growing.
    for (BillKey& key : m_keys) {
        if (!std::is_sorted(key.entries.begin(), key.entries.end(),
                            [](const KeyEntry& a, const KeyEntry& b) { return a.bid < b.bid; }))
            std::sort(key.entries.begin(), key.entries.end(),
                      [](const KeyEntry& a, const KeyEntry& b) { return a.bid < b.bid; });
        key.entries.shrink_to_fit();
    }
    m_index.clear();
    m_sums.clear();
    m_seen.clear();
    m_lastBid = -1;
    m_returned = false;
    return std::move(m_keys);
}

std::vector<BillKey> GroupBillItems(const BidData& data) {
    BillKeysBuilder builder(data);
    for (const BidRow& row : data.items)
        builder.add(row);
    return builder.finish();
}

bool SameQuantity(double a, double b) {
    return std::fabs(a - b) <= 1e-6 * std::max(std::fabs(a), std::fabs(b));
}

QString JoinTexts(const BidData& data, const TextSet& texts) {
    QStringList parts;
    for (int text : data.textSets.texts(texts))
        parts << data.texts.qtext(text);
    return parts.join(QStringLiteral("、"));
}

QString AmountText(double value) {
    const double cents = value * 100;
    if (std::fabs(cents - std::round(cents)) <= 1e-6 * std::max(1.0, std::fabs(cents)))
        return QString::number(std::round(cents) / 100, 'f', 2);
    return NumberText::g13(value);
}
