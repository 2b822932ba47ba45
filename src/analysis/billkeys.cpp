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

// The texts of a bid's rows of a key as a set: rows mostly carry one.
TextSet textSetOf(const BidData& data, std::vector<int>& texts) {
    std::sort(texts.begin(), texts.end());
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
    return data.textSets.of(texts);
}

// One bid's rows of a key (row numbers, in import order) summed into its entry, the sums taken
// in import order.
KeyEntry entryOf(const BidData& data, const std::uint32_t* rows, std::size_t count,
                 std::vector<int>& names, std::vector<int>& units) {
    double quantity = 0;
    double weighted = 0;
    double priceSum = 0;
    double lowest = 0;
    double highest = 0;
    names.clear();
    units.clear();
    for (std::size_t i = 0; i < count; ++i) {
        const BidRow& row = data.items[rows[i]];
        quantity += row.quantity;
        weighted += row.quantity * row.price;
        priceSum += row.price;
        lowest = i == 0 ? row.price : std::min(lowest, row.price);
        highest = i == 0 ? row.price : std::max(highest, row.price);
        names.push_back(row.name);
        units.push_back(row.measureUnit);
    }
    KeyEntry entry;
    entry.bid = data.items[rows[0]].bid;
    entry.names = textSetOf(data, names);
    entry.units = textSetOf(data, units);
    entry.quantity = quantity;
    // Rows of one price give that price exactly (p × q / q need not).
    entry.unitPrice = lowest == highest ? lowest
                      : quantity != 0   ? weighted / quantity
                                        : priceSum / double(count);
    return entry;
}

} // namespace

std::vector<BillKey> GroupBillItems(const BidData& data) {
    std::vector<BillKey> keys;
    const std::size_t rowCount = data.items.size();
    // The rows in key order (within a key in import order), by a counting sort over the key of
    // every row: 4 bytes a row beside the rows, where entries grown row by row would each carry
    // their running sums.
    std::vector<std::uint32_t> order(rowCount);
    std::vector<std::uint32_t> startOfKey;
    {
        std::vector<std::uint32_t> keyOfRow(rowCount);
        std::unordered_map<std::uint64_t, std::uint32_t> index;
        index.reserve(rowCount / 4 + 16);
        for (std::size_t i = 0; i < rowCount; ++i) {
            const BidRow& row = data.items[i];
            const std::uint64_t id =
                (std::uint64_t(std::uint32_t(row.unit)) << 32) | std::uint32_t(row.code);
            const auto [at, added] = index.try_emplace(id, std::uint32_t(keys.size()));
            if (added) {
                keys.push_back(BillKey{row.unit, row.code, {}});
                startOfKey.push_back(0);
            }
            keyOfRow[i] = at->second;
            ++startOfKey[at->second];
        }
        std::uint32_t start = 0;
        for (std::uint32_t& s : startOfKey)
            s = std::exchange(start, start + s);
        startOfKey.push_back(start);
        std::vector<std::uint32_t> next(startOfKey.begin(), startOfKey.end() - 1);
        for (std::size_t i = 0; i < rowCount; ++i)
            order[next[keyOfRow[i]]++] = std::uint32_t(i);
    }
    std::vector<int> names;
    std::vector<int> units;
    for (std::size_t k = 0; k < keys.size(); ++k) {
        std::uint32_t* const first = order.data() + startOfKey[k];
        std::uint32_t* const last = order.data() + startOfKey[k + 1];
        // A bid's rows of a key mostly follow one another (several BidFiles of one name may
        // bring it back after another bid's): by bid, then import order.
        std::sort(first, last, [&data](std::uint32_t a, std::uint32_t b) {
            const int x = data.items[a].bid;
            const int y = data.items[b].bid;
            return x != y ? x < y : a < b;
        });
        std::size_t bids = 0;
        for (const std::uint32_t* r = first; r != last; ++r)
            bids += r == first || data.items[*r].bid != data.items[*(r - 1)].bid;
        std::vector<KeyEntry>& entries = keys[k].entries;
        entries.reserve(bids);
        for (const std::uint32_t* r = first; r != last;) {
            const int bid = data.items[*r].bid;
            const std::uint32_t* end = r + 1;
            while (end != last && data.items[*end].bid == bid)
                ++end;
            entries.push_back(entryOf(data, r, std::size_t(end - r), names, units));
            r = end;
        }
    }
    return keys;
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
