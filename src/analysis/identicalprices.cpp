#include "identicalprices.h"

#include "halfwidth.h"
#include "pairrules.h"
#include "referencenames.h"
#include "taskthread.h"

#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <system_error>

namespace {

// A whole number of cents, or nothing for a value that has none (not finite, or too large to
// count in cents exactly): such values are never the same as another.
using Cents = std::optional<long long>;

// A finding of analysis 1 or 2 (or against the tender bill) as the pairs compare it: its kind
// and the values that make two such findings the same, and its label in 相同错误.
struct Mistake {
    FindingKind kind = FindingKind::Arithmetic;
    double quantity = 0;
    Cents cents = 0;
    QString texts;
    bool zero = false; // the key priced at zero, not a finding
    QString label;     // empty: FindingLabel(kind)

    bool same(const Mistake& other) const {
        if (zero || other.zero)
            return zero && other.zero;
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
    QString labelText() const {
        if (zero)
            return CheckNames::LabelZeroUnitPrice;
        return label.isEmpty() ? FindingLabel(kind) : label;
    }
};

using KeyId = std::pair<int, int>; // unit, code
// Per bid: the mistakes of each key, keys in order.
using Mistakes = std::map<KeyId, std::vector<Mistake>>;

// The unit project and code texts of the keys. The findings against the tender bill name them
// by text: a text the bids' pools lack (an item of the tender bill no bid lists) gets a number
// past the pool's.
class KeyNames {
public:
    explicit KeyNames(const BidData& data) : m_data(data) {}

    KeyId key(const QString& unit, const QString& code) {
        return {id(m_data.units, m_units, unit), id(m_data.codes, m_codes, code)};
    }
    QString unit(int id) const { return text(m_data.units, m_units, id); }
    QString code(int id) const { return id < 0 ? QString() : text(m_data.codes, m_codes, id); }

private:
    static int id(const TextPool& pool, TextPool& more, const QString& text) {
        const std::string utf8 = text.toStdString();
        const int found = pool.find(utf8);
        return found >= 0 ? found : pool.size() + more.intern(utf8);
    }
    static QString text(const TextPool& pool, const TextPool& more, int id) {
        return id < pool.size() ? pool.qtext(id) : more.qtext(id - pool.size());
    }

    const BidData& m_data;
    TextPool m_units;
    TextPool m_codes;
};

std::vector<Mistakes> mistakesOfBids(const BidData& data,
                                     const std::vector<ArithmeticFinding>& arithmetic,
                                     const std::vector<ComparisonFinding>& majority) {
    std::vector<Mistakes> of(static_cast<std::size_t>(data.bidCount()));
    for (const ArithmeticFinding& f : arithmetic)
        if (f.kind == FindingKind::Arithmetic && f.code >= 0)
            of[f.bid][{f.unit, f.code}].push_back(
                Mistake{FindingKind::Arithmetic, 0, CentsOf(f.difference), {}, false, {}});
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
            m.cents = CentsOf(f.price.value_or(0));
            break;
        default:
            continue;
        }
        of[f.bid][{f.unit, f.code}].push_back(m);
    }
    return of;
}

// A bid's names or units of an item as the comparison with the tender bill sees them: each
// trimmed with full-width forms folded, sorted, each once; so two bids whose texts differ only
// in width or blanks make the same change.
QString comparedTexts(const QString& joined) {
    QStringList parts = joined.split(QStringLiteral("、"));
    for (QString& part : parts)
        part = HalfWidth::fold(part).trimmed();
    parts.sort();
    parts.removeDuplicates();
    return parts.join(QStringLiteral("、"));
}

// The findings against the tender bill that two bids can share, as the majority's: an item of
// the tender bill left out (漏项, not a whole unit project left out, as analysis 2 passes over
// the unit projects a bid lacks), the same item added with the same quantity and price, the
// same quantity or the same names or units where the tender bill has others. As the majority
// makes its findings a minority's, a finding counts only when it is rare in the sense of the
// identical prices: at most max(2, ⌊B/2⌋) of the B bids carry it (a tender bill every bidder
// corrects the same way says nothing about a pair).
void addReferenceMistakes(const std::vector<ReferenceFinding>& findings, KeyNames& names,
                          std::vector<Mistakes>& of) {
    std::map<KeyId, std::vector<std::pair<int, Mistake>>> byKey;
    for (const ReferenceFinding& f : findings) {
        Mistake m;
        switch (f.kind) {
        case ReferenceKind::Missing:
            if (f.code.isEmpty())
                continue;
            m.kind = FindingKind::MissingItem;
            break;
        case ReferenceKind::Extra:
            m.kind = FindingKind::ExtraItem;
            m.quantity = f.quantity.value_or(0);
            m.cents = CentsOf(f.price.value_or(0));
            break;
        case ReferenceKind::Quantity:
            m.kind = FindingKind::Quantity;
            m.quantity = f.quantity.value_or(0);
            break;
        case ReferenceKind::Name:
            m.kind = FindingKind::NameOrUnit;
            m.texts = QStringLiteral("名称\n") + comparedTexts(f.name);
            break;
        case ReferenceKind::Unit:
            m.kind = FindingKind::NameOrUnit;
            m.texts = QStringLiteral("单位\n") + comparedTexts(f.measureUnit);
            break;
        default:
            continue;
        }
        m.label = ReferenceNames::AnalysisNames[std::size_t(f.kind)];
        if (f.bid >= 0 && std::size_t(f.bid) < of.size())
            byKey[names.key(f.unit, f.code)].emplace_back(f.bid, m);
    }
    const std::size_t allowed = std::max<std::size_t>(2, of.size() / 2);
    for (const auto& [key, entries] : byKey)
        for (const auto& [bid, m] : entries) {
            std::vector<int> sharing;
            for (const auto& [other, o] : entries)
                if (m.same(o))
                    sharing.push_back(other);
            std::sort(sharing.begin(), sharing.end());
            if (std::size_t(std::unique(sharing.begin(), sharing.end()) - sharing.begin()) <=
                allowed)
                of[std::size_t(bid)][key].push_back(m);
        }
}

// The keys where both bids carry the same mistake (mistakes) or either that or both a zero
// price (anomalies), then the main materials both price the same at a rare price, and the
// first few of them named.
void shareMistakes(const Mistakes& a, const Mistakes& b, const std::vector<int>& materials,
                   const KeyNames& names, const MaterialPrices* materialNames, PairFinding& pair) {
    pair.mistakes = 0;
    pair.anomalies = 0;
    pair.namedMistakes.clear();
    for (const auto& [key, mine] : a) {
        const auto theirs = b.find(key);
        if (theirs == b.end())
            continue;
        const Mistake* same = nullptr;
        const Mistake* zero = nullptr;
        for (const Mistake& m : mine)
            for (const Mistake& o : theirs->second)
                if (m.same(o)) {
                    if (m.zero)
                        zero = &m;
                    else if (!same)
                        same = &m;
                }
        if (!same && !zero)
            continue;
        if (same)
            ++pair.mistakes;
        if (++pair.anomalies <= PairFinding::NamedMistakes)
            pair.namedMistakes.push_back(SharedMistake{
                names.unit(key.first), names.code(key.second), (same ? same : zero)->labelText()});
    }
    pair.materials = qint64(materials.size());
    for (const int material : materials)
        if (++pair.anomalies <= PairFinding::NamedMistakes && materialNames)
            pair.namedMistakes.push_back(SharedMistake{QStringLiteral("主材"),
                                                       materialNames->label(material),
                                                       QStringLiteral("单价相同")});
}

const std::vector<int> NoMaterials;

// Rounded to a number of decimals, for the stored figures.
std::optional<double> rounded(std::optional<double> value, double scale) {
    if (!value)
        return value;
    return std::round(*value * scale) / scale;
}

// A bid's unit price for a key when it takes part in the pair rules: finite and not 0.
std::optional<double> pricedAt(const KeyEntry& e) {
    const double p = e.price();
    if (p == 0 || !std::isfinite(p))
        return std::nullopt;
    return p;
}

// The price ratios of bid `first` to every later bid over the keys that are not fixed prices,
// in key order: ratios[j] for bid j > first. Gathered for one first bid at a time, so the
// lists held at once grow with the bids, not with the pairs.
void ratiosOfFirst(int first, const std::vector<BillKey>& keys, const std::vector<char>& fixed,
                   std::vector<std::vector<double>>& ratios) {
    for (std::vector<double>& r : ratios)
        r.clear();
    for (std::size_t k = 0; k < keys.size(); ++k) {
        if (fixed[k])
            continue;
        const std::vector<KeyEntry>& entries = keys[k].entries;
        const KeyEntry* const found = keys[k].entry(first);
        if (!found)
            continue;
        const auto own = entries.begin() + (found - entries.data());
        const std::optional<double> x = pricedAt(*own);
        if (!x)
            continue;
        for (auto e = own + 1; e != entries.end(); ++e)
            if (const std::optional<double> y = pricedAt(*e))
                ratios[std::size_t(e->bid)].push_back(*x / *y);
    }
}

} // namespace

std::vector<PairFinding> IdenticalPrices(const BidData& data, const std::vector<BillKey>& keys,
                                         const std::vector<ArithmeticFinding>& arithmetic,
                                         const std::vector<ComparisonFinding>& majority,
                                         int thresholdPercent,
                                         const CollusionThresholds& thresholds,
                                         const PairSources& sources) {
    std::vector<PairFinding> pairs;
    const int bids = data.bidCount();
    if (bids < 2)
        return pairs;
    std::vector<Mistakes> mistakes = mistakesOfBids(data, arithmetic, majority);
    KeyNames names(data);
    if (sources.reference)
        addReferenceMistakes(*sources.reference, names, mistakes);
    const std::vector<std::vector<int>> materials =
        sources.materials
            ? SharedRareMaterialPrices(*sources.materials, bids, thresholds.materialDigits)
            : std::vector<std::vector<int>>();

    // Common, identical and rare identical prices of every pair, their ratios and deviations,
    // gathered key by key over the bids that price the key: the work follows the bids a key
    // has, not all bids times all keys.
    const auto n = static_cast<std::size_t>(bids);
    const auto at = [n](int i, int j) { return std::size_t(i) * n + std::size_t(j); };
    std::vector<qint64> common(n * n, 0);
    std::vector<qint64> identical(n * n, 0);
    std::vector<qint64> rare(n * n, 0);
    std::vector<Correlation> deviations(n * n);
    // Keys whose price more than the allowed bids share: left out of ratios and deviations.
    std::vector<char> fixedKey(keys.size(), 0);
    struct Priced {
        int bid;
        double price;
        Cents cents;
        int sharing;      // how many of the key's priced bids have this price to the cent
        bool deviates;    // the price takes part in the deviations (positive, a median)
        double deviation; // then its log-deviation from the key's median
    };
    std::vector<Priced> priced;
    std::vector<double> prices;
    Mistake zeroPrice;
    zeroPrice.zero = true;
    for (std::size_t k = 0; k < keys.size(); ++k) {
        const BillKey& key = keys[k];
        priced.clear();
        for (const KeyEntry& e : key.entries) {
            const double p = e.price();
            if (p == 0)
                mistakes[e.bid][{key.unit, key.code}].push_back(zeroPrice);
            else if (std::isfinite(p))
                priced.push_back(Priced{e.bid, p, CentsOf(p), 1, false, 0});
        }
        // A price is rare when at most max(2, ⌊n/2⌋) of the n bids share it; a key whose
        // price more share is a fixed price, left out of the ratios and deviations.
        const qint64 allowed = std::max<qint64>(2, qint64(priced.size()) / 2);
        bool fixed = false;
        for (Priced& x : priced) {
            x.sharing = 0;
            for (const Priced& y : priced)
                x.sharing += x.cents && y.cents && *x.cents == *y.cents;
            x.sharing = std::max(x.sharing, 1);
            fixed = fixed || x.sharing > allowed;
        }
        fixedKey[k] = fixed;
        // The centre the deviations are taken from: the median of the prices; of exactly
        // three, their geometric mean, since the median of three is the middle price itself,
        // and of a pair priced close together that is one of the pair (its deviation then 0).
        double median = 0;
        const bool deviating = priced.size() >= 3 && !fixed;
        if (deviating) {
            prices.clear();
            for (const Priced& x : priced)
                prices.push_back(x.price);
            median = MedianOf(prices);
            if (priced.size() == 3 &&
                std::all_of(prices.begin(), prices.end(), [](double p) { return p > 0; }))
                median =
                    std::exp((std::log(prices[0]) + std::log(prices[1]) + std::log(prices[2])) / 3);
            // Each price's deviation once, for all the pairs it is in.
            for (Priced& x : priced)
                if (x.price > 0 && median > 0) {
                    x.deviates = true;
                    x.deviation = std::log(x.price / median);
                }
        }
        for (std::size_t a = 0; a < priced.size(); ++a)
            for (std::size_t b = a + 1; b < priced.size(); ++b) {
                const Priced* x = &priced[a];
                const Priced* y = &priced[b];
                if (x->bid > y->bid)
                    std::swap(x, y);
                const std::size_t pair = at(x->bid, y->bid);
                ++common[pair];
                if (x->cents && y->cents && *x->cents == *y->cents) {
                    ++identical[pair];
                    rare[pair] += x->sharing <= allowed;
                }
                if (x->deviates && y->deviates)
                    deviations[pair].add(x->deviation, y->deviation);
            }
    }

    // The pairs of each first bid in turn, the first bids shared out between this thread and,
    // when one can be had, a second: each pair is worked out alone, from what the loop above
    // gathered, into its place in bid order.
    pairs.resize(n * (n - 1) / 2);
    std::atomic<int> nextFirst{0};
    const auto pairsOfFirsts = [&] {
        std::vector<std::vector<double>> ratios(n);
        for (int i; (i = nextFirst.fetch_add(1)) < bids;) {
            ratiosOfFirst(i, keys, fixedKey, ratios);
            std::size_t place = std::size_t(i) * n - std::size_t(i) * std::size_t(i + 1) / 2;
            for (int j = i + 1; j < bids; ++j) {
                PairFinding& pair = pairs[place++];
                pair.first = i;
                pair.second = j;
                pair.common = common[at(i, j)];
                pair.identical = identical[at(i, j)];
                pair.rare = rare[at(i, j)];
                if (pair.common > 0) {
                    pair.share =
                        std::round(double(pair.identical) * 100 / double(pair.common) * 100) / 100;
                    pair.rareShare =
                        std::round(double(pair.rare) * 100 / double(pair.common) * 100) / 100;
                    if (pair.rare * 100 >= qint64(thresholdPercent) * pair.common)
                        pair.rules |= RareIdenticalRule;
                }
                const RatioFigures ratio = ConstantRatio(ratios[std::size_t(j)], thresholds);
                pair.ratio = rounded(ratio.median, 1e6);
                pair.ratioSpread = rounded(ratio.spreadPercent, 1e4);
                if (ratio.flagged)
                    pair.rules |= ConstantRatioRule;
                const Correlation& d = deviations[at(i, j)];
                pair.correlationKeys = d.count();
                if (pair.correlationKeys >= thresholds.correlationKeys) {
                    const std::optional<double> r = d.coefficient();
                    pair.correlation = rounded(r, 1e4);
                    if (r && *r >= thresholds.correlation)
                        pair.rules |= CorrelationRule;
                }
                shareMistakes(mistakes[std::size_t(i)], mistakes[std::size_t(j)],
                              materials.empty() ? NoMaterials : materials[at(i, j)], names,
                              sources.materials, pair);
                if (pair.anomalies >= thresholds.sharedAnomalies)
                    pair.rules |= AnomaliesRule;
                pair.finding = pair.rules != 0;
            }
        }
    };
    std::optional<TaskThread> second;
    std::future<void> helper;
    if (bids > 2) {
        try {
            second.emplace();
            helper = second->start<void>(pairsOfFirsts);
        } catch (const std::system_error&) {
        }
    }
    pairsOfFirsts();
    if (helper.valid())
        helper.get();

    // The highest share of rare identical prices first (compared exactly), pairs without
    // common keys last; then the most shared anomalies.
    std::stable_sort(pairs.begin(), pairs.end(), [](const PairFinding& x, const PairFinding& y) {
        if ((x.common > 0) != (y.common > 0))
            return x.common > 0;
        if (x.common > 0) {
            const qint64 left = x.rare * y.common;
            const qint64 right = y.rare * x.common;
            if (left != right)
                return left > right;
        }
        return x.anomalies > y.anomalies;
    });
    return pairs;
}
