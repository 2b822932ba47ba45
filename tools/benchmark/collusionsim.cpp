#include "collusionsim.h"

#include "arithmeticanalysis.h"
#include "biddata.h"
#include "billkeys.h"
#include "identicalprices.h"
#include "majorityanalysis.h"
#include "materialprices.h"
#include "pairrules.h"
#include "tenderscreens.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <set>
#include <vector>

namespace {

// A tender as the simulation makes it: a shared bill and each bidder's prices (0 for an item
// priced at zero, NaN for an item left out), and each bidder's main material prices (NaN for
// a material it does not list).
struct Tender {
    std::vector<double> quantities;
    std::vector<std::vector<double>> prices;    // [bidder][item]
    std::vector<std::vector<double>> materials; // [bidder][material]
    std::vector<double> materialList;           // [material] the common list price
    std::vector<char> fixedMaterials;           // [material]
    std::vector<double> totals;                 // set apart from the prices for 等差报价
};

double cents(double value) {
    return std::round(value * 100) / 100;
}

// An honest tender: every bidder prices the shared bill (40 to 400 items, estimates spread
// over two orders of magnitude) around a common estimate with a markup of its own (sd 6 %) and
// noise of its own; fixed-price items (8 %) carry the same price for all; now and then (0.4 %
// each) a bidder leaves an item out or prices it at zero, on its own; three bidders in ten
// price in whole yuan. Main materials (5 to 40) come from a common price list (prices spread
// over three orders of magnitude); a bidder lists each with chance 0.9 and prices it off the
// list by a level of its own (sd 3 %) and noise of its own (2 to 8 %), in whole yuan when it
// prices its items so; fixed-price materials (15 %) carry the list price for all.
// With takeList above 0, a bidder takes the list price as it is for each material with that
// chance (as bidders taking an information price do).
Tender honestTender(std::mt19937_64& rng, int bidders, double takeList = 0) {
    std::uniform_int_distribution<int> itemCount(40, 400);
    std::normal_distribution<double> unit(0, 1);
    std::uniform_real_distribution<double> uniform(0, 1);
    const int items = itemCount(rng);
    Tender t;
    std::vector<double> estimate(std::size_t(items), 0);
    std::vector<char> fixed(std::size_t(items), 0);
    for (int k = 0; k < items; ++k) {
        estimate[k] = std::exp(std::log(150.0) + 1.6 * unit(rng));
        fixed[k] = uniform(rng) < 0.08;
        t.quantities.push_back(std::round(std::exp(std::log(80.0) + 1.5 * unit(rng)) * 100) / 100);
    }
    for (int b = 0; b < bidders; ++b) {
        const double markup = 0.06 * unit(rng);
        // Most bidders price within 4 to 20 % of their own level; one in ten is sloppy.
        const double noise =
            uniform(rng) < 0.1 ? 0.3 + 0.2 * uniform(rng) : 0.04 + 0.16 * uniform(rng);
        const bool wholeYuan = uniform(rng) < 0.3;
        std::vector<double> row;
        for (int k = 0; k < items; ++k) {
            double p = fixed[k] ? estimate[k] : estimate[k] * std::exp(markup + noise * unit(rng));
            p = wholeYuan && !fixed[k] ? std::max(1.0, std::round(p)) : cents(p);
            const double roll = uniform(rng);
            if (roll < 0.004)
                p = 0;
            else if (roll < 0.008)
                p = std::nan("");
            row.push_back(p);
        }
        t.prices.push_back(row);
    }
    const int materials = std::uniform_int_distribution<int>(5, 40)(rng);
    std::vector<double> list;
    for (int m = 0; m < materials; ++m) {
        list.push_back(cents(std::exp(std::log(300.0) + 1.5 * unit(rng))));
        t.materialList.push_back(list.back());
        t.fixedMaterials.push_back(uniform(rng) < 0.15);
    }
    for (int b = 0; b < bidders; ++b) {
        const double level = 0.03 * unit(rng);
        const double noise = 0.02 + 0.06 * uniform(rng);
        const bool wholeYuan = uniform(rng) < 0.3;
        std::vector<double> row;
        for (int m = 0; m < materials; ++m) {
            double p = t.fixedMaterials[std::size_t(m)]
                           ? list[std::size_t(m)]
                           : list[std::size_t(m)] * std::exp(level + noise * unit(rng));
            if (!t.fixedMaterials[std::size_t(m)])
                p = wholeYuan ? std::max(1.0, std::round(p)) : cents(p);
            if (takeList > 0 && uniform(rng) < takeList)
                p = list[std::size_t(m)];
            row.push_back(uniform(rng) < 0.9 ? p : std::nan(""));
        }
        t.materials.push_back(row);
    }
    return t;
}

MaterialPrices materialPricesOf(const Tender& t) {
    MaterialPrices prices;
    for (std::size_t b = 0; b < t.materials.size(); ++b)
        for (std::size_t m = 0; m < t.materials[b].size(); ++m)
            if (std::isfinite(t.materials[b][m]))
                prices.add(int(b), "材料" + std::to_string(m + 1), "t", t.materials[b][m]);
    return prices;
}

void addTotals(Tender& t) {
    t.totals.clear();
    for (const auto& row : t.prices) {
        double sum = 0;
        for (std::size_t k = 0; k < row.size(); ++k)
            if (std::isfinite(row[k]))
                sum += row[k] * t.quantities[k];
        t.totals.push_back(cents(sum));
    }
}

// The tender as the analyses read it: one unit project, item codes 1, 2, ...
BidData bidDataOf(const Tender& t) {
    BidData data;
    const int unit = data.units.intern("土建工程");
    const int name = data.texts.intern("项目");
    const int measure = data.texts.intern("m3");
    for (std::size_t b = 0; b < t.prices.size(); ++b)
        data.bids.intern("投标" + std::to_string(b + 1));
    for (std::size_t b = 0; b < t.prices.size(); ++b)
        for (std::size_t k = 0; k < t.quantities.size(); ++k) {
            const double p = t.prices[b][k];
            if (!std::isfinite(p))
                continue;
            BidRow row;
            row.bid = int(b);
            row.unit = unit;
            row.code = data.codes.intern(std::to_string(10000 + k));
            row.name = name;
            row.measureUnit = measure;
            row.quantity = t.quantities[k];
            row.price = p;
            row.total = cents(p * t.quantities[k]);
            data.items.push_back(row);
        }
    return data;
}

struct Tally {
    long long pairs = 0;
    std::array<long long, 4> byRule{}; // RareIdentical, ConstantRatio, Correlation, Anomalies
    long long any = 0;
    long long tenders = 0;
    long long even = 0;
};

constexpr std::array<unsigned, 4> Rules = {RareIdenticalRule, ConstantRatioRule, CorrelationRule,
                                           AnomaliesRule};

// The pairs of a tender, and whether its totals show 等差报价.
std::vector<PairFinding> analyse(const Tender& t, const CollusionThresholds& thresholds,
                                 bool& even) {
    const BidData data = bidDataOf(t);
    const std::vector<BillKey> keys = GroupBillItems(data);
    const auto arithmetic = ArithmeticAnalysis(data);
    const auto majority = MajorityAnalysis(data, keys, data.unitsOfBids());
    std::vector<BidTotal> totals;
    for (std::size_t b = 0; b < t.totals.size(); ++b)
        totals.push_back(BidTotal{QString::number(b + 1), t.totals[b]});
    even = false;
    for (const TenderScreen& s : TenderScreens(totals, thresholds))
        even = even || s.flagged;
    const MaterialPrices materials = materialPricesOf(t);
    return IdenticalPrices(data, keys, arithmetic, majority, 30, thresholds,
                           PairSources{nullptr, &materials});
}

void count(Tally& tally, const PairFinding& pair) {
    ++tally.pairs;
    for (std::size_t r = 0; r < Rules.size(); ++r)
        tally.byRule[r] += (pair.rules & Rules[r]) != 0;
    tally.any += pair.rules != 0;
}

QString percent(long long part, long long whole) {
    return whole ? QString::number(100.0 * double(part) / double(whole), 'f', 2) + u'%'
                 : QStringLiteral("-");
}

} // namespace

int CollusionSimulation(int tenders, unsigned seed, QTextStream& out) {
    const CollusionThresholds thresholds;
    std::mt19937_64 rng(seed);
    std::uniform_int_distribution<int> bidderCount(3, 12);
    std::uniform_real_distribution<double> uniform(0, 1);
    std::normal_distribution<double> unit(0, 1);

    // Honest tenders, of 2 to 12 bidders.
    Tally honest;
    std::array<long long, 13> honestByBids{};  // honest pairs in tenders of 0..12 bids
    std::array<long long, 13> flaggedByBids{}; // of them, flagged by any rule
    long long sharingMaterials = 0;            // pairs sharing a rare material price
    long long flaggedByMaterials = 0;          // pairs 相同异常 flags only through them
    for (int n = 0; n < tenders; ++n) {
        Tender t = honestTender(rng, std::uniform_int_distribution<int>(2, 12)(rng));
        addTotals(t);
        bool even = false;
        for (const PairFinding& pair : analyse(t, thresholds, even)) {
            count(honest, pair);
            ++honestByBids[t.prices.size()];
            flaggedByBids[t.prices.size()] += pair.rules != 0;
            sharingMaterials += pair.materials > 0;
            flaggedByMaterials += (pair.rules & AnomaliesRule) &&
                                  pair.anomalies - pair.materials < thresholds.sharedAnomalies;
        }
        if (t.totals.size() >= 4) {
            ++honest.tenders;
            honest.even += even;
        }
    }

    // Planted tenders: bidder 1 derived from bidder 0, or four bidders' totals evenly spaced.
    const char* const kinds[] = {"比例报价（单价×系数）",
                                 "带噪声的抄袭（单价×系数×(1±1%)）",
                                 "相同异常（2至4处同为0价或同样缺项）",
                                 "完全相同的报价",
                                 "等差报价（4至6家总价等差或等比）",
                                 "带较大噪声的抄袭（单价×系数×(1±3%)，目标之外）",
                                 "主材相同罕见单价（2至4种主材同一非常规单价）",
                                 "主材相同单价（第二家照抄第一家2至4种主材的单价，目标之外）"};
    struct Planted {
        Tally tally;
        std::array<long long, 13> pairsByBids{}; // planted pairs in tenders of 0..12 bids
        std::array<long long, 13> foundByBids{}; // of them, flagged by any rule
    };
    std::array<Planted, 8> planted;
    for (int kind = 0; kind < 8; ++kind)
        for (int n = 0; n < tenders; ++n) {
            Tender t = honestTender(rng, kind == 4 ? std::uniform_int_distribution<int>(4, 12)(rng)
                                                   : bidderCount(rng));
            auto& copy = t.prices[1];
            const auto& source = t.prices[0];
            const double factor = 0.95 + 0.1 * uniform(rng);
            switch (kind) {
            case 0:
                for (std::size_t k = 0; k < copy.size(); ++k)
                    copy[k] = std::isfinite(source[k]) && source[k] != 0 ? cents(source[k] * factor)
                                                                         : source[k];
                break;
            case 1:
            case 5:
                for (std::size_t k = 0; k < copy.size(); ++k)
                    copy[k] = std::isfinite(source[k]) && source[k] != 0
                                  ? cents(source[k] * factor *
                                          (1 + (kind == 1 ? 0.01 : 0.03) * unit(rng)))
                                  : source[k];
                break;
            case 2: {
                std::uniform_int_distribution<std::size_t> item(0, copy.size() - 1);
                const int shared = std::uniform_int_distribution<int>(2, 4)(rng);
                std::set<std::size_t> keys;
                while (int(keys.size()) < shared)
                    keys.insert(item(rng));
                // An item left out counts only where the majority lists it: with five bids or
                // more (two of four leaving it out is no majority against them).
                const bool leaveOut = t.prices.size() >= 5;
                for (std::size_t k : keys) {
                    const double anomaly = leaveOut && uniform(rng) < 0.5 ? std::nan("") : 0.0;
                    t.prices[0][k] = anomaly;
                    copy[k] = anomaly;
                }
                break;
            }
            case 3:
                copy = source;
                break;
            case 6:
            case 7: {
                // Both price 2 to 4 materials the same: an odd price of their own off the list
                // (at least four significant digits), or bidder 1 copies bidder 0's price
                // whatever it is.
                std::vector<std::size_t> free;
                for (std::size_t m = 0; m < t.fixedMaterials.size(); ++m)
                    if (!t.fixedMaterials[m] && (kind == 7 || t.materialList[m] >= 10))
                        free.push_back(m);
                std::shuffle(free.begin(), free.end(), rng);
                free.resize(std::min<std::size_t>(
                    free.size(), std::size_t(std::uniform_int_distribution<int>(2, 4)(rng))));
                for (std::size_t m : free) {
                    if (kind == 6) {
                        double odd = cents(t.materialList[m] * std::exp(0.05 * unit(rng)));
                        if (SignificantDigits(std::llround(odd * 100)) < 4)
                            odd += 0.01;
                        t.materials[0][m] = odd;
                    }
                    if (!std::isfinite(t.materials[0][m]))
                        t.materials[0][m] = cents(t.materials[2][m] * 1.013);
                    if (!std::isfinite(t.materials[0][m]))
                        t.materials[0][m] = 123.45 + double(m);
                    t.materials[1][m] = t.materials[0][m];
                }
                break;
            }
            default:
                break;
            }
            addTotals(t);
            if (kind == 4) {
                const int run = std::uniform_int_distribution<int>(
                    4, std::min<int>(6, int(t.totals.size())))(rng);
                const double base = t.totals[0];
                const double step = base * (0.005 + 0.03 * uniform(rng));
                const bool geometric = uniform(rng) < 0.5;
                for (int i = 0; i < run; ++i)
                    t.totals[std::size_t(i)] =
                        cents(geometric ? base * std::pow(1 + step / base, i) : base + i * step);
                // The others stay clear of the run: priced above it.
                for (std::size_t b = std::size_t(run); b < t.totals.size(); ++b)
                    t.totals[b] =
                        std::max(t.totals[b], base + (run + 1) * step * 1.37 + b * step * 0.61);
            }
            bool even = false;
            const std::vector<PairFinding> pairs = analyse(t, thresholds, even);
            Planted& p = planted[std::size_t(kind)];
            ++p.tally.tenders;
            p.tally.even += even;
            for (const PairFinding& pair : pairs)
                if (pair.first == 0 && pair.second == 1 && kind != 4) {
                    count(p.tally, pair);
                    ++p.pairsByBids[t.prices.size()];
                    p.foundByBids[t.prices.size()] += pair.rules != 0;
                }
        }

    const char* const ruleNames[] = {"罕见相同单价", "比例报价", "偏差同步", "相同异常"};
    out << "collusion_simulation tenders " << tenders << " seed " << seed << Qt::endl;
    out << "honest_pairs " << honest.pairs << Qt::endl;
    for (std::size_t r = 0; r < Rules.size(); ++r)
        out << "honest_pairs_flagged " << ruleNames[r] << ' '
            << percent(honest.byRule[r], honest.pairs) << " (" << honest.byRule[r] << ')'
            << Qt::endl;
    out << "honest_pairs_flagged 任一规则 " << percent(honest.any, honest.pairs) << " ("
        << honest.any << ')' << Qt::endl;
    out << "honest_tenders_even " << percent(honest.even, honest.tenders) << " (" << honest.even
        << " of " << honest.tenders << ')' << Qt::endl;
    out << "honest_flagged_by_bidders";
    for (std::size_t b = 2; b < honestByBids.size(); ++b)
        out << ' ' << b << ':' << percent(flaggedByBids[b], honestByBids[b]);
    out << Qt::endl;
    out << "honest_pairs_sharing_rare_material_price " << percent(sharingMaterials, honest.pairs)
        << " (" << sharingMaterials << "), flagged through them "
        << percent(flaggedByMaterials, honest.pairs) << " (" << flaggedByMaterials << ')'
        << Qt::endl;
    for (int kind = 0; kind < 8; ++kind) {
        const Tally& t = planted[std::size_t(kind)].tally;
        out << "planted " << kinds[kind] << ':';
        if (kind == 4) {
            out << " 等差报价 " << percent(t.even, t.tenders) << Qt::endl;
            continue;
        }
        for (std::size_t r = 0; r < Rules.size(); ++r)
            out << ' ' << ruleNames[r] << ' ' << percent(t.byRule[r], t.pairs);
        out << " 任一规则 " << percent(t.any, t.pairs) << Qt::endl;
        out << "planted_found_by_bidders";
        const Planted& p = planted[std::size_t(kind)];
        for (std::size_t b = 3; b < p.pairsByBids.size(); ++b)
            out << ' ' << b << ':' << percent(p.foundByBids[b], p.pairsByBids[b]);
        out << Qt::endl;
    }

    // Beyond the model above: honest bidders who take the list price of a material as it is,
    // one material in five, which the rule cannot tell from a shared odd price.
    Tally takers;
    for (int n = 0; n < tenders / 2; ++n) {
        Tender t = honestTender(rng, std::uniform_int_distribution<int>(2, 12)(rng), 0.2);
        addTotals(t);
        bool even = false;
        for (const PairFinding& pair : analyse(t, thresholds, even))
            count(takers, pair);
    }
    out << "honest_list_takers (one material in five at the list price, outside the goal): "
        << "相同异常 " << percent(takers.byRule[3], takers.pairs) << " 任一规则 "
        << percent(takers.any, takers.pairs) << " of " << takers.pairs << " pairs" << Qt::endl;
    return 0;
}
