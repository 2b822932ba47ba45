// The charts drawn from report grids as shown: one bar per bid in rank order, the heat map's
// flagged pairs outlined in a stable order, and the files a chart is saved as.

#include "reportbook.h"
#include "reportcharts.h"
#include "reportlayout.h"
#include "testfolder.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTest>

namespace {

// Names the grid's columns from the first on.
void nameFields(ReportGrid& grid, const QStringList& fields) {
    // Grid columns count from 1, so the field at index c of the list names column c + 1.
    for (int c = 0; c < fields.size(); ++c)
        grid.setFieldName(c + 1, fields[c]);
}

// A 总价表 of the given totals (ranked by amount) with the three summary rows below.
void fillTotals(ReportBook& book, const QList<double>& totals) {
    // Callers run BuildReportTabs first, so that the 总价表 tab exists before it is filled.
    ReportGrid& grid = *book.find(QStringLiteral("总价表"));
    nameFields(
        grid, {QStringLiteral("投标文件"), QStringLiteral("含税总计"), QStringLiteral("报价排名")});
    grid.column(2).kind = ReportGrid::Kind::Number;
    grid.column(3).kind = ReportGrid::Kind::Number;
    // Each rank is the position in a sorted copy: totals {300, 100, 200} sort to {100, 200, 300}
    // and get ranks 3, 1 and 2. Equal totals share the first matching rank.
    QList<double> sorted = totals;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < totals.size(); ++i) {
        const int row = grid.appendRows(1);
        grid.setText(row, 1, QStringLiteral("D:\\标书\\投标%1.bsj").arg(i + 1));
        grid.setNumber(row, 2, totals[i]);
        grid.setNumber(row, 3, sorted.indexOf(totals[i]) + 1);
    }
    // The three summary rows follow the bids, each holding the lowest total, so a chart that
    // counted them as bids would show extra bars.
    for (const QString& label :
         {QStringLiteral("最低报价"), QStringLiteral("最高报价"), QStringLiteral("平均报价")}) {
        const int row = grid.appendRows(1);
        grid.setText(row, 1, label);
        // Needs at least one total, since first() is taken from the sorted list; every caller
        // passes one or more.
        grid.setNumber(row, 2, sorted.first());
    }
}

// One row of 雷同分析: two bid numbers, the share of identical unit prices, and whether 检查结果 says
// 报价雷同.
struct Pair {
    int a, b;
    double share;
    bool flagged;
};

void fillPairs(ReportBook& book, const QList<Pair>& pairs) {
    ReportGrid& grid = *book.find(QStringLiteral("雷同分析"));
    nameFields(grid, {QStringLiteral("投标文件一"), QStringLiteral("投标文件二"),
                      QStringLiteral("相同单价比例"), QStringLiteral("检查结果")});
    grid.column(3).kind = ReportGrid::Kind::Number;
    grid.column(4).kind = ReportGrid::Kind::Text;
    for (const Pair& pair : pairs) {
        const int row = grid.appendRows(1);
        grid.setText(row, 1, QStringLiteral("投标%1.bsj").arg(pair.a));
        grid.setText(row, 2, QStringLiteral("投标%1.bsj").arg(pair.b));
        grid.setNumber(row, 3, pair.share);
        // An unflagged pair leaves 检查结果 empty, so only the text 报价雷同 marks a pair as flagged.
        if (pair.flagged)
            grid.setText(row, 4, QStringLiteral("报价雷同"));
    }
}

// Paints the chart on a white image; the geometry and the image.
std::pair<ChartGeometry, QImage> painted(const Chart& chart) {
    // A white 960×540 canvas; the returned geometry tells the tests where to sample pixels for
    // bars and outlines.
    QImage image(960, 540, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const ChartGeometry geometry = ReportCharts::paintChart(painter, QRectF(0, 0, 960, 540), chart);
    // Ends painting so that everything drawn is in the image before it is returned.
    painter.end();
    return {geometry, image};
}

} // namespace

class TestReportCharts : public QObject {
    Q_OBJECT
private slots:
    void totalsHaveOneBarPerBid_data();
    void totalsHaveOneBarPerBid();
    void heatMapOutlinesTheFlaggedPairs_data();
    void heatMapOutlinesTheFlaggedPairs();
    void totalsShowTheControlPrice_data();
    void totalsShowTheControlPrice();
    void unitProjectsShowTheControlPrice();
    void itemPricesAreDotsWithTheMean();
    void unitPriceFindingsCountEveryBid();
    void savesPngAndSvg_data();
    void savesPngAndSvg();
};

void TestReportCharts::totalsHaveOneBarPerBid_data() {
    QTest::addColumn<QList<double>>("totals");
    QTest::addColumn<bool>("reference");
    QTest::newRow("three") << QList<double>{5569483.63, 5455565.82, 5541732.78} << false;
    QTest::newRow("one") << QList<double>{1000.0} << false;
    // Twenty totals rising from 1e7 in steps of 12345.67, up to 10234567.73, all below the 1.05e7
    // reference.
    QTest::newRow("twenty with control price") << [] {
        QList<double> t;
        for (int i = 0; i < 20; ++i)
            t << 1e7 + i * 12345.67;
        return t;
    }() << true;
}

void TestReportCharts::totalsHaveOneBarPerBid() {
    QFETCH(QList<double>, totals);
    QFETCH(bool, reference);
    ReportBook book;
    BuildReportTabs(book);
    fillTotals(book, totals);
    const std::optional<ReportCharts::Reference> control =
        reference ? std::optional(ReportCharts::Reference{1.05e7, {}, {}}) : std::nullopt;
    const Chart chart = ReportCharts::totals(book, control);
    QCOMPARE(chart.categories.size(), totals.size());
    // Ranked from the lowest, the summary rows left out.
    QList<double> sorted = totals;
    std::sort(sorted.begin(), sorted.end());
    // The single series holds the totals ranked from the lowest; its length also proves the three
    // summary rows were left out.
    QCOMPARE(QList<double>(chart.values[0].begin(), chart.values[0].end()), sorted);
    // One line without a reference, plus a control-price line with one; bar notes appear only when
    // there is a reference, one per bar.
    QCOMPARE(chart.lines.size(), reference ? 2u : 1u);
    QCOMPARE(chart.barNotes.size(), reference ? totals.size() : 0);
    const auto [geometry, image] = painted(chart);
    QCOMPARE(geometry.bars.size(), size_t(totals.size()));
    for (size_t i = 0; i < geometry.bars.size(); ++i) {
        const QRectF& bar = geometry.bars[i];
        QVERIFY(image.rect().contains(bar.center().toPoint()));
        // The centre of each bar must show the bar colour, so no note or line is drawn over its
        // middle.
        QCOMPARE(image.pixelColor(bar.center().toPoint()), QColor(0x3a, 0x6e, 0xa5));
        // Screen y grows downward, so a top no lower than the previous bar's top means a bar at
        // least as tall.
        if (i > 0) // higher totals stand higher, left to right
            QVERIFY(bar.top() <= geometry.bars[i - 1].top());
    }
}

void TestReportCharts::heatMapOutlinesTheFlaggedPairs_data() {
    QTest::addColumn<QList<Pair>>("pairs");
    QTest::addColumn<int>("flagged");
    // Only the pair 2–3 is flagged, and it comes first, so the rows are not already in the order
    // of the names.
    QTest::newRow("one of three") << QList<Pair>{{2, 3, 50, true},
                                                 {1, 2, 0, false},
                                                 {1, 3, 0, false}}
                                  << 1;
    QTest::newRow("rows in another order")
        << QList<Pair>{{1, 3, 0, false}, {2, 3, 50, true}, {1, 2, 40, true}} << 2;
    QTest::newRow("none") << QList<Pair>{{1, 2, 10, false}} << 0;
}

void TestReportCharts::heatMapOutlinesTheFlaggedPairs() {
    QFETCH(QList<Pair>, pairs);
    QFETCH(int, flagged);
    ReportBook book;
    BuildReportTabs(book);
    fillPairs(book, pairs);
    const Chart chart = ReportCharts::identicalPriceMap(book);
    // Bidders sorted by name whatever the order of the rows.
    QStringList names = chart.names;
    std::sort(names.begin(), names.end());
    QCOMPARE(chart.names, names);
    // flagged holds index pairs into names, lower index first, which the lookup below rebuilds
    // with min and max.
    QCOMPARE(int(chart.flagged.size()), flagged);
    for (const Pair& pair : pairs) {
        const int i = chart.names.indexOf(QStringLiteral("投标%1").arg(pair.a));
        const int j = chart.names.indexOf(QStringLiteral("投标%1").arg(pair.b));
        // The matrix is symmetric: both cells of a pair hold its share.
        QCOMPARE(chart.cells[i][j], pair.share);
        QCOMPARE(chart.cells[j][i], pair.share);
        const bool outlined =
            std::find(chart.flagged.begin(), chart.flagged.end(),
                      std::pair{std::min(i, j), std::max(i, j)}) != chart.flagged.end();
        QCOMPARE(outlined, pair.flagged);
    }
    const auto [geometry, image] = painted(chart);
    // A flagged pair is outlined on both sides of the diagonal, giving two rectangles for each
    // pair.
    QCOMPARE(int(geometry.outlined.size()), 2 * flagged); // both halves of the square
    for (const QRectF& cell : geometry.outlined) {
        // The outline's red on the cell's edge, inside its 1.5-pixel inset.
        const QPoint edge(qRound(cell.center().x()), qRound(cell.top() + 2));
        const QColor colour = image.pixelColor(edge);
        QVERIFY2(colour.red() > 180 && colour.green() < 60 && colour.blue() < 60,
                 qPrintable(colour.name()));
    }
}

// A check against a reference adds 报价浮动率 to 总价表 and the row 招标控制价; without them a
// given reference's total is the control price and the rate is worked out the same way.
void TestReportCharts::totalsShowTheControlPrice_data() {
    QTest::addColumn<bool>("inTheTable");
    QTest::addColumn<QStringList>("notes"); // ranked from the lowest total
    // Ranked from the lowest: 5478170.29, 5569483.63, 6314106.78. With the control price
    // 5921161.57, (control − total) / control gives 7.48%, 5.94% and −6.64%. Both rows expect the
    // same notes, whether the rates come from the table or are worked out.
    QTest::newRow("rates of 总价表")
        << true
        << QStringList{QStringLiteral("浮动率 7.48%"), QStringLiteral("浮动率 5.94%"),
                       QStringLiteral("浮动率 -6.64%")};
    QTest::newRow("rates of a reference")
        << false
        << QStringList{QStringLiteral("浮动率 7.48%"), QStringLiteral("浮动率 5.94%"),
                       QStringLiteral("浮动率 -6.64%")};
}

void TestReportCharts::totalsShowTheControlPrice() {
    QFETCH(bool, inTheTable);
    QFETCH(QStringList, notes);
    const double control = 5921161.57;
    ReportBook book;
    BuildReportTabs(book);
    fillTotals(book, {5569483.63, 6314106.78, 5478170.29});
    std::optional<ReportCharts::Reference> reference;
    if (inTheTable) {
        ReportGrid& grid = *book.find(QStringLiteral("总价表"));
        grid.setFieldName(4, QStringLiteral("报价浮动率"));
        grid.column(4).kind = ReportGrid::Kind::Number;
        // Rates are given in table order (5569483.63, 6314106.78, 5478170.29), so the chart must
        // reorder them by rank.
        for (const auto& [row, rate] :
             {std::pair{0, 5.94}, std::pair{1, -6.64}, std::pair{2, 7.48}})
            grid.setNumber(ReportGrid::FirstDataRow + row, 4, rate);
        // The 招标控制价 row comes after the three summary rows; controlTotal has to find it by its
        // label.
        const int row = grid.appendRows(1);
        grid.setText(row, 1, QStringLiteral("招标控制价"));
        grid.setNumber(row, 2, control);
    } else {
        reference = ReportCharts::Reference{control, QStringLiteral("控制价.bsj"), {}};
    }
    // The control price is found whether it comes from the table or from the given reference.
    QCOMPARE(ReportCharts::controlTotal(book, reference), std::optional(control));
    const Chart chart = ReportCharts::totals(book, reference);
    QCOMPARE(chart.categories.size(), 3);
    QCOMPARE(chart.barNotes, notes);
    QCOMPARE(chart.lines.size(), 2u);
    QCOMPARE(chart.lines[1].label, QStringLiteral("控制价"));
    QCOMPARE(chart.lines[1].value, control);
    const auto [geometry, image] = painted(chart);
    QCOMPARE(geometry.lines.size(), 2u);
    // The control-price line is drawn above the two lower bars, in its red, dashed.
    const int y = qRound(geometry.lines[1]);
    QVERIFY(y < geometry.bars[1].top() && y > geometry.bars[2].top());
    // Counts red pixels over three rows around the line; the line is dashed, so only more than 100
    // of the 2880 samples are required.
    int red = 0;
    for (int x = 0; x < image.width(); ++x)
        for (const int dy : {-1, 0, 1}) {
            const QColor colour = image.pixelColor(x, y + dy);
            red += colour.red() > 150 && colour.green() < 90 && colour.blue() < 90;
        }
    QVERIFY2(red > 100, qPrintable(QString::number(red)));
}

// The reference's unit projects are the first series, matched to the bids' names for them
// however wide their characters; a unit project the reference lacks has no bar of it.
void TestReportCharts::unitProjectsShowTheControlPrice() {
    ReportBook book;
    BuildReportTabs(book);
    ReportGrid& grid = *book.find(QStringLiteral("总价明细表"));
    // Bid 1 has two unit projects and bid 2 has one, so 室外工程 has no bar for bid 2.
    nameFields(
        grid, {QStringLiteral("文件名称"), QStringLiteral("专业工程"), QStringLiteral("含税总计")});
    grid.column(3).kind = ReportGrid::Kind::Number;
    for (const auto& [bid, unit, total] :
         {std::tuple{"投标1.bsj", "1号楼", 100.0}, std::tuple{"投标1.bsj", "室外工程", 50.0},
          std::tuple{"投标2.bsj", "1号楼", 120.0}}) {
        const int row = grid.appendRows(1);
        grid.setText(row, 1, QString::fromUtf8(bid));
        grid.setText(row, 2, QString::fromUtf8(unit));
        grid.setNumber(row, 3, total);
    }
    // The unit name has a leading space and a full-width digit, yet it must still match 1号楼; it
    // lacks 室外工程, which therefore gets NaN in the first series.
    const ReportCharts::Reference reference{
        110, QStringLiteral("控制价.bsj"), {{QStringLiteral(" １号楼"), 110.0}}};
    const Chart chart = ReportCharts::unitProjectTotals(book, reference);
    QCOMPARE(chart.series, (QStringList{QStringLiteral("招标控制价"), QStringLiteral("投标1"),
                                        QStringLiteral("投标2")}));
    QCOMPARE(chart.referenceSeries, 0);
    QCOMPARE(chart.values[0][0], 110.0);
    QVERIFY(std::isnan(chart.values[0][1]));
    const auto [geometry, image] = painted(chart);
    // Bid 1's two bars, bid 2's one bar and the control price's bar for 1号楼; the NaN value gets no
    // bar.
    QCOMPARE(geometry.bars.size(), 4u); // three bids' bars and one of the control price
    const QColor colour = image.pixelColor(geometry.bars[0].center().toPoint());
    QVERIFY2(colour.red() > 150 && colour.green() < 60, qPrintable(colour.name()));
    // Without a reference, only the two bids' series remain.
    QCOMPARE(ReportCharts::unitProjectTotals(book).series.size(), 2);
}

void TestReportCharts::itemPricesAreDotsWithTheMean() {
    // Three prices and a given value of 120.0: the first line is their mean, 339.18 / 3 = 113.06,
    // and the second is the given value.
    const Chart chart = ReportCharts::itemPrices(QStringLiteral("吊顶天棚"),
                                                 {{QStringLiteral("投标1.bsj"), 135.5},
                                                  {QStringLiteral("投标2.bsj"), 100.0},
                                                  {QStringLiteral("投标3.bsj"), 103.68}},
                                                 120.0);
    QCOMPARE(chart.categories, (QStringList{QStringLiteral("投标1"), QStringLiteral("投标2"),
                                            QStringLiteral("投标3")}));
    QCOMPARE(chart.lines.size(), 2u);
    QCOMPARE(chart.lines[0].value, (135.5 + 100.0 + 103.68) / 3);
    QCOMPARE(chart.lines[1].value, 120.0);
    const auto [geometry, image] = painted(chart);
    QCOMPARE(geometry.bars.size(), 3u);
    // The dearest dot stands highest.
    QVERIFY(geometry.bars[0].top() < geometry.bars[1].top());
    QVERIFY(geometry.bars[2].top() < geometry.bars[1].top());
}

// One bar per bid of 总价表, also for a bid without rows in 综合单价检查, sorted by name; the
// summary rows of 总价表 are no bids.
void TestReportCharts::unitPriceFindingsCountEveryBid() {
    ReportBook book;
    BuildReportTabs(book);
    fillTotals(book, {300, 100, 200});
    ReportGrid& totals = *book.find(QStringLiteral("总价表"));
    for (int i = 0; i < 3; ++i)
        totals.setText(ReportGrid::FirstDataRow + i, 1, QStringLiteral("投标%1.bsj").arg(3 - i));
    ReportGrid& rows = *book.find(QStringLiteral("综合单价检查"));
    rows.setFieldName(1, QStringLiteral("文件名称"));
    // Each entry gives the bid before a backslash, which yields the counts 1, 0 and 2 for 投标1, 投标2
    // and 投标3; 投标2 has no rows but still gets a bar.
    for (const char* file : {"投标3.bsj\\建筑", "投标1.bsj\\建筑", "投标3.bsj\\安装"})
        rows.setText(rows.appendRows(1), 1, QString::fromUtf8(file));
    const Chart chart = ReportCharts::unitPriceFindings(book);
    QCOMPARE(chart.categories, (QStringList{QStringLiteral("投标1"), QStringLiteral("投标2"),
                                            QStringLiteral("投标3")}));
    QCOMPARE(chart.values[0], (std::vector<double>{1, 0, 2}));
    QCOMPARE(painted(chart).first.bars.size(), 3u);
}

void TestReportCharts::savesPngAndSvg_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("start");
    QTest::newRow("png") << QStringLiteral("总价.png") << QByteArray("\x89PNG");
    QTest::newRow("svg") << QStringLiteral("总价.svg") << QByteArray("<?xml");
}

void TestReportCharts::savesPngAndSvg() {
    QFETCH(QString, name);
    QFETCH(QByteArray, start);
    ReportBook book;
    BuildReportTabs(book);
    fillTotals(book, {3.0, 1.0, 2.0});
    TestFolder folder;
    const QString path = folder.path() + u'/' + name;
    // save returns an empty string on success and the reason on failure.
    QCOMPARE(ReportCharts::save(ReportCharts::totals(book), path), QString());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    QVERIFY(content.startsWith(start));
    // The PNG is saved at 1920×1080, whatever the 960×540 canvas used by painted elsewhere.
    if (name.endsWith(QStringLiteral(".svg")))
        QVERIFY(content.contains("<svg"));
    else
        QCOMPARE(QImage::fromData(content).size(), QSize(1920, 1080));
    // A folder that does not exist: the reason, and no file.
    QVERIFY(!ReportCharts::save(ReportCharts::totals(book),
                                folder.path() + QStringLiteral("/无/") + name)
                 .isEmpty());
}

QTEST_MAIN(TestReportCharts)
#include "tst_reportcharts.moc"
