// Printed pages of the report tabs: which columns and rows each page holds, the identifying
// columns repeated on continuation pages, a tab up to two pages wide fitted to one page.

#include "loadcheckdatabase.h"
#include "reportbook.h"
#include "reportfixtures.h"
#include "reportlayout.h"
#include "reportpages.h"
#include "scriptedprogress.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// The table's space on A4 landscape with 10 mm margins at 96 pixels per inch, less the title
// and the footer.
constexpr ReportPages::Paper Landscape{1047, 734 - 60, 20, 20};

int total(const ReportPages::Widths& widths) {
    int sum = 0;
    for (const int w : widths)
        sum += w;
    return sum;
}

} // namespace

class TestReportPages : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void identifyingColumnsOnEveryPage_data();
    void identifyingColumnsOnEveryPage();
    void narrowTabFitsOnePage_data();
    void narrowTabFitsOnePage();
    void rowsFillThePageHeight_data();
    void rowsFillThePageHeight();
    void printedColumns();
    void identifyingColumnsWiderThanHalfAPage();

private:
    QTemporaryDir m_dir;
    ReportBook m_book; // every tab loaded from a filled CheckDatabase
};

void TestReportPages::initTestCase() {
    QVERIFY(m_dir.isValid());
    const QString path = ReportFixtures::checkDatabase(m_dir.path(), QStringLiteral("pages.mdb"));
    QVERIFY(!path.isEmpty());
    BuildReportTabs(m_book);
    SilentProgress progress;
    const LoadResult loaded = LoadCheckDatabase(m_book, path, 0, progress);
    QVERIFY2(loaded.loaded(), qPrintable(loaded.outcome.reason().text));
    QCOMPARE(m_book.tabCount(), ReportLayout::TabCount);
}

void TestReportPages::identifyingColumnsOnEveryPage_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<QStringList>("identifying");
    const auto row = [](int tab, const QStringList& names) {
        QTest::addRow("%d %s", tab, qPrintable(ReportLayout::caption(tab))) << tab << names;
    };
    row(1, {QStringLiteral("ID"), QStringLiteral("检查项目")});
    row(2, {QStringLiteral("文件名称"), QStringLiteral("项目编码"), QStringLiteral("项目名称")});
    row(3, {QStringLiteral("文件名称"), QStringLiteral("材料名称")});
    row(4, {QStringLiteral("文件名称"), QStringLiteral("项目编码"), QStringLiteral("项目名称")});
    row(5, {QStringLiteral("文件名称"), QStringLiteral("材料名称")});
    row(6, {QStringLiteral("文件名称"), QStringLiteral("材料名称")});
    row(7, {QStringLiteral("文件名称"), QStringLiteral("专业工程")});
    row(8, {QStringLiteral("投标文件")});
    row(9, {QStringLiteral("文件名称"), QStringLiteral("项目编码"), QStringLiteral("项目名称")});
    row(10, {QStringLiteral("单位工程"), QStringLiteral("项目编码"), QStringLiteral("项目名称"),
             QStringLiteral("投标文件")});
    row(11, {QStringLiteral("投标文件一"), QStringLiteral("投标文件二")});
}

// Every column of a tab too wide for two pages is printed once, in order, on pages no wider
// than the paper; each continuation page starts with the tab's identifying columns, known by
// their field names; neither the letters row nor the row numbers are printed.
void TestReportPages::identifyingColumnsOnEveryPage() {
    QFETCH(int, tab);
    QFETCH(QStringList, identifying);
    const ReportGrid& loaded = m_book.grid(tab - 1);
    QCOMPARE(ReportPages::identifyingColumns(ReportLayout::caption(tab)),
             ReportPages::identifyingColumns(tab));
    QStringList names;
    for (const int c : ReportPages::identifyingColumns(tab))
        names << loaded.fieldName(c);
    QCOMPARE(names, identifying);

    // Widened as a reviewer might widen them: the identifying columns 100 pixels, the others
    // sharing somewhat more than two pages.
    const int first = ReportGrid::FirstDataRow;
    const int last = first + loaded.dataRowCount() - 1;
    ReportPages::Widths widths = ReportPages::printedWidths(loaded, first, last);
    const QList<int> repeated = ReportPages::identifyingColumns(tab);
    const auto others =
        std::count_if(widths.begin() + 1, widths.end(), [](int w) { return w > 0; }) -
        repeated.size();
    for (int c = 1; c < ReportGrid::ColumnCount; ++c)
        if (widths[c] > 0)
            widths[c] = repeated.contains(c)
                            ? 100
                            : static_cast<int>(
                                  (2.2 * Landscape.width - 100 * repeated.size()) / others + 1);
    QVERIFY(total(widths) > 2 * Landscape.width);
    const ReportPages pages =
        ReportPages::layout(widths, ReportPages::identifyingColumns(tab), first, last, Landscape);
    QCOMPARE(pages.scale, 1.0);
    QVERIFY(pages.columnBands.size() > 1);
    QList<int> seen;
    for (int page = 0; page < pages.pageCount(); ++page) {
        const QList<int> columns = pages.columnsOn(page);
        QVERIFY(!columns.contains(0));
        QVERIFY(pages.tableWidth(page) <= Landscape.width);
        QVERIFY(std::is_sorted(columns.begin(), columns.end()));
        QStringList heads;
        for (const int c : columns)
            heads << loaded.fieldName(c);
        // The identifying columns lead the page, or the page is the first band's.
        for (const QString& name : identifying) {
            const bool onPage = heads.contains(name);
            QVERIFY2(onPage || pages.columnsOf(page).first == pages.columnBands.first().first,
                     qPrintable(QStringLiteral("page %1 lacks %2").arg(page + 1).arg(name)));
        }
        if (page % pages.rowBands.size() == 0)
            for (int c = pages.columnsOf(page).first; c <= pages.columnsOf(page).last; ++c)
                if (widths[c] > 0)
                    seen << c;
        QVERIFY(pages.rowsOf(page).first >= ReportGrid::FirstDataRow);
    }
    QList<int> printed;
    for (int c = 1; c < ReportGrid::ColumnCount; ++c)
        if (widths[c] > 0)
            printed << c;
    QCOMPARE(seen, printed);
}

void TestReportPages::narrowTabFitsOnePage_data() {
    QTest::addColumn<int>("tab");
    for (int tab = 1; tab <= ReportLayout::TabCount; ++tab)
        QTest::addRow("%d %s", tab, qPrintable(ReportLayout::caption(tab))) << tab;
}

// At their on-screen widths every tab fits two pages wide, so it prints one page wide: drawn
// smaller when wider than the paper, at full size otherwise.
void TestReportPages::narrowTabFitsOnePage() {
    QFETCH(int, tab);
    const ReportGrid& grid = m_book.grid(tab - 1);
    const int first = ReportGrid::FirstDataRow;
    const int last = first + grid.dataRowCount() - 1;
    const ReportPages::Widths widths = ReportPages::printedWidths(grid, first, last);
    const ReportPages pages =
        ReportPages::layout(widths, ReportPages::identifyingColumns(tab), first, last, Landscape);
    QCOMPARE(pages.columnBands.size(), 1);
    QCOMPARE(pages.pageCount(), 1);
    QCOMPARE(pages.rowsOf(0).first, first);
    QCOMPARE(pages.rowsOf(0).last, last);
    const int width = total(widths);
    if (width <= Landscape.width)
        QCOMPARE(pages.scale, 1.0);
    else
        QVERIFY(qAbs(width * pages.scale - Landscape.width) < 0.5);
}

void TestReportPages::rowsFillThePageHeight_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("perPage");
    const int height = Landscape.height - Landscape.headerHeight;
    const int full = height / Landscape.rowHeight;
    QTest::newRow("fits the paper") << 1000 << 100 << full;
    // Drawn at half size, a page holds more rows.
    QTest::newRow("twice the paper")
        << 2 * Landscape.width << 100
        << (Landscape.height * 2 - Landscape.headerHeight) / Landscape.rowHeight;
    QTest::newRow("wider than two pages") << 3000 << 100 << full;
    QTest::newRow("no rows") << 1000 << 0 << 0;
}

// Rows go on in bands that fill the page below the heading row; every row is printed once.
void TestReportPages::rowsFillThePageHeight() {
    QFETCH(int, width);
    QFETCH(int, rows);
    QFETCH(int, perPage);
    ReportPages::Widths widths{};
    widths[1] = width / 4;
    widths[2] = width / 4;
    widths[3] = width / 4;
    widths[4] = width - 3 * (width / 4);
    const int first = ReportGrid::FirstDataRow;
    const ReportPages pages = ReportPages::layout(widths, {1}, first, first + rows - 1, Landscape);
    if (rows == 0) {
        QCOMPARE(pages.rowBands.size(), 1);
        QVERIFY(pages.rowBands.first().last < pages.rowBands.first().first);
        return;
    }
    QCOMPARE(pages.rowBands.first().last - pages.rowBands.first().first + 1,
             std::min(rows, perPage));
    int next = first;
    for (const ReportPages::Band& band : pages.rowBands) {
        QCOMPARE(band.first, next);
        next = band.last + 1;
    }
    QCOMPARE(next, first + rows);
}

// Only columns with a field name or a cell among the printed rows are printed.
void TestReportPages::printedColumns() {
    ReportBook book;
    BuildReportTabs(book);
    ReportGrid& grid = book.grid(7);
    grid.setFieldName(1, QStringLiteral("投标文件"));
    grid.setFieldName(2, QStringLiteral("含税总计"));
    const int row = grid.appendRows(2);
    grid.setNumber(row + 1, 5, 3.5);
    grid.column(2).width = 0;
    const ReportPages::Widths widths = ReportPages::printedWidths(grid, row, row + 1);
    ReportPages::Widths expected{};
    expected[1] = grid.column(1).width;
    expected[5] = grid.column(5).width;
    QCOMPARE(widths, expected);
    // Column 5 holds nothing in the first row alone.
    QCOMPARE(ReportPages::printedWidths(grid, row, row)[5], 0);
}

// Identifying columns wider than half a page are not all repeated: the leading ones that fit.
void TestReportPages::identifyingColumnsWiderThanHalfAPage() {
    ReportPages::Widths widths{};
    for (int c = 1; c < ReportGrid::ColumnCount; ++c)
        widths[c] = 300;
    const ReportPages pages = ReportPages::layout(widths, {1, 2, 4}, ReportGrid::FirstDataRow,
                                                  ReportGrid::FirstDataRow + 9, Landscape);
    QCOMPARE(pages.identifying, QList<int>{1});
    for (int page = 1; page < pages.pageCount(); ++page) {
        QCOMPARE(pages.columnsOn(page).first(), 1);
        QVERIFY(pages.tableWidth(page) <= Landscape.width);
    }
}

QTEST_GUILESS_MAIN(TestReportPages)
#include "tst_reportpages.moc"
