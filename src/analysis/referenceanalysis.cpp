/*
 * Compares each bid with the reference (the control price) and produces the findings together with
 * the float rates. The Analysis constructor indexes everything once. It gives folded text numbers
 * shared by both sides, a map from bid unit projects to reference unit projects, key lookups by
 * (unit, code), and description sets per key and bid. run walks each bid's unit projects through
 * compareBills (which calls compareItem for each matched key) and compareUnitProject. It then
 * reports the reference unit projects the bid lacks, and finally calls compareTotal. Every finding
 * passes through push, which keeps counts per kind in step with the list of findings.
 */
#include "referenceanalysis.h"

#include "halfwidth.h"
#include "numbertext.h"
#include "referencenames.h"

#include <QStringList>

#include <cmath>
#include <set>
#include <unordered_map>

namespace {

// Two decimals, as the tables store percentages.
double rounded2(double value) {
    // Example: 3.14159 × 100 is 314.159, which rounds to 314, giving 3.14.
    return std::round(value * 100) / 100;
}

std::uint64_t pairKey(int a, int b) {
    // The cast through uint32 stops a negative value from sign-extending over the high half. a
    // fills the high 32 bits and b the low ones, so (1,2) and (2,1) are different keys.
    return (std::uint64_t(std::uint32_t(a)) << 32) | std::uint32_t(b);
}

// The texts of one pool in their compared form (trimmed, full-width forms folded), as numbers of
// a pool shared by the bids and the reference.
class FoldedTexts {
public:
    // The returned vector is indexed by the given pool's own text numbers. Texts that fold to the
    // same string get the same number whichever pool they come from, because they share m_pool.
    std::vector<int> of(const TextPool& texts) {
        std::vector<int> ids(static_cast<std::size_t>(texts.size()));
        for (int t = 0; t < texts.size(); ++t)
            ids[std::size_t(t)] =
                m_pool.intern(HalfWidth::fold(texts.qtext(t)).trimmed().toStdString());
        return ids;
    }

private:
    TextPool m_pool;
};

// A set, so neither the order nor repeats of texts affect the comparison.
std::set<int> foldedSet(const BidData& data, const TextSet& set, const std::vector<int>& folded) {
    std::set<int> result;
    for (const int t : data.textSets.texts(set))
        result.insert(folded[std::size_t(t)]);
    return result;
}

QString quoted(const QString& text) {
    return QStringLiteral("“") + text + QStringLiteral("”");
}

// A 规费费率 as a number, when it is one.
bool rateNumber(const std::string& text, double& value) {
    // False for text that is not a decimal literal and for infinite values, so callers fall back
    // to comparing the text.
    return NumberText::parseDecimalLiteral(QString::fromStdString(text), value) &&
           std::isfinite(value);
}

// The tax rate of a unit project's totals in percent, when its base is not 0.
std::optional<double> taxRate(double taxedTotal, double tax) {
    // Example: a 含税总计 of 109 with a 税金总计 of 9 leaves a base of 100, giving 9%.
    const double base = taxedTotal - tax;
    if (base == 0)
        return std::nullopt;
    return tax / base * 100;
}

// Example: a bid of 95 against 100 gives 5.00. A bid above the reference gives a negative rate.
std::optional<double> floatRate(double bid, double reference) {
    if (reference == 0)
        return std::nullopt;
    return rounded2((1 - bid / reference) * 100);
}

// Example: 105 against 100 gives 5.00.
std::optional<double> excessPercent(double bid, double reference) {
    if (reference == 0)
        return std::nullopt;
    return rounded2((bid / reference - 1) * 100);
}

class Analysis {
public:
    Analysis(const BidData& data, const std::vector<BillKey>& keys,
             const std::vector<std::vector<char>>& has, const ReferenceData& reference)
        : m_data(data), m_keys(keys), m_has(has), m_ref(reference),
          m_refKeys(GroupBillItems(reference.reference)) {
        // A single instance serves all four pools, so bid and reference numbers are comparable and
        // folded texts match across them.
        FoldedTexts folded;
        m_bidTexts = folded.of(data.texts);
        m_refTexts = folded.of(reference.reference.texts);
        const std::vector<int> bidUnits = folded.of(data.units);
        const std::vector<int> refUnits = folded.of(reference.reference.units);
        std::unordered_map<int, int> refUnitOfFolded;
        // emplace keeps the first reference unit when two of its names fold alike.
        for (int r = 0; r < int(refUnits.size()); ++r)
            refUnitOfFolded.emplace(refUnits[std::size_t(r)], r);
        m_refUnitOf.assign(bidUnits.size(), -1);
        for (std::size_t u = 0; u < bidUnits.size(); ++u)
            if (const auto it = refUnitOfFolded.find(bidUnits[u]); it != refUnitOfFolded.end())
                m_refUnitOf[u] = it->second;
        // The reference's unit projects: those it lists and those its items name.
        m_refHas.assign(refUnits.size(), 0);
        // Both loops index by reference unit number, which is in range because these rows were
        // interned into the same units pool.
        for (const UnitProjectRow& row : reference.reference.unitProjects)
            m_refHas[std::size_t(row.unit)] = 1;
        for (const BidRow& row : reference.reference.items)
            m_refHas[std::size_t(row.unit)] = 1;

        for (std::size_t k = 0; k < keys.size(); ++k) {
            m_keyIndex.emplace(pairKey(keys[k].unit, keys[k].code), int(k));
            if (m_keysOfUnit.size() <= std::size_t(keys[k].unit))
                m_keysOfUnit.resize(std::size_t(keys[k].unit) + 1);
            m_keysOfUnit[std::size_t(keys[k].unit)].push_back(int(k));
        }
        m_refKeysOfUnit.resize(refUnits.size());
        m_bidCodeOf.reserve(m_refKeys.size());
        // Reference codes are translated into the bids' code pool by their exact text. A code that
        // no bid uses gives -1.
        for (std::size_t k = 0; k < m_refKeys.size(); ++k) {
            m_refKeysOfUnit[std::size_t(m_refKeys[k].unit)].push_back(int(k));
            m_bidCodeOf.push_back(
                data.codes.find(reference.reference.codes.text(m_refKeys[k].code)));
        }
        // The unit projects' names as written into the findings.
        for (int u = 0; u < data.units.size(); ++u)
            m_unitNames << data.units.qtext(u);

        // The descriptions of each bid's and the reference's keys.
        for (std::size_t i = 0; i < data.items.size(); ++i) {
            const BidRow& row = data.items[i];
            const auto key = m_keyIndex.find(pairKey(row.unit, row.code));
            // Several rows of one key and bid gather into one set. A row is skipped when it has no
            // description entry.
            if (key != m_keyIndex.end() && i < reference.bidDescriptions.size())
                m_bidDescriptions[pairKey(key->second, row.bid)].insert(
                    reference.bidDescriptions[i]);
        }
        m_refDescriptions.resize(m_refKeys.size());
        std::unordered_map<std::uint64_t, int> refIndex;
        for (std::size_t k = 0; k < m_refKeys.size(); ++k)
            refIndex.emplace(pairKey(m_refKeys[k].unit, m_refKeys[k].code), int(k));
        for (std::size_t i = 0; i < reference.reference.items.size(); ++i) {
            const BidRow& row = reference.reference.items[i];
            // Every reference item must belong to one of m_refKeys, because at throws for a
            // missing (unit, code).
            m_refDescriptions[std::size_t(refIndex.at(pairKey(row.unit, row.code)))].insert(
                reference.referenceDescriptions[i]);
        }
    }

    ReferenceFindings run() {
        for (int bid = 0; bid < m_data.bidCount(); ++bid) {
            // Reset for each bid, so every bid is checked against every reference unit project.
            std::vector<char> refMatched(m_refHas.size(), 0);
            for (int unit = 0; unit < m_data.units.size(); ++unit) {
                if (!m_has[std::size_t(bid)][std::size_t(unit)])
                    continue;
                const int r = m_refUnitOf[std::size_t(unit)];
                // Named by the bids but absent from the reference, or present in its pool without
                // rows or items. No item or total comparison follows.
                if (r < 0 || !m_refHas[std::size_t(r)]) {
                    ReferenceFinding& f = add(ReferenceKind::UnitProject, bid, unit);
                    f.note = QStringLiteral("招标控制价中没有单位工程") +
                             quoted(m_data.units.qtext(unit));
                    continue;
                }
                refMatched[std::size_t(r)] = 1;
                compareBills(bid, unit, r);
                compareUnitProject(bid, unit, r);
            }
            // Reference unit projects that this bid never matched become 漏项 without a code, named
            // as the reference names them.
            for (std::size_t r = 0; r < m_refHas.size(); ++r)
                if (m_refHas[r] && !refMatched[r]) {
                    ReferenceFinding f;
                    f.kind = ReferenceKind::Missing;
                    f.bid = bid;
                    f.unit = m_ref.reference.units.qtext(int(r));
                    f.note = QStringLiteral("投标文件没有招标清单中的单位工程");
                    push(std::move(f));
                }
            // Called last, so the total's finding follows the bid's unit-project findings.
            compareTotal(bid);
        }
        // Moves the results out, so run gives them only once.
        return std::move(m_result);
    }

private:
    ReferenceFinding& add(ReferenceKind kind, int bid, int unit) {
        ReferenceFinding f;
        f.kind = kind;
        f.bid = bid;
        f.unit = m_unitNames.at(unit);
        return push(std::move(f));
    }
    // The returned reference is valid only until the next push, because push_back may reallocate.
    // Callers therefore finish each finding before adding another.
    ReferenceFinding& push(ReferenceFinding&& f) {
        ++m_result.counts[std::size_t(f.kind)];
        m_result.findings.push_back(std::move(f));
        return m_result.findings.back();
    }

    void compareBills(int bid, int unit, int r) {
        // The reference's keys first, in its order: 漏项 and the differences.
        std::set<int> seen; // the bid's keys met through the reference
        // Walks the reference keys in the reference's order, so 漏项 and the differences follow the
        // tender bill.
        for (const int rk : m_refKeysOfUnit[std::size_t(r)]) {
            const BillKey& refKey = m_refKeys[std::size_t(rk)];
            // The reference has one bid, so the key's first entry is taken as the tender's.
            const KeyEntry& tender = refKey.entries.front();
            const int code = m_bidCodeOf[std::size_t(rk)];
            // A code unknown to the bids, a key this unit project lacks, and a key this bid does
            // not price all lead to 漏项.
            const auto k = code < 0 ? m_keyIndex.end() : m_keyIndex.find(pairKey(unit, code));
            const KeyEntry* entry =
                k == m_keyIndex.end() ? nullptr : m_keys[std::size_t(k->second)].entry(bid);
            if (!entry) {
                ReferenceFinding& f = add(ReferenceKind::Missing, bid, unit);
                f.code = m_ref.reference.codes.qtext(refKey.code);
                f.name = JoinTexts(m_ref.reference, tender.names);
                f.measureUnit = JoinTexts(m_ref.reference, tender.units);
                f.tenderQuantity = tender.quantity;
                f.referencePrice = tender.price();
                f.note = QStringLiteral("招标清单有此项目，投标文件没有");
                continue;
            }
            // Recorded so that the 增项 pass below skips keys already compared.
            seen.insert(k->second);
            compareItem(bid, unit, *entry, m_keys[std::size_t(k->second)].code, k->second, refKey,
                        rk);
        }
        // Then the bid's keys the reference does not list: 增项.
        if (std::size_t(unit) >= m_keysOfUnit.size())
            return;
        for (const int k : m_keysOfUnit[std::size_t(unit)]) {
            if (seen.count(k))
                continue;
            const BillKey& key = m_keys[std::size_t(k)];
            const KeyEntry* entry = key.entry(bid);
            if (!entry)
                continue;
            ReferenceFinding& f = add(ReferenceKind::Extra, bid, unit);
            fillBid(f, key.code, *entry);
            f.note = QStringLiteral("招标清单没有此项目");
        }
    }

    void fillBid(ReferenceFinding& f, int code, const KeyEntry& entry) const {
        f.code = m_data.codes.qtext(code);
        f.name = JoinTexts(m_data, entry.names);
        f.measureUnit = JoinTexts(m_data, entry.units);
        f.quantity = entry.quantity;
        f.price = entry.price();
    }

    void compareItem(int bid, int unit, const KeyEntry& entry, int code, int keyIndex,
                     const BillKey& refKey, int refKeyIndex) {
        const KeyEntry& tender = refKey.entries.front();
        const auto item = [&](ReferenceKind kind) -> ReferenceFinding& {
            ReferenceFinding& f = add(kind, bid, unit);
            fillBid(f, code, entry);
            f.tenderQuantity = tender.quantity;
            f.referencePrice = tender.price();
            return f;
        };
        // Each aspect that differs adds its own finding, so one item can give several rows, each
        // repeating the bid's and the tender's figures.
        if (!SameQuantity(entry.quantity, tender.quantity))
            item(ReferenceKind::Quantity).note =
                QStringLiteral("工程量 %1，招标工程量 %2")
                    .arg(AmountText(entry.quantity), AmountText(tender.quantity));
        if (foldedSet(m_data, entry.names, m_bidTexts) !=
            foldedSet(m_ref.reference, tender.names, m_refTexts))
            item(ReferenceKind::Name).note = QStringLiteral("招标清单的项目名称为") +
                                             quoted(JoinTexts(m_ref.reference, tender.names));
        const auto bidDescriptions = m_bidDescriptions.find(pairKey(keyIndex, bid));
        const std::set<int> none;
        // A key with no recorded bid descriptions compares as an empty set.
        if ((bidDescriptions == m_bidDescriptions.end() ? none : bidDescriptions->second) !=
            m_refDescriptions[std::size_t(refKeyIndex)])
            item(ReferenceKind::Description).note =
                QStringLiteral("项目特征（说明）与招标清单不同");
        if (foldedSet(m_data, entry.units, m_bidTexts) !=
            foldedSet(m_ref.reference, tender.units, m_refTexts))
            item(ReferenceKind::Unit).note = QStringLiteral("招标清单的计量单位为") +
                                             quoted(JoinTexts(m_ref.reference, tender.units));
        // Uses the half-cent margin of AboveControlPrice, so a rounding difference in a weighted
        // price does not count as excess.
        if (AboveControlPrice(entry.price(), tender.price())) {
            ReferenceFinding& f = item(ReferenceKind::Price);
            f.excess = excessPercent(entry.price(), tender.price());
            f.note = QStringLiteral("单价 %1 高于控制价单价 %2")
                         .arg(AmountText(entry.price()), AmountText(tender.price()));
        }
    }

    // The sums of 含税总计 and 税金总计 of one unit project (or, with unit < 0, of all rows).
    static std::pair<double, double> sums(const std::vector<SummaryRow>& rows, int bid, int unit) {
        double taxed = 0;
        double tax = 0;
        for (const SummaryRow& row : rows)
            if (row.bid == bid && (unit < 0 || row.unit == unit)) {
                taxed += row.taxedTotal;
                tax += row.tax;
            }
        return {taxed, tax};
    }

    void compareUnitProject(int bid, int unit, int r) {
        const auto [taxed, tax] = sums(m_ref.bidSummaries, bid, unit);
        // The reference's rows all belong to bid 0, and r is the matched reference unit.
        const auto [refTaxed, refTax] = sums(m_ref.referenceSummaries, 0, r);
        // Recorded for every matched unit project, whether or not it is above the reference.
        m_result.rates.push_back(
            FloatRate{bid, m_data.units.qtext(unit), taxed, refTaxed, floatRate(taxed, refTaxed)});
        if (AboveControlPrice(taxed, refTaxed)) {
            ReferenceFinding& f = add(ReferenceKind::UnitTotal, bid, unit);
            f.price = taxed;
            f.referencePrice = refTaxed;
            f.excess = excessPercent(taxed, refTaxed);
            f.note = QStringLiteral("单位工程含税总计 %1 高于控制价 %2")
                         .arg(AmountText(taxed), AmountText(refTaxed));
        }

        const UnitProjectRow* row = m_data.unitProject(bid, unit);
        const UnitProjectRow* refRow = m_ref.reference.unitProject(0, r);
        if (row && refRow) {
            double a = 0;
            double b = 0;
            const bool numberA = rateNumber(row->feeRate, a);
            const bool numberB = rateNumber(refRow->feeRate, b);
            // Two numbers are compared to 0.01, so "3.5" and "3.50" agree. A number against a
            // non-number always differs. Two non-numbers are compared as text, already trimmed on
            // load.
            const bool differ = numberA && numberB
                                    ? RatesDiffer(a, b)
                                    : numberA != numberB || row->feeRate != refRow->feeRate;
            if (differ)
                add(ReferenceKind::FeeRate, bid, unit).note =
                    QStringLiteral("规费费率 %1，招标控制价为 %2")
                        .arg(QString::fromStdString(row->feeRate),
                             QString::fromStdString(refRow->feeRate));
        }

        const std::optional<double> rate = taxRate(taxed, tax);
        const std::optional<double> refRate = taxRate(refTaxed, refTax);
        // Passed over when either base is 0, since that side then has no rate.
        if (rate && refRate && RatesDiffer(*rate, *refRate))
            add(ReferenceKind::TaxRate, bid, unit).note =
                QStringLiteral("税率 %1%，招标控制价为 %2%")
                    .arg(QString::number(rounded2(*rate), 'f', 2),
                         QString::number(rounded2(*refRate), 'f', 2));
    }

    void compareTotal(int bid) {
        const double total = sums(m_ref.bidSummaries, bid, -1).first;
        // The same for every bid, but it is summed again on each call.
        const double refTotal = sums(m_ref.referenceSummaries, 0, -1).first;
        m_result.rates.push_back(
            FloatRate{bid, QString(), total, refTotal, floatRate(total, refTotal)});
        if (AboveControlPrice(total, refTotal)) {
            ReferenceFinding f;
            f.kind = ReferenceKind::Total;
            f.bid = bid;
            f.price = total;
            f.referencePrice = refTotal;
            f.excess = excessPercent(total, refTotal);
            f.note = QStringLiteral("投标总价 %1 高于招标控制价 %2，应否决其投标")
                         .arg(AmountText(total), AmountText(refTotal));
            push(std::move(f));
        }
    }

    const BidData& m_data;
    const std::vector<BillKey>& m_keys;
    const std::vector<std::vector<char>>& m_has;
    const ReferenceData& m_ref;
    std::vector<BillKey> m_refKeys;
    std::vector<int> m_bidTexts;
    std::vector<int> m_refTexts;
    std::vector<int> m_refUnitOf; // bid unit → reference unit, -1 when none
    std::vector<char> m_refHas;
    std::unordered_map<std::uint64_t, int> m_keyIndex; // (unit, code) → index into m_keys
    std::vector<std::vector<int>> m_keysOfUnit;
    std::vector<std::vector<int>> m_refKeysOfUnit;
    std::vector<int> m_bidCodeOf; // per reference key: its code among the bids' codes, or -1
    QStringList m_unitNames;
    std::unordered_map<std::uint64_t, std::set<int>> m_bidDescriptions; // (key, bid)
    std::vector<std::set<int>> m_refDescriptions;
    ReferenceFindings m_result;
};

} // namespace

bool AboveControlPrice(double bid, double reference) {
    // In tenths of a cent, so that an amount exactly half a cent above is not above.
    return std::llround(bid * 1000) - std::llround(reference * 1000) > 5;
}

bool RatesDiffer(double a, double b) {
    // Example: 3.004 and 3.0 both give 300 and agree, while 3.006 gives 301 and differs.
    return std::llround(a * 100) != std::llround(b * 100);
}

ReferenceFindings ReferenceAnalysis(const BidData& data, const std::vector<BillKey>& keys,
                                    const std::vector<std::vector<char>>& has,
                                    const ReferenceData& reference) {
    return Analysis(data, keys, has, reference).run();
}
