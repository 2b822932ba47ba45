/*
 * Flags bids whose unit price for a bill key strays from the mean of the other bids' prices by
 * more than a threshold. For each key, only entries with a non-zero, finite price count. Each
 * entry is compared against the leave-one-out mean of the rest, and a finding records the price,
 * that mean and the rounded deviation.
 */
#include "unbalancedprices.h"

#include <cmath>

double DeviationPercent(double price, double mean) {
    // The value is scaled by 10000 before rounding, which keeps 2 decimals. For example, p 100
    // against m 115 gives −13.043…, stored as −13.04.
    return std::round((price - mean) / mean * 100 * 100) / 100;
}

std::vector<ComparisonFinding>
UnbalancedPrices(const BidData& data, const std::vector<BillKey>& keys, double thresholdPercent) {
    std::vector<ComparisonFinding> findings;
    if (data.bidCount() < 3)
        return findings;
    std::vector<const KeyEntry*> priced;
    std::vector<double> prices;
    for (const BillKey& key : keys) {
        // The two buffers are cleared and reused for each key rather than built anew.
        priced.clear();
        prices.clear();
        for (const KeyEntry& e : key.entries) {
            const double p = e.price();
            if (p != 0 && std::isfinite(p)) {
                priced.push_back(&e);
                prices.push_back(p);
            }
        }
        const std::size_t n = priced.size();
        if (n < 3)
            continue;
        for (std::size_t i = 0; i < n; ++i) {
            double others = 0;
            for (std::size_t j = 0; j < n; ++j)
                if (j != i)
                    others += prices[j];
            // For prices 100, 100 and 130, the entry at 130 is measured against 100 and gives
            // +30.00%. Each 100 is measured against 115.
            const double mean = others / double(n - 1);
            // Other prices that sum to zero would make the deviation a division by zero, so such
            // an entry is skipped.
            if (mean == 0)
                continue;
            const double deviation = DeviationPercent(prices[i], mean);
            // The negated test also skips a NaN deviation. A deviation equal to the threshold is
            // not a finding.
            if (!(std::fabs(deviation) > thresholdPercent))
                continue;
            const KeyEntry& e = *priced[i];
            ComparisonFinding& f = findings.emplace_back();
            f.unit = key.unit;
            f.code = key.code;
            f.bid = e.bid;
            f.name = JoinTexts(data, e.names);
            f.measureUnit = JoinTexts(data, e.units);
            f.quantity = e.quantity;
            f.price = prices[i];
            f.meanPrice = mean;
            f.deviation = deviation;
            f.kind = FindingKind::Deviation;
            // A positive deviation gets an explicit "+"; a negative one carries its own minus from
            // the number.
            f.note = QStringLiteral("单价 %1，其他%2家平均 %3，偏差 %4%5%")
                         .arg(AmountText(prices[i]))
                         .arg(n - 1)
                         .arg(AmountText(mean))
                         .arg(deviation > 0 ? QStringLiteral("+") : QString())
                         .arg(QString::number(deviation, 'f', 2));
        }
    }
    return findings;
}
