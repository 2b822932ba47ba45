// The report grids as data: addressing, numbers and their display, the tab layout, the window
// layout and the CSV form of a grid.

#include "checknames.h"
#include "reportbook.h"
#include "reportcsv.h"
#include "reportgrid.h"
#include "reportlayout.h"
#include "reportwindowlayout.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Kind = ReportGrid::Kind;
using Align = ReportGrid::Align;

// A grid with one numeric column (7) and one text column (4), and `rows` data rows.
ReportGrid numericGrid(int rows, int decimals) {
    // Column 4 is left as the designed grid makes it, a text column; only column 7 becomes
    // numeric. appendRows adds the data rows from row 2, right under the field-name row, so with
    // one row the value under test sits at (2, 7).
    ReportGrid grid;
    grid.column(7).kind = Kind::Number;
    grid.column(7).decimals = decimals;
    grid.appendRows(rows);
    return grid;
}

// A measure as a font draws: 7 pixels a Latin character or digit, 12 a CJK character; a cell
// adds 6 pixels, a header section 8.
int pixels(const QString& text) {
    // Sums a fixed width per UTF-16 unit with no padding, so results are exact and easy to check
    // by hand: "A.bsj" is 5 × 7 = 35, "单价" is 2 × 12 = 24.
    int width = 0;
    for (const QChar ch : text)
        width += ch.unicode() < 0x80 ? 7 : 12;
    return width;
}

// Builds the measure handed to ReportLayout::fitColumns from two width functions and the paddings
// 6 and 8. Only calls through the first function are counted, and only when a counter is given;
// the second is plain pixels.
ReportLayout::TextMeasure fakeMeasure(int* calls = nullptr) {
    // The lambda keeps a copy of the pointer, so the counted int must outlive every use of the
    // returned measure.
    return {[calls](const QString& text) {
                if (calls)
                    ++*calls;
                return pixels(text);
            },
            pixels, 6, 8};
}

} // namespace

// Each private slot is a test case that QTest runs in declaration order; a slot ending in _data
// fills the table of rows that the slot of the same name without the suffix runs once per row.
class TestReportGrid : public QObject {
    Q_OBJECT

private slots:
    // Addressing of a single grid: header rows, row numbers, data rows and the spare rows kept
    // after them.
    void designedGridHasHundredRows();
    void headersAndRowNumbers();
    void dataRowsKeepNinetyEightSpareRows();
    void removeAndKeepRows();

    // Numbers in cells: rounding for display, grouping, what a cell stores, and writes that are
    // refused.
    void displayText_data();
    void displayText();
    void groupedDisplayText_data();
    void groupedDisplayText();
    void numericCellKeepsTheFullValue();
    void setTextInNumericColumn_data();
    void setTextInNumericColumn();
    void textColumnsStoreTexts();
    void writesOutsideTheDataAreaDoNothing();

    // The tabs that BuildReportTabs makes and the column layout each receives from ReportLayout.
    void tabCaptionsInOrder();
    void rebuildingKeepsElevenTabs();
    void columnLayoutOfEveryTab();
    void decimalsOfTheTabs_data();
    void decimalsOfTheTabs();

    // Column widths fitted to the contents, using the pixel measure defined above.
    void fittedWidths_data();
    void fittedWidths();
    void fittingSkipsMergedTexts();
    void fittingMeasuresFewTexts();

    // Sizes and positions derived from the window size.
    void windowLayout_data();
    void windowLayout();

    // The CSV form of a grid and the files written for a whole book.
    void csvOfAGrid();
    void csvQuotesFields_data();
    void csvQuotesFields();
    void csvFilesOfEveryTab();
};

// A default grid has rows 0 and 1 as header rows and rows 2..99 as spare rows, with no data rows
// yet. Column 0 holds the row numbers and is narrower and centred.
void TestReportGrid::designedGridHasHundredRows() {
    ReportGrid grid;
    QCOMPARE(grid.rowCount(), 100);
    QCOMPARE(grid.dataRowCount(), 0);
    // Columns 1..18 laid out, two more for the verdict columns of the widest finding tab.
    QCOMPARE(ReportGrid::columnCount(), 21);
    QCOMPARE(grid.lastColumn(), 18);
    QCOMPARE(grid.column(0).width, 30);
    QCOMPARE(grid.column(0).align, Align::Centre);
    // The loop starts at column 1 and runs through column 20, so the two columns past lastColumn()
    // also have to be width-64 text columns.
    for (int c = 1; c < ReportGrid::columnCount(); ++c) {
        QCOMPARE(grid.column(c).width, 64);
        QCOMPARE(grid.column(c).kind, Kind::Text);
    }
    QVERIFY(grid.merges().empty());
}

// Row 0 carries the column letters (1 → A, 2 → B, 18 → R), row 1 carries the field names and stays
// empty where none was set, and column 0 numbers each row from 1.
void TestReportGrid::headersAndRowNumbers() {
    ReportGrid grid;
    grid.setFieldName(1, QStringLiteral("文件名称"));
    grid.setFieldName(18, QStringLiteral("末列"));
    grid.appendRows(3);

    QCOMPARE(grid.text(0, 1), QStringLiteral("A"));
    QCOMPARE(grid.text(0, 2), QStringLiteral("B"));
    QCOMPARE(grid.text(0, 18), QStringLiteral("R"));
    QCOMPARE(grid.text(1, 1), QStringLiteral("文件名称"));
    QCOMPARE(grid.text(1, 18), QStringLiteral("末列"));
    QCOMPARE(grid.text(1, 2), QString());
    // Spare rows get numbers as well, since every row up to rowCount() − 1 is checked.
    for (int row = 1; row < grid.rowCount(); ++row)
        QCOMPARE(grid.text(row, 0), QString::number(row));
    QCOMPARE(grid.text(grid.rowCount(), 0), QString()); // beyond the last row
}

// appendRows returns the first new data row, and the row count rises by the number of rows added.
// With 3 rows the data fills rows 2..4, there are 103 rows, and rows 5..102 are the 98 spare rows;
// 2 more rows go to 5..6 for a total of 105.
void TestReportGrid::dataRowsKeepNinetyEightSpareRows() {
    ReportGrid grid;
    QCOMPARE(grid.appendRows(3), 2);
    QCOMPARE(grid.rowCount(), 103);
    QCOMPARE(grid.appendRows(2), 5);
    QCOMPARE(grid.rowCount(), 105);
    grid.setText(6, 3, QStringLiteral("末行"));
    QCOMPARE(grid.text(6, 3), QStringLiteral("末行"));
    QVERIFY(grid.isEmpty(7, 3)); // a spare row
    // A spare row refuses the write and returns false, and the grid does not grow to make room for
    // it.
    QVERIFY(!grid.setText(7, 3, QStringLiteral("x")));
    QCOMPARE(grid.rowCount(), 105);

    // clearRows removes every data row and its content, bringing the grid back to the designed 100
    // rows.
    grid.clearRows();
    QCOMPARE(grid.rowCount(), 100);
    QVERIFY(grid.isEmpty(6, 3));
}

// Row 2 holds "r2", row 3 "r3" and so on up to row 5. removeRow changes nothing for spare rows or
// header rows; for a data row, the rows below move up by one.
void TestReportGrid::removeAndKeepRows() {
    ReportGrid grid;
    grid.appendRows(4);
    for (int row = 2; row <= 5; ++row)
        grid.setText(row, 1, QStringLiteral("r%1").arg(row));

    grid.removeRow(grid.rowCount() - 1); // a spare row: nothing happens
    grid.removeRow(1);                   // the field names stay
    QCOMPARE(grid.rowCount(), 104);
    grid.removeRow(3);
    QCOMPARE(grid.rowCount(), 103);
    QCOMPARE(grid.text(3, 1), QStringLiteral("r4"));

    // keepRows takes one flag per data row, in grid order. Here the data rows are r2, r4 and r5,
    // so false, true, true drops r2, leaving r4 at row 2 and r5 at row 3.
    grid.keepRows({false, true, true});
    QCOMPARE(grid.rowCount(), 102);
    QCOMPARE(grid.text(2, 1), QStringLiteral("r4"));
    QCOMPARE(grid.text(3, 1), QStringLiteral("r5"));
}

// Display rounds half away from zero: 12.375 becomes 12.38 and −0.5 becomes −1. Values just either
// side of a half still round to the nearest (10.004999 → 10.00). A negative value that rounds to
// zero shows without a sign. Large values are written out in full with no exponent.
// 2251799813685248.5 can be held exactly as a double, so it is a genuine half and rounds up to
// …249.
void TestReportGrid::displayText_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("shown");

    QTest::newRow("exact half up, 2 decimals") << 12.375 << 2 << QStringLiteral("12.38");
    QTest::newRow("below half, 0 decimals") << 12.375 << 0 << QStringLiteral("12");
    QTest::newRow("exact half, 0 decimals") << 2.5 << 0 << QStringLiteral("3");
    QTest::newRow("negative half away from zero") << -12.375 << 2 << QStringLiteral("-12.38");
    QTest::newRow("negative half, 0 decimals") << -0.5 << 0 << QStringLiteral("-1");
    QTest::newRow("0.125") << 0.125 << 2 << QStringLiteral("0.13");
    // Prices typed with a third decimal 5 are halves as the reviewer reads them, whichever
    // side of the half their binary form falls on.
    QTest::newRow("1.005 (stored a little below)") << 1.005 << 2 << QStringLiteral("1.01");
    QTest::newRow("0.285 (stored a little below)") << 0.285 << 2 << QStringLiteral("0.29");
    QTest::newRow("2.675 (stored a little below)") << 2.675 << 2 << QStringLiteral("2.68");
    QTest::newRow("1.115 (stored a little below)") << 1.115 << 2 << QStringLiteral("1.12");
    QTest::newRow("8.345 (stored a little above)") << 8.345 << 2 << QStringLiteral("8.35");
    QTest::newRow("-0.285") << -0.285 << 2 << QStringLiteral("-0.29");
    QTest::newRow("nearest, down") << 10.004999 << 2 << QStringLiteral("10.00");
    QTest::newRow("nearest, up") << 10.0051 << 2 << QStringLiteral("10.01");
    QTest::newRow("carry into a new digit") << 99.995 << 2 << QStringLiteral("100.00");
    QTest::newRow("carry, 0 decimals") << 999.5 << 0 << QStringLiteral("1000");
    QTest::newRow("padding") << 7.0 << 2 << QStringLiteral("7.00");
    QTest::newRow("zero") << 0.0 << 2 << QStringLiteral("0.00");
    QTest::newRow("small negative reads as zero") << -0.004 << 2 << QStringLiteral("0.00");
    QTest::newRow("tiny") << 1e-20 << 2 << QStringLiteral("0.00");
    QTest::newRow("large") << 123456789012.345 << 2 << QStringLiteral("123456789012.35");
    QTest::newRow("large, 0 decimals")
        << 2251799813685248.5 << 0 << QStringLiteral("2251799813685249");
    QTest::newRow("1e20") << 1e20 << 2 << QStringLiteral("100000000000000000000.00");
}

// Three views have to agree: the static formatter, the cell's display text, and number(). number()
// returns the stored value without rounding, so display rounding never changes what is held.
void TestReportGrid::displayText() {
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, shown);

    QCOMPARE(ReportGrid::formatNumber(value, decimals), shown);
    ReportGrid grid = numericGrid(1, decimals);
    grid.setNumber(2, 7, value);
    QCOMPARE(grid.displayText(2, 7), shown);
    QCOMPARE(grid.number(2, 7), value);
}

// A grouped column: the same rounding, with "," between every three digits of the integer part.
void TestReportGrid::groupedDisplayText_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("shown");

    QTest::newRow("three digits, none") << 999.994 << 2 << QStringLiteral("999.99");
    QTest::newRow("carry into a fourth digit") << 999.995 << 2 << QStringLiteral("1,000.00");
    QTest::newRow("four digits") << 1234.5 << 2 << QStringLiteral("1,234.50");
    QTest::newRow("six digits") << 450838.4 << 2 << QStringLiteral("450,838.40");
    QTest::newRow("seven digits") << 5005106.25 << 2 << QStringLiteral("5,005,106.25");
    QTest::newRow("ten digits") << 1234567890.125 << 2 << QStringLiteral("1,234,567,890.13");
    QTest::newRow("negative") << -1234567.891 << 2 << QStringLiteral("-1,234,567.89");
    QTest::newRow("negative, three digits") << -123.0 << 2 << QStringLiteral("-123.00");
    QTest::newRow("small negative reads as zero") << -0.004 << 2 << QStringLiteral("0.00");
    QTest::newRow("0 decimals") << 1234567.5 << 0 << QStringLiteral("1,234,568");
    QTest::newRow("4 decimals") << 12345.00005 << 4 << QStringLiteral("12,345.0001");
    QTest::newRow("1e20") << 1e20 << 2 << QStringLiteral("100,000,000,000,000,000,000.00");
    QTest::newRow("zero") << 0.0 << 2 << QStringLiteral("0.00");
}

// Grouping belongs to the column, not the cell. Clearing the flag only takes the commas out of the
// display; the rounding and the stored text are unchanged.
void TestReportGrid::groupedDisplayText() {
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, shown);

    QCOMPARE(ReportGrid::formatNumber(value, decimals, true), shown);
    ReportGrid grid = numericGrid(1, decimals);
    grid.column(7).grouped = true;
    grid.setNumber(2, 7, value);
    QCOMPARE(grid.displayText(2, 7), shown);
    // What the cell holds, and so what is copied and saved, is the full value.
    QCOMPARE(grid.number(2, 7), value);
    QCOMPARE(grid.text(2, 7), ReportGrid::exactNumber(value));
    // Not grouped, the same number has no separators.
    grid.column(7).grouped = false;
    QCOMPARE(grid.displayText(2, 7), QString(shown).remove(u','));
}

// Text written into a numeric column is parsed into a number, but text() returns what was written
// ("12.375"). A change to the column's decimals re-rounds only the display. 0.1 + 0.2 is stored as
// "0.30000000000000004", the shortest text that reads back as the same double, while 0 decimals
// shows it as "0".
void TestReportGrid::numericCellKeepsTheFullValue() {
    ReportGrid grid = numericGrid(1, 2);
    QVERIFY(grid.setText(2, 7, QStringLiteral("12.375")));
    QVERIFY(grid.isNumber(2, 7));
    QCOMPARE(grid.number(2, 7), 12.375);
    QCOMPARE(grid.text(2, 7), QStringLiteral("12.375"));
    QCOMPARE(grid.displayText(2, 7), QStringLiteral("12.38"));

    grid.column(7).decimals = 0;
    QCOMPARE(grid.displayText(2, 7), QStringLiteral("12"));
    QCOMPARE(grid.number(2, 7), 12.375);

    grid.setNumber(2, 7, 0.1 + 0.2);
    QCOMPARE(grid.number(2, 7), 0.1 + 0.2);
    QCOMPARE(grid.text(2, 7), QStringLiteral("0.30000000000000004"));
    QCOMPARE(grid.displayText(2, 7), QStringLiteral("0"));
}

// A numeric column takes a text only when the whole trimmed text is a number written with '.' as
// the decimal point. An accepted text is stored in number form ("1.5e3" becomes "1500", "  -3 "
// becomes "-3"). A refused text returns false and leaves the earlier 5 in the cell. Empty or blank
// text clears the cell and counts as accepted.
void TestReportGrid::setTextInNumericColumn_data() {
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("text"); // the cell afterwards; it held 5 before

    QTest::newRow("a number") << QStringLiteral("12.5") << true << QStringLiteral("12.5");
    QTest::newRow("blanks around it") << QStringLiteral("  -3 ") << true << QStringLiteral("-3");
    QTest::newRow("exponent") << QStringLiteral("1.5e3") << true << QStringLiteral("1500");
    QTest::newRow("letters") << QStringLiteral("abc") << false << QStringLiteral("5");
    QTest::newRow("number then letters") << QStringLiteral("12元") << false << QStringLiteral("5");
    QTest::newRow("decimal comma") << QStringLiteral("12,5") << false << QStringLiteral("5");
    QTest::newRow("a lone point") << QStringLiteral(".") << false << QStringLiteral("5");
    QTest::newRow("empty text clears") << QString() << true << QString();
    QTest::newRow("blanks clear") << QStringLiteral("   ") << true << QString();
}

// In a numeric column the cell is either a number or empty, so isEmpty and isNumber always give
// opposite answers here. The UTF-8 write path has to accept, refuse and store exactly as setText
// does.
void TestReportGrid::setTextInNumericColumn() {
    QFETCH(QString, written);
    QFETCH(bool, accepted);
    QFETCH(QString, text);

    ReportGrid grid = numericGrid(1, 2);
    grid.setNumber(2, 7, 5);
    QCOMPARE(grid.setText(2, 7, written), accepted);
    QCOMPARE(grid.text(2, 7), text);
    QCOMPARE(grid.isEmpty(2, 7), text.isEmpty());
    QCOMPARE(grid.isNumber(2, 7), !text.isEmpty());

    // The UTF-8 door behaves alike.
    ReportGrid other = numericGrid(1, 2);
    other.setNumber(2, 7, 5);
    QCOMPARE(other.setUtf8(2, 7, written.toUtf8()), accepted);
    QCOMPARE(other.text(2, 7), text);
}

// A text column stores the text as written, blanks included, and does not count it as a number,
// although number() still reads " 12.50 " as 12.5. A number written into a text column is stored
// as its text, "2.5". UTF-8 bytes read back unchanged, typographic apostrophe included.
void TestReportGrid::textColumnsStoreTexts() {
    ReportGrid grid = numericGrid(2, 2);
    QVERIFY(grid.setText(2, 4, QStringLiteral(" 12.50 ")));
    QCOMPARE(grid.text(2, 4), QStringLiteral(" 12.50 "));
    QVERIFY(!grid.isNumber(2, 4));
    QCOMPARE(grid.number(2, 4), 12.5);
    grid.setNumber(3, 4, 2.5);
    QCOMPARE(grid.text(3, 4), QStringLiteral("2.5"));
    QVERIFY(grid.setText(2, 4, QString()));
    QVERIFY(grid.isEmpty(2, 4));
    QVERIFY(grid.setUtf8(2, 4, "O'Brien’s"));
    QCOMPARE(grid.utf8(2, 4), QByteArrayView("O'Brien’s"));
}

// The letter row (0), the field-name row (1), the row-number column (0) and any column from 21 on
// refuse writes. setNumber into row 1 has no return value, so the only sign it was ignored is that
// the cell stays empty.
void TestReportGrid::writesOutsideTheDataAreaDoNothing() {
    ReportGrid grid = numericGrid(1, 2);
    QVERIFY(!grid.setText(0, 1, QStringLiteral("x")));
    QVERIFY(!grid.setText(1, 1, QStringLiteral("x")));
    QVERIFY(!grid.setText(2, 0, QStringLiteral("x")));
    QVERIFY(!grid.setText(2, 21, QStringLiteral("x")));
    grid.setNumber(1, 7, 3);
    QCOMPARE(grid.text(0, 1), QStringLiteral("A"));
    QCOMPARE(grid.text(1, 1), QString());
    QCOMPARE(grid.text(2, 0), QStringLiteral("2"));
    QCOMPARE(grid.text(1, 7), QString());
}

// A fresh book holds no reports; BuildReportTabs adds the eleven tabs in this caption order. Each
// grid starts out as a designed grid with 100 rows and a centred, 30-wide row-number column.
void TestReportGrid::tabCaptionsInOrder() {
    ReportBook book;
    QVERIFY(!book.holdsReports());
    BuildReportTabs(book);
    QVERIFY(book.holdsReports());
    const QStringList expected{QStringLiteral("目录"),         QStringLiteral("综合单价检查"),
                               QStringLiteral("主材设备检查"), QStringLiteral("措施费检查"),
                               QStringLiteral("工料机表"),     QStringLiteral("主材设备表"),
                               QStringLiteral("总价明细表"),   QStringLiteral("总价表"),
                               QStringLiteral("计算检查"),     QStringLiteral("横向对比"),
                               QStringLiteral("雷同分析")};
    QStringList captions;
    for (int t = 0; t < book.tabCount(); ++t)
        captions << book.caption(t);
    QCOMPARE(captions, expected);
    for (int t = 0; t < book.tabCount(); ++t) {
        QCOMPARE(book.grid(t).rowCount(), 100);
        QCOMPARE(book.grid(t).column(0).width, 30);
        QCOMPARE(book.grid(t).column(0).align, Align::Centre);
    }
}

// After rows and a merge are added and tab 4 is removed, a second build brings back all eleven
// tabs: 工料机表 returns at index 4, rows return to 100 and merges are dropped. A third build does not
// add tabs again.
void TestReportGrid::rebuildingKeepsElevenTabs() {
    ReportBook book;
    BuildReportTabs(book);
    book.grid(0).appendRows(13);
    book.grid(0).merge(12, 2, 5);
    book.grid(3).appendRows(2);
    book.removeTab(4);
    QCOMPARE(book.tabCount(), 10);

    BuildReportTabs(book);
    QCOMPARE(book.tabCount(), 11);
    QCOMPARE(book.caption(4), QStringLiteral("工料机表"));
    for (int t = 0; t < book.tabCount(); ++t)
        QCOMPARE(book.grid(t).rowCount(), 100);
    QVERIFY(book.grid(0).merges().empty());
    BuildReportTabs(book);
    QCOMPARE(book.tabCount(), 11);
}

// ReportLayout numbers tabs from 1, so tab t is book.grid(t − 1). Columns up to LaidOutColumns are
// copied from ReportLayout::column. Past those, the catalogue (tab 1) keeps text columns with 0
// decimals, while every other tab has right-aligned numeric columns whose decimals and grouping
// follow numberKind.
void TestReportGrid::columnLayoutOfEveryTab() {
    ReportBook book;
    BuildReportTabs(book);
    for (int t = 1; t <= ReportLayout::TabCount; ++t) {
        const ReportGrid& grid = book.grid(t - 1);
        for (int c = 1; c <= ReportLayout::LaidOutColumns; ++c) {
            const ReportLayout::ColumnLayout layout = ReportLayout::column(t, c);
            QCOMPARE(grid.column(c).width, layout.width);
            QCOMPARE(grid.column(c).kind, layout.kind);
            QCOMPARE(grid.column(c).align, layout.align);
        }
        // Columns beyond the layout: numeric and right-aligned on tabs 2..11; money has two
        // decimals and thousands separators, other columns none.
        for (int c = ReportLayout::LaidOutColumns + 1; c < ReportGrid::columnCount(); ++c) {
            QCOMPARE(grid.column(c).kind, t == 1 ? Kind::Text : Kind::Number);
            if (t > 1)
                QCOMPARE(grid.column(c).align, Align::Right);
            const ReportLayout::NumberKind kind = ReportLayout::numberKind(t, c);
            const bool money = t > 1 && kind == ReportLayout::NumberKind::Money;
            const bool percent = t > 1 && kind == ReportLayout::NumberKind::Percent;
            QCOMPARE(grid.column(c).decimals, money || percent ? 2 : 0);
            QCOMPARE(grid.column(c).grouped, money);
        }
        // Only money is grouped; every numeric column has its decimals from its kind.
        for (int c = 1; c < ReportGrid::columnCount(); ++c)
            if (grid.column(c).grouped)
                QCOMPARE(ReportLayout::numberKind(t, c), ReportLayout::NumberKind::Money);
    }
    // A few entries of the table, as designed.
    QCOMPARE(book.grid(1).column(1).width, 212);
    QCOMPARE(book.grid(1).column(7).kind, Kind::Number);
    QCOMPARE(book.grid(2).column(5).width, 322);
    QCOMPARE(book.grid(7).column(2).kind, Kind::Number);
    QCOMPARE(book.grid(0).column(1).align, Align::Centre);
    // Columns 10..12 of tabs 2..8 are numeric, as before the analysis tabs.
    for (int t = 2; t <= 8; ++t)
        for (int c = 10; c <= 12; ++c)
            QCOMPARE(book.grid(t - 1).column(c).kind, Kind::Number);
}

// tab uses the 1-based numbering of ReportLayout. Decimals depend on the column: quantities show 2
// on tabs 3..5 but 3 on the quantity columns of tabs 9 and 10 (12.375, 2450.000); differences on
// tab 9 show 4; counts and ranks show 0, so 12.375 becomes 12.
void TestReportGrid::decimalsOfTheTabs_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("column");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("shown");

    // Money: 2 decimals and thousands separators.
    QTest::newRow("unit prices, price") << 2 << 7 << 12345.675 << QStringLiteral("12,345.68");
    QTest::newRow("unit prices, amount") << 2 << 10 << 12.375 << QStringLiteral("12.38");
    QTest::newRow("unit prices, labour part") << 2 << 11 << 6.36 << QStringLiteral("6.36");
    QTest::newRow("unit prices, profit part") << 2 << 17 << 12.2 << QStringLiteral("12.20");
    QTest::newRow("materials, price") << 3 << 7 << 12.375 << QStringLiteral("12.38");
    QTest::newRow("materials, amount") << 3 << 10 << 1234.5 << QStringLiteral("1,234.50");
    QTest::newRow("measures, amount") << 4 << 9 << 12.375 << QStringLiteral("12.38");
    QTest::newRow("measures, last part") << 4 << 16 << 0.5 << QStringLiteral("0.50");
    QTest::newRow("labour, norm price") << 5 << 5 << 12.375 << QStringLiteral("12.38");
    QTest::newRow("labour, amount") << 5 << 8 << 1e6 << QStringLiteral("1,000,000.00");
    QTest::newRow("material mirror, price") << 6 << 5 << 12.375 << QStringLiteral("12.38");
    QTest::newRow("material mirror, amount") << 6 << 7 << 655.0 << QStringLiteral("655.00");
    QTest::newRow("material mirror, highest") << 6 << 9 << 12.375 << QStringLiteral("12.38");
    QTest::newRow("total details, first amount")
        << 7 << 4 << 5005106.25 << QStringLiteral("5,005,106.25");
    QTest::newRow("total details, last amount") << 7 << 17 << 12.375 << QStringLiteral("12.38");
    QTest::newRow("totals, ten digits")
        << 8 << 2 << 1234567890.125 << QStringLiteral("1,234,567,890.13");
    QTest::newRow("totals, negative") << 8 << 10 << -1234.5 << QStringLiteral("-1,234.50");
    QTest::newRow("totals, column 17") << 8 << 17 << 12.375 << QStringLiteral("12.38");
    QTest::newRow("arithmetic, amount") << 9 << 7 << 12.375 << QStringLiteral("12.38");
    QTest::newRow("arithmetic, computed") << 9 << 9 << 1000.0 << QStringLiteral("1,000.00");
    QTest::newRow("comparison, price") << 10 << 8 << 1449.83 << QStringLiteral("1,449.83");
    // Percentages and rates: 2 decimals, no separators.
    QTest::newRow("labour, deviation %") << 5 << 9 << -1.205 << QStringLiteral("-1.21");
    QTest::newRow("totals, deviation %") << 8 << 9 << 0.86 << QStringLiteral("0.86");
    QTest::newRow("comparison, deviation %") << 10 << 10 << 33.0463 << QStringLiteral("33.05");
    QTest::newRow("comparison, fee rate") << 10 << 13 << 4.0 << QStringLiteral("4.00");
    QTest::newRow("comparison, majority rate") << 10 << 14 << 4.5 << QStringLiteral("4.50");
    QTest::newRow("identical prices, share") << 11 << 5 << 1234.5 << QStringLiteral("1234.50");
    QTest::newRow("materials, loss") << 3 << 12 << 1.5 << QStringLiteral("1.50");
    // Quantities keep their decimals (at least 2), without separators.
    QTest::newRow("unit prices, quantity") << 2 << 9 << 3560.0 << QStringLiteral("3560.00");
    QTest::newRow("materials, quantity") << 3 << 8 << 12.375 << QStringLiteral("12.38");
    QTest::newRow("measures, quantity") << 4 << 10 << 0.5 << QStringLiteral("0.50");
    QTest::newRow("labour, quantity") << 5 << 7 << 12.375 << QStringLiteral("12.38");
    QTest::newRow("arithmetic, quantity") << 9 << 5 << 12.375 << QStringLiteral("12.375");
    QTest::newRow("comparison, majority quantity")
        << 10 << 7 << 2450.0 << QStringLiteral("2450.000");
    // The tolerances of the arithmetic check keep their 4 decimals.
    QTest::newRow("arithmetic, difference") << 9 << 10 << 12.375 << QStringLiteral("12.3750");
    // Counts stay whole.
    QTest::newRow("catalogue, count") << 1 << 4 << 12.375 << QStringLiteral("12");
    QTest::newRow("totals, rank") << 8 << 8 << 3.0 << QStringLiteral("3");
    QTest::newRow("identical prices, common items") << 11 << 3 << 12.375 << QStringLiteral("12");
}

// The first check requires the column to be numeric, so a row naming a text column fails there and
// not on the display. appendRows(1) puts the one data row at row 2.
void TestReportGrid::decimalsOfTheTabs() {
    QFETCH(int, tab);
    QFETCH(int, column);
    QFETCH(double, value);
    QFETCH(QString, shown);

    ReportBook book;
    BuildReportTabs(book);
    ReportGrid& grid = book.grid(tab - 1);
    QCOMPARE(grid.column(column).kind, Kind::Number);
    grid.appendRows(1);
    grid.setNumber(2, column, value);
    QCOMPARE(grid.displayText(2, column), shown);
    // The cell keeps the full value: its text, the number saved and copied.
    QCOMPARE(grid.number(2, column), value);
    QCOMPARE(grid.text(2, column), ReportGrid::exactNumber(value));
}

// The laid-out width is a minimum: a column widens to its longest text (text columns up to
// ReportLayout::WidestText), a 文件名称 column at least to its longest bid, and its field name is
// never cut: on one line when it fits, else on two.
void TestReportGrid::fittedWidths_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("laidOut");
    QTest::addColumn<bool>("numeric");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("headerBreak");

    const QString fileName = QStringLiteral("文件名称");
    const QString longFile = QStringLiteral("投标1-江北建设集团有限公司.bsj\\综合楼安装工程");
    // 19 CJK, 7 Latin: 228 + 49 + 6.
    QTest::newRow("a file name widens its column")
        << fileName << 35 << false << QStringList{QStringLiteral("A.bsj"), longFile} << 283 << 0;
    const QString longBid =
        QString(QStringLiteral("投标2-")) + QString(30, u'建') + QStringLiteral(".bsj\\安装");
    QTest::newRow("a file name beyond the cap shows its bid") // 32 CJK and 6 Latin before the "\\"
        << fileName << 212 << false << QStringList{longBid} << 32 * 12 + 6 * 7 + 6 << 0;
    QTest::newRow("a code widens its column")
        << QStringLiteral("项目编码") << 62 << false << QStringList{QStringLiteral("030404017001")}
        << 12 * 7 + 6 << 0;
    QTest::newRow("a text beyond the cap is cut at the cap")
        << QStringLiteral("说明") << 120 << false << QStringList{QString(40, u'砂')}
        << ReportLayout::WidestText << 0;
    QTest::newRow("a layout wider than the cap stays")
        << QStringLiteral("说明") << 420 << false << QStringList{QString(40, u'砂')} << 420 << 0;
    QTest::newRow("the laid-out width is kept for short texts")
        << QStringLiteral("检查结果") << 250 << false << QStringList{QStringLiteral("单价为0")}
        << 250 << 0;
    QTest::newRow("numbers widen to their shown text")
        << QStringLiteral("含税总计") << 80 << true
        << QStringList{QStringLiteral("5005106.25"), QStringLiteral("1234567890.125")} << 16 * 7 + 6
        << 0;
    QTest::newRow("a header that fits stays on one line")
        << QStringLiteral("单价") << 70 << true << QStringList{} << 70 << 0;
    QTest::newRow("a long header on two lines") << QStringLiteral("与均价偏差百分比") << 64 << true
                                                << QStringList{QStringLiteral("-1.21")} << 64 << 4;
    QTest::newRow("the first line takes the odd character")
        << QStringLiteral("措施清单一合计") << 40 << true << QStringList{} << 4 * 12 + 8 << 4;
    QTest::newRow("a header of one character widens its column")
        << QStringLiteral("甲") << 10 << false << QStringList{} << 12 + 8 << 0;
}

// The column under test is 3. In the numeric case it becomes a grouped 2-decimal column, like
// money. fitColumns returns one entry per column with a width and a header break (0 means one
// line) and leaves the grid's own widths alone. The checks afterwards recompute, with the same
// pixels, that the header lines plus 8 and each shown text plus 6, capped, fit the fitted width.
void TestReportGrid::fittedWidths() {
    QFETCH(QString, field);
    QFETCH(int, laidOut);
    QFETCH(bool, numeric);
    QFETCH(QStringList, cells);
    QFETCH(int, width);
    QFETCH(int, headerBreak);

    ReportGrid grid;
    ReportGrid::Column& column = grid.column(3);
    column.width = laidOut;
    if (numeric) {
        column.kind = Kind::Number;
        column.decimals = 2;
        column.grouped = true;
    }
    grid.setFieldName(3, field);
    const int first = grid.appendRows(static_cast<int>(cells.size()));
    for (qsizetype i = 0; i < cells.size(); ++i)
        QVERIFY(grid.setText(first + static_cast<int>(i), 3, cells[i]));

    const auto fitted = ReportLayout::fitColumns(grid, fakeMeasure());
    QCOMPARE(fitted[3].width, width);
    QCOMPARE(fitted[3].headerBreak, headerBreak);
    // Its header is not cut.
    const QString name = grid.fieldName(3);
    const int headerWidth =
        headerBreak == 0 ? pixels(name)
                         : std::max(pixels(name.left(headerBreak)), pixels(name.mid(headerBreak)));
    QVERIFY(headerWidth + 8 <= fitted[3].width);
    // Its texts are not cut, up to the cap.
    for (int row = first; row < first + grid.dataRowCount(); ++row)
        QVERIFY(std::min(pixels(grid.displayText(row, 3)) + 6, ReportLayout::WidestText) <=
                fitted[3].width);
    // The other columns keep their widths; the grid is not changed.
    QCOMPARE(fitted[4].width, 64);
    QCOMPARE(grid.column(3).width, laidOut);
}

// A text merged over several columns does not widen the first of them; the same text unmerged
// does.
void TestReportGrid::fittingSkipsMergedTexts() {
    // Both rows hold the same 20-character text, which measures 20 × 12 + 6 = 246. The text in
    // column 2 is merged across the columns after it, so column 2 keeps its 160. The unmerged copy
    // in column 3 widens that column to 246.
    ReportGrid grid;
    grid.column(2).width = 160;
    const int first = grid.appendRows(2);
    grid.setText(first, 2, QString(20, u'注'));
    grid.merge(first, 2, 5);
    grid.setText(first + 1, 3, QString(20, u'注'));
    const auto fitted = ReportLayout::fitColumns(grid, fakeMeasure());
    QCOMPARE(fitted[2].width, 160);
    QCOMPARE(fitted[3].width, 20 * 12 + 6);
}

// A large tab costs one pass: only the few longest texts of a column are measured, yet the
// longest one wins.
void TestReportGrid::fittingMeasuresFewTexts() {
    // Column 1 holds texts of at most 5 characters ("项目996", 45 pixels) except at row 12345, where
    // a 10-character name sets the width to 126. Column 2 holds 0..19999 at 2 decimals; its
    // longest text, "19999.00", needs 62, so the default 64 stays. The call limit allows eight
    // measured texts for each of the two filled columns.
    ReportGrid grid;
    grid.column(2).kind = Kind::Number;
    grid.column(2).decimals = 2;
    const int rows = 20000;
    const int first = grid.appendRows(rows);
    for (int r = 0; r < rows; ++r) {
        grid.setText(first + r, 1, QString(QStringLiteral("项目") + QString::number(r % 997)));
        grid.setNumber(first + r, 2, r);
    }
    grid.setText(first + 12345, 1, QStringLiteral("最长的项目名称在这里"));
    int calls = 0;
    const auto fitted = ReportLayout::fitColumns(grid, fakeMeasure(&calls));
    QCOMPARE(fitted[1].width, 10 * 12 + 6);
    QCOMPARE(fitted[2].width, 64); // "19999.00": 56 + 6
    QVERIFY2(calls <= 2 * 8, qPrintable(QString::number(calls)));
}

// In both rows the tab control is 4 narrower and 89 shorter than the window, and the grid is 4
// narrower and 22 shorter than the tab control. From 600×400 to 1023×767 the panel moves by half
// the growth, rounded down: x by 423 / 2 → 211 (152 → 363) and y by 367 / 2 → 183 (140 → 323).
void TestReportGrid::windowLayout_data() {
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QSize>("tabControl");
    QTest::addColumn<QSize>("grid");
    QTest::addColumn<QPoint>("panel");

    QTest::newRow("600x400") << QSize(600, 400) << QSize(596, 311) << QSize(592, 289)
                             << QPoint(152, 140);
    QTest::newRow("odd size truncates")
        << QSize(1023, 767) << QSize(1019, 678) << QSize(1015, 656) << QPoint(363, 323);
}

// forWindow depends only on the size, so each row needs no widget to check it.
void TestReportGrid::windowLayout() {
    QFETCH(QSize, window);
    QFETCH(QSize, tabControl);
    QFETCH(QSize, grid);
    QFETCH(QPoint, panel);

    const ReportWindowLayout layout = ReportWindowLayout::forWindow(window);
    QCOMPARE(layout.tabControl, tabControl);
    QCOMPARE(layout.grid, grid);
    QCOMPARE(layout.progressPanel, panel);
}

// The header lists, in column order, the columns that have a field name or hold data; unnamed ones
// appear under their letters (H for 8, J for 10). A final "colour" field follows. Numbers are
// written at their column's decimals, so 12.375 becomes 12.38. Every line ends in CRLF, so
// splitting on '\n' leaves a '\r' on each piece and an empty last piece.
void TestReportGrid::csvOfAGrid() {
    ReportBook book;
    BuildReportTabs(book);
    ReportGrid& grid = book.grid(1);
    grid.setFieldName(1, QStringLiteral("文件名称"));
    grid.setFieldName(7, QStringLiteral("单价"));
    grid.appendRows(2);
    grid.setText(2, 1, QStringLiteral("A.bsj\\土建"));
    grid.setNumber(2, 7, 12.375);
    grid.setNumber(2, 10, 12.375);
    grid.setText(3, 8, QStringLiteral("单价为0"));
    grid.setColour(3, 1, 8, ReportGrid::GroupTextColour);

    const QByteArray csv = ReportCsv(grid);
    const QList<QByteArray> lines = csv.split('\n');
    QCOMPARE(lines.size(), 4); // header, two rows, the end after the last CRLF
    // The named columns, and the unnamed ones that hold data under their letters.
    QCOMPARE(lines[0], QByteArray("文件名称,单价,H,J,colour\r"));
    QCOMPARE(lines[1], QByteArray("A.bsj\\土建,12.38,,12.38,\r"));
    QCOMPARE(lines[2], QByteArray(",,单价为0,,#c06000\r"));
    QCOMPARE(lines[3], QByteArray());

    // The colour field is empty for an uncoloured row and otherwise holds the 0xRRGGBB value as
    // lowercase "#rrggbb", as the explicit 0x0000FF → "#0000ff" shows.
    ReportGrid red;
    red.appendRows(1);
    red.setText(2, 3, QStringLiteral("x"));
    red.setColour(2, 3, 3, ReportGrid::CountTextColour);
    QCOMPARE(ReportCsv(red), QByteArray("C,colour\r\nx,#ff0000\r\n"));
    red.setColour(2, 3, 3, 0x0000FF);
    QVERIFY(ReportCsv(red).endsWith("#0000ff\r\n"));
}

// A field is quoted when it holds a comma, a double quote, LF or CR, with inner quotes doubled
// ("6\"管" becomes "\"6\"\"管\""). Apostrophes do not trigger quoting.
void TestReportGrid::csvQuotesFields_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("field");

    QTest::newRow("plain") << QStringLiteral("挖土方") << QByteArray("挖土方");
    QTest::newRow("comma") << QStringLiteral("C20,石子") << QByteArray("\"C20,石子\"");
    QTest::newRow("quote") << QStringLiteral("6\"管") << QByteArray("\"6\"\"管\"");
    QTest::newRow("line feed") << QStringLiteral("一\n二") << QByteArray("\"一\n二\"");
    QTest::newRow("carriage return") << QStringLiteral("一\r二") << QByteArray("\"一\r二\"");
    QTest::newRow("apostrophes stay") << QStringLiteral("O'Brien’s") << QByteArray("O'Brien’s");
}

// The field name and the cell are given the same text, so the same quoting rule applies to both
// header and data. The colour field stays empty.
void TestReportGrid::csvQuotesFields() {
    QFETCH(QString, text);
    QFETCH(QByteArray, field);

    ReportGrid grid;
    grid.setFieldName(2, text);
    grid.appendRows(1);
    grid.setText(2, 2, text);
    const QByteArray csv = ReportCsv(grid);
    QCOMPARE(csv, field + ",colour\r\n" + field + ",\r\n");
}

// The folder "表格" does not exist inside the new temporary folder, yet the write has to finish.
// Every tab becomes "<tab number>-<caption>.csv", and each file's bytes have to equal ReportCsv of
// its grid.
void TestReportGrid::csvFilesOfEveryTab() {
    ReportBook book;
    BuildReportTabs(book);
    book.grid(7).appendRows(1);
    book.grid(7).setNumber(2, 2, 1100.5);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("表格"));
    const Outcome written = WriteReportCsv(book, folder);
    QVERIFY2(written.isFinished(), qPrintable(written.reason().text));

    const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
    QCOMPARE(files.size(), 11);
    for (int t = 0; t < book.tabCount(); ++t) {
        const QString name = QStringLiteral("%1-%2.csv").arg(t + 1).arg(book.caption(t));
        QVERIFY2(files.contains(name), qPrintable(name));
        QFile file(QDir(folder).filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), ReportCsv(book.grid(t)));
    }
    // Tab 8 column 2 shows 1100.5 grouped on screen; in the CSV it appears right after a line
    // break as "1100.50" with no separator.
    QFile totals(QDir(folder).filePath(QStringLiteral("8-总价表.csv")));
    QVERIFY(totals.open(QIODevice::ReadOnly));
    // Numbers with the column's decimals, without separators (no quoting needed).
    QVERIFY(totals.readAll().contains("\n1100.50,"));
}

// The tests run without a GUI application object. The moc include that follows is needed because
// the Q_OBJECT test class is declared in this source file.
QTEST_GUILESS_MAIN(TestReportGrid)
#include "tst_reportgrid.moc"
