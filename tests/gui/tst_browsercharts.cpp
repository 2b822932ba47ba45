// The report browser's charts and review report: the tab 图表 after a load following the
// tolerance, the chart of a selected row, a chart saved as PNG or SVG, and the action 报告
// writing the review report read back by pdftotext.

#include "appstate.h"
#include "chartstab.h"
#include "chartview.h"
#include "connection.h"
#include "reportbook.h"
#include "reportbrowser.h"
#include "reportgrid.h"
#include "reportgridview.h"
#include "sampledatabase.h"
#include "scriptedfiledialogs.h"
#include "scriptedprompter.h"
#include "testfolder.h"

#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>

#include <memory>

namespace {

// A browser over a temporary program folder with scripted prompts and dialogs, showing the
// sample check database of two bids read with the tolerance.
struct Fixture {
    // With a reference, the database gets the tables a check against a control price keeps it
    // in: its role, its unit projects' totals and its bill items' prices.
    explicit Fixture(float tolerance, bool reference = false) {
        state.programFolder = folder.programFolder();
        state.settings.priceTolerance = tolerance;
        browser = std::make_unique<ReportBrowser>(state, prompter, dialogs);
        browser->show();
        database = SampleDatabase::create(state.programFolder.databaseFolder());
        if (reference) {
            Connection connection;
            loaded = connection.open(database) &&
                     connection.executeScript(QStringLiteral(
                         "CREATE TABLE 文件角色 (文件名称 TEXT, 角色 TEXT);"
                         "INSERT INTO 文件角色 VALUES ('A.bsj', '投标文件'), ('B.bsj', '投标文件'),"
                         " ('控制价.bsj', '招标控制价');"
                         "CREATE TABLE 控制价_总价汇总表 (专业工程 TEXT, 含税总计 REAL);"
                         "INSERT INTO 控制价_总价汇总表 VALUES ('土建', 2000);"
                         "CREATE TABLE 控制价_清单计价表 (项目编码 TEXT, 单价 REAL, 文件名称 TEXT);"
                         "INSERT INTO 控制价_清单计价表 VALUES ('010101001001', 28.62, "
                         "'控制价.bsj\\土建');"));
            if (!loaded)
                return;
        }
        browser->openFile(database);
        loaded = QTest::qWaitFor([this] { return !browser->busy(); }, 30000);
    }

    // The tab of the reports with the caption.
    int tab(const QString& caption) const {
        for (int t = 0; t < browser->book().tabCount(); ++t)
            if (browser->book().caption(t) == caption)
                return t;
        return -1;
    }
    static int field(const ReportGrid& grid, const QString& name) {
        for (int c = 1; c < ReportGrid::ColumnCount; ++c)
            if (grid.fieldName(c) == name)
                return c;
        return 0;
    }

    // Selects the first row of 综合单价检查 with the bill item's code, as the reviewer clicks
    // it; false when there is none.
    bool selectItem(const QString& item) const {
        const int t = tab(QStringLiteral("综合单价检查"));
        ReportGridView* view = browser->gridView(t);
        const ReportGrid& grid = view->grid();
        const int code = field(grid, QStringLiteral("项目编码"));
        for (int r = ReportGrid::FirstDataRow; r < ReportGrid::FirstDataRow + grid.dataRowCount();
             ++r)
            if (grid.text(r, code) == item) {
                browser->tabs().setCurrentIndex(t);
                view->setCurrentIndex(view->model()->index(r - ReportGrid::FirstDataRow, 2));
                return true;
            }
        return false;
    }

    // The charts tab made current, as the reviewer clicks it.
    ChartsTab* showCharts() const {
        browser->tabs().setCurrentIndex(browser->tabs().count() - 1);
        return browser->chartsTab();
    }
    const Chart* chart(const QString& title) const {
        for (ChartView* view : browser->chartsTab()->views())
            if (view->chart().title == title)
                return &view->chart();
        return nullptr;
    }

    TestFolder folder;
    AppState state;
    ScriptedPrompter prompter;
    ScriptedFileDialogs dialogs;
    std::unique_ptr<ReportBrowser> browser;
    QString database;
    bool loaded = false;
};

const QString FindingsChart = QStringLiteral("综合单价检查 各投标人条数");

} // namespace

class TestBrowserCharts : public QObject {
    Q_OBJECT
private slots:
    void chartsTabFollowsTheTolerance_data();
    void chartsTabFollowsTheTolerance();
    void selectedRowChartHasOneDotPerBid();
    void chartsShowTheReferenceOfTheDatabase();
    void chartSavesPngAndSvg_data();
    void chartSavesPngAndSvg();
    void reportActionWritesTheReviewReport_data();
    void reportActionWritesTheReviewReport();
};

// After a load the last tab is 图表; its count of 综合单价检查 rows per bidder is the rows
// the tab shows after the tolerance narrowed them.
void TestBrowserCharts::chartsTabFollowsTheTolerance_data() {
    QTest::addColumn<float>("tolerance");
    QTest::addColumn<int>("rowsOfA");
    // A's 挖土方 at 25.5, 27 and 26 are reported without a tolerance, not within one of 2.
    QTest::newRow("no tolerance") << 0.0f << 7;
    QTest::newRow("tolerance 2") << 2.0f << 4;
}

void TestBrowserCharts::chartsTabFollowsTheTolerance() {
    QFETCH(float, tolerance);
    QFETCH(int, rowsOfA);
    Fixture f(tolerance);
    QVERIFY(f.loaded);
    QCOMPARE(f.browser->tabs().tabText(f.browser->tabs().count() - 1), ChartsTab::caption());
    ChartsTab* charts = f.showCharts();
    QVERIFY(charts);
    QVERIFY(!charts->selectedRowView());
    QStringList titles;
    for (ChartView* view : charts->views())
        titles << view->chart().title;
    QCOMPARE(titles, (QStringList{QStringLiteral("投标总价排名（含税总计，元）"),
                                  QStringLiteral("各单位工程投标总价对比（含税总计，元）"),
                                  FindingsChart}));
    // The count of A's rows is the tab's as shown.
    const Chart* findings = f.chart(FindingsChart);
    const ReportGrid& grid = f.browser->book().grid(f.tab(QStringLiteral("综合单价检查")));
    const int file = Fixture::field(grid, QStringLiteral("文件名称"));
    int shown = 0;
    for (int r = ReportGrid::FirstDataRow; r < ReportGrid::FirstDataRow + grid.dataRowCount(); ++r)
        shown += grid.text(r, file).startsWith(QStringLiteral("A.bsj"));
    QCOMPARE(shown, rowsOfA);
    QCOMPARE(findings->categories, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    QCOMPARE(findings->values[0][0], double(rowsOfA));
}

// A row selected in 综合单价检查 or 横向对比 puts its item's chart first in the tab: one dot per
// bid that prices the item, with the mean; a row naming no item draws none.
void TestBrowserCharts::selectedRowChartHasOneDotPerBid() {
    Fixture f(0);
    QVERIFY(f.loaded);
    QVERIFY(f.selectItem(QStringLiteral("010101001001")));
    ChartsTab* charts = f.showCharts();
    ChartView* selected = charts->selectedRowView();
    QVERIFY(selected);
    QCOMPARE(charts->views().front(), selected);
    const Chart& chart = selected->chart();
    QCOMPARE(chart.kind, Chart::Kind::Dots);
    QVERIFY(chart.title.contains(QStringLiteral("010101001001")));
    // A prices the item at 25.5 in 土建, B at 30.
    QCOMPARE(chart.categories, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    QCOMPARE(chart.values[0], (std::vector<double>{25.5, 30}));
    QCOMPARE(chart.lines.front().value, 27.75);
    selected->grab();
    QCOMPARE(selected->geometry().bars.size(), 2u);

    QCOMPARE(chart.lines.size(), 1u); // no control price without a reference

    // The tabs of the reports leave the selection of another book behind.
    f.browser->openFile(f.database);
    QVERIFY(QTest::qWaitFor([&f] { return !f.browser->busy(); }, 30000));
    QVERIFY(!f.showCharts()->selectedRowView());
}

// A database checked against a control price: the selected row's item has the control price's
// line, the unit projects its bars first, the totals its line.
void TestBrowserCharts::chartsShowTheReferenceOfTheDatabase() {
    Fixture f(0, true);
    QVERIFY(f.loaded);
    QVERIFY(f.selectItem(QStringLiteral("010101001001")));
    ChartView* selected = f.showCharts()->selectedRowView();
    QVERIFY(selected);
    QCOMPARE(selected->chart().lines.size(), 2u);
    QCOMPARE(selected->chart().lines[1].value, 28.62);
    const Chart* units = f.chart(QStringLiteral("各单位工程投标总价对比（含税总计，元）"));
    QVERIFY(units);
    QCOMPARE(units->series.value(0), QStringLiteral("招标控制价"));
    // 土建 has the control price, 安装 none.
    QCOMPARE(units->categories, (QStringList{QStringLiteral("土建"), QStringLiteral("安装")}));
    QCOMPARE(units->values[0][0], 2000.0);
    QVERIFY(std::isnan(units->values[0][1]));
    const Chart* totals = f.chart(QStringLiteral("投标总价排名（含税总计，元）"));
    QVERIFY(totals);
    QCOMPARE(totals->lines.back().value, 2000.0);
    QCOMPARE(totals->barNotes.size(), totals->categories.size());
}

void TestBrowserCharts::chartSavesPngAndSvg_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("start");
    QTest::newRow("png") << QStringLiteral("png") << QByteArray("\x89PNG");
    QTest::newRow("svg") << QStringLiteral("svg") << QByteArray("<?xml");
}

void TestBrowserCharts::chartSavesPngAndSvg() {
    QFETCH(QString, format);
    QFETCH(QByteArray, start);
    Fixture f(0);
    QVERIFY(f.loaded);
    ChartView* view = f.showCharts()->views().front();
    const QString path = f.folder.path() + QStringLiteral("/图表.") + format;
    f.dialogs.answerNext(path);
    QCOMPARE(view->saveAs(format), path);
    QCOMPARE(f.dialogs.requests().last().defaultSuffix, format);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().startsWith(start));
    QVERIFY(f.prompter.texts().isEmpty());

    // A folder that does not exist: told, nothing written.
    f.dialogs.answerNext(f.folder.path() + QStringLiteral("/无此文件夹/图表.") + format);
    QCOMPARE(view->saveAs(format), QString());
    QCOMPARE(f.prompter.texts().size(), 1);
    QVERIFY(f.prompter.texts().first().startsWith(QStringLiteral("图表没有保存：")));
}

// 报告 writes the PDF (and the ODT beside it when the name chosen ends in .odt) on a worker
// thread and names the file in the panel; the PDF holds every bid's total.
void TestBrowserCharts::reportActionWritesTheReviewReport_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("odt");
    QTest::newRow("pdf") << QStringLiteral("清标报告.pdf") << false;
    QTest::newRow("pdf and odt") << QStringLiteral("清标报告.odt") << true;
}

void TestBrowserCharts::reportActionWritesTheReviewReport() {
    QFETCH(QString, chosen);
    QFETCH(bool, odt);
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    Fixture f(0.5f);
    QVERIFY(f.loaded);
    f.dialogs.answerNext(f.folder.path() + u'/' + chosen);
    f.browser->toolbarItemClicked(5);
    QVERIFY(f.browser->busy());
    QVERIFY(QTest::qWaitFor([&f] { return !f.browser->busy(); }, 60000));
    QCOMPARE(f.dialogs.requests().last().title, QStringLiteral("保存清标报告"));
    QVERIFY2(f.prompter.texts().isEmpty(), qPrintable(f.prompter.texts().join(u'\n')));
    const QString pdf = f.folder.path() + QStringLiteral("/清标报告.pdf");
    const QString odtPath = f.folder.path() + QStringLiteral("/清标报告.odt");
    QVERIFY(QFile::exists(pdf));
    QCOMPARE(QFile::exists(odtPath), odt);
    auto* panel = f.browser->findChild<QWidget*>(QStringLiteral("分组框1"));
    QVERIFY(panel->isVisible());

    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished(60000));
    const QString extracted = QString::fromUtf8(text.readAllStandardOutput());
    const ReportGrid& totals = f.browser->book().grid(f.tab(QStringLiteral("总价表")));
    const int total = Fixture::field(totals, QStringLiteral("含税总计"));
    const int rank = Fixture::field(totals, QStringLiteral("报价排名"));
    int bids = 0;
    for (int r = ReportGrid::FirstDataRow; r < ReportGrid::FirstDataRow + totals.dataRowCount();
         ++r) {
        if (totals.isEmpty(r, rank))
            continue;
        ++bids;
        const QString amount = QLocale(QLocale::English).toString(totals.number(r, total), 'f', 2);
        QVERIFY2(extracted.contains(amount), qPrintable(amount));
    }
    QCOMPARE(bids, 2);
}

QTEST_MAIN(TestBrowserCharts)
#include "tst_browsercharts.moc"
