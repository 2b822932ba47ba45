/*
 * Finds, for each bill key, the bids that stand apart when there are at least three bids. If a
 * minority lists the key, every listing bid becomes an extra item. If a majority lists it, every
 * other bid that has the unit project becomes a missing item, and each listing bid whose quantity,
 * names or units differ from the majority value is flagged. majorityOf picks that majority value.
 * The scratch vectors quantities, names and units are refilled for each key, in the order of
 * key.entries. Findings are appended key by key.
 */
#include "majorityanalysis.h"

#include <QStringList>

namespace {

// The index of a value held by more than half of the values (by same), or -1.
template <typename T, typename Same> int majorityOf(const std::vector<T>& values, Same same) {
    // Each value counts how many values match it, itself included, and the first whose count
    // exceeds half wins. With n = 4, a value needs 3 holders (6 > 4), and 2 is not enough. An
    // empty vector gives -1.
    const std::size_t n = values.size();
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t holders = 0;
        for (std::size_t j = 0; j < n; ++j)
            if (same(values[i], values[j]))
                ++holders;
        if (2 * holders > n)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace

std::vector<ComparisonFinding> MajorityAnalysis(const BidData& data,
                                                const std::vector<BillKey>& keys,
                                                const std::vector<std::vector<char>>& has) {
    std::vector<ComparisonFinding> findings;
    const int bids = data.bidCount();
    if (bids < 3)
        return findings;

    std::vector<double> quantities;
    std::vector<const TextSet*> names;
    std::vector<const TextSet*> units;
    for (const BillKey& key : keys) {
        const int k = static_cast<int>(key.entries.size());
        auto finding = [&](int bid, FindingKind kind) -> ComparisonFinding& {
            ComparisonFinding& f = findings.emplace_back();
            f.unit = key.unit;
            f.code = key.code;
            f.bid = bid;
            f.kind = kind;
            return f;
        };

        // With B = 5 and k = 2 (4 < 5), both listing bids get 增项, while k = 3 is a majority. With
        // B = 4, k = 2 is a tie and is skipped below.
        if (2 * k < bids) {
            for (const KeyEntry& e : key.entries) {
                ComparisonFinding& f = finding(e.bid, FindingKind::ExtraItem);
                f.name = JoinTexts(data, e.names);
                f.measureUnit = JoinTexts(data, e.units);
                f.quantity = e.quantity;
                f.price = e.price();
                f.note = QStringLiteral("%1家投标人中只有%2家有此项").arg(bids).arg(k);
            }
            continue;
        }
        if (2 * k == bids)
            continue;

        // The vectors are cleared for each key so that index i in each one matches key.entries[i].
        // A majority index therefore also selects the entry whose texts are shown.
        quantities.clear();
        names.clear();
        units.clear();
        for (const KeyEntry& e : key.entries) {
            quantities.push_back(e.quantity);
            names.push_back(&e.names);
            units.push_back(&e.units);
        }
        const int quantity = majorityOf(quantities, SameQuantity);
        const auto sameSet = [](const TextSet* a, const TextSet* b) { return *a == *b; };
        const int name = majorityOf(names, sameSet);
        const int unit = majorityOf(units, sameSet);
        // Without a majority name or unit, the first entry's texts are shown on 缺项 findings.
        // otherName or otherUnit then stays false, so no 名称或单位 finding arises from that side.
        const KeyEntry& shown = key.entries[static_cast<std::size_t>(name >= 0 ? name : 0)];
        const QString majorityName = JoinTexts(data, shown.names);
        const QString majorityUnit =
            JoinTexts(data, key.entries[static_cast<std::size_t>(unit >= 0 ? unit : 0)].units);

        // key.entry(bid) is null for a bid that does not list the key. Such a bid is reported
        // missing only if has says it has the key's unit project.
        for (int bid = 0; bid < bids; ++bid) {
            const KeyEntry* e = key.entry(bid);
            if (!e) {
                if (!has[bid][key.unit])
                    continue;
                ComparisonFinding& f = finding(bid, FindingKind::MissingItem);
                f.name = majorityName;
                f.measureUnit = majorityUnit;
                // majorityQuantity stays unset when no quantity is held by more than half.
                if (quantity >= 0)
                    f.majorityQuantity = quantities[quantity];
                f.note = QStringLiteral("%1家投标人中%2家有此项").arg(bids).arg(k);
                continue;
            }
            // The quantity check and the name/unit check are independent, so one bid can get both
            // a Quantity and a NameOrUnit finding for the same key.
            if (quantity >= 0 && !SameQuantity(e->quantity, quantities[quantity])) {
                ComparisonFinding& f = finding(bid, FindingKind::Quantity);
                f.name = JoinTexts(data, e->names);
                f.measureUnit = JoinTexts(data, e->units);
                f.quantity = e->quantity;
                f.majorityQuantity = quantities[quantity];
                f.price = e->price();
                f.note =
                    QStringLiteral("多数投标人工程量为 %1").arg(AmountText(quantities[quantity]));
            }
            const bool otherName = name >= 0 && e->names != *names[name];
            const bool otherUnit = unit >= 0 && e->units != *units[unit];
            if (otherName || otherUnit) {
                ComparisonFinding& f = finding(bid, FindingKind::NameOrUnit);
                f.name = JoinTexts(data, e->names);
                f.measureUnit = JoinTexts(data, e->units);
                f.quantity = e->quantity;
                f.price = e->price();
                QStringList said;
                if (otherName)
                    said << QStringLiteral("多数投标人项目名称为 %1").arg(majorityName);
                if (otherUnit)
                    said << QStringLiteral("多数投标人计量单位为 %1").arg(majorityUnit);
                // When both the name and the unit differ, the two notes are joined with a
                // full-width comma.
                f.note = said.join(QStringLiteral("，"));
            }
        }
    }
    return findings;
}
