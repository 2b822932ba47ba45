// Exported workbooks in a real spreadsheet program: LibreOffice (headless) opens them and its
// cell texts and numbers are the grid's; a workbook larger than the compound file's header can
// index (more than 7 MB, DIFAT sectors) opens in LibreOffice, python3-xlrd and python3-openpyxl;
// a template saved by LibreOffice, with titles and widths of its own, is honoured.

#include "csvreader.h"
#include "exportreports.h"
#include "progress.h"
#include "reportbook.h"
#include "reportlayout.h"
#include "workbookcontent.h"
#include "xlsfixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <cmath>

using XlsFixtures::Workbook;

namespace {

QString field(const QList<QStringList>& rows, int row, int column) {
    return row < rows.size() && column < rows[row].size() ? rows[row][column] : QString();
}

// A tab's rows as LibreOffice wrote them: texts equal, numbers equal as numbers.
void compareCsv(const QList<QStringList>& rows, const ReportGrid& grid, int firstGridRow, int count,
                const QString& sheet) {
    for (int r = 0; r < count; ++r) {
        const int gridRow = firstGridRow + r;
        for (int c = 1; c < ReportGrid::ColumnCount; ++c) {
            const QString value = field(rows, 1 + r, c - 1);
            const QString where = QStringLiteral("%1 row %2 column %3: '%4'")
                                      .arg(sheet)
                                      .arg(r + 2)
                                      .arg(c)
                                      .arg(value.left(40));
            if (grid.isNumber(gridRow, c)) {
                bool ok = false;
                const double number = value.toDouble(&ok);
                const double expected = grid.number(gridRow, c);
                QVERIFY2(ok && std::abs(number - expected) <=
                                   1e-12 * std::max(1.0, std::abs(expected)),
                         qPrintable(where + QStringLiteral(" is not ") + grid.text(gridRow, c)));
            } else {
                QVERIFY2(value == grid.text(gridRow, c), qPrintable(where));
            }
        }
    }
    QVERIFY2(rows.size() == 1 + count,
             qPrintable(QStringLiteral("%1 has %2 rows").arg(sheet).arg(rows.size())));
}

} // namespace

class TestXlsInterop : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void libreOfficeReadsTheCells_data();
    void libreOfficeReadsTheCells();
    void largeWorkbook_data();
    void largeWorkbook();
    void templateSavedByLibreOffice();
    void pageSetupInLibreOffice_data();
    void pageSetupInLibreOffice();

private:
    // Converts a workbook with LibreOffice into `folder`: every sheet as a CSV file (UTF-8, full
    // precision) when `filter` is "csv", else the whole workbook in that format. False after a
    // warning.
    bool convert(const QString& path, const QString& folder, const QString& filter);
    // The CSV files LibreOffice wrote for a workbook's sheets, by sheet name.
    QList<QStringList> sheetCsv(const QString& folder, const QString& workbook,
                                const QString& sheet);

    QString m_soffice;
    QTemporaryDir m_profile;
    QTemporaryDir m_dir;
};

void TestXlsInterop::initTestCase() {
    m_soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    QVERIFY(m_dir.isValid() && m_profile.isValid());
}

bool TestXlsInterop::convert(const QString& path, const QString& folder, const QString& filter) {
    // Tokens: comma, double quote, UTF-8, from line 1, no cell formats, values as stored (not
    // as shown), each sheet in a file of its own.
    const QString target = filter == QStringLiteral("csv")
                               ? QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,"
                                                "false,true,false,false,false,-1")
                               : filter;
    QByteArray output, errors;
    const int code = XlsFixtures::run(m_soffice,
                                      {QStringLiteral("-env:UserInstallation=") +
                                           QUrl::fromLocalFile(m_profile.path()).toString(),
                                       QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                                       target, QStringLiteral("--outdir"), folder, path},
                                      &output, &errors, 600000);
    if (code != 0) {
        qWarning("soffice failed (exit %d): %s %s", code, output.constData(), errors.constData());
        return false;
    }
    return true;
}

QList<QStringList> TestXlsInterop::sheetCsv(const QString& folder, const QString& workbook,
                                            const QString& sheet) {
    QFile file(folder + u'/' + QFileInfo(workbook).completeBaseName() + u'-' + sheet +
               QStringLiteral(".csv"));
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("no CSV file %s", qPrintable(file.fileName()));
        return {};
    }
    return Csv::parse(QString::fromUtf8(file.readAll()));
}

void TestXlsInterop::libreOfficeReadsTheCells_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow(".xls") << QStringLiteral("报表.xls");
    QTest::newRow(".xlsx") << QStringLiteral("报表.xlsx");
}

// LibreOffice opens the workbook with every sheet, titles in row 1, the grid's cells below.
void TestXlsInterop::libreOfficeReadsTheCells() {
    if (m_soffice.isEmpty())
        QFAIL("LibreOffice (soffice) is not installed; tools/install-deps.sh installs it");
    QFETCH(QString, name);
    ReportBook book;
    XlsFixtures::fillBook(book);
    const QString target = m_dir.filePath(name);
    SilentProgress progress;
    const ExportResult result = ExportReports(book, target, XlsFixtures::templatePath(), progress);
    QVERIFY2(result.exported(), qPrintable(result.outcome.reason().text));
    const QString folder = m_dir.filePath(name + QStringLiteral(".csv"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(convert(target, folder, QStringLiteral("csv")));
    const Workbook titles = XlsFixtures::readWorkbook(XlsFixtures::templatePath());
    for (int t = 0; t < book.tabCount(); ++t) {
        const QList<QStringList> rows = sheetCsv(folder, target, book.caption(t));
        QVERIFY2(!rows.isEmpty(), qPrintable(book.caption(t)));
        for (int c = 0; c < titles.cellCount(t, 0); ++c)
            QCOMPARE(field(rows, 0, c), titles.cell(t, 0, c).value.toString());
        compareCsv(rows, book.grid(t), ReportGrid::FirstDataRow, book.grid(t).dataRowCount(),
                   book.caption(t));
        if (QTest::currentTestFailed())
            return;
    }
}

void TestXlsInterop::largeWorkbook_data() {
    libreOfficeReadsTheCells_data();
}

// A workbook beyond 7 MB: the .xls compound file needs DIFAT sectors to index its sectors.
// python3-xlrd (or python3-openpyxl) and LibreOffice read every cell of it.
void TestXlsInterop::largeWorkbook() {
    QFETCH(QString, name);
    constexpr int Rows = 20000;
    ReportBook book;
    BuildReportTabs(book);
    ReportGrid& grid = book.grid(1);
    const QString chinese = QString(180, QChar(u'混'));
    const QString latin = QString(110, QChar(u'x'));
    for (int r = 0; r < Rows; ++r)
        XlsFixtures::appendRow(
            grid, {QStringLiteral("甲公司\\土建"), QStringLiteral("%1").arg(r, 12, 10, QChar(u'0')),
                   QStringLiteral("建筑"), QString(chinese + QString::number(r)),
                   QString(latin + QString::number(r)), QStringLiteral("m3"), r * 0.01});
    const QString target = m_dir.filePath(name);
    SilentProgress progress;
    const ExportResult result = ExportReports(book, target, XlsFixtures::templatePath(), progress);
    QVERIFY2(result.exported(), qPrintable(result.outcome.reason().text));
    if (name.endsWith(QStringLiteral(".xls")))
        QVERIFY2(QFileInfo(target).size() > 7143424 + 512,
                 qPrintable(QString::number(QFileInfo(target).size())));

    const Workbook workbook = XlsFixtures::readWorkbook(target);
    QCOMPARE(workbook.sheetCount(), ReportLayout::TabCount);
    XlsFixtures::compareSheet(workbook, 1, grid);
    if (QTest::currentTestFailed())
        return;

    if (m_soffice.isEmpty())
        QFAIL("LibreOffice (soffice) is not installed; tools/install-deps.sh installs it");
    const QString folder = m_dir.filePath(name + QStringLiteral(".large"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(convert(target, folder, QStringLiteral("csv")));
    compareCsv(sheetCsv(folder, target, book.caption(1)), grid, ReportGrid::FirstDataRow, Rows,
               book.caption(1));
}

// A template saved by LibreOffice with sheet names, titles (one of them a number, one longer
// than a record holds) and column widths of its own, and a sheet beyond the eleven report tabs:
// the export takes its names, titles and widths, and keeps the extra sheet with its titles.
void TestXlsInterop::templateSavedByLibreOffice() {
    if (m_soffice.isEmpty())
        QFAIL("LibreOffice (soffice) is not installed; tools/install-deps.sh installs it");
    const QString source = m_dir.filePath(QStringLiteral("mine.xlsx"));
    const QString script = QStringLiteral(
        "import openpyxl, sys\n"
        "book = openpyxl.Workbook()\n"
        "book.remove(book.active)\n"
        "for n in range(1, 13):\n"
        "    sheet = book.create_sheet('我的表%d' % n)\n"
        "    sheet.append(['标题%d-%d' % (n, c) for c in range(1, 6)] + [2024, '长' * 5000])\n"
        "    for c, letter in enumerate('ABCDEFG'):\n"
        "        sheet.column_dimensions[letter].width = 6 + n + 2 * c\n"
        "book.save(sys.argv[1])\n");
    QByteArray errors;
    QCOMPARE(XlsFixtures::run(QStringLiteral("/usr/bin/python3"),
                              {QStringLiteral("-c"), script, source}, nullptr, &errors),
             0);
    QVERIFY(convert(source, m_dir.path(), QStringLiteral("xls")));
    const QString templatePath = m_dir.filePath(QStringLiteral("mine.xls"));
    const Workbook mine = XlsFixtures::readWorkbook(templatePath);
    QCOMPARE(mine.sheetCount(), 12);

    ReportBook book;
    XlsFixtures::fillBook(book);
    const QString target = m_dir.filePath(QStringLiteral("用我的模板.xls"));
    SilentProgress progress;
    const ExportResult result = ExportReports(book, target, templatePath, progress);
    QVERIFY2(result.exported(), qPrintable(result.outcome.reason().text));

    const Workbook workbook = XlsFixtures::readWorkbook(target);
    QCOMPARE(workbook.sheetNames(), mine.sheetNames());
    for (int s = 0; s < 12; ++s) {
        QCOMPARE(workbook.cellCount(s, 0), 7);
        for (int c = 0; c < 5; ++c)
            QCOMPARE(workbook.cell(s, 0, c).value.toString(),
                     QStringLiteral("标题%1-%2").arg(s + 1).arg(c + 1));
        QCOMPARE(workbook.cell(s, 0, 5).value.toString(), QStringLiteral("2024"));
        QCOMPARE(workbook.cell(s, 0, 6).value.toString(), QString(5000, QChar(u'长')));
        // A sheet that holds a tab has the grid's widths; the template's widths are kept beyond
        // the grid's columns and on the sheet without a tab. LibreOffice writes no width for a
        // column of its default width.
        for (int c = 0; c < 256; ++c)
            if (s < ReportLayout::TabCount && c < ReportGrid::LaidOutColumns)
                QCOMPARE(workbook.width(s, c),
                         double(SheetWidthOfGridColumn(book.grid(s).column(c + 1).width)));
            else
                QCOMPARE(workbook.width(s, c), mine.width(s, c));
        QVERIFY(mine.width(s, 6) > 0);
        if (s < ReportLayout::TabCount)
            XlsFixtures::compareSheet(workbook, s, book.grid(s));
        else
            QCOMPARE(workbook.rowCount(s), 1);
        if (QTest::currentTestFailed())
            return;
    }
}

void TestXlsInterop::pageSetupInLibreOffice_data() {
    libreOfficeReadsTheCells_data();
}

// LibreOffice takes every sheet's page setup, print titles, frozen panes and autofilter (read
// back from the .xlsx it saves), and prints each sheet of a small report on one A4 landscape
// page.
void TestXlsInterop::pageSetupInLibreOffice() {
    if (m_soffice.isEmpty())
        QFAIL("LibreOffice (soffice) is not installed; tools/install-deps.sh installs it");
    QFETCH(QString, name);
    ReportBook book;
    XlsFixtures::fillBook(book);
    const QString target = m_dir.filePath(QStringLiteral("页面") + name);
    SilentProgress progress;
    const ExportResult result = ExportReports(book, target, XlsFixtures::templatePath(), progress);
    QVERIFY2(result.exported(), qPrintable(result.outcome.reason().text));

    const QString folder = m_dir.filePath(name + QStringLiteral(".setup"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(convert(target, folder, QStringLiteral("xlsx")));
    const Workbook saved = XlsFixtures::readWorkbook(
        folder + u'/' + QFileInfo(target).completeBaseName() + QStringLiteral(".xlsx"));
    QCOMPARE(saved.sheetCount(), book.tabCount());
    for (int s = 0; s < saved.sheetCount(); ++s) {
        const QJsonObject setup = saved.setup(s);
        const QByteArray where = saved.name(s).toUtf8();
        QVERIFY2(setup.value(QStringLiteral("landscape")).toBool(), where.constData());
        QCOMPARE(setup.value(QStringLiteral("paper")).toInt(), 9);
        QVERIFY2(setup.value(QStringLiteral("fitToPage")).toBool(), where.constData());
        QCOMPARE(setup.value(QStringLiteral("fitWidth")).toInt(), 1);
        QCOMPARE(setup.value(QStringLiteral("fitHeight")).toInt(), 0);
        QCOMPARE(setup.value(QStringLiteral("titles")).toArray(), (QJsonArray{0, 0}));
        // Headless LibreOffice 7.4 drops the frozen panes of an .xlsx it opens (openpyxl reads
        // them in ours: tst_xlsexport); those of an .xls it keeps.
        if (name.endsWith(QStringLiteral(".xls")))
            QCOMPARE(setup.value(QStringLiteral("frozen")).toArray(), (QJsonArray{1, 1}));
        const QJsonArray filter = setup.value(QStringLiteral("filter")).toArray();
        QVERIFY2(filter.size() == 4 && filter.at(0).toInt() == 0 && filter.at(2).toInt() == 0 &&
                     filter.at(1).toInt() == book.grid(s).dataRowCount(),
                 where.constData());
    }

    QVERIFY(convert(target, folder, QStringLiteral("pdf")));
    const QString pdf =
        folder + u'/' + QFileInfo(target).completeBaseName() + QStringLiteral(".pdf");
    QByteArray info;
    QCOMPARE(XlsFixtures::run(QStringLiteral("pdfinfo"),
                              {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                               QStringLiteral("999"), pdf},
                              &info),
             0);
    const QStringList sizes = QString::fromUtf8(info).split(u'\n').filter(
        QRegularExpression(QStringLiteral("^Page +\\d+ size:")));
    // One page a sheet, every one A4 landscape (842 × 595 points).
    QCOMPARE(sizes.size(), book.tabCount());
    for (const QString& size : sizes)
        QVERIFY2(size.contains(QStringLiteral("841.89 x 595.")), qPrintable(size));
}

QTEST_GUILESS_MAIN(TestXlsInterop)
#include "tst_xlsinterop.moc"
