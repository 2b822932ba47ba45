// The analyses against the control price: small tenders written in code, the control price
// imported like a bid and set apart by SetAsideReference as a check run does, then analysed.

#include "connection.h"
#include "crossanalyses.h"
#include "progress.h"
#include "referenceanalysis.h"
#include "referencenames.h"
#include "referenceschema.h"
#include "tenderfixture.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace TenderFixture;
using Rows = QStringList;

namespace {

const QString Reference = QStringLiteral("控制价.bsj");
const QString Building = QStringLiteral("土建");
const QString Finishes = QStringLiteral("装饰");

QString bidName(int b) {
    return QStringLiteral("投标%1.bsj").arg(b);
}

// An item of the tender bill: code, name, unit, description, quantity, control price.
struct Item {
    QString code;
    QString name;
    QString unit;
    QString description;
    double quantity;
    double price;
};

Item item(int k, double quantity = 100, double price = 100) {
    return Item{QStringLiteral("0101010010%1").arg(k, 2, 10, QChar(u'0')),
                QStringLiteral("项目%1").arg(k),
                QStringLiteral("m3"),
                QStringLiteral("特征%1").arg(k),
                quantity,
                price};
}

Row row(const QString& bid, const QString& unit, const Item& i) {
    return Row{bid, unit, i.code, i.name, i.unit, i.quantity, i.price, std::nullopt};
}

QString place(const QString& bid, const QString& unit) {
    return bid + u'\\' + unit;
}

// The item with its description, added to the tender.
void addItem(Tender& t, const QString& bid, const QString& unit, const Item& i) {
    t.items << row(bid, unit, i);
    t.descriptions.insert(place(bid, unit) + u'|' + i.code, i.description);
}

// The tender bill of 土建 (items 1..13) and 装饰 (items 20, 21), priced by the control price.
QList<Item> bill(const QString& unit) {
    QList<Item> items;
    if (unit == Building)
        for (int k = 1; k <= 13; ++k)
            items << item(k);
    else
        items << item(20) << item(21);
    return items;
}

// The sum of 合价 of a unit project's items, as the fixture writes its 分部分项清单合计.
double itemsTotal(const QList<Row>& rows, const QString& bid, const QString& unit) {
    double sum = 0;
    for (const Row& r : rows)
        if (r.bid == bid && r.unit == unit)
            sum += r.totalOrProduct();
    return sum;
}

// A unit project whose 含税总计 is its items plus 9 % tax (税金总计).
void addUnitProject(Tender& t, const QString& bid, const QString& unit, double items) {
    t.unitProjects << UnitProject{bid, unit};
    t.taxedTotals.insert(place(bid, unit), {items * 1.09, items * 0.09});
}

// The reference and bids that price the bill exactly as the reference does, in bid order.
Tender honestTender(int bids) {
    Tender t;
    t.distractors = false;
    for (int b = 1; b <= bids; ++b)
        t.bids << bidName(b);
    t.bids << Reference;
    for (const QString& bid : t.bids)
        for (const QString& unit : {Building, Finishes}) {
            for (const Item& i : bill(unit))
                addItem(t, bid, unit, i);
            addUnitProject(t, bid, unit, itemsTotal(t.items, bid, unit));
        }
    return t;
}

Row* findRow(Tender& t, const QString& bid, const QString& code) {
    for (Row& r : t.items)
        if (r.bid == bid && r.code == code)
            return &r;
    return nullptr;
}

UnitProject* findUnit(Tender& t, const QString& bid, const QString& unit) {
    for (UnitProject& u : t.unitProjects)
        if (u.bid == bid && u.unit == unit)
            return &u;
    return nullptr;
}

// 投标1 plants each finding once beside its near miss; 投标2 prices the bill as the reference
// does, and its total equals the control price.
Tender plantedTender() {
    Tender t = honestTender(2);
    const QString bid = bidName(1);
    const auto code = [](int k) { return item(k).code; };
    // 漏项: item 2 left out.
    t.items.removeIf([&](const Row& r) { return r.bid == bid && r.code == code(2); });
    // 增项: item 30, which the bill does not have.
    addItem(t, bid, Building, item(30));
    // 工程量不符: 110 for 100; near miss: 100.00005 (within 1e-6 relative).
    findRow(t, bid, code(3))->quantity = 110;
    findRow(t, bid, code(4))->quantity = 100.00005;
    // 名称不符; near miss: full-width letters and a trailing blank.
    findRow(t, bid, code(5))->name = QStringLiteral("项目五");
    findRow(t, bid, code(6))->name = QStringLiteral("项目６ ");
    // 特征不符; near miss: an ideographic space after it.
    t.descriptions[place(bid, Building) + u'|' + code(7)] = QStringLiteral("特征7，另加");
    t.descriptions[place(bid, Building) + u'|' + code(8)] = QStringLiteral("特征８　");
    // 单位不符; near miss: the full-width unit.
    findRow(t, bid, code(9))->measureUnit = QStringLiteral("m2");
    findRow(t, bid, code(10))->measureUnit = QStringLiteral("ｍ３");
    // 单价超控制价: a cent above; near miss: half a cent above.
    findRow(t, bid, code(11))->price = 100.01;
    findRow(t, bid, code(11))->total = 10001.0;
    findRow(t, bid, code(12))->price = 100.005;
    findRow(t, bid, code(12))->total = 10000.5;
    // 单位工程不在招标清单: 安装, which the reference does not have.
    addItem(t, bid, QStringLiteral("安装"), item(40));
    addUnitProject(t, bid, QStringLiteral("安装"), 10000);
    // 单位工程总价超控制价 in 土建 by a cent; 装饰 equals the control price.
    auto& building = t.taxedTotals[place(bid, Building)];
    building.first += 0.01;
    // 规费费率与控制价不同 in 土建; near miss: "3.900" in 装饰.
    findUnit(t, bid, Building)->feeRate = QStringLiteral("3.8");
    findUnit(t, bid, Finishes)->feeRate = QStringLiteral("3.900");
    // 税率与控制价不同 in 土建 (9.02 %, the 含税总计 kept); near miss: 9.004 % in 装饰.
    building.second = building.first - building.first / 1.0902;
    auto& finishes = t.taxedTotals[place(bid, Finishes)];
    finishes.second = finishes.first - finishes.first / 1.09004;
    // 总价超控制价 follows from 土建 and 安装.
    return t;
}

Rows readRows(const QString& path, const QString& sql) {
    return TenderFixture::queryRows(path, sql);
}

} // namespace

class TestReferenceAnalysis : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void plantedFindings_data();
    void plantedFindings();
    void nearMissesAreNoFindings();
    void plantedCounts();
    void honestBidFindsNothing();
    void everyBidderChangingOneQuantity();
    void sharedAnomaliesAgainstTheTenderBill();
    void oneBidAndTheReference();
    void referenceLeftOutOfTheBids();
    void totalsShowTheControlPrice();
    void aboveControlPrice_data();
    void aboveControlPrice();
    void ratesDiffer_data();
    void ratesDiffer();

private:
    // The tender written, its reference set apart, analysed; the database's path.
    QString analysed(const Tender& tender, const QString& name, bool withReference = true,
                     CrossAnalysisResult* out = nullptr);

    QTemporaryDir m_dir;
    QString m_planted;
    CrossAnalysisResult m_plantedResult;
};

QString TestReferenceAnalysis::analysed(const Tender& tender, const QString& name,
                                        bool withReference, CrossAnalysisResult* out) {
    const QString path = write(tender, m_dir.path(), name);
    if (path.isEmpty())
        return {};
    if (withReference) {
        Connection db;
        QString error;
        QStringList bids = tender.bids;
        bids.removeAll(Reference);
        if (!db.open(path) || !SetAsideReference(db, Reference, bids, error)) {
            qWarning("%s", qPrintable(error));
            return {};
        }
    }
    SilentProgress progress;
    const CrossAnalysisResult result = RunCrossAnalyses(path, AnalysisThresholds{}, progress);
    if (!result.outcome.isFinished()) {
        qWarning("%s", qPrintable(result.outcome.reason().text));
        return {};
    }
    if (out)
        *out = result;
    return path;
}

void TestReferenceAnalysis::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_planted = analysed(plantedTender(), QStringLiteral("planted.mdb"), true, &m_plantedResult);
    QVERIFY(!m_planted.isEmpty());
}

void TestReferenceAnalysis::plantedFindings_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<Rows>("rows");
    // 单位工程, 项目编码, 项目名称, 计量单位, 投标文件, 工程量, 招标工程量, 单价, 控制价单价,
    // 超出比例, 说明
    const auto add = [](const char* label, Rows rows) {
        QTest::newRow(label) << QString::fromUtf8(label) << rows;
    };
    add("漏项", {QStringLiteral("土建|010101001002|项目2|m3|投标1.bsj||100||100||招标清单有此项目，"
                                "投标文件没有")});
    add("增项",
        {QStringLiteral("土建|010101001030|项目30|m3|投标1.bsj|100||100|||招标清单没有此项目")});
    add("工程量不符",
        {QStringLiteral("土建|010101001003|项目3|m3|投标1.bsj|110|100|100|100||工程量 "
                        "110.00，招标工程量 100.00")});
    add("名称不符",
        {QStringLiteral("土建|010101001005|项目五|m3|投标1.bsj|100|100|100|100||招标清单"
                        "的项目名称为“项目5”")});
    add("特征不符", {QStringLiteral("土建|010101001007|项目7|m3|投标1.bsj|100|100|100|100||项目特征"
                                    "（说明）与招标清单不同")});
    add("单位不符", {QStringLiteral("土建|010101001009|项目9|m2|投标1.bsj|100|100|100|100||招标清单"
                                    "的计量单位为“m3”")});
    add("单位工程不在招标清单",
        {QStringLiteral("安装||||投标1.bsj||||||招标控制价中没有单位工程“安装”")});
    add("单价超控制价", {QStringLiteral("土建|010101001011|项目11|m3|投标1.bsj|100|100|100.01|100|"
                                        "0.01|单价 100.01 高于控制价单价 100.00")});
    add("单位工程总价超控制价",
        {QStringLiteral("土建||||投标1.bsj|||141700.01|141700|0|单位工程含税"
                        "总计 141700.01 高于控制价 141700.00")});
    add("总价超控制价",
        {QStringLiteral("||||投标1.bsj|||174400.01|163500|6.67|投标总价 174400.01 高于"
                        "招标控制价 163500.00，应否决其投标")});
    add("规费费率与控制价不同",
        {QStringLiteral("土建||||投标1.bsj||||||规费费率 3.8，招标控制价为 3.9")});
    add("税率与控制价不同",
        {QStringLiteral("土建||||投标1.bsj||||||税率 9.02%，招标控制价为 9.00%")});
}

void TestReferenceAnalysis::plantedFindings() {
    QFETCH(QString, label);
    QFETCH(Rows, rows);
    QCOMPARE(
        readRows(m_planted,
                 QStringLiteral("SELECT 单位工程, 项目编码, 项目名称, 计量单位, 投标文件, 工程量, "
                                "招标工程量, 单价, 控制价单价, 超出比例, 说明 FROM 控制价对比查询 "
                                "WHERE 检查结果 = '%1'")
                     .arg(label)),
        rows);
}

// The near misses (items 4, 6, 8, 10, 12, the unit project 装饰, 投标2's total) find nothing.
void TestReferenceAnalysis::nearMissesAreNoFindings() {
    QCOMPARE(readRows(m_planted, QStringLiteral("SELECT count(*) FROM 控制价对比结果 WHERE "
                                                "项目编码 IN ('010101001004', '010101001006', "
                                                "'010101001008', '010101001010', '010101001012') "
                                                "OR 单位工程 = '装饰' OR 投标文件 = '投标2.bsj'")),
             Rows{QStringLiteral("0")});
}

void TestReferenceAnalysis::plantedCounts() {
    QVERIFY(m_plantedResult.referenceCounts);
    std::array<qint64, 12> ones;
    ones.fill(1);
    QCOMPARE(*m_plantedResult.referenceCounts, ones);
    QCOMPARE(readRows(m_planted, QStringLiteral("SELECT group_concat(错误数量, ',') FROM 目录表 "
                                                "WHERE ID BETWEEN 19 AND 30 ORDER BY ID")),
             Rows{QStringLiteral("1,1,1,1,1,1,1,1,1,1,1,1")});
    // With a reference, the bills are no longer judged against the majority.
    QCOMPARE(m_plantedResult.counts[1], 0);
}

void TestReferenceAnalysis::honestBidFindsNothing() {
    CrossAnalysisResult result;
    const QString path = analysed(honestTender(3), QStringLiteral("honest.mdb"), true, &result);
    QVERIFY(!path.isEmpty());
    QCOMPARE(readRows(path, QStringLiteral("SELECT count(*) FROM 控制价对比结果")),
             Rows{QStringLiteral("0")});
    QCOMPARE(readRows(path, QStringLiteral("SELECT 投标文件, 单位工程, 报价浮动率 FROM 报价浮动率 "
                                           "WHERE 投标文件 = '投标1.bsj' ORDER BY 次序")),
             (Rows{QStringLiteral("投标1.bsj|土建|0"), QStringLiteral("投标1.bsj|装饰|0"),
                   QStringLiteral("投标1.bsj||0")}));
}

// Every bidder changes item 3 from 100 to 110: the majority sees nothing, the reference sees
// each of them.
void TestReferenceAnalysis::everyBidderChangingOneQuantity() {
    Tender t = honestTender(5);
    for (int b = 1; b <= 5; ++b)
        findRow(t, bidName(b), item(3).code)->quantity = 110;
    const QString without = analysed(t, QStringLiteral("majority.mdb"), false);
    QVERIFY(!without.isEmpty());
    QCOMPARE(readRows(without, QStringLiteral("SELECT count(*) FROM 横向对比结果 WHERE 分析 = 2 "
                                              "AND 投标文件 <> '控制价.bsj'")),
             Rows{QStringLiteral("0")});
    const QString with = analysed(t, QStringLiteral("reference.mdb"));
    QVERIFY(!with.isEmpty());
    QCOMPARE(readRows(with, QStringLiteral("SELECT 投标文件 FROM 控制价对比查询 WHERE 检查结果 = "
                                           "'工程量不符'")),
             (Rows{bidName(1), bidName(2), bidName(3), bidName(4), bidName(5)}));
}

// With a reference the pairs share the findings against the tender bill: bids 1 and 2 both
// leave out item 2 and both give item 3 a quantity of 110 (two shared anomalies, 报价雷同);
// beside them every bid gives item 5 a quantity of 120, and bids 1 to 3 give item 6 one of 130:
// findings that more than half of the bids carry count for no pair. The keys are named in the
// order the bids first list them (item 2 after item 3: bids 1 and 2 lack it).
void TestReferenceAnalysis::sharedAnomaliesAgainstTheTenderBill() {
    Tender t = honestTender(5);
    for (int b = 1; b <= 2; ++b) {
        t.items.removeIf(
            [&](const Row& r) { return r.bid == bidName(b) && r.code == item(2).code; });
        findRow(t, bidName(b), item(3).code)->quantity = 110;
    }
    for (int b = 1; b <= 5; ++b)
        findRow(t, bidName(b), item(5).code)->quantity = 120;
    for (int b = 1; b <= 3; ++b)
        findRow(t, bidName(b), item(6).code)->quantity = 130;
    // The same new name, once with full-width brackets and a blank after it.
    findRow(t, bidName(1), item(7).code)->name = QStringLiteral("改名(甲)");
    findRow(t, bidName(2), item(7).code)->name = QStringLiteral("改名（甲） ");
    const QString path = analysed(t, QStringLiteral("shared.mdb"));
    QVERIFY(!path.isEmpty());
    QCOMPARE(readRows(path, QStringLiteral("SELECT 投标文件一, 投标文件二, 相同错误数, 相同异常数, "
                                           "检查结果, 相同错误 FROM 雷同分析结果 "
                                           "WHERE 相同异常数 > 0")),
             Rows{QStringLiteral("投标1.bsj|投标2.bsj|3|3|报价雷同|土建 010101001003 工程量不符；"
                                 "土建 010101001007 名称不符；土建 010101001002 漏项")});
}

// One bid is still compared with the reference in full.
void TestReferenceAnalysis::oneBidAndTheReference() {
    Tender t = honestTender(1);
    findRow(t, bidName(1), item(3).code)->quantity = 90;
    findRow(t, bidName(1), item(11).code)->price = 120;
    CrossAnalysisResult result;
    const QString path = analysed(t, QStringLiteral("one.mdb"), true, &result);
    QVERIFY(!path.isEmpty());
    QCOMPARE(readRows(path, QStringLiteral("SELECT 检查结果, 项目编码 FROM 控制价对比查询 WHERE "
                                           "项目编码 <> ''")),
             (Rows{QStringLiteral("工程量不符|010101001003"),
                   QStringLiteral("单价超控制价|010101001011")}));
    QCOMPARE(result.counts[3], 0); // no pairs with one bid
}

// The reference is no bid: not among the pairs, the totals' ranks, the bid tables.
void TestReferenceAnalysis::referenceLeftOutOfTheBids() {
    QCOMPARE(readRows(m_planted, QStringLiteral("SELECT 投标文件一 || '/' || 投标文件二 FROM "
                                                "雷同分析结果")),
             Rows{QStringLiteral("投标1.bsj/投标2.bsj")});
    for (const QString& table : ReferenceNames::ImportTables)
        QCOMPARE(
            readRows(
                m_planted,
                QStringLiteral("SELECT count(*) FROM %1 WHERE 文件名称 LIKE '控制价%'").arg(table)),
            Rows{QStringLiteral("0")});
    QCOMPARE(readRows(m_planted, QStringLiteral("SELECT count(*) FROM 控制价_清单计价表")),
             Rows{QStringLiteral("15")});
    QCOMPARE(readRows(m_planted, QStringLiteral("SELECT 文件名称, 角色 FROM 文件角色")),
             (Rows{QStringLiteral("投标1.bsj|投标文件"), QStringLiteral("投标2.bsj|投标文件"),
                   QStringLiteral("控制价.bsj|招标控制价")}));
}

void TestReferenceAnalysis::totalsShowTheControlPrice() {
    QCOMPARE(
        readRows(m_planted,
                 QStringLiteral("SELECT 投标文件, 含税总计, 报价排名, 报价浮动率 FROM 总价表查询")),
        (Rows{QStringLiteral("投标1.bsj|174400.01|2|-6.67"),
              QStringLiteral("投标2.bsj|163500|1|0")}));
    QCOMPARE(
        readRows(m_planted, QStringLiteral("SELECT 投标文件, 含税总计, 报价浮动率 FROM "
                                           "总价表查询合计查询")),
        (Rows{QStringLiteral("最低报价|163500|0"), QStringLiteral("最高报价|174400.01|-6.67"),
              QStringLiteral("平均报价|168950.01|-3.33"), QStringLiteral("招标控制价|163500|0")}));
}

void TestReferenceAnalysis::aboveControlPrice_data() {
    QTest::addColumn<double>("bid");
    QTest::addColumn<double>("reference");
    QTest::addColumn<bool>("above");
    QTest::newRow("equal") << 100.0 << 100.0 << false;
    QTest::newRow("half a cent") << 100.005 << 100.0 << false;
    QTest::newRow("six tenths of a cent") << 100.006 << 100.0 << true;
    QTest::newRow("a cent") << 1234567.9 << 1234567.89 << true;
    QTest::newRow("below") << 99.0 << 100.0 << false;
}

void TestReferenceAnalysis::aboveControlPrice() {
    QFETCH(double, bid);
    QFETCH(double, reference);
    QFETCH(bool, above);
    QCOMPARE(AboveControlPrice(bid, reference), above);
}

void TestReferenceAnalysis::ratesDiffer_data() {
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<bool>("differ");
    QTest::newRow("same") << 9.0 << 9.0 << false;
    QTest::newRow("below 0.005") << 9.004 << 9.0 << false;
    QTest::newRow("0.01") << 9.01 << 9.0 << true;
    QTest::newRow("0.02") << 9.02 << 9.0 << true;
}

void TestReferenceAnalysis::ratesDiffer() {
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(bool, differ);
    QCOMPARE(RatesDiffer(a, b), differ);
}

QTEST_GUILESS_MAIN(TestReferenceAnalysis)
#include "tst_referenceanalysis.moc"
