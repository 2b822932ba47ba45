// The spreadsheet export: workbooks written as .xls and .xlsx, read back by python3-xlrd and
// python3-openpyxl; the built template; names, templates and folders the export refuses; what
// a failed or stopped export leaves behind.

#include "checknames.h"
#include "colourreportgroups.h"
#include "exportreports.h"
#include "progress.h"
#include "reportbook.h"
#include "reportlayout.h"
#include "reportworkbook.h"
#include "scriptedprogress.h"
#include "systemerror.h"
#include "testfiles.h"
#include "workbookcontent.h"
#include "workbooktemplate.h"
#include "xlsfixtures.h"
#include "xlsworkbookwriter.h"
#include "xlsxworkbookwriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using XlsFixtures::Cell;
using XlsFixtures::Workbook;

using TestFiles::contents;
using TestFiles::entries;
using TestFiles::writeFile;

namespace {

const QByteArray OldBytes = QByteArrayLiteral("the reviewer's earlier workbook");
const QString Group = QStringLiteral("C06000");

QStringList captions() {
    QStringList names;
    for (int t = 1; t <= ReportLayout::TabCount; ++t)
        names << ReportLayout::caption(t);
    return names;
}

ExportResult exportBook(const ReportBook& book, const QString& target) {
    SilentProgress progress;
    return ExportReports(book, target, XlsFixtures::templatePath(), progress);
}

// The field names of a CheckDatabase view, as the sqlite3 tool reads them.
QStringList viewColumns(const QString& database, const QString& view) {
    QByteArray output;
    XlsFixtures::run(
        QStringLiteral("sqlite3"),
        {database, QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(view)}, &output);
    return QString::fromUtf8(output).split(u'\n', Qt::SkipEmptyParts);
}

// One row of a colouring case: "file|name|description|unit|price|" and its label.
QString checkRow(QStringView fields, const QString& label = {}) {
    return fields.toString() + label;
}

// Rows of the unit-price or material report from "file|name|description|unit|price|label".
void appendCheckRows(ReportGrid& grid, bool material, const QStringList& rows) {
    for (const QString& line : rows) {
        const QStringList f = line.split(u'|');
        const QVariant none;
        if (material)
            XlsFixtures::appendRow(grid, {f[0], QStringLiteral("材料"), QStringLiteral("主材"),
                                          f[2], f[1], f[3], f[4].toDouble(), 1.0, f[5], 2.0});
        else
            XlsFixtures::appendRow(grid, {f[0], QStringLiteral("0101"), QStringLiteral("建筑"),
                                          f[1], f[2], f[3], f[4].toDouble(), f[5], 3.0, 4.0});
    }
}

// A unit-price report of `rows` rows in groups of three, every name distinct.
void fillLongReport(ReportBook& book, int rows) {
    BuildReportTabs(book);
    ReportGrid& grid = book.grid(1);
    grid.appendRows(rows);
    for (int r = 0; r < rows; ++r) {
        const int row = ReportGrid::FirstDataRow + r;
        grid.setText(row, 1, QStringLiteral("甲公司\\土建"));
        grid.setText(row, 4, QStringLiteral("项目%1").arg(r / 3));
        grid.setText(row, 6, QStringLiteral("m3"));
        grid.setNumber(row, 7, 100 + (r % 3) * 0.125);
        grid.setText(row, 8, CheckNames::LabelByNameUnit);
    }
    SilentProgress progress;
    ColourReportGroups(book, progress);
}

} // namespace

class TestXlsExport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void builtTemplate();
    void sheetsTitlesAndCells_data();
    void sheetsTitlesAndCells();
    void sevenTabs_data();
    void sevenTabs();
    void withoutAnalysisTabs_data();
    void withoutAnalysisTabs();
    void numberFormats_data();
    void numberFormats();
    void sheetSetup_data();
    void sheetSetup();
    void groupColours_data();
    void groupColours();
    void longReport_data();
    void longReport();
    void progressCaptions_data();
    void progressCaptions();
    void fileNames_data();
    void fileNames();
    void unusableTemplate_data();
    void unusableTemplate();
    void fileSizeLimit_data();
    void fileSizeLimit();
    void unwritableFolder_data();
    void unwritableFolder();
    void stopAbandonsTheFile_data();
    void stopAbandonsTheFile();
    void reviewersTemporaryFile_data();
    void reviewersTemporaryFile();
    void simultaneousExports_data();
    void simultaneousExports();
    void missingFolder_data();
    void missingFolder();

private:
    QTemporaryDir m_dir;
    Workbook m_template;
};

void TestXlsExport::initTestCase() {
    QVERIFY(m_dir.isValid());
    QVERIFY2(QFile::exists(QStringLiteral("/usr/bin/python3")), "Debian's python3 is missing");
    m_template = XlsFixtures::readWorkbook(XlsFixtures::templatePath());
    QVERIFY2(m_template.valid(), "python3-xlrd cannot read the built template");
}

// The template has one sheet per report tab, the field names of the tab's first report query in
// bold in row 1, the tab's column widths and nothing else.
void TestXlsExport::builtTemplate() {
    QCOMPARE(m_template.sheetNames(), captions());
    const QString database = QStringLiteral(VEREDO_BUILD_DIR "/bin/data/access01.dat");
    for (int t = 1; t <= ReportLayout::TabCount; ++t) {
        const int first = static_cast<int>(
            std::find(CheckNames::ReportQueryTabs.begin(), CheckNames::ReportQueryTabs.end(), t) -
            CheckNames::ReportQueryTabs.begin());
        const QStringList columns = viewColumns(database, CheckNames::ReportQueries[first]);
        QVERIFY2(columns.size() >= 5, qPrintable(CheckNames::ReportQueries[first]));
        QCOMPARE(m_template.rowCount(t - 1), 1);
        QCOMPARE(m_template.cellCount(t - 1, 0), columns.size());
        for (int c = 0; c < columns.size(); ++c) {
            const Cell title = m_template.cell(t - 1, 0, c);
            QCOMPARE(title.kind, QStringLiteral("s"));
            QCOMPARE(title.value.toString(), columns[c]);
            QVERIFY(title.bold);
            const int pixels = c < ReportLayout::LaidOutColumns
                                   ? ReportLayout::column(t, c + 1).width
                                   : ReportGrid::Column{}.width;
            // 1/256 of a character of 7 pixels, widened for the sheet's 11-point text from the
            // screen's 12 pixels
            QCOMPARE(m_template.width(t - 1, c),
                     std::round(std::lround(pixels * (11.0 * 96 / 72) / 12.0) * 256.0 / 7));
        }
    }
}

void TestXlsExport::sheetsTitlesAndCells_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow(".xls") << QStringLiteral("报表.xls");
    QTest::newRow(".xlsx") << QStringLiteral("报表.xlsx");
}

// Every tab in its sheet under the template's titles: texts as texts, numbers at full value
// with the column's decimals as their format, the grid's colours; the column widths of the
// template; nothing below the last data row.
void TestXlsExport::sheetsTitlesAndCells() {
    QFETCH(QString, name);
    ReportBook book;
    XlsFixtures::fillBook(book);
    QTemporaryDir dir;
    const QString target = dir.filePath(name);
    const ExportResult result = exportBook(book, target);
    QVERIFY2(result.exported(), qPrintable(result.outcome.reason().text));
    QVERIFY(result.continuationSheets.isEmpty());
    QCOMPARE(entries(dir.path()), QStringList{name});

    const Workbook workbook = XlsFixtures::readWorkbook(target);
    QVERIFY(workbook.valid());
    QCOMPARE(workbook.sheetNames(), captions());
    const bool xlsx = name.endsWith(QStringLiteral(".xlsx"));
    for (int s = 0; s < workbook.sheetCount(); ++s) {
        QCOMPARE(workbook.cellCount(s, 0), m_template.cellCount(s, 0));
        for (int c = 0; c < m_template.cellCount(s, 0); ++c) {
            const Cell title = workbook.cell(s, 0, c);
            QCOMPARE(title.value, m_template.cell(s, 0, c).value);
            QVERIFY(title.bold);
            const double width = m_template.width(s, c);
            if (xlsx)
                QVERIFY2(std::abs(workbook.width(s, c) - width / 256) < 0.01,
                         qPrintable(QStringLiteral("%1 column %2: %3")
                                        .arg(workbook.name(s))
                                        .arg(c)
                                        .arg(workbook.width(s, c))));
            else
                QCOMPARE(workbook.width(s, c), width);
        }
        XlsFixtures::compareSheet(workbook, s, book.grid(s));
        if (QTest::currentTestFailed())
            return;
    }
    // The checks above compare against the grid; these say the grid had colours to compare.
    QCOMPARE(workbook.cell(0, 1, 3).colour, QStringLiteral("FF0000"));
    QCOMPARE(workbook.cell(1, 3, 0).colour, Group);
    QCOMPARE(workbook.cell(1, 3, 8).colour, Group); // column I, beyond the grid's colouring
    QCOMPARE(workbook.cell(1, 3, 9).colour, QString());
    QCOMPARE(workbook.cell(2, 3, 8).colour, Group);
    // The comparison report's second group and the pair found to price alike.
    QCOMPARE(workbook.cell(9, 1, 0).colour, QString());
    QCOMPARE(workbook.cell(9, 2, 11).colour, Group);
    QCOMPARE(workbook.cell(9, 3, 0).colour, Group);
    QCOMPARE(workbook.cell(9, 2, 11).value.toString(), QStringLiteral("单价偏离均价：乙公司"));
    QCOMPARE(workbook.cell(9, 2, 9).format, QStringLiteral("0.00"));
    QCOMPARE(workbook.cell(10, 1, 6).colour, QStringLiteral("FF0000")); // a finding, in red
    QCOMPARE(workbook.cell(10, 2, 0).colour, QString());
}

void TestXlsExport::sevenTabs_data() {
    sheetsTitlesAndCells_data();
}

// Without the labour/material/machine tab its sheet keeps its titles alone and the tabs after it
// go to the sheets after it.
void TestXlsExport::sevenTabs() {
    QFETCH(QString, name);
    ReportBook book;
    XlsFixtures::fillBook(book);
    book.removeTab(4);
    const QString target = m_dir.filePath(name);
    const ExportResult result = exportBook(book, target);
    QVERIFY2(result.exported(), qPrintable(result.outcome.reason().text));

    const Workbook workbook = XlsFixtures::readWorkbook(target);
    QCOMPARE(workbook.sheetNames(), captions());
    QCOMPARE(workbook.rowCount(4), 1);
    QCOMPARE(workbook.cellCount(4, 0), m_template.cellCount(4, 0));
    QCOMPARE(workbook.cell(4, 0, 2).value, m_template.cell(4, 0, 2).value);
    for (int tab = 0; tab < book.tabCount(); ++tab) {
        XlsFixtures::compareSheet(workbook, tab < 4 ? tab : tab + 1, book.grid(tab));
        if (QTest::currentTestFailed())
            return;
    }
}

void TestXlsExport::withoutAnalysisTabs_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("labourTab");
    for (const QString& name : {QStringLiteral("旧.xls"), QStringLiteral("旧.xlsx")}) {
        QTest::addRow("%s eight tabs", qPrintable(name.mid(1))) << name << true;
        QTest::addRow("%s seven tabs", qPrintable(name.mid(1))) << name << false;
    }
}

// A report of a CheckDatabase made before the analyses across bids exports the eight sheets it
// always did: the analysis sheets are left out, the labour sheet keeps its titles when its tab
// was dropped.
void TestXlsExport::withoutAnalysisTabs() {
    QFETCH(QString, name);
    QFETCH(bool, labourTab);
    ReportBook book;
    XlsFixtures::fillBook(book);
    for (int t = ReportLayout::TabCount; t >= ReportLayout::FirstAnalysisTab; --t)
        book.removeTab(t - 1);
    if (!labourTab)
        book.removeTab(4);
    const QString target = m_dir.filePath(name);
    const ExportResult result = exportBook(book, target);
    QVERIFY2(result.exported(), qPrintable(result.outcome.reason().text));

    const Workbook workbook = XlsFixtures::readWorkbook(target);
    QCOMPARE(workbook.sheetNames(), captions().mid(0, 8));
    QCOMPARE(workbook.rowCount(4), labourTab ? 2 : 1);
    for (int tab = 0; tab < book.tabCount(); ++tab) {
        XlsFixtures::compareSheet(workbook, tab < 4 || labourTab ? tab : tab + 1, book.grid(tab));
        if (QTest::currentTestFailed())
            return;
    }
}

void TestXlsExport::numberFormats_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("decimals");
    for (const QString& name : {QStringLiteral("数.xls"), QStringLiteral("数.xlsx")})
        for (const int decimals : {0, 1, 2, 3, 9})
            QTest::addRow("%s %d decimals", qPrintable(name.mid(1)), decimals) << name << decimals;
}

// A number cell holds the full value; its format shows the column's decimals.
void TestXlsExport::numberFormats() {
    QFETCH(QString, name);
    QFETCH(int, decimals);
    ReportBook book;
    BuildReportTabs(book);
    ReportGrid& grid = book.grid(7);
    grid.column(2).decimals = decimals;
    for (const double value :
         {1.005, 12.375, -0.125, 123456789.123456789, 1e-7, 0.1 + 0.2, 1e15 + 0.5})
        XlsFixtures::appendRow(grid, {QStringLiteral("甲公司"), value, 2.5});
    const QString target = m_dir.filePath(name);
    const ExportResult result = exportBook(book, target);
    QVERIFY2(result.exported(), qPrintable(result.outcome.reason().text));
    const Workbook workbook = XlsFixtures::readWorkbook(target);
    XlsFixtures::compareSheet(workbook, 7, grid);
    // The total column shows thousands separators: its format carries them too.
    QVERIFY(grid.column(2).grouped);
    QCOMPARE(workbook.cell(7, 1, 1).format,
             decimals == 0 ? QStringLiteral("#,##0")
                           : QStringLiteral("#,##0.") + QString(decimals, u'0'));
}

void TestXlsExport::sheetSetup_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow(".xls") << QStringLiteral("页面.xls");
    QTest::newRow(".xlsx") << QStringLiteral("页面.xlsx");
}

// Every sheet, the sheets that continue a long tab included, prints on A4 landscape one page
// wide with row 1 on every page, and opens with row 1 and column A frozen and an autofilter over
// its titled columns; a tab's columns are as wide as its grid shows them, and numbers carry the
// format they are shown with (thousands separators for a grouped column).
void TestXlsExport::sheetSetup() {
    QFETCH(QString, name);
    ReportBook book;
    XlsFixtures::fillBook(book);
    ReportGrid& prices = book.grid(1);
    prices.column(1).width = 300;
    prices.column(4).width = 20;
    prices.column(7).grouped = true; // 单价, 2 decimals
    prices.column(10).decimals = 0;  // 合价
    prices.column(10).grouped = true;
    const WorkbookTemplate workbookTemplate = ReadWorkbookTemplate(XlsFixtures::templatePath());
    QVERIFY2(workbookTemplate.valid(), qPrintable(workbookTemplate.error));
    // Two rows a sheet: every tab with more goes on in further sheets.
    const ReportWorkbook content(book, workbookTemplate, 2);
    QVERIFY(content.error().isEmpty());
    QVERIFY(content.continuationSheets().contains(QStringLiteral("综合单价检查(2)")));
    const QString target = m_dir.filePath(name);
    const bool xlsx = name.endsWith(QStringLiteral(".xlsx"));
    const WorkbookWriteResult written = xlsx ? WriteXlsxWorkbook(content.content(), target, {})
                                             : WriteXlsWorkbook(content.content(), target, {});
    QVERIFY2(written.written(), qPrintable(written.error));

    const Workbook workbook = XlsFixtures::readWorkbook(target);
    QCOMPARE(workbook.sheetCount(), static_cast<int>(content.content().sheets.size()));
    int part = 0; // the unit-price tab's sheets: the first, then its continuations
    for (int s = 0; s < workbook.sheetCount(); ++s) {
        const QJsonObject setup = workbook.setup(s);
        const QByteArray where = workbook.name(s).toUtf8();
        QCOMPARE(setup.value(QStringLiteral("frozen")).toArray(), (QJsonArray{1, 1}));
        QCOMPARE(setup.value(QStringLiteral("titles")).toArray(), (QJsonArray{0, 0}));
        const int titles = m_template.cellCount(std::max(0, content.tabOfSheet(s)), 0);
        if (content.tabOfSheet(s) >= 0)
            QVERIFY2(setup.value(QStringLiteral("filter")).toArray() ==
                         (QJsonArray{0, std::max(1, workbook.rowCount(s)) - 1, 0, titles - 1}),
                     where.constData());
        if (xlsx) {
            QVERIFY2(setup.value(QStringLiteral("landscape")).toBool(), where.constData());
            QCOMPARE(setup.value(QStringLiteral("paper")).toInt(), 9); // A4
            QVERIFY(setup.value(QStringLiteral("fitToPage")).toBool());
            QCOMPARE(setup.value(QStringLiteral("fitWidth")).toInt(), 1);
            QCOMPARE(setup.value(QStringLiteral("fitHeight")).toInt(), 0);
            QVERIFY(setup.value(QStringLiteral("gridlines")).toBool());
        }
        if (content.tabOfSheet(s) != 1)
            continue;
        // The unit-price tab and its continuations: widths and formats as shown.
        for (const auto& [column, pixels] :
             {std::pair{0, 300}, std::pair{3, 20}, std::pair{1, prices.column(2).width}}) {
            const int width = SheetWidthOfGridColumn(pixels);
            if (xlsx)
                // The file holds the width with its padding, as the .xls format does.
                QVERIFY2(std::abs(workbook.width(s, column) - width / 256.0) < 0.01,
                         qPrintable(QStringLiteral("%1 column %2: %3")
                                        .arg(workbook.name(s))
                                        .arg(column)
                                        .arg(workbook.width(s, column))));
            else
                QCOMPARE(workbook.width(s, column), double(width));
        }
        QCOMPARE(workbook.cell(s, 1, 6).format, QStringLiteral("#,##0.00"));
        QCOMPARE(workbook.cell(s, 1, 8).format, QStringLiteral("0.00"));
        QCOMPARE(workbook.cell(s, 1, 9).format, QStringLiteral("#,##0"));
        part = content.beginsTab(s) ? 0 : part + 1;
        XlsFixtures::compareRow(workbook, s, 1, prices, ReportGrid::FirstDataRow + 2 * part);
    }
}

void TestXlsExport::groupColours_data() {
    QTest::addColumn<bool>("material");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QList<bool>>("coloured");
    const QString byDescription = CheckNames::LabelByNameUnitDescription;
    const QString byName = CheckNames::LabelByNameUnit;
    const QString zero = CheckNames::LabelZeroUnitPrice;
    const QString materials = CheckNames::LabelMaterialPrices;

    QTest::newRow("groups G1 G2 G3: G2 coloured")
        << false
        << QStringList{checkRow(u"甲\\土建|挖土方|三类土|m3|10|", byDescription),
                       checkRow(u"甲\\安装|挖土方|三类土|m3|11|", byDescription),
                       checkRow(u"甲\\土建|回填土||m3|5|", byDescription),
                       checkRow(u"甲\\安装|回填土||m3|6|", byDescription),
                       checkRow(u"甲\\土建|砌砖墙||m3|300|", byDescription)}
        << QList<bool>{false, false, true, true, false};
    QTest::newRow("a row without a label neither flips nor is coloured")
        << false
        << QStringList{checkRow(u"甲\\土建|挖土方||m3|10|", byName),
                       checkRow(u"甲\\土建|说明行||||"),
                       checkRow(u"甲\\土建|回填土||m3|5|", byName),
                       checkRow(u"甲\\安装|回填土||m3|6|", byName)}
        << QList<bool>{false, false, true, true};
    QTest::newRow("grouped by name and unit: another description stays in the group")
        << false
        << QStringList{checkRow(u"甲\\土建|混凝土|C20|m3|400|", byName),
                       checkRow(u"甲\\安装|混凝土|C30|m3|450|", byName),
                       checkRow(u"甲\\土建|钢筋||t|4000|", byName)}
        << QList<bool>{false, false, true};
    QTest::newRow("grouped with the description: another description is another group")
        << false
        << QStringList{checkRow(u"甲\\土建|混凝土|C20|m3|400|", byDescription),
                       checkRow(u"甲\\安装|混凝土|C30|m3|450|", byDescription),
                       checkRow(u"甲\\土建|钢筋||t|4000|", byDescription)}
        << QList<bool>{false, true, false};
    QTest::newRow("another bid begins a group")
        << false
        << QStringList{checkRow(u"甲\\土建|挖土方||m3|10|", byName),
                       checkRow(u"乙\\土建|挖土方||m3|11|", byName),
                       checkRow(u"乙\\安装|挖土方||m3|12|", byName)}
        << QList<bool>{false, true, true};
    QTest::newRow("another check label begins a group")
        << false
        << QStringList{checkRow(u"甲\\土建|挖土方||m3|0|", zero),
                       checkRow(u"甲\\土建|挖土方||m3|10|", byName),
                       checkRow(u"甲\\安装|挖土方||m3|11|", byName)}
        << QList<bool>{false, true, true};
    QTest::newRow("materials: full- and half-width names and units are one group")
        << true
        << QStringList{checkRow(u"甲\\土建|碎石Ａ|0001|ｍ３|80|", materials),
                       checkRow(u"甲\\安装|碎石A|0002|m3|85|", materials),
                       checkRow(u"甲\\土建|水泥|0003|t|400|", materials),
                       checkRow(u"甲\\安装|水泥|0004|t|420|", materials)}
        << QList<bool>{false, false, true, true};
    QTest::newRow("materials: a row without a label is passed over")
        << true
        << QStringList{checkRow(u"甲\\土建|碎石|0001|m3|80|", materials),
                       checkRow(u"甲\\土建|备注|||0|"),
                       checkRow(u"甲\\土建|水泥|0003|t|400|", materials)}
        << QList<bool>{false, false, true};
}

// The groups the browser coloured are coloured in the sheet on columns A..I, in RGB 192, 96, 0
// exactly; other rows and column J keep the automatic colour.
void TestXlsExport::groupColours() {
    QFETCH(bool, material);
    QFETCH(QStringList, rows);
    QFETCH(QList<bool>, coloured);
    ReportBook book;
    BuildReportTabs(book);
    const int tab = material ? 2 : 1;
    appendCheckRows(book.grid(tab), material, rows);
    SilentProgress progress;
    ColourReportGroups(book, progress);
    const QString target = m_dir.filePath(QStringLiteral("分组.xls"));
    QVERIFY(exportBook(book, target).exported());

    const Workbook workbook = XlsFixtures::readWorkbook(target);
    QCOMPARE(workbook.rowCount(tab), 1 + rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < 10; ++c) {
            const Cell cell = workbook.cell(tab, 1 + r, c);
            const QString expected = coloured[r] && c < 9 ? Group : QString();
            if (!cell.present && expected.isEmpty())
                continue;
            QVERIFY2(cell.colour == expected, qPrintable(QStringLiteral("row %1 column %2: '%3'")
                                                             .arg(r + 2)
                                                             .arg(c + 1)
                                                             .arg(cell.colour)));
        }
    }
}

void TestXlsExport::longReport_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("sheets");
    QStringList split = captions();
    split.insert(2, QStringLiteral("综合单价检查(2)"));
    QTest::newRow(".xls: continued in a second sheet") << QStringLiteral("长.xls") << split;
    QTest::newRow(".xlsx: one sheet") << QStringLiteral("长.xlsx") << captions();
}

// 70 000 rows: an .xls sheet takes 65 535 of them under its titles, the rest go on in a sheet
// named after it right behind it, with the titles again; an .xlsx sheet takes them all.
void TestXlsExport::longReport() {
    QFETCH(QString, name);
    QFETCH(QStringList, sheets);
    constexpr int Rows = 70000;
    ReportBook book;
    fillLongReport(book, Rows);
    const QString target = m_dir.filePath(name);
    const ExportResult result = exportBook(book, target);
    QVERIFY2(result.exported(), qPrintable(result.outcome.reason().text));
    const bool split = sheets.size() > ReportLayout::TabCount;
    QCOMPARE(result.continuationSheets,
             split ? QStringList{QStringLiteral("综合单价检查(2)")} : QStringList());
    QCOMPARE(ContinuationSheetsMessage(result).contains(QStringLiteral("‘综合单价检查(2)’")),
             split);
    // The window tells it in a message box of its own; the command line prints its text.
    const QList<Notice> notices =
        split ? QList<Notice>{{PromptIcon::Information, QStringLiteral("提示"),
                               ContinuationSheetsMessage(result)}}
              : QList<Notice>{};
    QCOMPARE(result.outcome.notices(), notices);

    constexpr int Edge = 10, Every = 997;
    const Workbook workbook = XlsFixtures::readWorkbook(target, Edge, Every);
    QCOMPARE(workbook.sheetNames(), sheets);
    const ReportGrid& grid = book.grid(1);
    const int perSheet = split ? 65535 : Rows;
    QCOMPARE(workbook.rowCount(1), 1 + perSheet);
    if (split) {
        QCOMPARE(workbook.rowCount(2), 1 + Rows - perSheet);
        for (int c = 0; c < m_template.cellCount(1, 0); ++c) {
            QCOMPARE(workbook.cell(2, 0, c).value, m_template.cell(1, 0, c).value);
            QVERIFY(workbook.cell(2, 0, c).bold);
        }
    }
    for (int sheet = 1; sheet <= (split ? 2 : 1); ++sheet) {
        const int rows = workbook.rowCount(sheet);
        const int firstGridRow = ReportGrid::FirstDataRow + (sheet == 1 ? 0 : perSheet);
        for (int r = 1; r < rows; ++r) {
            if (!XlsFixtures::sampled(r, rows, Edge, Every))
                continue;
            XlsFixtures::compareRow(workbook, sheet, r, grid, firstGridRow + r - 1);
            if (QTest::currentTestFailed())
                return;
        }
    }
}

void TestXlsExport::progressCaptions_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("labourTab");
    QTest::addColumn<QStringList>("statuses");
    QStringList all, withoutLabour;
    const QStringList names = captions();
    for (int n = 1; n <= 11; ++n)
        all << QStringLiteral("正在保存‘%1’ %2/13").arg(names[n - 1]).arg(n);
    all << QStringLiteral("正在着色分组综合单价不一致表  12/13")
        << QStringLiteral("正在着色分主材设备检查表  13/13");
    for (int n = 1; n <= 10; ++n)
        withoutLabour << QStringLiteral("正在保存‘%1’ %2/12").arg(names[n < 5 ? n - 1 : n]).arg(n);
    withoutLabour << QStringLiteral("正在着色分组综合单价不一致表  11/12")
                  << QStringLiteral("正在着色分主材设备检查表  12/12");
    for (const QString& name : {QStringLiteral("进度.xls"), QStringLiteral("进度.xlsx")}) {
        QTest::addRow("%s eleven tabs", qPrintable(name.mid(2))) << name << true << all;
        QTest::addRow("%s ten tabs", qPrintable(name.mid(2))) << name << false << withoutLabour;
    }
}

// A caption per tab counting n/(L+2), then the two colouring steps; the bar ends at 0.
void TestXlsExport::progressCaptions() {
    QFETCH(QString, name);
    QFETCH(bool, labourTab);
    QFETCH(QStringList, statuses);
    ReportBook book;
    XlsFixtures::fillBook(book);
    if (!labourTab)
        book.removeTab(4);
    ScriptedProgress progress;
    const ExportResult result =
        ExportReports(book, m_dir.filePath(name), XlsFixtures::templatePath(), progress);
    QVERIFY2(result.exported(), qPrintable(result.outcome.reason().text));
    QCOMPARE(progress.statuses(), statuses);
    QCOMPARE(progress.position(), 0);
    QVERIFY(progress.pumps() > 0);
}

void TestXlsExport::fileNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::newRow(".xls") << QStringLiteral("表.xls") << true;
    QTest::newRow(".XLS") << QStringLiteral("表.XLS") << true;
    QTest::newRow(".Xlsx") << QStringLiteral("表.Xlsx") << true;
    QTest::newRow(".xlsm") << QStringLiteral("表.xlsm") << false;
    QTest::newRow(".xls.bak") << QStringLiteral("表.xls.bak") << false;
    QTest::newRow(".csv") << QStringLiteral("表.csv") << false;
    QTest::newRow(".xl") << QStringLiteral("表.xl") << false;
    QTest::newRow("no extension") << QStringLiteral("表") << false;
}

// Names ending in .xls or .xlsx, any case, are exported; others are refused before anything is
// written.
void TestXlsExport::fileNames() {
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    QTemporaryDir dir;
    ReportBook book;
    XlsFixtures::fillBook(book);
    const QString target = dir.filePath(name);
    const ExportResult result = exportBook(book, target);
    if (!accepted) {
        QVERIFY(result.outcome.isFailed());
        QCOMPARE(result.failure, ExportResult::Failure::BadExtension);
        QCOMPARE(result.outcome.reason(),
                 (Notice{PromptIcon::Question, QStringLiteral("错误提示："),
                         QStringLiteral("文件后缀名必须为‘.xls’")}));
        QCOMPARE(entries(dir.path()), QStringList());
        return;
    }
    QVERIFY2(result.exported(), qPrintable(result.outcome.reason().text));
    QCOMPARE(entries(dir.path()), QStringList{name});
    QCOMPARE(XlsFixtures::readWorkbook(target).sheetNames(), captions());
}

void TestXlsExport::unusableTemplate_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing") << QStringLiteral("missing");
    QTest::newRow("a text file") << QStringLiteral("text");
    QTest::newRow("cut short") << QStringLiteral("cut");
    QTest::newRow("an .xlsx workbook") << QStringLiteral("xlsx");
    QTest::newRow("three sheets") << QStringLiteral("three");
}

// A template that is missing, not an .xls workbook or has too few sheets refuses the export with
// "复制文件失败" and the reason; nothing is written.
void TestXlsExport::unusableTemplate() {
    QFETCH(QString, kind);
    QTemporaryDir dir;
    ReportBook book;
    XlsFixtures::fillBook(book);
    const QString templatePath = dir.filePath(QStringLiteral("模板/excel01.dat"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("模板")));
    const QByteArray built = contents(XlsFixtures::templatePath());
    if (kind == QStringLiteral("text")) {
        QVERIFY(writeFile(templatePath, "ID,检查项目\n"));
    } else if (kind == QStringLiteral("cut")) {
        QVERIFY(writeFile(templatePath, built.left(built.size() / 2)));
    } else if (kind == QStringLiteral("xlsx")) {
        ReportBook small;
        BuildReportTabs(small);
        QVERIFY(exportBook(small, dir.filePath(QStringLiteral("模板/a.xlsx"))).exported());
        QVERIFY(QFile::rename(dir.filePath(QStringLiteral("模板/a.xlsx")), templatePath));
    } else if (kind == QStringLiteral("three")) {
        WorkbookContent content;
        for (const QString& sheet : captions().mid(0, 3))
            content.sheets.push_back({sheet, {}, nullptr, {}});
        QVERIFY(WriteXlsWorkbook(content, templatePath, {}).written());
    }
    const QStringList before = entries(dir.path());
    const QString target = dir.filePath(QStringLiteral("报表.xls"));
    SilentProgress progress;
    const ExportResult result = ExportReports(book, target, templatePath, progress);
    QVERIFY(result.outcome.isFailed());
    QCOMPARE(result.failure, ExportResult::Failure::CopyFailed);
    QCOMPARE(result.outcome.reason().title, QStringLiteral("错误提示："));
    QVERIFY2(
        result.outcome.reason().text.startsWith(QStringLiteral("复制文件失败\n") + templatePath),
        qPrintable(result.outcome.reason().text));
    QCOMPARE(entries(dir.path()), before);
}

void TestXlsExport::fileSizeLimit_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow(".xls") << QStringLiteral("满.xls");
    QTest::newRow(".xlsx") << QStringLiteral("满.xlsx");
}

// A write that fails half-way (the file size limit stands in for a full disk) leaves the
// existing file as it was, removes the temporary file and says why.
void TestXlsExport::fileSizeLimit() {
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString target = dir.filePath(name);
    QVERIFY(writeFile(target, OldBytes));
    ReportBook book;
    fillLongReport(book, 30000);

    rlimit saved{};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &saved) == 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = 64 * 1024;
    QVERIFY(setrlimit(RLIMIT_FSIZE, &limited) == 0);
    const ExportResult result = exportBook(book, target);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    QVERIFY(result.outcome.isFailed());
    QCOMPARE(result.failure, ExportResult::Failure::WriteFailed);
    QCOMPARE(result.outcome.reason().title, QStringLiteral("错误提示："));
    QVERIFY2(
        result.outcome.reason().text.startsWith(QStringLiteral("无法写入文件：") + target + u'\n'),
        qPrintable(result.outcome.reason().text));
    QVERIFY2(result.outcome.reason().text.contains(SystemErrorText(EFBIG)),
             qPrintable(result.outcome.reason().text));
    QCOMPARE(contents(target), OldBytes);
    QCOMPARE(entries(dir.path()), QStringList{name});
}

void TestXlsExport::unwritableFolder_data() {
    fileSizeLimit_data();
}

// A folder the user may not write into: the existing file stays, the reason is given. As root
// the export runs in a child process under an unprivileged user.
void TestXlsExport::unwritableFolder() {
    QFETCH(QString, name);
    QTemporaryDir dir;
    QVERIFY(QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) | QFile::ReadOther |
                                                  QFile::ExeOther));
    const QString templatePath = dir.filePath(QStringLiteral("excel01.dat"));
    QVERIFY(QFile::copy(XlsFixtures::templatePath(), templatePath));
    QVERIFY(QFile::setPermissions(templatePath, QFile::ReadOwner | QFile::ReadOther));
    const QString folder = dir.filePath(QStringLiteral("只读"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("只读")));
    const QString target = folder + u'/' + name;
    QVERIFY(writeFile(target, OldBytes));
    QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                              QFile::ExeOther));
    ReportBook book;
    XlsFixtures::fillBook(book);

    const auto exportsAsRefused = [&]() {
        SilentProgress progress;
        const ExportResult result = ExportReports(book, target, templatePath, progress);
        return result.outcome.isFailed() && result.failure == ExportResult::Failure::WriteFailed &&
               result.outcome.reason().text.startsWith(QStringLiteral("无法写入文件：") + target +
                                                       u'\n') &&
               result.outcome.reason().text.contains(SystemErrorText(EACCES));
    };
    bool refused = false;
    if (geteuid() != 0) {
        refused = exportsAsRefused();
    } else {
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            const bool dropped = setgid(65534) == 0 && setuid(65534) == 0;
            _exit(dropped && exportsAsRefused() ? 0 : 1);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        refused = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY2(refused, "the export did not fail with the folder's reason");
    QCOMPARE(contents(target), OldBytes);
    QCOMPARE(entries(folder), QStringList{name});
}

void TestXlsExport::stopAbandonsTheFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("stopAt");
    // The .xls writer reads the rows once before it writes them.
    QTest::newRow(".xls while reading the rows") << QStringLiteral("停.xls") << 1;
    QTest::newRow(".xls while writing") << QStringLiteral("停.xls") << 30;
    QTest::newRow(".xlsx while writing") << QStringLiteral("停.xlsx") << 12;
}

// A stop abandons the export: the existing file stays and no temporary file is left.
void TestXlsExport::stopAbandonsTheFile() {
    QFETCH(QString, name);
    QFETCH(int, stopAt);
    QTemporaryDir dir;
    const QString target = dir.filePath(name);
    QVERIFY(writeFile(target, OldBytes));
    ReportBook book;
    fillLongReport(book, 70000);
    ScriptedProgress progress;
    progress.stopAtPump(stopAt);
    const ExportResult result = ExportReports(book, target, XlsFixtures::templatePath(), progress);
    QVERIFY(result.outcome.isStopped());
    QCOMPARE(progress.pumps(), stopAt);
    QCOMPARE(contents(target), OldBytes);
    QCOMPARE(entries(dir.path()), QStringList{name});
}

void TestXlsExport::reviewersTemporaryFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("existing");
    QTest::newRow(".xls") << QStringLiteral("报表.xls") << false;
    QTest::newRow(".xls over an earlier workbook") << QStringLiteral("报表.xls") << true;
    QTest::newRow(".xlsx") << QStringLiteral("报表.xlsx") << false;
    QTest::newRow(".xlsx over an earlier workbook") << QStringLiteral("报表.xlsx") << true;
}

// A file of the reviewer's named like the target plus ".tmp" is not the export's to use: it
// stays byte for byte, and the workbook is complete beside it.
void TestXlsExport::reviewersTemporaryFile() {
    QFETCH(QString, name);
    QFETCH(bool, existing);
    QTemporaryDir dir;
    const QString target = dir.filePath(name);
    const QString reviewers = target + QStringLiteral(".tmp");
    const QByteArray reviewersBytes = QByteArrayLiteral("the reviewer's notes, not a workbook");
    QVERIFY(writeFile(reviewers, reviewersBytes));
    if (existing)
        QVERIFY(writeFile(target, OldBytes));
    ReportBook book;
    XlsFixtures::fillBook(book);
    const ExportResult result = exportBook(book, target);
    QVERIFY2(result.exported(), qPrintable(result.outcome.reason().text));
    QCOMPARE(contents(reviewers), reviewersBytes);
    QCOMPARE(entries(dir.path()), (QStringList{name, name + QStringLiteral(".tmp")}));
    QCOMPARE(XlsFixtures::readWorkbook(target).sheetNames(), captions());
}

void TestXlsExport::simultaneousExports_data() {
    sheetsTitlesAndCells_data();
}

// Two exports to one target at the same time (the window and the command line, say) each
// write a temporary file of their own: the target ends as one of the two workbooks, complete,
// and no temporary file is left in the folder.
void TestXlsExport::simultaneousExports() {
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString target = dir.filePath(name);
    // Two different books, so that the workbook shows which export it came from.
    ReportBook full;
    XlsFixtures::fillBook(full);
    ReportBook withoutTab5;
    XlsFixtures::fillBook(withoutTab5);
    withoutTab5.removeTab(4);
    ExportResult first;
    ExportResult second;
    std::thread one([&] { first = exportBook(full, target); });
    std::thread other([&] { second = exportBook(withoutTab5, target); });
    one.join();
    other.join();
    QVERIFY2(first.exported(), qPrintable(first.outcome.reason().text));
    QVERIFY2(second.exported(), qPrintable(second.outcome.reason().text));
    QCOMPARE(entries(dir.path()), QStringList{name});

    const Workbook workbook = XlsFixtures::readWorkbook(target);
    QCOMPARE(workbook.sheetNames(), captions());
    const bool fromFull = workbook.rowCount(4) > 1;
    const ReportBook& book = fromFull ? full : withoutTab5;
    for (int tab = 0; tab < book.tabCount(); ++tab) {
        XlsFixtures::compareSheet(workbook, fromFull || tab < 4 ? tab : tab + 1, book.grid(tab));
        if (QTest::currentTestFailed())
            return;
    }
}

void TestXlsExport::missingFolder_data() {
    sheetsTitlesAndCells_data();
}

// A folder that does not exist: the export fails with the reason and creates nothing.
void TestXlsExport::missingFolder() {
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("没有/") + name);
    ReportBook book;
    XlsFixtures::fillBook(book);
    const ExportResult result = exportBook(book, target);
    QVERIFY(result.outcome.isFailed());
    QCOMPARE(result.failure, ExportResult::Failure::WriteFailed);
    QCOMPARE(result.outcome.reason().title, QStringLiteral("错误提示："));
    QVERIFY2(
        result.outcome.reason().text.startsWith(QStringLiteral("无法写入文件：") + target + u'\n'),
        qPrintable(result.outcome.reason().text));
    QVERIFY2(result.outcome.reason().text.contains(SystemErrorText(ENOENT)),
             qPrintable(result.outcome.reason().text));
    QCOMPARE(entries(dir.path()), QStringList());
}

QTEST_GUILESS_MAIN(TestXlsExport)
#include "tst_xlsexport.moc"
