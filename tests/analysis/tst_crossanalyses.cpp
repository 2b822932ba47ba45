#include "biddata.h"
#include "billkeys.h"
#include "checknames.h"
#include "connection.h"
#include "crossanalyses.h"
#include "feerateanalysis.h"
#include "scriptedprogress.h"
#include "tenderfixture.h"
#include "unbalancedprices.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace TenderFixture;
using Rows = QStringList;
using Counts = std::array<qint64, 5>;

namespace {

const QString Unit = QStringLiteral("土建");

struct Code {
    const char16_t* code;
    const char16_t* name;
    const char16_t* unit;
};
// K1 to K10 of the tenders below (K8 is not used), and the measure M.
const Code K1{u"010101001001", u"挖土方", u"m3"};
const Code K2{u"010103001001", u"回填方", u"m3"};
const Code K3{u"010401001001", u"砌砖墙", u"m3"};
const Code K4{u"010501001001", u"混凝土", u"m3"};
const Code K5{u"010515001001", u"钢筋", u"t"};
const Code K6{u"011702001001", u"模板", u"m2"};
const Code K7{u"010507001001", u"散水", u"m2"};
const Code K9{u"011406001001", u"油漆", u"m2"};
const Code K10{u"011407001001", u"涂料", u"m2"};
const Code M{u"011707001001", u"安全文明施工", u"项"};

QString bidName(int b) {
    return QStringLiteral("投标%1.bsj").arg(b);
}

Row row(int bid, const Code& code, double quantity, double price,
        std::optional<double> total = std::nullopt, const QString& measureUnit = {}) {
    return Row{bidName(bid),
               Unit,
               QString::fromUtf16(code.code),
               QString::fromUtf16(code.name),
               measureUnit.isEmpty() ? QString::fromUtf16(code.unit) : measureUnit,
               quantity,
               price,
               total};
}

// Five bids that plant every finding once (a few twice, where a pair needs them) next to
// its near miss:
// 1 计算错误: 投标1 K2 (合价 201 for 200); near miss 投标2 K3 (100.00 for 99.99, allowed 0.02).
//   投标4 and 投标5 measure M (1005 for 1000), the same mistake in both.
//   分部分项合计不符: 投标5 off by 10; near miss 投标2 off by 0.03 (allowed 9 × 0.005); the 合计
//   rows, coefficient items and unpriced materials of the fixture are passed over.
// 2 工程量与多数不同: 投标2 K4 (55 for 50); near misses 投标3 K4 (50.00001) and 投标1 K4 split
//   into 20 + 30. 名称或单位与多数不同: 投标3 K5 in kg. 缺项: K6 (three of five) missing in
//   投标4 and 投标5. 增项: K7 in 投标1 alone.
// 3 单价偏离均价: 投标5 K9 (200 against 100.125); near miss 投标5 K10 (130 against exactly 100:
//   30.00 %).
// 4 报价雷同: 投标1 and 投标2 share 3 prices of 8 (37.5 %); near miss 投标1 and 投标3 share 2 of 8
//   (25 %, below 30); 投标4 and 投标5 share two mistakes (M and K6).
// 5 规费费率与多数不同: 投标4 "3.5"; near misses "3.90" and " 3.9" against "3.9".
Tender plantedTender() {
    Tender t;
    for (int b = 1; b <= 5; ++b)
        t.bids << bidName(b);
    const QString rates[] = {QStringLiteral("3.9"), QStringLiteral("3.90"), QStringLiteral("3.9"),
                             QStringLiteral("3.5"), QStringLiteral(" 3.9")};
    for (int b = 1; b <= 5; ++b)
        t.unitProjects << UnitProject{bidName(b), Unit, rates[b - 1]};

    const double k1[] = {10, 10, 11, 10.5, 9.5};
    const double k2[] = {20, 20, 21, 19, 22};
    const double k3[] = {33.33, 33.33, 34, 32, 35};
    const double k5[] = {5000, 5100, 5000, 4900, 5050};
    const double k9[] = {100, 101, 99, 100.5, 200};
    const double k10[] = {98, 102, 99, 101, 130};
    for (int b = 1; b <= 5; ++b) {
        const int i = b - 1;
        t.items << row(b, K1, 100, k1[i]);
        t.items << row(b, K2, 10, k2[i], b == 1 ? std::optional<double>(201) : std::nullopt);
        t.items << row(b, K3, 3, k3[i], b == 2 ? std::optional<double>(100) : std::nullopt);
        switch (b) {
        case 1:
            t.items << row(b, K4, 20, 300) << row(b, K4, 30, 300);
            break;
        case 2:
            t.items << row(b, K4, 55, 310);
            break;
        case 3:
            t.items << row(b, K4, 50.00001, 300);
            break;
        default:
            t.items << row(b, K4, 50, b == 4 ? 295 : 305);
        }
        t.items << row(b, K5, 2, k5[i], std::nullopt, b == 3 ? QStringLiteral("kg") : QString());
        if (b <= 3)
            t.items << row(b, K6, 200, 39 + b);
        if (b == 1)
            t.items << row(b, K7, 20, 60);
        t.items << row(b, K9, 10, k9[i]) << row(b, K10, 10, k10[i]);
        t.measures << row(b, M, 1, 1000, b >= 4 ? std::optional<double>(1005) : std::nullopt);
    }
    t.subtotalOffsets.insert(bidName(2) + u'\\' + Unit, 0.03);
    t.subtotalOffsets.insert(bidName(5) + u'\\' + Unit, 10);
    return t;
}

// Four bidders who price independently, in two unit projects, with everything in order.
Tender honestTender() {
    Tender t;
    const QString units[] = {Unit, QStringLiteral("安装")};
    for (int b = 1; b <= 4; ++b) {
        t.bids << bidName(b);
        for (const QString& unit : units)
            t.unitProjects << UnitProject{bidName(b), unit,
                                          b == 2 ? QStringLiteral("3.90") : QStringLiteral("3.9")};
    }
    const Code codes[] = {K1, K2, K3, K4, K5, K6, K9, K10};
    const double base[] = {10, 20, 33.33, 300, 5000, 40, 100, 98};
    for (int b = 1; b <= 4; ++b)
        for (const QString& unit : units) {
            for (int c = 0; c < 8; ++c) {
                // Each bidder's own markup and its own item-by-item choices: no price a
                // constant multiple of another's.
                const double own =
                    1 + 0.08 * std::sin(1.1 * b * b + 1.7 * c + (unit == Unit ? 0 : 0.9));
                Row r = row(b, codes[c], 10 + c,
                            std::round(base[c] * (1 + 0.05 * b) * own * 100 + b) / 100);
                r.unit = unit;
                t.items << r;
            }
            Row measure = row(b, M, 1, 1000 + b);
            measure.unit = unit;
            t.measures << measure;
        }
    return t;
}

// Two bids: an arithmetic mistake, a different quantity, an extra item and another fee rate,
// but with two bids there is no majority; the one pair is listed (one identical price of two).
Tender twoBids() {
    Tender t;
    t.bids << bidName(1) << bidName(2);
    t.unitProjects << UnitProject{bidName(1), Unit, QStringLiteral("3.9")}
                   << UnitProject{bidName(2), Unit, QStringLiteral("3.5")};
    t.items << row(1, K1, 100, 10) << row(1, K2, 10, 20) << row(1, K7, 5, 60);
    t.items << row(2, K1, 120, 10) << row(2, K2, 10, 30, 301.0);
    return t;
}

Rows readRows(const QString& path, const QString& sql) {
    return TenderFixture::queryRows(path, sql);
}

// The result tables and the catalogue: what a stopped or failed run must leave alone.
Rows snapshot(const QString& path) {
    Rows all;
    for (const QString& sql : {QStringLiteral("SELECT * FROM 计算检查结果 ORDER BY rowid"),
                               QStringLiteral("SELECT * FROM 横向对比结果 ORDER BY rowid"),
                               QStringLiteral("SELECT * FROM 雷同分析结果 ORDER BY rowid"),
                               QStringLiteral("SELECT * FROM 目录表 ORDER BY ID")})
        all << readRows(path, sql) << QStringLiteral("--");
    return all;
}

Counts catalogueCounts(const QString& path) {
    Counts counts{};
    const Rows rows = readRows(
        path, QStringLiteral("SELECT 错误数量 FROM 目录表 WHERE ID BETWEEN 14 AND 18 ORDER BY ID"));
    for (int k = 0; k < 5 && k < rows.size(); ++k)
        counts[k] = rows[k].toLongLong();
    return counts;
}

} // namespace

class TestCrossAnalyses : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void plantedFindings_data();
    void plantedFindings();
    void plantedCounts_data();
    void plantedCounts();
    void honestTenderFindsNothing();
    void twoBidsHaveNoMajority();
    void halfCentsAndBlanks();
    void aBidsRowsAfterAnotherBids();
    void sharedMistakesNamed_data();
    void sharedMistakesNamed();
    void sharedMaterialPricesNamed();
    void catalogueNamesTheAnalyses();
    void aSecondRunReplacesTheFindings();
    void stopLeavesTheDatabaseUnchanged();
    void failureLeavesTheDatabaseUnchanged();

    void deviationRounding_data();
    void deviationRounding();
    void sameRate_data();
    void sameRate();
    void sameQuantity();

private:
    QString analysed(const Tender& tender, const QString& name,
                     const AnalysisThresholds& thresholds = {});

    QTemporaryDir m_dir;
    QString m_planted;
};

QString TestCrossAnalyses::analysed(const Tender& tender, const QString& name,
                                    const AnalysisThresholds& thresholds) {
    const QString path = write(tender, m_dir.path(), name);
    if (path.isEmpty())
        return {};
    SilentProgress progress;
    const CrossAnalysisResult result = RunCrossAnalyses(path, thresholds, progress);
    if (!result.outcome.isFinished()) {
        qWarning("%s", qPrintable(result.outcome.reason().text));
        return {};
    }
    if (catalogueCounts(path) != result.counts) {
        qWarning("the catalogue does not have the counts of the result");
        return {};
    }
    return path;
}

void TestCrossAnalyses::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_planted = analysed(plantedTender(), QStringLiteral("planted.mdb"));
    QVERIFY(!m_planted.isEmpty());
}

void TestCrossAnalyses::plantedFindings_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<Rows>("rows");

    QTest::newRow("计算检查查询")
        << QStringLiteral("SELECT * FROM 计算检查查询")
        << Rows{
               QStringLiteral(
                   "投标1.bsj\\土建|010103001001|回填方|m3|10|20|201|计算错误|200|1|0.055"),
               QStringLiteral(
                   "投标4.bsj\\土建|011707001001|安全文明施工|项|1|1000|1005|计算错误|1000|5|0.01"),
               QStringLiteral(
                   "投标5.bsj\\土建|011707001001|安全文明施工|项|1|1000|1005|计算错误|1000|5|0.01"),
               QStringLiteral(
                   "投标5.bsj\\土建||分部分项清单合计||||29935|分部分项合计不符|29925|10|0.04")};

    // A fee-rate row has its rates in 规费费率 and 多数费率, not in the quantity columns.
    QTest::newRow("横向对比查询")
        << QStringLiteral("SELECT * FROM 横向对比查询")
        << Rows{QStringLiteral("土建||规费费率||投标4.bsj||||||规费费率与多数不同|规费费率 "
                               "3.5，多数投标人为 3.9|3.5|3.9"),
                QStringLiteral("土建|010501001001|混凝土|m3|投标2.bsj|55|50|310|||工程量与多数不同|"
                               "多数投标人工程量为 50.00||"),
                QStringLiteral(
                    "土建|010507001001|散水|m2|投标1.bsj|20||60|||增项|5家投标人中只有1家有此项||"),
                QStringLiteral("土建|010515001001|钢筋|kg|投标3.bsj|2||5000|||名称或单位与多数不同|"
                               "多数投标人计量单位为 t||"),
                QStringLiteral("土建|011406001001|油漆|m2|投标5.bsj|10||200|100.125|99.75|"
                               "单价偏离均价|单价 200.00，其他4家平均 100.125，偏差 +99.75%||"),
                QStringLiteral(
                    "土建|011702001001|模板|m2|投标4.bsj||200||||缺项|5家投标人中3家有此项||"),
                QStringLiteral(
                    "土建|011702001001|模板|m2|投标5.bsj||200||||缺项|5家投标人中3家有此项||")};

    // The columns 雷同分析 has always shown; the evidence of the other rules follows them.
    QTest::newRow("雷同分析查询")
        << QStringLiteral("SELECT 投标文件一, 投标文件二, 共同项数, 相同单价项数, 相同单价比例, "
                          "相同错误数, 检查结果, 相同错误 FROM 雷同分析查询")
        << Rows{QStringLiteral("投标1.bsj|投标2.bsj|8|3|37.5|0|报价雷同|"),
                QStringLiteral("投标1.bsj|投标3.bsj|8|2|25|0||"),
                QStringLiteral("投标4.bsj|投标5.bsj|7|0|0|2|报价雷同|土建 011702001001 缺项；土建 "
                               "011707001001 计算错误"),
                QStringLiteral("投标1.bsj|投标4.bsj|7|0|0|0||"),
                QStringLiteral("投标1.bsj|投标5.bsj|7|0|0|0||"),
                QStringLiteral("投标2.bsj|投标3.bsj|8|0|0|0||"),
                QStringLiteral("投标2.bsj|投标4.bsj|7|0|0|0||"),
                QStringLiteral("投标2.bsj|投标5.bsj|7|0|0|0||"),
                QStringLiteral("投标3.bsj|投标4.bsj|7|0|0|0||"),
                QStringLiteral("投标3.bsj|投标5.bsj|7|0|0|0||")};

    // 次序 alone gives the order of the pairs, too.
    QTest::newRow("雷同分析结果 by 次序")
        << QStringLiteral("SELECT 投标文件一, 投标文件二 FROM 雷同分析结果 ORDER BY 次序 LIMIT 3")
        << Rows{QStringLiteral("投标1.bsj|投标2.bsj"), QStringLiteral("投标1.bsj|投标3.bsj"),
                QStringLiteral("投标4.bsj|投标5.bsj")};

    QTest::newRow("分析 of 横向对比结果")
        << QStringLiteral("SELECT 分析, count(*) FROM 横向对比结果 GROUP BY 分析 ORDER BY 分析")
        << Rows{QStringLiteral("2|5"), QStringLiteral("3|1"), QStringLiteral("5|1")};
}

void TestCrossAnalyses::plantedFindings() {
    QFETCH(QString, sql);
    QFETCH(Rows, rows);
    QCOMPARE(readRows(m_planted, sql), rows);
}

void TestCrossAnalyses::plantedCounts_data() {
    QTest::addColumn<double>("deviation");
    QTest::addColumn<int>("identical");
    QTest::addColumn<Counts>("counts");
    QTest::newRow("default thresholds") << 30.0 << 30 << Counts{4, 5, 1, 2, 1};
    // 投标1 and 投标3 share exactly 25 % (a share that reaches the threshold is a finding).
    QTest::newRow("share of 25 %") << 30.0 << 25 << Counts{4, 5, 1, 3, 1};
    // At 29.99 the exact 30.00 % of 投标5 K10 is a finding too.
    QTest::newRow("deviation beyond 29.99 %") << 29.99 << 30 << Counts{4, 5, 2, 2, 1};
    QTest::newRow("deviation beyond 100 %") << 100.0 << 30 << Counts{4, 5, 0, 2, 1};
}

void TestCrossAnalyses::plantedCounts() {
    QFETCH(double, deviation);
    QFETCH(int, identical);
    QFETCH(Counts, counts);
    const QString path = analysed(plantedTender(), QStringLiteral("counts.mdb"),
                                  AnalysisThresholds{deviation, identical, {}});
    QVERIFY(!path.isEmpty());
    QCOMPARE(catalogueCounts(path), counts);
}

void TestCrossAnalyses::honestTenderFindsNothing() {
    const QString path = analysed(honestTender(), QStringLiteral("honest.mdb"));
    QVERIFY(!path.isEmpty());
    QCOMPARE(catalogueCounts(path), Counts{});
    QCOMPARE(readRows(path, QStringLiteral("SELECT count(*) FROM 计算检查查询")),
             Rows{QStringLiteral("0")});
    QCOMPARE(readRows(path, QStringLiteral("SELECT count(*) FROM 横向对比查询")),
             Rows{QStringLiteral("0")});
    // Every pair is listed, without identical prices.
    QCOMPARE(readRows(path, QStringLiteral("SELECT count(*), sum(共同项数), sum(相同单价项数), "
                                           "max(检查结果) FROM 雷同分析查询")),
             Rows{QStringLiteral("6|96|0|")});
}

void TestCrossAnalyses::twoBidsHaveNoMajority() {
    const QString path = analysed(twoBids(), QStringLiteral("two.mdb"));
    QVERIFY(!path.isEmpty());
    QCOMPARE(catalogueCounts(path), (Counts{1, 0, 0, 1, 0}));
    QCOMPARE(readRows(path, QStringLiteral("SELECT count(*) FROM 横向对比查询")),
             Rows{QStringLiteral("0")});
    QCOMPARE(readRows(path, QStringLiteral("SELECT 项目编码, 差额 FROM 计算检查查询")),
             Rows{QStringLiteral("010103001001|1")});
    QCOMPARE(readRows(path, QStringLiteral("SELECT 投标文件一, 投标文件二, 共同项数, 相同单价项数, "
                                           "相同单价比例, 相同错误数, 检查结果, 相同错误 FROM "
                                           "雷同分析查询")),
             Rows{QStringLiteral("投标1.bsj|投标2.bsj|2|1|50|0|报价雷同|")});
}

// Prices and texts as the reviewer reads them: a price written 372.245 is 372.25 to the cent
// however its rows are weighted, and a name or unit typed with stray blanks is the same text.
void TestCrossAnalyses::halfCentsAndBlanks() {
    Tender t;
    for (int b = 1; b <= 3; ++b) {
        t.bids << bidName(b);
        t.unitProjects << UnitProject{bidName(b), Unit};
    }
    t.items << row(1, K1, 187.561, 372.245);
    t.items << row(2, K1, 187.561, 372.25);
    Row blanks = row(3, K1, 187.561, 380);
    blanks.name = QStringLiteral(" 挖土方\u3000");
    blanks.measureUnit = QStringLiteral("m3 ");
    t.items << blanks;
    const QString path = analysed(t, QStringLiteral("blanks.mdb"));
    QVERIFY(!path.isEmpty());
    QCOMPARE(readRows(path, QStringLiteral("SELECT count(*) FROM 横向对比查询")),
             Rows{QStringLiteral("0")});
    QCOMPARE(readRows(path, QStringLiteral("SELECT 投标文件一, 投标文件二, 相同单价项数 FROM "
                                           "雷同分析查询 WHERE 相同单价项数 > 0")),
             Rows{QStringLiteral("投标1.bsj|投标2.bsj|1")});
}

void TestCrossAnalyses::sharedMistakesNamed_data() {
    QTest::addColumn<int>("shared");
    QTest::addColumn<QString>("more");
    QTest::newRow("ten: all named") << 10 << QString();
    QTest::newRow("eleven: ten named and the count") << 11 << QStringLiteral(" 等11处");
}

// Two bids with the same 计算错误 (合价 off by 1) at every code: the pair's 相同错误 names the
// first ten shared mistakes by unit project, code and label, in code order, and counts the rest.
void TestCrossAnalyses::sharedMistakesNamed() {
    QFETCH(int, shared);
    QFETCH(QString, more);
    Tender t;
    t.bids << bidName(1) << bidName(2);
    t.unitProjects << UnitProject{bidName(1), Unit} << UnitProject{bidName(2), Unit};
    QStringList named;
    for (int k = 1; k <= shared; ++k) {
        const QString code = QStringLiteral("0101010010%1").arg(k, 2, 10, QChar(u'0'));
        for (int b = 1; b <= 2; ++b)
            t.items << Row{bidName(b),           Unit, code, QStringLiteral("挖土方"),
                           QStringLiteral("m3"), 10,   10,   101.0};
        if (k <= 10)
            named << Unit + u' ' + code + u' ' + CheckNames::LabelArithmetic;
    }
    const QString path = analysed(t, QStringLiteral("shared.mdb"));
    QVERIFY(!path.isEmpty());
    QCOMPARE(
        readRows(path, QStringLiteral("SELECT 相同错误数, 检查结果, 相同错误 FROM 雷同分析查询")),
        Rows{QString::number(shared) + u'|' + CheckNames::LabelIdenticalPrices + u'|' +
             named.join(QStringLiteral("；")) + more});
}

// Four bids price three main materials: bids 1 and 2 give two of them the same odd price (one
// written in two unit projects, the other with blanks around its name), every bid gives the
// third the same price. Only the pair of bids 1 and 2 shares anomalies: the two materials,
// named in 相同错误 and counted in 说明; the price every bid gives counts for no pair.
void TestCrossAnalyses::sharedMaterialPricesNamed() {
    Tender t;
    const QString second = QStringLiteral("安装");
    for (int b = 1; b <= 4; ++b) {
        t.bids << bidName(b);
        t.unitProjects << UnitProject{bidName(b), Unit};
    }
    const auto material = [&t](int b, const QString& unit, const char* name, const char* measure,
                               double price) {
        t.materials << Material{bidName(b), unit, QString::fromUtf8(name),
                                QString::fromUtf8(measure), price};
    };
    for (int b = 1; b <= 4; ++b) {
        material(b, Unit, "钢筋 HRB400", "t", b <= 2 ? 4025.57 : 4000 + 31.17 * b);
        material(b, Unit, b == 2 ? " 电力电缆 " : "电力电缆", "m", b <= 2 ? 97.93 : 90 + 1.11 * b);
        material(b, Unit, "商品混凝土 C30", "m3", 470.45);
    }
    material(1, second, "钢筋 HRB400", "t", 4025.57);
    const QString path = analysed(t, QStringLiteral("materials.mdb"));
    QVERIFY(!path.isEmpty());
    QCOMPARE(readRows(path, QStringLiteral("SELECT 投标文件一, 投标文件二, 相同错误数, 检查结果, "
                                           "相同错误, 相同异常数, 说明 FROM 雷同分析结果 "
                                           "WHERE 相同异常数 > 0")),
             Rows{bidName(1) + u'|' + bidName(2) + u"|0|" + CheckNames::LabelIdenticalPrices +
                  QStringLiteral("|主材 钢筋 HRB400（t） 单价相同；主材 电力电缆（m） 单价相同|2|"
                                 "相同异常2处（含主材同价2种）")});
}

// Two BidFiles of one name make one bid whose rows of a key come back after another bid's:
// they are still one bid's rows (10 = 3 + 7, the majority's quantity).
void TestCrossAnalyses::aBidsRowsAfterAnotherBids() {
    Tender t;
    for (int b = 1; b <= 4; ++b) {
        t.bids << bidName(b);
        t.unitProjects << UnitProject{bidName(b), Unit};
    }
    t.items << row(3, K1, 10, 12) << row(4, K1, 10, 13) << row(2, K1, 3, 11) << row(1, K1, 10, 14)
            << row(2, K1, 7, 11);
    const QString path = analysed(t, QStringLiteral("split.mdb"));
    QVERIFY(!path.isEmpty());
    QCOMPARE(readRows(path, QStringLiteral("SELECT count(*) FROM 横向对比查询")),
             Rows{QStringLiteral("0")});
}

void TestCrossAnalyses::catalogueNamesTheAnalyses() {
    const Rows rows = readRows(m_planted, QStringLiteral("SELECT ID, 检查项目, 报表位置, 错误数量 "
                                                         "FROM 目录表查询 WHERE ID >= 14"));
    QCOMPARE(rows, (Rows{QStringLiteral("14|计算错误|计算检查|4"),
                         QStringLiteral("15|与多数投标人不同|横向对比|5"),
                         QStringLiteral("16|单价偏离均价|横向对比|1"),
                         QStringLiteral("17|报价雷同|雷同分析|2"),
                         QStringLiteral("18|规费费率与多数不同|横向对比|1")}));
    for (int k = 0; k < 5; ++k)
        QVERIFY(rows[k].contains(CheckNames::AnalysisNames[k]));
}

void TestCrossAnalyses::aSecondRunReplacesTheFindings() {
    const QString path = analysed(plantedTender(), QStringLiteral("twice.mdb"));
    QVERIFY(!path.isEmpty());
    const Rows first = snapshot(path);
    SilentProgress progress;
    const CrossAnalysisResult again = RunCrossAnalyses(path, AnalysisThresholds{}, progress);
    QCOMPARE(again.outcome.status(), Outcome::Status::Finished);
    QCOMPARE(again.counts, (Counts{4, 5, 1, 2, 1}));
    QCOMPARE(snapshot(path), first);
}

// A stop at any look at the progress leaves the result tables and the catalogue as they
// were (here: with a row of an earlier run in each table).
void TestCrossAnalyses::stopLeavesTheDatabaseUnchanged() {
    const QString base = write(plantedTender(), m_dir.path(), QStringLiteral("stop-base.mdb"));
    QVERIFY(!base.isEmpty());
    {
        Connection connection;
        QVERIFY(connection.open(base));
        for (const char* sql :
             {"INSERT INTO 计算检查结果 (投标文件, 检查结果) VALUES ('旧', '旧')",
              "INSERT INTO 横向对比结果 (投标文件, 检查结果) VALUES ('旧', '旧')",
              "INSERT INTO 雷同分析结果 (投标文件一, 检查结果) VALUES ('旧', '旧')",
              "UPDATE 目录表 SET 错误数量 = 99 WHERE ID BETWEEN 14 AND 18"})
            QVERIFY(connection.execute(QString::fromUtf8(sql)));
    }
    const Rows before = snapshot(base);

    ScriptedProgress counting;
    const QString whole = m_dir.filePath(QStringLiteral("stop-whole.mdb"));
    QFile::remove(whole);
    QVERIFY(QFile::copy(base, whole));
    QCOMPARE(RunCrossAnalyses(whole, AnalysisThresholds{}, counting).outcome.status(),
             Outcome::Status::Finished);
    QVERIFY(counting.pumps() >= 3);

    for (qint64 k = 1; k <= counting.pumps(); ++k) {
        const QString path = m_dir.filePath(QStringLiteral("stop.mdb"));
        QFile::remove(path);
        QVERIFY(QFile::copy(base, path));
        ScriptedProgress progress;
        progress.stopAtPump(k);
        const CrossAnalysisResult result = RunCrossAnalyses(path, AnalysisThresholds{}, progress);
        QCOMPARE(result.outcome.status(), Outcome::Status::Stopped);
        QCOMPARE(result.counts, Counts{});
        QCOMPARE(snapshot(path), before);
    }
}

void TestCrossAnalyses::failureLeavesTheDatabaseUnchanged() {
    const QString path = write(plantedTender(), m_dir.path(), QStringLiteral("failure.mdb"));
    QVERIFY(!path.isEmpty());
    {
        Connection connection;
        QVERIFY(connection.open(path));
        QVERIFY(connection.execute(QStringLiteral("DROP TABLE 雷同分析结果")));
    }
    const Rows before = snapshot(path);
    SilentProgress progress;
    const CrossAnalysisResult result = RunCrossAnalyses(path, AnalysisThresholds{}, progress);
    QCOMPARE(result.outcome.status(), Outcome::Status::Failed);
    QVERIFY(result.outcome.reason().text.contains(CheckNames::IdenticalPricesTable));
    QCOMPARE(snapshot(path), before);

    const CrossAnalysisResult missing = RunCrossAnalyses(m_dir.filePath(QStringLiteral("none.mdb")),
                                                         AnalysisThresholds{}, progress);
    QCOMPARE(missing.outcome.status(), Outcome::Status::Failed);
    QVERIFY(!missing.outcome.reason().text.isEmpty());
}

void TestCrossAnalyses::deviationRounding_data() {
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("mean");
    QTest::addColumn<double>("deviation");
    QTest::newRow("exactly 30") << 130.0 << 100.0 << 30.0;
    QTest::newRow("exactly -30") << 70.0 << 100.0 << -30.0;
    QTest::newRow("rounded down") << 130.004 << 100.0 << 30.0;
    QTest::newRow("rounded up") << 130.005001 << 100.0 << 30.01;
    QTest::newRow("a third") << 4.0 << 3.0 << 33.33;
}

void TestCrossAnalyses::deviationRounding() {
    QFETCH(double, price);
    QFETCH(double, mean);
    QFETCH(double, deviation);
    QCOMPARE(DeviationPercent(price, mean), deviation);
}

void TestCrossAnalyses::sameRate_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("trailing zero") << QStringLiteral("3.9") << QStringLiteral("3.90") << true;
    QTest::newRow("more zeros") << QStringLiteral("4.5000") << QStringLiteral("4.5") << true;
    QTest::newRow("other number") << QStringLiteral("3.9") << QStringLiteral("3.5") << false;
    QTest::newRow("texts") << QStringLiteral("3.9%") << QStringLiteral("3.9%") << true;
    QTest::newRow("text and number") << QStringLiteral("3.9%") << QStringLiteral("3.9") << false;
    QTest::newRow("empty") << QStringLiteral("") << QStringLiteral("") << true;
    QTest::newRow("empty and number") << QStringLiteral("") << QStringLiteral("0") << false;
}

void TestCrossAnalyses::sameRate() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    QCOMPARE(SameRate(a.toStdString(), b.toStdString()), same);
}

void TestCrossAnalyses::sameQuantity() {
    QVERIFY(SameQuantity(50, 50.00001));
    QVERIFY(SameQuantity(0, 0));
    QVERIFY(!SameQuantity(50, 50.0001));
    QVERIFY(!SameQuantity(0, 1e-12));
}

QTEST_GUILESS_MAIN(TestCrossAnalyses)
#include "tst_crossanalyses.moc"
