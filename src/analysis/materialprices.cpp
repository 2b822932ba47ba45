/*
 * Collects main-material prices per bid in cents and finds, for each pair of bids, the materials
 * they price identically at a rare price. LoadMaterialPrices streams rows into
 * MaterialPrices::add, which interns the trimmed name and unit joined by '\n'. label splits that
 * key back into its name and unit. SharedRareMaterialPrices works on a sorted copy of the prices,
 * grouped by material and then by cents. It uses SignificantDigits to drop round or short prices.
 */
#include "materialprices.h"

#include "connection.h"
#include "pairrules.h"
#include "sqlstatement.h"

#include <algorithm>
#include <tuple>

namespace {

// A text without the ASCII blanks around it (the keys hold half-width forms only).
std::string_view trimmed(std::string_view text) {
    // Blanks are the space and ASCII 9 to 13 (tab, newline, vertical tab, form feed, carriage
    // return).
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace

int SignificantDigits(long long cents) {
    // Zero must return early, because 0 % 10 is 0 and the loop below would never end. Negatives
    // are negated in unsigned arithmetic so the most negative value does not overflow. For
    // example, 12800 becomes 128, which gives 3.
    if (cents == 0)
        return 0;
    unsigned long long v = cents < 0 ? 0ULL - static_cast<unsigned long long>(cents)
                                     : static_cast<unsigned long long>(cents);
    while (v % 10 == 0)
        v /= 10;
    int digits = 0;
    for (; v > 0; v /= 10)
        ++digits;
    return digits;
}

void MaterialPrices::add(int bid, std::string_view name, std::string_view unit, double price) {
    const std::optional<long long> cents = CentsOf(price);
    // This returns before anything is interned, so a price that yields no cents or rounds to 0
    // cents never gives its material a number.
    if (!cents || *cents == 0)
        return;
    std::string key(trimmed(name));
    // label depends on this '\n' to split the key. For example, "钢筋\nt" is shown as "钢筋（t）" and
    // "水泥\n" as "水泥".
    key += '\n';
    key += trimmed(unit);
    prices.push_back(Price{bid, names.intern(key), *cents});
}

QString MaterialPrices::label(int material) const {
    const QString key = names.qtext(material);
    const qsizetype cut = key.indexOf(u'\n');
    const QString unit = key.mid(cut + 1);
    return unit.isEmpty() ? key.left(cut) : key.left(cut) + u'（' + unit + u'）';
}

bool LoadMaterialPrices(Connection& db, const BidData& data, MaterialPrices& materials,
                        Progress& progress, QString& error) {
    // The query already drops NULL and zero prices, and add drops prices that round to zero cents.
    // Ordering by 行号 numbers the materials in row order.
    return ReadQueryRows(db,
                         QStringLiteral("SELECT 投标文件, 名称键, 单位键, 单价 FROM 主材明细 "
                                        "WHERE 单价 IS NOT NULL AND 单价 <> 0 ORDER BY 行号"),
                         progress, error, [&](const SqlStatement& row) {
                             const int bid = data.bids.find(row.columnView(0));
                             if (bid >= 0)
                                 materials.add(bid, row.columnView(1), row.columnView(2),
                                               row.columnDouble(3));
                         });
}

std::vector<std::vector<int>> SharedRareMaterialPrices(const MaterialPrices& materials, int bids,
                                                       int minDigits) {
    // A negative bid count is treated as 0, which gives an empty result. Pair slots are indexed
    // first × n + second.
    const auto n = std::size_t(std::max(bids, 0));
    std::vector<std::vector<int>> shared(n * n);
    std::vector<MaterialPrices::Price> prices = materials.prices;
    const auto order = [](const MaterialPrices::Price& x) {
        return std::tie(x.material, x.cents, x.bid);
    };
    std::sort(prices.begin(), prices.end(),
              [&](const auto& x, const auto& y) { return order(x) < order(y); });
    // Sorting by material, cents and bid and then removing exact repeats means a bid that repeats
    // a price counts once. A bid giving one material two different prices stays in twice, which is
    // why pricing removes duplicate bids.
    prices.erase(std::unique(prices.begin(), prices.end(),
                             [&](const auto& x, const auto& y) { return order(x) == order(y); }),
                 prices.end());
    std::vector<int> pricing;    // the bids pricing the material
    std::vector<std::size_t> at; // the pairs sharing a rare price of it
    for (auto first = prices.begin(); first != prices.end();) {
        const auto end = std::find_if(first, prices.end(),
                                      [&](const auto& x) { return x.material != first->material; });
        pricing.clear();
        for (auto p = first; p != end; ++p)
            pricing.push_back(p->bid);
        std::sort(pricing.begin(), pricing.end());
        pricing.erase(std::unique(pricing.begin(), pricing.end()), pricing.end());
        const auto pricingBids = std::ptrdiff_t(pricing.size());
        // With 5 bids pricing a material, ⌊5/2⌋ = 2, so at most 2 may share a price. With 7 bids,
        // at most 3 may. The check sharing < pricingBids drops a price that every pricing bid
        // gives, such as two bids that both price a material at 45.60.
        const std::ptrdiff_t allowed = std::max<std::ptrdiff_t>(2, pricingBids / 2);
        at.clear();
        for (auto same = first; same != end;) {
            const auto next =
                std::find_if(same, end, [&](const auto& x) { return x.cents != same->cents; });
            const std::ptrdiff_t sharing = next - same;
            if (sharing >= 2 && sharing <= allowed && sharing < pricingBids &&
                SignificantDigits(same->cents) >= minDigits)
                for (auto x = same; x != next; ++x)
                    for (auto y = x + 1; y != next; ++y)
                        if (x->bid < int(n) && y->bid < int(n))
                            at.push_back(std::size_t(x->bid) * n + std::size_t(y->bid));
            same = next;
        }
        // Duplicate pairs are removed so each material counts once per pair. Because materials are
        // taken in ascending order, each pair's list is in material order.
        std::sort(at.begin(), at.end());
        at.erase(std::unique(at.begin(), at.end()), at.end());
        for (const std::size_t pair : at)
            shared[pair].push_back(first->material);
        first = end;
    }
    return shared;
}
