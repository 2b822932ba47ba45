// The collusion rules of 雷同分析 on tenders built in memory: each planted case beside its near
// miss, and the screens of the totals.
#include "appstate.h"
#include "arithmeticanalysis.h"
#include "biddata.h"
#include "billkeys.h"
#include "identicalprices.h"
#include "inifile.h"
#include "majorityanalysis.h"
#include "pairrules.h"
#include "settingsfile.h"
#include "tenderscreens.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// prices[bid][key]: NaN leaves the key out of the bid; quantities 1.
using Prices = std::vector<std::vector<double>>;

// All bids are interned before any row, so each bid index matches its row of prices even when a
// bid prices nothing. Key k gets code 100 + k. One shared text serves as the name and unit, so
// keys differ only by code. Each row has quantity 1 and total = price.
BidData tenderOf(const Prices& prices) {
    BidData data;
    const int unit = data.units.intern("土建工程");
    const int text = data.texts.intern("项目");
    for (std::size_t b = 0; b < prices.size(); ++b)
        data.bids.intern("投标" + std::to_string(b + 1));
    for (std::size_t b = 0; b < prices.size(); ++b)
        for (std::size_t k = 0; k < prices[b].size(); ++k) {
            if (std::isnan(prices[b][k]))
                continue;
            BidRow row;
            row.bid = int(b);
            row.unit = unit;
            row.code = data.codes.intern(std::to_string(100 + k));
            row.name = text;
            row.measureUnit = text;
            row.quantity = 1;
            row.price = prices[b][k];
            row.total = prices[b][k];
            data.items.push_back(row);
        }
    return data;
}

// The pair of the first two bids.
PairFinding firstPair(const Prices& prices, const CollusionThresholds& thresholds = {},
                      const MaterialPrices* materials = nullptr) {
    // This runs the same chain as the analysis itself: grouping, then arithmetic, then majority,
    // then IdenticalPrices with 30. The first PairSources slot is null and only the materials may
    // be given. When bids 0 and 1 form no pair, a default-constructed PairFinding comes back.
    const BidData data = tenderOf(prices);
    const std::vector<BillKey> keys = GroupBillItems(data);
    const auto arithmetic = ArithmeticAnalysis(data);
    const auto majority = MajorityAnalysis(data, keys, data.unitsOfBids());
    for (const PairFinding& pair : IdenticalPrices(data, keys, arithmetic, majority, 30, thresholds,
                                                   PairSources{nullptr, materials}))
        if (pair.first == 0 && pair.second == 1)
            return pair;
    return {};
}

// A price of key k that no other bid shares, spread over two orders of magnitude.
double base(int k) {
    // The price is rounded to the cent; key 0, for example, gives 50 + 0 + 900 × 0 = 50.00.
    return std::round((50 + 37.3 * k + 900 * std::fabs(std::sin(k * 1.7))) * 100) / 100;
}

// An independent bidder's price of key k: a fixed pattern of deviations of its own.
double independent(int k, int bidder) {
    // The price stays within 15% of base(k), following a sine pattern set by the bidder, and is
    // rounded to the cent.
    return std::round(base(k) * (1 + 0.15 * std::sin(k * (2.3 + bidder) + bidder)) * 100) / 100;
}

} // namespace

// These let the vectors serve as QTest data columns.
Q_DECLARE_METATYPE(std::vector<double>)
Q_DECLARE_METATYPE(Prices)

class TestCollusionRules : public QObject {
    Q_OBJECT

private slots:
    void constantRatio_data();
    void constantRatio();
    void ratioThroughThePairs_data();
    void ratioThroughThePairs();
    void rareIdentical_data();
    void rareIdentical();
    void correlatedDeviations_data();
    void correlatedDeviations();
    void sharedAnomalies_data();
    void sharedAnomalies();
    void sharedMaterialPrices_data();
    void sharedMaterialPrices();
    void significantDigits_data();
    void significantDigits();
    void noteNamesTheRules();
    void screens_data();
    void screens();
    void screenFigures();
    void thresholdsFromTheSettingsFile_data();
    void thresholdsFromTheSettingsFile();
};

void TestCollusionRules::constantRatio_data() {
    QTest::addColumn<std::vector<double>>("ratios");
    QTest::addColumn<bool>("flagged");
    QTest::addColumn<double>("median");
    // Ratios alternate centre × (1 − d) and centre × (1 + d), starting with the minus. For an even
    // n the middle two therefore average to centre, and every ratio lies d × centre from it. So d
    // = 0.0049 and d = 0.00501 fall on either side of the default 0.5% spread limit.
    const auto spread = [](int n, double centre, double deviation) {
        std::vector<double> r;
        for (int k = 0; k < n; ++k)
            r.push_back(centre * (1 + (k % 2 ? deviation : -deviation)));
        return r;
    };
    QTest::newRow("constant 1.03") << std::vector<double>(12, 1.03) << true << 1.03;
    QTest::newRow("MAD 0.49%") << spread(12, 1.03, 0.0049) << true << 1.03;
    QTest::newRow("MAD just above 0.5%") << spread(12, 1.03, 0.00501) << false << 1.03;
    QTest::newRow("10 keys") << std::vector<double>(10, 0.97) << true << 0.97;
    // With 9 ratios there is not only no flag but no median at all; the −1 asks for that.
    QTest::newRow("9 keys") << std::vector<double>(9, 0.97) << false << -1.0;
    // The median averages the middle two, 1 and 2, giving 1.5. Half the ratios sit a third away
    // from it, so the rule does not flag.
    QTest::newRow("even count takes the middle two")
        << std::vector<double>{1, 1, 1, 1, 1, 2, 2, 2, 2, 2} << false << 1.5;
}

void TestCollusionRules::constantRatio() {
    QFETCH(std::vector<double>, ratios);
    QFETCH(bool, flagged);
    QFETCH(double, median);
    const RatioFigures figures = ConstantRatio(ratios, CollusionThresholds{});
    QCOMPARE(figures.flagged, flagged);
    // A negative expected median stands for "no median expected".
    if (median < 0) {
        QVERIFY(!figures.median);
        return;
    }
    QVERIFY(figures.median);
    QVERIFY(std::fabs(*figures.median - median) < 1e-12);
}

void TestCollusionRules::ratioThroughThePairs_data() {
    QTest::addColumn<int>("bids");
    QTest::addColumn<int>("keys");
    QTest::addColumn<double>("jitter"); // every other price of the copy this much off
    QTest::addColumn<bool>("flagged");
    // B = 2: the ratio needs no third bid.
    QTest::newRow("B=2, copy × 1.05") << 2 << 15 << 0.0 << true;
    QTest::newRow("B=2, 9 keys") << 2 << 9 << 0.0 << false;
    QTest::newRow("B=3, copy × 1.05") << 3 << 15 << 0.0 << true;
    // 16 keys, half the ratios off: the MAD is half the gap, about jitter ÷ 2.
    QTest::newRow("B=3, MAD 0.45%") << 3 << 16 << 0.009 << true;
    QTest::newRow("B=3, MAD 0.55%") << 3 << 16 << 0.011 << false;
}

void TestCollusionRules::ratioThroughThePairs() {
    QFETCH(int, bids);
    QFETCH(int, keys);
    QFETCH(double, jitter);
    QFETCH(bool, flagged);
    Prices prices(static_cast<std::size_t>(bids));
    for (int k = 0; k < keys; ++k) {
        prices[0].push_back(base(k));
        // Every other ratio 1.05 × (1 + jitter) instead of 1.05.
        prices[1].push_back(std::round(base(k) * 1.05 * (k % 2 ? 1 + jitter : 1) * 1e6) / 1e6);
        for (int b = 2; b < bids; ++b)
            prices[std::size_t(b)].push_back(independent(k, b));
    }
    const PairFinding pair = firstPair(prices);
    QCOMPARE(bool(pair.rules & ConstantRatioRule), flagged);
    QCOMPARE(pair.finding, flagged);
    // The ratio is given for any 10 or more keys, flagged or not. It is near 1 ÷ 1.05 because the
    // first bid's price is divided by the copy's.
    if (keys >= 10) {
        QVERIFY(pair.ratio);
        QVERIFY(std::fabs(*pair.ratio - 1 / 1.05) < 0.01);
    }
}

void TestCollusionRules::rareIdentical_data() {
    QTest::addColumn<int>("bids");
    QTest::addColumn<int>("sharing"); // how many bids share the price of every key
    QTest::addColumn<qint64>("rare");
    QTest::addColumn<bool>("flagged");
    // With two bids the pair sharing every price is enough. A price all three of three bids share
    // is not rare. Among six bids, three sharing is still rare and four is not.
    QTest::newRow("B=2, both the same") << 2 << 2 << qint64(12) << true;
    QTest::newRow("B=3, only the pair") << 3 << 2 << qint64(12) << true;
    QTest::newRow("B=3, a fixed price every bid shares") << 3 << 3 << qint64(0) << false;
    QTest::newRow("B=6, three of six share it") << 6 << 3 << qint64(12) << true;
    QTest::newRow("B=6, four of six share it") << 6 << 4 << qint64(0) << false;
}

void TestCollusionRules::rareIdentical() {
    QFETCH(int, bids);
    QFETCH(int, sharing);
    QFETCH(qint64, rare);
    QFETCH(bool, flagged);
    Prices prices(static_cast<std::size_t>(bids));
    for (int k = 0; k < 12; ++k)
        for (int b = 0; b < bids; ++b)
            prices[std::size_t(b)].push_back(b < sharing ? base(k) : independent(k, b));
    const PairFinding pair = firstPair(prices);
    // Both bids of the pair list all 12 keys in every row, so common and identical stay at 12
    // while rare and the rule vary.
    QCOMPARE(pair.common, qint64(12));
    QCOMPARE(pair.identical, qint64(12)); // the plain count stays
    QCOMPARE(pair.rare, rare);
    QCOMPARE(bool(pair.rules & RareIdenticalRule), flagged);
    // The fixed prices say nothing: no ratio or deviations over them either.
    if (!flagged)
        QVERIFY(!pair.finding);
}

void TestCollusionRules::correlatedDeviations_data() {
    QTest::addColumn<int>("bids");
    QTest::addColumn<int>("keys");
    QTest::addColumn<double>("noise"); // the copy's own deviation from the source
    QTest::addColumn<bool>("flagged");
    QTest::newRow("B=4, 20 keys, 1% noise") << 4 << 20 << 0.01 << true;
    QTest::newRow("B=4, 19 keys") << 4 << 19 << 0.01 << false;
    QTest::newRow("B=4, 20 keys, 8% noise") << 4 << 20 << 0.08 << false;
    QTest::newRow("B=6, 40 keys, 2% noise") << 6 << 40 << 0.02 << true;
    QTest::newRow("B=2, 40 keys: no key has 3 bids") << 2 << 40 << 0.01 << false;
}

void TestCollusionRules::correlatedDeviations() {
    QFETCH(int, bids);
    QFETCH(int, keys);
    QFETCH(double, noise);
    QFETCH(bool, flagged);
    Prices prices(static_cast<std::size_t>(bids));
    for (int k = 0; k < keys; ++k) {
        // The source bid prices on its own. The copy is 1.02 times the source, moved by a sine of
        // up to `noise` and rounded to the cent.
        prices[0].push_back(independent(k, 0));
        // Not a constant ratio: the noise moves the copy off the source key by key.
        prices[1].push_back(
            std::round(independent(k, 0) * 1.02 * (1 + noise * std::sin(k * 5.1 + 0.4)) * 100) /
            100);
        for (int b = 2; b < bids; ++b)
            prices[std::size_t(b)].push_back(independent(k, b));
    }
    const PairFinding pair = firstPair(prices);
    QCOMPARE(bool(pair.rules & CorrelationRule), flagged);
    // Keys are counted for correlation only when at least three bids price them, so with two bids
    // the count is 0. A coefficient is given from 20 keys on.
    QCOMPARE(pair.correlationKeys, bids >= 3 ? qint64(keys) : qint64(0));
    QCOMPARE(bool(pair.correlation), bids >= 3 && keys >= 20);
    // Every noise in the table is 1% or more, so this asks that no row also set the constant ratio
    // rule.
    QVERIFY(!(pair.rules & ConstantRatioRule) || noise < 0.01);
}

void TestCollusionRules::sharedAnomalies_data() {
    QTest::addColumn<int>("bids");
    QTest::addColumn<int>("zeros");   // keys both price at zero
    QTest::addColumn<int>("missing"); // keys both leave out that the others list
    QTest::addColumn<qint64>("anomalies");
    QTest::addColumn<bool>("flagged");
    QTest::newRow("two zeros") << 3 << 2 << 0 << qint64(2) << true;
    QTest::newRow("one zero") << 3 << 1 << 0 << qint64(1) << false;
    QTest::newRow("a zero and a missing item") << 5 << 1 << 1 << qint64(2) << true;
    QTest::newRow("one missing item") << 5 << 0 << 1 << qint64(1) << false;
    // Two of four leaving an item out is no majority against them: nothing shared.
    QTest::newRow("B=4, two missing, no majority") << 4 << 0 << 2 << qint64(0) << false;
    QTest::newRow("B=2, two zeros") << 2 << 2 << 0 << qint64(2) << true;
}

void TestCollusionRules::sharedAnomalies() {
    QFETCH(int, bids);
    QFETCH(int, zeros);
    QFETCH(int, missing);
    QFETCH(qint64, anomalies);
    QFETCH(bool, flagged);
    Prices prices(static_cast<std::size_t>(bids));
    for (int k = 0; k < 12; ++k)
        for (int b = 0; b < bids; ++b) {
            double p = independent(k, b);
            // Bids 0 and 1 price keys 0 to zeros − 1 at zero and leave out keys 6 to 6 + missing −
            // 1. The other bids price all 12 keys on their own.
            if (b < 2 && k < zeros)
                p = 0;
            else if (b < 2 && k >= 6 && k < 6 + missing)
                p = std::nan("");
            prices[std::size_t(b)].push_back(p);
        }
    const PairFinding pair = firstPair(prices);
    QCOMPARE(pair.anomalies, anomalies);
    QCOMPARE(bool(pair.rules & AnomaliesRule), flagged);
    // Each shared anomaly is also named once.
    QCOMPARE(qint64(pair.namedMistakes.size()), anomalies);
    // Only the findings of analyses 1 and 2 count as shared mistakes.
    QCOMPARE(pair.mistakes, bids >= 5 ? qint64(missing) : qint64(0));
}

void TestCollusionRules::sharedMaterialPrices_data() {
    QTest::addColumn<int>("bids");
    // Per material, its price in each bid (NaN: the bid does not price it).
    QTest::addColumn<Prices>("materials");
    QTest::addColumn<qint64>("shared");
    QTest::addColumn<bool>("flagged");
    const double none = std::nan("");
    // Each material is priced the same only by bids 0 and 1; the other two bids price it
    // differently.
    const std::vector<double> rebar = {4025.57, 4025.57, 4093.51, 3990.02};
    const std::vector<double> cable = {97.93, 97.93, 93.33, 94.44};
    QTest::newRow("two rare prices") << 4 << Prices{rebar, cable} << qint64(2) << true;
    QTest::newRow("one of them shared by every bid")
        << 4 << Prices{rebar, {97.93, 97.93, 97.93, 97.93}} << qint64(1) << false;
    // 128.00 has 3 significant digits and is not counted, while the 4 digits of 65.96 are.
    QTest::newRow("a short price (3 digits)")
        << 4 << Prices{rebar, {128, 128, 131.5, 127.35}} << qint64(1) << false;
    QTest::newRow("a price of 4 digits")
        << 4 << Prices{rebar, {65.96, 65.96, 68.5, 63.35}} << qint64(2) << true;
    // The third bid does not list the rebar, so both bids that price it share the price and it is
    // not rare; only the cable counts.
    QTest::newRow("a third bid without the material: every bid pricing it shares the price")
        << 3 << Prices{{4025.57, 4025.57, none}, {97.93, 97.93, 93.33}} << qint64(1) << false;
    QTest::newRow("B=3, two of three")
        << 3 << Prices{{4025.57, 4025.57, 4093.51}, {97.93, 97.93, 93.33}} << qint64(2) << true;
    // With two bids every shared price is shared by all: it tells nothing.
    QTest::newRow("B=2") << 2 << Prices{{4025.57, 4025.57}, {97.93, 97.93}} << qint64(0) << false;
    QTest::newRow("3 of 6 share: rare")
        << 6 << Prices{{4025.57, 4025.57, 4025.57, 4093.51, 3990.02, 4111.11}, cable} << qint64(2)
        << true;
    QTest::newRow("4 of 6 share: not rare")
        << 6 << Prices{{4025.57, 4025.57, 4025.57, 4025.57, 3990.02, 4111.11}, cable} << qint64(1)
        << false;
    // Two zero prices are not taken as a shared price.
    QTest::newRow("zero prices are no price")
        << 4 << Prices{{0, 0, 4093.51, 3990.02}, cable} << qint64(1) << false;
}

// Main materials beside a bill of independent prices: the pair of the first two bids shares
// the materials they price the same at a rare price; each counts as a shared anomaly.
void TestCollusionRules::sharedMaterialPrices() {
    QFETCH(int, bids);
    QFETCH(Prices, materials);
    QFETCH(qint64, shared);
    QFETCH(bool, flagged);
    MaterialPrices listed;
    for (std::size_t m = 0; m < materials.size(); ++m)
        for (int b = 0; b < bids; ++b)
            if (!std::isnan(materials[m][std::size_t(b)]))
                listed.add(b, "材料" + std::to_string(m), "t", materials[m][std::size_t(b)]);
    // A bill of 12 items every bid prices on its own.
    Prices prices(static_cast<std::size_t>(bids), std::vector<double>(12));
    for (int b = 0; b < bids; ++b)
        std::generate(prices[std::size_t(b)].begin(), prices[std::size_t(b)].end(),
                      [b, k = 0]() mutable { return independent(k++, b); });
    const PairFinding pair = firstPair(prices, {}, &listed);
    QCOMPARE(pair.materials, shared);
    QCOMPARE(pair.anomalies, shared);
    QCOMPARE(bool(pair.rules & AnomaliesRule), flagged);
    QCOMPARE(qint64(pair.namedMistakes.size()), shared);
    // Shared material prices add to the anomalies but never to the mistakes.
    QCOMPARE(pair.mistakes, qint64(0));
    if (flagged)
        QCOMPARE(PairNote(pair), QStringLiteral("相同异常%1处（含主材同价%1种）").arg(shared));
}

void TestCollusionRules::significantDigits_data() {
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<int>("digits");
    // Trailing zeros of the cents are dropped and the sign is ignored. So 12800 reads as 128,
    // which is 3 digits, and −1234 as 4 digits.
    QTest::newRow("128.00") << qint64(12800) << 3;
    QTest::newRow("3.30") << qint64(330) << 2;
    QTest::newRow("65.96") << qint64(6596) << 4;
    QTest::newRow("4025.50") << qint64(402550) << 5;
    QTest::newRow("-12.34") << qint64(-1234) << 4;
}

void TestCollusionRules::significantDigits() {
    QFETCH(qint64, cents);
    QFETCH(int, digits);
    QCOMPARE(SignificantDigits(cents), digits);
}

void TestCollusionRules::noteNamesTheRules() {
    PairFinding pair;
    // A pair with no rules gives an empty note.
    QCOMPARE(PairNote(pair), QString());
    pair.rules = RareIdenticalRule | ConstantRatioRule | CorrelationRule | AnomaliesRule;
    pair.rare = 12;
    pair.rareShare = 40;
    pair.ratio = 1.03;
    pair.ratioSpread = 0.0123;
    pair.correlation = 0.9512;
    pair.correlationKeys = 35;
    pair.anomalies = 3;
    // The parts follow a fixed order. The share is printed with two decimals and the ratio with
    // four. The spread is printed as it is stored, followed by %.
    QCOMPARE(PairNote(pair),
             QStringLiteral("罕见相同单价12项，占共同项目40.00%；比例报价：单价比中位数1.0300，"
                            "离散0.0123%；偏差同步：相关系数0.9512（35项）；相同异常3处"));
    pair.rules = CorrelationRule;
    // Only the parts of the rules that are set appear.
    QCOMPARE(PairNote(pair), QStringLiteral("偏差同步：相关系数0.9512（35项）"));
}

void TestCollusionRules::screens_data() {
    QTest::addColumn<std::vector<double>>("totals");
    QTest::addColumn<int>("screens");
    QTest::addColumn<bool>("even");
    QTest::addColumn<QString>("bids");
    // Three totals give no screens at all. In the zero row, the zero is dropped before the count,
    // so only three remain.
    QTest::newRow("B=3: no screens")
        << std::vector<double>{100, 200, 300} << 0 << false << QString();
    // The sorted totals are bid 2 (1.0M), bid 4 (1.1M), bid 3 (1.2M) and bid 1 (1.3M), and the
    // bids are listed in that order.
    QTest::newRow("four evenly spaced") << std::vector<double>{1300000, 1000000, 1200000, 1100000}
                                        << 5 << true << QStringLiteral("2、4、3、1");
    QTest::newRow("three evenly spaced and one apart")
        << std::vector<double>{1000000, 1100000, 1200000, 1350000} << 5 << false << QString();
    // Each total is 1.05 times the one before, so bids 1 to 4 form a run; bid 5 at 2,000,000 stays
    // out of it.
    QTest::newRow("four in even ratios")
        << std::vector<double>{1000000, 1050000, 1102500, 1157625, 2000000} << 5 << true
        << QStringLiteral("1、2、3、4");
    // This row and the next put the default tolerance between a step 0.009% off and one 0.02% off.
    QTest::newRow("a step 0.02% off")
        << std::vector<double>{1000000, 1100000, 1200000, 1300020} << 5 << false << QString();
    QTest::newRow("a step 0.009% off") << std::vector<double>{1000000, 1100000, 1200000, 1300009}
                                       << 5 << true << QStringLiteral("1、2、3、4");
    QTest::newRow("zero totals do not count")
        << std::vector<double>{1000000, 0, 1100000, 1200000} << 0 << false << QString();
}

void TestCollusionRules::screens() {
    QFETCH(std::vector<double>, totals);
    QFETCH(int, screens);
    QFETCH(bool, even);
    QFETCH(QString, bids);
    std::vector<BidTotal> bidTotals;
    for (std::size_t b = 0; b < totals.size(); ++b)
        bidTotals.push_back(BidTotal{QString::number(b + 1), totals[b]});
    const std::vector<TenderScreen> found = TenderScreens(bidTotals, CollusionThresholds{});
    QCOMPARE(int(found.size()), screens);
    if (!screens)
        return;
    const TenderScreen& last = found.back();
    // The even-totals screen always comes last. Only that screen can be flagged; the others carry
    // the caveat at the end of their notes.
    QCOMPARE(last.name, CheckNames::LabelEvenTotals);
    QCOMPARE(last.flagged, even);
    QCOMPARE(last.bids, bids);
    for (std::size_t s = 0; s + 1 < found.size(); ++s) {
        QVERIFY(!found[s].flagged);
        QVERIFY(found[s].note.endsWith(ScreenCaveat));
    }
}

void TestCollusionRules::screenFigures() {
    // Totals 1, 2, 3, 4, 10 (× 1e6): mean 4, sample sd √12.5.
    std::vector<BidTotal> totals;
    // The totals are given out of order, and each bid is named by its total.
    for (double v : {3.0, 1.0, 10.0, 2.0, 4.0})
        totals.push_back(BidTotal{QString::number(v), v * 1e6});
    const std::vector<TenderScreen> s = TenderScreens(totals, CollusionThresholds{});
    QCOMPARE(s.size(), std::size_t(5));
    QCOMPARE(s[0].name, QStringLiteral("变异系数"));
    // The first screen is sd ÷ mean, rounded to four decimals.
    QCOMPARE(*s[0].value, std::round(std::sqrt(12.5) / 4 * 1e4) / 1e4);
    // Losers 2, 3, 4, 10: mean 4.75, sample variance (7.5625 + 3.0625 + 0.5625 + 27.5625) ÷ 3.
    QCOMPARE(*s[1].value, std::round(1 / std::sqrt(38.75 / 3) * 1e4) / 1e4);
    // Central moments of the deviations −3, −2, −1, 0, 6: m2 = 50 ÷ 5 = 10,
    // m3 = (−27 − 8 − 1 + 216) ÷ 5 = 36, m4 = (81 + 16 + 1 + 1296) ÷ 5.
    QCOMPARE(*s[2].value, std::round(36 / std::pow(10.0, 1.5) * 1e4) / 1e4);
    // The excess kurtosis is m4 ÷ m2² − 3, which is 278.8 ÷ 100 − 3 = −0.212.
    QCOMPARE(*s[3].value, std::round(((81 + 16 + 1 + 1296) / 5.0 / 100 - 3) * 1e4) / 1e4);
    // The value is the length of the even run.
    QCOMPARE(*s[4].value, 4.0); // 1, 2, 3, 4 evenly spaced
    QVERIFY(s[4].flagged);
    QCOMPARE(s[4].bids, QStringLiteral("1、2、3、4"));
    // The summary opens with two CRLFs and a heading, with each screen indented below it. An empty
    // list gives an empty text.
    QVERIFY(
        TenderScreenSummary(s).startsWith(QStringLiteral("\r\n\r\n总价筛查：\r\n    变异系数：")));
    QVERIFY(TenderScreenSummary(s).endsWith(QStringLiteral("等差报价：等差报价（1、2、3、4）")));
    QCOMPARE(TenderScreenSummary({}), QString());
}

void TestCollusionRules::thresholdsFromTheSettingsFile_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<double>("read"); // the threshold afterwards
    QTest::newRow("比例报价离散百分比") << SettingsFile::RatioSpreadKey << "0.8" << 0.8;
    QTest::newRow("比例报价最少项数") << SettingsFile::RatioKeysKey << "12" << 12.0;
    // The spaces around the value are trimmed when it is read.
    QTest::newRow("偏差同步相关系数") << SettingsFile::CorrelationKey << " 0.95 " << 0.95;
    QTest::newRow("偏差同步最少项数") << SettingsFile::CorrelationKeysKey << "30" << 30.0;
    QTest::newRow("相同异常处数") << SettingsFile::AnomaliesKey << "3" << 3.0;
    QTest::newRow("主材同价最少有效位数") << SettingsFile::MaterialDigitsKey << "5" << 5.0;
    QTest::newRow("等差报价允许偏差百分比") << SettingsFile::EvenPercentKey << "0.02" << 0.02;
    QTest::newRow("等差报价最少家数") << SettingsFile::EvenRunKey << "5" << 5.0;
    // A value that is not a positive number keeps the default.
    QTest::newRow("not a number") << SettingsFile::CorrelationKey << "abc" << 0.9;
    QTest::newRow("zero") << SettingsFile::AnomaliesKey << "0" << 2.0;
    QTest::newRow("negative") << SettingsFile::RatioSpreadKey << "-0.5" << 0.5;
}

void TestCollusionRules::thresholdsFromTheSettingsFile() {
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(double, read);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("设置.ini"));
    QVERIFY(IniFile(path).setValue(SettingsFile::AnalysisSection, key, value));
    Settings settings;
    // Setting a non-default value first checks that load resets every threshold to its default,
    // not only the key it reads.
    settings.collusion.correlation = 0.5; // a load starts from the defaults
    SettingsFile::load(path, settings);
    const CollusionThresholds& t = settings.collusion;
    const std::vector<std::pair<QString, double>> figures = {
        {SettingsFile::RatioSpreadKey, t.ratioSpreadPercent},
        {SettingsFile::RatioKeysKey, t.ratioKeys},
        {SettingsFile::CorrelationKey, t.correlation},
        {SettingsFile::CorrelationKeysKey, t.correlationKeys},
        {SettingsFile::AnomaliesKey, t.sharedAnomalies},
        {SettingsFile::MaterialDigitsKey, t.materialDigits},
        {SettingsFile::EvenPercentKey, t.evenPercent},
        {SettingsFile::EvenRunKey, t.evenRun}};
    const CollusionThresholds d;
    const std::vector<double> defaults = {d.ratioSpreadPercent,
                                          double(d.ratioKeys),
                                          d.correlation,
                                          double(d.correlationKeys),
                                          double(d.sharedAnomalies),
                                          double(d.materialDigits),
                                          d.evenPercent,
                                          double(d.evenRun)};
    // Only the key that was written may differ from its default.
    for (std::size_t f = 0; f < figures.size(); ++f)
        QCOMPARE(figures[f].second, figures[f].first == key ? read : defaults[f]);
}

QTEST_GUILESS_MAIN(TestCollusionRules)
#include "tst_collusionrules.moc"
