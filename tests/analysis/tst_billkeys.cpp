// The bill items grouped by key (GroupBillItems) on rows built in memory: each bid's rows of a
// key summed into one entry, whatever rows come between them.
#include "biddata.h"
#include "billkeys.h"

#include <QStringList>
#include <QTest>

#include <vector>

namespace {

// A bill item: bid (0, 1, ...), 项目编码, 项目名称, 计量单位, 工程量, 单价.
struct Item {
    int bid;
    const char* code;
    const char* name;
    const char* unit;
    double quantity;
    double price;
};
using Items = std::vector<Item>;

// All rows fall in one unit project, 土建工程. Bid names are interned until the item's bid index
// exists, so an item of bid 2 met first creates 投标1 to 投标3. The total is quantity × price, not
// rounded.
BidData tenderOf(const Items& items) {
    BidData data;
    const int unit = data.units.intern("土建工程");
    for (const Item& item : items) {
        while (data.bidCount() <= item.bid)
            data.bids.intern("投标" + std::to_string(data.bidCount() + 1));
        BidRow row;
        row.bid = item.bid;
        row.unit = unit;
        row.code = data.codes.intern(item.code);
        row.name = data.texts.intern(item.name);
        row.measureUnit = data.texts.intern(item.unit);
        row.quantity = item.quantity;
        row.price = item.price;
        row.total = item.quantity * item.price;
        data.items.push_back(row);
    }
    return data;
}

// The keys as "code: bid quantity price names units; ...", keys in the order first met.
QStringList described(const BidData& data, const std::vector<BillKey>& keys) {
    // The price is printed with 17 significant digits, so a mean that is off in its last binary
    // digit shows in the comparison. JoinTexts joins the names and units, as the expected rows
    // show, with 、.
    QStringList lines;
    for (const BillKey& key : keys) {
        QStringList entries;
        for (const KeyEntry& e : key.entries)
            entries << QStringLiteral("%1 %2 %3 %4 %5")
                           .arg(e.bid)
                           .arg(e.quantity)
                           .arg(e.price(), 0, 'g', 17)
                           .arg(JoinTexts(data, e.names), JoinTexts(data, e.units));
        lines << data.codes.qtext(key.code) + QStringLiteral(": ") +
                     entries.join(QStringLiteral("; "));
    }
    return lines;
}

} // namespace

// This lets Items serve as a QTest data column.
Q_DECLARE_METATYPE(Items)

class TestBillKeys : public QObject {
    Q_OBJECT
private slots:
    void grouped_data();
    void grouped();
    void sameSetsAreEqual();
};

void TestBillKeys::grouped_data() {
    QTest::addColumn<Items>("items");
    QTest::addColumn<QStringList>("keys");
    // Key 01 gets an entry for each of the two bids. Key 02 has only bid 0, so it has a single
    // entry.
    QTest::newRow("one row each") << Items{{0, "01", "土方", "m3", 10, 5},
                                           {1, "01", "土方", "m3", 10, 6},
                                           {0, "02", "砌体", "m3", 2, 300}}
                                  << QStringList{
                                         QStringLiteral("01: 0 10 5 土方 m3; 1 10 6 土方 m3"),
                                         QStringLiteral("02: 0 2 300 砌体 m3")};
    // The items arrive in the bid order 2, 0, 1, but the entries come out sorted by bid.
    QTest::newRow("entries in bid order")
        << Items{{2, "01", "土方", "m3", 1, 7},
                 {0, "01", "土方", "m3", 1, 5},
                 {1, "01", "土方", "m3", 1, 6}}
        << QStringList{QStringLiteral("01: 0 1 5 土方 m3; 1 1 6 土方 m3; 2 1 7 土方 m3")};
    // 3 × 10 + 7 × 20 = 170 over 10.
    QTest::newRow("a bid's rows back after another bid's, weighted")
        << Items{{0, "01", "土方", "m3", 3, 10},
                 {1, "01", "土方", "m3", 10, 12},
                 {0, "01", "土方", "m3", 7, 20}}
        << QStringList{QStringLiteral("01: 0 10 17 土方 m3; 1 10 12 土方 m3")};
    // The quantities 2 and −2 add up to 0, so the weighted mean would divide by zero. The price is
    // the plain mean instead: (10 + 20) ÷ 2 = 15.
    QTest::newRow("quantities adding up to 0: the plain mean")
        << Items{{0, "01", "土方", "m3", 2, 10}, {0, "01", "土方", "m3", -2, 20}}
        << QStringList{QStringLiteral("01: 0 0 15 土方 m3")};
    // 372.245 × 3 ÷ 3 is not 372.245 in binary; one price is kept as it is.
    QTest::newRow("rows of one price give it exactly")
        << Items{{0, "01", "土方", "m3", 1, 372.245}, {0, "01", "土方", "m3", 2, 372.245}}
        << QStringList{QStringLiteral("01: 0 3 372.245 土方 m3")};
    // The repeated 土方 and m3 appear once each, beside 挖土 and m2.
    QTest::newRow("several names and units, each once, as a set")
        << Items{{0, "01", "土方", "m3", 1, 5},
                 {0, "01", "挖土", "m3", 1, 5},
                 {0, "01", "土方", "m2", 1, 5}}
        << QStringList{QStringLiteral("01: 0 3 5 土方、挖土 m3、m2")};
}

void TestBillKeys::grouped() {
    QFETCH(Items, items);
    QFETCH(QStringList, keys);
    const BidData data = tenderOf(items);
    // GroupBillItems is compared through its text form, so a failure shows the whole key list.
    QCOMPARE(described(data, GroupBillItems(data)), keys);
}

// Two bids naming a key by the same texts in another order carry equal sets; a third with one
// text more does not.
void TestBillKeys::sameSetsAreEqual() {
    // Bids 0 and 1 give the same two names in opposite orders; bid 2 adds 回填. Every row has code
    // 01 and unit m3.
    const BidData data = tenderOf({{0, "01", "土方", "m3", 1, 5},
                                   {0, "01", "挖土", "m3", 1, 5},
                                   {1, "01", "挖土", "m3", 1, 5},
                                   {1, "01", "土方", "m3", 1, 5},
                                   {2, "01", "土方", "m3", 1, 5},
                                   {2, "01", "挖土", "m3", 1, 5},
                                   {2, "01", "回填", "m3", 1, 5}});
    const std::vector<BillKey> keys = GroupBillItems(data);
    // Every row shares code 01, so there is exactly one key, with one entry per bid.
    QCOMPARE(keys.size(), std::size_t(1));
    const std::vector<KeyEntry>& entries = keys[0].entries;
    QCOMPARE(entries.size(), std::size_t(3));
    QVERIFY(entries[0].names == entries[1].names);
    QVERIFY(!(entries[0].names == entries[2].names));
    // The units are m3 throughout, so bid 2's unit set still equals bid 0's even though its names
    // differ.
    QVERIFY(entries[0].units == entries[2].units);
}

// The tests run without a GUI application.
QTEST_GUILESS_MAIN(TestBillKeys)
#include "tst_billkeys.moc"
