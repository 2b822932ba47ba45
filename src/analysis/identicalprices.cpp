#include "identicalprices.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>

namespace {

// A whole number of cents, or nothing for a value that has none (not finite, or too large to
// count in cents exactly): such values are never the same as another.
using Cents = std::optional<long long>;

// A finding of analysis 1 or 2 as the pairs compare it: its kind and the values that make two
// such findings the same.
struct Mistake {
    FindingKind kind = FindingKind::Arithmetic;
    double quantity = 0;
    Cents cents = 0;
    QString texts;

    bool same(const Mistake& other) const {
        if (kind != other.kind)
            return false;
        const bool sameCents = cents && other.cents && *cents == *other.cents;
        switch (kind) {
        case FindingKind::Arithmetic:
            return sameCents;
        case FindingKind::MissingItem:
            return true;
        case FindingKind::Quantity:
            return SameQuantity(quantity, other.quantity);
        case FindingKind::NameOrUnit:
            return texts == other.texts;
        case FindingKind::ExtraItem:
            return SameQuantity(quantity, other.quantity) && sameCents;
        default:
            return false;
        }
    }
};

using KeyId = std::pair<int, int>; // unit, code
// Per bid: the mistakes of each key, keys in order.
using Mistakes = std::map<KeyId, std::vector<Mistake>>;

// To the cent, a half cent away from zero. A weighted price of 372.245 may come out as
// 372.24499999999995, so the value is first taken to a millionth of a cent.
Cents centsOf(double value) {
    if (!std::isfinite(value) || std::fabs(value) > 9e13)
        return std::nullopt;
    return std::llround(std::round(value * 1e8) / 1e6);
}

std::vector<Mistakes> mistakesOfBids(const BidData& data,
                                     const std::vector<ArithmeticFinding>& arithmetic,
                                     const std::vector<ComparisonFinding>& majority) {
    std::vector<Mistakes> of(static_cast<std::size_t>(data.bidCount()));
    for (const ArithmeticFinding& f : arithmetic)
        if (f.kind == FindingKind::Arithmetic && f.code >= 0)
            of[f.bid][{f.unit, f.code}].push_back(
                Mistake{FindingKind::Arithmetic, 0, centsOf(f.difference), {}});
    for (const ComparisonFinding& f : majority) {
        Mistake m;
        m.kind = f.kind;
        switch (f.kind) {
        case FindingKind::MissingItem:
            break;
        case FindingKind::Quantity:
            m.quantity = f.quantity.value_or(0);
            break;
        case FindingKind::NameOrUnit:
            m.texts = f.name + QChar(u'\n') + f.measureUnit;
            break;
        case FindingKind::ExtraItem:
            m.quantity = f.quantity.value_or(0);
            m.cents = centsOf(f.price.value_or(0));
            break;
        default:
            continue;
        }
        of[f.bid][{f.unit, f.code}].push_back(m);
    }
    return of;
}

// The keys where both bids carry the same mistake: how many, and the first few of them.
void shareMistakes(const Mistakes& a, const Mistakes& b, PairFinding& pair) {
    pair.mistakes = 0;
    pair.namedMistakes.clear();
    for (const auto& [key, mine] : a) {
        const auto theirs = b.find(key);
        if (theirs == b.end())
            continue;
        const Mistake* same = nullptr;
        for (const Mistake& m : mine)
            for (const Mistake& o : theirs->second)
                if (!same && m.same(o))
                    same = &m;
        if (!same)
            continue;
        if (++pair.mistakes <= PairFinding::NamedMistakes)
            pair.namedMistakes.push_back(SharedMistake{key.first, key.second, same->kind});
    }
}

} // namespace

std::vector<PairFinding> IdenticalPrices(const BidData& data, const std::vector<BillKey>& keys,
                                         const std::vector<ArithmeticFinding>& arithmetic,
                                         const std::vector<ComparisonFinding>& majority,
                                         int thresholdPercent) {
    std::vector<PairFinding> pairs;
    const int bids = data.bidCount();
    if (bids < 2)
        return pairs;

    // Common and identical prices of every pair, counted key by key over the bids that price
    // the key: the work follows the bids a key has, not all bids times all keys.
    const auto n = static_cast<std::size_t>(bids);
    std::vector<qint64> common(n * n, 0);
    std::vector<qint64> identical(n * n, 0);
    std::vector<std::pair<int, Cents>> priced;
    for (const BillKey& key : keys) {
        priced.clear();
        for (const KeyEntry& e : key.entries) {
            const double p = e.price();
            if (p != 0 && std::isfinite(p))
                priced.emplace_back(e.bid, centsOf(p));
        }
        for (std::size_t a = 0; a < priced.size(); ++a)
            for (std::size_t b = a + 1; b < priced.size(); ++b) {
                const auto [i, j] = std::minmax(priced[a].first, priced[b].first);
                const std::size_t at = std::size_t(i) * n + std::size_t(j);
                ++common[at];
                const Cents& x = priced[a].second;
                const Cents& y = priced[b].second;
                if (x && y && *x == *y)
                    ++identical[at];
            }
    }
    const std::vector<Mistakes> mistakes = mistakesOfBids(data, arithmetic, majority);

    for (int i = 0; i < bids; ++i)
        for (int j = i + 1; j < bids; ++j) {
            PairFinding pair;
            pair.first = i;
            pair.second = j;
            pair.common = common[std::size_t(i) * n + std::size_t(j)];
            pair.identical = identical[std::size_t(i) * n + std::size_t(j)];
            if (pair.common > 0)
                pair.share =
                    std::round(double(pair.identical) * 100 / double(pair.common) * 100) / 100;
            shareMistakes(mistakes[i], mistakes[j], pair);
            pair.finding = (pair.common > 0 &&
                            pair.identical * 100 >= qint64(thresholdPercent) * pair.common) ||
                           pair.mistakes >= 2;
            pairs.push_back(pair);
        }

    // The highest share first (compared exactly), pairs without common keys last.
    std::stable_sort(pairs.begin(), pairs.end(), [](const PairFinding& x, const PairFinding& y) {
        if ((x.common > 0) != (y.common > 0))
            return x.common > 0;
        if (x.common > 0) {
            const qint64 left = x.identical * y.common;
            const qint64 right = y.identical * x.common;
            if (left != right)
                return left > right;
        }
        return x.mistakes > y.mistakes;
    });
    return pairs;
}
