/*
 * Helpers shared by the xls tests: they fill a ReportBook with sample rows, run outside programs,
 * read a workbook back and check its cells against a ReportGrid. readWorkbook runs
 * dump_workbook.py under python3 and keeps the "sheets" and "styles" arrays of its JSON output.
 * The Workbook accessors index those arrays: each sheet has a name, rows, widths and setup, and
 * each cell is an array of kind, value and style index. compareSheet walks a grid's data rows and
 * calls compareRow for each. compareRow checks presence, kind, value, format, colour and boldness,
 * and stops at the first problem.
 */
#include "xlsfixtures.h"

#include "colourreportgroups.h"
#include "progress.h"
#include "reportbook.h"
#include "reportgrid.h"
#include "reportlayout.h"

#include <QJsonDocument>
#include <QProcess>
#include <QTest>

#include <cstdio>
#include <cstdlib>

namespace XlsFixtures {

QString templatePath() {
    return QStringLiteral(VEREDO_BUILD_DIR "/bin/data/excel01.dat");
}

// Value k goes to grid column k + 1. A Double becomes a number and any other valid variant becomes
// its text, so an int such as 2024 is stored as text. An invalid variant (the callers' `none`)
// leaves the cell empty. Returns the index of the appended row.
int appendRow(ReportGrid& grid, const QVariantList& values) {
    const int row = grid.appendRows(1);
    for (int k = 0; k < values.size(); ++k) {
        const QVariant& value = values.at(k);
        if (value.typeId() == QMetaType::Double)
            grid.setNumber(row, k + 1, value.toDouble());
        else if (value.isValid())
            grid.setText(row, k + 1, value.toString());
    }
    return row;
}

// BuildReportTabs runs first so that every tab exists before rows are added. ColourReportGroups
// runs last, after all rows of the eleven grids are in place.
void fillBook(ReportBook& book) {
    BuildReportTabs(book);
    const QVariant none;
    const QString longText = QString(9000, QChar(u'砼'));

    ReportGrid& catalogue = book.grid(0);
    const QStringList checks = {
        QStringLiteral("综合单价为0"),      QStringLiteral("综合单价不一致一"),
        QStringLiteral("综合单价不一致二"), QStringLiteral("主材表单位为空"),
        QStringLiteral("主材表单价为0"),    QStringLiteral("主材表单价不一致"),
        QStringLiteral("措施费为0")};
    for (int k = 0; k < checks.size(); ++k)
        appendRow(catalogue,
                  {double(k + 1), checks[k], QStringLiteral("综合单价检查"), double(k * 3), none});
    // A row whose only cell is the fifth column, so the first four columns stay empty.
    appendRow(catalogue, {none, none, none, none, QStringLiteral("单价允许误差：0.5元")});

    ReportGrid& unitPrices = book.grid(1);
    // Fills fourteen columns. The tenth is price × 12.5, for example 10.0 gives 125.0.
    const auto unitPrice = [&](const QString& file, const QString& code, const QString& name,
                               const QVariant& description, double price, const QString& label) {
        appendRow(unitPrices,
                  {file, code, QStringLiteral("建筑"), name, description, QStringLiteral("m3"),
                   price, label, 12.5, price * 12.5, 1.005, none, 12.375, -0.125});
    };
    const QString byDescription = QStringLiteral("单价不一致/按项目名称、单位、说明分组");
    unitPrice(QStringLiteral("甲公司\\土建"), QStringLiteral("010101001001"),
              QStringLiteral("挖土方"), QStringLiteral("三类土"), 10.0, byDescription);
    unitPrice(QStringLiteral("甲公司\\安装"), QStringLiteral("010101001001"),
              QStringLiteral("挖土方"), QStringLiteral("三类土"), 10.4, byDescription);
    // "1e5" is passed as a QString, so appendRow stores it as text even though it reads as a
    // number.
    unitPrice(QStringLiteral("甲公司\\土建"), QStringLiteral("1e5"), QStringLiteral("Café ü"), none,
              123456789.123456, byDescription);
    unitPrice(QStringLiteral("甲公司\\安装"), QStringLiteral("1e5"), QStringLiteral("Café ü"), none,
              1e-7, byDescription);
    unitPrice(QStringLiteral("乙公司\\土建"), QStringLiteral("010101001002"),
              QStringLiteral("砼😀\n第二行"), longText, 0.0, QStringLiteral("单价为0"));

    ReportGrid& materials = book.grid(2);
    const auto material = [&](const QString& name, const QString& unit, double price) {
        appendRow(materials,
                  {QStringLiteral("甲公司\\土建"), QStringLiteral("材料"), QStringLiteral("主材"),
                   QStringLiteral("0001"), name, unit, price, 3.0,
                   QStringLiteral("单价不一致/按材料名称、单位分组"), price * 3, 0.02, 1.01});
    };
    // These two units differ only in full-width versus ASCII characters.
    material(QStringLiteral("碎石"), QStringLiteral("ｍ３"), 80.0);
    material(QStringLiteral("碎石"), QStringLiteral("m3"), 85.0);
    material(QStringLiteral("水泥"), QStringLiteral("t"), 400.0);
    material(QStringLiteral("水泥"), QStringLiteral("t"), 420.5);

    appendRow(book.grid(3), {QStringLiteral("甲公司\\土建"), QStringLiteral("011701001001"),
                             QStringLiteral("措施"), QStringLiteral("脚手架"), none,
                             QStringLiteral("项"), 0.0, QStringLiteral("措施费为0"), 0.0, 1.0});
    appendRow(book.grid(4),
              {QStringLiteral("甲公司"), QStringLiteral("人工"), QStringLiteral("综合工日"),
               QStringLiteral("工日"), 98.0, 102.5, 1234.0, 126485.0, 4.59});
    appendRow(book.grid(5),
              {QStringLiteral("甲公司"), QStringLiteral("主材"), QStringLiteral("水泥"),
               QStringLiteral("t"), 410.25, 20.0, 8205.0, 400.0, 420.5});
    // "1" is a QString, so this column is text; the next values are numbers.
    appendRow(book.grid(6), {QStringLiteral("甲公司"), QStringLiteral("1"), QStringLiteral("土建"),
                             1000000.5, 2000.25, 0.0, 1002000.75});
    appendRow(book.grid(7), {QStringLiteral("甲公司"), 1002000.75, 1000000.5, 2000.25, 0.0, 100.0,
                             90.0, 1.0, -3.25});
    appendRow(book.grid(7),
              {QStringLiteral("平均值"), 1002100.5, none, none, none, none, none, none, none});

    appendRow(book.grid(8), {QStringLiteral("乙公司\\土建"), QStringLiteral("010101001001"),
                             QStringLiteral("挖土方"), QStringLiteral("m3"), 12.345, 10.5, 130.0,
                             QStringLiteral("计算错误"), 129.6225, 0.3775, 0.066725});
    ReportGrid& comparison = book.grid(9);
    const auto compared = [&](const QString& code, const QString& bid, const QVariant& quantity,
                              const QVariant& price, const QVariant& mean,
                              const QVariant& deviation, const QString& label) {
        appendRow(comparison, {QStringLiteral("土建"), code, QStringLiteral("挖土方"),
                               QStringLiteral("m3"), bid, quantity, 10.0, price, mean, deviation,
                               label, QString(label + QStringLiteral("：") + bid)});
    };
    // Passing `none` leaves quantity, price, mean and deviation empty on this row.
    compared(QStringLiteral("010101001001"), QStringLiteral("甲公司"), none, none, none, none,
             QStringLiteral("缺项"));
    compared(QStringLiteral("010101002001"), QStringLiteral("乙公司"), 12.0, 600.0, 425.0, 41.176,
             QStringLiteral("单价偏离均价"));
    compared(QStringLiteral("010101002001"), QStringLiteral("丙公司"), 10.0, 250.0, 500.0, -50.0,
             QStringLiteral("单价偏离均价"));
    ReportGrid& pairs = book.grid(10);
    appendRow(pairs, {QStringLiteral("甲公司"), QStringLiteral("乙公司"), 10.0, 5.0, 50.0, 0.0,
                      QStringLiteral("报价雷同"), none});
    // An empty QString is still a valid variant, so it goes through setText rather than being
    // skipped like `none`.
    appendRow(pairs, {QStringLiteral("甲公司"), QStringLiteral("丙公司"), 0.0, 0.0, none, 0.0,
                      QString(), none});

    SilentProgress progress;
    ColourReportGroups(book, progress);
}

QStringList Workbook::sheetNames() const {
    QStringList names;
    for (const QJsonValue& sheet : m_sheets)
        names << sheet.toObject().value(QStringLiteral("name")).toString();
    return names;
}

QString Workbook::name(int sheet) const {
    return m_sheets.at(sheet).toObject().value(QStringLiteral("name")).toString();
}

int Workbook::rowCount(int sheet) const {
    return static_cast<int>(
        m_sheets.at(sheet).toObject().value(QStringLiteral("rows")).toArray().size());
}

int Workbook::cellCount(int sheet, int row) const {
    const QJsonArray rows = m_sheets.at(sheet).toObject().value(QStringLiteral("rows")).toArray();
    return row < rows.size() ? static_cast<int>(rows.at(row).toArray().size()) : 0;
}

// Returns a Cell with `present` left unset when the row or column is out of range or the entry is
// null. Otherwise entry 0 is the kind, entry 1 the value and entry 2 an index into the styles
// array, which supplies format, colour and bold.
Cell Workbook::cell(int sheet, int row, int column) const {
    const QJsonArray rows = m_sheets.at(sheet).toObject().value(QStringLiteral("rows")).toArray();
    Cell cell;
    if (row >= rows.size())
        return cell;
    const QJsonArray cells = rows.at(row).toArray();
    if (column >= cells.size() || cells.at(column).isNull())
        return cell;
    const QJsonArray found = cells.at(column).toArray();
    const QJsonObject style = m_styles.at(found.at(2).toInt()).toObject();
    cell.present = true;
    cell.kind = found.at(0).toString();
    cell.value = found.at(1);
    cell.format = style.value(QStringLiteral("format")).toString();
    cell.colour = style.value(QStringLiteral("colour")).toString();
    cell.bold = style.value(QStringLiteral("bold")).toBool();
    return cell;
}

QJsonObject Workbook::setup(int sheet) const {
    return m_sheets.at(sheet).toObject().value(QStringLiteral("setup")).toObject();
}

// Widths are keyed by the column number as a string. A column with no recorded width gives -1.
double Workbook::width(int sheet, int column) const {
    const QJsonObject widths =
        m_sheets.at(sheet).toObject().value(QStringLiteral("widths")).toObject();
    return widths.value(QString::number(column)).toDouble(-1);
}

// Output is read only after the process has finished. A program that fails to start or outlives
// timeoutMs is killed, and the result is -1. A crash also gives -1 instead of its exit code.
int run(const QString& program, const QStringList& arguments, QByteArray* output,
        QByteArray* errors, int timeoutMs) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted() || !process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    if (output)
        *output = process.readAllStandardOutput();
    if (errors)
        *errors = process.readAllStandardError();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// With `every` at zero or below, every row is sampled. Otherwise the first and last `edge` rows
// are, plus each multiple of `every`. For rows = 100, edge = 2 and every = 10 that is 0, 1, 10, 20
// … 90, 98 and 99.
bool sampled(int row, int rows, int edge, int every) {
    return every <= 0 || row < edge || row >= rows - edge || row % every == 0;
}

// The sampling arguments reach the script only when `every` is positive. On a failed run or
// unparsable JSON the returned Workbook has no sheets, so the callers' sheet-count checks fail.
// For .xlsx files numbers are compared at 16 significant digits.
Workbook readWorkbook(const QString& path, int edge, int every) {
    QStringList arguments = {QStringLiteral(VEREDO_SOURCE_DIR "/tests/xls/dump_workbook.py"), path};
    if (every > 0)
        arguments << QStringLiteral("--sample") << QString::number(edge) << QString::number(every);
    QByteArray output, errors;
    const int code = run(QStringLiteral("/usr/bin/python3"), arguments, &output, &errors);
    Workbook workbook;
    if (code != 0) {
        qWarning("reading %s failed (exit %d): %s", qPrintable(path), code, errors.constData());
        return workbook;
    }
    QJsonParseError error;
    const QJsonObject dump = QJsonDocument::fromJson(output, &error).object();
    if (error.error != QJsonParseError::NoError) {
        qWarning("reader output of %s: %s", qPrintable(path), qPrintable(error.errorString()));
        return workbook;
    }
    workbook.m_sheets = dump.value(QStringLiteral("sheets")).toArray();
    workbook.m_styles = dump.value(QStringLiteral("styles")).toArray();
    if (path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        workbook.m_numberDigits = 16;
    return workbook;
}

namespace {

// For example, 2 decimals grouped gives "#,##0.00", and 0 decimals ungrouped gives "0".
QString formatOf(int decimals, bool grouped) {
    const QString whole = grouped ? QStringLiteral("#,##0") : QStringLiteral("0");
    return decimals == 0 ? whole : whole + u'.' + QString(decimals, u'0');
}

// Six upper-case hex digits, for example 0x00ff00 gives "00FF00". NoColour gives an empty string.
QString colourOf(std::uint32_t rgb) {
    return rgb == ReportGrid::NoColour
               ? QString()
               : QStringLiteral("%1").arg(rgb, 6, 16, QLatin1Char('0')).toUpper();
}

} // namespace

void compareRow(const Workbook& workbook, int sheet, int sheetRow, const ReportGrid& grid,
                int gridRow) {
    // On a group row, columns 1 to 9 are expected in GroupTextColour whatever colour the grid
    // holds for those cells.
    const bool groupRow = grid.colour(gridRow, 1) == ReportGrid::GroupTextColour;
    for (int c = 1; c < ReportGrid::ColumnCount; ++c) {
        const Cell cell = workbook.cell(sheet, sheetRow, c - 1);
        const QByteArray where = QStringLiteral("sheet %1 row %2 column %3 (grid row %4)")
                                     .arg(workbook.name(sheet))
                                     .arg(sheetRow + 1)
                                     .arg(c)
                                     .arg(gridRow)
                                     .toUtf8();
        const std::uint32_t colour =
            groupRow && c <= 9 ? ReportGrid::GroupTextColour : grid.colour(gridRow, c);
        const ReportGrid::Column& column = grid.column(c);
        const QString format = column.kind == ReportGrid::Kind::Number
                                   ? formatOf(column.decimals, column.grouped)
                                   : QStringLiteral("General");
        // An empty grid cell must be absent from the sheet unless it is coloured. In that case it
        // must be a blank cell ("b") carrying that colour.
        if (grid.isEmpty(gridRow, c)) {
            if (colour == ReportGrid::NoColour) {
                QVERIFY2(!cell.present, where.constData());
            } else {
                QVERIFY2(cell.present, where.constData());
                QCOMPARE(cell.kind, QStringLiteral("b"));
                QCOMPARE(cell.colour, colourOf(colour));
            }
            continue;
        }
        QVERIFY2(cell.present, where.constData());
        QByteArray problem;
        if (grid.isNumber(gridRow, c)) {
            double expected = grid.number(gridRow, c);
            // The expected number is rounded to the reader's precision by printing it and parsing
            // it back, then compared exactly. At 16 digits, 1.0000000000000002 prints as "1" and
            // becomes 1.0.
            if (workbook.m_numberDigits < 17) {
                char text[64];
                std::snprintf(text, sizeof text, "%.*G", workbook.m_numberDigits, expected);
                expected = std::strtod(text, nullptr);
            }
            if (cell.kind != QStringLiteral("n") || cell.value.toDouble() != expected)
                problem = QByteArray(" holds ") + cell.kind.toUtf8() + ' ' +
                          QJsonDocument(QJsonArray{cell.value}).toJson(QJsonDocument::Compact) +
                          " instead of the number " + grid.text(gridRow, c).toUtf8();
        } else if (cell.kind != QStringLiteral("s") ||
                   cell.value.toString() != grid.text(gridRow, c)) {
            problem = QByteArray(" holds ") + cell.kind.toUtf8() + ' ' +
                      cell.value.toString().left(40).toUtf8() + " instead of the text " +
                      grid.text(gridRow, c).left(40).toUtf8();
        }
        // Format and colour are checked only when kind and value already match, so a single
        // message names the first mismatch.
        if (problem.isEmpty() && cell.format != format)
            problem = QByteArray(" has the format ") + cell.format.toUtf8() + " instead of " +
                      format.toUtf8();
        if (problem.isEmpty() && cell.colour != colourOf(colour))
            problem = QByteArray(" has the colour '") + cell.colour.toUtf8() + "' instead of '" +
                      colourOf(colour).toUtf8() + '\'';
        if (!problem.isEmpty()) {
            const QByteArray message = where + problem;
            QFAIL(message.constData());
        }
        // Bold is checked after the other properties, so it is reported only once they all match.
        QVERIFY2(!cell.bold, where.constData());
    }
    // A row may not hold cells past the grid's last column.
    QVERIFY2(workbook.cellCount(sheet, sheetRow) <= ReportGrid::ColumnCount - 1,
             "cells beyond column R");
}

// Sheet row 0 holds the titles, so sheet row 1 + r maps to grid row FirstDataRow + r. The loop
// stops after the first failing row.
void compareSheet(const Workbook& workbook, int sheet, const ReportGrid& grid) {
    QCOMPARE(workbook.rowCount(sheet), 1 + grid.dataRowCount());
    for (int r = 0; r < grid.dataRowCount(); ++r) {
        compareRow(workbook, sheet, 1 + r, grid, ReportGrid::FirstDataRow + r);
        if (QTest::currentTestFailed())
            return;
    }
}

} // namespace XlsFixtures
