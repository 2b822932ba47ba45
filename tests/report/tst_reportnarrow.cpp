// Narrowing the unit-price report by the price tolerance, and the colours of the groups of the
// two check reports, on hand-made report rows.

#include "adjustunitpricereport.h"
#include "checknames.h"
#include "colourreportgroups.h"
#include "reportbook.h"
#include "reportfixtures.h"
#include "reportgroups.h"
#include "reportlayout.h"
#include "scriptedprogress.h"

#include <QTest>

#include <algorithm>

using ReportFixtures::UnitPriceRow;
using Rows = QList<UnitPriceRow>;
using Indices = QList<int>;
using Colours = QList<std::uint32_t>;

namespace {

const QString Zero = CheckNames::LabelZeroUnitPrice;
const QString ByDescription = CheckNames::LabelByNameUnitDescription;
const QString ByNameUnit = CheckNames::LabelByNameUnit;
const QString BuildingA = QStringLiteral("A.bsj\\土建");
const QString PlumbingA = QStringLiteral("A.bsj\\安装");
const QString BuildingB = QStringLiteral("B.bsj\\土建");

// Builds a unit-price row with unit m3. File and name default to BuildingA and one fixed item
// name, so the rows of a case differ only in what the case passes. Rows with the same name and
// unit therefore fall into one group unless their bid, label or description splits them.
UnitPriceRow item(const QString& label, double price, const QString& description = QString(),
                  const QString& file = BuildingA, const QString& name = QStringLiteral("挖土方")) {
    return {file, name, description, QStringLiteral("m3"), price, label};
}

// None is the colour a cell keeps when colouring leaves it alone. Group is the colour that every
// second group of rows takes.
constexpr std::uint32_t None = ReportGrid::NoColour;
constexpr std::uint32_t Group = ReportGrid::GroupTextColour;

// The colour of column `c` of every data row.
Colours columnColours(const ReportGrid& grid, int c) {
    Colours colours;
    for (int row = 2; row < grid.rowCount() - ReportGrid::SpareRows; ++row)
        colours << grid.colour(row, c);
    return colours;
}

// One row of the material-prices tab, grid 2. Only the file, name, unit and label cells are set
// per row; the other cells are left empty.
struct MaterialRow {
    QString file;
    QString name;
    QString unit;
    QString label;
};

// Appends all rows as one block, then fills it from the block's first row index. Column 7 gets a
// different number for each row, 100 plus the row's position, so no two rows share that cell.
void appendMaterialRows(ReportGrid& grid, const QList<MaterialRow>& rows) {
    const int first = grid.appendRows(static_cast<int>(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const int row = first + static_cast<int>(i);
        grid.setText(row, ReportGroups::MaterialFile, rows[i].file);
        grid.setText(row, ReportGroups::MaterialName, rows[i].name);
        grid.setText(row, ReportGroups::MaterialUnit, rows[i].unit);
        grid.setNumber(row, 7, 100 + static_cast<double>(i));
        grid.setText(row, ReportGroups::MaterialLabel, rows[i].label);
    }
}

// A row of a price mirror (tabs 工料机表 and 主材设备表): bid, 类别属性, 材料名称, 单位.
struct MirrorRow {
    QString bid;
    QString category;
    QString name;
    QString unit;
};

// Mirror rows carry the bid in column 1 and a different number in column 5 for each row. Category,
// name and unit go to the columns that ReportGroups names for the mirrors.
void appendMirrorRows(ReportGrid& grid, const QList<MirrorRow>& rows) {
    const int first = grid.appendRows(static_cast<int>(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const int row = first + static_cast<int>(i);
        grid.setText(row, 1, rows[i].bid);
        grid.setText(row, ReportGroups::MirrorCategory, rows[i].category);
        grid.setText(row, ReportGroups::MirrorName, rows[i].name);
        grid.setText(row, ReportGroups::MirrorUnit, rows[i].unit);
        grid.setNumber(row, 5, 100 + static_cast<double>(i));
    }
}

} // namespace

// The data tables below hold lists of these structs, and QTest can only store and fetch such
// columns once the struct is a declared metatype.
Q_DECLARE_METATYPE(MaterialRow)
Q_DECLARE_METATYPE(MirrorRow)

class TestReportNarrow : public QObject {
    Q_OBJECT

private slots:
    // Narrowing: which rows survive AdjustUnitPriceReport, the catalogue counts it lowers, and the
    // tolerance note it rewrites.
    void narrowing_data();
    void narrowing();
    void toleranceNote_data();
    void toleranceNote();
    void narrowingNeedsTheUnitPriceReport();
    void narrowingAgainWithALargerTolerance();
    void catalogueRowsFoundById_data();
    void catalogueRowsFoundById();

    // Colouring: which groups ColourReportGroups paints on each check tab, and which catalogue
    // counts and pair rows it reddens.
    void unitPriceGroupColours_data();
    void unitPriceGroupColours();
    void materialGroupColours_data();
    void materialGroupColours();
    void catalogueCountsInRed();
    void mirrorColoursByResource_data();
    void mirrorColoursByResource();
    void identicalPricePairsInRed();
    void colouringAgainFollowsTheNarrowedRows();

    // Runs both passes over 200 000 rows.
    void largeTabIsHandledInOnePass();
};

// kept lists positions in the case's input rows, not grid rows. The two dropped counts are
// subtracted from the catalogue's starting count of 10, which sits in column 4 of rows 3 and 4.
void TestReportNarrow::narrowing_data() {
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<float>("tolerance");
    QTest::addColumn<Indices>("kept");
    QTest::addColumn<int>("droppedByDescription"); // from catalogue cell (3,4)
    QTest::addColumn<int>("droppedByNameUnit");    // from catalogue cell (4,4)

    const QString c20 = QStringLiteral("C20");
    const QString c30 = QStringLiteral("C30");

    // 10.40 - 10.00 = 0.40 is within 0.5, so both rows go, and the by-description count falls from
    // 10 to 8.
    QTest::newRow("within the tolerance: removed")
        << Rows{item(ByDescription, 10.00, c20), item(ByDescription, 10.40, c20)} << 0.5f
        << Indices{} << 2 << 0;
    QTest::newRow("beyond the tolerance: kept")
        << Rows{item(ByDescription, 10.00, c20), item(ByDescription, 10.60, c20)} << 0.5f
        << Indices{0, 1} << 0 << 0;
    // A spread equal to the tolerance counts as within it, so the comparison includes its bound.
    QTest::newRow("exactly the tolerance: removed")
        << Rows{item(ByDescription, 10.00, c20), item(ByDescription, 10.50, c20)} << 0.5f
        << Indices{} << 2 << 0;
    // The tolerance is passed as a float. The descriptions differ, but the by-name-unit section
    // ignores them, so the pair is one group and its spread of 0.05 does not exceed 0.05f.
    QTest::newRow("tolerance 0.05 as a float: 10.00/10.05 removed")
        << Rows{item(ByNameUnit, 10.00, c20), item(ByNameUnit, 10.05, c30)} << 0.05f << Indices{}
        << 0 << 2;
    // With tolerance 0 only a spread of exactly zero is within it. All three rows are removed, so
    // the count drops by 3.
    QTest::newRow("tolerance 0, equal prices: removed")
        << Rows{item(ByNameUnit, 7.25, c20), item(ByNameUnit, 7.25, c30),
                item(ByNameUnit, 7.25, c30)}
        << 0.0f << Indices{} << 0 << 3;
    QTest::newRow("tolerance 0, any difference: kept")
        << Rows{item(ByNameUnit, 7.25, c20), item(ByNameUnit, 7.26, c30)} << 0.0f << Indices{0, 1}
        << 0 << 0;
    // Walking the rows: the zero-price row stays at index 0. The 10.0/10.2 pair spreads 0.2 and
    // goes. The 20.0/29.0 pair spreads 9 and stays as indices 3 and 4. The 5.0/5.3 pair spreads
    // 0.3 and goes. The 8.0/9.0 pair is another name and spreads 1.0, so it stays as 7 and 8. That
    // drops two rows from each section.
    QTest::newRow("the topmost group of each section is compared")
        << Rows{item(Zero, 0),
                item(ByDescription, 10.0, c20),
                item(ByDescription, 10.2, c20),
                item(ByDescription, 20.0, c30),
                item(ByDescription, 29.0, c30),
                item(ByNameUnit, 5.0, c20),
                item(ByNameUnit, 5.3, c30),
                item(ByNameUnit, 8.0, c20, BuildingA, QStringLiteral("砌砖墙")),
                item(ByNameUnit, 9.0, c30, BuildingA, QStringLiteral("砌砖墙"))}
        << 0.5f << Indices{0, 3, 4, 7, 8} << 2 << 2;
    // The two zero-label rows stay. Two rows priced 0 and 0.3 under the by-description label still
    // go, so a zero price is only kept under the zero label.
    QTest::newRow("zero prices are never removed")
        << Rows{item(Zero, 0), item(Zero, 0), item(ByDescription, 0, c20),
                item(ByDescription, 0.3, c20)}
        << 0.5f << Indices{0, 1} << 2 << 0;
    // Taken as one group the four prices would span 1.2 and stay.
    QTest::newRow("a label change ends a group")
        << Rows{item(ByDescription, 10.0, c20), item(ByDescription, 10.4, c20),
                item(ByNameUnit, 10.8, c20), item(ByNameUnit, 11.2, c30)}
        << 0.5f << Indices{} << 2 << 2;
    // BuildingA and PlumbingA belong to one bid and spread 0.2. BuildingB's pair spreads 0.4. Both
    // groups go, so 4 rows are dropped; as one group they would span 1.2 and stay.
    QTest::newRow("two bids' groups of one item are two groups")
        << Rows{item(ByDescription, 31.00, c20, BuildingA),
                item(ByDescription, 31.20, c20, PlumbingA),
                item(ByDescription, 30.00, c20, BuildingB),
                item(ByDescription, 30.40, c20, BuildingB)}
        << 0.5f << Indices{} << 4 << 0;
    // Both unit projects of bid A are one group that spreads 0.8, beyond 0.5, so both rows stay.
    QTest::newRow("unit projects of one bid are one group")
        << Rows{item(ByDescription, 30.0, c20, BuildingA),
                item(ByDescription, 30.8, c20, PlumbingA)}
        << 0.5f << Indices{0, 1} << 0 << 0;
    // C20 and C30 form two groups, each spreading 0.2, so all four rows go. As one group they
    // would span 0.8 and stay.
    QTest::newRow("descriptions split the first section")
        << Rows{item(ByDescription, 10.0, c20), item(ByDescription, 10.2, c20),
                item(ByDescription, 10.6, c30), item(ByDescription, 10.8, c30)}
        << 0.5f << Indices{} << 4 << 0;
    // Here descriptions are ignored, so the four rows are one group spanning 0.8, and all of them
    // stay.
    QTest::newRow("descriptions do not split the second section")
        << Rows{item(ByNameUnit, 10.0, c20), item(ByNameUnit, 10.2, c20),
                item(ByNameUnit, 10.6, c30), item(ByNameUnit, 10.8, c30)}
        << 0.5f << Indices{0, 1, 2, 3} << 0 << 0;
    // Each name's pair spreads 0.3 and goes. As one group the four prices would span 0.9 and stay.
    QTest::newRow("names split groups")
        << Rows{item(ByNameUnit, 10.0, c20), item(ByNameUnit, 10.3, c30),
                item(ByNameUnit, 10.6, c20, BuildingA, QStringLiteral("回填土")),
                item(ByNameUnit, 10.9, c30, BuildingA, QStringLiteral("回填土"))}
        << 0.5f << Indices{} << 0 << 4;
    // Rows with no label are never grouped, so even equal prices leave both rows in place.
    QTest::newRow("rows without a label stay")
        << Rows{item(QString(), 10.0, c20), item(QString(), 10.0, c20)} << 0.5f << Indices{0, 1}
        << 0 << 0;
}

void TestReportNarrow::narrowing() {
    QFETCH(Rows, rows);
    QFETCH(float, tolerance);
    QFETCH(Indices, kept);
    QFETCH(int, droppedByDescription);
    QFETCH(int, droppedByNameUnit);

    ReportBook book;
    ReportFixtures::buildBook(book);
    ReportFixtures::appendUnitPriceRows(book.grid(1), rows);
    ScriptedProgress progress;
    AdjustUnitPriceReport(book, tolerance, progress);

    QCOMPARE(ReportFixtures::rowIndices(book.grid(1)), kept);
    // The fixture's grid has 100 rows besides the data rows. Removed rows are deleted from the
    // grid, not blanked, so the row count shrinks.
    QCOMPARE(book.grid(1).rowCount(), 100 + static_cast<int>(kept.size()));
    const ReportGrid& catalogue = book.grid(0);
    // Only the counts of the two inconsistency checks, catalogue rows 3 and 4, change. Their
    // neighbours in rows 2 and 5 keep 10.
    QCOMPARE(catalogue.number(3, 4), 10.0 - droppedByDescription);
    QCOMPARE(catalogue.number(4, 4), 10.0 - droppedByNameUnit);
    QCOMPARE(catalogue.number(2, 4), 10.0);
    QCOMPARE(catalogue.number(5, 4), 10.0);
    // The narrowing pass leaves the scripted progress still running.
    QVERIFY(progress.running());
}

// The rewritten note names the larger of the stored tolerance and the run's. For example, a stored
// 1 against a run's 0.5 keeps 1, and a stored 1 against 2 becomes 2. A value is written without
// trailing zeros, as in 0.05.
void TestReportNarrow::toleranceNote_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<float>("tolerance");
    QTest::addColumn<QString>("named");

    QTest::newRow("template's 0, now 0.5") << QStringLiteral("0") << 0.5f << QStringLiteral("0.5");
    QTest::newRow("1 stays against 0.5") << QStringLiteral("1") << 0.5f << QStringLiteral("1");
    QTest::newRow("1 rewritten to 2") << QStringLiteral("1") << 2.0f << QStringLiteral("2");
    QTest::newRow("0 rewritten to 1") << QStringLiteral("0") << 1.0f << QStringLiteral("1");
    QTest::newRow("0 rewritten to 0.05") << QStringLiteral("0") << 0.05f << QStringLiteral("0.05");
    QTest::newRow("0.05 stays against 0.05")
        << QStringLiteral("0.05") << 0.05f << QStringLiteral("0.05");
}

void TestReportNarrow::toleranceNote() {
    QFETCH(QString, stored);
    QFETCH(float, tolerance);
    QFETCH(QString, named);

    ReportBook book;
    // The stored tolerance goes into the catalogue's note at cell (12, 2), which the pass reads
    // and rewrites.
    ReportFixtures::buildBook(book, stored);
    SilentProgress progress;
    AdjustUnitPriceReport(book, tolerance, progress);
    QCOMPARE(book.grid(0).text(12, 2), ReportFixtures::toleranceNote(named));
}

void TestReportNarrow::narrowingNeedsTheUnitPriceReport() {
    ReportBook book;
    ReportFixtures::buildBook(book);
    ReportFixtures::appendUnitPriceRows(book.grid(1),
                                        {item(ByDescription, 10.0, QStringLiteral("C20")),
                                         item(ByDescription, 10.0, QStringLiteral("C20"))});
    // With the caption changed, tab 2 is no longer known as the unit-price report. Both passes
    // must then leave its rows, the catalogue count, the note and the count colour as they found
    // them.
    book.setCaption(1, QStringLiteral("别的表"));
    SilentProgress progress;
    AdjustUnitPriceReport(book, 1.0f, progress);
    ColourReportGroups(book, progress);
    QCOMPARE(book.grid(1).dataRowCount(), 2);
    QCOMPARE(book.grid(0).number(3, 4), 10.0);
    QCOMPARE(book.grid(0).text(12, 2), ReportFixtures::toleranceNote(QStringLiteral("0")));
    QCOMPARE(book.grid(0).colour(2, 4), None);

    // Neither pass may add tabs to a book that lacks the report tabs.
    ReportBook bare; // one designed tab
    AdjustUnitPriceReport(bare, 1.0f, progress);
    ColourReportGroups(bare, progress);
    QCOMPARE(bare.tabCount(), 1);
}

void TestReportNarrow::narrowingAgainWithALargerTolerance() {
    ReportBook book;
    ReportFixtures::buildBook(book);
    const QString c20 = QStringLiteral("C20");
    ReportFixtures::appendUnitPriceRows(book.grid(1), {item(ByDescription, 10.0, c20),
                                                       item(ByDescription, 10.4, c20),
                                                       item(ByDescription, 20.0, c20, BuildingB),
                                                       item(ByDescription, 21.0, c20, BuildingB)});
    SilentProgress progress;
    // The A pair spreads 0.4 and goes. The B pair spreads 1.0 and stays as indices 2 and 3, and
    // the count falls from 10 to 8.
    AdjustUnitPriceReport(book, 0.5f, progress);
    QCOMPARE(ReportFixtures::rowIndices(book.grid(1)), (Indices{2, 3}));
    QCOMPARE(book.grid(0).number(3, 4), 8.0);
    // At tolerance 2.0 the B pair's spread of 1.0 is within it, so the grid empties and the count
    // falls to 6.
    AdjustUnitPriceReport(book, 2.0f, progress);
    QCOMPARE(ReportFixtures::rowIndices(book.grid(1)), Indices{});
    QCOMPARE(book.grid(0).number(3, 4), 6.0);
    // The note names the larger tolerance and says by how many rows (both passes) the
    // catalogue's counts are below the run's.
    const QString note = ReportFixtures::toleranceNote(QStringLiteral("2")) +
                         CheckNames::LoweredCountsHead + QStringLiteral("4") +
                         CheckNames::LoweredCountsTail;
    QCOMPARE(book.grid(0).text(12, 2), note);
    // A smaller tolerance on an emptied grid removes nothing. The note keeps the larger tolerance
    // of 2 and the total of 4.
    AdjustUnitPriceReport(book, 0.5f, progress);
    QCOMPARE(book.grid(0).text(12, 2), note);
}

void TestReportNarrow::catalogueRowsFoundById_data() {
    QTest::addColumn<Indices>("ids"); // the catalogue's rows, top down

    // The catalogue order of a check database, with IDs 14 to 18 listed before 11 to 13.
    Indices checkDatabase{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 14, 15, 16, 17, 18, 11, 12, 13};
    QTest::newRow("as a check database lists them") << checkDatabase;
    std::reverse(checkDatabase.begin(), checkDatabase.end());
    QTest::newRow("in reverse") << checkDatabase;
    // IDs 2, 3 and 11 to 13 are absent. Nothing may be lowered or rewritten in any other row.
    QTest::newRow("without the inconsistency checks and the notes")
        << Indices{1, 4, 5, 6, 7, 8, 9, 10, 14, 15, 16, 17, 18};
}

// Narrowing lowers the counts of the rows with the IDs of the two inconsistency checks and
// rewrites the note with the tolerance's ID, and colouring reddens the counts of the checks and
// analyses, wherever the catalogue lists them; a row it lacks is written nowhere else.
void TestReportNarrow::catalogueRowsFoundById() {
    QFETCH(Indices, ids);

    ReportBook book;
    BuildReportTabs(book);
    ReportGrid& catalogue = book.grid(0);
    const int first = catalogue.appendRows(static_cast<int>(ids.size()));
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const int row = first + static_cast<int>(i);
        // Column 1 holds the ID, by which the passes find rows. Column 4 starts every count at 10.
        // Only ID 11 carries the tolerance note; every other row gets a plain label built from its
        // ID.
        catalogue.setNumber(row, 1, ids[i]);
        catalogue.setText(row, 2,
                          ids[i] == 11 ? ReportFixtures::toleranceNote(QStringLiteral("0"))
                                       : QStringLiteral("检查%1").arg(ids[i]));
        catalogue.setNumber(row, 4, 10);
    }
    const QString c20 = QStringLiteral("C20");
    // The by-description pair spreads 0.2, so two rows go and ID 2 falls to 8. The three
    // by-name-unit rows span 0.4, so all three go and ID 3 falls to 7. That makes 5 in all, the
    // number the note reports.
    ReportFixtures::appendUnitPriceRows(
        book.grid(1), {item(ByDescription, 10.0, c20), item(ByDescription, 10.2, c20),
                       item(ByNameUnit, 10.0, c20), item(ByNameUnit, 10.0, QStringLiteral("C30")),
                       item(ByNameUnit, 10.4, c20)});
    SilentProgress progress;
    AdjustUnitPriceReport(book, 0.5f, progress);
    ColourReportGroups(book, progress);

    QCOMPARE(book.grid(1).dataRowCount(), 0);
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const int id = ids[i];
        const int row = first + static_cast<int>(i);
        const double count = id == 2 ? 8 : id == 3 ? 7 : 10;
        QCOMPARE(catalogue.number(row, 4), count);
        QCOMPARE(catalogue.text(row, 2),
                 id == 11 ? ReportFixtures::toleranceNote(QStringLiteral("0.5")) +
                                CheckNames::LoweredCountsHead + QStringLiteral("5") +
                                CheckNames::LoweredCountsTail
                          : QStringLiteral("检查%1").arg(id));
        // The counts of IDs 1 to 7 and 14 to 18 are reddened. IDs 8 to 10 and the note rows 11 to
        // 13 keep the default colour.
        const bool counts = id <= 7 || id >= 14;
        QCOMPARE(catalogue.colour(row, 4), counts ? ReportGrid::CountTextColour : None);
    }
    QCOMPARE(catalogue.dataRowCount(), static_cast<int>(ids.size()));
}

// Colouring alternates by group, starting with the default colour. It ignores the tolerance, since
// it groups rows whatever their spread.
void TestReportNarrow::unitPriceGroupColours_data() {
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<Colours>("colours"); // of every data row, columns 1..8

    const QString c20 = QStringLiteral("C20");
    const QString c30 = QStringLiteral("C30");
    // Walking the groups: the zero pair is group 1 (None). The by-description pair is group 2
    // (Group), even though it spreads 0.9. The by-name-unit pair ignores its descriptions, so it
    // is group 3 (None).
    QTest::newRow("three groups: default, group colour, default")
        << Rows{item(Zero, 0),
                item(Zero, 0),
                item(ByDescription, 10.0, c20),
                item(ByDescription, 10.9, c20),
                item(ByNameUnit, 10.0, c20),
                item(ByNameUnit, 12.0, c30)}
        << Colours{None, None, Group, Group, None, None};
    // Bid A's two unit projects are group 1 and bid B's rows group 2.
    QTest::newRow("bids split groups") << Rows{item(ByDescription, 10.0, c20, BuildingA),
                                               item(ByDescription, 12.0, c20, PlumbingA),
                                               item(ByDescription, 10.0, c20, BuildingB),
                                               item(ByDescription, 12.0, c20, BuildingB)}
                                       << Colours{None, None, Group, Group};
    // C20 and C30 make two groups in the first section. In the second section they are one group,
    // the third, which takes None.
    QTest::newRow("descriptions split only the first section")
        << Rows{item(ByDescription, 10.0, c20), item(ByDescription, 12.0, c30),
                item(ByNameUnit, 10.0, c20), item(ByNameUnit, 12.0, c30)}
        << Colours{None, Group, None, None};
    // The unlabelled row keeps None and does not end the zero-label group. Had it ended the group,
    // the second zero row would take Group and the last row None.
    QTest::newRow("rows without a label are skipped")
        << Rows{item(Zero, 0), item(QString(), 0), item(Zero, 0), item(ByNameUnit, 1, c20)}
        << Colours{None, None, None, Group};
}

void TestReportNarrow::unitPriceGroupColours() {
    QFETCH(Rows, rows);
    QFETCH(Colours, colours);

    ReportBook book;
    ReportFixtures::buildBook(book);
    ReportGrid& grid = book.grid(1);
    ReportFixtures::appendUnitPriceRows(grid, rows);
    SilentProgress progress;
    ColourReportGroups(book, progress);

    // Group colour covers columns 1 to 8. Column 9 and the spare row at the very bottom are left
    // untouched.
    for (int c = 1; c <= 8; ++c)
        QCOMPARE(columnColours(grid, c), colours);
    QCOMPARE(columnColours(grid, 9), Colours(rows.size(), None));
    QCOMPARE(grid.colour(grid.rowCount() - 1, 1), None);
}

void TestReportNarrow::materialGroupColours_data() {
    QTest::addColumn<QList<MaterialRow>>("rows");
    QTest::addColumn<Colours>("colours"); // of every data row, columns 1..9

    const QString prices = CheckNames::LabelMaterialPrices;
    const QString t = QStringLiteral("t");
    // The full-width and half-width steel names in bid A's two unit projects compare equal, so
    // they form group 2. The cement row with its own label is group 1, and the crushed-stone pair
    // is group 3.
    QTest::newRow("full-width and half-width names are one group")
        << QList<MaterialRow>{{BuildingA, QStringLiteral("水泥"), QString(),
                               CheckNames::LabelEmptyUnit},
                              {BuildingA, QStringLiteral("钢筋ＨＲＢ４００"), t, prices},
                              {PlumbingA, QStringLiteral("钢筋HRB400"), t, prices},
                              {BuildingA, QStringLiteral("碎石"), QStringLiteral("m3"), prices},
                              {PlumbingA, QStringLiteral("碎石"), QStringLiteral("m3"), prices}}
        << Colours{None, Group, Group, None, None};
    // The full-width unit equals m3, so the sand pair is one group. The cement names differ only
    // by an ideographic space against a plain space and by full-width letters, so they are the
    // second group.
    QTest::newRow("full-width units, ideographic space")
        << QList<MaterialRow>{{BuildingA, QStringLiteral("中砂"), QStringLiteral("ｍ３"), prices},
                              {PlumbingA, QStringLiteral("中砂"), QStringLiteral("m3"), prices},
                              {BuildingA, QStringLiteral("水泥　P.O42.5"), t, prices},
                              {PlumbingA, QStringLiteral("水泥 Ｐ.Ｏ42.5"), t, prices}}
        << Colours{None, None, Group, Group};
    // The zero-price label splits bid A's first row off as group 1. Bid A's prices row is group 2,
    // and bid B's rows are group 3.
    QTest::newRow("bids and labels split groups")
        << QList<MaterialRow>{{BuildingA, QStringLiteral("钢材"), t,
                               CheckNames::LabelZeroMaterialPrice},
                              {BuildingA, QStringLiteral("钢材"), t, prices},
                              {BuildingB, QStringLiteral("钢材"), t, prices},
                              {BuildingB, QStringLiteral("钢材"), t, prices}}
        << Colours{None, Group, None, None};
}

void TestReportNarrow::materialGroupColours() {
    QFETCH(QList<MaterialRow>, rows);
    QFETCH(Colours, colours);

    ReportBook book;
    ReportFixtures::buildBook(book);
    // Grid 2 is the material tab. It is coloured over columns 1 to 9, and column 10 must stay
    // untouched.
    ReportGrid& grid = book.grid(2);
    appendMaterialRows(grid, rows);
    SilentProgress progress;
    ColourReportGroups(book, progress);

    for (int c = 1; c <= 9; ++c)
        QCOMPARE(columnColours(grid, c), colours);
    QCOMPARE(columnColours(grid, 10), Colours(rows.size(), None));
}

void TestReportNarrow::catalogueCountsInRed() {
    ReportBook book;
    ReportFixtures::buildBook(book);
    SilentProgress progress;
    ColourReportGroups(book, progress);
    const ReportGrid& catalogue = book.grid(0);
    // In the fixture catalogue the counts of rows 2 to 8 turn red in column 4 only. Row 9 and
    // heading row 1 keep the default colour.
    for (int row = 2; row <= 8; ++row) {
        QCOMPARE(catalogue.colour(row, 4), ReportGrid::CountTextColour);
        QCOMPARE(catalogue.colour(row, 3), None);
        QCOMPARE(catalogue.colour(row, 5), None);
    }
    QCOMPARE(catalogue.colour(9, 4), None);
    QCOMPARE(catalogue.colour(1, 4), None);
}

// The price mirrors list one row per bid and resource, the bids of one resource together: every
// second resource is in the group colour over the mirror's columns 1..9, the first in the
// default colour.
void TestReportNarrow::mirrorColoursByResource_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<QList<MirrorRow>>("rows");
    QTest::addColumn<Colours>("colours"); // of every data row, columns 1..9

    const QString a = QStringLiteral("A.bsj"), b = QStringLiteral("B.bsj"),
                  c = QStringLiteral("C.bsj");
    const QString material = QStringLiteral("材料"), main = QStringLiteral("主材");
    const QString t = QStringLiteral("t"), m3 = QStringLiteral("m3");
    // The sand rows of A, B and C are resource 1 (None). The two cement rows are resource 2
    // (Group), and the three steel rows are resource 3 (None).
    const QList<MirrorRow> threeResources{
        {a, material, QStringLiteral("中砂"), m3}, {b, material, QStringLiteral("中砂"), m3},
        {c, material, QStringLiteral("中砂"), m3}, {a, material, QStringLiteral("水泥"), t},
        {b, material, QStringLiteral("水泥"), t},  {a, material, QStringLiteral("钢筋"), t},
        {b, material, QStringLiteral("钢筋"), t},  {c, material, QStringLiteral("钢筋"), t}};
    const Colours threeGroups{None, None, None, Group, Group, None, None, None};
    // Tab numbers are 1-based here. Tabs 5 and 6 follow the same rule.
    QTest::newRow("labour: three resources") << 5 << threeResources << threeGroups;
    QTest::newRow("materials: three resources") << 6 << threeResources << threeGroups;
    // Same name and category but unit m against km: the km row is a second resource.
    QTest::newRow("another unit is another resource")
        << 6
        << QList<MirrorRow>{{a, main, QStringLiteral("电缆"), QStringLiteral("m")},
                            {b, main, QStringLiteral("电缆"), QStringLiteral("m")},
                            {a, main, QStringLiteral("电缆"), QStringLiteral("km")}}
        << Colours{None, None, Group};
    // The first row's other category makes it a resource of its own, so the two rows after it take
    // Group.
    QTest::newRow("another category is another resource")
        << 5
        << QList<MirrorRow>{{a, main, QStringLiteral("水泥"), t},
                            {a, material, QStringLiteral("水泥"), t},
                            {b, material, QStringLiteral("水泥"), t}}
        << Colours{None, Group, Group};
    // The first row's empty unit sets it apart from the two m3 rows, which together form the
    // second resource.
    QTest::newRow("a resource of one bid")
        << 6
        << QList<MirrorRow>{{a, material, QStringLiteral("中砂"), QString()},
                            {b, material, QStringLiteral("中砂"), m3},
                            {c, material, QStringLiteral("中砂"), m3}}
        << Colours{None, Group, Group};
}

void TestReportNarrow::mirrorColoursByResource() {
    QFETCH(int, tab);
    QFETCH(QList<MirrorRow>, rows);
    QFETCH(Colours, colours);

    ReportBook book;
    ReportFixtures::buildBook(book);
    // The grid index is the tab number less one. The caption check ties that index to the tab
    // ReportLayout names.
    ReportGrid& grid = book.grid(tab - 1);
    QCOMPARE(book.caption(tab - 1), ReportLayout::caption(tab));
    // The fixture's own rows are cleared first, so the data rows are exactly the case's rows.
    grid.clearRows();
    appendMirrorRows(grid, rows);
    SilentProgress progress;
    ColourReportGroups(book, progress);

    for (int c = 1; c <= 9; ++c)
        QCOMPARE(columnColours(grid, c), colours);
    QCOMPARE(columnColours(grid, 10), Colours(rows.size(), None));
    // Colouring again gives the same colours.
    ColourReportGroups(book, progress);
    QCOMPARE(columnColours(grid, 1), colours);
}

// The pairs the identical-prices analysis found are red over columns 1..8, as every finding's
// count is; the other pairs keep the default colour.
void TestReportNarrow::identicalPricePairsInRed() {
    ReportBook book;
    ReportFixtures::buildBook(book);
    ReportGrid& pairs = book.grid(ReportLayout::IdenticalPricesTab - 1);
    pairs.clearRows();
    // Three pairs, of which only the first and the third carry the identical-prices label.
    const int first = pairs.appendRows(3);
    for (int r = 0; r < 3; ++r) {
        pairs.setText(first + r, 1, QStringLiteral("A.bsj"));
        pairs.setText(first + r, 2, QStringLiteral("B%1.bsj").arg(r));
        pairs.setNumber(first + r, 5, 50 - r);
    }
    pairs.setText(first, ReportGroups::IdenticalPricesLabel, CheckNames::LabelIdenticalPrices);
    pairs.setText(first + 2, ReportGroups::IdenticalPricesLabel, CheckNames::LabelIdenticalPrices);
    SilentProgress progress;
    ColourReportGroups(book, progress);

    const Colours red{ReportGrid::CountTextColour, None, ReportGrid::CountTextColour};
    for (int c = 1; c <= 8; ++c)
        QCOMPARE(columnColours(pairs, c), red);
    QCOMPARE(columnColours(pairs, 9), Colours(3, None));
    // The two colours must differ, or a red row could not be told apart from a group-coloured one.
    QVERIFY(ReportGrid::CountTextColour != Group);
}

// After a second narrowing the group that now comes first takes the default colour again.
void TestReportNarrow::colouringAgainFollowsTheNarrowedRows() {
    ReportBook book;
    ReportFixtures::buildBook(book);
    const QString c20 = QStringLiteral("C20");
    // Before narrowing, the A pair is None, the B pair Group and the by-name-unit pair None.
    ReportFixtures::appendUnitPriceRows(
        book.grid(1),
        {item(ByDescription, 10.0, c20), item(ByDescription, 10.8, c20),
         item(ByDescription, 20.0, c20, BuildingB), item(ByDescription, 25.0, c20, BuildingB),
         item(ByNameUnit, 1.0, c20), item(ByNameUnit, 9.0, QStringLiteral("C30"))});
    SilentProgress progress;
    ColourReportGroups(book, progress);
    QCOMPARE(columnColours(book.grid(1), 1), (Colours{None, None, Group, Group, None, None}));

    // At 1.0 the A pair's spread of 0.8 goes. The B pair (spread 5) and the by-name-unit pair
    // (spread 8) stay. Recolouring then gives the B pair None and the by-name-unit pair Group.
    AdjustUnitPriceReport(book, 1.0f, progress);
    QCOMPARE(ReportFixtures::rowIndices(book.grid(1)), (Indices{2, 3, 4, 5}));
    ColourReportGroups(book, progress);
    for (int c = 1; c <= 8; ++c)
        QCOMPARE(columnColours(book.grid(1), c), (Colours{None, None, Group, Group}));
}

// A tab of 200 000 rows in groups of two; a pass that is not linear would not finish here.
void TestReportNarrow::largeTabIsHandledInOnePass() {
    constexpr int Groups = 100000;
    ReportBook book;
    ReportFixtures::buildBook(book);
    ReportGrid& grid = book.grid(1);
    const QByteArray file = QByteArrayLiteral("A.bsj\\土建");
    const QByteArray unit = QByteArrayLiteral("m3");
    const QByteArray byDescription = ByDescription.toUtf8();
    const QByteArray byNameUnit = ByNameUnit.toUtf8();
    int row = grid.appendRows(2 * Groups);
    for (int g = 0; g < Groups; ++g) {
        // Even groups within 0.5 and odd ones beyond; the first half in section one.
        const QByteArray name = "项目" + QByteArray::number(g);
        // The first 50 000 groups carry the by-description label and the rest the by-name-unit
        // label. Each group has its own name in column 4.
        const QByteArray& label = g < Groups / 2 ? byDescription : byNameUnit;
        for (int k = 0; k < 2; ++k, ++row) {
            grid.setUtf8(row, 1, file);
            // Column 2 holds the group number as text, so the surviving rows can be identified
            // after narrowing.
            grid.setUtf8(row, 2, QByteArray::number(g));
            grid.setUtf8(row, 4, name);
            grid.setUtf8(row, 6, unit);
            // Within each group, k = 0 is priced 10.0 and k = 1 is priced 10.4 in even groups or
            // 10.6 in odd ones.
            grid.setNumber(row, 7, 10.0 + k * (g % 2 == 0 ? 0.4 : 0.6));
            grid.setUtf8(row, 8, label);
        }
    }
    QCOMPARE(grid.rowCount(), 100 + 2 * Groups);

    ScriptedProgress progress;
    AdjustUnitPriceReport(book, 0.5f, progress);
    // Only the 50 000 even groups go, 100 000 rows, leaving Groups rows. Each section loses 25 000
    // groups of two, so each count falls by 50 000.
    QCOMPARE(grid.dataRowCount(), Groups);
    QCOMPARE(book.grid(0).number(3, 4), 10.0 - Groups / 2);
    QCOMPARE(book.grid(0).number(4, 4), 10.0 - Groups / 2);
    // Group 0 is removed, so group 1 heads the grid and group 99 999 ends it.
    QCOMPARE(grid.text(2, 2), QStringLiteral("1"));
    QCOMPARE(grid.text(grid.rowCount() - ReportGrid::SpareRows - 1, 2),
             QString::number(Groups - 1));
    // Progress was pumped at least once, and its position reached the 200 000 input rows.
    QVERIFY(progress.pumps() > 0);
    QCOMPARE(progress.position(), qint64(2 * Groups));

    ColourReportGroups(book, progress);
    const Colours colours = columnColours(grid, 1);
    for (qsizetype i = 0; i < colours.size(); ++i)
        QCOMPARE(colours[i], (i / 2) % 2 == 0 ? None : Group);
}

// Runs the test class with a non-GUI application object.
QTEST_GUILESS_MAIN(TestReportNarrow)
#include "tst_reportnarrow.moc"
