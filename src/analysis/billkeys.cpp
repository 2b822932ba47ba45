#include "billkeys.h"

#include "numbertext.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

void TextSet::add(int text) {
    if (text == m_least)
        return;
    if (m_least < 0) {
        m_least = text;
        return;
    }
    if (text < m_least)
        std::swap(text, m_least);
    const auto at = std::lower_bound(m_more.begin(), m_more.end(), text);
    if (at == m_more.end() || *at != text)
        m_more.insert(at, text);
}

std::vector<int> TextSet::texts() const {
    std::vector<int> all;
    if (m_least >= 0)
        all.push_back(m_least);
    all.insert(all.end(), m_more.begin(), m_more.end());
    return all;
}

const KeyEntry* BillKey::entry(int bid) const {
    for (const KeyEntry& e : entries)
        if (e.bid == bid)
            return &e;
    return nullptr;
}

std::vector<BillKey> GroupBillItems(const BidData& data) {
    std::vector<BillKey> keys;
    // First the key of every row and the rows of every key, so that each key's entries (at
    // most one per row) are allocated once at their size: grown by doubling, the entries of
    // all keys would take up to twice their room.
    std::vector<int> keyOfRow(data.items.size());
    std::vector<int> rowsOfKey;
    {
        std::unordered_map<std::uint64_t, int> index;
        index.reserve(data.items.size() / 4 + 16);
        for (std::size_t i = 0; i < data.items.size(); ++i) {
            const BidRow& row = data.items[i];
            const std::uint64_t id =
                (std::uint64_t(std::uint32_t(row.unit)) << 32) | std::uint32_t(row.code);
            const auto [at, added] = index.try_emplace(id, static_cast<int>(keys.size()));
            if (added) {
                keys.push_back(BillKey{row.unit, row.code, {}});
                rowsOfKey.push_back(0);
            }
            keyOfRow[i] = at->second;
            ++rowsOfKey[static_cast<std::size_t>(at->second)];
        }
    }
    for (std::size_t k = 0; k < keys.size(); ++k)
        keys[k].entries.reserve(static_cast<std::size_t>(std::min(rowsOfKey[k], data.bidCount())));
    for (std::size_t i = 0; i < data.items.size(); ++i) {
        const BidRow& row = data.items[i];
        BillKey& key = keys[static_cast<std::size_t>(keyOfRow[i])];
        // The rows come in import order, so mostly a bid's rows of a key follow one another:
        // no search then. Otherwise the key's entries (one per bid at most) are searched, as a
        // bid's rows may come back after another bid's (two BidFiles of one name).
        KeyEntry* entry = nullptr;
        if (!key.entries.empty() && key.entries.back().bid == row.bid)
            entry = &key.entries.back();
        else
            for (KeyEntry& e : key.entries)
                if (e.bid == row.bid)
                    entry = &e;
        if (!entry) {
            entry = &key.entries.emplace_back();
            entry->bid = row.bid;
        }
        entry->quantity += row.quantity;
        entry->weighted += row.quantity * row.price;
        entry->priceSum += row.price;
        entry->lowest = entry->rows == 0 ? row.price : std::min(entry->lowest, row.price);
        entry->highest = entry->rows == 0 ? row.price : std::max(entry->highest, row.price);
        ++entry->rows;
        entry->names.add(row.name);
        entry->units.add(row.measureUnit);
    }
    for (BillKey& key : keys)
        std::stable_sort(key.entries.begin(), key.entries.end(),
                         [](const KeyEntry& a, const KeyEntry& b) { return a.bid < b.bid; });
    return keys;
}

bool SameQuantity(double a, double b) {
    return std::fabs(a - b) <= 1e-6 * std::max(std::fabs(a), std::fabs(b));
}

QString JoinTexts(const BidData& data, const TextSet& texts) {
    QStringList parts;
    for (int text : texts.texts())
        parts << data.texts.qtext(text);
    return parts.join(QStringLiteral("、"));
}

QString AmountText(double value) {
    const double cents = value * 100;
    if (std::fabs(cents - std::round(cents)) <= 1e-6 * std::max(1.0, std::fabs(cents)))
        return QString::number(std::round(cents) / 100, 'f', 2);
    return NumberText::g13(value);
}
